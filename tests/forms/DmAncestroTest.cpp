/*
 * Builds data modules through TDataModule::Create and checks when their events fire. One test
 * shows that the creation handler runs only after the derived constructor has finished, another
 * that the Do calls reach their handlers once these are assigned and do nothing before, and the
 * last that an exception thrown by the creation handler travels out of Create to the caller.
 */
#include "forms/UDmAncestro.h"

#include "platform/ui/DataModule.h"

#include <gtest/gtest.h>

#include <stdexcept>

using platform::ui::TDataModule;

namespace {

// A module of the family whose definition asks for the old creation order.
class DmPedidos : public TDmAncestro
{
public:
    DmPedidos()
    {
        SetOldCreateOrder(true);
        OnCreate = [this](QObject *Sender) {
            DataModuleCreate(Sender);
            createdAfterConstructor = constructed;
        };
        // Has to stay the last statement: a handler run from inside the constructor would still
        // read false here, and createdAfterConstructor would record that.
        constructed = true;
    }
    bool constructed = false;
    bool createdAfterConstructor = false;
};

TEST(DmAncestro, CreationHandlerRunsAfterTheConstructorWhateverTheOrderFlag)
{
    std::unique_ptr<DmPedidos> dm(TDataModule::Create<DmPedidos>());
    EXPECT_TRUE(dm->createdAfterConstructor);
    EXPECT_FALSE(dm->OldCreateOrder());
}

TEST(DmAncestro, EventsFireOnlyWhenAssigned)
{
    std::unique_ptr<TDmAncestro> dm(TDataModule::Create<TDmAncestro>());
    // Unassigned: nothing happens, and printing may not start.
    dm->DoCambioValores();
    dm->DoCambioFieldProperties();
    dm->DoPrint();
    dm->DoPreparePrint();
    dm->DoReset();
    dm->DoCambioCabecera();
    EXPECT_FALSE(dm->DoInitPrint());

    QStringList fired;
    dm->OnCambioValores = [&] { fired << QStringLiteral("valores"); };
    dm->OnCambioFieldProperties = [&] { fired << QStringLiteral("campos"); };
    dm->OnPrint = [&] { fired << QStringLiteral("print"); };
    dm->OnPreparePrint = [&] { fired << QStringLiteral("prepare"); };
    dm->OnReset = [&] { fired << QStringLiteral("reset"); };
    dm->OnCambioCabecera = [&] { fired << QStringLiteral("cabecera"); };
    // The answer goes back through the reference argument, so this handler adds nothing to fired
    // and is checked by what DoInitPrint returns.
    dm->OnInitPrint = [&](bool &ok) { ok = true; };
    dm->DoCambioValores();
    dm->DoCambioFieldProperties();
    dm->DoPrint();
    dm->DoPreparePrint();
    dm->DoReset();
    dm->DoCambioCabecera();
    EXPECT_TRUE(dm->DoInitPrint());
    EXPECT_EQ(fired, (QStringList{QStringLiteral("valores"), QStringLiteral("campos"), QStringLiteral("print"),
                                  QStringLiteral("prepare"), QStringLiteral("reset"), QStringLiteral("cabecera")}));
}

TEST(DmAncestro, CreationHandlerErrorReachesTheCreator)
{
    struct DmRoto : TDmAncestro
    {
        DmRoto()
        {
            OnCreate = [](QObject *) { throw std::runtime_error("sin tabla"); };
        }
    };
    EXPECT_THROW(TDataModule::Create<DmRoto>(), std::runtime_error);
}

} // namespace
