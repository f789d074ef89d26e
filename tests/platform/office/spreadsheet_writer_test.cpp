// Spreadsheets written with libxlsxwriter and read back with openpyxl, the
// way another program would read them.
#include "OfficeFixtures.h"

#include "OfficeError.h"
#include "SpreadsheetWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace officetest;

namespace {

// Every non-empty cell of the first sheet: coordinate → [type, value, number format].
const char *ReadBack = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if isinstance(value, datetime.datetime):
            value = value.isoformat()
        cells[cell.coordinate] = [type(cell.value).__name__, value, cell.number_format]
print(json.dumps({"sheets": book.sheetnames, "cells": cells}))
)";

// Runs the ReadBack script with python3, with the workbook path as its argument, and parses what
// it prints. A failed run is reported along with its output. Output that is not JSON gives an
// empty object, so every later cell check fails too.
QJsonObject readBack(const QString &path)
{
    QByteArray output;
    const int exitCode = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QString::fromUtf8(ReadBack), path}, &output);
    EXPECT_EQ(exitCode, 0) << output.constData();
    return QJsonDocument::fromJson(output).object();
}

// A coordinate the script did not list, which means an empty cell, gives an empty array, and that
// fails any comparison against an expected triple.
QJsonArray cell(const QJsonObject &sheet, const char *coordinate)
{
    return sheet[QStringLiteral("cells")].toObject()[QString::fromLatin1(coordinate)].toArray();
}

TEST(SpreadsheetWriter, CellsComeBackWithTheirTypesAndFormats)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Dízimos.xlsx"));
    office::SpreadsheetWriter sheet;
    // Rows and columns count from 1, so row 2, column 7 is cell G2 and row 5, column 6 is F5.
    sheet.setDateTime(2, 7, QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9)));
    sheet.setText(2, 2, QStringLiteral("Código:"));
    sheet.setText(2, 3, QStringLiteral("Nome do Membro:"));
    sheet.setInteger(5, 2, 12);
    sheet.setText(5, 3, QStringLiteral("João Ação D'Ávila & <Filhos>"));
    sheet.setText(5, 5, QStringLiteral("CARTÃO CRÉDITO"));
    // "1.234,56" is parsed with a comma as the decimal separator and comes back as the float
    // 1234.56, shown through "#,##0.00".
    sheet.setAmount(5, 6, *Money::parse(u"1.234,56"));
    sheet.setAmount(6, 6, *Money::parse(u"-0,05"));
    sheet.setAmount(7, 6, *Money::parse(u"9.876.543.210,99"));
    sheet.setDate(8, 1, QDate(1999, 12, 31));
    sheet.setText(9, 1, QStringLiteral("primeiro"));
    sheet.setText(9, 1, QStringLiteral("último")); // the last write wins
    sheet.save(path);

    const QJsonObject book = readBack(path);
    // A writer built without a name gives its single sheet the name Plan1.
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Plan1")});
    EXPECT_EQ(cell(book, "G2"), (QJsonArray{"datetime", "2026-12-14T13:05:09", "dd/mm/yyyy hh:mm:ss"}));
    EXPECT_EQ(cell(book, "B2"), (QJsonArray{"str", "Código:", "General"}));
    EXPECT_EQ(cell(book, "B5"), (QJsonArray{"int", 12, "General"}));
    EXPECT_EQ(cell(book, "C5"), (QJsonArray{"str", "João Ação D'Ávila & <Filhos>", "General"}));
    EXPECT_EQ(cell(book, "E5"), (QJsonArray{"str", "CARTÃO CRÉDITO", "General"}));
    EXPECT_EQ(cell(book, "F5"), (QJsonArray{"float", 1234.56, "#,##0.00"}));
    EXPECT_EQ(cell(book, "F6"), (QJsonArray{"float", -0.05, "#,##0.00"}));
    EXPECT_EQ(cell(book, "F7"), (QJsonArray{"float", 9876543210.99, "#,##0.00"}));
    EXPECT_EQ(cell(book, "A8"), (QJsonArray{"datetime", "1999-12-31T00:00:00", "dd/mm/yyyy"}));
    EXPECT_EQ(cell(book, "A9"), (QJsonArray{"str", "último", "General"}));
    // Eleven distinct coordinates were written: G2, B2, C2, B5, C5, E5, F5, F6, F7, A8 and A9. The
    // second write to A9 must not add a cell, and C2 is counted here though its value is not
    // checked.
    EXPECT_EQ(book[QStringLiteral("cells")].toObject().size(), 11);
}

TEST(SpreadsheetWriter, CellsOutsideTheSheetAreRefused)
{
    office::SpreadsheetWriter sheet;
    // Zero is refused for either index, so both must count from 1.
    EXPECT_THROW(sheet.setText(0, 1, QStringLiteral("x")), office::OfficeError);
    EXPECT_THROW(sheet.setText(1, 0, QStringLiteral("x")), office::OfficeError);
    // Excel sheets end at row 1,048,576 and column 16,384, and each of these calls asks for one
    // past that limit.
    EXPECT_THROW(sheet.setInteger(1'048'577, 1, 1), office::OfficeError);
    EXPECT_THROW(sheet.setInteger(1, 16'385, 1), office::OfficeError);
}

// A save that fails keeps the previous spreadsheet and leaves no stray file.
TEST(SpreadsheetWriter, FailedSaveLeavesThePreviousFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Dizimos.xlsx"));
    office::SpreadsheetWriter good;
    good.setText(1, 1, QStringLiteral("anterior"));
    good.save(path);
    const QByteArray previous = readFile(path);

    // Square brackets are not allowed in Excel sheet names.
    office::SpreadsheetWriter badName(QStringLiteral("Plan[1]"));
    badName.setText(1, 1, QStringLiteral("novo"));
    office::SpreadsheetWriter badDate;
    badDate.setText(1, 1, QStringLiteral("novo"));
    // The date falls before 1900, and the save is expected to reject it.
    badDate.setDate(2, 1, QDate(1899, 12, 31));
    office::SpreadsheetWriter tooLong;
    // Excel caps a cell at 32,767 characters, and 40,000 is above that.
    tooLong.setText(1, 1, QString(40'000, u'x'));

    // Each failing save must throw, leave the earlier bytes in place and leave nothing else in the
    // folder, such as a half-written temporary file.
    for (const office::SpreadsheetWriter *sheet : {&badName, &badDate, &tooLong}) {
        EXPECT_THROW(sheet->save(path), office::OfficeError);
        EXPECT_TRUE(readFile(path) == previous);
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("Dizimos.xlsx")});
    }
    // A missing parent folder is not created: the save throws and the folder still holds one file.
    EXPECT_THROW(good.save(folder.filePath(QStringLiteral("falta/Dizimos.xlsx"))), office::OfficeError);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("Dizimos.xlsx")});
}

// Like any document the user saves: a temporary file would be owner-only.
TEST(SpreadsheetWriter, NewFileFollowsTheUmask)
{
    QTemporaryDir folder;
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        // The octal mask goes into the name, giving Dizimos-22.xlsx and Dizimos-77.xlsx, so the
        // two saves write different files.
        const QString path = folder.filePath(QStringLiteral("Dizimos-%1.xlsx").arg(mask, 0, 8));
        // umask applies to the whole process, so it is put back straight after the save, before
        // anything else creates files.
        const mode_t previous = ::umask(mask);
        office::SpreadsheetWriter().save(path);
        ::umask(previous);
        const auto permissions = QFile::permissions(path);
        EXPECT_TRUE(permissions.testFlag(QFile::ReadOwner));
        // Under 022 others may read the file and under 077 they may not, so the file's mode
        // follows the mask.
        EXPECT_EQ(permissions.testFlag(QFile::ReadOther), mask == 022);
    }
}

} // namespace
