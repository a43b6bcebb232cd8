/*
 * Builds SQL conditions from column definitions and values, either with the value written as a
 * literal or with a named placeholder whose value joins the parameter list. The row condition for
 * updates is a chain of single-field conditions, so it follows the same prepared or literal mode.
 * Parameters pile up in the shared list across calls, and nothing here empties it: callers clear
 * it between statements and bind in the order of the list.
 */
#include "uManagerSQL.h"

#include "uDbErrors.h"

using namespace platform::db;

namespace {

// 01/01/1800: the ERP's stored form of a null date.
qint64 nullDateMSecs() { return dayZero().daysTo(QDate(1800, 1, 1)) * DbValue::MSecsPerDay; }

} // namespace

void TListaCamposSQL::Add(DbType TipoDato, qint16 Size, const DbValue &Valor)
{
    TCampoSQL c;
    c.TipoDato = TipoDato;
    c.size = Size;
    c.Valor = Valor;
    // Named before the append, so the first is Param_0 and names stay distinct until the list is
    // cleared.
    c.Nom_Param = QStringLiteral("Param_%1").arg(Lista.size());
    Lista.append(c);
}

// The list is owned and deleted with this object; the dialect is only pointed to and must outlive
// it.
TManagerSQL::TManagerSQL() : FListaCampos(new TListaCamposSQL), FDialect(&SqlDialect::sqlServer()) {}

TManagerSQL::~TManagerSQL() { delete FListaCampos; }

QString TManagerSQL::GetFilterStr(const ColumnDef &Field, const DbValue &Value, const QString &Operator,
                                  const QString &OperatorNull, bool Partial, bool DefaultValuesForNull)
{
    return DbCall([&]() -> QString {
        const QString column = SqlDialect::fieldName(Field.name);
        QString op = Operator;
        // text serves the literal form and parameter the placeholder form, so each default for a
        // null has to set both.
        QString text;
        // What a placeholder is bound to: the stored default of a null.
        DbValue parameter = Value;
        bool isNull = false;
        if (Value.isEmptyOrNull()) {
            // Null values with a default keep the normal operator: a null Boolean with "="
            // compares as "= 0". Other nulls take OperatorNull and the word Null.
            if (DefaultValuesForNull && Field.type == DbType::Bool) {
                text = QStringLiteral("0");
                parameter = DbValue(false);
            } else if (DefaultValuesForNull && Field.type == DbType::Date) {
                text = FDialect->dateLiteral(nullDateMSecs(), SqlDialect::DatePart::Date);
                parameter = DbValue::fromMSecs(nullDateMSecs());
            } else if (DefaultValuesForNull && Field.type == DbType::Time) {
                text = FDialect->dateLiteral(0, SqlDialect::DatePart::Time);
                parameter = DbValue::fromMSecs(0);
            } else if (DefaultValuesForNull && Field.type == DbType::DateTime) {
                text = FDialect->dateLiteral(nullDateMSecs(), SqlDialect::DatePart::DateTime);
                parameter = DbValue::fromMSecs(nullDateMSecs());
            } else {
                text = QStringLiteral("Null");
                op = OperatorNull;
                isNull = true;
            }
        } else if (Field.type == DbType::String || Field.type == DbType::FixedChar
                   || Field.type == DbType::WideString) {
            QString s = Value.toString();
            if (Partial && !s.isEmpty()) {
                s += u'*';
                op = QStringLiteral(" like ");
            }
            text = SqlDialect::quoteString(s);
        } else {
            // Booleans, dates, numbers and anything else: through the
            // dialect, which quotes or checks every value.
            text = FDialect->literal(Value, Field.type);
        }
        // "IS Null" stays literal: SQL Server takes no parameter after IS.
        if (FPrepared && !isNull) {
            // Adding comes first because the list assigns the name; the first condition then ends
            // in ":Param_0".
            FListaCampos->Add(Field.type, qint16(Field.size), parameter);
            return column + u' ' + op + QStringLiteral(" :") + FListaCampos->Lista.last().Nom_Param;
        }
        return column + u' ' + op + u' ' + text;
    });
}

QString TManagerSQL::GetWhereForUpdate(const Recordset &SourceDataset, const Recordset &ModifDataSet)
{
    QString where = QStringLiteral(" WHERE ");
    bool any = false;
    for (const ColumnDef &c : SourceDataset.columns()) {
        if (c.type == DbType::Memo || c.type == DbType::WideMemo || c.type == DbType::Detail)
            continue;
        // Columns are matched by name, so the two recordsets may order them differently. A missing
        // one raises, because leaving it out would loosen the condition and could match more rows.
        const int i = ModifDataSet.fieldIndex(c.name);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(c.name));
        // The value comes from ModifDataSet's current row, so the caller must have placed it on
        // the record to be identified.
        const DbValue value = DbCall([&] { return ModifDataSet.value(i); });
        where += GetFilterStr(ModifDataSet.columns()[i], value, QStringLiteral("="), QStringLiteral("IS"), false, true)
            + QStringLiteral(" AND ");
        any = true;
    }
    // Without any condition the text would match every row of the table.
    if (!any)
        throw EDatabaseError(QStringLiteral("No hay campos para identificar el registro"));
    where.chop(4);
    return where;
}
