// The photo folder shared by members and assets: names, copies that never
// replace another record's picture, and deletes that wait for the last row.
#include "PhotoStore.h"

#include "Database.h"
#include "Dataset.h"
#include "SchemaDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A missing or unreadable file gives an empty array instead of a failure.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PhotoStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("fotos")));
        // Pictures are written to "origem", outside the store's folder, as the user would pick
        // them; the store itself writes into "fotos".
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("origem")));
    }

    // A small picture of one colour, written where the user would pick it.
    QString picture(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        QString path = temp.filePath(QStringLiteral("origem/") + name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QStringList folderEntries() const
    {
        // Hidden and system entries are listed too, so a leftover temporary or dot file shows up;
        // sorting by name keeps list comparisons stable.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QString folder() const { return temp.filePath(QStringLiteral("fotos")); }

    QTemporaryDir temp;
    // Members are initialised in declaration order, so temp exists before its path is used here;
    // the trailing slash is kept on purpose, while another test builds a store without one.
    PhotoStore store{temp.filePath(QStringLiteral("fotos/"))};
};

// The cases show that only the last path part is kept, for either slash; control characters are
// dropped; empty, blank or ".." names fall back to "foto"; a bare extension gets "foto" in front;
// and a 150-character stem is cut to 95, so with ".jpeg" the name is 100 characters.
TEST(PhotoNames, AreBareSafeNames)
{
    const struct
    {
        QString wanted, safe;
    } cases[] = {
        {QStringLiteral("JOSÉ DA SILVA.jpg"), QStringLiteral("JOSÉ DA SILVA.jpg")},
        {QStringLiteral("/home/ana/Imagens/ana.png"), QStringLiteral("ana.png")},
        {QStringLiteral("C:\\Fotos\\pedro.JPG"), QStringLiteral("pedro.JPG")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral(".."), QStringLiteral("foto")},
        {QStringLiteral(""), QStringLiteral("foto")},
        {QStringLiteral("   "), QStringLiteral("foto")},
        {QStringLiteral(".jpg"), QStringLiteral("foto.jpg")},
        {QStringLiteral("ma\nria\t.png"), QStringLiteral("maria.png")},
        {QString(150, QLatin1Char('a')) + QStringLiteral(".jpeg"),
         QString(95, QLatin1Char('a')) + QStringLiteral(".jpeg")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safePhotoName(c.wanted), c.safe) << c.wanted.toStdString();
}

TEST(PhotoNames, PictureExtensionsInAnyCase)
{
    // Only jpg, jpeg and png count, in any letter case.
    for (const char *name : {"a.jpg", "a.JPG", "a.Jpeg", "a.png", "a.PNG"})
        EXPECT_TRUE(isPictureFileName(QString::fromLatin1(name))) << name;
    // The last extension decides, so "a.jpg.exe" is refused, and "jpg" with no dot has no
    // extension at all.
    for (const char *name : {"a.gif", "a", "a.jpg.exe", "jpg"})
        EXPECT_FALSE(isPictureFileName(QString::fromLatin1(name))) << name;
}

TEST_F(PhotoStoreTest, JoinsFolderAndNameWithOneSeparator)
{
    // Whether or not the folder was given with a trailing slash, exactly one separator ends up
    // between folder and name.
    EXPECT_EQ(store.pathOf(QStringLiteral("ana.jpg")), folder() + QStringLiteral("/ana.jpg"));
    EXPECT_EQ(PhotoStore(folder()).pathOf(QStringLiteral("ana.jpg")), folder() + QStringLiteral("/ana.jpg"));
    // An empty name or an unset folder gives an empty path, never the folder itself.
    EXPECT_TRUE(store.pathOf(QString()).isEmpty()) << "an empty name is no photo";
    EXPECT_TRUE(PhotoStore(QString()).pathOf(QStringLiteral("ana.jpg")).isEmpty());
}

TEST_F(PhotoStoreTest, UnsetOrMissingFolderRefusesWithAMessage)
{
    const QString source = picture(QStringLiteral("ana.png"), Qt::red);
    // A try/catch is used rather than EXPECT_THROW so that the user message can be checked as
    // well.
    try {
        PhotoStore(QString()).store(source, QStringLiteral("ana.png"));
        FAIL() << "an unset folder accepted a photo";
    } catch (const PhotoStoreError &e) {
        EXPECT_EQ(e.userMessage(), PhotoStore::notConfiguredText());
    }
    // A folder that does not exist is refused, and the check below shows it is not created either.
    EXPECT_THROW(
        PhotoStore(temp.filePath(QStringLiteral("nenhuma"))).store(source, QStringLiteral("ana.png")),
        PhotoStoreError);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("nenhuma"))));
}

TEST_F(PhotoStoreTest, CopiesAPictureFromOutside)
{
    const QString source = picture(QStringLiteral("ana.png"), Qt::red);
    EXPECT_EQ(store.store(source, QStringLiteral("ana.png")), QStringLiteral("ana.png"));
    EXPECT_EQ(contents(store.pathOf(QStringLiteral("ana.png"))), contents(source));
    // After the copy, only the final file is in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("ana.png")}) << "no temporary file is left";
}

TEST_F(PhotoStoreTest, NeverReplacesAnotherRecordsPicture)
{
    const QString first = picture(QStringLiteral("joao.png"), Qt::red);
    ASSERT_EQ(store.store(first, QStringLiteral("JOÃO.png")), QStringLiteral("JOÃO.png"));
    const QByteArray firstBytes = contents(store.pathOf(QStringLiteral("JOÃO.png")));

    // Another João, another picture, the same name.
    const QString second = picture(QStringLiteral("joao2.png"), Qt::blue);
    // A clash with different content gets " (2)" before the extension, then " (3)"; the first file
    // keeps its bytes.
    EXPECT_EQ(store.store(second, QStringLiteral("JOÃO.png")), QStringLiteral("JOÃO (2).png"));
    EXPECT_EQ(store.store(picture(QStringLiteral("j3.png"), Qt::green), QStringLiteral("JOÃO.png")),
              QStringLiteral("JOÃO (3).png"));
    EXPECT_EQ(contents(store.pathOf(QStringLiteral("JOÃO.png"))), firstBytes);
    EXPECT_EQ(contents(store.pathOf(QStringLiteral("JOÃO (2).png"))), contents(second));

    // The same picture chosen again is not copied twice.
    EXPECT_EQ(store.store(second, QStringLiteral("JOÃO.png")), QStringLiteral("JOÃO (2).png"));
    // The three files are JOÃO, JOÃO (2) and JOÃO (3); storing the same source again added none.
    EXPECT_EQ(folderEntries().size(), 3);
}

TEST_F(PhotoStoreTest, AFileAlreadyInTheFolderIsNotCopiedOntoItself)
{
    const QString source = picture(QStringLiteral("ana.png"), Qt::red);
    const QString stored = store.pathOf(store.store(source, QStringLiteral("ana.png")));
    // A source that is already inside the folder keeps its name there; the wanted name is ignored
    // and nothing is copied.
    EXPECT_EQ(store.store(stored, QStringLiteral("outro nome.png")), QStringLiteral("ana.png"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("ana.png")});
}

TEST_F(PhotoStoreTest, ANameWithFolderPartsStaysInsideTheFolder)
{
    const QString source = picture(QStringLiteral("ana.png"), Qt::red);
    // "../fora.png" is reduced to "fora.png" inside the folder, and nothing appears beside it.
    EXPECT_EQ(store.store(source, QStringLiteral("../fora.png")), QStringLiteral("fora.png"));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("fora.png"))));
    // A wanted name with no extension takes the source's ".png".
    EXPECT_EQ(store.store(source, QStringLiteral("sem extensao")), QStringLiteral("sem extensao.png"))
        << "the source's extension is kept";
}

TEST_F(PhotoStoreTest, SomethingThatIsNotAPictureIsRefusedAndNothingIsWritten)
{
    const QString text = temp.filePath(QStringLiteral("origem/carta.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("isto não é uma foto");
    file.close();
    // The content is checked and not only the extension: text named .jpg is refused.
    EXPECT_THROW(store.store(text, QStringLiteral("carta.jpg")), PhotoStoreError);
    // A source that does not exist is refused too, and the folder stays empty.
    EXPECT_THROW(store.store(temp.filePath(QStringLiteral("origem/nenhuma.jpg")), QStringLiteral("x.jpg")),
                 PhotoStoreError);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(PhotoStoreTest, CameraPicturesAreBaselineJpegsUnderFreeNames)
{
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    EXPECT_EQ(store.storeImage(frame, QStringLiteral("MARIA")), QStringLiteral("MARIA.jpg"));
    frame.fill(Qt::yellow);
    // Camera frames get ".jpg" added and follow the same " (2)" numbering on a clash.
    EXPECT_EQ(store.storeImage(frame, QStringLiteral("MARIA")), QStringLiteral("MARIA (2).jpg"));

    QImageReader reader(store.pathOf(QStringLiteral("MARIA (2).jpg")));
    // The reader judges the format by the file's contents, so "jpeg" confirms what was really
    // written.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(64, 48));
    EXPECT_EQ(folderEntries().size(), 2);
}

// A file goes only when neither a member nor an asset names it any more.
TEST_F(PhotoStoreTest, RemovesAFileOnlyWhenNoRowNamesIt)
{
    const QString databasePath = temp.filePath(QStringLiteral("igreja.db"));
    ASSERT_NO_FATAL_FAILURE(createSchemaDatabase(databasePath));
    Database database(QStringLiteral("photo-store-test"));
    ASSERT_TRUE(database.open(databasePath)) << database.lastError().toStdString();

    const QString source = picture(QStringLiteral("p.png"), Qt::red);
    const QString shared = store.store(source, QStringLiteral("compartilhada.png"));
    const QString unused =
        store.store(picture(QStringLiteral("q.png"), Qt::blue), QStringLiteral("livre.png"));

    Dataset exec(&database);
    // :F stays bound when the asset insert below runs, so both rows name the same shared file.
    exec.setSql(QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, ATIVO, FOTO) VALUES ('ANA', 1, :F)"));
    exec.setParam(QStringLiteral("F"), shared);
    exec.execSQL();
    exec.setSql(QStringLiteral("INSERT INTO TBL_BENS_PATRIMONIAIS (DESCRICAO, FOTO) VALUES ('PIANO', :F)"));
    exec.execSQL();

    // While both a member and an asset name the file, it is kept.
    EXPECT_FALSE(store.removeIfUnused(shared, database));
    exec.setSql(QStringLiteral("UPDATE TBL_MEMBROS SET FOTO = NULL"));
    exec.execSQL();
    EXPECT_FALSE(store.removeIfUnused(shared, database)) << "the asset still names it";
    EXPECT_TRUE(QFileInfo::exists(store.pathOf(shared)));

    // A file no row names is removed, and true is returned.
    EXPECT_TRUE(store.removeIfUnused(unused, database));
    EXPECT_FALSE(QFileInfo::exists(store.pathOf(unused)));
    // A name with folder parts cannot reach the database beside the folder: false, and the file
    // stays.
    EXPECT_FALSE(store.removeIfUnused(QStringLiteral("../igreja.db"), database));
    EXPECT_TRUE(QFileInfo::exists(databasePath));
}

} // namespace
