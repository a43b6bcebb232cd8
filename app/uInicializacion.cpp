/*
 * Holds what the running application shares: the log-on, the database connections, formats,
 * parameter records and the processes it starts. The constructor sets up the log-on and the
 * regional settings and registers the object as data context. Nearly everything else is made on
 * first use and kept: the log-on supplies the connection string, the main connection is opened
 * with it, and parameters and formats are built upon that connection. The destructor takes this
 * apart in the opposite direction, with the connections near the end. LogKuvel runs the touch
 * log-on, and ConnectMessageContext lends the context to the message boxes.
 */
#include "uInicializacion.h"

#include "uLogueoKuvelPresenter.h"
#include "uMirvaMessage.h"
#include "ufrmMirvaSplash.h"

#include "controls/UEdicion.h"
#include "data/UTParamsCentral.h"
#include "data/UTParamsCompras.h"
#include "data/UTParamsDorvika.h"
#include "data/UTParamsFondos.h"
#include "data/UTParamsGBL.h"
#include "data/UTParamsStock.h"
#include "data/UTParamsTransferencia.h"
#include "data/UTParamsTransferenciaMaestro.h"
#include "data/uControlesMirva.h"
#include "data/udmConfigureKeys.h"
#include "data/uFormato.h"
#include "data/uTParamsCodigoBarras.h"
#include "data/uTParamsContabilidad.h"
#include "data/uTParamsKuvel.h"
#include "foundation/Exceptions.h"
#include "foundation/UAdministraprocesos.h"
#include "foundation/uQvPaths.h"
#include "platform/db/FormatSettings.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"
#include "platform/win/ResourceModule.h"

#include "platform/db/SqlDialect.h"
#include "platform/text/Cp1252.h"

#include <QTemporaryFile>

// May be null; EsKuvel tests it and otherwise asks the installation.
TInicializacion *Inicializacion = nullptr;

namespace {

// The suite's INI text, read as a profile file.
class MemoryIni
{
public:
    explicit MemoryIni(const QString &text)
    {
        if (m_file.open()) {
            m_file.write(platform::text::toSystemText(text));
            // Closing flushes the text to disk before the reader opens the file by name. The
            // temporary file itself remains until m_file is destroyed.
            m_file.close();
        }
        m_ini = std::make_unique<platform::text::IniFile>(m_file.fileName());
    }
    // The reference is good only while this object lives, so callers keep the MemoryIni in a named
    // local.
    const platform::text::IniFile &ini() const { return *m_ini; }

private:
    // Declared before m_ini so that the reader is destroyed first and the file is removed after
    // it.
    QTemporaryFile m_file;
    std::unique_ptr<platform::text::IniFile> m_ini;
};

void audit(const char *text)
{
    // The destructor writes such a line ahead of most steps, so if shutdown stops halfway, the
    // last line in the log points to the place.
    TManagedLogFile::Write(ltAudit, QString::fromLatin1(text));
}

} // namespace

TInicializacion::TInicializacion(std::shared_ptr<TLogueoHost> host)
{
    FAdministraProcesos = std::make_unique<TAdministraProcesos>();
    // 'I' means not asked yet; HayModuloStock turns it into 'S' or 'N'.
    FExisteStock = u'I';
    // host is moved from here and must not be used further down.
    FLogueo = std::make_unique<TLogueoMv>(std::move(host));
    AplicarConfiguracionRegional();
    SetDataContext(this);
    // The splash form shows the installation's picture: the log-on's
    // resource module and its splash image name.
    SetSplashImageSource([this]() -> QPixmap {
        // Runs whenever the splash asks, which may be when there is no log-on object or no
        // resource module; both give an empty picture.
        const platform::win::HMODULE module = FLogueo ? FLogueo->DllResource() : 0;
        if (!module)
            return QPixmap();
        const QString path = platform::win::ResourceModule::picturePath(module, FLogueo->ImageNameSplash());
        return path.isEmpty() ? QPixmap() : QPixmap(path);
    });
}

// Whatever reads through a connection is freed before the connections.
TInicializacion::~TInicializacion()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TInicializacion.Destroy"));
    // The picture source captures this, so it is taken away before anything it uses is freed.
    SetSplashImageSource({});
    audit("DeactivateLogon");
    // The log-on is deactivated while its object still exists; the reset further down only frees
    // it.
    if (FLogueo)
        FLogueo->DeActivateLogon();
    audit("Free FAdministraProcesos");
    FAdministraProcesos.reset();
    audit("Free FLogueo");
    FLogueo.reset();
    audit("Free ConfigureKeys");
    FConfigureKeys.reset();
    audit("Free FParamKuvel");
    FParamsKuvel.reset();
    audit("Free FFormatos");
    FFormatos.reset();
    audit("Free FParamsDorvika");
    FParamsDorvika.reset();
    audit("Free FParamsCodBarras");
    FParamsCodBarras.reset();
    audit("Free FParamsStock");
    FParamsStock.reset();
    // The table is closed explicitly before it is freed, while the main connection it reads
    // through is still there.
    if (FdstTyps)
        FdstTyps->Close();
    audit("Free FDstTyps");
    FdstTyps.reset();
    audit("Free FtblOrden");
    FtblOrden.reset();
    audit("Free FParamsCompras");
    FParamsCompras.reset();
    audit("Free FParamsCentral");
    FParamsCentral.reset();
    audit("Free FParamsFondos");
    FParamsFondos.reset();
    // From here to FParamsContabilidad no audit lines are written, so a failure in this group
    // shows "Free FParamsFondos" as the last one.
    FMonedaGBL.reset();
    FParamsGBL.reset();
    FEdicion.reset();
    FParamsTransferenciaMaestro.reset();
    APresenter.reset();
    FParamsTransferencia.reset();
    FParamsContabilidad.reset();
    audit("Free FdbConnection");
    FdbConnection.reset();
    audit("Free FdbConnectionCN");
    audit("Free FdbSystemConnection");
    FdbSystemConnection.reset();
    audit("Free FLstImpresorasTexto");
    FLstImpresorasTexto.reset();
    // The object stays registered as data context until its parts are gone, so a part that looks
    // up the context while being freed still finds one.
    ReleaseDataContext(this);
    TManagedLogFile::Write(ltDown, QStringLiteral("TInicializacion.Destroy"));
}

void TInicializacion::AplicarConfiguracionRegional()
{
    EnterPorTab = true;
    // A reference to the common settings: the assignments below take effect for all code that
    // reads them, not just for this object.
    platform::db::FormatSettings &f = platform::db::formatSettings();
    f.DecimalSeparator = u'.';
    f.ThousandSeparator = u',';
    // Short and long time are deliberately equal, without seconds: 18:07:42 reads 18:07 in either.
    f.ShortTimeFormat = QStringLiteral("hh:mm");
    f.LongTimeFormat = QStringLiteral("hh:mm");
    f.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    f.LongDateFormat = QStringLiteral("dddd de MMMM de yyyy");
    f.LongMonthNames = {QStringLiteral("Enero"),      QStringLiteral("Febrero"), QStringLiteral("Marzo"),
                        QStringLiteral("Abril"),      QStringLiteral("Mayo"),    QStringLiteral("Junio"),
                        QStringLiteral("Julio"),      QStringLiteral("Agosto"),  QStringLiteral("Septiembre"),
                        QStringLiteral("Octubre"),    QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
}

int TInicializacion::GetHelpContext(QObject *)
{
    return 0;
}

QString TInicializacion::GetUsuarioNombre()
{
    return FLogueo->ActiveUserName().trimmed();
}

void TInicializacion::ConectarBaseDatos(TCB4DataBaseMV &Database, const QString &DatabaseName,
                                        const QString &ConnectionString)
{
    // Name and connection string are set while the connection is closed; an open one is closed
    // first and then opened anew with the new values.
    if (Database.Connected())
        Database.SetConnected(false);
    Database.SetDatabaseName(DatabaseName);
    Database.SetConnectionString(ConnectionString);
    Database.SetConnected(true);
}

// A connection that could not be opened is dropped, so the next use tries
// again instead of handing out a closed connection.
TCB4DataBaseMV *TInicializacion::GetdbConnection()
{
    if (!FdbConnection) {
        // Built in a local and moved into the field only after connecting. If that throws, the
        // local is destroyed and the field stays null.
        auto db = std::make_unique<TCB4DataBaseMV>();
        ConectarBaseDatos(*db, GetDatabaseName(), FLogueo->ConnectionString());
        FdbConnection = std::move(db);
    }
    return FdbConnection.get();
}

TCB4DataBaseMV *TInicializacion::GetdbSystemConnection()
{
    if (!FdbSystemConnection) {
        // Same pattern as the main connection: a failed attempt leaves the field null, and the
        // next call starts over.
        auto db = std::make_unique<TCB4DataBaseMV>();
        ConectarBaseDatos(*db, QStringLiteral("DBSystem"), FLogueo->SystemConnectionString());
        FdbSystemConnection = std::move(db);
    }
    return FdbSystemConnection.get();
}

TLegislacion TInicializacion::LegislacionDeCodigo(int code)
{
    // Codes 10 to 19 give lArg, any other gives LChile: 10 and 19 are lArg, 9 and 20 are LChile.
    return code >= 10 && code <= 19 ? lArg : LChile;
}

TLegislacion TInicializacion::Legislacion()
{
    // A separate flag is needed because both results are valid values and neither can mean "not
    // read yet". The code is read once, so a later change in the installation is not noticed by
    // this object.
    if (!FLegislacionLeida) {
        FLegislacion = LegislacionDeCodigo(platform::win::Installation::legislationCode());
        FLegislacionLeida = true;
    }
    return FLegislacion;
}

QString TInicializacion::SystemDir()
{
    return FLogueo->SystemDir();
}

QString TInicializacion::WorkingDir()
{
    try {
        // No client and a failed lookup look the same to the caller, an empty string; the failure
        // also leaves an entry in the log.
        if (TSysClient *client = TQvSysInfoGateWay::GetClient(platform::win::Installation::number()))
            return client->WorkingDir();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TInicializacion.WorkingDir"), e);
    }
    return QString();
}

QString TInicializacion::CommonClientDir()
{
    try {
        // As in WorkingDir, callers must expect an empty string. PrefixedExe then yields the bare
        // program name.
        if (TSysPlatformClient *client = TQvSysInfoGateWay::GetPlatformClient())
            return client->CommonFilesQuarvClient();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TInicializacion.CommonClientDir"), e);
    }
    return QString();
}

QString TInicializacion::InstalledModules()
{
    // Before a log-on (or when the server fails) the installation file answers.
    try {
        const QString modules = FLogueo->InstalledModules();
        // An empty answer counts as no answer and falls through to the installation as well.
        if (!modules.isEmpty())
            return modules;
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TInicializacion.InstalledModules"), e);
    }
    return platform::win::Installation::installedModules();
}

bool TInicializacion::ExisteSistema(QChar Modulo)
{
    // Modules are single letters in one string and case matters: with "KO", 'K' is found and 'k'
    // is not.
    return InstalledModules().contains(Modulo);
}

bool TInicializacion::EsKuvel()
{
    // Static, so it also works before a context exists; it then reads the installation directly,
    // without the log-on's answer.
    if (Inicializacion)
        return Inicializacion->ExisteSistema(u'O');
    return platform::win::Installation::installedModules().contains(QLatin1Char('O'));
}

bool TInicializacion::HayModuloStock()
{
    // The first answer is kept for the life of the object, including one that came from the
    // installation because nobody had logged on yet.
    if (FExisteStock == u'I')
        FExisteStock = ExisteSistema(u'K') ? u'S' : u'N';
    return FExisteStock == u'S';
}

QString TInicializacion::RegistryPathToolbar(const QString &RelativePath) const
{
    // The relative path goes in unchanged and needs no leading backslash: "Ventas" ends the result
    // in "\ConfiguracionToolbar\Ventas".
    return QStringLiteral("\\Software\\Quarv\\Mirva2000\\llaves\\") + platform::win::Installation::number()
           + QLatin1Char('\\') + QStringLiteral("ConfiguracionToolbar") + QLatin1Char('\\') + RelativePath;
}

qint64 TInicializacion::GetIdFromStoredProcedure(const QString &TableName)
{
    platform::db::RecordsetPtr rs;
    try {
        // Taken inside the try so that a connection that cannot be opened is logged and reported
        // like a failed query.
        TCB4DataBaseMV *db = dbConnection();
        // The procedure hands its number back in an OUTPUT variable; the closing SELECT turns that
        // into a one-row result with the column ID. The table name is quoted as an SQL string, so
        // an apostrophe in it does not end the literal.
        rs = db->OpenQuery(QStringLiteral(" DECLARE @ID int  Exec p_ProviderId ")
                           + platform::db::SqlDialect::quoteString(TableName) + QStringLiteral(" , @ID OUTPUT ")
                           + QStringLiteral(" SELECT @ID AS ID "));
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltFail, QStringLiteral("TInicializacion.GetIdFromStoredProcedure"), e);
    }
    // Reached both after an exception and after an empty result. The caller gets the same
    // EDatabaseError in either case; the cause of an exception is found in the log.
    if (!rs || rs->recordCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return rs->value(QStringLiteral("ID")).toInt64();
}

const QStringList &TInicializacion::LstImpresorasTexto()
{
    // Null means not read yet. A list without entries is kept too, so the INI text is read once
    // even where no printer is listed.
    if (!FLstImpresorasTexto) {
        auto list = std::make_unique<QStringList>();
        const MemoryIni suite(FLogueo->MirvaIni());
        const QString folder = withDelimiter(FLogueo->ConfigDir());
        for (const auto &entry : suite.ini().readSectionValues(QStringLiteral("Impresoras")))
            list->append(entry.first + QLatin1Char('=') + folder + entry.second.trimmed() + QStringLiteral(".Prt"));
        FLstImpresorasTexto = std::move(list);
    }
    return *FLstImpresorasTexto;
}

bool TInicializacion::EsImpresoraTexto(const QString &Impresora, QString &Path)
{
    Path.clear();
    for (const QString &line : LstImpresorasTexto()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first '=' separates name and path, so the path may contain more of them. Names
        // match regardless of case, and the first match wins.
        if (eq >= 0 && line.left(eq).compare(Impresora, Qt::CaseInsensitive) == 0) {
            Path = line.mid(eq + 1);
            break;
        }
    }
    // The path doubles as the answer: it is cleared at the start and stays empty when the printer
    // is not listed.
    return !Path.isEmpty();
}

void TInicializacion::GetPrinterFont(const QString &PrintName, QString &DefaultFont, QString &GPrinterFont)
{
    const MemoryIni suite(FLogueo->MirvaIni());
    const platform::text::IniFile &ini = suite.ini();
    // Either result is empty when its entry is missing. The default font is not put in for a
    // printer without one; that choice is left to the caller.
    DefaultFont = ini.readString(QStringLiteral("Fuentes impresoras gráficas"), QStringLiteral("FuentePorDefecto"),
                                 QString());
    GPrinterFont = ini.readString(QStringLiteral("Impresoras gráficas"), PrintName, QString());
}

QString TInicializacion::PrefixedExe(const QString &Exe, TResourceDirStruct ResourceDirStruct)
{
    if (ResourceDirStruct == rdsCommonClient)
        return CommonClientDir() + Exe;
    // Starting, querying and closing a program all build its path here. They must agree, because
    // the process list is searched by path and alias.
    return withDelimiter(SystemDir()) + Exe;
}

void TInicializacion::EjecutarExe(const QString &Exe, quint32 Mensaje, qint64 parametroMensaje,
                                  const QString &parametrosEXE, bool ShowScreen, const QString &AliasExe,
                                  TResourceDirStruct ResourceDirStruct)
{
    FAdministraProcesos->mensaje(PrefixedExe(Exe, ResourceDirStruct), parametrosEXE, Mensaje, parametroMensaje,
                                 ShowScreen, AliasExe, true, 0);
}

void TInicializacion::EjecutarNuevoExe(const QString &Exe, const QString &Parametros)
{
    // Exe is passed on as it comes, without the folder that EjecutarExe puts in front, so the
    // caller supplies whatever path is needed.
    FAdministraProcesos->EjecutarNuevoProceso(Exe, Parametros);
}

bool TInicializacion::ExeCorriendo(const QString &Exe, const QString &AliasExe, TResourceDirStruct ResourceDirStruct)
{
    const TProceso *p = FAdministraProcesos->GetProceso(PrefixedExe(Exe, ResourceDirStruct), AliasExe);
    // A process can still be listed after it has ended, so finding it is not enough; it must also
    // be alive. An unknown one is null and counts as not running.
    return p && p->AunVive();
}

void TInicializacion::CerrarExe(const QString &Exe, const QString &AliasExe, TResourceDirStruct ResourceDirStruct)
{
    FAdministraProcesos->CerrarProceso(PrefixedExe(Exe, ResourceDirStruct), AliasExe);
}

QString TInicializacion::GetparametroExe(const QString &Exe, const QString &AliasExe,
                                         TResourceDirStruct ResourceDirStruct)
{
    const TProceso *p = FAdministraProcesos->GetProceso(PrefixedExe(Exe, ResourceDirStruct), AliasExe);
    // An empty result can mean either that the program is not listed or that it was started
    // without parameters.
    return p ? p->ParametroExe : QString();
}

bool TInicializacion::LogKuvel(int Module, const QString &InfoStr, QString &User, QString &Companie, QString &Err,
                               const TFinishedEvent &aOnSuccessful)
{
    // The log-on needs EnterPorTab on. The caller's setting is remembered and put back on both
    // ways out, the normal one and the exception.
    const bool enterPorTab = EnterPorTab;
    EnterPorTab = true;
    try {
        // The presenter is a field and outlives this call, so that OcultarLog can reach it
        // afterwards. A new log-on replaces it, and the former one is destroyed after the new one
        // is constructed.
        APresenter = std::make_unique<TLogueoKuvelPresenter>();
        APresenter->Logueo(Module, InfoStr, User, Companie, Err, aOnSuccessful);
    } catch (...) {
        EnterPorTab = enterPorTab;
        throw;
    }
    EnterPorTab = enterPorTab;
    return APresenter->SuccessfulLog();
}

void TInicializacion::OcultarLog()
{
    // Does nothing before the first LogKuvel.
    if (APresenter)
        APresenter->DesactivarVista();
}

std::unique_ptr<TFormatos> TInicializacion::CrearFormatos()
{
    // Gives a new object on each call, owned by the caller; Formatos() keeps one of them for
    // general use.
    return std::make_unique<TFormatos>(dbConnection()->DatabaseName(), Legislacion());
}

TFormatos *TInicializacion::Formatos()
{
    if (!FFormatos)
        FFormatos = CrearFormatos();
    return FFormatos.get();
}

TEdicion *TInicializacion::Edicion()
{
    if (!FEdicion) {
        TFormatos *f = Formatos();
        // The arguments go by position: seven masks, an empty string, six maxima and a zero. The
        // maxima follow the order of the masks, except that the date mask, which comes first, has
        // no maximum.
        FEdicion = std::make_unique<TEdicion>(f->MaskFech(), f->MaskCan(), f->MaskImp(), f->MaskUni(), f->MaskCon(),
                                              f->MaskPre(), f->MaskCot(), QString(), f->MaxCant(), f->MaxImp(),
                                              f->MaxUni(), f->MaxCon(), f->MaxPre(), f->MaxCot(), 0);
    }
    return FEdicion.get();
}

TConfigureKeys *TInicializacion::ConfigureKeys()
{
    // The table name and the two index names come from the context's own getters and are read
    // once, when the object is made.
    if (!FConfigureKeys)
        FConfigureKeys = std::make_unique<TConfigureKeys>(GetShortCutTableName(), GetIdxAccionForm(), GetIdxFormAccion());
    return FConfigureKeys.get();
}

TADODataSetMV *TInicializacion::tblOrden()
{
    if (!FtblOrden) {
        // Assigned to the field only once it is open, so a failed query is tried again on the next
        // call.
        auto q = std::make_unique<TADODataSetMV>();
        q->SetDatabase(dbConnection());
        // Rows whose descripcio is NULL drop out together with the empty ones, because comparing
        // NULL with <> is not true in SQL.
        q->SetCommandText(QStringLiteral("SELECT * FROM orden WHERE descripcio <> ") + QStringLiteral("''"));
        q->Open();
        FtblOrden = std::move(q);
    }
    // All callers share this one dataset and so its current row; position it before reading.
    return FtblOrden.get();
}

namespace {

// A record made on first use with the main connection's registered name.
template <typename T>
T *byName(std::unique_ptr<T> &field, TInicializacion &context)
{
    // The first call opens the main connection if need be. If that or the constructor throws, the
    // field stays null and the next call tries again.
    if (!field)
        field = std::make_unique<T>(context.dbConnection()->DatabaseName());
    return field.get();
}

// A record made on first use over the main connection itself.
template <typename T>
T *byConnection(std::unique_ptr<T> &field, TInicializacion &context)
{
    // The record is given the connection's address, so it has to be freed before FdbConnection, as
    // the destructor does.
    if (!field)
        field = std::make_unique<T>(context.dbConnection());
    return field.get();
}

} // namespace

// A new record of this kind needs its field here and its own reset in the destructor, ahead of the
// connections.
TParamsDorvika *TInicializacion::ParamsDorvika() { return byName(FParamsDorvika, *this); }
TParamsKuvel *TInicializacion::ParamsKuvel() { return byName(FParamsKuvel, *this); }
TParamsStock *TInicializacion::ParamsStock() { return byName(FParamsStock, *this); }
TParamsCompras *TInicializacion::ParamsCompras() { return byName(FParamsCompras, *this); }
TParamsFondos *TInicializacion::ParamsFondos() { return byName(FParamsFondos, *this); }
TParamsCodigoBarras *TInicializacion::ParamsCodBarras() { return byName(FParamsCodBarras, *this); }
TParamsContabilidad *TInicializacion::ParamsContabilidad() { return byName(FParamsContabilidad, *this); }
TParamsGBL *TInicializacion::ParamsGBL() { return byName(FParamsGBL, *this); }
TMonedaGBL *TInicializacion::MonedaGBL() { return byName(FMonedaGBL, *this); }
TParamsCentral *TInicializacion::ParamsCentral() { return byConnection(FParamsCentral, *this); }
TParamsTransferencia *TInicializacion::ParamsTransferencia() { return byConnection(FParamsTransferencia, *this); }
TParamsTransferenciaMaestro *TInicializacion::ParamsTransferenciaMaestro()
{
    return byConnection(FParamsTransferenciaMaestro, *this);
}

QString TInicializacion::CodBarrasBandera_Importe() { return ParamsCodBarras()->GetBanderaImporte(); }
QString TInicializacion::CodBarrasBandera_Peso() { return ParamsCodBarras()->GetBanderaPeso(); }
QString TInicializacion::CodBarras_MascaraPeso() { return ParamsCodBarras()->GetMascaraBarras(); }
QString TInicializacion::CodBarras_MascaraImporte() { return ParamsCodBarras()->GetMascaraBarras(); }

bool TInicializacion::EsPais_Bolivia()
{
    return ParamsDorvika()->EsPais_Bolivia();
}

bool TInicializacion::EsLegislacionBolivia()
{
    // Needs both: a code from 10 to 19 and the country parameter. The legislation is tested first,
    // so with LChile the parameters, and with them the database, are not touched.
    return Legislacion() == lArg && EsPais_Bolivia();
}

QString TInicializacion::GetSiglasCUIT()
{
    return ParamsDorvika()->GetSiglasCUIT();
}

QString TInicializacion::GetTyp(const QString &TypName)
{
    // The table is opened once and stays open; later calls only move its current row.
    if (!FdstTyps) {
        auto t = std::make_unique<TCB4TableMV>();
        t->SetdatabaseName(dbConnection()->DatabaseName());
        t->SetTableName(QStringLiteral("Typs"));
        t->Open();
        FdstTyps = std::move(t);
    }
    // Locate has to succeed before the memo is read, since it places the table on the row that
    // FieldByName reads.
    if (!FdstTyps->Locate(QStringLiteral("NOMBRE_TYP"), QStringLiteral("Nombre_Typ"), {platform::db::DbValue(TypName)}, 0))
        throw Exception(QStringLiteral("Archivo de formatos  %1 no hallado.").arg(TypName));
    QString text;
    try {
        text = FdstTyps->FieldByName(u"Memo_Typ")->AsString();
    } catch (Exception &e) {
        // The caught object itself is changed and rethrown, so its real type survives for handlers
        // further up. The two-argument arg() fills both places in one pass, so a "%1" inside the
        // old message is left as it is.
        e.setMessage(QStringLiteral("Archivo de formatos %1 dañado.(%2)").arg(TypName, e.message()));
        throw;
    } catch (const std::exception &e) {
        // Other standard exceptions have no message that could be changed, so they are replaced by
        // an Exception carrying their text.
        throw Exception(
            QStringLiteral("Archivo de formatos %1 dañado.(%2)").arg(TypName, QString::fromLocal8Bit(e.what())));
    }
    // Tested outside the try block; inside it, this error would be caught and reworded as a
    // damaged file.
    if (text.isEmpty())
        throw Exception(QStringLiteral("Archivo de formatos  %1 vacío.").arg(TypName));
    return text;
}

void ConnectMessageContext(TInicializacion *context)
{
    if (!context) {
        // Call this with null before the context is destroyed: the message boxes otherwise keep a
        // pointer to its EnterPorTab and a lambda that uses it.
        SetMirvaMessageContext({});
        return;
    }
    TMirvaMessageContext c;
    // Passed by address, so a change such as the one LogKuvel makes for the log-on is seen at
    // once, without connecting again.
    c.EnterPorTab = &context->EnterPorTab;
    c.EsKuvel = [] { return TInicializacion::EsKuvel(); };
    // The legislation is asked for when a text is translated, not when the context is connected,
    // so connecting does not read the installation.
    c.Internacionalizar = [context](QString &text) {
        Internacionalizacion().Internacionalizar(text, context->Legislacion());
    };
    SetMirvaMessageContext(c);
}
