/*
 * Runs the client dataset over in-memory recordsets: field definitions turned into columns and
 * back, inserts, edits, permissions, and nested details that follow their master. A dataset gets
 * its rows from CreateDataSet on its FieldDefs, from SetRecordsetMV followed by Open, or from
 * LoadDataPacket, and its fields can be looked up once that is done. The nested tests share the
 * packet made by reply() and tie remitos to the master's remito field. From then on, moving,
 * posting or cancelling in one dataset also affects the other.
 */
#include "DataTestSupport.h"
#include "data/UControlesCliente.h"
#include "data/uFieldsMV.h"

#include "foundation/Exceptions.h"
#include "platform/xml/DataPacket.h"

#include <gtest/gtest.h>

using namespace platform::db;
using dbfixture::fd;
using datatest::column;
namespace xml = platform::xml;

namespace {

// Packet values travel as text whatever the field type, so "101" also fills an Integer field.
// isNull is cleared so that the value counts as present.
xml::Value text(const char *t)
{
    xml::Value v;
    v.text = QString::fromLatin1(t);
    v.isNull = false;
    return v;
}

// An accepted reply: two files, each with its dispatch notes.
xml::DataPacket reply()
{
    xml::DataPacket p;
    p.name = QStringLiteral("cdsCOT");
    xml::FieldDef remito{QStringLiteral("remito"), xml::FieldType::Nested, 0,
                         {{QStringLiteral("numeroUnico"), xml::FieldType::String, 16, {}},
                          {QStringLiteral("procesado"), xml::FieldType::String, 2, {}}}};
    // The values of a row are positional and must follow this order, with the nested field last.
    p.fields = {{QStringLiteral("numeroComprobante"), xml::FieldType::Integer, 0, {}},
                {QStringLiteral("codigoIntegridad"), xml::FieldType::String, 20, {}},
                remito};
    auto note = [](const char *n, const char *s) {
        xml::Row r;
        r.values = {text(n), text(s)};
        return r;
    };
    auto file = [&](const char *number, const char *code, QList<xml::Row> notes) {
        xml::Row r;
        // A nested value carries rows and no text. It still needs isNull cleared to count as
        // present.
        xml::Value nested;
        nested.isNull = false;
        nested.rows = notes;
        r.values = {text(number), text(code), nested};
        return r;
    };
    // Tests depend on these counts: the first file has two notes and the second has one, so moving
    // between them visibly changes the detail.
    p.rows = {file("101", "AAA", {note("91 0001", "SI"), note("91 0002", "NO")}), file("102", "BBB", {note("94 0003", "SI")})};
    return p;
}

} // namespace

TEST(ClientDataSet, CreateDataSetMapsFieldTypes)
{
    TClientDatasetMV ds;
    ds.FieldDefs = {fd("NOMBRE", ftWideString, 30), fd("NOTA", ftMemo), fd("IMPORTE", ftFMTBcd, 2), fd("ALTA", ftDateTime)};
    ds.CreateDataSet();
    const QList<ColumnDef> &cols = ds.Recordset()->columns();
    EXPECT_EQ(cols[0].type, DbType::String); // an 8-bit text column
    EXPECT_EQ(cols[0].size, 30);
    // A memo has no length of its own and gets the largest signed 32-bit number, 2^31 - 1.
    EXPECT_EQ(cols[1].size, 2147483647);
    // The field class follows from the type in the definition, so exact decimals and dates get
    // their own classes.
    EXPECT_NE(dynamic_cast<TDecimalFieldMV *>(ds.FieldByName(u"IMPORTE")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeFieldMv *>(ds.FieldByName(u"ALTA")), nullptr);
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError); // already open

    // Interface and dispatch columns hold COM objects, which do not exist here.
    for (TFieldType t : {ftFixedWideChar, ftWideMemo, ftInterface, ftIDispatch}) {
        // A new dataset for each type, so that one failure cannot affect the next turn.
        TClientDatasetMV bad;
        bad.FieldDefs = {fd("X", t)};
        try {
            bad.CreateDataSet();
            FAIL();
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("No matching ADO data type for ") + fieldTypeName(t));
        }
        // A failed creation must leave the dataset closed and not half open.
        EXPECT_FALSE(bad.Active());
    }
}

TEST(ClientDataSet, FieldDefinitionsFromAHandedRecordset)
{
    // Two columns share a name and two have none, to show how the dataset makes field names
    // unique.
    QList<ColumnDef> cols;
    for (const auto &[name, type] : {std::pair<const char *, DbType>{"CODE", DbType::String}, {"CODE", DbType::Int32},
                                     {"", DbType::Currency}, {"", DbType::Decimal}}) {
        ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.size = type == DbType::String ? 5 : 0;
        c.scale = 2;
        c.precision = 10;
        cols << c;
    }
    RecordsetPtr rs = Recordset::create(cols);
    TCustomClientDatasetMV ds;
    ds.SetRecordsetMV(rs);
    ds.Open();
    QStringList names;
    for (TField *f : ds.Fields())
        names << f->FieldName() + u':' + fieldTypeName(f->DataType());
    // The repeated CODE gets the suffix _1. Unnamed columns are numbered among themselves, so the
    // third and fourth become COLUMN1 and COLUMN2.
    EXPECT_EQ(names, (QStringList{QStringLiteral("CODE:ftString"), QStringLiteral("CODE_1:ftInteger"),
                                  QStringLiteral("COLUMN1:ftBCD"), QStringLiteral("COLUMN2:ftFMTBcd")}));
    EXPECT_NE(dynamic_cast<TDecimalFieldMV *>(ds.Fields()[3]), nullptr);
    ds.Append();
    ds.FieldByName(u"CODE_1")->SetAsInteger(4);
    ds.FieldByName(u"CODE")->SetAsString(QStringLiteral("ABCDEFG"));
    ds.Post();
    // Read from rs and not from the dataset: the dataset works on the recordset it was handed, so
    // the posted row is there at once.
    EXPECT_EQ(rs->value(1).toInt32(), 4);
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("ABCDE")); // cut to the column's size
    // A null or unassigned key finds no row: Lookup gives an empty value and Locate gives false.
    EXPECT_TRUE(ds.Lookup(QStringLiteral("CODE_1"), DbValue::null(), QStringLiteral("CODE")).isEmpty());
    EXPECT_FALSE(ds.Locate(QStringLiteral("CODE_1"), DbValue(), 0));
}

TEST(ClientDataSet, ColumnRulesOfAHandedRecordset)
{
    // Within this test the lambda hides the datatest::column helper brought in at the top.
    auto column = [](const char *name, DbType type, int scale = 0, bool autoIncrement = false) {
        ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.precision = 19;
        c.scale = scale;
        c.autoIncrement = autoIncrement;
        return c;
    };
    RecordsetPtr rs = Recordset::create({column("ID", DbType::Int32, 0, true), column("N", DbType::Int32),
                                         column("IMPORTE", DbType::Currency, -1), column("PRECIO", DbType::Currency, 2)});
    TCustomClientDatasetMV ds;
    ds.SetRecordsetMV(rs);
    ds.Open();
    // The type comes from the column's autoIncrement flag. N has the same Int32 type without the
    // flag and stays ftInteger.
    EXPECT_EQ(ds.FieldByName(u"ID")->DataType(), ftAutoInc);
    EXPECT_EQ(ds.FieldByName(u"N")->DataType(), ftInteger);
    // A scale the provider reports as negative counts as four decimals.
    EXPECT_EQ(ds.FieldDefs[2].Size, 4);
    EXPECT_EQ(ds.FieldByName(u"IMPORTE")->Size(), 4);
    EXPECT_EQ(ds.FieldDefs[3].Size, 2);
}

TEST(ClientDataSet, AWordFieldTakesOnlyUnsignedSixteenBitValues)
{
    TClientDatasetMV ds;
    ds.FieldDefs = {fd("CANTIDAD", ftWord)};
    ds.CreateDataSet();
    ds.Append();
    TField *f = ds.FieldByName(u"CANTIDAD");
    // The two ends of the unsigned 16-bit range.
    for (int good : {0, 65535}) {
        f->SetAsInteger(good);
        EXPECT_EQ(f->AsInteger(), good);
    }
    for (qint64 bad : {70000, -5}) {
        EXPECT_ANY_THROW(f->SetValue(DbValue(bad))) << bad;
        // A refused value must leave the field as it was, here at 65535, the last good value.
        EXPECT_EQ(f->AsInteger(), 65535) << bad;
    }
    ds.Cancel();
}

TEST(ClientDataSet, TemporaryIdsAndPendingChanges)
{
    TClientDatasetMV ds;
    ds.FieldDefs = {fd("ID", ftInteger), fd("NOMBRE", ftString, 10)};
    // The temporary ids are set up before the dataset is created. The field name is given with
    // spaces and in lower case and still finds ID.
    ds._WithID = true;
    ds.Set_IDFieldName(QStringLiteral(" id "));
    ds.CreateDataSet();
    EXPECT_FALSE(ds.NeedApply());
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        // The id is already there right after Append, before any other field is set. It counts
        // down from -1 with each row.
        ids << ds.FieldByName(u"ID")->AsString();
        ds.FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("n%1").arg(i));
        ds.Post();
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3")}));
    EXPECT_TRUE(ds.NeedApply());

    ds.First();
    ds.Edit();
    EXPECT_EQ(ds.StateMv(), dsInsert); // a row not yet accepted
    ds.FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("x"));
    // ID is not listed although it was also filled in: the list covers what this edit changed.
    EXPECT_EQ(ds.ModifiedFields(), QList<TField *>{ds.FieldByName(u"NOMBRE")});
    ds.Post();
    // Bookmark of values: the only non-null eligible field is ID.
    ds.Edit();
    ds.FieldByName(u"NOMBRE")->Clear();
    ds.Post();
    ds.SaveBookmarkMV();
    // Moves off the saved row, so that the next check proves that the position was really
    // restored.
    ds.Last();
    EXPECT_TRUE(ds.GotoBookmarkMV());
    EXPECT_EQ(ds.FieldByName(u"ID")->AsInteger(), -1);

    ds.CancelBatchMV(arAll);
    EXPECT_TRUE(ds.IsEmpty()); // every row was still pending
}

TEST(ClientDataSet, EventMaskAndPermissions)
{
    TClientDatasetMV ds;
    ds.FieldDefs = {fd("ID", ftInteger)};
    QList<int> rows = {1, 2};
    RecordsetPtr rs = Recordset::create({columnOf(fd("ID", ftInteger))});
    // Appended as fetched, these rows count as already stored, unlike the row added further down.
    // The delete permission treats the two differently.
    for (int v : rows)
        rs->store()->appendFetched({DbValue(v)});
    ds.SetRecordsetMV(rs);
    int opened = 0;
    ds.AfterOpen = [&](TDataSet *) { ++opened; };
    ds.Open();
    EXPECT_EQ(opened, 1);

    ds._CanDelete = false;
    EXPECT_THROW(ds.Delete(), EAbort); // abandoned silently
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Append();
    ds.FieldByName(u"ID")->SetAsInteger(3);
    ds.Post();
    ds.Delete(); // a row of our own can go
    EXPECT_EQ(ds.RecordCount(), 2);
    // _CanDelete is still false, yet with this event mask the stored row can be deleted, so the
    // permission is enforced through the before-delete event. The old mask is kept and must be put
    // back afterwards.
    const TDatasetEventSMv old = ds.DisableAllEvents(AllDatasetEventsMv & ~eventBit(EvBeforeDelete));
    ds.First();
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.DatasetEventSMV = old;
    ds._CanEdit = false;
    EXPECT_THROW(ds.Edit(), EAbort);
    ds._CanInsert = false;
    EXPECT_THROW(ds.Append(), EAbort);

    TCustomClientDatasetMV plain;
    plain.FieldDefs = {fd("ID", ftInteger)};
    int plainOpened = 0;
    plain.AfterOpen = [&](TDataSet *) { ++plainOpened; };
    plain.CreateDataSet();
    // TCustomClientDatasetMV does not call the AfterOpen handler when CreateDataSet opens it.
    EXPECT_EQ(plainOpened, 0);
}

TEST(ClientDataSet, NestedDetailsFromADataPacket)
{
    TClientDatasetMV cot;
    LoadDataPacket(&cot, reply());
    ASSERT_EQ(cot.RecordCount(), 2);
    // A nested field has no text of its own and shows this fixed word.
    EXPECT_EQ(cot.FieldByName(u"remito")->DisplayText(), QStringLiteral("Detalle"));
    TClientDatasetMV remitos;
    // The link to the master's field is set before opening, because the detail takes its rows from
    // there.
    remitos.SetDataSetField(static_cast<TDataSetField *>(cot.FieldByName(u"remito")));
    remitos.Open();
    EXPECT_TRUE(cot.IsMaster());
    EXPECT_TRUE(remitos.IsDetail());
    EXPECT_EQ(remitos.MasterDataSet(), &cot);
    EXPECT_EQ(column(remitos, "numeroUnico"), (QStringList{QStringLiteral("91 0001"), QStringLiteral("91 0002")}));
    // Moving the master is enough: the detail shows the notes of the second file without being
    // reopened.
    cot.Next();
    EXPECT_EQ(column(remitos, "numeroUnico"), (QStringList{QStringLiteral("94 0003")}));

    // An edit of a detail row puts its master row in edit (so both are posted).
    remitos.Edit();
    remitos.FieldByName(u"procesado")->SetAsString(QStringLiteral("NO"));
    remitos.Post();
    // Posting the detail row does not post the master, which stays in edit until its own Post.
    EXPECT_EQ(cot.State(), dsEdit);
    cot.Post();

    // A master being inserted has no detail rows yet.
    cot.Append();
    EXPECT_EQ(remitos.RecordCount(), 0);
    EXPECT_FALSE(remitos.Locate(QStringLiteral("numeroUnico"), DbValue(QStringLiteral("94 0003")), 0));
    cot.FieldByName(u"numeroComprobante")->SetAsInteger(103);
    remitos.Append(); // posts the master first
    // Once posted, the master is put back in edit, because the new detail row is a change to it.
    EXPECT_EQ(cot.State(), dsEdit);
    remitos.FieldByName(u"numeroUnico")->SetAsString(QStringLiteral("91 0009"));
    // Posts the open detail row together with its master, so neither needs a Post of its own.
    cot.PostAll();
    EXPECT_EQ(cot.RecordCount(), 3);
    EXPECT_EQ(column(remitos, "numeroUnico"), (QStringList{QStringLiteral("91 0009")}));

    // Cancelling everything takes back the changes of masters and details.
    cot.CancelAll(arAll);
    EXPECT_EQ(cot.RecordCount(), 2);
    cot.Last();
    // The second file's note had been changed to NO and posted. It reads SI again, so cancelling
    // reaches posted detail changes as well.
    EXPECT_EQ(column(remitos, "procesado"), (QStringList{QStringLiteral("SI")}));
}

TEST(ClientDataSet, DataPacketWithATooLongTextIsRefused)
{
    xml::DataPacket p = reply();
    // The rows themselves fit. The entry in this list of texts over their size is what makes the
    // load fail.
    p.oversized << QStringLiteral("cdsCOT 1 / codigoIntegridad: 21 caracteres, tamaño 20");
    TClientDatasetMV cot;
    EXPECT_THROW(LoadDataPacket(&cot, p), EDatabaseError);
    // The refusal leaves the dataset closed, with no rows loaded.
    EXPECT_FALSE(cot.Active());
}

TEST(ClientDataSet, DetailsSurviveTheirMasterReopening)
{
    TClientDatasetMV cot;
    LoadDataPacket(&cot, reply());
    TClientDatasetMV remitos;
    remitos.SetDataSetField(static_cast<TDataSetField *>(cot.FieldByName(u"remito")));
    remitos.Open();

    LoadDataPacket(&cot, reply()); // same layout: the details are attached again
    EXPECT_TRUE(remitos.IsDetail());
    // The link survives the reload, and the detail is opened again here before its rows are read.
    remitos.Open();
    EXPECT_EQ(column(remitos, "numeroUnico"), (QStringList{QStringLiteral("91 0001"), QStringLiteral("91 0002")}));

    xml::DataPacket other;
    other.fields = {{QStringLiteral("tipoError"), xml::FieldType::String, 10, {}}};
    LoadDataPacket(&cot, other); // the nested field is gone with the old layout
    EXPECT_FALSE(remitos.IsDetail());
    EXPECT_FALSE(remitos.Active());
    // The field is back with this layout, but a link once dropped is not made again by itself.
    LoadDataPacket(&cot, reply());
    EXPECT_FALSE(remitos.IsDetail());
}

TEST(ClientDataSet, VariantColumnKeepsEachValuesOwnKind)
{
    TClientDatasetMV ds;
    ds.FieldDefs = {fd("N", ftInteger), fd("VALOR", ftVariant)};
    ds.CreateDataSet();
    EXPECT_EQ(ds.Recordset()->columns()[1].type, DbType::Variant);
    // 12 is the ADO type code for a variant column.
    EXPECT_EQ(adoTypeCode(DbType::Variant), 12);
    EXPECT_EQ(ds.FieldByName(u"VALOR")->DataType(), ftVariant);
    const QList<DbValue> values = {DbValue(qint64(42)), DbValue(QStringLiteral("cuarenta y dos")),
                                   DbValue::fromMSecs(QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toMSecsSinceEpoch()),
                                   DbValue::null()};
    int n = 0;
    for (const DbValue &v : values) {
        ds.Append();
        ds.FieldByName(u"N")->SetAsInteger(++n);
        ds.FieldByName(u"VALOR")->SetValue(v);
        ds.Post();
    }
    ds.First();
    for (const DbValue &v : values) {
        const DbValue got = ds.FieldByName(u"VALOR")->Value();
        // The kind is compared as well as the text, since the number 42 and the text "42" would
        // print alike.
        EXPECT_EQ(got.kind(), v.kind()) << ds.FieldByName(u"N")->AsInteger();
        EXPECT_EQ(got.toString(), v.toString()) << ds.FieldByName(u"N")->AsInteger();
        ds.Next();
    }
}
