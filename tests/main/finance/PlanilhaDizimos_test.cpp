// The tithes spreadsheet, read back with openpyxl.
#include "CaixaFixture.h"
#include "PlanilhaDizimos.h"

#include <QProcess>

namespace {

class PlanilhaDizimosTest : public CaixaFixture
{
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Two active members in different congregations, so exporting one congregation can be
        // checked to leave the other member's tithes out.
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES "
                            "(12, 'JOSÉ CONCEIÇÃO', 1, 1), (14, 'RUI NORTE', 2, 1)"));
        // Member 12's tithes lie years apart and exporta is given no period, so both must appear:
        // the export takes every date. The amounts are typed in Brazilian form and must come back
        // as plain numbers.
        dizimo(12, "15/12/1999", "PIX", "100,00");
        dizimo(12, "10/01/2035", "CARTÃO CRÉDITO", "1.234,56");
        dizimo(14, "20/01/2026", "CHEQUE", "999,00");
    }

    // Every written cell as "A1=value|format", one per line, in row order.
    QString celulas(const QString &arquivo)
    {
        // Reads the workbook back with openpyxl, apart from the code that wrote it. Only non-empty
        // cells are printed, so an absent coordinate means nothing was written there.
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import openpyxl,sys\n"
                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                 "for row in ws.iter_rows():\n"
                 "  for c in row:\n"
                 "    if c.value is not None: print(f'{c.coordinate}={c.value}|{c.number_format}')\n"),
             arquivo});
        // These are EXPECTs, not ASSERTs: if python3 fails, the text returned is empty, each later
        // contains check fails, and the first failure carries python's stderr.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
        return QString::fromUtf8(python.readAllStandardOutput());
    }
};

} // namespace

TEST_F(PlanilhaDizimosTest, TithesOfTheCongregationOfEveryDateUnderTheHeadings)
{
    const QString arquivo = home.filePath(QStringLiteral("dizimos.xlsx"));
    // The returned 2 is the count of tithe rows written: member 12's two. Member 14's tithe
    // belongs to the other congregation.
    EXPECT_EQ(PlanilhaDizimos::exporta(*DM->ADOQueryListaDizimistasGeral, kMatriz, arquivo,
                                       QDateTime(QDate(2026, 3, 5), QTime(14, 30))),
              2);
    const QString cells = celulas(arquivo);
    // Each cell is matched with its number format. The print time given to exporta lands in G2 as
    // a date, the headings sit in row 2 and the rows start at 5. The amounts are numbers in
    // "#,##0.00", so "1.234,56" reads back as 1234.56.
    for (const char *c :
         {"G2=2026-03-05 14:30:00|dd/mm/yyyy hh:mm:ss", "B2=Código:|General", "C2=Nome do Membro:|General",
          "D2=Tratamento:|General", "E2=Forma:|General", "F2=Valor R$:|General", "B5=12|General",
          "C5=JOSÉ CONCEIÇÃO|General", "E5=PIX|General", "F5=100|#,##0.00", "E6=CARTÃO CRÉDITO|General",
          "F6=1234.56|#,##0.00"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(c))) << c << "\n" << cells.toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("RUI NORTE")));
    // No B7 means no third data row after rows 5 and 6.
    EXPECT_FALSE(cells.contains(QStringLiteral("B7=")));

    // No congregation: the headings only.
    EXPECT_EQ(PlanilhaDizimos::exporta(*DM->ADOQueryListaDizimistasGeral, QVariant(), arquivo), 0);
    const QString soTitulos = celulas(arquivo);
    EXPECT_TRUE(soTitulos.contains(QStringLiteral("F2=Valor R$:")));
    EXPECT_FALSE(soTitulos.contains(QStringLiteral("B5=")));
}

// Two exports in the same minute: the second gets a name of its own, the
// first is never replaced.
TEST(PlanilhaDizimosArquivo, ProposedInTheDocumentsFolderWithTheDateUnderAFreeName)
{
    // The proposed name carries the date and minute of agora, "2026-03-05 14h30", and no seconds,
    // so two exports in one minute collide.
    const QDateTime agora(QDate(2026, 3, 5), QTime(14, 30));
    const QString primeiro = PlanilhaDizimos::arquivoProposto(agora);
    EXPECT_TRUE(primeiro.endsWith(QStringLiteral("/Dizimos 2026-03-05 14h30.xlsx")))
        << primeiro.toStdString();
    // The folder must exist before the placeholder files below can be created in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(primeiro).absolutePath()));
    QStringList feitos{primeiro};
    for (const char *esperado :
         {"/Dizimos 2026-03-05 14h30 (2).xlsx", "/Dizimos 2026-03-05 14h30 (3).xlsx"}) {
        // Creating the last proposed file takes its name, so each following call must move to the
        // next free suffix: (2), then (3).
        QFile(feitos.last()).open(QIODevice::WriteOnly);
        feitos << PlanilhaDizimos::arquivoProposto(agora);
        EXPECT_TRUE(feitos.last().endsWith(QString::fromUtf8(esperado))) << feitos.last().toStdString();
    }
    // The files live outside the test's home, so they are removed here to leave the base name free
    // for the next run.
    for (const QString &arquivo : feitos)
        QFile::remove(arquivo);
}
