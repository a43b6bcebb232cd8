/*
 * Keeps system information as records of name=value lines in text files below a root folder, and
 * answers remote calls on them. Each installation is a folder under clients or servers, holding
 * basic.txt and more specialised records; two further records describe the platform. The service
 * picks the method from the request, converts its text from ANSI, calls the store and writes the
 * outcome into the reply. Getters return record text, while setters merge lines into what is
 * already on disk, matching names without regard to case.
 */
#include "SysInfoStore.h"

#include "BinMessage.h"
#include "RemotingError.h"

#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace platform::remoting {

namespace {

// The getters report failure inside their returned text, starting with this prefix, instead of
// throwing. A caller has to look for it before treating the text as a record.
const QString kException = QStringLiteral("SysInfoException=");

// Installation numbers and user names become folder and file names here.
bool safeName(const QString &name)
{
    // The first character cannot be a dot, a space or a hyphen, and slashes are refused
    // throughout. "A-1.b" passes, while "a..b" matches the pattern but fails the separate test for
    // two dots.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\- ]*$"));
    return ok.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

QString notRegistered(const QString &installation)
{
    return kException
           + QStringLiteral("La instalación %1 no está registrada en el Servicio de Información del Sistema.")
                 .arg(installation);
}

// The first matching line wins and its value runs from the first equals sign to the end. A missing
// name and an empty value both come back as empty text, so callers cannot tell them apart.
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        if (SysInfoStore::lineName(line).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
    }
    return QString();
}

// Several setters write under another name than their getter reads.
QString storedName(const QString &written, bool client)
{
    if (written.compare(QStringLiteral("SystemType"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TipoSistema");
    if (written.compare(QStringLiteral("CountryCode"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CountryCustomization");
    // getClients filters on PlataformaCliente, so a client's change has to land under that name to
    // affect the listing. Without the client flag the line keeps the name it came with.
    if (client && written.compare(QStringLiteral("Plataforma"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PlataformaCliente");
    return written;
}

// Replaces just the name and keeps the rest of the line, equals sign included: "SystemType=2"
// becomes "TipoSistema=2". The setters for clients and servers run it before sorting lines into
// files, so what they compare is the stored name.
QStringList renamed(const QStringList &changes, bool client)
{
    QStringList out;
    for (const QString &line : changes) {
        const QString name = SysInfoStore::lineName(line);
        out << storedName(name, client) + line.mid(name.size());
    }
    return out;
}

// Option 3 is missing because getClient handles it earlier, with a file per user. Other unlisted
// options fall back to the basic record.
QString clientPart(int option)
{
    switch (option) {
    case 1: return QStringLiteral("services.txt");
    case 2: return QStringLiteral("dictionary.txt");
    case 4: return QStringLiteral("exportoptions.txt");
    default: return QStringLiteral("basic.txt");
    }
}

} // namespace

// The absolute path is fixed here, so a later change of the working directory does not move the
// store.
SysInfoStore::SysInfoStore(const QString &root) : m_root(QDir(root).absolutePath()) {}

// mkpath also succeeds for folders that already exist, so this can be repeated. It creates the
// root on the way and stops at the first failure.
bool SysInfoStore::ensureLayout() const
{
    QDir dir(m_root);
    return dir.mkpath(QStringLiteral("clients")) && dir.mkpath(QStringLiteral("servers"))
           && dir.mkpath(QStringLiteral("platform"));
}

QStringList SysInfoStore::splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Text ending in a line break leaves an empty last piece. That goes, together with blank
    // lines, so a merged record is rewritten without them.
    lines.removeAll(QString());
    return lines;
}

// The name ends at the first equals sign, so "A=b=c" has the name A and the value "b=c". A line
// without one counts as a name in full.
QString SysInfoStore::lineName(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

// An existing line is replaced where it stands, which preserves the order of the record, and takes
// over the spelling of the new name. An unknown name goes to the end.
void SysInfoStore::setLine(QStringList &lines, const QString &line)
{
    const QString name = lineName(line);
    for (QString &existing : lines) {
        if (lineName(existing).compare(name, Qt::CaseInsensitive) == 0) {
            existing = line;
            return;
        }
    }
    lines << line;
}

// A file that cannot be opened reads as an empty record, which lets mergeInto start a new one. The
// path is used as given, so callers must have checked any name inside it.
QString SysInfoStore::readRecord(const QString &relativePath) const
{
    QFile file(m_root + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return platform::text::fromAnsi(file.readAll());
}

bool SysInfoStore::writeRecord(const QString &relativePath, const QStringList &lines) const
{
    const QString path = m_root + QLatin1Char('/') + relativePath;
    // The folder may not exist yet, as with users when an installation's first user record is
    // saved.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return platform::text::DurableFile::write(path, platform::text::toAnsi(text), platform::text::DurableFile::Replace);
}

// Reads the whole record, applies the lines in order and writes it all back. With A=1 and B=2 on
// disk, the changes b=3 and C=4 leave A=1, b=3, C=4. If a name occurs twice in the changes, the
// later line wins.
bool SysInfoStore::mergeInto(const QString &relativePath, const QStringList &lines) const
{
    // With nothing to change the file is left untouched and the call counts as a success, so a
    // setter can pass both of its lists without checking them.
    if (lines.isEmpty())
        return true;
    QStringList record = splitLines(readRecord(relativePath));
    for (const QString &line : lines)
        setLine(record, line);
    return writeRecord(relativePath, record);
}

// The name is tested before it becomes part of a path. The folder itself is what registers an
// installation: the setters refuse an unknown one and do not create it.
bool SysInfoStore::installationExists(const QString &kind, const QString &installation) const
{
    return safeName(installation) && QDir(m_root + QLatin1Char('/') + kind + QLatin1Char('/') + installation).exists();
}

QString SysInfoStore::getClient(const QString &installation, const QString &user, int dataOption) const
{
    if (!installationExists(QStringLiteral("clients"), installation))
        return notRegistered(installation);
    const QString base = QStringLiteral("clients/") + installation + QLatin1Char('/');
    if (dataOption == 3) {
        // The user name matters for this option alone, so it is checked here and ignored
        // otherwise. A valid user with no saved record yields empty text, not an error.
        if (!safeName(user))
            return kException + QStringLiteral("Nombre de usuario no válido: %1").arg(user);
        return readRecord(base + QStringLiteral("users/") + user + QStringLiteral(".txt"));
    }
    QString text = readRecord(base + clientPart(dataOption));
    // The folder name stands in when the record has no installation number or an empty one. It
    // goes in front, so a reader that takes the first match finds it before an empty line.
    if (dataOption == 0 && valueOf(splitLines(text), QStringLiteral("InstallationNumber")).isEmpty())
        text.prepend(QStringLiteral("InstallationNumber=") + installation + QStringLiteral("\r\n"));
    return text;
}

QString SysInfoStore::getServer(const QString &installation, int dataOption) const
{
    if (!installationExists(QStringLiteral("servers"), installation))
        return notRegistered(installation);
    const QString base = QStringLiteral("servers/") + installation + QLatin1Char('/');
    // Servers have just two special records, so other options become 0 first. Option 4 therefore
    // reads basic.txt here, not exportoptions.txt as it does for a client.
    QString text = readRecord(base + clientPart(dataOption == 1 || dataOption == 2 ? dataOption : 0));
    if (dataOption != 1 && dataOption != 2
        && valueOf(splitLines(text), QStringLiteral("InstallationNumber")).isEmpty())
        text.prepend(QStringLiteral("InstallationNumber=") + installation + QStringLiteral("\r\n"));
    return text;
}

// Gives one "folder=description" line per installation, sorted by folder name. Type 0 keeps PELNO,
// type 1 keeps MIRVA and other values keep everything. An installation without a basic.txt has an
// empty platform, so types 0 and 1 leave it out.
QString SysInfoStore::listOf(const QString &folder, const QString &platformKey, int typeSystem) const
{
    QString text;
    const QStringList names = QDir(m_root + QLatin1Char('/') + folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QStringList record = splitLines(readRecord(folder + QLatin1Char('/') + name + QStringLiteral("/basic.txt")));
        // The tag is removed and the case levelled before comparing, so "<S>Mirva" counts as
        // MIRVA.
        const QString platform = valueOf(record, platformKey).remove(QStringLiteral("<S>")).toUpper();
        if ((typeSystem == 0 && platform != QStringLiteral("PELNO"))
            || (typeSystem == 1 && platform != QStringLiteral("MIRVA")))
            continue;
        text += name + QLatin1Char('=') + valueOf(record, QStringLiteral("Description")).remove(QStringLiteral("<S>"))
                + QStringLiteral("\r\n");
    }
    return text;
}

QString SysInfoStore::getClients(int typeSystem) const
{
    return listOf(QStringLiteral("clients"), QStringLiteral("PlataformaCliente"), typeSystem);
}

QString SysInfoStore::getServers(int typeSystem) const
{
    return listOf(QStringLiteral("servers"), QStringLiteral("PlataformaServer"), typeSystem);
}

QString SysInfoStore::getPlatform(bool server) const
{
    return readRecord(server ? QStringLiteral("platform/server.txt") : QStringLiteral("platform/client.txt"));
}

// Lines whose names begin with ExpOption go to exportoptions.txt, which getClient returns for
// option 4, and the rest go to basic.txt.
bool SysInfoStore::setClient(const QString &installation, const QString &changes)
{
    if (!installationExists(QStringLiteral("clients"), installation))
        return false;
    QStringList basic;
    QStringList options;
    for (const QString &line : renamed(splitLines(changes), true)) {
        if (lineName(line).startsWith(QStringLiteral("ExpOption"), Qt::CaseInsensitive))
            options << line;
        else
            basic << line;
    }
    const QString base = QStringLiteral("clients/") + installation + QLatin1Char('/');
    // The second merge runs only if the first succeeded. When the second one fails, the result is
    // false although basic.txt has already been updated.
    return mergeInto(base + QStringLiteral("basic.txt"), basic)
           && mergeInto(base + QStringLiteral("exportoptions.txt"), options);
}

// Both names end up in the path, so both are checked. The lines keep their names here, without the
// renaming that setClient applies.
bool SysInfoStore::setClientCurrentUser(const QString &installation, const QString &user, const QString &changes)
{
    if (!installationExists(QStringLiteral("clients"), installation) || !safeName(user))
        return false;
    return mergeInto(QStringLiteral("clients/") + installation + QStringLiteral("/users/") + user + QStringLiteral(".txt"),
                     splitLines(changes));
}

bool SysInfoStore::setServer(const QString &installation, const QString &changes)
{
    if (!installationExists(QStringLiteral("servers"), installation))
        return false;
    QStringList basic;
    QStringList dictionary;
    // DictionaryCnxnStr goes into the record that getServer returns for option 2, so a caller
    // asking for the basic record does not receive it.
    for (const QString &line : renamed(splitLines(changes), false)) {
        if (lineName(line).compare(QStringLiteral("DictionaryCnxnStr"), Qt::CaseInsensitive) == 0)
            dictionary << line;
        else
            basic << line;
    }
    const QString base = QStringLiteral("servers/") + installation + QLatin1Char('/');
    return mergeInto(base + QStringLiteral("basic.txt"), basic)
           && mergeInto(base + QStringLiteral("dictionary.txt"), dictionary);
}

// The two paths are fixed, so there is no name to check and no installation has to exist.
bool SysInfoStore::setPlatform(bool server, const QString &changes)
{
    return mergeInto(server ? QStringLiteral("platform/server.txt") : QStringLiteral("platform/client.txt"),
                     splitLines(changes));
}

// output must point to a string, because both outcomes write to it. An unknown process empties it
// and reports the error in the returned text.
QString SysInfoStore::execute(const QString &process, const QString &input, QString *output) const
{
    // The one process this stand-in knows hands its input back.
    if (process.compare(QStringLiteral("Echo"), Qt::CaseInsensitive) == 0) {
        *output = input;
        return QStringLiteral("ProcessLogicalName=") + process + QStringLiteral("\r\nResult=OK\r\n");
    }
    output->clear();
    return kException
           + QStringLiteral("El proceso %1 no está definido en el Servicio de Información del Sistema.").arg(process);
}

// Library, service and method names must match exactly, case included, unlike parameter names.
// Unknown names throw RemotingError, as do missing or mistyped parameters, and a RemoteServer
// running this as its handler turns that into a fault.
void SysInfoService::handle(const BinMessage &request, BinMessage &reply)
{
    using platform::text::fromAnsi;
    using platform::text::toAnsi;
    if (request.library() != QStringLiteral("Lib_SysInfo"))
        throw RemotingError(QStringLiteral("Biblioteca desconocida: %1").arg(request.library()));
    const QString m = request.method();
    // Pairs the typed read with the conversion from ANSI, so the store works on QString
    // throughout; results pass through toAnsi on the way out.
    auto ansi = [&](const char *name) { return fromAnsi(request.ReadAnsiString(QString::fromLatin1(name))); };
    auto integer = [&](const char *name) { return request.ReadInteger(QString::fromLatin1(name)); };
    const QString result = QStringLiteral("Result");

    if (request.service() == QStringLiteral("Svr_SysInfo")) {
        if (m == QStringLiteral("GetServers"))
            reply.WriteAnsiString(result, toAnsi(m_store.getServers(integer("TypeSystem"))));
        else if (m == QStringLiteral("GetClients"))
            reply.WriteAnsiString(result, toAnsi(m_store.getClients(integer("TypeSystem"))));
        else if (m == QStringLiteral("GetServer"))
            reply.WriteAnsiString(result, toAnsi(m_store.getServer(ansi("InstallationNumber"), integer("DataOption"))));
        else if (m == QStringLiteral("GetClient"))
            reply.WriteAnsiString(result, toAnsi(m_store.getClient(ansi("InstallationNumber"), ansi("UserName"),
                                                                   integer("DataOption"))));
        else if (m == QStringLiteral("SetClient"))
            reply.WriteBoolean(result, m_store.setClient(ansi("InstallationNumber"), ansi("SysInfo")));
        else if (m == QStringLiteral("SetServer"))
            reply.WriteBoolean(result, m_store.setServer(ansi("InstallationNumber"), ansi("SysInfo")));
        else if (m == QStringLiteral("SetClientCurrentUser"))
            reply.WriteBoolean(result, m_store.setClientCurrentUser(ansi("InstallationNumber"), ansi("UserName"),
                                                                    ansi("SysInfo")));
        else if (m == QStringLiteral("Execute")) {
            // Execute carries wide strings both ways, so no ANSI conversion takes place. The
            // process output travels as a second parameter beside Result.
            QString output;
            const QString text = m_store.execute(request.ReadWideString(QStringLiteral("ProcessLogicalName")),
                                                 request.ReadWideString(QStringLiteral("InputParams")), &output);
            reply.WriteWideString(result, text);
            reply.WriteWideString(QStringLiteral("OutPutParams"), output);
        } else if (m == QStringLiteral("GetPlatformServer"))
            reply.WriteAnsiString(result, toAnsi(m_store.getPlatform(true)));
        else if (m == QStringLiteral("SetPlatformServer"))
            reply.WriteBoolean(result, m_store.setPlatform(true, ansi("SysInfo")));
        else if (m == QStringLiteral("GetPlatformClient"))
            reply.WriteAnsiString(result, toAnsi(m_store.getPlatform(false)));
        else if (m == QStringLiteral("SetPlatformClient"))
            reply.WriteBoolean(result, m_store.setPlatform(false, ansi("SysInfo")));
        else
            throw RemotingError(QStringLiteral("Método desconocido: Svr_SysInfo.%1").arg(m));
        // Without this return a handled call would run on to the unknown-service error at the end.
        return;
    }
    if (request.service() == QStringLiteral("Svc_SysAdmin")) {
        // InterruptServices and ReleaseServices just set the flag and write no Result, so a caller
        // that tries to read one gets an error. The flag shows up inverted as Start in the service
        // list; the Svr_SysInfo branch does not consult it.
        if (m == QStringLiteral("GetServices")) {
            reply.WriteBoolean(result, true);
            reply.WriteServiceList(QStringLiteral("aServiceList"),
                                   {Service{QByteArrayLiteral("QvSysInfoService"), !m_interrupted}});
        } else if (m == QStringLiteral("InterruptServices"))
            m_interrupted = true;
        else if (m == QStringLiteral("ReleaseServices"))
            m_interrupted = false;
        else if (m == QStringLiteral("ServicesInterrupted"))
            reply.WriteBoolean(result, m_interrupted);
        else
            throw RemotingError(QStringLiteral("Método desconocido: Svc_SysAdmin.%1").arg(m));
        return;
    }
    throw RemotingError(QStringLiteral("Servicio desconocido: %1").arg(request.service()));
}

} // namespace platform::remoting
