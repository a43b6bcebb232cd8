#pragma once
// The records the stand-in system-information service hands out, kept as
// files below one folder, each a record text (lines of name "=" value+tag) in
// Windows-1252 with CR LF:
//   clients/<installation>/basic.txt, services.txt, dictionary.txt,
//       exportoptions.txt, users/<user>.txt
//   servers/<installation>/basic.txt, services.txt, dictionary.txt
//   platform/client.txt, platform/server.txt
// An installation exists when its folder does. Not thread-safe.
#include <QString>
#include <QStringList>

namespace platform::remoting {

class SysInfoStore
{
public:
    explicit SysInfoStore(const QString &root);

    // Creates the folders of an empty store when they are missing.
    bool ensureLayout() const;

    // The record texts answer the service's methods; a failure comes back as a
    // text with a "SysInfoException" line, as the service reports it.
    QString getClient(const QString &installation, const QString &user, int dataOption) const;
    QString getServer(const QString &installation, int dataOption) const;
    QString getClients(int typeSystem) const;
    QString getServers(int typeSystem) const;
    QString getPlatform(bool server) const;

    bool setClient(const QString &installation, const QString &changes);
    bool setClientCurrentUser(const QString &installation, const QString &user, const QString &changes);
    bool setServer(const QString &installation, const QString &changes);
    bool setPlatform(bool server, const QString &changes);

    QString execute(const QString &process, const QString &input, QString *output) const;

    // Record text helpers, shared with tests.
    static QStringList splitLines(const QString &text);
    static QString lineName(const QString &line);
    // Sets the first line named like line's name, or appends it.
    static void setLine(QStringList &lines, const QString &line);

private:
    QString readRecord(const QString &relativePath) const;
    bool writeRecord(const QString &relativePath, const QStringList &lines) const;
    bool mergeInto(const QString &relativePath, const QStringList &lines) const;
    QString listOf(const QString &folder, const QString &platformKey, int typeSystem) const;
    bool installationExists(const QString &kind, const QString &installation) const;

    QString m_root;
};

// The stand-in service's reply to one call of "Svr_SysInfo" or "Svc_SysAdmin".
class SysInfoService
{
public:
    explicit SysInfoService(SysInfoStore &store) : m_store(store) {}
    void handle(const class BinMessage &request, class BinMessage &reply);

private:
    SysInfoStore &m_store;
    bool m_interrupted = false;
};

} // namespace platform::remoting
