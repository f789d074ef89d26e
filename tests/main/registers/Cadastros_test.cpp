// The lookup registers (groups, forms of address, professions,
// congregations) driven through their controls over a real church database.
#include "U_CadGrupos.h"
#include "U_CadMinisterios.h"
#include "U_CadProfissoes.h"
#include "U_CadTratamentos.h"

#include "InstalledChurch.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"

#include <QTest>

#include <functional>

namespace {

using Cadastros = InstalledChurch;

// One row of the table-driven test: the window and the table and columns it edits.
struct Registro
{
    // Expected window title. It is also the trace label for each round of the loop.
    const char *titulo;
    // Creates a new window for the register. The caller owns it; the test wraps it in a unique_ptr
    // at once.
    std::function<QDialog *()> abre;
    // Table and name column the register writes to. They are spliced into the check queries.
    const char *tabela;
    const char *campo;
    // Column of TBL_MEMBROS that holds the register row's ID. Two members pointing at the "USADO"
    // row make it in use.
    const char *colunaDoMembro;
    const char *recusa;
};

// Congregations are not listed here; their window has more fields, and they have their own tests
// below.
const Registro kRegistros[] = {
    {"Cadastro de Grupos", [] { return new TForm_CadGrupos; }, "TBL_GRUPOS", "NOME_GRUPO", "GRUPO",
     "O grupo não pode ser excluído: está em uso por 2 membro(s)."},
    {"Cadastro de Tratamentos", [] { return new TForm_CadTratamento; }, "TBL_TRATAMENTOS", "TRATAMENTO",
     "TRATAMENTO", "O tratamento não pode ser excluído: está em uso por 2 membro(s)."},
    {"Cadastro de Profissões", [] { return new TForm_CadProfissoes; }, "TBL_PROFISSOES", "PROFISSAO",
     "PROFISSAO", "A profissão não pode ser excluída: está em uso por 2 membro(s)."},
};

} // namespace

// Each one-name register: typing a name into a new row and saving stores it
// in upper case; a row used by members is not deleted, an unused one is.
TEST_F(Cadastros, OneNameRegistersAddAndRefuseToDeleteRowsInUse)
{
    // Each register is opened, filled and closed in turn within the same installed church.
    for (const Registro &r : kRegistros) {
        SCOPED_TRACE(r.titulo);
        std::unique_ptr<QDialog> window(r.abre());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(r.titulo));
        auto *navigator = window->findChild<DBNavigator *>(QStringLiteral("DBNavigator1"));
        auto *edit = window->findChild<DBEdit *>(QStringLiteral("edtCampo"));
        auto *grid = window->findChild<DBGrid *>(QStringLiteral("DBGrid1"));
        ASSERT_TRUE(navigator && edit && grid);
        EXPECT_TRUE(grid->zebra());

        for (const char *nome : {"usado", "livre"}) {
            navigator->click(DBNavigator::Insert);
            edit->setFocus();
            typeText(edit, QString::fromUtf8(nome));
            navigator->click(DBNavigator::Post);
        }
        const QString tabela = QString::fromUtf8(r.tabela);
        const QString campo = QString::fromUtf8(r.campo);
        // The inner ORDER BY sorts the names alphabetically, so the joined result reads
        // "LIVRE,USADO" in a fixed order.
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY %1)")
                             .arg(campo, tabela))
                      .toString(),
                  QStringLiteral("LIVRE,USADO"));
        const int usado =
            stored(QStringLiteral("SELECT ID FROM %1 WHERE %2 = 'USADO'").arg(tabela, campo)).toInt();
        // The first arg() fills %1 with the member column. The second then fills both %2 with the
        // row's ID, because arg replaces the lowest placeholder number left. For example, with ID
        // 5 for groups this gives VALUES ('A', 5), ('B', 5).
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, %1) VALUES ('A', %2), ('B', %2)")
                 .arg(QString::fromUtf8(r.colunaDoMembro))
                 .arg(usado));

        // locate makes the found row current, and Delete then acts on that row.
        Dataset *dados = grid->dataset();
        ASSERT_TRUE(dados->locate(campo, QStringLiteral("USADO")));
        {
            // The Yes is there for any confirmation box, but the refusal must be the only box
            // recorded.
            MessageBoxAnswerer answers({QMessageBox::Yes});
            navigator->click(DBNavigator::Delete);
            EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8(r.recusa)});
        }
        ASSERT_TRUE(dados->locate(campo, QStringLiteral("LIVRE")));
        {
            // Here Yes answers the delete confirmation for the unused row.
            MessageBoxAnswerer answers({QMessageBox::Yes});
            navigator->click(DBNavigator::Delete);
        }
        // Only the row in use remains.
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(%1) FROM %2").arg(campo, tabela)).toString(),
                  QStringLiteral("USADO"));
        window->close();
    }
}

// The postal code is typed as 8 digits from the start of the box. The stored value must contain
// the hyphen, so the mask's literal is expected to be saved with the digits.
TEST_F(Cadastros, CongregationPostalCodeIsStoredWithItsHyphen)
{
    TForm_CadMinisterios window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<DBEdit *>(QStringLiteral("MINISTERIO"))->text(), QStringLiteral("MATRIZ"));

    auto *navigator = window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1"));
    navigator->click(DBNavigator::Edit);
    auto *cep = window.findChild<DBEdit *>(QStringLiteral("CEP"));
    cep->setFocus();
    cep->setCursorPosition(0);
    QTest::keyClicks(cep, QStringLiteral("12345678"));
    auto *estado = window.findChild<DBEdit *>(QStringLiteral("ESTADO"));
    estado->setFocus();
    // Three letters are typed, and the stored value is "SP": the field is expected to be
    // upper-cased and limited to two characters.
    typeText(estado, QStringLiteral("spx"));
    auto *email = window.findChild<DBEdit *>(QStringLiteral("EMAIL"));
    email->setFocus();
    // Typed in mixed case and stored in lower case.
    typeText(email, QStringLiteral("Sede@Igreja.org"));
    // Return is pressed before Post, as a user would leave the field.
    QTest::keyClick(email, Qt::Key_Return);
    navigator->click(DBNavigator::Post);

    EXPECT_EQ(stored("SELECT CEP FROM TBL_MINISTERIOS WHERE ID = 1").toString(), QStringLiteral("12345-678"));
    EXPECT_EQ(stored("SELECT ESTADO FROM TBL_MINISTERIOS WHERE ID = 1").toString(), QStringLiteral("SP"));
    EXPECT_EQ(stored("SELECT EMAIL FROM TBL_MINISTERIOS WHERE ID = 1").toString(),
              QStringLiteral("sede@igreja.org"));
}

TEST_F(Cadastros, CongregationInUseByEntriesAndAssetsIsNotDeleted)
{
    // One cash-book entry and one asset are both linked to congregation 1, the only congregation.
    // The refusal must count each kind.
    exec(QStringLiteral(
        "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, CREDITO) "
        "VALUES ('2024-01-07', 'OFERTA', 'CREDITO', 29, 1, 100000)"));
    exec(QStringLiteral(
        "INSERT INTO TBL_BENS_PATRIMONIAIS (NUMERO, DESCRICAO, ID_MINISTERIO) VALUES ('1', 'PIANO', 1)"));
    TForm_CadMinisterios window;
    window.show();
    MessageBoxAnswerer answers({QMessageBox::Yes});
    window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1"))->click(DBNavigator::Delete);
    EXPECT_EQ(
        answers.texts(),
        QStringList{QStringLiteral("A congregação não pode ser excluída: está em uso por 1 lançamento(s) de "
                                   "entrada e saída e 1 bem(ns) patrimonial(is).")});
    // The congregation is still there after the refused delete.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_MINISTERIOS").toInt(), 1);
}
