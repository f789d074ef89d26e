#pragma once
// Rows of a Dataset for the report engine. Kept apart from the engine: only
// programs that have the database layer build this file.
#include "RowSource.h"

#include <QSet>

class Dataset;

namespace report {

class DatasetRowSource : public RowSource
{
public:
    // `moneyFields`: INTEGER columns that hold Money (ten-thousandths); they
    // reach the report as exact decimals. value() throws ReportError for a
    // value in one of them that is not a number.
    explicit DatasetRowSource(Dataset &dataset, const QStringList &moneyFields = {});

    // Opens a closed dataset with the statement and parameters it holds.
    void open() override;
    // Rows are read by index: the dataset's current row, and the controls
    // bound to it, stay where they are while a report prints.
    bool first() override;
    bool next() override;
    QVariant value(const QString &field) const override;

private:
    Dataset &m_dataset;
    QSet<QString> m_moneyFields;
    int m_row = 0;
};

} // namespace report
