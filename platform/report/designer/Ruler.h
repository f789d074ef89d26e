#pragma once
// A ruler beside the designer's view: millimetre ticks of the page under the
// view, numbered every centimetre, following scroll and zoom.
#include <QWidget>

class QGraphicsView;

namespace report {

class Ruler : public QWidget
{
public:
    static constexpr int kThickness = 22;

    Ruler(Qt::Orientation orientation, QGraphicsView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QGraphicsView *m_view;
};

} // namespace report
