/*
 * Adapts statements written for SQL Server to the engine in use, and writes values as SQL literals
 * for it. For SQL Server prepare hands the text back unchanged; otherwise it strips leading date
 * format settings, looks for the few words that need a rewrite, and searches a masked copy so that
 * quoted text is not touched. Edits are collected as positions and applied at the end, and
 * constructs it has no rewrite for raise an error. Date literals depend on sessionSetup: SQL
 * Server gets day before month, which is read correctly only under that setting.
 */
#include "SqlDialect.h"

#include "TextFold.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform::db {

namespace {

// Both limits are whole days counted from 30/12/1899, turned into milliseconds.
constexpr qint64 kMinMSecs = -53688LL * DbValue::MSecsPerDay;  // 01/01/1753
constexpr qint64 kMaxMSecs = 2958465LL * DbValue::MSecsPerDay; // 31/12/9999 00:00

// The text with the inside of quoted strings, quoted names and comments
// blanked out, so patterns only match the statement's own words.
QString maskQuoted(const QString &sql)
{
    QString masked = sql;
    // Calling data() detaches the copy from sql, so the writes do not reach the caller's text.
    char16_t *m = reinterpret_cast<char16_t *>(masked.data());
    const char16_t *t = reinterpret_cast<const char16_t *>(sql.constData());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const char16_t c = t[i];
        char16_t close = 0;
        if (c == u'\'')
            close = u'\'';
        else if (c == u'"')
            close = u'"';
        else if (c == u'[')
            close = u']';
        if (close) {
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (t[j] == close) {
                    // A doubled quote is part of the text and does not end it, so both signs are
                    // masked and the scan goes on.
                    if (close != u']' && j + 1 < n && t[j + 1] == close) {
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
        if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            // Stops before the line feed, which stays, so the words of the next line are still
            // seen.
            while (i < n && t[i] != u'\n')
                m[i++] = u' ';
            continue;
        }
        ++i;
    }
    return masked;
}

struct Edit
{
    qsizetype pos;
    qsizetype len;
    QString with;
};

// The statements' words are matched as the patterns' case-insensitive
// matching does: ASCII letters in either case, and the two signs that fold
// to an ASCII letter (long s, Kelvin sign).
bool sameLetter(QChar c, char lower)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z' ? u + 32 : u) == char16_t(lower);
    return (lower == 's' && u == 0x017F) || (lower == 'k' && u == 0x212A);
}

// Compares only the letters of the word, which must be given in lower case, and stops safely at
// the end of the text. Callers check for themselves what stands before and after.
bool wordAt(QStringView text, qsizetype i, const char *word)
{
    for (; *word; ++word, ++i)
        if (i >= text.size() || !sameLetter(text[i], *word))
            return false;
    return true;
}

// The blanks of the patterns: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

qsizetype skipBlanks(QStringView text, qsizetype i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// "set dateformat" at the start, after blanks, as a word of its own.
bool startsWithDateFormat(QStringView text)
{
    const qsizetype i = skipBlanks(text, 0);
    if (!wordAt(text, i, "set"))
        return false;
    const qsizetype j = skipBlanks(text, i + 3);
    // No blank between the two words means "setdateformat", which is another word. The 10 below is
    // the length of "dateformat".
    if (j == i + 3 || !wordAt(text, j, "dateformat"))
        return false;
    return j + 10 == text.size() || !isWordChar(text[j + 10]);
}

// "set dateformat dmy" at the start, blanks before and after, ended by ";"
// or by the end of the text: where it ends, or -1.
qsizetype leadingDateFormatEnd(QStringView text)
{
    qsizetype i = skipBlanks(text, 0);
    if (!wordAt(text, i, "set"))
        return -1;
    qsizetype j = skipBlanks(text, i + 3);
    if (j == i + 3 || !wordAt(text, j, "dateformat"))
        return -1;
    i = skipBlanks(text, j + 10);
    if (i == j + 10 || !wordAt(text, i, "dmy"))
        return -1;
    i = skipBlanks(text, i + 3);
    if (i == text.size())
        return i;
    return text[i] == u';' ? i + 1 : -1;
}

// Which of the rewrite's words the text holds, in any letter case. None of
// them has a letter with another sign folding to it, so ASCII letters are
// all there is to look at.
struct Words
{
    bool with = false;
    bool null = false;
    bool collate = false;
    bool dateformat = false;
};

bool lettersAt(const char16_t *p, const char16_t *end, const char *word)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter. As the words hold only small
    // letters, no other sign can come out equal.
    for (; *word; ++word, ++p)
        if (p == end || (*p | 0x20) != char16_t(*word))
            return false;
    return true;
}

// A cheap first look, without regard to word limits or quotes. Finding too much costs only the
// closer search in prepare. The call isnull is looked for by its "null", because the letter s has
// another sign folding to it.
Words wordsIn(QStringView text)
{
    Words w;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    for (; p < end; ++p) {
        switch (*p | 0x20) {
        case u'w': w.with = w.with || lettersAt(p, end, "with"); break;
        case u'n': w.null = w.null || lettersAt(p, end, "null"); break;
        case u'c': w.collate = w.collate || lettersAt(p, end, "collate"); break;
        case u'd': w.dateformat = w.dateformat || lettersAt(p, end, "dateformat"); break;
        default: break;
        }
    }
    return w;
}

// Every "isnull (" of the text standing on its own: where it starts and
// where its parenthesis ends.
QList<std::pair<qsizetype, qsizetype>> isnullCalls(QStringView text)
{
    QList<std::pair<qsizetype, qsizetype>> calls;
    qsizetype i = 0;
    while (i + 6 <= text.size()) {
        if ((text[i].unicode() | 0x20) == u'i' && wordAt(text, i, "isnull")
            && (i == 0 || !isWordChar(text[i - 1]))) {
            const qsizetype open = skipBlanks(text, i + 6);
            if (open < text.size() && text[open] == u'(') {
                calls.append({i, open + 1});
                // Goes on right after the parenthesis, so a call nested among the arguments is
                // found too. "ISNULL (a, 0)" gives start 0 and end 8, blank included.
                i = open + 1;
                continue;
            }
        }
        ++i;
    }
    return calls;
}

struct Hint
{
    qsizetype start;
    qsizetype end;   // after the closing parenthesis
    QStringView inside;
};

// Every table hint "with (...)" of the text, the word standing on its own.
QList<Hint> tableHints(QStringView text)
{
    QList<Hint> hints;
    qsizetype i = 0;
    while (i + 4 <= text.size()) {
        if ((text[i].unicode() | 0x20) == u'w' && wordAt(text, i, "with")
            && (i == 0 || !isWordChar(text[i - 1]))) {
            const qsizetype open = skipBlanks(text, i + 4);
            // Without a parenthesis after it the word is no hint: the WITH that opens a common
            // table expression has a name there.
            if (open < text.size() && text[open] == u'(') {
                const qsizetype close = text.indexOf(u')', open + 1);
                if (close >= 0) {
                    // The inside is a view into the text passed in, which must outlive the list of
                    // hints.
                    hints.append({i, close + 1, text.mid(open + 1, close - open - 1)});
                    i = close + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    return hints;
}

} // namespace

SqlDialect::SqlDialect(Kind kind, bool foldingCollation, DbProvider provider)
    : m_kind(kind), m_foldingCollation(foldingCollation), m_provider(provider)
{}

// One shared object, built on first use and kept until the program ends, so callers may hold on to
// the reference.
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
    // A setting already at the start is kept whatever date order it names, so the prefix is not
    // put in twice.
    if (startsWithDateFormat(sql))
        return sql;
    return QStringLiteral("SET DATEFORMAT dmy; ") + sql;
}

QStringView SqlDialect::withoutLeadingDateFormat(QStringView sql)
{
    // SQLite keeps dates as ISO text.
    for (qsizetype end = leadingDateFormatEnd(sql); end >= 0; end = leadingDateFormatEnd(sql)) {
        sql = sql.sliced(end);
        while (!sql.isEmpty() && sql.front().isSpace())
            sql = sql.sliced(1);
    }
    return sql;
}

QString SqlDialect::prepare(const QString &sql) const
{
    if (m_kind == Kind::SqlServer)
        return sql;

    const QStringView body = withoutLeadingDateFormat(sql);
    // A statement that did nothing but set the date format leaves nothing to run, which is told by
    // an empty string.
    if (body.trimmed().isEmpty())
        return QString();
    // Equal sizes mean that nothing was stripped, so the string is shared instead of copied.
    QString text = body.size() == sql.size() ? sql : body.toString();
    // Each rewrite below needs its word in the text; most statements hold
    // none of them, and go through untouched.
    const Words words = wordsIn(text);
    if (!words.with && !words.null && !words.collate && !words.dateformat)
        return text;

    const QString masked = maskQuoted(text);
    QList<Edit> edits;
    // A nolock hint is simply removed. Any other hint asks for locking that this rewrite cannot
    // give, so it raises instead of being dropped silently.
    for (const Hint &h : words.with ? tableHints(masked) : QList<Hint>()) {
        if (h.inside.trimmed().compare(QLatin1String("nolock"), Qt::CaseInsensitive) != 0)
            throw DbError::notSupported(
                m_provider, QStringLiteral("sugerencia de tabla '%1'").arg(masked.mid(h.start, h.end - h.start)));
        edits.append({h.start, h.end - h.start, QString()});
    }
    for (const auto &[start, end] : words.null ? isnullCalls(masked) : QList<std::pair<qsizetype, qsizetype>>())
        edits.append({start, end - start, QStringLiteral("ifnull(")});
    static const QRegularExpression collate(QStringLiteral("\\bcollate\\s+([a-z0-9_]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A COLLATE clause stays in the text, but it is accepted only when it names the folding
    // collation and this dialect was made with support for it.
    for (auto it = words.collate ? collate.globalMatch(masked) : QRegularExpressionMatchIterator(); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        const bool folding = name.compare(foldingCollationName(), Qt::CaseInsensitive) == 0;
        if (!folding || !m_foldingCollation)
            throw DbError::notSupported(m_provider, QStringLiteral("intercalación '%1'").arg(name));
    }
    static const QRegularExpression dateformat(QStringLiteral("\\bset\\s+dateformat\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Settings at the start are gone by now, so one found here is further inside the statement or
    // in a form that could not be stripped.
    if (words.dateformat && dateformat.match(masked).hasMatch())
        throw DbError::notSupported(m_provider, QStringLiteral("SET DATEFORMAT dentro de la sentencia"));

    // Applied from the last position to the first, so that a replacement does not shift those
    // still to come. In "SELECT ISNULL(a,0) FROM T WITH (NOLOCK)" the hint at 26 goes first, then
    // the call at 7 becomes "ifnull(".
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.pos > b.pos; });
    for (const Edit &e : edits)
        text.replace(e.pos, e.len, e.with);
    return text;
}

QString SqlDialect::quoteString(const QString &text)
{
    // Built in one allocation: every condition of a statement goes through here.
    QString s;
    // Room for the text, one more sign per quote and the two outer quotes: O'Brien needs 7 + 1 + 2
    // = 10.
    s.reserve(text.size() + text.count(u'\'') + 2);
    s += u'\'';
    for (const QChar c : text) {
        if (c == u'\'')
            s += c;
        s += c;
    }
    s += u'\'';
    return s;
}

QString SqlDialect::fieldName(const QString &name)
{
    // A name without a space comes back as given, so a qualified name such as T.Code keeps its
    // parts.
    if (name.contains(u' '))
        return QStringLiteral("[%1]").arg(name);
    return name;
}

QString SqlDialect::quoteIdentifier(const QString &name)
{
    QString s = name;
    // A closing bracket inside the name is doubled so that it does not end the identifier: a]b
    // becomes [a]]b]. The whole text is one identifier, so a table and a column must be quoted
    // separately.
    s.replace(u']', QLatin1String("]]"));
    return u'[' + s + u']';
}

QString SqlDialect::outOfRangeMessage()
{
    return QStringLiteral("La fecha está fuera del rango admitido por la base de datos.");
}

// Both limits are admitted. The upper one is midnight, so a later time on 31/12/9999 raises.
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
    // Only the time of day is used here, so the date range is not checked. SQL Server gets whole
    // seconds; otherwise the time is written as that moment on day zero.
    if (part == DatePart::Time) {
        if (m_kind == Kind::SqlServer)
            return quoteString(time.toString(QStringLiteral("HH:mm:ss")));
        return quoteString(isoDateText(time.msecsSinceStartOfDay()));
    }
    checkDateRange(msecs);
    if (m_kind == Kind::Sqlite) {
        // Multiplying whole days back into milliseconds cuts off the time, so a Date column gets
        // midnight.
        if (part == DatePart::Date)
            return quoteString(isoDateText(dayZero().daysTo(date) * DbValue::MSecsPerDay));
        return quoteString(isoDateText(msecs));
    }
    QString s = date.toString(QStringLiteral("dd/MM/yyyy"));
    // A moment at midnight is written as the date alone. Milliseconds are not written for SQL
    // Server.
    if (part == DatePart::DateTime && time.msecsSinceStartOfDay() != 0)
        s += time.toString(QStringLiteral(" HH:mm:ss"));
    return quoteString(s);
}

// The order of the tests matters. Empty values come first, and then the column's type can overrule
// the kind of value: a number for a text column is quoted, while a text for a numeric column falls
// through to be parsed as a number.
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
    // A text with a point is read with the point as decimal separator, otherwise with the comma,
    // so "12.5" and "12,5" are both understood. Text that is not a number raises and never reaches
    // the statement.
    const auto number = Decimal::parse(text, text.contains(u'.') ? u'.' : u',');
    if (!number)
        throw DbConvertError(QStringLiteral("'%1' no es un valor numérico válido").arg(value.toString()));
    return number->toString();
}

// On SQL Server the hints keep the rows read locked until the transaction ends, so two sessions
// cannot both take the same maximum; this needs an open transaction. Passing both names in one arg
// call keeps a "%2" inside a name from being replaced.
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
    // IMMEDIATE takes SQLite's write lock at the start instead of at the first write. SQL Server
    // has no such form here, so the flag changes nothing for it.
    return immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString SqlDialect::commitSql() const
{
    return m_kind == Kind::SqlServer ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("COMMIT");
}

QString SqlDialect::rollbackSql() const
{
    // SQL Server may already have ended the transaction itself after an error, and a rollback with
    // none open would raise another; the count avoids that.
    return m_kind == Kind::SqlServer ? QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")
                                     : QStringLiteral("ROLLBACK");
}

} // namespace platform::db
