-- Version 2 of the church database.
--   * TBL_CRACHAS.NOME takes a member's whole name (70);
--   * TBL_MEMBROS.OBS takes the register's whole memo (1000), ATIVO is
--     always 0 or 1, a new member active unless told otherwise (an unset
--     flag was listed as inactive: it becomes 0);
--   * TBL_DIZIMOS.FORMA takes "CARTÃO CRÉDITO" (20);
--   * TBL_ENTRADA_SAIDA.DESCRICAO takes "Dízimo de: " and a name (100), an
--     entry always has its date, type, category, congregation and both
--     amounts, zero unless given (an unset amount counted as zero: it
--     becomes 0), and a tithe's credit names the tithe (ID_DIZIMO), so
--     deleting the tithe deletes it;
--   * user names are unique without regard to case or accents, the way the
--     login compares them; of two names that now clash, the later user's
--     gets its code appended.
-- A CHECK cannot be altered in place: each table is rebuilt (new table,
-- copy, drop, rename, indexes back), with foreign keys off, in the one
-- transaction the program runs every step in.

UPDATE TBL_MEMBROS SET ATIVO = 0 WHERE ATIVO IS NULL;

CREATE TABLE TBL_MEMBROS_NOVO (
    ID                   INTEGER PRIMARY KEY,
    NOME                 TEXT CHECK (length(NOME) <= 70),
    ENDERECO             TEXT CHECK (length(ENDERECO) <= 50),
    NUMERO               TEXT CHECK (length(NUMERO) <= 10),
    BAIRRO               TEXT CHECK (length(BAIRRO) <= 50),
    CIDADE               TEXT CHECK (length(CIDADE) <= 50),
    ESTADO               TEXT CHECK (length(ESTADO) <= 2),
    CEP                  TEXT CHECK (length(CEP) <= 12),
    COMPLEMENTO          TEXT CHECK (length(COMPLEMENTO) <= 50),
    TELEFONE1            TEXT CHECK (length(TELEFONE1) <= 50),
    TELEFONE2            TEXT CHECK (length(TELEFONE2) <= 50),
    CELULAR              TEXT CHECK (length(CELULAR) <= 50),
    EMAIL                TEXT CHECK (length(EMAIL) <= 50),
    DIZIMISTA            TEXT CHECK (length(DIZIMISTA) <= 3),
    VALOR                INTEGER,
    GRUPO                INTEGER REFERENCES TBL_GRUPOS (ID) ON DELETE SET NULL,
    TRATAMENTO           INTEGER REFERENCES TBL_TRATAMENTOS (ID) ON DELETE SET NULL,
    FOTO                 TEXT CHECK (length(FOTO) <= 254),
    DATA_NASC            TEXT CHECK (DATA_NASC GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    OBS                  TEXT CHECK (length(OBS) <= 1000),
    SEXO                 TEXT CHECK (length(SEXO) <= 1),
    ESTADO_CIVIL         TEXT CHECK (length(ESTADO_CIVIL) <= 20),
    MINISTERIO           INTEGER REFERENCES TBL_MINISTERIOS (ID) ON DELETE SET NULL,
    PROFISSAO            INTEGER REFERENCES TBL_PROFISSOES (ID) ON DELETE SET NULL,
    GRAU_ESCOLARIDADE    INTEGER REFERENCES TBL_GRAU_ESCOLARIDADE (ID) ON DELETE SET NULL,
    BATIZADO             TEXT CHECK (length(BATIZADO) <= 3),
    RG                   TEXT CHECK (length(RG) <= 16),
    CPF                  TEXT CHECK (length(CPF) <= 16),
    NOME_PAI             TEXT CHECK (length(NOME_PAI) <= 70),
    NOME_MAE             TEXT CHECK (length(NOME_MAE) <= 70),
    DATA_BATISMO         TEXT CHECK (DATA_BATISMO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    DATA_ADMISSAO        TEXT CHECK (DATA_ADMISSAO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    VALIDADE_CARTEIRA    TEXT CHECK (length(VALIDADE_CARTEIRA) <= 6),
    PAIS_ORIGEM          TEXT CHECK (length(PAIS_ORIGEM) <= 30),
    TELEFONE_PAIS_ORIGEM TEXT CHECK (length(TELEFONE_PAIS_ORIGEM) <= 50),
    DATA_CASAMENTO       TEXT CHECK (DATA_CASAMENTO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    ATIVO                INTEGER NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1)),
    CAMPO1               TEXT CHECK (length(CAMPO1) <= 50),
    CAMPO2               TEXT CHECK (length(CAMPO2) <= 50),
    CAMPO3               TEXT CHECK (CAMPO3 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    CAMPO4               TEXT CHECK (length(CAMPO4) <= 50),
    CAMPO5               TEXT CHECK (length(CAMPO5) <= 50),
    CAMPO6               INTEGER,
    CAMPO7               TEXT CHECK (CAMPO7 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    CAMPO8               TEXT CHECK (length(CAMPO8) <= 50),
    CAMPO9               TEXT CHECK (length(CAMPO9) <= 50),
    CAMPO10              TEXT CHECK (CAMPO10 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    CAMPO11              INTEGER,
    CAMPO12              TEXT CHECK (length(CAMPO12) <= 70),
    CAMPO13              TEXT CHECK (length(CAMPO13) <= 70),
    CAMPO14              TEXT CHECK (length(CAMPO14) <= 70),
    CAMPO15              TEXT CHECK (CAMPO15 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    HISTORICO            TEXT,
    DATA_DESATIVADO      TEXT CHECK (DATA_DESATIVADO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')
) STRICT;

INSERT INTO TBL_MEMBROS_NOVO SELECT * FROM TBL_MEMBROS;

DROP TABLE TBL_MEMBROS;
ALTER TABLE TBL_MEMBROS_NOVO RENAME TO TBL_MEMBROS;

CREATE INDEX TBL_MEMBROS_NOME ON TBL_MEMBROS (NOME);

CREATE TABLE TBL_CRACHAS_NOVO (
    ID         INTEGER REFERENCES TBL_MEMBROS (ID) ON DELETE CASCADE,
    NOME       TEXT CHECK (length(NOME) <= 70),
    TRATAMENTO TEXT CHECK (length(TRATAMENTO) <= 50)
) STRICT;

INSERT INTO TBL_CRACHAS_NOVO SELECT * FROM TBL_CRACHAS;

DROP TABLE TBL_CRACHAS;
ALTER TABLE TBL_CRACHAS_NOVO RENAME TO TBL_CRACHAS;

CREATE INDEX TBL_CRACHAS_ID ON TBL_CRACHAS (ID);

CREATE TABLE TBL_DIZIMOS_NOVO (
    ID        INTEGER PRIMARY KEY,
    ID_MEMBRO INTEGER REFERENCES TBL_MEMBROS (ID) ON DELETE RESTRICT,
    DATA      TEXT CHECK (DATA GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    FORMA     TEXT CHECK (length(FORMA) <= 20),
    VALOR     INTEGER,
    OBS       TEXT CHECK (length(OBS) <= 50)
) STRICT;

INSERT INTO TBL_DIZIMOS_NOVO SELECT * FROM TBL_DIZIMOS;

DROP TABLE TBL_DIZIMOS;
ALTER TABLE TBL_DIZIMOS_NOVO RENAME TO TBL_DIZIMOS;

CREATE INDEX TBL_DIZIMOS_MEMBRO ON TBL_DIZIMOS (ID_MEMBRO, DATA);

CREATE TABLE TBL_ENTRADA_SAIDA_NOVO (
    ID          INTEGER PRIMARY KEY,
    DATA        TEXT NOT NULL CHECK (DATA GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    DESCRICAO   TEXT CHECK (length(DESCRICAO) <= 100),
    TIPO        TEXT NOT NULL CHECK (length(TIPO) <= 30),
    IDCATEGORIA INTEGER NOT NULL REFERENCES TBL_CATEGORIAS (ID) ON DELETE RESTRICT,
    IDIGREJA    INTEGER NOT NULL REFERENCES TBL_MINISTERIOS (ID) ON DELETE RESTRICT,
    DEBITO      INTEGER NOT NULL DEFAULT 0,
    CREDITO     INTEGER NOT NULL DEFAULT 0,
    ID_DIZIMO   INTEGER REFERENCES TBL_DIZIMOS (ID) ON DELETE CASCADE
) STRICT;

INSERT INTO TBL_ENTRADA_SAIDA_NOVO (ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, CREDITO)
    SELECT ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, coalesce(DEBITO, 0), coalesce(CREDITO, 0)
    FROM TBL_ENTRADA_SAIDA;

DROP TABLE TBL_ENTRADA_SAIDA;
ALTER TABLE TBL_ENTRADA_SAIDA_NOVO RENAME TO TBL_ENTRADA_SAIDA;

CREATE INDEX TBL_ENTRADA_SAIDA_DATA ON TBL_ENTRADA_SAIDA (IDIGREJA, DATA);
CREATE INDEX TBL_ENTRADA_SAIDA_DIZIMO ON TBL_ENTRADA_SAIDA (ID_DIZIMO);

DROP INDEX TBL_ACESSO_USUARIO;
UPDATE TBL_ACESSO SET USUARIO = substr(USUARIO, 1, 40) || ' (' || CODIGO || ')'
    WHERE EXISTS (SELECT 1 FROM TBL_ACESSO AS ANTERIOR
                  WHERE FOLD(ANTERIOR.USUARIO) = FOLD(TBL_ACESSO.USUARIO)
                    AND ANTERIOR.CODIGO < TBL_ACESSO.CODIGO);
CREATE UNIQUE INDEX TBL_ACESSO_USUARIO ON TBL_ACESSO (FOLD(USUARIO));
