// The query-window ancestor as a user meets it: the demo window over the
// carriers table made as the program's main window, and a small query window
// driven with the mouse and the keyboard.
#include "DemoQueryWindow.h"
#include "FormsFixture.h"
#include "TestWindows.h"

#include "app/UInitApplication.h"
#include "data/uControlesMirva.h"
#include "forms/uDxStatusBar.h"
#include "foundation/Exceptions.h"
#include "foundation/UKuvelException.h"
#include "foundation/uCommercialName.h"
#include "foundation/uMgrFormPosition.h"
#include "platform/db/DataSetModel.h"
#include "platform/text/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include <stdexcept>

using platform::ui::ApplicationShell;

namespace {

// Cases drive real windows, while the helpers here only find things and read state. The log, the
// message recorder, the session and the user folder used below are set up outside this class.
class AncestroConsultas : public FormsFixture
{
protected:
    // The lookup goes through all descendants of the window by object name. A missing button
    // records a failure but still returns null, because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    QToolButton *button(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // The file name is appended without a separator, so userRoot() has to end with one.
    QString configIni() const { return userRoot() + QStringLiteral("Config.ini"); }
    // The tip a button shows when the pointer rests on it.
    static QString tipShown(QToolButton *b)
    {
        // A null button yields a text that no expected hint equals, so the comparison fails with a
        // readable value instead of crashing.
        if (!b)
            return QStringLiteral("<no button>");
        // Sending the event directly delivers it before sendEvent returns, so there is no hover
        // delay to wait for. An empty result means that no tip was on screen afterwards.
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(b, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST_F(AncestroConsultas, DemoWindowAsMainFormInstallsItselfAndComesBackWhereTheUserLeftIt)
{
    // Declared outside the block because the first window is destroyed at its end, and the second
    // one is compared with this rectangle.
    QRect where;
    {
        std::unique_ptr<TfrmDemoConsultas> w(
            TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(QStringLiteral("dbForms")));
        // CreateForm is expected to register the window as main form and install the
        // application-wide hooks, all before the window is shown.
        EXPECT_EQ(TfrmAncestroInicialERP::ApplicationMainForm(), w.get());
        EXPECT_TRUE(w->EsMainForm());
        EXPECT_TRUE(ApplicationShell::HasExceptionHandler());
        EXPECT_TRUE(ApplicationShell::HasKeyHook());
        // The log entry ends with the native window handle, so the check ties it to this very
        // window and not just to some window being opened.
        EXPECT_TRUE(logText().contains(QStringLiteral("CierreCorrecto;1;") + QString::number(qulonglong(w->winId()))));
        // The empty default makes a missing section or key fail the comparison.
        EXPECT_EQ(platform::text::IniFile(configIni()).readString(QStringLiteral("MAIN_E1"), QStringLiteral("Version"), QString()),
                  QStringLiteral("16.01.000"));

        showActive(w.get());
        // This has to be an ASSERT: the next lines index panels up to 3, which would be out of
        // range with fewer than four.
        ASSERT_EQ(w->stsbMain->Panels().size(), 4);
        EXPECT_EQ(w->stsbMain->Panels().at(0)->Text(), QStringLiteral("ana"));
        EXPECT_EQ(w->stsbMain->Panels().at(1)->Text(), QStringLiteral("Empresa Demo"));
        // The expected text is computed from the version of the running executable, so the test
        // needs no edit when that version changes. The check after it rules out a match between
        // two empty strings.
        EXPECT_EQ(w->stsbMain->Panels().at(3)->Text(),
                  TCommercialName::GetFromFileVersion(TCommercialName::GetFileVersion(QCoreApplication::applicationFilePath())));
        EXPECT_FALSE(w->stsbMain->Panels().at(3)->Text().isEmpty());
        EXPECT_EQ(w->FModelo->rowCount(), 3);
        EXPECT_EQ(w->dxBarManager1Bar2->windowTitle(), QStringLiteral("Utiles"));
        EXPECT_EQ(w->menuBar()->actions().size(), 4);

        // The user moves the window and puts the bar on the left, then closes.
        w->addToolBar(Qt::LeftToolBarArea, w->dxBarManager1Bar2);
        // Events are processed after the bar moves and again after the resize, so that the
        // rectangle read below is the settled one and not a value still waiting to be applied.
        QCoreApplication::processEvents();
        w->setGeometry(120, 90, 980, 560);
        QCoreApplication::processEvents();
        where = w->geometry();
        w->close();
        EXPECT_TRUE(ApplicationShell::Terminated());
    }
    EXPECT_TRUE(QFile::exists(userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmDemoConsultas/Toolbar.ini")));

    // Clears the registered main form so that the second CreateForm starts from the same situation
    // as the first.
    TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
    std::unique_ptr<TfrmDemoConsultas> again(TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(QStringLiteral("dbForms")));
    // The size must already be right when the window has just been created, while the position is
    // compared only after it is shown and its events are processed.
    EXPECT_EQ(again->size(), where.size());
    again->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again->geometry(), where);
    EXPECT_EQ(again->toolBarArea(again->dxBarManager1Bar2), Qt::LeftToolBarArea);
}

// Three windows of the same class run in turn: the first stores a layout on closing, the second
// must load it, and the third runs under another company and must not see it.
TEST_F(AncestroConsultas, BarLayoutIsKeptPerCompanyAndAnUnwritableOneNeverStopsTheClose)
{
    {
        std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
        w->addToolBar(Qt::BottomToolBarArea, w->dxBarManager1Bar2);
        // LargeIcons is observed through the bar's icon size: 32x32 in the next window, against
        // 16x16 for the company that has stored nothing.
        w->dxBarManager1->LargeIcons = true;
        w->show();
        EXPECT_TRUE(w->close());
    }
    {
        std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
        EXPECT_EQ(w->toolBarArea(w->dxBarManager1Bar2), Qt::BottomToolBarArea);
        EXPECT_EQ(w->dxBarManager1Bar2->iconSize(), QSize(32, 32));
    }
    // Another company starts from the window's own layout.
    server->company = std::make_shared<testsupport::FakeCompany>(
        QStringLiteral("Otra Empresa"), QStringLiteral("E2"), QStringLiteral("E2"), server->company->connectionString);
    // Logging on again comes after the company is replaced and before the window is created, so
    // that the window belongs to E2. The new company reuses the old one's connection string, which
    // is read before the assignment replaces the old object.
    logOn();
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    EXPECT_EQ(w->toolBarArea(w->dxBarManager1Bar2), Qt::TopToolBarArea);
    EXPECT_EQ(w->dxBarManager1Bar2->iconSize(), QSize(16, 16));

    // A folder where the file should go: the layout cannot be written.
    QDir().mkpath(w->PathConfigToolbarForm());
    // With a directory at that path the file cannot be opened for writing. The close must still
    // succeed and hide the window, leaving the failure only as a line in the log.
    w->show();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(logText().contains(QStringLiteral("Fallo la grabación en el INI de la barra de botones.")));
}

TEST_F(AncestroConsultas, NavigationIsEnabledByWhereTheMasterStands)
{
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    showActive(w.get());
    // Idle() runs before the flags are read, so they reflect where the master stands now. The
    // order is first, prior, next, last, refresh, which makes index 4 the refresh action further
    // down.
    auto states = [&] {
        ApplicationShell::Idle();
        return QList<bool>{w->actFirst->isEnabled(), w->actPrior->isEnabled(), w->actNext->isEnabled(),
                           w->actLast->isEnabled(), w->actActualizar->isEnabled()};
    };
    using L = QList<bool>;
    // Without a master everything is offered and does nothing harmful.
    EXPECT_EQ(states(), (L{true, true, true, true, true}));
    QTest::mouseClick(button(w.get(), "ltimoregistro1"), Qt::LeftButton);
    // The parentheses around L{...} are needed: the preprocessor would otherwise take the commas
    // inside the braces as separators between macro arguments.
    EXPECT_EQ(states(), (L{true, true, true, true, true}));

    TCB4TableMV table(nullptr);
    table.SetdatabaseName(QStringLiteral("dbForms"));
    table.SetTableName(QStringLiteral("GVA24"));
    // The index fixes the row order, so the codes checked below come as T01, T02, T03.
    table.SetIndexName(QStringLiteral("COD_TRANSP"));
    table.Open();
    w->DstMaestro = &table;
    EXPECT_EQ(states(), (L{false, false, true, true, true})) << "first row";

    QTest::mouseClick(button(w.get(), "Siguienteregistro1"), Qt::LeftButton);
    EXPECT_EQ(table.FieldByName(u"COD_TRANSP")->AsString(), QStringLiteral("T02"));
    EXPECT_EQ(states(), (L{true, true, true, true, true})) << "middle row";

    QTest::mouseClick(button(w.get(), "ltimoregistro1"), Qt::LeftButton);
    // Read without going through states(), so the click itself must leave these two disabled, with
    // no explicit Idle() call to help.
    EXPECT_FALSE(w->actLast->isEnabled());
    EXPECT_FALSE(w->actNext->isEnabled());
    EXPECT_EQ(table.FieldByName(u"COD_TRANSP")->AsString(), QStringLiteral("T03"));
    // The cursor already stands on T03, so this step tries to go beyond the end. Backward moves
    // must stay available and forward ones stay off.
    table.Next();
    EXPECT_EQ(states(), (L{true, true, false, false, true})) << "past the last row";

    QTest::mouseClick(button(w.get(), "Primerregistro1"), Qt::LeftButton);
    EXPECT_EQ(table.FieldByName(u"COD_TRANSP")->AsString(), QStringLiteral("T01"));
    EXPECT_FALSE(w->actFirst->isEnabled());
    EXPECT_FALSE(w->actPrior->isEnabled());

    // Edit mode turns off refresh, and Cancel must bring it back without moving to another row.
    table.Edit();
    EXPECT_FALSE(states().at(4)) << "editing: no refresh";
    table.Cancel();
    EXPECT_TRUE(states().at(4));
    QTest::mouseClick(button(w.get(), "Actualizar1"), Qt::LeftButton);
    EXPECT_EQ(w->Refrescos, 1);
    // The table was declared after the window and is therefore destroyed first. Detaching it here
    // keeps the window from holding a dangling pointer during its own destruction.
    w->DstMaestro = nullptr;
}

TEST_F(AncestroConsultas, AnEditorThatKeepsTheFocusBlocksEveryActionShortcutsIncluded)
{
    // The key is stored before the window is created, so that F7 is already bound to actContar
    // when it is pressed below.
    storeShortcut(QStringLiteral("actContar"), QStringLiteral("F7"), 0, QStringLiteral("ACCION;FORM_TfrmPruebaConsultas"));
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    showActive(w.get());
    w->txtImporte->setFocus();
    w->txtImporte->setText(QStringLiteral("mal"));

    // Both routes to an action are tried with the invalid text in place: a shortcut key, counted
    // in Ejecuciones, and a mouse click, counted in Refrescos. Neither counter may move, and the
    // focus must stay in the editor.
    QTest::keyClick(w->txtImporte, Qt::Key_F7);
    QTest::mouseClick(button(w.get(), "Actualizar1"), Qt::LeftButton);
    EXPECT_EQ(w->Ejecuciones, 0);
    EXPECT_EQ(w->Refrescos, 0);
    EXPECT_EQ(QApplication::focusWidget(), w->txtImporte);

    // A value that validates: the actions run and the editor keeps the focus.
    w->txtImporte->setText(QStringLiteral("125,50"));
    // The same two inputs are repeated and only the text differs, so each counter going from 0 to
    // 1 is due to the value now validating.
    QTest::keyClick(w->txtImporte, Qt::Key_F7);
    QTest::mouseClick(button(w.get(), "Actualizar1"), Qt::LeftButton);
    EXPECT_EQ(w->Ejecuciones, 1);
    EXPECT_EQ(w->Refrescos, 1);
    EXPECT_EQ(QApplication::focusWidget(), w->txtImporte);
}

TEST_F(AncestroConsultas, BarHintsNameTheShortcutAndABarWithNothingToOfferIsHidden)
{
    storeShortcut(QStringLiteral("actActualizar"), QStringLiteral("F5"), 0, QStringLiteral("ACCION;FORM_TfrmPruebaConsultas"));
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    auto *extra = new QToolBar(QStringLiteral("Extra"), w.get());
    extra->setObjectName(QStringLiteral("tbrExtra"));
    w->addToolBar(extra);
    // This is the bar's only action, so hiding it leaves the bar with nothing to show. The
    // standard bar, which still has visible actions, must remain.
    extra->addAction(w->actImprimir);
    w->actImprimir->setVisible(false);
    w->show();
    // With a key the hint is the text followed by the key in brackets; without one, as for the
    // first-record button, it is the text alone.
    EXPECT_EQ(tipShown(button(w.get(), "Actualizar1")), QStringLiteral("Actualizar datos (F5)"));
    EXPECT_EQ(tipShown(button(w.get(), "Primerregistro1")), QStringLiteral("Primer registro"));
    EXPECT_FALSE(extra->isVisible());
    EXPECT_TRUE(w->dxBarManager1Bar2->isVisible());
}

TEST_F(AncestroConsultas, BarHintsReadTheCaptionAndKeysInForceWhenShown)
{
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    auto *salir = new TFormAction(w->actLst, QStringLiteral("actSalir"), QStringLiteral("&Salir"), QString(),
                                  QKeySequence(Qt::Key_Escape));
    w->addAction(salir);
    salir->SetTag(1);
    w->dxBarManager1Bar2->addAction(salir);
    w->ActConfigConsulta->SetTag(1);
    // The window is shown before the captions and keys change, so a hint composed while building
    // or showing the window would be out of date and fail the cases below.
    w->show();
    // What a window does after its ancestor made the actions: new captions, hints and keys.
    w->actActualizar->setText(QStringLiteral("&Enviar a Rentas"));
    w->actActualizar->setToolTip(QStringLiteral("Enviar a Rentas"));
    w->actActualizar->setShortcut(QKeySequence(Qt::Key_F10));
    w->ActConfigConsulta->setText(QStringLiteral("&Configuración"));
    w->ActConfigConsulta->setShortcut(QKeySequence(Qt::Key_F6));
    struct Case {
        QAction *action;
        QString shown;
    };
    // The first action gets its own tooltip text, while the other two are given only a caption
    // here, whose ampersand must not appear: "&Salir" with Escape reads "Salir (Esc)".
    const Case cases[] = {
        {w->actActualizar, QStringLiteral("Enviar a Rentas (F10)")},
        {w->ActConfigConsulta, QStringLiteral("Configuración (F6)")},
        {salir, QStringLiteral("Salir (Esc)")},
    };
    for (const Case &c : cases) {
        // The button is reached through its action, so no object name is needed for the one added
        // in this test.
        auto *b = qobject_cast<QToolButton *>(w->dxBarManager1Bar2->widgetForAction(c.action));
        ASSERT_NE(b, nullptr) << c.shown.toStdString();
        EXPECT_EQ(tipShown(b), c.shown);
    }
    // A key changed later (the shortcut editor) shows at once.
    salir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(tipShown(qobject_cast<QToolButton *>(w->dxBarManager1Bar2->widgetForAction(salir))),
              QStringLiteral("Salir (Alt+F4)"));
}

TEST_F(AncestroConsultas, AnyFailureWhileShowingIsReportedAndClosesTheWindow)
{
    struct Case {
        const char *name;
        // Assigned to AlMostrar, this runs while the window is being shown and throws from there.
        // An abort must close the window like the others, but without any message.
        std::function<void()> raise;
        bool reported;
    } cases[] = {
        {"plain error", [] { throw std::runtime_error("sin parámetros"); }, true},
        {"conversion error", [] { throw EConvertError(QStringLiteral("'x' no es un número")); }, true},
        {"abort", [] { throw EAbort(QString()); }, false},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the count of 0 or 1 belongs to this window alone.
        messages.Requests.clear();
        std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
        w->AlMostrar = c.raise;
        w->show();
        EXPECT_EQ(messages.Requests.size(), c.reported ? 1 : 0) << c.name;
        // The count above is only an EXPECT, so the list may still be empty here, and at(0) would
        // then be out of range.
        if (c.reported && !messages.Requests.isEmpty()) {
            EXPECT_TRUE(messages.Requests.at(0).Text.endsWith(QStringLiteral(" No se pudo realizar la acción solicitada.")))
                << c.name;
            EXPECT_EQ(messages.Requests.at(0).Title, TInitApp::ApplicationTitle()) << c.name;
        }
        // Polled for up to two seconds, because the window may close only after show() has
        // returned.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 2000);
    }
    // A window whose own creation failed closes instead of showing.
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    // The flag is set by hand to stand for a failed creation, and show() must then end with the
    // window hidden.
    w->FcreateFail = true;
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 2000);
}

TEST_F(AncestroConsultas, VersionChangeDeletesTheListedLayoutsAndRecordsTheVersion)
{
    // Layouts to delete are listed by window class, separated by semicolons. No file is written
    // for TfrmRemitos, so a listed layout that does not exist must not disturb the run.
    writeInstallation(QStringLiteral("TfrmPedidos;TfrmRemitos"));
    const QString pedidos = userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPedidos/Toolbar.ini");
    testsupport::writeAll(pedidos, "[Barras]\r\n");
    // Any stored text other than 16.01.000 counts as a version change, and this one is plainly
    // different.
    platform::text::IniFile(configIni()).writeString(QStringLiteral("MAIN_E1"), QStringLiteral("Version"),
                                                     QStringLiteral("versión de prueba"));
    {
        std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::CreateForm<TfrmPruebaConsultas>());
        EXPECT_FALSE(QFile::exists(pedidos));
        EXPECT_EQ(platform::text::IniFile(configIni()).readString(QStringLiteral("MAIN_E1"), QStringLiteral("Version"), QString()),
                  QStringLiteral("16.01.000"));
    }
    // The same version again: nothing is deleted or written.
    TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
    // The layout deleted by the first run is put back, so its survival shows that an equal version
    // triggers no deletion.
    testsupport::writeAll(pedidos, "[Barras]\r\n");
    const QDateTime written = QFileInfo(configIni()).lastModified();
    QFile::remove(configIni());
    platform::text::IniFile(configIni()).writeString(QStringLiteral("MAIN_E1"), QStringLiteral("Version"),
                                                     QStringLiteral("16.01.000"));
    // The file has just been rebuilt with the current version as its one entry. Comparing its
    // bytes before and after creation reveals any change of content, not only of the version.
    const QByteArray before = testsupport::readAll(configIni());
    std::unique_ptr<TfrmPruebaConsultas> w(TfrmAncestroInicialERP::CreateForm<TfrmPruebaConsultas>());
    EXPECT_TRUE(QFile::exists(pedidos));
    EXPECT_EQ(testsupport::readAll(configIni()), before);
    Q_UNUSED(written);
}

} // namespace
