#pragma once
// Where a report's rows come from. The engine asks for the rows once per
// run, from the first: first() then next() until one returns false, reading
// field values by name in between. Adapters over datasets live elsewhere, so
// the engine knows nothing about databases.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace report {

class RowSource
{
public:
    virtual ~RowSource() = default;
    // Called before the rows are read; a source over a closed query opens it
    // here with the statement and parameters it holds.
    virtual void open() { }
    virtual bool first() = 0;
    virtual bool next() = 0;
    virtual QVariant value(const QString &field) const = 0;
};

// Rows held in memory: for reports built from values a window computes, and
// for tests.
class MemoryRowSource : public RowSource
{
public:
    MemoryRowSource() = default;
    explicit MemoryRowSource(QList<QVariantMap> rows)
        : m_rows(std::move(rows))
    { }

    void append(const QVariantMap &row) { m_rows.append(row); }
    bool first() override
    {
        m_current = 0;
        return m_current < m_rows.size();
    }
    bool next() override { return ++m_current < m_rows.size(); }
    QVariant value(const QString &field) const override
    {
        return m_current < m_rows.size() ? m_rows.at(m_current).value(field) : QVariant();
    }

private:
    QList<QVariantMap> m_rows;
    qsizetype m_current = 0;
};

} // namespace report
