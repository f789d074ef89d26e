/*
 * Makes a member's letter. A name from the list file leads to a DOCX or ODT template. Its
 * placeholders are filled with the member's values into a fixed copy beside the template.
 * ImprimeCarta then asks whether to print, prints through the current DocumentPrinter and opens
 * the copy through the current DocumentLauncher. Failures arrive as office::OfficeError and end as
 * warning boxes on the given window.
 */
#include "CartasMembro.h"

#include "AppPaths.h"
#include "DateText.h"
#include "DocumentLauncher.h"
#include "DocumentPrinter.h"
#include "OfficeError.h"
#include "Windows1252.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringDecoder>

namespace CartasMembro {

namespace {

// A longer line of the list file is cut: a 45-character line keeps its first 40.
constexpr int kTamanhoDoNome = 40;

const QString kFalha = QStringLiteral("A impressão foi cancelada, ou não foi encontra MS-Oficce: ");

bool sobra(QChar c)
{
    // What the ends of a name lose: whitespace and also control characters such as a stray NUL,
    // which trimmed() would keep.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// The list file as text: UTF-8 (its byte-order mark skipped), else the
// code page Windows tools wrote it in.
QString textoDaLista(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere makes the whole file decode as Windows-1252.
    return utf8.hasError() ? Windows1252::decode(bytes) : texto;
}

} // namespace

QString PrimeiraLetraMaiscula(const QString &nome)
{
    qsizetype inicio = 0;
    qsizetype fim = nome.size();
    while (inicio < fim && sobra(nome.at(inicio)))
        ++inicio;
    while (fim > inicio && sobra(nome.at(fim - 1)))
        --fim;
    QString texto = nome.mid(inicio, fim - inicio).toLower();
    bool comecaPalavra = true;
    for (QChar &c : texto) {
        // Only a plain space starts a word, so "ANA-MARIA\tSOUSA" becomes "Ana-maria\tsousa". A
        // surrogate at the start of a word is left as it is, and the rest of that word stays lower
        // case.
        if (comecaPalavra && !c.isSurrogate())
            c = c.toTitleCase();
        comecaPalavra = c == u' ';
    }
    return texto;
}

QStringList leListaDeCartas(const QString &arquivo)
{
    QFile lista(arquivo);
    if (!lista.open(QIODevice::ReadOnly))
        return {};
    // An empty file splits into one empty line, which the next check removes, so it gives no
    // letters.
    QStringList linhas = textoDaLista(lista.readAll()).split(u'\n');
    // The last line end closes the last line; it does not start another.
    if (linhas.constLast().isEmpty())
        linhas.removeLast();
    QStringList cartas;
    // Only one trailing empty piece is dropped, so a blank line inside the file still gives an
    // empty entry.
    for (QString &linha : linhas) {
        // The CR of a CR LF line end goes before the cut, so it never counts toward the 40
        // characters.
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        cartas << linha.left(kTamanhoDoNome);
    }
    return cartas;
}

QString arquivoDaLista()
{
    return AppPaths::dataFile(QStringLiteral("Doctos.txt"));
}

QString pastaDosModelos()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("DataBase/Doctos"));
}

office::FieldValues campos(const DadosDoMembro &dados)
{
    return {
        {QStringLiteral("wID_MEMBRO"), dados.id},
        {QStringLiteral("wNOME_MEMBRO"), PrimeiraLetraMaiscula(dados.nome)},
        {QStringLiteral("wENDERECO_MEMBRO"), dados.endereco},
        {QStringLiteral("wDATA_ANIVERSARIO"), dados.dataNascimento},
        {QStringLiteral("wCONGREGACAO"), dados.congregacao},
        {QStringLiteral("wDATA_HOJE"), DateText::toBr(dados.hoje)},
        {QStringLiteral("wESTADO_CIVIL"), dados.estadoCivil},
        {QStringLiteral("wTRATAMENTO"), dados.tratamento},
        {QStringLiteral("wDATA_BATISMO"), dados.dataBatismo},
        {QStringLiteral("wRG"), dados.rg},
        {QStringLiteral("wCPF"), dados.cpf},
        {QStringLiteral("wCONJUGE"), PrimeiraLetraMaiscula(dados.conjuge)},
    };
}

QString modelo(const QString &pasta, const QString &nome)
{
    // The name is joined straight onto the folder path, so separators and the names "." and ".."
    // are refused before any lookup. Names with other dots, such as "Carta.2", pass.
    if (nome.contains(u'/') || nome.contains(u'\\') || nome == QLatin1String("..")
        || nome == QLatin1String("."))
        throw office::OfficeError(
            QStringLiteral("O nome da carta \"%1\" não pode conter barras: os modelos ficam todos em \"%2\".")
                .arg(nome, pasta));
    const QDir modelos(pasta);
    // .docx is tried first, so when both files exist the .docx is filled.
    for (const char *tipo : {".docx", ".odt"}) {
        QString caminho = modelos.filePath(nome + QLatin1String(tipo));
        if (QFileInfo(caminho).isFile())
            return caminho;
    }
    // A .doc is looked for only when neither fillable format exists, and only to give this
    // message; a .doc beside a .docx is ignored.
    const QString antigo = modelos.filePath(nome + QStringLiteral(".doc"));
    if (QFileInfo(antigo).isFile())
        throw office::OfficeError(
            QStringLiteral(
                "O modelo \"%1\" está no formato antigo do Word (.doc), que o programa não preenche. "
                "Converta-o uma vez para .docx, por exemplo no terminal:\n"
                "soffice --headless --convert-to docx --outdir \"%2\" \"%1\"\n"
                "e escolha a carta de novo.")
                .arg(QDir::toNativeSeparators(antigo), QDir::toNativeSeparators(pasta)));
    throw office::OfficeError(
        QStringLiteral("O modelo da carta \"%1\" não foi encontrado em \"%2\" (%1.docx ou %1.odt).")
            .arg(nome, QDir::toNativeSeparators(pasta)));
}

QString copiaSalva(const QString &modelo)
{
    const QFileInfo arquivo(modelo);
    // completeBaseName keeps every suffix but the last: "Batismo.v2.docx" gives
    // "Batismo.v2_Ultimo_Salvo.docx". Each merge of a template writes to this same path.
    return arquivo.dir().filePath(arquivo.completeBaseName() + QStringLiteral("_Ultimo_Salvo.")
                                  + arquivo.suffix());
}

QString mescla(const QString &pasta, const QString &nome, const DadosDoMembro &dados)
{
    const QString origem = modelo(pasta, nome);
    QString destino = copiaSalva(origem);
    office::fillTemplate(origem, destino, campos(dados));
    return destino;
}

void ImprimeCarta(QWidget *janela, const QString &nome, const DadosDoMembro &dados)
{
    const auto avisa = [janela](const QString &texto) {
        QMessageBox::warning(janela, janela->windowTitle(), texto);
    };
    // Stays empty when the merge throws; the end of the function reads that as "no letter to
    // open".
    QString carta;
    // What became of the letter, for a failure to open it afterwards.
    QString feito = QStringLiteral("A carta foi salva");
    try {
        carta = mescla(pastaDosModelos(), nome, dados);
        const auto resposta = QMessageBox::question(janela, QStringLiteral("Confirmação"),
                                                    QStringLiteral("Deseja Imprimir este documento ?"),
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (resposta == QMessageBox::Yes) {
            // Printing waits for LibreOffice to make the PDF and for the
            // queue to take it.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QString aviso;
            // Any exception restores the cursor and is rethrown. One other than OfficeError then
            // leaves ImprimeCarta with no warning box and no letter opened.
            try {
                aviso = office::DocumentPrinter::current().print(carta);
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
            // An empty answer from print means it printed; a non-empty one says the job only
            // reached the queue. When print throws, feito keeps "salva".
            feito = aviso.isEmpty() ? QStringLiteral("A carta foi impressa")
                                    : QStringLiteral("A carta ficou na fila de impressão");
            if (!aviso.isEmpty())
                QMessageBox::information(janela, janela->windowTitle(), aviso);
        }
    } catch (const office::OfficeError &erro) {
        // A print failure also lands here, after carta was set, so the letter is still opened
        // below.
        avisa(kFalha + erro.message());
    }
    if (carta.isEmpty())
        return;
    // Printed or not, the secretary gets the letter to read or change. When
    // that fails the letter was still made (and printed when asked): the
    // message of a failed merge or print would say otherwise.
    try {
        office::DocumentLauncher::current().open(carta);
    } catch (const office::OfficeError &erro) {
        avisa(QStringLiteral("%1, mas não pôde ser aberta para edição. %2").arg(feito, erro.message()));
    }
}

} // namespace CartasMembro
