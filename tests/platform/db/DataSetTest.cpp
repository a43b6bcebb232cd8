/*
 * Exercises the in-memory dataset TMemData, the data links that listen to it and the Qt table
 * model laid over it. Many tests start from customers(), three posted rows with the cursor back on
 * the first, then move, edit or filter and check what can be read back. Order is checked through
 * text logs: Recorder writes dataset events, RecordingLink writes link notifications, and when
 * both share one list the log shows how they interleave. The model tests add a QTableView and
 * check that rows, cursor and open editors stay in step with the dataset.
 */
#include "DbTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/MemData.h"

#include <QTableView>

#include <gtest/gtest.h>

using namespace platform::db;
using dbfixture::fd;

namespace {

QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Three customers in memory.
std::unique_ptr<TMemData> customers()
{
    auto ds = std::make_unique<TMemData>();
    ds->FieldDefs = {fd("CODIGO", ftInteger), fd("NOMBRE", ftString, 20), fd("SALDO", ftFloat)};
    ds->Open();
    const QList<std::tuple<int, QString, double>> rows = {
        {1, QStringLiteral("Acme"), 10.5}, {2, QStringLiteral("beta"), 0}, {3, QStringLiteral("Gamma S.A."), -3}};
    // Rows go in through Append, field writes and Post because a field write outside an edit state
    // throws DatabaseError.
    for (const auto &[code, name, saldo] : rows) {
        ds->Append();
        ds->FieldByName(u"CODIGO")->SetAsInteger(code);
        ds->FieldByName(u"NOMBRE")->SetAsString(name);
        ds->FieldByName(u"SALDO")->SetAsFloat(saldo);
        ds->Post();
    }
    // Appending leaves the cursor on the last row, and the tests count on starting at CODIGO 1.
    ds->First();
    return ds;
}

// Logs dataset events by name. The installed handlers hold a pointer to this object, so it must
// stay in place for as long as the dataset can fire events.
struct Recorder
{
    QStringList log;
    void hook(TDataSet &ds)
    {
        // The outer lambda takes the name and returns the handler to install. The handler keeps
        // only the char pointer, which is fine for string literals.
        auto rec = [this](const char *name) { return [this, name](TDataSet *) { log << QString::fromLatin1(name); }; };
        ds.BeforeOpen = rec("BeforeOpen");
        ds.AfterOpen = rec("AfterOpen");
        ds.BeforeClose = rec("BeforeClose");
        ds.AfterClose = rec("AfterClose");
        ds.BeforeInsert = rec("BeforeInsert");
        ds.AfterInsert = rec("AfterInsert");
        ds.BeforeEdit = rec("BeforeEdit");
        ds.AfterEdit = rec("AfterEdit");
        ds.BeforePost = rec("BeforePost");
        ds.AfterPost = rec("AfterPost");
        ds.BeforeCancel = rec("BeforeCancel");
        ds.AfterCancel = rec("AfterCancel");
        ds.BeforeDelete = rec("BeforeDelete");
        ds.AfterDelete = rec("AfterDelete");
        ds.BeforeScroll = rec("BeforeScroll");
        ds.AfterScroll = rec("AfterScroll");
        ds.OnNewRecord = rec("OnNewRecord");
    }
};

// Logs what a data-aware control would be told. Active() and Editing() are read during the
// notification, so the log also shows that the state had already changed by then.
class RecordingLink : public TDataLink
{
public:
    // Not owned. Pointing it at a Recorder's log puts events and notifications into one sequence.
    QStringList *log;
    explicit RecordingLink(QStringList *l) : log(l) {}

protected:
    void ActiveChanged() override { *log << QStringLiteral("link:active=%1").arg(Active()); }
    void DataSetChanged() override { *log << QStringLiteral("link:changed"); }
    void DataSetScrolled(int d) override { *log << QStringLiteral("link:scrolled %1").arg(d); }
    // A null field stands for the record as a whole and is logged as "-", which is what Edit
    // sends.
    void RecordChanged(TField *f) override
    {
        *log << QStringLiteral("link:record %1").arg(f ? f->FieldName() : QStringLiteral("-"));
    }
    void EditingChanged() override { *log << QStringLiteral("link:editing=%1").arg(Editing()); }
    void UpdateData() override { *log << QStringLiteral("link:update"); }
};

} // namespace

TEST(DataSet, EventsAndLinkNotificationsInOrder)
{
    TMemData ds;
    ds.FieldDefs = {fd("CODIGO", ftInteger), fd("NOMBRE", ftString, 10)};
    Recorder r;
    r.hook(ds);
    TDataSource src;
    src.SetDataSet(&ds);
    RecordingLink link(&r.log);
    // Attaching to a dataset that is still closed logs nothing, so the first entry expected below
    // is BeforeOpen.
    link.SetDataSource(&src);

    ds.Open();
    EXPECT_EQ(r.log, L({"BeforeOpen", "link:active=1", "AfterOpen"})); // empty: no scroll
    r.log.clear();

    ds.Append();
    ds.FieldByName(u"codigo")->SetAsInteger(7);
    ds.Post();
    // The link is told to update before BeforePost, so controls hand over their values before that
    // handler sees the record. The field was asked for as "codigo" but is reported under its own
    // name, CODIGO.
    EXPECT_EQ(r.log, L({"BeforeInsert", "BeforeScroll", "link:editing=1", "OnNewRecord", "link:changed",
                                  "AfterInsert", "AfterScroll", "link:record CODIGO", "link:update", "BeforePost",
                                  "link:editing=0", "link:changed", "AfterPost"}));
    r.log.clear();

    ds.Edit();
    ds.FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("x"));
    ds.Cancel();
    EXPECT_EQ(r.log, L({"BeforeEdit", "link:editing=1", "link:record -", "AfterEdit", "link:record NOMBRE",
                                  "BeforeCancel", "link:editing=0", "link:changed", "AfterCancel"}));
    // The posted row never had a NOMBRE, so Cancel must bring back null rather than keep "x".
    EXPECT_TRUE(ds.FieldByName(u"NOMBRE")->IsNull());
    r.log.clear();

    // A second row gives the navigation below somewhere to go.
    ds.Append();
    ds.FieldByName(u"codigo")->SetAsInteger(8);
    ds.Post();
    r.log.clear();
    ds.First();
    ds.Next();
    ds.Next(); // at the end: no scroll
    // Three moves over two rows: First is reported as a general change, the first Next as a scroll
    // of 1. The second Next cannot leave row 2, yet both scroll events still fire and the link
    // gets a distance of 0.
    EXPECT_EQ(r.log, L({"BeforeScroll", "link:changed", "AfterScroll", "BeforeScroll", "link:scrolled 1",
                                  "AfterScroll", "BeforeScroll", "link:scrolled 0", "AfterScroll"}));
    EXPECT_TRUE(ds.Eof());
    r.log.clear();

    // Deleting the last row forces the cursor onto the other one, so the scroll events wrap the
    // delete, with AfterDelete coming before AfterScroll.
    ds.Delete();
    EXPECT_EQ(r.log, L({"BeforeDelete", "BeforeScroll", "link:changed", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(ds.RecordCount(), 1);
    r.log.clear();

    ds.Close();
    EXPECT_EQ(r.log, L({"BeforeClose", "link:active=0", "AfterClose"}));
}

// Leaving a row with a pending edit posts it, and the post finishes before BeforeScroll fires. No
// link is attached, so the log holds dataset events alone.
TEST(DataSet, ScrollWhileEditingPostsFirst)
{
    auto ds = customers();
    Recorder r;
    r.hook(*ds);
    ds->Edit();
    ds->FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("Acme SRL"));
    ds->Next();
    EXPECT_EQ(r.log, L({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    ds->First();
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Acme SRL"));
}

TEST(DataSet, NavigationAndBookmarks)
{
    auto ds = customers();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    // MoveBy returns the distance really covered: from row 1 of 3, a request for 5 moves 2 and
    // ends at Eof.
    EXPECT_EQ(ds->MoveBy(5), 2);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 3);
    const TBookmark bm = ds->GetBookmark();
    ds->First();
    EXPECT_EQ(ds->MoveBy(-1), 0);
    EXPECT_TRUE(ds->Bof());
    ds->GotoBookmark(bm);
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 3);
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 2);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(0));
    // The bookmark was taken on row 3, which is now the second row. It still holds, so a bookmark
    // follows its record and not a position.
    EXPECT_TRUE(ds->BookmarkValid(bm));
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 3); // the next row after a delete
}

TEST(DataSet, FieldsByNameWithoutRegardToCase)
{
    auto ds = customers();
    EXPECT_EQ(ds->FindField(u"nombre"), ds->FieldByName(u"NOMBRE"));
    // FindField reports an unknown name with null, while FieldByName throws.
    EXPECT_EQ(ds->FindField(u"NOPE"), nullptr);
    EXPECT_THROW(ds->FieldByName(u"NOPE"), DatabaseError);
    EXPECT_EQ(ds->FieldByName(u"SALDO")->AsString(), QStringLiteral("10.5"));
    EXPECT_THROW(ds->FieldByName(u"SALDO")->SetAsFloat(1), DatabaseError); // not in edit state
}

// Lookup by name finds what the case-insensitive name comparison finds, and
// follows the fields as they are made again, added and removed.
TEST(DataSet, FieldLookupFollowsTheNameComparisonAndTheFields)
{
    struct Case
    {
        const char *field;
        const char *asked;
    } cases[] = {
        {"Año", "AÑO"},         {"Índice", "íNDICE"},          {"CODIGO", "codigo"},
        {"KILOS", "\u212Ailos"}, {"CALLE", "calle "},           {"STRASSE", "straße"},
        {"İL", "il"},           {"\U00010400X", "\U00010428x"}, {"A_B", "a-b"},
    };
    // The expected result comes from QString::compare and not from a fixed answer, so lookup has
    // to agree with Qt's own case folding. The Kelvin sign, for instance, folds to "k" and matches
    // KILOS, while the trailing space in "calle " makes it another name.
    for (const Case &c : cases) {
        const QString field = QString::fromUtf8(c.field), asked = QString::fromUtf8(c.asked);
        SCOPED_TRACE(c.field);
        TMemData ds;
        TFieldDef def = fd("", ftString, 10);
        def.Name = field;
        // OTRO comes first so that a lookup which merely returns the first field fails.
        ds.FieldDefs = {fd("OTRO", ftInteger), def};
        ds.Open();
        const bool same = field.compare(asked, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(ds.FindField(asked), same ? ds.Fields().at(1) : nullptr);
        EXPECT_EQ(ds.FindField(field), ds.Fields().at(1));
    }

    TMemData ds;
    ds.FieldDefs = {fd("NOMBRE", ftString, 10), fd("nombre", ftInteger)};
    ds.Open();
    EXPECT_EQ(ds.FindField(u"Nombre"), ds.Fields().at(0)); // the first of equal names
    ds.Close();
    // Reopening with other definitions makes new fields. A lookup still holding the old names
    // would return a field that is gone.
    ds.FieldDefs = {fd("SALDO", ftFloat)};
    ds.Open();
    EXPECT_EQ(ds.FindField(u"NOMBRE"), nullptr);
    ASSERT_NE(ds.FindField(u"saldo"), nullptr);
    ds.Close();
    // Fields can be added and found while the dataset is closed, so the lookup must follow
    // AddField and RemoveField without waiting for an Open.
    TField *added = ds.AddField(QStringLiteral("Nuevo"), ftInteger);
    EXPECT_EQ(ds.FindField(u"NUEVO"), added);
    EXPECT_EQ(ds.FindField(u"SALDO"), nullptr); // persistent fields replace the default ones
    ds.RemoveField(added);
    EXPECT_EQ(ds.FindField(u"NUEVO"), nullptr);
}

TEST(DataSet, SmallintValuesOutOfRangeAreRefusedNotWrapped)
{
    TMemData ds;
    ds.FieldDefs = {fd("CANT", ftSmallint)};
    ds.Open();
    ds.Append();
    TField *f = ds.FieldByName(u"CANT");
    for (int ok : {-32768, 32767}) {
        f->SetAsInteger(ok);
        EXPECT_EQ(f->AsInteger(), ok);
    }
    // Cut to 16 bits, 32768 would become -32768 and 40000 would become -25536. -32769 would become
    // 32767, the very value the field already holds, so for that one only the exception check can
    // tell.
    for (int bad : {32768, 40000, -32769}) {
        EXPECT_THROW(f->SetAsInteger(bad), DatabaseError) << bad;
        // A refused write leaves the last good value, 32767 from the loop above.
        EXPECT_EQ(f->AsInteger(), 32767) << bad;
    }
    // The text path must apply the same range check as the integer path.
    EXPECT_THROW(f->SetAsString(QStringLiteral("70000")), DatabaseError);
}

TEST(DataSet, LocateAndLookupOptions)
{
    auto ds = customers();
    struct Case
    {
        const char *name;
        const char *fields;
        QList<DbValue> values;
        TLocateOptions options;
        // When 0, Locate must return false and leave the cursor where it was.
        int found; // CODIGO, 0: not found
    };
    const QList<Case> cases = {
        {"exact", "NOMBRE", {DbValue(QStringLiteral("beta"))}, 0, 2},
        {"case differs", "NOMBRE", {DbValue(QStringLiteral("BETA"))}, 0, 0},
        {"case-insensitive", "NOMBRE", {DbValue(QStringLiteral("BETA"))}, loCaseInsensitive, 2},
        {"partial", "NOMBRE", {DbValue(QStringLiteral("Gam"))}, loPartialKey, 3},
        {"two fields", "CODIGO;NOMBRE", {DbValue(1), DbValue(QStringLiteral("Acme"))}, 0, 1},
        {"null key", "NOMBRE", {DbValue::null()}, 0, 0},
    };
    for (const Case &c : cases) {
        // Each case starts on row 2, so a failed search that moves the cursor shows up as a CODIGO
        // other than 2.
        ds->SetRecNo(2);
        const bool found = ds->Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != 0) << c.name;
        EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), c.found ? c.found : 2) << c.name;
    }
    EXPECT_EQ(ds->Lookup(QStringLiteral("CODIGO"), DbValue(3), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("Gamma S.A."));
    EXPECT_TRUE(ds->Lookup(QStringLiteral("CODIGO"), DbValue(9), QStringLiteral("NOMBRE")).isEmpty());
}

TEST(DataSet, FilterTextAndFilterRecord)
{
    auto ds = customers();
    struct Case
    {
        const char *filter;
        int count;
    };
    // Counts follow from the balances 10.5, 0 and -3. "SALDO >= 0" keeps Acme and beta, and the
    // second condition then drops beta, leaving 1. In the last case the asterisk acts as a
    // wildcard even with "=", so 'Ac*' finds Acme.
    const QList<Case> cases = {
        {"SALDO > 0", 1},
        {"SALDO >= 0 AND NOMBRE <> 'beta'", 1},
        {"CODIGO = 1 OR CODIGO = 3", 2},
        {"NOMBRE LIKE 'g*'", 1},
        {"NOMBRE = 'BETA'", 1}, // texts compare without regard to case here
        {"NOT (CODIGO = 2)", 2},
        {"NOMBRE IS NULL", 0},
        {"NOMBRE = 'Ac*'", 1},
    };
    ds->FilterOptions = foCaseInsensitive;
    // Filtering is on before any text is set, so each SetFilter in the loop must take effect at
    // once.
    ds->SetFilteredValue(true);
    for (const Case &c : cases) {
        ds->SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(ds->RecordCount(), c.count) << c.filter;
    }
    // The same text matched one row above; without the case option 'BETA' no longer equals "beta".
    ds->FilterOptions = 0;
    ds->SetFilter(QStringLiteral("NOMBRE = 'BETA'"));
    EXPECT_EQ(ds->RecordCount(), 0);
    ds->SetFilteredValue(false);
    EXPECT_EQ(ds->RecordCount(), 3);
    // Both calls share one block, so the test does not fix which of them reports the unknown
    // field.
    EXPECT_THROW(
        {
            ds->SetFilter(QStringLiteral("NOPE = 1"));
            ds->SetFilteredValue(true);
        },
        DatabaseError);
    // The bad filter is switched off and cleared first, so that OnFilterRecord alone decides
    // below.
    ds->SetFilteredValue(false);
    ds->SetFilter(QString());
    // The handler reads the row being tested through the dataset's own fields, as if the cursor
    // stood on it.
    ds->OnFilterRecord = [](TDataSet *d, bool &accept) { accept = d->FieldByName(u"CODIGO")->AsInteger() != 2; };
    ds->SetFilteredValue(true);
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST(DataSet, RequiredFieldKeepsTheEdit)
{
    TMemData ds;
    TField *f = ds.AddField(QStringLiteral("NOMBRE"), ftString, 10);
    f->Required = true;
    f->DisplayLabel = QStringLiteral("Nombre");
    ds.Open();
    ds.Append();
    // Caught by hand, since the message matters too: it names the field by its DisplayLabel,
    // "Nombre", and not by its field name.
    try {
        ds.Post();
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Nombre' must have a value"));
    }
    // A refused post leaves the insert open, so the user can fill in the value and post again.
    EXPECT_EQ(ds.State(), dsInsert);
    f->SetAsString(QStringLiteral("x"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSet, DisableControlsHoldsNotificationsBack)
{
    auto ds = customers();
    QStringList log;
    TDataSource src;
    src.SetDataSet(ds.get());
    RecordingLink link(&log);
    link.SetDataSource(&src);
    // Drops anything logged while the link was being attached to the open dataset.
    log.clear();
    ds->DisableControls();
    ds->Next();
    ds->Edit();
    ds->FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("z"));
    ds->Post();
    EXPECT_TRUE(log.isEmpty());
    // The scroll, edit, field change and post made in between collapse into a single general
    // change.
    ds->EnableControls();
    EXPECT_EQ(log, L({"link:changed"}));
}

TEST(DataSet, CalculatedAndLookupFields)
{
    // Declared before orders, so it is destroyed after it; the lookup field keeps a plain pointer
    // to this dataset.
    auto names = customers();
    TMemData orders;
    orders.AddField(QStringLiteral("CLIENTE"), ftInteger);
    orders.AddField(QStringLiteral("IMPORTE"), ftFloat);
    TField *doble = orders.AddField(QStringLiteral("DOBLE"), ftFloat, 0, fkCalculated);
    TField *nombre = orders.AddField(QStringLiteral("NOMBRE"), ftString, 20, fkLookup);
    nombre->LookupDataSet = names.get();
    nombre->KeyFields = QStringLiteral("CLIENTE");
    nombre->LookupKeyFields = QStringLiteral("CODIGO");
    nombre->LookupResultField = QStringLiteral("NOMBRE");
    orders.OnCalcFields = [](TDataSet *d) {
        d->FieldByName(u"DOBLE")->SetAsFloat(d->FieldByName(u"IMPORTE")->AsFloat() * 2);
    };
    orders.Open();
    orders.Append();
    orders.FieldByName(u"CLIENTE")->SetAsInteger(3);
    orders.FieldByName(u"IMPORTE")->SetAsFloat(4);
    // 4 * 2 gives 8 before any post, so OnCalcFields has run as soon as IMPORTE changed.
    EXPECT_EQ(doble->AsFloat(), 8.0); // recalculated while editing
    orders.Post();
    orders.Append();
    orders.FieldByName(u"CLIENTE")->SetAsInteger(2);
    orders.FieldByName(u"IMPORTE")->SetAsFloat(1);
    orders.Post();
    EXPECT_EQ(nombre->AsString(), QStringLiteral("beta"));
    // Row numbers count from 0 here. The cursor is on the second order, yet the first one's lookup
    // still resolves its own key, 3, to "Gamma S.A.".
    EXPECT_EQ(orders.FieldTextAt(0, nombre), QStringLiteral("Gamma S.A."));
    EXPECT_EQ(orders.FieldTextAt(0, doble), QStringLiteral("8"));
}

TEST(DataSetModel, GridFollowsInsertsEditsDeletesAndTheCursor)
{
    auto ds = customers();
    TDataSetModel model;
    model.SetDataSet(ds.get());
    QTableView view;
    model.AttachView(&view);
    view.show();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3); // RecId hidden
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOMBRE"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Gamma S.A."));

    // The cursor is followed both ways: Last moves the view's current row, then selecting a cell
    // in the view moves the dataset.
    ds->Last();
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 2);

    ds->Append();
    // The row being inserted is shown before it is posted, with its unsaved values, so the later
    // Post must not add another.
    EXPECT_EQ(model.rowCount(), 4);
    ds->FieldByName(u"CODIGO")->SetAsInteger(4);
    ds->FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("Delta"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Delta"));
    ds->Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 3);

    // Writes to row 0 while the cursor is on row 3, so the edit has to land in the addressed row
    // and not the current one.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Acme SA")));
    ds->Post();
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Acme SA"));
    EXPECT_EQ(model.data(model.index(0, 0), TDataSetModel::ValueRole).toInt(), 1);

    ds->First();
    ds->Delete();
    // The next row moves up into the deleted row's place, and the view's current index stays on
    // row 0.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("beta"));
    EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST(DataSetModel, MovingTheCursorKeepsTheViewsColumnAndEditor)
{
    auto ds = customers();
    TDataSetModel model;
    model.SetDataSet(ds.get());
    QTableView view;
    model.AttachView(&view);
    view.show();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    view.setCurrentIndex(model.index(0, 2));
    view.setCurrentIndex(model.index(2, 2));
    ds->First();
    // The dataset knows only rows, so the model must keep the view's column, 2, when First changes
    // the row.
    EXPECT_EQ(view.currentIndex(), model.index(0, 2));
    view.edit(view.currentIndex());
    // Without an open editor the check after the post would prove nothing, so the test stops here
    // if there is none.
    ASSERT_NE(view.indexWidget(view.currentIndex()), nullptr);
    ds->Edit();
    ds->FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("Acme SRL"));
    ds->Post();
    // A model reset makes the view discard its editors, so changed values must reach the view
    // without one. Append, below, does reset the model, once.
    EXPECT_EQ(resets, 0);
    EXPECT_NE(view.indexWidget(view.currentIndex()), nullptr);
    ds->Append();
    EXPECT_EQ(resets, 1);
}

// The lookup column stores nothing itself: setData searches the lookup dataset for the text and
// writes the matching CODIGO into CLIENTE.
TEST(DataSetModel, ALookupCellIsEditedThroughItsKey)
{
    auto zonas = customers();
    auto ds = std::make_unique<TMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("CLIENTE"), ftInteger);
    TField *nombre = ds->AddField(QStringLiteral("NOMBRE_CLIENTE"), ftString, 20, fkLookup);
    nombre->LookupDataSet = zonas.get();
    nombre->KeyFields = QStringLiteral("CLIENTE");
    nombre->LookupKeyFields = QStringLiteral("CODIGO");
    nombre->LookupResultField = QStringLiteral("NOMBRE");
    ds->Open();
    ds->Append();
    ds->FieldByName(u"ID")->SetAsInteger(1);
    ds->FieldByName(u"CLIENTE")->SetAsInteger(1);
    ds->Post();
    TDataSetModel model;
    model.SetDataSet(ds.get());
    const QModelIndex cell = model.index(0, 2);
    EXPECT_TRUE(model.flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(cell, QStringLiteral("Gamma S.A.")));
    EXPECT_EQ(ds->FieldByName(u"CLIENTE")->AsInteger(), 3);
    // A name with no match is refused and the key keeps its value, 3; clearing the text, below,
    // sets the key to null.
    EXPECT_FALSE(model.setData(cell, QStringLiteral("Nadie")));
    EXPECT_EQ(ds->FieldByName(u"CLIENTE")->AsInteger(), 3);
    EXPECT_TRUE(model.setData(cell, QString()));
    EXPECT_TRUE(ds->FieldByName(u"CLIENTE")->IsNull());
    // Editing the cell would write CLIENTE, so making the key read-only makes the lookup cell
    // read-only as well.
    ds->FieldByName(u"CLIENTE")->ReadOnly = true;
    EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);
}

TEST(DataSet, FieldLinkFollowsItsFieldAndWritesTheControlsValue)
{
    auto ds = customers();
    TDataSource src;
    src.SetDataSet(ds.get());
    TFieldDataLink link;
    QString shown;   // what the control shows
    QString typed;   // what the user typed
    QStringList log;
    // Field() is null once the dataset is closed, so the callback has to check it before reading
    // the text.
    link.OnDataChange = [&] { shown = link.Field() ? link.Field()->Text() : QString(); };
    link.OnEditingChange = [&] { log << QStringLiteral("editing=%1").arg(link.Editing()); };
    link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
    link.SetFieldName(QStringLiteral("nombre"));
    link.SetDataSource(&src);
    EXPECT_EQ(shown, QStringLiteral("Acme"));
    ds->Next();
    EXPECT_EQ(shown, QStringLiteral("beta"));

    EXPECT_TRUE(link.Edit());
    typed = QStringLiteral("Beta SA");
    // Marks the control's text as newer than the field. Post then runs OnUpdateData to fetch it,
    // and the mark is cleared, as Modified() shows below.
    link.Modify();
    ds->Post(); // the control's value goes in before the post
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Beta SA"));
    EXPECT_EQ(log, L({"editing=1", "editing=0"}));
    EXPECT_FALSE(link.Modified());

    // With AutoEdit off the link may not start an edit itself, so Edit() returns false while the
    // dataset is only browsing.
    src.AutoEdit = false;
    EXPECT_FALSE(link.Edit());
    ds->Close();
    EXPECT_EQ(link.Field(), nullptr);
}
