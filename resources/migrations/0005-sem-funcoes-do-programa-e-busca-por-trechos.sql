-- Version 5 of the church database: nothing in the file calls a function of
-- the program any more, so the sqlite3 shell and any other SQLite tool can
-- check (PRAGMA integrity_check), copy (.dump) and write every table.
--
-- User names: the unique index was an expression over FOLD(), which only
-- the church programs define. The name without case or accents is now kept
-- in TBL_ACESSO.USUARIO_BUSCA by triggers that fold the letters of
-- Windows-1252 exactly as TBL_MEMBROS.NOME_BUSCA's triggers do (a trigger
-- cannot share an expression with another, hence the same four statements),
-- and the unique index is on that column. Two names the triggers fold
-- alike FOLD() folds alike too, so the users already in the file (distinct
-- for FOLD()) fit the new index.
ALTER TABLE TBL_ACESSO ADD COLUMN USUARIO_BUSCA TEXT;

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

DROP INDEX TBL_ACESSO_USUARIO;
UPDATE TBL_ACESSO SET USUARIO = USUARIO;
CREATE UNIQUE INDEX TBL_ACESSO_USUARIO_BUSCA ON TBL_ACESSO (USUARIO_BUSCA);

-- The register's search for a text anywhere in the name: an index of every
-- three letters of NOME_BUSCA (SQLite's FTS5 with the trigram tokenizer), so
-- a text few members have is found without reading every name. It keeps its
-- own copy of NOME_BUSCA, kept by these triggers whoever writes the row; a
-- change of a member's code moves its entry.
CREATE VIRTUAL TABLE TBL_MEMBROS_TRECHOS USING fts5(NOME_BUSCA, tokenize = 'trigram case_sensitive 1', detail = none);
INSERT INTO TBL_MEMBROS_TRECHOS (rowid, NOME_BUSCA) SELECT ID, NOME_BUSCA FROM TBL_MEMBROS WHERE NOME_BUSCA IS NOT NULL;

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
