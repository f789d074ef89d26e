// The badge queue: its statements over a real church database, and the
// window driven through its controls.
#include "U_EmissaoCracha.h"

#include "ChurchOnBothBackends.h"
#include "InstalledChurch.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DBGrid.h"
#include "ZebraDelegate.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

using EmissaoCracha = InstalledChurch;

// A member with a form of address and a congregation, or without (NULL).
qint64 addMember(const QString &nome, bool comTratamentoECongregacao = true)
{
    // Uses named parameters. With the second argument false, the member gets NULL as form of
    // address and congregation; otherwise it gets ID 1 for both.
    Dataset insert(&DM->ADOConexao);
    insert.setSql(
        QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, TRATAMENTO, MINISTERIO) VALUES (:NOME, :T, :M)"));
    insert.setParam(QStringLiteral("NOME"), nome);
    insert.setParam(QStringLiteral("T"), comTratamentoECongregacao ? QVariant(1) : QVariant());
    insert.setParam(QStringLiteral("M"), comTratamentoECongregacao ? QVariant(1) : QVariant());
    insert.execSQL();
    Dataset last(&DM->ADOConexao);
    // The largest ID is taken as the new member's, which holds only while nothing else inserts
    // between the two statements.
    last.setSql(QStringLiteral("SELECT MAX(ID) AS ID FROM TBL_MEMBROS"));
    last.open();
    return last.asInteger(QStringLiteral("ID"));
}

// Reads one field from every row of an open Dataset, in row order.
QStringList column(const Dataset &dataset, const QString &field)
{
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values.append(dataset.valueAt(row, field).toString());
    return values;
}

// Every queue test starts with form of address ID 1 named PASTOR, so members added with the
// default get PASTOR on their badge.
class EmissaoCrachaQueue : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        exec(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'PASTOR')"));
    }

    // Searches for `nome` from its start and queues the first match.
    void queueByName(const QString &nome)
    {
        // With false, localiza searches from the start of the name, and enfileira queues the row
        // that search is on.
        FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, nome, false);
        // ASSERT_TRUE in a helper returns only from the helper, so the calling test keeps running
        // after a failed queueing.
        ASSERT_TRUE(FilaDeCrachas::enfileira(*DM->ADOQueryInsereCracha, *DM->ADOQueryLocaliza))
            << nome.toStdString();
    }
};

TEST_F(EmissaoCrachaQueue, QueuesAnyNameAndListsEveryQueuedMemberInOrder)
{
    addMember(QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""));
    addMember(QStringLiteral("SEM TRATAMENTO NEM CONGREGAÇÃO"), false);
    addMember(QStringLiteral("ANA"));
    // Search text with an apostrophe, and a name that holds quotes, must still find and queue
    // their members.
    for (const char *nome : {"SEM TRATAMENTO", "JOSÉ D'", "ANA"})
        queueByName(QString::fromUtf8(nome));
    FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
    EXPECT_EQ(column(*DM->ADOQueryCrachas, QStringLiteral("NOME")),
              (QStringList{QStringLiteral("SEM TRATAMENTO NEM CONGREGAÇÃO"),
                           QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""), QStringLiteral("ANA")}));
    // The member without a form of address gets an empty value on its badge row; the other two get
    // PASTOR through ID 1.
    EXPECT_EQ(column(*DM->ADOQueryCrachas, QStringLiteral("TBL_CRACHAS.TRATAMENTO")),
              (QStringList{QString(), QStringLiteral("PASTOR"), QStringLiteral("PASTOR")}));
    // One queue row per queueing, so three in all.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 3);
}

// The list shows the queue in the order members were queued, the order the
// card printer prints (it reads the same statement): the queue below is in
// neither the members' numbers nor their names, nor either reversed.
using EmissaoCrachaQueueAmbos = ChurchOnBothBackends<EmissaoCrachaQueue>;

// DAVI is queued twice. The list must show both rows in queue order, which here matches neither ID
// nor name order.
TEST_P(EmissaoCrachaQueueAmbos, TheListKeepsTheOrderMembersWereQueuedIn)
{
    for (const char *nome : {"DAVI", "BIA", "ANA", "CAIO"})
        addMember(QLatin1String(nome));
    const QStringList fila{QStringLiteral("ANA"), QStringLiteral("DAVI"), QStringLiteral("CAIO"),
                           QStringLiteral("BIA"), QStringLiteral("DAVI")};
    for (const QString &nome : fila)
        queueByName(nome);
    FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
    EXPECT_EQ(column(*DM->ADOQueryCrachas, QStringLiteral("NOME")), fila);
}

// Runs the order test once for each backend in BothBackends::all.
INSTANTIATE_TEST_SUITE_P(Ambos, EmissaoCrachaQueueAmbos, BothBackends::all, BothBackends::name);

TEST_F(EmissaoCrachaQueue, ASeventyCharacterNameIsQueuedWhole)
{
    const QString nome = QStringLiteral("A").repeated(60) + QStringLiteral("ÇÃOÉÍ BCDE");
    // 60 letters plus the 10 characters of "ÇÃOÉÍ BCDE"; each accented letter counts as one
    // QString character.
    ASSERT_EQ(nome.size(), 70);
    addMember(nome);
    queueByName(QStringLiteral("AAAA"));
    // The stored badge name must equal all 70 characters, accents included.
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME FROM TBL_CRACHAS")).toString(), nome);
}

TEST_F(EmissaoCrachaQueue, SearchBeginsWithWhileTypingAndContainsOnTheButton)
{
    for (const char *nome : {"MARIA", "ANAMARIA", "MARCOS", "JOSE", "100% FIEL", "A_B", "JOSÉ ÁVILA"})
        addMember(QString::fromUtf8(nome));
    // "%" and "_" match only themselves. Lower-case and unaccented text finds accented names, but
    // the starts-with search for "ÁVILA" finds nothing because no name begins with it.
    const struct
    {
        const char *texto;
        bool contem;
        QStringList esperados;
    } cases[] = {
        {"MAR", false, {"MARIA", "MARCOS"}},
        {"MAR", true, {"MARIA", "ANAMARIA", "MARCOS"}},
        {"", false, {"MARIA", "ANAMARIA", "MARCOS", "JOSE", "100% FIEL", "A_B", "JOSÉ ÁVILA"}},
        {"%", true, {"100% FIEL"}}, // what the user types is never a wildcard
        {"_", true, {"A_B"}},
        {"XYZ", true, {}},
        // Case and accents do not count, as in the member register.
        {"jose", false, {"JOSE", "JOSÉ ÁVILA"}},
        {"JOSÉ", false, {"JOSE", "JOSÉ ÁVILA"}},
        {"avila", true, {"JOSÉ ÁVILA"}},
        {"ÁVILA", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.texto) + (c.contem ? " contains" : " begins"));
        FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, QString::fromUtf8(c.texto), c.contem);
        QStringList nomes = column(*DM->ADOQueryLocaliza, QStringLiteral("NOME"));
        nomes.removeAll(QStringLiteral("ADMIN")); // members only; no other rows are expected
        EXPECT_EQ(nomes, c.esperados);
    }
}

TEST_F(EmissaoCrachaQueue, RemovingOneRemovesEveryRowOfThatMember)
{
    const qint64 ana = addMember(QStringLiteral("ANA"));
    addMember(QStringLiteral("BIA"));
    queueByName(QStringLiteral("ANA"));
    queueByName(QStringLiteral("ANA"));
    queueByName(QStringLiteral("BIA"));
    // exclui takes the member's ID, so both rows queued for that member go and the other member's
    // row stays.
    FilaDeCrachas::exclui(*DM->ADOQuery_ExcluiCracha, ana);
    FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
    EXPECT_EQ(column(*DM->ADOQueryCrachas, QStringLiteral("NOME")), QStringList{QStringLiteral("BIA")});
    // limpa empties the whole queue.
    FilaDeCrachas::limpa(DM->ADOConexao);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 0);
}

TEST_F(EmissaoCrachaQueue, NothingIsQueuedFromAClosedOrEmptyList)
{
    // A closed search and a search without matches both make enfileira return false and leave the
    // queue empty.
    DM->ADOQueryLocaliza->close();
    EXPECT_FALSE(FilaDeCrachas::enfileira(*DM->ADOQueryInsereCracha, *DM->ADOQueryLocaliza));
    FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, QStringLiteral("NINGUÉM"), true);
    EXPECT_FALSE(FilaDeCrachas::enfileira(*DM->ADOQueryInsereCracha, *DM->ADOQueryLocaliza));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 0);
}

TEST_F(EmissaoCrachaQueue, CardPrinterIsStartedFromTheProgramsFolderOrTheFailureIsTold)
{
    addMember(QStringLiteral("MARIA"));
    queueByName(QStringLiteral("MARIA"));
    QString erro;
    // Looks for a program named Vozodezivedu in the given folder; the failure message quotes the
    // full path it looked for.
    EXPECT_FALSE(FilaDeCrachas::iniciaImpressora(&erro, home.filePath(QStringLiteral("vazia"))));
    EXPECT_EQ(erro,
              QStringLiteral("O programa de impressão de crachás não foi encontrado em \"%1\".")
                  .arg(home.filePath(QStringLiteral("vazia/Vozodezivedu"))));

    // A stand-in program that leaves a mark where it was started.
    const QString pasta = home.filePath(QStringLiteral("programas"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    QFile programa(pasta + QStringLiteral("/Vozodezivedu"));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    // The script writes its working folder into a file named iniciado in the folder it runs in.
    // The file appearing in pasta shows the program was started with pasta as its working
    // directory.
    programa.write("#!/bin/sh\npwd > iniciado\n");
    programa.close();
    programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    erro.clear();
    EXPECT_TRUE(FilaDeCrachas::iniciaImpressora(&erro, pasta)) << erro.toStdString();
    const QString marca = pasta + QStringLiteral("/iniciado");
    // Checks up to 100 times, 50 ms apart, about 5 seconds in all, since the program runs on its
    // own.
    for (int i = 0; i < 100 && !QFile::exists(marca); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(marca));
    // Starting the card printer leaves the queue as it was: only the user empties it.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 1);

    // Present but not runnable: told, not silently ignored.
    programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // With the execute permission removed, the program is present but cannot run, and
    // iniciaImpressora must return false.
    EXPECT_FALSE(FilaDeCrachas::iniciaImpressora(&erro, pasta));
}

// ---- the window ---------------------------------------------------------------

class EmissaoCrachaWindow : public EmissaoCrachaQueue
{
protected:
    // Adds three members that begin with or contain MAR. The window is shown so mouse clicks reach
    // its grids, and its controls are looked up by object name.
    void SetUp() override
    {
        EmissaoCrachaQueue::SetUp();
        for (const char *nome : {"MARIA", "ANAMARIA", "MARCOS"})
            addMember(QString::fromLatin1(nome));
        window = std::make_unique<TForm_EmissaoCracha>();
        window->show();
        localiza = window->findChild<QLineEdit *>(QStringLiteral("Localiza"));
        busca = window->findChild<DBGrid *>(QStringLiteral("DBGrid1"));
        fila = window->findChild<DBGrid *>(QStringLiteral("DBGrid2"));
    }
    void TearDown() override
    {
        window.reset();
        EmissaoCrachaQueue::TearDown();
    }

    // Double-clicks the centre of the row's column 1, the name column.
    void doubleClickRow(DBGrid *grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Column 1 holds the member name in both grids.
    QStringList rowsOf(DBGrid *grid, int col = 1)
    {
        QStringList rows;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            rows.append(grid->model()->index(r, col).data().toString());
        return rows;
    }
    void click(const char *button)
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    std::unique_ptr<TForm_EmissaoCracha> window;
    QLineEdit *localiza = nullptr;
    DBGrid *busca = nullptr;
    DBGrid *fila = nullptr;
};

TEST_F(EmissaoCrachaWindow, GridsAreReadOnlyAndStripedBlueAndGrey)
{
    typeText(localiza, QStringLiteral("mar")); // turned to upper case as typed
    EXPECT_EQ(localiza->text(), QStringLiteral("MAR"));
    doubleClickRow(busca, 0);
    ASSERT_EQ(fila->model()->rowCount(), 1);
    for (DBGrid *grid : {busca, fila}) {
        EXPECT_TRUE(grid->isReadOnly());
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    }
    // The search grid uses the shared light blue stripe and the queue grid uses a grey one.
    EXPECT_EQ(busca->stripeColor(), ZebraDelegate::lightBlue());
    EXPECT_EQ(fila->stripeColor(), QColor(0xB0, 0xB0, 0xB0));
}

TEST_F(EmissaoCrachaWindow, TypingListsBeginningsAndTheButtonListsAnyPart)
{
    typeText(localiza, QStringLiteral("MAR"));
    // Typing lists names that begin with the text, and button BitBtn1 lists names that contain it
    // anywhere, which adds ANAMARIA.
    EXPECT_EQ(rowsOf(busca), (QStringList{QStringLiteral("MARIA"), QStringLiteral("MARCOS")}));
    click("BitBtn1");
    EXPECT_EQ(rowsOf(busca),
              (QStringList{QStringLiteral("MARIA"), QStringLiteral("ANAMARIA"), QStringLiteral("MARCOS")}));

    localiza->clear();
    // With empty text the button shows an information message instead of searching.
    MessageBoxAnswerer answers;
    click("BitBtn1");
    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Entre com NOME ")});
    EXPECT_EQ(answers.icons().first(), QMessageBox::Information);
}

TEST_F(EmissaoCrachaWindow, DoubleClicksQueueAndRemoveAfterConfirmation)
{
    typeText(localiza, QStringLiteral("MAR"));
    doubleClickRow(busca, 1); // MARCOS
    doubleClickRow(busca, 0); // MARIA
    EXPECT_EQ(rowsOf(fila), (QStringList{QStringLiteral("MARCOS"), QStringLiteral("MARIA")}));
    // A double-click below the last row queues nothing.
    QTest::mouseDClick(busca->viewport(), Qt::LeftButton, {}, QPoint(10, busca->viewport()->height() - 3));
    EXPECT_EQ(fila->model()->rowCount(), 2);

    {
        // The confirmation names the member and has Yes as its default; answering No leaves the
        // queue as it was.
        MessageBoxAnswerer no({QMessageBox::No});
        doubleClickRow(fila, 0);
        ASSERT_EQ(no.texts(), QStringList{QStringLiteral("Confirma a Exclusão do Crachá de MARCOS ??? ")});
        EXPECT_EQ(no.defaults().first(), QMessageBox::Yes);
    }
    EXPECT_EQ(rowsOf(fila), (QStringList{QStringLiteral("MARCOS"), QStringLiteral("MARIA")}));
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        doubleClickRow(fila, 0);
    }
    EXPECT_EQ(rowsOf(fila), QStringList{QStringLiteral("MARIA")});
}

TEST_F(EmissaoCrachaWindow, EmptyingAsksAndAlwaysClearsTheSearch)
{
    typeText(localiza, QStringLiteral("MAR"));
    doubleClickRow(busca, 0);
    doubleClickRow(busca, 1);
    {
        MessageBoxAnswerer no({QMessageBox::No});
        // Button BitBtn3 asks before emptying the queue.
        click("BitBtn3");
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral("Confirma a Exclusão dos Crachás ?")});
    }
    EXPECT_EQ(fila->model()->rowCount(), 2);
    // Whatever the answer, the search text is cleared and every member is listed again.
    EXPECT_TRUE(localiza->text().isEmpty());
    EXPECT_EQ(busca->model()->rowCount(), 3); // every member
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click("BitBtn3");
    }
    EXPECT_EQ(fila->model()->rowCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 0);
}

TEST_F(EmissaoCrachaWindow, AMissingCardPrinterIsReported)
{
    // Points the window at a folder without the card printer program, so button BitBtn2 shows
    // exactly one warning.
    window->setPastaDosProgramas(home.filePath(QStringLiteral("sem-programa")));
    MessageBoxAnswerer answers;
    click("BitBtn2");
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().first().startsWith(
        QStringLiteral("O programa de impressão de crachás não foi encontrado")));
    EXPECT_EQ(answers.icons().first(), QMessageBox::Warning);
}

} // namespace
