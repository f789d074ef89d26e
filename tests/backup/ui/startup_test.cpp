// Start-up: the version strings, the splash that the main window waits for,
// and the about box.
#include "About.h"
#include "Main.h"
#include "ModalDriver.h"
#include "SplashArt.h"
#include "Splash.h"
#include "Version.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// ReadVersionInfo fills what VersionInfo returns, so it runs first; the four descriptive strings
// must be present and at most 50 characters long.
TEST(StartupTest, VersionStringsOfTheProgram)
{
    ReadVersionInfo();
    const TVersionInfo &version = VersionInfo();
    EXPECT_EQ(version.FileVersion, "6.1.0.5");
    EXPECT_EQ(version.InternalName, "TesDemo");
    for (const QString &text :
         {version.CompanyName, version.FileDescription, version.LegalCopyright, version.ProductName}) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_LE(text.size(), 50);
    }
}

// Setting the global SplashForm makes the main window wait for this splash. A 5 ms poll records
// any moment when both are visible, and by the time show returns the splash is gone. SplashForm is
// reset because the splash lives on this stack frame.
TEST(StartupTest, MainWindowAppearsOnlyOnceTheSplashHasGone)
{
    ReadVersionInfo();
    TSplashForm splash;
    EXPECT_EQ(splash.Timer1->interval(), 4000);
    EXPECT_FALSE(splash.Timer1->isActive()) << "the timer starts when the splash is shown";
    splash.Timer1->setInterval(50); // the same wait, shorter
    SplashForm = &splash;
    splash.show();
    EXPECT_TRUE(splash.Timer1->isActive());

    TMainForm form;
    bool bothVisible = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { bothVisible |= splash.isVisible() && form.isVisible(); });
    watch.start(5);
    form.show();
    SplashForm = nullptr;
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(bothVisible);
}

// The about box takes the splash picture's size, and its OK button is clicked only once exec is
// running.
TEST(StartupTest, AboutBoxNamesTheProductAndVersion)
{
    ReadVersionInfo();
    TAboutForm about;
    EXPECT_EQ(about.windowTitle(), "About " + VersionInfo().ProductName);
    EXPECT_EQ(about.size(), SplashPicture().size());
    EXPECT_TRUE(about.OKButton->isDefault());
    EXPECT_EQ(AboutCreditLines().first().text, "Versão 6.1.0.5");
    EXPECT_EQ(SplashCreditLines().first().text, "Versão 6.1.0.5");

    TModalDriver driver;
    driver.Then(OnForm<TAboutForm>([](TAboutForm *box) { TModalDriver::ClickLater(box->OKButton); }));
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

} // namespace
