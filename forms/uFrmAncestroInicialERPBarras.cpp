// The ancestor window's bars: their layout kept per user, the theme of the
// bars, menus and status bar, the status bar's panels, and the parts the
// windows with bars are built from.
#include "uFrmAncestroInicialERP.h"
#include "uFrmAncestroInicialERP_p.h"

#include "uDxStatusBar.h"

#include "app/uInicializacion.h"
#include "foundation/UDmImages.h"
#include "foundation/uCommercialName.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ApplicationShell.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

using platform::ui::ApplicationShell;
using namespace AncestroInicialERP;

// Bars are identified by their position among the tool bars findChildren returns, so a snapshot
// fits only while the window has the same bars in the same order. Entries are appended: a list
// that already holds a snapshot keeps it and gains a second set with the same indexes.
void TfrmAncestroInicialERP::GuardarDisposicionBarras(QMainWindow *BarManager,
                                                      QList<std::pair<QString, TDetailDefaultsBars>> &List)
{
    if (!BarManager)
        return;
    const QList<QToolBar *> bars = BarManager->findChildren<QToolBar *>();
    for (int i = 0; i < bars.size(); ++i) {
        QToolBar *bar = bars.at(i);
        TDetailDefaultsBars d;
        // Qt::NoToolBarArea marks a floating bar. Its x and y then go to the Float fields and the
        // Docked ones stay 0; for a docked bar it is the reverse.
        d.DockingStyle = bar->isFloating() ? Qt::NoToolBarArea : BarManager->toolBarArea(bar);
        d.FloatLeft = bar->isFloating() ? bar->x() : 0;
        d.FloatTop = bar->isFloating() ? bar->y() : 0;
        d.DockedLeft = bar->isFloating() ? 0 : bar->x();
        d.DockedTop = bar->isFloating() ? 0 : bar->y();
        d.DockedDockingStyle = BarManager->toolBarArea(bar);
        // isHidden tells whether the bar itself was hidden. isVisible would also be false for
        // every bar while the window is not yet on screen.
        d.Visible = !bar->isHidden();
        List << std::make_pair(QString::number(i), d);
    }
}

// Acts only on bars that float at the time of the call: each is docked again in the area its
// snapshot recorded, and shown or hidden as it was then. Bars now docked stay as they are.
void TfrmAncestroInicialERP::RestaurarDisposicionBarras(QMainWindow *BarManager,
                                                        const QList<std::pair<QString, TDetailDefaultsBars>> &List)
{
    if (!BarManager)
        return;
    const QList<QToolBar *> bars = BarManager->findChildren<QToolBar *>();
    for (const auto &[index, d] : List) {
        const int i = index.toInt();
        // The set of bars may have shrunk since the snapshot: index "2" with only two bars left is
        // skipped.
        if (i < 0 || i >= bars.size())
            continue;
        QToolBar *bar = bars.at(i);
        if (!bar->isFloating())
            continue;
        // addToolBar needs a real area, so a snapshot without one falls back to the top. For a bar
        // the window already has, this call moves it and adds no second one.
        BarManager->addToolBar(d.DockedDockingStyle == Qt::NoToolBarArea ? Qt::TopToolBarArea : d.DockedDockingStyle, bar);
        bar->setVisible(d.Visible);
    }
}

// This and the three theme methods below do nothing while there is no styler, so window code may
// call them without checking.
void TfrmAncestroInicialERP::AplicarTemaBarManager(QMainWindow *BarManager)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToDxBarManager(BarManager);
}

void TfrmAncestroInicialERP::AplicarTemaMenu(QMenuBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToMenuMain(Bar);
}

void TfrmAncestroInicialERP::AplicarTemaBarra(QToolBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToToolBar(Bar);
}

void TfrmAncestroInicialERP::AplicarTemaStatusBar(QStatusBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToStatusBar(Bar);
}

void TfrmAncestroInicialERP::FillStatusBar(QStatusBar *StatusBar)
{
    // Gives null both for a null pointer and for a plain QStatusBar, and then nothing is filled.
    auto *bar = qobject_cast<TdxStatusBar *>(StatusBar);
    if (!bar)
        return;
    const QList<TdxStatusBarPanel *> &panels = bar->Panels();
    // A window 1200 wide gives 200 to each of the first four panels; at the end, one whose content
    // asks for 260 gets 260 instead.
    const int w = width() / 6;
    for (int i = 0; i < panels.size() && i < 4; ++i)
        panels.at(i)->SetWidth(w);
    QString user, company;
    if (TLogueoMv *l = logueo()) {
        // The user is read first, so if reading the company raises, the user's name is still shown
        // and the company stays blank. The error is only logged, and the window goes on showing.
        try {
            user = l->ActiveUserName();
            company = l->ActiveCompanyName();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, logName("FillStatusBar"), e);
        }
    }
    if (panels.size() > 0)
        panels.at(0)->SetText(user);
    if (panels.size() > 1)
        panels.at(1)->SetText(company);
    // The third panel, index 2, gets a width here but no text; whatever it shows is left alone.
    if (panels.size() > 3)
        panels.at(3)->SetText(TCommercialName::GetFromFileVersion(
            TCommercialName::GetFileVersion(QCoreApplication::applicationFilePath())));
    // A sixth of the window, but a name is never cut.
    for (int i = 0; i < panels.size() && i < 4; ++i)
        panels.at(i)->SetWidth(std::max(w, panels.at(i)->sizeHint().width()));
}

// ---------------------------------------------------------------------------
// Bar layout

namespace {

const QString kLayoutSection = QStringLiteral("Barras");
const QString kSaveFailed = QStringLiteral("Fallo la grabación en el INI de la barra de botones.");

} // namespace

// The form is also the QObject parent: it frees the manager, and createPopupMenu finds the manager
// among its direct children.
TdxBarManager::TdxBarManager(QMainWindow *AForm) : QObject(AForm), FForm(AForm) {}

bool TdxBarManager::SaveToIniFile(QString *Error)
{
    // Every failing exit goes through here, so the reason is filled in whenever the caller gave a
    // place for it and the result is false.
    auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (IniFileName.isEmpty())
        return fail(QStringLiteral("sin archivo"));
    const QFileInfo info(IniFileName);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("no se pudo crear la carpeta ") + info.absolutePath());
    platform::text::IniFile ini(IniFileName);
    // saveState returns binary data; base64 makes it plain ASCII that fits one INI value. Qt
    // records each bar under its objectName, so a bar needs a unique, stable name to be found
    // again by restoreState.
    const QString state = QString::fromLatin1(FForm->saveState().toBase64());
    if (!ini.writeString(kLayoutSection, QStringLiteral("Estado"), state)
        || !ini.writeBool(kLayoutSection, QStringLiteral("IconosGrandes"), LargeIcons))
        return fail(QStringLiteral("no se pudo escribir ") + IniFileName);
    return true;
}

// The bars must already exist, with their names, when this runs, since restoreState only arranges
// bars it can find.
bool TdxBarManager::LoadFromIniFile()
{
    if (IniFileName.isEmpty() || !QFileInfo::exists(IniFileName))
        return false;
    platform::text::IniFile ini(IniFileName);
    const QByteArray state = QByteArray::fromBase64(ini.readString(kLayoutSection, QStringLiteral("Estado"), QString()).toLatin1());
    // Read before the state is checked, so the icon size is taken from the file even when the
    // result is false for lack of a layout. With no file at all, LargeIcons keeps its value.
    LargeIcons = ini.readBool(kLayoutSection, QStringLiteral("IconosGrandes"), false);
    if (state.isEmpty())
        return false;
    return FForm->restoreState(state);
}

void TdxBarManager::HideCustomizingForm()
{
    if (OnHideCustomizingForm)
        OnHideCustomizingForm();
}

// The hook runs whenever the menu hides, even if it was dismissed without a choice, so the handler
// must bear being called with nothing changed. A window without a manager gets the plain Qt menu.
QMenu *TfrmAncestroInicialERP::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    TdxBarManager *manager = findChild<TdxBarManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!manager)
        return menu;
    // Qt gives no menu when the window has no bars or docks to list; one is made so that the icon
    // choice can still be offered.
    if (!menu)
        menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuPersonalizarBarras"));
    menu->addSeparator();
    QAction *grandes = menu->addAction(QStringLiteral("Iconos grandes"));
    grandes->setObjectName(QStringLiteral("actIconosGrandes"));
    grandes->setCheckable(true);
    // Set before toggled is connected, so that showing the present state does not count as a
    // choice of the user.
    grandes->setChecked(manager->LargeIcons);
    // Only the flag changes here. The pictures follow when UsarImagenesBarras next reads it.
    connect(grandes, &QAction::toggled, manager, [manager](bool on) { manager->LargeIcons = on; });
    // The choices take effect as the customising ends (after the item
    // chosen, which runs once the menu is hidden).
    connect(
        menu, &QMenu::aboutToHide, manager,
        [this, manager] { ApplicationShell::Guard(this, [manager] { manager->HideCustomizingForm(); }); },
        Qt::QueuedConnection);
    return menu;
}

// ---------------------------------------------------------------------------
// Parts of the ancestor windows with bars

QPushButton *TfrmAncestroInicialERP::CrearBotonAuxiliar()
{
    auto *button = new QPushButton(QStringLiteral("BtnAuxiliar"), cxTabCtrlMain);
    button->setObjectName(QStringLiteral("BtnAuxiliar"));
    // A guarded pointer: it becomes null by itself if the button is destroyed before the window.
    FBotonAuxiliar = button;
    // Keeps the button out of the Tab order, while setFocus from code still works.
    button->setFocusPolicy(Qt::ClickFocus);
    // The button is concealed by its zero size and not with hide(), because a hidden widget cannot
    // take the focus. It is also kept out of the layout, which would give it a size.
    button->setGeometry(0, 0, 0, 0);
    return button;
}

TFormAction *TfrmAncestroInicialERP::NuevaAccion(const char *Name, const QString &Caption, const QString &Hint,
                                                 const QKeySequence &Key, int Image)
{
    auto *a = new TFormAction(actLst, QString::fromLatin1(Name), Caption, Hint, Key, Image);
    // Qt answers an action's shortcut only through a widget that holds the action; adding it to
    // the window makes the key work even when no bar or menu shows it.
    addAction(a);
    return a;
}

// The image list must hold the four pictures together in the order first, prior, next, last: with
// PrimeraImagen 10 they are 10, 11, 12 and 13.
void TfrmAncestroInicialERP::NuevasAccionesNavegacion(int PrimeraImagen, TFormAction *&First, TFormAction *&Prior,
                                                      TFormAction *&Next, TFormAction *&Last)
{
    First = NuevaAccion("actFirst", QStringLiteral("Primer registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F9),
                        PrimeraImagen);
    Prior = NuevaAccion("actPrior", QStringLiteral("Registro anterior"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F10),
                        PrimeraImagen + 1);
    Next = NuevaAccion("actNext", QStringLiteral("Siguiente registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F11),
                       PrimeraImagen + 2);
    Last = NuevaAccion("actLast", QStringLiteral("Último registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F12),
                       PrimeraImagen + 3);
}

TFormAction *TfrmAncestroInicialERP::NuevaAccionDeMenu(const char *Name, const QString &Caption)
{
    TFormAction *a = NuevaAccion(Name, Caption, QString(), QKeySequence(), -1);
    a->SetTag(1);
    return a;
}

// Paso is the data set method to run, so one check serves all four moves. With no master, or a
// closed one, the key press does nothing; an exception raised by the step reaches the caller.
void TfrmAncestroInicialERP::MoverMaestro(platform::db::TDataSet *Maestro, void (platform::db::TDataSet::*Paso)())
{
    if (Maestro && Maestro->Active())
        (Maestro->*Paso)();
}

// IniFileName is still empty on return. The window must set it before loading or saving, or both
// answer false.
TdxBarManager *TfrmAncestroInicialERP::CrearBarManager(const QStringList &Categories)
{
    auto *manager = new TdxBarManager(this);
    manager->setObjectName(QStringLiteral("dxBarManager1"));
    manager->Categories = Categories;
    return manager;
}

QMenuBar *TfrmAncestroInicialERP::CrearMenuPrincipal()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setWindowTitle(QStringLiteral("Main Menu"));
    bar->setFont(QFont(QStringLiteral("Segoe UI")));
    return bar;
}

QMenu *TfrmAncestroInicialERP::AgregarMenu(QMenuBar *Bar, const QString &Caption, const char *Name)
{
    QMenu *menu = Bar->addMenu(Caption);
    menu->setObjectName(QString::fromLatin1(Name));
    return menu;
}

QToolBar *TfrmAncestroInicialERP::CrearBarraUtiles()
{
    auto *bar = new QToolBar(QStringLiteral("Utiles"), this);
    // The stored layout knows the bar by this name: after a change, layouts already saved no
    // longer place it.
    bar->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void TfrmAncestroInicialERP::NombrarBoton(QToolBar *Bar, QAction *Action, const char *Name)
{
    // The button exists only once the action is on the bar, so name it after adding the action;
    // otherwise nothing is named.
    if (QWidget *w = Bar->widgetForAction(Action))
        w->setObjectName(QString::fromLatin1(Name));
}

void TfrmAncestroInicialERP::NombrarBotonesNavegacion(QToolBar *Bar, QAction *First, QAction *Prior, QAction *Next,
                                                      QAction *Last)
{
    NombrarBoton(Bar, First, "Primerregistro1");
    NombrarBoton(Bar, Prior, "Registroanterior1");
    NombrarBoton(Bar, Next, "Siguienteregistro1");
    NombrarBoton(Bar, Last, "ltimoregistro1");
}

TdxStatusBar *TfrmAncestroInicialERP::CrearBarraEstado(const char *Name,
                                                       std::initializer_list<std::pair<int, int>> Paneles)
{
    auto *bar = new TdxStatusBar(this);
    bar->setObjectName(QString::fromLatin1(Name));
    // The window takes ownership of the bar and deletes any status bar it had before.
    setStatusBar(bar);
    // The order of Paneles matters, as FillStatusBar goes by position: 0 user, 1 company, 3
    // version. With fewer than four panels the version is not shown.
    for (const auto &[width, image] : Paneles)
        bar->AddPanel(width, image);
    return bar;
}

// Call it after LoadFromIniFile and again when the customising ends, since it reads LargeIcons
// only at the moment of the call. The pictures change for all of actLst, the icon size only for
// Bar.
void TfrmAncestroInicialERP::UsarImagenesBarras(const TdxBarManager *Manager, TImageList *Chicas, TImageList *Grandes,
                                                QToolBar *Bar)
{
    const bool large = Manager->LargeIcons;
    actLst->SetImages(large ? Grandes : Chicas);
    const int size = large ? 32 : 16;
    Bar->setIconSize(QSize(size, size));
}

void TfrmAncestroInicialERP::GrabarBarras(TdxBarManager *Manager)
{
    // A layout that cannot be written must never keep the window open.
    QString why;
    // The reason goes to the log in brackets after the general text, for example "(sin archivo)"
    // when no file name was set.
    if (!Manager->SaveToIniFile(&why))
        TManagedLogFile::Write(ltError, kSaveFailed + QStringLiteral(" (") + why + QLatin1Char(')'));
}
