// A job handed from the wizard to the status window becomes the engine's
// settings without any window in between.
#include "BackupJob.h"

#include <gtest/gtest.h>

namespace {

// Every field is set away from its default, so each check below fails if ApplyJob skips that
// field. BackupToTape is expected false here while ToFtp is set.
TEST(BackupJob, BackupSettingsReachTheEngine)
{
    TBackupJob job;
    job.Operation = TOperation::Backup;
    job.IncludeNames = {"/igreja/*.* /S"};
    job.ExcludeNames = {"*.tmp /S"};
    job.Destination = "/media/pen";
    job.BaseName = "Semanal";
    job.Comment = "Secretaria";
    job.Mode = BM_Special;
    job.SpecialDate = 46000;
    job.Compression = CDM_MaxCompression;
    job.Encrypt = true;
    job.Password = "senha-da-igreja";
    job.HiddenFiles = true;
    job.OpenFiles = false;
    job.EraseTarget = false;
    job.VerifyAfter = true;
    job.KeepArchiveFlags = true;
    job.ToFtp = true;
    // The brace list fills host, port, user and password in declaration order. Only the port and
    // the password are checked below.
    job.Ftp = {"127.0.0.1", 2121, "igreja", "ftp-senha"};

    TTessarnPro engine;
    ApplyJob(engine, job);
    EXPECT_EQ(engine.IncludeNames, job.IncludeNames);
    EXPECT_EQ(engine.ExcludeNames, job.ExcludeNames);
    EXPECT_EQ(engine.BackupDestination, "/media/pen");
    EXPECT_EQ(engine.ArchiveBaseName, "Semanal");
    EXPECT_EQ(engine.Comment, "Secretaria");
    EXPECT_EQ(engine.BackupMode, BM_Special);
    EXPECT_EQ(engine.SpecialBackupDate, 46000);
    EXPECT_EQ(engine.CompressData, CDM_MaxCompression);
    EXPECT_TRUE(engine.EncryptData);
    EXPECT_EQ(engine.EncryptKey, "senha-da-igreja");
    EXPECT_TRUE(engine.BackupHiddenSysFiles);
    EXPECT_FALSE(engine.BackupOpenFiles);
    EXPECT_FALSE(engine.EraseTargetDir);
    EXPECT_TRUE(engine.VerifyDuringBackup);
    EXPECT_TRUE(engine.KeepArchiveFlags);
    EXPECT_FALSE(engine.BackupToTape);
    EXPECT_TRUE(engine.BackupToFTP);
    EXPECT_EQ(engine.FTPConnection.Port, 2121);
    EXPECT_EQ(engine.FTPConnection.Password, "ftp-senha");
}

TEST(BackupJob, RestoreAndVerifyReadTheArchiveTheLocationNames)
{
    TBackupJob job;
    job.Source.SetPath = "/media/pen/Semanal.001";
    // A source password is expected to switch encryption on in the engine and become its key.
    job.Source.Password = "senha-da-igreja";
    job.SelectedFiles = {"/igreja/atas/2025.txt"};
    // RestoreToOriginal false is expected to appear in the engine as RedirectRestore true, with
    // RestoreTo as the target.
    job.RestoreToOriginal = false;
    job.RestoreTo = "/home/ana/restaurado";
    job.RestoreAttributes = false;
    job.RestoreMode = RM_NewerAndNew;
    for (TOperation operation : {TOperation::Restore, TOperation::Verify}) {
        SCOPED_TRACE(int(operation));
        job.Operation = operation;
        TTessarnPro engine;
        ApplyJob(engine, job);
        EXPECT_EQ(engine.BackupDestination, "/media/pen/");
        EXPECT_EQ(engine.ArchiveBaseName, "Semanal");
        EXPECT_TRUE(engine.EncryptData);
        EXPECT_EQ(engine.EncryptKey, "senha-da-igreja");
        if (operation == TOperation::Restore) {
            EXPECT_EQ(engine.IncludeNames, job.SelectedFiles);
            EXPECT_TRUE(engine.RedirectRestore);
            EXPECT_EQ(engine.RestoreTo, "/home/ana/restaurado");
            EXPECT_FALSE(engine.RestoreAttributes);
            EXPECT_EQ(engine.RestoreMode, RM_NewerAndNew);
        } else {
            EXPECT_TRUE(engine.IncludeNames.empty()) << "verify reads the whole archive";
        }
    }
}

TEST(BackupJob, ThreadsComeFromTheEnvironmentOrOnePerCore)
{
    // Only plain decimal text from 1 to 256 is accepted. Unset, empty, 257, a negative number, a
    // trailing letter and a leading space all give 0, which means one thread per core.
    const std::pair<const char *, unsigned> cases[] = {
        {nullptr, 0}, {"", 0}, {"1", 1}, {"6", 6}, {"256", 256}, {"257", 0}, {"-1", 0}, {"4x", 0}, {" 4", 0},
    };
    for (const auto &[text, threads] : cases) {
        SCOPED_TRACE(text ? text : "(unset)");
        if (text)
            setenv(ThreadsVariable, text, 1);
        else
            unsetenv(ThreadsVariable);
        EXPECT_EQ(ThreadsFromEnvironment(), threads);
    }
    // The variable is left unset so that later tests start from the default.
    unsetenv(ThreadsVariable);
}

} // namespace
