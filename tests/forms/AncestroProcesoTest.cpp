// The record-editing ancestor as a user meets it: a small window over the
// carriers table, driven with its buttons and keys.
#include "FormsFixture.h"

#include "data/uControlesMirva.h"
#include "forms/UfrmAncestroProcesoERP.h"
#include "forms/uDxStatusBar.h"
#include "forms/ufrmAncestroConsultas.h"

#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ui::ApplicationShell;

namespace {

// The smallest window that can be built on the record-editing ancestor: one edit to hold the
// focus, and a counter in place of real work when the changes are applied.
class TfrmPruebaProceso : public TfrmAncestroProcesoERP
{
    Q_OBJECT
public:
    explicit TfrmPruebaProceso(QWidget *AOwner = nullptr) : TfrmAncestroProcesoERP(AOwner)
    {
        setObjectName(QStringLiteral("frmPruebaProceso"));
        resize(700, 300);
        // The tab control and its layout come from the ancestor's constructor, which has already
        // run here. The edit is a child of that control, so Qt deletes it together with the
        // window.
        txtNombre = new QLineEdit(cxTabCtrlMain);
        txtNombre->setObjectName(QStringLiteral("txtNombre"));
        cxTabCtrlMainLayout->addWidget(txtNombre);
        cxTabCtrlMainLayout->addStretch(1);
    }
    QLineEdit *txtNombre;
    int Aplicados = 0;
    // Writes nothing and just counts, so a test can tell that accepting applied the changes once
    // and that cancelling did not apply them.
    void AplicarCambios() override { ++Aplicados; }
};

// Adds to the common fixture an open carriers table, used as the master by the tests that need one
// and left out by the others.
class AncestroProceso : public FormsFixture
{
protected:
    // The common set-up runs first because the table opens on the database it prepares. The index
    // on the code fixes the order of the rows, so First stands on T01.
    void SetUp() override
    {
        FormsFixture::SetUp();
        table = std::make_unique<TCB4TableMV>(nullptr);
        table->SetdatabaseName(QStringLiteral("dbForms"));
        table->SetTableName(QStringLiteral("GVA24"));
        table->SetIndexName(QStringLiteral("COD_TRANSP"));
        table->Open();
    }
    // The reverse order of SetUp: the table is closed and freed while its database still exists.
    void TearDown() override
    {
        table.reset();
        FormsFixture::TearDown();
    }
    QToolButton *button(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(name));
        // An EXPECT and not an ASSERT, because gtest's ASSERT returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Counts through a connection of its own on the company's database file, so it sees what was
    // really deleted there and not what the open table shows.
    int carriersInDatabase()
    {
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        return db.query(QStringLiteral("SELECT COUNT(*) FROM GVA24"))->value(0).toInt32();
    }
    std::unique_ptr<TCB4TableMV> table;
};

TEST_F(AncestroProceso, EnableRulesFollowEditModeAndWhereTheMasterStands)
{
    std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
    // Hidden actions are disabled by Qt whatever their rule says: shown here to read the rule.
    w->actEditar->setVisible(true);
    w->actImprimir->setVisible(true);
    // Accept, cancel, new, search, edit, first, prior, next, last, delete, print, refresh.
    using L = QList<bool>;
    struct Case
    {
        const char *name;
        bool modoEdit;
        std::function<void(TCB4TableMV &)> master; // null: no master
        L expected;
    };
    // First and then Next stands on the second of three rows, away from both ends, so all four
    // movements are allowed.
    const auto middle = [](TCB4TableMV &t) { t.First(); t.Next(); };
    // Edit rules apply when either the window is in edit mode or the master is being edited or
    // inserted. At the first row first and prior go off; the extra Next after Last runs past the
    // end, which turns next and last off. Refresh follows a rule of its own: with a master it goes
    // off just for an insert in edit mode.
    const Case cases[] = {
        {"no master", false, nullptr, {false, false, true, true, true, true, true, true, true, true, true, true}},
        {"no master, edit mode", true, nullptr, {true, true, false, false, false, false, false, false, false, false, false, false}},
        {"browse", false, middle, {false, false, true, true, true, true, true, true, true, true, true, true}},
        {"browse, edit mode", true, middle, {true, true, false, false, false, false, false, false, false, false, false, true}},
        {"first", false, [](TCB4TableMV &t) { t.First(); }, {false, false, true, true, true, false, false, true, true, true, true, true}},
        {"last", false, [](TCB4TableMV &t) { t.Last(); t.Next(); }, {false, false, true, true, true, true, true, false, false, true, true, true}},
        {"edit", false, [](TCB4TableMV &t) { t.First(); t.Edit(); }, {true, true, false, false, false, false, false, false, false, false, false, true}},
        {"insert", false, [](TCB4TableMV &t) { t.Append(); }, {true, true, false, false, false, false, false, false, false, false, false, true}},
        {"insert, edit mode", true, [](TCB4TableMV &t) { t.Append(); }, {true, true, false, false, false, false, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        // The table is shared by all the rows, so an edit or insert left by the row before is
        // undone first, and the window is detached before the table is moved.
        if (table->State() != platform::db::dsBrowse)
            table->Cancel();
        w->DstMaestro = nullptr;
        if (c.master) {
            c.master(*table);
            w->DstMaestro = table.get();
        }
        w->SetModoEdit(c.modoEdit);
        // Runs the enable rules at once, without waiting for the application to become idle.
        w->actLst->UpdateActions();
        const L got{w->ActAceptar->isEnabled(), w->actCancelar->isEnabled(), w->actNuevo->isEnabled(),
                    w->actBuscar->isEnabled(),  w->actEditar->isEnabled(),   w->actFirst->isEnabled(),
                    w->actPrior->isEnabled(),   w->actNext->isEnabled(),     w->actLast->isEnabled(),
                    w->actEliminar->isEnabled(), w->actImprimir->isEnabled(), w->actActualizar->isEnabled()};
        EXPECT_EQ(got, c.expected) << c.name;
    }
    table->Cancel();
    w->DstMaestro = nullptr;
}

TEST_F(AncestroProceso, NewEditAcceptAndCancelMoveTheEditMode)
{
    std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
    showActive(w.get());
    w->EnfocarControl(w->txtNombre);
    EXPECT_FALSE(w->ModoEdit());
    // With no master there is no row to append, so New does no more than switch the edit mode on,
    // and Accept applies the changes and switches it off.
    QTest::mouseClick(button(w.get(), "Nuevo1"), Qt::LeftButton);
    EXPECT_TRUE(w->ModoEdit());
    QTest::mouseClick(button(w.get(), "Aceptar1"), Qt::LeftButton);
    EXPECT_FALSE(w->ModoEdit());
    EXPECT_EQ(w->Aplicados, 1);
    EXPECT_TRUE(w->DatosAplicados);
    // The click on Accept must give the focus back to the control the user was working in.
    EXPECT_EQ(QApplication::focusWidget(), w->txtNombre);

    // New over a master appends; cancel takes the new row back.
    w->DstMaestro = table.get();
    // The buttons follow the rules evaluated when the application is idle. Without this round they
    // would still show the state from before the master was set, and a click on a disabled button
    // does nothing.
    ApplicationShell::Idle();
    QTest::mouseClick(button(w.get(), "Nuevo1"), Qt::LeftButton);
    EXPECT_EQ(table->State(), platform::db::dsInsert);
    ApplicationShell::Idle();
    QTest::mouseClick(button(w.get(), "Cancelar1"), Qt::LeftButton);
    EXPECT_EQ(table->State(), platform::db::dsBrowse);
    EXPECT_FALSE(w->ModoEdit());
    // Still 1 from the accept above: cancelling takes the row back without applying anything.
    EXPECT_EQ(w->Aplicados, 1);
    w->DstMaestro = nullptr;
}

TEST_F(AncestroProceso, DeleteAsksAndOnlyYesDeletes)
{
    std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
    showActive(w.get());
    w->EnfocarControl(w->txtNombre);
    ASSERT_EQ(QApplication::focusWidget(), w->txtNombre);
    table->First();
    w->DstMaestro = table.get();
    ApplicationShell::Idle();

    // Answers are queued before the click because the question is asked and answered inside it.
    messages.Answers << IDNO;
    QTest::mouseClick(button(w.get(), "Eliminar1"), Qt::LeftButton);
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text, QStringLiteral("¿Está seguro que quiere eliminar el registro?"));
    EXPECT_EQ(messages.Requests.at(0).Title, QStringLiteral("Eliminar"));
    // The low four bits of the message box flags hold the set of buttons; the icon and the default
    // button are in higher bits and are masked out here.
    EXPECT_EQ(messages.Requests.at(0).Flags & 0xF, MB_YESNO);
    // After a No everything must be as before: three rows, the cursor on T01, no edit mode, the
    // focus in the edit and no wait cursor level left open.
    EXPECT_EQ(carriersInDatabase(), 3);
    EXPECT_EQ(table->FieldByName(u"COD_TRANSP")->AsString(), QStringLiteral("T01"));
    EXPECT_FALSE(w->ModoEdit());
    EXPECT_EQ(QApplication::focusWidget(), w->txtNombre);
    EXPECT_EQ(w->EnEsperaNivel(), 0);

    messages.Answers << IDYES;
    ApplicationShell::Idle();
    QTest::mouseClick(button(w.get(), "Eliminar1"), Qt::LeftButton);
    EXPECT_EQ(carriersInDatabase(), 2);
    // With T01 deleted the table stands on the row that followed it.
    EXPECT_EQ(table->FieldByName(u"COD_TRANSP")->AsString(), QStringLiteral("T02"));
    w->DstMaestro = nullptr;
}

TEST_F(AncestroProceso, ExitAsksOnlyWhileTheMasterIsEditedAndEscIsTheExitAction)
{
    // Zero can mean that no question is expected because the message box answers used here are all
    // nonzero. Esc on the question itself arrives as IDCANCEL and counts as a No: the window
    // stays.
    struct Case
    {
        const char *name;
        bool editing;
        bool byEsc;
        int answer; // 0: no question expected
        bool closes;
    };
    const Case cases[] = {
        {"browse, exit button", false, false, 0, true},
        {"browse, Esc", false, true, 0, true},
        {"editing, No", true, false, IDNO, false},
        {"editing, Esc, No", true, true, IDNO, false},
        {"editing, Esc on the question", true, true, IDCANCEL, false},
        {"editing, Yes", true, false, IDYES, true},
        {"editing, Esc, Yes", true, true, IDYES, true},
    };
    for (const Case &c : cases) {
        messages.Requests.clear();
        // A new window for each row, since a row that closes it also leaves its exit flag set.
        std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
        showActive(w.get());
        w->EnfocarControl(w->txtNombre);
        w->DstMaestro = table.get();
        table->First();
        if (c.editing)
            table->Edit();
        ApplicationShell::Idle();
        if (c.answer)
            messages.Answers << c.answer;
        // Nothing was typed in the edit, so this Esc has no text to undo and goes straight to the
        // exit action, with the same question as the button.
        if (c.byEsc)
            QTest::keyClick(w->txtNombre, Qt::Key_Escape);
        else
            QTest::mouseClick(button(w.get(), "Salir1"), Qt::LeftButton);
        EXPECT_EQ(messages.Requests.size(), c.answer ? 1 : 0) << c.name;
        if (c.answer && !messages.Requests.isEmpty()) {
            EXPECT_EQ(messages.Requests.at(0).Text,
                      QStringLiteral("La aplicación se encuentra en modo edición ¿Desea cerrarla sin actualizar?."))
                << c.name;
            EXPECT_EQ(messages.Requests.at(0).Title, QStringLiteral("Salir")) << c.name;
        }
        EXPECT_EQ(w->isVisible(), !c.closes) << c.name;
        EXPECT_EQ(w->salir, c.closes) << c.name;
        // The record may still be in edit, certainly after a No, and the next row needs the table
        // browsing.
        if (table->State() != platform::db::dsBrowse)
            table->Cancel();
        w->DstMaestro = nullptr;
        // Drops an answer that was not used, so that it cannot answer the question of the next
        // row.
        messages.Answers.clear();
    }
}

TEST_F(AncestroProceso, DefaultShortcutSummaryListsTheVisibleActionsInItsOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(TfrmPruebaProceso &)> prepare;
        QString expected;
    };
    // The order of the summary is fixed and an action needs both to be visible and to have a key.
    // Print is hidden by design, so it is missing in the first row and appears after refresh once
    // shown; exit and refresh drop out when their keys are removed.
    const Case cases[] = {
        {"as designed", nullptr,
         QStringLiteral("Salir (Alt+F4) - Aceptar (Ctrl+A) - Cancelar (Ctrl+L) - Actualizar (F5) - Nuevo (Ctrl+N) - "
                        "Eliminar (Ctrl+E) - Configurar teclas (Ctrl+F1)")},
        {"print shown, new and delete hidden",
         [](TfrmPruebaProceso &w) {
             w.actImprimir->setVisible(true);
             w.OcultarAltaBaja();
         },
         QStringLiteral("Salir (Alt+F4) - Aceptar (Ctrl+A) - Cancelar (Ctrl+L) - Actualizar (F5) - Imprimir (Ctrl+I) - "
                        "Configurar teclas (Ctrl+F1)")},
        {"an action without a key is left out",
         [](TfrmPruebaProceso &w) {
             w.actSalir->setShortcut(QKeySequence());
             w.actActualizar->setShortcut(QKeySequence());
         },
         QStringLiteral("Aceptar (Ctrl+A) - Cancelar (Ctrl+L) - Nuevo (Ctrl+N) - Eliminar (Ctrl+E) - "
                        "Configurar teclas (Ctrl+F1)")},
        {"nothing visible",
         [](TfrmPruebaProceso &w) {
             w.OcultarAccionesEdicion();
             w.OcultarConfigurarTeclas();
             w.actSalir->setVisible(false);
             w.actActualizar->setVisible(false);
         },
         QString()},
    };
    for (const Case &c : cases) {
        // The window is never shown here: visible refers to the actions' own property, which does
        // not depend on the window being on screen.
        std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
        if (c.prepare)
            c.prepare(*w);
        QString text;
        w->ResumenShortcutsPorDefecto(text);
        EXPECT_EQ(text, c.expected) << c.name;
        // A window without ordered rows in the shortcut table falls back to it.
        QString summary = QStringLiteral("x");
        // The text starts as "x" so that the last row proves something: with no visible action the
        // call must empty it, not leave it untouched.
        w->ResumenShortcuts(summary);
        EXPECT_EQ(summary, c.expected) << c.name;
    }
}

TEST_F(AncestroProceso, StatusBarAndAnUnwritableLayoutNeverStopsTheClose)
{
    std::unique_ptr<TfrmPruebaProceso> w(TfrmAncestroInicialERP::Create<TfrmPruebaProceso>(nullptr));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("AncestroProceso"));
    EXPECT_TRUE(w->dxBarManager1->Categories.contains(QStringLiteral("Configuración")));
    EXPECT_TRUE(w->dxBarManager1->Categories.contains(QStringLiteral("Menúes")));
    EXPECT_EQ(w->dxBarManager1Bar2->iconSize(), QSize(32, 32)) << "large icons by default";
    // Makes a folder with the very name of the toolbar's ini file, so the file cannot be written
    // when the window closes. The close must still succeed and leave the failure in the log.
    QDir().mkpath(w->PathConfigToolbarForm());
    showActive(w.get());
    ASSERT_EQ(w->dxStatusBarMain->Panels().size(), 4);
    EXPECT_EQ(w->dxStatusBarMain->Panels().at(0)->Text(), QStringLiteral("ana"));
    EXPECT_EQ(w->dxStatusBarMain->Panels().at(1)->Text(), QStringLiteral("Empresa Demo"));
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(logText().contains(QStringLiteral("Fallo la grabación en el INI de la barra de botones.")));
}

// A panel keeps its designed width unless its text needs more: a user's or a
// company's long name is never cut.
TEST(StatusBarPanel, KeepsItsWidthButNeverCutsItsText)
{
    TdxStatusBar bar;
    TdxStatusBarPanel *panel = bar.AddPanel(150, 0);
    panel->SetText(QStringLiteral("ana"));
    EXPECT_EQ(panel->width(), 150);
    const QString largo = QStringLiteral("Usuario de demostración con un nombre largo");
    panel->SetText(largo);
    // At least as wide as the text and not an exact figure, because the measure depends on the
    // font of the machine.
    EXPECT_GE(panel->width(), panel->Label->fontMetrics().horizontalAdvance(largo));
    // Asking for the designed width again must not cut the long text: the width given is a
    // minimum, and the text can push it up. At 900 the text fits, so the panel takes exactly that.
    panel->SetWidth(150);
    EXPECT_GE(panel->width(), panel->Label->fontMetrics().horizontalAdvance(largo));
    panel->SetWidth(900);
    EXPECT_EQ(panel->width(), 900);
}

} // namespace

#include "AncestroProcesoTest.moc"
