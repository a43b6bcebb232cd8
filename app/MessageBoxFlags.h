#pragma once
// The message-box flags and answers of the suite's windows, with the values
// callers have always passed: the low four bits choose the buttons, the next
// four the icon, the next four the default button.
#include <QList>
#include <QString>
#include <QtGlobal>

constexpr quint32 MB_OK = 0x0;
constexpr quint32 MB_OKCANCEL = 0x1;
constexpr quint32 MB_ABORTRETRYIGNORE = 0x2;
constexpr quint32 MB_YESNOCANCEL = 0x3;
constexpr quint32 MB_YESNO = 0x4;
constexpr quint32 MB_RETRYCANCEL = 0x5;
constexpr quint32 MB_CANCELTRYCONTINUE = 0x6;

constexpr quint32 MB_ICONHAND = 0x10;
constexpr quint32 MB_ICONERROR = MB_ICONHAND;
constexpr quint32 MB_ICONSTOP = MB_ICONHAND;
constexpr quint32 MB_ICONQUESTION = 0x20;
constexpr quint32 MB_ICONEXCLAMATION = 0x30;
constexpr quint32 MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr quint32 MB_ICONASTERISK = 0x40;
constexpr quint32 MB_ICONINFORMATION = MB_ICONASTERISK;

constexpr quint32 MB_DEFBUTTON1 = 0x000;
constexpr quint32 MB_DEFBUTTON2 = 0x100;
constexpr quint32 MB_DEFBUTTON3 = 0x200;
constexpr quint32 MB_DEFBUTTON4 = 0x300;

constexpr quint32 MB_SYSTEMMODAL = 0x1000;

constexpr quint32 MB_TYPEMASK = 0x000F;
constexpr quint32 MB_ICONMASK = 0x00F0;
constexpr quint32 MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

enum class TMessageIcon { None, Error, Question, Warning, Information };

// The icon the flags ask for; unknown icon values show none.
TMessageIcon MessageBoxIcon(quint32 flags);

// The answers of the ordinary box's buttons, left to right. Button values with
// no set of their own show the OK button alone.
QList<int> MessageBoxButtons(quint32 flags);

// Whether a countdown may give this answer when time runs out: only one that
// starts nothing (OK, Cancel, No); a Yes or a Retry is the user's to give.
inline bool CountdownMayAnswer(int answer)
{
    return answer == IDOK || answer == IDCANCEL || answer == IDNO;
}

// Position of the default button among Count buttons: the one the default-button
// bits name when there is such a button, otherwise Fallback.
int MessageBoxDefaultIndex(quint32 flags, qsizetype count, int fallback = 0);
