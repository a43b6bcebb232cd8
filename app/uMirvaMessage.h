#pragma once
// The suite's modal messages. Every message is logged, its owner window is
// brought forward, its texts are relabelled for the installation's
// legislation, and it is shown either as the ordinary message box or, on an
// installation of the restaurant product, as the suite's large box.
// Main thread only.
#include "MessageBoxFlags.h"

#include <QString>

#include <functional>

class QWidget;

// The message for the screen's active window, without countdown.
int MirvaMessageBox(const QString &Text, const QString &Title, int Flags);

// Answers the pressed button's code (IDOK, IDCANCEL, IDRETRY, IDYES, IDNO);
// 1 when the text is blank, which shows nothing. A Timeout above 0 counts that
// many seconds down and then gives the box's default answer. Never raises.
int MirvaMessageBoxWnd(QWidget *Wnd, const QString &Text, const QString &Title, quint32 Flags, int Timeout);

// What the message box asks of the application context, which fills it in
// while it exists. Unset members: Enter-as-Tab is left alone, texts are not
// relabelled, and the installed modules are read from the installation file.
struct TMirvaMessageContext
{
    // The context's Enter-as-Tab switch, turned off while the suite's box shows.
    bool *EnterPorTab = nullptr;
    // Whether the restaurant product's module is installed.
    std::function<bool()> EsKuvel;
    // Relabels a text for the installation's legislation.
    std::function<void(QString &)> Internacionalizar;
};

void SetMirvaMessageContext(const TMirvaMessageContext &context);
const TMirvaMessageContext &MirvaMessageContext();
