-- Version 3 of the church database: indexes for the member queries, on
-- exactly the expressions their statements use (the month of each date,
-- congregation with group or form of address), so a search on a large
-- membership reads only the rows it lists.
CREATE INDEX TBL_MEMBROS_MES_NASC ON TBL_MEMBROS (CAST(strftime('%m', DATA_NASC) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_BATISMO ON TBL_MEMBROS (CAST(strftime('%m', DATA_BATISMO) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_ADMISSAO ON TBL_MEMBROS (CAST(strftime('%m', DATA_ADMISSAO) AS INTEGER));
CREATE INDEX TBL_MEMBROS_MES_CASAMENTO ON TBL_MEMBROS (CAST(strftime('%m', DATA_CASAMENTO) AS INTEGER));
CREATE INDEX TBL_MEMBROS_IGREJA_GRUPO ON TBL_MEMBROS (MINISTERIO, GRUPO);
CREATE INDEX TBL_MEMBROS_IGREJA_TRATAMENTO ON TBL_MEMBROS (MINISTERIO, TRATAMENTO);
