#pragma once
// The placement a window takes when it opens: its stored position, else
// maximized for the listed window classes, else centred. The list of classes
// comes from the installation's "MaximizedForms" value (names separated by
// ";" or blanks). Lives as long as its window; main thread only.
#include "uMgrFormPosition.h"

#include <QStringList>

class TAdministraVentanas
{
public:
    TAdministraVentanas();

    QWidget *Sender() const { return MgrFormPosition.Sender(); }
    void SetSender(QWidget *value) { MgrFormPosition.SetSender(value); }
    QString InitialID() const { return MgrFormPosition.InitialID(); }
    void SetInitialID(const QString &value) { MgrFormPosition.SetInitialID(value); }
    QString SectionId() const { return MgrFormPosition.SectionId(); }
    void SetSectionId(const QString &value) { MgrFormPosition.SetSectionId(value); }

    void SetWindowState();
    void SavePosition() { MgrFormPosition.SavePosition(); }

    TMgrFormPosition MgrFormPosition;
    QStringList MyStringList;
};
