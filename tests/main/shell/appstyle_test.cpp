// The program's look: our style sheet, and standard buttons in
// Portuguese (Qt's translation from the qt6-translations-l10n package).
#include "AppStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

TEST(AppStyle, OurSheetAndPortugueseButtons)
{
    auto &app = *qApp;
    AppStyle::apply(static_cast<QApplication &>(app));
    AppStyle::installPortuguese(static_cast<QApplication &>(app));

    EXPECT_TRUE(qApp->styleSheet().contains("ToolBar1"));

    QMessageBox box(QMessageBox::Question, "Saída", "Deseja sair do Programa ?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const auto label = [&](QMessageBox::StandardButton which) {
        return box.button(which)->text().remove('&');
    };
    EXPECT_EQ(label(QMessageBox::Yes), "Sim");
    EXPECT_EQ(label(QMessageBox::No), "Não");
    EXPECT_EQ(label(QMessageBox::Cancel), "Cancelar");
}

} // namespace
