// What the application context makes on first use over the company database:
// parameter records, number formats, format definitions, the order table
// and the shortcut storage.
#include "app/uInicializacion.h"

#include "controls/UEdicion.h"

#include "data/ErpSchema.h"
#include "data/UTParamsCentral.h"
#include "data/UTParamsDorvika.h"
#include "data/UTParamsGBL.h"
#include "data/uControlesMirva.h"
#include "data/udmConfigureKeys.h"
#include "data/uFormato.h"
#include "data/uTParamsCodigoBarras.h"
#include "data/uTParamsKuvel.h"
#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"
#include "platform/win/Installation.h"
#include "support/FakeLogOn.h"
#include "support/ContextDoubles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using platform::db::DbValue;
using platform::win::Installation;
using testsupport::FakeCompany;
using testsupport::FakeLogOn;
using testsupport::FakeUser;

namespace {

using testsupport::QuietHost;
using testsupport::TestContext;

// Gives each test an installation file, a fresh company database and a logon server double that
// leads to that database. Tests insert their rows with exec(), call loggedOn(), and only then ask
// the context for its objects, because what is under test is how those are built on first use.
class ContextParams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeInstallation(QStringLiteral("ARG"));
        companyDb = dir.file(QStringLiteral("empresa.db"));
        ErpSchema::Create(companyDb);
        server = std::make_shared<FakeLogOn>();
        server->user = std::make_shared<FakeUser>(QStringLiteral("ANA"), QStringLiteral("U1"));
        // The connection string names the same file that exec() opens, so rows written by a test
        // are the ones the context reads.
        server->company = std::make_shared<FakeCompany>(
            QStringLiteral("Empresa"), QStringLiteral("E1"), QStringLiteral("E1"),
            RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + companyDb));
        TLogueoMv::SetCoLogOnFactory([this] { return server; });
    }
    void TearDown() override
    {
        // The factory is global and its lambda captures this fixture, so it has to go before the
        // fixture does; the installation file name is global too.
        TLogueoMv::SetCoLogOnFactory({});
        Installation::setFileName(QString());
    }
    // May be called again before loggedOn() to change the legislation; it writes to the same path
    // each time.
    void writeInstallation(const QString &legislation)
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("123")},
                           {QStringLiteral("Legislation"), legislation}};
        const QString path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(Installation::create(path, contents));
        Installation::setFileName(path);
    }
    std::unique_ptr<TestContext> loggedOn()
    {
        // The name given here is the one under which the last test looks for the database after
        // the context is gone.
        auto context = std::make_unique<TestContext>(QStringLiteral("dbCtx"));
        QString err;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // After a failed logon the context is still returned and the test goes on, with the
        // logon's error text in the output.
        EXPECT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        return context;
    }
    // Runs on the company file through a connection of the test's own.
    void exec(const QString &sql, const QList<DbValue> &params = {})
    {
        // Opened anew for each call, which lets a test change the database before the logon as
        // well as while a context is already connected.
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + companyDb);
        db.Open();
        db.Execute(sql, params);
    }

    testsupport::TempDir dir;
    QString companyDb;
    std::shared_ptr<FakeLogOn> server;
};

// Each accessor must build its object once and return the same pointer afterwards, working on the
// context's own connection rather than opening another.
TEST_F(ContextParams, RecordsAreMadeOnceOverTheMainConnection)
{
    exec(QStringLiteral("INSERT INTO GVA16 (ID_GVA16, SIGLAS_CUI, CCONTROL) VALUES (1, 'NIT', 1)"));
    exec(QStringLiteral("INSERT INTO GVA40 (ID_GVA40, BAN_IMPORT, BAN_PESO, MASCARA) VALUES (1, '21', '20', 'FFCCCCCPPPPPD')"));
    // The branch's key (4) and its number (7) differ on purpose: EMPRESA refers to the key, and
    // GetNroSucursal must follow it to the row and return 7, not 4.
    exec(QStringLiteral("INSERT INTO SUCURSAL (ID_SUCURSAL, NRO_SUCURSAL) VALUES (4, 7)"));
    exec(QStringLiteral("INSERT INTO EMPRESA (ID_EMPRESA, ID_SUCURSAL) VALUES (1, 4)"));
    auto context = loggedOn();
    TParamsDorvika *dorvika = context->ParamsDorvika();
    EXPECT_EQ(context->ParamsDorvika(), dorvika);
    EXPECT_EQ(dorvika->tblParam()->Database(), context->dbConnection());
    EXPECT_EQ(context->GetSiglasCUIT(), QStringLiteral("NIT"));
    EXPECT_EQ(context->SiglaCuit(), QStringLiteral("NIT"));
    EXPECT_TRUE(context->EsPais_Bolivia());
    EXPECT_TRUE(context->EsLegislacionBolivia());
    EXPECT_EQ(context->CodBarrasBandera_Importe(), QStringLiteral("21"));
    EXPECT_EQ(context->CodBarrasBandera_Peso(), QStringLiteral("20"));
    EXPECT_EQ(context->CodBarras_MascaraPeso(), QStringLiteral("FFCCCCCPPPPPD"));
    // GVA40 has a single MASCARA column, so the weight and the amount masks are expected to be the
    // same text.
    EXPECT_EQ(context->CodBarras_MascaraImporte(), QStringLiteral("FFCCCCCPPPPPD"));
    EXPECT_EQ(context->ParamsCentral()->GetNroSucursal(), 7);
    EXPECT_TRUE(context->MonedaGBL()->GetMonedaCorriente().isNull());
    EXPECT_EQ(context->ParamsKuvel(), context->ParamsKuvel());
}

// The country depends on the company's row alone, here CCONTROL = 1, while the Bolivian
// legislation also needs an installation registered as ARG. With CHILE the first stays true and
// the second turns false.
TEST_F(ContextParams, BoliviaOnlyUnderArgentineLegislation)
{
    writeInstallation(QStringLiteral("CHILE"));
    exec(QStringLiteral("INSERT INTO GVA16 (ID_GVA16, CCONTROL) VALUES (1, 1)"));
    auto context = loggedOn();
    EXPECT_TRUE(context->EsPais_Bolivia());
    EXPECT_FALSE(context->EsLegislacionBolivia());
}

// A failed first use must not be remembered: the same context raises while the table is missing
// and succeeds once it exists, without a new logon.
TEST_F(ContextParams, AMissingTableRaisesAndIsTriedAgain)
{
    exec(QStringLiteral("DROP TABLE GVA40"));
    auto context = loggedOn();
    EXPECT_ANY_THROW(context->ParamsCodBarras());
    // Only the key and BAN_IMPORT are recreated, so reading the amount flag has to work without
    // the weight flag and mask columns.
    exec(QStringLiteral("CREATE TABLE GVA40 (ID_GVA40 int PRIMARY KEY, BAN_IMPORT varchar(5))"));
    exec(QStringLiteral("INSERT INTO GVA40 VALUES (1, '29')"));
    EXPECT_EQ(context->CodBarrasBandera_Importe(), QStringLiteral("29"));
}

// Every kind of figure takes its decimals from its own MVANUM column: IMPORTES = 2 gives a mask
// ending in 0.00, CANTIDADES = 3 one ending in 0.000. The quantity mask has one whole digit less,
// 10 + 3 against 11 + 2, so both hold 13 digits.
TEST_F(ContextParams, FormatsComeFromTheCompanysDecimals)
{
    exec(QStringLiteral("INSERT INTO MVANUM (ID_MVANUM, CANTIDADES, IMPORTES, UNIDADES, CONTABLES, PRECIOS, COTIZACION) "
                        "VALUES (1, 3, 2, 4, 2, 2, 6)"));
    auto context = loggedOn();
    TFormatos *f = context->Formatos();
    EXPECT_EQ(context->Formatos(), f);
    EXPECT_EQ(f->MaskImp(), QStringLiteral("##,###,###,##0.00"));
    EXPECT_EQ(f->DecCan(), 3);
    EXPECT_EQ(f->Legislacion(), lArg);

    TEdicion *e = context->Edicion();
    EXPECT_EQ(context->Edicion(), e);
    // The edit settings must agree with the formats object, so these are compared with its values
    // instead of with literals.
    EXPECT_EQ(e->MaskImp(), f->MaskImp());
    EXPECT_EQ(e->MaskCant(), QStringLiteral("#,###,###,##0.000"));
    EXPECT_EQ(e->MaxUni(), f->MaxUni());
    EXPECT_EQ(e->MaskFech, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(e->GetDisplayFormat(QStringLiteral("COTIZCONTA")), QString());
    EXPECT_EQ(e->MaxCotCN(), 0.0);
}

TEST_F(ContextParams, FormatDefinitionsByName)
{
    // Two rows for two outcomes: one with text, one whose memo is empty. REMITO is left out to get
    // the third, a name that is not found.
    exec(QStringLiteral("INSERT INTO Typs (ID_Typs, Nombre_Typ, Memo_Typ) VALUES (1, 'FACTURA', 'linea 1'), "
                        "(2, 'VACIO', '')"));
    auto context = loggedOn();
    EXPECT_EQ(context->GetTyp(QStringLiteral("FACTURA")), QStringLiteral("linea 1"));
    const struct
    {
        // An empty definition and a missing one both raise, but with different messages. The texts
        // are compared exactly, including the two spaces before the name.
        const char *name;
        QString message;
    } errors[] = {{"VACIO", QStringLiteral("Archivo de formatos  VACIO vacío.")},
                  {"REMITO", QStringLiteral("Archivo de formatos  REMITO no hallado.")}};
    for (const auto &e : errors) {
        SCOPED_TRACE(e.name);
        try {
            context->GetTyp(QString::fromLatin1(e.name));
            // Reached only when GetTyp returns normally; without it a call that raises nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.message(), e.message);
        }
    }
}

TEST_F(ContextParams, AMissingFormatTableIsTriedAgain)
{
    exec(QStringLiteral("DROP TABLE Typs"));
    auto context = loggedOn();
    EXPECT_ANY_THROW(context->GetTyp(QStringLiteral("FACTURA")));
    exec(QStringLiteral("CREATE TABLE Typs (ID_Typs int PRIMARY KEY, Nombre_Typ varchar(30), Memo_Typ text)"));
    // Has no column list, so the values rely on the column order of the CREATE TABLE just above.
    exec(QStringLiteral("INSERT INTO Typs VALUES (1, 'FACTURA', 'x')"));
    EXPECT_EQ(context->GetTyp(QStringLiteral("FACTURA")), QStringLiteral("x"));
}

// Of the three rows the one with an empty description is dropped, which leaves 2. The data set
// comes back already open and is the same object on each call.
TEST_F(ContextParams, OrderTableLeavesOutBlankDescriptions)
{
    exec(QStringLiteral("INSERT INTO ORDEN (ID_ORDEN, DESCRIPCIO) VALUES (1, 'Por código'), (2, ''), (3, 'Por nombre')"));
    auto context = loggedOn();
    TADODataSetMV *orden = context->tblOrden();
    EXPECT_EQ(context->tblOrden(), orden);
    EXPECT_TRUE(orden->Active());
    EXPECT_EQ(orden->RecordCount(), 2);
}

TEST_F(ContextParams, ShortcutStorageUsesTheProgramsTableAndTheMainConnection)
{
    // The form key is the whole text 'ACCION;FORM_TfrmMain', and the lookups below must pass it
    // unchanged to find this row.
    exec(QStringLiteral("INSERT INTO TRA71 (ID_TRA71, ACCION, FORM, TECLAS, TECLAS_DEF) "
                        "VALUES (1, 'actGrabar', 'ACCION;FORM_TfrmMain', 'F2', 'F2')"));
    auto context = loggedOn();
    TConfigureKeys *keys = context->ConfigureKeys();
    EXPECT_EQ(context->ConfigureKeys(), keys);
    EXPECT_EQ(keys->GetTeclas(QStringLiteral("actGrabar"), QStringLiteral("ACCION;FORM_TfrmMain")),
              QStringLiteral("F2"));
    // The update only has to run without raising; its result is not read back. What is checked
    // next is that the data module uses the context's connection.
    keys->Datamodule()->ActualizarAccion(QStringLiteral("actGrabar"), QStringLiteral("ACCION;FORM_TfrmMain"),
                                         QStringLiteral("Ctrl+G"));
    EXPECT_EQ(keys->Datamodule()->dbConnection, context->dbConnection());
}

// Touches the lazily made objects one after another so that the context has something to free,
// then lets the inner block destroy it. Afterwards neither the global data context nor the
// database registered as dbCtx may remain.
TEST_F(ContextParams, EverythingIsFreedBeforeItsConnection)
{
    exec(QStringLiteral("INSERT INTO MVANUM (ID_MVANUM, CANTIDADES, IMPORTES, UNIDADES, CONTABLES, PRECIOS, COTIZACION) "
                        "VALUES (1, 2, 2, 2, 2, 2, 2)"));
    {
        auto context = loggedOn();
        context->ParamsDorvika();
        context->ParamsKuvel();
        context->ParamsCentral();
        context->ParamsTransferencia();
        context->MonedaGBL()->GetMonedaCorriente();
        context->Edicion();
        context->tblOrden();
        context->ConfigureKeys()->GetTeclas(QStringLiteral("a"), QStringLiteral("f"));
        context->ConfigureKeys()->InitDatamodule();
        EXPECT_TRUE(HasDataContext());
    }
    EXPECT_FALSE(HasDataContext());
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbCtx")), nullptr);
}

} // namespace
