/*
 * Writes the program's text log: filters lines by level, stamps and indents them, and appends them
 * to a file under a lock, moving a file that grew too large to a ".bak". A TLogFile reads its
 * settings once and hands accepted lines to TTextWriter, which picks the file and writes.
 * TManagedLogFile keeps the settings per thread and builds a short-lived TParametrizedLogFile for
 * a call. Write failures come back as false instead of an exception, so logging does not stop the
 * caller. Settings must be loaded before a path or name is changed, or the load would overwrite
 * the change.
 */
#include "uQvWriteToLog.h"

#include "Exceptions.h"
#include "uJCLCopied.h"
#include "uLogIni.h"
#include "uQvPaths.h"
#include "uVerInfo.h"
#include "platform/text/Cp1252.h"
#include "platform/text/IniFile.h"
#include "platform/text/PlainFile.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/FileLock.h"
#include "platform/win/OsVersion.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <typeinfo>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define GENCOT_HAS_DEMANGLER 1
#endif

using platform::text::PlainFile;
using platform::win::ExeInfo;
using platform::win::FileLock;
using platform::win::SystemClock;

namespace {

struct LogTypeInfo
{
    const char *name;
    const char *tag;
    quint32 mask;
};

// Indexed directly by the TLogType value, so the rows must stay in the order of the enum. The
// third column is the level bit: the default level 7 is 1+2+4 and lets through errors, start and
// end lines and audit lines, but not ltTech with 32. Types that open and close the same thing
// share a bit, so a level shows both or neither.
const LogTypeInfo kLogTypes[] = {
    {"ltForced", "FORZADO", 0},     {"ltError", "#FALLA", 1},       {"ltFail", "#EXCEP", 1},
    {"ltStart", "INICIO", 2},       {"ltDown", "SALIDA", 2},        {"ltAudit", "T_AUDI", 4},
    {"ltMsg", "T_MNSJ", 8},         {"ltTCPIP", "TCP/IP", 16},      {"ltTech", "T_TECH", 32},
    {"ltTime", "T_TIME", 64},       {"ltTermLogIn", "E_TERM", 128}, {"ltAppIn", "E_APLC", 256},
    {"ltUserLogin", "E_USUA", 512}, {"ltCoLogin", "E_EMPR", 1024},  {"ltCoLogOff", "S_EMPR", 1024},
    {"ltUserLogOff", "S_USUA", 512}, {"ltAppOff", "S_APLC", 256},   {"ltTermLogOff", "S_TERM", 128},
    {"ltEventViewer", "", 2048},
};

const QString kNivel = QStringLiteral("Archivo_Texto_Nivel");
const QString kMostrarUsuario = QStringLiteral("Archivo_Texto_Mostrar_Usuario");
const QString kTamanoMaximo = QStringLiteral("Archivo_Texto_Tamaño_Maximo");
const QString kDirectorio = QStringLiteral("Archivo_Texto_Directorio");
const QString kNombre = QStringLiteral("Archivo_Texto_Nombre");
const QString kIdentacion = QStringLiteral("Archivo_Texto_Identacion");
const QString kThreadID = QStringLiteral("ThreadID");
const QString kCrLf = QStringLiteral("\r\n");

// A file that cannot be written costs the caller 4 pauses of 100 ms, because the pause also
// follows the last attempt.
constexpr int kWriteAttempts = 4;
constexpr int kAttemptPauseMs = 100;
// The lock is held for the few microseconds of one append; waiting this long
// means the holder is stuck, and the line is dropped, as a line always was
// when another writer kept the file.
constexpr int kLockWaitMs = 1000;

bool validType(TLogType t)
{
    return t >= ltForced && t <= ltEventViewer;
}

// The first value of a key in a settings text (keys in any letter case,
// blanks around "=" and at the line's ends do not count).
std::optional<QString> propValue(const QString &text, const QString &key)
{
    // The first match wins, so a key added at the end of a text does not replace an earlier one. "
    // archivo_texto_nivel = 15 " gives 15 for the level key. An empty value is returned as an
    // empty string, which callers tell apart from a missing key.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<bool> parseBool(const QString &value)
{
    // Any number but zero is true, which covers the "-1" that GetProps writes. Text that is
    // neither a number nor True or False gives no value, and the caller chooses the default.
    int n = 0;
    if (platform::text::IniFile::parseInteger(value, &n))
        return n != 0;
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

int intOr(const std::optional<QString> &value, int def)
{
    int n = 0;
    if (value && platform::text::IniFile::parseInteger(*value, &n))
        return n;
    return def;
}

// The extension of the file name replaced by ".bak".
QString backupName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.log" becomes "a.bak". A dot in first place does not start an extension, so ".log" becomes
    // ".log.bak".
    const QString base = dot > 0 ? name.left(dot) : name;
    return fileName.left(fileName.size() - name.size()) + base + QStringLiteral(".bak");
}

// A name the settings may give the log: a file of the log's folder.
bool plainFileName(const QString &name)
{
    // Both kinds of slash are refused on every platform, since a name with a folder in it would
    // leave the log's folder.
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

// Every line of the log, the header's first included, opens with its stamp.
bool opensWithStamp(const QByteArray &head)
{
    // In the shape "0" stands for any digit and every other character for itself; ranges are not
    // checked, so month 99 passes. The shape must match the stamp that buildLine writes: if only
    // one of them changes, notALog refuses the program's own existing logs.
    static const char kShape[] = "0000/00/00 00:00:00:000 | ";
    const qsizetype n = qsizetype(sizeof kShape - 1);
    if (head.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = head.at(i);
        if (kShape[i] == '0' ? (c < '0' || c > '9') : c != kShape[i])
            return false;
    }
    return true;
}

// Empty when the log may be written, moved or deleted at this name: nothing
// there, or a plain file this log wrote. Otherwise what is there instead:
// the log's settings come from a folder every clerk can write, and they
// must not turn the log on another file.
QString notALog(const QString &file)
{
    // The kind is settled before the content is read, so a link or a special file is never opened
    // for its head.
    switch (PlainFile::kind(file)) {
    case PlainFile::Missing:
        return QString();
    case PlainFile::Link:
        return QStringLiteral("es un enlace simbólico");
    case PlainFile::Other:
        return QStringLiteral("no es un archivo común");
    case PlainFile::Plain:
        break;
    }
    if (PlainFile::hasOtherNames(file))
        return QStringLiteral("es un enlace duro a otro archivo");
    QByteArray head;
    // The 32 bytes cover the 26 of the stamp. A file that cannot be read is refused as well, and
    // an empty one passes as a log not yet begun.
    if (!PlainFile::readHead(file, 32, &head))
        return QStringLiteral("no se puede leer");
    return head.isEmpty() || opensWithStamp(head) ? QString() : QStringLiteral("no es un registro de este programa");
}

// True the first time a text is given in this process.
bool firstTime(const QString &text)
{
    // The set lives as long as the process and is shared by all threads, hence the mutex. It keeps
    // a notice from being repeated with each log line.
    static QMutex mutex;
    static QSet<QString> given;
    const QMutexLocker locker(&mutex);
    if (given.contains(text))
        return false;
    given.insert(text);
    return true;
}

QString demangled(const char *name)
{
#ifdef GENCOT_HAS_DEMANGLER
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, which accepts
    // null. On failure the raw name is used.
    char *d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && d ? d : name);
    std::free(d);
    return out;
#else
    return QString::fromLatin1(name);
#endif
}

} // namespace

// ---------------------------------------------------------------- level table

QString LogTypeTag(TLogType aLogType)
{
    return validType(aLogType) ? QString::fromLatin1(kLogTypes[aLogType].tag) : QString();
}

quint32 LogTypeMask(TLogType aLogType)
{
    return validType(aLogType) ? kLogTypes[aLogType].mask : 0;
}

QString LogTypeName(TLogType aLogType)
{
    return validType(aLogType) ? QString::fromLatin1(kLogTypes[aLogType].name) : QString();
}

bool LogTypePasses(TLogType aLogType, qint32 aLevel)
{
    // All bits of the mask must be in the level. Mask 0 passes at any level, even 0, which is how
    // ltForced gets through; a type outside the table also has mask 0.
    const quint32 mask = LogTypeMask(aLogType);
    return (quint32(aLevel) & mask) == mask;
}

QString LogExceptionText(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->className() + QStringLiteral(" - ") + ex->message();
    // typeid on the reference gives the thrown object's real type, not std::exception.
    return demangled(typeid(e).name()) + QStringLiteral(" - ") + QString::fromUtf8(e.what());
}

bool FormatLogText(const QString &format, const QVariantList &args, QString *out)
{
    // Builds a local result and copies it to out only at the end, so out is untouched when the
    // function returns false. It fails on an unknown letter, a "%" with nothing after it, a value
    // that does not convert, or a count of arguments that differs from the count of fields.
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        ++i;
        if (i < format.size() && format.at(i) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        bool left = false;
        if (i < format.size() && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < format.size() && format.at(i).isDigit())
            width = width * 10 + format.at(i++).digitValue();
        int precision = -1;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            precision = 0;
            ++i;
            while (i < format.size() && format.at(i).isDigit())
                precision = precision * 10 + format.at(i++).digitValue();
        }
        // One test covers a format that ends inside a field and a field with no argument left.
        if (i >= format.size() || next >= args.size())
            return false;
        const QVariant &arg = args.at(next++);
        QString piece;
        bool ok = true;
        switch (format.at(i).toLower().unicode()) {
        case 's':
            piece = arg.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
        case 'u':
            piece = QString::number(arg.toLongLong(&ok));
            // Precision pads with zeros first, and the width then pads with blanks: "%5.3d" with 7
            // gives "007" and then "  007".
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'x':
            piece = QString::number(arg.toULongLong(&ok), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'f':
            piece = QString::number(arg.toDouble(&ok), 'f', precision < 0 ? 2 : precision);
            break;
        default:
            return false;
        }
        if (!ok)
            return false;
        // Width is a minimum; a longer piece is kept whole. Only the precision of "%s" shortens
        // text.
        result += left ? piece.leftJustified(width) : piece.rightJustified(width);
    }
    if (next != args.size())
        return false;
    *out = result;
    return true;
}

// ------------------------------------------------------------------ settings

QString TPropertyWriter::GetProps() const
{
    return kNivel + QLatin1Char('=') + QString::number(FLevel) + kCrLf + kMostrarUsuario + QLatin1Char('=')
           + (FOSCurrentUser ? QStringLiteral("-1") : QStringLiteral("0")) + kCrLf;
}

void TPropertyWriter::SetProps(const QString &aValue)
{
    // Keys missing from the text fall back to the defaults, here level 7, instead of keeping the
    // earlier value.
    FLevel = intOr(propValue(aValue, kNivel), 7);
    const auto user = propValue(aValue, kMostrarUsuario);
    FOSCurrentUser = user ? parseBool(*user).value_or(false) : false;
    FThreadID = propValue(aValue, kThreadID).value_or(QString());
}

TPropertyTextWriter::TPropertyTextWriter()
{
    setPath(QString());
    setFileName(QString());
}

QString TPropertyTextWriter::DefaultPath()
{
    return TQvPaths::ApplicationData_Quarv(QStringLiteral("Logs"));
}

QString TPropertyTextWriter::DefaultFileName()
{
    const QString name = ExeInfo::programName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".log");
}

void TPropertyTextWriter::setPath(const QString &aPath)
{
    // A folder given without its final delimiter still names the folder, not
    // a prefix of the file name.
    FPath = aPath.trimmed().isEmpty() ? DefaultPath() : withDelimiter(aPath);
}

void TPropertyTextWriter::setFileName(const QString &aFileName)
{
    FFileName = aFileName.trimmed().isEmpty() ? DefaultFileName() : aFileName;
}

void TPropertyTextWriter::setFileNameFromSettings(const QString &aFileName)
{
    // Only a ".log" of its own: an empty or not yet made file of the program
    // (the turn's lock, a sequence, a record) would pass for a log otherwise.
    if (aFileName.trimmed().isEmpty()
        || (plainFileName(aFileName) && aFileName.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))) {
        setFileName(aFileName);
        return;
    }
    // The refused name is kept so that TTextWriter::Write can tell it in the log. The folder goes
    // back to the default together with the name, so neither half of the refused setting is used.
    FRefusedName = aFileName;
    setPath(QString());
    setFileName(QString());
}

QString TPropertyTextWriter::GetProps() const
{
    return TPropertyWriter::GetProps() + kTamanoMaximo + QLatin1Char('=') + QString::number(FMaxSize) + kCrLf
           + kDirectorio + QLatin1Char('=') + FPath + kCrLf + kNombre + QLatin1Char('=') + FFileName + kCrLf
           + kIdentacion + QStringLiteral("=\"") + FTabs + QLatin1Char('"') + kCrLf;
}

void TPropertyTextWriter::SetProps(const QString &aValue)
{
    TPropertyWriter::SetProps(aValue);
    FMaxSize = intOr(propValue(aValue, kTamanoMaximo), 1024);
    const auto folder = propValue(aValue, kDirectorio);
    // A missing or empty folder or name leaves what was set before, unlike the level and the size.
    // The folder must be set before the name, because a refused name resets the folder as well.
    if (folder && !folder->isEmpty())
        FPath = withDelimiter(*folder);
    const auto name = propValue(aValue, kNombre);
    if (name && !name->isEmpty())
        setFileNameFromSettings(*name);
    // Written between double quotes so that a blank survives the INI file;
    // the quotes are not part of the unit.
    if (const auto tabs = propValue(aValue, kIdentacion))
        FTabs = platform::text::IniFile::unquote(*tabs);
}

// ------------------------------------------------------------------- writers

TTextWriter::TTextWriter() : FPropText(std::make_unique<TPropertyTextWriter>()) {}

TTextWriter::~TTextWriter() = default;

QString TTextWriter::LogFileName() const
{
    return FPropText->Path() + FPropText->FileName();
}

void TTextWriter::Initialize(const QString &aText, bool Global)
{
    // A Global text sets each property, with missing keys taken as empty or default; otherwise
    // only keys present in the text are touched.
    auto applies = [&](const QString &key) { return Global || propValue(aText, key).has_value(); };
    auto value = [&](const QString &key) { return propValue(aText, key).value_or(QString()); };
    if (applies(kNivel))
        FPropText->setLevel(intOr(propValue(aText, kNivel), 7));
    if (applies(kMostrarUsuario))
        FPropText->setOSCurrentUser(value(kMostrarUsuario) == QLatin1String("1"));
    if (applies(kTamanoMaximo))
        FPropText->setMaxSize(intOr(propValue(aText, kTamanoMaximo), 1024));
    // Must come before the file name: a refused name puts the default folder back, and setting the
    // folder afterwards would undo that.
    if (applies(kDirectorio)) {
        const QString folder = value(kDirectorio);
        FPropText->setPath(folder.trimmed().isEmpty() ? QString() : withDelimiter(folder));
    }
    if (applies(kNombre))
        FPropText->setFileNameFromSettings(value(kNombre));
    if (applies(kIdentacion))
        FPropText->setTabs(value(kIdentacion).remove(QLatin1Char('"')));
    // Set on every call, whatever keys the text holds: a non-global text turns the program name in
    // the lines off again.
    FPropText->setShowProcessName(Global && !value(kNombre).trimmed().isEmpty());
}

QString TTextWriter::buildLine(TLogType aLogType, const QString &aMessage)
{
    // The stamp comes first because opensWithStamp looks for it when deciding whether a file is a
    // log.
    QString line = SystemClock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz")) + QStringLiteral(" | ");
    if (FPropText->ShowProcessName())
        line += ExeInfo::programName() + QStringLiteral(" | ");
    if (FPropText->OSCurrentUser() && !FCurrentUserName.isEmpty())
        line += FCurrentUserName + QStringLiteral(" | ");
    line += FPropText->ThreadID() + QStringLiteral(" | ") + LogTypeTag(aLogType) + QStringLiteral(" | ");
    // The count rises before the indentation is added and falls only after it, so a start line,
    // the lines inside it and the matching end line align. From count 0, ltStart writes one unit,
    // inner lines one unit, and ltDown one unit before the count returns to 0.
    if (aLogType == ltStart)
        FPropText->setTabCount(FPropText->TabCount() + 1);
    if (!FPropText->Tabs().isEmpty() && FPropText->TabCount() > 0)
        line += FPropText->Tabs().repeated(FPropText->TabCount());
    if (aLogType == ltDown)
        FPropText->setTabCount(FPropText->TabCount() - 1);
    return line + aMessage;
}

bool TTextWriter::appendText(const QString &aFolder, const QString &aFile, const QString &aText)
{
    if (aText.trimmed().isEmpty())
        return false;
    if (aFolder.isEmpty() || !QDir().mkpath(aFolder))
        return false;
    const QByteArray bytes = platform::text::toSystemText(aText + kCrLf);
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // Never through a link, nor into anything but a plain file.
        if (PlainFile::append(aFile, bytes))
            return true;
        QThread::msleep(kAttemptPauseMs);
    }
    return false;
}

// Expects the caller to hold the file's lock, since the size test, the renaming, the header and
// the line must not mix with another writer's.
bool TTextWriter::writeLocked(const QString &aFolder, const QString &aFile, TLogType aLogType, const QString &aMessage)
{
    const qint32 maxSize = FPropText->MaxSize();
    if (maxSize > 0) {
        const qint64 size = GetFileSizeByName(aFile);
        // The limit is in units of 1024 bytes and must be exceeded: with 1024, a file of 1048576
        // bytes stays and one byte more moves it. A limit of zero or less turns this off.
        if (size >= 0 && double(size) / 1024.0 > double(maxSize)) {
            // Only this log's own files are moved or deleted; anything else
            // under either name stays as it is, and the log grows instead.
            const QString bak = backupName(aFile);
            if (notALog(aFile).isEmpty() && notALog(bak).isEmpty() && PlainFile::remove(bak))
                PlainFile::rename(aFile, bak);
        }
    }
    // Tested after the renaming, so a log just moved away also begins again with a header. The
    // header lines go through buildLine and therefore carry the stamp that marks the file as a
    // log.
    if (PlainFile::kind(aFile) == PlainFile::Missing) {
        const QString stars(50, QLatin1Char('*'));
        const QString program = ExeInfo::programPath();
        const QString lines[] = {
            stars,
            QStringLiteral("File:").leftJustified(15) + QLatin1Char(' ') + program,
            QStringLiteral("File Version:").leftJustified(15) + QLatin1Char(' ') + TVersionInfo(program).FileVersion(),
            QStringLiteral("OS Version:").leftJustified(15) + QLatin1Char(' ') + platform::win::OsVersion::prettyName(),
            stars,
        };
        for (const QString &l : lines)
            appendText(aFolder, aFile, buildLine(ltAudit, l));
    }
    // A blank message is refused only here, so a new file has its header even when false is
    // returned.
    if (aMessage.trimmed().isEmpty())
        return false;
    return appendText(aFolder, aFile, buildLine(aLogType, aMessage));
}

bool TTextWriter::Write(TLogType aLogType, const QString &aMessage)
{
    try {
        QString folder = FPropText->Path();
        QString file = LogFileName();
        const QString usual = TPropertyTextWriter::DefaultPath() + TPropertyTextWriter::DefaultFileName();
        // Why the file the settings name is not written, told once in the log.
        QString notice;
        if (!FPropText->RefusedName().isEmpty())
            notice = QStringLiteral("El nombre del registro \"%1\" no es el de un archivo \".log\" de su carpeta; se escribe en \"%2\"")
                         .arg(FPropText->RefusedName(), usual);
        // The checks go from the configured file to the usual one. If the first is not a log,
        // folder, file and reason are all replaced by those of the usual log, and the notice tells
        // why.
        QString why = notALog(file);
        if (!why.isEmpty() && file != usual) {
            notice = QStringLiteral("El archivo del registro \"%1\" %2; se escribe en \"%3\"").arg(file, why, usual);
            folder = TPropertyTextWriter::DefaultPath();
            file = usual;
            why = notALog(file);
        }
        // The usual log under a name that is also another file's: that name
        // is let go (the other file keeps its bytes) and a fresh log begun,
        // so the program does not go on with no log at all.
        if (!why.isEmpty() && file == usual && PlainFile::hasOtherNames(file) && PlainFile::remove(file)) {
            notice = QStringLiteral("El archivo del registro \"%1\" era también otro archivo (un enlace duro); se "
                                    "empezó uno nuevo")
                         .arg(file);
            why = notALog(file);
        }
        // No file is left to write to, so the reason goes to stderr, once per process for the same
        // text.
        if (!why.isEmpty()) {
            const QString told = QStringLiteral("%1: no se escribe el registro: \"%2\" %3\n")
                                     .arg(ExeInfo::programName(), file, why);
            if (firstTime(told))
                std::fputs(told.toLocal8Bit().constData(), stderr);
            return false;
        }
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        // Taken after the final file is known, because the lock's name derives from it, and after
        // the folder exists, because the lock file lies in it.
        FileLock lock(file + QStringLiteral(".lock"));
        if (lock.lock(kLockWaitMs) == FileLock::TimedOut)
            return false;
        // Without a lock file (no rights to create one) the line is still written.
        if (!notice.isEmpty() && firstTime(notice))
            writeLocked(folder, file, ltError, notice);
        return writeLocked(folder, file, aLogType, aMessage);
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------------ log file

TLogFile::TLogFile() : FTextWriter(std::make_unique<TTextWriter>()) {}

TLogFile::~TLogFile() = default;

QString TLogFile::Path() const
{
    return FTextWriter->PropText()->Path();
}

void TLogFile::setPath(const QString &aPath)
{
    // Loading first matters: a later load would apply the folder of the settings over the one
    // given here. setFileName does the same.
    loadSettings();
    FTextWriter->PropText()->setPath(aPath);
}

QString TLogFile::FileName() const
{
    return FTextWriter->PropText()->FileName();
}

void TLogFile::setFileName(const QString &aFileName)
{
    loadSettings();
    FTextWriter->PropText()->setFileName(aFileName);
}

QString TLogFile::CurrentUserName() const
{
    return FTextWriter->CurrentUserName();
}

void TLogFile::setCurrentUserName(const QString &v)
{
    FTextWriter->setCurrentUserName(v);
}

QString TLogFile::NewThreadLabel()
{
    // The label is the part of the day gone by, in millionths: 06:00 gives 250000 and noon 500000.
    // One step is 86.4 ms, so threads labelled within the same step may share a label, and labels
    // recur each day.
    const double fraction = SystemClock::now().time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(qint64(fraction * 1000000.0));
}

QString TLogFile::DefaultConfiguration()
{
    const TPropertyTextWriter defaults;
    QStringList lines = defaults.GetProps().split(kCrLf, Qt::SkipEmptyParts);
    for (QString &l : lines) {
        // The name is left blank so that the text does not fix one program's file name; SetProps
        // ignores an empty name and keeps the one it has.
        if (l.startsWith(kNombre + QLatin1Char('=')))
            l = kNombre + QStringLiteral("= ");
    }
    return lines.join(kCrLf) + kCrLf;
}

void TLogFile::loadSettings()
{
    if (!FFirstWrite)
        return;
    // Cleared before the work, so a load that throws is not tried again and later lines go on with
    // the properties as they stand.
    FFirstWrite = false;
    FThreadID = NewThreadLabel();
    const QString name = FileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The settings are looked up under the log's file name without its extension: "a.log" asks for
    // "a".
    TLogIni ini(dot > 0 ? name.left(dot) : name, FIDProceso);
    ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
    FTextWriter->PropText()->SetProps(ini.ReadIni() + kThreadID + QLatin1Char('=') + FThreadID + kCrLf);
}

bool TLogFile::Write(TLogType aLogType, const QString &aMessage)
{
    try {
        loadSettings();
        // The level test needs the loaded settings, so it follows loadSettings. An inactive log
        // refuses even forced lines.
        if (!FActive || !LogTypePasses(aLogType, FTextWriter->PropText()->Level()))
            return false;
        return FTextWriter->Write(aLogType, aMessage);
    } catch (...) {
        return false;
    }
}

bool TLogFile::Write(TLogType aLogType, const QString &aMessage, const std::exception &aExcep)
{
    try {
        return Write(aLogType, aMessage + QStringLiteral("(Excepción: ") + LogExceptionText(aExcep) + QLatin1Char(')'));
    } catch (...) {
        return false;
    }
}

bool TLogFile::WriteFmt(TLogType aLogType, const QString &aMessage, const QVariantList &Args)
{
    QString text;
    if (!FormatLogText(aMessage, Args, &text))
        return false;
    return Write(aLogType, text);
}

bool TLogFile::WriteResult(TLogType aLogType, const QString &aMessage, bool aResult)
{
    return Write(aLogType, aMessage + QStringLiteral("     --> Result = ")
                               + (aResult ? QStringLiteral("True") : QStringLiteral("False")));
}

bool TLogFile::WriteInOtherFile(const QString &aFileName, const QString &aMessage)
{
    // Loads first, so that the path and name saved here are those of the settings and get restored
    // afterwards.
    loadSettings();
    const QString oldPath = Path();
    const QString oldName = FileName();
    const qsizetype slash = aFileName.lastIndexOf(QLatin1Char('/'));
    // Without a slash the folder is empty, which setPath turns into the default folder; with a
    // final slash the name is empty and becomes the default name.
    const QString folder = slash >= 0 ? aFileName.left(slash + 1) : QString();
    const QString name = aFileName.mid(slash + 1);
    FTextWriter->PropText()->setPath(folder);
    FTextWriter->PropText()->setFileName(name);
    // Goes out as ltAudit, so the level must include bit 4. The writer's checks still apply: if
    // the target exists and is not a log, the line lands in the usual log.
    const bool written = Write(ltAudit, aMessage);
    FTextWriter->PropText()->setPath(oldPath);
    FTextWriter->PropText()->setFileName(oldName);
    return written;
}

TParametrizedLogFile::TParametrizedLogFile(const RParamLogFile &aParam)
{
    // Keeps loadSettings from reading the INI file: the settings come ready in the parameter.
    FFirstWrite = false;
    TPropertyTextWriter *props = FTextWriter->PropText();
    props->setPath(aParam.Path);
    props->setFileName(QFileInfo(aParam.FileName).fileName());
    FIDProceso = aParam.IDProceso;
    setCurrentUserName(aParam.CurrentUserName);
    FThreadID = aParam.ThreadID;
    // Ends the last line if needed, or the ThreadID entry would become part of the last value.
    QString settings = aParam.TextWriter;
    if (!settings.isEmpty() && !settings.endsWith(QLatin1Char('\n')))
        settings += kCrLf;
    // Applied after the path and name of the parameter, so a folder or name in the settings text
    // takes precedence over them.
    props->SetProps(settings + kThreadID + QLatin1Char('=') + FThreadID + kCrLf);
}

// ------------------------------------------------------------- managed log

namespace {

// The settings of one thread, filled by its first line. The settings text is
// kept as it came from "Log.Ini" (values may hold ";").
struct ThreadRecord
{
    bool initialized = false;
    QString path;
    QString fileName;
    QString idProceso;
    QString currentUserName;
    QString textWriter;
    QString threadId;
    qint32 level = 7;
};

// One record per thread, so it needs no lock; each thread reads the settings for itself.
thread_local ThreadRecord t_record;

RParamLogFile threadParams()
{
    ThreadRecord &r = t_record;
    // The settings are read once per thread, so an edited INI file is not noticed until
    // ClearThreadData. The flag is set last: if reading throws, the next line tries again.
    if (!r.initialized) {
        TLogIni ini(r.fileName, r.idProceso);
        ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
        r.textWriter = ini.ReadIni();
        r.threadId = TLogFile::NewThreadLabel();
        r.level = intOr(propValue(r.textWriter, kNivel), 7);
        r.initialized = true;
    }
    RParamLogFile p;
    p.Path = r.path;
    p.FileName = r.fileName;
    p.IDProceso = r.idProceso;
    p.CurrentUserName = r.currentUserName;
    p.TextWriter = r.textWriter;
    p.ThreadID = r.threadId;
    p.Inicializado = true;
    return p;
}

template <typename F>
bool managed(F write)
{
    // The log is built inside the try, so a failure while reading settings also ends as false. It
    // lives for one call only; what must last between lines belongs in the thread's record.
    try {
        TParametrizedLogFile log(threadParams());
        return write(log);
    } catch (...) {
        return false;
    }
}

} // namespace

bool TManagedLogFile::Write(TLogType logType, const QString &message)
{
    // A line the thread's level leaves out costs no more than this test.
    try {
        // Called to fill the record, the returned copy being unused. The record's level is parsed
        // with the same default of 7 as in SetProps, so this early test agrees with the one in
        // TLogFile::Write.
        threadParams();
        if (!LogTypePasses(logType, t_record.level))
            return false;
    } catch (...) {
        return false;
    }
    return managed([&](TLogFile &log) { return log.Write(logType, message); });
}

bool TManagedLogFile::Takes(TLogType logType)
{
    try {
        threadParams();
        // Tells whether the level lets the type through, which spares a caller building a costly
        // text. True does not promise that the line can be written.
        return LogTypePasses(logType, t_record.level);
    } catch (...) {
        return false;
    }
}

bool TManagedLogFile::Write(TLogType logType, const QString &message, const std::exception &e)
{
    // No early level test here: the log is built first, and TLogFile::Write then applies the
    // level.
    return managed([&](TLogFile &log) { return log.Write(logType, message, e); });
}

bool TManagedLogFile::Write(const QString &message)
{
    return managed([&](TLogFile &log) { return log.Write(message); });
}

bool TManagedLogFile::WriteForced(const QString &message)
{
    return managed([&](TLogFile &log) { return log.WriteForced(message); });
}

bool TManagedLogFile::WriteResult(TLogType logType, const QString &message, bool result)
{
    return managed([&](TLogFile &log) { return log.WriteResult(logType, message, result); });
}

bool TManagedLogFile::WriteInOtherFile(const QString &fileName, const QString &message)
{
    return managed([&](TLogFile &log) { return log.WriteInOtherFile(fileName, message); });
}

void TManagedLogFile::ClearThreadData()
{
    // The thread's next line reads the settings again and gets a new label.
    t_record = ThreadRecord();
}
