#include "PlaceholderFill.h"

#include "OfficeError.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <vector>

namespace office {

namespace {

const QString WordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString OdfTextNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// What an element means for the running text of a paragraph.
enum class Role {
    Paragraph, // starts a paragraph of its own
    TextHolder, // DOCX <w:t>: its characters are paragraph text
    Span, // ODT span or link: its characters are text when its parent's are
    Mark, // takes no room in the text (bookmarks, proofing marks)
    Break, // tab, line break, field, picture: a placeholder cannot run across it
    Other, // run properties and the like: no text of its own
};

Role wordRole(QStringView name)
{
    static const std::set<QString> breaks{QStringLiteral("tab"),
                                          QStringLiteral("ptab"),
                                          QStringLiteral("br"),
                                          QStringLiteral("cr"),
                                          QStringLiteral("sym"),
                                          QStringLiteral("noBreakHyphen"),
                                          QStringLiteral("softHyphen"),
                                          QStringLiteral("drawing"),
                                          QStringLiteral("pict"),
                                          QStringLiteral("object"),
                                          QStringLiteral("fldChar"),
                                          QStringLiteral("footnoteReference"),
                                          QStringLiteral("endnoteReference")};
    if (name == u"p")
        return Role::Paragraph;
    if (name == u"t")
        return Role::TextHolder;
    return breaks.count(name.toString()) ? Role::Break : Role::Other;
}

Role openDocumentRole(QStringView name)
{
    static const std::set<QString> marks{QStringLiteral("bookmark"),
                                         QStringLiteral("bookmark-start"),
                                         QStringLiteral("bookmark-end"),
                                         QStringLiteral("reference-mark"),
                                         QStringLiteral("reference-mark-start"),
                                         QStringLiteral("reference-mark-end"),
                                         QStringLiteral("soft-page-break"),
                                         QStringLiteral("change"),
                                         QStringLiteral("change-start"),
                                         QStringLiteral("change-end")};
    if (name == u"p" || name == u"h")
        return Role::Paragraph;
    if (name == u"span" || name == u"a" || name == u"meta")
        return Role::Span;
    return marks.count(name.toString()) ? Role::Mark : Role::Break;
}

Role roleOf(TextMarkup markup, const QXmlStreamReader &reader)
{
    if (markup == TextMarkup::WordprocessingML)
        return reader.namespaceUri() == WordNamespace ? wordRole(reader.name()) : Role::Other;
    // In ODT anything foreign inside a paragraph (a frame, a note) interrupts its text.
    return reader.namespaceUri() == OdfTextNamespace ? openDocumentRole(reader.name()) : Role::Break;
}

QString prefixOf(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    return colon < 0 ? QString() : qualifiedName.left(colon + 1).toString();
}

// DOCX <w:t> start tag that holds text pieces.
struct TextHolder
{
    qsizetype tagClose; // offset of the '>' ending its start tag
    bool hasSpaceRule; // carries xml:space (Word writes only "preserve")
    QString qualifiedName; // "w:t" with the prefix the part uses
};

// One character token of paragraph text and where it lies in the source.
struct Piece
{
    qsizetype start;
    qsizetype end;
    QString text;
    int segment; // pieces of one segment run on without a break between them
    int holder; // DOCX: index of its <w:t>; ODT: -1
};

struct Paragraph
{
    QString prefix; // ODT: prefix of the text namespace ("text:")
    std::vector<bool> text; // per open element: are its characters paragraph text?
    std::vector<Piece> pieces;
    int segment = 0;
    int holder = -1;
};

struct Edit
{
    qsizetype start;
    qsizetype end;
    QString text;
};

// A placeholder found in a segment's text.
struct Match
{
    qsizetype start;
    qsizetype end;
    int value;
};

// One piece's new content: runs of its own text and inserted values.
struct Fragment
{
    bool isValue;
    QString text;
};

QString escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '\r':
            out += QStringLiteral("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool allowedInXml(char32_t c)
{
    return c == '\t' || c == '\n' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A value as plain text: line ends as "\n", and no character XML 1.0 cannot hold.
QString plainValue(const QString &value)
{
    QString normal = value;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(normal.size());
    for (const char32_t c : normal.toUcs4())
        if (allowedInXml(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

class PartFiller
{
public:
    PartFiller(TextMarkup markup, const FieldValues &values)
        : m_markup(markup)
    {
        for (const auto &[name, value] : values)
            if (!name.isEmpty())
                m_values.push_back({name, plainValue(value)});
    }

    QByteArray fill(const QByteArray &xml, int *replacements)
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString source = decoder.decode(xml);
        if (decoder.hasError())
            throw OfficeError(QStringLiteral("O documento tem texto que não está em UTF-8."));
        parse(source);
        if (replacements)
            *replacements = m_replacements;
        if (m_edits.empty())
            return xml;
        return apply(source).toUtf8();
    }

private:
    void parse(const QString &source)
    {
        QXmlStreamReader reader(source);
        qsizetype tokenStart = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            qsizetype tokenEnd = reader.characterOffset();
            // After plain characters the reader has already taken the '<' of the next markup.
            if (token == QXmlStreamReader::Characters && !reader.isCDATA() && tokenEnd > tokenStart
                && source.at(tokenEnd - 1) == u'<')
                --tokenEnd;
            switch (token) {
            case QXmlStreamReader::StartDocument:
                if (!reader.documentEncoding().isEmpty()
                    && reader.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                    throw OfficeError(QStringLiteral("O documento usa a codificação %1; só UTF-8 é aceita.")
                                          .arg(reader.documentEncoding()));
                break;
            case QXmlStreamReader::StartElement:
                startElement(reader, source, tokenEnd);
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                if (!m_open.empty() && m_open.back().text.back()) {
                    Paragraph &paragraph = m_open.back();
                    paragraph.pieces.push_back({tokenStart, tokenEnd, reader.text().toString(),
                                                paragraph.segment, paragraph.holder});
                }
                break;
            default:
                break;
            }
            tokenStart = tokenEnd;
        }
        if (reader.hasError())
            throw OfficeError(QStringLiteral("O documento está danificado (XML inválido na linha %1: %2).")
                                  .arg(reader.lineNumber())
                                  .arg(reader.errorString()));
    }

    void startElement(const QXmlStreamReader &reader, const QString &source, qsizetype tagEnd)
    {
        const Role role = roleOf(m_markup, reader);
        if (role == Role::Paragraph) {
            if (!m_open.empty())
                ++m_open.back().segment; // a paragraph inside a paragraph (text box, note)
            Paragraph paragraph;
            paragraph.prefix = prefixOf(reader.qualifiedName());
            paragraph.text.push_back(m_markup == TextMarkup::OpenDocument);
            m_open.push_back(std::move(paragraph));
            return;
        }
        if (m_open.empty())
            return;
        Paragraph &paragraph = m_open.back();
        bool holdsText = false;
        switch (role) {
        case Role::TextHolder: {
            const bool selfClosing = source.at(tagEnd - 2) == u'/';
            // An xml:space already there is left as it is: a second one would break the part.
            m_holders.push_back(
                {selfClosing ? -1 : tagEnd - 1,
                 reader.attributes().hasAttribute(QStringLiteral("http://www.w3.org/XML/1998/namespace"),
                                                  QStringLiteral("space")),
                 reader.qualifiedName().toString()});
            paragraph.holder = int(m_holders.size()) - 1;
            holdsText = true;
            break;
        }
        case Role::Span:
            holdsText = paragraph.text.back();
            break;
        case Role::Break:
            ++paragraph.segment;
            break;
        default:
            break;
        }
        paragraph.text.push_back(holdsText);
    }

    void endElement()
    {
        if (m_open.empty())
            return;
        Paragraph &paragraph = m_open.back();
        paragraph.text.pop_back();
        if (!paragraph.text.empty())
            return;
        finishParagraph(paragraph);
        m_open.pop_back();
    }

    void finishParagraph(const Paragraph &paragraph)
    {
        for (std::size_t first = 0; first < paragraph.pieces.size();) {
            std::size_t last = first;
            while (last < paragraph.pieces.size()
                   && paragraph.pieces[last].segment == paragraph.pieces[first].segment)
                ++last;
            fillSegment(paragraph, first, last);
            first = last;
        }
    }

    std::vector<Match> findMatches(QStringView text) const
    {
        std::vector<Match> matches;
        for (qsizetype at = 0; at < text.size();) {
            int best = -1;
            for (int i = 0; i < int(m_values.size()); ++i) {
                const QString &name = m_values[std::size_t(i)].first;
                if (text.sliced(at).startsWith(name)
                    && (best < 0 || name.size() > m_values[std::size_t(best)].first.size()))
                    best = i;
            }
            if (best < 0) {
                ++at;
                continue;
            }
            const qsizetype end = at + m_values[std::size_t(best)].first.size();
            matches.push_back({at, end, best});
            at = end;
        }
        return matches;
    }

    // Pieces [first, last) of a paragraph run on without a break: placeholders
    // are looked for in their joined text, so a placeholder the word processor
    // split over several runs is found. The value goes where the placeholder
    // starts; the rest of its characters are taken out of the following pieces.
    void fillSegment(const Paragraph &paragraph, std::size_t first, std::size_t last)
    {
        QString joined;
        std::vector<qsizetype> offsets;
        for (std::size_t i = first; i < last; ++i) {
            offsets.push_back(joined.size());
            joined += paragraph.pieces[i].text;
        }
        const std::vector<Match> matches = findMatches(joined);
        if (matches.empty())
            return;
        m_replacements += int(matches.size());

        for (std::size_t i = first; i < last; ++i) {
            const qsizetype pieceStart = offsets[i - first];
            const qsizetype pieceEnd = pieceStart + paragraph.pieces[i].text.size();
            std::vector<Fragment> fragments;
            qsizetype at = pieceStart;
            bool touched = false;
            for (const Match &match : matches) {
                if (match.end <= pieceStart || match.start >= pieceEnd)
                    continue;
                touched = true;
                if (match.start > at)
                    fragments.push_back({false, joined.sliced(at, match.start - at)});
                if (match.start >= pieceStart)
                    fragments.push_back({true, m_values[std::size_t(match.value)].second});
                at = std::min(match.end, pieceEnd);
            }
            if (!touched)
                continue;
            if (at < pieceEnd)
                fragments.push_back({false, joined.sliced(at, pieceEnd - at)});
            replacePiece(paragraph, paragraph.pieces[i], fragments);
        }
    }

    void replacePiece(const Paragraph &paragraph, const Piece &piece, const std::vector<Fragment> &fragments)
    {
        QString text;
        for (const Fragment &fragment : fragments) {
            if (!fragment.isValue)
                text += escapeText(fragment.text);
            else if (m_markup == TextMarkup::WordprocessingML)
                text += wordValue(m_holders[std::size_t(piece.holder)], fragment.text);
            else
                text += openDocumentValue(paragraph.prefix, fragment.text);
        }
        m_edits.push_back({piece.start, piece.end, text});

        if (m_markup == TextMarkup::WordprocessingML) {
            // Word drops leading and trailing spaces of a <w:t> without xml:space="preserve".
            TextHolder &holder = m_holders[std::size_t(piece.holder)];
            if (!holder.hasSpaceRule) {
                holder.hasSpaceRule = true;
                m_edits.push_back(
                    {holder.tagClose, holder.tagClose, QStringLiteral(" xml:space=\"preserve\"")});
            }
        }
    }

    // A value inside <w:t>: tabs and line breaks close the text element, add
    // Word's own mark and open a new one.
    static QString wordValue(const TextHolder &holder, const QString &value)
    {
        const QString prefix = prefixOf(holder.qualifiedName);
        const QString reopen = QStringLiteral("<%1 xml:space=\"preserve\">").arg(holder.qualifiedName);
        QString out;
        for (const QChar c : value) {
            if (c == u'\t' || c == u'\n')
                out += QStringLiteral("</%1><%2%3/>")
                           .arg(holder.qualifiedName, prefix,
                                c == u'\t' ? QStringLiteral("tab") : QStringLiteral("br"))
                    + reopen;
            else
                out += escapeText(QStringView(&c, 1));
        }
        return out;
    }

    // A value in ODT text, where runs of spaces collapse: every space that
    // could merge with a neighbour is written as <text:s/>.
    static QString openDocumentValue(const QString &prefix, const QString &value)
    {
        QString out;
        for (qsizetype i = 0; i < value.size();) {
            const QChar c = value.at(i);
            if (c == u'\t') {
                out += QStringLiteral("<%1tab/>").arg(prefix);
                ++i;
            } else if (c == u'\n') {
                out += QStringLiteral("<%1line-break/>").arg(prefix);
                ++i;
            } else if (c == u' ') {
                qsizetype run = 1;
                while (i + run < value.size() && value.at(i + run) == u' ')
                    ++run;
                const bool inner = run == 1 && i > 0 && i + 1 < value.size() && value.at(i - 1) != u'\t'
                    && value.at(i - 1) != u'\n' && value.at(i + 1) != u'\t' && value.at(i + 1) != u'\n';
                if (inner)
                    out += u' ';
                else if (run == 1)
                    out += QStringLiteral("<%1s/>").arg(prefix);
                else
                    out += QStringLiteral("<%1s %1c=\"%2\"/>").arg(prefix).arg(run);
                i += run;
            } else {
                out += escapeText(QStringView(&c, 1));
                ++i;
            }
        }
        return out;
    }

    QString apply(const QString &source)
    {
        std::stable_sort(m_edits.begin(), m_edits.end(),
                         [](const Edit &a, const Edit &b) { return a.start < b.start; });
        QString out;
        out.reserve(source.size() + 1024);
        qsizetype at = 0;
        for (const Edit &edit : m_edits) {
            out += QStringView(source).sliced(at, edit.start - at);
            out += edit.text;
            at = edit.end;
        }
        out += QStringView(source).sliced(at);
        return out;
    }

    TextMarkup m_markup;
    std::vector<std::pair<QString, QString>> m_values;
    std::vector<Paragraph> m_open;
    std::vector<TextHolder> m_holders;
    std::vector<Edit> m_edits;
    int m_replacements = 0;
};

} // namespace

QByteArray fillPlaceholders(const QByteArray &xml, TextMarkup markup, const FieldValues &values,
                            int *replacements)
{
    return PartFiller(markup, values).fill(xml, replacements);
}

} // namespace office
