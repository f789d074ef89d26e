// Capture devices: the generated frames arrive from a thread of their own
// like a camera's, the source hands the latest one to its own thread, and
// the system backend copes with a machine that has no camera.
#include "QtVideoSource.h"
#include "TestVideoSource.h"
#include "VideoSource.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(VideoSource, TheClosestFrameSizeIsChosen)
{
    const QList<QSize> sizes{{320, 240}, {640, 360}, {800, 600}, {1280, 720}};
    EXPECT_EQ(VideoSource::closestSize(sizes, {640, 480}), QSize(640, 360));
    EXPECT_EQ(VideoSource::closestSize(sizes, {1920, 1080}), QSize(1280, 720));
    EXPECT_EQ(VideoSource::closestSize({{640, 480}}, {10, 10}), QSize(640, 480));
    EXPECT_FALSE(VideoSource::closestSize({}, {640, 480}).isValid());
}

TEST(TestVideoSource, FramesComeFromItsOwnThreadAndAreReadOnTheCallersThread)
{
    TestVideoSource camera;
    ASSERT_EQ(camera.devices(), QStringList{TestVideoSource::deviceName()});
    QString error;
    EXPECT_FALSE(camera.start(QStringLiteral("outra"), {640, 480}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("não foi encontrada")));

    QSignalSpy ready(&camera, &VideoSource::frameReady);
    ASSERT_TRUE(camera.start(TestVideoSource::deviceName(), {600, 500}, &error)) << error.toStdString();
    EXPECT_EQ(camera.frameSize(), QSize(640, 480));
    EXPECT_NE(camera.captureThread(), QThread::currentThread());
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 3, 5000);
    // The notices are coalesced: never more than the frames drawn.
    EXPECT_LE(ready.count(), camera.framesDrawn());
    EXPECT_EQ(camera.latestFrame().size(), QSize(640, 480));

    ASSERT_TRUE(camera.setFrameSize({320, 240}));
    QTRY_VERIFY_WITH_TIMEOUT(camera.latestFrame().size() == QSize(320, 240), 5000);
    EXPECT_FALSE(camera.setFrameSize({333, 222}));

    camera.stop();
    EXPECT_FALSE(camera.isRunning());
    const int drawn = camera.framesDrawn();
    QTest::qWait(100);
    EXPECT_EQ(camera.framesDrawn(), drawn) << "stopped means no more frames";
}

TEST(QtVideoSource, AMachineWithoutCamerasListsNoneAndStartsNothing)
{
    QtVideoSource system;
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
    const QStringList devices = system.devices();
    if (!devices.isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    QString error;
    EXPECT_FALSE(system.start(QStringLiteral("qualquer"), {640, 480}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(system.isRunning());
}
