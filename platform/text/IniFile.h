#pragma once
// Profile (INI) files with the semantics of the Windows profile API, which the
// suite's other programs share: section and key names compared without regard
// to letter case, the first occurrence wins, blanks around "=" and at line ends
// ignored, lines starting with ";" are comments, no escaping. Unknown lines and
// the order of the file are kept when it is rewritten. Files are UTF-8 (one
// still in Windows-1252 reads right) with CR LF line ends, written to a
// temporary name and renamed.
//
// An absent file reads as empty and is created by the first write. A file that
// exists but cannot be read (permissions, a read error) also reads as empty,
// so every read yields its default, but it is never written over: every write
// fails and the user's content stays.
//
// Every write goes to disk at once (as the profile API does) and returns
// whether it could; one that could not (a full disk) leaves the file and this
// object as they were. With no escaping in the format, a write that could not be
// read back as written is refused: a line break in a name or value, an "=" in
// a key, a key starting with ";" or "[", a "]" in a section name.
// Not thread-safe: one object per thread.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform::text {

class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }
    // Reads the file again (an absent or unreadable file reads as empty).
    void reload();
    // The file exists but could not be read: writes are refused.
    bool unreadable() const { return m_unreadable; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSections() const;
    // The keys of a section, in file order, each once.
    QStringList readSection(const QString &section) const;
    // The key/value pairs of a section, in file order, first occurrence of each key.
    QList<QPair<QString, QString>> readSectionValues(const QString &section) const;

    // A value enclosed in a pair of double or single quotes is read without them,
    // as the profile API does.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The value exactly as stored after the "=" (trimmed), quotes kept.
    QString readRawString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal with a "0x" or "$" prefix; the default when absent or not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer: 0 is false, any other number true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // Parsing helper shared with tests: a value as read by the profile API.
    static QString unquote(const QString &value);
    static bool parseInteger(const QString &text, int *value);

private:
    qsizetype findSection(const QString &section) const;
    // End (exclusive) of the section whose header is at index.
    qsizetype sectionEnd(qsizetype headerIndex) const;
    qsizetype findKey(const QString &section, const QString &key) const;
    // Writes the lines out; when that fails they go back to `before`.
    bool save(const QStringList &before);

    static bool isSectionHeader(const QString &line, QString *name);
    static bool splitKey(const QString &line, QString *key, QString *value);

    QString m_fileName;
    QStringList m_lines;
    bool m_unreadable = false;
};

} // namespace platform::text
