#pragma once
// The classifier service: lets a window pick folders of one classifier
// (customers, articles, suppliers...) in the folder dialog and answers the
// codes of the items classified there, the folder condition that selects
// them and the folders' names; also picks a single folder, classifies one
// item, asks the suite's classifier server for a key and starts the suite's
// classifier program. The folder dialog is created once and kept, so it
// keeps its tree and marks between calls. Main thread only.
//
// The folder condition, for items table T and its identity column C = "ID_" + T:
//     WHERE [C] IN (SELECT [C] FROM [T] WHERE IDFOLDER IN ('0101','0105'))
// and empty when no folder is marked.
#include "platform/logon/LogOnServer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TfrmSeleccionRubros;

// The suite's classifier server: one call that answers a key for a table.
class IClasificadorMirva
{
public:
    virtual ~IClasificadorMirva() = default;
    virtual void ObtenerCodigo(const std::shared_ptr<platform::logon::ILogOn> &LogOn, const QString &Tabla,
                               const QString &Tipo, const QString &Modulo, QString &Codigo) = 0;
};

// Makes the classifier server. The suite's server is not installed here:
// by default a server that answers no key.
class CoClasificadorMirva
{
public:
    using Factory = std::function<std::shared_ptr<IClasificadorMirva>()>;
    static std::shared_ptr<IClasificadorMirva> Create();
    static std::shared_ptr<IClasificadorMirva> CreateRemote(const QString &MachineName);
    // An empty factory restores the default.
    static void SetFactory(Factory AFactory);
};

class TClasificador
{
public:
    using ILogOn = platform::logon::ILogOn;

    TClasificador();
    ~TClasificador();
    TClasificador(const TClasificador &) = delete;
    TClasificador &operator=(const TClasificador &) = delete;

    QStringList GetItemsPorRubro(QChar aModulo, const std::shared_ptr<ILogOn> &aLogon, bool MultiSelect,
                                 bool InsertMode, const QString &Codigo, const QString &Descripcion);
    QStringList GetFoldersNames();
    void ClasificarItem(QChar IdModulo, const std::shared_ptr<ILogOn> &aLogonSvr, const QString &Codigo,
                        const QString &Descripcion);
    bool GetFolderData(QChar aModulo, QChar FilterModuleFolder, const std::shared_ptr<ILogOn> &aLogon,
                       QString &IdFolder, QString &DescFolder);
    QString GetKeyClasificador(const QString &IDModulo, QChar AModule, const std::shared_ptr<ILogOn> &aLogOnSvr);
    void Clasificar(const QString &IDModulo, const std::shared_ptr<ILogOn> &aLogonSvr);

    QString WhereCondition() const { return FWhereCondition; }
    TfrmSeleccionRubros *FormSeleccionador() const { return FFormSeleccionador; }

    // The master table of a module letter; empty for a letter of no classifier.
    static QString TablaMaestra(QChar aModulo);
    // The classifier program and its parameters for a module ("GV", "ST", "CP",
    // "ZV"); empty parameters for any other module.
    static QString ProgramaClasificador();
    static QString ParametrosClasificador(const QString &IDModulo, const std::shared_ptr<ILogOn> &aLogonSvr);
    // How Clasificar starts the program; tests stand in a recorder. An empty
    // function restores the detached start.
    using Launcher = std::function<void(const QString &Program, const QString &Parameters)>;
    static void SetLauncher(Launcher ALauncher);

private:
    void PasarContexto(const std::shared_ptr<ILogOn> &aLogon);

    std::shared_ptr<IClasificadorMirva> FClasificador;
    TfrmSeleccionRubros *FFormSeleccionador;
    QStringList FItemsSeleccionados;
    QStringList FFoldersNames;
    QString FWhereCondition;
};

// The shared service: created on first call, freed by FreeClasificador (end of the run).
QStringList GetItemsPorRubroClasificador(QChar aModulo, const std::shared_ptr<platform::logon::ILogOn> &aLogon,
                                         QString &Where, bool MultiSelect, bool InsertMode);
QStringList GetFoldersNamesClasificador();
TClasificador *Clasificador();
void FreeClasificador();
