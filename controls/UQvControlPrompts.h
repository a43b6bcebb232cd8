#pragma once
// What the library controls say to the user without knowing the program's
// message box: the beep of a refused key, a Yes/No question and a plain
// message. The application installs its own; tests install recorders.
// Main thread only.
#include <QString>

#include <functional>

namespace QvControlPrompts {

using TBeep = std::function<void()>;
// Answers true for Yes. The question icon, Yes and No buttons, modal to the whole program.
using TConfirm = std::function<bool(const QString &AText, const QString &ACaption)>;
using TShowMessage = std::function<void(const QString &AText)>;

// An empty function puts the default back (the system beep, a QMessageBox).
void SetBeep(TBeep ABeep);
void SetConfirm(TConfirm AConfirm);
void SetShowMessage(TShowMessage AShowMessage);

void Beep();
bool Confirm(const QString &AText, const QString &ACaption);
void ShowMessage(const QString &AText);

} // namespace QvControlPrompts
