#pragma once
#include "Replaceable.h"

#include <QString>

#include <utility>

namespace office {

// Prints a document on the user's default printer. Windows use current();
// tests put a recorder in its place with DocumentPrinter::Replacement.
class DocumentPrinter : public Replaceable<DocumentPrinter>
{
public:
    virtual ~DocumentPrinter() = default;

    // Returns once the job is queued, with what the user must know about it
    // (the printer is paused and the job waits) or nothing; throws
    // OfficeError when it was not queued.
    virtual QString print(const QString &path) = 0;
};

// current() is a LibreOfficePrinter unless a test replaced it.
template<> DocumentPrinter &Replaceable<DocumentPrinter>::standard();

// Converts the document to PDF with a headless LibreOffice using a private
// profile (so a LibreOffice the user has open is not disturbed), then queues
// the PDF on the CUPS default printer (PrintQueue.h). Each step's exit status
// is checked: `soffice -p` would report success without a printer.
class LibreOfficePrinter : public DocumentPrinter
{
public:
    // The profile is a throw-away one per print unless `profileFolder` names
    // one kept between prints (LibreOffice starts faster with a profile
    // it made before; the tests print several times).
    explicit LibreOfficePrinter(QString profileFolder = {})
        : m_profileFolder(std::move(profileFolder))
    { }

    QString print(const QString &path) override;

private:
    QString m_profileFolder;
};

} // namespace office
