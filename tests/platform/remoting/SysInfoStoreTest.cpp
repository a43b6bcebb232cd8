/*
 * Drives a SysInfoStore over a temporary folder and checks what it writes, reads back, lists and
 * refuses. The fixture lays out one client and one server before each test. Client text goes in
 * through setClient and comes out through getClient, whose number argument picks the part of the
 * record returned. The last test uses a small file system, so that writes run out of room.
 */
#include "platform/remoting/SysInfoStore.h"

#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::remoting::SysInfoStore;

namespace {

class SysInfoStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.ensureLayout());
        QDir(dir.path()).mkpath(QStringLiteral("clients/0001"));
        QDir(dir.path()).mkpath(QStringLiteral("servers/S01"));
        testsupport::writeAll(dir.file(QStringLiteral("clients/0001/basic.txt")),
                              "Description=Caja 1<S>\r\nTipoSistema=A<S>\r\nPlataformaCliente=PELNO<S>\r\n");
    }
    testsupport::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    SysInfoStore store{dir.path()};
};

} // namespace

TEST_F(SysInfoStoreTest, WritesUnderTheNamesTheReadsUse)
{
    // Three keys go in under one name and come out under another: SystemType as TipoSistema,
    // CountryCode as CountryCustomization, Plataforma as PlataformaCliente.
    EXPECT_TRUE(store.setClient(QStringLiteral("0001"),
                                QStringLiteral("SystemType=G<S>\r\nCountryCode=AR<S>\r\nPlataforma=MIRVA<S>\r\n"
                                               "ExpOption0=COM_Classname=X.Y\r\nDescription=Caja 2<S>\r\n")));
    const QStringList basic = SysInfoStore::splitLines(store.getClient(QStringLiteral("0001"), QString(), 0));
    EXPECT_TRUE(basic.contains(QStringLiteral("TipoSistema=G<S>")));
    EXPECT_TRUE(basic.contains(QStringLiteral("CountryCustomization=AR<S>")));
    EXPECT_TRUE(basic.contains(QStringLiteral("PlataformaCliente=MIRVA<S>")));
    EXPECT_TRUE(basic.contains(QStringLiteral("Description=Caja 2<S>")));
    // Neither the seeded file nor the text written above has this line; the store supplies it.
    EXPECT_TRUE(basic.contains(QStringLiteral("InstallationNumber=0001")));
    // Joined first, because contains() on a list matches whole entries and not parts of them.
    EXPECT_FALSE(basic.join(QString()).contains(QStringLiteral("ExpOption")));
    EXPECT_EQ(store.getClient(QStringLiteral("0001"), QString(), 4), QStringLiteral("ExpOption0=COM_Classname=X.Y\r\n"));

    EXPECT_TRUE(store.setClientCurrentUser(QStringLiteral("0001"), QStringLiteral("ana"),
                                           QStringLiteral("UltimoAccesoEmpresa=EMP1<S>\r\n")));
    EXPECT_EQ(store.getClient(QStringLiteral("0001"), QStringLiteral("ana"), 3),
              QStringLiteral("UltimoAccesoEmpresa=EMP1<S>\r\n"));
    // A known client without a record for this user gives an empty text, not a SysInfoException.
    EXPECT_EQ(store.getClient(QStringLiteral("0001"), QStringLiteral("otro"), 3), QString());
}

TEST_F(SysInfoStoreTest, UnknownOrUnsafeInstallationsFail)
{
    // A read reports failure in its text, a write by returning false.
    for (const QString &name : {QStringLiteral("9999"), QStringLiteral("../0001"), QStringLiteral("")}) {
        EXPECT_TRUE(store.getClient(name, QStringLiteral("ana"), 0).startsWith(QStringLiteral("SysInfoException=")))
            << qPrintable(name);
        EXPECT_FALSE(store.setClient(name, QStringLiteral("Description=x<S>")));
    }
    EXPECT_FALSE(store.setClientCurrentUser(QStringLiteral("0001"), QStringLiteral("../x"), QStringLiteral("A=1")));
    EXPECT_TRUE(store.getServer(QStringLiteral("S02"), 0).startsWith(QStringLiteral("SysInfoException=")));
}

TEST_F(SysInfoStoreTest, ListsFilterByProductFamily)
{
    QDir(dir.path()).mkpath(QStringLiteral("clients/0002"));
    testsupport::writeAll(dir.file(QStringLiteral("clients/0002/basic.txt")),
                          "Description=Otra<S>\r\nPlataformaCliente=MIRVA<S>\r\n");
    // Filter 0 keeps the PELNO client, 1 the MIRVA one and 2 both; the ending mark is cut from
    // each description.
    EXPECT_EQ(store.getClients(0), QStringLiteral("0001=Caja 1\r\n"));
    EXPECT_EQ(store.getClients(1), QStringLiteral("0002=Otra\r\n"));
    EXPECT_EQ(store.getClients(2), QStringLiteral("0001=Caja 1\r\n0002=Otra\r\n"));
}

// A record the service cannot write on a full disk is refused, and the one
// on disk stays as it was.
TEST(SysInfoStore, FullDiskKeepsTheRecord)
{
    testsupport::SmallFileSystem fs;
    if (!fs.entered())
        return;
    SysInfoStore store(fs.folder());
    ASSERT_TRUE(store.ensureLayout());
    ASSERT_TRUE(QDir(fs.folder()).mkpath(QStringLiteral("clients/0001")));
    const QString basic = fs.file(QStringLiteral("clients/0001/basic.txt"));
    const QByteArray old = "Description=Caja 1<S>\r\n";
    testsupport::writeAll(basic, old);
    // Filled only now, since the layout and the seeded record need room themselves.
    fs.fill();
    EXPECT_FALSE(store.setClient(QStringLiteral("0001"), QStringLiteral("Description=Caja 2<S>\r\n")));
    EXPECT_FALSE(store.setPlatform(false, QStringLiteral("Version=2<S>\r\n")));
    EXPECT_EQ(testsupport::readAll(basic), old);
    EXPECT_FALSE(QFileInfo::exists(fs.file(QStringLiteral("platform/client.txt"))));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(fs.folder() + QStringLiteral("/clients/0001")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("basic.txt")});
}
