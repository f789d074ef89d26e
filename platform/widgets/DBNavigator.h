#pragma once

#include <QFlags>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "Dataset.h"
class QToolButton;

// The row of buttons that walks and edits a Dataset: first, prior, next,
// last, insert, delete, edit, post, cancel, refresh. Each button is enabled
// only when it can act (no "next" on the last row, no "post" while
// browsing...). Delete asks first. Errors of the dataset are shown in the
// error box and leave the dataset as it was.
//
// The buttons take no focus, so after "insert" the keys would go on to
// whatever held it: when a grid of the same window shows the dataset, the
// new row's first cell is opened there for typing. "Insert" with a row
// still pending stores that row first (or shows why it cannot). A new row
// that "post" drops because nothing was typed into it is said, not dropped
// in silence.
//
// beforeAction runs before a button acts, ahead of the delete question, and
// may throw to stop it (a register refuses to delete a row still in use);
// clicked() follows each completed action.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    Q_FLAG(Buttons)
    Q_PROPERTY(Buttons visibleButtons READ visibleButtons WRITE setVisibleButtons)

    static constexpr Buttons AllButtons = Buttons(0x3FF);
    static constexpr Buttons MoveButtons = Buttons(First | Prior | Next | Last);

    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    Buttons visibleButtons() const { return m_visible; }
    void setVisibleButtons(Buttons buttons);

    void setBeforeAction(std::function<void(Button)> check) { m_beforeAction = std::move(check); }

    QToolButton *button(Button which) const { return m_buttons.value(which); }
    // Runs a button's action as a click would (confirmation included).
    void click(Button which);

signals:
    void clicked(DBNavigator::Button button);

private:
    void act(Button which);
    void typeIntoNewRow();
    void updateButtons();

    QPointer<Dataset> m_dataset;
    QHash<Button, QToolButton *> m_buttons;
    Buttons m_visible = AllButtons;
    std::function<void(Button)> m_beforeAction;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBNavigator::Buttons)
