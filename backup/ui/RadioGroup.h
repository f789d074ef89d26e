// A framed group of mutually exclusive choices addressed by item index, as
// the wizard's mode and compression groups are stored and restored.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    // The forms give a group its captions and its first choice by these names.
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    QStringList Items() const;
    // Replaces the choices by one button per caption, none of them chosen.
    void SetItems(const QStringList &items);

    int ItemIndex() const;
    // Chooses an item (-1 chooses none); emits Changed when the choice moves.
    void SetItemIndex(int index);
    int Count() const;

signals:
    void Changed();

private:
    QButtonGroup *m_buttons;
};
