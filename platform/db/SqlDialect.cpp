#include "SqlDialect.h"

#include "TextFold.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform::db {

namespace {

constexpr qint64 kMinMSecs = -53688LL * DbValue::MSecsPerDay;  // 01/01/1753
constexpr qint64 kMaxMSecs = 2958465LL * DbValue::MSecsPerDay; // 31/12/9999 00:00

// The text with the inside of quoted strings, quoted names and comments
// blanked out, so patterns only match the statement's own words.
QString maskQuoted(const QString &sql)
{
    QString m = sql;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        QChar close;
        if (c == u'\'')
            close = u'\'';
        else if (c == u'"')
            close = u'"';
        else if (c == u'[')
            close = u']';
        if (!close.isNull()) {
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        m[j] = m[j + 1] = u'_';
                        ++j;
                        continue;
                    }
                    break;
                }
                m[j] = u'_';
            }
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                m[i++] = u' ';
            continue;
        }
        ++i;
    }
    return m;
}

struct Edit
{
    qsizetype pos;
    qsizetype len;
    QString with;
};

} // namespace

SqlDialect::SqlDialect(Kind kind, bool foldingCollation, DbProvider provider)
    : m_kind(kind), m_foldingCollation(foldingCollation), m_provider(provider)
{}

const SqlDialect &SqlDialect::sqlServer()
{
    static const SqlDialect d(Kind::SqlServer, true, DbProvider::SqlServerOdbc);
    return d;
}

const SqlDialect &SqlDialect::sqlite()
{
    static const SqlDialect d(Kind::Sqlite, true, DbProvider::Sqlite);
    return d;
}

QStringList SqlDialect::sessionSetup() const
{
    if (m_kind == Kind::SqlServer)
        return {QStringLiteral("Set DateFormat dmy")};
    return {};
}

QString SqlDialect::withDateFormatPrefix(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*set\\s+dateformat\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (re.match(sql).hasMatch())
        return sql;
    return QStringLiteral("SET DATEFORMAT dmy; ") + sql;
}

QString SqlDialect::prepare(const QString &sql) const
{
    if (m_kind == Kind::SqlServer)
        return sql;

    // Each pattern below needs its word in the text; most statements hold
    // none of them, and go through without being scanned.
    const auto has = [&sql](QLatin1StringView word) { return sql.contains(word, Qt::CaseInsensitive); };
    const bool dateFormat = has(QLatin1StringView("dateformat"));
    const bool hints = has(QLatin1StringView("with"));
    const bool nulls = has(QLatin1StringView("null"));
    const bool collations = has(QLatin1StringView("collate"));

    QString text = sql;
    // Leading date-format statements: SQLite keeps dates as ISO text.
    static const QRegularExpression leading(QStringLiteral("^\\s*set\\s+dateformat\\s+dmy\\s*(;|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (dateFormat) {
        const QRegularExpressionMatch m = leading.match(text);
        if (!m.hasMatch())
            break;
        text = text.mid(m.capturedEnd());
        while (!text.isEmpty() && text.front().isSpace())
            text.remove(0, 1);
    }
    if (text.trimmed().isEmpty())
        return QString();
    if (!dateFormat && !hints && !nulls && !collations)
        return text;

    const QString masked = maskQuoted(text);
    QList<Edit> edits;
    static const QRegularExpression hint(QStringLiteral("\\bwith\\s*\\(([^)]*)\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = hints ? hint.globalMatch(masked) : QRegularExpressionMatchIterator(); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).trimmed().compare(QLatin1String("nolock"), Qt::CaseInsensitive) != 0)
            throw DbError::notSupported(m_provider, QStringLiteral("sugerencia de tabla '%1'").arg(m.captured(0)));
        edits.append({m.capturedStart(), m.capturedLength(), QString()});
    }
    static const QRegularExpression isnull(QStringLiteral("\\bisnull\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = nulls ? isnull.globalMatch(masked) : QRegularExpressionMatchIterator(); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        edits.append({m.capturedStart(), m.capturedLength(), QStringLiteral("ifnull(")});
    }
    static const QRegularExpression collate(QStringLiteral("\\bcollate\\s+([a-z0-9_]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = collations ? collate.globalMatch(masked) : QRegularExpressionMatchIterator(); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        const bool folding = name.compare(foldingCollationName(), Qt::CaseInsensitive) == 0;
        if (!folding || !m_foldingCollation)
            throw DbError::notSupported(m_provider, QStringLiteral("intercalación '%1'").arg(name));
    }
    static const QRegularExpression dateformat(QStringLiteral("\\bset\\s+dateformat\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (dateFormat && dateformat.match(masked).hasMatch())
        throw DbError::notSupported(m_provider, QStringLiteral("SET DATEFORMAT dentro de la sentencia"));

    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.pos > b.pos; });
    for (const Edit &e : edits)
        text.replace(e.pos, e.len, e.with);
    return text;
}

QString SqlDialect::quoteString(const QString &text)
{
    QString s = text;
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString SqlDialect::fieldName(const QString &name)
{
    if (name.contains(u' '))
        return QStringLiteral("[%1]").arg(name);
    return name;
}

QString SqlDialect::quoteIdentifier(const QString &name)
{
    QString s = name;
    s.replace(u']', QLatin1String("]]"));
    return u'[' + s + u']';
}

QString SqlDialect::outOfRangeMessage()
{
    return QStringLiteral("La fecha está fuera del rango admitido por la base de datos.");
}

void SqlDialect::checkDateRange(qint64 msecs)
{
    if (msecs < kMinMSecs || msecs > kMaxMSecs)
        throw DbConvertError(outOfRangeMessage());
}

QString SqlDialect::dateLiteral(qint64 msecs, DatePart part) const
{
    const DbValue v = DbValue::fromMSecs(msecs);
    const QDate date = v.toDate();
    const QTime time = v.toTime();
    if (part == DatePart::Time) {
        if (m_kind == Kind::SqlServer)
            return quoteString(time.toString(QStringLiteral("HH:mm:ss")));
        return quoteString(isoDateText(time.msecsSinceStartOfDay()));
    }
    checkDateRange(msecs);
    if (m_kind == Kind::Sqlite) {
        if (part == DatePart::Date)
            return quoteString(isoDateText(dayZero().daysTo(date) * DbValue::MSecsPerDay));
        return quoteString(isoDateText(msecs));
    }
    QString s = date.toString(QStringLiteral("dd/MM/yyyy"));
    if (part == DatePart::DateTime && time.msecsSinceStartOfDay() != 0)
        s += time.toString(QStringLiteral(" HH:mm:ss"));
    return quoteString(s);
}

QString SqlDialect::literal(const DbValue &value, DbType type) const
{
    if (value.isEmptyOrNull())
        return QStringLiteral("Null");
    if (isDateType(type) || value.kind() == DbValue::Kind::DateTime) {
        const DatePart part = type == DbType::Date ? DatePart::Date
            : type == DbType::Time                 ? DatePart::Time
                                                   : DatePart::DateTime;
        return dateLiteral(value.toMSecs(), part);
    }
    if (type == DbType::Bool || value.kind() == DbValue::Kind::Bool)
        return boolLiteral(value.toBool());
    if (isStringType(type) || type == DbType::Guid || value.kind() == DbValue::Kind::String) {
        if (isStringType(type) || type == DbType::Guid || type == DbType::Unknown)
            return quoteString(value.toString());
    }
    if (value.kind() == DbValue::Kind::Bytes)
        return QStringLiteral("0x") + QString::fromLatin1(value.toBytes().toHex());
    // Numbers: the value as a number, never as pasted text.
    if (value.isNumeric()) {
        QString s = value.toString();
        s.replace(u',', u'.');
        return s;
    }
    const QString text = value.toString().trimmed();
    const auto number = Decimal::parse(text, text.contains(u'.') ? u'.' : u',');
    if (!number)
        throw DbConvertError(QStringLiteral("'%1' no es un valor numérico válido").arg(value.toString()));
    return number->toString();
}

QString SqlDialect::maxIdQuery(const QString &table, const QString &column) const
{
    if (m_kind == Kind::SqlServer)
        return QStringLiteral("SELECT MAX(%1) FROM %2 WITH (UPDLOCK, HOLDLOCK)")
            .arg(quoteIdentifier(column), quoteIdentifier(table));
    return QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoteIdentifier(column), quoteIdentifier(table));
}

QString SqlDialect::beginTransactionSql(bool immediate) const
{
    if (m_kind == Kind::SqlServer)
        return QStringLiteral("BEGIN TRANSACTION");
    return immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString SqlDialect::commitSql() const
{
    return m_kind == Kind::SqlServer ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("COMMIT");
}

QString SqlDialect::rollbackSql() const
{
    return m_kind == Kind::SqlServer ? QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")
                                     : QStringLiteral("ROLLBACK");
}

} // namespace platform::db
