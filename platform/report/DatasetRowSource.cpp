#include "DatasetRowSource.h"
#include "Decimal.h"
#include "ReportError.h"

#include "Dataset.h"

#include <cmath>

namespace report {
namespace {

// A money column holds whole ten-thousandths. A REAL that found its way into
// one (typed by hand, or written by another program) is rounded to the
// nearest ten-thousandth, half away from zero, from the digits it was
// written with: 12345.5 is 1,2346. Anything that is not a number stops the
// report: printed as zero, it would give plausible but wrong totals.
Decimal moneyValue(const QVariant &raw, const QString &field, int row)
{
    switch (raw.metaType().id()) {
    case QMetaType::LongLong:
        return {raw.toLongLong(), 4};
    case QMetaType::Double:
        if (std::isfinite(raw.toDouble()))
            return {Decimal::fromDouble(raw.toDouble()).rescaled(0).mantissa, 4};
        break;
    case QMetaType::QString: {
        bool whole = false;
        const qlonglong tenThousandths = raw.toString().toLongLong(&whole);
        if (whole)
            return {tenThousandths, 4};
        break;
    }
    default:
        break;
    }
    throw ReportError(QStringLiteral("O campo %1 do registro %2 não contém um valor em dinheiro válido.")
                          .arg(field)
                          .arg(row + 1));
}

} // namespace

DatasetRowSource::DatasetRowSource(Dataset &dataset, const QStringList &moneyFields)
    : m_dataset(dataset)
{
    for (const QString &f : moneyFields)
        m_moneyFields.insert(f.toUpper());
}

void DatasetRowSource::open()
{
    if (!m_dataset.isActive())
        m_dataset.open();
}

bool DatasetRowSource::first()
{
    m_row = 0;
    return m_row < m_dataset.recordCount();
}

bool DatasetRowSource::next()
{
    return ++m_row < m_dataset.recordCount();
}

QVariant DatasetRowSource::value(const QString &field) const
{
    QVariant raw = m_dataset.valueAt(m_row, field);
    if (raw.isValid() && m_moneyFields.contains(field.toUpper()))
        return QVariant::fromValue(moneyValue(raw, field, m_row));
    return raw;
}

} // namespace report
