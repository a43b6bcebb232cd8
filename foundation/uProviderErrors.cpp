#include "uProviderErrors.h"

namespace {

// The translation rules read SQL Server's provider name and its English error
// texts; every backend reports under that name, and where the driver's text
// lacks the phrase a rule looks for, the phrase is put before it.
const QString kSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

constexpr quint32 E_FAIL_ = 0x80004005u;
constexpr quint32 CANT_CONVERT = 0x80040E07u;        // value conversion
constexpr quint32 ERRORS_IN_COMMAND = 0x80040E14u;   // syntax and other errors in the statement
constexpr quint32 INTEGRITY_VIOLATION = 0x80040E2Fu; // keys, NULLs, constraints
constexpr quint32 ABORT_LIMIT = 0x80040E31u;         // time-out
constexpr quint32 NO_TABLE = 0x80040E37u;            // table does not exist
constexpr quint32 AUTH_FAILED = 0x80040E4Du;         // log-in refused

const char16_t *const kConnectionFailure = u"Connection failure";
const char16_t *const kCannotOpenDatabase = u"Cannot open database requested in login";
const char16_t *const kDeadlock = u"was deadlocked on lock resources with another process and has been chosen as "
                                  u"the deadlock victim. Rerun the transaction";
const char16_t *const kDuplicateKey = u"Cannot insert duplicate key row in object";
const char16_t *const kNullIntoColumn = u"Cannot insert the value NULL into column";
const char16_t *const kSyntax = u"Incorrect syntax near the text the database reports";
const char16_t *const kInvalidColumn = u"Invalid column name";

enum Kinds : unsigned { SqlServer = 1, SqliteOdbc = 2, SqliteApi = 4, AnySqlite = SqliteOdbc | SqliteApi, Odbc = SqlServer | SqliteOdbc };

constexpr int kAnyNative = -1;

struct Rule
{
    unsigned kinds;
    const char *sqlState;         // whole SQLSTATE, or its two-character class; nullptr: any
    int native;                   // kAnyNative: any; for SQLite a code below 256 also matches its extended codes
    const char16_t *messagePart;  // the driver's text must contain it (any letter case); nullptr: any
    quint32 errorCode;
    const char16_t *phrase;       // nullptr: the driver's text is kept as it is
};

const Rule kRules[] = {
    // The connection is gone: the program cannot go on.
    {Odbc, "08", kAnyNative, nullptr, E_FAIL_, kConnectionFailure},
    {SqlServer, "HYT01", kAnyNative, nullptr, E_FAIL_, kConnectionFailure},
    {SqlServer, nullptr, 233, nullptr, E_FAIL_, kConnectionFailure},   // no process at the other end of the pipe
    {SqlServer, nullptr, 10053, nullptr, E_FAIL_, kConnectionFailure}, // connection aborted
    {SqlServer, nullptr, 10054, nullptr, E_FAIL_, kConnectionFailure}, // connection reset by peer
    {SqlServer, nullptr, 20004, nullptr, E_FAIL_, kConnectionFailure}, // read from the server failed
    {SqlServer, nullptr, 20006, nullptr, E_FAIL_, kConnectionFailure}, // write to the server failed
    {SqlServer, nullptr, 20047, nullptr, E_FAIL_, kConnectionFailure}, // connection is dead
    {SqlServer, nullptr, 4060, nullptr, E_FAIL_, kCannotOpenDatabase},
    {SqlServer, nullptr, 18456, nullptr, AUTH_FAILED, nullptr},
    {AnySqlite, nullptr, 14, nullptr, E_FAIL_, kCannotOpenDatabase},  // SQLITE_CANTOPEN
    {AnySqlite, nullptr, 26, nullptr, E_FAIL_, kCannotOpenDatabase},  // SQLITE_NOTADB
    {AnySqlite, nullptr, 10, nullptr, E_FAIL_, kConnectionFailure},   // SQLITE_IOERR: the file is out of reach

    // Another session holds the data.
    {SqlServer, nullptr, 1205, nullptr, E_FAIL_, kDeadlock},
    // SQLite chooses no deadlock victim: its writer waited for the lock in vain.
    {AnySqlite, nullptr, 5, nullptr, ABORT_LIMIT, nullptr},  // SQLITE_BUSY
    {AnySqlite, nullptr, 6, nullptr, ABORT_LIMIT, nullptr},  // SQLITE_LOCKED
    {SqlServer, "HYT00", kAnyNative, nullptr, ABORT_LIMIT, nullptr},

    // Keys, NULLs and constraints. SQL Server's own texts carry the phrases.
    {SqlServer, nullptr, 2601, nullptr, INTEGRITY_VIOLATION, nullptr}, // duplicate key row
    {SqlServer, nullptr, 2627, nullptr, INTEGRITY_VIOLATION, nullptr}, // primary or unique key
    {SqlServer, nullptr, 515, nullptr, INTEGRITY_VIOLATION, nullptr},  // NULL into column
    {SqlServer, nullptr, 547, nullptr, INTEGRITY_VIOLATION, nullptr},  // statement conflicted with a constraint
    {AnySqlite, nullptr, 2067, nullptr, INTEGRITY_VIOLATION, kDuplicateKey},  // SQLITE_CONSTRAINT_UNIQUE
    {AnySqlite, nullptr, 1555, nullptr, INTEGRITY_VIOLATION, kDuplicateKey},  // SQLITE_CONSTRAINT_PRIMARYKEY
    {AnySqlite, nullptr, 1299, nullptr, INTEGRITY_VIOLATION, kNullIntoColumn}, // SQLITE_CONSTRAINT_NOTNULL
    // Without extended result codes only the text tells the constraint apart.
    {AnySqlite, nullptr, 19, u"UNIQUE constraint failed", INTEGRITY_VIOLATION, kDuplicateKey},
    {AnySqlite, nullptr, 19, u"NOT NULL constraint failed", INTEGRITY_VIOLATION, kNullIntoColumn},
    {AnySqlite, nullptr, 19, nullptr, INTEGRITY_VIOLATION, nullptr},

    // The statement itself.
    {SqlServer, nullptr, 208, nullptr, NO_TABLE, nullptr},
    {AnySqlite, nullptr, 1, u"no such table", NO_TABLE, nullptr},
    {AnySqlite, nullptr, 1, u"no such column", ERRORS_IN_COMMAND, kInvalidColumn},
    {AnySqlite, nullptr, 1, u"syntax error", ERRORS_IN_COMMAND, kSyntax},
    {AnySqlite, nullptr, 1, nullptr, ERRORS_IN_COMMAND, nullptr},
    {SqlServer, nullptr, 241, nullptr, CANT_CONVERT, nullptr},  // date from text
    {SqlServer, nullptr, 242, nullptr, CANT_CONVERT, nullptr},  // out-of-range datetime
    {SqlServer, "23", kAnyNative, nullptr, INTEGRITY_VIOLATION, nullptr},
    {SqlServer, "22", kAnyNative, nullptr, CANT_CONVERT, nullptr},
    {SqlServer, "42", kAnyNative, nullptr, ERRORS_IN_COMMAND, nullptr},
    {SqlServer, "37", kAnyNative, nullptr, ERRORS_IN_COMMAND, nullptr},
};

unsigned kindBit(TProviderKind kind)
{
    switch (kind) {
    case TProviderKind::SqlServerOdbc: return SqlServer;
    case TProviderKind::SqliteOdbc: return SqliteOdbc;
    case TProviderKind::Sqlite: return SqliteApi;
    }
    return 0;
}

bool matches(const Rule &rule, unsigned kind, const QString &sqlState, int nativeError, const QString &message)
{
    if (!(rule.kinds & kind))
        return false;
    if (rule.sqlState && !sqlState.startsWith(QLatin1String(rule.sqlState), Qt::CaseInsensitive))
        return false;
    if (rule.native != kAnyNative) {
        const bool sqlite = kind != SqlServer;
        const bool primary = sqlite && rule.native < 256;
        if (primary ? (nativeError & 0xFF) != rule.native : nativeError != rule.native)
            return false;
    }
    if (rule.messagePart && !message.contains(QString::fromUtf16(rule.messagePart), Qt::CaseInsensitive))
        return false;
    return true;
}

} // namespace

EOleException MakeProviderException(TProviderKind kind, const QString &sqlState, int nativeError,
                                    const QString &message)
{
    const unsigned bit = kindBit(kind);
    for (const Rule &rule : kRules) {
        if (!matches(rule, bit, sqlState, nativeError, message))
            continue;
        QString text = message;
        if (rule.phrase) {
            const QString phrase = QString::fromUtf16(rule.phrase);
            if (!message.contains(phrase, Qt::CaseInsensitive))
                text = message.isEmpty() ? phrase : phrase + QStringLiteral(": ") + message;
        }
        return EOleException(text, qint32(rule.errorCode), kSource);
    }
    return EOleException(message, qint32(E_FAIL_), kSource);
}
