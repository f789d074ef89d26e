-- The church database: every table Vesmar and the card printer use.
--
-- Conventions of this file:
--   * text(n) columns are TEXT with CHECK (length(x) <= n), so an over-long
--     value is refused instead of cut;
--   * amounts are INTEGER ten-thousandths of a real (19 digits, 4 decimals);
--   * dates are ISO text, "YYYY-MM-DD" (optionally followed by " HH:MM:SS"),
--     so comparisons and ORDER BY work on the text;
--   * yes/no columns are INTEGER 0/1;
--   * auto-numbers are INTEGER PRIMARY KEY.
-- Deleting a lookup row (group, congregation...) empties the reference in
-- the rows that used it; members are never deleted along with anything,
-- and money records (tithes, cash book) keep the rows they point to.
--
-- The file is marked as ours so that any other SQLite file is refused.

PRAGMA application_id = 1448299858; -- 0x56534D52, "VSMR"
PRAGMA user_version = 9;

CREATE TABLE TBL_GRUPOS (
    ID         INTEGER PRIMARY KEY,
    NOME_GRUPO TEXT CHECK (length(NOME_GRUPO) <= 50)
) STRICT;

CREATE TABLE TBL_TRATAMENTOS (
    ID         INTEGER PRIMARY KEY,
    TRATAMENTO TEXT CHECK (length(TRATAMENTO) <= 50)
) STRICT;

CREATE TABLE TBL_PROFISSOES (
    ID        INTEGER PRIMARY KEY,
    PROFISSAO TEXT CHECK (length(PROFISSAO) <= 50)
) STRICT;

CREATE TABLE TBL_GRAU_ESCOLARIDADE (
    ID                INTEGER PRIMARY KEY,
    GRAU_ESCOLARIDADE TEXT CHECK (length(GRAU_ESCOLARIDADE) <= 50)
) STRICT;

CREATE TABLE TBL_DEPARTAMENTOS (
    ID           INTEGER PRIMARY KEY,
    DEPARTAMENTO TEXT CHECK (length(DEPARTAMENTO) <= 50)
) STRICT;

CREATE TABLE TBL_TIPOS (
    ID   INTEGER PRIMARY KEY,
    TIPO TEXT CHECK (length(TIPO) <= 30)
) STRICT;

CREATE TABLE TBL_MINISTERIOS (
    ID                INTEGER PRIMARY KEY,
    MINISTERIO        TEXT CHECK (length(MINISTERIO) <= 70),
    ENDERECO          TEXT CHECK (length(ENDERECO) <= 50),
    BAIRRO            TEXT CHECK (length(BAIRRO) <= 50),
    CEP               TEXT CHECK (length(CEP) <= 20),
    CIDADE            TEXT CHECK (length(CIDADE) <= 50),
    ESTADO            TEXT CHECK (length(ESTADO) <= 2),
    TELEFONES         TEXT CHECK (length(TELEFONES) <= 50),
    PASTOR_MINISTERIO TEXT CHECK (length(PASTOR_MINISTERIO) <= 50),
    EMAIL             TEXT CHECK (length(EMAIL) <= 50)
) STRICT;

-- The member number is chosen by the member register (typed, or the
-- largest plus one).
CREATE TABLE TBL_MEMBROS (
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
, NOME_BUSCA TEXT) STRICT;

-- NOME_BUSCA, the name as the register searches and lists it: NOME in lower
-- case without accents, exactly what FOLD() gives for every letter of
-- Windows-1252, kept by these triggers whoever writes NOME (SQLite's lower()
-- changes only A-Z, so accented letters are mapped one by one, in four
-- statements: SQLite's parser takes about 25 nested calls at most). The
-- column is written where an upgraded file has it, appended by ALTER TABLE.
CREATE TRIGGER TBL_MEMBROS_NOME_BUSCA AFTER UPDATE OF NOME ON TBL_MEMBROS
BEGIN
    UPDATE TBL_MEMBROS SET NOME_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(lower(NEW.NOME),
        'À', 'a'), 'Á', 'a'), 'Â', 'a'), 'Ã', 'a'), 'Ä', 'a'), 'Å', 'a'), 'à', 'a'), 'á', 'a'), 'â', 'a'), 'ã', 'a'), 'ä', 'a'), 'å', 'a'),
        'Ç', 'c'), 'ç', 'c')
    WHERE ID = NEW.ID;
    UPDATE TBL_MEMBROS SET NOME_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(NOME_BUSCA,
        'È', 'e'), 'É', 'e'), 'Ê', 'e'), 'Ë', 'e'), 'è', 'e'), 'é', 'e'), 'ê', 'e'), 'ë', 'e'),
        'Ì', 'i'), 'Í', 'i'), 'Î', 'i'), 'Ï', 'i'), 'ì', 'i'), 'í', 'i'), 'î', 'i'), 'ï', 'i')
    WHERE ID = NEW.ID;
    UPDATE TBL_MEMBROS SET NOME_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(replace(NOME_BUSCA,
        'Ñ', 'n'), 'ñ', 'n'),
        'Ò', 'o'), 'Ó', 'o'), 'Ô', 'o'), 'Õ', 'o'), 'Ö', 'o'), 'ò', 'o'), 'ó', 'o'), 'ô', 'o'), 'õ', 'o'), 'ö', 'o'),
        'Š', 's'), 'š', 's'),
        'Æ', 'æ'),
        'Ð', 'ð'),
        'Ø', 'ø'),
        'Þ', 'þ'),
        'Œ', 'œ')
    WHERE ID = NEW.ID;
    UPDATE TBL_MEMBROS SET NOME_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(NOME_BUSCA,
        'Ù', 'u'), 'Ú', 'u'), 'Û', 'u'), 'Ü', 'u'), 'ù', 'u'), 'ú', 'u'), 'û', 'u'), 'ü', 'u'),
        'Ý', 'y'), 'ý', 'y'), 'ÿ', 'y'), 'Ÿ', 'y'),
        'Ž', 'z'), 'ž', 'z')
    WHERE ID = NEW.ID;
END;
CREATE TRIGGER TBL_MEMBROS_NOME_BUSCA_NOVO AFTER INSERT ON TBL_MEMBROS
BEGIN
    UPDATE TBL_MEMBROS SET NOME = NOME WHERE ID = NEW.ID;
END;

-- The register's search for a text anywhere in the name: an index of every
-- three letters of NOME_BUSCA (SQLite's FTS5 with the trigram tokenizer), so
-- a text few members have is found without reading every name. It keeps
-- where each three letters stand in the name (detail = full): asked for the
-- text's letters one after another, it answers with the names that hold the
-- text. It keeps its own copy of NOME_BUSCA, kept by these triggers whoever
-- writes the row; a change of a member's code moves its entry.
CREATE VIRTUAL TABLE TBL_MEMBROS_TRECHOS USING fts5(NOME_BUSCA, tokenize = 'trigram case_sensitive 1', detail = full);

-- Only a member with a name has an entry. An entry is added for a name not
-- yet indexed and removed only when there was one: FTS5 keeps the entries of
-- a transaction in memory until a removal makes it write them out, so a
-- removal for every new member made filling a big register ten times slower.
CREATE TRIGGER TBL_MEMBROS_TRECHOS_NOVO AFTER INSERT ON TBL_MEMBROS
WHEN NEW.NOME_BUSCA IS NOT NULL
BEGIN
    INSERT INTO TBL_MEMBROS_TRECHOS (rowid, NOME_BUSCA) VALUES (NEW.ID, NEW.NOME_BUSCA);
END;
CREATE TRIGGER TBL_MEMBROS_TRECHOS_PRIMEIRO AFTER UPDATE OF ID, NOME_BUSCA ON TBL_MEMBROS
WHEN OLD.NOME_BUSCA IS NULL AND NEW.NOME_BUSCA IS NOT NULL
BEGIN
    INSERT INTO TBL_MEMBROS_TRECHOS (rowid, NOME_BUSCA) VALUES (NEW.ID, NEW.NOME_BUSCA);
END;
CREATE TRIGGER TBL_MEMBROS_TRECHOS_ALTERADO AFTER UPDATE OF ID, NOME_BUSCA ON TBL_MEMBROS
WHEN OLD.NOME_BUSCA IS NOT NULL AND (OLD.ID IS NOT NEW.ID OR OLD.NOME_BUSCA IS NOT NEW.NOME_BUSCA)
BEGIN
    DELETE FROM TBL_MEMBROS_TRECHOS WHERE rowid = OLD.ID;
    INSERT INTO TBL_MEMBROS_TRECHOS (rowid, NOME_BUSCA) SELECT NEW.ID, NEW.NOME_BUSCA WHERE NEW.NOME_BUSCA IS NOT NULL;
END;
CREATE TRIGGER TBL_MEMBROS_TRECHOS_EXCLUIDO AFTER DELETE ON TBL_MEMBROS
BEGIN
    DELETE FROM TBL_MEMBROS_TRECHOS WHERE rowid = OLD.ID;
END;

-- Users and their rights. SENHA holds a salted hash, never the password.
-- A new user starts with no rights (and may change members, as
-- SO_CONSULTA is off): an administrator grants each window explicitly.
CREATE TABLE TBL_ACESSO (
    CODIGO      INTEGER PRIMARY KEY,
    USUARIO     TEXT CHECK (length(USUARIO) <= 50),
    SENHA       TEXT CHECK (length(SENHA) <= 200),
    MEMBROS     TEXT NOT NULL DEFAULT 'NAO' CHECK (MEMBROS IN ('SIM', 'NAO')),
    TRATAMENTOS TEXT NOT NULL DEFAULT 'NAO' CHECK (TRATAMENTOS IN ('SIM', 'NAO')),
    GRUPOS      TEXT NOT NULL DEFAULT 'NAO' CHECK (GRUPOS IN ('SIM', 'NAO')),
    CADUSERS    TEXT NOT NULL DEFAULT 'NAO' CHECK (CADUSERS IN ('SIM', 'NAO')),
    ENTRADA     TEXT NOT NULL DEFAULT 'NAO' CHECK (ENTRADA IN ('SIM', 'NAO')),
    SAIDA       TEXT NOT NULL DEFAULT 'NAO' CHECK (SAIDA IN ('SIM', 'NAO')),
    SO_CONSULTA TEXT NOT NULL DEFAULT 'NAO' CHECK (SO_CONSULTA IN ('SIM', 'NAO'))
, USUARIO_BUSCA TEXT) STRICT;

-- The login finds a user by name without regard to case or accents: two
-- users may not differ only in those. USUARIO_BUSCA holds the name in lower
-- case without accents, folded by these triggers as NOME_BUSCA is (the
-- file calls no function of the program, so any SQLite tool can write it).
CREATE TRIGGER TBL_ACESSO_USUARIO_BUSCA AFTER UPDATE OF USUARIO ON TBL_ACESSO
BEGIN
    UPDATE TBL_ACESSO SET USUARIO_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(lower(NEW.USUARIO),
        'À', 'a'), 'Á', 'a'), 'Â', 'a'), 'Ã', 'a'), 'Ä', 'a'), 'Å', 'a'), 'à', 'a'), 'á', 'a'), 'â', 'a'), 'ã', 'a'), 'ä', 'a'), 'å', 'a'),
        'Ç', 'c'), 'ç', 'c')
    WHERE CODIGO = NEW.CODIGO;
    UPDATE TBL_ACESSO SET USUARIO_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(USUARIO_BUSCA,
        'È', 'e'), 'É', 'e'), 'Ê', 'e'), 'Ë', 'e'), 'è', 'e'), 'é', 'e'), 'ê', 'e'), 'ë', 'e'),
        'Ì', 'i'), 'Í', 'i'), 'Î', 'i'), 'Ï', 'i'), 'ì', 'i'), 'í', 'i'), 'î', 'i'), 'ï', 'i')
    WHERE CODIGO = NEW.CODIGO;
    UPDATE TBL_ACESSO SET USUARIO_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(replace(USUARIO_BUSCA,
        'Ñ', 'n'), 'ñ', 'n'),
        'Ò', 'o'), 'Ó', 'o'), 'Ô', 'o'), 'Õ', 'o'), 'Ö', 'o'), 'ò', 'o'), 'ó', 'o'), 'ô', 'o'), 'õ', 'o'), 'ö', 'o'),
        'Š', 's'), 'š', 's'),
        'Æ', 'æ'),
        'Ð', 'ð'),
        'Ø', 'ø'),
        'Þ', 'þ'),
        'Œ', 'œ')
    WHERE CODIGO = NEW.CODIGO;
    UPDATE TBL_ACESSO SET USUARIO_BUSCA =
        replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(USUARIO_BUSCA,
        'Ù', 'u'), 'Ú', 'u'), 'Û', 'u'), 'Ü', 'u'), 'ù', 'u'), 'ú', 'u'), 'û', 'u'), 'ü', 'u'),
        'Ý', 'y'), 'ý', 'y'), 'ÿ', 'y'), 'Ÿ', 'y'),
        'Ž', 'z'), 'ž', 'z')
    WHERE CODIGO = NEW.CODIGO;
END;
CREATE TRIGGER TBL_ACESSO_USUARIO_BUSCA_NOVO AFTER INSERT ON TBL_ACESSO
BEGIN
    UPDATE TBL_ACESSO SET USUARIO = USUARIO WHERE CODIGO = NEW.CODIGO;
END;

CREATE UNIQUE INDEX TBL_ACESSO_USUARIO_BUSCA ON TBL_ACESSO (USUARIO_BUSCA);

-- The badge queue, in the order of ORDEM: the member and copies of the
-- name and form of address taken when the member was queued. Deleting a
-- member takes them out of the queue.
CREATE TABLE TBL_CRACHAS (
    ORDEM      INTEGER PRIMARY KEY,
    ID         INTEGER REFERENCES TBL_MEMBROS (ID) ON DELETE CASCADE,
    NOME       TEXT CHECK (length(NOME) <= 70),
    TRATAMENTO TEXT CHECK (length(TRATAMENTO) <= 50)
) STRICT;

CREATE TABLE TBL_DADOS_IGREJA (
    NOME_IGREJA       TEXT CHECK (length(NOME_IGREJA) <= 50),
    ENDERECO          TEXT CHECK (length(ENDERECO) <= 50),
    TELEFONES         TEXT CHECK (length(TELEFONES) <= 50),
    EMAILS            TEXT CHECK (length(EMAILS) <= 50),
    SITE              TEXT CHECK (length(SITE) <= 50),
    CNPJ              TEXT CHECK (length(CNPJ) <= 20),
    PASTOR_PRESIDENTE TEXT CHECK (length(PASTOR_PRESIDENTE) <= 50),
    PASTOR_MINISTERIO TEXT CHECK (length(PASTOR_MINISTERIO) <= 50),
    LOGO_IGREJA       TEXT CHECK (length(LOGO_IGREJA) <= 50),
    SKIN_PROGRAMA     TEXT CHECK (length(SKIN_PROGRAMA) <= 50),
    AGENCIA           TEXT CHECK (length(AGENCIA) <= 10),
    COD_AGENCIA       TEXT CHECK (length(COD_AGENCIA) <= 2),
    CONTA             TEXT CHECK (length(CONTA) <= 20),
    DIG_CONTA         TEXT CHECK (length(DIG_CONTA) <= 2),
    CEDENTE           TEXT CHECK (length(CEDENTE) <= 20),
    DIG_CEDENTE       TEXT CHECK (length(DIG_CEDENTE) <= 2),
    NRO_DOCTO         TEXT CHECK (length(NRO_DOCTO) <= 20),
    CARTEIRA          TEXT CHECK (length(CARTEIRA) <= 10),
    CONVENIO          TEXT CHECK (length(CONVENIO) <= 10),
    NOSSO_NUMERO      TEXT CHECK (length(NOSSO_NUMERO) <= 10),
    INSTRUCOES        TEXT CHECK (length(INSTRUCOES) <= 50)
) STRICT;

CREATE TABLE TBL_CATEGORIAS (
    ID        INTEGER PRIMARY KEY,
    CATEGORIA TEXT CHECK (length(CATEGORIA) <= 50),
    TIPO      TEXT CHECK (length(TIPO) <= 20)
) STRICT;

CREATE TABLE TBL_DIZIMOS (
    ID        INTEGER PRIMARY KEY,
    ID_MEMBRO INTEGER REFERENCES TBL_MEMBROS (ID) ON DELETE RESTRICT,
    DATA      TEXT CHECK (DATA GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
    FORMA     TEXT CHECK (length(FORMA) <= 20),
    VALOR     INTEGER,
    OBS       TEXT CHECK (length(OBS) <= 50)
) STRICT;

-- A tithe credited to the cash book names it in ID_DIZIMO: deleting the
-- tithe takes its credit with it.
CREATE TABLE TBL_ENTRADA_SAIDA (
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

CREATE TABLE TBL_BENS_PATRIMONIAIS (
    ID              INTEGER PRIMARY KEY,
    NUMERO          TEXT CHECK (length(NUMERO) <= 16),
    DESCRICAO       TEXT CHECK (length(DESCRICAO) <= 50),
    LOCAL           TEXT CHECK (length(LOCAL) <= 50),
    NR_NOTAFISCAL   TEXT CHECK (length(NR_NOTAFISCAL) <= 20),
    DOADO_POR       TEXT CHECK (length(DOADO_POR) <= 50),
    VALOR           INTEGER,
    ID_MINISTERIO   INTEGER REFERENCES TBL_MINISTERIOS (ID) ON DELETE SET NULL,
    ID_DEPARTAMENTO INTEGER REFERENCES TBL_DEPARTAMENTOS (ID) ON DELETE SET NULL,
    ID_TIPO         INTEGER REFERENCES TBL_TIPOS (ID) ON DELETE SET NULL,
    FOTO            TEXT CHECK (length(FOTO) <= 255)
) STRICT;

CREATE INDEX TBL_MEMBROS_NOME ON TBL_MEMBROS (NOME);
CREATE INDEX TBL_DIZIMOS_MEMBRO ON TBL_DIZIMOS (ID_MEMBRO, DATA);
CREATE INDEX TBL_ENTRADA_SAIDA_DATA ON TBL_ENTRADA_SAIDA (IDIGREJA, DATA);
CREATE INDEX TBL_CRACHAS_ID ON TBL_CRACHAS (ID);
CREATE INDEX TBL_ENTRADA_SAIDA_DIZIMO ON TBL_ENTRADA_SAIDA (ID_DIZIMO);
-- The member queries search by the month of a date (characters 6 and 7 of
-- the ISO text) and by congregation with group or form of address.
CREATE INDEX TBL_MEMBROS_MES_NASC ON TBL_MEMBROS (CAST(substr(DATA_NASC, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_BATISMO ON TBL_MEMBROS (CAST(substr(DATA_BATISMO, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_ADMISSAO ON TBL_MEMBROS (CAST(substr(DATA_ADMISSAO, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_CASAMENTO ON TBL_MEMBROS (CAST(substr(DATA_CASAMENTO, 6, 2) AS INTEGER));
CREATE INDEX TBL_MEMBROS_IGREJA_GRUPO ON TBL_MEMBROS (MINISTERIO, GRUPO);
CREATE INDEX TBL_MEMBROS_IGREJA_TRATAMENTO ON TBL_MEMBROS (MINISTERIO, TRATAMENTO);
-- The register searches by the start of NOME_BUSCA and lists members in
-- its order (NOME COLLATE PTBR between names that fold alike), from the
-- index alone.
CREATE INDEX TBL_MEMBROS_NOME_BUSCA ON TBL_MEMBROS (NOME_BUSCA, NOME);
-- The member queries' grids list a congregation's active members a page at
-- a time in that same order.
CREATE INDEX TBL_MEMBROS_IGREJA_ATIVO_NOME ON TBL_MEMBROS (MINISTERIO, ATIVO, COALESCE(NOME_BUSCA, ''));
-- A text of one or two letters that begins no entry of the index of three
-- letters (TBL_MEMBROS_TRECHOS) is in some name only among its last two
-- letters, or in a name too short for that index: the register asks these.
CREATE INDEX TBL_MEMBROS_FIM_DO_NOME ON TBL_MEMBROS (substr(NOME_BUSCA, -2));
CREATE INDEX TBL_MEMBROS_ULTIMA_LETRA ON TBL_MEMBROS (substr(NOME_BUSCA, -1));

-- Rows every church database starts with. The tithe window books its
-- cash-book entries under congregation 1 and category 29.
INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (1, 'MATRIZ');
INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) VALUES (29, 'DÍZIMOS', 'CREDITO');
INSERT INTO TBL_DADOS_IGREJA DEFAULT VALUES;
INSERT INTO TBL_GRAU_ESCOLARIDADE (GRAU_ESCOLARIDADE) VALUES
    ('NÃO ALFABETIZADO'),
    ('ENSINO FUNDAMENTAL INCOMPLETO'),
    ('ENSINO FUNDAMENTAL COMPLETO'),
    ('ENSINO MÉDIO INCOMPLETO'),
    ('ENSINO MÉDIO COMPLETO'),
    ('ENSINO SUPERIOR INCOMPLETO'),
    ('ENSINO SUPERIOR COMPLETO'),
    ('PÓS-GRADUAÇÃO'),
    ('MESTRADO'),
    ('DOUTORADO');
