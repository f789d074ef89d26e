// Letters filled from DOCX and ODT templates on disk, read back with libzip.
#include "OfficeFixtures.h"

#include "OfficeError.h"
#include "TemplateMerge.h"

#include <QTemporaryDir>

using namespace officetest;

namespace {

// The values hold a double space, an apostrophe, an ampersand and angle brackets. The merged XML
// must escape them and, in ODF, keep both spaces.
const office::FieldValues Member{
    {QStringLiteral("wID_MEMBRO"), QStringLiteral("42")},
    {QStringLiteral("wNOME_MEMBRO"), QStringLiteral("João  D'Ávila & Filhos")},
    {QStringLiteral("wCONGREGACAO"), QStringLiteral("Sede <Central>")},
    {QStringLiteral("wCPF"), QStringLiteral("123.456.789-09")},
};

// These are all the placeholders used in the bodies and headers, and none may survive in a merged
// text part.
const QStringList PlaceholderNames{QStringLiteral("wID_MEMBRO"), QStringLiteral("wNOME_MEMBRO"),
                                   QStringLiteral("wCONGREGACAO"), QStringLiteral("wCPF")};

// wNOME_MEMBRO is split over two runs, with proofing marks between them and bold on the second
// half, so the merge must find a placeholder that spans runs.
const QByteArray WordBody =
    "<w:p><w:r><w:t xml:space=\"preserve\">Prezado </w:t></w:r><w:r><w:t>wNOME</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t>_MEMBRO</w:t></w:r>"
    "<w:proofErr w:type=\"spellEnd\"/><w:r><w:t>,</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>Membro nº wID_MEMBRO, CPF wCPF.</w:t></w:r></w:p>";
// The header splits wCONGREGACAO across two runs with no markup between them.
const QByteArray WordHeader = "<w:p><w:r><w:t>Igreja wCONGREG</w:t></w:r><w:r><w:t>ACAO</w:t></w:r></w:p>";

// In ODF the name placeholder starts inside a span and ends in the paragraph text after it.
const QByteArray OdfBody = "<text:p>Prezado <text:span>wNOME</text:span>_MEMBRO,</text:p>"
                           "<text:p>Membro nº wID_MEMBRO, CPF wCPF.</text:p>";
const QByteArray OdfHeader = "<text:p>Igreja wCONGREGACAO</text:p>";

// This fixture gives each test an empty temporary folder for its templates and letters.
class TemplateMerge : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return folder.filePath(name); }

    // The merged package must have the same entries as the template, in the same order and with
    // the same stored or compressed state. Entries outside textParts must be byte-identical. For
    // each text part, xmlProblem must report nothing and no placeholder name may remain.
    void expectFilled(const QList<PackedEntry> &original, const QString &output, const QStringList &textParts)
    {
        const QList<PackedEntry> merged = readZip(output);
        ASSERT_EQ(entryNames(merged), entryNames(original));
        for (qsizetype i = 0; i < merged.size(); ++i) {
            const PackedEntry &entry = merged[i];
            SCOPED_TRACE(entry.name.toStdString());
            EXPECT_EQ(entry.stored, original[i].stored);
            if (!textParts.contains(entry.name)) {
                EXPECT_EQ(entry.data, original[i].data); // copied byte for byte
                continue;
            }
            EXPECT_EQ(xmlProblem(entry.data), QString());
            for (const QString &name : PlaceholderNames)
                EXPECT_FALSE(entry.data.contains(name.toUtf8())) << name.toStdString();
        }
    }

    QTemporaryDir folder;
};

TEST_F(TemplateMerge, WordLetterGetsTheMembersValues)
{
    const QList<PackedEntry> original = wordPackage(WordBody, WordHeader);
    writeZip(path(QStringLiteral("Carta.docx")), original);

    // The template and the output are different files: the template is only read and the letter is
    // written beside it.
    office::fillTemplate(path(QStringLiteral("Carta.docx")), path(QStringLiteral("Carta_Ultimo_Salvo.docx")),
                         Member);

    const QString output = path(QStringLiteral("Carta_Ultimo_Salvo.docx"));
    expectFilled(original, output, {QStringLiteral("word/document.xml"), QStringLiteral("word/header1.xml")});
    const QList<PackedEntry> merged = readZip(output);
    // characterData joins the text of both paragraphs with nothing between them, hence
    // "Filhos,Membro". The two pieces of the split placeholder became the whole name.
    EXPECT_EQ(characterData(entryData(merged, QStringLiteral("word/document.xml"))),
              QStringLiteral("Prezado João  D'Ávila & Filhos,Membro nº 42, CPF 123.456.789-09."));
    // Character data is unescaped, so the angle brackets appear literally here even though they
    // are escaped in the XML.
    EXPECT_EQ(characterData(entryData(merged, QStringLiteral("word/header1.xml"))),
              QStringLiteral("Igreja Sede <Central>"));
    // The template itself is not touched.
    EXPECT_EQ(readZip(path(QStringLiteral("Carta.docx")))[2].data, original[2].data);
}

TEST_F(TemplateMerge, OpenDocumentLetterKeepsItsMimetypeFirstAndStored)
{
    const QList<PackedEntry> original = odfPackage(OdfBody, OdfHeader);
    writeZip(path(QStringLiteral("Carta.odt")), original);

    office::fillTemplate(path(QStringLiteral("Carta.odt")), path(QStringLiteral("Carta_Ultimo_Salvo.odt")),
                         Member);

    const QString output = path(QStringLiteral("Carta_Ultimo_Salvo.odt"));
    expectFilled(original, output, {QStringLiteral("content.xml"), QStringLiteral("styles.xml")});
    const QList<PackedEntry> merged = readZip(output);
    const QByteArray content = entryData(merged, QStringLiteral("content.xml"));
    // The value lands in the span where the placeholder began, and the trailing "_MEMBRO" is gone.
    // The double space becomes one text:s element counting 2, and the ampersand becomes &amp;.
    EXPECT_TRUE(content.contains("<text:span>João<text:s text:c=\"2\"/>D'Ávila &amp; Filhos</text:span>,"))
        << content.constData();
    EXPECT_TRUE(
        characterData(entryData(merged, QStringLiteral("styles.xml"))).contains(u"Igreja Sede <Central>"));

    // ODF readers check the first local header: "mimetype", stored, no extra
    // field, its text at offset 38.
    const QByteArray bytes = readFile(output);
    // The header is 30 fixed bytes, then the 8-byte name, then the 39-byte media type, so the file
    // must be longer than 77 bytes.
    ASSERT_GT(bytes.size(), 38 + 39);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04"));
    // Bytes 8 and 9 hold the compression method, and 0 means stored.
    EXPECT_EQ(bytes[8], 0); // method: stored
    EXPECT_EQ(bytes[9], 0);
    // Bytes 26–27 are the file name length, 8 little-endian for "mimetype". Bytes 28–29 are the
    // extra field length, which must be 0 so the text starts at 30 + 8.
    EXPECT_EQ(bytes.mid(26, 2), QByteArray("\x08\x00", 2));
    EXPECT_EQ(bytes.mid(28, 2), QByteArray("\x00\x00", 2));
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
}

TEST_F(TemplateMerge, OpenDocumentWithMimetypeOutOfPlaceIsRepaired)
{
    // The template puts mimetype last and compressed. The merge must move it back to the front,
    // stored, without adding or dropping entries.
    QList<PackedEntry> original = odfPackage(OdfBody, OdfHeader);
    PackedEntry mimetype = original.takeFirst();
    mimetype.stored = false;
    original.append(mimetype);
    writeZip(path(QStringLiteral("Carta.odt")), original);

    office::fillTemplate(path(QStringLiteral("Carta.odt")), path(QStringLiteral("Saida.odt")), Member);

    const QList<PackedEntry> merged = readZip(path(QStringLiteral("Saida.odt")));
    ASSERT_FALSE(merged.isEmpty());
    EXPECT_EQ(merged.first().name, QStringLiteral("mimetype"));
    EXPECT_TRUE(merged.first().stored);
    EXPECT_EQ(merged.size(), original.size());
}

// A merge that fails leaves the last good letter as it was and no stray files.
TEST_F(TemplateMerge, FailedMergeLeavesTheLastGoodFile)
{
    // A first good merge produces the letter that every later failure must leave untouched.
    const QString good = path(QStringLiteral("Carta.docx"));
    writeZip(good, wordPackage(WordBody, WordHeader));
    const QString output = path(QStringLiteral("Carta_Ultimo_Salvo.docx"));
    office::fillTemplate(good, output, Member);
    const QByteArray lastGood = readFile(output);

    const QByteArray goodBytes = readFile(good);
    // Only the first half of the package is kept, so the central directory at the end of the zip
    // is lost.
    writeFile(path(QStringLiteral("cortado.docx")), goodBytes.left(goodBytes.size() / 2));
    QByteArray flipped = goodBytes;
    // The damage shows only when that entry is decompressed or checked, not while the zip
    // structure is read.
    flipped[goodBytes.size() / 3] = char(flipped[goodBytes.size() / 3] ^ 0x55); // inside compressed data
    writeFile(path(QStringLiteral("alterado.docx")), flipped);
    writeFile(path(QStringLiteral("texto.docx")), "isto não é um zip");
    // This is a valid zip that lacks word/document.xml.
    writeZip(path(QStringLiteral("planilha.docx")), {{QStringLiteral("xl/workbook.xml"), "<workbook/>"}});
    // The w:t element is never closed, so this document's XML is not well-formed.
    writeZip(path(QStringLiteral("quebrado.docx")),
             {{QStringLiteral("word/document.xml"), wordDocument("<w:p><w:r><w:t>wCPF</w:r></w:p>")}});

    // The snapshot already holds the damaged templates and the good letter, and a failed merge
    // must add nothing to it.
    const QStringList before = filesIn(folder.path());
    for (const char *name : {"inexistente.docx", "cortado.docx", "alterado.docx", "texto.docx",
                             "planilha.docx", "quebrado.docx"}) {
        SCOPED_TRACE(name);
        try {
            // inexistente.docx is never written, which covers a template that does not exist.
            office::fillTemplate(path(QString::fromUtf8(name)), output, Member);
            ADD_FAILURE() << "merge reported success";
        } catch (const office::OfficeError &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        // A failure must neither replace nor truncate the existing letter.
        EXPECT_TRUE(readFile(output) == lastGood);
        EXPECT_EQ(filesIn(folder.path()), before);
    }
}

TEST_F(TemplateMerge, MissingTemplateCreatesNoLetter)
{
    const QString output = path(QStringLiteral("Nada_Ultimo_Salvo.docx"));
    try {
        office::fillTemplate(path(QStringLiteral("Nada.docx")), output, Member);
        FAIL() << "merge reported success";
    } catch (const office::OfficeError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("não foi encontrado"))) << error.what();
    }
    // Neither a letter nor any leftover temporary file is created, so the folder stays empty.
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

TEST_F(TemplateMerge, OutputInAMissingFolderIsAnError)
{
    writeZip(path(QStringLiteral("Carta.odt")), odfPackage(OdfBody, OdfHeader));
    EXPECT_THROW(office::fillTemplate(path(QStringLiteral("Carta.odt")),
                                      path(QStringLiteral("falta/Carta_Ultimo_Salvo.odt")), Member),
                 office::OfficeError);
    // The missing folder is not created, and only the template remains.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("Carta.odt")});
}

} // namespace
