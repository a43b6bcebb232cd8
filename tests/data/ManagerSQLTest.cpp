/*
 * Checks how TManagerSQL turns a column, a value and an operator into condition text, first with
 * literals and then, once FPrepared is set, with numbered parameters gathered in FListaCampos. The
 * literal cases run from one table against a default manager and one switched to the SQLite
 * dialect; the two differ here only in how dates and times are written. Further tests cover
 * refused values, nulls in prepared mode and the WHERE clause that finds a record by its values.
 * The conditions are compared as text and are not run.
 */
#include "DataTestSupport.h"
#include "data/uManagerSQL.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// The size matters only where a test reads it back from a collected parameter; elsewhere it can
// stay 0.
ColumnDef field(const char *name, DbType type, int size = 0)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

// The time defaults to midnight, so date(2024, 1, 5) is 05/01/2024 00:00:00. SQL Server text
// leaves such a time out, while SQLite text writes it.
DbValue date(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return DbValue::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s)));
}

} // namespace

TEST(ManagerSQL, FieldConditionsOnBothDialects)
{
    struct Case
    {
        const char *name;
        ColumnDef field;
        DbValue value;
        // The requested operator, which the result may not contain: a null turns ">=" into IS
        // Null, and a partial match turns it into like.
        const char *op;
        // Asks for a match on the beginning of the text: "ABC" gives 'ABC*'. Empty text has no
        // beginning to match, so the condition falls back to op with ''.
        bool partial;
        // Replaces a null by a default for the column type: false becomes 0, a date becomes 1
        // January 1800 and a time becomes midnight. The Int32 case has no such default and stays
        // IS Null even with this set.
        bool defaults;
        // Dates are day first, so 5 January 2024 is '05/01/2024', and a time follows only when it
        // is not midnight.
        const char *sqlServer;
        // Dates are year first and carry the time even at midnight. A null time is therefore
        // written with a day too, 1899-12-30, the zero day of OLE dates.
        const char *sqlite;
    } cases[] = {
        {"integer", field("CODIGO", DbType::Int32), DbValue(5), ">=", false, false, "CODIGO >= 5", "CODIGO >= 5"},
        {"quote doubled", field("NAME", DbType::String), DbValue(QStringLiteral("A'B")), ">=", false, false,
         "NAME >= 'A''B'", "NAME >= 'A''B'"},
        {"only a quote", field("NAME", DbType::String), DbValue(QStringLiteral("'")), "=", false, false,
         "NAME = ''''", "NAME = ''''"},
        {"empty text", field("NAME", DbType::FixedChar), DbValue(QString()), "=", false, false, "NAME = ''",
         "NAME = ''"},
        {"null", field("NAME", DbType::String), DbValue::null(), ">=", false, false, "NAME IS Null",
         "NAME IS Null"},
        {"unassigned", field("CODIGO", DbType::Int32), DbValue(), ">=", false, true, "CODIGO IS Null",
         "CODIGO IS Null"},
        {"name with a blank", field("COD CLIENTE", DbType::WideString), DbValue(QStringLiteral("x")), "=", false,
         false, "[COD CLIENTE] = 'x'", "[COD CLIENTE] = 'x'"},
        {"partial", field("NAME", DbType::String), DbValue(QStringLiteral("ABC")), ">=", true, false,
         "NAME  like  'ABC*'", "NAME  like  'ABC*'"},
        {"partial with empty text", field("NAME", DbType::String), DbValue(QString()), ">=", true, false,
         "NAME >= ''", "NAME >= ''"},
        {"true", field("ACTIVO", DbType::Bool), DbValue(true), "=", false, false, "ACTIVO = 1", "ACTIVO = 1"},
        {"false", field("ACTIVO", DbType::Bool), DbValue(false), "=", false, false, "ACTIVO = 0", "ACTIVO = 0"},
        {"null Boolean with defaults", field("ACTIVO", DbType::Bool), DbValue::null(), "=", false, true,
         "ACTIVO = 0", "ACTIVO = 0"},
        {"null Boolean without defaults", field("ACTIVO", DbType::Bool), DbValue::null(), "=", false, false,
         "ACTIVO IS Null", "ACTIVO IS Null"},
        {"null date with defaults", field("FECHA", DbType::Date), DbValue::null(), "=", false, true,
         "FECHA = '01/01/1800'", "FECHA = '1800-01-01 00:00:00'"},
        {"null date-time with defaults", field("FECHA", DbType::DateTime), DbValue::null(), "=", false, true,
         "FECHA = '01/01/1800'", "FECHA = '1800-01-01 00:00:00'"},
        {"null time with defaults", field("HORA", DbType::Time), DbValue::null(), "=", false, true,
         "HORA = '00:00:00'", "HORA = '1899-12-30 00:00:00'"},
        {"date", field("FECHA", DbType::Date), date(2024, 1, 5), "<=", false, false, "FECHA <= '05/01/2024'",
         "FECHA <= '2024-01-05 00:00:00'"},
        {"date-time", field("FECHA", DbType::DateTime), date(2024, 1, 5, 7, 8, 9), ">", false, false,
         "FECHA > '05/01/2024 07:08:09'", "FECHA > '2024-01-05 07:08:09'"},
        {"decimal", field("SALDO", DbType::Decimal), DbValue(Decimal::parse(u"-12.50").value()), "<", false, false,
         "SALDO < -12.5", "SALDO < -12.5"},
        {"memo is quoted", field("OBS", DbType::Memo), DbValue(QStringLiteral("a' OR 1=1 --")), "=", false, false,
         "OBS = 'a'' OR 1=1 --'", "OBS = 'a'' OR 1=1 --'"},
    };
    for (const Case &c : cases) {
        // A manager that was given no dialect writes the SQL Server form.
        TManagerSQL sqlServer;
        // The word IS is passed apart from the operator because a null needs it in place of op:
        // ">=" with a null must give "NAME IS Null".
        EXPECT_EQ(sqlServer.GetFilterStr(c.field, c.value, QString::fromLatin1(c.op), QStringLiteral("IS"), c.partial,
                                         c.defaults),
                  QString::fromUtf8(c.sqlServer))
            << c.name;
        TManagerSQL sqlite;
        sqlite.SetDialect(SqlDialect::sqlite());
        EXPECT_EQ(sqlite.GetFilterStr(c.field, c.value, QString::fromLatin1(c.op), QStringLiteral("IS"), c.partial,
                                      c.defaults),
                  QString::fromUtf8(c.sqlite))
            << c.name;
    }
}

TEST(ManagerSQL, RefusesValuesThatAreNotLiterals)
{
    TManagerSQL m;
    const QString range = QStringLiteral("La fecha está fuera del rango admitido por la base de datos.");
    // One value lies beyond each end of the range. 31/12/1752 is the day before SQL Server's
    // datetime begins, and 31/12/9999 at 10:00 is past the upper limit although midnight of that
    // day is still accepted below.
    for (const DbValue &v : {date(1752, 12, 31), date(9999, 12, 31, 10)}) {
        try {
            m.GetFilterStr(field("FECHA", DbType::DateTime), v, QStringLiteral("="), QStringLiteral("IS"), false, false);
            // FAIL returns from the test, so a missing exception ends it here and the second value
            // is not tried.
            FAIL() << "no range error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), range);
        }
    }
    // The upper limit itself is valid, and being midnight it is written without a time.
    EXPECT_EQ(m.GetFilterStr(field("FECHA", DbType::DateTime), date(9999, 12, 31), QStringLiteral("="),
                             QStringLiteral("IS"), false, false),
              QStringLiteral("FECHA = '31/12/9999'"));
    // Integer literals are written without quotes, so text that is not a number has to raise;
    // pasted in, it would become part of the condition.
    EXPECT_THROW(m.GetFilterStr(field("CODIGO", DbType::Int32), DbValue(QStringLiteral("1 OR 1=1")),
                                QStringLiteral("="), QStringLiteral("IS"), false, false),
                 EConvertError);
}

TEST(ManagerSQL, PreparedConditionsCollectNumberedParameters)
{
    TManagerSQL m;
    // From here on the text receives only a placeholder, and the value goes to FListaCampos with
    // its type and size.
    m.FPrepared = true;
    EXPECT_EQ(m.GetFilterStr(field("A", DbType::Int32, 4), DbValue(1), QStringLiteral(">="), QStringLiteral("IS"),
                             false, false),
              QStringLiteral("A >= :Param_0"));
    EXPECT_EQ(m.GetFilterStr(field("B", DbType::String, 30), DbValue(QStringLiteral("x'y")), QStringLiteral("<="),
                             QStringLiteral("IS"), false, false),
              QStringLiteral("B <= :Param_1"));
    // Stops the test if the second entry is absent, since the lines below dereference it.
    ASSERT_EQ(m.FListaCampos->Count(), 2);
    const TCampoSQL *second = m.FListaCampos->GetCampo(1);
    EXPECT_EQ(second->Nom_Param, QStringLiteral("Param_1"));
    EXPECT_EQ(second->TipoDato, DbType::String);
    EXPECT_EQ(second->size, 30);
    // The quote is not doubled as it would be in a literal, because a bound value is not part of
    // the SQL text.
    EXPECT_EQ(second->Valor, DbValue(QStringLiteral("x'y")));
    // Emptying the list also restarts the numbering: the next parameter is Param_0 again, not
    // Param_2.
    m.FListaCampos->Clear();
    EXPECT_EQ(m.GetFilterStr(field("A", DbType::Int32), DbValue(2), QStringLiteral("="), QStringLiteral("IS"), false,
                             false),
              QStringLiteral("A = :Param_0"));
}

TEST(ManagerSQL, PreparedNullsAreRunnableOnSqlServer)
{
    // No engine takes "IS ?"; a null compared with IS stays literal, and a
    // null with stored defaults binds the default, not a null.
    TManagerSQL m;
    m.FPrepared = true;
    EXPECT_EQ(m.GetFilterStr(field("A", DbType::Int32), DbValue::null(), QStringLiteral(">="), QStringLiteral("IS"),
                             false, false),
              QStringLiteral("A IS Null"));
    // The literal null took no number, so the first bound value below is Param_0.
    EXPECT_EQ(m.FListaCampos->Count(), 0);
    EXPECT_EQ(m.GetFilterStr(field("ACTIVO", DbType::Bool), DbValue::null(), QStringLiteral("="), QStringLiteral("IS"),
                             false, true),
              QStringLiteral("ACTIVO = :Param_0"));
    // An unassigned value takes the same path as a null and gets the default of its type.
    EXPECT_EQ(m.GetFilterStr(field("FECHA", DbType::DateTime), DbValue(), QStringLiteral("="), QStringLiteral("IS"),
                             false, true),
              QStringLiteral("FECHA = :Param_1"));
    ASSERT_EQ(m.FListaCampos->Count(), 2);
    // Defaults are bound as typed values: a Boolean false where a literal would say 0, and a date
    // where it would say '01/01/1800'.
    EXPECT_EQ(m.FListaCampos->GetCampo(0)->Valor, DbValue(false));
    EXPECT_EQ(m.FListaCampos->GetCampo(1)->Valor, date(1800, 1, 1));
}

TEST(ManagerSQL, WhereForUpdateIdentifiesARowByAllItsValues)
{
    ColumnDef memo = field("OBS", DbType::Memo);
    const QList<ColumnDef> columns{field("ID", DbType::Int32), field("NOMBRE", DbType::String), memo,
                                   field("ACTIVO", DbType::Bool), field("FECHA", DbType::DateTime)};
    RecordsetPtr rs = Recordset::create(columns);
    rs->addNew();
    rs->setValue(0, DbValue(3));
    rs->setValue(1, DbValue(QStringLiteral("O'Neil")));
    rs->setValue(2, DbValue(QStringLiteral("long text")));
    rs->setValue(3, DbValue::null());
    rs->setValue(4, DbValue::null());
    TManagerSQL m;
    // The columns come from the first recordset and their values from the second. The memo is left
    // out, and the two nulls are compared with their stored defaults, 0 and 01/01/1800, instead of
    // IS Null. The blanks at both ends let the clause be joined to a statement as it is.
    EXPECT_EQ(m.GetWhereForUpdate(*rs, *rs),
              QStringLiteral(" WHERE ID = 3 AND NOMBRE = 'O''Neil' AND ACTIVO = 0 AND FECHA = '01/01/1800' "));

    RecordsetPtr other = Recordset::create({field("ID", DbType::Int32)});
    other->addNew();
    // The second recordset has only ID, so NOMBRE and the columns after it have no value to
    // compare.
    EXPECT_THROW(m.GetWhereForUpdate(*rs, *other), EDatabaseError);
    RecordsetPtr onlyMemo = Recordset::create({memo});
    // A memo alone yields no condition. Raising here keeps the caller from running an update
    // without a restriction, which would change the whole table.
    EXPECT_THROW(m.GetWhereForUpdate(*onlyMemo, *rs), EDatabaseError);
}
