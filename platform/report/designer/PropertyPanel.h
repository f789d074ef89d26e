#pragma once
// The designer's property panel for the one selected element: position and
// size in millimetres, the data field (from the fields the host offers, never
// a statement), the text, the font, the alignment, the colour and, for
// pictures, whether they stretch or keep their aspect. Each change is one
// undoable step of the document.
#include "DesignerDocument.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace report {

class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(DesignerDocument &document, QWidget *parent = nullptr);

    void setFields(const QStringList &fields);
    // -1 (or several selected): nothing to edit.
    void showElement(int index);
    int element() const { return m_index; }

private:
    void load();
    void apply(const QString &text, const std::function<void(Element &)> &edit);
    void chooseColor();

    DesignerDocument &m_document;
    int m_index = -1;
    bool m_loading = false;

    QLabel *m_kind;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QComboBox *m_field;
    QLineEdit *m_text;
    QFontComboBox *m_family;
    QDoubleSpinBox *m_size;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QComboBox *m_align;
    QPushButton *m_color;
    QComboBox *m_fit;
};

} // namespace report
