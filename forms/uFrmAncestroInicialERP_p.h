#pragma once
// What the files of the ancestor window (uFrmAncestroInicialERP*.cpp) share
// and no one else uses.
#include "foundation/uQvWriteToLog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TLogueoMv;

namespace AncestroInicialERP {

// The application's main form, once one is set.
QPointer<QWidget> &mainFormSlot();

// "TfrmAncestroInicialERP.<method>", as the log names a step of the ancestor.
QString logName(const char *method);

// Start and end lines of one step of the ancestor.
class LogStep
{
public:
    explicit LogStep(const char *method) : m_text(logName(method)) { TManagedLogFile::Write(ltStart, m_text); }
    ~LogStep() { TManagedLogFile::Write(ltDown, m_text); }
    LogStep(const LogStep &) = delete;
    LogStep &operator=(const LogStep &) = delete;

private:
    QString m_text;
};

// The log-on object of the run; null before the start-up made it.
TLogueoMv *logueo();

// The menu bar or one of its menus: they hold the focus only while the clerk
// is in the menus, and give it back to the control when left.
bool EsBarraDeMenu(const QWidget *w);

} // namespace AncestroInicialERP
