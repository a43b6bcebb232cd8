#pragma once
// This program's application context: the shortcut table, the configuration
// key prefix and index, and the name its main connection is registered under
// (the COT data module's datasets find their connection by it).
#include "app/uInicializacion.h"
#include "platform/win/Installation.h"

#include <QDir>

class TInicializacionVexa : public TInicializacion
{
public:
    using TInicializacion::TInicializacion;

    QString GetShortCutTableName() override { return QStringLiteral("TRA71"); }
    QString GetNameModuleConfigKeys() override { return QStringLiteral("ACCION;FORM"); }
    QString GetIdxAccionForm() override { return QStringLiteral("Vexa"); }
    QString GetDatabaseName() override { return QStringLiteral("dbgenCOT"); }

    // A PEM file of CA certificates the agency's server is verified against
    // instead of the system's (empty: the system's). The installation names
    // one with its value AgencyCaFile (relative to the installation's folder).
    QString CaBundleRentas = InstallationCaBundle();

    static QString InstallationCaBundle()
    {
        const QString file = platform::win::Installation::value(QStringLiteral("AgencyCaFile")).trimmed();
        if (file.isEmpty() || QDir::isAbsolutePath(file))
            return file;
        return QDir(platform::win::Installation::folder()).filePath(file);
    }
};
