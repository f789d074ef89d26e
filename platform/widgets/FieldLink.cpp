#include "FieldLink.h"

#include "Dataset.h"
#include "HandlerGuard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

FieldLink::FieldLink(QWidget *control, Refresh refresh)
    : QObject(control)
    , m_control(control)
    , m_refresh(std::move(refresh))
{
    // From the start, so every read-only change the window makes is seen.
    control->installEventFilter(this);
}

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
        auto follow = [this] {
            applyLock();
            refresh();
        };
        connect(dataset, &Dataset::rowChanged, this, follow);
        connect(dataset, &Dataset::stateChanged, this, follow);
        connect(dataset, &Dataset::dataChanged, this, [this](const QString &changed) {
            if (changed.isEmpty() || changed.compare(m_field, Qt::CaseInsensitive) == 0)
                refresh();
        });
    }
    applyLock();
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
    if (!hasValue())
        return false;
    const Dataset::State state = m_dataset->state();
    return (state == Dataset::State::Edit || state == Dataset::State::Insert)
        && m_dataset->isFieldWritable(m_field);
}

void FieldLink::write(const QVariant &value)
{
    // Whatever reached the control while its row is not being edited (a key
    // past the lock, a value set as if picked) stores nothing and must not
    // go on showing, or a later save would take it along.
    if (!canWrite()) {
        refresh();
        return;
    }
    m_writing = true;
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

void FieldLink::setReadOnly(bool readOnly)
{
    m_ownReadOnly = readOnly;
    applyLock();
}

bool FieldLink::controlReadOnly() const
{
    if (const auto *line = qobject_cast<const QLineEdit *>(m_control))
        return line->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(m_control))
        return text->isReadOnly();
    return false;
}

void FieldLink::applyLock()
{
    const bool readOnly = m_ownReadOnly || isLocked();
    m_locking = true;
    if (auto *line = qobject_cast<QLineEdit *>(m_control))
        line->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(m_control))
        text->setReadOnly(readOnly);
    m_locking = false;
}

bool FieldLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::ReadOnlyChange:
        // The window set it through the edit's base class: that is its own
        // wish, and the lock of a row not being edited still holds.
        if (!m_locking) {
            m_ownReadOnly = controlReadOnly();
            applyLock();
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // A drop-down list has no read-only state: while locked it takes no
        // key, wheel or click, and they go on to its window as for a
        // disabled box (Tab still moves on, Enter still reaches the window).
        if (!qobject_cast<QComboBox *>(m_control) || !isLocked())
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;
        }
        event->ignore();
        return true;
    }
    default:
        return false;
    }
}
