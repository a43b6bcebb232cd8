/*
 * Reads the class list once, at construction, and keeps it upper-cased and sorted, as the binary
 * search in SetWindowState requires. That method works down its choices and stops at the first
 * that applies. The sender must be set before it is called, or nothing happens.
 */
#include "uAdministraVentanas.h"

#include "platform/win/Installation.h"

#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

TAdministraVentanas::TAdministraVentanas()
{
    const QString text = platform::win::Installation::value(QStringLiteral("MaximizedForms")).toUpper();
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (QString name : text.split(separators, Qt::SkipEmptyParts)) {
        name.remove(QLatin1Char('"'));
        if (!name.isEmpty())
            MyStringList << name;
    }
    std::sort(MyStringList.begin(), MyStringList.end());
}

void TAdministraVentanas::SetWindowState()
{
    QWidget *form = Sender();
    if (!form)
        return;
    if (MgrFormPosition.LoadPosition())
        return;
    const QString cls = QString::fromLatin1(form->metaObject()->className()).toUpper();
    if (std::binary_search(MyStringList.cbegin(), MyStringList.cend(), cls)) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    // Forms with another position setting are left where they are.
    const TPosition position = FormPosition(form);
    if (position == poDesigned || position == poDefault)
        MgrFormPosition.CenterForm();
}
