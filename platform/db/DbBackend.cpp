/*
 * Picks and builds the database backend for a connection string, and turns declared column types
 * and column text into typed values. createBackend asks the factory set by setBackendFactory
 * first; otherwise parseConnectionString splits the string and mapConnectionString chooses between
 * a SQLite file and an ODBC string. On the data side, applyDeclaredType fills a ColumnDef, whose
 * type and scale decodeColumnText then goes by, so the type has to be set before text is decoded.
 * The factory is shared by the whole process, while the parsed types are cached per thread.
 */
#include "DbBackend.h"

#include "OdbcBackend.h"
#include "SqliteBackend.h"

#include <QHash>

namespace platform::db {

namespace {

// A local static is built on first use, whatever the order in which other statics start. It begins
// empty, which createBackend takes as no override.
BackendFactory &factoryOverride()
{
    static BackendFactory f;
    return f;
}

// Puts a value in braces when plain text would be misread: a bare semicolon would end it early.
// "a;b}c" becomes "{a;b}}c}", the inner brace doubled so that it does not close the value.
QString odbcValue(const QString &v)
{
    if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.startsWith(u' ') || v.endsWith(u' ')) {
        QString s = v;
        s.replace(u'}', QLatin1String("}}"));
        return u'{' + s + u'}';
    }
    return v;
}

} // namespace

// Keeps the order of the rows; a NULL comes out as an empty string, because DbValue::toString
// gives that.
QStringList DbBackend::queryFirstColumn(const QString &sql, const QList<DbValue> &params)
{
    RecordsetPtr rs = query(sql, params);
    QStringList out;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        out << rs->value(0).toString();
    return out;
}

// Keeps the pairs in the order written, repeated keys included. 'Password="a;b";User ID=x' gives
// PASSWORD with "a;b" and USER ID with "x".
QList<std::pair<QString, QString>> parseConnectionString(const QString &text)
{
    QList<std::pair<QString, QString>> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Without another equals sign there is no further pair, so the rest of the text is
        // dropped.
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        // Blanks are skipped first so that an opening quote after them is still recognised.
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'' || text[i] == u'{')) {
            const QChar close = text[i] == u'{' ? u'}' : text[i];
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    // A doubled closing mark stands for one literal mark: 'it''s' reads as it's,
                    // and "}}" inside braces as "}", which undoes odbcValue.
                    if (i + 1 < n && text[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Whatever stands between the closing mark and the next semicolon is ignored. A value
            // whose mark is never closed runs to the end of the text.
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

// Handles three families by Provider: SQLite, the SQL Server providers, and plain ODBC strings
// with no provider or MSDASQL. Anything else ends in the DbError at the bottom.
ConnectionSpec mapConnectionString(const QString &text)
{
    const auto pairs = parseConnectionString(text);
    // The outer loop runs over the pairs, so the first pair written wins, not the first name asked
    // for: "Server=a;Data Source=b" gives "a". A key present with an empty value also ends the
    // search.
    auto get = [&](std::initializer_list<const char *> keys) {
        for (const auto &[k, v] : pairs)
            for (const char *key : keys)
                if (k == QLatin1String(key))
                    return v;
        return QString();
    };
    const QString provider = get({"PROVIDER"}).trimmed();
    ConnectionSpec target;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        target.kind = ConnectionSpec::Kind::Sqlite;
        target.sqliteFile = get({"DATA SOURCE"});
        // SQLite itself takes an empty file name as a temporary database, so a missing Data Source
        // is refused here.
        if (target.sqliteFile.isEmpty())
            throw DbError(DbProvider::Sqlite, QStringLiteral("08001"), 0,
                          QStringLiteral("No se indicó el archivo de la base de datos (Data Source)."));
        return target;
    }
    target.kind = ConnectionSpec::Kind::Odbc;
    // Matched by prefix so that names with a version, such as "SQLOLEDB.1" or "SQLNCLI11", are
    // taken too.
    if (provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("SQLNCLI"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("MSOLEDBSQL"), Qt::CaseInsensitive)) {
        QString server = get({"DATA SOURCE", "SERVER", "ADDRESS"}).trimmed();
        QString port;
        // SQL Server strings write the port after a comma, while the ODBC string built here has a
        // PORT entry: "host,1444" becomes SERVER=host and PORT=1444.
        const qsizetype comma = server.indexOf(u',');
        if (comma >= 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        // Both are Microsoft client shorthands for this machine and are replaced by the loopback
        // address. The port is already cut off, so ".,1444" works as well.
        if (server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            server = QStringLiteral("127.0.0.1");
        QStringList parts{QStringLiteral("DRIVER={FreeTDS}"), QStringLiteral("SERVER=") + odbcValue(server)};
        if (!port.isEmpty())
            parts << QStringLiteral("PORT=") + odbcValue(port);
        const QString database = get({"INITIAL CATALOG", "DATABASE"});
        if (!database.isEmpty())
            parts << QStringLiteral("DATABASE=") + odbcValue(database);
        // With Windows authentication the user and password are left out, even if the string has
        // them.
        const QString security = get({"INTEGRATED SECURITY", "TRUSTED_CONNECTION"});
        if (security.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
            || security.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || security.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            parts << QStringLiteral("Trusted_Connection=Yes");
        } else {
            parts << QStringLiteral("UID=") + odbcValue(get({"USER ID", "UID", "USER"}));
            parts << QStringLiteral("PWD=") + odbcValue(get({"PASSWORD", "PWD"}));
        }
        parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
        target.odbcString = parts.join(u';');
        return target;
    }
    // The string goes on to ODBC nearly as written; only the two OLE DB entries are taken out, as
    // they mean nothing to an ODBC driver.
    if (provider.isEmpty() || provider.compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) == 0) {
        QStringList parts;
        bool driver = false;
        for (const auto &[k, v] : pairs) {
            if (k == QLatin1String("PROVIDER") || k == QLatin1String("PERSIST SECURITY INFO"))
                continue;
            driver = driver || k == QLatin1String("DRIVER") || k == QLatin1String("DSN");
            // Parsing removed the quoting, so values are quoted again where needed. A driver name
            // still starting with a brace, as from "{FreeTDS}" within double quotes, passes
            // unchanged.
            parts << k + u'=' + (k == QLatin1String("DRIVER") && v.startsWith(u'{') ? v : odbcValue(v));
        }
        // Without DRIVER or DSN there is nothing for ODBC to connect with, so control falls
        // through to the error.
        if (driver) {
            target.odbcString = parts.join(u';');
            return target;
        }
    }
    throw DbError(DbProvider::Client, QStringLiteral("IM002"), 0,
                  QStringLiteral("Proveedor no soportado en la cadena de conexión: '%1'").arg(provider));
}

// Rebuilt from the parsed pairs, so keys come out in capitals and quotes are lost: "pwd=x;uid=y"
// gives "PWD=***;UID=y". The result is for reading, not for connecting.
QString maskedConnectionString(const QString &text)
{
    QStringList parts;
    for (const auto &[k, v] : parseConnectionString(text)) {
        if (k == QLatin1String("PASSWORD") || k == QLatin1String("PWD"))
            parts << k + QStringLiteral("=***");
        else
            parts << k + u'=' + v;
    }
    return parts.join(u';');
}

std::unique_ptr<DbBackend> createBackend(const QString &connectionString)
{
    if (factoryOverride()) {
        // The factory may decline a string by returning null; the usual mapping then takes over.
        if (auto b = factoryOverride()(connectionString))
            return b;
    }
    const ConnectionSpec target = mapConnectionString(connectionString);
    if (target.kind == ConnectionSpec::Kind::Sqlite)
        return std::make_unique<SqliteBackend>(target.sqliteFile);
    return std::make_unique<OdbcBackend>(target.odbcString);
}

void setBackendFactory(const BackendFactory &factory) { factoryOverride() = factory; }

namespace {

// Splits a declaration into a lower-case name and its arguments: "decimal(18, 4)" gives "decimal"
// with 18 and 4. It sets type, size, precision and scale, but only adds to the attributes, so the
// caller must have initialised them.
void parseDeclaredType(ColumnDef &c, const QString &declaredType)
{
    QString decl = declaredType.trimmed().toLower();
    QList<int> args;
    bool max = false;
    const qsizetype open = decl.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = decl.indexOf(u')', open);
        for (const QString &a : decl.mid(open + 1, close - open - 1).split(u',')) {
            // "max" is not a number; it is kept as a flag that turns varchar and nvarchar into
            // memo types of size 0.
            if (a.trimmed() == QLatin1String("max"))
                max = true;
            else
                args << a.trimmed().toInt();
        }
        decl = decl.left(open).trimmed();
    }
    const qsizetype space = decl.indexOf(u' ');
    // Words after the name are cut, so "int identity" reads as "int". "double precision" is
    // spared, and is matched by its prefix further down.
    if (space >= 0 && !decl.startsWith(QLatin1String("double")))
        decl = decl.left(space);
    // Gives the default for an argument left out: a bare "varchar" gets size 1, a bare "decimal"
    // 18 digits and scale 0.
    auto arg = [&](int i, int def) { return i < args.size() ? args[i] : def; };
    c.size = 0;
    c.precision = 0;
    c.scale = 0;
    if (decl == QLatin1String("varchar") || decl == QLatin1String("character varying")) {
        c.type = max ? DbType::Memo : DbType::String;
        c.size = max ? 0 : arg(0, 1);
    } else if (decl == QLatin1String("nvarchar")) {
        c.type = max ? DbType::WideMemo : DbType::WideString;
        c.size = max ? 0 : arg(0, 1);
    } else if (decl == QLatin1String("char") || decl == QLatin1String("nchar") || decl == QLatin1String("character")) {
        c.type = DbType::FixedChar;
        c.size = arg(0, 1);
    } else if (decl == QLatin1String("text") || decl == QLatin1String("clob")) {
        c.type = DbType::Memo;
    } else if (decl == QLatin1String("ntext")) {
        c.type = DbType::WideMemo;
    } else if (decl == QLatin1String("bit") || decl == QLatin1String("boolean")) {
        c.type = DbType::Bool;
    } else if (decl == QLatin1String("tinyint")) {
        c.type = DbType::UInt8;
    } else if (decl == QLatin1String("smallint")) {
        c.type = DbType::Int16;
    } else if (decl == QLatin1String("int") || decl == QLatin1String("integer")) {
        c.type = DbType::Int32;
    } else if (decl == QLatin1String("bigint")) {
        c.type = DbType::Int64;
    } else if (decl == QLatin1String("real")) {
        c.type = DbType::Single;
    } else if (decl == QLatin1String("float") || decl.startsWith(QLatin1String("double"))) {
        c.type = DbType::Double;
    } else if (decl == QLatin1String("money") || decl == QLatin1String("smallmoney")) {
        c.type = DbType::Currency;
        c.precision = 19;
        c.scale = 4;
    } else if (decl == QLatin1String("decimal") || decl == QLatin1String("numeric")) {
        c.type = DbType::Decimal;
        c.precision = arg(0, 18);
        c.scale = arg(1, 0);
    } else if (decl == QLatin1String("datetime") || decl == QLatin1String("smalldatetime")
               || decl == QLatin1String("datetime2") || decl == QLatin1String("timestamp")) {
        c.type = DbType::DateTime;
    } else if (decl == QLatin1String("date")) {
        c.type = DbType::Date;
    } else if (decl == QLatin1String("time")) {
        c.type = DbType::Time;
    } else if (decl == QLatin1String("binary") || decl == QLatin1String("varbinary") || decl == QLatin1String("image")
               || decl == QLatin1String("blob")) {
        c.type = DbType::Bytes;
        c.size = max ? 0 : arg(0, 0);
    } else if (decl == QLatin1String("uniqueidentifier")) {
        c.type = DbType::Guid;
        c.size = 38;
    } else {
        // An unknown declaration is no error: decodeColumnText hands such a column's text through
        // unchanged.
        c.type = DbType::Unknown;
    }
    if (c.type == DbType::FixedChar)
        c.attributes |= caFixed;
    // Comes after the chain because it depends on the final type and size: "varbinary(16)" is not
    // long, while "varbinary(max)" and "blob" have size 0 and are.
    if (c.type == DbType::Memo || c.type == DbType::WideMemo || (c.type == DbType::Bytes && c.size == 0))
        c.attributes |= caLong;
}

} // namespace

void applyDeclaredType(ColumnDef &c, const QString &declaredType)
{
    // Every result repeats a few declared types: each is read once.
    struct Parsed
    {
        DbType type;
        int size, precision, scale, attributes;
    };
    // Keyed by the exact text, so "INT" and "int" take two entries. Being per thread, it needs no
    // lock.
    thread_local QHash<QString, Parsed> parsed;
    auto it = parsed.constFind(declaredType);
    if (it == parsed.cend()) {
        ColumnDef d;
        // Starts from zero so that the cached flags are those of the type alone, not of one
        // particular column.
        d.attributes = 0;
        parseDeclaredType(d, declaredType);
        // Emptied whole past 1000 entries to bound its size. This must come before the insert,
        // since clearing afterwards would invalidate the iterator used below.
        if (parsed.size() > 1000)
            parsed.clear();
        it = parsed.insert(declaredType, {d.type, d.size, d.precision, d.scale, d.attributes});
    }
    c.declaredType = declaredType;
    c.type = it->type;
    c.size = it->size;
    c.precision = it->precision;
    c.scale = it->scale;
    // Added with OR, so flags the column already carries are kept.
    c.attributes |= it->attributes;
}

} // namespace platform::db

namespace platform::db {

// Chooses the reading by column type. When it returns false, *out has not been touched.
bool decodeColumnText(const ColumnDef &c, const QString &text, DbValue *out)
{
    switch (c.type) {
    case DbType::Bool: {
        const QString t = text.trimmed();
        if (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *out = DbValue(true);
        else if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *out = DbValue(false);
        else
            return false;
        return true;
    }
    case DbType::UInt8:
    case DbType::Int16:
    case DbType::Int32:
    case DbType::Int64: {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // Only whole numbers are accepted: "12.0" is refused in an integer column.
        if (!ok)
            return false;
        *out = c.type == DbType::Int64 ? DbValue(v)
            : c.type == DbType::Int32  ? DbValue(int(v))
            : c.type == DbType::Int16  ? DbValue::int16(qint16(v))
                                       : DbValue::uint8(quint8(v));
        return true;
    }
    case DbType::Single:
    case DbType::Double: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        *out = c.type == DbType::Single ? DbValue::single(float(v)) : DbValue(v);
        return true;
    }
    case DbType::Currency:
    case DbType::Decimal: {
        const QString t = text.trimmed();
        std::optional<Decimal> d = Decimal::parse(t);
        if (!d) {
            bool ok = false;
            const double v = t.toDouble(&ok); // "1e-05" and the like
            if (!ok)
                return false;
            d = Decimal::fromDouble(v);
        }
        // A Decimal column of scale 0 is not rounded, since a bare "numeric" also ends up with
        // scale 0: 12.5 stays 12.5 there, while scale 2 turns 3.14159 into 3.14. Currency is
        // always rounded to the column's scale.
        const Decimal exact = c.scale > 0 || c.type == DbType::Currency ? d->rounded(c.scale) : *d;
        *out = c.type == DbType::Currency ? DbValue::currency(exact) : DbValue(exact);
        return true;
    }
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: {
        qint64 ms = 0;
        // A bare time gets day zero put in front, as parseDateText insists on a date. "14:30"
        // becomes 52,200,000 ms, with no whole days in it. Text that has a date separator takes
        // the branch below.
        if (c.type == DbType::Time && !text.contains(u'-') && !text.contains(u'/')) {
            if (!parseDateText(QStringLiteral("1899-12-30 ") + text.trimmed(), &ms))
                return false;
        } else if (!parseDateText(text, &ms)) {
            return false;
        }
        *out = DbValue::fromMSecs(ms);
        return true;
    }
    // Text, memo, bytes, GUID and unknown columns keep the text as it came, and this never fails.
    default:
        *out = DbValue(text);
        return true;
    }
}

} // namespace platform::db
