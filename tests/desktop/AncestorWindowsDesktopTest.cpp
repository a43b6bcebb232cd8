// The ancestor windows on a real desktop, driven by real keys and clicks:
// where the focus goes back after a message or a dialog, the shortcut editor
// behind a hidden action, "Menú" on any control, Esc with a cell editor open,
// and the save dialog as an Argentine user reads it.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"
#include "forms/FormsFixture.h"

#include "app/MessageBoxPresenter.h"
#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"
#include "forms/UCWDialogs.h"
#include "forms/UfrmAncestroProcesoERP.h"
#include "forms/ufrmAncestroConsultas.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hangs one more action on a window so that a real key press runs it. The callback is copied into
// OnExecute, so a temporary lambda passed by the caller can go away once this returns; whatever
// that lambda captured, such as a window's this, must outlive the action.
TFormAction *accionPropia(TfrmAncestroInicialERP *w, const char *name, const QKeySequence &key,
                          std::function<void()> run)
{
    auto *a = new TFormAction(w->actLst, QString::fromLatin1(name), QString::fromLatin1(name), QString(), key);
    // Tag 1: the action keeps its own key without a row in the shortcut table.
    a->SetTag(1);
    a->OnExecute = [run](QAction *) { run(); };
    // Enables the action whenever its update handler runs, so its key does not depend on the state
    // of the window.
    a->OnUpdate = [](QAction *action) { action->setEnabled(true); };
    // Qt only listens for an action's key once the action belongs to a widget; without this the
    // key press would do nothing.
    w->addAction(a);
    return a;
}

} // namespace

// A query window made the way the program's main window is: it chooses its
// first field when shown and hides the shortcut editor's action.
class TfrmConsultaEscritorio : public TfrmAncestroConsultas
{
    Q_OBJECT
public:
    // Creation order matters here: Qt's default tab order follows it, so one Tab from txtPrimero
    // lands on txtSegundo, and the tests rely on that step.
    explicit TfrmConsultaEscritorio(QWidget *AOwner = nullptr) : TfrmAncestroConsultas(AOwner)
    {
        setObjectName(QStringLiteral("frmConsultaEscritorio"));
        setWindowTitle(QStringLiteral("Consulta"));
        resize(520, 300);
        txtPrimero = new QLineEdit(cxTabCtrlMain);
        txtPrimero->setObjectName(QStringLiteral("txtPrimero"));
        txtSegundo = new QLineEdit(cxTabCtrlMain);
        txtSegundo->setObjectName(QStringLiteral("txtSegundo"));
        cxTabCtrlMainLayout->addWidget(txtPrimero);
        cxTabCtrlMainLayout->addWidget(txtSegundo);
        cxTabCtrlMainLayout->addStretch(1);
        mnuSegundo = new QMenu(this);
        mnuSegundo->addAction(QStringLiteral("Ordenar por código"));
        SetPopupMenu(txtSegundo, mnuSegundo);
        accionPropia(this, "actAviso", QKeySequence(Qt::Key_F7),
                     [] { MirvaMessageBox(QStringLiteral("Aviso de prueba"), QStringLiteral("Prueba"), MB_OK); });
        // The result is kept in Guardado so a test can read it after the key press has run the
        // whole dialog. It stays false until Execute reports success.
        accionPropia(this, "actGuardar", QKeySequence(Qt::Key_F9), [this] { Guardado = Dialogo.Execute(this); });
        Dialogo.Filter = QStringLiteral("Archivos XML (*.xml)|*.XML");
        // Completes a name typed without an extension: "resultados" becomes "resultados.xml".
        Dialogo.DefaultExt = QStringLiteral("xml");
        // With this option, choosing a file that already exists brings up the replace question.
        Dialogo.Options = ofOverwritePrompt;
        // Must follow the base constructor, which provides the action. Its key still has to open
        // the editor while it is hidden.
        actConfigurarTeclas->setVisible(false);
    }

    QLineEdit *txtPrimero;
    QLineEdit *txtSegundo;
    QMenu *mnuSegundo;
    TSaveDialogMv Dialogo;
    bool Guardado = false;

protected:
    void FormShow() override
    {
        // The base class goes first so that the focus set below is the last word on where the user
        // starts.
        TfrmAncestroConsultas::FormShow();
        EnfocarControl(txtPrimero);
    }
};

// A record-editing window with an editable grid and a field.
class TfrmEdicionEscritorio : public TfrmAncestroProcesoERP
{
    Q_OBJECT
public:
    explicit TfrmEdicionEscritorio(QWidget *AOwner = nullptr) : TfrmAncestroProcesoERP(AOwner)
    {
        setObjectName(QStringLiteral("frmEdicionEscritorio"));
        setWindowTitle(QStringLiteral("Edición"));
        resize(520, 320);
        grdItems = new QTableView(cxTabCtrlMain);
        grdItems->setObjectName(QStringLiteral("grdItems"));
        // A view does not take ownership of its model, so the grid is made its parent and deletes
        // it.
        auto *model = new QStandardItemModel(2, 2, grdItems);
        // The one cell with text; the Esc test edits it and expects this same value afterwards.
        model->setItem(0, 0, new QStandardItem(QStringLiteral("Clavos")));
        grdItems->setModel(model);
        txtNota = new QLineEdit(cxTabCtrlMain);
        txtNota->setObjectName(QStringLiteral("txtNota"));
        cxTabCtrlMainLayout->addWidget(grdItems);
        cxTabCtrlMainLayout->addWidget(txtNota);
    }

    QTableView *grdItems;
    QLineEdit *txtNota;

protected:
    void FormShow() override
    {
        TfrmAncestroProcesoERP::FormShow();
        EnfocarControl(grdItems);
    }
};

namespace {

class AncestorWindowsDesktop : public FormsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the presenter chosen next is the one that stays in force
        // for the test.
        FormsFixture::SetUp();
        // The program's real message box, answered by real keys.
        SetMessageBoxPresenter(nullptr);
    }

    template <class T>
    std::unique_ptr<T> shown()
    {
        // The caller owns the window, which is destroyed at the end of the scope or loop pass that
        // holds it.
        std::unique_ptr<T> w(TfrmAncestroInicialERP::Create<T>(nullptr));
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(desktop::showAndActivate(w.get()));
        return w;
    }

    // Maps letters to keys by their distance from 'a': 'r' is 17 on, giving Qt::Key_A + 17, which
    // is Key_R. Capitals are lowered first. Only a to z are valid; a digit, dot or accent would
    // give an unrelated key code.
    static QList<desktop::Key> keysOf(const QString &text)
    {
        QList<desktop::Key> keys;
        for (const QChar c : text)
            keys << desktop::Key(Qt::Key(Qt::Key_A + (c.toLower().unicode() - u'a')));
        return keys;
    }
};

TEST_F(AncestorWindowsDesktop, AfterAMessageOrADialogTypingGoesOnWhereTheUserWas)
{
    storeShortcut(QStringLiteral("actConfigurarTeclas"), QStringLiteral("Ctrl+F1"), 0,
                  QStringLiteral("ACCION;FORM_TfrmConsultaEscritorio"));
    struct Case {
        const char *name;
        desktop::Key opens;
        desktop::Key answer;
        // The text the opened box or dialog must report; exactly one is expected per case.
        QString seen;
    };
    const Case cases[] = {
        {"a message", desktop::Key(Qt::Key_F7), desktop::Key(Qt::Key_Return), QStringLiteral("Aviso de prueba")},
        // The action is hidden, as in the program's main window.
        {"the shortcut editor", desktop::Key(Qt::Key_F1, Qt::ControlModifier), desktop::Key(Qt::Key_Escape),
         QStringLiteral("Configuración de teclas")},
        {"a save dialog", desktop::Key(Qt::Key_F9), desktop::Key(Qt::Key_Escape), QStringLiteral("Guardar como")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so both fields start empty and the focus starts in the first
        // one.
        auto w = shown<TfrmConsultaEscritorio>();
        ASSERT_EQ(desktop::focused(), w->txtPrimero);
        // Moves off the field that FormShow picks. If coming back from the dialog chose the first
        // field again, the next letter would land there and show up.
        desktop::press(Qt::Key_Tab);
        desktop::type(QStringLiteral("fa"));
        {
            // Put in place before the opening key, so it is ready when the dialog appears, and
            // gone before typing goes on.
            desktop::ModalAnswer answer(c.answer);
            desktop::press(c.opens);
            EXPECT_EQ(answer.texts(), QStringList{c.seen});
            EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(u'\n').toStdString();
        }
        // The desktop hands the focus back in its own time; a letter typed earlier could be lost.
        ASSERT_TRUE(desktop::waitForInputFocus(w.get()));
        desktop::type(QStringLiteral("c"));
        // "fa" before and "c" after must join as "fac". Had the return selected the field's text,
        // "c" would have replaced it.
        EXPECT_EQ(w->txtSegundo->text(), QStringLiteral("fac"));
        EXPECT_EQ(w->txtPrimero->text(), QString());
    }
}

TEST_F(AncestorWindowsDesktop, MenuOpensThePopupMenuOfTheFocusedControl)
{
    storeShortcut(QStringLiteral("ActPopUp"), QStringLiteral("F8"), 0, QStringLiteral("ACCION;FORM_TfrmConsultaEscritorio"));
    {
        SCOPED_TRACE("a field with a menu of its own, by the action's key");
        auto w = shown<TfrmConsultaEscritorio>();
        desktop::press(Qt::Key_Tab);
        desktop::press(Qt::Key_F8);
        // Compared with the field's own menu, since a standard edit menu would also count as a
        // popup.
        EXPECT_TRUE(desktop::waitUntil([&] { return QApplication::activePopupWidget() == w->mnuSegundo; }));
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_EQ(desktop::focused(), w->txtSegundo);
        // The Esc was for the menu alone and must not close the window as well.
        EXPECT_TRUE(w->isVisible());
    }
    {
        SCOPED_TRACE("a plain field, by the bar's button");
        auto w = shown<TfrmEdicionEscritorio>();
        desktop::click(w->txtNota);
        ASSERT_EQ(desktop::focused(), w->txtNota);
        desktop::click(w->findChild<QToolButton *>(QStringLiteral("PopUp")));
        // This field has no menu assigned by the window, so any QMenu will do.
        EXPECT_TRUE(desktop::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_EQ(desktop::focused(), w->txtNota);
    }
}

TEST_F(AncestorWindowsDesktop, EscInARecordEditingWindowFirstClosesAnOpenCellEditor)
{
    auto w = shown<TfrmEdicionEscritorio>();
    ASSERT_EQ(desktop::focused(), w->grdItems);
    // F2 edits the current cell, so one must be current before the key is pressed.
    w->grdItems->setCurrentIndex(w->grdItems->model()->index(0, 0));
    desktop::press(Qt::Key_F2);
    // The editor lives inside the grid. A widget is not its own ancestor, so this stays false
    // while the grid itself has the focus.
    ASSERT_TRUE(desktop::waitUntil([&] { return w->grdItems->isAncestorOf(desktop::focused()); }));
    // Drops the selection, so the editor holds "Clavosxyz" and a wrongly kept edit is easy to tell
    // from the original.
    desktop::press(Qt::Key_End);
    desktop::type(QStringLiteral("xyz"));
    desktop::press(Qt::Key_Escape);
    EXPECT_EQ(desktop::focused(), w->grdItems);
    EXPECT_TRUE(w->isVisible());
    // If the editor were still open, Enter would commit "Clavosxyz" and the next check would fail.
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(w->grdItems->model()->index(0, 0).data().toString(), QStringLiteral("Clavos"));
    // With no editor open, Esc is the window's: it closes.
    desktop::press(Qt::Key_Escape);
    EXPECT_TRUE(desktop::waitUntil([&] { return !w->isVisible(); }));
}

TEST_F(AncestorWindowsDesktop, ARightClickOnTheBarsOffersLargeIconsAndTheChoiceIsKept)
{
    // The first pass picks large icons; the second builds another window and only reads the size
    // it starts with.
    for (int vez = 0; vez < 2; ++vez) {
        auto w = shown<TfrmConsultaEscritorio>();
        QToolBar *bar = w->dxBarManager1Bar2;
        if (vez == 1) {
            EXPECT_EQ(bar->iconSize(), QSize(32, 32)) << "the choice comes back with the window";
            break;
        }
        EXPECT_EQ(bar->iconSize(), QSize(16, 16));
        QStringList offered;
        QTimer choose;
        // An open menu can hold up the click that opened it, so a timer answers from within the
        // event loop.
        choose.setInterval(25);
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // A filled list means the menu has been answered; later ticks must not send more keys.
            if (!menu || !offered.isEmpty())
                return;
            // Read before answering, because the keys close the menu. Up with nothing highlighted
            // wraps round to the bottom item.
            for (const QAction *a : menu->actions())
                if (!a->isSeparator())
                    offered << a->text();
            // The last item is the icon size.
            desktop::press(Qt::Key_Up);
            desktop::press(Qt::Key_Return);
        });
        choose.start();
        desktop::click(bar, QPoint(bar->width() - 4, bar->height() / 2), Qt::RightButton);
        // Waits for both, since the list is filled while the menu is still open.
        EXPECT_TRUE(desktop::waitUntil([&] { return !offered.isEmpty() && !QApplication::activePopupWidget(); }));
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Utiles"), QStringLiteral("Iconos grandes")}));
        EXPECT_TRUE(desktop::waitUntil([&] { return bar->iconSize() == QSize(32, 32); }));
        w->close();
    }
}

TEST_F(AncestorWindowsDesktop, TheSaveDialogReadsAsAnArgentineUserExpects)
{
    // The file must exist beforehand, or no replace question would appear.
    testsupport::writeAll(dir.file(QStringLiteral("exportados/resultados.xml")), QByteArray("<viejo/>"));
    // Enter as Tab on, as in the program: the dialog keeps Enter for itself.
    ASSERT_TRUE(Inicializacion->EnterPorTab);
    platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
    auto w = shown<TfrmConsultaEscritorio>();
    w->Dialogo.InitialDir = dir.file(QStringLiteral("exportados"));
    QString openedIn, question;
    QStringList mnemonics;
    // The question about the existing file opens inside the dialog's own
    // answer: a watch of its own answers it ("&Sí").
    QTimer replace;
    replace.setInterval(25);
    QObject::connect(&replace, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Real keys go to the active window, so a box that is visible but not yet active is left
        // for a later tick. The text already stored stops a second answer.
        if (!box || !box->isActiveWindow() || !question.isEmpty())
            return;
        question = box->text();
        desktop::press(Qt::Key_S, Qt::AltModifier);
    });
    // The name is typed without its extension, then Enter accepts the dialog.
    desktop::ModalAnswer answer({keysOf(QStringLiteral("resultados")) << desktop::Key(Qt::Key_Return)});
    answer.onShown = [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        openedIn = dialog->directory().absolutePath();
        // Each label's '&' is the key to its box, never a character shown.
        for (Qt::Key k : {Qt::Key_U, Qt::Key_O, Qt::Key_N}) {
            // The order counts: Alt+N comes last and leaves the focus in the name box, where the
            // file name belongs.
            desktop::press(k, Qt::AltModifier);
            // With no focus an empty name is recorded, so the list comparison fails instead of the
            // test crashing.
            mnemonics << (desktop::focused() ? desktop::focused()->objectName() : QString());
        }
        // Started once the dialog is up, as the question can only follow from it.
        replace.start();
    };
    desktop::press(Qt::Key_F9);
    EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(u'\n').toStdString();
    EXPECT_EQ(openedIn, dir.file(QStringLiteral("exportados")));
    EXPECT_EQ(mnemonics, (QStringList{QStringLiteral("lookInCombo"), QStringLiteral("fileTypeCombo"),
                                      QStringLiteral("fileNameEdit")}));
    EXPECT_EQ(question, QStringLiteral("El archivo resultados.xml ya existe.\n¿Desea reemplazarlo?"));
    EXPECT_TRUE(w->Guardado);
    // The full path comes back, with the extension added to what was typed.
    EXPECT_EQ(w->Dialogo.FileName, dir.file(QStringLiteral("exportados/resultados.xml")));
}

} // namespace

#include "AncestorWindowsDesktopTest.moc"
