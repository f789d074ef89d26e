#pragma once

#include "Database.h"
#include "Dataset.h"
#include "VesmarFiles.h"

#include <QObject>
#include <QString>

// The card printer's data module: its one connection to the church database
// and the badge-queue query the grid, the count and the cards read.
//
// The connection is read-only at the driver: this program can never write
// the church's data, not even by mistake. It opens only a church database of
// exactly the schema this build knows: an older file is upgraded by Vesmar
// (which writes), a newer one belongs to a newer program. A failed
// connection leaves the module without one; connectionError() says why.
class TDM : public QObject
{
    Q_OBJECT

public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    bool isConnected() const { return Conexao.isOpen(); }
    QString connectionError() const { return m_connectionError; }

    // What the start-up box says after a failed connection: the text and,
    // below it, why. A database that only waits for Vesmar's upgrade is no
    // matter of the path: the box then gives the instruction itself.
    struct ConnectionNotice
    {
        QString text;
        QString reason;
    };
    ConnectionNotice connectionNotice() const;

    Database Conexao{QStringLiteral("Conexao"), VesmarFiles::churchDatabase()};
    // The queue as Vesmar's badge window lists it (FilaDeCrachas::statementQ):
    // the cards come out in the order members were queued.
    Dataset *const Query_Crachas;
    Dataset *const DS_Crachas = Query_Crachas;

private:
    void DataModuleCreate();
    QString m_connectionError;
};

// The program's data module, made at start after the main window.
extern TDM *DM;
