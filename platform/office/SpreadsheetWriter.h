#pragma once
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <variant>
#include <vector>

namespace office {

// A one-sheet XLSX workbook, built cell by cell and written by save().
// Rows and columns count from 1, as the spreadsheet program shows them
// (row 2, column 7 is G2). Writing a cell twice keeps the last value.
class SpreadsheetWriter
{
public:
    explicit SpreadsheetWriter(const QString &sheetName = QStringLiteral("Plan1"));

    void setText(int row, int column, const QString &text);
    void setInteger(int row, int column, qint64 value);
    // Shown as "#,##0.00" (1.234,56 under Brazilian settings).
    void setAmount(int row, int column, Money amount);
    // Shown as dd/mm/yyyy.
    void setDate(int row, int column, QDate date);
    // Shown as dd/mm/yyyy hh:mm:ss.
    void setDateTime(int row, int column, const QDateTime &when);

    // Writes the workbook beside path and renames it over path when complete;
    // on failure the previous file stays. Throws OfficeError.
    void save(const QString &path) const;

private:
    struct Amount
    {
        Money value;
    };
    using Value = std::variant<QString, qint64, Amount, QDate, QDateTime>;
    struct Cell
    {
        int row;
        int column;
        Value value;
    };

    void put(int row, int column, Value value);

    QString m_sheetName;
    std::vector<Cell> m_cells;
};

} // namespace office
