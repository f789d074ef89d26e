-- Version 7 on a server: the index of ../../migrations/0007 (a
-- congregation's active members in the order of NOME_BUSCA, which the
-- member queries' grids read a page at a time).
CREATE INDEX TBL_MEMBROS_IGREJA_ATIVO_NOME ON TBL_MEMBROS (MINISTERIO, ATIVO, (COALESCE(NOME_BUSCA, '')));
