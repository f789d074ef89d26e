#include "FieldLink.h"

#include "Dataset.h"
#include "HandlerGuard.h"

#include <QWidget>

FieldLink::FieldLink(QWidget *control, Refresh refresh)
    : QObject(control)
    , m_control(control)
    , m_refresh(std::move(refresh))
{ }

void FieldLink::bind(Dataset *dataset, const QString &field)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    if (m_field.isEmpty())
        m_field = m_control->property("dataField").toString();
    if (m_field.isEmpty())
        m_field = m_control->objectName();
    if (dataset) {
        connect(dataset, &Dataset::rowChanged, this, &FieldLink::refresh);
        connect(dataset, &Dataset::stateChanged, this, &FieldLink::refresh);
        connect(dataset, &Dataset::dataChanged, this, [this](const QString &changed) {
            if (changed.isEmpty() || changed.compare(m_field, Qt::CaseInsensitive) == 0)
                refresh();
        });
    }
    refresh();
}

bool FieldLink::hasValue() const
{
    return m_dataset && m_dataset->isActive() && !m_field.isEmpty() && m_dataset->hasField(m_field);
}

QVariant FieldLink::value() const
{
    return hasValue() ? m_dataset->value(m_field) : QVariant();
}

bool FieldLink::canWrite() const
{
    return hasValue() && m_dataset->isFieldWritable(m_field);
}

void FieldLink::write(const QVariant &value)
{
    // Typing into a control over a closed dataset or a computed column stores
    // nothing; the control must not go on showing what was typed.
    if (!canWrite()) {
        refresh();
        return;
    }
    m_writing = true;
    // On an empty dataset the first value typed starts a new row.
    const bool stored = guarded(m_control, [&] { m_dataset->setField(m_field, value); });
    m_writing = false;
    // A refused value must not stay on screen as if it had been taken.
    if (!stored)
        refresh();
}

void FieldLink::refresh()
{
    if (!m_writing)
        m_refresh();
}
