/*
 * Reads a message-box flags word: each function masks out its own four bits, so the button, icon
 * and default-button choices don't disturb one another.
 */
#include "MessageBoxFlags.h"

TMessageIcon MessageBoxIcon(quint32 flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return TMessageIcon::Error;
    case MB_ICONQUESTION:
        return TMessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return TMessageIcon::Warning;
    case MB_ICONASTERISK:
        return TMessageIcon::Information;
    default:
        return TMessageIcon::None;
    }
}

QList<int> MessageBoxButtons(quint32 flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int MessageBoxDefaultIndex(quint32 flags, qsizetype count, int fallback)
{
    // Counts from zero: 0x100 gives 1, the second button. MB_DEFBUTTON1 is zero, the same as no
    // choice, so it gets the fallback, as does 0x300 with two buttons.
    const int named = int((flags & MB_DEFMASK) >> 8);
    if (named > 0 && named < count)
        return named;
    return fallback;
}
