/*
 * Runs SQL over an ODBC connection and returns the rows as in-memory recordsets. Opening connects
 * and picks the SQL dialect from the database name the driver reports; until then SQL Server is
 * assumed. Queries, commands and transaction statements share one routine that prepares the text,
 * binds the parameters, executes, and reads every result before freeing the statement. Driver
 * errors become DbError exceptions carrying the first diagnostic record. A transaction flag, set
 * and cleared around those calls, tells closing whether to roll back first.
 */
#include "OdbcBackend.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <vector>

namespace platform::db {

// The casts between QString data and ODBC text below reinterpret the same memory, so a driver
// manager with 4-byte wide characters must not compile.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// The environment is allocated before the connection and freed after it. The connected flag is
// separate because a connection handle exists before the connection succeeds, and only a connected
// one may be disconnected.
struct OdbcBackend::Handles
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

namespace {

// The pointer holds only while the string is neither changed nor destroyed, so bound text has to
// live in a ParamBuffer and not in a temporary.
SQLWCHAR *wm(QString &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

QString fromW(const SQLWCHAR *p, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// SQL_NO_DATA does not count as success here, so callers that expect it test for it separately.
bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

struct Diag
{
    QString state;
    int native = 0;
    QString message;
};

// Walks the handle's diagnostic records and keeps the first. It must run before the handle is
// freed or used for another call, since either discards the records. With no readable message a
// generic text is used.
Diag diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    Diag d;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[1024] = {};
        SQLSMALLINT len = 0;
        if (!ok(SQLGetDiagRecW(type, handle, i, state, &native, msg, SQLSMALLINT(std::size(msg)), &len)))
            break;
        if (i == 1) {
            d.state = fromW(state, 5);
            d.native = int(native);
            // The reported length is that of the full message, even when it was cut to fit, so it
            // is capped at 1023 characters, the buffer less its terminator.
            d.message = fromW(msg, std::min<qsizetype>(len, std::size(msg) - 1));
        }
    }
    if (d.message.isEmpty())
        d.message = QStringLiteral("Error del controlador ODBC.");
    return d;
}

// Frees the statement on every way out of the routine, including the exceptions thrown while
// binding or fetching. It must not be copied, or the handle would be freed twice.
struct Stmt
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Stmt()
    {
        if (h != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

// One bound parameter's buffers, alive until the statement has run.
struct ParamBuffer
{
    QString text;
    QByteArray bytes;
    SQLBIGINT integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN indicator = 0;
};

} // namespace

OdbcBackend::OdbcBackend(const QString &odbcConnectionString)
    : m_connectionString(odbcConnectionString), m_h(std::make_unique<Handles>())
{}

OdbcBackend::~OdbcBackend() { close(); }

// The dialect is chosen on connecting and survives closing, so an error raised before the first
// successful connection is reported as SQL Server's.
DbProvider OdbcBackend::provider() const
{
    return m_dialect && m_dialect->kind() == SqlDialect::Kind::Sqlite ? DbProvider::SqliteOdbc
                                                                       : DbProvider::SqlServerOdbc;
}

const SqlDialect &OdbcBackend::dialect() const { return m_dialect ? *m_dialect : SqlDialect::sqlServer(); }

bool OdbcBackend::isOpen() const { return m_h->connected; }

void OdbcBackend::open()
{
    if (m_h->connected)
        return;
    // The diagnostics are read first because closing frees the handle they belong to. Closing then
    // leaves no half-open state, so opening can be tried again.
    auto failWith = [&](SQLSMALLINT type, SQLHANDLE handle) {
        const Diag d = diagnostics(type, handle);
        close();
        throw DbError(provider(), d.state, d.native, d.message, QStringLiteral("Abrir la base de datos"));
    };
    // With no environment there is no handle to ask for diagnostics, so the state and message are
    // given here.
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_h->env)))
        throw DbError(provider(), QStringLiteral("HY001"), 0, QStringLiteral("No se pudo iniciar ODBC."));
    // ODBC requires the version to be declared before a connection handle can be allocated from
    // the environment.
    SQLSetEnvAttr(m_h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, m_h->env, &m_h->dbc)))
        failWith(SQL_HANDLE_ENV, m_h->env);
    // The login limit, in seconds, only has effect when set before connecting.
    SQLSetConnectAttr(m_h->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    QString in = m_connectionString;
    SQLWCHAR out[2048];
    SQLSMALLINT outLen = 0;
    // No window handle and no prompting: an incomplete connection string fails instead of opening
    // a driver dialog.
    const SQLRETURN rc = SQLDriverConnectW(m_h->dbc, nullptr, wm(in), SQLSMALLINT(in.size()), out,
                                           SQLSMALLINT(std::size(out)), &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc))
        failWith(SQL_HANDLE_DBC, m_h->dbc);
    m_h->connected = true;
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLen = 0;
    SQLGetInfoW(m_h->dbc, SQL_DBMS_NAME, name, sizeof name, &nameLen);
    // The driver gives this length in bytes, so a 6-character name arrives as 12 and is halved.
    const QString dbms = fromW(name, nameLen / SQLSMALLINT(sizeof(SQLWCHAR)));
    if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        m_dialect = std::make_unique<SqlDialect>(SqlDialect::Kind::Sqlite, false, DbProvider::SqliteOdbc);
    else
        m_dialect = std::make_unique<SqlDialect>(SqlDialect::Kind::SqlServer, true, DbProvider::SqlServerOdbc);
}

// Works from any stage of opening and may be called repeatedly, since each handle is reset once
// freed. The order is fixed: roll back while still connected, disconnect, free the connection,
// then the environment.
void OdbcBackend::close()
{
    if (m_h->dbc != SQL_NULL_HDBC) {
        if (m_h->connected) {
            if (m_inTransaction) {
                try {
                    run(QStringLiteral("Deshacer transacción"), dialect().rollbackSql(), {}, nullptr);
                } catch (const DbError &) {
                    // the server drops the transaction with the connection
                }
            }
            SQLDisconnect(m_h->dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, m_h->dbc);
        m_h->dbc = SQL_NULL_HDBC;
    }
    if (m_h->env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_h->env);
        m_h->env = SQL_NULL_HENV;
    }
    m_h->connected = false;
    m_inTransaction = false;
}

// The common path of queries, commands and transaction statements. Change counts of a batch are
// added up in the optional output, and the last result set with columns is returned, or null when
// there was none. Errors carry the text as the caller wrote it, not the prepared form.
RecordsetPtr OdbcBackend::run(const QString &operation, const QString &original, const QList<DbValue> &params,
                              qint64 *changes)
{
    if (!m_h->connected)
        throw DbError(provider(), QStringLiteral("08003"), 0, QStringLiteral("La conexión no está abierta."),
                      operation, original);
    QString sql = dialect().prepare(original);
    if (changes)
        *changes = 0;
    // Blank SQL is not an error: it returns null with the change count already at zero.
    if (sql.trimmed().isEmpty())
        return {};
    Stmt st;
    auto fail = [&](SQLSMALLINT type, SQLHANDLE handle) {
        const Diag d = diagnostics(type, handle);
        throw DbError(provider(), d.state, d.native, d.message, operation, original);
    };
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &st.h)))
        fail(SQL_HANDLE_DBC, m_h->dbc);

    const bool sqlServer = dialect().kind() == SqlDialect::Kind::SqlServer;
    // Sized once and never grown: the driver keeps pointers into these buffers until execution,
    // and a reallocation would leave them dangling.
    std::vector<ParamBuffer> buffers(params.size());
    for (qsizetype i = 0; i < params.size(); ++i) {
        const DbValue &v = params[i];
        ParamBuffer &b = buffers[i];
        // ODBC numbers parameters from 1, so list entry 0 binds to the first marker.
        const SQLUSMALLINT n = SQLUSMALLINT(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        // Copies the text into the parameter's own buffer before binding it. The size is in
        // characters and the indicator in bytes: "abc" gives 3 and 6. Empty text declares size 1,
        // because a zero size is rejected for character types by drivers, while its indicator of 0
        // still sends an empty string.
        auto bindText = [&](const QString &text, SQLSMALLINT sqlType, SQLSMALLINT digits) {
            b.text = text;
            b.indicator = SQLLEN(b.text.size() * sizeof(SQLWCHAR));
            return SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType,
                                    SQLULEN(std::max<qsizetype>(b.text.size(), 1)), digits, wm(b.text),
                                    b.indicator, &b.indicator);
        };
        switch (v.kind()) {
        case DbValue::Kind::Empty:
        case DbValue::Kind::Null:
            // The indicator alone marks the null, so no data pointer is needed; the type and size
            // are placeholders that a nullable parameter still has to declare.
            b.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &b.indicator);
            break;
        case DbValue::Kind::Bool:
        case DbValue::Kind::UInt8:
        case DbValue::Kind::Int16:
        case DbValue::Kind::Int32:
        case DbValue::Kind::Int64:
            // All whole numbers travel through one 64-bit buffer; only the declared SQL type tells
            // a boolean apart. A null indicator pointer means the value is not null.
            b.integer = v.toInt64();
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT,
                                  v.kind() == DbValue::Kind::Bool ? SQL_BIT : SQL_BIGINT, 0, 0, &b.integer, 0,
                                  nullptr);
            break;
        case DbValue::Kind::Single:
        case DbValue::Kind::Double:
            b.real = v.toDouble();
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.real, 0, nullptr);
            break;
        case DbValue::Kind::Currency:
        case DbValue::Kind::Decimal: {
            const Decimal d = v.toDecimal();
            // Sent as text so that no digits are lost through a double. SQL Server is told the
            // decimal type and scale; for SQLite the value stays text.
            rc = bindText(d.toString(), sqlServer ? SQL_DECIMAL : SQL_VARCHAR, SQLSMALLINT(d.scale()));
            break;
        }
        case DbValue::Kind::DateTime:
            if (sqlServer) {
                const QDate d = v.toDate();
                const QTime t = v.toTime();
                b.ts.year = SQLSMALLINT(d.year());
                b.ts.month = SQLUSMALLINT(d.month());
                b.ts.day = SQLUSMALLINT(d.day());
                b.ts.hour = SQLUSMALLINT(t.hour());
                b.ts.minute = SQLUSMALLINT(t.minute());
                b.ts.second = SQLUSMALLINT(t.second());
                // ODBC counts the fraction in nanoseconds: 250 ms becomes 250000000. The size of
                // 23 with 3 decimals is the length of a timestamp written to the millisecond.
                b.ts.fraction = SQLUINTEGER(t.msec()) * 1000000u;
                rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                      &b.ts, 0, nullptr);
            } else {
                rc = bindText(isoDateText(v.toMSecs()), SQL_VARCHAR, 0);
            }
            break;
        case DbValue::Kind::String:
            rc = bindText(v.toString(), SQL_VARCHAR, 0);
            break;
        case DbValue::Kind::Bytes:
            b.bytes = v.toBytes();
            b.indicator = SQLLEN(b.bytes.size());
            // As with text, an empty value declares size 1 but sends 0 bytes, which keeps it
            // distinct from null.
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                  SQLULEN(std::max<qsizetype>(b.bytes.size(), 1)), 0, b.bytes.data(), b.indicator,
                                  &b.indicator);
            break;
        case DbValue::Kind::Detail:
            throw DbError::notSupported(provider(), QStringLiteral("parámetro de tipo recordset"));
        }
        if (!ok(rc))
            fail(SQL_HANDLE_STMT, st.h);
    }

    SQLRETURN rc = SQLExecDirectW(st.h, wm(sql), SQLINTEGER(sql.size()));
    // An update or delete that matches no row may return SQL_NO_DATA, which is a valid outcome
    // with zero changes.
    if (!ok(rc) && rc != SQL_NO_DATA)
        fail(SQL_HANDLE_STMT, st.h);

    RecordsetPtr result;
    // One pass per result of the batch. A result without columns is a statement's row count; one
    // with columns is read completely before moving on, as the next result discards it.
    for (;;) {
        SQLSMALLINT columnCount = 0;
        SQLNumResultCols(st.h, &columnCount);
        if (columnCount == 0) {
            SQLLEN rows = 0;
            // Drivers report -1 when the count is unknown, so only positive counts are added.
            if (ok(SQLRowCount(st.h, &rows)) && rows > 0 && changes)
                *changes += rows;
        } else {
            QList<ColumnDef> columns;
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
                SQLWCHAR name[256] = {};
                SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
                SQLULEN size = 0;
                SQLDescribeColW(st.h, c, name, SQLSMALLINT(std::size(name)), &nameLen, &sqlType, &size, &digits,
                                &nullable);
                ColumnDef def;
                def.name = fromW(name, std::min<qsizetype>(nameLen, std::size(name) - 1));
                // Reads one text attribute of the column. Its length comes in bytes and is
                // converted to characters; an attribute the driver cannot give becomes an empty
                // string.
                auto attr = [&](SQLUSMALLINT field) {
                    SQLWCHAR buf[256] = {};
                    SQLSMALLINT len = 0;
                    if (!ok(SQLColAttributeW(st.h, c, field, buf, sizeof buf, &len, nullptr)))
                        return QString();
                    return fromW(buf, std::min<qsizetype>(len / SQLSMALLINT(sizeof(SQLWCHAR)), std::size(buf) - 1));
                };
                QString typeName = attr(SQL_DESC_TYPE_NAME);
                SQLLEN autoUnique = SQL_FALSE;
                if (ok(SQLColAttributeW(st.h, c, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique)))
                    def.autoIncrement = autoUnique == SQL_TRUE;
                def.baseTable = attr(SQL_DESC_BASE_TABLE_NAME);
                def.baseColumn = attr(SQL_DESC_BASE_COLUMN_NAME);
                // The driver reports the bare type name, so the size is put back before the name
                // is interpreted: varchar of size 40 becomes "varchar(40)", decimal with 12 digits
                // and 2 decimals becomes "decimal(12,2)". A name that already has a parenthesis is
                // left alone.
                if (!typeName.contains(u'(')) {
                    const QString t = typeName.toLower();
                    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("binary")))
                        typeName += QStringLiteral("(%1)").arg(size);
                    else if (t == QLatin1String("decimal") || t == QLatin1String("numeric"))
                        typeName += QStringLiteral("(%1,%2)").arg(size).arg(digits);
                }
                applyDeclaredType(def, typeName);
                // The type name takes precedence; the ODBC type code is used only when the name
                // was not recognised. Codes not listed here are read as strings.
                if (def.type == DbType::Unknown) {
                    switch (sqlType) {
                    case SQL_BIT: def.type = DbType::Bool; break;
                    case SQL_TINYINT: def.type = DbType::UInt8; break;
                    case SQL_SMALLINT: def.type = DbType::Int16; break;
                    case SQL_INTEGER: def.type = DbType::Int32; break;
                    case SQL_BIGINT: def.type = DbType::Int64; break;
                    case SQL_REAL: def.type = DbType::Single; break;
                    case SQL_FLOAT:
                    case SQL_DOUBLE: def.type = DbType::Double; break;
                    case SQL_DECIMAL:
                    case SQL_NUMERIC:
                        def.type = DbType::Decimal;
                        def.precision = int(size);
                        def.scale = digits;
                        break;
                    case SQL_TYPE_DATE: def.type = DbType::Date; break;
                    case SQL_TYPE_TIME: def.type = DbType::Time; break;
                    case SQL_TYPE_TIMESTAMP: def.type = DbType::DateTime; break;
                    case SQL_BINARY:
                    case SQL_VARBINARY:
                    case SQL_LONGVARBINARY: def.type = DbType::Bytes; break;
                    case SQL_GUID: def.type = DbType::Guid; break;
                    case SQL_WCHAR:
                    case SQL_WVARCHAR: def.type = DbType::WideString; def.size = int(size); break;
                    case SQL_WLONGVARCHAR: def.type = DbType::WideMemo; break;
                    case SQL_LONGVARCHAR: def.type = DbType::Memo; break;
                    default: def.type = DbType::String; def.size = int(size); break;
                    }
                }
                // The ERP's SQL Server databases compare texts case- and accent-insensitively.
                def.foldedCollation = dialect().kind() == SqlDialect::Kind::SqlServer
                                      && (def.type == DbType::String || def.type == DbType::FixedChar
                                          || def.type == DbType::Memo);
                def.attributes = caMayBeNull;
                // A column whose nullability the driver does not know is treated as nullable.
                if (nullable != SQL_NO_NULLS)
                    def.attributes |= caIsNullable;
                // SQL Server names no base table for a plain query: its columns
                // are taken as writable, to the table the writer names.
                def.attributes |= def.baseTable.isEmpty() ? caUnknownUpdatable : caUpdatable;
                columns.append(def);
            }
            // The rows are copied out in full, so the recordset does not depend on the statement,
            // which is freed on return.
            auto store = std::make_shared<RowStore>(columns);
            for (;;) {
                rc = SQLFetch(st.h);
                if (rc == SQL_NO_DATA)
                    break;
                if (!ok(rc))
                    fail(SQL_HANDLE_STMT, st.h);
                QList<DbValue> values;
                // Columns are read from left to right, each one once, because many drivers do not
                // let SQLGetData go back to an earlier column.
                for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
                    const ColumnDef &def = columns[c - 1];
                    if (def.type == DbType::Bytes) {
                        QByteArray data;
                        char buf[4096];
                        SQLLEN ind = 0;
                        bool isNull = false;
                        // Long values arrive in pieces, and each call reports the bytes left
                        // before it. For 10000 bytes the indicator reads 10000, 5904 and 1808, so
                        // 4096, 4096 and 1808 bytes are appended. SQL_SUCCESS marks the last
                        // piece; success with information means more follows.
                        for (;;) {
                            rc = SQLGetData(st.h, c, SQL_C_BINARY, buf, sizeof buf, &ind);
                            if (rc == SQL_NO_DATA)
                                break;
                            if (!ok(rc))
                                fail(SQL_HANDLE_STMT, st.h);
                            if (ind == SQL_NULL_DATA) {
                                isNull = true;
                                break;
                            }
                            const SQLLEN got = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? SQLLEN(sizeof buf) : ind;
                            data.append(buf, got);
                            if (rc == SQL_SUCCESS)
                                break;
                        }
                        values.append(isNull ? DbValue::null() : DbValue(data));
                        continue;
                    }
                    if (isDateType(def.type)) {
                        // Read as a timestamp, not as text: a driver's text form of dates is its own choice.
                        SQL_TIMESTAMP_STRUCT ts{};
                        SQLLEN ind = 0;
                        rc = SQLGetData(st.h, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                        if (!ok(rc))
                            fail(SQL_HANDLE_STMT, st.h);
                        if (ind == SQL_NULL_DATA) {
                            values.append(DbValue::null());
                            continue;
                        }
                        // The fraction goes back from nanoseconds to milliseconds, dropping
                        // anything finer.
                        const DbValue v = DbValue::fromDateAndTime(
                            QDate(ts.year, ts.month, ts.day),
                            QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
                        // A database null was handled above, so a null here means the parts form
                        // no valid date. It raises an error rather than passing for an empty
                        // value.
                        if (v.isNull())
                            throw DbError(provider(), QStringLiteral("22007"), 0,
                                          QStringLiteral("Fecha inválida en la columna %1").arg(def.name), operation,
                                          original);
                        values.append(v);
                        continue;
                    }
                    if (def.type == DbType::Double || def.type == DbType::Single) {
                        // As a number: a driver's text of it may drop digits.
                        double d = 0;
                        SQLLEN ind = 0;
                        rc = SQLGetData(st.h, c, SQL_C_DOUBLE, &d, sizeof d, &ind);
                        if (!ok(rc))
                            fail(SQL_HANDLE_STMT, st.h);
                        if (ind == SQL_NULL_DATA)
                            values.append(DbValue::null());
                        else
                            values.append(def.type == DbType::Single ? DbValue::single(float(d)) : DbValue(d));
                        continue;
                    }
                    QString text;
                    SQLWCHAR buf[2048];
                    SQLLEN ind = 0;
                    bool isNull = false;
                    for (;;) {
                        rc = SQLGetData(st.h, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
                        if (rc == SQL_NO_DATA)
                            break;
                        if (!ok(rc))
                            fail(SQL_HANDLE_STMT, st.h);
                        if (ind == SQL_NULL_DATA) {
                            isNull = true;
                            break;
                        }
                        // Each piece ends in a terminator, so 2048 units hold 2047 characters. A
                        // 5000-character text comes as 2047, 2047 and 906; copying the terminators
                        // would put stray zero characters inside it.
                        const qsizetype room = qsizetype(std::size(buf)) - 1;
                        const qsizetype got = (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > room)
                            ? room
                            : qsizetype(ind / SQLLEN(sizeof(SQLWCHAR)));
                        text += fromW(buf, got);
                        if (rc == SQL_SUCCESS)
                            break;
                    }
                    if (isNull) {
                        values.append(DbValue::null());
                        continue;
                    }
                    DbValue v;
                    // Columns not handled above, such as integers, decimals and strings, are
                    // decoded from text by the column's type. Text that does not fit the type
                    // stops the whole read with an error naming the column.
                    if (!decodeColumnText(def, text, &v))
                        throw DbError(provider(), QStringLiteral("22018"), 0,
                                      QStringLiteral("Valor inválido en la columna %1: '%2'").arg(def.name, text),
                                      operation, original);
                    values.append(v);
                }
                store->appendFetched(values);
            }
            result = Recordset::over(store);
        }
        // Must be called until nothing is left: an error in a later statement of a batch only
        // shows up when its result is reached.
        rc = SQLMoreResults(st.h);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            fail(SQL_HANDLE_STMT, st.h);
    }
    return result;
}

RecordsetPtr OdbcBackend::query(const QString &sql, const QList<DbValue> &params)
{
    RecordsetPtr rs = run(QStringLiteral("Consulta"), sql, params, nullptr);
    // Callers get an empty recordset without columns, never null, when the SQL was blank or
    // returned no result set.
    return rs ? rs : Recordset::create({});
}

qint64 OdbcBackend::execute(const QString &sql, const QList<DbValue> &params)
{
    qint64 changes = 0;
    run(QStringLiteral("Ejecutar"), sql, params, &changes);
    return changes;
}

void OdbcBackend::beginTransaction(TransactionMode mode)
{
    // An explicit transaction on SQL Server too: the driver's manual-commit
    // mode only opens one at the first data statement, so a savepoint set
    // first would fail, and switching back to auto-commit would commit.
    run(QStringLiteral("Iniciar transacción"), dialect().beginTransactionSql(mode == TransactionMode::Immediate), {},
        nullptr);
    // Set only once the server has accepted the statement; if that call throws, closing has
    // nothing to roll back.
    m_inTransaction = true;
}

void OdbcBackend::endTransaction(bool commit)
{
    const QString operation = commit ? QStringLiteral("Confirmar transacción") : QStringLiteral("Deshacer transacción");
    run(operation, commit ? dialect().commitSql() : dialect().rollbackSql(), {}, nullptr);
    // If the commit or rollback throws, the flag stays set, so closing still tries to roll back.
    m_inTransaction = false;
}

void OdbcBackend::commit() { endTransaction(true); }

void OdbcBackend::rollback() { endTransaction(false); }

// Lists the key columns in key order, not table order, which matters for composite keys. SQLite
// numbers key columns from 1 and gives 0 to the others; SQL Server orders them by their position
// in the primary key's index. A table unknown to the database matches no rows.
QStringList OdbcBackend::primaryKey(const QString &table)
{
    if (dialect().kind() == SqlDialect::Kind::Sqlite)
        return queryFirstColumn(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                                {DbValue(table.trimmed())});
    return queryFirstColumn(QStringLiteral("SELECT c.name FROM sys.indexes i "
                                           "JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id "
                                           "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
                                           "WHERE i.is_primary_key = 1 AND i.object_id = OBJECT_ID(?) ORDER BY ic.key_ordinal"),
                            {DbValue(table.trimmed())});
}

} // namespace platform::db
