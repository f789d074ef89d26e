// The tithe window driven through its controls over a real church database.
#include "CaixaFixture.h"
#include "ChurchOnBothBackends.h"
#include "Impressos.h"
#include "U_Dizimistas.h"
#include "U_DizimosIndividuais.h"

#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"
#include "WindowTest.h"

#include "DBGrid.h"
#include "DBLookupComboBox.h"

#include <DocumentLauncher.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the launcher of exported files: each path it is asked to open is only appended to
// arquivos, so the test can count the spreadsheets and check that they exist without any program
// being started.
struct Abertos : office::DocumentLauncher
{
    QStringList arquivos;
    void open(const QString &path) override { arquivos << path; }
};

class DizimosIndividuais : public WindowTest<TForm_DizimosIndividuais, CaixaFixture>
{
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        // When the fixture's own setup fails fatally, the members are not inserted and the window
        // is not opened; gtest then skips the test body.
        if (HasFatalFailure())
            return;
        // Two active members of congregation 1; the quotes inside member 12's name check that the
        // name comes back whole in the lookup and in the credit's description.
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES "
                            "(12, 'JOSÉ \"ZÉ\" SILVA', 1, 1), (13, 'ANA LIMA', 1, 1)"));
        // Opened only after the inserts, so both members already exist when the window starts.
        open();
    }

    // Fills one tithe and clicks the confirm button. The first box shown (the question) is
    // answered Yes and the next one Ok, and the texts of all boxes shown are returned: a success
    // gives only the question, a refusal gives the question and then its reason.
    QStringList confirma(const QString &data, const QString &valor, bool inclui)
    {
        control<QLineEdit>("mskData")->setText(data);
        control<QLineEdit>("txtValor")->setText(valor);
        control<QCheckBox>("CheckBox_IncluiEntradaSaida")->setChecked(inclui);
        MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
        control<QPushButton>("BitBtn1")->click();
        return answers.texts();
    }
};

// On the file and on a server.
using DizimosIndividuaisAmbos = ChurchOnBothBackends<DizimosIndividuais>;

} // namespace

TEST_P(DizimosIndividuaisAmbos, RecordsTithesWithAndWithoutTheCreditAndDeletesOnADoubleClick)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lançamento de Dizimo Individual"));
    auto *codigo = control<QLineEdit>("Edit_ID");
    codigo->setFocus();
    // Typing the code key by key, as a user would, is what makes the name lookup show member 12.
    typeText(codigo, QStringLiteral("12"));
    EXPECT_EQ(control<DBLookupComboBox>("DBLookupComboBoxNome")->currentText(),
              QStringLiteral("JOSÉ \"ZÉ\" SILVA"));
    EXPECT_EQ(control<QLineEdit>("mskData")->text(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Chosen once: the payment form stays set for both tithes below, as the stored rows show.
    control<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("CARTÃO CRÉDITO"));

    // The first tithe asks for a credit in the cash book; the second does not.
    EXPECT_EQ(confirma(QStringLiteral("10/03/2026"), QStringLiteral("150,50"), true),
              QStringList{"Confirma a Inclusão do Dízimo ?"});
    EXPECT_EQ(confirma(QStringLiteral("11/03/2026"), QStringLiteral("20,00"), false),
              QStringList{"Confirma a Inclusão do Dízimo ?"});
    // VALOR is kept in ten-thousandths of a real: 150,50 is stored as 1505000 and 20,00 as 200000.
    EXPECT_EQ(storedRows("SELECT DATA || ' ' || FORMA || ' ' || VALOR FROM TBL_DIZIMOS ORDER BY ID"),
              (QStringList{"2026-03-10 CARTÃO CRÉDITO 1505000", "2026-03-11 CARTÃO CRÉDITO 200000"}));
    // Only the first tithe wrote a credit, carrying its amount and the member's name in the
    // description.
    EXPECT_EQ(stored("SELECT DESCRICAO || '|' || CREDITO FROM TBL_ENTRADA_SAIDA").toString(),
              QStringLiteral("Dízimo de: JOSÉ \"ZÉ\" SILVA|1505000"));
    // After each save the amount is emptied for the next tithe.
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), QString());
    auto *grid = control<DBGrid>("DBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(control<QPushButton>("bt_extrato")->isVisible());

    // A refused amount: the insert message and its reason; nothing written.
    const QStringList recusa = confirma(QStringLiteral("12/03/2026"), QStringLiteral("0,00"), true);
    // Two boxes: the question, answered Yes, then the reason 0,00 was refused.
    ASSERT_EQ(recusa.size(), 2);
    EXPECT_TRUE(recusa.at(1).startsWith(QStringLiteral(
        "Erro na gravação dos Dados - Verifique se o Membro indicado não consta campos vazios.")));
    EXPECT_TRUE(recusa.at(1).contains(QStringLiteral("maior que zero")));
    // Still two tithes: the refused one was never written.
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_DIZIMOS").toInt(), 2);

    // Deleting the credited tithe takes its credit along.
    {
        MessageBoxAnswerer answers({QMessageBox::Yes});
        // Row 0 is the tithe of 10/03/2026, the one with the credit; the single click selects that
        // row before the double click asks to delete it.
        const QRect celula = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_EQ(answers.texts(), QStringList{"Confirma a Exclusão do Dízimo de 10/03/2026 ??? "});
    }
    // Answered Yes, the tithe goes, and so does its credit, which was the only row in
    // TBL_ENTRADA_SAIDA.
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_DIZIMOS").toInt(), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(DizimosIndividuais, ATitheDeletedMeanwhileIsSaidSo)
{
    // Both tithes exist before member 12 is chosen, so the list read when the code field is left
    // shows them.
    dizimo(12, "10/03/2026", "PIX", "30,00");
    dizimo(12, "11/03/2026", "PIX", "40,00");
    auto *codigo = control<QLineEdit>("Edit_ID");
    codigo->setFocus();
    typeText(codigo, QStringLiteral("12"));
    auto *grid = control<DBGrid>("DBGrid1");
    grid->setFocus(); // leaving the code lists the member's tithes
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // Another user deletes the first tithe while this list still shows it.
    exec(QStringLiteral("DELETE FROM TBL_DIZIMOS WHERE DATA = '2026-03-10'"));
    // Yes answers the delete question and Ok the message that the row was already gone.
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
    const QRect celula = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(answers.texts(),
              (QStringList{"Confirma a Exclusão do Dízimo de 10/03/2026 ??? ",
                           "O dízimo não foi excluído: ele já havia sido excluído por outro usuário."}));
    // After the message the grid drops the stale row, and the table still holds the second tithe.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_DIZIMOS").toInt(), 1);
}

TEST_F(DizimosIndividuais, EscapeKeepsTheWindowAndTheTitheBeingTyped)
{
    auto *valor = control<QLineEdit>("txtValor");
    valor->setFocus();
    typeText(valor, QStringLiteral("150,50"));
    QTest::keyClick(valor, Qt::Key_Escape);
    // The amount is typed key by key so that Esc reaches the field exactly as it would from a
    // user.
    EXPECT_TRUE(window->isVisible()) << "Esc would close the window and drop the tithe being typed";
    EXPECT_EQ(valor->text(), QStringLiteral("150,50"));
}

TEST_F(DizimosIndividuais, StatementAndSpreadsheetOfTheChosenCongregation)
{
    // A January tithe of ANA LIMA, inside the period starting on 01/01/2026, gives the statement a
    // row to print.
    dizimo(13, "05/01/2026", "PIX", "30,00");
    // The report window chooses the congregation the spreadsheet covers.
    {
        // The report window is a child of the tithe window and is destroyed when this block ends.
        TForm_Dizimistas relatorios(window.get());
        auto *igrejas =
            relatorios.findChild<DBLookupComboBox *>(QStringLiteral("DBLookupComboBoxMinisterio"));
        igrejas->setCurrentIndex(igrejas->findText(QStringLiteral("MATRIZ")));
        relatorios.findChild<QDateEdit *>(QStringLiteral("dtDataInicial"))->setDate(QDate(2026, 1, 1));
        // documentoMostrado runs the click and gives back the document its preview showed.
        const report::ReportDocument doc = documentoMostrado([&] {
            relatorios.findChild<QPushButton *>(QStringLiteral("btnDizimistaPorIgrejaPeriodo"))->click();
        });
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_TRUE(textoDoPdf(doc, QDir(home.path())).contains(QStringLiteral("ANA LIMA")));
    }
    Abertos abertos;
    // From here on exported spreadsheets are recorded in abertos instead of being opened.
    office::DocumentLauncher::Replacement usa(abertos);
    // Exported twice in the same minute: two spreadsheets, the first kept.
    for (int vez = 0; vez < 2; ++vez) {
        // Records every box the export shows; none at all means it raised no error.
        MessageBoxAnswerer nenhumErro;
        control<QPushButton>("btExcel")->click();
        EXPECT_EQ(nenhumErro.texts(), QStringList());
    }
    ASSERT_EQ(abertos.arquivos.size(), 2);
    // Two exports in the same minute still get different paths, so the second does not overwrite
    // the first.
    EXPECT_NE(abertos.arquivos[0], abertos.arquivos[1]);
    for (const QString &arquivo : abertos.arquivos) {
        EXPECT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
        EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".xlsx")));
    }
}

// Runs the parameterised suite once for each backend in BothBackends::all, each instance named by
// BothBackends::name.
INSTANTIATE_TEST_SUITE_P(Ambos, DizimosIndividuaisAmbos, BothBackends::all, BothBackends::name);
