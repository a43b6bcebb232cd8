// Data errors, the mapping between field and column types, fields and their
// values, and a dataset's fields: finding them by name, adding, removing and
// binding them to the columns of an opened recordset.
#include "DataSet.h"
#include "DataSetInternal.h"

#include "FormatSettings.h"

#include <limits>

namespace platform::db {

// ---- errors ----

// A field of detail rows; the type is looked at first, since most datasets
// have none and this is asked on every scroll.
TDataSetField *asDataSetField(TField *f)
{
    return f->DataType() == ftDataSet ? dynamic_cast<TDataSetField *>(f) : nullptr;
}

namespace {

// The raiser is a static inside the function, built on first use, so it can be set even while
// other files' globals are still being initialised.
DataErrorRaiser &errorRaiser()
{
    static DataErrorRaiser r;
    return r;
}

} // namespace

void setDataErrorRaiser(const DataErrorRaiser &raiser) { errorRaiser() = raiser; }

// Never returns: if the installed raiser comes back without throwing, DatabaseError is thrown all
// the same. convertValue relies on this, as it has no return after its call. Setting an empty
// raiser brings back plain DatabaseError.
void raiseDataError(DataErrorKind kind, const QString &message)
{
    if (errorRaiser())
        errorRaiser()(kind, message);
    throw DatabaseError(message);
}

// ---- types ----

QString fieldTypeName(TFieldType type)
{
    // Indexed by the numeric value of the type, so the order must match the enum's declaration and
    // a new type needs its name at the same position.
    static const char *const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
        "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo"};
    return QString::fromLatin1(names[type]);
}

// Several field types share one column type, so the mapping loses detail. ftWord becomes Int32
// because a value such as 40000 does not fit a signed 16-bit column; Coerce keeps the narrower
// limit by looking at the field type itself. Types not listed become Unknown, whose values Coerce
// passes through unchanged.
DbType columnTypeOf(TFieldType type)
{
    switch (type) {
    case ftString: return DbType::String;
    case ftFixedChar: return DbType::FixedChar;
    case ftWideString:
    case ftFixedWideChar: return DbType::WideString;
    case ftMemo:
    case ftFmtMemo: return DbType::Memo;
    case ftWideMemo: return DbType::WideMemo;
    case ftSmallint: return DbType::Int16;
    case ftWord:
    case ftInteger:
    case ftAutoInc: return DbType::Int32;
    case ftLargeint: return DbType::Int64;
    case ftBoolean: return DbType::Bool;
    case ftFloat: return DbType::Double;
    case ftCurrency:
    case ftBCD: return DbType::Currency;
    case ftFMTBcd: return DbType::Decimal;
    case ftDate: return DbType::Date;
    case ftTime: return DbType::Time;
    case ftDateTime:
    case ftTimeStamp: return DbType::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return DbType::Bytes;
    case ftOraClob: return DbType::Memo;
    case ftGuid: return DbType::Guid;
    case ftDataSet: return DbType::Detail;
    case ftVariant: return DbType::Variant;
    default: return DbType::Unknown;
    }
}

// Not an exact inverse of columnTypeOf: ftWord goes to Int32 and comes back as ftInteger, and
// ftCurrency comes back as ftBCD. Code that needs the original field type must keep it and not
// rebuild it from the column.
TFieldType fieldTypeOf(DbType type)
{
    switch (type) {
    case DbType::String: return ftString;
    case DbType::FixedChar: return ftFixedChar;
    case DbType::WideString: return ftWideString;
    case DbType::Memo: return ftMemo;
    case DbType::WideMemo: return ftWideMemo;
    case DbType::Bool: return ftBoolean;
    case DbType::UInt8: return ftWord;
    case DbType::Int16: return ftSmallint;
    case DbType::Int32: return ftInteger;
    case DbType::Int64: return ftLargeint;
    case DbType::Single:
    case DbType::Double: return ftFloat;
    case DbType::Currency: return ftBCD;
    case DbType::Decimal: return ftFMTBcd;
    case DbType::Date: return ftDate;
    case DbType::Time: return ftTime;
    case DbType::DateTime: return ftDateTime;
    case DbType::Bytes: return ftBlob;
    case DbType::Guid: return ftGuid;
    case DbType::Detail: return ftDataSet;
    case DbType::Variant: return ftVariant;
    case DbType::Unknown: break;
    }
    return ftUnknown;
}

ColumnDef columnOf(const TFieldDef &def)
{
    ColumnDef c;
    c.name = def.Name;
    c.type = columnTypeOf(def.DataType);
    c.size = def.Size;
    c.precision = def.Precision;
    // For the two BCD types Size means the number of decimals, so it is also the column's scale:
    // ftBCD with Size 4 gives scale 4, while ftString with Size 20 gives scale 0.
    c.scale = def.DataType == ftFMTBcd || def.DataType == ftBCD ? def.Size : 0;
    // A required field gets neither of the two null flags. The column is marked updatable in every
    // case; the definition's ReadOnly is not carried over.
    c.attributes = caUpdatable | (def.Required ? 0 : (caIsNullable | caMayBeNull)) | (def.Fixed ? caFixed : 0);
    for (const TFieldDef &child : def.ChildDefs)
        c.detailColumns.append(columnOf(child));
    return c;
}

// Turns a column into a field definition, and its detail columns with it, to any depth. Whether
// the column allows nulls is not copied, so Required keeps the value a new definition has.
TFieldDef fieldDefOf(const ColumnDef &column)
{
    TFieldDef d;
    d.Name = column.name;
    d.DataType = fieldTypeOf(column.type);
    d.Size = column.size;
    d.Precision = column.precision;
    // The reverse of columnOf: a decimal column with precision 18 and scale 2 gets Size 2, and its
    // storage size is dropped.
    if (d.DataType == ftFMTBcd || d.DataType == ftBCD)
        d.Size = column.scale;
    // These types have a fixed width, so a size reported by the column is cleared and not passed
    // on to the field.
    if (isDateType(column.type) || column.type == DbType::Bool || isIntegerType(column.type) || column.type == DbType::Double
        || column.type == DbType::Single)
        d.Size = 0;
    d.ReadOnly = !column.isWritable();
    d.Fixed = column.attributes & caFixed;
    for (const ColumnDef &child : column.detailColumns)
        d.ChildDefs.append(fieldDefOf(child));
    return d;
}

// ---- TField ----

TField::TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size, TFieldKind Kind)
    : FDataSet(DataSet), FFieldName(FieldName), FDataType(DataType), FSize(Size), FKind(Kind)
{}

TField::~TField() = default;

// The position is searched for on each call, so it follows changes in the field order. It is -1
// for a field without a dataset.
int TField::Index() const { return FDataSet ? int(FDataSet->Fields().indexOf(const_cast<TField *>(this))) : -1; }

// Narrower than the Bytes column type: ftBytes and ftVarBytes are stored in such a column too but
// do not count as blobs.
bool TField::IsBlob() const
{
    switch (FDataType) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool TField::CanModify() const
{
    return !ReadOnly && FKind == fkData && FDataSet && FDataSet->CanModify();
}

namespace {

// An empty or null value reads as the type's zero; one that does not convert is a data error.
template <typename T>
T convertValue(const DbValue &v, T (DbValue::*conv)() const)
{
    if (v.isEmptyOrNull())
        return T();
    try {
        return (v.*conv)();
    } catch (const DbConvertError &e) {
        raiseDataError(DataErrorKind::Convert, e.message());
    }
}

} // namespace

qint32 TField::AsInteger() const
{
    return convertValue<qint32>(Value(), &DbValue::toInt32);
}

double TField::AsFloat() const
{
    return convertValue<double>(Value(), &DbValue::toDouble);
}

bool TField::AsBoolean() const
{
    return convertValue<bool>(Value(), &DbValue::toBool);
}

double TField::AsDateTime() const
{
    return convertValue<double>(Value(), &DbValue::toDays);
}

// Reads through GetFieldData with the dataset's state switched to dsOldValue for the length of the
// call. The state is put back on the error path as well; otherwise the dataset would stay in
// dsOldValue and an edit could no longer be posted or cancelled.
DbValue TField::OldValue() const
{
    if (!FDataSet)
        return DbValue();
    const TDataSetState saved = FDataSet->FState;
    FDataSet->FState = dsOldValue;
    DbValue v;
    try {
        v = FDataSet->GetFieldData(this);
    } catch (...) {
        FDataSet->FState = saved;
        throw;
    }
    FDataSet->FState = saved;
    return v;
}

// The handler receives the text already formatted and may replace it, so it needs to act only on
// the values it wants to show differently.
QString TField::Text(bool Display) const
{
    QString t = GetText(Display);
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), t, Display);
    return t;
}

// A handler replaces the default parsing completely: unless it assigns the field itself, the text
// entered is not stored.
void TField::SetText(const QString &Value)
{
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetTextImpl(Value);
}

void TField::FocusControl()
{
    if (FDataSet)
        FDataSet->DataEvent(deFocusControl, this);
}

DbValue TField::GetAsVariant() const
{
    if (!FDataSet)
        return DbValue();
    return FDataSet->GetFieldData(this);
}

void TField::SetAsVariant(const DbValue &Value)
{
    if (!FDataSet)
        return;
    // The value is converted before the range test, so the limits are compared with what will be
    // stored. A field without a dataset drops the write silently.
    const DbValue v = Coerce(Value);
    // Both limits at 0 mean no range. Once either is nonzero both apply: with 0 and 100, 150
    // raises and 100 is accepted. Null is let through, and only ftFloat fields are tested.
    if (FDataType == ftFloat && (MinValue != 0 || MaxValue != 0) && !v.isEmptyOrNull()) {
        const double d = v.toDouble();
        if (d < MinValue || d > MaxValue)
            raiseDataError(DataErrorKind::Database,
                           QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                               .arg(floatToText(d), DisplayName(), floatToText(MinValue), floatToText(MaxValue)));
    }
    FDataSet->SetFieldData(this, v);
}

QString TField::GetAsString() const { return FormatValue(Value(), QString()); }

void TField::SetAsStringImpl(const QString &Value) { SetAsVariant(ParseText(Value)); }

QString TField::GetText(bool DisplayText) const
{
    const DbValue v = Value();
    if (v.isEmptyOrNull())
        return QString();
    const QString pattern = DisplayText ? DisplayFormat : EditFormat;
    return FormatValue(v, pattern);
}

void TField::SetTextImpl(const QString &Value) { SetAsStringImpl(Value); }

// Produces text without raising conversion errors: a value that does not fit the field's type
// falls back to its own text. The As... methods go through convertValue instead and report the
// same mismatch as a data error.
QString TField::FormatValue(const DbValue &v, const QString &Pattern) const
{
    if (v.isEmptyOrNull())
        return QString();
    try {
        const DbType t = columnTypeOf(FDataType);
        if (t == DbType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (isIntegerType(t)) {
            // The pattern is applied to a Decimal, not a double, so large 64-bit integers keep all
            // their digits.
            if (!Pattern.isEmpty())
                return formatFloat(Pattern, Decimal::fromInt(v.toInt64()));
            return QString::number(v.toInt64());
        }
        if (isFloatType(t)) {
            if (!Pattern.isEmpty())
                return formatFloat(Pattern, v.toDecimal());
            if (t == DbType::Double || t == DbType::Single)
                return floatToText(v.toDouble());
            return v.toDecimal().normalized().toString(formatSettings().DecimalSeparator);
        }
        if (isDateType(t)) {
            QString p = Pattern;
            // Date and time fields have default patterns; for a combined date and time the empty
            // pattern is passed on to formatDateTime.
            if (p.isEmpty()) {
                if (t == DbType::Date)
                    p = formatSettings().ShortDateFormat;
                else if (t == DbType::Time)
                    p = formatSettings().LongTimeFormat;
            }
            return formatDateTime(p, v.toMSecs());
        }
        if (t == DbType::Detail)
            return QStringLiteral("(DATASET)");
        return v.toString();
    } catch (const DbConvertError &) {
        return v.toString();
    }
}

DbValue TField::ParseText(const QString &Value) const
{
    const DbType t = columnTypeOf(FDataType);
    // Text types return before the blank test below, so blank text stays text in them, while in
    // the other types it becomes null.
    if (isStringType(t) || t == DbType::Memo || t == DbType::WideMemo || t == DbType::Guid)
        return DbValue(Value);
    if (Value.trimmed().isEmpty())
        return DbValue::null();
    if (t == DbType::Bool) {
        const QString u = Value.trimmed().toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("1"))
            return DbValue(true);
        if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("0"))
            return DbValue(false);
        raiseDataError(DataErrorKind::Convert, QStringLiteral("'%1' is not a valid boolean value").arg(Value));
    }
    if (isIntegerType(t)) {
        // Only the 64-bit range is checked at this point. 70000 typed into a ftSmallint field
        // parses here and is refused later by Coerce. Thousand separators are not removed, so
        // "1,000" is an error for an integer field.
        bool ok = false;
        const qint64 n = Value.trimmed().toLongLong(&ok);
        if (!ok)
            raiseDataError(DataErrorKind::Convert, QStringLiteral("'%1' is not a valid integer value").arg(Value));
        return t == DbType::Int64 ? DbValue(n) : DbValue(qint64(n));
    }
    if (isFloatType(t)) {
        Decimal d;
        QString text = Value;
        const FormatSettings &fs = formatSettings();
        // With "," and "." as separators, "1,234.5" becomes "1234.5". If both settings held the
        // same character, removing it would also take out the decimal separator and change the
        // number.
        if (fs.ThousandSeparator != fs.DecimalSeparator)
            text.remove(fs.ThousandSeparator);
        if (!textToDecimal(text, &d))
            raiseDataError(DataErrorKind::Convert, QStringLiteral("'%1' is not a valid floating point value").arg(Value));
        if (t == DbType::Double || t == DbType::Single)
            return DbValue(d.toDouble());
        return DbValue(d);
    }
    if (isDateType(t)) {
        qint64 ms = 0;
        if (!textToDateTime(Value, &ms)) {
            const QString what = t == DbType::Date ? QStringLiteral("date")
                                 : t == DbType::Time ? QStringLiteral("time")
                                                      : QStringLiteral("date and time");
            raiseDataError(DataErrorKind::Convert, QStringLiteral("'%1' is not a valid %2").arg(Value, what));
        }
        return DbValue::fromMSecs(ms);
    }
    return DbValue(Value);
}

// Converts a value to what the field's column holds, before the range test and the write in
// SetAsVariant. A failed conversion becomes a data error, so nothing reaches the buffer.
DbValue TField::Coerce(const DbValue &v) const
{
    // An empty value means "never assigned" to InternalPost, which skips it on insert. Storing
    // null instead records that the field was set to nothing.
    if (v.isEmpty())
        return DbValue::null();
    if (v.isNull())
        return v;
    const DbType t = columnTypeOf(FDataType);
    try {
        switch (t) {
        case DbType::String:
        case DbType::FixedChar:
        case DbType::WideString: {
            QString s = v.kind() == DbValue::Kind::String ? v.toString() : FormatValue(v, QString());
            if (v.kind() != DbValue::Kind::String)
                s = v.toString();
            // The field holds at most its size; the rest of the text is cut.
            if (FSize > 0 && s.size() > FSize)
                s.truncate(FSize);
            return DbValue(s);
        }
        case DbType::Memo:
        case DbType::WideMemo:
        case DbType::Guid: return DbValue(v.toString());
        case DbType::Bool: return DbValue(v.toBool());
        case DbType::UInt8:
        case DbType::Int16: {
            // Out of range is an error, never a value wrapped into another.
            const qint32 n = v.toInt32();
            const qint32 low = t == DbType::UInt8 ? 0 : std::numeric_limits<qint16>::min();
            const qint32 high = t == DbType::UInt8 ? 255 : std::numeric_limits<qint16>::max();
            if (n < low || n > high)
                throw DbConvertError(QStringLiteral("Desbordamiento al convertir %1").arg(n));
            return DbValue::int16(qint16(n));
        }
        case DbType::Int32: {
            const qint32 n = v.toInt32();
            // A word field keeps to its unsigned 16 bits, as its column does.
            if (FDataType == ftWord && (n < 0 || n > std::numeric_limits<quint16>::max()))
                throw DbConvertError(QStringLiteral("Desbordamiento al convertir %1").arg(n));
            return DbValue(n);
        }
        case DbType::Int64: return DbValue(v.toInt64());
        case DbType::Single:
        case DbType::Double: return DbValue(v.toDouble());
        // Currency keeps four decimals, so 1.23456 is stored as 1.2346. Decimal values below keep
        // their full scale.
        case DbType::Currency: return DbValue::currency(v.toDecimal().rounded(4));
        case DbType::Decimal: return DbValue(v.toDecimal());
        case DbType::Date: {
            const qint64 ms = v.toMSecs();
            // Cuts the time of day, rounding down for dates before the zero point too. For ms = -1
            // the inner expression gives 86399999 and the result is -86400000, the start of that
            // day; a plain remainder would give 0, the day after.
            return DbValue::fromMSecs(ms - (((ms % DbValue::MSecsPerDay) + DbValue::MSecsPerDay) % DbValue::MSecsPerDay));
        }
        case DbType::Time:
        case DbType::DateTime: return DbValue::fromMSecs(v.toMSecs());
        case DbType::Bytes: return DbValue(v.toBytes());
        case DbType::Detail:
        case DbType::Variant: // every value as it came
        case DbType::Unknown: return v;
        }
    } catch (const DbConvertError &e) {
        raiseDataError(DataErrorKind::Convert, e.message());
    }
    return v;
}

namespace {

// Names that compare equal without regard to case hash alike: letters are
// folded one code point at a time, as that comparison folds them.
size_t foldedNameHash(QStringView name)
{
    size_t h = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            // Adding 32 turns an ASCII capital into its small letter, so "ID" and "Id" both hash
            // as 105 * 31 + 100 = 3355.
            if (c >= u'A' && c <= u'Z')
                c += 32;
        } else {
            // A surrogate pair is joined into one code point and the index moves past its second
            // half; folding the halves separately would leave such letters unfolded and give equal
            // names different hashes.
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = h * 31 + c;
    }
    return h;
}

// Names equal without regard to case, as QString::compare finds them; names
// of plain ASCII (nearly all) are compared without folding.
bool sameName(QStringView a, QStringView b)
{
    // Only names of equal length take the short path. Others go to the full comparison and are not
    // rejected on length alone.
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const char16_t x = a[i].unicode(), y = b[i].unicode();
            // One test covers both characters, since the OR has a bit at 0x80 or above if either
            // has. The loop then gives up and the full comparison starts again from the beginning.
            if ((x | y) >= 0x80)
                break;
            const char16_t lx = x | 0x20;
            // Setting bit 0x20 matches capitals with small letters but also pairs such as "@" and
            // "`", so the result must be a letter from a to z for a difference to be ignored.
            if (x != y && (lx != (y | 0x20) || lx < u'a' || lx > u'z'))
                return false;
        }
        if (i == a.size())
            return true;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Looks names up through an index of hashes built on the first search. The index holds raw field
// pointers, so FFieldIndexValid must be cleared when fields are added, removed or renamed. The
// scan follows FFields order, so the first of two equal names is returned.
TField *TDataSet::FindField(QStringView FieldName) const
{
    if (!FFieldIndexValid) {
        FFieldIndex.clear();
        FFieldIndex.reserve(FFields.size());
        for (TField *f : FFields)
            FFieldIndex.emplace_back(foldedNameHash(f->FieldName()), f);
        FFieldIndexValid = true;
    }
    const size_t h = foldedNameHash(FieldName);
    // The hash rules out nearly all fields cheaply; the names are still compared, because
    // different names can share a hash.
    for (const auto &[hash, f] : FFieldIndex)
        if (hash == h && sameName(f->FieldName(), FieldName))
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(QStringView FieldName) const
{
    TField *f = FindField(FieldName);
    if (!f) {
        const QString prefix = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
        databaseError(prefix + QStringLiteral("Field '%1' not found").arg(FieldName));
    }
    return f;
}

// Splits a list such as "A; B;;" into the fields A and B, ignoring blanks and empty parts. A name
// that does not exist raises an error, so the result never holds a null pointer.
QList<TField *> TDataSet::GetFieldList(const QString &FieldNames) const
{
    QList<TField *> out;
    for (const QString &n : FieldNames.split(u';', Qt::SkipEmptyParts)) {
        const QString name = n.trimmed();
        if (!name.isEmpty())
            out.append(FieldByName(name));
    }
    return out;
}

TField *TDataSet::AddField(const QString &Name, TFieldType Type, int Size, TFieldKind Kind)
{
    TFieldDef def;
    def.Name = Name;
    def.DataType = Type;
    def.Size = Size;
    std::unique_ptr<TField> f = CreateField(def);
    // CreateField builds data fields, so the kind is set before the field joins the list.
    f->FKind = Kind;
    return AddField(std::move(f));
}

// Adds a field chosen by the caller, only while the dataset is closed. Fields generated by an
// earlier BindFields are dropped first, so the two sorts do not mix. On a duplicate name the field
// is still owned by the argument and is freed as the error leaves the method.
TField *TDataSet::AddField(std::unique_ptr<TField> Field)
{
    CheckInactive();
    if (FDefaultFields)
        ClearFields();
    if (FindField(Field->FieldName()))
        databaseError(QStringLiteral("Duplicate field name '%1'").arg(Field->FieldName()));
    Field->FDataSet = this;
    FFields.append(Field.get());
    FieldsChanged();
    // The list holds plain pointers, so from here the dataset owns the field and frees it in
    // RemoveField or ClearFields.
    return Field.release();
}

// Adds without the checks of AddField: the caller must make sure that the dataset's state allows
// it and that the name is new.
TField *TDataSet::AppendField(std::unique_ptr<TField> Field)
{
    Field->FDataSet = this;
    FFields.append(Field.get());
    FieldsChanged();
    return Field.release();
}

void TDataSet::RemoveField(TField *Field)
{
    // A field that is not in this dataset's list is neither removed nor deleted.
    if (FFields.removeAll(Field) > 0) {
        FieldsChanged();
        FCalcValues.remove(Field);
        delete Field;
    }
}

void TDataSet::ClearFields()
{
    for (TField *f : FFields) {
        if (auto *df = asDataSetField(f)) {
            // The loop runs over a copy, so FNestedList may change while the nested datasets
            // close. Each is closed and unlinked before the field it points to is deleted.
            const QList<TDataSet *> nested = df->FNestedList;
            for (TDataSet *d : nested) {
                if (d->Active())
                    d->Close();
                d->FDataSetField = nullptr;
            }
            for (TDataSet *d : FAllNested)
                d->DataSetFieldDestroyed(df);
        }
        delete f;
    }
    FFields.clear();
    FieldsChanged();
    FCalcValues.clear();
    FDefaultFields = false;
}

// Rebuilds the definitions from the fields, leaving out calculated and lookup fields, which have
// no column.
void TDataSet::InitFieldDefsFromFields()
{
    FieldDefs.clear();
    for (TField *f : FFields) {
        if (f->FieldKind() != fkData)
            continue;
        TFieldDef d;
        d.Name = f->FieldName();
        d.DataType = f->DataType();
        d.Size = f->Size();
        d.Precision = f->Precision;
        d.Required = f->Required;
        FieldDefs.append(d);
    }
}

// The new field knows its dataset but is not in FFields yet; the caller must append it. ftDataSet
// needs its own class, because asDataSetField finds detail fields by a dynamic cast.
std::unique_ptr<TField> TDataSet::CreateField(const TFieldDef &Def)
{
    std::unique_ptr<TField> f;
    switch (Def.DataType) {
    case ftFMTBcd: f = std::make_unique<TFMTBCDField>(this, Def.Name, Def.Size); break;
    case ftDate:
    case ftTime:
    case ftDateTime: f = std::make_unique<TDateTimeField>(this, Def.Name, fkData, Def.DataType); break;
    case ftDataSet: f = std::make_unique<TDataSetField>(this, Def.Name); break;
    default: f = std::make_unique<TField>(this, Def.Name, Def.DataType, Def.Size); break;
    }
    f->Precision = Def.Precision;
    f->Required = Def.Required;
    f->ReadOnly = Def.ReadOnly;
    f->Visible = !Def.Hidden;
    return f;
}

// Accepts a different type within the same family, so a ftInteger field can be bound to a
// ftLargeint column, while a ftInteger field on a text column raises an error.
void TDataSet::CheckFieldCompatibility(TField *Field, const TFieldDef &Def)
{
    if (columnTypeOf(Field->DataType()) != columnTypeOf(Def.DataType)
        && !(isStringType(columnTypeOf(Field->DataType())) && isStringType(columnTypeOf(Def.DataType)))
        && !(isIntegerType(columnTypeOf(Field->DataType())) && isIntegerType(columnTypeOf(Def.DataType)))
        && !(isFloatType(columnTypeOf(Field->DataType())) && isFloatType(columnTypeOf(Def.DataType)))
        && !(isDateType(columnTypeOf(Field->DataType())) && isDateType(columnTypeOf(Def.DataType))))
        databaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                          .arg(Field->FieldName(), fieldTypeName(Field->DataType()), fieldTypeName(Def.DataType)));
}

// Ties each field to a column of the opened recordset by name. Fields added by the caller are kept
// and checked, while generated ones are thrown away and rebuilt, so they follow changes in the
// columns.
void TDataSet::BindFields(const RecordsetPtr &Rs)
{
    FieldDefs.clear();
    for (const ColumnDef &c : Rs->columns())
        FieldDefs.append(fieldDefOf(c));
    if (FFields.isEmpty() || FDefaultFields) {
        ClearFields();
        for (const TFieldDef &d : FieldDefs) {
            // A column of unknown type gets no field but keeps its entry in FieldDefs, so
            // FieldDefs and the columns share the same indexes, as FieldDefs[col] below requires.
            if (d.DataType == ftUnknown)
                continue;
            FFields.append(CreateField(d).release());
        }
        FieldsChanged();
        // Set after ClearFields, which resets it; without it the next opening would treat these
        // generated fields as the caller's own.
        FDefaultFields = true;
    }
    for (TField *f : FFields) {
        if (f->FieldKind() != fkData) {
            // Number 0 marks a field without a column; calculated and lookup values are kept in a
            // separate map.
            f->FFieldNo = 0;
            continue;
        }
        const int col = Rs->fieldIndex(f->FieldName());
        if (col < 0)
            databaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        if (!FDefaultFields)
            CheckFieldCompatibility(f, FieldDefs[col]);
        f->FFieldNo = col + 1;
    }
}

} // namespace platform::db
