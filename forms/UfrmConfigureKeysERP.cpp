/*
 * Lets the user see the quick keys of a set of actions and assign new ones by pressing them on a
 * row. CargarAcciones fills the general list and the pages added with AddPage, together with the
 * datasets the quick search filters. A key pressed on a list comes in through eventFilter, becomes
 * text in TextoDeTecla, is checked against every list and is written to the current row, which is
 * marked as modified. The data module FDm drives the saving through two callbacks: GuardarCambios
 * hands over the marked rows, and AplicarAAcciones puts the keys on the live actions and clears
 * the marks. Pages must be added before the window is shown, because showing it is what loads
 * their rows.
 */
#include "UfrmConfigureKeysERP.h"

#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "controls/UCWDBCombos.h"
#include "data/uControlesMirva.h"
#include "data/uShortCutText.h"
#include "foundation/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using platform::db::DbValue;
using platform::db::TDataSet;
using platform::db::TDataSource;

namespace {

// The two values of the hidden colModificado cell. A row starts as "N", turns "S" when its keys
// are assigned or erased, and goes back to "N" in AplicarAAcciones; GuardarCambios hands over the
// "S" rows only.
const QString kModificado = QStringLiteral("S");
const QString kSinCambios = QStringLiteral("N");
// The Lookup value, compared without regard to case, that makes a page one of articles: it gets
// two more columns, its rows show code, type and favourite, and its shortcuts are loaded again in
// FormClose.
const QString kArticulos = QStringLiteral("STA11");

// The action a row of the general page stands for.
QAction *accionDeFila(const QTreeWidgetItem *Item)
{
    // NuevaFila keeps the pointer as a QObject in the user data of the hidden first column. A row
    // of an additional page has no such data, so the value is empty and the result is null;
    // callers must test for it.
    return qobject_cast<QAction *>(Item->data(TfrmConfigureKeysERP::colModificado, Qt::UserRole).value<QObject *>());
}

// The description a listed action shows: its hint, else its caption, without
// its first "&"; its name when it has neither.
QString descripcionDe(const QAction *a)
{
    // The tip in force: the hint, or the current caption when there is none.
    QString text = a->toolTip();
    if (text.isEmpty())
        text = a->text();
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    // Only the first mark goes: "Teclas &General" has it at position 7 and becomes "Teclas
    // General", while a doubled "&&" would leave one "&" in the text.
    if (amp >= 0)
        text.remove(amp, 1);
    return text.isEmpty() ? a->objectName() : text;
}

// Builds the flat five-column list shared by the general page and the additional ones, in the
// order of the col... constants. The cells never open an editor, because a key typed on a row is
// the value to assign and not text to edit.
QTreeWidget *nuevaLista(QWidget *Parent, const char *Name)
{
    auto *t = new QTreeWidget(Parent);
    t->setObjectName(QString::fromLatin1(Name));
    t->setColumnCount(5);
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAllColumnsShowFocus(true);
    t->setTextElideMode(Qt::ElideRight);
    t->setFrameShape(QFrame::NoFrame);
    t->header()->setStretchLastSection(false);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Shortcut texts for the user

QString ShortCutToTextEs(const QKeySequence &ShortCut)
{
    // Gives Spanish names to a few keys pressed alone and leaves the rest to ShortCutToText. Home
    // alone gives "Inicio", but Ctrl+Home fails the modifier test below and takes the general
    // text. Only the first combination of a sequence is looked at for the special names.
    if (ShortCut.isEmpty())
        return QString();
    const QKeyCombination c = ShortCut[0];
    const Qt::KeyboardModifiers mods = c.keyboardModifiers();
    const bool keypad = mods & Qt::KeypadModifier;
    // The keypad flag is masked out so that a keypad key still counts as pressed alone. The
    // operators then look at the flag again: the keypad's asterisk gives "*", while the main
    // keyboard's one breaks out to the general text.
    if ((mods & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (c.key()) {
        case Qt::Key_Backspace: return QStringLiteral("<-");
        case Qt::Key_Space: return QStringLiteral("Espacio");
        case Qt::Key_End: return QStringLiteral("Fin");
        case Qt::Key_Home: return QStringLiteral("Inicio");
        case Qt::Key_Asterisk: if (keypad) return QStringLiteral("*"); break;
        case Qt::Key_Plus: if (keypad) return QStringLiteral("+"); break;
        case Qt::Key_Minus: if (keypad) return QStringLiteral("-"); break;
        case Qt::Key_Period: if (keypad) return QStringLiteral("."); break;
        case Qt::Key_Slash: if (keypad) return QStringLiteral("/"); break;
        default: break;
        }
    }
    return ShortCutToText(ShortCut);
}

// ---------------------------------------------------------------------------
// Additional pages

void TListaAdicionalPage::Add(const QString &Descripcion, const QString &Clasificacion, const QString &FormAsociado,
                              const QString &lookup, const QString &indice, QTreeWidget *Grilla, TActionList *Actlst,
                              const TActionEvent &OnExecute, const TActionEvent &OnUpdate)
{
    // The order in which pages are added matters to the lookups below: ObtenerItem answers with
    // the first page that matches, ObtenerIndice with the last.
    auto *p = new TItemPage;
    p->Descripcion = Descripcion;
    p->Clasificacion = Clasificacion;
    p->FormAsociado = FormAsociado;
    p->Lookup = lookup;
    p->indice = indice;
    p->GrillaAsociada = Grilla;
    p->Actlst = Actlst;
    p->OnExecute = OnExecute;
    p->OnUpdate = OnUpdate;
    lista << p;
}

// Finds the page of an action list by the list's object name, ignoring case, and not by its
// address, so another list with the same name finds the same page. Null means that the list has no
// page, and CargarAcciones then puts its actions on the general one.
TItemPage *TListaAdicionalPage::ObtenerItem(const TActionList *ActionList) const
{
    if (!ActionList)
        return nullptr;
    for (TItemPage *p : lista)
        if (p->Actlst && p->Actlst->objectName().compare(ActionList->objectName(), Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// A page matches when its Clasificacion is the beginning of the given text: a page with "AR"
// answers for "AR0042". The loop does not stop at a match, so the last page that fits wins, and an
// empty Clasificacion fits every text. With no match the result is an empty string.
QString TListaAdicionalPage::ObtenerIndice(const QString &clasificacion) const
{
    QString found;
    for (const TItemPage *p : lista)
        if (p->Clasificacion == clasificacion.left(p->Clasificacion.size()))
            found = p->indice;
    return found;
}

// ---------------------------------------------------------------------------
// The window

TfrmConfigureKeysERP::TfrmConfigureKeysERP(QWidget *AOwner, const QList<TActionList *> &ActionList,
                                           const QString &IDOwner)
    : TfrmAncestroProcesoERP(AOwner), FAdicionalPage(new TListaAdicionalPage)
{
    // The constructor builds the controls and wires the callbacks but loads no rows. That waits
    // for FormShow, which leaves the creator of the window time to call AddPage.
    setObjectName(QStringLiteral("frmConfigureKeysERP"));
    setWindowTitle(QStringLiteral("Configuración de teclas"));
    resize(720, 520);

    cxTabControlBusquedaRapida = new QFrame(cxTabCtrlMain);
    cxTabControlBusquedaRapida->setObjectName(QStringLiteral("cxTabControlBusquedaRapida"));
    cxTabControlBusquedaRapida->setFixedHeight(25);
    auto *strip = new QHBoxLayout(cxTabControlBusquedaRapida);
    strip->setContentsMargins(4, 0, 4, 0);
    cxLblBusquedaRapida = new QLabel(QStringLiteral("Busqueda Rápida:"), cxTabControlBusquedaRapida);
    cxLblBusquedaRapida->setObjectName(QStringLiteral("cxLblBusquedaRapida"));
    cxLookupCmbBusquedaRapida = new TDBLookupComboBoxMv(cxTabControlBusquedaRapida);
    cxLookupCmbBusquedaRapida->setObjectName(QStringLiteral("cxLookupCmbBusquedaRapida"));
    cxLookupCmbBusquedaRapida->setFixedWidth(225);
    cxLookupCmbBusquedaRapida->setToolTip(QStringLiteral("Doble Click Para Limpiar"));
    cxLookupCmbBusquedaRapida->SetDropDownRows(10);
    cxLookupCmbBusquedaRapida->SetDropDownWidth(270);
    // Its text filters the lists by what it contains: a search, not a value.
    cxLookupCmbBusquedaRapida->SearchBox = true;
    cxLblBusquedaRapida->setBuddy(cxLookupCmbBusquedaRapida);
    strip->addWidget(cxLblBusquedaRapida);
    strip->addWidget(cxLookupCmbBusquedaRapida);
    strip->addStretch(1);

    lblTitle = new QLabel(QStringLiteral("Seleccione la acción e ingrese el conjunto de teclas a asignar:"), cxTabCtrlMain);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFixedHeight(20);

    PageControl = new QTabWidget(cxTabCtrlMain);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::East);
    PageControl->setUsesScrollButtons(true);
    TsGeneral = new QWidget(PageControl);
    TsGeneral->setObjectName(QStringLiteral("TsGeneral"));
    auto *general = new QVBoxLayout(TsGeneral);
    general->setContentsMargins(0, 0, 0, 0);
    lbxAcciones = nuevaLista(TsGeneral, "lbxAcciones");
    lbxAcciones->setHeaderLabels({QStringLiteral("Modificado"), QStringLiteral("Código"), QStringLiteral("Descripción"),
                                  QStringLiteral("Teclas rápidas"), QStringLiteral("Accion")});
    // The hidden columns carry the state of the row: the modified mark, with the action's pointer
    // behind it, and the action's name that saving and the quick search use. The code column has
    // nothing to show for general actions.
    lbxAcciones->setColumnHidden(colModificado, true);
    lbxAcciones->setColumnHidden(colArticulo, true);
    lbxAcciones->setColumnHidden(colAccion, true);
    lbxAcciones->setColumnWidth(colDesc, 456);
    lbxAcciones->setColumnWidth(colShortCut, 136);
    lbxAcciones->setColumnWidth(colAccion, 79);
    lbxAcciones->header()->setSectionResizeMode(colDesc, QHeaderView::Stretch);
    general->addWidget(lbxAcciones);
    PageControl->addTab(TsGeneral, QStringLiteral("General"));
    // Connected after the first tab is in, since adding it already changes the current page and
    // the handler would run before DataSourceAcciones is set.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) { PageControlPageChanging(i); });

    cxTabCtrlMainLayout->addWidget(cxTabControlBusquedaRapida);
    cxTabCtrlMainLayout->addWidget(lblTitle);
    cxTabCtrlMainLayout->addWidget(PageControl, 1);

    // What this window does not offer of its ancestor.
    for (QAction *a : {static_cast<QAction *>(actConfigurarTeclas), static_cast<QAction *>(actEliminar),
                       static_cast<QAction *>(actBuscar), static_cast<QAction *>(actNuevo),
                       static_cast<QAction *>(actFirst), static_cast<QAction *>(actPrior),
                       static_cast<QAction *>(actNext), static_cast<QAction *>(actLast),
                       static_cast<QAction *>(actActualizar)})
        a->setVisible(false);

    // Besides creating the action in actLst, this adds it to the window itself, so that its
    // shortcut works there even when no bar or menu shows it.
    auto make = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new TFormAction(actLst, QString::fromLatin1(name), caption, hint);
        addAction(a);
        return a;
    };
    actValoresAnteriores = make("actValoresAnteriores", QStringLiteral("Restaurar teclas "),
                                QStringLiteral("Restituir teclas anteriores pantalla actual."));
    actValoresAnteriores->OnExecute = [this](QAction *) { actValoresAnterioresExecute(); };
    actValoresAnteriorSistema = make("actValoresAnteriorSistema", QStringLiteral("Restaurar teclas sistema"),
                                     QStringLiteral("Restituir teclas anteriores de todo el sistema"));
    actValoresAnteriorSistema->OnExecute = [this](QAction *) { actValoresAnteriorSistemaExecute(); };
    actValoresAnteriorSistema->setVisible(false);
    actVerTeclasGenerales = make("actVerTeclasGenerales", QStringLiteral("Teclas &General"), QString());
    actVerTeclasGenerales->OnExecute = [this](QAction *) { actVerTeclasGeneralesExecute(); };
    actVerTeclasArticulos = make("actVerTeclasArticulos", QStringLiteral("Teclas &Artículos"), QString());
    actVerTeclasArticulos->OnExecute = [this](QAction *) { actVerTeclasArticulosExecute(); };
    // Pages are added after the constructor has run, so whether there is an "Artículos" tab is
    // looked up at each update. The test goes by the tab's caption, the Descripcion given to
    // AddPage.
    actVerTeclasArticulos->OnUpdate = [this](QAction *a) {
        bool hay = false;
        for (int i = 0; i < PageControl->count(); ++i)
            hay = hay || PageControl->tabText(i) == QStringLiteral("Artículos");
        a->setVisible(hay);
    };
    actVerTeclasArticulos->setVisible(false);

    // On the bar after print, and the page choices in "Ver".
    QToolBar *b = dxBarManager1Bar2;
    // Finds the action that follows print on the bar. With print at position 4 of 6 items, both
    // new actions go before the item at position 5, in the order of the calls. When print is last
    // or not on the bar, this stays null and insertAction appends them at the end.
    QAction *antes = nullptr;
    const QList<QAction *> items = b->actions();
    const qsizetype at = items.indexOf(actImprimir);
    if (at >= 0 && at + 1 < items.size())
        antes = items.at(at + 1);
    b->insertAction(antes, actValoresAnteriores);
    b->insertAction(antes, actValoresAnteriorSistema);
    if (QWidget *w = b->widgetForAction(actValoresAnteriores))
        w->setObjectName(QStringLiteral("dxRestaurar"));
    if (QWidget *w = b->widgetForAction(actValoresAnteriorSistema))
        w->setObjectName(QStringLiteral("dxBtnRestaurarTodo"));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Ver1->addSeparator();
    Ver1->addAction(actVerTeclasGenerales);
    Ver1->addAction(actVerTeclasArticulos);

    // Two identities are kept apart: OwnerIDConfigKey is the one under which the general page's
    // keys are read and saved, while the two calls below give this window its own, taken from its
    // class name.
    OwnerIDConfigKey = IDOwner;
    SetIDForm(ClassName());
    SetIDConfigKey(ClassName());
    FActionList = ActionList;
    // Without the keys service FDm is not set here: the general list still loads with the
    // shortcuts the actions have, but there is no dataset for the quick search, and accepting
    // saves nothing.
    if (Inicializacion && Inicializacion->ConfigureKeys()) {
        FDm = Inicializacion->ConfigureKeys()->Datamodule();
        // These callbacks capture this window, so the destructor must take back each one set here.
        FDm->OnScrollActions = [this](QObject *) { GuardarCambios(); };
        FDm->OnGrabado = [this](QObject *) { AplicarAAcciones(); };
        DataSourceAcciones = FDm->dsBusquedaRapidaConfKey;
        FDm->memDataAcciones->OnFilterRecord = [this](TDataSet *d, bool &Accept) { Accept = FiltroBusqueda(d); };
    }
    if (DataSourceAcciones) {
        cxLookupCmbBusquedaRapida->SetListSource(DataSourceAcciones);
        cxLookupCmbBusquedaRapida->SetKeyField(QStringLiteral("Accion"));
        cxLookupCmbBusquedaRapida->SetListField(QStringLiteral("Descripcio;Teclas"));
    }
    cxLookupCmbBusquedaRapida->OnKeyValueAccepted = [this](TDBLookupControlMV *) { BusquedaRapidaElegida(); };
    // textEdited reports typing only. Code that changes the text itself, as the double click and
    // the page change do, has to call BusquedaRapidaCambio on its own.
    connect(cxLookupCmbBusquedaRapida, &QLineEdit::textEdited, this, [this] { BusquedaRapidaCambio(); });
    EncontroAccion = false;
    EncontroArticulo = false;
}

TfrmConfigureKeysERP::~TfrmConfigureKeysERP()
{
    if (FDm) {
        // The data module outlives this window: nothing of it may call back here.
        FDm->OnScrollActions = nullptr;
        FDm->OnGrabado = nullptr;
        FDm->memDataAcciones->OnFilterRecord = nullptr;
        // The filter is switched off along with its callback before the rows are emptied, which
        // leaves the shared dataset unfiltered for its next user.
        FDm->memDataAcciones->SetFilteredValue(false);
        FDm->memDataAcciones->Clear();
    }
    if (FAdicionalPage) {
        for (TItemPage *p : FAdicionalPage->lista) {
            // The search source lets go of the dataset before the dataset is deleted, so that it
            // never points to freed memory.
            if (p->Busqueda)
                p->Busqueda->SetDataSet(nullptr);
            delete p->DataSource;
        }
        delete FAdicionalPage;
    }
}

void TfrmConfigureKeysERP::AplicarTema()
{
    TfrmAncestroProcesoERP::AplicarTema();
    AplicarTemaMenu(dxBarManager1Bar1);
    AplicarTemaBarra(dxBarManager1Bar2);
}

// The general list comes first, then the pages in the order they were added. The duplicate check,
// the key handling and the applying of saved keys all go through this, so a list missing here
// would be ignored by the three.
QList<QTreeWidget *> TfrmConfigureKeysERP::Listas() const
{
    QList<QTreeWidget *> l{lbxAcciones};
    for (const TItemPage *p : FAdicionalPage->lista)
        l << p->GrillaAsociada;
    return l;
}

// The list is found as a child of the page shown, so each page must hold just one tree. The
// general list answers when no page is current.
QTreeWidget *TfrmConfigureKeysERP::ListaActual() const
{
    QWidget *page = PageControl->currentWidget();
    return page ? page->findChild<QTreeWidget *>() : lbxAcciones;
}

// Null means that the general page is shown, or no page at all; callers then fall back to the
// general dataset or do nothing.
TItemPage *TfrmConfigureKeysERP::PaginaActual() const
{
    QWidget *page = PageControl->currentWidget();
    for (TItemPage *p : FAdicionalPage->lista)
        if (page && page->isAncestorOf(p->GrillaAsociada))
            return p;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Showing and loading

void TfrmConfigureKeysERP::FormShow()
{
    TfrmAncestroProcesoERP::FormShow();
    // The rows are read again each time the window is shown, so keys changed elsewhere since the
    // last time are seen.
    CargarAcciones();
    ActOnScreenNumPad->setVisible(false);
    ActPopUp->setVisible(false);
    EnfocarControl(cxLookupCmbBusquedaRapida);
    DefaultControl = cxLookupCmbBusquedaRapida;
}

void TfrmConfigureKeysERP::NuevaFila(QTreeWidget *Lista, QAction *Action, const QString &Codigo, const QString &Desc,
                                     const QString &Teclas, const QString &Accion)
{
    // Adds the row at the end of the list, unmodified. Action is null for the rows of additional
    // pages, which are saved by name alone and have no live action to update.
    auto *item = new QTreeWidgetItem(Lista);
    item->setText(colModificado, kSinCambios);
    item->setText(colArticulo, Codigo);
    item->setText(colDesc, Desc);
    item->setText(colShortCut, Teclas);
    item->setText(colAccion, Accion);
    if (Action)
        item->setData(colModificado, Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(Action)));
}

void TfrmConfigureKeysERP::CargarAcciones()
{
    // Rebuilds every list from the stored keys. Assignments that were not saved are lost with the
    // old rows, which is what Cancelar relies on.
    TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr;
    lbxAcciones->setUpdatesEnabled(false);
    // Turns repainting back on. It is called on the normal path and before the exception is passed
    // on, as otherwise a failed load would leave the list frozen on screen.
    auto fin = [this] { lbxAcciones->setUpdatesEnabled(true); };
    try {
        if (keys)
            keys->InicializarFormTeclas();
        lbxAcciones->clear();
        for (const TItemPage *p : FAdicionalPage->lista)
            p->GrillaAsociada->clear();
        TDataSet *busqueda = FDm ? FDm->memDataAcciones : nullptr;
        if (busqueda) {
            // The filter stays off while the rows are replaced, so that a search text still in
            // force does not interfere with the loading. It is switched on again after the last
            // list.
            busqueda->SetFilteredValue(false);
            FDm->memDataAcciones->Clear();
        }
        for (TActionList *list : std::as_const(FActionList)) {
            // A list that has its own page is loaded there from its own query, and its actions are
            // left out of the general list and of the general search.
            if (TItemPage *page = FAdicionalPage->ObtenerItem(list)) {
                CargarPaginaAdicional(page);
                continue;
            }
            for (QAction *a : list->Actions()) {
                // Only visible actions with a zero tag can be configured; the others get no row at
                // all. Visibility counts at the moment of loading.
                if (ActionTag(a) != 0 || !a->isVisible())
                    continue;
                const QString desc = descripcionDe(a);
                // The configured keys are read under the owner's identity. Without the keys
                // service, the shortcut now on the action is shown.
                const QString teclas = keys ? keys->GetTeclas(a->objectName(), OwnerIDConfigKey) : ShortCutToText(a->shortcut());
                if (busqueda) {
                    busqueda->Append();
                    // The search dataset gets texts cut to 100, 20 and 50 characters, while the
                    // row of the list keeps them whole.
                    busqueda->FieldByName(u"Descripcio")->SetAsString(desc.left(100));
                    busqueda->FieldByName(u"Teclas")->SetAsString(teclas.left(20));
                    busqueda->FieldByName(u"Accion")->SetAsString(a->objectName().left(50));
                    busqueda->Post();
                }
                NuevaFila(lbxAcciones, a, QString(), desc, teclas, a->objectName());
            }
            if (busqueda)
                busqueda->FieldByName(u"Descripcio")->DisplayLabel = QStringLiteral("Descripción");
            // Done again after each list with general actions, so in the end the rows of all of
            // them are sorted together by description. The first row is made current because a key
            // pressed on a list with no current row is not assigned.
            if (lbxAcciones->topLevelItemCount() > 0) {
                lbxAcciones->sortItems(colDesc, Qt::AscendingOrder);
                lbxAcciones->setCurrentItem(lbxAcciones->topLevelItem(0));
            }
        }
        if (busqueda)
            busqueda->SetFilteredValue(true);
    } catch (...) {
        fin();
        throw;
    }
    fin();
}

void TfrmConfigureKeysERP::CargarPaginaAdicional(TItemPage *Page)
{
    TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr;
    if (!keys)
        return;
    // The page owns its query, so a reload deletes the old one. The search source is detached
    // first, as it would otherwise still point to it. If no new query comes back, the page stays
    // empty and its source has no dataset.
    if (Page->Busqueda)
        Page->Busqueda->SetDataSet(nullptr);
    delete Page->DataSource;
    Page->DataSource = keys->GetAdicionalQuery(Page->FormAsociado, Page->Lookup, Page->Clasificacion);
    TADODataSetMV *q = Page->DataSource;
    if (!q)
        return;
    // The quick search lists the page's own rows while the page is shown.
    if (!Page->Busqueda)
        Page->Busqueda = new TDataSource(this);
    Page->Busqueda->SetDataSet(q);
    q->OnFilterRecord = [this](TDataSet *d, bool &Accept) { Accept = FiltroBusqueda(d); };
    const bool articulos = Page->Lookup.compare(kArticulos, Qt::CaseInsensitive) == 0;
    for (q->First(); !q->Eof(); q->Next()) {
        QString accion = q->FieldByName(u"accion")->AsString();
        // An article with no stored action name gets one made of the page's Clasificacion and its
        // code: "ART" and "0042" give "ART0042". Saving uses this name to identify the row, so the
        // way it is built must not change.
        if (accion.trimmed().isEmpty())
            accion = Page->Clasificacion + q->FieldByName(u"Cod_Articu")->AsString();
        NuevaFila(Page->GrillaAsociada, nullptr, QString(), q->FieldByName(u"Descripcio")->AsString(),
                  q->FieldByName(u"teclas")->AsString(), accion);
        // The list does not sort itself while it is being filled, so the row just added is the
        // last one. Sorting waits until the loop is over.
        QTreeWidgetItem *item = Page->GrillaAsociada->topLevelItem(Page->GrillaAsociada->topLevelItemCount() - 1);
        if (articulos) {
            item->setText(colArticulo, q->FieldByName(u"Cod_Articu")->AsString());
            // Only the first letter counts, in either case: "m" and "M" both give "Receta". Any
            // other letter, or an empty field, leaves the type blank.
            const QString promo = q->FieldByName(u"Promo_Menu")->AsString().left(1).toUpper();
            item->setText(5, promo == QStringLiteral("A")   ? QStringLiteral("Simple")
                             : promo == QStringLiteral("M") ? QStringLiteral("Receta")
                             : promo == QStringLiteral("P") ? QStringLiteral("Promoción")
                                                            : QString());
            item->setText(6, q->FieldByName(u"favorito")->AsBoolean() ? QStringLiteral("Si") : QStringLiteral("No"));
        }
    }
    q->FieldByName(u"Descripcio")->DisplayLabel = QStringLiteral("Descripción");
    // Codes are compared as text, so "10" comes before "9".
    Page->GrillaAsociada->sortItems(colArticulo, Qt::AscendingOrder);
}

void TfrmConfigureKeysERP::AddPage(const QString &Descripcion, const QString &Clasificacion,
                                   const QString &FormAsociado, const QString &Lookup, const QString &Indice,
                                   TActionList *Actlst, const TActionEvent &OnExecute, const TActionEvent &OnUpdate)
{
    // Adds an empty page. Its rows come only when CargarAcciones meets, in the lists given to the
    // constructor, one with the same name as Actlst; without such a list the page stays empty.
    auto *sheet = new QWidget(PageControl);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QTreeWidget *lista = nuevaLista(sheet, "");
    lista->setHeaderLabels({QStringLiteral("Modificado"), QStringLiteral("Código"), QStringLiteral("Descripción"),
                            QStringLiteral("Teclas Rápidas"), QStringLiteral("Accion")});
    lista->setColumnHidden(colModificado, true);
    lista->setColumnHidden(colAccion, true);
    layout->addWidget(lista);
    ConfigureGrilla(lista, Lookup);
    PageControl->addTab(sheet, Descripcion);
    FAdicionalPage->Add(Descripcion, Clasificacion, FormAsociado, Lookup, Indice, lista, Actlst, OnExecute, OnUpdate);
    lista->setColumnWidth(colDesc, lbxAcciones->columnWidth(colDesc));
    lista->setColumnWidth(colShortCut, 150);
}

void TfrmConfigureKeysERP::ConfigureGrilla(QTreeWidget *TreeList, const QString &Lookup)
{
    // Only article pages get columns 5 and 6. CargarPaginaAdicional writes them under the same
    // condition, so both tests must stay alike.
    if (Lookup.compare(kArticulos, Qt::CaseInsensitive) != 0)
        return;
    TreeList->setColumnCount(7);
    QTreeWidgetItem *header = TreeList->headerItem();
    header->setText(5, QStringLiteral("Tipo"));
    header->setText(6, QStringLiteral("Favorito"));
    TreeList->setColumnWidth(5, 100);
    TreeList->setColumnWidth(6, 100);
}

// ---------------------------------------------------------------------------
// Keys pressed on a list

bool TfrmConfigureKeysERP::TextoDeTecla(const QKeyEvent *Key, QString &Texto, bool &Borrar)
{
    // Decides whether a pressed key can be assigned. True with Borrar means erase the row's keys,
    // true without it means Texto holds the keys in their stored form, and false leaves the key to
    // the window. So F5, Shift+F5 and Ctrl+K are accepted, while F1, Shift+K and a keypad digit
    // are not.
    Texto.clear();
    Borrar = false;
    const int k = Key->key();
    // The keypad flag is left out here and kept apart in its own variable, so that the comparisons
    // with no modifier hold for keypad keys too.
    const Qt::KeyboardModifiers mods = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = Key->modifiers() & Qt::KeypadModifier;
    // Delete alone erases, so it can never be assigned itself. With Ctrl, Shift or Alt it is a
    // combination like any other and is handled below.
    if (k == Qt::Key_Delete && mods == Qt::NoModifier && !keypad) {
        Borrar = true;
        return true;
    }
    if (k == Qt::Key_F1)
        return false;
    if ((k == Qt::Key_Delete && !keypad) || (k >= Qt::Key_F2 && k <= Qt::Key_F12)) {
        Texto = ShortCutToText(QKeySequence(QKeyCombination(mods, Qt::Key(k))));
        return !Texto.isEmpty();
    }
    const bool digito = k >= Qt::Key_0 && k <= Qt::Key_9;
    const bool letra = k >= Qt::Key_A && k <= Qt::Key_Z;
    const bool operadorTeclado = keypad && (k == Qt::Key_Asterisk || k == Qt::Key_Plus || k == Qt::Key_Minus
                                            || k == Qt::Key_Period || k == Qt::Key_Slash || k == Qt::Key_Comma);
    // Letters, digits and keypad operators are refused with Shift, which is why Shift is not among
    // the modifiers kept below. Function keys have returned by now and may carry it.
    if (!(digito || letra || operadorTeclado) || (mods & Qt::ShiftModifier) || (keypad && digito))
        return false;
    // The keypad's operators keep the keypad in their stored name ("Num *").
    Qt::KeyboardModifiers keep = mods & (Qt::ControlModifier | Qt::AltModifier);
    if (operadorTeclado)
        keep |= Qt::KeypadModifier;
    // A key the stored format has no name for cannot be kept.
    Texto = ShortCutToText(QKeySequence(QKeyCombination(keep, Qt::Key(k))));
    return !Texto.isEmpty();
}

bool TfrmConfigureKeysERP::lbxAccionesKeyDown(QTreeWidget *Lista, QKeyEvent *Key)
{
    // Returns whether the key was consumed. With no current row there is nothing to assign to, and
    // the key goes on to the window.
    QTreeWidgetItem *row = Lista ? Lista->currentItem() : nullptr;
    if (!row)
        return false;
    QString texto;
    bool borrar = false;
    if (!TextoDeTecla(Key, texto, borrar))
        return false;
    if (borrar) {
        // Erasing a row that has no keys changes nothing: it is neither marked nor puts the window
        // in edit mode, but the Delete key is still consumed.
        if (!row->text(colShortCut).isEmpty()) {
            row->setText(colShortCut, QString());
            row->setText(colModificado, kModificado);
            Lista->viewport()->update();
            SetModoEdit(true);
        }
        return true;
    }
    AsignarTeclas(Lista, texto);
    return true;
}

void TfrmConfigureKeysERP::ChequearDuplicado(QTreeWidget *L, QTreeWidget *Lista, const QString &Texto)
{
    // Throws when a row of L already has these keys. L is the list searched and Lista the one with
    // the row being assigned. The comparison is with the texts on screen, so assignments not saved
    // yet count as well.
    if (Texto.trimmed().isEmpty())
        return;
    QTreeWidgetItem *focused = Lista->currentItem();
    QTreeWidgetItem *focusedOfL = L->currentItem();
    for (int i = 0; i < L->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = L->topLevelItem(i);
        // The row being assigned may already hold the same keys, so pressing F5 on a row that
        // shows F5 is no duplicate. When L is another list, the focused row is not in it and every
        // row of L is compared.
        if (row == focused || row->text(colShortCut) != Texto)
            continue;
        if (focusedOfL)
            L->setCurrentItem(focusedOfL);
        throw Exception(QStringLiteral("La acción %1 ya contiene la secuencia de teclas %2.")
                            .arg(QLatin1Char('"') + row->text(colDesc) + QLatin1Char('"'),
                                 ShortCutToText(TextToShortCut(Texto))));
    }
}

void TfrmConfigureKeysERP::AsignarTeclas(QTreeWidget *Lista, const QString &Texto)
{
    IniciarEspera();
    try {
        // All the lists are checked before the row is touched, so a refused combination leaves the
        // row, its mark and the edit mode as they were.
        for (QTreeWidget *L : Listas())
            ChequearDuplicado(L, Lista, Texto);
        if (QTreeWidgetItem *row = Lista->currentItem()) {
            row->setText(colShortCut, Texto);
            row->setText(colModificado, kModificado);
        }
        SetModoEdit(true);
        Lista->viewport()->update();
    } catch (...) {
        // The wait cursor is ended on both ways out, since the duplicate check reports by
        // throwing.
        FinalizarEspera();
        throw;
    }
    FinalizarEspera();
}

bool TfrmConfigureKeysERP::eventFilter(QObject *watched, QEvent *event)
{
    // Seen once, as the window's look at the application's input (its lists'
    // keys and its quick search's events); what is not taken here goes on to
    // the ancestor's keys (Esc, hidden actions).
    if (auto *lista = qobject_cast<QTreeWidget *>(watched); lista && Listas().contains(lista)) {
        // A combination pressed on a list is one to assign, not the window's.
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        if (event->type() == QEvent::KeyPress) {
            bool taken = false;
            // A refused duplicate still consumes its key.
            platform::ui::ApplicationShell::Guard(this, [&] {
                // Set before the call because an exception skips the assignment on the next line;
                // the value then stays true and the key stops here. Without an exception, the
                // handler's own answer replaces it.
                taken = true;
                taken = lbxAccionesKeyDown(lista, static_cast<QKeyEvent *>(event));
            });
            if (taken)
                return true;
        }
    } else if (watched == cxLookupCmbBusquedaRapida) {
        // A double click empties the search box and then refilters by hand, because clearing it
        // from code is not reported as typing.
        if (event->type() == QEvent::MouseButtonDblClick) {
            cxLookupCmbBusquedaRapida->clear();
            BusquedaRapidaCambio();
            return true;
        }
        // Not taken: the box still gets its own event once the focus has been directed to the list
        // with the row found.
        if (event->type() == QEvent::FocusOut)
            cxLookupCmbBusquedaRapidaExit();
    }
    return TfrmAncestroProcesoERP::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Saving

void TfrmConfigureKeysERP::AplicarCambios()
{
    // No row is passed along here. The marked ones are handed over by GuardarCambios when the data
    // module calls OnScrollActions.
    if (FDm)
        FDm->Grabar();
}

void TfrmConfigureKeysERP::GuardarCambios()
{
    // FDm must be set, which holds because this runs as its callback. Erased keys are handed over
    // as an empty text. The marks are left in place and are cleared only by AplicarAAcciones,
    // after the saving.
    auto guardar = [this](QTreeWidget *Lista, const QString &Form) {
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = Lista->topLevelItem(i);
            if (row->text(colModificado) == kModificado)
                FDm->ActualizarAccion(row->text(colAccion), Form, row->text(colShortCut));
        }
    };
    // General rows are saved under the owner's identity, and the rows of each page under the
    // FormAsociado it was added with.
    guardar(lbxAcciones, OwnerIDConfigKey);
    for (const TItemPage *p : FAdicionalPage->lista)
        guardar(p->GrillaAsociada, p->FormAsociado);
}

void TfrmConfigureKeysERP::AplicarAAcciones()
{
    for (QTreeWidget *Lista : Listas()) {
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = Lista->topLevelItem(i);
            // Every general row is applied, modified or not. Rows of additional pages have no
            // action and only lose their mark; article shortcuts are renewed in FormClose.
            if (QAction *a = accionDeFila(row))
                a->setShortcut(TextToShortCut(row->text(colShortCut)));
            row->setText(colModificado, kSinCambios);
        }
    }
    if (TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr)
        keys->InicializarFormTeclas();
}

void TfrmConfigureKeysERP::Cancelar()
{
    TfrmAncestroProcesoERP::Cancelar();
    // Reloading is what undoes the assignments: they lived only in the rows, which are now filled
    // again from the stored keys.
    CargarAcciones();
}

void TfrmConfigureKeysERP::DespuesDeAceptar()
{
    EnfocarControl(cxLookupCmbBusquedaRapida);
}

// ---------------------------------------------------------------------------
// Default keys

void TfrmConfigureKeysERP::actValoresAnterioresExecute()
{
    TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr;
    if (!keys)
        return;
    IniciarEspera();
    try {
        // The order matters: the keys are restored first, the owner's action lists are brought up
        // to date next, and the rows are reloaded last so that they show the result. Assignments
        // not saved are dropped by that reload.
        keys->RestaurarTeclas(OwnerIDConfigKey);
        keys->GetShortCuts(FActionList, OwnerIDConfigKey);
        CargarAcciones();
    } catch (...) {
        FinalizarEspera();
        throw;
    }
    FinalizarEspera();
}

void TfrmConfigureKeysERP::actValoresAnteriorSistemaExecute()
{
    // Any answer other than yes leaves everything as it is. The question is asked here and not
    // when restoring a single window, since this reaches further than the window being configured.
    if (MirvaMessageBox(QStringLiteral("¿Restaura las Teclas Rápidas Por Defecto?."), TInitApp::ApplicationTitle(),
                        MB_YESNO)
        != IDYES)
        return;
    TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr;
    if (!keys)
        return;
    IniciarEspera();
    try {
        keys->Datamodule()->RestaurarTeclas(QString());
        // Only the action lists given to this window are refreshed here.
        keys->GetShortCuts(FActionList, OwnerIDConfigKey);
        CargarAcciones();
    } catch (...) {
        FinalizarEspera();
        throw;
    }
    FinalizarEspera();
}

// ---------------------------------------------------------------------------
// Pages and quick search

void TfrmConfigureKeysERP::actVerTeclasGeneralesExecute()
{
    PageControl->setCurrentWidget(TsGeneral);
}

void TfrmConfigureKeysERP::actVerTeclasArticulosExecute()
{
    // Looks for the same caption as the update rule of this action, so the text has to be changed
    // in both places. Without such a tab nothing happens.
    for (int i = 0; i < PageControl->count(); ++i) {
        if (PageControl->tabText(i) == QStringLiteral("Artículos")) {
            PageControl->setCurrentIndex(i);
            return;
        }
    }
}

void TfrmConfigureKeysERP::PageControlPageChanging(int Index)
{
    Q_UNUSED(Index);
    // The quick search searches the page shown: the actions, or the page's items.
    TItemPage *pagina = PaginaActual();
    // Each page searches its own rows. A page whose query was never loaded has no source, and the
    // box then keeps the one it had.
    TDataSource *fuente = pagina ? pagina->Busqueda : DataSourceAcciones;
    if (fuente && cxLookupCmbBusquedaRapida->ListSource() != fuente)
        cxLookupCmbBusquedaRapida->SetListSource(fuente);
    // The text typed for one page is not carried over to the next. The call below then filters the
    // page now shown with the empty text, which lets all its rows through again.
    cxLookupCmbBusquedaRapida->clear();
    FTextoBusqueda.clear();
    BusquedaRapidaCambio();
    EnfocarControl(cxLookupCmbBusquedaRapida);
}

bool TfrmConfigureKeysERP::FiltroBusqueda(TDataSet *DataSet)
{
    // The typed text is searched for as written: it is never filter syntax.
    if (FTextoBusqueda.isEmpty())
        return true;
    // A row passes when either its description or its keys contain the text, ignoring case: "f5"
    // finds the action with the keys "F5" as well as one that mentions F5 in its description. Both
    // fields must exist in every dataset filtered with this.
    return DataSet->FieldByName(u"Descripcio")->AsString().contains(FTextoBusqueda, Qt::CaseInsensitive)
           || DataSet->FieldByName(u"Teclas")->AsString().contains(FTextoBusqueda, Qt::CaseInsensitive);
}

void TfrmConfigureKeysERP::BusquedaRapidaCambio()
{
    FTextoBusqueda = cxLookupCmbBusquedaRapida->text();
    if (PageControl->currentWidget() == TsGeneral) {
        if (FDm) {
            // The dataset cannot know that FTextoBusqueda changed, so the filter is switched off
            // and on to have every record tested again. The page datasets below need the same.
            FDm->memDataAcciones->SetFilteredValue(false);
            FDm->memDataAcciones->SetFilteredValue(true);
        }
        return;
    }
    // Other pages: the page's items whose description or keys hold the text.
    if (TItemPage *pagina = PaginaActual(); pagina && pagina->DataSource) {
        pagina->DataSource->SetFilteredValue(false);
        pagina->DataSource->SetFilteredValue(true);
    }
}

void TfrmConfigureKeysERP::BusquedaRapidaElegida()
{
    // A null key means that nothing was chosen, so the row, the flags and the filter stay as they
    // are.
    const DbValue key = cxLookupCmbBusquedaRapida->KeyValue();
    if (key.isNull())
        return;
    if (PageControl->currentWidget() == TsGeneral) {
        // On the general page the key is the action's name, which is compared with the hidden name
        // column and does not depend on the description shown.
        const QString accion = key.toString();
        for (int i = 0; i < lbxAcciones->topLevelItemCount(); ++i) {
            if (lbxAcciones->topLevelItem(i)->text(colAccion) == accion) {
                lbxAcciones->setCurrentItem(lbxAcciones->topLevelItem(i));
                EncontroAccion = true;
                break;
            }
        }
    } else {
        // On the other pages the row is found by its description, in all the pages and not only in
        // the one shown. The break leaves just the inner loop, so if two pages have the same
        // description, the later one is remembered for the focus.
        const QString texto = cxLookupCmbBusquedaRapida->text();
        for (const TItemPage *p : FAdicionalPage->lista) {
            for (int i = 0; i < p->GrillaAsociada->topLevelItemCount(); ++i) {
                if (p->GrillaAsociada->topLevelItem(i)->text(colDesc) == texto) {
                    p->GrillaAsociada->setCurrentItem(p->GrillaAsociada->topLevelItem(i));
                    GrillaArticulos = p->GrillaAsociada;
                    EncontroArticulo = true;
                    break;
                }
            }
        }
    }
    // Once a row is chosen the search is over: the text is forgotten and the filters are lifted,
    // so that the next search starts from all the rows.
    FTextoBusqueda.clear();
    if (FDm)
        FDm->memDataAcciones->SetFilteredValue(false);
    if (TItemPage *pagina = PaginaActual(); pagina && pagina->DataSource)
        pagina->DataSource->SetFilteredValue(false);
}

void TfrmConfigureKeysERP::cxLookupCmbBusquedaRapidaExit()
{
    // The focus moves to the list only when the search box loses it after a hit, so that the next
    // key pressed is assigned to the row found. The flag is cleared before the focus moves, and
    // leaving the box without a new hit does nothing.
    if (EncontroAccion) {
        EncontroAccion = false;
        lbxAcciones->setFocus(Qt::OtherFocusReason);
    } else if (EncontroArticulo) {
        EncontroArticulo = false;
        if (GrillaArticulos)
            GrillaArticulos->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------------------
// Closing

void TfrmConfigureKeysERP::FormClose()
{
    TConfigureKeys *keys = Inicializacion ? Inicializacion->ConfigureKeys() : nullptr;
    if (keys) {
        // Gives the keys service what AddPage received for each article page, so that the
        // shortcuts of its action list are loaded again with their handlers. It runs at every
        // close, whether changes were accepted or not, and passes over pages without an action
        // list.
        for (const TItemPage *p : FAdicionalPage->lista) {
            if (p->Lookup.compare(kArticulos, Qt::CaseInsensitive) != 0 || !p->Actlst)
                continue;
            keys->GetAdicionalShortCuts(p->Actlst, p->FormAsociado, p->Clasificacion, p->OnExecute, p->OnUpdate,
                                        p->indice, p->Lookup, QStringLiteral("Cod_Articu"),
                                        QStringLiteral("Descripcio"));
        }
    }
    // The ancestor's closing comes last, once the pages' action lists have been renewed.
    TfrmAncestroProcesoERP::FormClose();
}
