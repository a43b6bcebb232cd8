#pragma once
// Where the "Enviar a" dialog keeps the line chosen last: the integer
// "LastDestino" in section ProcessFormName of "<WrkDir>EnviarA_<UserName>.ini".
// Without a working folder nothing is read or written (the last destination
// is then 0, none). Owned by the dialog form.
#include "UDestinoExportacion.h"

#include <QString>

class TDestinosExportacionPersistance
{
public:
    TDestinosExportacionPersistance() { SetWrkDir(QString()); }

    QString WrkDir() const { return FWrkDir; }
    // Held with a trailing path delimiter.
    void SetWrkDir(const QString &AValue);
    QString UserName;
    QString ProcessFormName;

    QString IniFileName() const;
    TDestinoExportacion LastSavedDestino() const;
    void SaveSelectedDestino(TDestinoExportacion ASelectedDestino) const;

private:
    bool HasFolder() const { return FWrkDir != QStringLiteral("/"); }
    QString FWrkDir;
};
