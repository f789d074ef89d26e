#pragma once

#include <QString>

// What the login and main windows read from Vesmar.ini. Missing keys read
// as empty texts.

// Section Mensagens, keys M1 and M2: the two lines of the login window.
struct LoginTexts
{
    QString m1;
    QString m2;
};
LoginTexts readLoginTexts();

// The verse of the status bar (Mensagens/Versiculo) and the church name of
// the caption (the scrambled wnome of section dados). A name that does not
// unscramble reads as empty.
struct MainWindowTexts
{
    QString versiculo;
    QString nomeIgreja;
};
MainWindowTexts readMainWindowTexts();

// The background picture of the main window: the copy the church-data
// window keeps in the data folder.
QString backgroundPicturePath();
