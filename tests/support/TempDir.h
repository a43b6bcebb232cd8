#pragma once
// A temporary folder per test, removed afterwards; fixtures live in files.
#include <QString>
#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

class TempDir
{
public:
    TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/gencot-test-XXXXXX")) {}
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Reads a whole file as bytes; empty when missing.
QByteArray readAll(const QString &path);
// Writes bytes to a file, creating its folder.
void writeAll(const QString &path, const QByteArray &data);

} // namespace testsupport
