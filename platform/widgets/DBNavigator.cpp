/*
 * Builds a bar of tool buttons from kLooks, one per action, and drives the bound dataset through
 * them. A click goes through click: first the optional before-action callback, then a confirmation
 * for Delete, then act inside guarded. Only when that succeeds does the clicked signal go out and,
 * after Insert, an editor open on a grid of the same dataset. updateButtons enables each button
 * from the dataset's state and current row, and it runs on every row and state change of the
 * dataset.
 */
#include "DBNavigator.h"

#include "ApplicationTitle.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "HandlerGuard.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

namespace {

struct ButtonLook
{
    // Key in m_buttons and the value that click receives.
    DBNavigator::Button button;
    QStyle::StandardPixmap icon;
    const char *name;
    const char *text; // shown when the style has no icon for it
    const char *hint;
};

const ButtonLook kLooks[] = {
    {DBNavigator::First, QStyle::SP_MediaSkipBackward, "btnFirst", "|<", "Primeiro Registro"},
    {DBNavigator::Prior, QStyle::SP_MediaSeekBackward, "btnPrior", "<", "Registro Anterior"},
    {DBNavigator::Next, QStyle::SP_MediaSeekForward, "btnNext", ">", "Próximo Registro"},
    {DBNavigator::Last, QStyle::SP_MediaSkipForward, "btnLast", ">|", "Último Registro"},
    {DBNavigator::Insert, QStyle::SP_FileDialogNewFolder, "btnInsert", "+", "Incluir Registro"},
    {DBNavigator::Delete, QStyle::SP_TrashIcon, "btnDelete", "-", "Excluir Registro"},
    {DBNavigator::Edit, QStyle::SP_FileDialogDetailedView, "btnEdit", "^", "Editar Registro"},
    {DBNavigator::Post, QStyle::SP_DialogApplyButton, "btnPost", "✓", "Gravar Registro"},
    {DBNavigator::Cancel, QStyle::SP_DialogCancelButton, "btnCancel", "x", "Cancela Editar"},
    {DBNavigator::Refresh, QStyle::SP_BrowserReload, "btnRefresh", "↻", "Atualiza Dados"},
};

// Re-reads the statement and comes back to the same row number, as far as
// the rows still reach.
void reopenKeepingRow(Dataset &data)
{
    // Example: on row 7, if the reopened data has 5 rows, the dataset moves to row 4; an empty
    // result leaves it where open put it.
    const int row = data.recNo();
    data.close();
    data.open();
    if (row >= 0 && !data.isEmpty())
        data.moveTo(qMin(row, data.recordCount() - 1));
}

} // namespace

DBNavigator::DBNavigator(QWidget *parent)
    : QWidget(parent)
{
    // One row of buttons high, whatever room the window's layout has left:
    // a taller bar would take that room from the grid or the fields and
    // leave its buttons afloat.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonLook &look : kLooks) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(look.name));
        const QIcon icon = style()->standardIcon(look.icon);
        if (icon.isNull())
            button->setText(QString::fromUtf8(look.text));
        else
            button->setIcon(icon);
        button->setToolTip(QString::fromUtf8(look.hint));
        // No focus, so a click leaves the keyboard in the field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        // Captures the button's value, so each button calls click with its own action.
        connect(button, &QToolButton::clicked, this, [this, which = look.button] { click(which); });
        layout->addWidget(button);
        m_buttons.insert(look.button, button);
    }
    // With no dataset yet, this disables every button.
    updateButtons();
}

void DBNavigator::setDataset(Dataset *dataset)
{
    // Drops every connection from the old dataset to this bar before taking the new one.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::rowChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::stateChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    // Only visibility changes; updateButtons still enables or disables the hidden buttons.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(buttons.testFlag(it.key()));
}

void DBNavigator::click(Button which)
{
    if (!m_dataset || !m_dataset->isActive())
        return;
    // A failing callback stops the action before anything happens to the dataset.
    if (m_beforeAction && !guarded(window(), [&] { m_beforeAction(which); }))
        return;
    if (which == Delete) {
        // Yes is the default button, so Enter confirms the delete.
        const auto answer = QMessageBox::question(window(), QStringLiteral("Confirmação"),
                                                  QStringLiteral("Excluir registro?"),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Nothing is signalled and no editor opens when the action fails; the buttons are updated
    // either way.
    if (guarded(window(), [&] { act(which); })) {
        if (which == Insert)
            typeIntoNewRow();
        emit clicked(which);
    }
    updateButtons();
}

void DBNavigator::typeIntoNewRow()
{
    // Stops at the first grid on the same dataset that opens an editor; if none does, no editor
    // opens.
    for (DBGrid *grid : window()->findChildren<DBGrid *>())
        if (grid->dataset() == m_dataset && grid->editCurrentRow())
            return;
}

void DBNavigator::act(Button which)
{
    Dataset &data = *m_dataset;
    switch (which) {
    case First:
        data.first();
        break;
    case Prior:
        data.prior();
        break;
    case Next:
        data.next();
        break;
    case Last:
        data.last();
        break;
    case Insert:
        data.insert();
        break;
    case Delete:
        data.remove();
        break;
    case Edit:
        data.edit();
        break;
    case Post:
        // post returning false is taken as a blank new row that was not stored, and is reported as
        // such rather than as an error.
        if (!data.post())
            QMessageBox::information(window(), applicationTitle(),
                                     QStringLiteral("O registro novo estava em branco e não foi gravado."));
        break;
    case Cancel:
        data.cancel();
        break;
    case Refresh:
        reopenKeepingRow(data);
        break;
    }
}

void DBNavigator::updateButtons()
{
    const bool active = m_dataset && m_dataset->isActive();
    const bool editing = active && m_dataset->state() != Dataset::State::Browse;
    const bool browsing = active && !editing;
    const bool hasRows = active && !m_dataset->isEmpty();
    const int row = active ? m_dataset->recNo() : -1;
    const bool atFirst = !hasRows || row <= 0;
    // Example: with 10 rows, row 9 is the last row; an empty dataset counts as both first and
    // last.
    const bool atLast = !hasRows || row >= m_dataset->recordCount() - 1;

    m_buttons[First]->setEnabled(active && !atFirst);
    m_buttons[Prior]->setEnabled(active && !atFirst);
    // While a row is being edited, Next and Last stay on even at the last row.
    m_buttons[Next]->setEnabled(active && (!atLast || editing));
    m_buttons[Last]->setEnabled(active && (!atLast || editing));
    m_buttons[Insert]->setEnabled(active);
    // Delete stays on while editing as well, unlike Edit.
    m_buttons[Delete]->setEnabled(hasRows);
    m_buttons[Edit]->setEnabled(browsing && hasRows);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    // Reading the rows again would drop a pending row: store or cancel it first.
    m_buttons[Refresh]->setEnabled(browsing);
}
