/*
 * Keeps an INI file in memory as its list of lines and answers each lookup by scanning that list
 * afresh, so there is no index to keep in step with edits. isSectionHeader and splitKey decide
 * what a line is; findSection, sectionEnd and findKey turn names into line indexes, which hold
 * only until the list changes. A change copies m_lines, edits it and passes the copy to save(),
 * which writes the whole file and puts the copy back on failure. m_unreadable, set by reload(),
 * stops changes before they touch the lines.
 */
#include "IniFile.h"

#include "Cp1252.h"
#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::text {

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    reload();
}

void IniFile::reload()
{
    // Cleared before the early returns below, so an absent or unreadable file leaves no lines of
    // an earlier read behind.
    m_lines.clear();
    m_unreadable = false;
    const QFileInfo info(m_fileName);
    // exists() follows a symbolic link, so one whose target is gone looks absent. The isSymLink()
    // test lets it through to the isFile() test, which marks it unreadable and not free to be
    // created.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile f(m_fileName);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    const QByteArray bytes = f.readAll();
    // readAll() returns whatever it got before an error. Kept as the content, a cut text would
    // replace the whole file at the next write.
    if (f.error() != QFileDevice::NoError) {
        m_unreadable = true;
        return;
    }
    const QString text = fromSystemText(bytes);
    m_lines = text.split(QLatin1Char('\n'));
    // The line end is dropped here and save() ends every line with CR LF, so a file with bare LF
    // ends changes at its first rewrite.
    for (QString &l : m_lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    // A final line end leaves one empty entry that is not a line of the file.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool IniFile::isSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    // The first closing bracket ends the name and what follows is ignored: "[ Main ] x" gives
    // "Main". Without one the line is no header, and splitKey refuses it too, so it is merely
    // kept.
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool IniFile::splitKey(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    // The first "=" splits, so "a = b=c" gives key "a" and value "b=c". The text is already
    // trimmed, so a position above 0 also means the key is not empty.
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    if (key)
        *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

qsizetype IniFile::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (isSectionHeader(m_lines.at(i), &name) && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype headerIndex) const
{
    qsizetype i = headerIndex + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines.at(i), nullptr))
        ++i;
    return i;
}

// Looks only in the first section of that name: a key standing just in a later section of the same
// name is not found.
qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    const qsizetype h = findSection(section);
    if (h < 0)
        return -1;
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(h);
    QString k;
    for (qsizetype i = h + 1; i < end; ++i) {
        if (splitKey(m_lines.at(i), &k, nullptr) && k.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::readSections() const
{
    QStringList out;
    QString name;
    for (const QString &l : m_lines) {
        if (!isSectionHeader(l, &name))
            continue;
        bool seen = false;
        for (const QString &s : std::as_const(out))
            seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen)
            out.append(name);
    }
    return out;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    for (const auto &kv : readSectionValues(section))
        keys.append(kv.first);
    return keys;
}

QList<QPair<QString, QString>> IniFile::readSectionValues(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    const qsizetype h = findSection(section);
    if (h < 0)
        return out;
    const qsizetype end = sectionEnd(h);
    QString k, v;
    for (qsizetype i = h + 1; i < end; ++i) {
        if (!splitKey(m_lines.at(i), &k, &v))
            continue;
        bool seen = false;
        for (const auto &kv : std::as_const(out))
            seen = seen || kv.first.compare(k, Qt::CaseInsensitive) == 0;
        if (!seen)
            out.append({k, unquote(v)});
    }
    return out;
}

QString IniFile::unquote(const QString &value)
{
    // The length test keeps a lone quote character from counting as both ends of a pair. At most
    // one pair comes off.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QString IniFile::readRawString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QString v;
    splitKey(m_lines.at(i), nullptr, &v);
    return v;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QString v;
    splitKey(m_lines.at(i), nullptr, &v);
    return unquote(v);
}

bool IniFile::parseInteger(const QString &text, int *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Hexadecimal texts may name all 32 bits ("0xFFFFFFFF" is -1).
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    // Decimal text must fit an int, so "2147483648" is refused, while "0x80000000" passes and the
    // conversion through quint32 below wraps it to -2147483648.
    if (v > 2147483647LL && !(t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(QLatin1Char('$'))))
        return false;
    *value = int(quint32(v));
    return true;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v = 0;
    return parseInteger(readString(section, key, QString()), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a text that is no number, such as "yes", gives the default
    // back.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

namespace {

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// What the file could not give back as written, with no escaping in the
// format: a line break would start a line of its own (a new section, even),
// an "=" would move the split between key and value, a key starting with ";"
// or "[" reads as a comment or a section.
bool writable(const QString &section, const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']')) && !k.isEmpty() && !hasLineBreak(k)
           && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char(';')) && !k.startsWith(QLatin1Char('['))
           && !hasLineBreak(value);
}

} // namespace

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (m_unreadable || !writable(section, key, value))
        return false;
    const QStringList before = m_lines;
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    const qsizetype k = findKey(section, key);
    if (k >= 0) {
        // The stored spelling of the key stays, as the profile API keeps it.
        QString stored;
        splitKey(m_lines.at(k), &stored, nullptr);
        // The line is rebuilt, so an indent and the blanks around the "=" go: " Size = 1" set to 2
        // becomes "Size=2".
        m_lines[k] = stored + QLatin1Char('=') + value;
        return save(before);
    }
    const qsizetype h = findSection(section);
    if (h < 0) {
        m_lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        m_lines.append(line);
        return save(before);
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    qsizetype at = sectionEnd(h);
    // With "[A]" at 0, "x=1" at 1, a blank line at 2 and "[B]" at 3, at starts at 3 and steps back
    // to 2, so the new line lands before the blank one. The bound h + 1 keeps it below the header
    // when the section is empty.
    while (at > h + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
    return save(before);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    if (m_unreadable)
        return false;
    const qsizetype k = findKey(section, key);
    if (k < 0)
        return true;
    const QStringList before = m_lines;
    m_lines.removeAt(k);
    return save(before);
}

bool IniFile::eraseSection(const QString &section)
{
    if (m_unreadable)
        return false;
    const QStringList before = m_lines;
    bool any = false;
    // Every section of that name goes; otherwise the next one would become the first and its keys
    // would show. The search starts over each time because the removal moves the indexes.
    for (qsizetype h = findSection(section); h >= 0; h = findSection(section)) {
        m_lines.remove(h, sectionEnd(h) - h);
        any = true;
    }
    return any ? save(before) : true;
}

bool IniFile::save(const QStringList &before)
{
    const QFileInfo info(m_fileName);
    QByteArray data;
    for (const QString &l : std::as_const(m_lines)) {
        data += toSystemText(l);
        data += "\r\n";
    }
    // mkpath() also succeeds when the folder is already there, so the first write can create the
    // file together with its folder.
    if (QDir().mkpath(info.absolutePath()) && DurableFile::write(m_fileName, data, DurableFile::Replace))
        return true;
    // What the file does not hold is not kept either: a later write must not carry it.
    m_lines = before;
    return false;
}

} // namespace platform::text
