/*
 * Runs the folder dialog for a classifier and keeps the item codes and folder condition of the
 * last accepted selection. A call first copies the log-on's paths and connection strings into the
 * one long-lived form, then sets table, letter and mode, and executes it. Key requests go to a
 * server object from a replaceable factory, and the external program starts through a replaceable
 * launcher. The free functions at the end share one lazily created service, so they also share its
 * form and last selection.
 */
#include "UClasificador.h"

#include "ufrmSeleccionRubros.h"

#include "foundation/uQvWriteToLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

// The suite's server is not installed here: it answers no key.
class TClasificadorNulo : public IClasificadorMirva
{
public:
    void ObtenerCodigo(const std::shared_ptr<platform::logon::ILogOn> &, const QString &, const QString &,
                       const QString &, QString &Codigo) override
    {
        Codigo.clear();
    }
};

// A static inside the function is built on first use, so it is ready even when called during
// another file's static initialisation. The launcher and the shared service are held the same way.
CoClasificadorMirva::Factory &factory()
{
    static CoClasificadorMirva::Factory f;
    return f;
}

TClasificador::Launcher &launcher()
{
    static TClasificador::Launcher l;
    return l;
}

TClasificador *&shared()
{
    static TClasificador *c = nullptr;
    return c;
}

} // namespace

// A factory set by SetFactory wins; without one, the caller still gets an object whose key is
// empty, so it needs no null check for the default case.
std::shared_ptr<IClasificadorMirva> CoClasificadorMirva::Create()
{
    if (factory())
        return factory()();
    return std::make_shared<TClasificadorNulo>();
}

// The machine name is ignored: the result is the same as from Create.
std::shared_ptr<IClasificadorMirva> CoClasificadorMirva::CreateRemote(const QString &)
{
    return Create();
}

void CoClasificadorMirva::SetFactory(Factory AFactory)
{
    factory() = std::move(AFactory);
}

TClasificador::TClasificador() : FFormSeleccionador(new TfrmSeleccionRubros) {}

TClasificador::~TClasificador()
{
    // The order matters: the databases are closed while the form still exists, and events are
    // processed only after the form is gone.
    FClasificador.reset();
    FFormSeleccionador->CloseDatabases();
    delete FFormSeleccionador;
    QCoreApplication::processEvents();
}

QString TClasificador::TablaMaestra(QChar aModulo)
{
    switch (aModulo.unicode()) {
    case 'I':
    case 'O':
    case 'P': return QStringLiteral("CPA01");
    case 'K': return QStringLiteral("STV11C");
    case 'V': return QStringLiteral("GVV14C");
    case 'Z': return QStringLiteral("GVV19C");
    default: return QString();
    }
}

// Must run before the form is executed. A log-on without an active company is accepted: the data
// folder and the company connection string are then empty, while the system values are still
// filled in.
void TClasificador::PasarContexto(const std::shared_ptr<ILogOn> &aLogon)
{
    // Without a log-on there is no database to read the classifier from.
    if (!aLogon)
        throw platform::logon::LogOnServerError(platform::logon::E_UNEXPECTED_CODE,
                                                QStringLiteral("No hay un inicio de sesión activo."));
    TfrmSeleccionRubros *f = FFormSeleccionador;
    const auto company = aLogon->GetActiveCompany();
    f->CurrentDatabasePath = company ? company->GetDataDir() : QString();
    f->ConfigDir = aLogon->GetConfigDir();
    f->ActiveServer = aLogon->GetActiveServer();
    f->DatabaseConnectionString = company ? company->GetConnectionString() : QString();
    f->SystemConnectionString = aLogon->GetSystemConnectionString(aLogon->GetSystemName());
}

QStringList TClasificador::GetItemsPorRubro(QChar aModulo, const std::shared_ptr<ILogOn> &aLogon, bool MultiSelect,
                                            bool InsertMode, const QString &Codigo, const QString &Descripcion)
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TClasificador.GetItemsPorRubro"));
    TfrmSeleccionRubros *f = FFormSeleccionador;
    PasarContexto(aLogon);
    const QString master = TablaMaestra(aModulo);
    // The tree and its marks are kept unless another classifier is asked
    // for or the last selection held no item.
    f->Reload = f->MasterTableeName != master || f->ModuleChar != QString(aModulo) || FItemsSeleccionados.isEmpty();
    // Reload compares against the previous call's table and letter, so these may be overwritten
    // only after it is computed. Going from 'P' to 'I' reloads although both use CPA01, because
    // the letter differs.
    f->MasterTableeName = master;
    f->MasterIndexName = QStringLiteral("MASTER");
    f->FolderIndexName = QStringLiteral("IDFOLDER");
    f->ModuleChar = QString(aModulo);
    f->MultiSelect = MultiSelect;
    f->SetInsertMode(InsertMode);
    f->ItemAClasificar().Codigo = Codigo;
    f->ItemAClasificar().Descripcion = Descripcion;
    // Cleared after Reload has looked at the old selection and before the dialog runs. A cancel
    // thus returns an empty list and condition, and makes the next call reload.
    FItemsSeleccionados.clear();
    FWhereCondition.clear();
    if (f->Execute() == QDialog::Accepted) {
        FItemsSeleccionados = f->SelectedItems();
        FWhereCondition = f->WhereSentence();
    }
    TManagedLogFile::Write(ltDown, QStringLiteral("TClasificador.GetItemsPorRubro"));
    return FItemsSeleccionados;
}

// Asks the form itself, not the stored selection, so the names follow whatever the form holds at
// the time of the call.
QStringList TClasificador::GetFoldersNames()
{
    FFoldersNames = FFormSeleccionador->SelectedFoldersNames();
    return FFoldersNames;
}

// Uses the same dialog in insert mode with several folders allowed. The item codes are not
// returned here, but they do replace the stored selection.
void TClasificador::ClasificarItem(QChar IdModulo, const std::shared_ptr<ILogOn> &aLogonSvr, const QString &Codigo,
                                   const QString &Descripcion)
{
    GetItemsPorRubro(IdModulo, aLogonSvr, true, true, Codigo, Descripcion);
}

// IdFolder is both input and output: it names the folder to start on and receives the chosen one.
// After a cancel both strings keep the caller's values and the answer is computed from those, so
// pass DescFolder empty if a cancel must answer false.
bool TClasificador::GetFolderData(QChar aModulo, QChar FilterModuleFolder, const std::shared_ptr<ILogOn> &aLogon,
                                  QString &IdFolder, QString &DescFolder)
{
    TfrmSeleccionRubros *f = FFormSeleccionador;
    PasarContexto(aLogon);
    const QString master = TablaMaestra(aModulo);
    f->Reload = f->MasterTableeName != master || f->ModuleChar != QString(aModulo);
    f->MasterTableeName = master;
    f->MasterIndexName = QStringLiteral("MASTER");
    f->FolderIndexName = QStringLiteral("IDFOLDER");
    f->ModuleChar = QString(FilterModuleFolder);
    f->MultiSelect = false;
    f->SetInsertMode(false);
    // Emptying the stored selection also makes the next GetItemsPorRubro reload the tree.
    FItemsSeleccionados.clear();
    FWhereCondition.clear();
    f->SelectedIDFolder = IdFolder;
    if (f->Execute() == QDialog::Accepted) {
        DescFolder = f->SelectedFolder;
        IdFolder = f->SelectedIDFolder;
    }
    return !DescFolder.isEmpty() && !IdFolder.isEmpty();
}

QString TClasificador::GetKeyClasificador(const QString &IDModulo, QChar AModule,
                                          const std::shared_ptr<ILogOn> &aLogOnSvr)
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TClasificador.GetKeyClasificador"));
    // The server is created once and kept, so a factory set after the first key request does not
    // affect this object.
    if (!FClasificador)
        FClasificador = CoClasificadorMirva::Create();
    // Only "CP" looks at the letter: 'P' gives CPA01 and any other letter STA11. An unknown module
    // leaves the table name empty, and the server is still asked.
    QString tabla;
    if (IDModulo == QLatin1String("GV"))
        tabla = QStringLiteral("GVA14");
    else if (IDModulo == QLatin1String("ST"))
        tabla = QStringLiteral("STA11");
    else if (IDModulo == QLatin1String("CP"))
        tabla = AModule == u'P' ? QStringLiteral("CPA01") : QStringLiteral("STA11");
    QString codigo;
    TManagedLogFile::Write(ltAudit, QStringLiteral("Antes   Codigo: ") + codigo);
    try {
        FClasificador->ObtenerCodigo(aLogOnSvr, tabla, QStringLiteral("V"), QString(AModule), codigo);
    } catch (...) {
        // A failure of the server does not reach the caller, who gets the code as the server left
        // it, empty if it was never set.
        TManagedLogFile::Write(ltAudit, QStringLiteral("Despues Codigo: ") + codigo);
        return codigo;
    }
    TManagedLogFile::Write(ltAudit, QStringLiteral("Despues Codigo: ") + codigo);
    TManagedLogFile::Write(ltDown, QStringLiteral("TClasificador.GetKeyClasificador"));
    return codigo;
}

QString TClasificador::ProgramaClasificador()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lomberin.exe"));
}

// Needs a non-null log-on; a missing company, user or installation only leaves its part empty or
// picks the default number. For "GV", folder D:/data, user ANA and company 3, the result is
// "D:/data" 10196 "ANA" 3 1978 V, with 1981 in place of 1978 when the system type matches. "CP"
// and "ZV" do not depend on that type.
QString TClasificador::ParametrosClasificador(const QString &IDModulo, const std::shared_ptr<ILogOn> &aLogonSvr)
{
    const auto company = aLogonSvr->GetActiveCompany();
    const auto user = aLogonSvr->GetActiveUser();
    const auto installation = aLogonSvr->GetInstallation();
    const QString d = company ? company->GetDataDir() : QString();
    const QString u = user ? user->GetName() : QString();
    const QString i = company ? company->GetId() : QString();
    const bool s = installation && installation->GetSystemType() == QLatin1String("ZUBRA_MOKEL");
    auto head = [&](const char *number) {
        return u'"' + d + u'"' + QString::fromLatin1(number) + u'"' + u + QStringLiteral("\" ");
    };
    if (IDModulo == QLatin1String("GV"))
        return head(" 10196 ") + i + (s ? QStringLiteral(" 1981") : QStringLiteral(" 1978")) + QStringLiteral(" V");
    if (IDModulo == QLatin1String("ST"))
        return head(" 10194 ") + i + (s ? QStringLiteral(" 1975") : QStringLiteral(" 1972")) + QStringLiteral(" K");
    if (IDModulo == QLatin1String("CP"))
        return head(" 10194 ") + i + QStringLiteral(" 1972 P");
    if (IDModulo == QLatin1String("ZV"))
        return head(" 10200 ") + i + QStringLiteral(" 2219 V");
    return QString();
}

void TClasificador::SetLauncher(Launcher ALauncher)
{
    launcher() = std::move(ALauncher);
}

void TClasificador::Clasificar(const QString &IDModulo, const std::shared_ptr<ILogOn> &aLogonSvr)
{
    const QString program = ProgramaClasificador();
    const QString parameters = ParametrosClasificador(IDModulo, aLogonSvr);
    // A launcher receives the parameters as one string. The detached start splits them, and the
    // quotes written around folder and user keep values with spaces as single arguments.
    if (launcher()) {
        launcher()(program, parameters);
        return;
    }
    // Started and left to run; its outcome is not ours to check.
    QProcess::startDetached(program, QProcess::splitCommand(parameters));
}

TClasificador *Clasificador()
{
    if (!shared()) {
        shared() = new TClasificador;
        // Its dialog and connections go before the application does.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { FreeClasificador(); });
    }
    return shared();
}

// May be called repeatedly: deleting null does nothing, and the reset pointer lets a later
// Clasificador call create a new service.
void FreeClasificador()
{
    delete shared();
    shared() = nullptr;
}

QStringList GetItemsPorRubroClasificador(QChar aModulo, const std::shared_ptr<platform::logon::ILogOn> &aLogon,
                                         QString &Where, bool MultiSelect, bool InsertMode)
{
    TClasificador *c = Clasificador();
    const QStringList items = c->GetItemsPorRubro(aModulo, aLogon, MultiSelect, InsertMode, QString(), QString());
    // The condition belongs to the call just made, so it must be read before another selection
    // replaces it.
    Where = c->WhereCondition();
    return items;
}

QStringList GetFoldersNamesClasificador()
{
    return Clasificador()->GetFoldersNames();
}
