/*
 * Collects cells in memory and writes them as a one-sheet XLSX through libxlsxwriter only when
 * save() runs. Each setter hands its value to put(), which checks that the cell lies inside the
 * sheet and overwrites any value already held for the same row and column, so m_cells holds one
 * value per cell, in the order each cell was first set. save() creates a workbook at the temporary
 * path that produceFileAtomically supplies, makes the three number formats, writes each cell
 * according to the type its variant holds, and closes the workbook, turning a library error or a
 * bad date into OfficeError.
 */
#include "SpreadsheetWriter.h"

#include "AtomicFile.h"
#include "OfficeError.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace office {

namespace {

// Workbook formats are created once per save and shared by the cells.
struct Formats
{
    lxw_format *amount;
    lxw_format *date;
    lxw_format *dateTime;
};

lxw_datetime toExcel(QDate date, QTime time = QTime(0, 0))
{
    // The seconds carry the milliseconds as a fraction, so 10:05:07.250 becomes second 7.25; a
    // date given without a time is set to midnight.
    return lxw_datetime{date.year(), date.month(),  date.day(),
                        time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

OfficeError cellFailure(int row, int column, lxw_error error)
{
    return OfficeError(
        QStringLiteral("Não foi possível escrever a célula da linha %1, coluna %2 da planilha: %3")
            .arg(row)
            .arg(column)
            .arg(QString::fromUtf8(lxw_strerror(error))));
}

// Spreadsheet dates count days from 1900; a date before that cannot be shown as one.
template<typename Cell> void requireSheetDate(QDate date, const Cell &cell)
{
    // An invalid (null) QDate is refused here as well, and so is any year after 9999.
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        throw OfficeError(QStringLiteral("Data inválida para a planilha na linha %1, coluna %2.")
                              .arg(cell.row)
                              .arg(cell.column));
}

} // namespace

SpreadsheetWriter::SpreadsheetWriter(const QString &sheetName)
    : m_sheetName(sheetName)
{ }

void SpreadsheetWriter::setText(int row, int column, const QString &text)
{
    put(row, column, text);
}

void SpreadsheetWriter::setInteger(int row, int column, qint64 value)
{
    put(row, column, value);
}

void SpreadsheetWriter::setAmount(int row, int column, Money amount)
{
    put(row, column, Amount{amount});
}

void SpreadsheetWriter::setDate(int row, int column, QDate date)
{
    put(row, column, date);
}

void SpreadsheetWriter::setDateTime(int row, int column, const QDateTime &when)
{
    put(row, column, when);
}

void SpreadsheetWriter::put(int row, int column, Value value)
{
    // The sheet's own limits: 1 048 576 rows, 16 384 columns.
    if (row < 1 || row > 1'048'576 || column < 1 || column > 16'384)
        throw OfficeError(
            QStringLiteral("A célula da linha %1, coluna %2 está fora da planilha.").arg(row).arg(column));
    const auto same = [&](const Cell &cell) { return cell.row == row && cell.column == column; };
    // This is a linear search, so setting n distinct cells takes about n²/2 comparisons; a cell
    // written again keeps the position it had in m_cells.
    const auto existing = std::find_if(m_cells.begin(), m_cells.end(), same);
    if (existing != m_cells.end())
        existing->value = std::move(value);
    else
        m_cells.push_back({row, column, std::move(value)});
}

void SpreadsheetWriter::save(const QString &path) const
{
    produceFileAtomically(path, [&](const QString &temporaryPath) {
        const QByteArray fileName = QFile::encodeName(temporaryPath);
        // Zero-initialised options leave every workbook setting at the library's default.
        lxw_workbook_options options{};
        lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
        if (!workbook)
            throw OfficeError(QStringLiteral("Não foi possível criar a planilha %1.").arg(path));
        // Written cells live in the workbook until workbook_close(), which
        // also frees it: every way out below goes through it once.
        bool closed = false;
        const auto close = [&] {
            closed = true;
            return workbook_close(workbook);
        };
        try {
            // The temporary QByteArray from toUtf8() lives until the end of this full expression,
            // so the name pointer stays valid for the whole call.
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, m_sheetName.toUtf8().constData());
            if (!sheet)
                throw OfficeError(QStringLiteral("Nome de planilha inválido: %1").arg(m_sheetName));
            // Three formats are made for each save, before any cell is written. An amount such as
            // 1234.56 is stored as a plain number, and the format only changes how it is shown.
            Formats formats{workbook_add_format(workbook), workbook_add_format(workbook),
                            workbook_add_format(workbook)};
            format_set_num_format(formats.amount, "#,##0.00");
            format_set_num_format(formats.date, "dd/mm/yyyy");
            format_set_num_format(formats.dateTime, "dd/mm/yyyy hh:mm:ss");

            for (const Cell &cell : m_cells) {
                // Converts the 1-based positions to the library's 0-based ones: row 2, column 7
                // (G2) becomes 1, 6.
                const lxw_row_t row = lxw_row_t(cell.row - 1);
                const lxw_col_t column = lxw_col_t(cell.column - 1);
                lxw_error error = LXW_NO_ERROR;
                if (const auto *text = std::get_if<QString>(&cell.value)) {
                    error = worksheet_write_string(sheet, row, column, text->toUtf8().constData(), nullptr);
                } else if (const auto *integer = std::get_if<qint64>(&cell.value)) {
                    error = worksheet_write_number(sheet, row, column, double(*integer), nullptr);
                } else if (const auto *amount = std::get_if<Amount>(&cell.value)) {
                    // Two exact integers divided: the double nearest the decimal amount.
                    error = worksheet_write_number(sheet, row, column,
                                                   double(amount->value.raw()) / double(Money::Scale),
                                                   formats.amount);
                } else if (const auto *date = std::get_if<QDate>(&cell.value)) {
                    // The date is checked before it is written, so a bad date stops the save with
                    // the cell's row and column in the message.
                    requireSheetDate(*date, cell);
                    lxw_datetime value = toExcel(*date);
                    error = worksheet_write_datetime(sheet, row, column, &value, formats.date);
                } else {
                    // Four of the variant's five alternatives are handled above, so only a
                    // QDateTime can reach this branch and std::get cannot throw.
                    const QDateTime &when = std::get<QDateTime>(cell.value);
                    requireSheetDate(when.date(), cell);
                    lxw_datetime value = toExcel(when.date(), when.time());
                    error = worksheet_write_datetime(sheet, row, column, &value, formats.dateTime);
                }
                if (error != LXW_NO_ERROR)
                    throw cellFailure(cell.row, cell.column, error);
            }
            // Closing is the step that writes the file to disk, so its error is reported here on
            // the path where every cell succeeded.
            const lxw_error error = close();
            if (error != LXW_NO_ERROR)
                throw OfficeError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                      .arg(path, QString::fromUtf8(lxw_strerror(error))));
        } catch (...) {
            // A close after a failure only frees the workbook. Its result is ignored because the
            // original exception is rethrown.
            if (!closed)
                close();
            throw;
        }
    });
}

} // namespace office
