/*
 * Runs SQL texts on one SQLite connection and returns their rows as in-memory recordsets or their
 * count of changed rows. A text goes through run, which tries a cached statement shared by texts
 * of the same shape, then one cached under the exact text, and otherwise prepares and runs the
 * text statement by statement; the three routes meet in step, which reads the rows and settles the
 * column types. open must come first, since run refuses to work without a connection. Cached
 * statements belong to the connection and are finalized before it closes. While a read batch is
 * open, reads share a short read transaction, the snapshot, which ends before a write or a
 * transaction statement runs.
 */
#include "SqliteBackend.h"

#include "StatementShape.h"
#include "TextFold.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace platform::db {

namespace {

int foldingCollation(void *, int lenA, const void *a, int lenB, const void *b)
{
    // SQLite passes lengths in bytes, while the view counts UTF-16 units: 10 bytes make a view of
    // 5.
    const QStringView sa(static_cast<const char16_t *>(a), lenA / 2);
    const QStringView sb(static_cast<const char16_t *>(b), lenB / 2);
    return compareFoldedIgnoringTrailingBlanks(sa, sb);
}

// The collation in the database's own encoding, so that no comparison has to
// convert its texts first.
int foldingCollationUtf8(void *, int lenA, const void *a, int lenB, const void *b)
{
    return compareFoldedIgnoringTrailingBlanksUtf8(QByteArrayView(static_cast<const char *>(a), lenA),
                                                   QByteArrayView(static_cast<const char *>(b), lenB));
}

QString text(sqlite3_stmt *st, int col)
{
    // The order matters: sqlite3_column_text may convert the value, and the byte count asked for
    // afterwards is that of the converted UTF-8 text. A NULL gives a null pointer and so a null
    // QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    const int bytes = sqlite3_column_bytes(st, col);
    return p ? QString::fromUtf8(p, bytes) : QString();
}

// Texts go in in the database's encoding, so comparisons need not convert them.
int bindText(sqlite3_stmt *st, int i, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now; the array is gone when this function
    // returns, before the statement is stepped.
    return sqlite3_bind_text(st, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

QString utf8(const char *p) { return p ? QString::fromUtf8(p) : QString(); }

// Converts by the storage class of this one value, for columns whose type is unknown. Two rows of
// the same column may therefore give values of different kinds.
DbValue naturalValue(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return DbValue::null();
    case SQLITE_INTEGER: return DbValue(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return DbValue(sqlite3_column_double(st, col));
    case SQLITE_BLOB: {
        const int n = sqlite3_column_bytes(st, col);
        return DbValue(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)), n));
    }
    default: return DbValue(text(st, col));
    }
}

// A whole number stored as one, read without its text: the value the text
// would give.
bool integerValue(const ColumnDef &def, sqlite3_int64 v, DbValue *out)
{
    // False sends the caller through the text form instead. That covers the types not listed here,
    // and a Bool column holding something like 2, which is left to the text decoder to accept or
    // refuse.
    switch (def.type) {
    case DbType::Int64: *out = DbValue(qint64(v)); return true;
    case DbType::Int32: *out = DbValue(int(v)); return true;
    case DbType::Int16: *out = DbValue::int16(qint16(v)); return true;
    case DbType::UInt8: *out = DbValue::uint8(quint8(v)); return true;
    case DbType::Bool:
        if (v != 0 && v != 1)
            return false;
        *out = DbValue(v == 1);
        return true;
    default: return false;
    }
}

// Settings of the library itself, made before its first connection: no
// memory statistics (each allocation would take a lock for them). Connections
// are used by one thread at a time, so they take no locks of their own either.
void configureLibrary()
{
    // The initialiser of a function-local static runs once even when several threads open
    // connections together. open calls this before sqlite3_open_v2, because SQLite takes this
    // setting only before it is initialised.
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); // refused once the library runs: harmless
        return true;
    }();
    Q_UNUSED(done);
}

// The first word of a statement's text, in upper case.
QByteArray firstWord(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    // Only letters are taken: "  insert into t" gives INSERT, while a text starting with a comment
    // or a parenthesis gives an empty word, which matches none of the lists below.
    const char *q = p;
    while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
        ++q;
    return QByteArray(p, q - p).toUpper();
}

// None of these words is in the list of keptByText, so runKept declines such statements and they
// reach the loop in run, where the cache is emptied.
bool changesSchema(const QByteArray &word)
{
    return word == "CREATE" || word == "DROP" || word == "ALTER";
}

// Statements whose prepared form is worth keeping by their text: they run
// once per document with other values bound.
bool keptByText(const QByteArray &word)
{
    static const QByteArray kept[] = {"INSERT", "UPDATE", "DELETE", "REPLACE", "SAVEPOINT",
                                      "RELEASE", "ROLLBACK", "BEGIN", "COMMIT", "SELECT"};
    return std::find(std::begin(kept), std::end(kept), word) != std::end(kept);
}

// Keys of statements kept by their text: no shape starts with it.
constexpr QChar kExactKey = QChar(1);

} // namespace

// Only stores the settings; the file is not touched until open.
SqliteBackend::SqliteBackend(const QString &file, bool create) : m_file(file), m_create(create) {}

SqliteBackend::~SqliteBackend() { close(); }

void SqliteBackend::fail(const QString &operation, const QString &sql, int rc)
{
    // With a connection, the message and code are those of its latest failed call, so this must
    // run before another SQLite call on it replaces them; rc counts only when there is no
    // connection. It does not return.
    const QString message = m_db ? utf8(sqlite3_errmsg(m_db)) : utf8(sqlite3_errstr(rc));
    const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
    throw DbError(DbProvider::Sqlite, QString(), code, message, operation, sql);
}

void SqliteBackend::open()
{
    if (m_db)
        return;
    configureLibrary();
    // Without the create flag a missing file is an error rather than a new empty database. NOMUTEX
    // leaves out the connection's own lock, so two threads must not use one backend at the same
    // time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (m_create ? SQLITE_OPEN_CREATE : 0);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_file.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? utf8(sqlite3_errmsg(db)) : utf8(sqlite3_errstr(rc));
        // SQLite can hand back a handle even when opening fails. It has to be closed, but only
        // after its message was read; closing a null handle does nothing.
        sqlite3_close(db);
        throw DbError(DbProvider::Sqlite, QStringLiteral("08001"), rc,
                      QStringLiteral("%1 (%2)").arg(message, m_file), QStringLiteral("Abrir la base de datos"));
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // Second connections of the program wait for a writer instead of failing at once.
    sqlite3_busy_timeout(m_db, 10000);
    // One name is registered for two encodings, and SQLite picks the function that suits the texts
    // it compares. Both must order alike, or an index built through one would not match searches
    // made through the other.
    const QByteArray collation = foldingCollationName().toUtf8();
    sqlite3_create_collation_v2(m_db, collation.constData(), SQLITE_UTF8, nullptr, foldingCollationUtf8, nullptr);
    sqlite3_create_collation_v2(m_db, collation.constData(), SQLITE_UTF16_ALIGNED, nullptr, foldingCollation,
                                nullptr);
}

void SqliteBackend::dropKeptStatements()
{
    // A statement that is running has been taken out of the cache, so it is not finalized here
    // under its user.
    for (const KeptStatement &k : std::as_const(m_statements))
        sqlite3_finalize(k.statement);
    m_statements.clear();
}

void SqliteBackend::close()
{
    // The snapshot is just forgotten, without a COMMIT: closing the connection ends its
    // transaction. If the timer still fires later, endSnapshot finds the flag false and does
    // nothing.
    m_snapshot = false;
    if (!m_db)
        return;
    dropKeptStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Binds one value at position i, counted from 1 as SQLite does. The original text serves only for
// the error message.
void SqliteBackend::bind(sqlite3_stmt *st, int i, const DbValue &v, const QString &operation,
                         const QString &original)
{
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case DbValue::Kind::Empty:
    case DbValue::Kind::Null: rc = sqlite3_bind_null(st, i); break;
    case DbValue::Kind::Bool:
    case DbValue::Kind::UInt8:
    case DbValue::Kind::Int16:
    case DbValue::Kind::Int32:
    case DbValue::Kind::Int64: rc = sqlite3_bind_int64(st, i, v.toInt64()); break;
    case DbValue::Kind::Single:
    case DbValue::Kind::Double: rc = sqlite3_bind_double(st, i, v.toDouble()); break;
    // Amounts are bound as text and not through a double, which cannot hold most decimal fractions
    // exactly, 0.10 for instance.
    case DbValue::Kind::Currency:
    case DbValue::Kind::Decimal: rc = bindText(st, i, v.toDecimal().toString()); break;
    case DbValue::Kind::DateTime: rc = bindText(st, i, isoDateText(v.toMSecs())); break;
    case DbValue::Kind::String: rc = bindText(st, i, v.toString()); break;
    case DbValue::Kind::Bytes: {
        // The local array dies at the end of this block, so SQLite is told to copy it.
        const QByteArray b = v.toBytes();
        rc = sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case DbValue::Kind::Detail:
        throw DbError::notSupported(DbProvider::Sqlite, QStringLiteral("parámetro de tipo recordset"));
    }
    if (rc != SQLITE_OK)
        fail(operation, original, rc);
}

// Builds the column definitions from what SQLite reports for a prepared statement. A column
// computed by an expression has no declared type and no base table; step gives it a type from the
// first row.
QList<ColumnDef> SqliteBackend::describeColumns(sqlite3_stmt *st)
{
    QList<ColumnDef> columns;
    const int columnCount = sqlite3_column_count(st);
    for (int c = 0; c < columnCount; ++c) {
        ColumnDef def;
        def.name = utf8(sqlite3_column_name(st, c));
        const QString decl = utf8(sqlite3_column_decltype(st, c));
        def.baseTable = utf8(sqlite3_column_table_name(st, c));
        def.baseColumn = utf8(sqlite3_column_origin_name(st, c));
        if (!decl.isEmpty())
            applyDeclaredType(def, decl);
        // A column counts as nullable until the table's metadata says NOT NULL. Even then only
        // caIsNullable is cleared and caMayBeNull stays, as an outer join can return null for such
        // a column.
        def.attributes = caIsNullable | caMayBeNull;
        if (!def.baseTable.isEmpty()) {
            def.attributes |= caUpdatable;
            int notNull = 0, pk = 0, autoIncrement = 0;
            const char *collation = nullptr;
            if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(st, c),
                                              def.baseTable.toUtf8().constData(),
                                              def.baseColumn.toUtf8().constData(), nullptr, &collation, &notNull,
                                              &pk, &autoIncrement)
                == SQLITE_OK) {
                def.autoIncrement = autoIncrement != 0;
                // SQLite does not distinguish case in collation names, so the name as written in
                // the table may differ from ours in case.
                def.foldedCollation =
                    utf8(collation).compare(foldingCollationName(), Qt::CaseInsensitive) == 0;
                if (notNull)
                    def.attributes &= ~caIsNullable;
                if (pk)
                    def.attributes |= caKeyColumn;
            }
        }
        if (def.type == DbType::FixedChar)
            def.attributes |= caFixed;
        columns.append(def);
    }
    return columns;
}

// Runs a statement with its values already bound and reads it to the end. A statement without
// columns adds its changed rows to the caller's total and returns null, which run takes as "no
// result". kept is null for a statement that is not cached.
RecordsetPtr SqliteBackend::step(sqlite3_stmt *st, const QString &operation, const QString &original,
                                 qint64 *changed, KeptStatement *kept)
{
    // Must come before the first step: the shared read transaction has to be open when the read
    // starts, or closed when a write does.
    if (m_readBatches > 0)
        placeInReadBatch(st);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(operation, original, rc);
    // Counted after the first step: a kept statement is prepared again
    // there when the schema changed since.
    const int columnCount = sqlite3_column_count(st);
    if (columnCount == 0) {
        *changed += sqlite3_changes(m_db);
        return nullptr;
    }
    // What the database says of each column, read once per preparation of a
    // kept statement.
    const int preparations = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    QList<ColumnDef> columns;
    if (kept && kept->columnsRead && kept->preparations == preparations && kept->columns.size() == columnCount)
        columns = kept->columns;
    else
        columns = describeColumns(st);
    // Stored before the types below are guessed from the first row. The guess depends on this
    // run's values, so the next run has to start from the undecorated description.
    if (kept) {
        kept->columns = columns;
        kept->preparations = preparations;
        kept->columnsRead = true;
    }
    // Expression columns typed from their first row: an integer there and a
    // real further down makes the whole column real.
    QVarLengthArray<bool, 32> inferredInteger(columnCount, false);
    QVarLengthArray<bool, 32> sawReal(columnCount, false);
    for (int c = 0; c < columnCount && rc == SQLITE_ROW; ++c) {
        if (!columns[c].declaredType.isEmpty())
            continue;
        // Only the first row is looked at. A null there, or a result without rows, leaves the type
        // as describeColumns set it.
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: columns[c].type = DbType::Int64; inferredInteger[c] = true; break;
        case SQLITE_FLOAT: columns[c].type = DbType::Double; break;
        case SQLITE_BLOB: columns[c].type = DbType::Bytes; break;
        case SQLITE_TEXT: columns[c].type = DbType::String; break;
        default: break;
        }
    }
    QList<QList<DbValue>> rows;
    while (rc == SQLITE_ROW) {
        QList<DbValue> values;
        values.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            const ColumnDef &def = std::as_const(columns)[c];
            const int storage = sqlite3_column_type(st, c);
            if (storage == SQLITE_NULL) {
                values.append(DbValue::null());
                continue;
            }
            // No type was declared or could be guessed, so each value keeps its own kind.
            if (def.type == DbType::Unknown) {
                values.append(naturalValue(st, c));
                continue;
            }
            // The stored number itself: its text has 15 digits only.
            if ((def.type == DbType::Double || def.type == DbType::Single) && storage == SQLITE_FLOAT) {
                const double d = sqlite3_column_double(st, c);
                values.append(def.type == DbType::Single ? DbValue::single(float(d)) : DbValue(d));
                continue;
            }
            // The column was taken for Int64 from its first row, and this row holds a real. The
            // value is kept as a double and the column marked, to be evened out after the last
            // row.
            if (inferredInteger[c] && storage == SQLITE_FLOAT) {
                sawReal[c] = true;
                values.append(DbValue(sqlite3_column_double(st, c)));
                continue;
            }
            if (def.type == DbType::Bytes) {
                if (storage == SQLITE_BLOB) {
                    values.append(naturalValue(st, c));
                } else {
                    // A text or number stored in a binary column is returned as the bytes of its
                    // UTF-8 text. As in text, the pointer is asked for before the length.
                    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    values.append(DbValue(QByteArray(p, sqlite3_column_bytes(st, c))));
                }
                continue;
            }
            DbValue v;
            // Short way for whole numbers; what integerValue refuses is decoded from its text
            // below, where a value unfit for the column raises 22018.
            if (storage == SQLITE_INTEGER && integerValue(def, sqlite3_column_int64(st, c), &v)) {
                values.append(std::move(v));
                continue;
            }
            const QString t = text(st, c);
            if (!decodeColumnText(def, t, &v))
                throw DbError(DbProvider::Sqlite, QStringLiteral("22018"), 0,
                              QStringLiteral("Valor inválido en la columna %1: '%2'").arg(def.name, t), operation,
                              original);
            values.append(std::move(v));
        }
        rows.append(std::move(values));
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(operation, original, rc);
    }
    // Gives a marked column one single type: rows 1, null and 2.5 become 1.0, null and 2.5, and
    // the column Double.
    for (int c = 0; c < columnCount; ++c) {
        if (!sawReal[c])
            continue;
        columns[c].type = DbType::Double;
        for (QList<DbValue> &row : rows)
            if (!row[c].isEmptyOrNull())
                row[c] = DbValue(row[c].toDouble());
    }
    // The store is created only now because it takes the final column types. The rows are already
    // copied out, so the recordset does not depend on the statement, which can be reset or
    // finalized at once.
    auto store = std::make_shared<RowStore>(columns);
    for (const QList<DbValue> &row : rows)
        store->appendFetched(row);
    return Recordset::over(store);
}

RecordsetPtr SqliteBackend::run(const QString &operation, const QString &original, const QList<DbValue> &params,
                                qint64 *changes)
{
    if (!m_db)
        throw DbError(DbProvider::Sqlite, QStringLiteral("08003"), 0,
                      QStringLiteral("La conexión no está abierta."), operation, original);
    RecordsetPtr result;
    qint64 changed = 0;
    int nextParam = 0;
    // The statements of one text share the list from left to right: an INSERT with two markers
    // followed by an UPDATE with one takes values 1 and 2, then 3.
    auto nextValue = [&]() -> const DbValue & {
        if (nextParam >= params.size())
            throw DbError(DbProvider::Sqlite, QStringLiteral("07002"), 0,
                          QStringLiteral("Faltan valores para los parámetros de la sentencia."), operation, original);
        return params[nextParam++];
    };
    // Both shortcuts decline before they take a value, so the loop below still starts with the
    // first parameter. A new reason to return false must keep to that.
    if (!runShaped(operation, original, nextValue, &result, &changed)
        && !runKept(operation, original, nextValue, &result, &changed)) {
        const QByteArray text8 = dialect().prepare(original).toUtf8();
        const char *p = text8.constData();
        const char *end = p + text8.size();
        while (p < end) {
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            const int rc = sqlite3_prepare_v3(m_db, p, int(end - p), 0, &st, &tail);
            if (rc != SQLITE_OK)
                fail(operation, original, rc);
            // Has to be read before p moves on to the next statement.
            const bool schema = changesSchema(firstWord(p, end));
            p = tail ? tail : end;
            if (!st)
                continue; // blanks or a comment
            // Empties the cache before the schema statement runs; the statements are prepared
            // again when next used.
            if (schema)
                dropKeptStatements();
            // Finalizes the statement on every way out, also when bind or step throws.
            struct Finalizer
            {
                sqlite3_stmt *st;
                ~Finalizer() { sqlite3_finalize(st); }
            } finalizer{st};
            const int paramCount = sqlite3_bind_parameter_count(st);
            for (int i = 1; i <= paramCount; ++i)
                bind(st, i, nextValue(), operation, original);
            // A text with several statements returns the recordset of the last one that has
            // columns.
            if (RecordsetPtr rs = step(st, operation, original, &changed, nullptr))
                result = rs;
        }
    }
    // A surplus shows only after the last statement was prepared and its markers counted, so by
    // then the statements have run.
    if (nextParam < params.size())
        throw DbError(DbProvider::Sqlite, QStringLiteral("07001"), 0,
                      QStringLiteral("Sobran valores para los parámetros de la sentencia."), operation, original);
    if (changes)
        *changes = changed;
    return result;
}

// Puts a statement back into the cache when the scope ends, also by an exception. The reset ends
// its read, and clearing the bindings frees the copied values. It holds references, so key and
// kept must be declared before it and outlive it. fail has already copied the error message by the
// time the reset happens.
struct SqliteBackend::KeptInUse
{
    SqliteBackend *backend;
    const QString &key;
    KeptStatement &kept;
    ~KeptInUse()
    {
        sqlite3_reset(kept.statement);
        sqlite3_clear_bindings(kept.statement);
        backend->keepStatement(key, std::move(kept));
    }
};

// Runs reads whose quoted texts were turned into markers, so that texts differing only in those
// share one prepared statement. Returns false, with nothing run, when the text has no usable
// shape.
bool SqliteBackend::runShaped(const QString &operation, const QString &original,
                              const std::function<const DbValue &()> &nextValue, RecordsetPtr *result,
                              qint64 *changed)
{
    const std::optional<StatementShape> shape = shapeOf(SqlDialect::withoutLeadingDateFormat(original));
    if (!shape)
        return false;
    // The statement is taken out of the cache while it runs, and goes back
    // reset, its values cleared, whatever happens.
    KeptStatement kept = m_statements.take(shape->sql);
    if (!kept.statement) {
        // The dialect rewrites a shape as it rewrites its statements: it
        // never looks into quoted texts.
        QByteArray rewritten;
        try {
            rewritten = dialect().prepare(shape->sql).toUtf8();
        } catch (const DbError &) {
            return false; // run as written, to fail as written
        }
        sqlite3_stmt *st = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, rewritten.constData(), int(rewritten.size()),
                                          SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        // Writes are declined here and left to runKept. A marker count other than the shape
        // expects would put values in the wrong places, so the text is then run as it was written.
        // Finalizing a null statement does nothing.
        if (rc != SQLITE_OK || !st || !sqlite3_stmt_readonly(st)
            || sqlite3_bind_parameter_count(st) != shape->sources.size()) {
            sqlite3_finalize(st);
            return false;
        }
        kept.statement = st;
    }
    const KeptInUse inUse{this, shape->sql, kept};
    sqlite3_stmt *st = kept.statement;
    for (int i = 0; i < shape->sources.size(); ++i) {
        // A negative source takes the caller's next value; another one is an index into the
        // shape's own texts. Sources 0, -1 bind texts[0] to the first marker and the next
        // parameter to the second.
        const int source = shape->sources[i];
        if (source < 0) {
            bind(st, i + 1, nextValue(), operation, original);
        } else {
            const int rc = bindText(st, i + 1, shape->texts[source]);
            if (rc != SQLITE_OK)
                fail(operation, original, rc);
        }
    }
    *result = step(st, operation, original, changed, &kept);
    return true;
}

bool SqliteBackend::runKept(const QString &operation, const QString &original,
                            const std::function<const DbValue &()> &nextValue, RecordsetPtr *result,
                            qint64 *changed)
{
    // The key is the text before the dialect's rewrite, so a hit skips the rewrite as well. The
    // leading mark keeps it apart from the shapes held in the same cache.
    QString key;
    key.reserve(original.size() + 1);
    key += kExactKey;
    key += original;
    KeptStatement kept = m_statements.take(key);
    if (!kept.statement) {
        QByteArray rewritten;
        try {
            rewritten = dialect().prepare(original).toUtf8();
        } catch (const DbError &) {
            return false; // run as written, to fail as written
        }
        const char *begin = rewritten.constData();
        const char *end = begin + rewritten.size();
        if (!keptByText(firstWord(begin, end)))
            return false;
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, begin, int(rewritten.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        // Only a single statement: the rest of a text runs statement by statement.
        const bool single = tail && QByteArrayView(tail, end - tail).trimmed().isEmpty();
        if (rc != SQLITE_OK || !st || !single) {
            sqlite3_finalize(st);
            return false;
        }
        kept.statement = st;
    }
    const KeptInUse inUse{this, key, kept};
    sqlite3_stmt *st = kept.statement;
    const int paramCount = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= paramCount; ++i)
        bind(st, i, nextValue(), operation, original);
    *result = step(st, operation, original, changed, &kept);
    return true;
}

void SqliteBackend::keepStatement(const QString &key, KeptStatement &&kept)
{
    // Without a connection there is no cache to return to, and the statement must be finalized
    // here or it would leak.
    if (!m_db) {
        sqlite3_finalize(kept.statement);
        return;
    }
    // A full cache gives up the entry used longest ago, found by a plain scan: with last uses 4, 9
    // and 7, the one with 4 goes.
    if (m_statements.size() >= kKeptStatements) {
        auto oldest = m_statements.begin();
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        sqlite3_finalize(oldest->statement);
        m_statements.erase(oldest);
    }
    kept.lastUse = ++m_uses;
    m_statements.insert(key, std::move(kept));
}

RecordsetPtr SqliteBackend::query(const QString &sql, const QList<DbValue> &params)
{
    // A text that returns no columns still gives an empty recordset, so callers need not test for
    // null.
    RecordsetPtr rs = run(QStringLiteral("Consulta"), sql, params, nullptr);
    if (!rs)
        rs = Recordset::create({});
    return rs;
}

qint64 SqliteBackend::execute(const QString &sql, const QList<DbValue> &params)
{
    // The count is the sum over the statements of the text; a recordset, if there is one, is
    // dropped.
    qint64 changes = 0;
    run(QStringLiteral("Ejecutar"), sql, params, &changes);
    return changes;
}

void SqliteBackend::beginTransaction(TransactionMode mode)
{
    // The snapshot is itself an open transaction, and SQLite refuses a BEGIN inside another one.
    endSnapshot();
    run(QStringLiteral("Iniciar transacción"),
        mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {}, nullptr);
}

void SqliteBackend::commit() { run(QStringLiteral("Confirmar transacción"), QStringLiteral("COMMIT"), {}, nullptr); }

void SqliteBackend::rollback()
{
    // SQLite reports an error when no transaction is open, and that is raised like any other.
    run(QStringLiteral("Deshacer transacción"), QStringLiteral("ROLLBACK"), {}, nullptr);
}

// SQLite leaves autocommit mode while a transaction is open. The snapshot does that too, but it is
// the backend's own and must not look like a transaction of the caller.
bool SqliteBackend::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0 && !m_snapshot; }

void SqliteBackend::beginReadBatch() { ++m_readBatches; }

void SqliteBackend::endReadBatch()
{
    // Batches nest: after two begins, the first end only lowers the count and the second ends the
    // snapshot. An end without a begin is ignored.
    if (m_readBatches > 0 && --m_readBatches == 0)
        endSnapshot();
}

// Another workstation's commit waits while a snapshot is held: it is held
// this long at most, then taken anew at the next read.
constexpr qint64 kSnapshotMs = 100;

void SqliteBackend::placeInReadBatch(sqlite3_stmt *st)
{
    // An error may have ended the transaction under the snapshot.
    if (m_snapshot && sqlite3_get_autocommit(m_db))
        m_snapshot = false;
    // Reads return columns; transaction control, though "read-only", has none.
    const bool reads = sqlite3_stmt_readonly(st) && sqlite3_column_count(st) > 0;
    // A write inside the snapshot would stay uncommitted until the snapshot ended, so the snapshot
    // closes first. A read 40 ms after its start joins it; one at 130 ms closes it and opens
    // another below.
    if (!reads || (m_snapshot && m_snapshotAge.hasExpired(kSnapshotMs)))
        endSnapshot();
    if (!reads || m_snapshot || !sqlite3_get_autocommit(m_db))
        return; // a transaction of the program's own holds the reads
    // Goes straight to SQLite, since run would come back here through step. If it fails, the read
    // simply runs without a snapshot.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    m_snapshot = true;
    m_snapshotAge.start();
    const QCoreApplication *app = QCoreApplication::instance();
    // On the application's main thread a zero timer ends the snapshot as soon as control returns
    // to the event loop, even if the batch is still open. On other threads it lasts until the
    // batch ends, a statement that is no read arrives, or a read finds it expired.
    if (app && app->thread() == QThread::currentThread()) {
        if (!m_snapshotEnd) {
            m_snapshotEnd = std::make_unique<QTimer>();
            m_snapshotEnd->setSingleShot(true);
            m_snapshotEnd->setInterval(0);
            // The lambda holds this; the backend owns the timer, so the timer is destroyed with
            // it.
            QObject::connect(m_snapshotEnd.get(), &QTimer::timeout, [this] { endSnapshot(); });
        }
        m_snapshotEnd->start();
    }
}

void SqliteBackend::endSnapshot()
{
    if (m_snapshotEnd)
        m_snapshotEnd->stop();
    if (!m_snapshot)
        return;
    m_snapshot = false;
    // An error may have ended the transaction already, hence the autocommit test. If COMMIT fails,
    // ROLLBACK still frees the connection, and only reads were in it.
    if (m_db && !sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QStringList SqliteBackend::primaryKey(const QString &table)
{
    // pk is the column's place within the key, counted from 1, and 0 for other columns. A table
    // with PRIMARY KEY (b, a) thus gives b, a whatever the order of its columns; one without a
    // declared key gives an empty list.
    return queryFirstColumn(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                            {DbValue(table.trimmed())});
}

} // namespace platform::db
