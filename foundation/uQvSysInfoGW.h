/*
 * Gives typed access to records kept as plain text lines. The base record holds the lines and
 * converts on request, while derived classes put named accessors over its keys. A top-level record
 * is built from the service's text; a sub-record is built on a pointer to its owner's line list,
 * so both see the same lines. Client and server records can start with part of their data and
 * merge further parts through an on-demand handler. To change data, obtain a record, call setters,
 * and hand it to the matching gateway write, which reports success as a bool.
 */
#pragma once
// Typed views of the system-information service's record texts, and the
// gateway through which the program reads and writes them.
//
// A record text is lines of a name, "=", and a value that ends in a type tag
// ("<B>", "<N>", "<S>", "<Y>"). Setters change the record and remember the
// lines they wrote as pending changes, which the gateway sends back. Sub-records
// share their owner's lines and are not used after the owner is gone.
#include "uQvSysConstants.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Fills aSysInfo with the record text of the requested part of a record.
using TOnDemandData = std::function<void(const QString &InstallationNumber, int DataOption, QString &aSysInfo)>;

// Values stay as text in one string list and are converted when read. A change made through one
// object is therefore seen by the other objects that share the list, with no copy to refresh.
class TSysInfo
{
public:
    // Virtual because a record may be deleted through a base type, for example a TSysClientW held
    // in a std::unique_ptr<TSysClient>.
    virtual ~TSysInfo();
    // A memberwise copy would point at the source's line list and dangle once the source is gone,
    // so copying is barred.
    TSysInfo(const TSysInfo &) = delete;
    TSysInfo &operator=(const TSysInfo &) = delete;

    // Typed reads give the default when the key is absent; a Boolean or
    // integer that does not convert raises EConvertError.
    bool ReadBool(const QString &aProperty, bool aDefault) const;
    int ReadInteger(const QString &aProperty, int aDefault) const;
    QString ReadString(const QString &aProperty) const;
    QString ReadBinary(const QString &aProperty, const QString &aDefault) const;

    // The named setters in the derived classes return void and drop this result. A caller that
    // needs the outcome of a write has to call the Write method itself.
    bool WriteBool(const QString &aProperty, bool aValue);
    bool WriteInteger(const QString &aProperty, int aValue);
    bool WriteString(const QString &aProperty, const QString &aValue);
    bool WriteBinary(const QString &aProperty, const QString &aValue);

    // The raw value of the first line of that name; empty when absent.
    QString ReadValue(const QString &aProperty) const;
    // Tells an absent line from one that holds the default, which a typed read cannot:
    // ReadInteger(key, 0) gives 0 both for no line and for a stored 0.
    bool HasValue(const QString &aProperty) const;
    // Sets a line's raw value without a pending change; an empty value removes the line.
    void StoreValue(const QString &aProperty, const QString &aValue);
    bool HasException() const;
    QString GetExceptionText() const;
    // Each line of aSysInfo is added, or replaces the value of the line of its
    // name (an empty value removes that line).
    void MergeSysInfo(const QString &aSysInfo);

    QString ModifiedValues() const { return FModifiedValues; }
    // Drops only the pending text. The lines keep their new values, so the record still reads as
    // changed while this object has nothing left to send.
    void ClearModifiedValues() { FModifiedValues.clear(); }
    // Returns a copy of the list, so editing the result does not touch the record.
    QStringList Lines() const { return *FSysInfoR; }

protected:
    explicit TSysInfo(const QString &aSysInfo);
    // Builds a view on another record's list. Only the pointer is kept, so it must not be null,
    // since lines() dereferences it unchecked, and the owner must outlive the view.
    explicit TSysInfo(QStringList *shared);
    // Gives direct access to the list. A change made here leaves FModifiedValues alone, so it is
    // not among the pending changes unless the caller records it as well.
    QStringList &lines() { return *FSysInfoR; }
    const QStringList &lines() const { return *FSysInfoR; }
    void appendModified(const QString &line);
    void setLine(const QString &line);

    // There is one pending text per object, not per list. A TConnectionInfo shares the client's
    // lines but has a pending text of its own, so clearing the client's text leaves the
    // sub-record's standing.
    QString FModifiedValues;

private:
    qsizetype indexOfName(const QString &name) const;

    // Owns the list only for a record built from a text. It is declared before FSysInfoR because
    // members are initialised in declaration order; with the two swapped, an initialiser that
    // takes the raw pointer from here would read it too early.
    std::unique_ptr<QStringList> m_owned;
    // The list in use, whether owned or shared. The accessors go through this pointer, so they
    // need not know which case applies.
    QStringList *FSysInfoR;
};

// The accessors use ReadValue rather than the typed reads, so they hand over the text as the line
// stores it, and bad content cannot raise a conversion error here.
class TSysInfoExecute : public TSysInfo
{
public:
    explicit TSysInfoExecute(const QString &SysInfoR) : TSysInfo(SysInfoR) {}
    QString ProcessLogicalName() const { return ReadValue(QStringLiteral("ProcessLogicalName")); }
    // The QVariant wraps a QString even when the line is absent, so isValid() is true in that case
    // too. Test the text for emptiness instead.
    QVariant InputParam() const { return ReadValue(QStringLiteral("InputParams")); }
    QVariant OutputParam() const { return ReadValue(QStringLiteral("OutPutParams")); }
    QVariant Result() const { return ReadValue(QStringLiteral("Result")); }
};

// The line names here are GUID strings with their braces. An empty result means that the list has
// no value for that service, which is also what a view gives before the owner has fetched and
// merged this part.
class TSysServiceLocation : public TSysInfo
{
public:
    explicit TSysServiceLocation(QStringList *aSysInfo) : TSysInfo(aSysInfo) {}
    QString AccessBoardControl() const { return ReadValue(QStringLiteral("{21C81521-EF92-4A79-94B3-9B0905DC6C9D}")); }
    QString BoardControl() const { return ReadValue(QStringLiteral("{FF060F58-535B-4876-9655-FA5598CF857B}")); }
    QString Centralization() const { return ReadValue(QStringLiteral("{987626C7-DB72-4A25-B483-69D86612A54B}")); }
    QString ControlRemoteAccess() const { return ReadValue(QStringLiteral("{A7CB4649-072D-43E1-A16C-1B1C1D52FEF4}")); }
    QString CopySecurity() const { return ReadValue(QStringLiteral("{2D9E4400-F190-4EB1-997B-0E11D01AFDC9}")); }
    QString Depuration() const { return ReadValue(QStringLiteral("{1D594C32-B124-41AB-8762-CD355257D3CF}")); }
    QString VexaWeb() const { return ReadValue(QStringLiteral("{D4691A76-0C63-4E1F-95E4-EA15F2665091}")); }
    QString Monitoring() const { return ReadValue(QStringLiteral("{2F4ABA46-AF9D-4CFE-8F6B-AE86E5DDB747}")); }
};

// A client or server record: the installation number and the sub-records
// fetched from the service on first use through the gateway's handler.
class TSysInfoSrv : public TSysInfo
{
public:
    ~TSysInfoSrv() override;
    // Not const, because the first use can fetch lines and merge them into this record. The object
    // returned belongs to the record and ends with it.
    TSysServiceLocation &SysServiceLocation();
    QString InstallationNumber() const { return m_installationNumber; }
    // Has to be set before the first use of data that is fetched on demand. The handler is taken
    // by value and moved in, so passing a temporary costs no extra copy; anything it captures by
    // reference must live as long as the record.
    void SetOnDemandData(TOnDemandData handler) { FOnDemandData = std::move(handler); }
    const TOnDemandData &OnDemandData() const { return FOnDemandData; }

protected:
    explicit TSysInfoSrv(const QString &aSysInfo);
    // Merges the part fetched through the handler; false (and logged) when the
    // service reported a failure, so that the next use asks again.
    bool FetchOnDemand(int DataOption);
    // The handler's text for option 2, merged as the dictionary connection is.
    QString ReadDictionaryCnxnStr();

private:
    // Derived members are destroyed before the base class's line list, so this view never outlives
    // the lines it points to. The sub-records of TSysClient rely on the same order.
    std::unique_ptr<TSysServiceLocation> FSysServiceLocation;
    // Kept apart from the pointer above because the object can exist while its lines are still
    // missing, as after a failed fetch. Testing the pointer alone would stop the next use from
    // asking again.
    bool m_locationFetched = false;
    // Empty until SetOnDemandData is called. Calling an empty std::function throws
    // std::bad_function_call, so code that uses it must test it first.
    TOnDemandData FOnDemandData;
    QString m_installationNumber;
};

// Works on the client's own list, so these keys share one flat set of names with the client's
// other lines. A key added here must not match one used by the client or another sub-record, or
// the two would read and overwrite the same line.
class TConnectionInfo : public TSysInfo
{
public:
    explicit TConnectionInfo(QStringList *aSysInfo) : TSysInfo(aSysInfo) {}
    QString DataCompList() const { return ReadString(QStringLiteral("DataCompList")); }
    QString DataCompName() const { return ReadString(QStringLiteral("DataCompName")); }
    // Zero stands for both a missing line and a stored zero, here and in the other integer reads
    // of this class. Use HasValue where the difference matters.
    int DataConnType() const { return ReadInteger(QStringLiteral("DataConnType"), 0); }
    int DataPort() const { return ReadInteger(QStringLiteral("DataPort"), 0); }
    int DataTimeOut() const { return ReadInteger(QStringLiteral("DataTimeout"), 0); }
    QString LookUpCompList() const { return ReadString(QStringLiteral("LookUpCompList")); }
    QString LookUpCompName() const { return ReadString(QStringLiteral("LookUpCompName")); }
    int LookUpConnType() const { return ReadInteger(QStringLiteral("LookUpConnType"), 0); }
    // This key has a small "u", unlike the other "LookUp" keys. SetLookUpPort uses the same
    // spelling, so the two must change together or a written port would no longer be read back.
    int LookUpPort() const { return ReadInteger(QStringLiteral("LookupPort"), 0); }
    int LookUpTimeOut() const { return ReadInteger(QStringLiteral("LookUpTimeout"), 0); }
    QString ReportCompList() const { return ReadString(QStringLiteral("ReportCompList")); }
    QString ReportCompName() const { return ReadString(QStringLiteral("ReportCompName")); }
    int ReportConnType() const { return ReadInteger(QStringLiteral("ReportConnType"), 0); }
    int ReportPort() const { return ReadInteger(QStringLiteral("ReportPort"), 0); }
    int ReportTimeOut() const { return ReadInteger(QStringLiteral("ReportTimeout"), 0); }
    QString ServerGUID() const { return ReadString(QStringLiteral("ServerGUID")); }
    QString ServerName() const { return ReadString(QStringLiteral("ServerName")); }
    bool UniqueConnection() const { return ReadBool(QStringLiteral("UniqueConnection"), false); }

    void SetDataCompName(const QString &v) { WriteString(QStringLiteral("DataCompName"), v); }
    void SetDataConnType(int v) { WriteInteger(QStringLiteral("DataConnType"), v); }
    void SetDataPort(int v) { WriteInteger(QStringLiteral("DataPort"), v); }
    void SetDataTimeOut(int v) { WriteInteger(QStringLiteral("DataTimeout"), v); }
    void SetLookUpCompList(const QString &v) { WriteString(QStringLiteral("LookUpCompList"), v); }
    void SetLookUpCompName(const QString &v) { WriteString(QStringLiteral("LookUpCompName"), v); }
    void SetLookUpConnType(int v) { WriteInteger(QStringLiteral("LookUpConnType"), v); }
    void SetLookUpPort(int v) { WriteInteger(QStringLiteral("LookupPort"), v); }
    void SetLookUpTimeOut(int v) { WriteInteger(QStringLiteral("LookUpTimeout"), v); }
    void SetReportCompList(const QString &v) { WriteString(QStringLiteral("ReportCompList"), v); }
    void SetReportCompName(const QString &v) { WriteString(QStringLiteral("ReportCompName"), v); }
    void SetReportConnType(int v) { WriteInteger(QStringLiteral("ReportConnType"), v); }
    void SetReportPort(int v) { WriteInteger(QStringLiteral("ReportPort"), v); }
    void SetReportTimeOut(int v) { WriteInteger(QStringLiteral("ReportTimeout"), v); }
    void SetServerGUID(const QString &v) { WriteString(QStringLiteral("ServerGUID"), v); }
    void SetServerName(const QString &v) { WriteString(QStringLiteral("ServerName"), v); }
    void SetUniqueConnection(bool v) { WriteBool(QStringLiteral("UniqueConnection"), v); }
};

// The configuration of the current user on the client.
class TCUConfig : public TSysInfo
{
public:
    explicit TCUConfig(QStringList *aSysInfo) : TSysInfo(aSysInfo) {}
    // Key and method names differ in several places in this class. To trace a line of a record
    // text back to the code, search for the key, and keep the key in each getter equal to the one
    // in its setter.
    QString Company() const { return ReadString(QStringLiteral("UltimoAccesoEmpresa")); }
    QString DefaultDestination() const { return ReadString(QStringLiteral("DefaultDestination")); }
    QString Domain() const { return ReadString(QStringLiteral("UltimoAccesoDominio")); }
    bool NetUser() const { return ReadBool(QStringLiteral("UsaLogueoRed"), false); }
    bool ShowCopyRight() const { return ReadBool(QStringLiteral("ShowCopyRight"), false); }
    bool ShowMenuImage() const { return ReadBool(QStringLiteral("ShowMenuImage"), false); }
    bool UpdateAutomatic() const { return ReadBool(QStringLiteral("UpdateAutomatico"), false); }
    QString User() const { return ReadString(QStringLiteral("UltimoAccesoUsuario")); }

    void SetCompany(const QString &v) { WriteString(QStringLiteral("UltimoAccesoEmpresa"), v); }
    void SetDefaultDestination(const QString &v) { WriteString(QStringLiteral("DefaultDestination"), v); }
    void SetDomain(const QString &v) { WriteString(QStringLiteral("UltimoAccesoDominio"), v); }
    void SetNetUser(bool v) { WriteBool(QStringLiteral("UsaLogueoRed"), v); }
    void SetShowCopyRight(bool v) { WriteBool(QStringLiteral("ShowCopyRight"), v); }
    void SetShowMenuImage(bool v) { WriteBool(QStringLiteral("ShowMenuImage"), v); }
    void SetUpdateAutomatic(bool v) { WriteBool(QStringLiteral("UpdateAutomatico"), v); }
    void SetUser(const QString &v) { WriteString(QStringLiteral("UltimoAccesoUsuario"), v); }
};

// One export option: its line's value is comma-separated items of a name,
// "=" and a value, among them "COM_Classname".
class TSysExpOption : public TSysInfo
{
public:
    // aKey is the name of the line that holds this option. The object stores nothing else of its
    // own, so item values come from the shared list and follow later changes to that line.
    TSysExpOption(QStringList *aSysInfo, const QString &aKey) : TSysInfo(aSysInfo), FKey(aKey) {}
    QString Key() const { return FKey; }
    // With the items "COM_Classname=Lib.Sheet" and "Name=Sheet" in the line, this gives
    // "Lib.Sheet" and Name() gives "Sheet".
    QString COM_Classname() const { return item(QStringLiteral("COM_Classname")); }
    QString Name() const { return item(QStringLiteral("Name")); }
    QString Description() const { return item(QStringLiteral("Description")); }
    // An item has no line of its own, so setting it means writing the whole comma-separated value
    // again with that one item changed and the others kept.
    void SetCOM_Classname(const QString &v) { setItem(QStringLiteral("COM_Classname"), v); }
    void SetName(const QString &v) { setItem(QStringLiteral("Name"), v); }
    void SetDescription(const QString &v) { setItem(QStringLiteral("Description"), v); }

    static QStringList SplitItems(const QString &text, bool *ok);
    static QString JoinItems(const QStringList &items);

private:
    QString item(const QString &name) const;
    // An empty value removes the item.
    void setItem(const QString &name, const QString &value);

    // Has no setter, since it is the only link between the option and its line.
    QString FKey;
};

class TSysExpOptions : public TSysInfo
{
public:
    explicit TSysExpOptions(QStringList *aSysInfo);
    ~TSysExpOptions() override;
    // Add and Reload can change the count and the order, so a loop that calls either must read
    // Count again and must not carry an index across the call.
    int Count() const { return int(FOptionsList.size()); }
    // Raises Exception for an index outside 0..Count-1.
    TSysExpOption &GetSysExpOption(int index) const;
    void Add(const QString &COM_ClassName);
    // Builds the option list again from the record's lines (after a late
    // fetch); the object itself stays, so references to it stay valid.
    void Reload();

private:
    void clearOptions();
    // Holds pointers because TSysInfo cannot be copied into a list. It also keeps each option at a
    // fixed address, so references from GetSysExpOption survive when the list grows.
    QList<TSysExpOption *> FOptionsList;
    // Options a reload dropped; kept for the references handed out.
    QList<TSysExpOption *> FRetired;
};

class TSysClient : public TSysInfoSrv
{
public:
    TSysClient(const QString &SysInfoR, TClientDataOption DataOption);
    ~TSysClient() override;

    QString AdmGral() const { return ReadString(QStringLiteral("AdminApp")); }
    bool AdminExist() const { return ReadBool(QStringLiteral("AdminExist"), false); }
    QString Category() const { return ReadString(QStringLiteral("Categoria")); }
    bool CompressedComm() const { return ReadBool(QStringLiteral("CompressedComm"), false); }
    QString CountryCode() const { return ReadString(QStringLiteral("CountryCustomization")); }
    QString CommonDir() const;
    QString Description() const { return ReadString(QStringLiteral("Description")); }
    int Events() const { return ReadInteger(QStringLiteral("AuditEvents"), 0); }
    bool Launch() const { return ReadBool(QStringLiteral("StartUpLaunch"), false); }
    QString Platform() const { return ReadString(QStringLiteral("PlataformaCliente")); }
    QString ConfigDir() const { return ReadString(QStringLiteral("ConfigDir")); }
    QString SystemDir() const { return ReadString(QStringLiteral("SystemDir")); }
    QString SystemType() const { return ReadString(QStringLiteral("TipoSistema")); }
    QString SystemVersion() const { return ReadString(QStringLiteral("SystemVersion")); }
    bool MirvaIniFromFile() const { return ReadBool(QStringLiteral("MirvaIniFromFile"), false); }
    QString WorkingDir() const { return ReadString(QStringLiteral("WorkingDir")); }
    int UpdateExpress() const { return ReadInteger(QStringLiteral("UpdateExpress"), 0); }
    // Unlike its const neighbours, this can call the on-demand handler and merge lines into the
    // record. It therefore depends on the handler being set and is not a cheap read to repeat in a
    // loop.
    QString DictionaryCnxnStr() { return ReadDictionaryCnxnStr(); }
    // This getter and the two below return references to objects owned by the record. With a
    // record from GetClient they die at the next GetClient call, even if the caller kept only the
    // sub-record.
    TSysExpOptions &SysExpOptions();
    TConnectionInfo &ConnectionInfo();
    TCUConfig &CUConfig();
    TClientDataOption DataOption() const { return FDataOption; }

private:
    TClientDataOption FDataOption;
    std::unique_ptr<TSysExpOptions> FSysExpOptions;
    std::unique_ptr<TConnectionInfo> FConnectionInfo;
    std::unique_ptr<TCUConfig> FCUConfig;
    // Records that the lines arrived, not that the object exists. After a late fetch the existing
    // options object is refilled through Reload rather than replaced, which keeps earlier
    // references valid. The connection settings have no such flag.
    bool m_expOptionsFetched = false;
    bool m_cuConfigFetched = false;
};

// Adds setters but no state, and takes over the base constructors. Casting a record to this type
// is valid only if it was built as one, so code that needs these setters should construct it
// directly from a record text.
class TSysClientW : public TSysClient
{
public:
    using TSysClient::TSysClient;
    void SetAdmGral(const QString &v) { WriteString(QStringLiteral("AdminApp"), v); }
    void SetAdminExist(bool v) { WriteBool(QStringLiteral("AdminExist"), v); }
    void SetCategory(const QString &v) { WriteString(QStringLiteral("Categoria"), v); }
    void SetCompressedComm(bool v) { WriteBool(QStringLiteral("CompressedComm"), v); }
    void SetCountryCode(const QString &v) { WriteString(QStringLiteral("CountryCode"), v); }
    void SetCommonDir(const QString &v) { WriteString(QStringLiteral("DirComunes"), v); }
    void SetDescription(const QString &v) { WriteString(QStringLiteral("Description"), v); }
    void SetEvents(int v) { WriteInteger(QStringLiteral("AuditEvents"), v); }
    void SetLaunch(bool v) { WriteBool(QStringLiteral("StartUpLaunch"), v); }
    void SetPlatform(const QString &v) { WriteString(QStringLiteral("Plataforma"), v); }
    void SetConfigDir(const QString &v) { WriteString(QStringLiteral("ConfigDir"), v); }
    void SetSystemDir(const QString &v) { WriteString(QStringLiteral("SystemDir"), v); }
    void SetSystemType(const QString &v) { WriteString(QStringLiteral("SystemType"), v); }
    void SetSystemVersion(const QString &v) { WriteString(QStringLiteral("SystemVersion"), v); }
    void SetMirvaIniFromFile(bool v) { WriteBool(QStringLiteral("MirvaIniFromFile"), v); }
    void SetWorkingDir(const QString &v) { WriteString(QStringLiteral("WorkingDir"), v); }
    void SetUpdateExpress(int v) { WriteInteger(QStringLiteral("UpdateExpress"), v); }
};

class TSysServer : public TSysInfoSrv
{
public:
    TSysServer(const QString &SysInfoR, TServerDataOption DataOption);

    QString Category() const { return ReadString(QStringLiteral("Category")); }
    QString CommonDir() const { return ReadString(QStringLiteral("DirComunes")); }
    // Uses flag rather than ReadBool because the value is stored as a text such as "S" or "N". Any
    // other text, or a missing line, gives false instead of raising EConvertError.
    bool CompUserInteract() const { return flag(QStringLiteral("COMP_USUARIOINTERACTIVO")); }
    bool CompUseRol() const { return flag(QStringLiteral("COMP_USARROLES")); }
    QString ConfigDir() const { return ReadString(QStringLiteral("ConfigDir")); }
    QString ConnectionStream() const { return ReadBinary(QStringLiteral("ConnectionStream"), QString()); }
    QString CountryCode() const { return ReadString(QStringLiteral("CountryCustomization")); }
    QString Description() const { return ReadString(QStringLiteral("Description")); }
    QString DictionaryCnxnStr() { return ReadDictionaryCnxnStr(); }
    QString DictionaryDomainID() const { return ReadString(QStringLiteral("DictionaryDomainId")); }
    QString DictionaryName() const { return ReadString(QStringLiteral("DictionaryName")); }
    QString DictionaryServer() const { return ReadString(QStringLiteral("DictionaryServer")); }
    QString DictionaryTypeDB() const { return ReadString(QStringLiteral("DictionaryTypeDB")); }
    QString DictionaryUserName() const { return ReadString(QStringLiteral("DictionaryUserName")); }
    QString HotFixNumber() const { return ReadString(QStringLiteral("HotFixNumber")); }
    bool MonoUser() const { return flag(QStringLiteral("MonoUsuario")); }
    QString Platform() const { return ReadString(QStringLiteral("PlataformaServer")); }
    int Port() const { return ReadInteger(QStringLiteral("Port"), 0); }
    QString ServerVersion() const { return ReadString(QStringLiteral("ServerVersion")); }
    QString SystemDir() const { return ReadString(QStringLiteral("ServerSystemDir")); }
    QString SystemType() const { return ReadString(QStringLiteral("TipoSistema")); }
    // The comparison is exact and case-sensitive: "PELNO" gives true, while "Pelno" or a missing
    // line gives false.
    bool IsPelno() const { return Platform() == QStringLiteral("PELNO"); }
    QString ShareSystemFolder() const { return ReadString(QStringLiteral("NombreShareCarpetaSistema")); }
    QString ShareClientIntallerFolder() const { return ReadString(QStringLiteral("NombreShareCarpetaInstaladorCliente")); }
    QString ShareUpdateFolder() const { return ReadString(QStringLiteral("NombreShareCarpetaUpdate")); }
    // True only for exactly 1. A missing line reads as 0 and gives false, a stored 2 also gives
    // false, and text that is not a number raises EConvertError.
    bool VindoBackupEnable() const { return ReadInteger(QStringLiteral("vindoBackupEnable"), 0) == 1; }
    bool VindoBackupInitialized() const { return ReadInteger(QStringLiteral("VindoBackupInicializado"), 0) == 1; }
    TServerDataOption DataOption() const { return FDataOption; }

protected:
    // "S" or "True" exactly.
    bool flag(const QString &key) const;

private:
    TServerDataOption FDataOption;
};

class TSysServerW : public TSysServer
{
public:
    using TSysServer::TSysServer;
    void SetCategory(const QString &v) { WriteString(QStringLiteral("Category"), v); }
    void SetCommonDir(const QString &v) { WriteString(QStringLiteral("DirComunes"), v); }
    // Written as a string so that flag can read it back: true is stored as "S", which flag
    // accepts, and false as "N", which it does not.
    void SetCompUserInteract(bool v) { WriteString(QStringLiteral("COMP_USUARIOINTERACTIVO"), yesNo(v)); }
    void SetCompUseRol(bool v) { WriteString(QStringLiteral("COMP_USARROLES"), yesNo(v)); }
    void SetConfigDir(const QString &v) { WriteString(QStringLiteral("ConfigDir"), v); }
    void SetConnectionStream(const QString &v) { WriteBinary(QStringLiteral("ConnectionStream"), v); }
    void SetCountryCode(const QString &v) { WriteString(QStringLiteral("CountryCode"), v); }
    void SetDescription(const QString &v) { WriteString(QStringLiteral("Description"), v); }
    void SetDictionaryCnxnStr(const QString &v) { WriteString(QStringLiteral("DictionaryCnxnStr"), v); }
    void SetDictionaryDomainID(const QString &v) { WriteString(QStringLiteral("DictionaryDomainId"), v); }
    void SetDictionaryName(const QString &v) { WriteString(QStringLiteral("DictionaryName"), v); }
    void SetDictionaryServer(const QString &v) { WriteString(QStringLiteral("DictionaryServer"), v); }
    void SetDictionaryTypeDB(const QString &v) { WriteString(QStringLiteral("DictionaryTypeDB"), v); }
    void SetDictionaryUserName(const QString &v) { WriteString(QStringLiteral("DictionaryUserName"), v); }
    void SetHotFixNumber(const QString &v) { WriteString(QStringLiteral("HotFixNumber"), v); }
    void SetMonoUser(bool v) { WriteString(QStringLiteral("MonoUsuario"), yesNo(v)); }
    void SetPlatform(const QString &v) { WriteString(QStringLiteral("PlataformaServer"), v); }
    void SetPort(int v) { WriteInteger(QStringLiteral("Port"), v); }
    void SetServerVersion(const QString &v) { WriteString(QStringLiteral("ServerVersion"), v); }
    void SetSystemDir(const QString &v) { WriteString(QStringLiteral("ServerSystemDir"), v); }
    void SetSystemType(const QString &v) { WriteString(QStringLiteral("SystemType"), v); }
    // Stores 1 or 0 as an integer to match the reader, which compares with 1; the "S" and "N"
    // texts used by the flags above would not convert there.
    void SetVindoBackupEnable(bool v) { WriteInteger(QStringLiteral("vindoBackupEnable"), v ? 1 : 0); }
    void SetVindoBackupInitialized(bool v) { WriteInteger(QStringLiteral("VindoBackupInicializado"), v ? 1 : 0); }

private:
    // Must stay in step with flag, which accepts only "S" and "True". If this gave "Y" for true,
    // the value would be stored but later read as false.
    static QString yesNo(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }
};

class TSysPlatformClient : public TSysInfo
{
public:
    explicit TSysPlatformClient(const QString &SysInfoR) : TSysInfo(SysInfoR) {}
    QString CommonFiles() const { return ReadString(QStringLiteral("CommonFiles")); }
    QString CommonFilesQuarv() const { return ReadString(QStringLiteral("CommonFilesQuarv")); }
    QString CommonFilesQuarvClient() const { return ReadString(QStringLiteral("CommonFilesQuarvClient")); }
    // The key is spelled with "Quarf", and SetCommonFilesQuarvShared writes the same spelling. The
    // server's platform record spells its key with "Quarv", so the two classes cannot share one
    // key constant.
    QString CommonFilesQuarvShared() const { return ReadString(QStringLiteral("CommonFilesQuarfShared")); }
    void SetCommonFilesQuarvClient(const QString &v) { WriteString(QStringLiteral("CommonFilesQuarvClient"), v); }
    void SetCommonFilesQuarvShared(const QString &v) { WriteString(QStringLiteral("CommonFilesQuarfShared"), v); }
};

class TSysPlatformServer : public TSysInfo
{
public:
    explicit TSysPlatformServer(const QString &SysInfoR) : TSysInfo(SysInfoR) {}
    // Zero means that no port is stored, or that zero was stored, so callers should not take it as
    // a usable port without a check.
    int SocketPort() const { return ReadInteger(QStringLiteral("SocketPort"), 0); }
    int SvcConAccRemPort() const { return ReadInteger(QStringLiteral("SvcConAccRemPort"), 0); }
    QString CommonFiles() const { return ReadString(QStringLiteral("CommonFiles")); }
    QString CommonFilesQuarv() const { return ReadString(QStringLiteral("CommonFilesQuarv")); }
    QString CommonFilesQuarvServer() const { return ReadString(QStringLiteral("CommonFilesQuarvServer")); }
    QString CommonFilesQuarvShared() const { return ReadString(QStringLiteral("CommonFilesQuarvShared")); }
    void SetSocketPort(int v) { WriteInteger(QStringLiteral("SocketPort"), v); }
    void SetSvcConAccRemPort(int v) { WriteInteger(QStringLiteral("SvcConAccRemPort"), v); }
    void SetCommonFilesQuarvServer(const QString &v) { WriteString(QStringLiteral("CommonFilesQuarvServer"), v); }
    void SetCommonFilesQuarvShared(const QString &v) { WriteString(QStringLiteral("CommonFilesQuarvShared"), v); }
};

// A list of installations as the service returns it, unparsed.
class TSysClients
{
public:
    // The whole text is kept beside the list because the failure check searches the text, not the
    // entries.
    explicit TSysClients(const QString &SysInfo);
    QStringList Clients() const { return FClients; }
    // A case-sensitive search through the whole text, so the marker counts wherever it stands,
    // even inside an entry. Ask this before using Clients(), or the lines of a failure report
    // could be taken for installations.
    bool ThereIsException() const { return m_text.contains(QStringLiteral("SysInfoException")); }
    QString ExceptionText() const;

private:
    QString m_text;
    QStringList FClients;
};

// Has the same shape as TSysClients but shares no base with it, so a change to the failure marker
// or to the way the list is read has to be made in both.
class TSysServers
{
public:
    explicit TSysServers(const QString &SysInfo);
    QStringList Servers() const { return FServers; }
    bool ThereIsException() const { return m_text.contains(QStringLiteral("SysInfoException")); }
    QString ExceptionText() const;

private:
    QString m_text;
    QStringList FServers;
};

// The program's own choice of system, turned into the service's TEnumTypeSystem by
// ToEnumTypeSystem. A value added here needs a case in that conversion as well.
enum TTypeSystem { tsPelno, tsMirva, tsBoth };
TEnumTypeSystem ToEnumTypeSystem(TTypeSystem TypeSystem);

// The entry point to the installation's data. A plain read returns a record
// the gateway keeps and frees on the next call of the same read (use it at
// once, keep no pointer); the NewInstance reads return records the caller
// owns. Reads raise Exception with the service's message on failure; writes
// return false. Main thread only.
class TQvSysInfoGateWay
{
public:
    // The members are all static, so no instance is needed. The kept records are therefore common
    // to the whole program, and a read in one place can free a record that another place still
    // uses.
    TQvSysInfoGateWay() = delete;

    // After p = GetClient("1"), a call of GetClient("2") anywhere leaves p dangling, although the
    // number differs. A GetServer call in between does not affect p.
    static TSysClient *GetClient(const QString &InstallationNumber);
    // The form to use when a record must live across other reads, when two clients are compared,
    // or when a caller keeps references to sub-records.
    static std::unique_ptr<TSysClient> GetClientNewInstance(const QString &InstallationNumber);
    static TSysClients *GetClients(TTypeSystem TypeSystem);
    static std::unique_ptr<TSysClients> GetClientsNewInstance(TTypeSystem TypeSystem);
    static TSysServer *GetServer(const QString &InstallationNumber);
    static std::unique_ptr<TSysServer> GetServerNewInstance(const QString &InstallationNumber);
    static TSysServers *GetServers(TTypeSystem TypeSystem);
    static std::unique_ptr<TSysServers> GetServersNewInstance(TTypeSystem TypeSystem);
    // Accepts a TSysClientW too, since that derives from TSysClient. A false result is the only
    // sign of failure, so check it before letting the record go, because its pending changes are
    // lost with it.
    static bool SetClient(TSysClient &aSysClient);
    static bool SetClientCurrentUser(TSysClient &aSysClient);
    static bool SetServer(TSysServer &aSysServer);
    // The answer comes back through the OutPutParams reference. There is no status to test, so the
    // rule that writes return false does not apply here.
    static void Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams);
    // Takes no installation number, so there is a single current record of this kind, and each
    // call replaces the one before.
    static TSysPlatformServer *GetPlatformServer();
    static std::unique_ptr<TSysPlatformServer> GetPlatformServerNewInstance();
    static bool SetPlatformServer(TSysPlatformServer &aSysPlatformServer);
    static TSysPlatformClient *GetPlatformClient();
    static std::unique_ptr<TSysPlatformClient> GetPlatformClientNewInstance();
    static bool SetPlatformClient(TSysPlatformClient &aSysPlatformClient);
    static void InterrupServices();
    static void ReleaseServices();
    static bool ServicesInterruped();

    // Frees the gateway's current records (as at process end).
    static void FreeCurrentRecords();
};
