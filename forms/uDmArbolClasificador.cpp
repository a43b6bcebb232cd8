/*
 * Opens the tables of one item classifier (its folders, the items filed in them and their
 * relations) and answers questions about them. Initialize finds the metadata row for
 * FMasterTableName, takes the table names from it and opens those tables, so the master name,
 * databases and index names must be set first. Folder lookups move the current row of the folders
 * table, and Items and AcceptDuplicated read that row. Branch searches query the items table by
 * SQL, while AddItem posts through the dataset.
 */
#include "uDmArbolClasificador.h"

#include "app/uMirvaMessage.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"

#include <QSet>

using namespace platform::db;

namespace {

const QString kAtencion = QStringLiteral("Atención");

// A missing field reads as an empty string, so callers cannot tell it from an empty value.
QString Texto(const TDataSet *ds, const QString &name)
{
    const TField *f = ds->FindField(name);
    return f ? f->AsString() : QString();
}

} // namespace

// Builds the LIKE pattern for a folder and everything below it, relying on ids that start with
// their parent's id. Trailing blanks go first, as they would end up before the wildcard: "01_ "
// gives "01\_%". An empty id gives "%", which matches every folder id.
QString PrefijoCarpeta(const QString &IdFolder)
{
    QString key = IdFolder;
    while (!key.isEmpty() && key.back().isSpace())
        key.chop(1);
    QString escaped;
    for (const QChar c : key) {
        // The backslash must be escaped too, because the queries name it as their ESCAPE
        // character.
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

TdmArbolClasificador::TdmArbolClasificador(QObject *AOwner) : platform::ui::TDataModule(AOwner)
{
    setObjectName(QStringLiteral("dmArbolClasificador"));
    auto table = [this](const char *name) {
        auto *t = new TCB4TableMV(this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    CB4TblMvMetaMasters = table("CB4TblMvMetaMasters");
    CB4TblMvMetaMasters->SetTableName(QStringLiteral("ada20"));
    CB4TblMvMetaMasters->CursorType = ctStatic;
    CB4TblMvMetaMasters->ReadOnly = true;
    CB4TblMvFolders = table("CB4TblMvFolders");
    CB4TblMvFolders->CursorType = ctKeyset;
    CB4TblMvFolders->ReadOnly = true;
    DataSrcFolders = new TDataSource(this);
    DataSrcFolders->setObjectName(QStringLiteral("DataSrcFolders"));
    DataSrcFolders->SetDataSet(CB4TblMvFolders);
    CB4TblMVItems = table("CB4TblMVItems");
    CB4TblMVItems->CursorType = ctStatic;
    DSItems = new TDataSource(this);
    DSItems->setObjectName(QStringLiteral("DSItems"));
    DSItems->SetDataSet(CB4TblMVItems);
    CB4TblMvRelation = table("CB4TblMvRelation");
    CB4TblMvRelation->CursorType = ctStatic;
    qryItemsClasif = new TADODataSetMV(this);
    qryItemsClasif->setObjectName(QStringLiteral("qryItemsClasif"));
}

TdmArbolClasificador::~TdmArbolClasificador()
{
    DataModuleDestroy();
}

// Setting a new master only drops the items' fields; the new tables are opened by the next
// Initialize.
void TdmArbolClasificador::SetMasterTableName(const QString &Value)
{
    if (Value == FMasterTableName)
        return;
    FMasterTableName = Value;
    // Another classifier: its items table has other columns.
    CB4TblMVItems->Close();
    CB4TblMVItems->ClearFields();
    FRebuildItemFields = true;
}

// Answers for the current folder row, so the caller must first locate the folder it means. A
// closed or empty table, a missing field or a null counts as no.
bool TdmArbolClasificador::AcceptDuplicated() const
{
    if (!CB4TblMvFolders->Active() || CB4TblMvFolders->IsEmpty())
        return false;
    const TField *f = CB4TblMvFolders->FindField(u"Clasifmu");
    return f && !f->Value().isEmptyOrNull() && f->AsBoolean();
}

void TdmArbolClasificador::Notify(const QString &Text)
{
    if (OnNotifyProcess)
        OnNotifyProcess(this, Text);
}

// Can be called again after the master or database changes, since each table is closed before its
// settings are replaced.
void TdmArbolClasificador::Initialize()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TdmArbolClasificador.Initialize"));
    Notify(QStringLiteral("Conectándose a la base de datos..."));
    Notify(QStringLiteral("Cargando metainformación..."));
    TCB4TableMV *meta = CB4TblMvMetaMasters;
    meta->Close();
    meta->SetDatabase(SystemDatabase);
    meta->SetIndexName(MasterIndexName);
    meta->SetFilterTable(QStringLiteral("MASTER = ") + SqlDialect::quoteString(FMasterTableName));
    meta->SetFilteredTable(true);
    meta->Open();
    Notify(QStringLiteral("Cargando rubros..."));
    // A classifier without its row has no tables to read: no folders.
    if (!meta->Active() || meta->IsEmpty()) {
        CB4TblMvFolders->Close();
        return;
    }
    const QString folders = Texto(meta, QStringLiteral("TblFolder")).trimmed();
    const QString items = Texto(meta, QStringLiteral("TblItClasi")).trimmed();
    const QString relations = Texto(meta, QStringLiteral("TblRelat")).trimmed();

    TCB4TableMV *f = CB4TblMvFolders;
    f->Close();
    f->SetDatabase(CurrentDatabase);
    f->SetIndexName(FoldersIndexName);
    f->SetTableName(folders);
    // The filter is set before Open, so the folders are already limited to the current module when
    // first read.
    f->OnFilterRecord = [this](TDataSet *ds, bool &accept) { FilterFolders(ds, accept); };
    f->SetFilteredValue(true);
    qryItemsClasif->SetDatabase(CurrentDatabase);
    f->Open();

    TCB4TableMV *it = CB4TblMVItems;
    it->Close();
    // The id column is named after the items table, for example ID_ plus that name, so the fields
    // are rebuilt when the master changed or none exist yet.
    if (FRebuildItemFields || it->FieldCount() == 0) {
        it->ClearFields();
        it->AddField(QStringLiteral("IDFOLDER"), ftString, 20);
        it->AddField(QStringLiteral("CODE"), ftString, 15);
        it->AddField(QStringLiteral("ID_") + items, ftInteger);
        FRebuildItemFields = false;
    }
    ItemsTableName = items;
    it->IDFieldName = QStringLiteral("ID_") + items;
    it->SetTableName(items);
    it->SetIndexName(ItemsIndexName);
    it->SetDatabase(CurrentDatabase);
    TCB4TableMV *r = CB4TblMvRelation;
    r->Close();
    r->SetDatabase(CurrentDatabase);
    r->SetIndexName(QStringLiteral("IDRELATION"));
    r->SetTableName(relations);
    r->Open();
    it->Open();
    TManagedLogFile::Write(ltDown, QStringLiteral("TdmArbolClasificador.Initialize"));
}

// Accepts a folder when its Modules text shares at least one letter with CurrentModule; without a
// current module all folders pass. For example, "V" is widened to "VZ", so module "Z" sees that
// folder.
void TdmArbolClasificador::FilterFolders(TDataSet *DataSet, bool &Accept)
{
    if (CurrentModule.isEmpty()) {
        Accept = true;
        return;
    }
    QString modules = Texto(DataSet, QStringLiteral("Modules"));
    // Folders of the customers also serve the potential customers.
    if (modules.contains(u'V'))
        modules += u'Z';
    Accept = false;
    for (const QChar c : CurrentModule)
        if (modules.contains(c)) {
            Accept = true;
            return;
        }
}

// Columns goes into the SQL as it is, so callers must quote names themselves; the folder pattern
// travels as a parameter.
RecordsetPtr TdmArbolClasificador::BranchItems(const QString &FolderID, const QString &Columns)
{
    // An index name lists its fields with semicolons, and ORDER BY needs commas: "A;B" becomes
    // "A,B".
    QString order = ItemsIndexName;
    order.replace(u';', u',');
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE IDFOLDER LIKE ? ESCAPE '\\'%3")
                            .arg(Columns, SqlDialect::quoteIdentifier(ItemsTableName),
                                 order.trimmed().isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
    return CurrentDatabase->OpenQuery(sql, {DbValue(PrefijoCarpeta(FolderID))});
}

// Codes and ids are made unique separately, so the two results do not match by position. Rows
// (A,1), (A,2), (B,2) return the codes A, B and set aJoinCodesForMaster to "1,2". A branch without
// items gives an empty list and an empty string.
QStringList TdmArbolClasificador::GetFolderItems(const QString &FolderID, QString &aJoinCodesForMaster)
{
    FFieldNameForWhere = ItemsIdColumn();
    QStringList codes;
    QStringList ids;
    QSet<QString> seenCodes, seenIds;
    RecordsetPtr rs = BranchItems(FolderID, QStringLiteral("CODE, ") + SqlDialect::quoteIdentifier(ItemsIdColumn()));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString code = rs->value(0).toString();
        const QString id = rs->value(1).toString();
        if (!seenCodes.contains(code)) {
            seenCodes.insert(code);
            codes << code;
        }
        if (!seenIds.contains(id)) {
            seenIds.insert(id);
            ids << id;
        }
    }
    aJoinCodesForMaster = ids.join(u',');
    return codes;
}

// Works on the current folder row, including the folders below it.
QStringList TdmArbolClasificador::Items(QString &aJoinCodes)
{
    return GetFolderItems(Texto(CB4TblMvFolders, QStringLiteral("IdFolder")), aJoinCodes);
}

void TdmArbolClasificador::GetJoinCodes(const QString &FolderID, QString &codes)
{
    GetFolderItems(FolderID, codes);
}

// When found, the folder stays the current row, which changes what Items returns next.
QString TdmArbolClasificador::GetFolderName(const QString &FolderID)
{
    if (CB4TblMvFolders->Active()
        && CB4TblMvFolders->Locate(MasterIndexName, QStringLiteral("IdFolder"), {DbValue(FolderID)}, 0))
        return Texto(CB4TblMvFolders, QStringLiteral("DESCRIP"));
    return QStringLiteral("No encontrada");
}

bool TdmArbolClasificador::LocateFolder(const QString &FolderID)
{
    return CB4TblMvFolders->Active()
           && CB4TblMvFolders->Locate(FoldersIndexName, QStringLiteral("IdFolder"), {DbValue(FolderID.trimmed())},
                                      0);
}

QString TdmArbolClasificador::GetRelationName(int IdRelation)
{
    if (CB4TblMvRelation->Active()
        && CB4TblMvRelation->Locate(QStringLiteral("IDRELATION"), QStringLiteral("IDRELATION"),
                                    {DbValue(IdRelation)}, 0))
        return Texto(CB4TblMvRelation, QStringLiteral("DESCRIP"));
    return QStringLiteral("No encontrada");
}

// Where duplicates are accepted, only the exact folder is searched; otherwise the whole top branch
// is. For "010203" the first two characters, "01", name the top folder, and its row decides the
// case. If it cannot be located, the stricter branch search applies. The folders table is left on
// the top folder.
bool TdmArbolClasificador::ExistsItem(const QString &IdFolder, const QString &Codigo)
{
    const QString head = IdFolder.left(2);
    bool multiple = false;
    if (LocateFolder(head))
        multiple = AcceptDuplicated();
    const QString table = SqlDialect::quoteIdentifier(ItemsTableName);
    RecordsetPtr rs;
    if (multiple)
        rs = CurrentDatabase->OpenQuery(
            QStringLiteral("SELECT CODE FROM %1 WHERE IDFOLDER = ? AND RTRIM(CODE) = ?").arg(table),
            {DbValue(IdFolder), DbValue(Codigo.trimmed())});
    else
        rs = CurrentDatabase->OpenQuery(
            QStringLiteral("SELECT CODE FROM %1 WHERE IDFOLDER LIKE ? ESCAPE '\\' AND RTRIM(CODE) = ?").arg(table),
            {DbValue(PrefijoCarpeta(head)), DbValue(Codigo.trimmed())});
    return !rs->isEmpty();
}

// Items go only into folders without visible children. Returns false after a message when the
// folder or code is refused, and silently when the items table is closed.
bool TdmArbolClasificador::AddItem(const QString &IdFolder, const QString &Codigo)
{
    bool intermedia = false;
    if (CB4TblMvFolders->Active()) {
        const TField *parent = CB4TblMvFolders->FindField(u"IDPARENT");
        for (int i = 0; parent && i < int(CB4TblMvFolders->VisibleRows().size()); ++i)
            if (CB4TblMvFolders->FieldValueAt(i, parent).toString().trimmed() == IdFolder.trimmed()) {
                intermedia = true;
                break;
            }
    }
    if (intermedia || ExistsItem(IdFolder, Codigo)) {
        MirvaMessageBox(QStringLiteral("No se puede insertar un ítem sobre una carpeta intermedia"), kAtencion,
                        MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!CB4TblMVItems->Active())
        return false;
    CB4TblMVItems->Append();
    try {
        CB4TblMVItems->FieldByName(u"IDFOLDER")->SetAsString(IdFolder);
        CB4TblMVItems->FieldByName(u"CODE")->SetAsString(Codigo);
        CB4TblMVItems->Post();
    } catch (...) {
        // Leaves insert mode before passing the error on, so the half-filled row does not stay
        // pending.
        CB4TblMVItems->Cancel();
        throw;
    }
    return true;
}

// Called from the destructor, while the tables still exist; it also copes with a module that was
// never initialized, as closed tables are skipped.
void TdmArbolClasificador::DataModuleDestroy()
{
    for (TCB4TableMV *t : {CB4TblMvFolders, CB4TblMVItems, CB4TblMvMetaMasters})
        if (t->Active())
            t->Close();
}
