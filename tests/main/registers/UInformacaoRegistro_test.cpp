// The information box shows the five lines of section Mensagens.
#include "UInformacaoRegistro.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Three of the five lines of section Mensagens are written into the settings file under a
// temporary home. The box is expected to show each by its position, lbl1 to lbl5, with an empty
// text for the missing L2 and L4.
TEST(InformacaoRegistro, ShowsTheFiveSettingsLinesEmptyWhenMissing)
{
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    IniFile ini(AppPaths::settingsFile());
    ini.writeString(QStringLiteral("Mensagens"), QStringLiteral("L1"),
                    QStringLiteral("Igreja Batista da Graça"));
    // Section and key are written in lower case here, yet the box must still show this text as its
    // third line, so its reading must not depend on the case of either name.
    ini.writeString(QStringLiteral("mensagens"), QStringLiteral("l3"),
                    QStringLiteral("Licença: uso, cópia, etc."));
    ini.writeString(QStringLiteral("Mensagens"), QStringLiteral("L5"), QStringLiteral("Fim"));

    TFrm_Informacao box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Informações Sobre Registro"));
    const QStringList expected = {QStringLiteral("Igreja Batista da Graça"), QString(),
                                  QStringLiteral("Licença: uso, cópia, etc."), QString(),
                                  QStringLiteral("Fim")};
    for (int i = 0; i < expected.size(); ++i) {
        const auto *line = box.findChild<QLabel *>(QStringLiteral("lbl%1").arg(i + 1));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), expected[i]);
    }
    EXPECT_TRUE(TFrm_Informacao::siteDoFabricante().isValid());
    // The home goes back to unset, so later tests in the same process do not read a settings file
    // from a folder that is deleted when `home` leaves scope.
    AppPaths::setHome({});
}
