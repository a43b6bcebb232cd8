// A dataset's filter: the filter text parsed into a tree once, and each row
// judged against it.
#include "DataSet.h"
#include "DataSetInternal.h"

#include <QRegularExpression>

namespace platform::db {

// ---- filter expressions ----

struct TDataSet::FilterNode
{
    // One struct serves all node kinds: op is filled for Compare and IsNull, field for Field,
    // value for constants, and a and b are the children. A Field node keeps the pointer found at
    // parse time, so a kept tree is only usable while those field objects exist.
    enum Kind { Or, And, Not, Compare, IsNull, Like, Field, Const };
    Kind kind = Const;
    QString op;
    TField *field = nullptr;
    DbValue value;
    std::shared_ptr<FilterNode> a, b;
};

namespace {

// Recursive descent over the text, with i as the single read position. Precedence follows from who
// calls whom: parseOr takes parseAnd operands, parseAnd takes parseNot, and parseNot ends in a
// bracketed expression or a comparison. So `A = 1 or B = 2 and C = 3` groups as `A = 1 or (B = 2
// and C = 3)`.
struct FilterParser
{
    using Node = std::shared_ptr<TDataSet::FilterNode>;
    const QString &text;
    const TDataSet &ds;
    qsizetype i = 0;

    // Being noreturn, it lets callers go straight on to code that relies on the failed check. The
    // message carries the whole filter text, not the position.
    [[noreturn]] void fail() const
    {
        databaseError(QStringLiteral("Filter expression incorrectly formatted: %1").arg(text));
    }
    void skip()
    {
        while (i < text.size() && text[i].isSpace())
            ++i;
    }
    // Moves past the word only when it matches in full; otherwise i stays at the start of that
    // word and the caller can try another reading.
    bool keyword(const char *word)
    {
        skip();
        const QString w = QString::fromLatin1(word);
        if (text.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        // A match must end at a word boundary: without this test `or` would match the first two
        // letters of `Order`.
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
        // Each finished pair becomes the left child of the next one: `x or y or z` gives Or(Or(x,
        // y), z), so evaluation runs in the order written.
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
            // Recursing here, not into parseOr, makes `not` bind tighter than `and`: `not A = 1
            // and B = 2` means (not A = 1) and B = 2. It also allows a repeated `not`.
            m->a = parseNot();
            return m;
        }
        // Brackets enclose whole conditions, never a single operand: `(A) = 1` fails, because the
        // inside is parsed as a comparison and has no operator.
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
    // Reads one side of a comparison: a quoted string, or a name, bracketed or bare, which is then
    // tried as null, true, false, a field and a number, in that order.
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
                    // A doubled quote stands for one quote inside the string: `'it''s'` yields
                    // it's. A string still open at the end of the text is an error.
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
        // Brackets allow field names with characters the bare form stops at, such as the space in
        // `[Unit Price]`.
        if (text[i] == u'[') {
            const qsizetype end = text.indexOf(u']', i);
            if (end < 0)
                fail();
            name = text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // The dot and minus are accepted so that `-1.5` is read in one piece. It also means
            // `A-1` is a single name, not a subtraction.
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
        // Fields are looked up before numbers, so a field whose name is made of digits wins over
        // the number.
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
    // A comparison always needs an operator; a lone operand such as `Active` fails and has to be
    // written `Active = true`.
    Node parseComparison()
    {
        Node left = parseOperand();
        if (keyword("is")) {
            auto n = std::make_shared<TDataSet::FilterNode>();
            n->kind = TDataSet::FilterNode::IsNull;
            // The `not` is optional and kept in op, which EvaluateFilter reads to invert the null
            // test.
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
        // Takes the whole run of operator characters before checking it, so `<=` isn't cut down to
        // `<`, and `==` or `=<` is rejected.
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

// Turns a LIKE pattern into a regular expression: * and % stand for any run of characters, ? and _
// for exactly one, and the rest is escaped to match itself. Anchoring makes it cover the whole
// value: `ab%` accepts abc but not xabc.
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

// Dropping the tree makes ApplyRowFilter parse the new text. While the dataset is closed or
// Filtered is off the text is only stored, so a malformed filter raises its error later, when it
// is first applied.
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
        // Runs while the old setting still holds; if it throws, FFiltered and the visible rows
        // stay as they were.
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

// Turning Filtered on hides nothing by itself: there must also be filter text that isn't blank, or
// a handler.
bool TDataSet::RecordFiltered() const { return FFiltered && (!FFilterText.trimmed().isEmpty() || OnFilterRecord); }

// Counts with the tree as it stands and parses nothing, so ApplyRowFilter must have built the tree
// for the current text.
int TDataSet::CountPassing(const platform::db::Recordset &Rs) const
{
    int n = 0;
    for (const RowPtr &row : Rs.visibleRows())
        if (EvaluateFilter(*row))
            ++n;
    return n;
}

// Parses the text if no tree is kept, then installs or clears the recordset's predicate. Callers
// reposition and resync afterwards.
void TDataSet::ApplyRowFilter()
{
    if (!FRecordset)
        return;
    FVisibleDirty = true;
    if (FFiltered && !FFilterText.trimmed().isEmpty() && !FFilterTree) {
        FilterParser p{FFilterText, *this};
        FFilterTree = p.parseOr();
        // parseOr stops at the first thing it can't continue with, so leftover text, such as the B
        // in `A = 1 B`, has to be caught here.
        p.skip();
        if (p.i < FFilterText.size())
            p.fail();
    }
    // A master link restricts the rows even with Filtered off, so it needs the predicate as well.
    const bool masterLink = FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()
                            && !MasterFields.isEmpty();
    if (!RecordFiltered() && !masterLink) {
        if (FRecordset->filterKind() != platform::db::Recordset::FilterKind::None)
            FRecordset->clearFilter();
        return;
    }
    // The lambda holds only the dataset pointer and reads the tree, the options and the master's
    // values at each call, so the dataset must outlive its use.
    FRecordset->setFilterPredicate([this](const platform::db::Recordset &, const Row &row) { return EvaluateFilter(row); });
}

// A row must pass three tests in turn: the master link, the filter text, then OnFilterRecord. The
// handler is therefore called only for rows the first two let through.
bool TDataSet::EvaluateFilter(const Row &row) const
{
    const Row *savedRow = FReadRow;
    FReadRow = &row;
    // Puts the previous read row back on each way out, including early returns and exceptions, so
    // a nested evaluation leaves the outer one intact.
    struct Restore
    {
        const TDataSet *ds;
        const Row *row;
        ~Restore() { ds->FReadRow = row; }
    } restore{this, savedRow};

    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active() && !MasterFields.isEmpty()) {
        TDataSet *master = FMasterSource->DataSet();
        const QStringList mf = MasterFields.split(u';', Qt::SkipEmptyParts);
        // Without DetailFields the same names are used on both sides: `A;B` links A to A and B to
        // B.
        const QStringList df = (DetailFields.isEmpty() ? MasterFields : DetailFields).split(u';', Qt::SkipEmptyParts);
        // An empty master has no detail rows, except during an insert, when its new record already
        // supplies values to match.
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
                // Unassigned values count as null, so the two behave alike in all tests below.
                return v.isEmpty() ? DbValue::null() : v;
            }
            return n.value;
        };
        std::function<bool(const FilterNode &)> eval = [&](const FilterNode &n) -> bool {
            switch (n.kind) {
            case FilterNode::Or: return eval(*n.a) || eval(*n.b);
            case FilterNode::And: return eval(*n.a) && eval(*n.b);
            case FilterNode::Not: return !eval(*n.a);
            // For a null value `is null` gives true != false, so it passes; `is not null` gives
            // true != true, so it doesn't.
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
                // A comparison with null is plain false, `<>` included. There is no third
                // "unknown" result, so `not A = 1` accepts a row where A is null, unlike SQL.
                if (a.isNull() || b.isNull())
                    return false;
                int c = 0;
                if (a.kind() == DbValue::Kind::String || b.kind() == DbValue::Kind::String) {
                    QString sa = a.toString(), sb = b.toString();
                    // Partial match, for = only: `Name = 'ab*'` accepts any value starting with
                    // ab. With one string side the other is compared as text, so 123 passes `=
                    // '12*'`. foNoPartialCompare turns this off.
                    if (n.op == QLatin1String("=") && sb.endsWith(u'*') && !(FilterOptions & foNoPartialCompare))
                        return sa.startsWith(sb.chopped(1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    // Two strings compare as text, so '10' sorts before '9'. If only one side is a
                    // string, DbValue::compare decides, and a failed conversion rejects the row.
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
                // Only >= is left, as the parser admits just six operators.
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
        // The handler sees the dataset in dsFilter state; the former state is restored before
        // returning or rethrowing. accept starts true, so a handler that doesn't touch it keeps
        // the row.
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

} // namespace platform::db
