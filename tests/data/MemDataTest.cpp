/*
 * Exercises the in-memory dataset TCustomMemDataMv: old values during an edit, sorted placement
 * after a post, filters, bulk deletion, cloning, closing and cached lookups. The tests start from
 * acciones(), which builds a new open table of four rows, so changes in one test do not reach
 * another. Fields are added before Open, and values are written after Append or Edit; Post then
 * stores the record, and that is the moment when sorting moves it.
 */
#include "DataTestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace platform::db;
using datatest::column;

namespace {

// Shortcuts by description: a sorted memory table as the shortcut module keeps it.
std::unique_ptr<TCustomMemDataMv> acciones()
{
    auto ds = std::make_unique<TCustomMemDataMv>();
    ds->AddField(QStringLiteral("CODIGO"), ftInteger);
    // Eight characters hold "Imprimir" exactly, and the test on cutting texts relies on this
    // limit.
    ds->AddField(QStringLiteral("DESCRIPCION"), ftString, 8);
    ds->Open();
    // The texts are not in alphabetical order, so sorting by description visibly changes the
    // sequence.
    const QList<std::pair<int, const char *>> rows = {{1, "Grabar"}, {2, "Borrar"}, {3, "Imprimir"}, {4, "Agregar"}};
    for (const auto &[code, text] : rows) {
        ds->Append();
        ds->FieldByName(u"CODIGO")->SetAsInteger(code);
        ds->FieldByName(u"DESCRIPCION")->SetAsString(QString::fromLatin1(text));
        ds->Post();
    }
    // Appending leaves the cursor on the last row. Tests that edit at once count on being on code
    // 1, "Grabar".
    ds->First();
    return ds;
}

} // namespace

TEST(MemData, OldValueWhileEditing)
{
    TCustomMemDataMv empty;
    empty.AddField(QStringLiteral("A"), ftInteger);
    empty.Open();
    // With no rows there is no record to read from, and the field must still answer with an empty
    // value.
    EXPECT_TRUE(empty.FieldByName(u"A")->OldValue().isEmptyOrNull());

    auto ds = acciones();
    ds->Edit();
    ds->FieldByName(u"DESCRIPCION")->SetAsString(QStringLiteral("Guardar"));
    EXPECT_EQ(ds->FieldByName(u"DESCRIPCION")->OldValue().toString(), QStringLiteral("Grabar"));
    EXPECT_EQ(ds->FieldByName(u"DESCRIPCION")->AsString(), QStringLiteral("Guardar"));
}

TEST(MemData, PostedRecordMovesToItsSortedPlaceWithTheCursor)
{
    auto ds = acciones();
    ds->SetSortedField(QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(column(*ds, "DESCRIPCION"), (QStringList{QStringLiteral("Agregar"), QStringLiteral("Borrar"),
                                                       QStringLiteral("Grabar"), QStringLiteral("Imprimir")}));
    ds->First(); // Agregar
    ds->Edit();
    ds->FieldByName(u"DESCRIPCION")->SetAsString(QStringLiteral("Zoom"));
    ds->Post();
    // Code 4 shows that the cursor stayed with the edited record. "Zoom" sorts last, and RecNo
    // counts from 1, so the last of four rows is 4.
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 4);
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Append();
    ds->FieldByName(u"CODIGO")->SetAsInteger(5);
    ds->FieldByName(u"DESCRIPCION")->SetAsString(QStringLiteral("Cerrar"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 5);
    EXPECT_EQ(ds->RecNo(), 2); // Borrar, Cerrar, Grabar...
}

TEST(MemData, FilteredSetAgainAppliesTheFilterAgain)
{
    auto ds = acciones();
    int limit = 2;
    // limit is captured by reference, so the dataset has no way to notice when it changes.
    ds->OnFilterRecord = [&](TDataSet *d, bool &accept) { accept = d->FieldByName(u"CODIGO")->AsInteger() <= limit; };
    ds->SetFilteredValue(true);
    EXPECT_EQ(ds->RecordCount(), 2);
    limit = 3;
    // The property is already true; a setter that ignored an equal value would leave the count at
    // 2.
    ds->SetFilteredValue(true);
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(MemData, DeleteAllDeletesOnlyWhatTheFilterShows)
{
    auto ds = acciones();
    ds->SetFilter(QStringLiteral("CODIGO > 2"));
    ds->SetFilteredValue(true);
    ds->DeleteAll(true);
    // Codes 3 and 4 were visible and are gone. Without the filter, the hidden rows 1 and 2 must
    // reappear.
    ds->SetFilteredValue(false);
    EXPECT_EQ(column(*ds, "CODIGO"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(MemData, CloneCopiesFieldsAndRecordsAndBelongsToTheOriginal)
{
    auto ds = acciones();
    ds->FieldByName(u"DESCRIPCION")->DisplayLabel = QStringLiteral("Acción");
    // QPointer becomes null when its object is destroyed, which lets the last check observe the
    // deletion.
    QPointer<TCustomMemDataMvBase> copy = ds->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), ds.get());
    EXPECT_TRUE(copy->Active());
    EXPECT_EQ(column(*copy, "DESCRIPCION"), column(*ds, "DESCRIPCION"));
    EXPECT_EQ(copy->FieldByName(u"DESCRIPCION")->DisplayLabel, QStringLiteral("Acción"));
    // acciones() does not add RecId, yet the copy has it, and it must stay hidden.
    EXPECT_FALSE(copy->FieldByName(u"RecId")->Visible);
    copy->First();
    copy->Delete(); // the copy has rows of its own
    EXPECT_EQ(ds->RecordCount(), 4);
    // The original is the copy's parent, so destroying it deletes the copy too; a caller must not
    // delete the copy afterwards.
    ds.reset();
    EXPECT_TRUE(copy.isNull());
}

TEST(MemData, CloseEmptiesAndTextsAreCutToTheFieldSize)
{
    auto ds = acciones();
    ds->Append();
    ds->FieldByName(u"DESCRIPCION")->SetAsString(QStringLiteral("Exportar a planilla"));
    // The text is cut to 8 characters on assignment, already before Post.
    EXPECT_EQ(ds->FieldByName(u"DESCRIPCION")->AsString(), QStringLiteral("Exportar"));
    ds->FieldByName(u"CODIGO")->SetAsInteger(7); // other values are kept as given
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 7);
    ds->Post();
    ds->Close();
    // Close drops the rows but keeps the field definitions, so Open works without adding them
    // again.
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(MemData, LookupIsCachedUntilTheDatasetPosts)
{
    auto ds = acciones();
    // This first lookup fills the cache that the repeated one below is answered from.
    EXPECT_EQ(ds->Lookup(QStringLiteral("CODIGO"), DbValue(3), QStringLiteral("DESCRIPCION")).toString(),
              QStringLiteral("Imprimir"));
    // A change below the dataset is not seen by a repeated lookup...
    const RecordsetPtr rs = ds->Recordset()->clone();
    rs->move(2);
    rs->setValue(QStringLiteral("DESCRIPCION"), DbValue(QStringLiteral("Otro")));
    rs->updateBatch(true);
    EXPECT_EQ(ds->Lookup(QStringLiteral("CODIGO"), DbValue(3), QStringLiteral("DESCRIPCION")).toString(),
              QStringLiteral("Imprimir"));
    // The cached answer holds for its key only; code 2 must not receive the text found for code 3.
    EXPECT_EQ(ds->Lookup(QStringLiteral("CODIGO"), DbValue(2), QStringLiteral("DESCRIPCION")).toString(),
              QStringLiteral("Borrar"));
    // ...but a post of the dataset drops the cached answer.
    ds->First();
    ds->Edit();
    ds->FieldByName(u"DESCRIPCION")->SetAsString(QStringLiteral("Salvar"));
    ds->Post();
    EXPECT_EQ(ds->Lookup(QStringLiteral("CODIGO"), DbValue(1), QStringLiteral("DESCRIPCION")).toString(),
              QStringLiteral("Salvar"));
}
