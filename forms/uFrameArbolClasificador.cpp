/*
 * Shows a classifier's folders as a tree and turns the user's marks into either an SQL condition
 * or new item rows. InitializeFolders opens the data module and builds the nodes; the mouse,
 * keyboard and menu handlers then lead to DoActionSeleccion, which applies the insert-mode rules
 * and sets the marks. The marks live only in the nodes, so rebuilding the tree loses them.
 * GetWhereSentenceForJoin, FolderItems and actAddItemToSelectedFolderExecute read them back by
 * walking the whole tree, and RefreshItems must follow a change of marks to bring the bold text up
 * to date.
 */
#include "uFrameArbolClasificador.h"

#include "app/uMirvaMessage.h"
#include "foundation/UDmImages.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/db/SqlDialect.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace platform::db;

namespace {

const QString kAtencion = QStringLiteral("Atención");
const QString kRaiz = QStringLiteral("(");

QString Texto(const TDataSet *ds, int row, const char *name)
{
    // A column the table lacks reads as empty text instead of failing.
    const TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? ds->FieldValueAt(row, f).toString() : QString();
}

// Adds the node itself before its children, so a parent precedes its branch in the list.
void CollectNodes(QTreeWidgetItem *node, QList<QTreeWidgetItem *> &out)
{
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        CollectNodes(node->child(i), out);
}

// Counts from 1: a top-level folder is level 1, its child level 2.
int Level(const QTreeWidgetItem *node)
{
    int level = 1;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

// The first marked leaf below node, depth first.
QTreeWidgetItem *MarkedLeaf(QTreeWidgetItem *node)
{
    // Only childless folders count: a marked folder with children is searched but not returned
    // itself. A childless start node can be its own answer.
    if (node->childCount() == 0)
        return TFrameArbolClasificador::Marked(node) ? node : nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem *leaf = MarkedLeaf(node->child(i)))
            return leaf;
    return nullptr;
}

} // namespace

QString TituloClasificador(const QString &MasterTable)
{
    // Upper case makes the match ignore case, so "gva14" is found too; blanks are not trimmed.
    const QString t = MasterTable.toUpper();
    if (t == QLatin1String("GVA14") || t == QLatin1String("GVV14C"))
        return QStringLiteral("Clasificador de clientes");
    if (t == QLatin1String("STA11") || t == QLatin1String("STV11C"))
        return QStringLiteral("Clasificador de artículos");
    if (t == QLatin1String("CPA01"))
        return QStringLiteral("Clasificador de proveedores");
    if (t == QLatin1String("GVA19") || t == QLatin1String("GVV19C"))
        return QStringLiteral("Clasificador de clientes potenciales");
    return QString();
}

TFrameArbolClasificador::TFrameArbolClasificador(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FrameArbolClasificador"));
    FDm = platform::ui::TDataModule::Create<TdmArbolClasificador>(this);

    FImgList = new TImageList(16, 16, this);
    QPixmap open, selected;
    TRadRepositoryImages::GetBitmap(ieActOpenFolder, open, is16p);
    TRadRepositoryImages::GetBitmap(ieActSelectedFolder, selected, is16p);
    // The order matters: position 0 is the open folder and 1 the selected one, and both SetMark
    // and the actions ask for them by number.
    FImgList->Add(open);
    FImgList->Add(selected);

    dxArbolClasificador = new QTreeWidget(this);
    dxArbolClasificador->setObjectName(QStringLiteral("dxArbolClasificador"));
    dxArbolClasificador->setHeaderHidden(true);
    dxArbolClasificador->setColumnCount(1);
    dxArbolClasificador->setIndentation(19);
    dxArbolClasificador->setIconSize(QSize(16, 16));
    dxArbolClasificador->setSelectionMode(QAbstractItemView::SingleSelection);
    dxArbolClasificador->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxArbolClasificador->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both objects need the filter: key presses arrive at the tree, mouse presses at its viewport.
    dxArbolClasificador->installEventFilter(this);
    dxArbolClasificador->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxArbolClasificador);

    // The tag is what DoActionSeleccion reads from the action: 0 and 2 mark, 1 and 3 clear, and 2
    // and 3 ask for the whole branch. A negative image leaves the action without an icon.
    auto action = [this](const char *name, int tag, const QString &caption, bool visible, int image) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setData(tag);
        a->setVisible(visible);
        if (image >= 0)
            a->setIcon(FImgList->Icon(image));
        return a;
    };
    actSeleccionar = action("actSeleccionar", 0, QStringLiteral("&Seleccionar carpeta"), true, 1);
    actDeSeleccionar = action("actDeSeleccionar", 1, QStringLiteral("&Deseleccionar carpeta"), true, 0);
    // This action and the next are hidden, and so are their menu entries, but Ctrl+Space still
    // passes them straight to DoActionSeleccion for their tags.
    actSeleccionarTodos = action("actSeleccionarTodos", 2, QStringLiteral("Seleccionar &carpeta completa"), false, -1);
    actDeseleccionarTodos =
        action("actDeseleccionarTodos", 3, QStringLiteral("Deselecciona&r carpeta completa"), false, -1);
    actToolbarSelect = action("actToolbarSelect", 0, QString(), true, 1);
    actToolbarDeselect = action("actToolbarDeselect", 1, QString(), true, 0);
    actAddItemToSelectedFolder = action("actAddItemToSelectedFolder", 0, QStringLiteral("Clasificar"), true, -1);
    for (QAction *a : {actSeleccionar, actDeSeleccionar, actSeleccionarTodos, actDeseleccionarTodos, actToolbarSelect,
                       actToolbarDeselect})
        connect(a, &QAction::triggered, this, [this, a] { DoActionSeleccion(a); });
    connect(actAddItemToSelectedFolder, &QAction::triggered, this, [this] { actAddItemToSelectedFolderExecute(); });

    popOpcionesSeleccion = new QMenu(this);
    popOpcionesSeleccion->setObjectName(QStringLiteral("popOpcionesSeleccion"));
    // Each menu entry is a separate action that triggers its source. Icon, text and visibility are
    // copied once here, so a later change to the source does not reach the menu.
    auto item = [this](const char *name, QAction *source) {
        QAction *a = popOpcionesSeleccion->addAction(source->icon(), source->text());
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(source->isVisible());
        connect(a, &QAction::triggered, source, &QAction::trigger);
        return a;
    };
    Seleccionar1 = item("Seleccionar1", actSeleccionar);
    Deseleccionar1 = item("Deseleccionar1", actDeSeleccionar);
    N1 = popOpcionesSeleccion->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Seleccionartodos1 = item("Seleccionartodos1", actSeleccionarTodos);
    Deseleccionartodos1 = item("Deseleccionartodos1", actDeseleccionarTodos);
    connect(dxArbolClasificador, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popOpcionesSeleccionPopup(pos); });
    // Outside multi-select mode the bold text follows the current node, so each move needs a
    // refresh.
    connect(dxArbolClasificador, &QTreeWidget::currentItemChanged, this, [this] { RefreshItems(); });
}

TFrameArbolClasificador::~TFrameArbolClasificador() = default;

void TFrameArbolClasificador::SetMultiSelect(bool Value)
{
    // Existing marks survive the switch; only the rule for the bold text changes.
    FMultiSelect = Value;
    RefreshItems();
}

void TFrameArbolClasificador::SetInsertMode(bool Value)
{
    FInsertMode = Value;
    // The title comes from the master table already set in the data module, so InitializeFolders
    // has to run first. Called afterwards, it would replace a known table's title and drop this
    // suffix. GVA14 in insert mode gives "CLASIFICADOR DE CLIENTES - CLASIFICACION ".
    QString title = TituloClasificador(FDm->MasterTableName());
    title += Value ? QStringLiteral(" - Clasificacion ") : QStringLiteral(" - Seleccion ");
    if (QWidget *form = window(); form && form != this)
        form->setWindowTitle(title.toUpper());
}

void TFrameArbolClasificador::TitleParentForm(const QString &MasterTable, bool)
{
    // window() returns the frame itself while it has no parent; there is then no form to title.
    QWidget *form = window();
    if (!form || form == this)
        return;
    const QString title = TituloClasificador(MasterTable);
    // A table without a title of its own leaves the form's present title, in upper case.
    form->setWindowTitle((title.isEmpty() ? form->windowTitle() : title).toUpper());
}

void TFrameArbolClasificador::InitializeFolders(const QString &MasterTableName, const QString &MasterIndexName,
                                                const QString &ModuleChar, const QString &FolderIndexName)
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TFrameArbolClasificador.InitializeFolders"));
    // The names and the module letters go in before Initialize, which opens the classifier they
    // describe; the tree is built last because it reads the opened folders.
    FDm->SetMasterTableName(MasterTableName);
    FDm->MasterIndexName = MasterIndexName;
    FDm->FoldersIndexName = FolderIndexName;
    // One index name serves both the folders and the items.
    FDm->ItemsIndexName = FolderIndexName;
    FDm->CurrentModule = ModuleChar;
    FDm->Initialize();
    BuildTree();
    TitleParentForm(MasterTableName, true);
    TManagedLogFile::Write(ltDown, QStringLiteral("TFrameArbolClasificador.InitializeFolders"));
}

void TFrameArbolClasificador::BuildTree()
{
    dxArbolClasificador->clear();
    TCB4TableMV *f = FDm->CB4TblMvFolders;
    // Initialize can stop without opening the folders; the tree then stays empty.
    if (!f->Active())
        return;
    struct Row
    {
        QString key, parent, text;
    };
    QList<Row> rows;
    for (int i = 0; i < int(f->VisibleRows().size()); ++i)
        rows.append({Texto(f, i, "IdFolder"), Texto(f, i, "IDPARENT"), Texto(f, i, "DESCRIP")});
    // Children by their parent's key (trailing blanks do not count).
    QHash<QString, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i)
        children[rows[i].parent.trimmed()].append(i);
    // Adds the rows whose parent is key, then descends into each of them. With A under "(" and B
    // under A, the first call makes A a top-level node and the nested one puts B below it. A
    // folder whose chain of parents does not lead to "(" gets no node. Depth 0 is the top level,
    // so at most 65 levels are built.
    std::function<void(QTreeWidgetItem *, const QString &, int)> add = [&](QTreeWidgetItem *parent,
                                                                          const QString &key, int depth) {
        // A cycle of parents would never end.
        if (depth > 64)
            return;
        for (int i : children.value(key.trimmed())) {
            auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(dxArbolClasificador);
            node->setText(0, rows[i].text);
            node->setToolTip(0, rows[i].text);
            // The key is stored as read, blanks included, so comparisons have to trim it as
            // SelectFolder does.
            node->setData(0, KeyRole, rows[i].key);
            node->setData(0, ImageIndexRole, 0);
            node->setIcon(0, FImgList->Icon(0));
            add(node, rows[i].key, depth + 1);
        }
    };
    add(nullptr, kRaiz, 0);
    SortNodes();
    RefreshItems();
}

void TFrameArbolClasificador::SortNodes()
{
    dxArbolClasificador->sortItems(0, Qt::AscendingOrder);
}

QList<QTreeWidgetItem *> TFrameArbolClasificador::Nodes() const
{
    // The list is made afresh on each call, and its pointers hold only until BuildTree clears the
    // tree.
    QList<QTreeWidgetItem *> all;
    for (int i = 0; i < dxArbolClasificador->topLevelItemCount(); ++i)
        CollectNodes(dxArbolClasificador->topLevelItem(i), all);
    return all;
}

bool TFrameArbolClasificador::Marked(const QTreeWidgetItem *Node)
{
    // The 2 is a state, not a position in FImgList, which holds just two pictures. A null node
    // counts as unmarked.
    return Node && Node->data(0, ImageIndexRole).toInt() == 2;
}

void TFrameArbolClasificador::SetMark(QTreeWidgetItem *Node, bool Mark)
{
    // State and icon change together here; the bold text does not, so callers finish with
    // RefreshItems.
    Node->setData(0, ImageIndexRole, Mark ? 2 : 0);
    Node->setIcon(0, FImgList->Icon(Mark ? 1 : 0));
}

void TFrameArbolClasificador::RefreshItems()
{
    const QTreeWidgetItem *current = dxArbolClasificador->currentItem();
    for (QTreeWidgetItem *node : Nodes()) {
        QFont font = dxArbolClasificador->font();
        // In multi-select mode every marked folder is bold, otherwise only the current one.
        // Starting from the tree's own font also removes the bold of earlier nodes.
        font.setBold(FMultiSelect ? Marked(node) : node == current);
        node->setFont(0, font);
    }
}

void TFrameArbolClasificador::SelectFolder(const QString &IdFolder)
{
    // A key the data module cannot find leaves the tree as it was.
    if (!FDm->LocateFolder(IdFolder))
        return;
    for (QTreeWidgetItem *node : Nodes())
        if (node->data(0, KeyRole).toString().trimmed() == IdFolder.trimmed()) {
            dxArbolClasificador->setCurrentItem(node);
            node->setExpanded(true);
            QList<QTreeWidgetItem *> below;
            CollectNodes(node, below);
            // Opens the whole branch below the folder, not just its first level.
            for (QTreeWidgetItem *n : below)
                n->setExpanded(true);
            // The expansion above only goes downwards; scrolling to the node also opens any
            // collapsed parents.
            dxArbolClasificador->scrollToItem(node);
            return;
        }
}

QString TFrameArbolClasificador::GetWhereSentenceForJoin()
{
    // Cleared before the walk, so FolderNames always matches the latest call, even when nothing is
    // marked.
    FFolderNames.clear();
    QStringList keys;
    // Only the marked keys are listed, with no search for sub-folders: marking a folder with
    // children marks its whole branch, so they come in through their own marks.
    for (const QTreeWidgetItem *node : Nodes())
        if (Marked(node)) {
            keys << SqlDialect::quoteString(node->data(0, KeyRole).toString());
            FFolderNames << node->text(0);
        }
    // No folder: no condition, never an empty list of keys.
    if (keys.isEmpty())
        return QString();
    const QString t = FDm->ItemsTableName.trimmed();
    const QString c = QStringLiteral("ID_") + t;
    // With folders A and B marked and an items table T, this gives WHERE [ID_T] IN (SELECT [ID_T]
    // FROM [T] WHERE IDFOLDER IN ('A','B')).
    return QStringLiteral("WHERE [") + c + QStringLiteral("] IN (SELECT [") + c + QStringLiteral("] FROM [") + t
           + QStringLiteral("] WHERE IDFOLDER IN (") + keys.join(u',') + QStringLiteral("))");
}

QStringList TFrameArbolClasificador::FolderItems()
{
    QStringList codes;
    const QString where = GetWhereSentenceForJoin();
    // An empty condition must not reach the query, which would then return the codes of every
    // folder.
    if (!where.isEmpty() && FDm->CurrentDatabase) {
        RecordsetPtr rs = FDm->CurrentDatabase->OpenQuery(QStringLiteral("SELECT CODE FROM ")
                                                          + SqlDialect::quoteIdentifier(FDm->ItemsTableName.trimmed())
                                                          + u' ' + where);
        // Repeated codes are kept: two rows with the same CODE give two entries.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            codes << rs->value(0).toString();
    }
    // Also covers a missing database and a query without rows, so callers can rely on a first
    // entry.
    if (codes.isEmpty())
        codes << QString();
    return codes;
}

QString TFrameArbolClasificador::DuplicateRefusal(QTreeWidgetItem *Node)
{
    // The duplicate rule is read from the ancestor at level 2: from level 4 the loop climbs two
    // steps. A top-level folder is its own head.
    QTreeWidgetItem *head = Node;
    while (Level(head) > 2)
        head = head->parent();
    // AcceptDuplicated answers for the data module's current folder, so the head has to be located
    // first. The module is left standing on it.
    FDm->LocateFolder(head->data(0, KeyRole).toString());
    if (FDm->AcceptDuplicated())
        return QString();
    // One marked leaf anywhere under the head is enough to refuse another.
    QTreeWidgetItem *leaf = MarkedLeaf(head);
    if (!leaf)
        return QString();
    // All three names go into a single arg call, so a folder name containing "%2" is not mistaken
    // for a place marker.
    return QStringLiteral("La carpeta \"%1\" no se puede seleccionar. La carpeta \"%2\" no admite duplicidad de ítems "
                          "y ya seleccionó la carpeta \"%3\".")
        .arg(Node->text(0), head->text(0), leaf->text(0));
}

void TFrameArbolClasificador::DoActionSeleccion(QAction *Sender)
{
    QTreeWidgetItem *node = dxArbolClasificador->currentItem();
    if (!node) {
        QApplication::beep();
        return;
    }
    // In insert mode items go only into folders without children. This comes before the tag is
    // read, so clearing such a folder is refused as well.
    if (FInsertMode && node->childCount() > 0) {
        MirvaMessageBox(QStringLiteral("No se puede insertar un ítem sobre una carpeta intermedia"), kAtencion,
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A marked folder skips the check: the search for a marked leaf would find that very folder
    // and refuse it.
    if (FInsertMode && !Marked(node)) {
        const QString refusal = DuplicateRefusal(node);
        dxArbolClasificador->setCurrentItem(node);
        if (!refusal.isEmpty()) {
            MirvaMessageBox(refusal, kAtencion, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    // The insert-mode messages above can appear without multi-select, but no mark changes without
    // it.
    if (!FMultiSelect)
        return;
    // A null sender counts as tag 0, which marks.
    const int tag = Sender ? Sender->data().toInt() : 0;
    const bool mark = tag == 0 || tag == 2;
    // Holds back repainting until the whole branch is done; no path may return before updates are
    // enabled again.
    dxArbolClasificador->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> targets;
    // A folder with children always takes its branch along, even for tags 0 and 1: marking one
    // with three sub-folders below it sets four marks.
    if (tag == 2 || tag == 3 || node->childCount() > 0)
        CollectNodes(node, targets);
    else
        targets << node;
    for (QTreeWidgetItem *n : targets)
        SetMark(n, mark);
    // A marked parent stands for a complete branch, so clearing one folder clears all its
    // ancestors. If P, A and B are marked and A is cleared, P loses its mark and B keeps it.
    if (!mark)
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            SetMark(p, false);
    RefreshItems();
    dxArbolClasificador->setUpdatesEnabled(true);
}

void TFrameArbolClasificador::actAddItemToSelectedFolderExecute()
{
    // CodeToInsert has to be set beforehand. A refused folder shows its message and the loop goes
    // on, so additions made to earlier folders stay.
    for (QTreeWidgetItem *node : Nodes()) {
        if (!Marked(node))
            continue;
        const QString key = node->data(0, KeyRole).toString();
        // Tested folder by folder just before adding, so an item added in this loop can block a
        // later folder of the same branch.
        if (FDm->ExistsItem(key, FCodeToInsert))
            MirvaMessageBox(QStringLiteral("Algunos ítems no se copiaron porque la carpeta \"%1\" no admite "
                                           "multiplicidad de ítems.")
                                .arg(node->text(0)),
                            kAtencion, MB_OK | MB_ICONINFORMATION);
        else
            FDm->AddItem(key, FCodeToInsert);
    }
}

void TFrameArbolClasificador::FrameEnter()
{
    if (dxArbolClasificador->topLevelItemCount() == 0)
        return;
    // The tree is sorted, so this is the first folder by text. Making it current also refreshes
    // the bold text.
    QTreeWidgetItem *first = dxArbolClasificador->topLevelItem(0);
    first->setExpanded(true);
    dxArbolClasificador->setCurrentItem(first);
    dxArbolClasificador->setFocus();
}

void TFrameArbolClasificador::dxArbolClasificadorKeyDown(QKeyEvent *Key)
{
    QTreeWidgetItem *node = dxArbolClasificador->currentItem();
    if (!node)
        return;
    // Toggles the whole branch according to the current node's own state; the insert-mode checks
    // still apply.
    DoActionSeleccion(node->data(0, ImageIndexRole).toInt() != 0 ? actDeseleccionarTodos : actSeleccionarTodos);
    Key->accept();
}

void TFrameArbolClasificador::dxArbolClasificadorClick(Qt::KeyboardModifiers Modifiers)
{
    if (!(Modifiers & Qt::ControlModifier))
        return;
    // eventFilter has already made the clicked node current, so the current node is the one to
    // toggle.
    QTreeWidgetItem *node = dxArbolClasificador->currentItem();
    if (!node) {
        QApplication::beep();
        return;
    }
    DoActionSeleccion(Marked(node) ? actDeSeleccionar : actSeleccionar);
}

void TFrameArbolClasificador::popOpcionesSeleccionPopup(const QPoint &Pos)
{
    // The menu belongs to the tree only in multi-select mode.
    if (!FMultiSelect)
        return;
    // The menu's actions work on the current node, so the one under the pointer becomes current
    // before the menu opens.
    if (QTreeWidgetItem *node = dxArbolClasificador->itemAt(Pos)) {
        dxArbolClasificador->setCurrentItem(node);
        dxArbolClasificador->setFocus();
    }
    RefreshItems();
    // Pos is in viewport coordinates, hence the mapping from the viewport. popup returns at once,
    // and the chosen entry arrives later as a signal.
    popOpcionesSeleccion->popup(dxArbolClasificador->viewport()->mapToGlobal(Pos));
}

bool TFrameArbolClasificador::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == dxArbolClasificador && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
            dxArbolClasificadorKeyDown(key);
            // Consumed here, so the tree does not also apply its own Ctrl+Space selection.
            return true;
        }
    }
    if (Watched == dxArbolClasificador->viewport() && Event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(Event);
        QTreeWidgetItem *node = dxArbolClasificador->itemAt(mouse->position().toPoint());
        // The right-button press is not consumed and goes on to the tree's normal handling.
        if (mouse->button() == Qt::RightButton && node)
            dxArbolClasificador->setCurrentItem(node);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            // Ctrl + click marks instead of toggling the tree's selection.
            if (node)
                dxArbolClasificador->setCurrentItem(node);
            dxArbolClasificadorClick(mouse->modifiers());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
