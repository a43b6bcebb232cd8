#pragma once
// The neutral result of converting an XML reply through a transformation
// (XmlTransform.h): the definitions of a row set's fields and its rows, with
// nested row sets to any depth. It knows nothing of datasets; the dataset
// layer loads it into a client dataset field by field.
//
// Shape:
//   DataPacket  name, fields (FieldDef list), rows (Row list)
//   FieldDef    name, type, size (String only), fields (Nested only)
//   Row         values: one Value per FieldDef, in the same order
//   Value       text, isNull, exceedsSize; rows (Nested only)
//
// Values are kept as the reply's text. A String value longer than its field's
// size is never cut: it is kept whole and flagged (Value::exceedsSize), and the
// packet lists every such value in `oversized`, so the caller can refuse the
// data visibly instead of storing a shortened value.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::xml {

enum class FieldType {
    String,  // text; size = the most characters the field holds
    Integer, // decimal integer, optional sign
    Float,   // decimal number with '.' as separator, optional exponent
    Boolean, // "true", "false", "1" or "0"
    Date,    // yyyy-MM-dd
    Nested,  // a nested row set; its fields are in FieldDef::fields
};

// The name the mapping files use for a type ("string", "integer", ...).
QString fieldTypeName(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // String only; 0 for the other types
    QList<FieldDef> fields; // Nested only

    bool isNested() const { return type == FieldType::Nested; }
};

// Position of a field among definitions, compared without regard to letter
// case as dataset field names are; -1 when absent.
qsizetype indexOfField(const QList<FieldDef> &fields, const QString &name);

struct Row;

struct Value
{
    // The element's text exactly as the reply holds it (entities resolved,
    // no blanks trimmed).
    QString text;
    // True when the reply had no element for the field in this row, and for a
    // non-String field whose element is empty. A String field with an empty
    // element is an empty text, not null. Nested values are never null.
    bool isNull = true;
    // String only: text is longer than the field's size (the text is whole).
    bool exceedsSize = false;
    // Nested only: the nested rows in the reply's order.
    QList<Row> rows;
};

struct Row
{
    QList<Value> values;
};

struct DataPacket
{
    QString name; // the row set's name in the mapping ("cdsCOT")
    QList<FieldDef> fields;
    QList<Row> rows;
    // One readable line per value longer than its field, in reply order, e.g.
    // "cdsCOT 1 / remito 2 / numeroUnico: 21 caracteres, tamaño 16".
    QStringList oversized;

    qsizetype indexOf(const QString &fieldName) const { return indexOfField(fields, fieldName); }
};

} // namespace platform::xml
