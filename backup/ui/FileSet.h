// File sets: the backup tab's selections and options kept in a small INI
// file (".SET"), saved and opened from the main window's File menu and given
// on the command line.
#pragma once

#include <QString>

class TMainForm;

class TFileSetModule
{
public:
    explicit TFileSetModule(TMainForm *owner);

    // Loads a file set into the backup tab; an empty name asks for the file
    // first. Throws TUserError when the file is missing or is no file set;
    // then nothing in the window has changed.
    void LoadFileSet(const QString &fileName);

    // Writes the backup tab to the file; an empty name asks for the file
    // first. Throws TUserError when the file cannot be written; the file on
    // disk then stays as it was.
    void SaveFileSet(const QString &fileName);

    static const char *const DialogFilter;

private:
    TMainForm *m_form;
};
