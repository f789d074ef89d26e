#pragma once

// Rows of the assets register and its lookup lists, written straight into
// the church database the data module is connected to.

#include "FrmDM.h"
#include "Money.h"

#include <QImage>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

struct Bem
{
    QString numero;
    QString descricao;
    QVariant igreja; // TBL_MINISTERIOS.ID or NULL
    QVariant departamento; // TBL_DEPARTAMENTOS.ID or NULL
    QVariant tipo; // TBL_TIPOS.ID or NULL
    QString local;
    QString foto;
};

inline qint64 insereLinha(const QString &sql, const QVariantList &valores)
{
    QSqlQuery query(DM->ADOConexao.connection());
    query.prepare(sql);
    for (const QVariant &v : valores)
        query.addBindValue(v);
    EXPECT_TRUE(query.exec()) << sql.toStdString();
    return query.lastInsertId().toLongLong();
}

inline qint64 insereIgreja(const QString &nome)
{
    return insereLinha(QStringLiteral("INSERT INTO TBL_MINISTERIOS (MINISTERIO) VALUES (?)"), {nome});
}

inline qint64 insereDepartamento(const QString &nome)
{
    return insereLinha(QStringLiteral("INSERT INTO TBL_DEPARTAMENTOS (DEPARTAMENTO) VALUES (?)"), {nome});
}

inline qint64 insereTipo(const QString &nome)
{
    return insereLinha(QStringLiteral("INSERT INTO TBL_TIPOS (TIPO) VALUES (?)"), {nome});
}

inline qint64 insereBem(const Bem &b)
{
    return insereLinha(
        QStringLiteral("INSERT INTO TBL_BENS_PATRIMONIAIS "
                       "(NUMERO, DESCRICAO, ID_MINISTERIO, ID_DEPARTAMENTO, ID_TIPO, LOCAL, FOTO) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {b.numero, b.descricao, b.igreja, b.departamento, b.tipo,
         b.local.isEmpty() ? QVariant() : QVariant(b.local),
         b.foto.isEmpty() ? QVariant() : QVariant(b.foto)});
}

// A small picture of one colour, saved in the given format.
inline bool salvaFigura(const QString &caminho, QColor cor, const char *formato)
{
    QImage figura(24, 16, QImage::Format_RGB32);
    figura.fill(cor);
    return figura.save(caminho, formato);
}
