// The order menu of lookup combos: built at the first show from the order
// table (or the in-memory list's fields), applied, and stored per user.
#include "FormsFixture.h"
#include "TestWindows.h"

#include "platform/text/IniFile.h"

#include <QMenu>

namespace {

// Exercises the order menu of a form's lookup combos, from building it to storing the user's
// choice. SetUp adds the order table's rows before a form exists, because the menu is built at the
// first show. Each test then creates and shows the form and reads its menu as a list of captions,
// or triggers an item and looks at the dataset's index, the list field and the text. The choice is
// checked in the user's ini file too, after the form that stored it is gone.
class LookupOrder : public FormsFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first, so that the rows below go into the database the fixture has
        // prepared.
        FormsFixture::SetUp();
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        // Three orders for one table, while the combo is expected to offer two: the third field
        // gets no item.
        db.execute(QStringLiteral("INSERT INTO ORDEN (ID_ORDEN, ARCHIVO, CAMPO, DESCRIPCIO) VALUES "
                                  "(1, 'GVA24', 'NOMBRE_TRA', 'Nombre'), (2, 'GVA24', 'COD_TRANSP', 'Código'),"
                                  "(3, 'GVA24', 'DOM_TRANS', 'Domicilio')"));
    }

    // Turns the menu into comparable text: a checked item ends in "*", a separator is "-". A combo
    // without a menu gives an empty list.
    static QStringList captions(QWidget *combo)
    {
        QStringList out;
        if (QMenu *menu = PopupMenuOf(combo))
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
        return out;
    }
    // The combo must have a menu, as its actions are read without a check. An unknown caption
    // gives nullptr, and the tests trigger the result directly, so the caption has to match
    // exactly.
    static QAction *item(QWidget *combo, const QString &caption)
    {
        for (QAction *a : PopupMenuOf(combo)->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Opens the ini file anew on each call. The default "<ninguno>" tells a key that was never
    // written from one with a value.
    QString stored(const QString &key) const
    {
        return platform::text::IniFile(userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPruebaLookups/General.ini"))
            .readString(QStringLiteral("MAIN"), key, QStringLiteral("<ninguno>"));
    }
};

TEST_F(LookupOrder, TheUsersOrderIsAppliedStoredAndFoundAgain)
{
    {
        std::unique_ptr<TfrmPruebaLookups> w(TfrmAncestroInicialERP::Create<TfrmPruebaLookups>(nullptr));
        w->show();
        // Only the fields the order table knows get an item; the first one applies.
        EXPECT_EQ(captions(w->cboTransporte), (QStringList{QStringLiteral("Nombre*"), QStringLiteral("Código")}));
        EXPECT_EQ(w->tblTransportes->IndexName(), QStringLiteral("NOMBRE_TRA"));
        EXPECT_EQ(w->cboTransporte->ListFieldIndex(), 0);
        EXPECT_EQ(w->cboTransporte->toolTip(), QStringLiteral("Doble click para limpiar"));
        EXPECT_EQ(w->FIMF.size(), 3);
        // A single list field: no menu.
        EXPECT_EQ(PopupMenuOf(w->cboSimple), nullptr);

        // The user orders the carriers by code.
        item(w->cboTransporte, QStringLiteral("Código"))->trigger();
        // The mark moves with the choice, so one item is checked at a time.
        EXPECT_EQ(captions(w->cboTransporte), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Código*")}));
        EXPECT_EQ(w->tblTransportes->IndexName(), QStringLiteral("COD_TRANSP"));
        EXPECT_EQ(w->cboTransporte->ListFieldIndex(), 1);
        // The frame's combo of the same name is left alone.
        EXPECT_EQ(w->tblTransportesFrame->IndexName(), QStringLiteral("NOMBRE_TRA"));
        EXPECT_TRUE(logText().contains(QStringLiteral("TfrmAncestroInicialERP.OnDBLookupOrderClick | LocateOrden: ")));
    }
    EXPECT_EQ(stored(QStringLiteral("cboTransporte")), QStringLiteral("Código"));
    // The frame's name is part of the key, so two combos of the same name keep separate entries.
    EXPECT_EQ(stored(QStringLiteral("frmeDestino.cboTransporte")), QStringLiteral("Nombre"));
    EXPECT_EQ(stored(QStringLiteral("cboSimple")), QStringLiteral("<ninguno>"));

    std::unique_ptr<TfrmPruebaLookups> w(TfrmAncestroInicialERP::Create<TfrmPruebaLookups>(nullptr));
    w->show();
    EXPECT_EQ(captions(w->cboTransporte), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Código*")}));
    EXPECT_EQ(w->tblTransportes->IndexName(), QStringLiteral("COD_TRANSP"));
    EXPECT_EQ(w->tblTransportesFrame->IndexName(), QStringLiteral("NOMBRE_TRA"));
}

TEST_F(LookupOrder, AStoredOrderThatNoLongerExistsKeepsTheDesignedOrder)
{
    // Written before the form is created, so that the first show already finds a caption no menu
    // item has.
    platform::text::IniFile(userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPruebaLookups/General.ini"))
        .writeString(QStringLiteral("MAIN"), QStringLiteral("cboTransporte"), QStringLiteral("Zona de reparto"));
    std::unique_ptr<TfrmPruebaLookups> w(TfrmAncestroInicialERP::Create<TfrmPruebaLookups>(nullptr));
    w->show();
    // No item is checked, and the first one is not applied in its place.
    EXPECT_EQ(captions(w->cboTransporte), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Código")}));
    EXPECT_EQ(w->tblTransportes->IndexName(), QStringLiteral("ID_GVA24"));
}

TEST_F(LookupOrder, AnInMemoryListIsSortedByTheChosenFieldKeepingItsRow)
{
    std::unique_ptr<TfrmPruebaLookups> w(TfrmAncestroInicialERP::Create<TfrmPruebaLookups>(nullptr));
    w->show();
    // Items by the fields' labels; a 12-point combo separates them.
    EXPECT_EQ(captions(w->cboZona), (QStringList{QStringLiteral("Código*"), QStringLiteral("-"), QStringLiteral("Zona")}));
    EXPECT_EQ(w->memZonas->SortedField(), QStringLiteral("CODIGO"));
    // Moves off the first row, so that staying on "Oeste" after the sort means something.
    w->memZonas->Locate(QStringLiteral("NOMBRE"), platform::db::DbValue(QStringLiteral("Oeste")), 0);
    item(w->cboZona, QStringLiteral("Zona"))->trigger();
    EXPECT_EQ(w->memZonas->SortedField(), QStringLiteral("NOMBRE"));
    EXPECT_EQ(w->cboZona->ListFieldIndex(), 1);
    EXPECT_EQ(w->memZonas->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Oeste"));
    // "Norte" comes first by name, which shows that the rows themselves were reordered.
    w->memZonas->First();
    EXPECT_EQ(w->memZonas->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Norte"));
}

TEST_F(LookupOrder, DoubleClickEmptiesTheLookup)
{
    std::unique_ptr<TfrmPruebaLookups> w(TfrmAncestroInicialERP::Create<TfrmPruebaLookups>(nullptr));
    showActive(w.get());
    // A key is set and its text checked first, so that the empty text below is the double click's
    // doing.
    w->cboZona->SetKeyValue(platform::db::DbValue(QStringLiteral("02")));
    EXPECT_FALSE(w->cboZona->text().isEmpty());
    QTest::mouseDClick(w->cboZona, Qt::LeftButton);
    EXPECT_TRUE(w->cboZona->KeyValue().isNull());
    EXPECT_TRUE(w->cboZona->text().isEmpty());
}

} // namespace
