// The shortcut editor as a user meets it: opened on a small window whose
// actions have rows in the shortcut table (TRA71 of a SQLite company
// database), keys pressed on its list, saved, and the defaults put back.
#include "DemoQueryWindow.h"
#include "FormsFixture.h"
#include "TestWindows.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "forms/UfrmConfigureKeysERP.h"

#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using platform::db::DbValue;
using platform::ui::ApplicationShell;

namespace {

// The FORM value under which the calling window's rows are kept; stored() reads with it unless
// told otherwise.
const QString kForm = QStringLiteral("ACCION;FORM_TfrmPruebaBase");
// Rows under this value belong to a window these tests never open. They show whether a save or a
// restore reached beyond the calling window.
const QString kOtroForm = QStringLiteral("ACCION;FORM_TfrmOtraVentana");

// Holds a calling window with five actions of its own and the editor opened over it. The helpers
// work on the list as a user would, or read the company database through a separate connection.
class ConfigureKeys : public FormsFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since storeShortcut and the database it writes to come from it.
        FormsFixture::SetUp();
        // actGrabar is stored twice, F9 here and F4 under kOtroForm, so an action name alone
        // doesn't identify a row: ACCION and FORM together do.
        storeShortcut(QStringLiteral("actGrabar"), QStringLiteral("F9"), 1);
        storeShortcut(QStringLiteral("actBorrar"), QStringLiteral("Ctrl+B"), 2);
        // A row that exists with no keys, which is a different case from having no row; keysOf and
        // stored keep the two apart.
        storeShortcut(QStringLiteral("actSaldo"), QString(), 0);
        storeShortcut(QStringLiteral("actGrabar"), QStringLiteral("F4"), 1, kOtroForm);
        // An exception that reaches the shell goes to the application's own handler. The failing
        // save further down counts on this showing up as one message request.
        ApplicationShell::SetExceptionHandler(&TInitApp::AppException);

        caller.reset(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
        // Puts an action both in the window's actLst and on the window itself, because Qt fires
        // the shortcut of an action only through a widget it was added to. The empty handler gives
        // the action something to run.
        auto make = [this](const char *name, const QString &caption, const QString &hint) {
            auto *a = new TFormAction(caller->actLst, QString::fromLatin1(name), caption, hint);
            caller->addAction(a);
            a->OnExecute = [](QAction *) {};
            return a;
        };
        actGrabar = make("actGrabar", QStringLiteral("&Grabar"), QStringLiteral("Grabar el comprobante"));
        // No hint here, so the editor has to fall back on the caption, without its accelerator
        // mark: "Bo&rrar" is listed as "Borrar".
        actBorrar = make("actBorrar", QStringLiteral("Bo&rrar"), QString());
        // The hint carries quotes and a percent sign for the quick search cases, where a pattern
        // or filter built carelessly from the text would treat them as syntax.
        actSaldo = make("actSaldo", QStringLiteral("Saldo"), QStringLiteral("Ver saldo 'cta. cte.' (100%)"));
        actMenu = make("actMenu", QStringLiteral("Menú fijo"), QString());
        // Tag 1 keeps an action out of the editor although it is visible.
        actMenu->SetTag(1);
        actOculta = make("actOculta", QStringLiteral("Oculta"), QString());
        actOculta->setVisible(false);
        caller->show();
    }

    void TearDown() override
    {
        // The editor was created with the caller as its owner, and both are held by a unique_ptr.
        // Releasing the editor first keeps the caller from going away while the editor still
        // refers to it.
        editor.reset();
        caller.reset();
        FormsFixture::TearDown();
    }

    // Opens the editor the way the calling window's data describes it. The flag decides whether
    // the system-wide restore is offered, and it is applied before the editor is shown.
    void openEditor(bool sistema = false)
    {
        editor.reset(TfrmAncestroInicialERP::Create<TfrmConfigureKeysERP>(caller.get(), caller->FlstAction,
                                                                         caller->IDConfigKey()));
        editor->actValoresAnteriorSistema->setVisible(sistema);
        showActive(editor.get());
    }

    // Finds a row by the exact action name and answers nullptr when the action isn't listed. Look
    // the row up again after a reload instead of keeping the pointer.
    QTreeWidgetItem *row(const QString &accion)
    {
        QTreeWidget *l = editor->lbxAcciones;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (l->topLevelItem(i)->text(TfrmConfigureKeysERP::colAccion) == accion)
                return l->topLevelItem(i);
        return nullptr;
    }

    // Answers "?" for an action without a row, so a test expecting an empty text also proves that
    // the row is there.
    QString keysOf(const QString &accion) { return row(accion) ? row(accion)->text(TfrmConfigureKeysERP::colShortCut) : QStringLiteral("?"); }

    // Makes the row current before sending the key, since the list applies a key to its current
    // row. The action must be listed: a null row would leave the list with no current item.
    void press(const QString &accion, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        editor->lbxAcciones->setFocus();
        editor->lbxAcciones->setCurrentItem(row(accion));
        QTest::keyClick(editor->lbxAcciones, key, mods);
    }

    QString stored(const QString &accion, const QString &form = kForm)
    {
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        auto rs = db.query(QStringLiteral("SELECT TECLAS FROM TRA71 WHERE ACCION = ? AND FORM = ?"),
                           {DbValue(accion), DbValue(form)});
        return rs->eof() ? QStringLiteral("<none>") : rs->value(0).toString();
    }

    // Runs SQL behind the editor's back, to prepare states its own rules would refuse. The
    // connection ends with the call.
    void execute(const QString &sql)
    {
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        db.execute(sql);
    }

    // Clicks a tool button by object name. The ASSERT leaves just this helper, so after a wrong
    // name the calling test is marked failed but goes on.
    void click(const char *name)
    {
        auto *b = editor->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        // The click meets the button in whatever state it has at that moment, and a disabled
        // QToolButton ignores it, so pending idle work is done first.
        ApplicationShell::Idle();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The editor with a page of articles (two of them, "art_A1" on F6), as
    // another module adds it; answers the calling window's article actions.
    TActionList *openWithArticlesPage()
    {
        // Ids 1 and 2 are taken here; a test that inserts further articles before calling this has
        // to use other ids.
        execute(QStringLiteral("INSERT INTO STA11 (ID_STA11, COD_ARTICU, DESCRIPCIO, FAVORITO, PROMO_MENU) VALUES "
                               "(1, 'A1', 'Agua mineral', 1, 'A'), (2, 'B2', 'Bife de chorizo', 0, 'M')"));
        // The action name is the page's prefix plus the article code: "art_" and "A1" give
        // "art_A1".
        storeShortcut(QStringLiteral("art_A1"), QStringLiteral("F6"), 0, formArticulos);
        storeShortcut(QStringLiteral("art_B2"), QString(), 0, formArticulos);
        // The calling window's list of article actions (rebuilt when the editor closes).
        auto *articulos = new TActionList(caller.get());
        articulos->setObjectName(QStringLiteral("actLstArticulos"));
        // Added before the editor is created, so that the article list is already among the lists
        // handed to it.
        caller->FlstAction << articulos;
        // openEditor doesn't serve here, because the page has to be added between creating the
        // editor and showing it.
        editor.reset(TfrmAncestroInicialERP::Create<TfrmConfigureKeysERP>(caller.get(), caller->FlstAction,
                                                                         caller->IDConfigKey()));
        editor->AddPage(QStringLiteral("Artículos"), QStringLiteral("art_"), formArticulos, QStringLiteral("STA11"),
                        QString(), articulos, [this](QAction *) { ++executed; }, nullptr);
        showActive(editor.get());
        ApplicationShell::Idle();
        return articulos;
    }

    // What the quick search's list offers after the text is typed into it.
    QStringList quickSearchList(const QString &text)
    {
        TDBLookupComboBoxMv *search = editor->cxLookupCmbBusquedaRapida;
        search->setFocus();
        // Clearing first matters when a test searches several times: otherwise the new text would
        // be typed after the previous one.
        search->clear();
        QTest::keyClicks(search, text);
        QStringList shown;
        // A search without a list gives "<no list>", so that it can't pass for a search that found
        // nothing, which gives an empty list.
        platform::db::TDataSet *list = search->ListSource() ? search->ListSource()->DataSet() : nullptr;
        if (!list)
            return {QStringLiteral("<no list>")};
        // Walks the data set as the typed text has left it, so the result holds the rows offered
        // now, in their order. The cursor ends past the last row.
        for (list->First(); !list->Eof(); list->Next())
            shown << list->FieldByName(u"Descripcio")->AsString();
        return shown;
    }

    // The article keys have a FORM value of their own, apart from the rows of the window's
    // ordinary actions.
    const QString formArticulos = QStringLiteral("ARTICULOS_TfrmPruebaBase");
    int executed = 0;
    // Declared before the editor on purpose: members are destroyed in reverse order, so the editor
    // still goes first if TearDown didn't release them.
    std::unique_ptr<TfrmPruebaBase> caller;
    std::unique_ptr<TfrmConfigureKeysERP> editor;
    // Plain pointers to actions that live in the caller's list; the fixture never deletes them,
    // and they mustn't be used once the caller is gone.
    TFormAction *actGrabar = nullptr, *actBorrar = nullptr, *actSaldo = nullptr, *actMenu = nullptr,
                *actOculta = nullptr;
};

TEST_F(ConfigureKeys, ListsTheVisibleConfigurableActionsWithTheirStoredKeys)
{
    openEditor();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Configuración de teclas"));
    EXPECT_EQ(keysOf(QStringLiteral("actGrabar")), QStringLiteral("F9"));
    EXPECT_EQ(keysOf(QStringLiteral("actBorrar")), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(keysOf(QStringLiteral("actSaldo")), QString());
    // With both a caption and a hint, the hint is what the row shows.
    EXPECT_EQ(row(QStringLiteral("actGrabar"))->text(TfrmConfigureKeysERP::colDesc), QStringLiteral("Grabar el comprobante"));
    EXPECT_EQ(row(QStringLiteral("actBorrar"))->text(TfrmConfigureKeysERP::colDesc), QStringLiteral("Borrar"));
    EXPECT_EQ(row(QStringLiteral("actMenu")), nullptr) << "tag 1";
    EXPECT_EQ(row(QStringLiteral("actOculta")), nullptr) << "hidden";
    // Sorted on the description, the first row focused, the quick search ready.
    QStringList descs;
    for (int i = 0; i < editor->lbxAcciones->topLevelItemCount(); ++i)
        descs << editor->lbxAcciones->topLevelItem(i)->text(TfrmConfigureKeysERP::colDesc);
    QStringList sorted = descs;
    // The expected order is the locale's, not that of the character codes, so an accented or
    // lower-case description sorts where a reader looks for it.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(descs, sorted);
    EXPECT_EQ(editor->lbxAcciones->currentItem(), editor->lbxAcciones->topLevelItem(0));
    EXPECT_EQ(QApplication::focusWidget(), editor->cxLookupCmbBusquedaRapida);
    // No article page was added, so there is nothing to switch to; the article page test expects
    // the same action to be visible.
    EXPECT_FALSE(editor->actVerTeclasArticulos->isVisible());
    EXPECT_EQ(editor->PageControl->tabText(0), QStringLiteral("General"));
}

TEST_F(ConfigureKeys, DescriptionsReadTheCaptionAndHintInForce)
{
    // What a window does to the actions its ancestor made.
    actBorrar->setText(QStringLiteral("&Eliminar fila"));
    // The hint still wins over the caption after the change, while actBorrar, which has no hint,
    // shows its new caption. Both changes are made before the editor opens.
    actGrabar->setToolTip(QStringLiteral("Grabar y cerrar"));
    openEditor();
    EXPECT_EQ(row(QStringLiteral("actBorrar"))->text(TfrmConfigureKeysERP::colDesc), QStringLiteral("Eliminar fila"));
    EXPECT_EQ(row(QStringLiteral("actGrabar"))->text(TfrmConfigureKeysERP::colDesc), QStringLiteral("Grabar y cerrar"));
}

// Sends one key at a time to the row of actBorrar, which holds Ctrl+B, and checks the text shown,
// the row's modified mark and the editor's edit mode together.
TEST_F(ConfigureKeys, KeyPressedOnARowFollowsTheAcceptanceRules)
{
    openEditor();
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString expected; // what the row of actBorrar (Ctrl+B) shows after the key
        // Drives two checks: the row's mark ("S" or "N") and ModoEdit must agree with it.
        bool changed;
    };
    // In these cases letters and digits go alone or with Ctrl or Alt but not with Shift, while
    // function keys also take Shift. Keypad operators get a "Num" name and keypad digits are
    // refused. F1 is left alone. Delete by itself clears the keys, but with Ctrl it is a key to
    // assign.
    const Case cases[] = {
        {"plain letter", Qt::Key_G, Qt::NoModifier, QStringLiteral("G"), true},
        {"Ctrl+letter", Qt::Key_G, Qt::ControlModifier, QStringLiteral("Ctrl+G"), true},
        {"Alt+digit", Qt::Key_7, Qt::AltModifier, QStringLiteral("Alt+7"), true},
        {"Shift+letter refused", Qt::Key_G, Qt::ShiftModifier, QStringLiteral("Ctrl+B"), false},
        {"Shift+Ctrl+letter refused", Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("Ctrl+B"), false},
        {"keypad digit refused", Qt::Key_5, Qt::KeypadModifier, QStringLiteral("Ctrl+B"), false},
        {"keypad multiply", Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("Num *"), true},
        {"Ctrl+keypad minus", Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, QStringLiteral("Ctrl+Num -"), true},
        {"F1 ignored", Qt::Key_F1, Qt::NoModifier, QStringLiteral("Ctrl+B"), false},
        {"F2", Qt::Key_F2, Qt::NoModifier, QStringLiteral("F2"), true},
        {"Shift+Ctrl+F5", Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("Shift+Ctrl+F5"), true},
        {"Alt+F12", Qt::Key_F12, Qt::AltModifier, QStringLiteral("Alt+F12"), true},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, QStringLiteral("Ctrl+Del"), true},
        {"Delete clears", Qt::Key_Delete, Qt::NoModifier, QString(), true},
        {"arrow moves, assigns nothing", Qt::Key_Down, Qt::NoModifier, QStringLiteral("Ctrl+B"), false},
    };
    for (const Case &c : cases) {
        // Brings back Ctrl+B for the next case. The edit mode is switched off too, because an
        // accepted key such as Alt+7 turns it on and the refused Shift+G after it expects it off.
        editor->CargarAcciones();
        editor->SetModoEdit(false);
        press(QStringLiteral("actBorrar"), c.key, c.mods);
        // The row is found by name and not through the current item, since the arrow case moves to
        // another row.
        EXPECT_EQ(keysOf(QStringLiteral("actBorrar")), c.expected) << c.name;
        EXPECT_EQ(row(QStringLiteral("actBorrar"))->text(TfrmConfigureKeysERP::colModificado),
                  c.changed ? QStringLiteral("S") : QStringLiteral("N"))
            << c.name;
        EXPECT_EQ(editor->ModoEdit(), c.changed) << c.name;
    }
    // Delete on a row without keys changes nothing.
    editor->CargarAcciones();
    editor->SetModoEdit(false);
    // There is nothing to clear here, so the row stays "N", whereas the same key on Ctrl+B above
    // marks the row "S".
    press(QStringLiteral("actSaldo"), Qt::Key_Delete);
    EXPECT_EQ(row(QStringLiteral("actSaldo"))->text(TfrmConfigureKeysERP::colModificado), QStringLiteral("N"));
    EXPECT_FALSE(editor->ModoEdit());
    // Keys refused for their kind are refused silently; a message is kept for keys that another
    // row already has.
    EXPECT_TRUE(messages.Requests.isEmpty());
}

TEST_F(ConfigureKeys, AKeyAnotherRowUsesIsRefusedWithItsMessage)
{
    openEditor();
    // F9 is held by actGrabar. The message names that row by its description, not by its action
    // name.
    press(QStringLiteral("actBorrar"), Qt::Key_F9);
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text,
              QStringLiteral("La acción \"Grabar el comprobante\" ya contiene la secuencia de teclas F9."));
    EXPECT_EQ(keysOf(QStringLiteral("actBorrar")), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(row(QStringLiteral("actBorrar"))->text(TfrmConfigureKeysERP::colModificado), QStringLiteral("N"));
    // The user stays on the row where the key was refused and can try another at once.
    EXPECT_EQ(editor->lbxAcciones->currentItem(), row(QStringLiteral("actBorrar")));
    // The refusal has to leave the wait level balanced, as it was before the key.
    EXPECT_EQ(editor->EnEsperaNivel(), 0);

    // The same keys again on their own row are fine.
    messages.Requests.clear();
    // The duplicate check must skip the row being edited, or repeating its own F9 would be
    // refused. The requests were cleared so that the next check speaks for this key alone.
    press(QStringLiteral("actGrabar"), Qt::Key_F9);
    EXPECT_TRUE(messages.Requests.isEmpty());
    EXPECT_EQ(keysOf(QStringLiteral("actGrabar")), QStringLiteral("F9"));
}

// Follows pending changes through a good save, a save the database refuses, and a cancel. At each
// stage the table, the window's actions and the editor's rows are compared.
TEST_F(ConfigureKeys, AcceptSavesInOneTransactionAndOnlyThenTheWindowUsesTheKeys)
{
    openEditor();
    // The three presses cover a key replaced, a key cleared and a key given to a row that had
    // none.
    press(QStringLiteral("actBorrar"), Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    press(QStringLiteral("actGrabar"), Qt::Key_Delete);
    press(QStringLiteral("actSaldo"), Qt::Key_S);
    // Nothing changes on the window or in the table before the save.
    EXPECT_EQ(actBorrar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(stored(QStringLiteral("actBorrar")), QStringLiteral("Ctrl+B"));

    click("Aceptar1");
    EXPECT_TRUE(messages.Requests.isEmpty());
    // The stored text puts Shift before Ctrl, while Qt's own text for the same keys is
    // "Ctrl+Shift+F5". Hence the table is compared as text and the window's action as a
    // QKeySequence.
    EXPECT_EQ(stored(QStringLiteral("actBorrar")), QStringLiteral("Shift+Ctrl+F5"));
    EXPECT_EQ(stored(QStringLiteral("actGrabar")), QString());
    EXPECT_EQ(stored(QStringLiteral("actSaldo")), QStringLiteral("S"));
    EXPECT_EQ(stored(QStringLiteral("actGrabar"), kOtroForm), QStringLiteral("F4")) << "another window's row";
    EXPECT_EQ(actBorrar->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5));
    EXPECT_TRUE(actGrabar->shortcut().isEmpty());
    EXPECT_EQ(actSaldo->shortcut(), QKeySequence(Qt::Key_S));
    EXPECT_FALSE(editor->ModoEdit());
    EXPECT_TRUE(editor->DatosAplicados);

    // A save that fails half way leaves the table and the window as they were.
    execute(QStringLiteral("CREATE TRIGGER no_x BEFORE UPDATE ON TRA71 WHEN NEW.TECLAS = 'X' "
                           "BEGIN SELECT RAISE(ABORT, 'tecla prohibida'); END"));
    // Ctrl+G is acceptable to the database, but the X that follows makes the trigger abort. If the
    // two updates didn't share a transaction, Ctrl+G could stay in the table although the save
    // failed.
    press(QStringLiteral("actBorrar"), Qt::Key_G, Qt::ControlModifier);
    press(QStringLiteral("actSaldo"), Qt::Key_X);
    click("Aceptar1");
    // The list was still empty after the first save, so this one message belongs to the failure.
    EXPECT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(stored(QStringLiteral("actBorrar")), QStringLiteral("Shift+Ctrl+F5"));
    EXPECT_EQ(stored(QStringLiteral("actSaldo")), QStringLiteral("S"));
    EXPECT_EQ(actBorrar->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5));
    EXPECT_EQ(actSaldo->shortcut(), QKeySequence(Qt::Key_S));
    EXPECT_TRUE(editor->ModoEdit()) << "the changes are still there to save or cancel";

    // Cancel reads the rows again.
    click("Cancelar1");
    // The rows show what the first save stored, not the keys of SetUp: cancelling goes back to the
    // table's present contents.
    EXPECT_EQ(keysOf(QStringLiteral("actBorrar")), QStringLiteral("Shift+Ctrl+F5"));
    EXPECT_EQ(keysOf(QStringLiteral("actSaldo")), QStringLiteral("S"));
    EXPECT_FALSE(editor->ModoEdit());
}

TEST_F(ConfigureKeys, DefaultsComeBackForTheWindowOrAfterTheQuestionForTheWholeSystem)
{
    // Sets F2 on the rows of both windows, duplicates included, which the editor itself would
    // refuse. A row that no longer says F2 has therefore been restored.
    execute(QStringLiteral("UPDATE TRA71 SET TECLAS = 'F2'"));
    openEditor(true);
    EXPECT_EQ(keysOf(QStringLiteral("actGrabar")), QStringLiteral("F2"));
    EXPECT_TRUE(editor->actValoresAnteriorSistema->isVisible());

    // Restoring one window asks nothing and needs no save: the table, the list and the window's
    // action all change with this click.
    click("dxRestaurar");
    EXPECT_EQ(stored(QStringLiteral("actGrabar")), QStringLiteral("F9"));
    EXPECT_EQ(stored(QStringLiteral("actBorrar")), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(stored(QStringLiteral("actGrabar"), kOtroForm), QStringLiteral("F2")) << "only this window";
    EXPECT_EQ(keysOf(QStringLiteral("actGrabar")), QStringLiteral("F9"));
    EXPECT_EQ(actGrabar->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(messages.Requests.isEmpty());

    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    messages.Answers << IDNO;
    click("dxBtnRestaurarTodo");
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text, QStringLiteral("¿Restaura las Teclas Rápidas Por Defecto?."));
    EXPECT_EQ(messages.Requests.at(0).Title, TInitApp::ApplicationTitle());
    // Answering no leaves the other window's F2 in place, so the question comes before anything is
    // written.
    EXPECT_EQ(stored(QStringLiteral("actGrabar"), kOtroForm), QStringLiteral("F2"));

    messages.Answers << IDYES;
    click("dxBtnRestaurarTodo");
    // F4 is what SetUp stored for the other window; with yes, the restore reaches windows that
    // aren't open.
    EXPECT_EQ(stored(QStringLiteral("actGrabar"), kOtroForm), QStringLiteral("F4"));
    EXPECT_EQ(stored(QStringLiteral("actGrabar")), QStringLiteral("F9"));
}

TEST_F(ConfigureKeys, QuickSearchTakesTheTextAsWrittenAndFocusesTheChosenAction)
{
    openEditor();
    // The data set behind the quick search is taken once and read again after each text, as typing
    // narrows the same data set.
    platform::db::TDataSet *busqueda = editor->DataSourceAcciones->DataSet();
    struct Case
    {
        const char *name;
        QString text;
        int rows;
    };
    // The lone "%" tells the most: as a wildcard it would match all the rows, but as plain text it
    // is found just in "Ver saldo 'cta. cte.' (100%)". Likewise the operator text would match
    // everything if it became part of a condition, and as plain text it matches nothing.
    const Case cases[] = {
        {"part of a description, any case", QStringLiteral("GRABAR"), 1},
        {"a key text", QStringLiteral("ctrl+b"), 1},
        {"a quote", QStringLiteral("'cta"), 1},
        {"a percent sign", QStringLiteral("100%"), 1},
        {"a lone percent sign is no wildcard", QStringLiteral("%"), 1},
        {"an operator", QStringLiteral("' OR 1=1 OR '"), 0},
    };
    for (const Case &c : cases) {
        // Typed keys go to the search box, and its previous text has to go, so each count belongs
        // to one case.
        editor->cxLookupCmbBusquedaRapida->setFocus();
        editor->cxLookupCmbBusquedaRapida->clear();
        QTest::keyClicks(editor->cxLookupCmbBusquedaRapida, c.text);
        int n = 0;
        for (busqueda->First(); !busqueda->Eof(); busqueda->Next())
            ++n;
        EXPECT_EQ(n, c.rows) << c.name;
    }

    // Choosing an action focuses its row, and leaving the search goes to the list.
    editor->cxLookupCmbBusquedaRapida->SetKeyValue(DbValue(QStringLiteral("actSaldo")));
    // The value was set from code, so the accepted handler is called by hand as the user's choice
    // would do. With no handler set, the expectations below fail instead of the call.
    if (editor->cxLookupCmbBusquedaRapida->OnKeyValueAccepted)
        editor->cxLookupCmbBusquedaRapida->OnKeyValueAccepted(editor->cxLookupCmbBusquedaRapida);
    EXPECT_EQ(editor->lbxAcciones->currentItem(), row(QStringLiteral("actSaldo")));
    EXPECT_TRUE(editor->EncontroAccion);
    QTest::keyClick(editor->cxLookupCmbBusquedaRapida, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor->lbxAcciones);
}

TEST_F(ConfigureKeys, TheQuickSearchSearchesThePageShown)
{
    openWithArticlesPage();
    // Shows the article page; the search follows the page in view, so this must come before the
    // texts are typed.
    editor->actVerTeclasArticulos->trigger();
    // Only the page's items, whose description or keys hold the text.
    EXPECT_EQ(quickSearchList(QStringLiteral("BIFE")), QStringList{QStringLiteral("Bife de chorizo")});
    // Matches on the keys, whatever their case: "f6" finds the article stored with F6, though its
    // description doesn't contain it.
    EXPECT_EQ(quickSearchList(QStringLiteral("f6")), QStringList{QStringLiteral("Agua mineral")});
    // This description exists on the general page, so an empty list shows that the other page's
    // rows are left out.
    EXPECT_EQ(quickSearchList(QStringLiteral("grabar")), QStringList());
    // Back on the general page, the actions again.
    editor->actVerTeclasGenerales->trigger();
    EXPECT_EQ(quickSearchList(QStringLiteral("grabar")), QStringList{QStringLiteral("Grabar el comprobante")});
}

TEST_F(ConfigureKeys, AnArticlesPageListsItsItemsAndSharesTheDuplicateCheck)
{
    TActionList *articulos = openWithArticlesPage();
    EXPECT_TRUE(editor->actVerTeclasArticulos->isVisible());
    editor->actVerTeclasArticulos->trigger();
    // The tree is looked for inside the current tab, so the article page must already be shown; on
    // the general tab another list would be found.
    QTreeWidget *page = qobject_cast<QTreeWidget *>(editor->PageControl->currentWidget()->findChild<QTreeWidget *>());
    ASSERT_NE(page, nullptr);
    // Stops here on a wrong count, since topLevelItem(1) would otherwise be null and is
    // dereferenced below.
    ASSERT_EQ(page->topLevelItemCount(), 2);
    EXPECT_EQ(page->topLevelItem(0)->text(TfrmConfigureKeysERP::colArticulo), QStringLiteral("A1"));
    EXPECT_EQ(page->topLevelItem(0)->text(TfrmConfigureKeysERP::colShortCut), QStringLiteral("F6"));
    EXPECT_EQ(page->topLevelItem(1)->text(TfrmConfigureKeysERP::colDesc), QStringLiteral("Bife de chorizo"));

    // The general page's F9 is taken there too.
    page->setFocus();
    page->setCurrentItem(page->topLevelItem(1));
    QTest::keyClick(page, Qt::Key_F9);
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text,
              QStringLiteral("La acción \"Grabar el comprobante\" ya contiene la secuencia de teclas F9."));
    // F7 is free and is accepted straight after the refusal, with the same row still current.
    QTest::keyClick(page, Qt::Key_F7);
    EXPECT_EQ(page->topLevelItem(1)->text(TfrmConfigureKeysERP::colShortCut), QStringLiteral("F7"));
    EXPECT_TRUE(editor->ModoEdit());
    click("Aceptar1");
    // Still the one message from F9: neither the accepted key nor the save added another.
    EXPECT_EQ(messages.Requests.size(), 1);
    EXPECT_FALSE(editor->ModoEdit());
    EXPECT_EQ(stored(QStringLiteral("art_B2"), formArticulos), QStringLiteral("F7"));
    platform::db::SqliteBackend db(companyDb, false);
    db.open();
    // The count leaves FORM out, so it would also notice a second row for this article written
    // under a different window.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM TRA71 WHERE ACCION = 'art_B2'"))->value(0).toInt32(), 1)
        << "the row is updated, not doubled";

    // Closing makes the window's article actions again, with their keys.
    editor->close();
    QStringList made;
    // The list belongs to the caller, so it can still be read after the editor has closed.
    for (QAction *a : articulos->Actions())
        made << a->objectName() + QLatin1Char('=') + a->shortcut().toString();
    // Sorted because the order in which the actions are made again is not what is checked.
    made.sort();
    EXPECT_EQ(made, (QStringList{QStringLiteral("art_A1=F6"), QStringLiteral("art_B2=F7")}));
}

TEST_F(ConfigureKeys, AnArticlesPageShowsWhatKindOfArticleEachIsAndWhetherItIsAFavourite)
{
    // The ERP's kinds: A simple, M recipe, P promotion; anything else shows blank.
    execute(QStringLiteral("INSERT INTO STA11 (ID_STA11, COD_ARTICU, DESCRIPCIO, FAVORITO, PROMO_MENU) VALUES "
                           "(3, 'C3', 'Combo familiar', 1, 'P'), (4, 'D4', 'Dulce de leche', 0, 'A'), "
                           "(5, 'E5', 'Empanada', 0, NULL), (6, 'F6', 'Flan', 0, 'X')"));
    // An article needs its row in the shortcut table as well; those of A1 and B2 are stored by
    // openWithArticlesPage. All of this has to be in place before the page is opened.
    for (const char *code : {"C3", "D4", "E5", "F6"})
        storeShortcut(QStringLiteral("art_") + QLatin1String(code), QString(), 0, formArticulos);
    openWithArticlesPage();
    editor->actVerTeclasArticulos->trigger();
    QTreeWidget *page = editor->PageControl->currentWidget()->findChild<QTreeWidget *>();
    ASSERT_NE(page, nullptr);
    // The two columns are found by their header text. A value left at -1 means the header is
    // missing, and the assertions stop the test before it is used as a column.
    int tipo = -1, favorito = -1;
    for (int c = 0; c < page->columnCount(); ++c) {
        if (page->headerItem()->text(c) == QStringLiteral("Tipo"))
            tipo = c;
        else if (page->headerItem()->text(c) == QStringLiteral("Favorito"))
            favorito = c;
    }
    ASSERT_GE(tipo, 0);
    ASSERT_GE(favorito, 0);
    QStringList shown;
    for (int i = 0; i < page->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = page->topLevelItem(i);
        // A blank kind leaves its two separators side by side, so E5 (NULL) and F6 (an unknown
        // 'X') are expected with two spaces before "No".
        shown << item->text(TfrmConfigureKeysERP::colArticulo) + u' ' + item->text(tipo) + u' ' + item->text(favorito);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1 Simple Si"), QStringLiteral("B2 Receta No"),
                                  QStringLiteral("C3 Promoción Si"), QStringLiteral("D4 Simple No"),
                                  QStringLiteral("E5  No"), QStringLiteral("F6  No")}));
}

// A key alone gets its Spanish or short name, but with Ctrl it keeps the usual one: Home gives
// "Inicio" and Ctrl+Home stays "Ctrl+Home". The keypad doesn't count as a modifier here, so its
// multiply key is "*", where the editor's rows say "Num *".
TEST(ShortCutToTextEs, SpanishNamesOnlyForTheKeysAlone)
{
    struct Case
    {
        const char *name;
        QKeySequence keys;
        QString expected;
    };
    const Case cases[] = {
        {"backspace", QKeySequence(Qt::Key_Backspace), QStringLiteral("<-")},
        {"space", QKeySequence(Qt::Key_Space), QStringLiteral("Espacio")},
        {"end", QKeySequence(Qt::Key_End), QStringLiteral("Fin")},
        {"home", QKeySequence(Qt::Key_Home), QStringLiteral("Inicio")},
        {"keypad multiply", QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk), QStringLiteral("*")},
        {"keypad divide", QKeySequence(Qt::KeypadModifier | Qt::Key_Slash), QStringLiteral("/")},
        {"Ctrl+Home", QKeySequence(Qt::CTRL | Qt::Key_Home), QStringLiteral("Ctrl+Home")},
        {"Ctrl+F5", QKeySequence(Qt::CTRL | Qt::Key_F5), QStringLiteral("Ctrl+F5")},
        {"letter", QKeySequence(Qt::Key_G), QStringLiteral("G")},
        {"none", QKeySequence(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortCutToTextEs(c.keys), c.expected) << c.name;
}

// Ctrl+F1 reaches the editor also where the action is hidden, and only the
// main window offers the system's defaults.
class ConfigurarTeclas : public FormsFixture
{
};

TEST_F(ConfigurarTeclas, CtrlF1OpensTheEditorEvenWhereTheActionIsHidden)
{
    // The key is stored for both windows the test opens, because rows are looked up by window.
    storeShortcut(QStringLiteral("actConfigurarTeclas"), QStringLiteral("Ctrl+F1"), 0,
                  QStringLiteral("ACCION;FORM_TfrmDemoConsultas"));
    storeShortcut(QStringLiteral("actConfigurarTeclas"), QStringLiteral("Ctrl+F1"), 0);
    struct Seen
    {
        bool opened = false;
        bool sistema = false;
        int rows = 0;
    };
    // The editor is modal, so keyClick returns only after it closes. The timer is therefore queued
    // first and runs inside the editor's own loop. If no editor came up, the callback returns
    // before it touches seen, which may no longer exist by then.
    auto openWith = [](QWidget *focus) {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            auto *editor = qobject_cast<TfrmConfigureKeysERP *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            seen.opened = true;
            seen.sistema = editor->actValoresAnteriorSistema->isVisible();
            seen.rows = editor->lbxAcciones->topLevelItemCount();
            // Ends the modal loop; without it the keyClick below would never return.
            editor->close();
        });
        QTest::keyClick(focus, Qt::Key_F1, Qt::ControlModifier);
        return seen;
    };

    std::unique_ptr<TfrmDemoConsultas> main(
        TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(QStringLiteral("dbForms")));
    // Hidden before the window is shown, so the key has to work without the action ever having
    // been visible.
    main->actConfigurarTeclas->setVisible(false);
    showActive(main.get());
    main->grdTransportes->setFocus();
    const Seen fromMain = openWith(main->grdTransportes);
    EXPECT_TRUE(fromMain.opened);
    EXPECT_TRUE(fromMain.sistema);
    // The rows come from actions this test didn't make, so it asks for some rows and not for a
    // fixed number.
    EXPECT_GT(fromMain.rows, 0);

    // Opened while the first window is still there, so the difference in what is offered depends
    // on which window asks.
    std::unique_ptr<TfrmPruebaBase> other(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    showActive(other.get());
    other->txtNombre->setFocus();
    const Seen fromOther = openWith(other->txtNombre);
    EXPECT_TRUE(fromOther.opened);
    EXPECT_FALSE(fromOther.sistema);
    other.reset();
    main.reset();
}

// Sets up three hidden actions: one that runs, one that its update rule switches off, and one
// without a handler, whose key must go on to the focused edit.
TEST_F(ConfigurarTeclas, AHiddenActionAnswersItsKeyOnlyWhenItRuns)
{
    storeShortcut(QStringLiteral("ActAceptar"), QStringLiteral("Ctrl+A"), 0);
    storeShortcut(QStringLiteral("actContar"), QStringLiteral("F7"), 0);
    storeShortcut(QStringLiteral("actApagada"), QStringLiteral("F8"), 0);
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    int contadas = 0, apagadas = 0;
    auto *contar = new TFormAction(w->actLst, QStringLiteral("actContar"), QStringLiteral("Contar"));
    contar->OnExecute = [&contadas](QAction *) { ++contadas; };
    auto *apagada = new TFormAction(w->actLst, QStringLiteral("actApagada"), QStringLiteral("Apagada"));
    apagada->OnExecute = [&apagadas](QAction *) { ++apagadas; };
    // The rule disables the action when it is evaluated, so a key press must respect the rule and
    // not just the presence of a handler.
    apagada->OnUpdate = [](QAction *a) { a->setEnabled(false); };
    for (QAction *a : {static_cast<QAction *>(w->ActAceptar), static_cast<QAction *>(contar),
                       static_cast<QAction *>(apagada)}) {
        w->addAction(a);
        // Qt doesn't fire the shortcut of an invisible QAction, so F7 can reach its action only
        // through the window's own key handling.
        a->setVisible(false);
    }
    showActive(w.get());
    w->txtNombre->setFocus();
    w->txtNombre->setText(QStringLiteral("Transportes"));
    // Starts with nothing selected; otherwise the selection expected after Ctrl+A might have been
    // there already.
    w->txtNombre->deselect();

    QTest::keyClick(w->txtNombre, Qt::Key_F7);
    EXPECT_EQ(contadas, 1);
    // Running the action by its key must not make it visible as a side effect.
    EXPECT_FALSE(contar->isVisible());
    QTest::keyClick(w->txtNombre, Qt::Key_F8);
    EXPECT_EQ(apagadas, 0) << "its rule keeps it off";
    // Accept has no handler in this window: the edit keeps Ctrl+A.
    QTest::keyClick(w->txtNombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->txtNombre->selectedText(), QStringLiteral("Transportes"));
}

} // namespace

