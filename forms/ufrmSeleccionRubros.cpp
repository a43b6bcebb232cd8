/*
 * Drives the folder dialog from loading to the answer. Execute first calls FormShow, which
 * connects, fills the tree frame and applies the mode before anything is visible, and starts the
 * modal loop if that succeeded. The show event then sorts the tree and gives it the focus. Both
 * buttons and F10 end in done, which asks FormCloseQuery; there an accepted result is checked, and
 * the folder is stored or the item classified, before the window closes. Connection strings, table
 * and index names and the mode must be set before Execute, because FormShow reads them.
 */
#include "ufrmSeleccionRubros.h"

#include "app/ModalRunner.h"
#include "app/uMirvaMessage.h"
#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kAtencion = QStringLiteral("Atención");

// Takes the QString text directly from the two classes that carry one; for the rest, what() is
// decoded as UTF-8.
QString MessageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    if (const auto *de = dynamic_cast<const platform::db::DatabaseError *>(&e))
        return de->message();
    return QString::fromUtf8(e.what());
}

// A connection of the dialog; named when the name is free (another dialog
// of the same kind may hold it).
TCB4DataBaseMV *NuevaConexion(QObject *owner, const QString &name)
{
    auto *c = new TCB4DataBaseMV(owner);
    c->setObjectName(name);
    // With two dialogs alive, the second finds the name taken: its connection keeps the object
    // name but gets no database name, and is reached through the member pointer.
    if (!TCB4DataBaseMV::FindDatabase(name))
        c->SetDatabaseName(name);
    return c;
}

} // namespace

TfrmSeleccionRubros::TfrmSeleccionRubros(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSeleccionRubros"));
    setWindowTitle(QStringLiteral("Clasificador"));
    resize(402, 455);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    cbSystemDatabase = NuevaConexion(this, QStringLiteral("cbSystemDatabase"));
    cbCurrentDatabase = NuevaConexion(this, QStringLiteral("cbCurrentDatabase"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Created before its panel exists because the tool bar buttons below need its actions; it gets
    // its parent further down.
    FrameArbolClasificador = new TFrameArbolClasificador;

    dxBarManager1Bar1 = new QToolBar(QStringLiteral("Opciones"), this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setMovable(false);
    dxBarManager1Bar1->setFloatable(false);
    dxBarManager1Bar1->setIconSize(QSize(16, 16));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto barButton = [this](const char *name, QAction *action, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(dxBarManager1Bar1);
        b->setObjectName(QString::fromLatin1(name));
        // setDefaultAction copies the action's text and tool tip into the button, so the caption
        // and hint must be set after it.
        b->setDefaultAction(action);
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        dxBarManager1Bar1->addWidget(b);
        return b;
    };
    dxBarButtonSeleccionar = barButton("dxBarButtonSeleccionar", FrameArbolClasificador->actToolbarSelect,
                                       QStringLiteral("Seleccionar"), QStringLiteral("Seleccionar (Ctrl + Esp)"));
    dxBarButtonDeseleccionar = barButton("dxBarButtonDeseleccionar", FrameArbolClasificador->actToolbarDeselect,
                                         QStringLiteral("Deseleccionar"), QStringLiteral("Deseleccionar (Ctrl + Esp)"));
    layout->addWidget(dxBarManager1Bar1);

    pnlTituloDisponibles = new QWidget(this);
    pnlTituloDisponibles->setObjectName(QStringLiteral("pnlTituloDisponibles"));
    pnlTituloDisponibles->setFixedHeight(33);
    // Makes the panel paint the Window colour of its palette, which is set at the end of the
    // constructor.
    pnlTituloDisponibles->setAutoFillBackground(true);
    lblTitulo = new QLabel(QStringLiteral("Carpetas disponibles"), pnlTituloDisponibles);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(10);
    lblTitulo->setFont(big);
    auto *titleLayout = new QHBoxLayout(pnlTituloDisponibles);
    titleLayout->setContentsMargins(8, 0, 8, 0);
    titleLayout->addWidget(lblTitulo);
    layout->addWidget(pnlTituloDisponibles);

    pnlMasterDisponibles = new QWidget(this);
    pnlMasterDisponibles->setObjectName(QStringLiteral("pnlMasterDisponibles"));
    auto *treeLayout = new QVBoxLayout(pnlMasterDisponibles);
    treeLayout->setContentsMargins(4, 4, 4, 4);
    FrameArbolClasificador->setParent(pnlMasterDisponibles);
    treeLayout->addWidget(FrameArbolClasificador);
    layout->addWidget(pnlMasterDisponibles, 1);

    pnlMasterSelector = new QWidget(this);
    pnlMasterSelector->setObjectName(QStringLiteral("pnlMasterSelector"));
    pnlMasterSelector->setFixedHeight(48);
    actOK = new QAction(QStringLiteral("&Aceptar"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actOK->setShortcut(QKeySequence(Qt::Key_F10));
    actOK->setShortcutContext(Qt::WindowShortcut);
    QIcon accept;
    TRadRepositoryImages::GetIcon(ieNavAccept, accept, is16p);
    actOK->setIcon(accept);
    actCancel = new QAction(QStringLiteral("&Cancelar"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    // A shortcut works only for an action added to a widget; without this F10 would do nothing.
    // actCancel has no shortcut and needs no such call, as Esc reaches done through
    // QDialog::reject.
    addAction(actOK);
    connect(actOK, &QAction::triggered, this, [this] { done(Accepted); });
    connect(actCancel, &QAction::triggered, this, [this] { done(Rejected); });
    // The button takes the icon and text once, here, so the action must have both by now; later
    // changes to it do not reach the button.
    btnAceptar = new QPushButton(actOK->icon(), actOK->text(), pnlMasterSelector);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar = new QPushButton(actCancel->text(), pnlMasterSelector);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in the tree could otherwise
    // click one of them.
    btnAceptar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, actOK, &QAction::trigger);
    connect(btnCancelar, &QPushButton::clicked, actCancel, &QAction::trigger);
    auto *buttons = new QHBoxLayout(pnlMasterSelector);
    buttons->addStretch(1);
    buttons->addWidget(btnAceptar);
    buttons->addWidget(btnCancelar);
    layout->addWidget(pnlMasterSelector);

    FTheme.SetStyleToForm(this);
    // The title band gets its own colours after the form's style, so that these are the ones that
    // remain.
    QPalette grey = pnlTituloDisponibles->palette();
    grey.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xF7));
    grey.setColor(QPalette::WindowText, Qt::black);
    pnlTituloDisponibles->setPalette(grey);
    FTheme.SetStyleToToolBar(dxBarManager1Bar1);
}

TfrmSeleccionRubros::~TfrmSeleccionRubros()
{
    CloseDatabases();
}

// Turning the mode off also forgets the item, so the next FormShow hands the frame an empty code.
// Turning it on keeps whatever ItemAClasificar already holds.
void TfrmSeleccionRubros::SetInsertMode(bool Value)
{
    FInsertMode = Value;
    FrameArbolClasificador->SetInsertMode(Value);
    if (!Value)
        FItemAClasificar = TItemAClasificar{};
}

// Also refreshes JoinCodesForMaster from the current marks, so read that member after this call,
// not before.
QStringList TfrmSeleccionRubros::SelectedItems()
{
    JoinCodesForMaster = FrameArbolClasificador->JoinCodesForMaster();
    return FrameArbolClasificador->FolderItems();
}

QStringList TfrmSeleccionRubros::SelectedFoldersNames() const
{
    return FrameArbolClasificador->FolderNames();
}

// Skips a connection that is not open, so it can be called repeatedly: before each load, from
// outside and again in the destructor.
void TfrmSeleccionRubros::CloseDatabases()
{
    for (TCB4DataBaseMV *c : {cbSystemDatabase, cbCurrentDatabase})
        if (c->Connected())
            c->Close();
}

bool TfrmSeleccionRubros::FormShow()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TfrmSeleccionRubros.FormShow"));
    FrameArbolClasificador->SetMultiSelect(MultiSelect);
    FrameArbolClasificador->SetCodeToInsert(FItemAClasificar.Codigo);
    dxBarManager1Bar1->setVisible(MultiSelect);
    bool ok = true;
    // A tree of 0 or 1 nodes counts as not loaded. With Reload false and no insert mode, 2 nodes
    // are reused as they stand, while 1 node causes a new load.
    if (Reload || FInsertMode || FrameArbolClasificador->NodeCount() < 2) {
        try {
            // Closed before the new strings are set; both connections are then opened before the
            // frame receives them, since InitializeFolders comes right after.
            CloseDatabases();
            cbSystemDatabase->SetConnectionString(RsaDecryptHexText(SystemConnectionString));
            cbCurrentDatabase->SetConnectionString(RsaDecryptHexText(DatabaseConnectionString));
            cbSystemDatabase->Open();
            cbCurrentDatabase->Open();
            FrameArbolClasificador->SetCurrentDatabase(cbCurrentDatabase);
            FrameArbolClasificador->SetSystemDatabase(cbSystemDatabase);
            FrameArbolClasificador->InitializeFolders(MasterTableeName, MasterIndexName, ModuleChar, FolderIndexName);
            // The same limit as above, now after loading: a result of 0 or 1 nodes is thrown so
            // that it takes the same road as a connection error, with log entry, message and a
            // false answer.
            if (FrameArbolClasificador->NodeCount() < 2)
                throw Exception(QStringLiteral("No existen items clasificados"));
            FrameArbolClasificador->FrameEnter();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TfrmSeleccionRubros.FormShow ") + MessageOf(e));
            MirvaMessageBox(MessageOf(e), kAtencion, MB_OK | MB_ICONWARNING);
            ok = false;
        }
        Reload = false;
    }
    // Has to follow the load, because the node must exist to be selected. The key is the one
    // stored by the last accepted single selection, unless the caller has set another.
    if (ok && !SelectedIDFolder.isEmpty())
        FrameArbolClasificador->SelectFolder(SelectedIDFolder);
    if (ok && FInsertMode) {
        lblTitulo->setText(QStringLiteral("Clasificar: ") + FItemAClasificar.Descripcion.trimmed());
        setWindowTitle(QStringLiteral("Seleccione la ubicación deseada"));
    }
    TManagedLogFile::Write(ltDown, QStringLiteral("TfrmSeleccionRubros.FormShow"));
    return ok;
}

void TfrmSeleccionRubros::FormActivate()
{
    FrameArbolClasificador->SortNodes();
    if (!FrameArbolClasificador->dxArbolClasificador->hasFocus())
        FrameArbolClasificador->dxArbolClasificador->setFocus();
}

void TfrmSeleccionRubros::showEvent(QShowEvent *Event)
{
    // The base class handles the event first. FormActivate then runs on each show event, so a tree
    // reused from an earlier showing is sorted and focused again.
    QDialog::showEvent(Event);
    FormActivate();
}

int TfrmSeleccionRubros::Execute()
{
    if (!FormShow()) {
        // No modal loop runs here, so the result is set by hand; otherwise result() could still
        // answer Accepted from an earlier showing.
        setResult(Rejected);
        return Rejected;
    }
    return RunModal(*this);
}

// Any result but Accepted passes at once and leaves the stored selection alone. For Accepted,
// insert mode is tested before MultiSelect and therefore wins when both are set.
bool TfrmSeleccionRubros::FormCloseQuery(int Result)
{
    if (Result != Accepted)
        return true;
    TFrameArbolClasificador *frame = FrameArbolClasificador;
    const QList<QTreeWidgetItem *> nodes = frame->Nodes();
    // An empty tree counts as marked, so it never causes the refusal: 0 nodes give true, 5 nodes
    // without a mark give false.
    const bool anyMarked =
        nodes.isEmpty() || std::any_of(nodes.begin(), nodes.end(), [](QTreeWidgetItem *n) { return TFrameArbolClasificador::Marked(n); });
    if (FInsertMode) {
        if (!anyMarked) {
            MirvaMessageBox(QStringLiteral("Debe seleccionar al menos una carpeta"), kAtencion,
                            MB_OK | MB_ICONWARNING);
            return false;
        }
        // trigger() does nothing on a disabled action, so it is enabled first. The item is filed
        // here, while the dialog is still open.
        frame->actAddItemToSelectedFolder->setEnabled(true);
        frame->actAddItemToSelectedFolder->trigger();
        return true;
    }
    if (!MultiSelect) {
        // Single selection goes by the current row, not by marks. Without a current row both
        // members keep their former values and the dialog still closes.
        if (QTreeWidgetItem *node = frame->dxArbolClasificador->currentItem()) {
            SelectedFolder = node->text(0);
            SelectedIDFolder = node->data(0, TFrameArbolClasificador::KeyRole).toString();
        }
        return true;
    }
    if (!anyMarked) {
        MirvaMessageBox(QStringLiteral("Debe seleccionar al menos una carpeta"), kAtencion, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Every way of closing, whether button, F10, Esc or the title bar, arrives here. Returning without
// the base call keeps the window open and its modal loop running, so the user can correct the
// selection after the message.
void TfrmSeleccionRubros::done(int Result)
{
    if (!FormCloseQuery(Result))
        return;
    QDialog::done(Result);
}
