#pragma once
// The folder tree of one classifier: the folders of its data module as a
// tree (root key "("), marking of folders and branches in multi-select
// mode, classifying one item into the marked folders in insert mode, and
// the folder condition of the marked folders. A folder is marked when its
// node's image index is 2, unmarked at 0. Owned by the folder dialog.
// Main thread only.
#include "uDmArbolClasificador.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;

class TFrameArbolClasificador : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameArbolClasificador(QWidget *AOwner = nullptr);
    ~TFrameArbolClasificador() override;

    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    QTreeWidget *dxArbolClasificador;
    QMenu *popOpcionesSeleccion;
    QAction *Seleccionar1, *Deseleccionar1, *N1, *Seleccionartodos1, *Deseleccionartodos1;
    QAction *actSeleccionar, *actDeSeleccionar, *actSeleccionarTodos, *actDeseleccionarTodos, *actToolbarSelect,
        *actToolbarDeselect, *actAddItemToSelectedFolder;

    TdmArbolClasificador *dm() const { return FDm; }

    void InitializeFolders(const QString &MasterTableName, const QString &MasterIndexName, const QString &ModuleChar,
                           const QString &FolderIndexName);
    void SelectFolder(const QString &IdFolder);
    // The folder condition of the marked folders, in the tree's node order;
    // refills FolderNames. Empty when no folder is marked.
    QString GetWhereSentenceForJoin();
    QString WhereSentence() { return GetWhereSentenceForJoin(); }
    // Codes of the items of the marked folders; one empty entry when none.
    QStringList FolderItems();
    const QStringList &FolderNames() const { return FFolderNames; }

    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool InsertMode() const { return FInsertMode; }
    void SetInsertMode(bool Value);
    QString CodeToInsert() const { return FCodeToInsert; }
    void SetCodeToInsert(const QString &Value) { FCodeToInsert = Value; }
    QString JoinCodesForMaster() const { return FJoinCodesForMaster; }
    bool AllowMultiItems() const { return FDm->AcceptDuplicated(); }
    TCB4DataBaseMV *CurrentDatabase() const { return FDm->CurrentDatabase; }
    void SetCurrentDatabase(TCB4DataBaseMV *Value) { FDm->CurrentDatabase = Value; }
    TCB4DataBaseMV *SystemDatabase() const { return FDm->SystemDatabase; }
    void SetSystemDatabase(TCB4DataBaseMV *Value) { FDm->SystemDatabase = Value; }
    TImageList *ImgList() const { return FImgList; }

    // Every node of the tree, depth first in the tree's order.
    QList<QTreeWidgetItem *> Nodes() const;
    int NodeCount() const { return int(Nodes().size()); }
    static bool Marked(const QTreeWidgetItem *Node);

    void DoActionSeleccion(QAction *Sender);
    void actAddItemToSelectedFolderExecute();
    void FrameEnter();
    // Sorts the nodes by text at every level.
    void SortNodes();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildTree();
    void SetMark(QTreeWidgetItem *Node, bool Mark);
    void RefreshItems();
    void dxArbolClasificadorKeyDown(QKeyEvent *Key);
    void dxArbolClasificadorClick(Qt::KeyboardModifiers Modifiers);
    void popOpcionesSeleccionPopup(const QPoint &Pos);
    // The duplicate rule of insert mode: the refusal's text, empty when allowed.
    QString DuplicateRefusal(QTreeWidgetItem *Node);
    void TitleParentForm(const QString &MasterTable, bool Replace);

    TdmArbolClasificador *FDm;
    bool FMultiSelect = false;
    bool FInsertMode = false;
    QString FCodeToInsert;
    QStringList FFolderNames;
    QString FJoinCodesForMaster;
    TImageList *FImgList;
};

// The classifier's name for its master table, as the dialog's title; empty
// for a table of no classifier.
QString TituloClasificador(const QString &MasterTable);
