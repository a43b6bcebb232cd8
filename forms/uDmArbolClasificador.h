#pragma once
// The tables of one classifier: its row in the system database's metadata
// table ada20 (names of its folders, items and relations tables) and those
// three tables in the company database. The folder tree (TFrameArbolClasificador)
// owns one and reads its folders; the items are read and written here.
// Main thread only.
#include "platform/ui/DataModule.h"

#include "data/uControlesMirva.h"

#include <QString>
#include <QStringList>

#include <functional>

class TdmArbolClasificador : public platform::ui::TDataModule
{
    Q_OBJECT
public:
    using TNotifyProcess = std::function<void(QObject *Sender, const QString &Text)>;

    explicit TdmArbolClasificador(QObject *AOwner = nullptr);
    ~TdmArbolClasificador() override;

    TCB4TableMV *CB4TblMvMetaMasters;
    TCB4TableMV *CB4TblMvFolders;
    platform::db::TDataSource *DataSrcFolders;
    TCB4TableMV *CB4TblMVItems;
    platform::db::TDataSource *DSItems;
    TCB4TableMV *CB4TblMvRelation;
    TADODataSetMV *qryItemsClasif;

    // Letters of the modules whose folders are shown; empty shows every folder.
    QString CurrentModule;
    QString MasterTableName() const { return FMasterTableName; }
    void SetMasterTableName(const QString &Value);
    QString MasterIndexName;
    QString FoldersIndexName;
    QString ItemsIndexName;
    TNotifyProcess OnNotifyProcess;
    TCB4DataBaseMV *CurrentDatabase = nullptr;
    TCB4DataBaseMV *SystemDatabase = nullptr;
    // Clasifmu of the current folder: its branch may hold an item in several folders.
    bool AcceptDuplicated() const;
    QString FieldNameForWhere() const { return FFieldNameForWhere; }
    QString ItemsTableName;

    // Opens the classifier of MasterTableName: metadata, folders of the
    // current modules, relations and items. Stops quietly when the metadata
    // table could not be opened.
    void Initialize();
    void FilterFolders(platform::db::TDataSet *DataSet, bool &Accept);
    // Whether the item is already where the folder's branch forbids another
    // copy: in this very folder when the branch accepts duplicates, anywhere
    // in the branch otherwise.
    bool ExistsItem(const QString &IdFolder, const QString &Codigo);
    // Classifies the item into the folder; refused (with the message) for a
    // folder with sub-folders or an item already there.
    bool AddItem(const QString &IdFolder, const QString &Codigo);
    // Distinct codes of the items of the folder and its sub-folders; the
    // identities of those rows joined by ",".
    QStringList GetFolderItems(const QString &FolderID, QString &aJoinCodesForMaster);
    QStringList Items(QString &aJoinCodes);
    void GetJoinCodes(const QString &FolderID, QString &codes);
    QString GetFolderName(const QString &FolderID);
    bool LocateFolder(const QString &FolderID);
    QString GetRelationName(int IdRelation);
    void DataModuleDestroy();

    // The identity column of the items table ("ID_" + its name).
    QString ItemsIdColumn() const { return QStringLiteral("ID_") + ItemsTableName; }

private:
    void Notify(const QString &Text);
    // Rows of the items table whose folder is FolderID or lies below it.
    platform::db::RecordsetPtr BranchItems(const QString &FolderID, const QString &Columns);

    QString FMasterTableName;
    QString FFieldNameForWhere;
    bool FRebuildItemFields = true;
};

// The condition of a folder key and every key below it, for LIKE with "\" as
// escape: the key without trailing blanks, its wildcard characters escaped,
// then "%".
QString PrefijoCarpeta(const QString &IdFolder);
