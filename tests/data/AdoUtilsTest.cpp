/*
 * Checks the recordset helpers on small in-memory recordsets: typed reads, copying, key-based
 * changes, pending row states, changed-column lists and text logging. Rows made by fetched() count
 * as already stored, so a later setValue or deleteCurrent leaves a pending change beside an
 * original value, while addNew gives rows that are new until updateBatch accepts them. Checks that
 * walk a whole result do so on a clone, which has its own position and leaves the recordset under
 * test where the helper put it. Several helpers are meant to move the current row or drop the
 * filter, so the order of the checks inside a test matters.
 */
#include "DataTestSupport.h"
#include "data/UadoUtils.h"
#include "platform/win/SystemClock.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// By default a column is updatable and nullable and has no base table. Tests pass other attributes
// to get a read-only column (no caUpdatable) or a required one (no caIsNullable).
ColumnDef col(const char *name, DbType type, const char *table = "", int attributes = caUpdatable | caIsNullable)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.baseTable = QString::fromLatin1(table);
    c.attributes = attributes;
    return c;
}

// Rows of (ID, NAME) as fetched.
RecordsetPtr fetched(const QList<std::pair<int, QString>> &rows, const QList<ColumnDef> &extra = {})
{
    // The values appended below are positional, so ID and NAME must stay at indexes 0 and 1. Extra
    // columns go after them and receive no value.
    QList<ColumnDef> columns{col("ID", DbType::Int32, "T"), col("NAME", DbType::String, "T")};
    columns += extra;
    auto store = std::make_shared<RowStore>(columns);
    for (const auto &[id, name] : rows)
        store->appendFetched({DbValue(id), DbValue(name)});
    // The new recordset starts on its first row. Tests rely on this: after one moveNext a
    // single-row recordset is already past its end.
    return Recordset::over(store);
}

// Collects the first column of the visible rows in order. Walking a clone keeps the position of
// rs, which the caller may still check.
QList<int> ids(const RecordsetPtr &rs)
{
    QList<int> out;
    for (RecordsetPtr c = rs->clone(); !c->eof(); c->moveNext())
        out << c->value(0).toInt32();
    return out;
}

} // namespace

TEST(QvDB, ValidityAndTypedReads)
{
    EXPECT_FALSE(TQvDB::IsValid(nullptr));
    // A recordset without rows counts as not valid, the same as a null pointer.
    EXPECT_FALSE(TQvDB::IsValid(fetched({})));
    RecordsetPtr rs = fetched({{1, QStringLiteral("uno")}});
    rs->moveNext();
    EXPECT_TRUE(TQvDB::IsValid(rs)); // past the last row is still valid
    // Validity does not require a current row, so this read is not answered with a default: it
    // goes on to the field and raises.
    EXPECT_THROW(TQvDB::FieldAsInteger(rs, QStringLiteral("ID")), EOleException);
    EXPECT_EQ(TQvDB::FieldAsInteger(fetched({}), QStringLiteral("ID")), 0); // not valid: default, untouched

    ColumnDef when = col("FECHA", DbType::DateTime);
    RecordsetPtr nulls = Recordset::create({col("ID", DbType::Int32), col("NAME", DbType::String), when});
    nulls->addNew();
    EXPECT_FALSE(TQvDB::IsNull(nulls, QStringLiteral("NAME"))); // unassigned is not null
    nulls->setValue(1, DbValue::null());
    nulls->setValue(2, DbValue::null());
    // The column is named NAME, so this also shows that field names are matched without regard to
    // case.
    EXPECT_TRUE(TQvDB::IsNull(nulls, QStringLiteral("name")));
    EXPECT_EQ(TQvDB::FieldAsString(nulls, QStringLiteral("NAME")), QString());
    EXPECT_EQ(TQvDB::FieldAsDateTime(nulls, QStringLiteral("FECHA")), 0.0);
    // Dates are day numbers with the time as the fraction: 45000.25 is six hours into day 45000. A
    // null date, checked just above, reads as 0.0.
    nulls->setValue(2, DbValue::fromDays(45000.25));
    EXPECT_EQ(TQvDB::FieldAsDateTime(nulls, QStringLiteral("FECHA")), 45000.25);
    // A comma in text is taken as the decimal separator, so "12,5" reads as 12.5.
    nulls->setValue(1, DbValue(QStringLiteral("12,5")));
    EXPECT_EQ(TQvDB::FieldAsFloat(nulls, QStringLiteral("NAME")), 12.5);
    // An unknown column raises even on a valid row. The defaults cover null and unassigned values,
    // not wrong names.
    EXPECT_THROW(TQvDB::FieldAsInteger(nulls, QStringLiteral("FECHA_X")), EOleException);
    EXPECT_THROW(TQvDB::OriginalValue_FieldAsFloat(rs->clone(), QStringLiteral("NOPE")), EOleException);

    RecordsetPtr edited = fetched({{1, QStringLiteral("uno")}});
    // The row was fetched with 1, so after this edit the original value stays 1 and the current
    // one is 5, and the row counts as modified.
    edited->setValue(0, DbValue(5));
    EXPECT_EQ(TQvDB::OriginalValue_FieldAsInteger(edited, QStringLiteral("ID")), 1);
    EXPECT_EQ(TQvDB::FieldAsInteger(edited, QStringLiteral("ID")), 5);
    EXPECT_TRUE(TQvDB::IsRecModified(edited));

    // The instance form over no recordset gives the defaults.
    const TQvDB none(nullptr);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.FieldAsInteger(QStringLiteral("ID")), 0);
    EXPECT_EQ(none.FieldAsString(QStringLiteral("ID")), QString());
    EXPECT_FALSE(none.IsRecNew());
    EXPECT_EQ(none.GetBookmark(), QByteArray(16, '\0'));
    // There is nothing to compare here: the check is that moving over no recordset returns without
    // raising.
    none.MoveNext();
}

TEST(QvDB, ReadersGiveTheirDefaultForNullAndUnassigned)
{
    RecordsetPtr rs = Recordset::create({col("V", DbType::String)});
    rs->addNew(); // unassigned
    rs->addNew();
    rs->setValue(0, DbValue::null());
    rs->addNew();
    rs->setValue(0, DbValue(QStringLiteral("12")));
    // Accepting the batch makes the current values the original ones as well, so on the third row
    // the OriginalValue_ readers are expected to give the same 12 as the plain ones.
    rs->updateBatch(false);
    const QString v = QStringLiteral("V");
    // One reader with its expected results on the three rows built above. Results are compared as
    // text so that readers of different types fit in one table; a bool becomes "0" or "1".
    struct Reader
    {
        const char *name;
        std::function<QString(const RecordsetPtr &)> read;
        const char *onEmpty;
        const char *onNull;
        // The stored value is the text "12", so each reader converts it: 12 as a number, 1 as a
        // boolean, day 12 as a date. A text column holds no detail recordset, hence 0 for
        // FieldAsDetail.
        const char *onValue;
    } readers[] = {
        {"IsNull", [&](const RecordsetPtr &r) { return QString::number(TQvDB::IsNull(r, v)); }, "0", "1", "0"},
        {"FieldAsInteger", [&](const RecordsetPtr &r) { return QString::number(TQvDB::FieldAsInteger(r, v)); }, "0",
         "0", "12"},
        {"FieldAsInt64", [&](const RecordsetPtr &r) { return QString::number(TQvDB::FieldAsInt64(r, v)); }, "0", "0",
         "12"},
        {"FieldAsString", [&](const RecordsetPtr &r) { return TQvDB::FieldAsString(r, v); }, "", "", "12"},
        {"FieldAsFloat", [&](const RecordsetPtr &r) { return QString::number(TQvDB::FieldAsFloat(r, v)); }, "0", "0",
         "12"},
        {"FieldAsBoolean", [&](const RecordsetPtr &r) { return QString::number(TQvDB::FieldAsBoolean(r, v)); }, "0",
         "0", "1"},
        {"FieldAsDetail", [&](const RecordsetPtr &r) { return QString::number(bool(TQvDB::FieldAsDetail(r, v))); },
         "0", "0", "0"},
        {"OriginalValue_IsNull", [&](const RecordsetPtr &r) { return QString::number(TQvDB::OriginalValue_IsNull(r, v)); },
         "0", "1", "0"},
        {"OriginalValue_FieldAsString", [&](const RecordsetPtr &r) { return TQvDB::OriginalValue_FieldAsString(r, v); },
         "", "", "12"},
        {"OriginalValue_FieldAsDateTime",
         [&](const RecordsetPtr &r) { return QString::number(TQvDB::OriginalValue_FieldAsDateTime(r, v)); }, "0", "0",
         "12"},
    };
    // The moves follow the order in which the rows were added: unassigned, null, then the value.
    for (const Reader &r : readers) {
        rs->moveFirst();
        EXPECT_EQ(r.read(rs), QString::fromLatin1(r.onEmpty)) << r.name << " unassigned";
        rs->moveNext();
        EXPECT_EQ(r.read(rs), QString::fromLatin1(r.onNull)) << r.name << " null";
        rs->moveNext();
        EXPECT_EQ(r.read(rs), QString::fromLatin1(r.onValue)) << r.name << " value";
    }
}

TEST(QvDB, NamesStatesAndLists)
{
    RecordsetPtr rs = fetched({{1, QStringLiteral("b")}, {2, QString()}, {3, QStringLiteral("a")}});
    EXPECT_EQ(TQvDB::FieldsIndexOf(rs, QStringLiteral("name")), 1);
    EXPECT_EQ(TQvDB::FieldsIndexOf(rs, QStringLiteral("NAMES")), -1);

    // The entry already in the list shows that FillList appends and does not clear first.
    QStringList list{QStringLiteral("z")};
    TQvDB::FillList(rs, QStringLiteral("NAME"), false, &list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("z"), QStringLiteral("b"), QString(), QStringLiteral("a")}));
    EXPECT_TRUE(rs->eof());
    // Sorting takes in the whole list and not just the added names: z, there from the start, ends
    // up last and the empty name comes first.
    TQvDB::FillList(rs, QStringLiteral("NAME"), true, &list);
    EXPECT_EQ(list.first(), QString());
    EXPECT_EQ(list.last(), QStringLiteral("z"));
    QStringList unsorted{QStringLiteral("b"), QStringLiteral("a")};
    // With no rows FillList leaves the list as it was and does not even sort it, so b stays before
    // a.
    TQvDB::FillList(fetched({}), QStringLiteral("NAME"), true, &unsorted);
    EXPECT_EQ(unsorted, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    rs->moveFirst();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(0, DbValue(4));
    // The filter hides both the deleted row 1 and the new row 4. Their states must be found all
    // the same, so the scan cannot depend on the caller's filter.
    rs->setFilterText(QStringLiteral("ID = 3"));
    EXPECT_EQ(TQvDB::getRecordsetStates(rs), (TRecordStatusSet{rsNew, rsDeleted}));
    // The caller's filter is not put back. Afterwards none is set and the current row is ID 2, the
    // first one left after the deletion.
    EXPECT_EQ(rs->filterKind(), Recordset::FilterKind::None);
    EXPECT_EQ(rs->value(0).toInt32(), 2);

    // The nulls go into every visible row and not just the current one, and the recordset is left
    // at its end.
    TQvDB::AssignNullToFields(rs, {QStringLiteral("NAME")});
    EXPECT_TRUE(rs->eof());
    for (RecordsetPtr c = rs->clone(); !c->eof(); c->moveNext())
        EXPECT_TRUE(c->value(1).isNull());

    // Names are matched without regard to case, and a name that has no column is passed over
    // without an exception.
    TQvDB::Optimize(rs, {QStringLiteral("name"), QStringLiteral("MISSING")});
    EXPECT_TRUE(rs->columns()[1].optimize);
}

TEST(QvDB, LiteralsBookmarksAndEquality)
{
    // Day number 0 stands for no date, so it becomes NULL and not a quoted date.
    EXPECT_EQ(TQvDB::NullOrQuotedStr(0.0), QStringLiteral("NULL"));
    // Day 45000 is 2023-03-15, and the fraction .5 is noon.
    EXPECT_EQ(TQvDB::NullOrQuotedStr(45000.5), QStringLiteral("'2023-03-15 12:00:00'"));
    EXPECT_EQ(TQvDB::NullOrQuotedStr(QString()), QStringLiteral("NULL"));
    // A quote inside the text is doubled, so the literal does not end early.
    EXPECT_EQ(TQvDB::NullOrQuotedStr(QStringLiteral("D'Alessio")), QStringLiteral("'D''Alessio'"));

    EXPECT_TRUE(TQvDB::BookmarksMatch(QByteArray(), QByteArray()));
    RecordsetPtr rs = fetched({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    // A bookmark identifies the row and not the moment it was taken: one taken again after moving
    // away and back matches the first.
    const QByteArray first = TQvDB::GetBookmark(rs);
    EXPECT_EQ(first.size(), 16);
    rs->moveNext();
    EXPECT_FALSE(TQvDB::BookmarksMatch(first, TQvDB::GetBookmark(rs)));
    rs->moveFirst();
    EXPECT_TRUE(TQvDB::BookmarksMatch(first, TQvDB::GetBookmark(rs)));

    // Numbers are equal by value whatever their type or scale, so decimal 1.50 equals float 1.5
    // and 2.0 equals 2. Null, unassigned and zero all differ from one another, and bytes never
    // equal text, even with the same letters.
    struct Equality
    {
        const char *name;
        DbValue a;
        DbValue b;
        bool equal;
    } equalities[] = {
        {"null and unassigned", DbValue::null(), DbValue(), false},
        {"two nulls", DbValue::null(), DbValue::null(), true},
        {"two unassigned", DbValue(), DbValue(), true},
        {"bytes of lengths 3 and 4", DbValue(QByteArray("abc")), DbValue(QByteArray("abcd")), false},
        {"same bytes", DbValue(QByteArray("abc")), DbValue(QByteArray("abc")), true},
        {"bytes and text", DbValue(QByteArray("abc")), DbValue(QStringLiteral("abc")), false},
        {"decimal and float", DbValue(Decimal::parse(u"1.50").value()), DbValue(1.5), true},
        {"decimal scales", DbValue(Decimal::parse(u"2.0").value()), DbValue(Decimal::parse(u"2").value()), true},
        {"texts differ in case", DbValue(QStringLiteral("a")), DbValue(QStringLiteral("A")), false},
        {"zero and null", DbValue(0), DbValue::null(), false},
    };
    for (const Equality &e : equalities)
        EXPECT_EQ(VariantsEqual(e.a, e.b), e.equal) << e.name;

    // Text to convert, with either the expected number or the expected message. A comma works as
    // the decimal point, leading zeros are dropped, empty text gives 0, and signs are accepted in
    // front ("+-5" gives -5) but not between digits.
    struct Bcd
    {
        const char *text;
        const char *value; // empty: raises
        const char *error;
    } bcds[] = {
        {"1234,5", "1234.5", ""},
        {"-00012.30", "-12.3", ""},
        {"+-5", "-5", ""},
        {"", "0", ""},
        {"0", "0", ""},
        {"12a", "", "12a is not a valid BCD value"},
        {"1.2.3", "", "1.2.3 is not a valid BCD value"},
        {"1-2", "", "1-2 is not a valid BCD value"},
    };
    for (const Bcd &b : bcds) {
        // An empty value marks a row that must raise. The row with empty input is not one of them,
        // since its expected value is "0".
        if (*b.value) {
            EXPECT_EQ(BcdFromText(QString::fromLatin1(b.text)).toDecimal(), Decimal::parse(QString::fromLatin1(b.value)).value())
                << b.text;
            continue;
        }
        try {
            BcdFromText(QString::fromLatin1(b.text));
            // ADD_FAILURE records the problem and lets the loop go on, so one wrong row does not
            // hide the rows after it.
            ADD_FAILURE() << "no error for " << b.text;
        } catch (const EBcdException &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(b.error));
        }
    }
    try {
        // Seventy digits with no point among the first 64 cannot be cut without changing the
        // number, so this is an overflow.
        BcdFromText(QString(70, u'9'));
        ADD_FAILURE() << "no overflow";
    } catch (const EBcdException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("BCD overflow"));
    }
    // Cut to 64 characters when the point lies within them.
    EXPECT_EQ(BcdFromText(QStringLiteral("1.") + QString(70, u'0')).toDecimal(), Decimal::fromInt(1));
    // A value that is not a decimal comes back unchanged.
    EXPECT_EQ(DecimalVariantToBcd(DbValue(7)), DbValue(7));
}

TEST(QvDB, CopiesValuesRowsAndStructures)
{
    RecordsetPtr source = fetched({{1, QStringLiteral("uno")}});
    // The quick finder's use: an empty copy of the structure, one row, the values.
    RecordsetPtr copy = TQvDB::CopyStructureWithoutShape(source);
    EXPECT_EQ(copy->columnCount(), 2);
    EXPECT_TRUE(copy->isEmpty());
    copy->addNew();
    // The two recordsets need a current row each: source is on its first row, and copy has just
    // received one from addNew.
    TQvDB::CopyFieldsValue(source, copy, {}, false);
    EXPECT_EQ(copy->value(1), DbValue(QStringLiteral("uno")));

    // Read-only target columns stay; the skip list compares exactly; the size counts every shared column.
    RecordsetPtr target = Recordset::create({col("ID", DbType::Int32, "", caIsNullable), col("NAME", DbType::String)});
    target->addNew();
    // Starts at -1 so that a size that was never written shows up.
    qint32 size = -1;
    // The skip list says "name" but the column is NAME. The match is exact, so the column is
    // copied after all.
    TQvDB::CopyFieldsValue(source, target, {QStringLiteral("name")}, &size, false);
    EXPECT_TRUE(target->value(0).isEmpty());
    EXPECT_EQ(target->value(1), DbValue(QStringLiteral("uno")));
    // Four bytes for the Int32 ID plus three for "uno". ID counts although it was not copied.
    EXPECT_EQ(size, 4 + 3);
    target->setValue(1, DbValue(QStringLiteral("x")));
    // Spelled exactly, the name is skipped, and the "x" set just before stays.
    TQvDB::CopyFieldsValue(source, target, {QStringLiteral("NAME")}, false);
    EXPECT_EQ(target->value(1), DbValue(QStringLiteral("x")));

    // Detail rows only with CopyDetail.
    ColumnDef lines = col("LINES", DbType::Detail);
    lines.detailColumns = {col("ITEM", DbType::String)};
    RecordsetPtr master = Recordset::create({col("ID", DbType::Int32), lines});
    master->addNew();
    master->setValue(0, DbValue(1));
    // This recordset is a view of the detail rows of the current master row, so what is added to
    // it becomes part of the master's own value.
    RecordsetPtr detail = master->value(1).toRecordset();
    detail->addNew();
    detail->setValue(0, DbValue(QStringLiteral("a")));
    detail->addNew();
    detail->setValue(0, DbValue(QStringLiteral("b")));
    for (bool copyDetail : {false, true}) {
        RecordsetPtr out = TQvDB::CopyStructureWithoutShape(master);
        out->addNew();
        TQvDB::CopyFieldsValue(master, out, {}, copyDetail);
        // Without copyDetail the copied row still has a detail recordset, but an empty one.
        EXPECT_EQ(out->value(1).toRecordset()->recordCount(), copyDetail ? 2 : 0);
    }
}

TEST(QvDB, ModifiesAndDeletesByKey)
{
    // Key 2 appears twice on purpose, and key 9 in the changes below has no row here.
    RecordsetPtr target = fetched({{1, QStringLiteral("uno")}, {2, QStringLiteral("dos")}, {2, QStringLiteral("bis")}});
    RecordsetPtr changes = fetched({{2, QStringLiteral("DOS")}, {9, QStringLiteral("nueve")}});
    // Just the first row with a matching key is changed: "dos" becomes "DOS" while "bis" stays.
    // Key 9 matches nothing and is not added.
    TQvDB::ModifyRecordValueS(changes, target, QStringLiteral("ID"));
    EXPECT_EQ(target->filterKind(), Recordset::FilterKind::None);
    QStringList names;
    for (RecordsetPtr c = target->clone(); !c->eof(); c->moveNext())
        names << c->value(1).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("uno"), QStringLiteral("DOS"), QStringLiteral("bis")}));

    TQvDB::DeleteRecordS(changes, target, QStringLiteral("ID"));
    EXPECT_EQ(ids(target), (QList<int>{1, 2})); // only the first row of key 2
}

TEST(QvDB, CopyKeepsPendingStates)
{
    RecordsetPtr rs = fetched({{1, QStringLiteral("uno")}, {2, QStringLiteral("dos")}, {3, QStringLiteral("tres")}});
    rs->moveFirst();
    rs->deleteCurrent();
    // The deleted row stays current until the position moves, so this step lands on row 2, which
    // is then edited.
    rs->moveNext();
    rs->setValue(1, DbValue(QStringLiteral("DOS")));
    RecordsetPtr copy = TQvDB::CopiarRecordSetSegunAtributos(rs, caKeyColumn);
    EXPECT_EQ(TQvDB::getRecordsetStates(copy), (TRecordStatusSet{rsModified, rsDeleted}));
    // The source columns were made without caKeyColumn, so the flag found here was put on by the
    // copy.
    EXPECT_TRUE(copy->columns()[0].attributes & caKeyColumn);
    EXPECT_EQ(ids(copy), (QList<int>{2, 3}));
    copy->moveFirst();
    EXPECT_EQ(copy->value(1), DbValue(QStringLiteral("DOS")));
    // The copy must hold both versions of the modified row, or it would lose what the edit started
    // from.
    EXPECT_EQ(copy->originalValue(1), DbValue(QStringLiteral("dos")));
    // Deleted rows are hidden from normal reading. The pending-changes filter brings them into
    // view, and their contents are then read as original values.
    copy->setFilterPendingChanges();
    copy->moveFirst();
    EXPECT_EQ(copy->status(), rsDeletedRow);
    EXPECT_EQ(copy->originalValue(1), DbValue(QStringLiteral("uno")));
    copy->moveLast();
    // The text filter replaces the pending-changes one. Row 3 was not touched in the source, so
    // its copy must not look new or modified.
    copy->setFilterText(QStringLiteral("ID = 3"));
    EXPECT_EQ(copy->status(), rsUnchanged);
    // The source keeps its states.
    EXPECT_EQ(TQvDB::getRecordsetStates(rs), (TRecordStatusSet{rsModified, rsDeleted}));

    // A new row stays new; a deleted master takes its detail rows with it.
    ColumnDef lines = col("LINES", DbType::Detail);
    lines.detailColumns = {col("ITEM", DbType::String)};
    auto store = std::make_shared<RowStore>(QList<ColumnDef>{col("ID", DbType::Int32), lines});
    RecordsetPtr master = Recordset::over(store);
    master->addNew();
    master->setValue(0, DbValue(1));
    master->value(1).toRecordset()->addNew();
    master->value(1).toRecordset()->setValue(0, DbValue(QStringLiteral("a")));
    // Detail rows are accepted first and then their master, so both are stored rows. Deleting the
    // master later then counts as a pending deletion on both levels.
    master->value(1).toRecordset()->updateBatch(false);
    master->updateBatch(false);
    master->addNew();
    master->setValue(0, DbValue(2));
    master->moveFirst();
    master->deleteCurrent();
    RecordsetPtr copied = TQvDB::CopiarRecordSetSegunAtributos(master, 0);
    EXPECT_EQ(TQvDB::getRecordsetStates(copied), (TRecordStatusSet{rsNew, rsDeleted}));
    copied->setFilterPendingChanges();
    copied->moveFirst();
    // An ASSERT, because the next line reads the detail of this row and means nothing if another
    // row is current.
    ASSERT_EQ(copied->status(), rsDeletedRow);
    EXPECT_EQ(TQvDB::getRecordsetStates(copied->value(1).toRecordset()), TRecordStatusSet{rsDeleted});
}

TEST(PelnoRecordset, ValidatesAndTellsColumnKinds)
{
    try {
        TPelnoRecordset::Validate(fetched({}));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Recordset inválido"));
    }
    RecordsetPtr rs = fetched({{1, QStringLiteral("a")}});
    // Past the last row Validate still accepts the recordset. If it raised, the test would fail.
    rs->moveNext();
    TPelnoRecordset::Validate(rs);

    EXPECT_TRUE(TPelnoRecordset::IsStringField(col("M", DbType::Memo)));
    EXPECT_FALSE(TPelnoRecordset::IsStringField(col("G", DbType::Guid)));
    EXPECT_TRUE(TPelnoRecordset::IsDecimalField(col("D", DbType::Decimal)));
    EXPECT_TRUE(TPelnoRecordset::IsDecimalField(col("C", DbType::Currency)));
    // Int16 does not count as an integer field here.
    EXPECT_FALSE(TPelnoRecordset::IsIntegerField(col("S", DbType::Int16)));
    EXPECT_FALSE(TPelnoRecordset::IsRequiredField(rs, QStringLiteral("NAME")));
    // Without caIsNullable the column is required. It is looked up as "id", so case does not
    // matter.
    RecordsetPtr required = Recordset::create({col("ID", DbType::Int32, "", caUpdatable)});
    EXPECT_TRUE(TPelnoRecordset::IsRequiredField(required, QStringLiteral("id")));
    EXPECT_THROW(TPelnoRecordset::IsChapterField(rs, QStringLiteral("NOPE")), EOleException);

    EXPECT_EQ(TPelnoRecordset::FieldAsString(DbValue::null()), QString());
    EXPECT_EQ(TPelnoRecordset::FieldAsInteger(DbValue()), 0);
    // 9000000000 does not fit in 32 bits, so the text must be converted straight to 64.
    EXPECT_EQ(TPelnoRecordset::FieldAsInt64(DbValue(QStringLiteral("9000000000"))), 9000000000LL);
}

TEST(PelnoRecordset, ListsChangedColumns)
{
    RecordsetPtr rs = fetched({{10, QStringLiteral("a")}, {20, QStringLiteral("b")}, {30, QStringLiteral("c")}},
                              {col("TOTAL", DbType::Int32)});
    // Edits ID in every row through a clone. Both share one store, so the changes (10 to 12, for
    // example) show up as pending in rs too, while rs keeps its position.
    for (RecordsetPtr c = rs->clone(); !c->eof(); c->moveNext())
        c->setValue(0, DbValue(c->value(0).toInt32() + 2));
    rs->moveFirst();
    rs->setValue(2, DbValue(5)); // a computed column: listed by its bare name

    QStringList list;
    TPelnoRecordset::GetChangedFieldsList(rs, &list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("T.ID"), QStringLiteral("TOTAL")}));
    // A second call with the same list adds nothing, because names already in it are not repeated.
    TPelnoRecordset::GetChangedFieldsList(rs, &list);
    EXPECT_EQ(list.size(), 2);

    QStringList all;
    // ChangeRecordset goes through all rows and repeats names from row to row: T.ID and TOTAL for
    // the first, then T.ID for each of the other two.
    TPelnoRecordset::ChangeRecordset(rs, &all);
    EXPECT_EQ(all, (QStringList{QStringLiteral("T.ID"), QStringLiteral("TOTAL"), QStringLiteral("T.ID"),
                                QStringLiteral("T.ID")}));
    EXPECT_EQ(rs->absolutePosition(), 1); // the caller's position is untouched

    rs->moveLast();
    rs->moveNext();
    // With no current row there is nothing to list, and the caller's list keeps its old entry.
    QStringList atEof{QStringLiteral("x")};
    TPelnoRecordset::GetChangedFieldsList(rs, &atEof);
    EXPECT_EQ(atEof, QStringList{QStringLiteral("x")});
}

TEST(PelnoRecordset, LogsRecordsetsAsText)
{
    testsupport::TempDir dir;
    // A fixed time makes the stamp at the start of each log entry predictable: 07:08:09.010, with
    // milliseconds padded to three digits.
    platform::win::SystemClock::setSource([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)); });
    const QString file = dir.file(QStringLiteral("sub/rs.log"));

    // With no recordset just the stamped title line is written, as UTF-8 and ending in CR LF.
    TPelnoRecordset::LogRecordset(nullptr, file, QStringLiteral("vacío"), false);
    EXPECT_EQ(testsupport::readAll(file), QByteArray("07:08:09.010 - vac\xc3\xado\r\n"));

    ColumnDef lines = col("C", DbType::Detail);
    lines.detailColumns = {col("ITEM", DbType::String)};
    RecordsetPtr rs = Recordset::create({col("A", DbType::Int32), col("B", DbType::String), lines});
    rs->addNew();
    rs->setValue(0, DbValue(1));
    rs->setValue(1, DbValue::null());
    rs->value(2).toRecordset()->addNew();
    // The spaces around x are there to show that values are trimmed in the log.
    rs->value(2).toRecordset()->setValue(0, DbValue(QStringLiteral(" x ")));
    rs->addNew();
    rs->setValue(0, DbValue(2));
    TPelnoRecordset::LogRecordset(rs, file, QStringLiteral("dos filas"), false);
    TPelnoRecordset::LogRecordset(rs, file, QStringLiteral("solo modificados"), true);
    // Later calls append to the same file. For each row the detail rows come first, indented by
    // seven spaces, then the names and values of the row itself. The detail column C is not named,
    // a null prints as NULL and a value never set as unassigned.
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(file)),
              QStringLiteral("07:08:09.010 - vacío\r\n"
                             "07:08:09.010 - dos filas\r\n"
                             "       ITEM\r\n"
                             "       x\r\n"
                             "A, B\r\n"
                             "1, NULL\r\n"
                             "A, B\r\n"
                             "2, unassigned\r\n"
                             "07:08:09.010 - solo modificados\r\n"
                             "       ITEM\r\n"
                             "       x\r\n"
                             "A, B\r\n"
                             "1\r\n"
                             "A, B\r\n"
                             "2, unassigned\r\n"));
    // The clock source is shared by the whole process, so it must be cleared here or later tests
    // would run with the fixed time.
    platform::win::SystemClock::setSource({});
}
