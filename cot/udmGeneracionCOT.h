#pragma once
// The program's one data module: the lookup datasets of the selection
// dialog, the selection grid and its companion tables, the trip data the
// main window copies in before each sending, the agency settings, and the
// operations that select documents, write the COT file, post it to the
// agency and write the accepted documents back into the ERP database.
// Created once at start (global dmGenCOT), freed at the end of the run.
// Its datasets find the company connection by the name "dbgenCOT".
// Main thread only.
#include "forms/UDmAncestro.h"

#include "uEnvioCOT.h"
#include "uResultadoEnvio.h"

#include "data/UControlesCliente.h"
#include "data/uControlesMirva.h"
#include "platform/text/DurableFile.h"
#include "platform/win/FileLock.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform::net {
class HttpError;
}

class TdmGenCOT : public TDmAncestro
{
    Q_OBJECT
public:
    explicit TdmGenCOT(QObject *AOwner = nullptr);
    ~TdmGenCOT() override;

    // ---- lookup datasets ----
    TADODataSetMV *adsTipoComp, *adsCliente, *adsVendedor, *adsTransporte, *adsProvincia, *adsDeposito, *adsZona,
        *adsParametros;
    platform::db::TDataSource *dsTipoComp, *dsCliente, *dsVendedor, *dsTransporte, *dsProvincia, *dsDeposito,
        *dsZona;
    // ---- work datasets ----
    TADODataSetMV *adsConsultaComprobantes, *adsComprobantes, *adsDetalleGrilla, *adsGVA15, *adsGVA53, *adsSTA20,
        *adsGva12, *adsGva124, *adsSta14, *adsGva123;
    // ---- working and result tables ----
    TCustomMemDataMv *cmdSeleccionComprobantes, *cmdSeleccionComprobantesB, *cmdDetalleGrilla, *cmdAceptados,
        *cmdErrores, *cmdTBError;
    platform::db::TDataSource *dsSeleccionComprobantes, *dsSeleccionComprobantesB, *dsDetalleGrilla, *dsAceptados,
        *dsErrores, *dsTBError, *dsComprobantes;
    // ---- reply datasets ----
    TClientDatasetMV *cdsCOT, *cdsError;

    // ---- trip data and settings ----
    int Nro_Planta = 0;
    int Nro_Puerta = 0;
    QString Direccion() const { return FDireccion; }
    void SetDireccion(const QString &v) { FDireccion = v.trimmed(); }
    QString PathFile;
    QString Hora_Salida() const { return FHora_Salida; }
    void SetHora_Salida(const QString &v) { FHora_Salida = v.trimmed(); }
    QDateTime Fecha_Salida;
    QString Razon_Social() const { return FRazon_Social; }
    void SetRazon_Social(const QString &v) { FRazon_Social = v.trimmed(); }
    QString Domicilio() const { return FDomicilio; }
    void SetDomicilio(const QString &v) { FDomicilio = v.trimmed(); }
    QString Nro() const { return FNro; }
    void SetNro(const QString &v) { FNro = v.trimmed(); }
    QString Piso() const { return FPiso; }
    void SetPiso(const QString &v) { FPiso = v.trimmed(); }
    QString Dto() const { return FDto; }
    void SetDto(const QString &v) { FDto = v.trimmed(); }
    QString C_Postal;
    QString Localidad() const { return FLocalidad; }
    void SetLocalidad(const QString &v) { FLocalidad = v.trimmed(); }
    QString Tipo_Recorrido() const { return FTipo_Recorrido; }
    void SetTipo_Recorrido(const QString &v) { FTipo_Recorrido = v.trimmed(); }
    QString R_Localidad() const { return FR_Localidad; }
    void SetR_Localidad(const QString &v) { FR_Localidad = v.trimmed(); }
    QString R_Ruta() const { return FR_Ruta; }
    void SetR_Ruta(const QString &v) { FR_Ruta = v.trimmed(); }
    QString R_Calle() const { return FR_Calle; }
    void SetR_Calle(const QString &v) { FR_Calle = v.trimmed(); }
    QString Patente_T() const { return FPatente_T; }
    void SetPatente_T(const QString &v) { FPatente_T = v.trimmed(); }
    QString Patente_A() const { return FPatente_A; }
    void SetPatente_A(const QString &v) { FPatente_A = v.trimmed(); }
    bool BasicAuthentication = false;
    int ProxyPuerto = 0;
    QString ProxyServer() const { return FProxyServer; }
    void SetProxyServer(const QString &v) { FProxyServer = v.trimmed(); }
    QString ProxyUsername() const { return FProxyUsername; }
    void SetProxyUsername(const QString &v) { FProxyUsername = v.trimmed(); }
    QString ProxyPassword() const { return FProxyPassword; }
    void SetProxyPassword(const QString &v) { FProxyPassword = v.trimmed(); }
    qint64 Usuario_Rentas = 0;
    QString Pass_Rentas() const { return FPass_Rentas; }
    void SetPass_Rentas(const QString &v) { FPass_Rentas = v.trimmed(); }
    QString http;
    int Tipo_Carga = 0;
    QString Transporte;
    QString Clasif_Query;

    // The agency's connection: a CA bundle trusted instead of the system's
    // (empty: the application context's, else the system's) and the limits.
    QString CaBundle;
    // The installation's code of the company whose sendings these are (empty:
    // the company logged on). Another company of the same CUIT shares the
    // folder's file names, never its sendings.
    QString Empresa;
    std::chrono::milliseconds ConnectTimeout{30000};
    std::chrono::milliseconds RequestTimeout{120000};

    // Sendings of one installation take turns: the longest wait for another
    // workstation's sending to end, and what the window is told while waiting.
    std::chrono::milliseconds EsperaOtroEnvio{std::chrono::minutes(15)};
    std::function<void(const QString &)> AvisoEspera;
    // Runs the transfer to the agency (Trabajo, which throws nothing and
    // touches nothing but its own client) and returns once it ended: a window
    // runs it off its main thread to keep answering meanwhile. Unset: run here.
    std::function<void(const std::function<void()> &Trabajo)> EsperaTransferencia;
    // The same for the wait for another workstation's turn: Trabajo blocks until it ends.
    std::function<void(const std::function<void()> &Trabajo)> EsperaTurno;
    // A reply larger than this is kept on disk and not processed.
    qint64 TopeRespuesta = qint64(64) * 1024 * 1024;
    // A sending's record larger than this is neither written nor read.
    qint64 TopeRegistro = TEnvioCOT::TopeRegistro;
    // Of a server's page that is not the agency's reply, only this much is kept.
    qint64 TopeCopiaRecibida = qint64(1024) * 1024;

    const QStringList &StrListCOT() const { return FStrListCOT; }
    // The name (without folder) of the last COT file written in this run, and its sequence.
    QString UltimoArchivoCOT() const { return FUltimoArchivo; }
    QString Secuencia() const { return FSecuencia; }
    // The record of the last sending whose file was composed.
    const TEnvioCOT &EnvioActual() const { return FEnvio; }

    // ---- operations ----
    bool ObtenerComprobantes(const QString &T_Comp, const QString &D_Num, const QString &H_Num,
                             const QString &D_Fecha, const QString &H_Fecha, const QString &T_Cliente,
                             const QString &Cliente, const QString &Provincia, const QString &Localidad,
                             const QString &Zona, const QString &Deposito, const QString &Transporte,
                             const QString &Vendedor, bool Afecta_Stk, const QString &ImporteMinimo,
                             const QString &CantidadMinima, bool IncluyeComprobantesProcesados);
    void TraerComprobantes(const QString &T_Comp);
    bool CargarManualEnGrilla(const QString &T_Comp, const QString &N_Comp);
    bool SincronizarGrillaSeleccionConGrillaAscii();
    void ModificarDatosEnGrilla(const QString &Tipo);
    bool ObtenerDetalleGrilla(const QString &T_Comp, const QString &N_Comp, const QString &TComp_In_S,
                              const QString &NComp_In_S);
    // The sending: True when the agency's reply was read into the result
    // lists (its outcome says how it went), False otherwise.
    bool GenerarASCII();
    // The same, answering the whole outcome (also kept in ResultadoEnvio()).
    TResultadoEnvio GenerarEnvio();
    const TResultadoEnvio &ResultadoEnvio() const { return FResultado; }
    // Asks now whether the grid's documents that a sending of unknown outcome
    // names are to be sent again (No is the default); the next sending takes
    // this answer instead of asking itself. For a window, before it shows its
    // splash.
    void PreguntarReenvioInciertos();
    // Finishes what sendings of this installation left when they were
    // interrupted after posting (their reply recorded, or set aside under a
    // dated name); for the user, what was found (empty when nothing). Waits
    // for no one: while another workstation is sending it does nothing.
    QString RecuperarEnviosInterrumpidos();
    // False when the settings row could not be read (logged); without a row it
    // answers True and the properties keep their values.
    bool CargarGva123();
    bool Grabar_Gva123();
    // Why the last Grabar_Gva123 refused the values (a value longer than its
    // column), for the user; empty after a save or a database failure.
    QString MensajeGva123() const { return FMensajeGva123; }

    // The selection query's text for the given filters (what ObtenerComprobantes
    // runs); raises for a minimum that is not a number or a date that is not one.
    QString TextoConsultaComprobantes(const QString &T_Comp, const QString &D_Num, const QString &H_Num,
                                      const QString &D_Fecha, const QString &H_Fecha, const QString &T_Cliente,
                                      const QString &Cliente, const QString &Provincia, const QString &Localidad,
                                      const QString &Zona, const QString &Deposito, const QString &Transporte,
                                      const QString &Vendedor, bool Afecta_Stk, const QString &ImporteMinimo,
                                      const QString &CantidadMinima, bool IncluyeComprobantesProcesados);

    // ---- value functions ----
    static platform::db::DbValue ValorNoNulo(const platform::db::DbValue &Value, const platform::db::DbValue &Default);
    static QString AlinearDerecha(const QString &Text, QChar Fill, int Width);
    static QString FormatearCuit(const QString &Text);
    static QString FormatearHora(const QString &Text);
    // A typed whole number: digits only (blanks around it aside), at least one.
    static bool SoloDigitos(const QString &Text);
    // Raise ERangoCot outside the range the file's width holds.
    static QString FormatearImporte(double Value);
    static constexpr double ImporteMinimo = -9999999.99;
    static constexpr double ImporteMaximo = 99999999.99;
    static QString FormatearCantidad(double Value);

    // The steps of GenerarASCII, callable one by one.
    bool Generar_Archivo_Txt();
    bool Enviar_Archivo_a_Rentas();
    bool ConvertirXMLaDataset(const QString &ArchivoCOT, const QString &ArchivoError);
    void ProcesarCot();
    QString CodigoTipoComprobante(const QString &T_Comp, const QString &N_Comp);
    static QString TipoDocumentoCot(int Tipo_Doc);

protected:
    // Whether the installation has the module of that letter.
    virtual bool ExisteModulo(QChar Modulo) const;

private:
    void DataModuleCreate(QObject *Sender);
    void DataModuleDestroy();
    TADODataSetMV *NuevaConsulta(const QString &Name, const QString &Text = QString());
    TCustomMemDataMv *NuevaTabla(const QString &Name);
    platform::db::TDataSource *NuevoOrigen(const QString &Name, platform::db::TDataSet *DataSet);
    void DefinirCamposSeleccion(TCustomMemDataMv *Table);
    TCB4DatabaseMV_SQL *Conexion() const;
    QString Quoted(const QString &Text) const;
    void InsertData();
    struct TCopiaSeleccion;
    void AgregarFilaSeleccion(platform::db::TDataSet *Origen, TCustomMemDataMv *Destino);
    void AgregarFilaSeleccion(TCustomMemDataMv *Destino, const TCopiaSeleccion &Copia);
    bool ExisteComprobante(const QString &T_Comp, const QString &N_Comp);
    // Asks whether a document that already has its COT is to be sent again; No is the default.
    bool ConfirmarReenvio(const QString &T_Comp, const QString &N_Comp, qint64 Vinculo);
    bool ExisteEnSeleccion(const QString &T_Comp, const QString &N_Comp);
    bool LlenarDetalleGrilla();
    // "1" for a customer's document to a final consumer, from the grid's fields.
    static QString ConsumidorFinal(const platform::db::TField *Destino, const platform::db::TField *Iva_L,
                                   const platform::db::TField *Iva_D);
    bool TieneProductosNoTerminados(const QString &N_Comp, const QString &T_Comp, const QString &TComp_In_S);
    QString ReservarSecuencia();
    // The file of the last sequence that the installation's companies of the
    // company's CUIT used, in the system folder; read and written under the turn.
    QString ArchivoContador(const QString &Cuit) const;
    // The most digits a sequence of the counter has, and the largest sequence.
    static constexpr int DigitosContador = 18;
    static constexpr qint64 MayorSecuencia = 999999999999999999;
    // The last sequence the counter says (0 when there is none); false, with
    // the reason, for a counter that cannot be trusted.
    bool LeerContador(const QString &Cuit, qint64 &Ultima, QString &Porque);
    // Writes the counter (none: removes it); for the clerk, why it could not be (empty when it was).
    QString GrabarContador(std::optional<qint64> Ultima);
    QString AvanzarContador();
    void ComponerArchivo(const QSet<QString> &Fuera, const QHash<QString, qint64> &Vinculos);
    bool EsRemito(const QString &CodigoUnico) const;
    struct TGrabacion;
    struct TAceptado;
    bool GrabarComprobante(TGrabacion &Grabacion, TAceptado &Aceptado, const TDocumentoEnviado &Documento, bool Remito);
    int ProximoIdARenta();
    // The link of a document in the ERP now: -1 when it is not there.
    qint64 VinculoActual(const QString &T_Comp, const QString &N_Comp, TCB4DatabaseMV_SQL *Db = nullptr);
    static QString Clave(const QString &T_Comp, const QString &N_Comp) { return T_Comp + u'|' + N_Comp; }
    // The selection grid's documents by key, a row being edited posted first.
    QSet<QString> DocumentosDeLaGrilla();
    // The gva124 columns' sizes, and why a trip value does not fit (empty when all fit).
    QHash<QString, int> TamanosGva124();
    QString DatosQueNoEntran();
    // Reserves a sequence whose file names nobody has taken yet; for the user,
    // why none was found (empty when one was).
    QString ReservarNombre();
    void EnviarConTurno(bool &Publicado);
    // The grid's documents that a sending of unknown outcome names, each with
    // every such sending it is in; the clerk says whether they go again (No is
    // the default). The keys of those he sent, each with the COT files shown
    // for it: his answer covers those sendings only.
    QHash<QString, QStringList> ConfirmarReenvioInciertos();
    // The records naming no company that another company of the CUIT may own
    // too and that hold back documents of the grid: the clerk says whether
    // this company sent each (No is the default). Those he claimed, by name,
    // with the record and the reply kept beside it as he was shown them; each
    // Yes leaves this company's hold on the record's documents at once.
    struct TReclamo
    {
        QByteArray registro;
        QByteArray respuesta; // HuellaRespuesta's
    };
    QHash<QString, TReclamo> ConfirmarRegistrosSinEmpresa();
    // Under the turn: each claimed record whose record and reply are still as
    // the clerk was shown them gets this company's code and is settled as its
    // own; one changed since is left alone, its documents held back, and he is
    // told what became of it.
    void ReclamarRegistros(QHash<QString, QString> &Retener);
    // Writes this company's hold on the documents of a sending another company
    // took or settled; what became of it, for the clerk (after a "; ").
    QString GrabarRetencion(TEnvioCOT Envio);
    // Writes this company's hold on the documents of Envio, never over
    // anything nor through a link. True when a hold of this company that
    // holds every one of them is there now (written, or found); otherwise
    // Error says why and Faltan lists those a valid hold found there lacks.
    bool EscribirRetencion(TEnvioCOT Envio, QString &Nombre, QString &Error, QList<TDocumentoEnviado> &Faltan);
    // Removes this company's hold on the sending of that base, when there is one.
    void SoltarRetencion(const QString &Base);
    // Whether a record of the sending of that base, or any company's hold on
    // it, other than Excepto, is in the folder: its COT file is theirs too.
    bool ArchivoNombrado(const QString &Base, const QString &Excepto);
    // The reply kept beside a sending, as found now: its name (empty when none
    // is kept), whether it is the file's rejection, its bytes when it could be
    // read; returns what tells it from any other state of the folder.
    QByteArray HuellaRespuesta(const TEnvioCOT &Envio, QString &Respuesta, bool &Error, QByteArray *Bytes = nullptr,
                               bool *Leida = nullptr, QString *Falla = nullptr);
    // What the agency answered a sending, a line per document of the record
    // (or the whole file's rejection), then what it named besides, capped, and
    // the name of the reply kept; none when none is kept. Huella: the reply's
    // state the lines come from.
    QStringList LoRespondido(const TEnvioCOT &Envio, QString &Respuesta, QByteArray *Huella = nullptr);
    // The documents that earlier sendings of unknown outcome, or with a reply
    // not recorded yet, name and that are still unrecorded: key and why, and
    // whether the clerk may send it again, and the COT files of unknown
    // outcome that name it. Removes the records of unknown outcome whose every
    // document is recorded since, with their COT files. A record that cannot
    // be read, or is not the sending its name says, is noted (FIlegibles).
    struct TRetenido
    {
        QString motivo;
        bool confirmable = false;
        QStringList archivos;
    };
    QHash<QString, TRetenido> DocumentosRetenidos();
    // The names of this company's records of unknown outcome, then of its holds.
    QStringList RegistrosInciertos(const QString &Cuit);
    // What reading a record found besides its contents.
    struct TLecturaRegistro
    {
        bool ajeno = false;      // another company's, or maybe another's: not this one's to settle
        bool dudoso = false;     // names no company, and another of the CUIT may own it too
        bool sinEmpresa = false; // this company's, from an earlier version that named none
        QString otra;            // the other company of the CUIT that it names, read into Envio
    };
    // A sending's record of the work folder (its name, without folder), read
    // as a plain file and checked against its name. False with Porque empty
    // when it is gone, or when it is another company's (Lectura->ajeno);
    // with the reason when it cannot be used, or when it names a company
    // that is none of this installation's with the CUIT. A record that names
    // no company is this one's only when this company's database holds its
    // documents, still waiting for that sending or recorded by it, and no
    // other company of the CUIT holds them waiting; otherwise it is left
    // alone and the clerk is told. When another may own it too
    // (Lectura->dudoso) Envio holds it all the same, so its documents are
    // held back. Leido: the record's bytes, read already under the turn.
    bool LeerRegistroEnvio(const QString &Nombre, const QString &Cuit, TEnvioCOT &Envio, QString &Porque,
                           TLecturaRegistro *Lectura = nullptr, const QByteArray *Leido = nullptr);
    QString EmpresaEnvio();
    // Whether the database (this company's when none) holds the record's documents as its sending left them;
    // Registrado: whether it recorded one of them from that very sending.
    bool DocumentosEnEstaBase(const TEnvioCOT &Envio, TCB4DatabaseMV_SQL *Db = nullptr, bool *Registrado = nullptr);
    // The installation's other companies with this company's CUIT: their
    // codes in records with their databases' connection strings; empty for
    // one whose database cannot be read now, which may be of the CUIT.
    QHash<QString, QString> OtrasEmpresasDelCuit();
    std::optional<QHash<QString, QString>> FOtrasEmpresas;
    // Those whose database could not be read as they were just looked through: not waited for again at once.
    QSet<QString> FOtrasSinLeer;
    // The grid's documents that another company of the CUIT has already
    // recorded with a number of the agency, in the grid's order, each with
    // what that company recorded; every document, when a company that may be
    // of the CUIT cannot be read (Ilegibles: those companies).
    QList<QPair<QString, QString>> RegistradosEnOtrasEmpresas(QStringList *Ilegibles = nullptr);
    // The connection string of the installation's company of that code in records.
    static QString ConexionDeEmpresa(const QString &Empresa);
    void RegistroIlegible(const QString &Nombre, const QString &Porque);
    // For the clerk: the records that cannot be read, and what to do (empty when none).
    QString AvisoIlegibles() const;
    // For the clerk: links and other strangers found under a sending's names (empty when none); clears them.
    QString AvisosCarpeta();
    // COT files of the company that no record or reply names; called while the turn is held.
    void BorrarHuerfanos();
    // What this sending leaves in the work folder once its outcome is known;
    // called while the turn is held.
    void CerrarEnvio();
    // Turns a record into one of unknown outcome, naming only the documents
    // given (empty: all of them). False when it could not be written. Quedan:
    // those of them still unrecorded.
    bool MarcarIncierto(const QString &Registro, TEnvioCOT Envio, const QSet<QString> &Claves,
                        QList<TDocumentoEnviado> *Quedan = nullptr);
    // Hidden temporary files that a sending of the company left when it died.
    void BorrarTemporales();
    struct TDocRespuesta;
    QList<TDocRespuesta> LeerRespuesta(const TEnvioCOT &Envio);
    void GrabarRespuesta(TGrabacion &Grabacion, const QList<TDocRespuesta> &Documentos);
    void LeerFillers(TGrabacion &Grabacion, const QList<TDocRespuesta> &Documentos,
                     const QHash<QString, QList<int>> &Indice);
    TEnvioCOT EnvioDesdeGrilla();
    bool ConvertirRespuesta(const QByteArray &Respuesta, bool Error, const QString &Origen);
    QByteArray RespuestaParaCarpeta(const QByteArray &Respuesta, bool Error);
    QString RecuperarPendientes();
    QString Recuperar(const QString &Base, const QString &Cuit);
    // A record of unknown outcome with the agency's reply beside it (its
    // dated copy could not be written): read as this company's into Envio,
    // false when it is not (another's, nobody's, unreadable, gone).
    bool LeerIncierto(const QString &Cuit, TEnvioCOT &Envio);
    // What a reply kept beside a record of unknown outcome says of that
    // record: the reply must name the record's file and CUIT (else
    // FRespuestaAjena says why); the documents it names that the record does
    // not list were settled when the record was written, and are left out.
    void SoloDelIncierto(const TEnvioCOT &Envio, QList<TDocRespuesta> &Documentos);
    // The documents of a sending that its own write-back recorded, with the agency's numbers.
    QStringList GrabadosPorElEnvio(const TEnvioCOT &Envio);
    QString ApartarArchivo(const QString &Nombre);
    QString ApartarRespuesta(const QString &Nombre, const QByteArray &Bytes);
    template <typename F>
    QString EnNombreApartado(const QString &Nombre, F Poner);
    QString GuardarCopia(const QByteArray &Respuesta, const QString &Nombre);
    bool BorrarPropio(const QString &Nombre);
    // The agency's replies saved beside a sending's record, when it settles.
    void BorrarRespuestas(const TEnvioCOT &Envio);
    // How a question or a result names another company's sending.
    static QString ArchivoDeOtra(const TEnvioCOT &Envio);
    bool BuscarComprobanteSeleccion(const QString &CodigoUnico, QString &T_Comp, QString &N_Comp,
                                    QDate &Fecha_Emis, QString &Localidad, QString &Domicilio,
                                    QString *Motivo = nullptr);
    void AbrirDetallesRespuesta();
    // The reply datasets closed and their detail cursors released.
    void VaciarRespuesta();
    QString GuardarCopiaRespuesta();
    QString CarpetaEnvio(const QString &Nombre) const;
    QString CuitEmpresa();

    QString FDireccion = QStringLiteral("C"), FHora_Salida, FRazon_Social, FDomicilio, FNro, FPiso, FDto,
            FLocalidad, FTipo_Recorrido, FR_Localidad, FR_Ruta, FR_Calle, FPatente_T, FPatente_A, FProxyServer,
            FProxyUsername, FProxyPassword, FPass_Rentas;
    QStringList FStrListCOT;
    QString FUltimoArchivo;
    QByteArray FBytesArchivo; // the last COT file as composed, what is posted
    QString FSecuencia;
    bool FRespuestaError = false;
    // The last reply held values longer than the agency's sizes.
    bool FRespuestaExcedida = false;
    // The sending under way: its documents by unique code.
    TEnvioCOT FEnvio;
    QHash<QString, QList<int>> FIndiceEnvio;
    // The agency's reply to it, as received, and the name it was saved under (empty: not saved).
    QByteArray FRespuesta;
    QString FRespuestaGuardada;
    // The reply under the sending's name holds a password form (one the agency's values carry).
    bool FRespuestaConClave = false;
    // The last upload: whether the form left for the agency (so it may have
    // it), what went wrong for the user, the status that came with a reply,
    // and where a body that was not a reply was kept (empty: nowhere).
    bool FFormularioSalio = false;
    QString FFalloEnvio;
    int FEstadoHttp = 0;
    QString FCopiaRecibida;
    qint64 FCopiaCortada = 0; // the bytes kept of a copy cut short; 0: whole
    // Why the last reply read is not the sending's (empty: it is, or it does not say).
    QString FRespuestaAjena;
    // The passwords of the settings, masked wherever a server's words are logged or kept.
    QStringList Credenciales() const;
    // A body for the log: its beginning only, passwords masked.
    QString TextoParaRegistro(const QByteArray &Cuerpo, qsizetype Tope = 2000) const;
    QString CausaFalloEnvio(const platform::net::HttpError &e) const;
    // The sending's record was written by this module (only then is it deleted).
    bool FRegistroPropio = false;
    // The lock on this sending's record, held from its writing to the
    // sending's end and moved with it when it is rewritten: every
    // workstation knows the record is of a sending that lives, whatever
    // became of the turn's file.
    std::unique_ptr<platform::win::FileLock> FRegistroVivo;
    // The turn this sending took, while it runs.
    const platform::win::FileLock *FTurno = nullptr;
    // Whether the record of that name (in the work folder) is of a sending
    // that lives elsewhere: never settled, rewritten nor deleted here.
    bool EnCurso(const QString &Registro) const;
    // Writes a record of this sending, locked from its creation; the lock comes back in Bloqueo.
    bool EscribirRegistroVivo(const QString &Nombre, const QByteArray &Json, platform::text::DurableFile::Mode Modo,
                              QString *Error, std::unique_ptr<platform::win::FileLock> &Bloqueo);
    // The last reply's write-back failed for the database's sake: it may be recorded later.
    bool FGrabacionReintentable = false;
    // The documents (keys) whose fate the last reply leaves unsettled.
    QSet<QString> FClavesInciertas;
    // The documents of unknown outcome the clerk said to send again in this
    // sending, each with the COT files he was shown for it.
    QHash<QString, QStringList> FConfirmados;
    // The documents the last re-send question named, whatever the answer.
    QSet<QString> FPreguntados;
    // The records naming no company the clerk said this company sent, as they were then.
    QHash<QString, TReclamo> FReclamados;
    // The bases of the records naming no company the clerk said this company did not send.
    QSet<QString> FNegados;
    // The documents of a record claimed whose hold could not be left on disk at
    // the answer, each with why: they stay out of this sending.
    QHash<QString, QString> FSinConstancia;
    // The sendings' records that cannot be read, each "name: why".
    QStringList FIlegibles;
    // Links and other strangers found under a sending's names, for the clerk.
    QStringList FAvisosCarpeta;
    QStringList FNoBorrados; // files of settled sendings the folder would not let go
    QStringList FNoAnotados; // records of unknown outcome the folder would not take
    // Records naming no company whose documents this company's database does not hold.
    QStringList FSinEmpresa;
    // Holds of documents that may have reached the agency and could not be written.
    QStringList FSinRetencion;
    // What the counter said before this sending's name was reserved (none: no counter).
    std::optional<qint64> FContadorAnterior;
    // Why the last COT file or its record could not be written, for the clerk (empty: the folder's fault).
    QString FFalloArchivo;
    // What the system said when the folder would not take them.
    QString FCausaArchivo;
    bool FPreguntado = false;
    // Each grid document's link when it was loaded: a change by the sending
    // means another workstation recorded it meanwhile.
    QHash<QString, qint64> FVinculosAlCargar;
    // The documents in the selection grid while many are loaded into it at
    // once; null otherwise (then the grid itself is looked through).
    QSet<QString> *FEnSeleccion = nullptr;
    std::unique_ptr<TClientDatasetMV> FRemitos, FErroresRemito, FErroresArchivo;
    TResultadoEnvio FResultado;
    QString FMensajeGva123;
};

// An amount or quantity the COT file cannot hold.
class ERangoCot : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

extern TdmGenCOT *dmGenCOT;
