/*
 * Builds the form that edits one element of a DesignerDocument and keeps it in step with the
 * document in both directions. load() copies the element at m_index into the editors and enables
 * only those that mean something for its kind; it runs at construction, when the field list or the
 * shown index changes, and after every document change, undo and redo included. Every editor
 * signal goes through apply(), which copies the element, lets a small lambda change one property
 * and hands the whole copy back with setElement under a step name. m_loading is set while load()
 * fills the editors, so the signals they emit then write nothing back.
 */
#include "PropertyPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace report {
namespace {

// Portuguese name shown in the "Elemento" label; a value outside the listed cases falls through to
// the empty string.
QString kindName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label:
        return QStringLiteral("Texto");
    case ElementKind::Field:
        return QStringLiteral("Campo de dados");
    case ElementKind::Sum:
        return QStringLiteral("Soma");
    case ElementKind::SystemVariable:
        return QStringLiteral("Variável do sistema");
    case ElementKind::Image:
        return QStringLiteral("Imagem");
    case ElementKind::Line:
        return QStringLiteral("Linha");
    case ElementKind::Shape:
        return QStringLiteral("Retângulo");
    case ElementKind::RichText:
        return QStringLiteral("Texto formatado");
    case ElementKind::Chart:
        return QStringLiteral("Gráfico");
    }
    return {};
}

QDoubleSpinBox *millimetres(const char *name, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-1000, 1000);
    box->setDecimals(3);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

// Kinds that print text: they take the font, alignment and text-colour editors, while the other
// kinds use penColor in the colour button.
bool hasText(ElementKind kind)
{
    return kind == ElementKind::Label || kind == ElementKind::Field || kind == ElementKind::Sum
        || kind == ElementKind::SystemVariable;
}

} // namespace

PropertyPanel::PropertyPanel(DesignerDocument &document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("PropertyPanel"));
    auto *form = new QFormLayout(this);
    m_kind = new QLabel(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    form->addRow(QStringLiteral("Elemento:"), m_kind);
    m_left = millimetres("left", this);
    m_top = millimetres("top", this);
    m_width = millimetres("width", this);
    m_height = millimetres("height", this);
    form->addRow(QStringLiteral("Esquerda:"), m_left);
    form->addRow(QStringLiteral("Topo:"), m_top);
    form->addRow(QStringLiteral("Largura:"), m_width);
    form->addRow(QStringLiteral("Altura:"), m_height);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    form->addRow(QStringLiteral("Campo:"), m_field);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    form->addRow(QStringLiteral("Texto:"), m_text);
    m_family = new QFontComboBox(this);
    m_family->setObjectName(QStringLiteral("family"));
    form->addRow(QStringLiteral("Fonte:"), m_family);
    m_size = new QDoubleSpinBox(this);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setRange(1, 200);
    m_size->setDecimals(1);
    m_size->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Tamanho:"), m_size);
    m_bold = new QCheckBox(QStringLiteral("Negrito"), this);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_italic = new QCheckBox(QStringLiteral("Itálico"), this);
    m_italic->setObjectName(QStringLiteral("italic"));
    m_underline = new QCheckBox(QStringLiteral("Sublinhado"), this);
    m_underline->setObjectName(QStringLiteral("underline"));
    form->addRow(QString(), m_bold);
    form->addRow(QString(), m_italic);
    form->addRow(QString(), m_underline);
    m_align = new QComboBox(this);
    m_align->setObjectName(QStringLiteral("align"));
    m_align->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")});
    form->addRow(QStringLiteral("Alinhamento:"), m_align);
    m_color = new QPushButton(this);
    m_color->setObjectName(QStringLiteral("color"));
    form->addRow(QStringLiteral("Cor:"), m_color);
    m_fit = new QComboBox(this);
    m_fit->setObjectName(QStringLiteral("fit"));
    m_fit->addItem(QStringLiteral("Esticar"), int(ImageFit::Stretch));
    m_fit->addItem(QStringLiteral("Manter proporção"), int(ImageFit::KeepAspect));
    m_fit->addItem(QStringLiteral("Tamanho original"), int(ImageFit::OwnSize));
    form->addRow(QStringLiteral("Ajuste:"), m_fit);

    // Connects one spin box to a function that changes e.rect; the setter is copied into the slot,
    // and the inner lambda captures by reference only because apply runs it before returning.
    const auto geometry = [this](QDoubleSpinBox *box, auto setter) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, setter](double v) {
            apply(tr("Posição e tamanho"), [&](Element &e) { setter(e.rect, v); });
        });
    };
    // moveLeft and moveTop shift the rectangle and keep its size, so changing Esquerda leaves
    // Largura as it was.
    geometry(m_left, [](QRectF &r, double v) { r.moveLeft(v); });
    geometry(m_top, [](QRectF &r, double v) { r.moveTop(v); });
    // The box allows negative values; a width or height typed as -3 is stored as 0.
    geometry(m_width, [](QRectF &r, double v) { r.setWidth(std::max(v, 0.0)); });
    geometry(m_height, [](QRectF &r, double v) { r.setHeight(std::max(v, 0.0)); });
    // activated fires only on a user's choice, not on load()'s setCurrentIndex. The field is
    // stored by its name, the combo's text.
    connect(m_field, &QComboBox::activated, this,
            [this] { apply(tr("Campo"), [this](Element &e) { e.field = m_field->currentText(); }); });
    // The text is written once per finished edit (Enter or focus loss), giving one undo step per
    // edit.
    connect(m_text, &QLineEdit::editingFinished, this,
            [this] { apply(tr("Texto"), [this](Element &e) { e.text = m_text->text(); }); });
    connect(m_family, &QFontComboBox::activated, this, [this] {
        apply(tr("Fonte"), [this](Element &e) { e.font.family = m_family->currentFont().family(); });
    });
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { apply(tr("Tamanho da fonte"), [v](Element &e) { e.font.pointSize = v; }); });
    connect(m_bold, &QCheckBox::toggled, this,
            [this](bool on) { apply(tr("Negrito"), [on](Element &e) { e.font.bold = on; }); });
    connect(m_italic, &QCheckBox::toggled, this,
            [this](bool on) { apply(tr("Itálico"), [on](Element &e) { e.font.italic = on; }); });
    connect(m_underline, &QCheckBox::toggled, this,
            [this](bool on) { apply(tr("Sublinhado"), [on](Element &e) { e.font.underline = on; }); });
    // The combo index is cast straight to HAlign here and back in load(), so the three items must
    // stay in the enum's order.
    connect(m_align, &QComboBox::activated, this,
            [this](int i) { apply(tr("Alinhamento"), [i](Element &e) { e.hAlign = HAlign(i); }); });
    connect(m_color, &QPushButton::clicked, this, &PropertyPanel::chooseColor);
    // The fit is kept as item data, so the items' order is free; load() finds the item with
    // findData.
    connect(m_fit, &QComboBox::activated, this, [this] {
        apply(tr("Ajuste da imagem"), [this](Element &e) { e.fit = ImageFit(m_fit->currentData().toInt()); });
    });
    // Refreshes the editors whenever the document changes, so undo, redo and edits made on the
    // page show here too.
    connect(&m_document, &DesignerDocument::changed, this, &PropertyPanel::load);
    load();
}

// Refilling the combo and reloading selects the current element's field again by name.
void PropertyPanel::setFields(const QStringList &fields)
{
    m_field->clear();
    m_field->addItems(fields);
    load();
}

void PropertyPanel::showElement(int index)
{
    m_index = index;
    load();
}

void PropertyPanel::load()
{
    // An index of -1, or one left past the end after elements were removed, disables the whole
    // panel; the editors then show a default Element.
    const bool valid = m_index >= 0 && m_index < m_document.elements().size();
    setEnabled(valid);
    const Element e = valid ? m_document.elements().at(m_index) : Element{};
    m_loading = true;
    m_kind->setText(valid ? kindName(e.kind) : QString());
    m_left->setValue(e.rect.left());
    m_top->setValue(e.rect.top());
    m_width->setValue(e.rect.width());
    m_height->setValue(e.rect.height());
    // The field combo is enabled for fields, sums and pictures whose image comes from data.
    const bool dataField = e.kind == ElementKind::Field || e.kind == ElementKind::Sum
        || (e.kind == ElementKind::Image && e.imageSource == ImageSource::Field);
    m_field->setEnabled(dataField);
    // findText gives -1 for a name not in the list, which leaves the combo blank rather than
    // showing some other field.
    m_field->setCurrentIndex(m_field->findText(e.field));
    m_text->setEnabled(e.kind == ElementKind::Label);
    // Non-label kinds show an empty text box, so a field's stored text never appears.
    m_text->setText(e.kind == ElementKind::Label ? e.text : QString());
    const bool text = hasText(e.kind);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_family, m_size, m_bold, m_italic, m_underline, m_align})
        w->setEnabled(text);
    m_family->setCurrentFont(QFont(e.font.family));
    m_size->setValue(e.font.pointSize);
    m_bold->setChecked(e.font.bold);
    m_italic->setChecked(e.font.italic);
    m_underline->setChecked(e.font.underline);
    m_align->setCurrentIndex(int(e.hAlign));
    // The button shows the text colour for text kinds and penColor for the rest, as its name on
    // that background.
    m_color->setEnabled(text || e.kind == ElementKind::Line || e.kind == ElementKind::Shape);
    const QColor color = text ? e.color : e.penColor;
    m_color->setText(color.name());
    m_color->setStyleSheet(QStringLiteral("background: %1").arg(color.name()));
    m_fit->setEnabled(e.kind == ElementKind::Image);
    m_fit->setCurrentIndex(m_fit->findData(int(e.fit)));
    m_loading = false;
}

// Ignores signals while load() runs and when no valid element is shown. Editing a copy lets the
// document take the whole changed element, with the step name, in one setElement call.
void PropertyPanel::apply(const QString &text, const std::function<void(Element &)> &edit)
{
    if (m_loading || m_index < 0 || m_index >= m_document.elements().size())
        return;
    Element e = m_document.elements().at(m_index);
    edit(e);
    m_document.setElement(m_index, e, text);
}

// The dialog opens on the current colour; cancelling gives an invalid colour and nothing changes.
void PropertyPanel::chooseColor()
{
    if (m_index < 0 || m_index >= m_document.elements().size())
        return;
    const Element &e = m_document.elements().at(m_index);
    const bool text = hasText(e.kind);
    const QColor chosen = QColorDialog::getColor(text ? e.color : e.penColor, this, tr("Cor"));
    if (!chosen.isValid())
        return;
    // Writes to color or penColor by the same hasText rule that load() uses to show it.
    apply(tr("Cor"), [&](Element &el) { (text ? el.color : el.penColor) = chosen; });
}

} // namespace report
