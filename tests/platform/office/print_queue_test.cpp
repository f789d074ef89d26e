// Handing a PDF to a private CUPS server (CupsServer.h): what the queue
// received, and what the user is told when the server is paused or gone by
// the time the job is handed over.
#include "CupsServer.h"
#include "OfficeError.h"
#include "PrintQueue.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

QString onePagePdf(const QTemporaryDir &folder)
{
    QString path = folder.filePath(QStringLiteral("aviso.pdf"));
    QPdfWriter pdf(path);
    QPainter painter(&pdf);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
    painter.drawText(QPointF(500, 1000), QStringLiteral("Aviso aos irmãos"));
    return path;
}

TEST(PrintQueue, HandsTheFileOverAndSaysWhatBecameOfIt)
{
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    QTemporaryDir folder;
    const QString pdf = onePagePdf(folder);

    EXPECT_EQ(office::defaultPrinter(), CupsServer::Queue);
    const office::QueuedJob job =
        office::queueForPrinting(pdf, {CupsServer::Queue, QStringLiteral("Aviso"), 2});
    EXPECT_TRUE(job.id.startsWith(CupsServer::Queue + u'-')) << job.id.toStdString();
    EXPECT_EQ(job.notice, QString());
    EXPECT_TRUE(server.printedText().contains(QStringLiteral("Aviso aos irmãos")));

    ASSERT_TRUE(server.pauseQueue());
    EXPECT_EQ(
        office::queueForPrinting(pdf, {CupsServer::Queue, QStringLiteral("Aviso")}).notice,
        QStringLiteral("A impressora Vesmar_Teste está pausada: o documento ficou na fila de impressão e "
                       "será impresso quando ela for retomada."));
    EXPECT_EQ(server.jobs(QStringLiteral("not-completed")).size(), 1);

    // Gone after the printer was checked, when the job is handed over.
    server.stop();
    try {
        office::queueForPrinting(pdf, {CupsServer::Queue, QStringLiteral("Aviso")});
        ADD_FAILURE() << "queued with no server";
    } catch (const office::OfficeError &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("O serviço de impressão (CUPS) não está respondendo; nada foi impresso.")))
            << error.message().toStdString();
    }
}

} // namespace
