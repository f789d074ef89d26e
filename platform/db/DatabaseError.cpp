#include "DatabaseError.h"
#include "Money.h"

#include "ServerLogin.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// The column a constraint message names: "TBL_MEMBROS.NOME" gives NOME; an
// index on an expression, "index 'TBL_GRUPOS_NOME'", gives the last word
// of the index's name, which by this schema's habit is the column.
QString columnOf(const QString &target)
{
    static const QRegularExpression index(QStringLiteral("^index '(\\w+)'"));
    if (const auto m = index.match(target); m.hasMatch())
        return m.captured(1).section(u'_', -1);
    return target.section(u',', 0, 0).section(u'.', -1).trimmed();
}

// The first column of a CHECK expression: a name that is neither a
// function nor an SQL word.
QString columnOfCheck(const QString &expression)
{
    static const QRegularExpression word(QStringLiteral("\\b([A-Za-z_]\\w*)\\b(\\s*\\()?"));
    static const QStringList sqlWords = {"IN", "GLOB", "LIKE", "AND", "OR", "NOT", "NULL", "IS", "BETWEEN"};
    auto it = word.globalMatch(expression);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(2).isEmpty() && !sqlWords.contains(m.captured(1).toUpper()))
            return m.captured(1);
    }
    return expression;
}

QString checkMessage(const QString &expression)
{
    const QString column = columnOfCheck(expression);
    static const QRegularExpression maxLength(QStringLiteral("length\\(\\w+\\)\\s*<=\\s*(\\d+)"));
    if (const auto m = maxLength.match(expression); m.hasMatch())
        return QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(column, m.captured(1));
    if (expression.contains(QStringLiteral("GLOB '[0-9][0-9][0-9][0-9]-")))
        return QStringLiteral("O campo %1 deve conter uma data válida.").arg(column);
    return QStringLiteral("O valor informado no campo %1 não é aceito.").arg(column);
}

const QString inUse = QStringLiteral(
    "O banco de dados está em uso por outro usuário. Aguarde alguns instantes e tente novamente.");
const QString diskFull = QStringLiteral(
    "O disco onde está o banco de dados está cheio: nada foi gravado. Libere espaço e tente novamente.");
const QString brokenReference =
    QStringLiteral("O registro está ligado a outros: ele é usado em outro cadastro, ou "
                   "aponta para um registro que não existe mais.");
const QString lostConnection =
    QStringLiteral("A conexão com o servidor do banco de dados foi perdida: nada desta operação foi "
                   "gravado. O que foi digitado continua na tela: verifique a rede e o servidor e repita "
                   "a operação, pois o programa volta a se conectar sozinho quando o servidor responde.");
const QString loginRefused = QStringLiteral("O servidor do banco de dados recusou o acesso: confira o "
                                            "usuário na conexão e a senha no arquivo .pgpass.");

// The stored search form of a column (USUARIO_BUSCA, the name without case
// or accents) is unique for the column the user typed (USUARIO).
QString unique(QString column)
{
    if (column.endsWith(QLatin1String("_BUSCA")))
        column.chop(6);
    return QStringLiteral("Já existe um registro com o mesmo valor no campo %1.").arg(column);
}

QString firstCapture(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern).match(text).captured(1);
}

// A CHECK the server names: the PostgreSQL schema names each one after what
// it checks (COLUMN_MAX_n, COLUMN_DATA, COLUMN_VALORES), in lower case.
QString serverCheckMessage(const QString &constraint)
{
    static const QRegularExpression maxLength(QStringLiteral("^(\\w+)_max_(\\d+)$"));
    if (const auto m = maxLength.match(constraint); m.hasMatch())
        return QStringLiteral("O campo %1 aceita no máximo %2 caracteres.")
            .arg(m.captured(1).toUpper(), m.captured(2));
    if (constraint.endsWith(QLatin1String("_data")))
        return QStringLiteral("O campo %1 deve conter uma data válida.").arg(constraint.chopped(5).toUpper());
    const QString column =
        constraint.endsWith(QLatin1String("_valores")) ? constraint.chopped(8) : constraint;
    return QStringLiteral("O valor informado no campo %1 não é aceito.").arg(column.toUpper());
}

// PostgreSQL's SQLSTATE codes: the same texts as the file's failures.
QString serverMessage(const QString &state, const QString &technical)
{
    if (state == QLatin1String("23505")) {
        QString column = firstCapture(QStringLiteral("Key \\((\\w+)\\)="), technical);
        if (column.isEmpty()) // an index over an expression: its name ends in the column
            column =
                firstCapture(QStringLiteral("unique constraint \"(\\w+)\""), technical).section(u'_', -1);
        return unique(column.toUpper());
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("O campo %1 deve ser preenchido.")
            .arg(firstCapture(QStringLiteral("null value in column \"(\\w+)\""), technical).toUpper());
    if (state == QLatin1String("23514"))
        return serverCheckMessage(firstCapture(QStringLiteral("check constraint \"(\\w+)\""), technical));
    if (state == QLatin1String("23503"))
        return brokenReference;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return inUse;
    if (state == QLatin1String("25006"))
        return QStringLiteral(
            "O banco de dados não aceita gravação: esta conexão com o servidor é somente para "
            "leitura.");
    if (state == QLatin1String("53100"))
        return diskFull;
    // A sum cast back to BIGINT that does not fit (numeric_value_out_of_range).
    if (state == QLatin1String("22003"))
        return Money::outOfRangeText();
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return lostConnection;
    if (state.startsWith(QLatin1String("28")))
        return loginRefused;
    return DatabaseError::translate(technical);
}

// A failure of the driver that has no text of its own: the database's
// text, introduced in Portuguese. SQLite gives a number as its code,
// PostgreSQL a five-character SQLSTATE.
QString driverMessage(const QSqlError &error)
{
    const QString technical = error.text();
    const QString code = error.nativeErrorCode();
    const QString known =
        code.size() == 5 ? serverMessage(code, technical) : DatabaseError::translate(technical);
    return known.isEmpty() ? QStringLiteral("O banco de dados recusou a operação: %1").arg(technical) : known;
}

} // namespace

DatabaseError::DatabaseError(const QString &message)
    : DatabaseError(message, translate(message))
{ }

DatabaseError::DatabaseError(const QSqlError &error)
    : DatabaseError(error.text(), driverMessage(error))
{ }

DatabaseError::DatabaseError(const QSqlQuery &failed)
    : DatabaseError(failed.lastError())
{
    const pg_conn *server = postgresHandle(failed.driver());
    if (server && PQstatus(server) == CONNECTION_BAD)
        m_userMessage = lostConnection;
}

DatabaseError DatabaseError::connectionLost(const QString &message)
{
    return {message, lostConnection};
}

DatabaseError::DatabaseError(const QString &message, const QString &userMessage)
    : std::runtime_error(message.toStdString())
    , m_userMessage(userMessage.isEmpty() ? translate(message) : userMessage)
{
    if (m_userMessage.isEmpty())
        m_userMessage = message;
}

QString DatabaseError::translate(const QString &technical)
{
    struct Rule
    {
        QRegularExpression pattern;
        QString (*text)(const QRegularExpressionMatch &);
    };
    static const Rule rules[] = {
        {QRegularExpression(QStringLiteral("database (table |schema )?is locked")),
         [](const QRegularExpressionMatch &) { return inUse; }},
        {QRegularExpression(QStringLiteral("readonly database")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "O banco de dados não aceita gravação: o arquivo ou a sua pasta é somente "
                 "para leitura. Peça ao responsável pelo computador para liberar a gravação.");
         }},
        {QRegularExpression(QStringLiteral("database or disk is full")),
         [](const QRegularExpressionMatch &) { return diskFull; }},
        // A commit refused by the connection's check that its file is still
        // the one at its path (SQLite's bare text for a commit hook's no).
        {QRegularExpression(QStringLiteral("^constraint failed\\b")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "O arquivo do banco de dados foi apagado, movido ou substituído enquanto o "
                 "programa estava aberto: nada foi gravado. Feche o programa e abra-o "
                 "novamente.");
         }},
        {QRegularExpression(QStringLiteral("UNIQUE constraint failed: (.+?)(?: Unable| \\(|$)")),
         [](const QRegularExpressionMatch &m) { return unique(columnOf(m.captured(1))); }},
        {QRegularExpression(QStringLiteral("NOT NULL constraint failed: (\\S+)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O campo %1 deve ser preenchido.").arg(columnOf(m.captured(1)));
         }},
        {QRegularExpression(QStringLiteral("CHECK constraint failed: (.+?)(?: Unable to| \\(\\d+\\)|$)")),
         [](const QRegularExpressionMatch &m) { return checkMessage(m.captured(1)); }},
        {QRegularExpression(QStringLiteral("FOREIGN KEY constraint failed")),
         [](const QRegularExpressionMatch &) { return brokenReference; }},
        {QRegularExpression(QStringLiteral("cannot store \\w+ value in \\w+ column (\\S+)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O campo %1 não aceita o valor informado.").arg(columnOf(m.captured(1)));
         }},
        // A SUM() past 64 bits: totals of amounts stored before they had a
        // limit.
        {QRegularExpression(QStringLiteral("^integer overflow\\b")),
         [](const QRegularExpressionMatch &) { return Money::outOfRangeText(); }},
        {QRegularExpression(QStringLiteral("disk I/O error")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("Erro de leitura ou gravação no disco onde está o banco de dados.");
         }},
        {QRegularExpression(QStringLiteral("database disk image is malformed|file is not a database")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O arquivo do banco de dados está danificado. Recupere a última cópia de "
                                   "segurança.");
         }},
        // A PostgreSQL server at connection time (libpq's texts, no SQLSTATE).
        // First the PC's own refusal of a server its connection asked to
        // confirm (sslmode=verify-full): signed by an authority the PC does
        // not trust, for another name, or no authority's certificate at all.
        {QRegularExpression(QStringLiteral("certificate verify failed|does not match host name|"
                                           "root certificate file")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "O servidor do banco de dados não foi confirmado pelo seu certificado: confira o nome do "
                 "servidor na conexão e o certificado da autoridade que o assinou (sslrootcert na "
                 "conexão, ou ~/.postgresql/root.crt).");
         }},
        {QRegularExpression(QStringLiteral("password authentication failed|no password supplied|"
                                           "role \"[^\"]*\" does not exist|certificate")),
         [](const QRegularExpressionMatch &) { return loginRefused; }},
        {QRegularExpression(QStringLiteral("database \"([^\"]*)\" does not exist")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O banco de dados \"%1\" não existe no servidor.").arg(m.captured(1));
         }},
        {QRegularExpression(
             QStringLiteral("server closed the connection unexpectedly|no connection to the server|"
                            "terminating connection|could not receive data from server")),
         [](const QRegularExpressionMatch &) { return lostConnection; }},
        {QRegularExpression(
             QStringLiteral("Connection refused|could not translate host name|timeout expired|"
                            "No route to host|Network is unreachable|could not connect to server")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "Não foi possível conectar ao servidor do banco de dados: verifique se ele está "
                 "ligado e se a rede funciona.");
         }},
        {QRegularExpression(QStringLiteral("unable to open database file")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("Não foi possível abrir o arquivo do banco de dados.");
         }},
    };
    for (const Rule &rule : rules)
        if (const auto m = rule.pattern.match(technical); m.hasMatch())
            return rule.text(m);
    return {};
}
