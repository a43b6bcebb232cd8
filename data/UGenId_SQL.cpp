/*
 * Numbers new rows by reading a column's largest value once and counting on from it in ListaIds.
 * NewId queries the database only for a table and column not yet listed. Reset empties the list,
 * so the next call reads the maximum again.
 */
#include "UGenId_SQL.h"

#include "UControlesMirva_SQL.h"

#include "foundation/Exceptions.h"

#include <limits>

using namespace platform::db;

TGenId_SQL::TGenId_SQL(TCB4DatabaseMV_SQL *Database) : FDatabase(Database) {}

TGenId_SQL::~TGenId_SQL() { Reset(); }

QString TGenId_SQL::Key(const QString &TableName, const QString &IdFieldName)
{
    return TableName.trimmed().toUpper() + u',' + IdFieldName.trimmed().toUpper();
}

void TGenId_SQL::Reset() { ListaIds.clear(); }

int TGenId_SQL::NewId(const QString &TableName, const QString &IdFieldName)
{
    const QString key = Key(TableName, IdFieldName);
    auto it = ListaIds.find(key);
    if (it == ListaIds.end()) {
        TItemID item{TableName, IdFieldName, 0};
        try {
            RecordsetPtr rs = FDatabase->OpenQuery(
                FDatabase->Dialect().maxIdQuery(TableName.trimmed(), IdFieldName.trimmed()));
            // An empty table or a null maximum leaves the counter at 0, so the first identifier is
            // 1; a maximum of 41 gives 42.
            const DbValue max = rs->isEmpty() ? DbValue::null() : rs->value(0);
            if (!max.isEmptyOrNull()) {
                if (!max.isNumeric() || max.toDecimal() != max.toDecimal().rounded(0))
                    throw Exception(QStringLiteral("not an integer"));
                item.idValue = max.toInt32();
            }
        } catch (const std::exception &) {
            throw Exception(QStringLiteral("Error al Generar ID"));
        }
        it = ListaIds.emplace(key, item).first;
    }
    // Tested before the increment, which would otherwise overflow.
    if (it->second.idValue == std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Error al Generar ID"));
    return ++it->second.idValue;
}
