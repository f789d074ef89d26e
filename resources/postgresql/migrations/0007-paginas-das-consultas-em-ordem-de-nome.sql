-- Version 7 on a server: the index of ../../migrations/0007 (a
-- congregation's active members in the order of NOME_BUSCA, which the
-- member queries' grids read a page at a time).
CREATE INDEX TBL_MEMBROS_IGREJA_ATIVO_NOME ON TBL_MEMBROS (MINISTERIO, ATIVO, (COALESCE(NOME_BUSCA, '')));
-- The register's order index holds the whole order (NOME COLLATE PTBR, then
-- ID), and the index of three letters takes each name when it is saved,
-- with nothing left pending for the searches to read through (see
-- ../schema.sql).
DROP INDEX TBL_MEMBROS_NOME_BUSCA;
CREATE INDEX TBL_MEMBROS_NOME_BUSCA ON TBL_MEMBROS (NOME_BUSCA, NOME COLLATE PTBR, ID);
ALTER INDEX TBL_MEMBROS_TRECHOS SET (fastupdate = off);
SELECT gin_clean_pending_list('TBL_MEMBROS_TRECHOS'::regclass);
