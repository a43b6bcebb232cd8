/*
 * Holds the type names and the field lookup shared by the mapping parser and the converter's
 * messages.
 */
#include "platform/xml/DataPacket.h"

namespace platform::xml {

QString fieldTypeName(FieldType type)
{
    // The parser compares type attributes with these texts, so changing one changes which mapping
    // files load.
    switch (type) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Nested: return QStringLiteral("rows");
    }
    return QString();
}

qsizetype indexOfField(const QList<FieldDef> &fields, const QString &name)
{
    // With duplicate names the first position wins.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace platform::xml
