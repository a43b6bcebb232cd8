/*
 * Reads and changes system-information records, which travel as text of "name=value" lines.
 * TSysInfo holds the lines; its typed writes put a type mark after the value, change the line and
 * add it to a log of pending changes. Part objects such as TSysExpOptions work on the same list of
 * lines as their parent record, and some parts are fetched through a callback on first use. The
 * gateway gets records from TQvSysInfoStub, either as the process's current ones or as new
 * instances owned by the caller, and its Set methods send the pending logs back. A failure arrives
 * as a line in the record and becomes an Exception.
 */
#include "uQvSysInfoGW.h"

#include "Exceptions.h"
#include "UQvTextHelpers.h"
#include "platform/text/Cp1252.h"
#include "uQvSysInfoStub.h"
#include "uQvWriteToLog.h"

#include "platform/win/ExeInfo.h"

#include <QRegularExpression>

#include <algorithm>
#include <type_traits>

namespace {

// The name of the line that carries a failure inside an otherwise ordinary record.
const QString kException = QStringLiteral("SysInfoException");

// Accepts the three kinds of line end. Blank lines are dropped, so a trailing break adds no empty
// entry to the record.
QStringList splitRecord(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    lines.removeAll(QString());
    return lines;
}

// Only the first "=" divides, so a value may contain more of them: "A=b=c" has the name "A" and
// the value "b=c". A line without "=" is all name, and valueOf gives it an empty value.
QString nameOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString valueOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Looks at raw text, so that an answer can be checked before any of it enters a record. The first
// matching line decides, and one with an empty value counts as no failure.
QString exceptionIn(const QString &text)
{
    for (const QString &line : splitRecord(text)) {
        if (nameOf(line).compare(kException, Qt::CaseInsensitive) == 0)
            return valueOf(line);
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- TSysInfo

TSysInfo::TSysInfo(const QString &aSysInfo)
    : m_owned(std::make_unique<QStringList>(splitRecord(aSysInfo))), FSysInfoR(m_owned.get())
{}

// Works on another record's list: m_owned stays null and changes made here show in that record at
// once. The list must outlive this object.
TSysInfo::TSysInfo(QStringList *shared) : FSysInfoR(shared) {}

TSysInfo::~TSysInfo() = default;

// Names match without regard to case and the first match wins, so a second line of the same name
// is not seen by reads or writes. The answer is -1 when there is none.
qsizetype TSysInfo::indexOfName(const QString &name) const
{
    for (qsizetype i = 0; i < FSysInfoR->size(); ++i) {
        if (nameOf(FSysInfoR->at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The value comes back with its type mark, as in "5<N>"; the typed reads strip it. A missing line
// and an empty value both read as empty, and HasValue tells them apart.
QString TSysInfo::ReadValue(const QString &aProperty) const
{
    const qsizetype i = indexOfName(aProperty);
    return i < 0 ? QString() : valueOf(FSysInfoR->at(i));
}

bool TSysInfo::HasValue(const QString &aProperty) const
{
    return indexOfName(aProperty) >= 0;
}

// An empty value removes the line, so this method cannot store an empty property. The value goes
// in as given, without a type mark, and nothing is added to the pending log.
void TSysInfo::StoreValue(const QString &aProperty, const QString &aValue)
{
    const qsizetype i = indexOfName(aProperty);
    if (aValue.isEmpty()) {
        if (i >= 0)
            FSysInfoR->removeAt(i);
        return;
    }
    const QString line = aProperty + QLatin1Char('=') + aValue;
    if (i >= 0)
        (*FSysInfoR)[i] = line;
    else
        FSysInfoR->append(line);
}

// Replaces the line whole and never removes it. Writing an empty string therefore leaves
// "Name=<S>" in place: the property still exists and reads as empty.
void TSysInfo::setLine(const QString &line)
{
    const qsizetype i = indexOfName(nameOf(line));
    if (i >= 0)
        (*FSysInfoR)[i] = line;
    else
        FSysInfoR->append(line);
}

// The log only grows: a property written twice stands in it twice, in the order of the writes,
// until the log is cleared.
void TSysInfo::appendModified(const QString &line)
{
    FModifiedValues += line + QStringLiteral("\r\n");
}

bool TSysInfo::HasException() const
{
    return !GetExceptionText().isEmpty();
}

QString TSysInfo::GetExceptionText() const
{
    return ReadValue(kException);
}

// Incoming values replace those of the same name, and an empty one removes the existing line
// through StoreValue. Merging "A=" and "C=3" into "A=1", "B=2" leaves "B=2", "C=3". Nothing here
// counts as a pending change.
void TSysInfo::MergeSysInfo(const QString &aSysInfo)
{
    for (const QString &line : splitRecord(aSysInfo)) {
        const QString name = nameOf(line);
        if (indexOfName(name) < 0)
            FSysInfoR->append(line);
        else
            StoreValue(name, valueOf(line));
    }
}

// The default applies only when the line is missing. "True<B>" and "2" give true and "0" gives
// false, while a line that is present but empty, or holds other text, raises EConvertError.
bool TSysInfo::ReadBool(const QString &aProperty, bool aDefault) const
{
    if (!HasValue(aProperty))
        return aDefault;
    const QString text = ReadValue(aProperty).remove(QStringLiteral("<B>"));
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return number != 0;
}

// As in ReadBool, only a missing line gives the default. "42<N>" gives 42; an empty value, or a
// number too large for int, raises EConvertError.
int TSysInfo::ReadInteger(const QString &aProperty, int aDefault) const
{
    if (!HasValue(aProperty))
        return aDefault;
    const QString text = ReadValue(aProperty).remove(QStringLiteral("<N>"));
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return number;
}

QString TSysInfo::ReadString(const QString &aProperty) const
{
    return ReadValue(aProperty).remove(QStringLiteral("<S>"));
}

QString TSysInfo::ReadBinary(const QString &aProperty, const QString &aDefault) const
{
    if (!HasValue(aProperty))
        return aDefault;
    return HexTextToBytesW(ReadValue(aProperty).remove(QStringLiteral("<Y>")));
}

// Writes "Name=True<B>" both to the record, so that later reads see it, and to the pending log,
// which is what the gateway sends.
bool TSysInfo::WriteBool(const QString &aProperty, bool aValue)
{
    const QString line = aProperty + QLatin1Char('=') + (aValue ? QStringLiteral("True") : QStringLiteral("False"))
                         + QStringLiteral("<B>");
    setLine(line);
    appendModified(line);
    return true;
}

bool TSysInfo::WriteInteger(const QString &aProperty, int aValue)
{
    const QString line = aProperty + QLatin1Char('=') + QString::number(aValue) + QStringLiteral("<N>");
    setLine(line);
    appendModified(line);
    return true;
}

bool TSysInfo::WriteString(const QString &aProperty, const QString &aValue)
{
    const QString line = aProperty + QLatin1Char('=') + aValue + QStringLiteral("<S>");
    setLine(line);
    appendModified(line);
    return true;
}

// The value is converted to ANSI bytes and stored as hex text, so a line break inside it cannot
// split the record. ReadBinary turns the text back.
bool TSysInfo::WriteBinary(const QString &aProperty, const QString &aValue)
{
    const QString line = aProperty + QLatin1Char('=') + QString::fromLatin1(BytesToHexText(platform::text::toAnsi(aValue))) + QStringLiteral("<Y>");
    setLine(line);
    appendModified(line);
    return true;
}

// ---------------------------------------------------------------- TSysInfoSrv

TSysInfoSrv::TSysInfoSrv(const QString &aSysInfo) : TSysInfo(aSysInfo)
{
    // Taken once from the initial record; the on-demand fetches use this copy to name the
    // installation.
    m_installationNumber = ReadString(QStringLiteral("InstallationNumber"));
}

TSysInfoSrv::~TSysInfoSrv() = default;

// The result tells the caller whether the part may be marked as fetched. Without a callback it is
// true, so a part used before SetOnDemandData is marked as done and is not asked for later: the
// callback has to be set first.
bool TSysInfoSrv::FetchOnDemand(int DataOption)
{
    if (!FOnDemandData)
        return true;
    QString text;
    FOnDemandData(m_installationNumber, DataOption, text);
    // Checked before the merge, so that the failure line does not enter the record and make
    // HasException true for all of it.
    const QString failure = exceptionIn(text);
    if (!failure.isEmpty()) {
        // Reading the part's defaults as if they were the installation's data
        // would hide the failure: log it and ask again on the next use.
        TManagedLogFile::Write(ltError, QStringLiteral("No fue posible leer la opción %1 de la instalación %2: %3")
                                            .arg(DataOption)
                                            .arg(m_installationNumber, failure));
        return false;
    }
    MergeSysInfo(text);
    return true;
}

TSysServiceLocation &TSysInfoSrv::SysServiceLocation()
{
    // A failed fetch leaves the flag false and the next call asks again. The part is created
    // either way and shares the record's lines, so a later successful fetch shows through the same
    // object and references already handed out stay valid.
    if (!m_locationFetched)
        m_locationFetched = FetchOnDemand(cdoServicesLocation);
    if (!FSysServiceLocation)
        FSysServiceLocation = std::make_unique<TSysServiceLocation>(&lines());
    return *FSysServiceLocation;
}

// Asks the service only while the record has no connection string. No flag is kept, so an empty or
// failed answer is asked for again on the next call.
QString TSysInfoSrv::ReadDictionaryCnxnStr()
{
    const QString key = QStringLiteral("DictionaryCnxnStr");
    const QString current = ReadString(key);
    if (!current.isEmpty() || !FOnDemandData)
        return current;
    QString text;
    FOnDemandData(m_installationNumber, cdoDictionaryConnection, text);
    const QString failure = exceptionIn(text);
    if (!failure.isEmpty()) {
        TManagedLogFile::Write(ltError, QStringLiteral("No fue posible leer la conexión al diccionario de la instalación %1: %2")
                                            .arg(m_installationNumber, failure));
        return current;
    }
    // With no such line yet, the whole answer is appended. When the line exists but is empty, only
    // this one value is taken and other lines of the answer are ignored; if the answer has no
    // value either, StoreValue removes the line.
    if (!HasValue(key)) {
        lines().append(splitRecord(text));
    } else {
        QString fetched;
        for (const QString &line : splitRecord(text)) {
            if (nameOf(line).compare(key, Qt::CaseInsensitive) == 0) {
                fetched = valueOf(line);
                break;
            }
        }
        StoreValue(key, fetched);
    }
    return ReadString(key);
}

// ---------------------------------------------------------------- export options

QStringList TSysExpOption::SplitItems(const QString &text, bool *ok)
{
    // Commas and white space both separate, and a run of them counts as one. Quotes protect
    // separators and may open in mid-item; a doubled quote inside them stands for one quote. The
    // text a=1, "b=x y" gives the two items a=1 and b=x y.
    QStringList items;
    *ok = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto separator = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    while (i < n) {
        while (i < n && separator(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString item;
        while (i < n && !separator(text.at(i))) {
            if (text.at(i) == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text.at(i) == QLatin1Char('"')) {
                        // Looked at before the closing case, since the first quote of a doubled
                        // pair would otherwise end the quoted part.
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            item += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    item += text.at(i++);
                }
                // An unclosed quote spoils the whole text: no items are returned, not even those
                // already read, and ok tells this apart from an empty text.
                if (!closed) {
                    *ok = false;
                    return {};
                }
            } else {
                item += text.at(i++);
            }
        }
        items << item;
    }
    return items;
}

// The reverse of SplitItems: an item is quoted when a split would otherwise change it. Name=My
// export is quoted for its space, and inner quotes are doubled.
QString TSysExpOption::JoinItems(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        // Unquoted, an empty item would vanish between two commas on the next split.
        bool quote = item.isEmpty();
        for (QChar c : item)
            quote = quote || c == QLatin1Char(',') || c.isSpace() || c == QLatin1Char('"');
        if (quote)
            out << QLatin1Char('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out << item;
    }
    return out.join(QLatin1Char(','));
}

// An option is a single line of the record whose value is itself a list of "name=value" items.
// This looks up one of them, ignoring case; an unknown name or a malformed list reads as empty.
QString TSysExpOption::item(const QString &name) const
{
    bool ok = false;
    const QStringList items = SplitItems(ReadString(FKey), &ok);
    if (!ok)
        return QString();
    for (const QString &i : items) {
        if (nameOf(i).compare(name, Qt::CaseInsensitive) == 0)
            return valueOf(i);
    }
    return QString();
}

// Splits the option's line, changes one item and stores the line again. An empty value removes the
// item; when the last one goes, the joined text is empty and StoreValue removes the whole line
// from the shared record.
void TSysExpOption::setItem(const QString &name, const QString &value)
{
    bool ok = false;
    QStringList items = SplitItems(ReadString(FKey), &ok);
    // A malformed list is given up, and the line is rebuilt from this one item.
    if (!ok)
        items.clear();
    bool found = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (nameOf(items.at(i)).compare(name, Qt::CaseInsensitive) == 0) {
            found = true;
            if (value.isEmpty())
                items.removeAt(i);
            else
                items[i] = name + QLatin1Char('=') + value;
            break;
        }
    }
    if (!found && !value.isEmpty())
        items << name + QLatin1Char('=') + value;
    StoreValue(FKey, JoinItems(items));
}

TSysExpOptions::TSysExpOptions(QStringList *aSysInfo) : TSysInfo(aSysInfo)
{
    Reload();
}

TSysExpOptions::~TSysExpOptions()
{
    clearOptions();
}

// Options are held by raw pointer and owned here. Each must be in just one of the two lists, or it
// would be deleted twice.
void TSysExpOptions::clearOptions()
{
    for (qsizetype i = FOptionsList.size() - 1; i >= 0; --i)
        delete FOptionsList.at(i);
    FOptionsList.clear();
    qDeleteAll(FRetired);
    FRetired.clear();
}

void TSysExpOptions::Reload()
{
    // Callers may hold options handed out before: an option whose line is
    // still there stays the same object, and one whose line went lives on
    // (reading nothing) until the list itself goes.
    QList<TSysExpOption *> previous = FOptionsList;
    FOptionsList.clear();
    for (const QString &line : lines()) {
        if (!line.contains(QStringLiteral("ExpOption"), Qt::CaseInsensitive))
            continue;
        const QString key = nameOf(line);
        // Objects are matched by key, the name of their line, so an option keeps its identity even
        // when its value has changed.
        const auto same = std::find_if(previous.begin(), previous.end(), [&](const TSysExpOption *o) {
            return o->Key().compare(key, Qt::CaseInsensitive) == 0;
        });
        if (same != previous.end()) {
            FOptionsList.append(*same);
            // Taken out so that a second line with the same key cannot pick up the same object,
            // and so that what remains in previous is exactly the options whose line has gone.
            previous.erase(same);
        } else {
            FOptionsList.append(new TSysExpOption(&lines(), key));
        }
    }
    // Kept alive, not deleted, because a caller may still hold a reference; clearOptions frees
    // them.
    FRetired.append(previous);
}

// The index counts options in the order of their lines as of the last Reload, with added ones at
// the end. It is not the number in the option's name.
TSysExpOption &TSysExpOptions::GetSysExpOption(int index) const
{
    if (index < 0 || index >= FOptionsList.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FOptionsList.at(index);
}

// Does nothing when an option with this class name is already listed, ignoring case.
void TSysExpOptions::Add(const QString &COM_ClassName)
{
    for (const TSysExpOption *option : FOptionsList) {
        if (option->COM_Classname().compare(COM_ClassName, Qt::CaseInsensitive) == 0)
            return;
    }
    // Numbered from the count, skipping names already taken (options removed
    // or named otherwise), so an existing option is never overwritten.
    int number = int(FOptionsList.size());
    // With ExpOption0 and ExpOption2 present the count is 2, that name is taken, and the new
    // option becomes ExpOption3.
    while (HasValue(QStringLiteral("ExpOption") + QString::number(number)))
        ++number;
    const QString key = QStringLiteral("ExpOption") + QString::number(number);
    const QString value = QStringLiteral("COM_Classname=") + COM_ClassName;
    // The line is stored before the option object is made, because the object holds no data of its
    // own and finds its line by key.
    StoreValue(key, value);
    auto *option = new TSysExpOption(&lines(), key);
    option->SetCOM_Classname(COM_ClassName);
    option->SetName(QString());
    option->SetDescription(QString());
    // Besides queueing the new option for SetClient, this entry makes ModifiedValues non-empty,
    // which keeps SysExpOptions from reloading the list after a late fetch.
    appendModified(key + QLatin1Char('=') + value);
    FOptionsList.append(option);
}

// ---------------------------------------------------------------- TSysClient, TSysServer

TSysClient::TSysClient(const QString &SysInfoR, TClientDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption)
{}

TSysClient::~TSysClient() = default;

// "DirComunes" takes precedence; "Comunes" is read only when the first is missing or empty.
QString TSysClient::CommonDir() const
{
    const QString dir = ReadString(QStringLiteral("DirComunes"));
    return dir.isEmpty() ? ReadString(QStringLiteral("Comunes")) : dir;
}

TSysExpOptions &TSysClient::SysExpOptions()
{
    if (!m_expOptionsFetched) {
        // Fetched before the list is built, because the list is made from the record's lines.
        // After a failure the flag stays false, so the next call tries again while the caller
        // still gets a usable list object.
        m_expOptionsFetched = FetchOnDemand(cdoExportOptions);
        // The option list is built from the lines; after a late successful fetch
        // it is built again in the same object (callers may hold it), unless
        // options were already added to it.
        if (!FSysExpOptions)
            FSysExpOptions = std::make_unique<TSysExpOptions>(&lines());
        else if (m_expOptionsFetched && FSysExpOptions->ModifiedValues().isEmpty())
            FSysExpOptions->Reload();
    }
    return *FSysExpOptions;
}

// No fetch here: the part reads the lines the record already has.
TConnectionInfo &TSysClient::ConnectionInfo()
{
    if (!FConnectionInfo)
        FConnectionInfo = std::make_unique<TConnectionInfo>(&lines());
    return *FConnectionInfo;
}

// Same pattern as SysServiceLocation: the fetch is retried until it succeeds, and the part itself
// is created once.
TCUConfig &TSysClient::CUConfig()
{
    if (!m_cuConfigFetched)
        m_cuConfigFetched = FetchOnDemand(cdoCUConfig);
    if (!FCUConfig)
        FCUConfig = std::make_unique<TCUConfig>(&lines());
    return *FCUConfig;
}

TSysServer::TSysServer(const QString &SysInfoR, TServerDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption)
{}

// Exactly "S" or "True" counts as true, with letter case significant. Anything else, a missing
// line included, is false, and unlike ReadBool nothing is raised.
bool TSysServer::flag(const QString &key) const
{
    const QString text = ReadString(key);
    return text == QStringLiteral("S") || text == QStringLiteral("True");
}

// ---------------------------------------------------------------- lists

TSysClients::TSysClients(const QString &SysInfo) : m_text(SysInfo), FClients(splitRecord(SysInfo)) {}

// Searches the original text instead of the split list.
QString TSysClients::ExceptionText() const
{
    return exceptionIn(m_text);
}

TSysServers::TSysServers(const QString &SysInfo) : m_text(SysInfo), FServers(splitRecord(SysInfo)) {}

QString TSysServers::ExceptionText() const
{
    return exceptionIn(m_text);
}

// Any kind other than the two named ones asks for both.
TEnumTypeSystem ToEnumTypeSystem(TTypeSystem TypeSystem)
{
    switch (TypeSystem) {
    case tsPelno: return etsPelno;
    case tsMirva: return etsMirva;
    default: return etsBoth;
    }
}

// ---------------------------------------------------------------- gateway

namespace {

// Freed in this order at process end.
struct CurrentRecords
{
    // C++ destroys members in reverse order of declaration, so clients goes first and
    // platformClient last; FreeCurrentRecords follows the same sequence.
    std::unique_ptr<TSysPlatformClient> platformClient;
    std::unique_ptr<TSysPlatformServer> platformServer;
    std::unique_ptr<TSysServer> server;
    std::unique_ptr<TSysServers> servers;
    std::unique_ptr<TSysClient> client;
    std::unique_ptr<TSysClients> clients;
};

// Built on the first call, so no record slot exists before something asks for one.
CurrentRecords &current()
{
    static CurrentRecords records;
    return records;
}

// There is one set of current records per process, and dllhost.exe is where Windows hosts COM+
// components: one component's Get would free the record another still uses. The NewInstance
// methods skip this check because their caller owns the result.
void CheckNotComPlus()
{
    if (platform::win::ExeInfo::programName().toLower() == QStringLiteral("dllhost.exe"))
        throw Exception(QStringLiteral("No debería utilizar éste método dentro de un componente COM+, cree una nueva "
                                       "instancia usando SysClientNewInstance, SysServerNewInstance, "
                                       "SysClientsNewInstance, SysServersNewInstance."));
}

// Matches the callback's signature, in which the option is a plain integer, and turns it back into
// the enumerator the stub expects.
void ClientOnDemand(const QString &InstallationNumber, int DataOption, QString &aSysInfo)
{
    aSysInfo = TQvSysInfoStub::GetClient(InstallationNumber, IntToClientDataOption(DataOption));
}

void ServerOnDemand(const QString &InstallationNumber, int DataOption, QString &aSysInfo)
{
    aSysInfo = TQvSysInfoStub::GetServer(InstallationNumber, IntToServerDataOption(DataOption));
}

void raiseOnException(const TSysInfo &record)
{
    if (record.HasException())
        throw Exception(record.GetExceptionText());
}

// Lists are not TSysInfo records and report failure through their own two methods, hence a
// separate function.
template<class List>
void raiseOnListException(const List &list)
{
    if (list.ThereIsException())
        throw Exception(list.ExceptionText());
}

// Asks for the basic data only; other parts come later through the callback. The result is not
// checked for failure here, since GetClient must make it current before raising.
std::unique_ptr<TSysClient> newClient(const QString &InstallationNumber)
{
    return std::make_unique<TSysClientW>(TQvSysInfoStub::GetClient(InstallationNumber, cdoBasic), cdoBasic);
}

std::unique_ptr<TSysServer> newServer(const QString &InstallationNumber)
{
    return std::make_unique<TSysServerW>(TQvSysInfoStub::GetServer(InstallationNumber, sdoBasic), sdoBasic);
}

// Makes record the current one (freeing the previous), then raises when it
// carries the service's failure: the failed record stays current.
template<class T>
T *keep(std::unique_ptr<T> &slot, std::unique_ptr<T> record)
{
    // Pointers returned earlier for this slot become invalid here, even when the new record then
    // turns out to be a failure.
    slot = std::move(record);
    if constexpr (std::is_base_of_v<TSysInfo, T>)
        raiseOnException(*slot);
    else
        raiseOnListException(*slot);
    return slot.get();
}

void audit(const QString &what)
{
    TManagedLogFile::Write(ltAudit, QStringLiteral("TQvSysInfoGateWay.") + what + QStringLiteral(" Invocador")
                                        + platform::win::ExeInfo::programName());
}

} // namespace

// The slot owns the record: the pointer is good until the next GetClient or FreeCurrentRecords.
TSysClient *TQvSysInfoGateWay::GetClient(const QString &InstallationNumber)
{
    CheckNotComPlus();
    TSysClient *record = keep(current().client, newClient(InstallationNumber));
    // Set before the record is handed out, so that the first use of a part finds the callback.
    // When keep raises, this is not reached and the failed record stays current without one.
    record->SetOnDemandData(ClientOnDemand);
    return record;
}

// The current record is not touched, and a failed record is freed as the exception leaves.
std::unique_ptr<TSysClient> TQvSysInfoGateWay::GetClientNewInstance(const QString &InstallationNumber)
{
    auto record = newClient(InstallationNumber);
    raiseOnException(*record);
    record->SetOnDemandData(ClientOnDemand);
    return record;
}

TSysClients *TQvSysInfoGateWay::GetClients(TTypeSystem TypeSystem)
{
    CheckNotComPlus();
    // A list arrives complete, so it gets no callback.
    return keep(current().clients,
                std::make_unique<TSysClients>(TQvSysInfoStub::GetClients(ToEnumTypeSystem(TypeSystem))));
}

std::unique_ptr<TSysClients> TQvSysInfoGateWay::GetClientsNewInstance(TTypeSystem TypeSystem)
{
    auto list = std::make_unique<TSysClients>(TQvSysInfoStub::GetClients(ToEnumTypeSystem(TypeSystem)));
    raiseOnListException(*list);
    return list;
}

// Works as GetClient does, with its own slot, so fetching a server leaves the current client
// valid.
TSysServer *TQvSysInfoGateWay::GetServer(const QString &InstallationNumber)
{
    CheckNotComPlus();
    TSysServer *record = keep(current().server, newServer(InstallationNumber));
    record->SetOnDemandData(ServerOnDemand);
    return record;
}

std::unique_ptr<TSysServer> TQvSysInfoGateWay::GetServerNewInstance(const QString &InstallationNumber)
{
    auto record = newServer(InstallationNumber);
    raiseOnException(*record);
    record->SetOnDemandData(ServerOnDemand);
    return record;
}

TSysServers *TQvSysInfoGateWay::GetServers(TTypeSystem TypeSystem)
{
    CheckNotComPlus();
    return keep(current().servers,
                std::make_unique<TSysServers>(TQvSysInfoStub::GetServers(ToEnumTypeSystem(TypeSystem))));
}

std::unique_ptr<TSysServers> TQvSysInfoGateWay::GetServersNewInstance(TTypeSystem TypeSystem)
{
    auto list = std::make_unique<TSysServers>(TQvSysInfoStub::GetServers(ToEnumTypeSystem(TypeSystem)));
    raiseOnListException(*list);
    return list;
}

// Pending changes are cleared only after the service took them, so that a
// failed write can be sent again.
bool TQvSysInfoGateWay::SetClient(TSysClient &aSysClient)
{
    audit(QStringLiteral("SetClient"));
    const QString installation = aSysClient.InstallationNumber();
    // Both parts are obtained before anything is sent. SysExpOptions may itself call the service
    // here if the options have not been fetched yet.
    TConnectionInfo &connection = aSysClient.ConnectionInfo();
    TSysExpOptions &options = aSysClient.SysExpOptions();
    // The three logs are sent in separate calls whose results are combined only at the end, so one
    // failure does not hold back the others. If only the connection fails, the other two logs are
    // cleared and the next SetClient still has the connection's changes to send.
    const bool own = TQvSysInfoStub::SetClient(installation, aSysClient.ModifiedValues());
    const bool connectionOk = TQvSysInfoStub::SetClient(installation, connection.ModifiedValues());
    const bool optionsOk = TQvSysInfoStub::SetClient(installation, options.ModifiedValues());
    if (own)
        aSysClient.ClearModifiedValues();
    if (connectionOk)
        connection.ClearModifiedValues();
    if (optionsOk)
        options.ClearModifiedValues();
    return own && connectionOk && optionsOk;
}

// Sends just the changes made through CUConfig, which SetClient does not include.
bool TQvSysInfoGateWay::SetClientCurrentUser(TSysClient &aSysClient)
{
    audit(QStringLiteral("SetClientCurrentUser"));
    TCUConfig &config = aSysClient.CUConfig();
    const bool ok = TQvSysInfoStub::SetClientCurrentUser(aSysClient.InstallationNumber(), config.ModifiedValues());
    if (ok)
        config.ClearModifiedValues();
    return ok;
}

// One log, one call: the pending changes survive a failure and go out again with the next
// SetServer.
bool TQvSysInfoGateWay::SetServer(TSysServer &aSysServer)
{
    const bool ok = TQvSysInfoStub::SetServer(aSysServer.InstallationNumber(), aSysServer.ModifiedValues());
    if (ok)
        aSysServer.ClearModifiedValues();
    return ok;
}

// The service's return value is itself a record, examined only for a failure line; the results
// come through OutPutParams. That string is emptied first, so it must not be the same variable as
// InputParams. It may already be filled when the exception is raised.
void TQvSysInfoGateWay::Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams)
{
    OutPutParams.clear();
    const TSysInfoExecute answer(TQvSysInfoStub::Execute(ProcessLogicalName, InputParams, OutPutParams));
    raiseOnException(answer);
}

// Platform records belong to no installation, so no number is passed and no callback is set.
TSysPlatformServer *TQvSysInfoGateWay::GetPlatformServer()
{
    CheckNotComPlus();
    return keep(current().platformServer, std::make_unique<TSysPlatformServer>(TQvSysInfoStub::GetPlatformServer()));
}

std::unique_ptr<TSysPlatformServer> TQvSysInfoGateWay::GetPlatformServerNewInstance()
{
    auto record = std::make_unique<TSysPlatformServer>(TQvSysInfoStub::GetPlatformServer());
    raiseOnException(*record);
    return record;
}

bool TQvSysInfoGateWay::SetPlatformServer(TSysPlatformServer &aSysPlatformServer)
{
    const bool ok = TQvSysInfoStub::SetPlatformServer(aSysPlatformServer.ModifiedValues());
    if (ok)
        aSysPlatformServer.ClearModifiedValues();
    return ok;
}

TSysPlatformClient *TQvSysInfoGateWay::GetPlatformClient()
{
    CheckNotComPlus();
    return keep(current().platformClient, std::make_unique<TSysPlatformClient>(TQvSysInfoStub::GetPlatformClient()));
}

std::unique_ptr<TSysPlatformClient> TQvSysInfoGateWay::GetPlatformClientNewInstance()
{
    auto record = std::make_unique<TSysPlatformClient>(TQvSysInfoStub::GetPlatformClient());
    raiseOnException(*record);
    return record;
}

bool TQvSysInfoGateWay::SetPlatformClient(TSysPlatformClient &aSysPlatformClient)
{
    const bool ok = TQvSysInfoStub::SetPlatformClient(aSysPlatformClient.ModifiedValues());
    if (ok)
        aSysPlatformClient.ClearModifiedValues();
    return ok;
}

void TQvSysInfoGateWay::InterrupServices()
{
    TQvSysInfoStub::InterruptServices();
}

void TQvSysInfoGateWay::ReleaseServices()
{
    TQvSysInfoStub::ReleaseServices();
}

bool TQvSysInfoGateWay::ServicesInterruped()
{
    return TQvSysInfoStub::ServicesInterruped();
}

// Every pointer handed out by the non-NewInstance Get methods is invalid afterwards. The slots
// remain usable, and the next Get fills its own again.
void TQvSysInfoGateWay::FreeCurrentRecords()
{
    CurrentRecords &r = current();
    r.clients.reset();
    r.client.reset();
    r.servers.reset();
    r.server.reset();
    r.platformServer.reset();
    r.platformClient.reset();
}
