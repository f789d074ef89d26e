#include "DatasetRowSource.h"
#include "Decimal.h"

#include "Dataset.h"

namespace report {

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
    const QVariant raw = m_dataset.valueAt(m_row, field);
    if (raw.isValid() && m_moneyFields.contains(field.toUpper()))
        return QVariant::fromValue(Decimal{raw.toLongLong(), 4});
    return raw;
}

} // namespace report
