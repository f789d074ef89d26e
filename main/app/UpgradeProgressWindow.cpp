#include "UpgradeProgressWindow.h"

#include "ApplicationTitle.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Often enough for the bar to move, seldom enough to cost the upgrade
// nothing worth measuring.
constexpr int PaintEveryMs = 40;

QString describe(const UpgradeProgress &progress)
{
    const QString what = QStringLiteral("Atualizando o banco de dados da versão %1 para a versão %2.\n")
                             .arg(progress.fromVersion)
                             .arg(progress.toVersion);
    if (progress.stage == UpgradeProgress::Stage::Copying)
        return what + QStringLiteral("Guardando uma cópia do banco de dados como estava…");
    return what + QStringLiteral("Atualizando as tabelas. Aguarde…");
}

} // namespace

UpgradeProgressWindow::UpgradeProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("AtualizacaoDoBanco"));
    setWindowTitle(applicationTitle());
    setWindowModality(Qt::ApplicationModal);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0); // how long each step takes is not known: a busy bar
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(bar);
    setMinimumWidth(420);
}

UpgradeObserver UpgradeProgressWindow::observer()
{
    return [this](const UpgradeProgress &progress) { report(progress); };
}

void UpgradeProgressWindow::report(const UpgradeProgress &progress)
{
    if (progress.stage == UpgradeProgress::Stage::Finished) {
        hide();
        return;
    }
    const QString text = describe(progress);
    const bool changed = !isVisible() || m_text->text() != text;
    if (!changed && m_sincePaint.isValid() && m_sincePaint.elapsed() < PaintEveryMs)
        return;
    m_text->setText(text);
    show();
    // Paints and moves the bar; the user's clicks and keys wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sincePaint.restart();
}
