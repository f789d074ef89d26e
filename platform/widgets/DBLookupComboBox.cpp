#include "DBLookupComboBox.h"

#include "Dataset.h"
#include "HandlerGuard.h"

namespace {

// Keys come back from SQLite as integers or texts; compare them as text so a
// key typed as "3" finds the row whose key is 3.
bool sameKey(const QVariant &a, const QVariant &b)
{
    return a.isValid() && b.isValid() && a.toString() == b.toString();
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(this, [this] { showKey(m_link->value()); }))
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Bound to a row that is not being edited, nothing is picked.
        if (m_link->dataset() && !m_link->canWrite()) {
            m_link->refresh();
            return;
        }
        const QVariant key = itemData(index);
        m_key = key;
        if (m_link->dataset())
            m_link->write(key);
        syncListDataset(key);
        emit keyPicked(key);
    });
}

void DBLookupComboBox::setListSource(Dataset *list, const QString &keyField, const QString &listField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (!keyField.isEmpty())
        m_keyField = keyField;
    if (!listField.isEmpty())
        m_listField = listField;
    if (list) {
        // Rows added, removed or renamed in the list show up at once.
        connect(list, &Dataset::rowChanged, this, &DBLookupComboBox::fillList);
        connect(list, &Dataset::dataChanged, this, &DBLookupComboBox::fillList);
    }
    fillList();
}

QVariant DBLookupComboBox::keyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    showKey(key);
}

void DBLookupComboBox::fillList()
{
    const QSignalBlocker quiet(this);
    clear();
    if (m_list && m_list->isActive() && m_list->hasField(m_keyField) && m_list->hasField(m_listField)) {
        for (int row = 0; row < m_list->recordCount(); ++row)
            addItem(m_list->valueAt(row, m_listField).toString(), m_list->valueAt(row, m_keyField));
    }
    int shown = -1;
    for (int i = 0; i < count() && shown < 0; ++i)
        if (sameKey(itemData(i), m_key))
            shown = i;
    setCurrentIndex(shown);
}

void DBLookupComboBox::showKey(const QVariant &key)
{
    m_key = key;
    int shown = -1;
    for (int i = 0; i < count() && shown < 0; ++i)
        if (sameKey(itemData(i), key))
            shown = i;
    setCurrentIndex(shown);
    if (shown >= 0)
        syncListDataset(key);
}

void DBLookupComboBox::syncListDataset(const QVariant &key)
{
    if (!m_list || !m_list->isActive() || m_list->state() != Dataset::State::Browse || !key.isValid())
        return;
    if (m_list->recNo() >= 0 && sameKey(m_list->value(m_keyField), key))
        return;
    guarded(this, [&] {
        // The list no longer holds the row shown: a window reading the
        // list's other columns would read another row's.
        if (!m_list->locate(m_keyField, key))
            qWarning("DBLookupComboBox: the key shown is not in the list (%s)",
                     qUtf8Printable(key.toString()));
    });
}
