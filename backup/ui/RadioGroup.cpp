/*
 * Builds a framed set of radio buttons held in a QButtonGroup whose button ids are the item
 * positions, so the group's checked id is the item index. SetItems rebuilds the buttons from the
 * captions, and Changed is emitted whenever a button becomes checked or SetItemIndex clears the
 * current choice.
 */
#include "RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    // idToggled fires for both the button losing the check and the one gaining it, so filtering on
    // checked emits Changed once per move.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit Changed();
    });
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : TRadioGroup(parent)
{
    setTitle(caption);
    SetItems(items);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton *button : m_buttons->buttons())
        items << button->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList &items)
{
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // Using the position as the id makes checkedId equal to the item index, and -1 when
        // nothing is chosen.
        m_buttons->addButton(button, i);
        layout()->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
    // for that step; the toggle then only reports an uncheck, which is why Changed is emitted here
    // by hand.
    if (QAbstractButton *checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
        emit Changed();
    }
}

int TRadioGroup::Count() const
{
    return static_cast<int>(m_buttons->buttons().size());
}
