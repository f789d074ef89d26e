// What the status window says at the end of a run, from the run's result
// alone: a run with failed files is never a plain "completada".
#include "RunOutcome.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Kind = TRunOutcome::Kind;

// Each row feeds DescribeRun one way a run can end and names the kind, status line and details the
// window must show. A zero code without an abort gives Completed only when there are no failed
// files and no warnings, and any of either gives CompletedWithErrors. A nonzero code or an abort
// gives Failed even when files are listed, and then no per-file lines are added to the details.
TEST(RunOutcome, SaysHowTheRunEndedAndWhichFilesFailedAndWhy)
{
    // The four rows use four different reasons, so the details check one wording each. EROFS reads
    // as a read-only destination and ENOSPC as a full disk. Damaged with errno 0 reads as damaged
    // data or a wrong password, and LinkInDestination as a link in the path. The empty last field
    // is the side copy's path, filled only for a file kept beside its original.
    const std::vector<TFailedFile> restoreFailures = {
        {"/igreja/atas/2025.txt", TFileFailure::CannotWrite, EROFS, {}},
        {"/igreja/fotos/culto.jpg", TFileFailure::CannotWrite, ENOSPC, {}},
        {"/igreja/membros.csv", TFileFailure::Damaged, 0, {}},
        {"/igreja/x/y.txt", TFileFailure::LinkInDestination, ELOOP, {}},
    };
    // The fields follow the order in which DescribeRun takes its arguments, then come the three
    // expected results; what is the label SCOPED_TRACE prints when a row fails.
    const struct
    {
        const char *what;
        TOperation operation;
        // 98 pairs with the verification-error text and 3 with the decompression texts, as the
        // rows expect; with 0 and no abort, the failures and warnings decide the kind.
        int code;
        bool aborted;
        // For code 3 this picks between the wrong-password wording and the internal compression
        // error, and in these rows it goes with every password-unchecked text.
        bool encrypted;
        std::vector<TFailedFile> failed;
        std::vector<TRunWarning> warnings;
        Kind kind;
        const char *status;
        // Lines are joined by '\n' with no trailing newline. General notes come before the
        // per-file lines, as the kept-files row with PasswordNotChecked shows: password note, then
        // kept-files note, then the file.
        const char *details;
    } cases[] = {
        {"clean backup",
         TOperation::Backup,
         0,
         false,
         false,
         {},
         {},
         Kind::Completed,
         "Operação de Backup completada.",
         ""},
        {"restore with failures",
         TOperation::Restore,
         0,
         false,
         false,
         restoreFailures,
         {},
         Kind::CompletedWithErrors,
         "Operação de Restauração completada com 4 erro(s). Veja o registro.",
         "/igreja/atas/2025.txt: o destino é somente leitura\n"
         "/igreja/fotos/culto.jpg: disco cheio\n"
         "/igreja/membros.csv: dados danificados no Backup ou senha errada\n"
         "/igreja/x/y.txt: uma pasta no caminho é um link"},
        {"restore that kept files beside the originals",
         TOperation::Restore,
         0,
         false,
         true,
         {{"/igreja/ata.txt", TFileFailure::PasswordUnchecked, 0, "/igreja/ata.txt.restaurado"}},
         {},
         Kind::CompletedWithErrors,
         "Operação de Restauração completada com 1 erro(s). Veja o registro.",
         "O Backup não tem checksums e a senha não pôde ser conferida: os arquivos que já existiam não foram "
         "substituídos; o conteúdo restaurado está ao lado de cada um, com a terminação .restaurado.\n"
         "/igreja/ata.txt: não foi substituído (senha não conferida); restaurado ao lado como "
         "ata.txt.restaurado"},
        {"verify that differs",
         TOperation::Verify,
         98,
         false,
         false,
         {{"/a", TFileFailure::Differs, 0, {}}},
         {},
         Kind::Failed,
         "Operação de Verificação foi cancelada.",
         "Erro durante a verificação de arquivos."},
        {"encrypted archive that does not inflate",
         TOperation::Restore,
         3,
         false,
         true,
         {},
         {},
         Kind::Failed,
         "Operação de Restauração foi cancelada.",
         "Os dados não puderam ser descompactados: a senha provavelmente está errada."},
        {"plain archive that does not inflate",
         TOperation::Restore,
         3,
         false,
         false,
         {},
         {},
         Kind::Failed,
         "Operação de Restauração foi cancelada.",
         "Erro interno na compressão de dados."},
        {"backup whose archive state could not be saved",
         TOperation::Backup,
         0,
         false,
         false,
         {},
         {TRunWarning::ArchiveStateNotSaved},
         Kind::CompletedWithErrors,
         "Operação de Backup completada com 1 aviso(s). Veja o registro.",
         "Aviso: o estado de arquivamento dos arquivos não pôde ser gravado; o próximo Backup incremental ou "
         "diferencial levará todos os arquivos de novo."},
        {"restore whose files did not take their attributes",
         TOperation::Restore,
         0,
         false,
         false,
         {},
         {TRunWarning::AttributesNotSet},
         Kind::CompletedWithErrors,
         "Operação de Restauração completada com 1 aviso(s). Veja o registro.",
         "Aviso: arquivos restaurados por inteiro ficaram sem seus atributos, data ou permissões (o destino "
         "não os aceitou); veja o registro."},
        {"restore whose password nothing proved",
         TOperation::Restore,
         0,
         false,
         true,
         {},
         {TRunWarning::PasswordNotChecked},
         Kind::CompletedWithErrors,
         "Operação de Restauração completada, mas a senha não pôde ser conferida: confira os arquivos "
         "restaurados.",
         "O Backup não tem checksums e nenhum bloco compactado conferiu a senha: com uma senha errada, os "
         "arquivos restaurados contêm dados sem sentido. Abra-os e confira antes de usá-los."},
        {"restore whose password nothing proved, over files that were kept",
         TOperation::Restore,
         0,
         false,
         true,
         {{"/igreja/ata.txt", TFileFailure::PasswordUnchecked, 0, "/igreja/ata.txt.restaurado"}},
         {TRunWarning::PasswordNotChecked},
         Kind::CompletedWithErrors,
         "Operação de Restauração completada, mas a senha não pôde ser conferida: confira os arquivos "
         "restaurados.",
         "O Backup não tem checksums e nenhum bloco compactado conferiu a senha: com uma senha errada, os "
         "arquivos restaurados contêm dados sem sentido. Abra-os e confira antes de usá-los.\n"
         "O Backup não tem checksums e a senha não pôde ser conferida: os arquivos que já existiam não foram "
         "substituídos; o conteúdo restaurado está ao lado de cada um, com a terminação .restaurado.\n"
         "/igreja/ata.txt: não foi substituído (senha não conferida); restaurado ao lado como "
         "ata.txt.restaurado"},
        {"verify without differences whose password nothing proved",
         TOperation::Verify,
         0,
         false,
         true,
         {},
         {TRunWarning::PasswordNotChecked},
         Kind::CompletedWithErrors,
         "Operação de Verificação completada, mas a senha não pôde ser conferida: a verificação não garante "
         "os arquivos.",
         "O Backup não tem checksums e nenhum bloco compactado conferiu a senha: um arquivo verificado sem "
         "diferenças só confere com o que esta senha decifra, e uma diferença pode vir de uma senha errada."},
        {"verify with differences whose password nothing proved",
         TOperation::Verify,
         98,
         false,
         true,
         {{"/a", TFileFailure::Differs, 0, {}}},
         {TRunWarning::PasswordNotChecked},
         Kind::Failed,
         "Operação de Verificação foi cancelada.",
         "Erro durante a verificação de arquivos.\n"
         "O Backup não tem checksums e nenhum bloco compactado conferiu a senha: um arquivo verificado sem "
         "diferenças só confere com o que esta senha decifra, e uma diferença pode vir de uma senha errada."},
        {"cancelled",
         TOperation::Backup,
         0,
         true,
         false,
         {},
         {},
         Kind::Failed,
         "Operação de Backup foi cancelada.",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // warnings is passed here, while the long-list test calls with five arguments, so
        // DescribeRun has a default for it.
        const TRunOutcome outcome =
            DescribeRun(c.operation, c.code, c.aborted, c.encrypted, c.failed, c.warnings);
        EXPECT_EQ(outcome.kind, c.kind);
        // The expected texts hold accented letters, so they are read as UTF-8 before comparing.
        EXPECT_EQ(outcome.status, QString::fromUtf8(c.status));
        EXPECT_EQ(outcome.details, QString::fromUtf8(c.details));
    }
}

// With twelve failures the status still counts all twelve, but the details name only the first ten
// and end with one line that counts the rest: 10 + 1 = 11 lines.
TEST(RunOutcome, ALongListNamesTheFirstFilesAndCountsTheRest)
{
    std::vector<TFailedFile> failed;
    failed.reserve(12);
    for (int i = 0; i < 12; ++i)
        failed.push_back({"/f" + std::to_string(i), TFileFailure::CannotOpen, EACCES, {}});
    const TRunOutcome outcome = DescribeRun(TOperation::Backup, 0, false, false, failed);
    EXPECT_EQ(outcome.status,
              QString::fromUtf8("Operação de Backup completada com 12 erro(s). Veja o registro."));
    // Splitting on '\n' gives exactly one entry per line because the details carry no trailing
    // newline.
    const QStringList lines = outcome.details.split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), QString::fromUtf8("/f0: sem permissão de leitura"));
    // The tail counts the files left unnamed: 12 - 10 = 2.
    EXPECT_EQ(lines.last(), QString::fromUtf8("... e mais 2 arquivo(s)."));
}

} // namespace
