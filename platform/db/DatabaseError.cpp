#include "DatabaseError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace {

// The column a constraint message names: "TBL_MEMBROS.NOME" gives NOME; an
// index on an expression, "index 'TBL_ACESSO_USUARIO'", gives the last word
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

// A failure of the driver that has no text of its own: SQLite's text,
// introduced in Portuguese.
QString driverMessage(const QString &technical)
{
    const QString known = DatabaseError::translate(technical);
    return known.isEmpty() ? QStringLiteral("O banco de dados recusou a operação: %1").arg(technical) : known;
}

} // namespace

DatabaseError::DatabaseError(const QString &message)
    : DatabaseError(message, translate(message))
{ }

DatabaseError::DatabaseError(const QSqlError &error)
    : DatabaseError(error.text(), driverMessage(error.text()))
{ }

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
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O banco de dados está em uso por outro usuário. Aguarde alguns instantes "
                                   "e tente novamente.");
         }},
        {QRegularExpression(QStringLiteral("readonly database")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "O banco de dados não aceita gravação: o arquivo ou a sua pasta é somente "
                 "para leitura. Peça ao responsável pelo computador para liberar a gravação.");
         }},
        {QRegularExpression(QStringLiteral("database or disk is full")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O disco onde está o banco de dados está cheio: nada foi gravado. Libere "
                                   "espaço e tente novamente.");
         }},
        {QRegularExpression(QStringLiteral("UNIQUE constraint failed: (.+?)(?: Unable| \\(|$)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("Já existe um registro com o mesmo valor no campo %1.")
                 .arg(columnOf(m.captured(1)));
         }},
        {QRegularExpression(QStringLiteral("NOT NULL constraint failed: (\\S+)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O campo %1 deve ser preenchido.").arg(columnOf(m.captured(1)));
         }},
        {QRegularExpression(QStringLiteral("CHECK constraint failed: (.+?)(?: Unable to| \\(\\d+\\)|$)")),
         [](const QRegularExpressionMatch &m) { return checkMessage(m.captured(1)); }},
        {QRegularExpression(QStringLiteral("FOREIGN KEY constraint failed")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "O registro está ligado a outros: ele é usado em outro cadastro, ou aponta "
                 "para um registro que não existe mais.");
         }},
        {QRegularExpression(QStringLiteral("cannot store \\w+ value in \\w+ column (\\S+)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O campo %1 não aceita o valor informado.").arg(columnOf(m.captured(1)));
         }},
        {QRegularExpression(QStringLiteral("disk I/O error")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("Erro de leitura ou gravação no disco onde está o banco de dados.");
         }},
        {QRegularExpression(QStringLiteral("database disk image is malformed|file is not a database")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O arquivo do banco de dados está danificado. Recupere a última cópia de "
                                   "segurança.");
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
