// The cash-book window driven through its controls over a real church
// database: saving, loading, changing and deleting an entry, the search with
// its balance, and the report buttons' messages and previews.
#include "CaixaFixture.h"
#include "ChurchOnBothBackends.h"
#include "Comandos.h"
#include "Impressos.h"
#include "LivroCaixa.h"
#include "U_EntradaSaida.h"

#include "CupsServer.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"
#include "PrinterAnswer.h"
#include "WindowTest.h"

#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "MoneyEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <limits>

namespace {

// Opens the cash-book window over the fixture's database; the helpers below work its controls by
// object name, the way a user would, and gather the message boxes each action raises.
class CadEntradaSaida : public WindowTest<TForm_CadEntradaSaida, CaixaFixture>
{
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        // When the fixture's own setup fails fatally, the window is not opened and gtest skips the
        // test body.
        if (HasFatalFailure())
            return;
        open();
    }

    // Picks the row shown as `text` in a combo box, as a user would.
    void escolhe(const char *combo, const QString &text)
    {
        auto *box = control<QComboBox>(combo);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << combo << ": " << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice;
        // emitting it here runs whatever the window does when a user picks the row. The ASSERT
        // above ends only this helper, not the test, when the text is missing.
        emit box->activated(index);
    }

    QStringList itens(const char *combo)
    {
        QStringList texts;
        auto *box = control<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    void digita(const char *edit, const QString &text)
    {
        auto *line = control<QLineEdit>(edit);
        line->setFocus();
        // Selecting first makes the typed text replace what the field held, such as the 0,00 left
        // in txtValor after a save.
        line->selectAll();
        typeText(line, text);
    }

    // Clicks the button and answers every box with `answers`; gives the
    // boxes' texts.
    QStringList clica(const char *button, QList<QMessageBox::StandardButton> answers = {QMessageBox::Ok})
    {
        // The answerer lives across the click, so every modal box the click opens is answered in
        // turn, with Ok by default.
        MessageBoxAnswerer answerer(std::move(answers));
        control<QPushButton>(button)->click();
        return answerer.texts();
    }

    // Clicks a print button and gives the document its preview showed
    // (empty when none was shown) with the boxes shown before.
    std::pair<report::ReportDocument, QStringList> imprime(const char *button)
    {
        QStringList boxes;
        // The boxes are collected inside the click, so the ones shown before the preview are
        // returned together with the previewed document.
        const report::ReportDocument shown = documentoMostrado([&] { boxes = clica(button); });
        return {shown, boxes};
    }

    void fillEntry(const QString &data, const QString &descricao, const QString &tipo,
                   const QString &categoria, const QString &igreja, const QString &valor)
    {
        control<QLineEdit>("mskData")->setText(data);
        digita("txtDescricao", descricao);
        // The type is set before the category because the category list follows the type: choosing
        // a category first could leave it hidden by the type change.
        control<QComboBox>("cboTipo")->setCurrentText(tipo);
        escolhe("DBLookupComboBox_Categoria", categoria);
        escolhe("DBLookupComboBox_Igrejas", igreja);
        digita("txtValor", valor);
    }

    void busca(const QString &inicio, const QString &fim, const QString &igreja)
    {
        // The search fields live on TabSheet2, so that page is shown before they are filled.
        control<QTabWidget>("PageControl1")->setCurrentWidget(control<QWidget>("TabSheet2"));
        control<QLineEdit>("mskDataInicialConsultas")->setText(inicio);
        control<QLineEdit>("mskDataFinalConsultas")->setText(fim);
        escolhe("DBLookupComboBox_Igrejas2", igreja);
    }
};

// On the file and on a server.
using CadEntradaSaidaAmbos = ChurchOnBothBackends<CadEntradaSaida>;

} // namespace

TEST_F(CadEntradaSaida, OpensOnTheEntryPageWithTodayAndTheMonthAsPeriod)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Cadastro de Entrada e Saída"));
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget(), control<QWidget>("TabSheet1"));
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(control<QLineEdit>("mskData")->text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(control<QLineEdit>("mskDataInicialGeral")->text(),
              QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(control<QLineEdit>("mskDataFinalCategorias")->text(),
              QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy")));
    // A lone dot marks a balance not yet searched; after a search the label reads "Saldo R$ …".
    EXPECT_EQ(control<QLabel>("lblSaldo")->text(), QStringLiteral("."));
    EXPECT_FALSE(control<QComboBox>("cboTipo")->isEditable());
}

TEST_F(CadEntradaSaida, CategoryListFollowsTheType)
{
    // With the type left at its default of DEBITO, only the debit categories are offered.
    EXPECT_EQ(itens("DBLookupComboBox_Categoria"), (QStringList{"ALUGUEL", "ENERGIA"}));
    control<QComboBox>("cboTipo")->setCurrentText(QStringLiteral("CREDITO"));
    EXPECT_EQ(itens("DBLookupComboBox_Categoria"), (QStringList{"DÍZIMOS", "OFERTAS"}));
    // The category lookup on the report page follows the same type.
    EXPECT_EQ(itens("DBLookupCategorias"), (QStringList{"DÍZIMOS", "OFERTAS"}));
}

TEST_F(CadEntradaSaida, SavesAnEntryAndClearsTheFormOrRefusesWithoutWriting)
{
    // The quotes and apostrophe in the description must be stored exactly as typed; 150,5 becomes
    // 150,50.
    fillEntry("05/03/2026", "OFERTA \"MISSOES\" D'AGUA", "CREDITO", "OFERTAS", "CONGREGAÇÃO NORTE", "150,5");
    EXPECT_EQ(clica("btnGravar"), QStringList{"Registro gravado com Sucesso !!!"});
    // Category 30 is OFERTAS and congregation 2 CONGREGAÇÃO NORTE; a credit stores 0 as DEBITO and
    // 150,50 as 1505000 ten-thousandths.
    EXPECT_EQ(
        stored(
            "SELECT DATA || '|' || DESCRICAO || '|' || TIPO || '|' || IDCATEGORIA || '|' || IDIGREJA || '|' "
            "|| DEBITO || '|' || CREDITO FROM TBL_ENTRADA_SAIDA")
            .toString(),
        QStringLiteral("2026-03-05|OFERTA \"MISSOES\" D'AGUA|CREDITO|30|2|0|1505000"));
    EXPECT_EQ(control<QLineEdit>("txtDescricao")->text(), QString());
    // After a successful save the description is emptied and the amount goes back to 0,00.
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), QStringLiteral("0,00"));

    // A third decimal cannot even be typed; an amount pasted with one is
    // refused before anything is written, like a missing congregation.
    control<QLineEdit>("txtValor")->setText(QStringLiteral("12,345"));
    digita("txtDescricao", QStringLiteral("X"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"Informe o valor com no máximo duas casas decimais."});
    control<QLineEdit>("txtValor")->setText(QStringLiteral("10,00"));
    // Index -1 leaves no congregation chosen.
    control<QComboBox>("DBLookupComboBox_Igrejas")->setCurrentIndex(-1);
    EXPECT_EQ(clica("btnGravar"), QStringList{"Escolha uma Igreja para o lançamento !!!"});
    // Still only the first entry: neither refusal wrote anything.
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 1);
}

TEST_F(CadEntradaSaida, AnEntryIsNeverStoredUnderACategoryOfTheOtherType)
{
    // The list was read before another user made ENERGIA a credit category:
    // it still offers ENERGIA among the debits.
    exec(QStringLiteral("UPDATE TBL_CATEGORIAS SET TIPO = 'CREDITO' WHERE ID = 31"));
    fillEntry("05/03/2026", "CONTA DE LUZ", "DEBITO", "ENERGIA", "MATRIZ", "80,00");
    // The save checks the category's type as stored now, not as the list read it, and refuses.
    EXPECT_EQ(clica("btnGravar"),
              QStringList{
                  "A categoria ENERGIA é de CREDITO: escolha uma categoria de DEBITO para este lançamento."});
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 0);
    // The refused entry stays on the form so it can be corrected.
    EXPECT_EQ(control<QLineEdit>("txtDescricao")->text(), QStringLiteral("CONTA DE LUZ"));

    // A type change hides a category of the other type: it must be picked again.
    control<QComboBox>("cboTipo")->setCurrentText(QStringLiteral("CREDITO"));
    escolhe("DBLookupComboBox_Categoria", QStringLiteral("OFERTAS"));
    // Going back to DEBITO hides OFERTAS, so no category is chosen any more.
    control<QComboBox>("cboTipo")->setCurrentText(QStringLiteral("DEBITO"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"Escolha uma Categoria para o lançamento !!!"});
    escolhe("DBLookupComboBox_Categoria", QStringLiteral("ALUGUEL"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"Registro gravado com Sucesso !!!"});
    // ALUGUEL is category 32, and 80,00 is stored as 800000.
    EXPECT_EQ(stored("SELECT TIPO || '|' || IDCATEGORIA || '|' || DEBITO FROM TBL_ENTRADA_SAIDA").toString(),
              QStringLiteral("DEBITO|32|800000"));
}

TEST_P(CadEntradaSaidaAmbos, SearchShowsThePeriodWithItsBalanceAndAChangeMovesTheAmount)
{
    lanca("2026-03-01", "OFERTA", kOfertas, kMatriz, {}, reais("100,00"));
    const qint64 luz = lanca("2026-03-31", "LUZ", kEnergia, kMatriz, reais("250,00"), {});
    // A credit of another congregation, which the search below for MATRIZ leaves out.
    lanca("2026-03-10", "OUTRA IGREJA", kOfertas, kNorte, {}, reais("900,00"));

    busca("01/03/2026", "31/03/2026", "MATRIZ");
    EXPECT_TRUE(clica("btnBuscar").isEmpty());
    auto *saldo = control<QLabel>("lblSaldo");
    // For MATRIZ in March: 100,00 of credit less 250,00 of debit gives -150,00, shown on red.
    EXPECT_EQ(saldo->text(), QStringLiteral("Saldo R$ -150,00"));
    EXPECT_EQ(saldo->palette().color(QPalette::Window), QColor(Qt::red));
    auto *grid = control<DBGrid>("gridEntradaSaida");
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // Loading the debit and changing it into a credit of OFERTAS.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 2)).center());
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget(), control<QWidget>("TabSheet1"));
    EXPECT_EQ(control<QLineEdit>("txtID")->text(), QString::number(luz));
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), QStringLiteral("250,00"));
    EXPECT_EQ(control<QComboBox>("DBLookupComboBox_Categoria")->currentText(), QStringLiteral("ENERGIA"));
    control<QComboBox>("cboTipo")->setCurrentText(QStringLiteral("CREDITO"));
    escolhe("DBLookupComboBox_Categoria", QStringLiteral("OFERTAS"));
    // Answered No, only the question is shown and the stored type stays DEBITO.
    EXPECT_TRUE(clica("btnEditar", {QMessageBox::No}).size() == 1); // the question only
    EXPECT_EQ(stored(QStringLiteral("SELECT TIPO FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(luz)).toString(),
              "DEBITO");
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Confirma a edição do registro ?", "Registro alterado com Sucesso !!!"}));
    // Changed into a credit, the amount moves from DEBITO to CREDITO (2500000, that is 250,00) and
    // the category becomes OFERTAS (30).
    EXPECT_EQ(stored(QStringLiteral("SELECT TIPO || '|' || DEBITO || '|' || CREDITO || '|' || IDCATEGORIA "
                                    "FROM TBL_ENTRADA_SAIDA WHERE ID = %1")
                         .arg(luz))
                  .toString(),
              QStringLiteral("CREDITO|0|2500000|30"));

    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    // Both entries are now credits: 100,00 + 250,00 = 350,00, shown on blue.
    EXPECT_EQ(saldo->text(), QStringLiteral("Saldo R$ 350,00"));
    EXPECT_EQ(saldo->palette().color(QPalette::Window), QColor(Qt::blue));

    // A period without entries: the message, and a balance of zero on blue.
    busca("01/01/2020", "31/01/2020", "MATRIZ");
    EXPECT_EQ(clica("btnBuscar"), QStringList{"Não foi encontrado registros nesse período !!!"});
    // A balance of zero is shown on blue, as a positive one is.
    EXPECT_EQ(saldo->text(), QStringLiteral("Saldo R$ 0,00"));
    EXPECT_EQ(saldo->palette().color(QPalette::Window), QColor(Qt::blue));

    // Leaving for a report page closes the list and resets the balance.
    control<QTabWidget>("PageControl1")->setCurrentWidget(control<QWidget>("TabSheet5"));
    EXPECT_EQ(saldo->text(), QStringLiteral("."));
    // Showing TabSheet5 empties the list and puts the dot back in the balance.
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(CadEntradaSaida, ChangeOrDeleteOfAnEntryDeletedMeanwhileSaysSo)
{
    const qint64 id = lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("80,00"), {});
    lanca("2026-03-06", "ALUGUEL", kAluguel, kMatriz, reais("500,00"), {});
    // With no entry loaded from the search, both buttons only ask for one to be chosen.
    EXPECT_EQ(clica("btnEditar"), QStringList{"Localize e escolha um registro para edição !!!"});
    EXPECT_EQ(clica("btnExcluir"), QStringList{"Localize e escolha um registro para exclusão !!!"});

    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    auto *grid = control<DBGrid>("gridEntradaSaida");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_EQ(control<QLineEdit>("txtID")->text(), QString::number(id));

    // Deleted behind the window while txtID still holds it.
    exec(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(id));
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Confirma a edição do registro ?",
                           "O lançamento não foi alterado: ele foi excluído por outro usuário."}));
    EXPECT_EQ(clica("btnExcluir", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Deseja remover este lançamento?",
                           "O lançamento não foi excluído: ele já havia sido excluído por outro usuário."}));
    // Neither action wrote anything: ALUGUEL is still stored.
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 1);

    // A real delete clears the form and runs the search again.
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    // Only the question shows: a real delete raises no box after it, clears the form and searches
    // again, which now finds nothing.
    EXPECT_EQ(clica("btnExcluir", {QMessageBox::Yes}), QStringList{"Deseja remover este lançamento?"});
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 0);
    EXPECT_EQ(control<QLineEdit>("txtID")->text(), QString());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // The search that follows the delete finds no entries, so the balance reads 0,00.
    EXPECT_EQ(control<QLabel>("lblSaldo")->text(), QStringLiteral("Saldo R$ 0,00"));
}

TEST_P(CadEntradaSaidaAmbos, ChangeOrDeleteOfAnEntryChangedMeanwhileKeepsTheOtherUsersChange)
{
    const qint64 id = lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("80,00"), {});
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    auto *grid = control<DBGrid>("gridEntradaSaida");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_EQ(control<QLineEdit>("txtID")->text(), QString::number(id));

    // Another user corrects the amount while this one still shows 80,00.
    exec(QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DEBITO = 950000 WHERE ID = %1").arg(id));
    const auto deOutroUsuario = QStringLiteral("LUZ|950000");
    const QString alterado =
        QStringLiteral("SELECT DESCRICAO || '|' || DEBITO FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(id);

    digita("txtDescricao", QStringLiteral("CONTA DE LUZ"));
    EXPECT_EQ(
        clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
        (QStringList{"Confirma a edição do registro ?",
                     "O lançamento não foi alterado: outro usuário o alterou depois que ele foi carregado. "
                     "Busque-o de novo para ver como ficou."}));
    // The change was refused, and the other user's amount is kept.
    EXPECT_EQ(stored(alterado).toString(), deOutroUsuario);

    EXPECT_EQ(
        clica("btnExcluir", {QMessageBox::Yes, QMessageBox::Ok}),
        (QStringList{"Deseja remover este lançamento?",
                     "O lançamento não foi excluído: outro usuário o alterou depois que ele foi carregado. "
                     "Busque-o de novo para ver como ficou."}));
    // The delete was refused too, so the other user's change is still stored.
    EXPECT_EQ(stored(alterado).toString(), deOutroUsuario);

    // Loaded again, it changes; a second change of the same loaded entry
    // goes through too.
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    // Loaded again, the form shows the other user's 95,00.
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), QStringLiteral("95,00"));
    digita("txtDescricao", QStringLiteral("CONTA DE LUZ"));
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Confirma a edição do registro ?", "Registro alterado com Sucesso !!!"}));
    digita("txtValor", QStringLiteral("96,10"));
    // A second change of the same loaded entry is not taken for another user's change: the
    // window's own change counts as the new state of the entry.
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Confirma a edição do registro ?", "Registro alterado com Sucesso !!!"}));
    // 96,10 is stored as 961000, with the new description.
    EXPECT_EQ(stored(alterado).toString(), QStringLiteral("CONTA DE LUZ|961000"));
}

// The credit a tithe wrote shows as written ("Dízimo de: José", not in
// upper case) and is neither changed nor deleted here: the message points
// to the tithes window, and tithe and credit still agree.
TEST_F(CadEntradaSaida, TheCreditOfATitheIsShownAsWrittenAndLeftToTheTithesWindow)
{
    // The member's name is stored in upper case, but the tithe passes José: the credit's
    // description is expected to be built from the name handed to the tithe.
    exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES (12, 'JOSÉ', 1, 1)"));
    // The tithe is checked by confere and written by grava; the join below shows it also wrote a
    // credit linked by ID_DIZIMO.
    Dizimos::grava(DM->ADOConexao,
                   *Dizimos::confere({12, QStringLiteral("José"), QStringLiteral("05/03/2026"),
                                      QStringLiteral("PIX"), QStringLiteral("100,00"), true},
                                     nullptr));
    const QString ambos = QStringLiteral("SELECT D.VALOR || '|' || E.CREDITO || '|' || E.DESCRICAO FROM "
                                         "TBL_DIZIMOS D JOIN TBL_ENTRADA_SAIDA E ON E.ID_DIZIMO = D.ID");
    // Tithe amount, credit and description before any attempt, compared again at the end.
    const QString antes = stored(ambos).toString();
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    clica("btnBuscar");
    auto *grid = control<DBGrid>("gridEntradaSaida");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(control<QLineEdit>("txtDescricao")->text(), QStringLiteral("Dízimo de: José"));

    digita("txtValor", QStringLiteral("150,00"));
    const QStringList soNaJanelaDeDizimos{LivroCaixa::textoDoDizimo()};
    // Only LivroCaixa::textoDoDizimo shows, even with Yes and Ok on offer: no confirmation
    // question comes before it.
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}), soNaJanelaDeDizimos);
    EXPECT_EQ(clica("btnExcluir", {QMessageBox::Yes, QMessageBox::Ok}), soNaJanelaDeDizimos);
    // Nor is it copied into a new entry: that would be a tithe credit no
    // tithe backs, left behind when the tithe is deleted.
    EXPECT_EQ(clica("btnGravar"), QStringList{LivroCaixa::textoCopiaDoDizimo()});
    EXPECT_EQ(stored(ambos).toString(), antes);
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 1);

    // "Novo" starts an entry of the cash book's own.
    clica("btnNovo");
    fillEntry("06/03/2026", "OFERTA", "CREDITO", "OFERTAS", "MATRIZ", "150,00");
    EXPECT_EQ(clica("btnGravar"), QStringList{"Registro gravado com Sucesso !!!"});
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA WHERE ID_DIZIMO IS NULL").toInt(), 1);
}

// Amounts the cash book cannot total are refused as they are saved: a
// negative one (the type says which way it goes) and one beyond the limit of
// every money field. A total that still leaves Money's range (entries an
// older program stored) is said in Portuguese.
TEST_F(CadEntradaSaida, NegativeOrTooLargeAmountsAreRefusedAndAnImpossibleTotalIsSaid)
{
    fillEntry("05/03/2026", "CONTA DE LUZ", "DEBITO", "ENERGIA", "MATRIZ", "-50");
    // The field takes the minus sign; it is the save that refuses it.
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), QStringLiteral("-50"));
    EXPECT_EQ(clica("btnGravar"),
              QStringList{"O valor do lançamento não pode ser negativo: escolha o tipo DEBITO ou CREDITO e "
                          "informe o valor sem o sinal de menos."});
    // Pasted past the edit's own refusal of the key that crosses it.
    control<QLineEdit>("txtValor")->setText(QStringLiteral("922.337.203.685.477,58"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"O valor não pode passar de 999.999.999.999,99."});
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 0);

    // The largest raw value Money holds: int64's maximum in ten-thousandths, about
    // 922.337.203.685.477,58.
    const Money enorme = Money::fromRaw(std::numeric_limits<std::int64_t>::max());
    // lanca writes straight to the table, bypassing the form's limit, so two such debits overflow
    // their sum.
    lanca("2026-03-05", "A", kEnergia, kMatriz, enorme, {});
    lanca("2026-03-06", "B", kEnergia, kMatriz, enorme, {});
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    // The search reports the overflow, naming the largest total the program computes, instead of
    // showing a wrong balance.
    EXPECT_EQ(
        clica("btnBuscar"),
        QStringList{"O resultado passa do maior valor que o programa calcula (922.337.203.685.477,58)."});
}

// A book of 922 entries of the largest amount: the 923rd is refused with
// the limit named (and no success), a change that would raise a total past
// it too, and the balance and the general report still show the totals.
TEST_F(CadEntradaSaida, AnEntryPastTheLimitOfTheTotalsIsRefusedAndTheTotalsStillShow)
{
    const QString maior = QStringLiteral("999.999.999.999,99");
    exec(QStringLiteral(
             "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, "
             "CREDITO) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 922) "
             "SELECT '2026-03-02', 'MAIOR', 'DEBITO', 31, 1, %1, 0 FROM N")
             .arg(reais("999.999.999.999,99").raw()));
    const QString recusa = QStringLiteral(
        "O lançamento não foi gravado: com ele, o total dos débitos do livro caixa passaria de "
        "922.337.203.685.477,58, o maior valor que o programa soma.");
    fillEntry("03/03/2026", "CONTA DE LUZ", "DEBITO", "ENERGIA", "CONGREGAÇÃO NORTE", maior);
    EXPECT_EQ(clica("btnGravar"), QStringList{recusa});
    EXPECT_EQ(control<QLineEdit>("txtValor")->text(), maior) << "the entry stays as typed";
    EXPECT_EQ(stored("SELECT count(*) FROM TBL_ENTRADA_SAIDA").toInt(), 922);
    // 100,00 still fits: 921.999.999.999.990,78 + 100,00 = 922.000.000.000.090,78.
    fillEntry("01/03/2026", "CONTA DE LUZ", "DEBITO", "ENERGIA", "MATRIZ", QStringLiteral("100,00"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"Registro gravado com Sucesso !!!"});

    busca("01/03/2026", "31/03/2026", "MATRIZ");
    EXPECT_TRUE(clica("btnBuscar").isEmpty());
    // No credits, so the balance is minus the whole debit total, and the search raises no box.
    EXPECT_EQ(control<QLabel>("lblSaldo")->text(), QStringLiteral("Saldo R$ -922.000.000.000.090,78"));

    // The entry of 100,00, loaded and raised past the limit.
    auto *grid = control<DBGrid>("gridEntradaSaida");
    // Row 0, column 2 holds the 100,00 entry, as the check of txtValor below confirms.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 2)).center());
    ASSERT_EQ(control<QLineEdit>("txtValor")->text(), QStringLiteral("100,00"));
    digita("txtValor", QStringLiteral("400.000.000.000,00"));
    EXPECT_EQ(clica("btnEditar", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"Confirma a edição do registro ?", recusa}));
    // The refused change leaves 100,00, that is 1000000 ten-thousandths.
    EXPECT_EQ(stored("SELECT DEBITO FROM TBL_ENTRADA_SAIDA WHERE DESCRICAO = 'CONTA DE LUZ'").toLongLong(),
              1000000);

    control<QTabWidget>("PageControl1")->setCurrentWidget(control<QWidget>("TabSheet6"));
    control<QLineEdit>("mskDataInicialGeral")->setText(QStringLiteral("01/03/2026"));
    control<QLineEdit>("mskDataFinalGeral")->setText(QStringLiteral("31/03/2026"));
    const auto [doc, boxes] = imprime("btnRelatorioGeral");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // The general report totals the same 922.000.000.000.090,78 of debit without any box.
    EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("Total Geral Débito:|R$ 922.000.000.000.090,78")))
        << textoDe(doc).toStdString();
}

TEST_F(CadEntradaSaida, EscapeKeepsTheWindowAndTheEntryBeingTyped)
{
    fillEntry(QStringLiteral("05/03/2026"), QStringLiteral("CONTA DE LUZ"), QStringLiteral("DEBITO"),
              QStringLiteral("ENERGIA"), QStringLiteral("MATRIZ"), QStringLiteral("80,00"));
    QTest::keyClick(control<QLineEdit>("txtValor"), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc would close the window and drop the entry being typed";
    EXPECT_EQ(control<QLineEdit>("txtDescricao")->text(), QStringLiteral("CONTA DE LUZ"));
    EXPECT_EQ(clica("btnGravar"), QStringList{"Registro gravado com Sucesso !!!"});
    // The entry typed before Esc is saved whole: 80,00 as 800000.
    EXPECT_EQ(stored("SELECT DEBITO FROM TBL_ENTRADA_SAIDA").toLongLong(), 800000);
}

TEST_F(CadEntradaSaida, ReportButtonsAskForACongregationAndSayWhenNothingWasFound)
{
    lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("80,00"), {});
    auto *pages = control<QTabWidget>("PageControl1");
    pages->setCurrentWidget(control<QWidget>("TabSheet5"));
    control<QLineEdit>("mskDataInicialCategorias")->setText(QStringLiteral("01/03/2026"));
    control<QLineEdit>("mskDataFinalCategorias")->setText(QStringLiteral("31/03/2026"));

    // Without a congregation each print button only asks for one and shows no preview.
    for (const char *button : {"btnImprimirCreditos", "btnImprimirDebitos"}) {
        const auto [doc, boxes] = imprime(button);
        EXPECT_EQ(boxes, QStringList{"Escolha uma Igreja para sua Consulta !!!"}) << button;
        EXPECT_EQ(doc.pageCount(), 0) << button;
    }
    escolhe("DBLookupIgrejasCategorias", QStringLiteral("MATRIZ"));
    {
        const auto [doc, boxes] = imprime("btnImprimirCreditos");
        // There are no credits in March: the message is shown, yet the preview still opens with
        // the period in its heading.
        EXPECT_EQ(boxes, QStringList{"Não foi encontrado registros nesse período !!!"});
        EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("Período de: 01/03/2026 à 31/03/2026")));
    }
    {
        const auto [doc, boxes] = imprime("btnImprimirDebitos");
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("LUZ|ENERGIA|80,00"))) << textoDe(doc).toStdString();
        EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("MATRIZ")));
    }
    {
        // 31/02/2026 is not a real date: one message and no preview.
        control<QLineEdit>("mskDataFinalCategorias")->setText(QStringLiteral("31/02/2026"));
        const auto [doc, boxes] = imprime("btnImpCategoria");
        EXPECT_EQ(doc.pageCount(), 0);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().contains(QStringLiteral("não é uma data válida")));
    }

    pages->setCurrentWidget(control<QWidget>("TabSheet6"));
    control<QLineEdit>("mskDataInicialGeral")->setText(QStringLiteral("01/01/2020"));
    control<QLineEdit>("mskDataFinalGeral")->setText(QStringLiteral("31/01/2020"));
    const auto [doc, boxes] = imprime("btnRelatorioGeral");
    EXPECT_EQ(boxes, QStringList{"Não foi encontrado registros nesse período !!!"});
    // With no entries in the period, the general report still shows a one-page preview after its
    // message.
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("Período de: 01/01/2020 à 31/01/2020")));
}

TEST_F(CadEntradaSaida, SearchListPrintsWhatItHolds)
{
    lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("80,00"), {});
    lanca("2026-03-06", "OFERTA", kOfertas, kMatriz, {}, reais("20,00"));
    busca("01/03/2026", "31/03/2026", "MATRIZ");
    // Showing the page searched before a congregation was chosen: an empty
    // list prints nothing.
    EXPECT_EQ(imprime("btnImprimir").first.pageCount(), 0);
    clica("btnBuscar");
    const auto [doc, boxes] = imprime("btnImprimir");
    EXPECT_TRUE(boxes.isEmpty());
    const QString text = textoDe(doc);
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório Débito/Crédito por Igreja|MATRIZ")))
        << text.toStdString();
    // The printed row carries both the debit of 80,00 and the credit of 20,00 of the list.
    EXPECT_TRUE(text.contains(QStringLiteral("|80,00|20,00"))) << text.toStdString();
}

TEST_F(CadEntradaSaida, GeneralReportReachesThePrinter)
{
    CupsServer server;
    // An empty problem means the print server the test runs is ready.
    ASSERT_EQ(server.problem(), QString());
    PrinterAnswer dialog;
    lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("80,00"), {});
    lanca("2026-03-06", "OFERTA", kOfertas, kMatriz, {}, reais("20,00"));
    control<QTabWidget>("PageControl1")->setCurrentWidget(control<QWidget>("TabSheet6"));
    control<QLineEdit>("mskDataInicialGeral")->setText(QStringLiteral("01/03/2026"));
    control<QLineEdit>("mskDataFinalGeral")->setText(QStringLiteral("31/03/2026"));
    // printFromPreview prints from the preview the click opens; the dialog is answered by
    // PrinterAnswer.
    ASSERT_TRUE(printFromPreview([&] { EXPECT_TRUE(clica("btnRelatorioGeral").isEmpty()); }));

    // Whitespace is collapsed so that words split across lines by the print still match.
    const QString text = server.printedText().simplified();
    for (const char *part :
         {"Relatório de Entradas e Saídas por Período", "Período de: 01/03/2026 à 31/03/2026", "MATRIZ",
          "Total Débito: R$ 80,00", "Total Crédito: R$ 20,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // Exactly one job reached the server and completed.
    EXPECT_EQ(server.jobs("completed").size(), 1);
}

TEST(CadEntradaSaidaMenu, FinanceiroOpensTheCashBook)
{
    // Only the command table is checked here: the row of the cash book opens
    // this window (the rights themselves are the main window's tests).
    bool found = false;
    // Looks through the command table for the entry whose actions include bt_entradas and checks
    // that it has an open function.
    for (const Comando &c : comandos())
        if (c.actions.contains(QStringLiteral("bt_entradas"))) {
            found = true;
            EXPECT_TRUE(bool(c.open));
        }
    // Fails when no command carries bt_entradas.
    EXPECT_TRUE(found);
}

// Runs the parameterised suite once for each backend in BothBackends::all, each instance named by
// BothBackends::name.
INSTANTIATE_TEST_SUITE_P(Ambos, CadEntradaSaidaAmbos, BothBackends::all, BothBackends::name);
