#pragma once

#include "CadastroMembros.h"

#include <QAbstractTableModel>
#include <QVector>

class Database;
class QTableView;

// The rows of the register's search grid ("Localizar"), read a page at a
// time: a search reads the first page only, and scrolling to the end of the
// grid reads the next one (Qt's canFetchMore/fetchMore), so a keystroke
// costs the same whether it matches ten members or a hundred thousand. Each
// page continues after the last row read (not by an offset), so scrolling
// far costs no more per page. Read-only.
class ResultadoDaBusca : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int TamanhoDaPagina = 100;

    ResultadoDaBusca(Database &database, QObject *parent = nullptr);

    // A new search: the rows shown so far are replaced by its first page.
    // Throws DatabaseError when the statement fails; the grid is then empty.
    void busca(CadastroMembros::ModoBusca modo, const QString &texto);
    // The member code of a row; 0 outside the rows read.
    qint64 codigo(int linha) const;
    // Gives the grid's columns their widths.
    void ajustaLarguras(QTableView &grade) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A further page could not be read (the view asked for it, so nobody
    // else would hear of it): the rows read so far stay, and the grid ends
    // there until the next search.
    void leituraFalhou(const QString &motivo);

private:
    using Linha = QVector<QVariant>;
    QVector<Linha> lePagina(const std::optional<CadastroMembros::FimDaPagina> &depois) const;
    void acrescenta(QVector<Linha> pagina);

    Database &m_database;
    CadastroMembros::ModoBusca m_modo = CadastroMembros::ModoBusca::NomeNoInicio;
    CadastroMembros::Caminho m_caminho = CadastroMembros::Caminho::PelaOrdemDosNomes;
    QString m_texto;
    CadastroMembros::FinaisDosNomes m_finais;
    QVector<Linha> m_linhas;
    bool m_haMais = false;
};
