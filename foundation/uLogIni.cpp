/*
 * Creates, completes and reads the settings file of the log. ReadIni takes a lock file, writes the
 * whole file when there is none or adds a missing help or [GLOBAL] section, and then gathers the
 * keys that apply to this process. HelpBlock and DefaultGlobalSection supply the lines in both
 * cases. OnGetDefaultConfiguration has to be set before ReadIni, because the defaults are written
 * only when [GLOBAL] is absent. The file is written as a whole through toFileBytes, and fileLines
 * does the reverse conversion when it has to be completed.
 */
#include "uLogIni.h"

#include "uQvPaths.h"
#include "uQvWriteToLog.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/text/IniFile.h"
#include "platform/win/FileLock.h"

#include <QFile>
#include <QFileInfo>

using platform::text::IniFile;
using platform::win::FileLock;

namespace {

const QString kHelpSection = QStringLiteral("LogFileHelp");
const QString kGlobalSection = QStringLiteral("GLOBAL");
constexpr int kHelpWidth = 77;
constexpr int kLockWaitMs = 5000;

// Pads to the width of the star lines: 3 characters in front, 72 of text and 2 behind make 77. A
// longer text is not cut, so its line sticks out. The leading stars also keep sample headers such
// as [GLOBAL] from starting a line as real ones do.
QString framed(const QString &text)
{
    return QStringLiteral("** ") + text.leftJustified(kHelpWidth - 5) + QStringLiteral("**");
}

QByteArray toFileBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += platform::text::toSystemText(l);
        out += "\r\n";
    }
    return out;
}

bool saveWhole(const QString &fileName, const QByteArray &bytes)
{
    return platform::text::DurableFile::write(fileName, bytes, platform::text::DurableFile::Replace);
}

// The lines of a file as they are, without their line ends.
QStringList fileLines(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = platform::text::fromSystemText(f.readAll()).split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    // Text that ends in a line feed splits into one piece too many: a and b, each ended by CR LF,
    // give a, b and an empty string. Left in, it would become a blank line before whatever is
    // appended.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TLogIni::TLogIni(const QString &aProcessName, const QString &aProcessID)
    : FProcessName(aProcessName), FProcessID(aProcessID)
{
    const QString folder = TQvPaths::ApplicationData_Quarv(QString());
    // The name is joined without a separator, so the folder has to end in one; with no folder the
    // file is relative to the current directory.
    FConfigFile = folder.isEmpty() ? QStringLiteral("Log.Ini") : folder + QStringLiteral("Log.Ini");
}

QStringList TLogIni::HelpBlock()
{
    const QString stars(kHelpWidth, QLatin1Char('*'));
    QStringList texts = {
        QString(),
        QStringLiteral("Este archivo se crea automáticamente cuando no existe y configura los"),
        QStringLiteral("mensajes que las aplicaciones escriben en su archivo de registro (log)."),
        QString(),
        QStringLiteral("La sección [GLOBAL] se crea por defecto y vale para todos los mensajes."),
        QStringLiteral("Se crea automáticamente la primera vez que una aplicación escribe, con"),
        QStringLiteral("todas sus claves en su valor por defecto."),
        QString(),
        QStringLiteral("La configuración puede especializarse con una sección con el nombre del"),
        QStringLiteral("proceso que escribe, y más específicamente con otra con el nombre del"),
        QStringLiteral("proceso, \"_\" y su identificador (el identificador de menú o el"),
        QStringLiteral("identificador del proceso). Ejemplo:"),
        QString(),
        QStringLiteral("  [GLOBAL]"),
        QStringLiteral("  <configuración global>"),
        QStringLiteral("  [gencot]"),
        QStringLiteral("  <configuración del programa gencot>"),
        QStringLiteral("  [gencot_1203]"),
        QStringLiteral("  <configuración de gencot abierto desde el menú 1203>"),
        QStringLiteral("  [dllhost]"),
        QStringLiteral("  <configuración de los componentes alojados en dllhost>"),
        QString(),
        QStringLiteral("Claves:"),
        QStringLiteral("Debug_Activo=1 (valor por defecto)"),
        QStringLiteral("    Reservada; ninguna aplicación la lee."),
        QStringLiteral("Archivo_Texto_Nivel=7 (valor por defecto)"),
        QStringLiteral("    Máscara de los tipos de mensaje que se escriben (tabla abajo)."),
        QStringLiteral("Archivo_Texto_Mostrar_Usuario=0 (valor por defecto)"),
        QStringLiteral("    1 muestra en cada línea el usuario de Windows (dominio y nombre);"),
        QStringLiteral("    0 no lo muestra."),
        QStringLiteral("Archivo_Texto_Tamaño_Maximo=1024 (valor por defecto)"),
        QStringLiteral("    Tamaño máximo del archivo en KB. Al superarlo se renombra a .bak y"),
        QStringLiteral("    se empieza uno nuevo. 0 o menos: no se renombra nunca."),
        QStringLiteral("Archivo_Texto_Directorio=<carpeta Logs de Quarv> (valor por defecto)"),
        QStringLiteral("    Carpeta del archivo de registro. Vacía: la carpeta por defecto."),
        QStringLiteral("Archivo_Texto_Nombre=<un blanco> (valor por defecto)"),
        QStringLiteral("    Nombre del archivo. En blanco, cada programa escribe en su propio"),
        QStringLiteral("    archivo (su nombre con extensión .log); con un nombre, todos los"),
        QStringLiteral("    programas que usan la sección escriben en ese archivo."),
        QStringLiteral("Archivo_Texto_Identacion=\" \" (valor por defecto)"),
        QStringLiteral("    Unidad de sangría de las líneas de inicio y salida."),
        QString(),
        QStringLiteral("Valores de Archivo_Texto_Nivel (se suman los que se quieren escribir):"),
    };
    // One row per group of kinds of line that share a bit.
    struct Group
    {
        quint32 mask;
        QString kinds;
    };
    QList<Group> groups;
    // Collects the kinds by mask, in the order in which each mask first appears, so kinds with the
    // same mask share a row. Kinds with mask 0 get no group; the row of ltForced is written
    // separately below. A kind placed after ltEventViewer would be left out.
    for (int t = ltForced; t <= ltEventViewer; ++t) {
        const quint32 mask = LogTypeMask(TLogType(t));
        if (mask == 0)
            continue;
        bool found = false;
        for (Group &g : groups) {
            if (g.mask == mask) {
                g.kinds += QStringLiteral(", ") + LogTypeName(TLogType(t));
                found = true;
            }
        }
        if (!found)
            groups.append({mask, LogTypeName(TLogType(t))});
    }
    texts.append(QStringLiteral("  000000000000 =    0  %1 (se escribe siempre)").arg(LogTypeName(ltForced)));
    for (const Group &g : groups) {
        // Twelve binary digits, then the decimal value padded to four places: mask 4 gives
        // 000000000100 and 4.
        texts.append(QStringLiteral("  %1 = %2  %3")
                         .arg(QString::number(g.mask, 2).rightJustified(12, QLatin1Char('0')))
                         .arg(g.mask, 4)
                         .arg(g.kinds));
    }
    texts.append(QString());
    // Fixed text, not taken from LogTypeMask: it has to be changed by hand if these two masks
    // change.
    texts.append(QStringLiteral("Ejemplo: Archivo_Texto_Nivel=12, es decir ltAudit(4) + ltMsg(8)"));
    texts.append(QString());

    QStringList out = {QLatin1Char('[') + kHelpSection + QLatin1Char(']'), stars};
    for (const QString &t : std::as_const(texts))
        out.append(framed(t));
    out.append(stars);
    return out;
}

// Without a callback the section holds just its header and Debug_Activo. The callback's lines may
// end in LF or CR LF; empty ones are dropped.
QStringList TLogIni::DefaultGlobalSection() const
{
    QStringList out = {QLatin1Char('[') + kGlobalSection + QLatin1Char(']'), QStringLiteral("Debug_Activo=1")};
    if (OnGetDefaultConfiguration) {
        const QString conf = OnGetDefaultConfiguration();
        for (QString line : conf.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.isEmpty())
                out.append(line);
        }
    }
    return out;
}

QString TLogIni::ReadIni()
{
    // Declared outside the try, so that a failure further down still returns what was gathered
    // until then, possibly nothing.
    QString result;
    try {
        // Serialises creation and completion between processes; without the
        // lock (no rights in the folder) the file is still replaced atomically.
        FileLock lock(FConfigFile + QStringLiteral(".lock"));
        lock.lock(kLockWaitMs);

        // Tested only after the wait for the lock, as another process may have created the file
        // meanwhile.
        if (!QFileInfo::exists(FConfigFile))
            saveWhole(FConfigFile, toFileBytes(HelpBlock() + DefaultGlobalSection()));
        // The result of saveWhole is not looked at; a file that is still absent shows that it
        // failed, and the caller gets empty text.
        if (!QFileInfo::exists(FConfigFile))
            return result;

        const IniFile loaded(FConfigFile);
        // A file that is there but cannot be read is the user's: never
        // completed over, the defaults apply.
        if (loaded.unreadable())
            return result;
        const bool hasHelp = loaded.sectionExists(kHelpSection);
        const bool hasGlobal = loaded.sectionExists(kGlobalSection);
        if (!hasHelp || !hasGlobal) {
            QStringList lines = fileLines(FConfigFile);
            // Help goes in front and [GLOBAL] at the end, so the lines already in the file stay
            // together and in their order.
            if (!hasHelp)
                lines = HelpBlock() + lines;
            if (!hasGlobal)
                lines += DefaultGlobalSection();
            saveWhole(FConfigFile, toFileBytes(lines));
        }
        // Nothing below writes the file, so waiting processes may go on.
        lock.unlock();

        // From general to specific: process gencot with id 1203 reads GLOBAL, gencot and
        // gencot_1203. Without a process name the id is ignored. Nothing is merged, so a key set
        // in two of these sections comes out twice, the more specific one last.
        QStringList sections = {kGlobalSection};
        if (!FProcessName.isEmpty()) {
            sections.append(FProcessName);
            if (!FProcessID.isEmpty())
                sections.append(FProcessName + QLatin1Char('_') + FProcessID);
        }
        for (const QString &section : std::as_const(sections)) {
            for (const QString &key : loaded.readSection(section))
                result += key + QLatin1Char('=') + loaded.readRawString(section, key, QString()) + QStringLiteral("\r\n");
        }
    } catch (...) {
    }
    return result;
}
