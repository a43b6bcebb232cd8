#pragma once
// The application context: the one object every window, data module and
// service of the program asks for the log-on and its values, the company and
// system database connections, the installation's legislation and modules,
// the text printers and the launching of sibling programs. Each program
// derives its own class and fills in the abstract operations; exactly one
// instance lives in the global Inicializacion for the whole run. What it
// creates on first use it frees in its destructor, the log-on ended first.
// Main thread only.
#include "uLogueoMV.h"

#include "data/uDataContext.h"
#include "foundation/UInternacionalizacion.h"
#include "platform/db/DbValue.h"

#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class TADODataSetMV;
class TAdministraProcesos;
class TCB4DataBaseMV;
class TCB4TableMV;
class TConfigureKeys;
class TEdicion;
class TFormatos;
class TLogueoKuvelPresenter;
class TMonedaGBL;
class TParamsCentral;
class TParamsCodigoBarras;
class TParamsCompras;
class TParamsContabilidad;
class TParamsDorvika;
class TParamsFondos;
class TParamsGBL;
class TParamsKuvel;
class TParamsStock;
class TParamsTransferencia;
class TParamsTransferenciaMaestro;

// Where EjecutarExe and its kin look for a sibling program.
enum TResourceDirStruct { rdsCommonClient, rdsSystemClient };

// The success callback of the restaurant log-on.
using TFinishedEvent = std::function<bool(const QString &User, const QString &Companie, QString &Error)>;

class TInicializacion : public TDataContext
{
public:
    // The host is the log-on's view of the application (tests hand a fake).
    explicit TInicializacion(std::shared_ptr<TLogueoHost> host = nullptr);
    virtual ~TInicializacion();
    TInicializacion(const TInicializacion &) = delete;
    TInicializacion &operator=(const TInicializacion &) = delete;

    virtual QString GetUsuarioNombre();
    // Disconnects when connected, registers the name, sets the connection
    // string and connects; a failure to connect raises.
    virtual void ConectarBaseDatos(TCB4DataBaseMV &Database, const QString &DatabaseName,
                                   const QString &ConnectionString);
    virtual TCB4DataBaseMV *GetdbConnection();
    virtual TCB4DataBaseMV *GetdbSystemConnection();
    virtual QString GetShortCutTableName() = 0;
    virtual QString GetNameModuleConfigKeys() = 0;
    virtual QString GetIdxAccionForm() = 0;
    virtual QString GetIdxFormAccion() { return QString(); }
    virtual QString GetDatabaseName() = 0;
    virtual QString GetNombreContabilidad() { return QStringLiteral("Contabilidad"); }
    virtual void AplicarConfiguracionRegional();
    // The company's number formats, on the main connection.
    virtual std::unique_ptr<TFormatos> CrearFormatos();
    virtual int GetHelpContext(QObject *aControl);

    TLogueoMv *Logueo() const { return FLogueo.get(); }
    QString UsuarioNombre() { return GetUsuarioNombre(); }
    TCB4DataBaseMV *dbConnection() override { return GetdbConnection(); }
    TCB4DataBaseMV *dbSystemConnection() { return GetdbSystemConnection(); }
    TCB4DataBaseMV *dbConnectionCN() { return GetdbConnection(); }
    QString NameModuleConfigKeys() { return GetNameModuleConfigKeys(); }
    QString IniFiles_UserModule() { return NameModuleConfigKeys() + QStringLiteral("_USER") + QStringLiteral(".ini"); }
    TLegislacion Legislacion();
    QString SystemDir();
    // Asked of the system-information service; an unreachable service is
    // logged and gives the empty text.
    QString WorkingDir();
    QString CommonClientDir();
    bool HayModuloStock();
    const QStringList &LstImpresorasTexto();
    TFormatos *Formatos();
    // The company masks for fields, made once from Formatos.
    TEdicion *Edicion();
    // "SELECT * FROM orden ...", opened on first use and left open.
    TADODataSetMV *tblOrden();

    // Parameter records, each made on first use and kept to the end; a
    // failure to make one raises and the next use tries again.
    TParamsDorvika *ParamsDorvika();
    TParamsKuvel *ParamsKuvel();
    TParamsStock *ParamsStock();
    TParamsCompras *ParamsCompras();
    TParamsFondos *ParamsFondos();
    TParamsCodigoBarras *ParamsCodBarras();
    TParamsContabilidad *ParamsContabilidad();
    TParamsGBL *ParamsGBL();
    TMonedaGBL *MonedaGBL();
    TParamsCentral *ParamsCentral();
    TParamsTransferencia *ParamsTransferencia();
    TParamsTransferenciaMaestro *ParamsTransferenciaMaestro();
    QString CodBarrasBandera_Importe();
    QString CodBarrasBandera_Peso();
    QString CodBarras_MascaraPeso();
    QString CodBarras_MascaraImporte();

    // The keyboard-shortcut storage of the program (made on first use: the
    // table and index names come from the program's own class).
    TConfigureKeys *ConfigureKeys();

    QChar TipoProceso() const { return fTipoProceso; }
    void SetTipoProceso(QChar value) { fTipoProceso = value; }
    bool TipoProcesoMostrador() const { return FTipoProcesoMostrador; }
    void SetTipoProcesoMostrador(bool value) { FTipoProcesoMostrador = value; }
    QChar ProcesoLlamador = u' ';
    std::function<void(QObject *Sender)> OnNotCachedException;

    bool ExisteSistema(QChar Modulo);
    static bool EsKuvel();
    bool EsLegislacionChile() { return Legislacion() == LChile; }
    bool EsLegislacionBolivia();
    bool EsPais_Bolivia();
    QString SiglaCuit() { return GetSiglasCUIT(); }
    QString GetSiglasCUIT();
    // The text of a format definition of the table Typs; raises when it is
    // missing, unreadable or empty.
    QString GetTyp(const QString &TypName);
    QString RegistryPathToolbar(const QString &RelativePath) const;
    // Next identifier of the table from the stored procedure p_ProviderId; a
    // failing run is logged, and reading its missing result then raises.
    qint64 GetIdFromStoredProcedure(const QString &TableName);
    bool EsImpresoraTexto(const QString &Impresora, QString &Path);
    void GetPrinterFont(const QString &PrintName, QString &DefaultFont, QString &GPrinterFont);
    void EjecutarExe(const QString &Exe, quint32 Mensaje, qint64 parametroMensaje, const QString &parametrosEXE,
                     bool ShowScreen, const QString &AliasExe, TResourceDirStruct ResourceDirStruct);
    void EjecutarNuevoExe(const QString &Exe, const QString &Parametros);
    bool ExeCorriendo(const QString &Exe, const QString &AliasExe, TResourceDirStruct ResourceDirStruct);
    void CerrarExe(const QString &Exe, const QString &AliasExe, TResourceDirStruct ResourceDirStruct);
    QString GetparametroExe(const QString &Exe, const QString &AliasExe, TResourceDirStruct ResourceDirStruct);
    // The restaurant product's touch log-on; its presenter stays until the
    // context goes. Enter-as-Tab is on while it runs and as before afterwards.
    bool LogKuvel(int Module, const QString &InfoStr, QString &User, QString &Companie, QString &Err,
                  const TFinishedEvent &aOnSuccessful);
    void OcultarLog();
    TLogueoKuvelPresenter *Presenter() const { return APresenter.get(); }

    // Legislation code 10 to 19 is Argentina's, any other Chile's.
    static TLegislacion LegislacionDeCodigo(int code);

    // When True, Enter moves the focus as Tab does.
    bool EnterPorTab = false;

protected:
    // The installed-modules text the log-on layer reports.
    QString InstalledModules();
    QString PrefixedExe(const QString &Exe, TResourceDirStruct ResourceDirStruct);

private:
    QChar fTipoProceso = u' ';
    std::unique_ptr<QStringList> FLstImpresorasTexto;
    std::unique_ptr<TLogueoMv> FLogueo;
    std::unique_ptr<TLogueoKuvelPresenter> APresenter;
    QChar FExisteStock = u'I';
    bool FTipoProcesoMostrador = false;
    std::unique_ptr<TCB4DataBaseMV> FdbSystemConnection;
    std::unique_ptr<TCB4DataBaseMV> FdbConnection;
    std::unique_ptr<TAdministraProcesos> FAdministraProcesos;
    std::unique_ptr<TConfigureKeys> FConfigureKeys;
    std::unique_ptr<TFormatos> FFormatos;
    std::unique_ptr<TEdicion> FEdicion;
    std::unique_ptr<TADODataSetMV> FtblOrden;
    std::unique_ptr<TCB4TableMV> FdstTyps;
    std::unique_ptr<TParamsDorvika> FParamsDorvika;
    std::unique_ptr<TParamsKuvel> FParamsKuvel;
    std::unique_ptr<TParamsStock> FParamsStock;
    std::unique_ptr<TParamsCompras> FParamsCompras;
    std::unique_ptr<TParamsFondos> FParamsFondos;
    std::unique_ptr<TParamsCentral> FParamsCentral;
    std::unique_ptr<TParamsCodigoBarras> FParamsCodBarras;
    std::unique_ptr<TParamsContabilidad> FParamsContabilidad;
    std::unique_ptr<TParamsTransferencia> FParamsTransferencia;
    std::unique_ptr<TParamsTransferenciaMaestro> FParamsTransferenciaMaestro;
    std::unique_ptr<TParamsGBL> FParamsGBL;
    std::unique_ptr<TMonedaGBL> FMonedaGBL;
    bool FLegislacionLeida = false;
    TLegislacion FLegislacion = lArg;
};

// The program's one context; set by the program before its start-up runs.
extern TInicializacion *Inicializacion;

// Hands the message box what it asks of the context (Enter-as-Tab, the
// restaurant test, relabelling); a null context takes it back.
void ConnectMessageContext(TInicializacion *context);
