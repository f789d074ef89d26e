/*
 * Feeds the register's search grid a page at a time. The constructor declares the grid's columns
 * on LinhasPorPagina. busca clears the rows and hands over a function that builds the statement
 * for the page after a given last row. For the first page that function gets no row; afterwards it
 * passes the last row's NOME_BUSCA, NOME and ID as the point to continue after.
 */
#include "ResultadoDaBusca.h"

#include "Database.h"

namespace {

// The grid's columns, in the order of the search statement's first columns;
// NOME_BUSCA comes after them, read only to continue after a page.
QVector<LinhasPorPagina::Coluna> colunas()
{
    // Each entry is a column name and its width; only DATA_NASC sets the third value.
    return {{QStringLiteral("ID"), 60},
            {QStringLiteral("NOME"), 260},
            {QStringLiteral("TELEFONE1"), 110},
            {QStringLiteral("TELEFONE2"), 110},
            {QStringLiteral("CELULAR"), 110},
            {QStringLiteral("ENDERECO"), 200},
            {QStringLiteral("NUMERO"), 60},
            {QStringLiteral("BAIRRO"), 140},
            {QStringLiteral("DATA_NASC"), 90, true},
            {QStringLiteral("PAIS_ORIGEM"), 110},
            {QStringLiteral("TRATAMENTO"), 110}};
}
// Row positions: NOME is second in the list above. NOME_BUSCA is at 11, just past the eleven
// listed columns (0 to 10).
constexpr int kColunaNome = 1;
constexpr int kColunaNomeBusca = 11;

} // namespace

ResultadoDaBusca::ResultadoDaBusca(Database &database, QObject *parent)
    : LinhasPorPagina(database, TamanhoDaPagina, parent)
    , m_database(database)
{
    defineColunas(colunas());
}

void ResultadoDaBusca::busca(CadastroMembros::ModoBusca modo, const QString &texto)
{
    limpa();
    // Chosen once: every page of the search goes the same way.
    const CadastroMembros::Caminho caminho = modo == CadastroMembros::ModoBusca::NomeEmQualquerParte
        ? CadastroMembros::caminhoDaBusca(m_database, texto)
        : CadastroMembros::Caminho::PelaOrdemDosNomes;
    le([modo, texto, caminho](const Linha *ultima) {
        std::optional<CadastroMembros::FimDaPagina> depois;
        // No last row means the first page, so depois stays empty.
        if (ultima)
            depois = CadastroMembros::FimDaPagina{ultima->value(kColunaNomeBusca), ultima->value(kColunaNome),
                                                  ultima->value(0).toLongLong()};
        const CadastroMembros::Busca busca =
            CadastroMembros::busca(modo, texto, TamanhoDaPagina, depois, caminho);
        return ComandoSql{busca.sql, busca.parametros};
    });
}

qint64 ResultadoDaBusca::codigo(int linha) const
{
    // Column 0 is ID.
    return valor(linha, 0).toLongLong();
}
