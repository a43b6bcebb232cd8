// The agency settings row: load, first save inserts, later saves edit, and
// a stored user with letters.
#include "CotFixture.h"

#include <functional>

// Loads and saves the one row of GVA123 through the data module, then checks both the module's
// fields and, by SQL, the table itself. A load copies the row into the fields and a save writes
// them back, so a test spoils a field before loading to see where its value comes from. A load or
// save that fails must leave things as they were and no transaction open.
class AgencySettings : public CotFixture
{};

TEST_F(AgencySettings, LoadAndSave)
{
    dm->CargarGva123();
    // Eleven digits do not fit in 32 bits, so the user has to stay in a 64-bit type.
    EXPECT_EQ(dm->Usuario_Rentas, 30712345671);
    EXPECT_EQ(dm->Pass_Rentas(), QStringLiteral("clave123"));
    EXPECT_EQ(dm->http, AgencyUrl());
    EXPECT_FALSE(dm->BasicAuthentication);

    dm->BasicAuthentication = true;
    dm->ProxyPuerto = 3128;
    // The blanks around the name are trimmed on the way: the column holds "proxy.local".
    dm->SetProxyServer(QStringLiteral(" proxy.local "));
    dm->SetProxyUsername(QStringLiteral("ana"));
    dm->SetProxyPassword(QStringLiteral("secreta"));
    ASSERT_TRUE(dm->Grabar_Gva123());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA123")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SERVIDOR FROM GVA123")), QStringLiteral("proxy.local"));
    EXPECT_EQ(Value(QStringLiteral("SELECT PORT_PROXY FROM GVA123")).toInt(), 3128);

    // Spoiled on purpose, so that 3128 can only come back from the row.
    dm->ProxyPuerto = 0;
    dm->CargarGva123();
    EXPECT_EQ(dm->ProxyPuerto, 3128);
    EXPECT_TRUE(dm->BasicAuthentication);
    EXPECT_EQ(dm->ProxyPassword(), QStringLiteral("secreta"));
}

TEST_F(AgencySettings, FirstSaveInsertsTheRow)
{
    conn->Execute(QStringLiteral("DELETE FROM GVA123"));
    dm->Usuario_Rentas = 20111111112;
    dm->SetPass_Rentas(QStringLiteral("x"));
    dm->http = QStringLiteral("https://rentas.example/upload");
    ASSERT_TRUE(dm->Grabar_Gva123());
    // The second save must find the row the first one inserted and edit it; another insert would
    // make the count 2.
    ASSERT_TRUE(dm->Grabar_Gva123());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA123")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT FILLER FROM GVA123")), QStringLiteral("20111111112"));
    EXPECT_EQ(Value(QStringLiteral("SELECT AUT_BASICA FROM GVA123")).toInt(), 0);
}

TEST_F(AgencySettings, UserWithLettersStopsTheLoad)
{
    conn->Execute(QStringLiteral("UPDATE GVA123 SET FILLER = '30A12345671', URL = 'http://otra/'"));
    // Values the row does not hold. The URL in it could be read, but the load is all or nothing,
    // so both fields must keep these.
    dm->Usuario_Rentas = 5;
    dm->http = QStringLiteral("http://antes/");
    EXPECT_FALSE(dm->CargarGva123());
    EXPECT_EQ(dm->Usuario_Rentas, 5);
    EXPECT_EQ(dm->http, QStringLiteral("http://antes/"));
    EXPECT_FALSE(dm->adsGva123->Active());
}

TEST_F(AgencySettings, FailedSaveLeavesTheRowAsItWas)
{
    // Without the company connection: a failed save, not an exception.
    conn->SetDatabaseName(QStringLiteral("otra"));
    EXPECT_FALSE(dm->Grabar_Gva123());
    // The right name is needed again for the statements that follow.
    conn->SetDatabaseName(QStringLiteral("dbgenCOT"));

    conn->Execute(QStringLiteral("DROP TABLE GVA123"));
    // A table without most of the columns makes the save fail in the database, and the transaction
    // must not stay open after that.
    conn->Execute(QStringLiteral("CREATE TABLE GVA123 (ID_GVA123 INTEGER PRIMARY KEY, FILLER varchar(20))"));
    EXPECT_FALSE(dm->Grabar_Gva123());
    EXPECT_FALSE(conn->InTransaction());
}

TEST_F(AgencySettings, ValueLongerThanItsColumnIsRefusedByName)
{
    dm->CargarGva123();
    const struct
    {
        const char *name;
        std::function<void(TdmGenCOT &)> set;
        QString message;
    } cases[] = {
        {"URL", [](TdmGenCOT &d) { d.http = QStringLiteral("https://") + QString(130, u'a'); },
         QStringLiteral("El campo URL admite como máximo 128 caracteres.")},
        {"proxy host", [](TdmGenCOT &d) { d.SetProxyServer(QString(31, u's')); },
         QStringLiteral("El campo Servidor del proxy admite como máximo 30 caracteres.")},
        {"proxy password", [](TdmGenCOT &d) { d.SetProxyPassword(QString(17, u'p')); },
         QStringLiteral("El campo Contraseña del proxy admite como máximo 16 caracteres.")},
    };
    for (const auto &c : cases) {
        // Loading again drops the overlong value of the case before, so each save is refused for
        // its own field.
        dm->CargarGva123();
        c.set(*dm);
        EXPECT_FALSE(dm->Grabar_Gva123()) << c.name;
        EXPECT_EQ(dm->MensajeGva123(), c.message) << c.name;
        EXPECT_FALSE(conn->InTransaction()) << c.name;
        // The row stays as it was: nothing cut to fit.
        EXPECT_EQ(Value(QStringLiteral("SELECT URL FROM GVA123")), AgencyUrl()) << c.name;
        EXPECT_EQ(Value(QStringLiteral("SELECT SERVIDOR FROM GVA123")), QString()) << c.name;
    }
    dm->CargarGva123();
    EXPECT_TRUE(dm->Grabar_Gva123());
    // A save that succeeds leaves no message behind from the refused ones.
    EXPECT_TRUE(dm->MensajeGva123().isEmpty());
}
