-- Version 8 of the church database: the index of three letters of the
-- members' names keeps where each three letters stand in the name (FTS5's
-- detail = full), so the register asks it for the text's letters one after
-- another (a phrase) and it answers with the names that hold the text, not
-- with every name that holds each of its threes somewhere ("silva silva
-- silva" asked for the thousands of "... silva s..." names, each read again).
-- The triggers of version 5 keep it as before; it is rebuilt in one piece.
DROP TABLE TBL_MEMBROS_TRECHOS;
CREATE VIRTUAL TABLE TBL_MEMBROS_TRECHOS USING fts5(NOME_BUSCA, tokenize = 'trigram case_sensitive 1', detail = full);
INSERT INTO TBL_MEMBROS_TRECHOS (rowid, NOME_BUSCA) SELECT ID, NOME_BUSCA FROM TBL_MEMBROS WHERE NOME_BUSCA IS NOT NULL;
INSERT INTO TBL_MEMBROS_TRECHOS (TBL_MEMBROS_TRECHOS) VALUES ('optimize');
