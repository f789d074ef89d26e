/*
 * Turns the result of a backup, restore or verify run into Portuguese texts for the user: a status
 * line, details and a kind. DescribeRun picks the case from the result code, the abort flag, the
 * failed files and the warnings. It draws its wording from PortugueseErrorText for result codes,
 * FailureReasonText for each failed file and WarningText for each warning.
 */
#include "RunOutcome.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>

namespace {

// Files named in the message box; the log holds them all.
constexpr std::size_t ListedFailures = 10;

// lastIndexOf returns -1 when there is no slash, so the +1 starts at 0 and the whole text is
// returned.
QString NamePartOf(const std::string &path)
{
    const QString text = QString::fromStdString(path);
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Codes 1 to 15, 98 and 99 have fixed texts; any other code, such as 42, yields "Outro erro
// (Código 42).". Code 0 also falls to the default, but DescribeRun clears the details for it.
QString PortugueseErrorText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Erro devido a parametros de valores ilegais.");
    case 2:
        return QStringLiteral("Erro devido ao disco estar cheio.");
    case 3:
        return QStringLiteral("Erro interno na compressão de dados.");
    case 4:
        return QStringLiteral("Erro devido um arquivo estar aberto por outro processo/programa.");
    case 5:
        return QStringLiteral("Erro durante a leitura de arquivo.");
    case 6:
        return QStringLiteral("Erro durante gravação de dados para o arquivo de Backup.");
    case 7:
        return QStringLiteral("Erro criando o arquivo de Backup.");
    case 8:
        return QStringLiteral(
            "Erro porque o arquivo de Backup não contém um header válido ou provavelmente está danificado.");
    case 9:
        return QStringLiteral("Erro durante a leitura de arquivo de Backup.");
    case 10:
        return QStringLiteral("Erro usando o dispositivo de fita (tape).");
    case 11:
        return QStringLiteral("Erro durante a criação de arquivo temporário.");
    case 12:
        return QStringLiteral("Abortado por requisição do usuário.");
    case 13:
        return QStringLiteral("Falha ao detectar tipo de mídia.");
    case 14:
        return QStringLiteral("Senha utilizada deve ter ao menos 8 characteres");
    case 15:
        return QStringLiteral("Falha ao conectar/gravar no servidor FTP");
    case 98:
        return QStringLiteral("Erro durante a verificação de arquivos.");
    case 99:
        return QStringLiteral("Outro erro sem razão específica.");
    default:
        return QStringLiteral("Outro erro (Código ") + QString::number(code) + QStringLiteral(").");
    }
}

// For open and write failures, the errno kept in Error refines the text; any errno not listed
// falls back to a generic phrase for that reason.
QString FailureReasonText(const TFailedFile &failure)
{
    switch (failure.Reason) {
    case TFileFailure::CannotOpen:
        switch (failure.Error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão de leitura");
        case ENOENT:
            return QStringLiteral("não existe mais");
        case EWOULDBLOCK:
            return QStringLiteral("em uso por outro programa");
        default:
            return QStringLiteral("não pôde ser aberto");
        }
    case TFileFailure::CannotRead:
        return QStringLiteral("não pôde ser lido por inteiro (erro ou alteração durante o Backup)");
    case TFileFailure::PathTooLong:
        return QStringLiteral("caminho longo demais para o arquivo de Backup");
    case TFileFailure::SpecialFile:
        return QStringLiteral("não é um arquivo comum");
    case TFileFailure::OutsideDestination:
        return QStringLiteral("o caminho levaria para fora do destino");
    case TFileFailure::LinkInDestination:
        return QStringLiteral("uma pasta no caminho é um link");
    case TFileFailure::CannotWrite:
        switch (failure.Error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão de escrita no destino");
        case EROFS:
            return QStringLiteral("o destino é somente leitura");
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return QStringLiteral("disco cheio");
        default:
            return QStringLiteral("não pôde ser gravado");
        }
    case TFileFailure::Damaged:
        return QStringLiteral("dados danificados no Backup ou senha errada");
    case TFileFailure::Missing:
        return QStringLiteral("ausente ou bloqueado no disco");
    case TFileFailure::Differs:
        return QStringLiteral("difere do arquivo no Backup");
    // Only the name part of KeptAs is shown, without its folder.
    case TFileFailure::PasswordUnchecked:
        return QStringLiteral("não foi substituído (senha não conferida); restaurado ao lado como ")
            + NamePartOf(failure.KeptAs);
    }
    // Reached only when Reason holds a value outside the enumerators handled above.
    return QStringLiteral("erro");
}

// Only PasswordNotChecked depends on the operation: Verify gets the verification wording, and
// every other operation gets the restored-files wording.
QString WarningText(TRunWarning warning, TOperation operation)
{
    switch (warning) {
    case TRunWarning::ArchiveStateNotSaved:
        return QStringLiteral("Aviso: o estado de arquivamento dos arquivos não pôde ser gravado; o próximo "
                              "Backup incremental ou diferencial levará todos os arquivos de novo.");
    case TRunWarning::AttributesNotSet:
        return QStringLiteral("Aviso: arquivos restaurados por inteiro ficaram sem seus atributos, data ou "
                              "permissões (o destino não os aceitou); veja o registro.");
    case TRunWarning::PasswordNotChecked:
        return operation == TOperation::Verify
            ? QStringLiteral(
                "O Backup não tem checksums e nenhum bloco compactado conferiu a senha: um arquivo "
                "verificado sem diferenças só confere com o que esta senha decifra, e uma diferença "
                "pode vir de uma senha errada.")
            : QStringLiteral("O Backup não tem checksums e nenhum bloco compactado conferiu a senha: com uma "
                             "senha errada, os arquivos restaurados contêm dados sem sentido. Abra-os e "
                             "confira antes de usá-los.");
    }
    return QStringLiteral("Aviso.");
}

TRunOutcome DescribeRun(TOperation operation, int resultCode, bool aborted, bool encrypted,
                        const std::vector<TFailedFile> &failed, const std::vector<TRunWarning> &warnings)
{
    // The operation's underlying value indexes this array, so it must be 0, 1 or 2 in the order
    // Backup, Restore, Verify. The trailing space lets the verb phrase follow directly.
    static const char *const Operations[] = {"Operação de Backup ", "Operação de Restauração ",
                                             "Operação de Verificação "};
    TRunOutcome outcome;
    const QString name = QString::fromUtf8(Operations[static_cast<int>(operation)]);
    const bool passwordNotChecked =
        std::find(warnings.begin(), warnings.end(), TRunWarning::PasswordNotChecked) != warnings.end();
    // Either a nonzero code or an abort makes the run Failed, even when files also failed.
    if (resultCode != 0 || aborted) {
        outcome.kind = TRunOutcome::Kind::Failed;
        outcome.status = name + QStringLiteral("foi cancelada.");
        // A block that does not inflate in an encrypted archive is, almost
        // always, a wrong password.
        outcome.details = resultCode == 3 && encrypted
            ? QStringLiteral("Os dados não puderam ser descompactados: a senha provavelmente está errada.")
            : PortugueseErrorText(resultCode);
        // An abort with code 0 leaves only the status. Because the details are empty, the password
        // warning below is not added either.
        if (resultCode == 0)
            outcome.details.clear();
        // What the run did before it ended is in doubt as well.
        if (passwordNotChecked && !outcome.details.isEmpty())
            outcome.details += QLatin1Char('\n') + WarningText(TRunWarning::PasswordNotChecked, operation);
        return outcome;
    }
    // On a clean run, kind is left at its default and details stay empty.
    if (failed.empty() && warnings.empty()) {
        outcome.status = name + QStringLiteral("completada.");
        return outcome;
    }
    outcome.kind = TRunOutcome::Kind::CompletedWithErrors;
    // A password nothing proved puts every file of the run in doubt: that
    // is the line the run ends with.
    if (passwordNotChecked)
        outcome.status = name
            + (operation == TOperation::Verify
                   ? QStringLiteral(
                       "completada, mas a senha não pôde ser conferida: a verificação não garante "
                       "os arquivos.")
                   : QStringLiteral("completada, mas a senha não pôde ser conferida: confira os arquivos "
                                    "restaurados."));
    else if (failed.empty())
        outcome.status = name + QStringLiteral("completada com ") + QString::number(warnings.size())
            + QStringLiteral(" aviso(s). Veja o registro.");
    else
        outcome.status = name + QStringLiteral("completada com ") + QString::number(failed.size())
            + QStringLiteral(" erro(s). Veja o registro.");
    QStringList lines;
    // The details are built in a fixed order: every warning text, then the side-by-side notice if
    // any file was kept as .restaurado, then up to ten failed files with reasons, then a count of
    // the rest.
    for (const TRunWarning warning : warnings)
        lines << WarningText(warning, operation);
    // Said first and plainly: a file that is there was not replaced, and why.
    if (std::any_of(failed.begin(), failed.end(), [](const TFailedFile &failure) {
            return failure.Reason == TFileFailure::PasswordUnchecked;
        }))
        lines << QStringLiteral(
            "O Backup não tem checksums e a senha não pôde ser conferida: os arquivos que "
            "já existiam não foram substituídos; o conteúdo restaurado está ao lado de cada "
            "um, com a terminação .restaurado.");
    // Each line is the file's full path followed by its reason. The cap keeps the message box
    // short however many files failed.
    for (std::size_t i = 0; i < failed.size() && i < ListedFailures; ++i)
        lines << QString::fromStdString(failed[i].Path) + QStringLiteral(": ") + FailureReasonText(failed[i]);
    if (failed.size() > ListedFailures)
        lines << QStringLiteral("... e mais ") + QString::number(failed.size() - ListedFailures)
                + QStringLiteral(" arquivo(s).");
    outcome.details = lines.join(QLatin1Char('\n'));
    return outcome;
}
