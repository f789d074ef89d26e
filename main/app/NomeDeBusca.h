#pragma once

#include <QString>

// The search form of a name, exactly as the church database stores it in
// TBL_MEMBROS.NOME_BUSCA and TBL_ACESSO.USUARIO_BUSCA (the file's triggers
// and the server's generated columns): A-Z in lower case and the accented
// letters of Windows-1252 without their accents ("Élcio Çaíque" gives
// "elcio caique"); every other character as it is.
//
// A search binds the text typed in this form and compares it with the
// stored column, so the file and the server run the same statement and the
// column's index serves it. Folding it in SQL instead (FOLD()) would fold
// letters beyond Windows-1252 that the stored form keeps, and miss them.
QString nomeDeBusca(const QString &texto);
