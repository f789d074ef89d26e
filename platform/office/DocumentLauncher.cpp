#include "DocumentLauncher.h"

#include "OfficeError.h"

#include <QFileInfo>
#include <QProcess>

namespace office {

namespace {

// xdg-open's documented exit codes.
QString xdgOpenFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return QStringLiteral("o arquivo não existe.");
    case 3:
        return QStringLiteral("nenhum programa está associado a este tipo de arquivo.");
    case 4:
        return QStringLiteral("o programa associado a este tipo de arquivo falhou.");
    default:
        return QStringLiteral("o xdg-open terminou com o código %1.").arg(exitCode);
    }
}

} // namespace

template<> DocumentLauncher &Replaceable<DocumentLauncher>::standard()
{
    static DesktopLauncher desktop;
    return desktop;
}

void DesktopLauncher::open(const QString &path)
{
    const QFileInfo file(path);
    const QString failure = QStringLiteral("Não foi possível abrir o arquivo %1: %2");
    if (!file.isFile())
        throw OfficeError(failure.arg(path, QStringLiteral("o arquivo não existe.")));

    // Not parented: if the program outlives this call it must also outlive
    // ours, and a QProcess kills its program when destroyed.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-open"), {file.absoluteFilePath()});
    if (!process->waitForStarted()) {
        delete process;
        throw OfficeError(
            failure.arg(path, QStringLiteral("o programa xdg-open (pacote xdg-utils) não está instalado.")));
    }
    if (!process->waitForFinished(m_settleMs)) {
        // Still running: outside a desktop session xdg-open waits for the
        // program it started, which means the document is open.
        // A failure found later can only be logged: the caller has moved on.
        QObject::connect(process, &QProcess::finished, process,
                         [process, path](int exitCode, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exitCode != 0)
                                 qWarning("xdg-open %s: exit code %d", qPrintable(path), exitCode);
                             process->deleteLater();
                         });
        return;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int exitCode = process->exitCode();
    delete process;
    if (!opened)
        throw OfficeError(failure.arg(path, xdgOpenFailure(exitCode)));
}

} // namespace office
