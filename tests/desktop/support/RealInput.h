#pragma once
// Real input for the real-desktop tests: keys and clicks go to the X server
// through its test extension (XTest), exactly as a keyboard and a mouse would
// send them, so they reach whatever window and widget the window manager and
// the program gave the focus to, not the widget a test names. Each call
// returns once the program has handled what it sent, or once a modal loop
// it opened has ended.
//
//     desktop::ModalAnswer answer({desktop::Key(Qt::Key_Return)});
//     desktop::type(QStringLiteral("31/02/2024"));
//     desktop::press(Qt::Key_Tab);          // the date message comes and is answered
//     EXPECT_EQ(answer.texts(), QStringList{...});
#include "app/MessageBoxFlags.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

// Names a message box's icon in a failed comparison.
inline void PrintTo(TMessageIcon icon, std::ostream *os)
{
    static const char *const names[] = {"none", "error", "question", "warning", "information"};
    *os << names[int(icon)];
}

struct _XDisplay; // Xlib's Display

namespace desktop {

struct Key
{
    Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) : key(key), modifiers(modifiers) {}
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Presses and releases a key, holding the modifiers (GroupSwitchModifier
// holds AltGr, the third level of the server's layout).
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void press(const Key &key);
// Types text character by character (accents and capitals included).
void type(const QString &text);
// Types as a fast typist does: every key reaches the X server before the
// program handled the first ("\n" is Enter, "\t" Tab); returns once the
// program handled them all.
void typeAhead(const QString &text);
// Types text at a clerk's pace: each key goes out pauseMs after the one
// before, whether or not the program handled it yet; returns once the
// program handled them all.
void typePaced(const QString &text, int pauseMs);
// Presses keys as a fast typist does, each reaching the X server before the
// program handled the one before; returns once the program handled them all.
void pressAhead(const QList<Key> &keys);
// One key going down or up, for keys a hand holds across each other.
struct KeyMove
{
    Qt::Key key;
    bool down;
};
// Sends the moves in the order given, all in one burst, as a hand rolling
// from one key to the next sends them (Alt down, Down down, Alt up, Down
// up); returns once the program handled them all.
void moveKeysAhead(const QList<KeyMove> &moves);
// The same; once the X server took every key in, and before the program
// handled them, runs sent.
void pressAhead(const QList<Key> &keys, const std::function<void()> &sent);
// Moves the pointer onto a point of a widget and clicks there.
void click(QWidget *widget, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget *widget, QPoint pos = QPoint(-1, -1));
// Clicks the middle of the title bar the window manager framed the window
// with, as a clerk does who takes the window to move it: the window manager
// gets the click, not the program (unless a list of the program holds the
// pointer).
void clickTitleBar(QWidget *window);
// Moves the pointer without clicking (dragging, while a button is held).
void moveTo(QWidget *widget, QPoint pos = QPoint(-1, -1));
// Moves the pointer onto a point of a widget and presses a button there,
// holding it until buttonUp: a drag is buttonDown, moveTo..., buttonUp.
void buttonDown(QWidget *widget, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
// Releases the button where the pointer is now.
void buttonUp(Qt::MouseButton button = Qt::LeftButton);

// How long a wait goes on before it gives up. Generous on purpose: a wait
// that succeeds returns at once, and a machine running many desktops side by
// side may take seconds to map, focus or repaint a window.
inline constexpr int kPatienceMs = 30000;

// Processes events until the condition holds; false after the time-out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kPatienceMs);
// Shows a window and waits until the window manager made it the active one
// and the X server sends it the keyboard.
bool showAndActivate(QWidget *window, int timeoutMs = kPatienceMs);
// Waits until the X server sends the keyboard to the widget's window (a
// window just closed may have left it elsewhere for a moment) and the
// program knows the window is active.
bool waitForInputFocus(QWidget *window, int timeoutMs = kPatienceMs);
// Waits until everything sent so far was handled by the program.
void sync();

// The widget that has the keyboard focus now, as the program sees it.
QWidget *focused();

// Keys sent by another client of the X server, on a thread of its own, as
// a clerk's keyboard sends them while the program is busy: `first` goes at
// once; `rest` goes, with no pause between keys, the moment the server took
// `window` off the screen (its unmap), before the window manager handed the
// keyboard on. Keys typed from the program's own thread cannot arrive then.
// Letters, digits, Enter, Esc, F-keys, with Shift, Ctrl or Alt.
//
// With AheadOfItsClose, `rest` goes right behind `first`, and the server
// takes both in before any request another client makes meanwhile: the
// window manager's close of Alt+F4 comes after every key, as it may when
// the manager is slow to act on its key.
//
// With OnceLetGo, the server takes no request of the program's from `first`
// on: `rest` goes when letGo() is called (once the program took `first` in;
// after the patience at the latest), and the server carries out what the
// program asked meanwhile (a menu's release of the keyboard) only after it.
class KeysAsAWindowGoes
{
public:
    enum class Rest { AsItGoes, AheadOfItsClose, OnceLetGo };
    KeysAsAWindowGoes(QWidget *window, const QList<Key> &first, const QList<Key> &rest, Rest when = Rest::AsItGoes);
    // `rest` goes right behind `first`, then the pointer goes onto the middle
    // of `clicked` and clicks there, then `afterTheClick` goes: one burst, as
    // a clerk's hands send it, none of it waiting for the program. The keys
    // after the click wait only for the window manager to let its press
    // through (its click-to-focus grab holds a press, not the keys).
    KeysAsAWindowGoes(QWidget *window, const QList<Key> &first, const QList<Key> &rest, QWidget *clicked,
                      const QList<Key> &afterTheClick);
    ~KeysAsAWindowGoes();
    KeysAsAWindowGoes(const KeysAsAWindowGoes &) = delete;
    KeysAsAWindowGoes &operator=(const KeysAsAWindowGoes &) = delete;

    // With OnceLetGo: `rest` may go.
    void letGo();
    // Every key went out and the server took them in.
    bool sent() const;
    // The window was taken off the screen before `rest` went out (else it
    // went after a patient wait).
    bool behindTheUnmap() const;

private:
    void start();
    struct State;
    std::shared_ptr<State> m_state;
};

// The window manager acting late, on a busy machine, on its own activation
// of a window: from another client of the X server it gives the window the
// keyboard once more the moment the program starts to take it off the
// screen (after whatever the program did with the keyboard then, before
// the window goes). Once, while it lives.
class LateActivation
{
public:
    explicit LateActivation(QWidget *window);
    ~LateActivation();
    LateActivation(const LateActivation &) = delete;
    LateActivation &operator=(const LateActivation &) = delete;

    // The keyboard was given to the window as it went.
    bool done() const { return m_done; }

private:
    ::_XDisplay *m_dpy = nullptr;
    unsigned long m_window = 0;
    bool m_done = false;
    QObject *m_watch = nullptr;
};

// Answers the modal windows that open while it lives, one answer each, in
// order: it waits until the modal window is the active window and one of its
// widgets has the focus (as a clerk would see it), records the window's text,
// and then sends that answer's keys for real. A window left unanswered (more
// windows than answers) is closed with Esc and counted in unexpected().
class ModalAnswer
{
public:
    // An empty answer is a window the keys sent with an earlier answer
    // answer: it is left alone, and closed with Esc (and counted in
    // unexpected()) only when it is still up after a patient wait.
    using Answer = QList<Key>;
    explicit ModalAnswer(QList<Answer> answers);
    // One answer of one key.
    explicit ModalAnswer(const Key &key) : ModalAnswer(QList<Answer>{Answer{key}}) {}
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // Runs inside the modal window before its answer is sent.
    std::function<void(QWidget *modal)> onShown;
    // A modal window the test itself works in (a dialog whose fields it
    // types into): never answered; only the windows it opens are.
    void leave(QWidget *modal) { m_left.append(modal); }
    // Each answer's first key answers; the rest go out right behind it, with
    // no pause for the keyboard to come back to the window (what the clerk
    // types next).
    bool atOnce = false;
    // With atOnce: runs right behind each answering key, before the rest of
    // its keys (a click the clerk makes at once).
    std::function<void()> rightAfter;
    // Each answer's keys all go out in one burst, the answering key included:
    // they reach the X server before the program read the first, so the
    // server sends them all to the window that has the keyboard then.
    bool inOneBurst = false;

    // The text each answered window showed (a message box's message, else its title).
    QStringList texts() const { return m_texts; }
    // Their window titles.
    QStringList titles() const { return m_titles; }
    // Their icons (None for a window that is no ordinary message box).
    QList<TMessageIcon> icons() const { return m_icons; }
    int answered() const { return m_texts.size(); }
    int unexpected() const { return m_unexpected; }
    // A window that never took the focus is reported here instead of answered.
    QStringList failures() const { return m_failures; }

private:
    void poll();
    // Esc for a window it has no answer for; one Esc leaves up is ended.
    void escape(QWidget *modal);

    QList<Answer> m_answers;
    QStringList m_texts, m_titles, m_failures;
    QList<TMessageIcon> m_icons;
    int m_unexpected = 0;
    QPointer<QWidget> m_current;
    QElapsedTimer m_seenAt;
    QPointer<QWidget> m_typedAhead; // answered by keys already sent
    QElapsedTimer m_typedAheadAt;
    QList<QPointer<QWidget>> m_answering;
    QList<QPointer<QWidget>> m_left;
    QList<QPointer<QWidget>> m_before; // modal windows up before it
    QPointer<QWidget> m_escaped;         // given Esc, still up for a moment
    QElapsedTimer m_escapedAt;
    static constexpr int kEscapeMs = 2000;
    class QTimer *m_timer = nullptr;
};

} // namespace desktop
