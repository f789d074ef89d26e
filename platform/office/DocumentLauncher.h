#pragma once
#include "Replaceable.h"

#include <QString>

namespace office {

// Shows a document to the user in the program the desktop associates with
// its type. Windows use current(); tests put a recorder in its place with
// DocumentLauncher::Replacement.
class DocumentLauncher : public Replaceable<DocumentLauncher>
{
public:
    virtual ~DocumentLauncher() = default;

    // Throws OfficeError when the document could not be opened.
    virtual void open(const QString &path) = 0;
};

// current() is a DesktopLauncher unless a test replaced it.
template<> DocumentLauncher &Replaceable<DocumentLauncher>::standard();

// Opens documents with xdg-open (QDesktopServices silently does nothing
// without a display). Outside a desktop session xdg-open runs the program in
// the foreground: if it is still running after `settleMs` the document is
// taken as open and the program is left running, also after ours quits.
class DesktopLauncher : public DocumentLauncher
{
public:
    explicit DesktopLauncher(int settleMs = 10'000)
        : m_settleMs(settleMs)
    { }
    void open(const QString &path) override;

private:
    int m_settleMs;
};

} // namespace office
