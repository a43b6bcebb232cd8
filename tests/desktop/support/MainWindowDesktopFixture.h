// The main window on the real desktop: the program's real message box,
// answered by real keys, and Enter as Tab as the program installs it.
#pragma once

#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "cot/MainWindowFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"

class MainWindowDesktopFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetMessageBoxPresenter(nullptr);
        platform::ui::ApplicationShell::Install();
        platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
    }

    void Abrir() override
    {
        window.reset(TfrmMain::Create<TfrmMain>(nullptr, dm.get()));
        ASSERT_TRUE(desktop::showAndActivate(window.get()));
    }

    // One invoice loaded by keys on the documents page, as the clerk does;
    // the window is left on that page.
    void TeclearUnaFactura()
    {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        desktop::click(window->DBLookupTipoComp);
        desktop::type(QStringLiteral("FAC"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }));
        desktop::type(QStringLiteral("A000100000101"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] {
            return dm->cmdSeleccionComprobantes->Active() && dm->cmdSeleccionComprobantes->RecordCount() == 1;
        }));
    }
};

// The same with the program's handler of errors: what a control raises (a
// refused date) is shown in the real message box, as in the program.
class MainWindowDesktopErrorsFixture : public MainWindowDesktopFixture
{
protected:
    void SetUp() override
    {
        MainWindowDesktopFixture::SetUp();
        platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
    }

    void TearDown() override
    {
        platform::ui::ApplicationShell::SetExceptionHandler({});
        MainWindowDesktopFixture::TearDown();
    }
};
