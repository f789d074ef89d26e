-- Version 6 of the church database: the program runs the same statements on
-- this file and on a PostgreSQL server (resources/postgresql/schema.sql).
--
-- The badge queue gets a key of its own, ORDEM, the order in which members
-- were queued. The queue was ordered by the file's hidden rowid, which a
-- server has no equal of, and a row without key could only be told apart
-- from an identical one by it. The rowids the queue had become its ORDEM
-- (an auto-number), so the order is kept. Nothing refers to the table: it is
-- rebuilt the way SQLite changes a table's key.
CREATE TABLE TBL_CRACHAS_NOVA (
    ORDEM      INTEGER PRIMARY KEY,
    ID         INTEGER REFERENCES TBL_MEMBROS (ID) ON DELETE CASCADE,
    NOME       TEXT CHECK (length(NOME) <= 70),
    TRATAMENTO TEXT CHECK (length(TRATAMENTO) <= 50)
) STRICT;
INSERT INTO TBL_CRACHAS_NOVA (ORDEM, ID, NOME, TRATAMENTO)
    SELECT rowid, ID, NOME, TRATAMENTO FROM TBL_CRACHAS ORDER BY rowid;
DROP TABLE TBL_CRACHAS;
ALTER TABLE TBL_CRACHAS_NOVA RENAME TO TBL_CRACHAS;
CREATE INDEX TBL_CRACHAS_ID ON TBL_CRACHAS (ID);

-- The member queries take the month of an ISO date as characters 6 and 7 of
-- its text, which both back ends read alike (strftime() is SQLite's own); the
-- indexes follow the statements' expression, as the server's do.
DROP INDEX TBL_MEMBROS_MES_NASC;
DROP INDEX TBL_MEMBROS_MES_BATISMO;
DROP INDEX TBL_MEMBROS_MES_ADMISSAO;
DROP INDEX TBL_MEMBROS_MES_CASAMENTO;
CREATE INDEX TBL_MEMBROS_MES_NASC ON TBL_MEMBROS (CAST(substr(DATA_NASC, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_BATISMO ON TBL_MEMBROS (CAST(substr(DATA_BATISMO, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_ADMISSAO ON TBL_MEMBROS (CAST(substr(DATA_ADMISSAO, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_CASAMENTO ON TBL_MEMBROS (CAST(substr(DATA_CASAMENTO, 6, 2) AS INTEGER));
