-- Version 7 of the church database: the member queries' grids read a page
-- at a time in the register's name order (NOME_BUSCA, never NULL in the
-- key), and this index gives a congregation's active members in that order,
-- so the first page stops after its rows instead of sorting every member of
-- the congregation. Only SQLite's own functions: stock tools check it.
CREATE INDEX TBL_MEMBROS_IGREJA_ATIVO_NOME ON TBL_MEMBROS (MINISTERIO, ATIVO, COALESCE(NOME_BUSCA, ''));
