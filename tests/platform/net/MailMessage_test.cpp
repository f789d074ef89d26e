// How a message is written for the wire: addresses that cannot break the
// SMTP dialogue, RFC 2047 words, CRLF lines. (Read back by a real mail
// parser in SmtpClient_test.)
#include "MailMessage.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString decodeWords(const QByteArray &header)
{
    // Only the UTF-8 B form is matched, which is the form these tests expect encodedWords to
    // produce.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray bytes;
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

TEST(MailAddress, OnlyBareAddressesThatCannotBreakTheDialogueAreValid)
{
    // "x@y" shows that a domain without a dot is accepted.
    for (const char *good : {"ana@igreja.org.br", "j.silva+avisos@example.com", "x@y"})
        EXPECT_TRUE((MailAddress{{}, QString::fromLatin1(good)}.isValid())) << good;
    // Each bad case would break an SMTP command or a header line: an empty local part or domain,
    // more than one @, a space, CR LF that starts another RCPT TO, angle brackets, a comma list, a
    // trailing newline and a quote.
    for (const char *bad : {"", "ana", "@igreja.org", "ana@", "ana@@igreja", "a@b@c", "ana silva@igreja.org",
                            "ana@igreja.org>\r\nRCPT TO:<x@y", "<ana@igreja.org>", "ana@igreja.org,bob@x",
                            "ana@igreja.org\n", "ana\"@x"})
        EXPECT_FALSE((MailAddress{{}, QString::fromLatin1(bad)}.isValid())) << bad;
    // Built from UTF-8 rather than with fromLatin1, so the non-ASCII local part reaches isValid as
    // intended; it must be refused as well.
    EXPECT_FALSE((MailAddress{{}, QStringLiteral("joão@igreja.org")}.isValid()));
}

TEST(MailFormat, PlainAsciiStaysReadableOtherTextBecomesEncodedWords)
{
    // Pure ASCII with no line break or encoded-word look comes back unchanged, so it stays
    // readable in the raw header.
    EXPECT_EQ(MailFormat::encodedWords(QStringLiteral("Reuniao de sabado")), "Reuniao de sabado");

    const QString accented = QStringLiteral("Reunião de oração às 19h – irmãos 🙏");
    const QByteArray encoded = MailFormat::encodedWords(accented);
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    EXPECT_EQ(decodeWords(encoded), accented);

    // Text that already looks like an encoded word, or a line break, is encoded.
    EXPECT_TRUE(MailFormat::encodedWords(QStringLiteral("=?UTF-8?B?eA==?=")).startsWith("=?UTF-8?B?"));
    // The raw line break must be gone, so the text cannot start a header such as Bcc.
    EXPECT_FALSE(MailFormat::encodedWords(QStringLiteral("a\r\nBcc: x@y")).contains('\n'));
}

TEST(MailFormat, LongTextIsSplitIntoShortWordsOnCharacterBoundaries)
{
    // Each repetition mixes two-byte letters with a four-byte emoji (a surrogate pair in QString).
    // Repeated 40 times, any split by byte count alone would land inside characters.
    const QString longText = QString(QStringLiteral("ção🙏")).repeated(40);
    const QByteArray encoded = MailFormat::encodedWords(longText);
    const QList<QByteArray> lines = encoded.split('\n');
    EXPECT_GT(lines.size(), 5);
    for (const QByteArray &line : lines) {
        const QByteArray word = line.trimmed();
        // 75 is the RFC 2047 limit for one encoded word.
        EXPECT_LE(word.size(), 75);
        // Each word decodes on its own: no character is cut in two.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        // mid(10, size - 12) strips the 10-byte "=?UTF-8?B?" prefix and the 2-byte "?=" suffix,
        // leaving the base64. Bytes of a cut character would not survive the UTF-8 round trip.
        EXPECT_TRUE(QString::fromUtf8(bytes).toUtf8() == bytes) << word.constData();
    }
    EXPECT_EQ(decodeWords(encoded), longText);
}

TEST(MailFormat, MailboxQuotesOrEncodesTheNameAsNeeded)
{
    // With no name, the mailbox is the bare address, without angle brackets.
    EXPECT_EQ(MailFormat::mailbox({{}, QStringLiteral("ana@x.org")}), "ana@x.org");
    EXPECT_EQ(MailFormat::mailbox({QStringLiteral("Ana Silva"), QStringLiteral("ana@x.org")}),
              "Ana Silva <ana@x.org>");
    // A comma or quote in the name makes it a quoted string, with inner quotes escaped by
    // backslashes.
    EXPECT_EQ(MailFormat::mailbox({QStringLiteral("Silva, Ana \"Tia\""), QStringLiteral("ana@x.org")}),
              "\"Silva, Ana \\\"Tia\\\"\" <ana@x.org>");
    const QByteArray encoded =
        MailFormat::mailbox({QStringLiteral("Secretaria da Igreja São João"), QStringLiteral("s@x.org")});
    EXPECT_TRUE(encoded.endsWith(" <s@x.org>"));
    EXPECT_EQ(decodeWords(encoded), QStringLiteral("Secretaria da Igreja São João"));

    // A long name leaves the address a line of its own, so no line passes 78.
    const QString longName = QStringLiteral("Congregação Evangélica do Bairro São Sebastião");
    const QString longAddress =
        QStringLiteral("secretaria.geral@congregacao-evangelica-sao-sebastiao.example");
    const QByteArray folded = MailFormat::mailbox({longName, longAddress});
    // "From: " is prepended because the first line also carries the header name, and that line
    // must fit too.
    for (const QByteArray &line : ("From: " + folded).split('\n'))
        EXPECT_LE(line.trimmed().size(), 78) << line.constData();
    // The fold is CRLF followed by a space, so the address line reads as a continuation of the
    // header.
    EXPECT_TRUE(folded.endsWith("\r\n <" + longAddress.toLatin1() + '>'));
    EXPECT_EQ(decodeWords(folded), longName);
}

TEST(MailFormat, RenderedMessageHasCrlfLinesDateAndOneRecipient)
{
    // The body mixes LF, CRLF and lone CR line endings.
    const MailMessage message{{QStringLiteral("Secretaria"), QStringLiteral("sec@igreja.org")},
                              QStringLiteral("Aviso"),
                              QStringLiteral("Linha 1\nLinha 2\r\nLinha 3\rFim")};
    // A fixed UTC time makes the Date header predictable, down to its +0000 offset.
    const QDateTime date(QDate(2026, 12, 14), QTime(12, 30, 0), Qt::UTC);
    const QByteArray text =
        MailFormat::render(message, {QStringLiteral("Ana"), QStringLiteral("ana@x.org")}, date);

    const qsizetype headerEnd = text.indexOf("\r\n\r\n");
    ASSERT_GT(headerEnd, 0);
    const QByteArray headers = text.left(headerEnd);
    EXPECT_TRUE(headers.startsWith("Date: 14 Dec 2026 12:30:00 +0000\r\n")) << headers.constData();
    EXPECT_TRUE(headers.contains("From: Secretaria <sec@igreja.org>"));
    EXPECT_TRUE(headers.contains("To: Ana <ana@x.org>"));
    EXPECT_TRUE(headers.contains("Subject: Aviso"));
    // The Message-ID domain is expected to match the sender's domain.
    EXPECT_TRUE(headers.contains("Message-ID: <") && headers.contains("@igreja.org>"));
    // Every LF must be part of a CRLF pair.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));

    // The body goes out base64-encoded; once decoded, all three kinds of line ending must have
    // become CRLF.
    const QByteArray body = QByteArray::fromBase64(text.mid(headerEnd + 4));
    EXPECT_EQ(body, "Linha 1\r\nLinha 2\r\nLinha 3\r\nFim");
}

} // namespace
