#pragma once
// The one place that knows how the two database engines differ: statements
// run on every connect, literal formats, identifier quoting, and for SQLite
// a small fixed rewrite of the T-SQL the program sends (nolock hints,
// isnull, a leading date-format statement, the folding collation). Other
// table hints, collations and date-format statements raise a clear "not
// supported" error instead of running something else.
#include "DbError.h"
#include "DbValue.h"

#include <QString>
#include <QStringList>

namespace platform::db {

class SqlDialect
{
public:
    enum class Kind { SqlServer, Sqlite };

    // foldingCollation: whether the engine has the case- and accent-insensitive
    // collation (SQLite through its C API has ours; through ODBC it has none).
    explicit SqlDialect(Kind kind, bool foldingCollation = true, DbProvider provider = DbProvider::Sqlite);
    static const SqlDialect &sqlServer();
    static const SqlDialect &sqlite();

    Kind kind() const { return m_kind; }
    bool hasFoldingCollation() const { return m_foldingCollation; }

    // Run once after every connect ("Set DateFormat dmy" on SQL Server).
    QStringList sessionSetup() const;
    // The statement as the engine runs it; empty when nothing is left to run.
    // Quoted texts are left as they are and never change the rewrite.
    QString prepare(const QString &sql) const;
    // SQLite: the statement after its leading date-format statements, which
    // prepare drops.
    static QStringView withoutLeadingDateFormat(QStringView sql);
    // "SET DATEFORMAT dmy; " in front, unless the text already starts with a
    // date-format statement.
    static QString withDateFormatPrefix(const QString &sql);

    // 'text' with every quote doubled.
    static QString quoteString(const QString &text);
    // A name as a column reference: "[name]" when it holds a blank.
    static QString fieldName(const QString &name);
    // A name always bracketed, "]" doubled.
    static QString quoteIdentifier(const QString &name);

    enum class DatePart { Date, Time, DateTime };
    // Quoted date literal. SQL Server: day first ("dd/mm/yyyy", "hh:nn:ss",
    // "dd/mm/yyyy hh:nn:ss" or the date alone at midnight); SQLite: the ISO
    // text its columns hold. Dates outside 01/01/1753 to 31/12/9999 raise.
    QString dateLiteral(qint64 msecs, DatePart part) const;
    static void checkDateRange(qint64 msecs);
    static QString boolLiteral(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    // Any value as a literal of a column of the given type ("Null" for null).
    QString literal(const DbValue &value, DbType type) const;

    // The largest value of an ID column, read so that no other writer can
    // read the same value before this transaction ends (SQLite: the caller's
    // transaction is an immediate one).
    QString maxIdQuery(const QString &table, const QString &column) const;

    // Transactions are begun by a statement of their own, so one is open at
    // once (a savepoint may follow right away), and ended the same way.
    QString beginTransactionSql(bool immediate) const;
    QString commitSql() const;
    // Harmless when the server already ended the transaction.
    QString rollbackSql() const;

    static QString outOfRangeMessage();

private:
    Kind m_kind;
    bool m_foldingCollation;
    DbProvider m_provider;
};

} // namespace platform::db
