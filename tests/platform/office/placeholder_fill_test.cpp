// Placeholder replacement inside one document part, checked byte for byte:
// only the text that held a placeholder may change.
#include "OfficeFixtures.h"

#include "OfficeError.h"
#include "PlaceholderFill.h"

using namespace officetest;
using office::TextMarkup;

namespace {

// The values cover markup characters that need escaping, one key that is a prefix of another
// (wDATA and wDATA_HOJE), a value that is itself a key (wCONJUGE), runs of spaces, tab and CR LF,
// and control characters. The control-character literal is split into pieces because a \x escape
// swallows every hex digit after it, so "\x01b" would be a single character.
const office::FieldValues Values{
    {QStringLiteral("wNOME_MEMBRO"), QStringLiteral("José & Maria <Silva>")},
    {QStringLiteral("wCPF"), QStringLiteral("123")},
    {QStringLiteral("wDATA"), QStringLiteral("X")},
    {QStringLiteral("wDATA_HOJE"), QStringLiteral("14/12/2026")},
    {QStringLiteral("wESPACOS"), QStringLiteral("  a  b c ")},
    {QStringLiteral("wLINHAS"), QStringLiteral("um\tdois\r\nTRÊS")},
    {QStringLiteral("wCONJUGE"), QStringLiteral("wCPF")},
    {QStringLiteral("wCONTROLE"),
     QStringLiteral("a\x01"
                    "b\x1b"
                    "c")},
};

// One parameter of the Fill suite. before and after are fragments that the test wraps into a whole
// part, and replacements is the count the filler must report.
struct FillCase
{
    const char *name;
    const char *before;
    const char *after;
    int replacements;
    TextMarkup markup = TextMarkup::WordprocessingML;
};

// Takes the case by value and returns it with OpenDocument markup, so ODF cases can use the same
// brace initialisation as Word cases.
FillCase odf(FillCase c)
{
    c.markup = TextMarkup::OpenDocument;
    return c;
}

// gtest builds each test's name from this, so names must be unique within an instantiation and use
// only letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<FillCase> &info)
{
    return info.param.name;
}

class Fill : public ::testing::TestWithParam<FillCase>
{
};

// Both fragments go through the same wrapper, so the comparison covers the whole part byte for
// byte, including the declaration and namespace attributes. replacements starts at -1, so a filler
// that never writes the count fails.
TEST_P(Fill, ReplacesOnlyThePlaceholderText)
{
    const FillCase &c = GetParam();
    const auto part = [&](const char *text) {
        return c.markup == TextMarkup::WordprocessingML ? wordDocument(text) : odfContent(text);
    };
    int replacements = -1;
    const QByteArray result = office::fillPlaceholders(part(c.before), c.markup, Values, &replacements);
    EXPECT_EQ(result, part(c.after));
    EXPECT_EQ(replacements, c.replacements);
    EXPECT_EQ(xmlProblem(result), QString());
}

// In the Word cases, each w:t whose text changed gains xml:space="preserve" unless it already has
// an xml:space attribute. Runs emptied by a placeholder spanning several runs stay as empty w:t
// elements with their formatting. A tab, a paragraph end or deleted text stops a match, and CDATA
// content is matched and written back as escaped text.
INSTANTIATE_TEST_SUITE_P(
    Word, Fill,
    ::testing::Values(
        FillCase{
            "OneRunValueEscaped", "<w:p><w:r><w:t>Sr. wNOME_MEMBRO.</w:t></w:r></w:p>",
            "<w:p><w:r><w:t xml:space=\"preserve\">Sr. José &amp; Maria &lt;Silva&gt;.</w:t></w:r></w:p>", 1},
        // Word splits a word it marks as misspelt into runs with proofing marks between them.
        FillCase{
            "SplitOverRunsWithProofingMarks",
            "<w:p><w:r><w:t>wNO</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr>"
            "<w:t>ME_MEM</w:t></w:r><w:proofErr w:type=\"spellEnd\"/><w:r><w:t>BRO fim</w:t></w:r></w:p>",
            "<w:p><w:r><w:t xml:space=\"preserve\">José &amp; Maria &lt;Silva&gt;</w:t></w:r>"
            "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"></w:t>"
            "</w:r><w:proofErr w:type=\"spellEnd\"/><w:r><w:t xml:space=\"preserve\"> fim</w:t></w:r></w:p>",
            1},
        FillCase{"TabBetweenIsNotAPlaceholder", "<w:p><w:r><w:t>wCP</w:t><w:tab/><w:t>F</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t>wCP</w:t><w:tab/><w:t>F</w:t></w:r></w:p>", 0},
        FillCase{"ParagraphsDoNotJoin",
                 "<w:p><w:r><w:t>wCP</w:t></w:r></w:p><w:p><w:r><w:t>F</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t>wCP</w:t></w:r></w:p><w:p><w:r><w:t>F</w:t></w:r></w:p>", 0},
        FillCase{"LongerPlaceholderWins", "<w:p><w:r><w:t>wDATA_HOJE e wDATA.</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"preserve\">14/12/2026 e X.</w:t></w:r></w:p>", 2},
        FillCase{"ValueIsNotScannedAgain",
                 "<w:p><w:r><w:t xml:space=\"preserve\">wCONJUGE wCPF</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"preserve\">wCPF 123</w:t></w:r></w:p>", 2},
        FillCase{"EntitiesAroundAreKept", "<w:p><w:r><w:t>a &amp; b&#233; wCPF &lt;</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"preserve\">a &amp; bé 123 &lt;</w:t></w:r></w:p>", 1},
        FillCase{
            "TabsAndLineBreaksInValue", "<w:p><w:r><w:t>[wLINHAS]</w:t></w:r></w:p>",
            "<w:p><w:r><w:t xml:space=\"preserve\">[um</w:t><w:tab/><w:t xml:space=\"preserve\">dois</w:t>"
            "<w:br/><w:t xml:space=\"preserve\">TRÊS]</w:t></w:r></w:p>",
            1},
        FillCase{"CharactersXmlCannotHoldAreDropped", "<w:p><w:r><w:t>wCONTROLE</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"preserve\">abc</w:t></w:r></w:p>", 1},
        FillCase{
            "ManyInOneRunAndAcrossRuns",
            "<w:p><w:r><w:t>wCPFwCPF w</w:t></w:r><w:r><w:t>CPF</w:t></w:r></w:p>",
            "<w:p><w:r><w:t xml:space=\"preserve\">123123 123</w:t></w:r><w:r><w:t xml:space=\"preserve\">"
            "</w:t></w:r></w:p>",
            3},
        FillCase{"CdataText", "<w:p><w:r><w:t><![CDATA[<wCPF>]]></w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"preserve\">&lt;123&gt;</w:t></w:r></w:p>", 1},
        FillCase{"SpaceRuleAlreadyThere", "<w:p><w:r><w:t xml:space=\"default\">wCPF</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t xml:space=\"default\">123</w:t></w:r></w:p>", 1},
        FillCase{"DeletedTextIsLeftAlone", "<w:p><w:del><w:r><w:delText>wCPF</w:delText></w:r></w:del></w:p>",
                 "<w:p><w:del><w:r><w:delText>wCPF</w:delText></w:r></w:del></w:p>", 0}),
    caseName);

// The prefix a part binds to Word's namespace is its own choice.
TEST(WordFillPrefix, InsertedMarksUseThePartsPrefix)
{
    // The part binds Word's namespace to ns0 instead of w, and the count pointer is omitted.
    const QByteArray before = QByteArray("<ns0:document xmlns:ns0=\"") + WordNs
        + "\"><ns0:body><ns0:p><ns0:r><ns0:t>wLINHAS</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>";
    const QByteArray after = office::fillPlaceholders(before, TextMarkup::WordprocessingML, Values);
    EXPECT_EQ(after,
              QByteArray("<ns0:document xmlns:ns0=\"") + WordNs
                  + "\"><ns0:body><ns0:p><ns0:r><ns0:t xml:space=\"preserve\">um</ns0:t><ns0:tab/>"
                    "<ns0:t xml:space=\"preserve\">dois</ns0:t><ns0:br/><ns0:t xml:space=\"preserve\">"
                    "TRÊS</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>");
}

// In the ODF cases, the value lands in the span where the placeholder began, and later pieces are
// emptied. Spaces become space marks: "  a  b c " turns into text:s with c="2", then a, text:s
// with c="2", then "b c", then a plain text:s for the trailing space. A bookmark inside a match is
// kept after the value.
INSTANTIATE_TEST_SUITE_P(
    OpenDocument, Fill,
    ::testing::Values(
        odf({"SplitOverSpans",
             "<text:p>Sr. <text:span text:style-name=\"T1\">wNOME_</text:span>MEMBRO.</text:p>",
             "<text:p>Sr. <text:span text:style-name=\"T1\">José &amp; Maria "
             "&lt;Silva&gt;</text:span>.</text:p>",
             1}),
        // ODF collapses runs of spaces, and a space at either end could merge with the text around.
        odf({"RunsOfSpacesKept", "<text:p>[wESPACOS]</text:p>",
             "<text:p>[<text:s text:c=\"2\"/>a<text:s text:c=\"2\"/>b c<text:s/>]</text:p>", 1}),
        odf({"TabsAndLineBreaksInValue", "<text:h text:outline-level=\"1\">wLINHAS</text:h>",
             "<text:h text:outline-level=\"1\">um<text:tab/>dois<text:line-break/>TRÊS</text:h>", 1}),
        odf({"SpaceMarkBetweenIsNotAPlaceholder", "<text:p>wCP<text:s/>F</text:p>",
             "<text:p>wCP<text:s/>F</text:p>", 0}),
        odf({"BookmarkInsideIsSkipped", "<text:p>wC<text:bookmark text:name=\"m\"/>PF</text:p>",
             "<text:p>123<text:bookmark text:name=\"m\"/></text:p>", 1}),
        odf({"TextBoxIsItsOwnParagraph",
             "<text:p>wCP<draw:frame svg:width=\"2cm\"><draw:text-box><text:p>wCPF</text:p></draw:text-box>"
             "</draw:frame>F</text:p>",
             "<text:p>wCP<draw:frame svg:width=\"2cm\"><draw:text-box><text:p>123</text:p></draw:text-box>"
             "</draw:frame>F</text:p>",
             1}),
        odf({"NestedSpans", "<text:p><text:span>w<text:span>DATA_</text:span></text:span>HOJE</text:p>",
             "<text:p><text:span>14/12/2026<text:span></text:span></text:span></text:p>", 1})),
    caseName);

// With no placeholder present, the result must equal the input byte for byte, entities included,
// not merely be equivalent XML.
TEST(PlaceholderFill, DocumentWithoutPlaceholdersComesBackIdentical)
{
    const QByteArray part = wordDocument("<w:p><w:r><w:t>Nada a trocar &amp; pronto</w:t></w:r></w:p>");
    EXPECT_EQ(office::fillPlaceholders(part, TextMarkup::WordprocessingML, Values), part);
}

TEST(PlaceholderFill, UnreadablePartsAreRefused)
{
    // Every input here must raise OfficeError instead of being rewritten: crossing tags, a
    // document that ends early, undeclared bytes that are not UTF-8, and a declared encoding other
    // than UTF-8.
    const QList<QByteArray> broken{
        wordDocument("<w:p><w:r><w:t>wCPF</w:r></w:p>"), // tags cross
        QByteArray("<?xml version=\"1.0\"?><w:document xmlns:w=\"x\">wCPF"), // cut short
        QByteArray("<a>caf\xe9 wCPF</a>"), // Latin-1 bytes
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>wCPF</a>"),
    };
    // The part is written into the failure message, so a failing run shows which input was
    // accepted.
    for (const QByteArray &part : broken)
        EXPECT_THROW(office::fillPlaceholders(part, TextMarkup::WordprocessingML, Values),
                     office::OfficeError)
            << part.constData();
}

} // namespace
