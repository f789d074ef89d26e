// A webcam frame becomes a photo the card's frame can show unsquashed.
#include "RetratoWebCam.h"

#include <gtest/gtest.h>

TEST(RetratoWebCam, TheCentredPortraitKeepsTheCardFrameShape)
{
    struct Case
    {
        QSize frame;
        QSize photo;
    };
    const Case cases[] = {
        {{640, 480}, {298, 480}}, // landscape: the height kept
        {{1280, 720}, {447, 720}},
        {{159, 256}, {159, 256}}, // already the right shape
        {{300, 1000}, {300, 483}}, // very tall: the width kept
    };
    for (const Case &c : cases) {
        QImage frame(c.frame, QImage::Format_RGB32);
        frame.fill(Qt::black);
        // A white column in the middle must stay in the middle.
        for (int y = 0; y < frame.height(); ++y)
            frame.setPixelColor(frame.width() / 2, y, Qt::white);
        const QImage photo = RetratoWebCam::recorte(frame);
        EXPECT_EQ(photo.size(), c.photo) << c.frame.width() << "x" << c.frame.height();
        bool centred = false; // within a pixel of the middle (odd widths)
        for (int x = photo.width() / 2 - 1; x <= photo.width() / 2 + 1; ++x)
            centred = centred || photo.pixelColor(x, photo.height() / 2) == QColor(Qt::white);
        EXPECT_TRUE(centred) << c.frame.width() << "x" << c.frame.height();
    }
    EXPECT_TRUE(RetratoWebCam::recorte(QImage()).isNull());
}

TEST(RetratoWebCam, TheFileIsNamedAfterTheMemberAndANamelessMemberIsRefused)
{
    QString error;
    EXPECT_EQ(RetratoWebCam::nomeDoArquivo(QStringLiteral("MARIA DA SILVA"), &error),
              QStringLiteral("MARIA DA SILVA.jpg"));
    EXPECT_FALSE(RetratoWebCam::nomeDoArquivo(QStringLiteral("  "), &error));
    EXPECT_EQ(error, QStringLiteral("Entre com a NOME do Membro antes de capturar a foto."));
}
