// The data module's fields take the company's number masks when the module is
// created under the application context.
#include "cot/uDemoInstallation.h"
#include "cot/uInicializacionsGENCOT.h"
#include "cot/udmGeneracionCOT.h"

#include "data/uFormato.h"
#include "foundation/UQvTextHelpers.h"
#include "platform/win/Installation.h"
#include "support/FakeLogOn.h"
#include "support/ContextDoubles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using platform::win::Installation;

namespace {

TEST(CotMasks, AmountsShowTheCompanyImporteMask)
{
    // Declared before everything that uses its files, so it is destroyed last, after the logon
    // context and the fake server.
    testsupport::TempDir dir;
    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("1")}, {QStringLiteral("Legislation"), QStringLiteral("ARG")}};
    const QString installation = dir.file(QStringLiteral("installation.ini"));
    ASSERT_TRUE(Installation::create(installation, contents));
    // This setting is static and outlives the test body, hence the reset to an empty name at the
    // end.
    Installation::setFileName(installation);

    const QString companyDb = dir.file(QStringLiteral("empresa.db"));
    TDemoInstallation::CreateCompanyDatabase(companyDb, QStringLiteral("http://127.0.0.1:9/upload"));
    auto server = std::make_shared<testsupport::FakeLogOn>();
    server->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ANA"), QStringLiteral("U1"));
    // The last argument is the company's connection string, passed as encrypted hex text and
    // pointing at the SQLite file created above.
    server->company = std::make_shared<testsupport::FakeCompany>(
        QStringLiteral("Empresa"), QStringLiteral("E1"), QStringLiteral("E1"),
        RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + companyDb));
    // The lambda captures the shared pointer by value, so the factory keeps the fake server alive
    // until it is replaced.
    TLogueoMv::SetCoLogOnFactory([server] { return server; });

    {
        auto context = std::make_unique<TInicializacionVexa>(std::make_shared<testsupport::QuietHost>());
        TInicializacion *previous = Inicializacion;
        // The global holds a plain pointer that owns nothing; the module has to be created while
        // it points at this logged-on context.
        Inicializacion = context.get();
        QString err;
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        {
            // The inner block destroys the module while the context is still alive and current.
            std::unique_ptr<TdmGenCOT> dm(platform::ui::TDataModule::Create<TdmGenCOT>());
            const QString mask = context->Formatos()->MaskImp();
            // Without this check, two empty strings would compare equal below and the test would
            // pass with no mask applied.
            EXPECT_FALSE(mask.isEmpty());
            EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto")->DisplayFormat, mask);
        }
        // Put back before the block ends, because the context is destroyed there.
        Inicializacion = previous;
    }
    TLogueoMv::SetCoLogOnFactory({});
    Installation::setFileName(QString());
}

} // namespace
