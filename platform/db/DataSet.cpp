#include "DataSet.h"

#include "DbError.h"
#include "FormatSettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace platform::db {

// ---- errors ----

namespace {

// A field of detail rows; the type is looked at first, since most datasets
// have none and this is asked on every scroll.
TDataSetField *asDataSetField(TField *f)
{
    return f->DataType() == ftDataSet ? dynamic_cast<TDataSetField *>(f) : nullptr;
}

DataErrorRaiser &errorRaiser()
{
    static DataErrorRaiser r;
    return r;
}

} // namespace

void setDataErrorRaiser(const DataErrorRaiser &raiser) { errorRaiser() = raiser; }

void raiseDataError(DataErrorKind kind, const QString &message)
{
    if (errorRaiser())
        errorRaiser()(kind, message);
    throw DatabaseError(message);
}

// ---- types ----

QString fieldTypeName(TFieldType type)
{
    static const char *const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
        "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo"};
    return QString::fromLatin1(names[type]);
}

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
    c.scale = def.DataType == ftFMTBcd || def.DataType == ftBCD ? def.Size : 0;
    c.attributes = caUpdatable | (def.Required ? 0 : (caIsNullable | caMayBeNull)) | (def.Fixed ? caFixed : 0);
    for (const TFieldDef &child : def.ChildDefs)
        c.detailColumns.append(columnOf(child));
    return c;
}

TFieldDef fieldDefOf(const ColumnDef &column)
{
    TFieldDef d;
    d.Name = column.name;
    d.DataType = fieldTypeOf(column.type);
    d.Size = column.size;
    d.Precision = column.precision;
    if (d.DataType == ftFMTBcd || d.DataType == ftBCD)
        d.Size = column.scale;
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

int TField::Index() const { return FDataSet ? int(FDataSet->Fields().indexOf(const_cast<TField *>(this))) : -1; }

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

QString TField::Text(bool Display) const
{
    QString t = GetText(Display);
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), t, Display);
    return t;
}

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
    const DbValue v = Coerce(Value);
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

QString TField::FormatValue(const DbValue &v, const QString &Pattern) const
{
    if (v.isEmptyOrNull())
        return QString();
    try {
        const DbType t = columnTypeOf(FDataType);
        if (t == DbType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (isIntegerType(t)) {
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

DbValue TField::Coerce(const DbValue &v) const
{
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
        case DbType::Currency: return DbValue::currency(v.toDecimal().rounded(4));
        case DbType::Decimal: return DbValue(v.toDecimal());
        case DbType::Date: {
            const qint64 ms = v.toMSecs();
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

// ---- filter expressions ----

struct TDataSet::FilterNode
{
    enum Kind { Or, And, Not, Compare, IsNull, Like, Field, Const };
    Kind kind = Const;
    QString op;
    TField *field = nullptr;
    DbValue value;
    std::shared_ptr<FilterNode> a, b;
};

namespace {

struct FilterParser
{
    using Node = std::shared_ptr<TDataSet::FilterNode>;
    const QString &text;
    const TDataSet &ds;
    qsizetype i = 0;

    [[noreturn]] void fail() const
    {
        databaseError(QStringLiteral("Filter expression incorrectly formatted: %1").arg(text));
    }
    void skip()
    {
        while (i < text.size() && text[i].isSpace())
            ++i;
    }
    bool keyword(const char *word)
    {
        skip();
        const QString w = QString::fromLatin1(word);
        if (text.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = i + w.size();
        if (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
            return false;
        i = end;
        return true;
    }
    // Operands joined left to right by one keyword.
    Node parseChain(const char *word, TDataSet::FilterNode::Kind kind, Node (FilterParser::*operand)())
    {
        Node n = (this->*operand)();
        while (keyword(word)) {
            auto m = std::make_shared<TDataSet::FilterNode>();
            m->kind = kind;
            m->a = n;
            m->b = (this->*operand)();
            n = m;
        }
        return n;
    }
    Node parseOr() { return parseChain("or", TDataSet::FilterNode::Or, &FilterParser::parseAnd); }
    Node parseAnd() { return parseChain("and", TDataSet::FilterNode::And, &FilterParser::parseNot); }
    Node parseNot()
    {
        if (keyword("not")) {
            auto m = std::make_shared<TDataSet::FilterNode>();
            m->kind = TDataSet::FilterNode::Not;
            m->a = parseNot();
            return m;
        }
        skip();
        if (i < text.size() && text[i] == u'(') {
            ++i;
            Node n = parseOr();
            skip();
            if (i >= text.size() || text[i] != u')')
                fail();
            ++i;
            return n;
        }
        return parseComparison();
    }
    Node parseOperand()
    {
        skip();
        auto n = std::make_shared<TDataSet::FilterNode>();
        if (i >= text.size())
            fail();
        if (text[i] == u'\'') {
            QString s;
            ++i;
            for (;;) {
                if (i >= text.size())
                    fail();
                if (text[i] == u'\'') {
                    if (i + 1 < text.size() && text[i + 1] == u'\'') {
                        s += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text[i++];
            }
            n->kind = TDataSet::FilterNode::Const;
            n->value = DbValue(s);
            return n;
        }
        QString name;
        if (text[i] == u'[') {
            const qsizetype end = text.indexOf(u']', i);
            if (end < 0)
                fail();
            name = text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_' || text[i] == u'.' || text[i] == u'-'))
                name += text[i++];
        }
        if (name.isEmpty())
            fail();
        if (name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            n->value = DbValue::null();
            return n;
        }
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            n->value = DbValue(true);
            return n;
        }
        if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            n->value = DbValue(false);
            return n;
        }
        if (TField *f = ds.FindField(name)) {
            n->kind = TDataSet::FilterNode::Field;
            n->field = f;
            return n;
        }
        if (auto d = Decimal::parse(name)) {
            n->value = DbValue(*d);
            return n;
        }
        databaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    Node parseComparison()
    {
        Node left = parseOperand();
        if (keyword("is")) {
            auto n = std::make_shared<TDataSet::FilterNode>();
            n->kind = TDataSet::FilterNode::IsNull;
            n->op = keyword("not") ? QStringLiteral("not") : QString();
            if (!keyword("null"))
                fail();
            n->a = left;
            return n;
        }
        if (keyword("like")) {
            auto n = std::make_shared<TDataSet::FilterNode>();
            n->kind = TDataSet::FilterNode::Like;
            n->a = left;
            n->b = parseOperand();
            return n;
        }
        skip();
        QString op;
        while (i < text.size() && (text[i] == u'=' || text[i] == u'<' || text[i] == u'>'))
            op += text[i++];
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        if (!ops.contains(op))
            fail();
        auto n = std::make_shared<TDataSet::FilterNode>();
        n->kind = TDataSet::FilterNode::Compare;
        n->op = op;
        n->a = left;
        n->b = parseOperand();
        return n;
    }
};

QRegularExpression likePattern(const QString &pattern, bool caseInsensitive)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == u'*' || c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_' || c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
}

} // namespace

// The dataset's link to its master.
class TMasterLink : public TDataLink
{
public:
    explicit TMasterLink(TDataSet *Detail) : FDetail(Detail) {}
    TDataSet *Detail() const { return FDetail; }

protected:
    void ActiveChanged() override { FDetail->MasterChanged(); }
    void DataSetChanged() override { FDetail->MasterChanged(); }
    void DataSetScrolled(int) override { FDetail->MasterChanged(); }
    void RecordChanged(TField *Field) override
    {
        if (!Field)
            FDetail->MasterChanged();
    }

private:
    TDataSet *FDetail;
};

// ---- TDataSet ----

TDataSet::TDataSet(QObject *Owner) : QObject(Owner) {}

TDataSet::~TDataSet()
{
    for (TDataSet *m : FMasters)
        m->FAllNested.removeAll(this);
    for (TDataSet *d : FAllNested)
        d->FMasters.removeAll(this);
    const QList<TDataSource *> sources = FDataSources;
    for (TDataSource *s : sources)
        s->FDataSet = nullptr;
    if (FDataSetField) {
        FDataSetField->FNestedList.removeAll(this);
        if (FDataSetField->FNested == this)
            FDataSetField->FNested = nullptr;
    }
    delete FMasterLink;
    for (TField *f : FFields) {
        if (auto *df = asDataSetField(f)) {
            for (TDataSet *d : df->FNestedList)
                d->FDataSetField = nullptr;
            for (TDataSet *d : FAllNested)
                d->DataSetFieldDestroyed(df);
        }
        delete f;
    }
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
            if (c >= u'A' && c <= u'Z')
                c += 32;
        } else {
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
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const char16_t x = a[i].unicode(), y = b[i].unicode();
            if ((x | y) >= 0x80)
                break;
            const char16_t lx = x | 0x20;
            if (x != y && (lx != (y | 0x20) || lx < u'a' || lx > u'z'))
                return false;
        }
        if (i == a.size())
            return true;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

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
    f->FKind = Kind;
    return AddField(std::move(f));
}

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
    return Field.release();
}

TField *TDataSet::AppendField(std::unique_ptr<TField> Field)
{
    Field->FDataSet = this;
    FFields.append(Field.get());
    FieldsChanged();
    return Field.release();
}

void TDataSet::RemoveField(TField *Field)
{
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

void TDataSet::BindFields(const RecordsetPtr &Rs)
{
    FieldDefs.clear();
    for (const ColumnDef &c : Rs->columns())
        FieldDefs.append(fieldDefOf(c));
    if (FFields.isEmpty() || FDefaultFields) {
        ClearFields();
        for (const TFieldDef &d : FieldDefs) {
            if (d.DataType == ftUnknown)
                continue;
            FFields.append(CreateField(d).release());
        }
        FieldsChanged();
        FDefaultFields = true;
    }
    for (TField *f : FFields) {
        if (f->FieldKind() != fkData) {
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

bool TDataSet::IsEmpty() const
{
    if (FState == dsInsert)
        return false;
    return !FRecordset || FRecordset->recordCount() == 0;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return FRecordset ? FRecordset->recordCount() : 0;
}

int TDataSet::RecNo() const
{
    if (!FRecordset || FState == dsInsert)
        return -1;
    const int n = FRecordset->absolutePosition();
    return n > 0 ? n : -1;
}

void TDataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    if (Value == RecNo())
        return;
    DoBeforeScroll();
    FRecordset->moveFirst();
    if (Value > 1)
        FRecordset->move(Value - 1);
    if (FRecordset->eof())
        FRecordset->moveLast();
    FBof = false;
    FEof = FRecordset->isEmpty();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::CheckActive() const
{
    if (FState == dsInactive)
        databaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (FState != dsInactive)
        databaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    FState = Value;
    FModified = false;
    DataEvent(deUpdateState);
}

void TDataSet::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value) {
        DoBeforeOpen();
        FState = dsOpening;
        try {
            OpenCursor();
        } catch (...) {
            FState = dsInactive;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        FState = dsInactive;
        SetState(dsBrowse);
        CalculateFields();
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor()
{
    RecordsetPtr rs;
    if (FDataSetField) {
        TDataSet *master = FDataSetField->DataSet();
        if (master && master->Active())
            rs = master->GetFieldData(FDataSetField).toRecordset();
        if (!rs) {
            QList<ColumnDef> cols;
            for (const TFieldDef &d : FDataSetField->DataSet() ? FDataSetField->DataSet()->FieldDefs : QList<TFieldDef>())
                if (d.Name.compare(FDataSetField->FieldName(), Qt::CaseInsensitive) == 0)
                    for (const TFieldDef &c : d.ChildDefs)
                        cols.append(columnOf(c));
            rs = platform::db::Recordset::create(cols);
        }
    } else {
        rs = InternalOpen();
    }
    if (!rs)
        databaseError(QStringLiteral("Cannot open a dataset without rows"));
    BindFields(rs);
    SetRecordset(rs);
}

void TDataSet::CloseCursor()
{
    for (TDataSet *d : NestedDataSets())
        if (d->Active())
            d->Close();
    InternalClose();
    FRecordset.reset();
    FBuffer.clear();
    FModifiedColumns.clear();
    FCalcValues.clear();
    FVisible.clear();
    FVisibleDirty = true;
    FBof = FEof = true;
    if (FDefaultFields)
        ClearFields();
}

void TDataSet::SetRecordset(const RecordsetPtr &Rs)
{
    FRecordset = Rs;
    FVisibleDirty = true;
    ApplyRowFilter();
    FRecordset->moveFirst();
    SetBofEof();
}

void TDataSet::SetBofEof()
{
    FBof = true;
    FEof = !FRecordset || FRecordset->eof();
}

void TDataSet::InternalFirst() { FRecordset->moveFirst(); }

void TDataSet::InternalLast() { FRecordset->moveLast(); }

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    FBof = true;
    FEof = FRecordset->eof();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    FEof = true;
    FBof = FRecordset->bof();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    int result = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        while (Distance > 0) {
            FRecordset->moveNext();
            if (FRecordset->eof()) {
                FRecordset->moveLast();
                FEof = true;
                break;
            }
            ++result;
            --Distance;
        }
        while (Distance < 0) {
            FRecordset->movePrevious();
            if (FRecordset->bof()) {
                FRecordset->moveFirst();
                FBof = true;
                break;
            }
            --result;
            ++Distance;
        }
        CalculateFields();
        FScrollDistance = result;
        DataEvent(deDataSetScroll);
        DoAfterScroll();
    }
    return result;
}

void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckActive();
    if (!CanModify())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (FRecordset->recordCount() == 0) {
        Insert();
        return;
    }
    DoBeforeEdit();
    InternalEdit();
    const Row *row = FRecordset->currentRow();
    if (!row)
        databaseError(QStringLiteral("Record not found"));
    FBuffer = row->values;
    FModifiedColumns.clear();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    if (!CanModify())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeInsert();
    DoBeforeScroll();
    const Row *row = FRecordset->currentRow();
    FInsertFrom = row ? row->id : 0;
    FBuffer.clear();
    for (const ColumnDef &c : FRecordset->columns())
        FBuffer.append(c.type == DbType::Detail ? DbValue(platform::db::Recordset::create(c.detailColumns)) : DbValue());
    FModifiedColumns.clear();
    InternalInsert();
    SetState(dsInsert);
    try {
        InitRecord();
        DoOnNewRecord();
    } catch (...) {
        FBuffer.clear();
        FModifiedColumns.clear();
        SetState(dsBrowse);
        if (FInsertFrom)
            FRecordset->gotoBookmark(FInsertFrom);
        Resync();
        throw;
    }
    FModified = false;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Append() { Insert(); }

void TDataSet::InitRecord()
{
    if (!FMasterSource || !FMasterSource->DataSet() || !FMasterSource->DataSet()->Active())
        return;
    TDataSet *master = FMasterSource->DataSet();
    const QStringList mf = MasterFields.split(u';', Qt::SkipEmptyParts);
    const QStringList df = (DetailFields.isEmpty() ? MasterFields : DetailFields).split(u';', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < mf.size() && i < df.size(); ++i) {
        TField *d = FindField(df[i].trimmed());
        TField *m = master->FindField(mf[i].trimmed());
        if (d && m)
            d->SetValue(m->Value());
    }
}

void TDataSet::UpdateRecord()
{
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckRequiredFields()
{
    for (TField *f : FFields) {
        if (f->Required && !f->ReadOnly && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            databaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    }
}

void TDataSet::Post()
{
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckRequiredFields();
    InternalPost();
    FBuffer.clear();
    FModifiedColumns.clear();
    SetState(dsBrowse);
    if (FRecordset->currentRow())
        FBof = FEof = false;
    Resync();
    DoAfterPost();
}

void TDataSet::InternalPost()
{
    const bool inserted = FState == dsInsert;
    QList<int> changed;
    for (int c : std::as_const(FModifiedColumns))
        if (!changed.contains(c))
            changed.append(c);
    if (!inserted && changed.isEmpty())
        return;
    if (inserted) {
        FRecordset->addNew();
        for (int c = 0; c < FBuffer.size(); ++c)
            if (!FBuffer[c].isEmpty())
                FRecordset->setValue(c, FBuffer[c]);
    } else {
        for (int c : std::as_const(changed))
            FRecordset->setValue(c, FBuffer[c]);
    }
    try {
        ApplyRow(inserted, changed);
        if (!KeepsPendingChanges())
            FRecordset->updateBatch(true);
    } catch (...) {
        if (!KeepsPendingChanges() || inserted)
            FRecordset->cancelBatch(true);
        if (inserted && FInsertFrom)
            FRecordset->gotoBookmark(FInsertFrom);
        throw;
    }
    FVisibleDirty = true;
}

void TDataSet::ApplyRow(bool, const QList<int> &) {}

void TDataSet::ApplyDelete() {}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    const bool wasInsert = FState == dsInsert;
    InternalCancel();
    FBuffer.clear();
    FModifiedColumns.clear();
    SetState(dsBrowse);
    if (wasInsert && FInsertFrom)
        FRecordset->gotoBookmark(FInsertFrom);
    Resync();
    DoAfterCancel();
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordset->recordCount() == 0)
        databaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    InternalDelete();
    FBuffer.clear();
    FModifiedColumns.clear();
    const Row *row = FRecordset->currentRow();
    if (row && (row->status & rsDeletedRow))
        FRecordset->moveNext();
    if (FRecordset->eof())
        FRecordset->moveLast();
    SetState(dsBrowse);
    FBof = FEof = FRecordset->isEmpty();
    FVisibleDirty = true;
    Resync();
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalDelete()
{
    FRecordset->deleteCurrent();
    try {
        ApplyDelete();
        if (!KeepsPendingChanges())
            FRecordset->updateBatch(true);
    } catch (...) {
        FRecordset->cancelBatch(true);
        throw;
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    InternalRefresh();
    Resync();
    DoAfterRefresh();
}

void TDataSet::InternalRefresh()
{
    if (FDataSetField)
        return;
    const int recNo = RecNo();
    RecordsetPtr rs = InternalOpen();
    BindFields(rs);
    SetRecordset(rs);
    if (recNo > 1) {
        FRecordset->move(recNo - 1);
        if (FRecordset->eof())
            FRecordset->moveLast();
    }
}

void TDataSet::Resync()
{
    FVisibleDirty = true;
    if (FRecordset && FState == dsBrowse) {
        if (FRecordset->isEmpty()) {
            FBof = FEof = true;
        } else if (!FRecordset->currentRow()) {
            FRecordset->moveLast();
        }
    }
    CalculateFields();
    DataEvent(deDataSetChange);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

TBookmark TDataSet::GetBookmark() const
{
    if (!FRecordset || FState == dsInsert)
        return 0;
    const Row *row = FRecordset->currentRow();
    return row ? row->id : 0;
}

bool TDataSet::BookmarkValid(TBookmark Bookmark) const
{
    if (!FRecordset || Bookmark == 0)
        return false;
    for (const RowPtr &r : VisibleRows())
        if (r->id == Bookmark)
            return true;
    return false;
}

void TDataSet::GotoBookmark(TBookmark Bookmark)
{
    CheckBrowseMode();
    DoBeforeScroll();
    if (!FRecordset->gotoBookmark(Bookmark))
        databaseError(QStringLiteral("Record not found"));
    FBof = FEof = false;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

namespace {

bool valuesMatch(const DbValue &have, const DbValue &want, TLocateOptions options)
{
    if (want.isEmptyOrNull() || have.isEmptyOrNull())
        return want.isEmptyOrNull() && have.isEmptyOrNull();
    if (have.kind() == DbValue::Kind::String) {
        const QString h = have.toString();
        const QString w = want.toString();
        const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    try {
        return have.equals(want);
    } catch (const DbConvertError &) {
        return false;
    }
}

} // namespace

bool TDataSet::Locate(const QString &KeyFields, const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(KeyFields);
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < fields.size() && match; ++k)
            match = valuesMatch(FieldValueAt(i, fields[k]), KeyValues.value(k), Options);
        if (match) {
            const TBookmark target = rows[i]->id;
            DoBeforeScroll();
            FRecordset->gotoBookmark(target);
            FBof = FEof = false;
            CalculateFields();
            DataEvent(deDataSetChange);
            DoAfterScroll();
            return true;
        }
    }
    return false;
}

DbValue TDataSet::Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues, const QString &ResultField)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(KeyFields);
    TField *result = FieldByName(ResultField.section(u';', 0, 0).trimmed());
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < fields.size() && match; ++k)
            match = valuesMatch(FieldValueAt(i, fields[k]), KeyValues.value(k), 0);
        if (match)
            return FieldValueAt(i, result);
    }
    return DbValue();
}

void TDataSet::DisableControls()
{
    if (FDisableCount++ == 0) {
        FPendingChange = false;
        FPendingState = false;
    }
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        if (FPendingState)
            NotifyLinks(deUpdateState, nullptr);
        NotifyLinks(deDataSetChange, nullptr);
        FPendingChange = FPendingState = false;
    }
}

void TDataSet::SetFilterText(const QString &Value)
{
    FFilterText = Value;
    FFilterTree.reset();
    if (Active() && FFiltered) {
        CheckBrowseMode();
        ApplyRowFilter();
        FRecordset->moveFirst();
        SetBofEof();
        Resync();
    }
}

void TDataSet::SetFiltered(bool Value)
{
    if (Active()) {
        CheckBrowseMode();
        FFiltered = Value;
        ApplyRowFilter();
        FRecordset->moveFirst();
        SetBofEof();
        Resync();
    } else {
        FFiltered = Value;
    }
}

bool TDataSet::RecordFiltered() const { return FFiltered && (!FFilterText.trimmed().isEmpty() || OnFilterRecord); }

void TDataSet::ApplyRowFilter()
{
    if (!FRecordset)
        return;
    FVisibleDirty = true;
    if (FFiltered && !FFilterText.trimmed().isEmpty() && !FFilterTree) {
        FilterParser p{FFilterText, *this};
        FFilterTree = p.parseOr();
        p.skip();
        if (p.i < FFilterText.size())
            p.fail();
    }
    const bool masterLink = FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()
                            && !MasterFields.isEmpty();
    if (!RecordFiltered() && !masterLink) {
        if (FRecordset->filterKind() != platform::db::Recordset::FilterKind::None)
            FRecordset->clearFilter();
        return;
    }
    FRecordset->setFilterPredicate([this](const platform::db::Recordset &, const Row &row) { return EvaluateFilter(row); });
}

bool TDataSet::EvaluateFilter(const Row &row) const
{
    const Row *savedRow = FReadRow;
    FReadRow = &row;
    struct Restore
    {
        const TDataSet *ds;
        const Row *row;
        ~Restore() { ds->FReadRow = row; }
    } restore{this, savedRow};

    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active() && !MasterFields.isEmpty()) {
        TDataSet *master = FMasterSource->DataSet();
        const QStringList mf = MasterFields.split(u';', Qt::SkipEmptyParts);
        const QStringList df = (DetailFields.isEmpty() ? MasterFields : DetailFields).split(u';', Qt::SkipEmptyParts);
        if (master->IsEmpty() && master->State() != dsInsert)
            return false;
        for (qsizetype i = 0; i < mf.size() && i < df.size(); ++i) {
            TField *m = master->FindField(mf[i].trimmed());
            TField *d = FindField(df[i].trimmed());
            if (!m || !d)
                continue;
            if (!valuesMatch(GetFieldData(d), m->Value(), 0))
                return false;
        }
    }
    if (!FFiltered)
        return true;
    if (FFilterTree) {
        const bool ci = FilterOptions & foCaseInsensitive;
        std::function<DbValue(const FilterNode &)> operand = [&](const FilterNode &n) -> DbValue {
            if (n.kind == FilterNode::Field) {
                DbValue v = GetFieldData(n.field);
                return v.isEmpty() ? DbValue::null() : v;
            }
            return n.value;
        };
        std::function<bool(const FilterNode &)> eval = [&](const FilterNode &n) -> bool {
            switch (n.kind) {
            case FilterNode::Or: return eval(*n.a) || eval(*n.b);
            case FilterNode::And: return eval(*n.a) && eval(*n.b);
            case FilterNode::Not: return !eval(*n.a);
            case FilterNode::IsNull: return operand(*n.a).isNull() != (n.op == QLatin1String("not"));
            case FilterNode::Like: {
                const DbValue a = operand(*n.a);
                const DbValue b = operand(*n.b);
                if (a.isNull() || b.isNull())
                    return false;
                return likePattern(b.toString(), ci).match(a.toString()).hasMatch();
            }
            case FilterNode::Compare: {
                const DbValue a = operand(*n.a);
                const DbValue b = operand(*n.b);
                if (a.isNull() || b.isNull())
                    return false;
                int c = 0;
                if (a.kind() == DbValue::Kind::String || b.kind() == DbValue::Kind::String) {
                    QString sa = a.toString(), sb = b.toString();
                    if (n.op == QLatin1String("=") && sb.endsWith(u'*') && !(FilterOptions & foNoPartialCompare))
                        return sa.startsWith(sb.chopped(1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    if (a.kind() == DbValue::Kind::String && b.kind() == DbValue::Kind::String)
                        c = QString::compare(sa, sb, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    else {
                        try {
                            c = a.compare(b);
                        } catch (const DbConvertError &) {
                            return false;
                        }
                    }
                } else {
                    try {
                        c = a.compare(b);
                    } catch (const DbConvertError &) {
                        return false;
                    }
                }
                if (n.op == QLatin1String("="))
                    return c == 0;
                if (n.op == QLatin1String("<>"))
                    return c != 0;
                if (n.op == QLatin1String("<"))
                    return c < 0;
                if (n.op == QLatin1String(">"))
                    return c > 0;
                if (n.op == QLatin1String("<="))
                    return c <= 0;
                return c >= 0;
            }
            case FilterNode::Field:
            case FilterNode::Const: {
                const DbValue v = operand(n);
                try {
                    return !v.isNull() && v.toBool();
                } catch (const DbConvertError &) {
                    return false;
                }
            }
            }
            return false;
        };
        if (!eval(*FFilterTree))
            return false;
    }
    if (OnFilterRecord) {
        TDataSet *self = const_cast<TDataSet *>(this);
        const TDataSetState saved = FState;
        self->FState = dsFilter;
        bool accept = true;
        try {
            OnFilterRecord(self, accept);
        } catch (...) {
            self->FState = saved;
            throw;
        }
        self->FState = saved;
        return accept;
    }
    return true;
}

const Row *TDataSet::ReadRow() const
{
    if (FReadRow)
        return FReadRow;
    if (!FRecordset)
        return nullptr;
    return FRecordset->currentRow();
}

DbValue TDataSet::RawValue(const Row &row, const TField *Field) const
{
    const int col = Field->FieldNo() - 1;
    if (col < 0 || col >= row.values.size())
        return DbValue();
    return row.values[col];
}

DbValue TDataSet::GetFieldData(const TField *Field) const
{
    if (Field->FieldKind() != fkData) {
        const auto &calc = FReadingCalc || FReadRow ? FReadCalc : FCalcValues;
        return calc.value(Field);
    }
    const int col = Field->FieldNo() - 1;
    if (col < 0)
        return DbValue();
    TDataSetState state = FState;
    if (state == dsCalcFields || state == dsInternalCalc)
        state = FCalcPrevState;
    switch (state) {
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue:
        if (FReadRow)
            return RawValue(*FReadRow, Field);
        return FBuffer.value(col);
    case dsOldValue: {
        if (FState == dsOldValue && !FReadRow && FRecordset) {
            const Row *row = FRecordset->currentRow();
            if (!row || FRecordset->isEmpty())
                return DbValue();
            return FRecordset->store()->originalValue(*row, col);
        }
        const Row *row = ReadRow();
        return row ? RawValue(*row, Field) : DbValue();
    }
    case dsBrowse:
    case dsFilter:
    case dsSetKey:
    case dsBlockRead:
    case dsOpening: {
        const Row *row = ReadRow();
        if (!row || (!FReadRow && FRecordset && FRecordset->isEmpty()))
            return DbValue();
        return RawValue(*row, Field);
    }
    default:
        return DbValue();
    }
}

void TDataSet::SetFieldData(TField *Field, const DbValue &Value)
{
    switch (FState) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue: case dsInternalCalc:
        break;
    default:
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    if (Field->FieldKind() == fkData && Field->ReadOnly && FState != dsSetKey && FState != dsFilter)
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayName()));
    if (Field->OnValidate && FState != dsCalcFields && FState != dsInternalCalc)
        Field->OnValidate(Field);
    if (Field->FieldKind() != fkData) {
        if (FReadingCalc || FReadRow)
            FReadCalc.insert(Field, Value);
        else
            FCalcValues.insert(Field, Value);
    } else {
        const int col = Field->FieldNo() - 1;
        if (col < 0 || col >= FBuffer.size())
            databaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayName()));
        FBuffer[col] = Value;
        if (!FModifiedColumns.contains(col))
            FModifiedColumns.append(col);
    }
    if (FState != dsCalcFields && FState != dsFilter && FState != dsNewValue && FState != dsInternalCalc) {
        if (Field->OnChange)
            Field->OnChange(Field);
        DataEvent(deFieldChange, Field);
    }
}

void TDataSet::CalculateFields()
{
    bool any = false;
    for (TField *f : FFields)
        any = any || f->FieldKind() != fkData;
    if (!any || FState == dsInactive)
        return;
    auto &target = FReadingCalc || FReadRow ? FReadCalc : FCalcValues;
    target.clear();
    const TDataSetState saved = FState;
    FCalcPrevState = saved;
    FState = dsCalcFields;
    try {
        const bool haveRow = FReadRow || saved == dsEdit || saved == dsInsert || (FRecordset && FRecordset->currentRow());
        if (haveRow) {
            for (TField *f : FFields) {
                if (f->FieldKind() != fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active())
                    continue;
                QList<DbValue> keys;
                bool anyNull = false;
                for (TField *k : GetFieldList(f->KeyFields)) {
                    keys.append(k->Value());
                    anyNull = anyNull || k->IsNull();
                }
                if (!anyNull)
                    target.insert(f, f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField));
            }
            DoOnCalcFields();
        }
    } catch (...) {
        FState = saved;
        throw;
    }
    FState = saved;
}

const std::vector<RowPtr> &TDataSet::VisibleRows() const
{
    if (!FRecordset) {
        FVisible.clear();
        return FVisible;
    }
    const quint64 version = FRecordset->store()->version();
    if (FVisibleDirty || version != FVisibleVersion || FVisibleStore != FRecordset.get()) {
        FVisible = FRecordset->visibleRows();
        FVisibleVersion = version;
        FVisibleStore = FRecordset.get();
        FVisibleDirty = false;
    }
    return FVisible;
}

int TDataSet::CurrentIndex() const
{
    if (!FRecordset || FState == dsInsert)
        return -1;
    const Row *row = FRecordset->currentRow();
    if (!row)
        return -1;
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i].get() == row)
            return i;
    return -1;
}

DbValue TDataSet::FieldValueAt(int Index, const TField *Field) const
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()))
        return DbValue();
    if ((FState == dsEdit) && Index == CurrentIndex())
        return GetFieldData(Field);
    TDataSet *self = const_cast<TDataSet *>(this);
    // The row read and the state are put back however the reading ends; the
    // value goes out as read, without copies (grids and searches ask for
    // every cell of every row).
    struct Restore
    {
        TDataSet *ds;
        const Row *row;
        TDataSetState state;
        int unwinding = std::uncaught_exceptions();
        ~Restore()
        {
            if (std::uncaught_exceptions() > unwinding)
                ds->FReadingCalc = false;
            ds->FReadRow = row;
            ds->FState = state;
        }
    } restore{self, FReadRow, FState};
    FReadRow = rows[Index].get();
    if (FState == dsEdit || FState == dsInsert)
        self->FState = dsBrowse;
    if (Field->FieldKind() != fkData) {
        FReadingCalc = true;
        self->CalculateFields();
        FReadingCalc = false;
    }
    return GetFieldData(Field);
}

QString TDataSet::FieldTextAt(int Index, const TField *Field) const
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()))
        return QString();
    if (FState == dsEdit && Index == CurrentIndex())
        return Field->DisplayText();
    const Row *saved = FReadRow;
    const TDataSetState savedState = FState;
    TDataSet *self = const_cast<TDataSet *>(this);
    FReadRow = rows[Index].get();
    if (FState == dsEdit || FState == dsInsert)
        self->FState = dsBrowse;
    QString text;
    try {
        if (Field->FieldKind() != fkData) {
            FReadingCalc = true;
            self->CalculateFields();
        }
        text = Field->DisplayText();
    } catch (...) {
        FReadingCalc = false;
        FReadRow = saved;
        self->FState = savedState;
        throw;
    }
    FReadingCalc = false;
    FReadRow = saved;
    self->FState = savedState;
    return text;
}

void TDataSet::MoveToIndex(int Index)
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()) || Index == CurrentIndex())
        return;
    GotoBookmark(rows[Index]->id);
}

void TDataSet::DataEvent(TDataEvent Event, TField *Field)
{
    switch (Event) {
    case deFieldChange:
        if (Field && Field->FieldKind() == fkData && (FState == dsEdit || FState == dsInsert)) {
            FModified = true;
            if (AutoCalcFields)
                CalculateFields();
        }
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        FVisibleDirty = true;
        break;
    default:
        break;
    }
    if ((Event == deDataSetChange || Event == deDataSetScroll || Event == deUpdateState) && FState != dsInactive) {
        for (TField *f : FFields)
            if (auto *df = asDataSetField(f))
                for (TDataSet *d : df->FNestedList)
                    if (d->Active())
                        d->ParentScrolled();
    }
    if (FDisableCount > 0) {
        if (Event == deUpdateState)
            FPendingState = true;
        else
            FPendingChange = true;
        return;
    }
    NotifyLinks(Event, Field);
}

void TDataSet::NotifyLinks(TDataEvent Event, TField *Field)
{
    const QList<TDataSource *> sources = FDataSources;
    for (TDataSource *s : sources)
        s->DataEvent(Event, Field);
}

void TDataSet::ParentScrolled()
{
    if (!FDataSetField || !FDataSetField->DataSet())
        return;
    // Pending edits of the detail are posted (or dropped when untouched) first.
    if (FState == dsEdit || FState == dsInsert)
        CheckBrowseMode();
    TDataSet *master = FDataSetField->DataSet();
    RecordsetPtr rs = master->GetFieldData(FDataSetField).toRecordset();
    if (!rs) {
        QList<ColumnDef> cols;
        if (FRecordset)
            cols = FRecordset->columns();
        rs = platform::db::Recordset::create(cols);
    }
    if (rs == FRecordset)
        return;
    if (rs->columnCount() == 0 && FRecordset)
        rs = platform::db::Recordset::create(FRecordset->columns());
    BindFields(rs);
    SetRecordset(rs);
    Resync();
}

void TDataSet::MasterChanged()
{
    if (!Active())
        return;
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    ApplyRowFilter();
    FRecordset->moveFirst();
    SetBofEof();
    Resync();
}

void TDataSet::RegisterDataSource(TDataSource *Source)
{
    if (!FDataSources.contains(Source))
        FDataSources.append(Source);
}

void TDataSet::UnregisterDataSource(TDataSource *Source) { FDataSources.removeAll(Source); }

void TDataSet::SetMasterSource(TDataSource *Source)
{
    if (Source && Source->DataSet() == this)
        databaseError(QStringLiteral("Circular datalinks are not allowed"));
    FMasterSource = Source;
    if (!FMasterLink)
        FMasterLink = new TMasterLink(this);
    FMasterLink->SetDataSource(Source);
    if (Active())
        MasterChanged();
}

void TDataSet::SetDataSetField(TDataSetField *Field)
{
    if (Field == FDataSetField)
        return;
    if (FDataSetField) {
        FDataSetField->FNestedList.removeAll(this);
        if (FDataSetField->FNested == this)
            FDataSetField->FNested = FDataSetField->FNestedList.value(0);
    }
    FDataSetField = Field;
    if (Field) {
        if (TDataSet *master = Field->DataSet(); master && !master->FAllNested.contains(this)) {
            master->FAllNested.append(this);
            FMasters.append(master);
        }
        if (!Field->FNestedList.contains(this))
            Field->FNestedList.append(this);
        if (!Field->FNested)
            Field->FNested = this;
    }
}

QList<TDataSet *> TDataSet::NestedDataSets() const
{
    QList<TDataSet *> out;
    for (TField *f : FFields)
        if (auto *df = asDataSetField(f))
            out += df->FNestedList;
    return out;
}

QList<TDataSet *> TDataSet::DetailDataSets() const
{
    QList<TDataSet *> out;
    for (TDataSource *s : FDataSources)
        for (TDataLink *l : s->DataLinks())
            if (auto *m = dynamic_cast<TMasterLink *>(l))
                out.append(m->Detail());
    return out;
}

// ---- TDataSource ----

TDataSource::TDataSource(QObject *Owner) : QObject(Owner) {}

TDataSource::~TDataSource()
{
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->SetDataSource(nullptr);
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
}

void TDataSource::SetDataSet(TDataSet *DataSet)
{
    if (DataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
    FDataSet = DataSet;
    if (FDataSet)
        FDataSet->RegisterDataSource(this);
    FLastState = State();
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->UpdateState();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::SetEnabled(bool Value)
{
    FEnabled = Value;
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->UpdateState();
}

TDataSetState TDataSource::State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }

void TDataSource::Edit()
{
    if (AutoEdit && FDataSet && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::DataEvent(TDataEvent Event, TField *Field)
{
    if (Event == deUpdateState) {
        if (State() != FLastState) {
            FLastState = State();
            const QList<TDataLink *> links = FLinks;
            for (TDataLink *l : links)
                l->UpdateState();
            if (OnStateChange)
                OnStateChange(this);
        }
        return;
    }
    if (!FEnabled)
        return;
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        if (FLinks.contains(l))
            l->DataEvent(Event, Field);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, Event == deFieldChange ? Field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---- TDataLink ----

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->FLinks.removeAll(this);
}

void TDataLink::SetDataSource(TDataSource *Source)
{
    if (Source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->FLinks.removeAll(this);
    FDataSource = Source;
    if (FDataSource)
        FDataSource->FLinks.append(this);
    UpdateState();
}

TDataSet *TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

bool TDataLink::Edit()
{
    if (!ReadOnly && FDataSource)
        FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateState()
{
    const bool active = FDataSource && FDataSource->Enabled() && DataSet() && DataSet()->Active();
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    const TDataSetState s = FActive ? DataSet()->State() : dsInactive;
    const bool editing = s == dsEdit || s == dsInsert || s == dsSetKey;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, TField *Field)
{
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange: RecordChanged(Field); break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(DataSet() ? DataSet()->FScrollDistance : 0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateData(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(Field); break;
    default: break;
    }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const QString &Value)
{
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField *f = nullptr;
    if (Active() && !FFieldName.isEmpty())
        f = DataSet()->FindField(FFieldName);
    if (f != FField) {
        FField = f;
        FModified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::Reset()
{
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    if (FModified && FField && OnUpdateData)
        OnUpdateData();
    FModified = false;
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField *Field)
{
    if (Field == nullptr || Field == FField) {
        FModified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData() { UpdateRecord(); }

} // namespace platform::db
