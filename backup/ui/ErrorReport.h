// The program's standard error report: what the user sees for an error that a
// handler raised instead of answering itself.
#pragma once

#include <QString>

#include <stdexcept>

// An error meant for the user; handlers throw it and the window that started
// the action shows it with ShowStandardError.
class TUserError : public std::runtime_error
{
public:
    explicit TUserError(const QString &text);
    QString text() const;
};

// A message box with the application title as caption, an error icon and OK.
// A full stop is added when the text ends in a letter or digit-like character
// (code above "."), so sentences read as sentences.
void ShowStandardError(const QString &text);

// The caption of the active window, or the application title when none is.
QString ActiveWindowCaption();

// The program's title for boxes that belong to no window ("TesDemo - Backup
// e Restauração"). It is not the application's display name, which the
// platform would append to every window title.
QString ApplicationTitle();
