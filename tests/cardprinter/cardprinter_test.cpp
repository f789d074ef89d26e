// The card printer's data module, window and cards over real database files.
#include "CardChurch.h"
#include "CartaoMembro.h"
#include "ModeloCracha.h"
#include "uPrincipal.h"

#include <DesignerDocument.h>
#include <PageRenderer.h>
#include <ReportDesigner.h>

#include "CupsServer.h"
#include "MessageBoxAnswerer.h"
#include "PrinterAnswer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>

namespace {

using namespace report;

// Returns the SHA-256 of the file's bytes, or an empty array when the file cannot be opened. A
// missing path and an empty path therefore hash to the same empty value before and after, so equal
// digests show the file was neither changed nor created.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The texts on a page, in drawing order.
QStringList textsOf(const ReportDocument &doc, int page)
{
    QStringList texts;
    // Only text items count; other kinds are skipped. Each text is resolved through textOf for
    // that page rather than read from the item.
    for (const DrawItem &item : doc.pages.at(page).items)
        if (item.kind == DrawItem::Kind::Text)
            texts.append(doc.textOf(item, page));
    return texts;
}

// Returns the first text item on the page whose stored text equals the given one exactly, or null.
// The pointer refers into doc, so it is valid only while that document lives.
const DrawItem *textItem(const ReportDocument &doc, int page, const QString &text)
{
    for (const DrawItem &item : doc.pages.at(page).items)
        if (item.kind == DrawItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

using CardPrinter = CardChurch;
// On the file and on a server.
using CardPrinterAmbos = CardChurchAmbos;

// TDM opens the path written under wcaminho in the settings when it is constructed. Every kind of
// path refused here must leave it unconnected and showing the same notice about the path.
TEST_F(CardPrinter, RefusesWhatIsNotTheChurchDatabaseAndCreatesNothing)
{
    const QString textFile = home.filePath(QStringLiteral("notas.txt"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é um banco de dados\n");
    }
    // A real SQLite file whose only table is T, so it opens as a database but has none of the
    // church tables. The connection is removed after the block so no connection named make-foreign
    // stays registered.
    const QString foreign = home.filePath(QStringLiteral("outro.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make-foreign"));
        db.setDatabaseName(foreign);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (X INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make-foreign"));
    const QString missing = home.filePath(QStringLiteral("nao-existe.db"));

    // Four paths are tried: one that does not exist, a text file, a foreign database and an empty
    // path. Each iteration writes its path into the settings before building TDM, which reads it
    // at construction.
    for (const QString &path : {missing, textFile, foreign, QString()}) {
        SCOPED_TRACE(path.toStdString());
        // Taken before TDM exists, so equality at the end proves the module left the file as it
        // found it. For the missing and empty paths both digests are empty.
        const QByteArray before = digestOf(path);
        IniFile(AppPaths::settingsFile())
            .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
        TDM module;
        EXPECT_FALSE(module.isConnected());
        EXPECT_FALSE(module.connectionError().isEmpty());
        EXPECT_EQ(
            module.connectionNotice().text,
            QStringLiteral("Erro de Conexão com o Banco de Dados, verifique se o caminho está correto."));
        // The notice carries a fixed text for the user, and as its reason the same error that
        // connectionError reports.
        EXPECT_EQ(module.connectionNotice().reason, module.connectionError());
        EXPECT_EQ(digestOf(path), before);
        // Checked on every iteration, so no attempt, the one with the missing path included,
        // creates that file.
        EXPECT_EQ(QFileInfo::exists(missing), false);
    }
}

// The card printer reads the server Vesmar.ini names, never the file beside
// it; one it cannot reach is told as a server's matter, with the reason.
TEST_F(CardPrinter, AServerThatCannotBeReachedIsToldAndTheFileIsNotRead)
{
    // The card printer cannot reach the server, so isConnected being false shows the server
    // setting was followed rather than a file.
    queue({QStringLiteral("ANA"), 1, 2});
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"),
                     QStringLiteral("host=127.0.0.1 port=1 dbname=igreja user=vesmar connect_timeout=5"));
    TDM module;
    EXPECT_FALSE(module.isConnected());
    EXPECT_EQ(module.connectionNotice().text,
              QStringLiteral("Erro de Conexão com o Banco de Dados, verifique se o servidor está correto."));
    EXPECT_TRUE(
        module.connectionNotice().reason.contains(QStringLiteral("Não foi possível conectar ao servidor")))
        << qPrintable(module.connectionNotice().reason);
}

TEST_P(CardPrinterAmbos, RefusesADatabaseOfAnotherSchemaVersion)
{
    // Vesmar upgrades an older database when it opens it for writing; the
    // card printer never does, so it refuses it rather than read missing
    // columns, on a server as on the file.
    if (!onServer())
        writer.close();
    // One version below the current and one above. Only the older one gets the instruction to open
    // Vesmar; the newer one is reported like any other failure, with the path or server doubt and
    // a reason.
    for (const int version : {VesmarFiles::SchemaVersion - 1, VesmarFiles::SchemaVersion + 1}) {
        SCOPED_TRACE(version);
        // What the card printer must leave as it found it.
        QByteArray before;
        if (onServer()) {
            // On a server the mark is the row in DATABASE_FORMAT. It is read back through writer
            // afterwards to show the card printer left it at the value written here.
            run(QStringLiteral("UPDATE DATABASE_FORMAT SET VERSION = %1").arg(version));
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("age"));
                db.setDatabaseName(dbPath);
                ASSERT_TRUE(db.open());
                // On the file the mark is SQLite's user_version, written through a separate
                // connection that is closed and removed before the digest is taken. The digest
                // thus reflects the finished write.
                ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("age"));
            before = digestOf(dbPath);
        }
        TDM module;
        EXPECT_FALSE(module.isConnected());
        // An older database only waits for Vesmar: the start-up box gives
        // that instruction itself, not a doubt about the path or server.
        const TDM::ConnectionNotice notice = module.connectionNotice();
        // older decides three expectations: the upgrade instruction appears, the doubt about path
        // or server does not, and the reason is empty. For SchemaVersion + 1 each of them flips.
        const bool older = version < VesmarFiles::SchemaVersion;
        EXPECT_EQ(
            notice.text.contains(QStringLiteral("abra o Vesmar uma vez para atualizar o banco de dados")),
            older)
            << notice.text.toStdString();
        EXPECT_EQ(notice.text.contains(onServer() ? QStringLiteral("verifique se o servidor")
                                                  : QStringLiteral("verifique se o caminho")),
                  !older);
        EXPECT_EQ(notice.reason.isEmpty(), older);
        if (onServer()) {
            Dataset format(&writer);
            format.setSql(QStringLiteral("SELECT VERSION FROM DATABASE_FORMAT"));
            format.open();
            EXPECT_EQ(format.asInteger(QStringLiteral("VERSION")), version);
        } else {
            EXPECT_EQ(digestOf(dbPath), before);
        }
    }
}

TEST_P(CardPrinterAmbos, TheConnectionRefusesEveryWrite)
{
    queue({QStringLiteral("ANA"), 1, 2});
    connect();
    // The statements run on DM's own Conexao connection, the one the window reads through.
    QSqlQuery query(DM->Conexao.connection());
    // One delete, one insert, one update and one create; every one of them must fail.
    for (const char *sql : {"DELETE FROM TBL_CRACHAS", "INSERT INTO TBL_CRACHAS (ID) VALUES (1)",
                            "UPDATE TBL_MEMBROS SET NOME = 'X'", "CREATE TABLE Z (A INTEGER)"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(query.exec(QString::fromLatin1(sql)));
    }
    // Even after switching the guard pragma off, the file stays read-only.
    // (A server session is read-only by its setting; a role that may only
    // read is what keeps a server's data from a changed setting.)
    if (!onServer()) {
        // The result is ignored; only whether the following DELETE still fails matters.
        query.exec(QStringLiteral("PRAGMA query_only = OFF"));
        EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM TBL_CRACHAS")));
    }
    // Counted through writer, a separate connection, so the single queued row must still be there
    // after every refused write.
    Dataset count(&writer);
    count.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM TBL_CRACHAS"));
    count.open();
    EXPECT_EQ(count.asInteger(QStringLiteral("N")), 1);
}

TEST_P(CardPrinterAmbos, WindowListsTheQueueInOrderAndCountsIt)
{
    // Names with an apostrophe, double quotes and accents, and a member whose last two values are
    // left empty, must appear in the grid exactly as queued and in queue order.
    queue({QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""), 1, 2});
    queue({QStringLiteral("SEM TRATAMENTO NEM CONGREGAÇÃO"), {}, {}});
    queue({QStringLiteral("ANA"), 2, 2});
    connect();
    TFormPrincipal window;
    window.FormShow();
    auto *count = window.findChild<QLabel *>(QStringLiteral("Label1"));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    // The label counts the rows read from the queue when the window was shown.
    EXPECT_EQ(count->text(), QStringLiteral("Total de Vozodezivedu a serem impressas: 3"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("SEM TRATAMENTO NEM CONGREGAÇÃO"));
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("ANA"));
    // Enabled because the module is connected;
    // WithoutADatabaseTheWindowStaysUpWithDotsAndNoDesigner shows the disabled case.
    EXPECT_TRUE(window.designer()->isEnabled());
    EXPECT_EQ(window.caminhoFotos(), fotos);

    // Queued in Vesmar while the card printer runs: shown only after a refresh.
    queue({QStringLiteral("NOVO"), 1, 2});
    // The window has not re-read the queue, so it still shows 3. Printing from the same
    // Query_Crachas also still gives the three cards, one page of up to four.
    EXPECT_EQ(count->text(), QStringLiteral("Total de Vozodezivedu a serem impressas: 3"));
    EXPECT_EQ(CartaoMembro::imprime(window.designer()->document().definition(), *DM->Query_Crachas, fotos)
                  .pageCount(),
              1);
    // Only this refresh re-reads the queue: the count becomes 4 and NOVO is the last row, at index
    // 3.
    window.btnAtualizarDadosClick();
    EXPECT_EQ(count->text(), QStringLiteral("Total de Vozodezivedu a serem impressas: 4"));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->index(3, 1).data().toString(), QStringLiteral("NOVO"));
}

// The cards come out in the order Vesmar queued the members, whatever their
// numbers and names: the queue below is in neither order, nor in either
// order reversed, and one member is queued twice. A removal and the
// server's clean-up after it let the next row take the removed one's place
// in the table: only the queue's own order puts it last.
TEST_P(CardPrinterAmbos, TheGridAndTheCardsFollowTheOrderOfTheQueue)
{
    // Each name maps to the member number add returns. The queue is filled by number, and printed
    // texts can be matched back to the names.
    QHash<QString, qint64> numero;
    for (const char *nome : {"DAVI", "BIA", "ANA", "CAIO", "EVA"})
        numero.insert(QLatin1String(nome), add({QLatin1String(nome), 1, 2}));
    // Queued in an order that follows neither the numbers nor the names, forwards or backwards.
    for (const char *nome : {"ANA", "DAVI", "CAIO", "BIA"})
        queue(numero.value(QLatin1String(nome)));
    // CAIO's queue row is removed and the table vacuumed, which may let a later row take its
    // place. The expected fila still puts EVA and DAVI after BIA.
    run(QStringLiteral("DELETE FROM TBL_CRACHAS WHERE ID = :ID"),
        {{"ID", numero.value(QStringLiteral("CAIO"))}});
    run(QStringLiteral("VACUUM"));
    for (const char *nome : {"EVA", "DAVI"})
        queue(numero.value(QLatin1String(nome)));
    // ANA, DAVI and BIA remain from the first round once CAIO is gone, then EVA and DAVI again:
    // five cards, with DAVI twice.
    const QStringList fila{QStringLiteral("ANA"), QStringLiteral("DAVI"), QStringLiteral("BIA"),
                           QStringLiteral("EVA"), QStringLiteral("DAVI")};
    connect();
    TFormPrincipal window;
    window.FormShow();
    const QAbstractItemModel *grid = window.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model();
    QStringList listados;
    for (int row = 0; row < grid->rowCount(); ++row)
        listados.append(grid->index(row, 1).data().toString());
    EXPECT_EQ(listados, fila);

    // Four cards a page, one below the other: each card's name in turn.
    const ReportDocument doc =
        CartaoMembro::imprime(window.designer()->document().definition(), *DM->Query_Crachas, fotos);
    // Five cards at four a page make two pages.
    ASSERT_EQ(doc.pageCount(), 2);
    QStringList impressos;
    for (int page = 0; page < doc.pageCount(); ++page) {
        // Only texts equal to one of the five names are kept, then ordered by their top edge,
        // since drawing order within a page need not follow card order.
        QList<const DrawItem *> nomes;
        for (const DrawItem &item : doc.pages.at(page).items)
            if (item.kind == DrawItem::Kind::Text && numero.contains(item.text))
                nomes.append(&item);
        std::sort(nomes.begin(), nomes.end(),
                  [](const DrawItem *a, const DrawItem *b) { return a->rect.top() < b->rect.top(); });
        for (const DrawItem *nome : nomes)
            impressos.append(nome->text);
    }
    // Page 0 followed by page 1 must give fila exactly, the second DAVI included.
    EXPECT_EQ(impressos, fila);
}

TEST_F(CardPrinter, WithoutADatabaseTheWindowStaysUpWithDotsAndNoDesigner)
{
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"),
                     home.filePath(QStringLiteral("sumiu.db")));
    // The fixture's dm is replaced by a module built on the missing path, and DM points at it, so
    // the window sees an unconnected module.
    dm = std::make_unique<TDM>();
    DM = dm.get();
    ASSERT_FALSE(DM->isConnected());
    TFormPrincipal window;
    window.FormShow();
    // Refreshing without a connection must still leave the window up, with the label at "...".
    window.btnAtualizarDadosClick();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("..."));
    EXPECT_FALSE(window.designer()->isEnabled());
    // Neither the module nor the window may create the file at the missing path.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("sumiu.db"))));
}

TEST_F(CardPrinter, FiveMembersGiveFourCardsOnTheFirstPageAndOneOnTheSecond)
{
    const QStringList nomes{QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO"), QStringLiteral("TERCEIRO"),
                            QStringLiteral("QUARTO"), QStringLiteral("QUINTO")};
    for (const QString &nome : nomes)
        queue({nome, 1, 2});
    connect();
    // ppReport1 is the program's own layout, used here without any saved file.
    const ReportDocument doc = CartaoMembro::imprime(CartaoMembro::ppReport1(), *DM->Query_Crachas, fotos);
    ASSERT_EQ(doc.pageCount(), 2);
    // Page margin and the height of one card band, in millimetres. Card i lands on page i / 4, in
    // slot i % 4. For QUINTO (i = 4) that is page 1, slot 0, top 6.35 + 28.514 = 34.864. For
    // QUARTO (i = 3) it is page 0, slot 3, top 6.35 + 3 × 65.617 + 28.514 = 231.715.
    constexpr double margin = 6.35, band = 65.617;
    for (int i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes.at(i).toStdString());
        const int page = i / 4, slot = i % 4;
        const DrawItem *nome = textItem(doc, page, nomes.at(i));
        ASSERT_NE(nome, nullptr);
        EXPECT_NEAR(nome->rect.left(), margin + 78.785, 1e-6);
        EXPECT_NEAR(nome->rect.top(), margin + slot * band + 28.514, 1e-6);
        EXPECT_NEAR(nome->rect.width(), 67.391, 1e-6);
        EXPECT_NEAR(nome->font.pointSize, 10, 1e-9);
    }
    // The validity box is centred, the congregation in Arial 7.
    const DrawItem *congregacao = textItem(doc, 0, QStringLiteral("CONGREGAÇÃO CENTRO"));
    ASSERT_NE(congregacao, nullptr);
    EXPECT_NEAR(congregacao->rect.left(), margin + 115.094, 1e-6);
    EXPECT_NEAR(congregacao->font.pointSize, 7, 1e-9);
}

TEST_F(CardPrinter, ValidityBoxRule)
{
    // Each row gives the card's own field, the register's date and the expected box text. A
    // non-blank own field is shown as it is. A missing, empty or blank one falls back to the
    // date's month and year, so 2031-11-30 gives 11/2031. With no date, or a text that is not a
    // date, the box is empty.
    const struct
    {
        QVariant validade, campo15;
        const char *expected;
    } cases[] = {
        {QStringLiteral("12/27"), QStringLiteral("2026-05-01"), "12/27"}, // the card's own field wins
        {QVariant(), QStringLiteral("2026-05-01"), "05/2026"}, // else the register's date
        {QStringLiteral("   "), QStringLiteral("2031-11-30"), "11/2031"},
        {QVariant(), QVariant(), ""},
        {QString(), QStringLiteral("não é data"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CartaoMembro::validadeDoCartao(c.validade, c.campo15), QString::fromUtf8(c.expected));
    }
}

TEST_F(CardPrinter, EachCardShowsOnlyItsOwnPhoto)
{
    // ana.jpg is red and inside the photo folder. fora.jpg is also red but sits outside it, and
    // texto.jpg holds text under a picture's name.
    photo(QStringLiteral("ana.jpg"), Qt::red);
    photo({}, Qt::red, home.filePath(QStringLiteral("fora.jpg")));
    {
        QFile notPicture(fotos + QStringLiteral("texto.jpg"));
        ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
        notPicture.write("isto não é uma foto");
    }
    queue({QStringLiteral("ANA"), 1, 2, QStringLiteral("ana.jpg")});
    queue({QStringLiteral("SEM FOTO"), 1, 2});
    queue({QStringLiteral("FOTO SUMIU"), 1, 2, QStringLiteral("sumiu.jpg")});
    queue({QStringLiteral("NÃO É FOTO"), 1, 2, QStringLiteral("texto.jpg")});
    connect();
    // Queued after connect, with a path that climbs out of the photo folder. After Query_Crachas
    // is closed, imprime gives two pages, so this fifth card is printed too.
    queue({QStringLiteral("FORA DA PASTA"), 1, 2, QStringLiteral("../fora.jpg")});
    DM->Query_Crachas->close();
    const ReportDocument doc = CartaoMembro::imprime(CartaoMembro::ppReport1(), *DM->Query_Crachas, fotos);
    ASSERT_EQ(doc.pageCount(), 2);
    PageRenderer renderer(doc);
    // Pages are rendered at 4 pixels per millimetre, and the sample is the centre of a card's
    // photo frame. For card 1: x = 6.35 + 78.317 + 7.9375 = 92.6045 mm, or 370 px. y = 6.35 +
    // 65.617 + 33.602 + 12.8085 = 118.3775 mm, or 474 px.
    constexpr double pxPerMm = 4;
    const auto photoColour = [&](int card) {
        const QImage page = renderer.render(card / 4, pxPerMm);
        const QPointF centre(6.35 + 78.317 + 15.875 / 2, 6.35 + (card % 4) * 65.617 + 33.602 + 25.617 / 2);
        return page.pixelColor((centre * pxPerMm).toPoint());
    };
    const auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_TRUE(isRed(photoColour(0)));
    // Cards 1 to 4 have no photo, a missing file, a non-picture and a path outside the folder.
    // None may show red, so no card borrows ANA's photo or the one outside the folder.
    for (int card = 1; card < 5; ++card) {
        SCOPED_TRACE(card);
        EXPECT_FALSE(isRed(photoColour(card)));
    }
}

TEST_F(CardPrinter, ACardHasTheNameAsQueuedAndEverythingElseAsItIsNow)
{
    // queue returns the member's id. The member is renamed and given an RG only after being
    // queued.
    const qint64 id = queue({QStringLiteral("ANA SOUZA"), 1, 2});
    run(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = 'ANA SOUZA LIMA', RG = '99.888.777-6' WHERE ID = :ID"),
        {{"ID", id}});
    connect();
    const QStringList texts =
        textsOf(CartaoMembro::imprime(CartaoMembro::ppReport1(), *DM->Query_Crachas, fotos), 0);
    // The card shows the name held in the queue, but the RG as the member has it now.
    EXPECT_TRUE(texts.contains(QStringLiteral("ANA SOUZA")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ANA SOUZA LIMA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("99.888.777-6")));
}

TEST_F(CardPrinter, AnEmptyQueuePrintsOnePageThatSaysSo)
{
    connect();
    const ReportDocument doc = CartaoMembro::imprime(CartaoMembro::ppReport1(), *DM->Query_Crachas, fotos);
    // With nothing queued the report still makes one page, whose only text is the notice.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(textsOf(doc, 0), QStringList{QStringLiteral("Não há crachás na fila de impressão.")});
}

TEST_F(CardPrinter, PdfCarriesNameValidityAndCongregationOfEachCard)
{
    // The first member has only the register's date, printed as 08/2027. The second has its own
    // field 06/28, printed as it stands.
    queue({QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""), 1, 2, {}, {}, QStringLiteral("2027-08-31")});
    queue({QStringLiteral("MARIA SEM CONGREGAÇÃO"), 2, {}, {}, QStringLiteral("06/28")});
    connect();
    const QString pdf = home.filePath(QStringLiteral("cartoes.pdf"));
    exportPdf(CartaoMembro::imprime(CartaoMembro::ppReport1(), *DM->Query_Crachas, fotos), pdf);
    QProcess pdftotext;
    // With "-" pdftotext writes the extracted text to standard output; the wait is capped at 30
    // seconds.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Each text must be found in what pdftotext extracts; a failure prints the whole extracted
    // text beside the missing one.
    for (const char *expected : {"JOSÉ D'ÁVILA \"ZÉ\"", "MARIA SEM CONGREGAÇÃO", "08/2027", "06/28",
                                 "CONGREGAÇÃO CENTRO", "09/03/1980", "12.345.678-9"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// "Imprimir..." sends the queued members' cards as one job, four to an A4
// page; the queue stays as it was whatever became of the job: only Vesmar's
// badge window empties it, when the user says so.
TEST_F(CardPrinter, ImprimirSendsOneJobWithEveryQueuedCardAndKeepsTheQueue)
{
    // A print server run for this test; an empty problem() means it started.
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    queue({QStringLiteral("JOSÉ D'ÁVILA"), 1, 2});
    queue({QStringLiteral("MARIA DAS DORES"), 2, 2});
    connect();
    TFormPrincipal window;
    window.FormShow();
    QAction *print = window.findChild<QAction *>(QStringLiteral("actImprimir"));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text(), QStringLiteral("&Imprimir..."));
    // Counts the queue through writer, independently of the window's connection.
    const auto queued = [this] {
        Dataset count(&writer);
        count.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM TBL_CRACHAS"));
        count.open();
        return count.asInteger(QStringLiteral("N"));
    };

    {
        // The dialog is refused: asked shows it appeared once, and no job reaches the server.
        PrinterAnswer cancel;
        cancel.accept = false;
        print->trigger();
        EXPECT_EQ(cancel.asked, 1);
    }
    EXPECT_TRUE(server.jobs(QStringLiteral("all")).isEmpty());
    EXPECT_EQ(queued(), 2);

    {
        // With the queue rejecting jobs, printing shows exactly one message saying so and keeps
        // the queue. cupsaccept then reopens it and must return 0.
        ASSERT_TRUE(server.rejectJobs());
        PrinterAnswer dialog;
        MessageBoxAnswerer boxes;
        print->trigger();
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("não está aceitando trabalhos")));
        EXPECT_EQ(queued(), 2);
        ASSERT_EQ(server.tool(QStringLiteral("cupsaccept"), {CupsServer::Queue}), 0);
    }

    // Dialog accepted: both cards fit on one page, one job completes, no message appears, and the
    // queue still holds both members.
    PrinterAnswer dialog;
    MessageBoxAnswerer boxes;
    print->trigger();
    EXPECT_EQ(dialog.pageCountShown, 1);
    const QString text = server.printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("JOSÉ D'ÁVILA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MARIA DAS DORES"))) << text.toStdString();
    EXPECT_EQ(server.printedPages(), 1);
    EXPECT_EQ(server.jobs(QStringLiteral("completed")).size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queued(), 2);
}

// When nothing reaches a printer the card printer says so: a PDF chosen in
// the print dialog is named, and with the print server down no dialog offers
// a file in its place (it used to write ~/Crachás.pdf without a word).
TEST_F(CardPrinter, ImprimirSaysWhereTheCardsWentWhenNotToAPrinter)
{
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    queue({QStringLiteral("JOSÉ D'ÁVILA"), 1, 2});
    connect();
    TFormPrincipal window;
    window.FormShow();
    QAction *print = window.findChild<QAction *>(QStringLiteral("actImprimir"));
    ASSERT_TRUE(print);
    // Lists the PDF files directly in the home folder, to show none was written there in place of
    // printing.
    const auto pdfsAtHome = [] { return QDir::home().entryList({QStringLiteral("*.pdf")}, QDir::Files); };

    {
        PrinterAnswer dialog;
        // The dialog answers with a file. The only message names that path, the file is not empty,
        // and the server gets no job.
        dialog.toFile = home.filePath(QStringLiteral("cartões de março.pdf"));
        MessageBoxAnswerer boxes;
        print->trigger();
        EXPECT_EQ(boxes.texts(),
                  QStringList(QStringLiteral("Nada foi enviado à impressora: o PDF foi salvo em ")
                              + dialog.toFile));
        EXPECT_GT(QFileInfo(dialog.toFile).size(), 0);
    }
    EXPECT_TRUE(server.jobs(QStringLiteral("all")).isEmpty());

    // With the server stopped, the one message starts with the CUPS notice and no PDF appears in
    // the home folder.
    server.stop();
    PrinterAnswer dialog;
    MessageBoxAnswerer boxes;
    print->trigger();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(
        QStringLiteral("O serviço de impressão (CUPS) não está respondendo; nada foi impresso.")))
        << boxes.texts().first().toStdString();
    EXPECT_EQ(pdfsAtHome(), QStringList());
}

TEST_F(CardPrinter, TheLastSavedLayoutComesBackAtTheNextStart)
{
    queue({QStringLiteral("ANA"), 1, 2});
    connect();
    const QString saved = home.filePath(QStringLiteral("meu-cartao.rtm"));
    {
        TFormPrincipal window;
        window.FormShow();
        DesignerDocument &doc = window.designer()->document();
        // Element 2 is bound to the NOME field. It is moved by (3, -1) and given another font
        // before saving, which records this file as the last saved layout.
        doc.moveBy({2}, QPointF(3, -1));
        Element nome = doc.elements().at(2);
        nome.font.family = QStringLiteral("Times New Roman");
        doc.setElement(2, nome, QStringLiteral("Fonte"));
        ASSERT_TRUE(window.designer()->saveFile(saved));
    }
    // A new window, built after the first is gone, must load that file: left 78.785 + 3 = 81.785,
    // top 28.514 - 1 = 27.514, font kept.
    TFormPrincipal again;
    again.FormShow();
    const Element nome = again.designer()->document().elements().at(2);
    EXPECT_EQ(nome.field, QStringLiteral("NOME"));
    EXPECT_NEAR(nome.rect.left(), 78.785 + 3, 1e-9);
    EXPECT_NEAR(nome.rect.top(), 28.514 - 1, 1e-9);
    EXPECT_EQ(nome.font.family, QStringLiteral("Times New Roman"));
    EXPECT_EQ(again.designer()->document().fileName(), saved);
}

TEST_F(CardPrinter, ADamagedSavedLayoutIsRefusedAndTheProgramsOwnIsShown)
{
    connect();
    const QString damaged = home.filePath(QStringLiteral("estragado.rtm"));
    // The program's layout is saved, then cut to half its size. lembraGravado records it as the
    // last saved layout, so the next window tries to load it.
    CartaoMembro::ppReport1().save(damaged);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();
    ModeloCracha::lembraGravado(damaged);

    TFormPrincipal window;
    MessageBoxAnswerer answers;
    window.FormShow();
    // The load gives one message mentioning corruption. The designer then holds ppReport1's
    // elements and no file name.
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().first().contains(QStringLiteral("corrompido")));
    EXPECT_EQ(window.designer()->document().elements().size(),
              CartaoMembro::ppReport1().detail.elements.size());
    EXPECT_TRUE(window.designer()->document().fileName().isEmpty());
}

// Closing the window with a changed layout asks first: "Sim" writes it
// where "Salvar" would (and remembers it), "Não" drops it, "Cancelar" keeps
// the window and the change. Closing an unchanged layout asks nothing.
TEST_F(CardPrinter, ClosingWithAChangedLayoutAsksBeforeDroppingIt)
{
    connect();
    const QString modelo = ModeloCracha::arquivoPadrao();
    // Each row sets whether the layout is changed, the answer given, whether close succeeds, how
    // many questions appear, and whether the default file exists afterwards. The rows run in
    // order, so only the last (Yes) row may have written the file checked after the loop.
    const struct
    {
        bool changed;
        QMessageBox::StandardButton answer;
        bool closes;
        int questions;
        bool written;
    } cases[] = {
        {false, QMessageBox::Cancel, true, 0, false}, // an unchanged layout closes without a question
        {true, QMessageBox::Cancel, false, 1, false},
        {true, QMessageBox::No, true, 1, false},
        {true, QMessageBox::Yes, true, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "changed " << c.changed << ", answer " << c.answer);
        TFormPrincipal window;
        window.show();
        if (c.changed)
            window.designer()->document().moveBy({2}, QPointF(3, -1));
        MessageBoxAnswerer answers({c.answer});
        EXPECT_EQ(window.close(), c.closes);
        EXPECT_EQ(answers.texts().size(), c.questions);
        // After No the window closes but the document still reports a change; only Yes clears it,
        // by saving.
        EXPECT_EQ(window.designer()->document().isModified(), c.changed && c.answer != QMessageBox::Yes);
        EXPECT_EQ(QFileInfo::exists(modelo), c.written);
    }
    // The window after the loop loads arquivoPadrao, written by the Yes row, with NOME moved to
    // 81.785.
    TFormPrincipal again;
    again.FormShow();
    EXPECT_EQ(again.designer()->document().fileName(), ModeloCracha::arquivoPadrao());
    EXPECT_NEAR(again.designer()->document().elements().at(2).rect.left(), 78.785 + 3, 1e-9);
}

} // namespace

// Runs every CardPrinterAmbos test once per entry of BothBackends::all, named by
// BothBackends::name, so each runs on the file and on a server.
INSTANTIATE_TEST_SUITE_P(Ambos, CardPrinterAmbos, BothBackends::all, BothBackends::name);
