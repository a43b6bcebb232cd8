/*
 * Builds ready-made windows whose constructors create named controls under the inherited
 * cxTabCtrlMain, so a test can reach them by member or by object name. In the base and query
 * windows a test assigns AlMostrar before showing, and it runs at the end of FormShow. The query
 * window also counts its action's executions and its refreshes. The lookup window opens its data
 * sets while it is being constructed, so the database "dbForms" must be reachable by then, and it
 * ties each combo to its data through a data source of its own.
 */
#pragma once
// Small windows made from the ancestors for the tests: each one holds the
// kinds of controls a test drives.
#include "forms/uFrmAncestroInicialERP.h"
#include "forms/ufrmAncestroConsultas.h"

#include "controls/UCWDBCombos.h"
#include "data/uControlesMirva.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

// A base window with an edit, a memo, a combo and a grid.
class TfrmPruebaBase : public TfrmAncestroInicialERP
{
    Q_OBJECT
public:
    explicit TfrmPruebaBase(QWidget *AOwner = nullptr) : TfrmAncestroInicialERP(AOwner)
    {
        setObjectName(QStringLiteral("frmPruebaBase"));
        resize(420, 300);
        txtNombre = new QLineEdit(cxTabCtrlMain);
        txtNombre->setObjectName(QStringLiteral("txtNombre"));
        memNotas = new QPlainTextEdit(cxTabCtrlMain);
        memNotas->setObjectName(QStringLiteral("memNotas"));
        cmbTipo = new QComboBox(cxTabCtrlMain);
        cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
        cmbTipo->addItems({QStringLiteral("Urbano"), QStringLiteral("Rural")});
        grdItems = new QTableView(cxTabCtrlMain);
        grdItems->setObjectName(QStringLiteral("grdItems"));
        // The grid owns the model. Only cell (0, 0) has an item; item() returns null for the other
        // three until something is set there.
        auto *model = new QStandardItemModel(2, 2, grdItems);
        model->setItem(0, 0, new QStandardItem(QStringLiteral("A")));
        grdItems->setModel(model);
        // The casts give the braced list a single element type, without which the loop does not
        // compile.
        for (QWidget *w : {static_cast<QWidget *>(txtNombre), static_cast<QWidget *>(memNotas),
                           static_cast<QWidget *>(cmbTipo), static_cast<QWidget *>(grdItems)})
            cxTabCtrlMainLayout->addWidget(w);
    }

    // These controls belong to cxTabCtrlMain through Qt's parent link, so the pointers are valid
    // only while the window lives and must not be deleted separately.
    QLineEdit *txtNombre;
    QPlainTextEdit *memNotas;
    QComboBox *cmbTipo;
    QTableView *grdItems;

    // What FormShow does, set by the test.
    std::function<void()> AlMostrar;
    // The installation's "MostrarTeclado", as the test wants it.
    inline static bool ConTecladoAlCrear = false;
    // Copied from the static when the window is created; later changes to the static do not reach
    // it, while ConTeclado alters this window alone. The static is shared, so a test that sets it
    // must also set it back.
    bool ConTeclado = ConTecladoAlCrear;
    bool TecladoHabilitado() override { return ConTeclado; }

protected:
    // The ancestor goes first, so AlMostrar meets a window whose inherited show work is done. The
    // check is needed because calling an empty std::function throws.
    void FormShow() override
    {
        TfrmAncestroInicialERP::FormShow();
        if (AlMostrar)
            AlMostrar();
    }
};

// An edit that keeps the focus while its text is "mal" (a value that does not validate).
class TEditQueRetiene : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    // The base class handles the loss of focus first, then the edit takes the focus back. The
    // comparison is exact, so "Mal" or "malo" lets the focus go, and changing the text is enough
    // to release it.
    void focusOutEvent(QFocusEvent *e) override
    {
        QLineEdit::focusOutEvent(e);
        if (text() == QStringLiteral("mal"))
            setFocus(Qt::OtherFocusReason);
    }
};

// A query window with an edit that may refuse to give up the focus, and an
// action of its own with a shortcut.
class TfrmPruebaConsultas : public TfrmAncestroConsultas
{
    Q_OBJECT
public:
    explicit TfrmPruebaConsultas(QWidget *AOwner = nullptr) : TfrmAncestroConsultas(AOwner)
    {
        setObjectName(QStringLiteral("frmPruebaConsultas"));
        resize(600, 360);
        txtImporte = new TEditQueRetiene(cxTabCtrlMain);
        txtImporte->setObjectName(QStringLiteral("txtImporte"));
        txtOtro = new QLineEdit(cxTabCtrlMain);
        txtOtro->setObjectName(QStringLiteral("txtOtro"));
        cxTabCtrlMainLayout->addWidget(txtImporte);
        cxTabCtrlMainLayout->addWidget(txtOtro);
        // Created in the inherited action list; addAction then attaches it to the window, which is
        // what makes F7 work there.
        actContar = new TFormAction(actLst, QStringLiteral("actContar"), QStringLiteral("Contar"), QString(),
                                    QKeySequence(Qt::Key_F7));
        addAction(actContar);
        actContar->OnExecute = [this](QAction *) { ++Ejecuciones; };
        // Every update enables the action regardless of the window's state, so this handler is
        // never the reason for Ejecuciones standing still.
        actContar->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    }

    TEditQueRetiene *txtImporte;
    QLineEdit *txtOtro;
    TFormAction *actContar;
    int Ejecuciones = 0;
    int Refrescos = 0;
    std::function<void()> AlMostrar;

    // Counts the call before passing it on, so Refrescos rises even if the ancestor finds nothing
    // to refresh.
    void RefrescarMaestro() override
    {
        ++Refrescos;
        TfrmAncestroConsultas::RefrescarMaestro();
    }

protected:
    void FormShow() override
    {
        TfrmAncestroConsultas::FormShow();
        if (AlMostrar)
            AlMostrar();
    }
};

// A window with lookup combos: carriers by table (three list fields), the
// same in a frame, one of a single list field, and an in-memory list in a
// 12-point font.
class TfrmPruebaLookups : public TfrmAncestroInicialERP
{
    Q_OBJECT
public:
    // Data sets come first because the combos are tied to them. The two combos named
    // "cboTransporte" differ only by parent, so a search by name should start at frmeDestino to be
    // sure of getting the one in the frame.
    explicit TfrmPruebaLookups(QWidget *AOwner = nullptr) : TfrmAncestroInicialERP(AOwner)
    {
        setObjectName(QStringLiteral("frmPruebaLookups"));
        tblTransportes = tabla(QStringLiteral("tblTransportes"));
        tblTransportesFrame = tabla(QStringLiteral("tblTransportesFrame"));
        memZonas = new TCustomMemDataMv(this);
        // Both fields must be defined before Open, and their display labels differ from the field
        // names.
        memZonas->AddField(QStringLiteral("CODIGO"), platform::db::ftString, 2)->DisplayLabel = QStringLiteral("Código");
        memZonas->AddField(QStringLiteral("NOMBRE"), platform::db::ftString, 30)->DisplayLabel = QStringLiteral("Zona");
        memZonas->Open();
        // The rows go in as 02 Sur, 01 Norte, 03 Oeste, in order of neither code nor name, so a
        // sorted list can be told from one in insertion order.
        for (const auto &[c, n] : {std::pair{"02", "Sur"}, std::pair{"01", "Norte"}, std::pair{"03", "Oeste"}}) {
            memZonas->Append();
            memZonas->FieldByName(u"CODIGO")->SetAsString(QString::fromLatin1(c));
            memZonas->FieldByName(u"NOMBRE")->SetAsString(QString::fromLatin1(n));
            memZonas->Post();
        }
        cboTransporte = combo(cxTabCtrlMain, QStringLiteral("cboTransporte"), tblTransportes,
                              QStringLiteral("NOMBRE_TRA;COD_TRANSP;CUIT_TRANS"));
        frmeDestino = new TFrame(cxTabCtrlMain);
        frmeDestino->setObjectName(QStringLiteral("frmeDestino"));
        // combo() adds to its parent's layout, so the frame needs one before the next call;
        // constructing it with the frame installs it.
        new QVBoxLayout(frmeDestino);
        cboTransporteFrame = combo(frmeDestino, QStringLiteral("cboTransporte"), tblTransportesFrame,
                                   QStringLiteral("NOMBRE_TRA;COD_TRANSP"));
        // This table has no member of its own; it is found by its name "tblSimple" and is owned by
        // the window. The key COD_TRANSP is not among the fields listed.
        cboSimple = combo(cxTabCtrlMain, QStringLiteral("cboSimple"), tabla(QStringLiteral("tblSimple")),
                          QStringLiteral("NOMBRE_TRA"));
        // Set up by hand because combo() takes a TCB4TableMV and fixes the key to COD_TRANSP,
        // whereas this list is in memory and keyed by CODIGO.
        cboZona = new TDBLookupComboBoxMv(cxTabCtrlMain);
        cboZona->setObjectName(QStringLiteral("cboZona"));
        auto *ds = new platform::db::TDataSource(this);
        ds->SetDataSet(memZonas);
        cboZona->SetListSource(ds);
        cboZona->SetKeyField(QStringLiteral("CODIGO"));
        cboZona->SetListField(QStringLiteral("CODIGO;NOMBRE"));
        QFont f = cboZona->font();
        f.setPointSize(12);
        cboZona->setFont(f);
        cxTabCtrlMainLayout->addWidget(cboZona);
    }

    // Every call makes a separate table object over the same GVA24, so combos do not share one.
    // Database, table and index are named before Open, and the window owns the result.
    TCB4TableMV *tabla(const QString &name)
    {
        auto *t = new TCB4TableMV(this);
        t->setObjectName(name);
        t->SetdatabaseName(QStringLiteral("dbForms"));
        t->SetTableName(QStringLiteral("GVA24"));
        t->SetIndexName(QStringLiteral("ID_GVA24"));
        t->Open();
        return t;
    }
    // The parent must already have a layout. The data source belongs to the window, not to the
    // combo. List fields are separated by semicolons, and the key need not come first:
    // "NOMBRE_TRA;COD_TRANSP" lists the name ahead of the key.
    TDBLookupComboBoxMv *combo(QWidget *parent, const QString &name, TCB4TableMV *table, const QString &fields)
    {
        auto *c = new TDBLookupComboBoxMv(parent);
        c->setObjectName(name);
        auto *ds = new platform::db::TDataSource(this);
        ds->SetDataSet(table);
        c->SetListSource(ds);
        c->SetKeyField(QStringLiteral("COD_TRANSP"));
        c->SetListField(fields);
        parent->layout()->addWidget(c);
        return c;
    }

    TCB4TableMV *tblTransportes;
    TCB4TableMV *tblTransportesFrame;
    TCustomMemDataMv *memZonas;
    TDBLookupComboBoxMv *cboTransporte;
    TFrame *frmeDestino;
    TDBLookupComboBoxMv *cboTransporteFrame;
    TDBLookupComboBoxMv *cboSimple;
    TDBLookupComboBoxMv *cboZona;
};
