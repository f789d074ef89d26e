// A framed group of mutually exclusive choices addressed by item index, as
// the wizard's mode and compression groups are stored and restored.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int ItemIndex() const;
    // Chooses an item (-1 chooses none); emits Changed when the choice moves.
    void SetItemIndex(int index);
    int Count() const;

signals:
    void Changed();

private:
    QButtonGroup *m_buttons;
};
