-- Version 9 of the church database: the last letter and the last two
-- letters of each member's search form of the name, indexed. A text of one
-- or two letters that begins no entry of the index of three letters is in
-- some name only among its last two letters (or in a name too short for
-- that index): these two indexes say at once whether it is, whoever wrote
-- the names, so the register's search per keystroke never reads every name
-- to learn that none holds the text.
CREATE INDEX TBL_MEMBROS_FIM_DO_NOME ON TBL_MEMBROS (substr(NOME_BUSCA, -2));
CREATE INDEX TBL_MEMBROS_ULTIMA_LETRA ON TBL_MEMBROS (substr(NOME_BUSCA, -1));
