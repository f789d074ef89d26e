#pragma once

#include <QString>
#include <QWidget>

// One line of text in whatever width it is given: what does not fit ends
// in "…", and the whole text is the tooltip. It never widens its parent for
// a long text (a status-bar panel next to others).
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn in the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
