#include "ApplicationShell.h"

#include "CloseKeyInPlace.h"
#include "FramePress.h"
#include "KeysAheadOfAWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>) && __has_include(<dlfcn.h>)
#define GENCOT_XCB_FOCUS 1
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <dlfcn.h>
#include <xcb/xcb.h>
#endif

// The toolkit's own entry for a key typed on a window: the same road as the
// window system's keys, shortcuts included (the test library types with it).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text, bool autorep, ushort count);

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::ui {

namespace {

ApplicationShell::ExceptionHandler g_exceptionHandler;
ApplicationShell::IdleHandler g_idleHandler;
ApplicationShell::KeyHook g_keyHook;
ApplicationShell::HelpHook g_helpHook;
ApplicationShell::KeyKeeper g_keyKeeper;
int g_modalShows = 0; // modal windows shown so far
QString g_helpFile;
bool g_terminated = false;
int g_terminateCode = 0;
bool g_inIdle = false;

QHash<QAction *, std::function<void(QAction *)>> &actionUpdates()
{
    static QHash<QAction *, std::function<void(QAction *)>> updates;
    return updates;
}

void reportUnhandled(const char *what)
{
    std::fprintf(stderr, "gencot: excepción no atendida: %s\n", what);
}

// The window an action acts in: the first widget it belongs to, else its parent's window.
QWidget *windowOf(QAction *action)
{
    for (QObject *o : action->associatedObjects()) {
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->window();
    }
    for (QObject *p = action->parent(); p; p = p->parent()) {
        if (auto *w = qobject_cast<QWidget *>(p))
            return w->window();
    }
    return nullptr;
}

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The drop-down list of the focused control (a combo box's popup list): it
// takes the keys while the control keeps the focus, and still gets the Enter
// that closed it.
bool inListOfFocus(QObject *watched)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (QObject *o = watched->parent(); o; o = o->parent()) {
        if (o == focus)
            return qobject_cast<QWidget *>(watched)->window() != focus->window();
    }
    return false;
}

class EnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the widget the press is first delivered to decides; its
        // parents see the same event again when it is passed on.
        if (event->type() != QEvent::KeyPress || !g_keyHook || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key) || (watched != QApplication::focusWidget() && !inListOfFocus(watched)))
            return false;
        bool handled = false;
        ApplicationShell::Guard(watched, [&] { g_keyHook(watched, key, handled); });
        return handled;
    }
};

// A combo box's list closed by a key or a press that is not the list's own:
// the row the clerk highlighted is the pick, as Enter would take it.
void takeHighlighted(QComboBox *combo)
{
    const QModelIndex row = combo->view() ? combo->view()->currentIndex() : QModelIndex();
    combo->hidePopup();
    if (row.isValid() && (row.flags() & Qt::ItemIsEnabled) && row.row() != combo->currentIndex()) {
        combo->setCurrentIndex(row.row());
        emit combo->activated(row.row());
    }
}

bool ownsListKeys(const QWidget *owner)
{
    return owner->property(ApplicationShell::OwnListKeysProperty).toBool();
}

// Types the key again on the window, the list gone, so that it reaches what
// it would have reached with the list closed (shortcuts, menus, the focus).
void retype(QWidget *window, const QKeyEvent *key)
{
    if ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_F4) {
        // The window manager's key: the list held the keyboard, so it never saw it.
        window->close();
        return;
    }
    if (QWindow *handle = window->windowHandle())
        qt_handleKeyEvent(handle, QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                          ushort(key->count()));
}

// A pop-up list that closed while the clerk kept typing can still be handed
// keys by the window system: its keyboard grab ends later than the list did,
// and the keys typed in between are addressed to the hidden list. They belong
// where the clerk types: the focused control of the window the list came from.
class ClosedPopupKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if ((!keyEvent && event->type() != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        QWidget *popup = static_cast<QWidget *>(watched)->window();
        if (popup->windowType() != Qt::Popup || !popup->parentWidget())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (popup->isVisible()) {
            // The list may close on this key and then be handed it again.
            if (event->type() != QEvent::KeyRelease)
                m_lastOpen = {popup, key->key(), key->timestamp()};
            return false;
        }
        if (!keyEvent || !event->spontaneous())
            return false;
        QWidget *owner = popup->parentWidget()->window();
        if (!owner->isVisible())
            return false;
        // The late grab also made the hidden list the active window.
        if (QApplication::activeWindow() != owner)
            QApplication::setActiveWindow(owner);
        QWidget *target = owner->focusWidget() ? owner->focusWidget() : owner;
        // A key of the window's goes the whole road, so that its shortcut acts.
        if (key->type() == QEvent::KeyPress && ApplicationShell::IsWindowKey(key, owner)) {
            ApplicationShell::Guard(owner, [&] { retype(owner, key); });
            return true;
        }
        // A key that only closes the list (Esc, Alt+Down, F4) has done its
        // work there: handed on, the window would act on it too (Esc would
        // ask to leave). Enter goes on, as it picks and then moves on.
        // Its release goes with it.
        const bool onlyCloses = key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4
                                || ((key->modifiers() & Qt::AltModifier)
                                    && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        if (key->type() == QEvent::KeyPress && onlyCloses && m_lastOpen.popup == popup
            && m_lastOpen.key == key->key() && m_lastOpen.timestamp == key->timestamp()) {
            m_closing = {popup, key->key(), key->timestamp()};
            return true;
        }
        if (key->type() == QEvent::KeyRelease && m_closing.popup == popup && m_closing.key == key->key()) {
            m_closing = {};
            return true;
        }
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }

private:
    struct SeenKey
    {
        QPointer<QWidget> popup;
        int key = 0;
        quint64 timestamp = 0;
    };
    SeenKey m_lastOpen; // the last key the list had while open
    SeenKey m_closing;  // the key that closed it, until its release
};

// A shortcut acts on its action's enabled state of now (see UpdateActionsOfKey).
class ShortcutUpdateFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The event passes on to the parents: the focused control's delivery updates.
        if (QApplication::focusWidget() && watched != QApplication::focusWidget())
            return false;
        ApplicationShell::UpdateActionsOfKey(QKeySequence(key->keyCombination()), static_cast<QWidget *>(watched)->window());
        return false;
    }

};

// Esc in the menu bar gives the keyboard back to the control the bar took it
// from. With keys typed at once the toolkit loses that control: Alt's
// release may come before the held letter (the bar, already in the keyboard's
// hands, then hands it back to itself), or the menu's late keyboard grab
// takes the focus off the bar for a moment (the bar forgets the control and
// its keyboard mode, and Esc would ask to leave the window). A click
// anywhere but on a title of the bar leaves it the same way, and then acts.
class MenuBarHandBack : public QObject
{
public:
    explicit MenuBarHandBack(QApplication *app) : QObject(app)
    {
        connect(app, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            auto *bar = qobject_cast<QMenuBar *>(now);
            if (!bar || !old || old->window() != bar->window() || qobject_cast<QMenuBar *>(old)
                || qobject_cast<QMenu *>(old))
                return;
            m_bar = bar;
            m_from = old;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            Clicked(watched, static_cast<QMouseEvent *>(event));
            return false;
        }
        if ((type == QEvent::FocusOut || type == QEvent::FocusIn) && watched == m_bar && m_from) {
            Refocused(static_cast<QFocusEvent *>(event));
            return false;
        }
        if (type == QEvent::KeyPress && RanCommand(watched, static_cast<QKeyEvent *>(event)))
            return true;
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || watched != m_bar || !m_from)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QMenuBar *bar = m_bar;
        QWidget *from = m_from;
        if (!bar->hasFocus() || QApplication::activePopupWidget() || from->window() != bar->window()
            || !from->isVisible() || !from->isEnabled())
            return false;
        // A bar that lost its keyboard mode on the way lets Esc go to the
        // window's shortcut (leaving): it is the bar's all the same.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        m_from = nullptr;
        HandBack(bar, from);
        return !bar->hasFocus();
    }

private:
    // A title of the bar with no menu is a command. While the bar holds the
    // keyboard, its letter, or a key that opens a highlighted title's menu,
    // runs it as its Alt+letter does (the toolkit would only highlight it,
    // or run it with the bar still holding the keyboard). The bar lets go
    // first, so the command and the keys after it find the control the bar
    // took the keyboard from.
    bool RanCommand(QObject *watched, const QKeyEvent *key)
    {
        auto *bar = qobject_cast<QMenuBar *>(watched);
        if (!bar || !bar->hasFocus() || QApplication::activePopupWidget()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        QAction *command = nullptr;
        switch (key->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space: case Qt::Key_Up: case Qt::Key_Down:
            command = bar->activeAction();
            break;
        default:
            command = TitleOfLetter(bar, key->text());
        }
        if (!command || command->menu() || !command->isEnabled())
            return false;
        QPointer<QAction> run = command;
        QWidget *from = bar == m_bar ? m_from.data() : nullptr;
        m_from = nullptr;
        if (from && from->window() == bar->window() && from->isVisible() && from->isEnabled()) {
            HandBack(bar, from);
        } else {
            // The bar's own Esc gives the keyboard back where the toolkit knows.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            static_cast<QObject *>(bar)->event(&escape);
        }
        if (run)
            ApplicationShell::Guard(run, [&] { run->trigger(); });
        return true;
    }

    // The one title of the bar whose mnemonic is the letter typed.
    static QAction *TitleOfLetter(QMenuBar *bar, const QString &text)
    {
        if (text.size() != 1 || !text.at(0).isLetterOrNumber())
            return nullptr;
        const int letter = text.at(0).toUpper().unicode();
        QAction *found = nullptr;
        for (QAction *title : bar->actions()) {
            if (!title->isVisible() || title->isSeparator() || bar->actionGeometry(title).isEmpty())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
            if (mnemonic.isEmpty() || mnemonic[0].key() != letter)
                continue;
            if (found)
                return nullptr; // the toolkit moves through titles sharing a letter
            found = title;
        }
        return found;
    }

    // The window losing the keyboard for a moment (a menu's late grab) ends
    // the bar's keyboard mode and takes its highlight: when the keyboard
    // comes back to the bar, the title it held is highlighted again, so the
    // clerk sees where the keys go and the arrows move from there.
    void Refocused(const QFocusEvent *focus)
    {
        if (focus->reason() != Qt::ActiveWindowFocusReason) {
            m_title = nullptr;
            return;
        }
        if (focus->type() == QEvent::FocusOut) {
            m_title = m_bar->activeAction();
            return;
        }
        QAction *title = m_title;
        m_title = nullptr;
        if (!title || m_bar->activeAction() || QApplication::activePopupWidget() || !m_bar->actions().contains(title))
            return;
        // The bar's own hover, past the filters, highlights a title without opening its menu.
        const QPointF at = m_bar->actionGeometry(title).center();
        QMouseEvent hover(QEvent::MouseMove, at, m_bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        static_cast<QObject *>(m_bar.data())->event(&hover);
    }

    void Clicked(QObject *watched, const QMouseEvent *mouse)
    {
        if (!mouse->spontaneous() || !watched->isWidgetType() || !m_bar || !m_from || !m_bar->hasFocus()
            || QApplication::activePopupWidget())
            return;
        auto *pressed = static_cast<QWidget *>(watched);
        if (pressed->window() != m_bar->window() || m_from->window() != m_bar->window() || !m_from->isVisible()
            || !m_from->isEnabled())
            return;
        if (pressed == m_bar && m_bar->actionAt(mouse->position().toPoint()))
            return;
        QWidget *from = m_from;
        m_from = nullptr;
        HandBack(m_bar, from);
    }

    static void HandBack(QMenuBar *bar, QWidget *from)
    {
        from->setFocus(Qt::MenuBarFocusReason);
        // The bar's own Esc, past the filters, once the keyboard is back: it
        // ends the bar's keyboard mode and its highlight, which its focus-out
        // keeps while it believes a menu of its own is open. Kept, a lone Alt
        // would end that mode instead of starting it.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        static_cast<QObject *>(bar)->event(&escape);
    }

    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_from; // the control the bar took the keyboard from
    QPointer<QAction> m_title; // the title highlighted when the window lost the keyboard
};

// Every button's Alt+letter presses it at once (see PressMnemonicAtOnce).
class MnemonicFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return ApplicationShell::PressMnemonicAtOnce(watched, event, true);
    }
};

// An Alt+letter that no button, menu or action took (the shortcut map had
// none for it) would be typed into the focused field as a plain letter. It
// does nothing. An open list gets it first (it takes its row and types the
// key again, which then comes here). AltGr characters are no Alt+letter: the
// toolkit reports AltGr apart from Alt here, and as Ctrl+Alt where the
// system does.
class UnownedAltLetterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        return ApplicationShell::IsUnownedAltLetter(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched));
    }
};

// An open drop-down list holds the keyboard: the window's own keys would end
// in the list (typed into the control, or lost). They first close the list as
// Tab would, then act on the window. Tab in a plain combo box's list takes
// the highlighted row and moves on, as it does in the program's own lists.
class OpenListKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            if (WindowsCloseInTheList(static_cast<QWidget *>(watched), event))
                return true;
            ComboListClosing(static_cast<QWidget *>(watched));
            return WindowClosing(static_cast<QWidget *>(watched));
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto *w = static_cast<QWidget *>(watched); w->isWindow() && w->isModal())
                ++g_modalShows;
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return ListClosingKey(watched, static_cast<QKeyEvent *>(event))
                   || F4InComboList(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyPress && AltUpOnClosedCombo(watched, static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() != QEvent::KeyPress || !event->spontaneous() || !watched->isWidgetType())
            return false;
        if (PageKeyInCombo(watched, static_cast<QKeyEvent *>(event)))
            return true;
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || qobject_cast<QMenu *>(popup) || static_cast<QWidget *>(watched)->window() != popup)
            return false;
        QPointer<QWidget> owner = popup->parentWidget();
        if (!owner || owner->window() == popup)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        auto *combo = qobject_cast<QComboBox *>(owner.data());
        const bool plainTab = tab && combo && !ownsListKeys(combo);
        QPointer<QWidget> window = owner->window();
        if (!plainTab && !ApplicationShell::IsWindowKey(key, window))
            return false;
        ApplicationShell::Guard(owner, [&] {
            const int shown = g_modalShows;
            AcceptList(owner, popup);
            if (!window)
                return;
            // Taking the row brought up a box (a check of the value): the
            // window gets the keyboard back only after its answer, so the
            // key acts then, ahead of the keys typed after the answer.
            const bool closes = (key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_F4;
            if (shown != g_modalShows && !closes && g_keyKeeper && g_keyKeeper(key))
                return;
            retype(window, key);
        });
        return true;
    }

private:
    static void AcceptList(QPointer<QWidget> owner, QWidget *popup)
    {
        AcceptListEvent accept;
        QCoreApplication::sendEvent(owner, &accept);
        if (!accept.isAccepted() && owner) {
            if (auto *c = qobject_cast<QComboBox *>(owner.data()))
                takeHighlighted(c);
        }
        if (QApplication::activePopupWidget() == popup)
            popup->hide();
    }

    // F4, Alt+Down and Alt+Up close an open list taking its row, as Enter
    // would, on every kind of list; the toolkit's combo box would drop the
    // row (and take Alt+Up as Up). The key does nothing more: its press and
    // release, handed to the closed list, end there.
    static bool ListClosingKey(QObject *watched, QKeyEvent *key)
    {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool closes = (key->key() == Qt::Key_F4 && mods == Qt::NoModifier)
                            || ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && mods == Qt::AltModifier);
        QWidget *popup = QApplication::activePopupWidget();
        if (!closes || !popup || qobject_cast<QMenu *>(popup) || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != popup)
            return false;
        QPointer<QWidget> owner = popup->parentWidget();
        if (!owner || owner->window() == popup)
            return false;
        ApplicationShell::Guard(owner, [&] { AcceptList(owner, popup); });
        key->accept();
        return true;
    }

    // Alt+Up on a combo box with its list closed opens the list as Alt+Down
    // does, by the combo's own rules; the toolkit's combo box would take it
    // as Up and step to the item above, a change of the value nobody picked.
    static bool AltUpOnClosedCombo(QObject *watched, QKeyEvent *key)
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || key->key() != Qt::Key_Up || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier
            || (combo->view() && combo->view()->isVisible()))
            return false;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, key->modifiers());
        ApplicationShell::Guard(combo, [&] { QCoreApplication::sendEvent(combo, &down); });
        return true;
    }

    // A combo box's list closes itself on F4 with any modifier, before the
    // key arrives: Alt+F4 takes the highlighted row first, then goes on to
    // the window as a key typed on the closed list.
    static bool F4InComboList(QObject *watched, QKeyEvent *key)
    {
        QWidget *popup = QApplication::activePopupWidget();
        if (key->key() != Qt::Key_F4 || !(key->modifiers() & Qt::AltModifier) || !popup || !watched->isWidgetType() ||
            static_cast<QWidget *>(watched)->window() != popup)
            return false;
        auto *combo = qobject_cast<QComboBox *>(popup->parentWidget());
        if (!combo || ownsListKeys(combo))
            return false;
        ApplicationShell::Guard(combo, [&] { AcceptList(combo, popup); });
        return false;
    }

    // A combo box's list that the toolkit closes because another window took
    // the focus (a click there, or the window manager's choice) ends as a
    // press elsewhere ends it.
    static void ComboListClosing(QWidget *popup)
    {
        auto *combo = popup->windowType() == Qt::Popup ? qobject_cast<QComboBox *>(popup->parentWidget()) : nullptr;
        if (!combo || !popup->isVisible() || combo->view()->window() != popup)
            return;
        ApplicationShell::Guard(combo, [&] {
            if (ownsListKeys(combo))
                combo->hidePopup();
            else
                takeHighlighted(combo);
        });
    }

    // The window closes (Alt+F4 goes to the window manager, which closes it)
    // while one of its lists is open: the list's row is taken first.
    static bool WindowClosing(QWidget *window)
    {
        QWidget *popup = QApplication::activePopupWidget();
        if (!window->isWindow() || !popup || qobject_cast<QMenu *>(popup) || !popup->parentWidget() ||
            popup->parentWidget()->window() != window)
            return false;
        ApplicationShell::Guard(window, [&] { AcceptList(popup->parentWidget(), popup); });
        return false;
    }

    // The window manager's close of the window, handed to the window's open
    // list: Alt+F4 typed right behind the keys that opened the list is the
    // window manager's, and its close, kept behind those keys, goes where
    // they went, to the list that holds the keyboard by then. Closing only
    // the list would lose it: it acts as Alt+F4 typed in the list, the list
    // taking its row, then the window closing. The toolkit's own close of a
    // list (another window took the focus) is no spontaneous one.
    static bool WindowsCloseInTheList(QWidget *popup, QEvent *event)
    {
        if (!event->spontaneous() || popup->windowType() != Qt::Popup || qobject_cast<QMenu *>(popup)
            || !popup->parentWidget())
            return false;
        QPointer<QWidget> owner = popup->parentWidget();
        QPointer<QWidget> window = owner->window();
        if (window == popup)
            return false;
        event->ignore();
        ApplicationShell::Guard(owner, [&] {
            if (popup->isVisible())
                AcceptList(owner, popup);
            if (window)
                window->close();
        });
        return true;
    }

    // A combo box without an edit takes Ctrl+Tab for its type-ahead search;
    // it is the page switch of the window, which the combo's parents do.
    static bool PageKeyInCombo(QObject *watched, QKeyEvent *key)
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || combo->isEditable() || !(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !combo->parentWidget() || combo->isWindow())
            return false;
        QCoreApplication::sendEvent(combo->parentWidget(), key);
        return true;
    }
};

void sendCancelMode(QWidget *pressed)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !pressed || focus == pressed || focus->isAncestorOf(pressed))
        return;
    CancelModeEvent cancel(pressed);
    QCoreApplication::sendEvent(focus, &cancel);
}

// What a click gives the focus to: the pressed widget or the nearest parent
// that takes the focus by clicks.
void giveClickFocus(QWidget *pressed)
{
    for (QWidget *w = pressed; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            if (!w->window()->isActiveWindow())
                w->activateWindow();
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
    }
}

// Cancel mode and drop-down lists. A press reaches the filter once for every
// parent it is passed on to: only the first delivery counts.
class MousePressFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) ||
            !event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (mouse->timestamp() == m_lastTime && at == m_lastAt && event->type() == m_lastType)
            return false;
        m_lastTime = mouse->timestamp();
        m_lastAt = at;
        m_lastType = event->type();
        auto *pressed = static_cast<QWidget *>(watched);
        QWidget *popup = QApplication::activePopupWidget();
        if (popup && (pressed == popup || popup->isAncestorOf(pressed))) {
            if (popup->rect().contains(popup->mapFromGlobal(at)))
                return false;
            // A menu keeps the toolkit's way on the menu bar and on the
            // menus; a press elsewhere closes the menus and then acts as a
            // click, as a list does.
            if (qobject_cast<QMenu *>(popup)) {
                QWidget *under = QApplication::widgetAt(at);
                if (!under || qobject_cast<QMenuBar *>(under) || qobject_cast<QMenu *>(under))
                    return false;
                CloseMenus();
                popup = QApplication::activePopupWidget();
                if (popup) // a list under the menus: the toolkit's way
                    return false;
                ReplayOn(QApplication::widgetAt(at), nullptr, mouse, at);
                return true;
            }
            Replay(popup, mouse, at);
            return true;
        }
        sendCancelMode(pressed);
        return false;
    }

private:
    static void Replay(QWidget *popup, const QMouseEvent *mouse, QPoint at)
    {
        QPointer<QWidget> owner = popup->parentWidget();
        if (auto *combo = qobject_cast<QComboBox *>(owner.data()); combo && !ownsListKeys(combo))
            takeHighlighted(combo);
        else if (combo)
            combo->hidePopup();
        else
            popup->close();
        ReplayOn(QApplication::widgetAt(at), owner, mouse, at);
    }

    // Every open menu closes; the menu bar lets go of the keyboard with them.
    static void CloseMenus()
    {
        for (int guard = 0; guard < 16; ++guard) {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                break;
            menu->close();
        }
    }

    // The press that closed a pop-up acts as a click on what lies under it:
    // the focus goes there and the press follows. A press on the pop-up's
    // own control (owner) only closed it.
    static void ReplayOn(QWidget *target, QPointer<QWidget> owner, const QMouseEvent *mouse, QPoint at)
    {
        if (!target || QApplication::activePopupWidget() || (owner && (target == owner || owner->isAncestorOf(target))))
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && target->window() != modal && !modal->isAncestorOf(target->window()))
            return;
        QPointer<QWidget> guard(target);
        sendCancelMode(target);
        if (guard)
            giveClickFocus(target);
        QWindow *window = guard ? guard->window()->windowHandle() : nullptr;
        if (!window)
            return;
        const QPointF local = window->mapFromGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, local, QPointF(at), mouse->button(), mouse->buttons(),
                          mouse->modifiers());
        QCoreApplication::sendEvent(window, &press);
    }

    quint64 m_lastTime = 0;
    QPoint m_lastAt;
    QEvent::Type m_lastType = QEvent::None;
};

QPointer<QCoreApplication> g_installedOn;

} // namespace

QEvent::Type AcceptListEvent::type()
{
    static const auto registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

const char *ApplicationShell::OwnListKeysProperty = "ownListKeys";

bool ApplicationShell::PressMnemonicAtOnce(QObject *watched, QEvent *event, bool takeFocus)
{
    if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent *>(event)->isAmbiguous())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    if (takeFocus && button->focusPolicy() != Qt::NoFocus) {
        button->setFocus(Qt::ShortcutFocusReason);
        // The control left refused its value and took the focus back: the
        // button does not act (its message was the answer).
        if (button->window()->focusWidget() != button)
            return true;
    }
    button->click();
    return true;
}

#ifdef GENCOT_XCB_FOCUS
namespace {

// Keys the X server sent to a window that handed the keyboard back, before
// it took the hand-over in. Once the window is hidden the toolkit no longer
// knows its X window and drops them without a trace; they are the keys the
// clerk typed right after the answer, so they go to the window the keyboard
// was handed to, in the order typed.
class KeysToAClosedWindow : public QAbstractNativeEventFilter
{
public:
    // marked: a zero-length change of the marker property of that window
    // was sent right behind the hand-over; its notice tells the server's
    // time when it took the hand-over in.
    void HandedBack(QWidget *closing, xcb_window_t from, QWidget *to, xcb_window_t marked, xcb_atom_t marker)
    {
        m_handovers.removeIf([from](const Handover &h) { return h.from == from || !h.to; });
        // Only the last few: a key in flight is one the server sent before
        // it took the hand-over, read at the latest a moment after it.
        while (m_handovers.size() >= 4)
            m_handovers.removeFirst();
        Handover h{closing, from, to, ServerTimeNow(), m_lastTimeSeen.isValid(), marked, {}};
        h.since.start();
        m_handovers.append(h);
        m_marker = marker;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            RedirectClose(reinterpret_cast<xcb_client_message_event_t *>(event));
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) {
            NoteTime(event);
            if (kind == XCB_PROPERTY_NOTIFY)
                return NoteMarker(reinterpret_cast<const xcb_property_notify_event_t *>(event));
            return false;
        }
        // Press and release share their layout.
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        NoteTime(key->time);
        if (m_handovers.isEmpty())
            return false;
        // A key typed well after a hand-over was no key in flight: the
        // window ids are reused by the server, also for other programs.
        // Until the hand-over's marker is read, every key read was sent
        // before the server took the hand-over in: it is in flight.
        m_handovers.removeIf([key](const Handover &h) {
            return !h.to || !h.to->isVisible() || (h.timed && !h.Unmarked() && qint32(key->time - h.time) > kInFlightMs);
        });
        for (const Handover &h : std::as_const(m_handovers)) {
            if (h.from != key->event)
                continue;
            // While the window is up (the answer not yet read), its keys are its own.
            if (h.closing && h.closing->isVisible())
                return false;
            if (KnownToTheToolkit(key->event))
                return false; // the id is another window's now
            QWindow *target = h.to->window()->windowHandle();
            // A window opened since (another message) blocks the one the
            // keyboard was handed to, and the toolkit would drop the key
            // there: it goes where the clerk's next key goes, to that window.
            if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != target && modal->isVisible())
                target = modal;
            if (target && target->handle()) {
                key->event = xcb_window_t(target->winId());
                key->child = XCB_WINDOW_NONE;
            }
            return false;
        }
        return false;
    }

private:
    // The window manager closes the window it takes for the active one: in
    // a burst typed at once that may still be the answered window, gone by
    // the time its close is read, and the toolkit drops a close to a window
    // it no longer knows. The clerk closed the window the keyboard went
    // back to, as with the keys typed with it.
    void RedirectClose(xcb_client_message_event_t *message)
    {
        if (m_handovers.isEmpty() || message->format != 32 || KnownToTheToolkit(message->window))
            return;
        const auto it = std::find_if(m_handovers.cbegin(), m_handovers.cend(), [message](const Handover &h) {
            return h.from == message->window && h.to && h.to->isVisible();
        });
        if (it == m_handovers.cend() || !IsDeleteWindow(message))
            return;
        QWindow *target = it->to->window()->windowHandle();
        if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != target && modal->isVisible())
            target = modal;
        if (target && target->handle())
            message->window = xcb_window_t(target->winId());
    }

    static bool IsDeleteWindow(const xcb_client_message_event_t *message)
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return false;
        using InternAtom = xcb_intern_atom_cookie_t (*)(xcb_connection_t *, uint8_t, uint16_t, const char *);
        using InternAtomReply = xcb_intern_atom_reply_t *(*)(xcb_connection_t *, xcb_intern_atom_cookie_t,
                                                             xcb_generic_error_t **);
        static const auto functions = [] {
            void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
            return std::pair{library ? reinterpret_cast<InternAtom>(dlsym(library, "xcb_intern_atom")) : nullptr,
                             library ? reinterpret_cast<InternAtomReply>(dlsym(library, "xcb_intern_atom_reply")) : nullptr};
        }();
        if (!functions.first || !functions.second)
            return false;
        const auto atom = [&](const QByteArray &name) {
            xcb_intern_atom_reply_t *reply = functions.second(
                x11->connection(), functions.first(x11->connection(), 1, uint16_t(name.size()), name.constData()), nullptr);
            const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return a;
        };
        // Once per connection (tests make one application after another).
        static xcb_connection_t *atomsOf = nullptr;
        static xcb_atom_t protocols = XCB_ATOM_NONE, deleteWindow = XCB_ATOM_NONE;
        if (atomsOf != x11->connection()) {
            atomsOf = x11->connection();
            protocols = atom(QByteArrayLiteral("WM_PROTOCOLS"));
            deleteWindow = atom(QByteArrayLiteral("WM_DELETE_WINDOW"));
        }
        return protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE && message->type == protocols
               && message->data.data32[0] == deleteWindow;
    }

    // A key the server sent to the closed window before it took the
    // hand-over in bears a time before it; this much later, even on a
    // loaded machine, a key was typed after it.
    static constexpr qint32 kInFlightMs = 2000;

    // The notice of a hand-over's marker: the server's exact time then.
    bool NoteMarker(const xcb_property_notify_event_t *notice)
    {
        if (m_marker == XCB_ATOM_NONE || notice->atom != m_marker)
            return false;
        for (Handover &h : m_handovers) {
            if (h.marked == notice->window) {
                h.marked = XCB_WINDOW_NONE;
                h.time = notice->time;
                h.timed = true;
                break;
            }
        }
        return true; // the program's own marker: nothing for the toolkit
    }

    static bool KnownToTheToolkit(xcb_window_t id)
    {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [id](QWindow *w) { return w->handle() && xcb_window_t(w->winId()) == id; });
    }

    // The server's clock, as told by the last event that carries it.
    void NoteTime(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            // The pointer events share the key events' layout up to the time.
            NoteTime(reinterpret_cast<const xcb_key_press_event_t *>(event)->time);
            break;
        case XCB_PROPERTY_NOTIFY: NoteTime(reinterpret_cast<const xcb_property_notify_event_t *>(event)->time); break;
        default: break;
        }
    }
    void NoteTime(xcb_timestamp_t time)
    {
        if (time == XCB_CURRENT_TIME)
            return;
        m_lastTime = time;
        m_lastTimeSeen.start();
    }
    // The server's time now, at the latest: the last one told, and the time
    // gone by since it was read (the server's clock counts milliseconds).
    xcb_timestamp_t ServerTimeNow() const
    {
        return m_lastTimeSeen.isValid() ? xcb_timestamp_t(m_lastTime + m_lastTimeSeen.elapsed()) : m_lastTime;
    }

    struct Handover
    {
        QPointer<QWidget> closing;
        xcb_window_t from;
        QPointer<QWidget> to;
        xcb_timestamp_t time; // the server's, when the keyboard was handed over
        bool timed;           // no event told the server's time before
        xcb_window_t marked;  // the marker's notice is still to come on it
        QElapsedTimer since;
        // A marker whose notice never came (its window went) leaves the
        // reckoned time, a while later.
        bool Unmarked() const { return marked != XCB_WINDOW_NONE && since.elapsed() < kMarkerPatienceMs; }
    };
    static constexpr qint64 kMarkerPatienceMs = 10000;
    QList<Handover> m_handovers;
    xcb_atom_t m_marker = XCB_ATOM_NONE;
    xcb_timestamp_t m_lastTime = 0;
    QElapsedTimer m_lastTimeSeen;
};

KeysToAClosedWindow &keysToAClosedWindow()
{
    static KeysToAClosedWindow filter;
    // Again on a new application object (tests make one after another).
    static QPointer<QCoreApplication> installedOn;
    if (installedOn != QCoreApplication::instance()) {
        installedOn = QCoreApplication::instance();
        installedOn->installNativeEventFilter(&filter);
    }
    return filter;
}

// Right behind the hand-over: a zero-length change of a property of the
// window the keyboard goes to. The server stamps its notice with its own
// time when it took the hand-over in, however late the program reads it.
xcb_atom_t MarkHandOver(xcb_connection_t *connection, xcb_window_t window)
{
    using InternAtom = xcb_intern_atom_cookie_t (*)(xcb_connection_t *, uint8_t, uint16_t, const char *);
    using InternAtomReply = xcb_intern_atom_reply_t *(*)(xcb_connection_t *, xcb_intern_atom_cookie_t, xcb_generic_error_t **);
    using ChangeProperty = xcb_void_cookie_t (*)(xcb_connection_t *, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint8_t,
                                                 uint32_t, const void *);
    static const auto functions = [] {
        void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        struct
        {
            InternAtom intern;
            InternAtomReply reply;
            ChangeProperty change;
        } f{library ? reinterpret_cast<InternAtom>(dlsym(library, "xcb_intern_atom")) : nullptr,
            library ? reinterpret_cast<InternAtomReply>(dlsym(library, "xcb_intern_atom_reply")) : nullptr,
            library ? reinterpret_cast<ChangeProperty>(dlsym(library, "xcb_change_property")) : nullptr};
        return f;
    }();
    if (!functions.intern || !functions.reply || !functions.change)
        return XCB_ATOM_NONE;
    // Once per connection (tests make one application after another).
    static xcb_connection_t *atomOf = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atomOf != connection) {
        static const char name[] = "GENCOT_KEYBOARD_HANDED_BACK";
        xcb_intern_atom_reply_t *reply =
            functions.reply(connection, functions.intern(connection, 0, uint16_t(sizeof name - 1), name), nullptr);
        atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        atomOf = connection;
    }
    if (atom != XCB_ATOM_NONE)
        functions.change(connection, XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_STRING, 8, 0, nullptr);
    return atom;
}

// The two calls of the hand-over. The platform plugin has the library
// loaded; the program does not link it.
struct FocusCalls
{
    using SetInputFocus = xcb_void_cookie_t (*)(xcb_connection_t *, uint8_t, xcb_window_t, xcb_timestamp_t);
    using Unmap = xcb_void_cookie_t (*)(xcb_connection_t *, xcb_window_t);
    using Flush = int (*)(xcb_connection_t *);
    SetInputFocus setInputFocus = nullptr;
    Unmap unmap = nullptr;
    Flush flush = nullptr;
};

const FocusCalls &focusCalls()
{
    static const FocusCalls calls = [] {
        void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        FocusCalls c;
        if (library) {
            c.setInputFocus = reinterpret_cast<FocusCalls::SetInputFocus>(dlsym(library, "xcb_set_input_focus"));
            c.unmap = reinterpret_cast<FocusCalls::Unmap>(dlsym(library, "xcb_unmap_window"));
            c.flush = reinterpret_cast<FocusCalls::Flush>(dlsym(library, "xcb_flush"));
        }
        return c;
    }();
    return calls;
}

} // namespace
#endif

void ApplicationShell::HandKeyboardBack(QWidget *closing, QWidget *to)
{
#ifdef GENCOT_XCB_FOCUS
    if (!closing || !to || !to->isVisible() || to->window() == closing->window())
        return;
    // A window being hidden is no longer the active one, though the server
    // still sends it the keyboard.
    if (!closing->isActiveWindow()
        && (!closing->window()->windowHandle() || QGuiApplication::focusWindow() != closing->window()->windowHandle()))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow *target = to->window()->windowHandle();
    const FocusCalls &calls = focusCalls();
    if (!x11 || !x11->connection() || !target || !calls.setInputFocus || !calls.unmap || !calls.flush)
        return;
    QWindow *from = closing->window()->windowHandle();
    calls.setInputFocus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(target->winId()), XCB_CURRENT_TIME);
    if (from && from->handle()) {
        // On a busy machine the window manager may act late on its own
        // activation of the closing window and give it the keyboard again
        // after the hand-over: the window's going would then leave the
        // keyboard with none of the program's windows, and keys typed
        // meanwhile would be lost. Taken off the screen in the same breath
        // as the hand-over, the window can take the keyboard no more; the
        // hand-over made again covers an activation that came in between.
        calls.unmap(x11->connection(), xcb_window_t(from->winId()));
        calls.setInputFocus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(target->winId()), XCB_CURRENT_TIME);
    }
    const xcb_atom_t marker = MarkHandOver(x11->connection(), xcb_window_t(target->winId()));
    calls.flush(x11->connection());
    const xcb_window_t marked = marker == XCB_ATOM_NONE ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(target->winId());
    if (from && from->handle())
        keysToAClosedWindow().HandedBack(closing->window(), xcb_window_t(from->winId()), to->window(), marked, marker);
#else
    Q_UNUSED(closing);
    Q_UNUSED(to);
#endif
}

bool ApplicationShell::IsUnownedAltLetter(const QKeyEvent *key, const QWidget *receiver)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier || key->text().size() != 1)
        return false;
    const int k = key->key();
    const QChar c = key->text().at(0);
    if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || c.isLetterOrNumber()))
        return false;
    if (!receiver || receiver->window()->windowType() == Qt::Popup)
        return false;
    // The fields that would type it or search by it; other widgets (a list
    // that records the key pressed) keep their own keys.
    return qobject_cast<const QLineEdit *>(receiver) || qobject_cast<const QTextEdit *>(receiver)
           || qobject_cast<const QPlainTextEdit *>(receiver) || qobject_cast<const QAbstractSpinBox *>(receiver)
           || qobject_cast<const QComboBox *>(receiver);
}

bool ApplicationShell::IsWindowKey(const QKeyEvent *key, const QWidget *window)
{
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (k) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_unknown: return false;
    default: break;
    }
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && (mods & Qt::ControlModifier))
        return true;
    if (mods & Qt::AltModifier)
        return k != Qt::Key_Up && k != Qt::Key_Down;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return k != Qt::Key_F4 || mods != Qt::NoModifier; // F4 opens and closes the list
    if ((mods & Qt::ControlModifier) && window) {
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *action : window->findChildren<QAction *>())
            if (action->shortcuts().contains(pressed))
                return true;
    }
    return false;
}

QEvent::Type CancelModeEvent::type()
{
    static const auto registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

void ApplicationShell::SetExceptionHandler(ExceptionHandler handler)
{
    g_exceptionHandler = std::move(handler);
}

bool ApplicationShell::HasExceptionHandler()
{
    return bool(g_exceptionHandler);
}

void ApplicationShell::HandleException(QObject *sender, std::exception_ptr e)
{
    if (!e)
        e = std::current_exception();
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        if (!g_exceptionHandler) {
            reportUnhandled(ex.what());
            return;
        }
        try {
            g_exceptionHandler(sender, ex);
        } catch (const std::exception &inner) {
            reportUnhandled(inner.what());
        } catch (...) {
            reportUnhandled("?");
        }
    } catch (...) {
        reportUnhandled("?");
    }
}

void ApplicationShell::Guard(QObject *sender, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        HandleException(sender, std::current_exception());
    }
}

bool ApplicationShell::Deliver(QObject *receiver, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        HandleException(receiver, std::current_exception());
        return true;
    }
}

void ApplicationShell::SetIdleHandler(IdleHandler handler)
{
    g_idleHandler = std::move(handler);
}

void ApplicationShell::SetActionUpdate(QAction *action, std::function<void(QAction *)> onUpdate)
{
    if (!action)
        return;
    const bool known = actionUpdates().contains(action);
    if (!onUpdate) {
        actionUpdates().remove(action);
        return;
    }
    actionUpdates().insert(action, std::move(onUpdate));
    if (!known)
        QObject::connect(action, &QObject::destroyed, [action] { actionUpdates().remove(action); });
}

void ApplicationShell::Idle()
{
    if (g_inIdle)
        return;
    g_inIdle = true;
    if (g_idleHandler)
        Guard(nullptr, g_idleHandler);
    // A handler may free actions or windows: walk a copy, check each again.
    const QList<QAction *> actions = actionUpdates().keys();
    for (QAction *action : actions) {
        const auto it = actionUpdates().constFind(action);
        if (it == actionUpdates().constEnd())
            continue;
        const QWidget *window = windowOf(action);
        if (!window || !window->isVisible())
            continue;
        const auto update = it.value();
        Guard(action, [&] { update(action); });
    }
    g_inIdle = false;
}

void ApplicationShell::UpdateActionsOfKey(const QKeySequence &key, const QWidget *window)
{
    if (g_inIdle || key.isEmpty())
        return;
    const QList<QAction *> actions = actionUpdates().keys();
    for (QAction *action : actions) {
        const auto it = actionUpdates().constFind(action);
        if (it == actionUpdates().constEnd() || !action->shortcuts().contains(key) || windowOf(action) != window)
            continue;
        const auto update = it.value();
        Guard(action, [&] { update(action); });
    }
}

void ApplicationShell::SetKeyHook(KeyHook hook)
{
    g_keyHook = std::move(hook);
}

bool ApplicationShell::HasKeyHook()
{
    return bool(g_keyHook);
}

void ApplicationShell::SetKeyKeeper(KeyKeeper keeper)
{
    g_keyKeeper = std::move(keeper);
}

void ApplicationShell::SetHelpHook(HelpHook hook)
{
    g_helpHook = std::move(hook);
}

bool ApplicationShell::InvokeHelp(int command, qint64 data, bool &callHelp)
{
    if (!g_helpHook)
        return false;
    return g_helpHook(command, data, callHelp);
}

QString ApplicationShell::HelpFile()
{
    return g_helpFile;
}

void ApplicationShell::SetHelpFile(const QString &file)
{
    g_helpFile = file;
}

void ApplicationShell::Terminate(int exitCode)
{
    if (!g_terminated)
        g_terminateCode = exitCode;
    g_terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::exit(g_terminateCode);
}

bool ApplicationShell::Terminated()
{
    return g_terminated;
}

int ApplicationShell::TerminateCode()
{
    return g_terminateCode;
}

int ApplicationShell::Run()
{
    if (g_terminated || !QCoreApplication::instance())
        return g_terminateCode;
    const int code = QCoreApplication::exec();
    return g_terminated ? g_terminateCode : code;
}

void ApplicationShell::ResetTerminated()
{
    g_terminated = false;
    g_terminateCode = 0;
}

void ApplicationShell::TrimWorkingSet()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ApplicationShell::Install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_installedOn == app)
        return;
    g_installedOn = app;
    app->installEventFilter(new EnterFilter(app));
    app->installEventFilter(new OpenListKeyFilter(app));
    // Ahead of the one above: it sees a key while the list is still open.
    app->installEventFilter(new ClosedPopupKeyFilter(app));
    app->installEventFilter(new MousePressFilter(app));
    app->installEventFilter(new MnemonicFilter(app));
    app->installEventFilter(new ShortcutUpdateFilter(app));
    app->installEventFilter(new UnownedAltLetterFilter(app));
    if (auto *gui = qobject_cast<QApplication *>(app))
        app->installEventFilter(new MenuBarHandBack(gui));
    WatchFramePresses(app);
    WatchKeysAheadOfModalWindows(app);
    WatchTheWindowManagersCloseKey(app);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, app, &ApplicationShell::Idle);
}

ShellApplication::ShellApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    ApplicationShell::Install();
}

bool ShellApplication::notify(QObject *receiver, QEvent *event)
{
    return ApplicationShell::Deliver(receiver, [&] { return QApplication::notify(receiver, event); });
}

} // namespace platform::ui
