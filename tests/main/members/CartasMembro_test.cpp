// The member letters' rules without the window: the name as letters write
// it, the list file, the twelve fields, finding the template, and merged
// DOCX/ODT letters read back from the files (and once through LibreOffice).
#include "CartasMembro.h"

#include "../../platform/office/OfficeFixtures.h"

#include "OfficeError.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace officetest;

namespace {

// One member used by every test. The padding, doubled space, apostrophe, ampersand, angle brackets
// and accents exercise trimming, case and escaping. hoje is fixed so wDATA_HOJE is always
// 14/12/2026.
CartasMembro::DadosDoMembro membro()
{
    CartasMembro::DadosDoMembro dados;
    dados.id = QStringLiteral("42");
    dados.nome = QStringLiteral("  JOSÉ  D'ÁVILA & <FILHOS> ");
    dados.endereco = QStringLiteral("RUA DAS FLORES");
    dados.dataNascimento = QStringLiteral("10/03/1980");
    dados.congregacao = QStringLiteral("SEDE");
    dados.hoje = QDate(2026, 12, 14);
    dados.estadoCivil = QStringLiteral("Casado(a)");
    dados.tratamento = QStringLiteral("IRMÃO");
    dados.dataBatismo = QStringLiteral("01/05/1999");
    dados.rg = QStringLiteral("12.345.678-9");
    dados.cpf = QStringLiteral("123.456.789-09");
    dados.conjuge = QStringLiteral("MARIA ÇÃO");
    return dados;
}

// Returns the first placeholder from campos still present in the text, or an empty string when all
// were replaced. Because it reads campos, any new placeholder is checked too.
QString placeholderLeft(const QString &text)
{
    for (const auto &[placeholder, value] : CartasMembro::campos(membro()))
        if (text.contains(placeholder))
            return placeholder;
    return {};
}

// A fresh temporary folder per test, removed afterwards; path names a file inside it.
class Letters : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

} // namespace

TEST(PrimeiraLetraMaiscula, WritesNamesTheWayLettersDo)
{
    // Spaces, tabs and control characters at either end are dropped, while an inner double space
    // is kept. A letter is raised only after a space, so "maria-josé" gives "Maria-josé" and
    // "d'arc" gives "D'arc". Text of only spaces gives an empty string.
    const std::pair<const char *, const char *> casos[] = {
        {"JOSÉ DA SILVA", "José Da Silva"},
        {"ÉRICA ÁVILA", "Érica Ávila"},
        {"  ana maria\t", "Ana Maria"},
        {"ANA  MARIA", "Ana  Maria"},
        {"\x01 JOÃO \x1f", "João"},
        {"maria-josé d'arc", "Maria-josé D'arc"},
        {"Ç", "Ç"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto &[nome, carta] : casos)
        EXPECT_EQ(CartasMembro::PrimeiraLetraMaiscula(QString::fromUtf8(nome)), QString::fromUtf8(carta))
            << nome;
}

TEST_F(Letters, TheListGivesTheFirstFortyCharactersOfEachLine)
{
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(CartasMembro::leListaDeCartas(path(QStringLiteral("Doctos.txt"))).isEmpty())
        << "no file, no letters";

    // The file starts with a UTF-8 byte order mark, mixes CRLF and LF endings and ends without a
    // newline; all three lines still come out, the 55-character one cut to 40.
    const QByteArray comprido(55, 'x');
    writeFile(path(QStringLiteral("utf8.txt")),
              "\xEF\xBB\xBF"
              "Transferência\r\n"
                  + comprido + "\nConvite");
    EXPECT_EQ(CartasMembro::leListaDeCartas(path(QStringLiteral("utf8.txt"))),
              QStringList({QStringLiteral("Transferência"), QString(40, u'x'), QStringLiteral("Convite")}));

    // Written by a Windows tool: "Batismo de água" in Windows-1252.
    writeFile(path(QStringLiteral("cp1252.txt")), "Batismo de \xE1gua\r\nAnivers\xE1rio\r\n");
    // This file has no byte order mark and is not valid UTF-8, and the expected entries show it
    // read as Windows-1252.
    EXPECT_EQ(CartasMembro::leListaDeCartas(path(QStringLiteral("cp1252.txt"))),
              QStringList({QStringLiteral("Batismo de água"), QStringLiteral("Aniversário")}));
}

TEST(CamposDaCarta, TwelvePlaceholdersInOrderWithTheRegistersValues)
{
    CartasMembro::DadosDoMembro dados = membro();
    // An empty spouse still yields its entry, so there are always twelve pairs in the same order.
    dados.conjuge.clear();
    const office::FieldValues campos = CartasMembro::campos(dados);
    // The whole list is compared, so order matters. Only the name is trimmed and title-cased;
    // upper-case values such as IRMÃO stay as given, and the date comes from hoje as dd/MM/yyyy.
    const office::FieldValues esperados{
        {QStringLiteral("wID_MEMBRO"), QStringLiteral("42")},
        {QStringLiteral("wNOME_MEMBRO"), QStringLiteral("José  D'ávila & <filhos>")},
        {QStringLiteral("wENDERECO_MEMBRO"), QStringLiteral("RUA DAS FLORES")},
        {QStringLiteral("wDATA_ANIVERSARIO"), QStringLiteral("10/03/1980")},
        {QStringLiteral("wCONGREGACAO"), QStringLiteral("SEDE")},
        {QStringLiteral("wDATA_HOJE"), QStringLiteral("14/12/2026")},
        {QStringLiteral("wESTADO_CIVIL"), QStringLiteral("Casado(a)")},
        {QStringLiteral("wTRATAMENTO"), QStringLiteral("IRMÃO")},
        {QStringLiteral("wDATA_BATISMO"), QStringLiteral("01/05/1999")},
        {QStringLiteral("wRG"), QStringLiteral("12.345.678-9")},
        {QStringLiteral("wCPF"), QStringLiteral("123.456.789-09")},
        {QStringLiteral("wCONJUGE"), QString()},
    };
    EXPECT_EQ(campos, esperados);
}

TEST_F(Letters, TemplatesAreDocxOrOdtInTheLettersFolder)
{
    // With only the .odt, it is found; once a .docx exists too, the .docx wins.
    writeFile(path(QStringLiteral("Convite.odt")), "x");
    EXPECT_EQ(CartasMembro::modelo(folder.path(), QStringLiteral("Convite")),
              path(QStringLiteral("Convite.odt")));
    writeFile(path(QStringLiteral("Convite.docx")), "x");
    EXPECT_EQ(CartasMembro::modelo(folder.path(), QStringLiteral("Convite")),
              path(QStringLiteral("Convite.docx")));
    // _Ultimo_Salvo goes before the last extension only, so dots inside the base name stay.
    EXPECT_EQ(CartasMembro::copiaSalva(path(QStringLiteral("Carta.de.Boas.Vindas.odt"))),
              path(QStringLiteral("Carta.de.Boas.Vindas_Ultimo_Salvo.odt")));

    // Returns the error text, or "<aceito>" when no error is thrown, which then fails every
    // contains check below.
    const auto recusa = [this](const QString &nome) {
        try {
            CartasMembro::modelo(folder.path(), nome);
        } catch (const office::OfficeError &e) {
            return e.message();
        }
        return QStringLiteral("<aceito>");
    };
    // An old .doc is refused with a message naming the format, the conversion command and the
    // file's full path.
    writeFile(path(QStringLiteral("Antiga.doc")), "x");
    const QString antiga = recusa(QStringLiteral("Antiga"));
    EXPECT_TRUE(antiga.contains(QStringLiteral("formato antigo"))) << antiga.toStdString();
    EXPECT_TRUE(antiga.contains(QStringLiteral("soffice --headless --convert-to docx")))
        << antiga.toStdString();
    EXPECT_TRUE(antiga.contains(path(QStringLiteral("Antiga.doc")))) << antiga.toStdString();

    EXPECT_TRUE(recusa(QStringLiteral("Nenhuma")).contains(QStringLiteral("não foi encontrado")));
    // A real file one folder up, so the refusal can only come from the slashes in the name. It is
    // removed afterwards because it lies outside the temporary folder.
    writeFile(folder.filePath(QStringLiteral("../Fora.docx")), "x");
    EXPECT_TRUE(recusa(QStringLiteral("../Fora")).contains(QStringLiteral("barras")))
        << "stays in the folder";
    QFile::remove(folder.filePath(QStringLiteral("../Fora.docx")));
}

TEST_F(Letters, AWordLetterIsFilledAcrossRunsAndKeepsItsOtherParts)
{
    // wNOME_MEMBRO is split across two runs with a spelling mark between them and a bold second
    // run, so the merge must join runs. The other placeholders sit inside text next to
    // punctuation.
    const QByteArray corpo =
        "<w:p><w:r><w:t xml:space=\"preserve\">Prezado </w:t></w:r><w:r><w:t>wNOME</w:t></w:r>"
        "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t>_MEMBRO</w:t></w:r>"
        "<w:proofErr w:type=\"spellEnd\"/><w:r><w:t>, nº wID_MEMBRO, cônjuge wCONJUGE.</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>wCONGREGACAO, wDATA_HOJE</w:t></w:r></w:p>";
    // wTRATAMENTO in the header shows that header parts are merged as well as the body.
    const QList<PackedEntry> modelo = wordPackage(corpo, "<w:p><w:r><w:t>wTRATAMENTO</w:t></w:r></w:p>");
    writeZip(path(QStringLiteral("Carta.docx")), modelo);

    const QString carta = CartasMembro::mescla(folder.path(), QStringLiteral("Carta"), membro());
    EXPECT_EQ(carta, path(QStringLiteral("Carta_Ultimo_Salvo.docx")));
    const QList<PackedEntry> mesclada = readZip(carta);
    // The same entries in the same order, so entries can be compared by index.
    ASSERT_EQ(entryNames(mesclada), entryNames(modelo));
    for (int i = 0; i < modelo.size(); ++i) {
        const QString nome = modelo[i].name;
        // Only the document and header are parsed and checked; every other entry must come through
        // unchanged.
        if (nome == QLatin1String("word/document.xml") || nome == QLatin1String("word/header1.xml")) {
            EXPECT_EQ(xmlProblem(mesclada[i].data), QString()) << nome.toStdString();
            EXPECT_EQ(placeholderLeft(characterData(mesclada[i].data)), QString()) << nome.toStdString();
        } else {
            EXPECT_EQ(mesclada[i].data, modelo[i].data) << nome.toStdString() << " must be byte-identical";
        }
    }
    // Character data undoes the escaping, and the spouse "MARIA ÇÃO" appears title-cased as "Maria
    // Ção".
    EXPECT_EQ(characterData(entryData(mesclada, QStringLiteral("word/document.xml"))),
              QStringLiteral("Prezado José  D'ávila & <filhos>, nº 42, cônjuge Maria Ção.SEDE, 14/12/2026"));
    EXPECT_EQ(characterData(entryData(mesclada, QStringLiteral("word/header1.xml"))),
              QStringLiteral("IRMÃO"));
    // Only the template and its copy remain, so no temporary file is left behind.
    EXPECT_EQ(filesIn(folder.path()),
              QStringList({QStringLiteral("Carta.docx"), QStringLiteral("Carta_Ultimo_Salvo.docx")}));
}

TEST_F(Letters, AnOpenDocumentLetterKeepsItsMimetypeFirstAndItsSpaces)
{
    // The placeholder is split between a span and plain text, and styles.xml holds wCONGREGACAO.
    writeZip(path(QStringLiteral("Aniversário.odt")),
             odfPackage("<text:p>Querido <text:span>wNOME_</text:span>MEMBRO, wDATA_ANIVERSARIO</text:p>",
                        "<text:p>wCONGREGACAO</text:p>"));
    const QString carta = CartasMembro::mescla(folder.path(), QStringLiteral("Aniversário"), membro());
    EXPECT_EQ(carta, path(QStringLiteral("Aniversário_Ultimo_Salvo.odt")));

    const QByteArray bytes = readFile(carta);
    // The first local header: signature, method 0 (stored), the name "mimetype".
    ASSERT_GT(bytes.size(), 38);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(bytes.mid(8, 2), QByteArray("\0\0", 2)) << "mimetype stored";
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));

    const QList<PackedEntry> mesclada = readZip(carta);
    const QByteArray content = entryData(mesclada, QStringLiteral("content.xml"));
    EXPECT_EQ(xmlProblem(content), QString());
    // Two spaces in a row stay two spaces for an ODF reader, which would
    // collapse them written as they are.
    EXPECT_TRUE(content.contains("José<text:s text:c=\"2\"/>D'ávila &amp; &lt;filhos&gt;"))
        << content.constData();
    EXPECT_EQ(placeholderLeft(characterData(content)), QString());
    // styles.xml is merged as well as content.xml.
    EXPECT_EQ(characterData(entryData(mesclada, QStringLiteral("styles.xml"))), QStringLiteral("SEDE"));
}

TEST_F(Letters, AFailedMergeKeepsTheLastGoodLetterAndLeavesNoTemporaryFile)
{
    // A first good merge, whose bytes the failed merges below must leave untouched.
    writeZip(path(QStringLiteral("Carta.docx")),
             wordPackage("<w:p><w:r><w:t>wNOME_MEMBRO</w:t></w:r></w:p>", "<w:p/>"));
    const QString carta = CartasMembro::mescla(folder.path(), QStringLiteral("Carta"), membro());
    const QByteArray boa = readFile(carta);

    // A template damaged on disk (cut in the middle), then one gone.
    QByteArray modelo = readFile(path(QStringLiteral("Carta.docx")));
    // Half a template is not a readable package, so mescla throws and the previous copy stays byte
    // for byte.
    writeFile(path(QStringLiteral("Carta.docx")), modelo.left(modelo.size() / 2));
    EXPECT_THROW(CartasMembro::mescla(folder.path(), QStringLiteral("Carta"), membro()), office::OfficeError);
    EXPECT_EQ(readFile(carta), boa);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Carta.docx"))));
    EXPECT_THROW(CartasMembro::mescla(folder.path(), QStringLiteral("Carta"), membro()), office::OfficeError);
    EXPECT_EQ(readFile(carta), boa);
    // Only the old copy remains, and no temporary file is left.
    EXPECT_EQ(filesIn(folder.path()), QStringList({QStringLiteral("Carta_Ultimo_Salvo.docx")}));
}

// The letters vesmar-setup installs, merged and read by a real LibreOffice:
// what a church member would get on paper.
TEST_F(Letters, TheSampleLettersMergeIntoWhatLibreOfficeReads)
{
    // A missing soffice fails the test rather than skipping it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        << "soffice not found: install libreoffice-writer-nogui (scripts/deps)";
    const QDir amostras(qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/resources/doctos"));
    const QStringList cartas = CartasMembro::leListaDeCartas(amostras.filePath(QStringLiteral("Doctos.txt")));
    ASSERT_EQ(cartas.size(), 3);
    QStringList mescladas;
    for (const QString &nome : cartas) {
        const QString modelo = CartasMembro::modelo(amostras.path(), nome);
        // Templates are copied into the temporary folder, so the merged copies are written there
        // and not in the source tree.
        ASSERT_TRUE(QFile::copy(modelo, path(QFileInfo(modelo).fileName())));
        mescladas << CartasMembro::mescla(folder.path(), nome, membro());
    }

    const QString texto = folder.filePath(QStringLiteral("txt"));
    // A fresh profile in the temporary folder, passed as a file URL. All merged copies are
    // converted to UTF-8 text in one soffice call.
    QStringList argumentos{QStringLiteral("-env:UserInstallation=")
                               + QUrl::fromLocalFile(path(QStringLiteral("perfil"))).toString(),
                           QStringLiteral("--headless"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("txt:Text (encoded):UTF8"),
                           QStringLiteral("--outdir"),
                           texto};
    QByteArray saida;
    // Up to 240 s, and soffice must exit with 0.
    ASSERT_EQ(run(QStringLiteral("soffice"), argumentos + mescladas, &saida, 240'000), 0)
        << saida.constData();
    for (const QString &mesclada : mescladas) {
        SCOPED_TRACE(mesclada.toStdString());
        const QString lido = QString::fromUtf8(
            readFile(QDir(texto).filePath(QFileInfo(mesclada).completeBaseName() + QStringLiteral(".txt"))));
        EXPECT_TRUE(lido.contains(QStringLiteral("IRMÃO José  D'ávila & <filhos>"))) << lido.toStdString();
        EXPECT_TRUE(lido.contains(QStringLiteral("SEDE, 14/12/2026"))) << lido.toStdString();
        EXPECT_EQ(placeholderLeft(lido), QString()) << lido.toStdString();
    }
    const QString transferencia =
        QString::fromUtf8(readFile(QDir(texto).filePath(QStringLiteral("Transferencia_Ultimo_Salvo.txt"))));
    for (const char *valor : {"nº 42", "10/03/1980", "01/05/1999", "Casado(a)", "RG 12.345.678-9",
                              "CPF 123.456.789-09", "RUA DAS FLORES", "Cônjuge: Maria Ção."})
        EXPECT_TRUE(transferencia.contains(QString::fromUtf8(valor))) << valor;
}
