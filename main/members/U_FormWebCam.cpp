/*
 * Shows a capture device's live picture and saves a still of it as the photo of the member open in
 * the register. On the first showing a queued FormActivate fills the device list, or closes the
 * window when there is none. Start, Stop and Capture are enabled in turn so a capture can only
 * follow a started device, and each new frame is cropped by RetratoWebCam::recorte and shown as it
 * arrives. Problems in the button handlers are raised as std::runtime_error through falha from
 * inside the `guard` wrappers, ending the click.
 */
#include "U_FormWebCam.h"
#include "ui_U_FormWebCam.h"

#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RetratoWebCam.h"
#include "U_CPR.h"
#include "VideoSource.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>

#include <stdexcept>

namespace {
// The size asked of the device: close to the 640 × 480 the card photo has
// always been taken at.
const QSize kTamanhoDesejado(640, 480);

// Never returns: the calling handler stops at the throw.
[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}
} // namespace

TForm_WebCam::TForm_WebCam(TForm_CPR *registro)
    : QDialog(registro,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_WebCam>())
    , m_registro(registro)
    , m_video(createVideoSource())
{
    ui->setupUi(this);
    connect(m_video.get(), &VideoSource::frameReady, this, &TForm_WebCam::mostraQuadro);
    connect(ui->btnStart, &QPushButton::clicked, this, guard(this, [this] { btnStartClick(); }));
    connect(ui->btnStop, &QPushButton::clicked, this, guard(this, [this] { btnStopClick(); }));
    connect(ui->btnCapture, &QPushButton::clicked, this, guard(this, [this] { btnCaptureClick(); }));
    connect(ui->btnPro, &QPushButton::clicked, this, guard(this, [this] { btnProClick(); }));
}

TForm_WebCam::~TForm_WebCam()
{
    // The device is stopped before the video source is destroyed with the window.
    m_video->stop();
}

void TForm_WebCam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued so FormActivate runs after the window is on screen; `m_activated`, set inside it,
    // keeps later showings from filling the device list again.
    if (!m_activated)
        QMetaObject::invokeMethod(
            this, [this] { guarded(this, [this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TForm_WebCam::FormActivate()
{
    m_activated = true;
    const QStringList dispositivos = m_video->devices();
    if (dispositivos.isEmpty()) {
        setWindowTitle(QStringLiteral("Tarvendo  [Não foi encontrado WebCam]"));
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Não há serviço de webcam ativo.\nFechando a captura de foto."));
        reject();
        return;
    }
    ui->ComboBox1->addItems(dispositivos);
    ui->ComboBox1->setCurrentIndex(0);
    ui->btnStart->setEnabled(true);
}

void TForm_WebCam::btnStartClick()
{
    // The shown text must match a list entry exactly; anything else gives -1 and the start is
    // refused.
    const int escolhida = ui->ComboBox1->findText(ui->ComboBox1->currentText(), Qt::MatchExactly);
    if (escolhida < 0)
        falha(QStringLiteral("Selecione na lista uma das WebCams instaladas."));
    ui->btnStart->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the wait cursor and the disabled Start button appear before the device start, which may
    // take a while.
    QApplication::processEvents();
    QString erro;
    const bool ativou = m_video->start(ui->ComboBox1->itemText(escolhida), kTamanhoDesejado, &erro);
    // The cursor is restored before any failure is raised, so an error never leaves the wait
    // cursor on.
    QApplication::restoreOverrideCursor();
    if (!ativou) {
        ui->btnStart->setEnabled(true);
        falha(erro);
    }
    ui->btnStop->setEnabled(true);
    ui->btnCapture->setEnabled(true);
}

void TForm_WebCam::btnStopClick()
{
    m_video->stop();
    ui->btnStop->setEnabled(false);
    ui->btnCapture->setEnabled(false);
    ui->btnStart->setEnabled(true);
}

void TForm_WebCam::mostraQuadro()
{
    const QImage quadro = RetratoWebCam::recorte(m_video->latestFrame());
    // Before the first frame the crop is null and the previous picture stays.
    if (!quadro.isNull())
        ui->imgWebCam->setPixmap(QPixmap::fromImage(quadro));
}

void TForm_WebCam::btnCaptureClick()
{
    QString erro;
    // An empty result means no usable file name; `erro` then holds the reason.
    const auto arquivo = RetratoWebCam::nomeDoArquivo(m_registro->nomeDoMembro(), &erro);
    if (!arquivo)
        falha(erro);
    const QImage foto = RetratoWebCam::recorte(m_video->latestFrame());
    if (foto.isNull())
        falha(QStringLiteral(
            "A WebCam ainda não enviou nenhuma imagem; aguarde um instante e capture de novo."));
    const QString gravado = m_registro->fotos().storeImage(foto, *arquivo, 90);
    // The register receives the stored file's name.
    m_registro->recebeFotoDaWebCam(gravado);
    // An earlier capture of this opening that no member names is replaced.
    if (!m_ultimaCaptura.isEmpty() && m_ultimaCaptura != gravado)
        m_registro->fotos().removeIfUnused(m_ultimaCaptura, DM->ADOConexao);
    m_ultimaCaptura = gravado;
}

void TForm_WebCam::btnProClick()
{
    // An empty size list or a stopped device refuses the choice before any dialog opens.
    const QList<QSize> tamanhos = m_video->frameSizes();
    if (!m_video->isRunning() || tamanhos.isEmpty())
        falha(QStringLiteral("Ative a WebCam antes de escolher o formato do vídeo."));
    QStringList opcoes;
    for (const QSize &tamanho : tamanhos)
        opcoes << QStringLiteral("%1 x %2").arg(tamanho.width()).arg(tamanho.height());
    bool escolheu = false;
    const QString atual =
        QStringLiteral("%1 x %2").arg(m_video->frameSize().width()).arg(m_video->frameSize().height());
    // The current size is preselected; when it is not in the list, indexOf gives -1 and the first
    // entry is used.
    const QString escolha = QInputDialog::getItem(this, QStringLiteral("Propriedades do Vídeo"),
                                                  QStringLiteral("Tamanho da imagem:"), opcoes,
                                                  std::max(0, int(opcoes.indexOf(atual))), false, &escolheu);
    // A camera that refuses the size goes on at the one it had.
    if (escolheu && !m_video->setFrameSize(tamanhos.at(opcoes.indexOf(escolha))))
        falha(
            QStringLiteral("A WebCam não aceitou o tamanho %1; o vídeo continua em %2.").arg(escolha, atual));
}
