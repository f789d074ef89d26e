// Every message box of the program carries one title, shown whole.
#include "MessageBoxTitle.h"

#include "ApplicationTitle.h"
#include "MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

const QString kTitle = QStringLiteral("..:: Programa Vesmar para Igrejas ::..");

TEST(MessageBoxTitle, ABoxWithoutItsOwnTitleCarriesTheApplicationTitleWhole)
{
    setApplicationTitle(kTitle);
    // The hook is installed before any box is shown, so every case below runs with it in place.
    MessageBoxTitle::install(*qApp);
    const struct
    {
        QString given;
        QString shown;
    } cases[] = {
        {QString(), kTitle},
        {QCoreApplication::applicationName(), kTitle}, // the name Qt shows for an empty caption
        {QStringLiteral("Salvar"), QStringLiteral("Salvar")},
        {QStringLiteral("Cuidado!!!"), QStringLiteral("Cuidado!!!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        int width = 0;
        // A zero-delay timer fires inside the box's own event loop, so the active modal widget is
        // the box; if no modal widget is up at that moment, width stays 0.
        QTimer::singleShot(0, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                width = box->width();
        });
        // The answerer is created before the box opens, so it sees exactly the one box that
        // information() raises.
        MessageBoxAnswerer ok;
        QMessageBox::information(nullptr, c.given, QStringLiteral("Registro Salvo com sucesso!"));
        ASSERT_EQ(ok.titles().size(), 1);
        EXPECT_EQ(ok.titles().constFirst(), c.shown);
        // The box has to be at least as wide as widthFor() asks for its title, which is what lets
        // the title show whole.
        EXPECT_GE(width, MessageBoxTitle::widthFor(c.shown));
    }
    // The longer application title must call for a wider box than a short one such as "Salvar".
    EXPECT_GT(MessageBoxTitle::widthFor(kTitle), MessageBoxTitle::widthFor(QStringLiteral("Salvar")));
    // The title is cleared again so that no other test starts with it set.
    setApplicationTitle({});
}

} // namespace
