-- Version 4 of the church database: the member register finds and lists
-- members by a stored search form of the name, NOME_BUSCA: NOME in lower
-- case without accents, exactly what the program's FOLD() gives for every
-- letter of Windows-1252. SQLite's own lower() changes only A-Z, so the
-- accented letters are mapped one by one (in four statements: SQLite's
-- parser takes about 25 nested calls at most). The triggers keep it right
-- whoever writes NOME (Vesmar, vesmar-setup, the sqlite3 shell); a new
-- member's row goes through the same trigger as a changed name. Its index
-- serves both the search by the start of a name and the list in name order
-- (NOME_BUSCA, then NOME COLLATE PTBR between names that fold alike); it
-- holds NOME too, so the list is read from the index alone.
ALTER TABLE TBL_MEMBROS ADD COLUMN NOME_BUSCA TEXT;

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

-- Members already in the file get theirs through the same trigger.
UPDATE TBL_MEMBROS SET NOME = NOME;
CREATE INDEX TBL_MEMBROS_NOME_BUSCA ON TBL_MEMBROS (NOME_BUSCA, NOME);
