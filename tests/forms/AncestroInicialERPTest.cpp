// The base ancestor of the ERP windows: its rules as tables, and a small
// window driven with keys as a user would.
#include "FormsFixture.h"
#include "TestWindows.h"

#include "controls/UdxDBGrid.h"
#include "data/uControlesMirva.h"
#include <QMenu>
#include <QTreeWidget>
#include "platform/db/DataSetModel.h"
#include "platform/db/MemData.h"

#include "app/ModalRunner.h"
#include "app/UFrmLog.h"
#include "app/UInitApplication.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/UKuvelException.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/text/IniFile.h"
#include "support/ScopedEnv.h"
#include "platform/win/CommandLine.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <stdexcept>

using platform::ui::ApplicationShell;

namespace {

// ---- pure rules ----

TEST(VersionReset, VersionNumberReadsEachGroupAndCountsABadOneAsZero)
{
    // The expected numbers show the weights: the first group counts 100000, the middle one 1000
    // and the last one 1, so "9.30.0" gives 900000 + 30000 + 0 = 930000. With two groups the
    // second is the last one, not the middle: "1.2" gives 100000 + 2 = 100002, and "10" alone
    // stays 10. A fourth group adds nothing.
    struct Case {
        const char *name;
        const char *text;
        int number;
    } cases[] = {
        {"three groups", "9.30.0", 930000},
        {"suite version", "16.01.000", 1601000},
        {"empty", "", 0},
        {"no dot", "10", 10},
        {"two groups", "1.2", 100002},
        {"four groups", "9.30.0.1234", 930000},
        {"blanks around groups", " 9 . 30 . 0 ", 930000},
        {"letters in the first group", "x.5.3", 5003},
        {"letters in the last group", "9.30.beta", 930000},
        {"no number at all", "abc", 0},
    };
    // The row's name is streamed into the check, so a failure tells which row broke and the loop
    // still goes on with the rest.
    for (const Case &c : cases)
        EXPECT_EQ(TfrmAncestroInicialERP::NumeroVersion(QString::fromLatin1(c.text)), c.number) << c.name;
}

TEST(VersionReset, BarsAreResetOnlyForAChangeFromAnOldOrUnknownVersion)
{
    // Two conditions must hold for a reset: the texts differ, and the stored version is 9.30.0 or
    // older. "9.29.9" counts 900000 + 29000 + 9 = 929009, below 930000, so it resets; "10.00.000"
    // counts 1000000 and does not. An empty or unreadable text counts 0 and so falls among the old
    // ones. "9.30.0" against itself shows that an old version alone is not enough.
    struct Case {
        const char *name;
        const char *stored;
        const char *current;
        bool reset;
    } cases[] = {
        {"first run", "", "16.01.000", true},
        {"same version", "16.01.000", "16.01.000", false},
        {"same old version", "9.30.0", "9.30.0", false},
        {"old version", "9.29.9", "16.01.000", true},
        {"exactly 9.30.0", "9.30.0", "16.01.000", true},
        {"newer than 9.30.0", "10.00.000", "16.01.000", false},
        {"stored text is no number", "versión", "16.01.000", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmAncestroInicialERP::DebeReiniciarBarras(QString::fromUtf8(c.stored), QString::fromUtf8(c.current)),
                  c.reset)
            << c.name;
}

TEST(CallerScan, LastSwitchFromTheSixthParameterOnGivesTheLetter)
{
    // These five stand for the parameters the start-up takes for itself. The scan has to skip them
    // by position, so whatever a row adds lands at index 5, the first place where a caller's
    // switch counts.
    const QStringList base{QStringLiteral("XXX"), QStringLiteral("XXX"), QStringLiteral("demo"),
                           QStringLiteral("DEMO"), QStringLiteral("5001")};
    // A blank stands for no caller, both when the switch is missing and when its value is empty.
    // The switch name matches in either case, but the letter is returned as typed ('c' stays 'c'),
    // and a longer value gives just its first letter.
    struct Case {
        const char *name;
        QStringList extra;
        QChar letter;
    } cases[] = {
        {"five parameters", {}, u' '},
        {"switch", {QStringLiteral("/PROCESOLLAMADOR=V")}, u'V'},
        {"lower case switch", {QStringLiteral("/procesollamador=c")}, u'c'},
        {"two switches: the last wins", {QStringLiteral("/PROCESOLLAMADOR=A"), QStringLiteral("/PROCESOLLAMADOR=B")}, u'B'},
        {"empty value", {QStringLiteral("/PROCESOLLAMADOR=")}, u' '},
        {"other parameter", {QStringLiteral("/OTRO=X")}, u' '},
        {"value of several letters", {QStringLiteral("/PROCESOLLAMADOR=VENTAS")}, u'V'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmAncestroInicialERP::ProcesoLlamadorDe(base + c.extra), c.letter) << c.name;
    // A switch among the start-up's own five parameters is not the caller's.
    EXPECT_EQ(TfrmAncestroInicialERP::ProcesoLlamadorDe({QStringLiteral("/PROCESOLLAMADOR=Z"), QStringLiteral("XXX"),
                                                         QStringLiteral("demo"), QStringLiteral("DEMO"),
                                                         QStringLiteral("5001"), QStringLiteral("8")}),
              QChar(u' '));
}

TEST(KeyboardRoom, RoomBesideTheFormByKindAndSide)
{
    // Room is added to one side of the form: at the right the numeric keyboard takes 230, the
    // alphanumeric 590, the full 770 and the plus 900; below they take 250, 200, 230 and 280. On a
    // screen 1024 wide, 794 + 230 = 1024 still fits, while 900 + 230 = 1130 does not, so the
    // numeric one goes below: 400 + 250 = 650. The alphanumeric row at the right keeps its side
    // though 600 + 590 = 1190 is wider than the screen.
    struct Case {
        const char *name;
        TTipoTeclado tipo;
        TPosicionTeclado pos;
        int w, h;
        int expectW, expectH;
    } cases[] = {
        {"numeric right", NUMERICO, TS_RIGHT, 600, 400, 830, 400},
        {"numeric right does not fit: below", NUMERICO, TS_RIGHT, 900, 400, 900, 650},
        {"numeric right exactly fits", NUMERICO, TS_RIGHT, 794, 400, 1024, 400},
        {"numeric bottom", NUMERICO, TS_BOTTOM, 600, 400, 600, 650},
        {"alphanumeric right", ALFANUMERICO, TS_RIGHT, 600, 400, 1190, 400},
        {"alphanumeric bottom", ALFANUMERICO, TS_BOTTOM, 600, 400, 600, 600},
        {"full right", FULL, TS_RIGHT, 600, 400, 1370, 400},
        {"full bottom", FULL, TS_BOTTOM, 600, 400, 600, 630},
        {"plus right", ALFANUMERICOPLUS, TS_RIGHT, 600, 400, 1500, 400},
        {"plus bottom", ALFANUMERICOPLUS, TS_BOTTOM, 600, 400, 600, 680},
        {"none", NINGUNO, TS_RIGHT, 600, 400, 600, 400},
    };
    for (const Case &c : cases) {
        // Width and height are both input and output of the call, so it works on copies: they
        // enter as the form's size and come back as the size with the keyboard's room.
        int w = c.w, h = c.h;
        TfrmAncestroInicialERP::HabitacionTeclado(c.tipo, c.pos, 1024, w, h);
        EXPECT_EQ(QSize(w, h), QSize(c.expectW, c.expectH)) << c.name;
    }
}

TEST(KeyboardRoom, PlacementCentresAndMovesOnlyWhatDoesNotFit)
{
    // A size that fits is centred in the work area: (1024 - 600) / 2 = 212 and (728 - 400) / 2 =
    // 164. A dimension larger than the area goes to its start and raises the flag, while the other
    // one stays centred. With the area starting at 40, the too tall form lands at 41, one pixel
    // under the bar; with the area at 0 it lands at 0.
    struct Case {
        const char *name;
        QSize room;
        QRect work;
        QPoint at;
        bool designed;
    } cases[] = {
        {"fits", QSize(600, 400), QRect(0, 0, 1024, 728), QPoint(212, 164), false},
        {"too tall", QSize(600, 800), QRect(0, 0, 1024, 728), QPoint(212, 0), true},
        {"too wide", QSize(1190, 400), QRect(0, 0, 1024, 728), QPoint(0, 164), true},
        {"slightly too tall", QSize(600, 700), QRect(0, 0, 1024, 728), QPoint(212, 14), false},
        {"bar on top, too tall", QSize(600, 800), QRect(0, 40, 1024, 728), QPoint(212, 41), true},
    };
    for (const Case &c : cases) {
        // The flag starts false for each row, so a true left by the row before cannot pass for
        // this row's answer.
        bool designed = false;
        EXPECT_EQ(TfrmAncestroInicialERP::CalcularUbicacion(c.room, c.work, designed), c.at) << c.name;
        EXPECT_EQ(designed, c.designed) << c.name;
    }
}

// ---- windows ----

class AncestroInicial : public FormsFixture
{
};

TEST_F(AncestroInicial, EscapeUndoesTypingFirstAndClosesSecond)
{
    // One window serves all three parts: closing it hides it and must not destroy it, because the
    // pointer here owns it and shows it again.
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    showActive(w.get());

    // An untouched edit: Esc closes.
    w->txtNombre->setFocus();
    // The key is handled before this call returns, so the visibility can be checked on the next
    // line without waiting for events.
    QTest::keyClick(w->txtNombre, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());

    // Typing: the first Esc empties the edit and keeps the window.
    showActive(w.get());
    w->txtNombre->setFocus();
    QTest::keyClicks(w->txtNombre, QStringLiteral("Perez"));
    // This Esc is spent on the typing. Once the edit is back to its empty text nothing is left to
    // undo, which is why the next one closes the window.
    QTest::keyClick(w->txtNombre, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtNombre->text(), QString());
    QTest::keyClick(w->txtNombre, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());

    // A memo keeps its text.
    showActive(w.get());
    w->memNotas->setFocus();
    QTest::keyClicks(w->memNotas, QStringLiteral("Entregar por la tarde"));
    // In the memo the first Esc is spent as well, but without touching the text: losing a long
    // note to one key would be worse than pressing Esc twice. The second Esc closes the window
    // with the note still in it.
    QTest::keyClick(w->memNotas, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->memNotas->toPlainText(), QStringLiteral("Entregar por la tarde"));
    QTest::keyClick(w->memNotas, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// A key may reach the window before its activation after a dialog closed:
// the application has no focus yet, and the Esc is about the window's own
// control, the one typed in.
TEST_F(AncestroInicial, EscapeBeforeTheWindowIsActiveAgainActsOnItsOwnControl)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    showActive(w.get());
    w->txtNombre->setFocus();
    QTest::keyClicks(w->txtNombre, QStringLiteral("Perez"));
    // Opens and hides a dialog over the window, then sends Esc at the moment when no widget has
    // the application's focus. An ASSERT inside a lambda leaves the lambda alone, so the checks
    // after each call run even if the setup failed.
    const auto escTrasUnDialogo = [&] {
        QDialog dialogo(w.get());
        showActive(&dialogo);
        dialogo.hide();
        // Both conditions are the point of the case: the application reports no focus widget,
        // while the window still remembers its edit. If the first did not hold, the key would take
        // the ordinary path and the test would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(w->focusWidget(), w->txtNombre);
        // As the window system delivers it, before the activation is handled.
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    };

    escTrasUnDialogo();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtNombre->text(), QString());

    // Nothing typed since: the Esc is the window's.
    escTrasUnDialogo();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AncestroInicial, EscapeInAnOpenListOrAGridEditorClosesOnlyThatEditor)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    showActive(w.get());

    // The open list gets the key first. It must close alone, and the window has to stay open for
    // the grid part that follows.
    w->cmbTipo->setFocus();
    w->cmbTipo->showPopup();
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // While the list is open the focus is inside it, so the key is sent to whatever holds the
    // focus and not to the combo itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->cmbTipo->view()->isVisible());

    w->grdItems->setFocus();
    const QModelIndex cell = w->grdItems->model()->index(0, 0);
    w->grdItems->setCurrentIndex(cell);
    w->grdItems->edit(cell);
    // Opening the editor moves the focus from the grid to it. The check below makes sure an editor
    // really opened; without it the Esc would go to the grid and close the window for another
    // reason.
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, w->grdItems);
    // The letter stays in the editor and is not yet in the model. Esc drops the editor with its
    // text, so the cell must still read "A".
    QTest::keyClicks(editor, QStringLiteral("B"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grdItems->model()->data(cell).toString(), QStringLiteral("A"));

    // The grid itself, not editing: Esc closes.
    w->grdItems->setFocus();
    QTest::keyClick(w->grdItems, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AncestroInicial, EscapeInAGridWhoseRecordIsBeingEditedLeavesTheWindowOpen)
{
    using namespace platform::db;
    // The state is a pointer to the dataset method that starts it, Edit or Append; null leaves the
    // dataset browsing. An edited or inserted record keeps the window open on Esc, in the new grid
    // and in the legacy one alike.
    struct Case {
        const char *name;
        bool legacyGrid;
        void (TDataSet::*state)();
        bool closes;
    };
    const Case cases[] = {
        {"grid, record being edited", false, &TDataSet::Edit, false},
        {"grid, record being inserted", false, &TDataSet::Append, false},
        {"grid, browsing", false, nullptr, true},
        {"legacy grid, record being edited", true, &TDataSet::Edit, false},
        {"legacy grid, browsing", true, nullptr, true},
    };
    for (const Case &c : cases) {
        // The dataset is declared before the window, so it is destroyed after it: the grid inside
        // the window reads from it and must go first.
        TMemData data;
        TFieldDef nombre;
        nombre.Name = QStringLiteral("NOMBRE");
        nombre.DataType = ftString;
        nombre.Size = 20;
        data.FieldDefs = {nombre};
        data.Open();
        // One posted row gives Edit a record to work on, and Post leaves the dataset browsing,
        // which is the starting state of each row of the table.
        data.Append();
        data.FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("Clavos"));
        data.Post();
        std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
        QWidget *focus = nullptr;
        if (c.legacyGrid) {
            auto *grid = new TdxDBGrid(w->cxTabCtrlMain);
            grid->SetDataSet(&data);
            grid->AddColumn(QStringLiteral("NOMBRE"));
            w->cxTabCtrlMainLayout->addWidget(grid);
            // The legacy grid is a container, and the keys arrive at the view inside it. That view
            // must get the focus and the Esc, as it would from a user.
            focus = grid->View();
        } else {
            auto *view = new QTableView(w->cxTabCtrlMain);
            auto *model = new TDataSetModel(view);
            model->SetDataSet(&data);
            view->setModel(model);
            w->cxTabCtrlMainLayout->addWidget(view);
            focus = view;
        }
        showActive(w.get());
        focus->setFocus();
        // The record enters its state after the window is shown and the grid has the focus, right
        // before the key, so nothing in the first show can end the edit beforehand.
        if (c.state)
            (data.*c.state)();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !c.closes) << c.name;
        // Takes back the record left in edit or insert before the window and the dataset are
        // destroyed.
        data.Cancel();
    }
}

TEST_F(AncestroInicial, FirstShowSetsUpTheControlsOnce)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // The extra combos are made before the window is shown, because the set-up walks the controls
    // at the first show. One brings its own hint, which must survive; the other sits inside a
    // frame, to prove that the walk goes down into frames.
    auto *conAyuda = new QComboBox(w->cxTabCtrlMain);
    conAyuda->setToolTip(QStringLiteral("Elija la provincia"));
    auto *frame = new TFrame(w->cxTabCtrlMain);
    auto *enFrame = new QComboBox(frame);
    // An editable combo has a line edit that covers its text and receives the mouse there. The
    // double click below goes to that line edit, and clearing must work through it too.
    enFrame->setEditable(true);
    showActive(w.get());
    EXPECT_EQ(w->FlstAction, QList<TActionList *>{w->actLst});
    EXPECT_EQ(w->cmbTipo->toolTip(), QStringLiteral("Doble click para limpiar"));
    EXPECT_EQ(conAyuda->toolTip(), QStringLiteral("Elija la provincia"));
    EXPECT_EQ(enFrame->toolTip(), QStringLiteral("Doble click para limpiar"));

    QTest::mouseDClick(w->cmbTipo, Qt::LeftButton);
    EXPECT_EQ(w->cmbTipo->currentIndex(), -1);
    EXPECT_EQ(w->cmbTipo->currentText(), QString());
    enFrame->setEditText(QStringLiteral("Córdoba"));
    QTest::mouseDClick(enFrame->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(enFrame->currentText(), QString());

    // A second show walks nothing again.
    w->hide();
    w->show();
    EXPECT_EQ(w->FlstAction.size(), 1);
    // The count is taken after the second show. A second walk over the combos would log more lines
    // and push it above six, and would also add the action list twice.
    EXPECT_EQ(logText().count(QStringLiteral("TfrmAncestroInicialERP.ConfigurarComboBox")), 6);
}

TEST_F(AncestroInicial, FirstShowSetsUpLegacyGridMenusAndTheWindowsOwnDatasets)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    auto *grid = new TdxDBGrid(w->cxTabCtrlMain);
    w->cxTabCtrlMainLayout->addWidget(grid);
    // The menu is filled before the first show, which puts a separator between neighbouring items.
    // A and B have none and get one; B and C already have theirs, and it must not be doubled.
    grid->PopupMenu = new QMenu(grid);
    grid->PopupMenu->addAction(QStringLiteral("A"));
    grid->PopupMenu->addAction(QStringLiteral("B"));
    grid->PopupMenu->addSeparator();
    grid->PopupMenu->addAction(QStringLiteral("C"));
    // The two datasets differ in their owner: this one belongs to the window, the next has none.
    // The window switches EnableBCD off just for what it owns, so the other keeps the value it was
    // made with.
    auto *propio = new TADODataSetMV(w.get());
    TADODataSetMV ajeno;
    showActive(w.get());
    QStringList items;
    for (const QAction *a : grid->PopupMenu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("B"), QStringLiteral("-"),
                                  QStringLiteral("C")}));
    EXPECT_FALSE(propio->EnableBCD);
    EXPECT_TRUE(ajeno.EnableBCD) << "a dataset the window does not own";
}

TEST_F(AncestroInicial, IdsAreKeptOnceReadWhileTheFolderFollowsTheCompany)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // Reading both ids first makes the window keep them. Setting the config key afterwards
    // replaces that one id, and IDForm goes on answering its own value.
    EXPECT_EQ(w->IDConfigKey(), QStringLiteral("ACCION;FORM_TfrmPruebaBase"));
    EXPECT_EQ(w->IDForm(), QStringLiteral("ACCION;FORM_TfrmPruebaBase"));
    w->SetIDConfigKey(QStringLiteral("OTRO_TfrmPruebaBase"));
    EXPECT_EQ(w->IDConfigKey(), QStringLiteral("OTRO_TfrmPruebaBase"));
    EXPECT_EQ(w->IDForm(), QStringLiteral("ACCION;FORM_TfrmPruebaBase"));
    EXPECT_EQ(w->PathConfigForm(), QStringLiteral("ACCION;FORM/E1/TfrmPruebaBase"));
    EXPECT_EQ(w->PathConfigToolbarForm(), userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPruebaBase/Toolbar.ini"));
    // The folder is on disk although the test has written nothing there: it exists by the time the
    // window has given out its toolbar path, so a caller can save to that path straight away.
    EXPECT_TRUE(QFileInfo(userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPruebaBase")).isDir());

    // The user moves to another company: the same window's settings go there.
    server->company = std::make_shared<testsupport::FakeCompany>(
        QStringLiteral("Otra Empresa"), QStringLiteral("E2"), QStringLiteral("E2"), server->company->connectionString);
    // Logging on after the swap makes the new company the current one; it reuses the old one's
    // connection string, so the database stays the same. The path is worked out on each request
    // and moves from E1 to E2, while the config key keeps the text that was set.
    logOn();
    EXPECT_EQ(w->PathConfigForm(), QStringLiteral("ACCION;FORM/E2/TfrmPruebaBase"));
    EXPECT_EQ(w->IDConfigKey(), QStringLiteral("OTRO_TfrmPruebaBase"));
    EXPECT_EQ(w->IniConfigUserModule(), QStringLiteral("ACCION;FORM_USER.INI"));
}

TEST_F(AncestroInicial, ResultsShowNothingOneMessageOrTheListWindow)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    QStringList shown;
    QString title;
    // The runner stands in for the modal loop: it notes the window's title and, for the list
    // window, the text of its rows, then answers 1 at once so that the test does not block. An
    // empty title afterwards means that no dialog was run.
    SetModalRunner([&](QDialog &d) {
        title = d.windowTitle();
        auto *log = qobject_cast<TFrmLogRepos *>(&d);
        if (log) {
            for (int r = 0; r < log->TableView->model()->rowCount(); ++r)
                shown << log->TableView->model()->index(r, 0).data().toString();
        }
        return 1;
    });

    // The number of results decides the way they are shown. None gives neither message nor window,
    // one goes to a message box under the application's title, and two or more open the list
    // window with a row for each.
    w->MostrarResultados({});
    EXPECT_TRUE(messages.Requests.isEmpty());
    EXPECT_TRUE(title.isEmpty());

    w->MostrarResultados({QStringLiteral("Se grabaron 3 comprobantes.")});
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text, QStringLiteral("Se grabaron 3 comprobantes."));
    EXPECT_EQ(messages.Requests.at(0).Title, TInitApp::ApplicationTitle());
    EXPECT_TRUE(title.isEmpty());

    w->MostrarResultados({QStringLiteral("FCA 0001-00000123 grabado"), QStringLiteral("REM 0002-00000040 rechazado")});
    // Still the one request from the previous call: the list window replaces the message box and
    // does not come on top of it.
    EXPECT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(title, QStringLiteral("Resultados "));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("FCA 0001-00000123 grabado"), QStringLiteral("REM 0002-00000040 rechazado")}));
    // The runner holds references to this test's local variables, so it must be taken away before
    // they go out of scope.
    SetModalRunner({});
}

TEST_F(AncestroInicial, DatabaseErrorWhileShowingReportsClosesTheConnectionAndTheWindow)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // The error is kept in a variable because it is used twice: thrown while showing, and
    // translated again below to build the expected text without writing the translation into the
    // test.
    const EDatabaseError error(QStringLiteral("Tabla GVA16 inexistente"));
    w->AlMostrar = [&] { throw error; };
    ASSERT_TRUE(context->dbConnection()->Connected());
    // The exception must not leave this call. It is caught on the way, reported once with the
    // closing sentence added, and the connection is already closed when the call returns.
    w->show();
    QString translated;
    TranslateExc(error, translated);
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text, translated + QStringLiteral(" No se pudo realizar la acción solicitada."));
    EXPECT_EQ(messages.Requests.at(0).Title, TInitApp::ApplicationTitle());
    EXPECT_FALSE(context->dbConnection()->Connected());
    // Closing the window from inside its own show is not expected to be finished at once, so this
    // runs the event loop until it is hidden or two seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 2000);
}

TEST_F(AncestroInicial, AMainFormThatCannotShowEndsTheRunOnceTheLoopRuns)
{
    // CreateForm, unlike Create in the test before, makes this window the application's main form,
    // and so its failure ends the whole run.
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::CreateForm<TfrmPruebaBase>());
    w->AlMostrar = [] { throw EFatalException(QStringLiteral("Sin conexión con el servidor")); };
    w->show();
    EXPECT_EQ(messages.Requests.size(), 1);
    // Right after the failed show the message is out, but the window is still there and the
    // application still runs. Closing and ending wait for the event loop; the single round of
    // events below carries out both.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(ApplicationShell::Terminated());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ApplicationShell::Terminated());
}

TEST_F(AncestroInicial, OtherErrorsWhileShowingGoToTheApplicationHandler)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    QString handled;
    // Takes the place of the application's handler and keeps the text, to see that an error that
    // is neither a database one nor a fatal one arrives there unchanged.
    ApplicationShell::SetExceptionHandler([&](QObject *, const std::exception &e) { handled = QString::fromUtf8(e.what()); });
    w->AlMostrar = [] { throw std::runtime_error("sin impresora"); };
    w->show();
    EXPECT_EQ(handled, QStringLiteral("sin impresora"));
    EXPECT_TRUE(messages.Requests.isEmpty());
    EXPECT_TRUE(context->dbConnection()->Connected());
    // Gives a close that might have been queued its chance to run. The window must outlast it,
    // since these errors neither close the window nor drop the connection.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AncestroInicial, KeyboardSettingsRoundTripAndADamagedPositionIsSkipped)
{
    {
        // The block ends this window's life before the file is edited by hand, so the second
        // window can get its values from the file alone.
        std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
        w->ConTeclado = true;
        w->FFixedKeyboard = true;
        w->FKeyboardPosition = QPoint(300, 420);
        // The names are saved as one list joined with semicolons, and each position under its
        // control's name plus "KeyboardPosition", as "x;y". Negative values are kept: {-5, 700}
        // becomes "-5;700".
        w->FKeyboardOnControlPositions = {{QStringLiteral("txtNombre"), TPointClass{10, 20}},
                                          {QStringLiteral("pnlTotales"), TPointClass{-5, 700}}};
        w->GrabarConfigTeclado();
    }
    const QString general = userRoot() + QStringLiteral("ACCION;FORM/E1/TfrmPruebaBase/General.ini");
    platform::text::IniFile ini(general);
    EXPECT_EQ(ini.readString(QStringLiteral("MAIN"), QStringLiteral("OverridenKeyboardPositions"), QString()),
              QStringLiteral("txtNombre;pnlTotales"));
    EXPECT_EQ(ini.readString(QStringLiteral("MAIN"), QStringLiteral("pnlTotalesKeyboardPosition"), QString()),
              QStringLiteral("-5;700"));
    // A hand-damaged entry and one the list names without a value.
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("OverridenKeyboardPositions"),
                    QStringLiteral("txtNombre;pnlTotales;txtRoto;txtVacio"));
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("txtRotoKeyboardPosition"), QStringLiteral("12"));

    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    w->ConTeclado = true;
    w->CargarConfigTeclado();
    EXPECT_TRUE(w->FFixedKeyboard);
    EXPECT_EQ(w->FKeyboardPosition, QPoint(300, 420));
    // Four names are listed but two positions come back: "12" lacks its second number and txtVacio
    // has no entry at all. Skipping them must not disturb the order or values of the good ones,
    // and the damaged text goes to the log.
    ASSERT_EQ(w->FKeyboardOnControlPositions.size(), 2);
    EXPECT_EQ(w->FKeyboardOnControlPositions.at(0).first, QStringLiteral("txtNombre"));
    EXPECT_EQ(w->FKeyboardOnControlPositions.at(0).second.Y, 20);
    EXPECT_EQ(w->FKeyboardOnControlPositions.at(1).second.X, -5);
    EXPECT_TRUE(logText().contains(QStringLiteral("txtRotoKeyboardPosition=12")));

    // Without the installation's keyboard nothing is read or written.
    std::unique_ptr<TfrmPruebaBase> sin(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    sin->CargarConfigTeclado();
    EXPECT_FALSE(sin->FFixedKeyboard);
    // With the file out of the way, a write by the window without a keyboard would show as the
    // file appearing again.
    QFile::remove(general);
    sin->GrabarConfigTeclado();
    EXPECT_FALSE(QFile::exists(general));
}

TEST_F(AncestroInicial, TheKeyboardsRepliesReachTheWindows)
{
    // Set before any endpoint listens or sends, so that the messages of this test travel through a
    // folder of its own.
    testsupport::ScopedEnv messagesDir("GENCOT_MESSAGE_DIR", dir.file(QStringLiteral("mensajes")).toUtf8());
    // Plays the keyboard program: it listens for the question about its position and collects the
    // first parameter of each, where the asking window puts its handle.
    platform::remoting::MessageEndpoint keyboard;
    ASSERT_TRUE(keyboard.listenBroadcast(QStringLiteral("WM_QVKEYBOARDGETPOS")));
    QList<qint64> asked;
    QObject::connect(&keyboard, &platform::remoting::MessageEndpoint::messageReceived,
                     [&](quint32, qint64 wParam, qint64) { asked << wParam; });

    // The flag is on just while the two windows are created and off again right after, because it
    // is static and would reach every window made later.
    TfrmPruebaBase::ConTecladoAlCrear = true;
    std::unique_ptr<TfrmPruebaBase> main(TfrmAncestroInicialERP::CreateForm<TfrmPruebaBase>());
    std::unique_ptr<TfrmPruebaConsultas> other(TfrmAncestroInicialERP::Create<TfrmPruebaConsultas>(nullptr));
    TfrmPruebaBase::ConTecladoAlCrear = false;
    showActive(main.get());
    // The position the keyboard reports is stored under the control that last took input, so the
    // test names it here and does not depend on focus events.
    main->FLastInputFocusedControl = main->txtNombre;

    // The user drags the keyboard while the main form is active: the place is the edit's.
    platform::remoting::BroadcastMessage(QStringLiteral("WM_QVKEYBOARDSENDPOS"), 0, (qint64(415) << 16) | 310);
    // The second parameter packs the place as y in the high word and x in the low one: (415 << 16)
    // | 310 is read back as X 310, Y 415. Delivery takes the event loop, hence the wait with a
    // limit.
    QTRY_COMPARE_WITH_TIMEOUT(main->FKeyboardOnControlPositions.size(), 1, 3000);
    EXPECT_EQ(main->FKeyboardOnControlPositions.at(0).first, QStringLiteral("txtNombre"));
    EXPECT_EQ(main->FKeyboardOnControlPositions.at(0).second.X, 310);
    EXPECT_EQ(main->FKeyboardOnControlPositions.at(0).second.Y, 415);
    platform::remoting::BroadcastMessage(QStringLiteral("WM_QVKEYBOARDFIXEDSTATE"), 0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(main->FFixedKeyboard, 3000);

    // Leaving the window asks the keyboard where it is, naming the window.
    showActive(other.get());
    QTRY_VERIFY_WITH_TIMEOUT(asked.contains(qint64(main->winId())), 3000);
    // The window now waits for its answer. This flag changes the meaning of the next position
    // message: the place becomes the window's own FKeyboardPosition instead of an entry for a
    // control, and the flag is lowered when it arrives.
    EXPECT_TRUE(main->FEsperandoRespuesta);
    platform::remoting::BroadcastMessage(QStringLiteral("WM_QVKEYBOARDSENDPOS"), 0, (qint64(20) << 16) | 700);
    QTRY_VERIFY_WITH_TIMEOUT(!main->FEsperandoRespuesta, 3000);
    EXPECT_EQ(main->FKeyboardPosition, QPoint(700, 20));
}

TEST_F(AncestroInicial, KeyboardPositionOfAControlFallsBackToItsPanel)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // This edit has no object name, so no position can be stored for it. The search goes up to its
    // parent, which is given the name pnlDatos and has the stored place 40, 50.
    auto *anonimo = new QLineEdit(w->cxTabCtrlMain);
    w->cxTabCtrlMain->setObjectName(QStringLiteral("pnlDatos"));
    w->FKeyboardOnControlPositions = {{QStringLiteral("pnlDatos"), TPointClass{40, 50}}};
    QPoint p;
    w->PosicionTecladoControl(anonimo, p);
    EXPECT_EQ(p, QPoint(40, 50));
    w->show();
    w->PosicionTecladoControl(w->txtNombre, p);
    // With no place stored under its own name, this edit gets its lower right corner in screen
    // coordinates. The window is shown first, so that the layout has given the edit its real size.
    EXPECT_EQ(p, w->txtNombre->mapToGlobal(QPoint(w->txtNombre->width(), w->txtNombre->height())));
}

TEST_F(AncestroInicial, StoredShortcutsReplaceTheDesignedOnesAndMakeTheSummary)
{
    // The last argument is the place in the summary: the cancel action has 1 and the accept action
    // 2, so cancel comes first although it was stored second.
    storeShortcut(QStringLiteral("ActAceptar"), QStringLiteral("F10"), 2);
    storeShortcut(QStringLiteral("actCancelar"), QStringLiteral("Ctrl+L"), 1);
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // Tag 1 marks the action as fixed, so the stored shortcuts leave its key alone. Tag and key
    // are set before the first show, when the stored rows are applied.
    w->actAyuda->SetTag(1);
    w->actAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    showActive(w.get());
    EXPECT_EQ(w->ActAceptar->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(w->actCancelar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // Without a row the window's own key is gone; a fixed action keeps its key.
    EXPECT_EQ(w->actSiguienteCampo->shortcut(), QKeySequence());
    EXPECT_EQ(w->actAyuda->shortcut(), QKeySequence(Qt::Key_F1));
    QString summary;
    w->ResumenShortcuts(summary);
    EXPECT_EQ(summary, QStringLiteral("Cancelar (Ctrl+L) - Aceptar (F10)"));
}

TEST_F(AncestroInicial, EveryActionIsTimedInTheLogAtTheNextUpdate)
{
    storeShortcut(QStringLiteral("ActAceptar"), QStringLiteral("Ctrl+A"), 0);
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    showActive(w.get());
    int runs = 0;
    w->ActAceptar->OnExecute = [&](QAction *) { ++runs; };
    QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // The caption and name of the action stay here from its start until the next idle round, which
    // writes the elapsed time to the log and clears them.
    EXPECT_EQ(w->AccionEnEjecucion, QStringLiteral("Aceptar(ActAceptar)"));
    ApplicationShell::Idle();
    EXPECT_TRUE(w->AccionEnEjecucion.isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("Tiempos | Aceptar(ActAceptar) ")));
    EXPECT_TRUE(logText().contains(QStringLiteral(" | TI")));

    // Actions switched off: nothing runs, shortcuts included.
    w->NoEjecutarAcciones = true;
    // The switch does nothing to the actions by itself: the idle round reads it and disables them,
    // and a disabled action ignores its shortcut too, so the counter stays at 1.
    ApplicationShell::Idle();
    EXPECT_FALSE(w->ActAceptar->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
}

TEST_F(AncestroInicial, ModalWindowAnswersItsModalResult)
{
    std::unique_ptr<TfrmPruebaBase> w(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    w->ActAceptar->OnExecute = [&](QAction *) { w->SetModalResult(mrOk); };
    // ShowModal does not return until the window is done, so the action is queued beforehand and
    // runs inside the modal loop.
    QTimer::singleShot(0, w.get(), [&] { w->ActAceptar->Execute(); });
    EXPECT_EQ(w->ShowModal(), int(mrOk));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    // Closing without setting a result counts as a cancel. It is the second modal run of the same
    // window, so the mrOk of the first must not survive into it.
    EXPECT_EQ(w->ShowModal(), int(mrCancel));
    EXPECT_TRUE(logText().contains(QStringLiteral("TfrmAncestroInicialERP.ShowModal")));
}

TEST_F(AncestroInicial, WindowsMadeAfterTheMainFormAreNotTheMainForm)
{
    // The global command line holds the program's name, the five start-up parameters and then the
    // caller's switch. Creating the main form reads it and leaves the letter S in the context.
    platform::win::CommandLine::keep(QStringList{QStringLiteral("gencot"), QStringLiteral("XXX"), QStringLiteral("XXX"),
                                                 QStringLiteral("ana"), QStringLiteral("E1"), QStringLiteral("100"),
                                                 QStringLiteral("/ProcesoLlamador=S")});
    std::unique_ptr<TfrmPruebaBase> main(TfrmAncestroInicialERP::CreateForm<TfrmPruebaBase>());
    EXPECT_EQ(context->ProcesoLlamador, QChar(u'S'));
    // The main form stays in its initial mode until the first idle round; windows created later do
    // not enter it at all.
    EXPECT_TRUE(main->FInitMode);
    ApplicationShell::Idle();
    EXPECT_FALSE(main->FInitMode);

    // Blanked on purpose: if the second window read the command line again, the S would come back
    // and the check below would catch it.
    context->ProcesoLlamador = u' ';
    std::unique_ptr<TfrmPruebaConsultas> other(TfrmAncestroInicialERP::CreateForm<TfrmPruebaConsultas>());
    EXPECT_FALSE(other->EsMainForm());
    EXPECT_FALSE(other->FInitMode);
    EXPECT_EQ(context->ProcesoLlamador, QChar(u' '));
    EXPECT_EQ(TfrmAncestroInicialERP::ApplicationMainForm(), main.get());
    // A second window of the main form's name counts as the main form.
    std::unique_ptr<TfrmPruebaBase> twin(TfrmAncestroInicialERP::Create<TfrmPruebaBase>(nullptr));
    // The main form is recognised by name, so this window counts as one even though it was made
    // with Create and ApplicationMainForm still answers the first.
    EXPECT_TRUE(twin->EsMainForm());
    // The command line is shared by the whole process, so it is emptied for the tests that follow.
    platform::win::CommandLine::clear();
}

} // namespace
