#pragma once

// A program folder in a temporary directory with a church database made
// from schema.sql, Vesmar.ini pointing at it and a photo folder; members
// and queue rows are added through a writing connection of the test's own,
// as Vesmar would add them, while the card printer reads. CardChurchAmbos
// makes the database on the tests' PostgreSQL server instead, for the tests
// that run on both back ends.

#include "BothBackends.h"
#include "Database.h"
#include "PostgresServer.h"
#include "Dataset.h"
#include "uDM.h"

#include <AppPaths.h>
#include <IniFile.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct Membro
{
    Membro(QString nome_, QVariant tratamento_ = {}, QVariant ministerio_ = {}, QString foto_ = {},
           QVariant validade_ = {}, QVariant campo15_ = {})
        : nome(std::move(nome_))
        , tratamento(std::move(tratamento_))
        , ministerio(std::move(ministerio_))
        , foto(std::move(foto_))
        , validade(std::move(validade_))
        , campo15(std::move(campo15_))
    { }
    QString nome;
    QVariant tratamento; // TBL_TRATAMENTOS.ID, or NULL
    QVariant ministerio; // TBL_MINISTERIOS.ID, or NULL
    QString foto;
    QVariant validade; // VALIDADE_CARTEIRA
    QVariant campo15; // the register's validity date
};

class CardChurch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
        dbPath = home.filePath(QStringLiteral("igreja.db"));
        fotos = home.filePath(QStringLiteral("fotos")) + u'/';
        ASSERT_TRUE(QDir().mkpath(fotos));
        IniFile ini(AppPaths::settingsFile());
        ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"), fotos);
        if (onServer()) {
            QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/postgresql/schema.sql"));
            ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
            QString connection;
            try {
                connection = PostgresServer::shared().createDatabase(QString::fromUtf8(schema.readAll()));
            } catch (const std::exception &e) {
                FAIL() << e.what();
            }
            ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"), connection);
            ASSERT_TRUE(writer.openServer(connection)) << writer.lastError().toStdString();
        } else {
            QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/schema.sql"));
            ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
            QString error;
            ASSERT_TRUE(Database::createFile(
                dbPath, QString::fromUtf8(schema.readAll()), [](Database &) {}, &error))
                << error.toStdString();
            ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), dbPath);
            ASSERT_TRUE(writer.open(dbPath)) << writer.lastError().toStdString();
        }
        run(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'PASTOR'), (2, 'IRMÃ')"));
        run(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (2, 'CONGREGAÇÃO CENTRO')"));
    }

    virtual bool onServer() const { return false; }

    void TearDown() override
    {
        dm.reset();
        DM = nullptr;
        writer.close();
        AppPaths::setHome({});
    }

    void connect()
    {
        dm = std::make_unique<TDM>();
        DM = dm.get();
        ASSERT_TRUE(dm->isConnected()) << dm->connectionError().toStdString();
    }

    void run(const QString &sql, const QVariantMap &params = {})
    {
        Dataset statement(&writer);
        statement.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            statement.setParam(it.key(), it.value());
        statement.execSQL();
    }

    // Adds the member and queues them, the way Vesmar's badge window does.
    qint64 queue(const Membro &m)
    {
        const qint64 id = add(m);
        queue(id);
        return id;
    }

    // Adds the member without queueing them; gives their number.
    qint64 add(const Membro &m)
    {
        run(QStringLiteral(
                "INSERT INTO TBL_MEMBROS (NOME, TRATAMENTO, MINISTERIO, FOTO, VALIDADE_CARTEIRA, CAMPO15, "
                "DATA_NASC, RG) VALUES (:NOME, :TRAT, :MIN, :FOTO, :VAL, :C15, '1980-03-09', "
                "'12.345.678-9')"),
            {{"NOME", m.nome},
             {"TRAT", m.tratamento},
             {"MIN", m.ministerio},
             {"FOTO", m.foto.isEmpty() ? QVariant() : QVariant(m.foto)},
             {"VAL", m.validade},
             {"C15", m.campo15}});
        Dataset last(&writer);
        last.setSql(QStringLiteral("SELECT MAX(ID) AS ID FROM TBL_MEMBROS"));
        last.open();
        return last.asInteger(QStringLiteral("ID"));
    }

    // Queues the member numbered `id` behind everyone queued before.
    void queue(qint64 id)
    {
        run(QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) "
                           "SELECT M.ID, M.NOME, T.TRATAMENTO FROM TBL_MEMBROS M "
                           "LEFT JOIN TBL_TRATAMENTOS T ON T.ID = M.TRATAMENTO WHERE M.ID = :ID"),
            {{"ID", id}});
    }

    // A photo of one colour in the photo folder (or at `path` when given).
    void photo(const QString &name, const QColor &color, const QString &path = {})
    {
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(path.isEmpty() ? fotos + name : path, "JPG"));
    }

    QTemporaryDir home;
    QString dbPath;
    QString fotos;
    Database writer{QStringLiteral("test-writer")};
    std::unique_ptr<TDM> dm;
};

class CardChurchAmbos : public CardChurch, public ::testing::WithParamInterface<Backend>
{
protected:
    bool onServer() const override { return GetParam() == Backend::Server; }
};
