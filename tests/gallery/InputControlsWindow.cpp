// A window with every input control of the framework, bound to a trip and a
// carrier list in memory, styled with the flat theme as the program's
// windows style themselves.
#include "Gallery.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWDbedit.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "controls/URadPureThemeStyler.h"
#include "data/uControlesMirva.h"

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace platform::db;

namespace {

// The constructor builds the data, then the controls bound to it, then applies the theme. The two
// factories below share the window and differ in which control gets the focus.
struct InputControlsWindow : QDialog
{
    InputControlsWindow()
    {
        setObjectName(QStringLiteral("frmControlesEntrada"));
        setWindowTitle(QStringLiteral("Controles de entrada"));
        resize(620, 400);

        // The carrier list is the lookup side: it supplies the names for the codes that the trip
        // stores. Fields are added before Open, and each row is completed by Post.
        carriers = new TCustomMemDataMv(this);
        carriers->AddField(QStringLiteral("COD_TRANSP"), ftInteger);
        carriers->AddField(QStringLiteral("NOMBRE"), ftString, 30);
        carriers->Open();
        const QList<std::pair<int, const char *>> rows = {
            {15, "Expreso Pampeano S.A."}, {27, "Transportes del Sur S.R.L."}, {150, "Logística Atlántica S.A."}};
        for (const auto &[code, name] : rows) {
            carriers->Append();
            carriers->FieldByName(u"COD_TRANSP")->SetAsInteger(code);
            carriers->FieldByName(u"NOMBRE")->SetAsString(QString::fromUtf8(name));
            carriers->Post();
        }
        trip = new TCustomMemDataMv(this);
        trip->AddField(QStringLiteral("COD_TRANSP"), ftInteger);
        trip->AddField(QStringLiteral("ZONA"), ftString, 1);
        trip->AddField(QStringLiteral("CANT"), ftInteger);
        trip->AddField(QStringLiteral("NOTA"), ftMemo);
        trip->Open();
        // One row is enough, since the bound controls show the current record. Its carrier code 27
        // and zone S must exist in the carrier list and in the zone values, or those controls
        // would have nothing to match.
        trip->Append();
        trip->FieldByName(u"COD_TRANSP")->SetAsInteger(27);
        trip->FieldByName(u"ZONA")->SetAsString(QStringLiteral("S"));
        trip->FieldByName(u"CANT")->SetAsInteger(3);
        trip->FieldByName(u"NOTA")->SetAsString(QStringLiteral("Entregar en el depósito de la calle Mitre."));
        trip->Post();
        // The controls bind to these sources rather than to the datasets, so several of them can
        // follow the same current record.
        carrierSource = new TDataSource(this);
        carrierSource->SetDataSet(carriers);
        tripSource = new TDataSource(this);
        tripSource->SetDataSet(trip);

        auto *outer = new QVBoxLayout(this);
        auto *viaje = new QGroupBox(QStringLiteral("Viaje"));
        viaje->setObjectName(QStringLiteral("grpViaje"));
        auto *form = new QFormLayout(viaje);

        auto *transp = new TDBLookupComboBoxMv;
        transp->setObjectName(QStringLiteral("DBLookupTransporte"));
        // Two sources meet here. The code 27 comes from COD_TRANSP of the trip, is searched in
        // COD_TRANSP of the carriers, and NOMBRE of that row gives "Transportes del Sur S.R.L.".
        transp->SetDataSource(tripSource);
        transp->SetDataField(QStringLiteral("COD_TRANSP"));
        transp->SetListSource(carrierSource);
        transp->SetKeyField(QStringLiteral("COD_TRANSP"));
        transp->SetListField(QStringLiteral("NOMBRE"));
        transp->setMinimumWidth(260);
        form->addRow(QStringLiteral("Transportista:"), transp);

        auto *cuit = new TMaskEditMv;
        cuit->setObjectName(QStringLiteral("txtCUITTransp"));
        // Eleven positions for the eleven digits of the sample number. The mask goes in before the
        // text, so the text is set against it.
        cuit->SetEditMask(QStringLiteral("99999999999"));
        cuit->SetText(QStringLiteral("30712345678"));
        form->addRow(QStringLiteral("CUIT del transportista:"), cuit);

        auto *salida = new QHBoxLayout;
        auto *fecha = new TDateMv;
        fecha->setObjectName(QStringLiteral("txtFechaSalida"));
        // A fixed date, so the picture does not change with the day on which the gallery runs.
        fecha->SetDateTime(DbValue::fromDate(QDate(2024, 3, 5)));
        auto *hora = new TDateMv;
        hora->setObjectName(QStringLiteral("txtHoraSalida"));
        hora->SetOpsEdition(oeTime);
        hora->SetSpinButton(true);
        // 30 December 1899 is day zero of the Delphi date type, so the value carries just the
        // time: 8:30 is 8.5 / 24, about 0.354 of a day.
        hora->SetDateTime(DbValue::fromDateAndTime(QDate(1899, 12, 30), QTime(8, 30)));
        salida->addWidget(fecha);
        salida->addWidget(new QLabel(QStringLiteral("Hora:")));
        salida->addWidget(hora);
        form->addRow(QStringLiteral("Fecha de salida:"), salida);

        auto *importe = new TNumEditMv;
        importe->setObjectName(QStringLiteral("txtImporte"));
        importe->SetSeparator(true);
        importe->SetDecimalPlaces(2);
        importe->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
        // Set after the separator, decimals and format. The value shows the effect of all three:
        // two groups of thousands and a padded second decimal.
        importe->SetValue(1234567.5);
        form->addRow(QStringLiteral("Importe:"), importe);

        auto *zona = new TDBComboBoxMv;
        zona->setObjectName(QStringLiteral("cboZona"));
        // Items and values are parallel lists, so their order and length must agree. The trip
        // stores S, the second value, which corresponds to the second item, "Sur".
        zona->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este"), QStringLiteral("Oeste")});
        zona->SetValues({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("O")});
        zona->SetDataSource(tripSource);
        zona->SetDataField(QStringLiteral("ZONA"));
        form->addRow(QStringLiteral("Zona:"), zona);

        auto *cant = new TDBEditMv;
        cant->setObjectName(QStringLiteral("txtBultos"));
        cant->SetDataSource(tripSource);
        cant->SetDataField(QStringLiteral("CANT"));
        // Adds the spin buttons to an edit that is bound to the integer field CANT, which holds 3.
        cant->SetSpinButton(true);
        form->addRow(QStringLiteral("Bultos:"), cant);

        auto *tipo = new TComboBoxMv;
        tipo->setObjectName(QStringLiteral("cboTipoComprobante"));
        // This combo is not bound to data; its entries are plain texts without stored codes.
        tipo->addItems({QStringLiteral("Factura"), QStringLiteral("Nota de débito"), QStringLiteral("Nota de crédito"),
                        QStringLiteral("Remito")});
        form->addRow(QStringLiteral("Tipo de comprobante:"), tipo);

        auto *nota = new TDBMemoMv;
        nota->setObjectName(QStringLiteral("memNota"));
        nota->SetDataSource(tripSource);
        nota->SetDataField(QStringLiteral("NOTA"));
        nota->setFixedHeight(54);
        form->addRow(QStringLiteral("Observaciones:"), nota);
        outer->addWidget(viaje);

        auto *rango = new QGroupBox(QStringLiteral("Período"));
        rango->setObjectName(QStringLiteral("grpPeriodo"));
        auto *row = new QHBoxLayout(rango);
        auto *periodo = new TPeriodMv;
        periodo->setObjectName(QStringLiteral("cboPeriodo"));
        auto *desde = new TDateFromMv;
        desde->setObjectName(QStringLiteral("txtDesde"));
        auto *hasta = new TDateToMv;
        hasta->setObjectName(QStringLiteral("txtHasta"));
        // The two date controls know each other, and the period control further down knows both.
        // They have to be linked before a period is chosen, so that the choice has controls to
        // fill.
        desde->SetDateToControl(hasta);
        hasta->SetDateFromControl(desde);
        periodo->SetFunctionPeriodSet(AllFunctionPeriods());
        periodo->SetDateFromControl(desde);
        periodo->SetDateToControl(hasta);
        periodo->setMinimumWidth(170);
        // The reference date goes in before the period type. Taken from 5 March 2024, the previous
        // month is February, which runs from the 1st to the 29th in that leap year. Without a
        // fixed reference the result could depend on the current day.
        periodo->SetReferencia(DbValue::fromDate(QDate(2024, 3, 5)));
        periodo->SetPeriodType(fpMesAnterior);
        row->addWidget(periodo);
        row->addWidget(new QLabel(QStringLiteral("Desde:")));
        row->addWidget(desde);
        row->addWidget(new QLabel(QStringLiteral("Hasta:")));
        row->addWidget(hasta);
        outer->addWidget(rango);

        // The theme is applied after the last control has been added, so that the pass over the
        // form finds the complete tree.
        TRadPureThemeStyler theme;
        theme.SetStyleToForm(this);
        first = transp;
    }

    // The datasets and sources are children of the window, and these pointers don't own them. They
    // stay valid as long as the window does.
    TCustomMemDataMv *carriers;
    TCustomMemDataMv *trip;
    TDataSource *carrierSource;
    TDataSource *tripSource;
    QWidget *first = nullptr;
    // Null unless a factory sets it after construction; in that case it decides the focus when the
    // window is shown.
    QWidget *editing = nullptr;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // The focus is set here, after the base class has handled the event, because the control
        // is chosen after construction and its editing look depends on having the focus in a shown
        // window. With a null pointer the earlier focus choice stands.
        if (editing)
            editing->setFocus();
    }
};

} // namespace

GENCOT_GALLERY_WINDOW(galleryInputControls, "input-controls")
{
    auto *w = new InputControlsWindow;
    // The window is still hidden, so Qt remembers this widget and gives it the focus once the
    // window is shown and active.
    w->first->setFocus();
    return w;
}

GENCOT_GALLERY_WINDOW(galleryInputControlsEditing, "input-controls-editing")
{
    // The departure date being edited: its mask and its ellipsis button.
    auto *w = new InputControlsWindow;
    // Found by object name, which must match the one set in the constructor. If it were renamed,
    // findChild would return null and showEvent would leave the focus alone.
    w->editing = w->findChild<QWidget *>(QStringLiteral("txtFechaSalida"));
    return w;
}
