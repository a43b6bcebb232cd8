#include "udmGeneracionCOT.h"

#include "controls/UEdicion.h"

#include "GENCOT.h"
#include "uInicializacionsGENCOT.h"

#include "app/uMirvaMessage.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/win/FileLock.h"
#include "platform/win/Installation.h"
#include "platform/win/SystemClock.h"
#include "platform/xml/XmlTransformation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform::db;

TdmGenCOT *dmGenCOT = nullptr;

namespace {

const QString kNomBd = QStringLiteral("dbgenCOT");
const QString kRespuesta = QStringLiteral("FileLogRentas.xml");
const QString kRespuestaError = QStringLiteral("FileLogRentasError.xml");
const QString kOcasional = QStringLiteral("000000");
// What the user is told whenever the agency may have the file without its result here.
const QString kPuedeHaberloProcesado = QStringLiteral(
    "Rentas puede haber procesado el archivo: antes de enviarlo nuevamente, verifique en Rentas si sus "
    "comprobantes ya tienen COT.");
// Held while a sending of the installation runs, so sendings take turns.
const QString kTurnoEnvio = QStringLiteral("EnvioCOT.lock");

void Log(const QString &text)
{
    TManagedLogFile::Write(ltMsg, text);
}

void LogError(const QString &prefix, const std::exception &e)
{
    QString message;
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        message = ex->message();
    else if (const auto *de = dynamic_cast<const DatabaseError *>(&e))
        message = de->message();
    else if (const auto *he = dynamic_cast<const platform::net::HttpError *>(&e))
        message = he->message();
    else if (const auto *te = dynamic_cast<const platform::xml::TransformError *>(&e))
        message = te->message();
    else
        message = QString::fromUtf8(e.what());
    TManagedLogFile::Write(ltError, prefix + message);
}

QString MessageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    if (const auto *de = dynamic_cast<const DatabaseError *>(&e))
        return de->message();
    return QString::fromUtf8(e.what());
}

// A value of the file: separators, line ends and any other control character
// (a tab, a NUL, an escape) inside it would break the record or the agency's reading.
QString Campo(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c == u'|' || c.category() == QChar::Other_Control)
            c = u' ';
    return s;
}

// A column whose every value is null may come without a type, and so without
// a field: it reads as missing.
QString Texto(const TDataSet *ds, const char *name)
{
    const TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? TdmGenCOT::ValorNoNulo(f->Value(), DbValue(QString())).toString() : QString();
}

double Numero(const TDataSet *ds, const char *name)
{
    const TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? TdmGenCOT::ValorNoNulo(f->Value(), DbValue(0)).toDouble() : 0.0;
}

bool EsNulo(const TDataSet *ds, const char *name)
{
    const TField *f = ds->FindField(QString::fromLatin1(name));
    return !f || f->Value().isEmptyOrNull();
}

QString Fecha8(const DbValue &v)
{
    if (v.isEmptyOrNull())
        return QString();
    return v.toDate().toString(QStringLiteral("yyyyMMdd"));
}

// A number typed as a filter: digits with an optional sign and decimal part.
QString NumeroFiltro(const QString &text, const QString &what)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        t = QStringLiteral("0");
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw Exception(QStringLiteral("El valor \"%1\" de %2 no es un número válido.").arg(text, what));
    return QString::number(v, 'f', 2);
}

// A page of the server's own: UTF-8 when it reads as such, else the ANSI code page.
QString TextoRespuesta(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    return utf8.hasError() ? platform::text::fromAnsi(body) : text;
}

QString ConBarra(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

// The transformation file of the installation, whatever the letter case of its name.
QString ArchivoTransformacion(const QString &folder, const QString &name)
{
    const QString exact = ConBarra(folder) + name;
    if (QFile::exists(exact))
        return exact;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return ConBarra(folder) + f;
    return exact;
}

} // namespace

// ---------------------------------------------------------------------------

TdmGenCOT::TdmGenCOT(QObject *AOwner) : TDmAncestro(AOwner)
{
    setObjectName(QStringLiteral("dmGenCOT"));
    adsTipoComp = NuevaConsulta(QStringLiteral("adsTipoComp"),
                                QStringLiteral("select ident_comp,descripcio from gva15 union  select 'REM', 'Remito'  order by 1"));
    adsCliente = NuevaConsulta(QStringLiteral("adsCliente"),
                               QStringLiteral("select Cod_client, Razon_soci, Domicilio, Localidad, C_postal from gva14"));
    adsVendedor = NuevaConsulta(QStringLiteral("adsVendedor"),
                                QStringLiteral("select cod_vended, nombre_ven from gva23 where inhabilita = 0"));
    adsTransporte = NuevaConsulta(
        QStringLiteral("adsTransporte"),
        QStringLiteral("select cod_transp, nombre_tra, Cuit_Trans, Dom_trans, Localidad, Cod_postal from gva24"));
    adsProvincia = NuevaConsulta(QStringLiteral("adsProvincia"), QStringLiteral("select cod_provin, nombre_pro from gva18"));
    adsDeposito = NuevaConsulta(QStringLiteral("adsDeposito"),
                                QStringLiteral("select cod_sucurs, nombre_suc from sta22 where inhabilita = 0"));
    adsZona = NuevaConsulta(QStringLiteral("adsZona"),
                            QStringLiteral(" SET DATEFORMAT dmy; Select COD_ZONA, NOMBRE_ZON from Gva05"));
    adsParametros = NuevaConsulta(QStringLiteral("adsParametros"), QStringLiteral("select *  from gva16"));
    dsTipoComp = NuevoOrigen(QStringLiteral("dsTipoComp"), adsTipoComp);
    dsCliente = NuevoOrigen(QStringLiteral("dsCliente"), adsCliente);
    dsVendedor = NuevoOrigen(QStringLiteral("dsVendedor"), adsVendedor);
    dsTransporte = NuevoOrigen(QStringLiteral("dsTransporte"), adsTransporte);
    dsProvincia = NuevoOrigen(QStringLiteral("dsProvincia"), adsProvincia);
    dsDeposito = NuevoOrigen(QStringLiteral("dsDeposito"), adsDeposito);
    dsZona = NuevoOrigen(QStringLiteral("dsZona"), adsZona);

    adsConsultaComprobantes = NuevaConsulta(QStringLiteral("adsConsultaComprobantes"));
    adsComprobantes = NuevaConsulta(QStringLiteral("adsComprobantes"));
    adsDetalleGrilla = NuevaConsulta(QStringLiteral("adsDetalleGrilla"));
    adsGVA15 = NuevaConsulta(QStringLiteral("adsGVA15"));
    adsGVA53 = NuevaConsulta(QStringLiteral("adsGVA53"));
    adsSTA20 = NuevaConsulta(QStringLiteral("adsSTA20"));
    adsGva12 = NuevaConsulta(QStringLiteral("adsGva12"));
    adsGva124 = NuevaConsulta(QStringLiteral("adsGva124"));
    adsSta14 = NuevaConsulta(QStringLiteral("adsSta14"));
    adsGva123 = NuevaConsulta(QStringLiteral("adsGva123"));

    cmdSeleccionComprobantes = NuevaTabla(QStringLiteral("cmdSeleccionComprobantes"));
    DefinirCamposSeleccion(cmdSeleccionComprobantes);
    cmdSeleccionComprobantesB = NuevaTabla(QStringLiteral("cmdSeleccionComprobantesB"));
    DefinirCamposSeleccion(cmdSeleccionComprobantesB);

    auto add = [](TDataSet *t, const char *name, TFieldType type, int size, const char *caption = nullptr) {
        TField *f = t->AddField(QString::fromLatin1(name), type, size);
        if (caption)
            f->DisplayLabel = QString::fromUtf8(caption);
        return f;
    };
    cmdDetalleGrilla = NuevaTabla(QStringLiteral("cmdDetalleGrilla"));
    add(cmdDetalleGrilla, "Cod_Articu", ftString, 15, "Cód. Artículo");
    add(cmdDetalleGrilla, "Descripcio", ftString, 30, "Descripción");
    add(cmdDetalleGrilla, "Cantidad", ftFloat, 0);
    add(cmdDetalleGrilla, "Precio_Pan", ftFloat, 0, "Precio");
    add(cmdDetalleGrilla, "Importe", ftFloat, 0);
    add(cmdDetalleGrilla, "Renta_Prod", ftString, 6, "Cód. Renta");
    add(cmdDetalleGrilla, "Gva125Descripcio", ftString, 30, "Desc. Renta");
    add(cmdDetalleGrilla, "Equivalencia", ftString, 1);

    cmdAceptados = NuevaTabla(QStringLiteral("cmdAceptados"));
    add(cmdAceptados, "T_Comp", ftString, 3, "Tipo");
    add(cmdAceptados, "N_Comp", ftString, 13, "Nro. Comprobante");
    add(cmdAceptados, "Fecha_Emis", ftDate, 0, "Fecha Emisión");
    add(cmdAceptados, "Cod_Integ", ftString, 50, "Cód. de Integridad");
    add(cmdAceptados, "NComp_Rent", ftFloat, 0, "Nro. Comp. de Rentas");
    add(cmdAceptados, "Localidad", ftString, 50);
    add(cmdAceptados, "Domicilio", ftString, 100);

    cmdErrores = NuevaTabla(QStringLiteral("cmdErrores"));
    add(cmdErrores, "T_comp", ftString, 3, "Tipo Comprobante");
    add(cmdErrores, "n_comp", ftString, 13, "Nro. Comprobante");
    add(cmdErrores, "fecha_emis", ftDate, 0, "Fecha Emisión");
    add(cmdErrores, "cod_error", ftString, 10, "Cód. Error");
    add(cmdErrores, "descripcionerror", ftString, 255, "Descripción");

    cmdTBError = NuevaTabla(QStringLiteral("cmdTBError"));
    add(cmdTBError, "Tipo", ftString, 100);
    add(cmdTBError, "Codigo", ftString, 2, "Código");
    add(cmdTBError, "Descripcion", ftString, 255, "Descripción");

    dsSeleccionComprobantes = NuevoOrigen(QStringLiteral("dsSeleccionComprobantes"), cmdSeleccionComprobantes);
    dsSeleccionComprobantesB = NuevoOrigen(QStringLiteral("dsSeleccionComprobantesB"), cmdSeleccionComprobantesB);
    dsDetalleGrilla = NuevoOrigen(QStringLiteral("dsDetalleGrilla"), cmdDetalleGrilla);
    dsAceptados = NuevoOrigen(QStringLiteral("dsAceptados"), cmdAceptados);
    dsErrores = NuevoOrigen(QStringLiteral("dsErrores"), cmdErrores);
    dsTBError = NuevoOrigen(QStringLiteral("dsTBError"), cmdTBError);
    dsComprobantes = NuevoOrigen(QStringLiteral("dsComprobantes"), adsComprobantes);

    cdsCOT = new TClientDatasetMV(this);
    cdsCOT->setObjectName(QStringLiteral("cdsCOT"));
    cdsError = new TClientDatasetMV(this);
    cdsError->setObjectName(QStringLiteral("cdsError"));

    OnCreate = [this](QObject *Sender) { DataModuleCreate(Sender); };
}

TdmGenCOT::~TdmGenCOT()
{
    DataModuleDestroy();
    if (dmGenCOT == this)
        dmGenCOT = nullptr;
}

TADODataSetMV *TdmGenCOT::NuevaConsulta(const QString &Name, const QString &Text)
{
    auto *ds = new TADODataSetMV(this);
    ds->setObjectName(Name);
    ds->SetdatabaseName(kNomBd);
    ds->CursorLocation = clUseClient;
    ds->CursorType = ctStatic;
    ds->SetCommandText(Text);
    return ds;
}

TCustomMemDataMv *TdmGenCOT::NuevaTabla(const QString &Name)
{
    auto *t = new TCustomMemDataMv(this);
    t->setObjectName(Name);
    return t;
}

TDataSource *TdmGenCOT::NuevoOrigen(const QString &Name, TDataSet *DataSet)
{
    auto *s = new TDataSource(this);
    s->setObjectName(Name);
    s->SetDataSet(DataSet);
    return s;
}

void TdmGenCOT::DefinirCamposSeleccion(TCustomMemDataMv *t)
{
    struct Def
    {
        const char *name;
        TFieldType type;
        int size;
        const char *caption;
        bool hidden;
    };
    static const Def defs[] = {
        {"Seleccion", ftBoolean, 0, "Selección", false},
        {"TComp_In_S", ftString, 3, nullptr, true},
        {"NComp_In_S", ftString, 13, nullptr, true},
        {"T_Comp", ftString, 3, "Tipo", false},
        {"N_Comp", ftString, 13, "Nro. Comprobante", false},
        {"Importe", ftString, 15, nullptr, true},
        {"Fecha_Emis", ftDate, 0, "Fecha", false},
        {"Cod_Client", ftString, 6, "Cliente", false},
        {"Razon_Soci", ftString, 30, "Razón Social", false},
        {"Tipo_Doc", ftSmallint, 0, "Tipo Documento", true},
        {"CUIT", ftString, 20, nullptr, false},
        {"Domicilio", ftString, 30, nullptr, false},
        {"Localidad", ftString, 20, nullptr, false},
        {"Iva_L", ftString, 1, nullptr, true},
        {"Iva_D", ftString, 1, nullptr, true},
        {"Cod_provin", ftString, 2, "Cód. Provincia", false},
        {"Nombre_Pro", ftString, 20, "Provincia", false},
        {"Cod_Sucurs", ftString, 2, "Dep.", false},
        {"Nombre_ven", ftString, 30, "Vendedor", false},
        {"Cod_Transp", ftString, 10, nullptr, true},
        {"Destino", ftString, 15, nullptr, false},
        {"Cod_Postal", ftString, 8, "C.P. Entrega", false},
        {"Localidad_T", ftString, 50, "Loc. Entrega", false},
        {"Dom_Trans", ftString, 30, "Dom. Entrega", false},
        {"CUIT_TRANS", ftString, 20, "CUIT Entrega", true},
        {"Detalle", ftString, 30, "Detalle Comprobante", false},
        {"ImporteConImpuesto", ftFloat, 0, "Importe total con impuesto", false},
        {"TotalKilogramos", ftFloat, 0, "Total kilogramos", false},
    };
    for (const Def &d : defs) {
        TField *f = t->AddField(QString::fromLatin1(d.name), d.type, d.size);
        if (d.caption)
            f->DisplayLabel = QString::fromUtf8(d.caption);
        f->Visible = !d.hidden;
    }
    t->FieldByName(u"ImporteConImpuesto")->DisplayFormat = QStringLiteral("IMPORTE");
}

TCB4DatabaseMV_SQL *TdmGenCOT::Conexion() const
{
    return TCB4DatabaseMV_SQL::ResolveConnection(nullptr, kNomBd);
}

QString TdmGenCOT::Quoted(const QString &Text) const
{
    return SqlDialect::quoteString(Text);
}

bool TdmGenCOT::ExisteModulo(QChar Modulo) const
{
    if (Inicializacion)
        return Inicializacion->ExisteSistema(Modulo);
    return platform::win::Installation::installedModules().contains(Modulo);
}

void TdmGenCOT::DataModuleCreate(QObject *Sender)
{
    Log(QStringLiteral("TdmGenCOT.DataModuleCreate Entre"));
    TDmAncestro::DataModuleCreate(Sender);
    // The company's number masks on the module's fields ("IMPORTE" for amounts).
    if (Inicializacion)
        Inicializacion->Edicion()->AplicarMascaras2(this);
    if (CaBundle.isEmpty())
        if (auto *vexa = dynamic_cast<TInicializacionVexa *>(Inicializacion))
            CaBundle = vexa->CaBundleRentas;
    try {
        for (TADODataSetMV *ds : {adsProvincia, adsVendedor, adsTipoComp, adsCliente, adsTransporte, adsDeposito, adsZona})
            ds->Open();
        Tipo_Carga = 0;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Excp - TdmGenCOT.DataModuleCreate "), e);
    }
    Log(QStringLiteral("TdmGenCOT.DataModuleCreate Sali"));
}

void TdmGenCOT::DataModuleDestroy()
{
    Log(QStringLiteral("TdmGenCOT.DataModuleDestroy entre"));
    FStrListCOT.clear();
    try {
        for (TADODataSetMV *ds : {adsProvincia, adsVendedor, adsTipoComp, adsCliente, adsTransporte, adsDeposito,
                                  adsComprobantes, adsZona, adsGVA15, adsGVA53, adsGva12, adsGva124, adsSTA20, adsSta14})
            ds->Close();
        // Only this run's own last COT file: replies of other workstations' sendings,
        // and the copies kept for the user, are never this module's to delete.
        if (!PathFile.isEmpty() && !FUltimoArchivo.isEmpty()) {
            const QString path = ConBarra(PathFile) + FUltimoArchivo;
            if (QFile::exists(path) && !QFile::remove(path))
                throw Exception(QStringLiteral("No se pudo borrar %1").arg(path));
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.DataModuleDestroy"), e);
    }
    Log(QStringLiteral("TdmGenCOT.DataModuleDestroy sali"));
}

// ---- value functions ---------------------------------------------------------

DbValue TdmGenCOT::ValorNoNulo(const DbValue &Value, const DbValue &Default)
{
    return Value.isEmptyOrNull() ? Default : Value;
}

QString TdmGenCOT::AlinearDerecha(const QString &Text, QChar Fill, int Width)
{
    Width = qMin(Width, 255);
    if (Text.size() >= Width)
        return Text;
    return QString(Width - Text.size(), Fill) + Text;
}

QString TdmGenCOT::FormatearCuit(const QString &Text)
{
    QString s = Text;
    int i = 0;
    while (i < s.size() && i < 20) {
        if (!s.at(i).isDigit() || s.at(i).unicode() > 127)
            s.remove(i, 1);
        else
            ++i;
    }
    return AlinearDerecha(s, u' ', 11).left(11);
}

bool TdmGenCOT::SoloDigitos(const QString &Text)
{
    const QString t = Text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString TdmGenCOT::FormatearHora(const QString &Text)
{
    QString digits;
    for (QChar c : Text.left(20))
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty())
        return QStringLiteral("    ");
    // "8:30" is 0830: a blank in a time is read as a broken field.
    return AlinearDerecha(digits, u'0', 4).left(4);
}

QString TdmGenCOT::FormatearImporte(double Value)
{
    // + 0.0: a negative that rounds to nothing is written 000, never -000.
    const double v = std::round(Value * 100.0) / 100.0 + 0.0;
    if (!std::isfinite(v) || v < -9999999.99 || v > 99999999.99)
        throw ERangoCot("importe");
    const QString s = QString::asprintf("%11.2f", v);
    return (s.left(8) + s.mid(9, 2)).trimmed();
}

QString TdmGenCOT::FormatearCantidad(double Value)
{
    // + 0.0: a negative that rounds to nothing is written 000, never -000.
    const double v = std::round(Value * 100.0) / 100.0 + 0.0;
    if (!std::isfinite(v) || v < -999999999999.99 || v > 9999999999999.99)
        throw ERangoCot("cantidad");
    const QString s = QString::asprintf("%16.2f", v);
    return (s.left(13) + s.mid(14, 2)).trimmed();
}

// ---- selection ------------------------------------------------------------------

namespace {

// A customer column of the manual loads: the occasional customer's for the code "000000".
QString ColCliente(const QString &codigo, const QString &gva38, const QString &gva14, const QString &alias)
{
    return QStringLiteral("case when %1 = '000000' then %2 else %3 end as %4").arg(codigo, gva38, gva14, alias);
}

QString Destino(bool transportista, const QString &regular)
{
    if (transportista)
        return QStringLiteral("Gva24.Cod_Postal as cod_postal, Gva24.Localidad as Localidad_T, "
                              "Gva24.Dom_Trans as Dom_Trans, Gva24.Cuit_Trans as Cuit_Trans ");
    return regular;
}

const QString kDestinoEntrega = QStringLiteral(
    "ISNULL(DIRECCION_ENTREGA.CODIGO_POSTAL, Gva14.C_Postal) as cod_postal, "
    "ISNULL(DIRECCION_ENTREGA.LOCALIDAD, Gva14.Localidad) as Localidad_T, "
    "ISNULL(DIRECCION_ENTREGA.DIRECCION, Gva14.Domicilio) as Dom_Trans, Gva14.CUIT as Cuit_Trans ");
// The destination of a manual load: an occasional customer's is its own
// address, not a regular customer's that the document does not have.
QString DestinoManual(bool transportista, const QString &codigo)
{
    if (transportista)
        return Destino(true, QString());
    return ColCliente(codigo, QStringLiteral("Gva38.C_Postal"),
                      QStringLiteral("ISNULL(DIRECCION_ENTREGA.CODIGO_POSTAL, Gva14.C_Postal)"),
                      QStringLiteral("cod_postal"))
           + QStringLiteral(", ")
           + ColCliente(codigo, QStringLiteral("Gva38.Localidad"),
                        QStringLiteral("ISNULL(DIRECCION_ENTREGA.LOCALIDAD, Gva14.Localidad)"),
                        QStringLiteral("Localidad_T"))
           + QStringLiteral(", ")
           + ColCliente(codigo, QStringLiteral("Gva38.Domicilio"),
                        QStringLiteral("ISNULL(DIRECCION_ENTREGA.DIRECCION, Gva14.Domicilio)"),
                        QStringLiteral("Dom_Trans"))
           + QStringLiteral(", ") + ColCliente(codigo, QStringLiteral("''"), QStringLiteral("Gva14.CUIT"), QStringLiteral("Cuit_Trans"))
           + u' ';
}

const QString kDestinoOcasional = QStringLiteral(
    "Gva38.C_Postal as cod_postal, Gva38.Localidad as Localidad_T, Gva38.Domicilio as Dom_Trans, '' as Cuit_Trans ");
const QString kDestinoRemRegular = QStringLiteral(
    "Gva14.C_Postal as cod_postal, Gva14.Localidad as Localidad_T, Gva14.Domicilio as Dom_Trans, "
    "Gva14.CUIT as Cuit_Trans ");

} // namespace

QString TdmGenCOT::TextoConsultaComprobantes(const QString &T_Comp, const QString &D_Num, const QString &H_Num,
                                             const QString &D_Fecha, const QString &H_Fecha,
                                             const QString &T_Cliente, const QString &Cliente,
                                             const QString &Provincia, const QString &Localidad, const QString &Zona,
                                             const QString &Deposito, const QString &Transporte,
                                             const QString &Vendedor, bool Afecta_Stk, const QString &ImporteMinimo,
                                             const QString &CantidadMinima, bool Procesados)
{
    const bool regular = T_Cliente.startsWith(u'C') || T_Cliente.startsWith(u'H');
    const bool ocasional = T_Cliente == QLatin1String("O");
    if (!regular && !ocasional)
        return QString();
    const QString importe = NumeroFiltro(ImporteMinimo, QStringLiteral("el importe mínimo"));
    const QString kilos = NumeroFiltro(CantidadMinima, QStringLiteral("la cantidad mínima de kilogramos"));
    const SqlDialect &dialect = Conexion()->Dialect();
    auto fecha = [&](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            throw Exception(QStringLiteral("La fecha \"%1\" no es válida.").arg(text));
        return dialect.dateLiteral(DbValue::fromDate(d).toMSecs(), SqlDialect::DatePart::Date);
    };
    const bool transportista = Direccion() == QLatin1String("T");
    const QString tipo = T_Comp.trimmed();
    const bool numeros = !D_Num.trimmed().isEmpty() && !H_Num.trimmed().isEmpty();
    const bool fechas = !D_Fecha.isEmpty() && !H_Fecha.isEmpty();
    const bool porCliente = T_Cliente == QLatin1String("H") && !Cliente.isEmpty();
    const bool porClasificador = T_Cliente == QLatin1String("C");
    const QString minimo = QStringLiteral(" (STA14.IMPORTE_TOTAL_CON_IMPUESTOS >= ") + importe
                           + QStringLiteral(" or STA14.CANTIDAD_KILOS >= ") + kilos + QStringLiteral(") ");

    QString fac;
    if (tipo != QLatin1String("REM")) {
        if (regular)
            fac = QStringLiteral(
                      "Select '' as TComp_In_S, '' as NComp_In_S, Gva12.T_comp, Gva12.N_Comp, Gva12.Importe, "
                      "Gva12.Fecha_Emis, Gva14.Cod_Client, Gva14.CUIT, STA14.IMPORTE_TOTAL_CON_IMPUESTOS, "
                      "STA14.CANTIDAD_KILOS, Gva14.Razon_Soci, Gva14.Tipo_Doc, Gva14.Iva_L, Gva14.Iva_D, "
                      "Gva14.Localidad, Gva14.Domicilio, Gva18.Cod_Provin, Gva18.Nombre_Pro, Gva12.Cod_Sucurs, "
                      "Gva23.Nombre_Ven, Gva24.Cod_Transp, ")
                  + Destino(transportista, kDestinoEntrega)
                  + QStringLiteral(", Gva12.Afec_Stk, Sta14.Filler as Filler "
                                   "From Gva12 with (nolock) join "
                                   "Gva14 with (nolock) on (Gva12.Cod_client = Gva14.Cod_client) join "
                                   "Gva05 with (nolock) on (Gva05.Cod_Zona   = Gva14.Cod_Zona) left join "
                                   "Gva24 with (nolock) on (Gva12.Cod_Transp = Gva24.Cod_Transp) join "
                                   "Gva18 with (nolock) on (Gva14.Cod_Provin = Gva18.Cod_Provin) join "
                                   "Gva23 with (nolock) on (Gva12.Cod_Vended = Gva23.Cod_Vended) "
                                   "JOIN STA14 WITH (NOLOCK) ON GVA12.N_COMP = STA14.N_COMP AND GVA12.T_COMP = "
                                   "STA14.T_COMP AND GVA12.TCOMP_IN_V = STA14.TCOMP_IN_S "
                                   "LEFT JOIN DIRECCION_ENTREGA ON GVA12.ID_DIRECCION_ENTREGA = "
                                   "DIRECCION_ENTREGA.ID_DIRECCION_ENTREGA ");
        else
            fac = QStringLiteral(
                      "Select '' as TComp_In_S, '' as NComp_In_S, Gva12.T_comp, Gva12.N_Comp, Gva12.Importe, "
                      "Gva12.Fecha_Emis, Gva12.cod_client as Cod_Client, Gva38.N_Cuit as CUIT, "
                      "STA14.IMPORTE_TOTAL_CON_IMPUESTOS, STA14.CANTIDAD_KILOS, Gva38.Razon_Soci, Gva38.Tipo_Doc, "
                      "Gva38.Iva_L, Gva38.Iva_D, ISNULL(GVA38.LOCALIDAD_ENTREGA, Gva38.Localidad) as Localidad, "
                      "ISNULL(GVA38.DIRECCION_ENTREGA, Gva38.Domicilio) as Domicilio, Gva18.Cod_Provin, "
                      "Gva18.Nombre_Pro, Gva12.Cod_Sucurs, Gva23.Nombre_Ven, Gva24.Cod_Transp, ")
                  + Destino(transportista, kDestinoOcasional)
                  + QStringLiteral(", Gva12.Afec_Stk, Sta14.Filler as Filler "
                                   "From Gva12 with (nolock) join "
                                   "     Gva38 with (nolock) on (Gva12.T_Comp = Gva38.T_Comp and Gva12.N_Comp = "
                                   "Gva38.N_Comp) left join "
                                   "Gva24 with (nolock) on (Gva12.Cod_Transp = Gva24.Cod_Transp) join "
                                   "Gva18 with (nolock) on (Gva38.Cod_Provin = Gva18.Cod_Provin) join "
                                   "Gva23 with (nolock) on (Gva12.Cod_Vended = Gva23.Cod_Vended) "
                                   "JOIN STA14 WITH (NOLOCK) ON GVA12.N_COMP = STA14.N_COMP AND GVA12.T_COMP = "
                                   "STA14.T_COMP AND GVA12.TCOMP_IN_V = STA14.TCOMP_IN_S ");
        fac += QStringLiteral("where Gva12.Estado <> 'ANU' and Gva12.Senia = 0 ");
        fac += Procesados ? QStringLiteral(" ") : QStringLiteral(" and GVA12.Id_A_Renta = 0 ");
        fac += QStringLiteral(" and") + minimo;
        if (!tipo.isEmpty())
            fac += QStringLiteral("and Gva12.T_Comp = ") + Quoted(T_Comp);
        if (numeros)
            fac += QStringLiteral(" and Gva12.N_Comp between ") + Quoted(D_Num) + QStringLiteral(" and ") + Quoted(H_Num);
        if (regular && porCliente)
            fac += QStringLiteral(" and Gva12.Cod_Client = ") + Quoted(Cliente);
        if (regular && porClasificador)
            fac += QStringLiteral(" and Gva12.Cod_Client in (SELECT CODE FROM GVA14ITC with (nolock) ") + Clasif_Query
                   + QStringLiteral(") ");
        const QString cli = regular ? QStringLiteral("Gva14") : QStringLiteral("Gva38");
        if (!Provincia.trimmed().isEmpty())
            fac += QStringLiteral(" and %1.Cod_Provin = ").arg(cli) + Quoted(Provincia);
        if (!Localidad.trimmed().isEmpty())
            fac += QStringLiteral(" and %1.Localidad = ").arg(cli) + Quoted(Localidad);
        if (fechas)
            fac += QStringLiteral(" and Gva12.Fecha_Emis between ") + fecha(D_Fecha) + QStringLiteral(" and ")
                   + fecha(H_Fecha);
        if (!Deposito.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Sucurs = ") + Quoted(Deposito);
        if (!Transporte.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Transp = ") + Quoted(Transporte);
        if (!Vendedor.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Vended = ") + Quoted(Vendedor);
        if (regular && !Zona.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva14.Cod_Zona = ") + Quoted(Zona);
        if (!Afecta_Stk)
            fac += QStringLiteral(" and Gva12.Afec_Stk = ") + Quoted(QStringLiteral("1"));
    }

    QString rem;
    if (tipo == QLatin1String("REM") || tipo.isEmpty()) {
        if (regular)
            rem = QStringLiteral(
                      "Select Sta14.TComp_In_S, Sta14.NComp_In_S, Sta14.T_Comp, Sta14.N_Comp, 0.00 as Importe, "
                      "Sta14.Fecha_Mov as Fecha_Emis, Sta14.Cod_Pro_Cl as Cod_Client, Gva14.CUIT, "
                      "STA14.IMPORTE_TOTAL_CON_IMPUESTOS, STA14.CANTIDAD_KILOS, Gva14.Razon_Soci, Gva14.Tipo_Doc, "
                      "Gva14.Iva_L, Gva14.Iva_D, ISNULL(DIRECCION_ENTREGA.LOCALIDAD, Gva14.Localidad) as Localidad, "
                      "ISNULL(DIRECCION_ENTREGA.DIRECCION, Gva14.Domicilio) as Domicilio, Gva18.Cod_Provin, "
                      "Gva18.Nombre_Pro, '' as Cod_Sucurs, '' as Nombre_Ven, Gva24.Cod_Transp, ")
                  + Destino(transportista, kDestinoRemRegular)
                  + QStringLiteral(", 1 as Afec_Stk, Sta14.Filler as Filler "
                                   "From Sta14 with (nolock) join "
                                   "Gva14 with (nolock) on (Sta14.Cod_Pro_Cl = Gva14.Cod_Client) left join "
                                   "Gva24 with (nolock) on (Sta14.Cod_Transp = Gva24.Cod_Transp) left join "
                                   "Gva18 with (nolock) on (Gva14.Cod_Provin = Gva18.Cod_Provin) "
                                   "LEFT JOIN DIRECCION_ENTREGA ON Sta14.ID_DIRECCION_ENTREGA = "
                                   "DIRECCION_ENTREGA.ID_DIRECCION_ENTREGA ");
        else
            rem = QStringLiteral(
                      "Select Sta14.TComp_In_S, Sta14.NComp_In_S, Sta14.T_Comp, Sta14.N_Comp, 0.00 as Importe, "
                      "Sta14.Fecha_Mov as Fecha_Emis, Sta14.Cod_Pro_Cl as Cod_Client, Gva38.N_Cuit as CUIT, "
                      "STA14.IMPORTE_TOTAL_CON_IMPUESTOS, STA14.CANTIDAD_KILOS, Gva38.Razon_Soci, Gva38.Tipo_Doc, "
                      "Gva38.Iva_L, Gva38.Iva_D, Gva38.Localidad, Gva38.Domicilio, Gva18.Cod_Provin, "
                      "Gva18.Nombre_Pro, '' as Cod_Sucurs, '' as Nombre_Ven, Gva24.Cod_Transp, ")
                  + Destino(transportista, kDestinoOcasional)
                  + QStringLiteral(", 1 as Afec_Stk, Sta14.Filler as Filler "
                                   "From Sta14 with (nolock) join "
                                   "     Gva38 with (nolock) on (Sta14.T_Comp = Gva38.T_Comp and Sta14.N_Comp = "
                                   "Gva38.N_Comp) left join "
                                   "Gva24 with (nolock) on (Sta14.Cod_Transp = Gva24.Cod_Transp) left join "
                                   "Gva18 with (nolock) on (Gva38.Cod_Provin = Gva18.Cod_Provin) ");
        rem += QStringLiteral("Where Sta14.TCOMP_IN_S IN ('FR','RE') and Sta14.T_Comp = 'REM' and "
                              "Sta14.Estado_Mov <> 'A' and ")
               + minimo;
        const QString sinCot = Procesados ? QString() : QStringLiteral(" and Sta14.Id_A_Renta = 0 ");
        const QString porTipo = tipo.isEmpty() ? QString() : QStringLiteral(" and Sta14.T_Comp = ") + Quoted(T_Comp);
        rem += regular ? sinCot + porTipo : porTipo + sinCot;
        if (numeros)
            rem += QStringLiteral(" and Sta14.N_Comp between ") + Quoted(D_Num) + QStringLiteral(" and ") + Quoted(H_Num);
        if (regular && porCliente)
            rem += QStringLiteral(" and Sta14.Cod_Pro_Cl = ") + Quoted(Cliente);
        if (regular && porClasificador)
            rem += QStringLiteral(" and Sta14.Cod_Pro_Cl in (SELECT CODE FROM GVA14ITC with (nolock) ") + Clasif_Query
                   + QStringLiteral(") ");
        const QString cli = regular ? QStringLiteral("Gva14") : QStringLiteral("Gva38");
        if (!Provincia.trimmed().isEmpty())
            rem += QStringLiteral(" and %1.Cod_Provin = ").arg(cli) + Quoted(Provincia);
        if (!Localidad.trimmed().isEmpty())
            rem += QStringLiteral(" and %1.Localidad = ").arg(cli) + Quoted(Localidad);
        if (fechas)
            rem += QStringLiteral(" and Sta14.Fecha_Mov between ") + fecha(D_Fecha) + QStringLiteral(" and ")
                   + fecha(H_Fecha);
        if (!Transporte.trimmed().isEmpty())
            rem += QStringLiteral(" and Sta14.Cod_Transp = ") + Quoted(Transporte);
    }

    // Invoices and notes first (their stock movement type, column 1, is empty),
    // then the dispatch notes; by type and number (columns 3 and 4) within
    // each: never left to the engine.
    if (tipo.isEmpty())
        return fac + QStringLiteral(" Union ") + rem + QStringLiteral(" order by 1, 3, 4");
    return tipo == QLatin1String("REM") ? rem : fac;
}

bool TdmGenCOT::ObtenerComprobantes(const QString &T_Comp, const QString &D_Num, const QString &H_Num,
                                    const QString &D_Fecha, const QString &H_Fecha, const QString &T_Cliente,
                                    const QString &Cliente, const QString &Provincia, const QString &Localidad,
                                    const QString &Zona, const QString &Deposito, const QString &Transporte,
                                    const QString &Vendedor, bool Afecta_Stk, const QString &ImporteMinimo,
                                    const QString &CantidadMinima, bool IncluyeComprobantesProcesados)
{
    Log(QStringLiteral("TdmGenCOT.ObtenerComprobantes Entre"));
    bool result = false;
    try {
        adsConsultaComprobantes->Close();
        const QString text = TextoConsultaComprobantes(
            T_Comp, D_Num, H_Num, D_Fecha, H_Fecha, T_Cliente, Cliente, Provincia, Localidad, Zona, Deposito,
            Transporte, Vendedor, Afecta_Stk, ImporteMinimo, CantidadMinima, IncluyeComprobantesProcesados);
        if (!text.isEmpty())
            adsConsultaComprobantes->SetCommandText(text);
        adsConsultaComprobantes->Open();
        InsertData();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ObtenerComprobantes "), e);
    }
    Log(QStringLiteral("TdmGenCOT.ObtenerComprobantes Sali"));
    return result;
}

void TdmGenCOT::TraerComprobantes(const QString &T_Comp)
{
    adsComprobantes->Close();
    if (T_Comp != QLatin1String("REM"))
        adsComprobantes->SetCommandText(QStringLiteral("Select N_Comp From Gva12 with (nolock) Where T_Comp = ")
                                        + Quoted(T_Comp)
                                        + QStringLiteral(" and Gva12.Estado <> 'ANU' and Gva12.Id_A_Renta = 0 and "
                                                         "Gva12.Senia = 0  order by 1 "));
    else
        adsComprobantes->SetCommandText(QStringLiteral("Select N_Comp From Sta14 with (nolock) Where T_Comp = ")
                                        + Quoted(T_Comp)
                                        + QStringLiteral(" and Sta14.TCOMP_IN_S IN ('FR','RE') and Sta14.Estado_Mov "
                                                         "<> 'A' and Sta14.Id_A_Renta = 0  order by 1"));
    adsComprobantes->Open();
}

bool TdmGenCOT::CargarManualEnGrilla(const QString &T_Comp, const QString &N_Comp)
{
    Log(QStringLiteral("TdmGenCOT.CargarManualEnGrilla entre"));
    bool result = false;
    try {
        adsConsultaComprobantes->Close();
        adsGVA53->Close();
        adsSTA20->Close();
        const bool transportista = Direccion() == QLatin1String("T");
        QString sql;
        auto cliente = [](const QString &codigo) {
            return ColCliente(codigo, QStringLiteral("Gva38.N_Cuit"), QStringLiteral("Gva14.CUIT"), QStringLiteral("CUIT"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Razon_Soci"), QStringLiteral("Gva14.Razon_Soci"),
                                QStringLiteral("Razon_Soci"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Tipo_Doc"), QStringLiteral("Gva14.Tipo_Doc"),
                                QStringLiteral("Tipo_Doc"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Localidad"),
                                QStringLiteral("ISNULL(DIRECCION_ENTREGA.LOCALIDAD,Gva14.Localidad)"),
                                QStringLiteral("Localidad"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Domicilio"),
                                QStringLiteral("ISNULL(DIRECCION_ENTREGA.DIRECCION, Gva14.Domicilio)"),
                                QStringLiteral("Domicilio"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Iva_L"), QStringLiteral("Gva14.Iva_L"), QStringLiteral("Iva_L"))
                   + QStringLiteral(", ")
                   + ColCliente(codigo, QStringLiteral("Gva38.Iva_D"), QStringLiteral("Gva14.Iva_D"), QStringLiteral("Iva_D"));
        };
        if (T_Comp != QLatin1String("REM")) {
            sql = QStringLiteral("Select Sta14.TComp_In_S, Sta14.NComp_In_S, Gva12.T_comp, Gva12.N_Comp, Gva12.Importe, "
                                 "Gva12.Fecha_Emis, Gva12.Cod_Client, ")
                  + cliente(QStringLiteral("Gva12.Cod_Client"))
                  + QStringLiteral(", STA14.IMPORTE_TOTAL_CON_IMPUESTOS, STA14.CANTIDAD_KILOS, Gva18.Cod_Provin, "
                                   "Gva18.Nombre_Pro, Gva12.Cod_Sucurs, Gva23.Nombre_Ven, Gva24.Cod_Transp, ")
                  + DestinoManual(transportista, QStringLiteral("Gva12.Cod_Client"))
                  + QStringLiteral(", Gva12.Afec_Stk, Sta14.Filler as Filler "
                                   "From Gva12 with (nolock) left join "
                                   "Gva14 with (nolock) on (Gva12.Cod_client = Gva14.Cod_client) left join "
                                   "Gva38 with (nolock) on (Gva12.T_Comp = Gva38.T_Comp and Gva12.N_Comp = "
                                   "Gva38.N_Comp) left join "
                                   "Gva24 with (nolock) on (Gva12.Cod_Transp = Gva24.Cod_Transp) join "
                                   "Gva18 with (nolock) on (Gva14.Cod_Provin = Gva18.Cod_Provin or Gva38.Cod_Provin = "
                                   "Gva18.Cod_Provin) join "
                                   "Gva23 with (nolock) on (Gva12.Cod_Vended = Gva23.Cod_Vended) "
                                   "JOIN STA14 WITH (NOLOCK) ON GVA12.N_COMP = STA14.N_COMP AND GVA12.T_COMP = "
                                   "STA14.T_COMP AND GVA12.TCOMP_IN_V = STA14.TCOMP_IN_S "
                                   "LEFT JOIN DIRECCION_ENTREGA ON GVA12.ID_DIRECCION_ENTREGA = "
                                   "DIRECCION_ENTREGA.ID_DIRECCION_ENTREGA "
                                   "Where Gva12.Senia = 0 and gva12.Estado <> 'ANU' and "
                                   "      Gva12.T_Comp = ")
                  + Quoted(T_Comp) + QStringLiteral(" and Gva12.N_Comp = ") + Quoted(N_Comp);
        } else {
            sql = QStringLiteral("Select Sta14.TComp_In_S, Sta14.NComp_In_S, Sta14.T_Comp, Sta14.N_Comp, 0.00 as Importe, "
                                 "Sta14.Fecha_Mov as Fecha_Emis, Sta14.Cod_Pro_Cl as Cod_Client, ")
                  + cliente(QStringLiteral("Sta14.Cod_Pro_Cl"))
                  + QStringLiteral(", STA14.IMPORTE_TOTAL_CON_IMPUESTOS, STA14.CANTIDAD_KILOS, Gva18.Cod_Provin, "
                                   "Gva18.Nombre_Pro, '' as Cod_Sucurs, '' as Nombre_Ven, Gva24.Cod_Transp, ")
                  + DestinoManual(transportista, QStringLiteral("Sta14.Cod_Pro_Cl"))
                  + QStringLiteral(", 1 as Afec_Stk, Sta14.Filler as Filler "
                                   "From Sta14 with (nolock) left join "
                                   "Gva14 with (nolock) on (Sta14.Cod_Pro_Cl = Gva14.Cod_Client) left join "
                                   "Gva38 with (nolock) on (Sta14.T_Comp = Gva38.T_Comp and Sta14.N_Comp = "
                                   "Gva38.N_Comp) left join "
                                   "Gva24 with (nolock) on (Sta14.Cod_Transp = Gva24.Cod_Transp) left join "
                                   "Gva18 with (nolock) on (Gva14.Cod_Provin = Gva18.Cod_Provin or Gva38.Cod_Provin = "
                                   "Gva18.Cod_Provin) "
                                   "LEFT JOIN DIRECCION_ENTREGA ON Sta14.ID_DIRECCION_ENTREGA = "
                                   "DIRECCION_ENTREGA.ID_DIRECCION_ENTREGA "
                                   "Where Sta14.TCOMP_IN_S IN ('FR','RE') and Sta14.Estado_Mov <> 'A' and "
                                   "      Sta14.T_Comp = 'REM' and Sta14.N_Comp = ")
                  + Quoted(N_Comp);
        }
        adsConsultaComprobantes->SetCommandText(sql);
        adsConsultaComprobantes->Open();
        if (adsConsultaComprobantes->IsEmpty())
            MirvaMessageBox(QStringLiteral("Comprobante con datos inválidos o inexistente"), GenCotTitulo,
                            MB_OK | MB_ICONERROR);
        else
            InsertData();
        result = cmdSeleccionComprobantes->Active() && !cmdSeleccionComprobantes->IsEmpty();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.CargarManualEnGrilla "), e);
    }
    Log(QStringLiteral("TdmGenCOT.CargarManualEnGrilla sali"));
    return result;
}

// The fields of one copy from the query into a selection table, found once
// for all its rows.
struct TdmGenCOT::TCopiaSeleccion
{
    using Par = QPair<TField *, TField *>;

    TCopiaSeleccion(TDataSet *q, TDataSet *t)
    {
        auto origen = [q](const char *name) { return q->FindField(QString::fromLatin1(name)); };
        auto destino = [t](const char *name) { return t->FieldByName(QString::fromLatin1(name)); };
        for (const char *name : {"T_Comp", "N_Comp", "Cod_Client", "Razon_soci", "Localidad", "Nombre_Pro",
                                 "Cod_Sucurs", "Nombre_Ven", "Cod_Transp", "Cod_Postal", "Localidad_T", "Dom_Trans",
                                 "CUIT", "Domicilio", "Cod_Provin", "CUIT_TRANS", "Iva_L", "Iva_D", "TComp_In_S",
                                 "NComp_In_S"})
            textos.append(Par(origen(name), destino(name)));
        seleccion = destino("Seleccion");
        tipoDoc = {origen("Tipo_Doc"), destino("Tipo_Doc")};
        importe = {origen("Importe"), destino("Importe")};
        fecha = {origen("Fecha_Emis"), destino("Fecha_Emis")};
        conImpuesto = {origen("Importe_Total_Con_Impuestos"), destino("ImporteConImpuesto")};
        kilos = {origen("Cantidad_Kilos"), destino("TotalKilogramos")};
        destinoCampo = destino("Destino");
        detalle = destino("Detalle");
    }

    static QString Texto(const TField *f)
    {
        return f ? TdmGenCOT::ValorNoNulo(f->Value(), DbValue(QString())).toString() : QString();
    }
    static double Numero(const TField *f)
    {
        return f ? TdmGenCOT::ValorNoNulo(f->Value(), DbValue(0)).toDouble() : 0.0;
    }
    static bool EsNulo(const TField *f) { return !f || f->Value().isEmptyOrNull(); }

    QList<Par> textos;
    TField *seleccion;
    Par tipoDoc, importe, fecha, conImpuesto, kilos;
    TField *destinoCampo, *detalle;
};

void TdmGenCOT::AgregarFilaSeleccion(TDataSet *q, TCustomMemDataMv *t)
{
    AgregarFilaSeleccion(t, TCopiaSeleccion(q, t));
}

void TdmGenCOT::AgregarFilaSeleccion(TCustomMemDataMv *t, const TCopiaSeleccion &c)
{
    t->Append();
    try {
        c.seleccion->SetAsBoolean(false);
        for (const auto &[origen, destino] : c.textos)
            destino->SetAsString(TCopiaSeleccion::Texto(origen));
        c.tipoDoc.second->SetAsInteger(int(TCopiaSeleccion::Numero(c.tipoDoc.first)));
        // The amount kept as invariant text, read back as a number by the file writer;
        // a missing amount stays empty, so the writer refuses it instead of sending 0.
        if (TCopiaSeleccion::EsNulo(c.importe.first))
            c.importe.second->Clear();
        else
            c.importe.second->SetAsString(QString::number(TCopiaSeleccion::Numero(c.importe.first), 'f', 2));
        const DbValue fecha = c.fecha.first ? c.fecha.first->Value() : DbValue::null();
        if (fecha.isEmptyOrNull())
            c.fecha.second->Clear();
        else
            c.fecha.second->SetValue(DbValue::fromDate(fecha.toDate()));
        if (TCopiaSeleccion::EsNulo(c.conImpuesto.first))
            c.conImpuesto.second->Clear();
        else
            c.conImpuesto.second->SetAsFloat(TCopiaSeleccion::Numero(c.conImpuesto.first));
        c.kilos.second->SetAsFloat(TCopiaSeleccion::Numero(c.kilos.first));
        c.destinoCampo->SetAsString(Direccion() == QLatin1String("T") ? QStringLiteral("Transportista")
                                                                       : QStringLiteral("Cliente"));
        c.detalle->SetAsString(QStringLiteral("Consultar"));
        t->Post();
    } catch (...) {
        // A failed copy leaves no half row behind.
        if (t->State() == dsInsert || t->State() == dsEdit)
            t->Cancel();
        throw;
    }
}

void TdmGenCOT::InsertData()
{
    Log(QStringLiteral("TdmGenCOT.InsertData entre"));
    TDataSet *q = adsConsultaComprobantes;
    if (Tipo_Carga == 2) {
        cmdSeleccionComprobantesB->Close();
        cmdSeleccionComprobantesB->Open();
        cmdSeleccionComprobantesB->DisableControls();
        try {
            const TCopiaSeleccion copia(q, cmdSeleccionComprobantesB);
            for (q->First(); !q->Eof(); q->Next())
                AgregarFilaSeleccion(cmdSeleccionComprobantesB, copia);
        } catch (...) {
            cmdSeleccionComprobantesB->EnableControls();
            throw;
        }
        cmdSeleccionComprobantesB->EnableControls();
        cmdSeleccionComprobantesB->First();
    } else if ((Tipo_Carga == 1 || Tipo_Carga == 3) && !q->IsEmpty()) {
        q->First();
        if (!cmdSeleccionComprobantes->Active())
            cmdSeleccionComprobantes->Open();
        const QString tipo = Texto(q, "T_Comp"), numero = Texto(q, "N_Comp");
        const qint64 vinculo = VinculoActual(tipo, numero);
        bool agregar = true;
        if (Tipo_Carga == 1) {
            if (ExisteComprobante(tipo, numero))
                agregar = false;
            else if (vinculo > 0 && !ConfirmarReenvio(tipo, numero, vinculo))
                agregar = false;
            else if (Numero(q, "Afec_Stk") == 0)
                agregar = MirvaMessageBox(QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"),
                                          GenCotTitulo, MB_YESNO | MB_ICONQUESTION)
                          == IDYES;
        }
        if (agregar) {
            // Its link as loaded: the sending will not send it again if it changes meanwhile.
            FVinculosAlCargar.insert(Clave(tipo, numero), qMax<qint64>(vinculo, 0));
            AgregarFilaSeleccion(q, cmdSeleccionComprobantes);
            cmdSeleccionComprobantes->First();
        }
    }
    Log(QStringLiteral("TdmGenCOT.InsertData sali"));
}

bool TdmGenCOT::ConfirmarReenvio(const QString &T_Comp, const QString &N_Comp, qint64 Vinculo)
{
    // A new trip for the same goods is legitimate; sending it again by mistake
    // gives the goods two COT numbers, so No is the default.
    QString cot;
    const RecordsetPtr rs = Conexion()->OpenQuery(
        QStringLiteral("select COT, NCOMP_RENT from Gva124 with (nolock) where Id_A_Renta = ?"), {DbValue(Vinculo)});
    if (!rs->isEmpty()) {
        cot = ValorNoNulo(rs->value(0), DbValue(QString())).toString().trimmed();
        if (cot.isEmpty() && !rs->value(1).isEmptyOrNull())
            cot = QString::number(qint64(rs->value(1).toDouble()));
    }
    if (cot.isEmpty())
        cot = QStringLiteral("del registro %1").arg(Vinculo);
    return MirvaMessageBox(QStringLiteral("El comprobante %1 %2 ya tiene el COT %3. ¿Desea enviarlo nuevamente?")
                               .arg(T_Comp, N_Comp, cot),
                           GenCotTitulo, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
           == IDYES;
}

bool TdmGenCOT::ExisteComprobante(const QString &T_Comp, const QString &N_Comp)
{
    if (!ExisteEnSeleccion(T_Comp, N_Comp))
        return false;
    MirvaMessageBox(QStringLiteral("El comprobante ") + T_Comp + u' ' + N_Comp + QStringLiteral(" ya existe."),
                    GenCotTitulo, MB_OK | MB_ICONWARNING);
    return true;
}

bool TdmGenCOT::ExisteEnSeleccion(const QString &T_Comp, const QString &N_Comp)
{
    TDataSet *t = cmdSeleccionComprobantes;
    if (!t->Active())
        return false;
    const TField *tipo = t->FieldByName(u"T_Comp");
    const TField *numero = t->FieldByName(u"N_Comp");
    for (int i = 0; i < int(t->VisibleRows().size()); ++i)
        if (t->FieldValueAt(i, tipo).toString() == T_Comp && t->FieldValueAt(i, numero).toString() == N_Comp)
            return true;
    return false;
}

bool TdmGenCOT::SincronizarGrillaSeleccionConGrillaAscii()
{
    Log(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii entre"));
    bool result = false;
    TCustomMemDataMv *b = cmdSeleccionComprobantesB;
    try {
        if (b->Active() && (b->State() == dsEdit || b->State() == dsInsert))
            b->Post();
        if (b->Active() && !b->IsEmpty()) {
            if (!cmdSeleccionComprobantes->Active())
                cmdSeleccionComprobantes->Open();
            b->DisableControls();
            cmdSeleccionComprobantes->DisableControls();
            try {
                for (b->Last(); !b->Bof(); b->Prior()) {
                    const QString tipo = b->FieldByName(u"T_Comp")->AsString();
                    const QString numero = b->FieldByName(u"N_Comp")->AsString();
                    if (b->FieldByName(u"Seleccion")->AsBoolean() && !ExisteEnSeleccion(tipo, numero))
                        CargarManualEnGrilla(tipo, numero);
                    if (b->RecNo() <= 1)
                        break;
                }
            } catch (...) {
                b->EnableControls();
                cmdSeleccionComprobantes->EnableControls();
                throw;
            }
            b->EnableControls();
            cmdSeleccionComprobantes->EnableControls();
        }
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii "), e);
    }
    Log(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii sali"));
    return result;
}

void TdmGenCOT::ModificarDatosEnGrilla(const QString &Tipo)
{
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    TADODataSetMV *origen;
    QString destino;
    const char *postal;
    const char *domicilio;
    QString filtro;
    if (Tipo == QLatin1String("C")) {
        origen = adsCliente;
        destino = QStringLiteral("Cliente");
        postal = "C_Postal";
        domicilio = "Domicilio";
        filtro = QStringLiteral("Cod_Client = ") + Quoted(g->FieldByName(u"Cod_Client")->AsString());
    } else {
        origen = adsTransporte;
        destino = QStringLiteral("Transportista");
        postal = "Cod_Postal";
        domicilio = "Dom_Trans";
        filtro = QStringLiteral("Cod_Transp = ") + Quoted(g->FieldByName(u"Cod_Transp")->AsString());
    }
    if (!origen->Active())
        origen->Open();
    origen->SetFilter(filtro);
    origen->SetFilteredValue(true);
    try {
        if (g->State() != dsEdit && g->State() != dsInsert)
            g->Edit();
        g->FieldByName(u"Destino")->SetAsString(destino);
        const bool hay = !origen->IsEmpty();
        g->FieldByName(u"Cod_Postal")->SetAsString(hay ? Texto(origen, postal) : QString());
        g->FieldByName(u"Dom_Trans")->SetAsString(hay ? Texto(origen, domicilio) : QString());
        g->FieldByName(u"Localidad_T")->SetAsString(hay ? Texto(origen, "Localidad") : QString());
    } catch (...) {
        origen->SetFilteredValue(false);
        origen->SetFilter(QString());
        throw;
    }
    origen->SetFilteredValue(false);
    origen->SetFilter(QString());
    g->Post();
}

bool TdmGenCOT::ObtenerDetalleGrilla(const QString &T_Comp, const QString &N_Comp, const QString &TComp_In_S,
                                     const QString &NComp_In_S)
{
    Log(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla entre"));
    bool result = false;
    try {
        adsDetalleGrilla->Close();
        if (T_Comp != QLatin1String("REM"))
            adsDetalleGrilla->SetCommandText(
                QStringLiteral("Select Sta11.Cod_Articu, Sta11.Descripcio, Gva53.Cantidad, Gva53.Precio_Pan,        "
                               "(Gva53.Precio_pan * Gva53.Cantidad) as Importe, Sta11.Renta_Prod,        "
                               "isnull(Gva125.Descripcio, '') as Gva125Descripcio,        case Gva53.Can_Equi_V     "
                               "     when 1 then Sta11.Renta_Um_S          else Sta11.Renta_Um_V        end as "
                               "Equivalencia from Gva53 with (nolock) join      Sta11 with (nolock) on "
                               "(Gva53.Cod_Articu = Sta11.Cod_Articu) left join      Gva125 with (nolock) on "
                               "(Sta11.Renta_Prod collate modern_spanish_ci_ai = Gva125.Renta_Prod) where "
                               "Gva53.T_Comp = ")
                + Quoted(T_Comp) + QStringLiteral(" and Gva53.N_Comp = ") + Quoted(N_Comp));
        else
            adsDetalleGrilla->SetCommandText(
                QStringLiteral("Select Sta11.Cod_Articu, Sta11.Descripcio, Sta20.Cantidad, Sta20.Precio as Precio_pan, "
                               "       (Sta20.Precio * Sta20.Cantidad) as Importe, Sta11.Renta_Prod,        "
                               "isnull(Gva125.Descripcio, '') as Gva125Descripcio,        case Sta20.Equivalenc     "
                               "     when 1 then Sta11.Renta_Um_S          else Sta11.Renta_Um_V        end as "
                               "Equivalencia from Sta20 with (nolock) join      Sta11 with (nolock) on "
                               "(Sta20.Cod_Articu = Sta11.Cod_Articu) left join      Gva125 with (nolock) on "
                               "(Sta11.Renta_Prod collate modern_spanish_ci_ai = Gva125.Renta_Prod) where "
                               "Sta20.TComp_In_S = ")
                + Quoted(TComp_In_S) + QStringLiteral(" and Sta20.NComp_In_S = ") + Quoted(NComp_In_S));
        adsDetalleGrilla->Open();
        result = LlenarDetalleGrilla();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla "), e);
    }
    Log(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla sali"));
    return result;
}

bool TdmGenCOT::LlenarDetalleGrilla()
{
    Log(QStringLiteral("TdmGenCOT.LlenarDetalleGrilla Entre"));
    bool result = false;
    try {
        cmdDetalleGrilla->Close();
        cmdDetalleGrilla->Open();
        TDataSet *q = adsDetalleGrilla;
        for (q->First(); !q->Eof(); q->Next()) {
            cmdDetalleGrilla->Append();
            for (const char *name : {"Cod_Articu", "Descripcio", "Renta_prod", "Gva125Descripcio", "Equivalencia"})
                cmdDetalleGrilla->FieldByName(QString::fromLatin1(name))->SetAsString(Texto(q, name));
            for (const char *name : {"Cantidad", "Precio_Pan", "Importe"})
                cmdDetalleGrilla->FieldByName(QString::fromLatin1(name))->SetAsFloat(Numero(q, name));
            cmdDetalleGrilla->Post();
        }
        cmdDetalleGrilla->First();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.LlenarDetalleGrilla "), e);
    }
    Log(QStringLiteral("TdmGenCOT.LlenarDetalleGrilla Sali"));
    return result;
}

// ---- the COT file ----------------------------------------------------------------

QString TdmGenCOT::TipoDocumentoCot(int Tipo_Doc)
{
    switch (Tipo_Doc) {
    case 96: return QStringLiteral("DNI");
    case 90: return QStringLiteral("LC");
    case 89: return QStringLiteral("LE");
    case 94: return QStringLiteral("PAS");
    case 91: return QStringLiteral("CI");
    default: break;
    }
    if ((Tipo_Doc >= 0 && Tipo_Doc <= 14) || (Tipo_Doc >= 16 && Tipo_Doc <= 24))
        return QStringLiteral("CI");
    return QStringLiteral(" ");
}

QString TdmGenCOT::ConsumidorFinal()
{
    const TDataSet *g = cmdSeleccionComprobantes;
    if (Texto(g, "destino") != QLatin1String("Cliente"))
        return QStringLiteral("0");
    return Texto(g, "Iva_L") == QLatin1String("S") && Texto(g, "Iva_D") == QLatin1String("N") ? QStringLiteral("1")
                                                                                              : QStringLiteral("0");
}

QString TdmGenCOT::CodigoTipoComprobante(const QString &T_Comp, const QString &N_Comp)
{
    const QChar letra = N_Comp.isEmpty() ? QChar() : N_Comp.at(0);
    if (T_Comp == QLatin1String("FAC")) {
        switch (letra.unicode()) {
        case 'A': case 'a': return QStringLiteral("01");
        case 'B': case 'b': return QStringLiteral("06");
        case 'C': case 'c': return QStringLiteral("11");
        case 'E': case 'e': case 'z': return QStringLiteral("19");
        case 'M': case 'm': return QStringLiteral("51");
        case 'T': case 'U': case 'V': case 'W': case 'Y': case 'Z':
        case 't': case 'u': case 'v': case 'w': case 'y': return QStringLiteral("83");
        default: return QStringLiteral("00");
        }
    }
    if (T_Comp == QLatin1String("REM"))
        return letra == u'X' ? QStringLiteral("94") : QStringLiteral("91");
    adsGVA15->Close();
    adsGVA15->SetCommandText(QStringLiteral("select * from Gva15 with (nolock) where ident_comp = ") + Quoted(T_Comp));
    adsGVA15->Open();
    if (adsGVA15->IsEmpty() || Texto(adsGVA15, "IVA_VTAS") != QLatin1String("S"))
        return QStringLiteral("00");
    const QString tipo = Texto(adsGVA15, "Tipo_Comp");
    const char *codes;
    if (tipo == QLatin1String("D"))
        codes = "0207122052";
    else if (tipo == QLatin1String("C"))
        codes = "0308132153";
    else
        return QStringLiteral("00");
    int i;
    switch (letra.toUpper().unicode()) {
    case 'A': i = 0; break;
    case 'B': i = 1; break;
    case 'C': i = 2; break;
    case 'E': i = 3; break;
    case 'M': i = 4; break;
    default: return QStringLiteral("00");
    }
    return QString::fromLatin1(codes + 2 * i, 2);
}

bool TdmGenCOT::TieneProductosNoTerminados(const QString &N_Comp, const QString &T_Comp, const QString &TComp_In_S)
{
    QString sql;
    if (T_Comp == QLatin1String("REM") || TComp_In_S == QLatin1String("DC"))
        sql = QStringLiteral(" SELECT COUNT(*) as Cantidad  FROM STA14 LEFT JOIN STA20 ON STA14.TCOMP_IN_S = "
                             "STA20.TCOMP_IN_S AND STA14.NCOMP_IN_S = STA20.NCOMP_IN_S             LEFT JOIN STA11 ON "
                             "STA11.COD_ARTICU = STA20.COD_ARTICU  WHERE STA14.N_COMP = ")
              + Quoted(N_Comp) + QStringLiteral(" AND STA14.T_COMP = ") + Quoted(T_Comp)
              + QStringLiteral(" AND STA11.PRODUCTO_TERMINADO_COT = 'N' ");
    else if (T_Comp == QLatin1String("FAC"))
        sql = QStringLiteral(" SELECT COUNT(*) as Cantidad  FROM GVA53 LEFT JOIN STA11 ON STA11.COD_ARTICU = "
                             "GVA53.COD_ARTICU  WHERE N_COMP = ")
              + Quoted(N_Comp) + QStringLiteral(" AND T_COMP = ") + Quoted(T_Comp)
              + QStringLiteral(" AND (GVA53.CANTIDAD < 0 OR STA11.PRODUCTO_TERMINADO_COT = 'N') ");
    else
        return false;
    const RecordsetPtr rs = Conexion()->OpenQuery(sql);
    return !rs->isEmpty() && rs->value(0).toInt64() > 0;
}

void TdmGenCOT::ComponerArchivo(const QSet<QString> &Fuera, const QHash<QString, qint64> &Vinculos)
{
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (g->Active() && (g->State() == dsEdit || g->State() == dsInsert))
        g->Post();
    if (!g->Active())
        g->Open();
    g->DisableControls();
    struct Resume
    {
        TDataSet *ds;
        ~Resume() { ds->EnableControls(); }
    } resume{g};
    g->First();
    adsParametros->Close();
    adsParametros->Open();
    adsParametros->First();
    const QString cuitEmpresa =
        FormatearCuit(adsParametros->IsEmpty() ? QString() : Texto(adsParametros, "CUIT")).trimmed();
    FStrListCOT << QStringLiteral("01|") + cuitEmpresa;

    if (!ExisteModulo(u'X')) {
        if (!adsTransporte->Active())
            adsTransporte->Open();
        const DbValue cuit = adsTransporte->Lookup(QStringLiteral("Cod_Transp"), DbValue(Transporte),
                                                   QStringLiteral("Cuit_Trans"));
        Transporte = ValorNoNulo(cuit, DbValue(QString())).toString();
    }
    const QString cuitTransporte = FormatearCuit(Transporte).trimmed();
    // What the write-back records, as it stands when the file is composed.
    FEnvio.Documentos.clear();
    FIndiceEnvio.clear();
    FEnvio.Planta = Nro_Planta;
    FEnvio.Puerta = Nro_Puerta;
    FEnvio.FechaSalida = Fecha_Salida;
    FEnvio.HoraSalida = FormatearHora(Hora_Salida());
    FEnvio.TipoRecorrido = Tipo_Recorrido();
    FEnvio.RLocalidad = R_Localidad();
    FEnvio.RCalle = R_Calle();
    FEnvio.RRuta = R_Ruta();
    FEnvio.PatenteT = Patente_T();
    FEnvio.PatenteA = Patente_A();

    int documentos = 0;
    for (; !g->Eof(); g->Next()) {
        const QString tipo = Texto(g, "T_COMP");
        const QString numero = Texto(g, "N_COMP");
        if (Fuera.contains(Clave(tipo, numero)))
            continue;
        const QString documento = tipo + u' ' + numero;
        const double conImpuesto = Numero(g, "ImporteConImpuesto");
        const double kilos = Numero(g, "TotalKilogramos");
        Log(QStringLiteral("2imp") + g->FieldByName(u"ImporteConImpuesto")->AsString());
        Log(QStringLiteral("2kil") + g->FieldByName(u"TotalKilogramos")->AsString());
        double monto;
        bool hayMonto = true;
        if (conImpuesto > 45000 || kilos > 4500 || tipo == QLatin1String("REM")) {
            monto = conImpuesto;
            hayMonto = !EsNulo(g, "ImporteConImpuesto");
        } else {
            monto = QLocale::c().toDouble(Texto(g, "Importe").trimmed(), &hayMonto);
        }
        // A document without an amount is never sent as 0.
        if (!hayMonto)
            throw ERangoCot(QStringLiteral("El comprobante %1 no tiene importe.").arg(documento).toStdString());
        QString importe;
        try {
            importe = FormatearImporte(monto);
        } catch (const ERangoCot &) {
            throw ERangoCot(QStringLiteral("El importe del comprobante %1 no entra en el archivo de Rentas.")
                                .arg(documento).toStdString());
        }
        Log(QStringLiteral("campo42") + importe);
        const bool cliente = Texto(g, "destino") == QLatin1String("Cliente");
        const QString consumidor = ConsumidorFinal();
        const QString tcompInS = Texto(g, "TCOMP_IN_S");
        const bool noTerminados =
            TieneProductosNoTerminados(numero, tipo, tcompInS) || tcompInS == QLatin1String("CC");
        const int tipoDoc = int(Numero(g, "Tipo_doc"));
        const QString codigo = CodigoTipoComprobante(tipo, numero);
        const QString unico = codigo + u' ' + numero;
        TDocumentoEnviado enviado;
        enviado.Tipo = tipo;
        enviado.Numero = numero;
        enviado.Codigo = codigo + u' ' + numero.trimmed();
        const DbValue emision = g->FieldByName(u"Fecha_Emis")->Value();
        enviado.Fecha = emision.isEmptyOrNull() ? QDate() : emision.toDate();
        enviado.Localidad = Texto(g, "Localidad_T");
        enviado.Domicilio = Texto(g, "Dom_Trans");
        enviado.ConImpuesto = conImpuesto;
        enviado.Kilos = kilos;
        enviado.Vinculo = Vinculos.value(Clave(tipo, numero), 0);
        FIndiceEnvio[enviado.Codigo].append(int(FEnvio.Documentos.size()));
        FEnvio.Documentos.append(enviado);

        const QStringList f = {
            Fecha8(g->FieldByName(u"Fecha_Emis")->Value()),
            unico,
            Fecha_Salida.isValid() ? Fecha_Salida.date().toString(QStringLiteral("yyyyMMdd")) : QString(),
            FormatearHora(Hora_Salida()),
            QStringLiteral("E"),
            consumidor,
            TipoDocumentoCot(tipoDoc),
            (consumidor == QLatin1String("1") && tipoDoc == 80) ? Texto(g, "CUIT") : QStringLiteral(" "),
            tipoDoc == 80 ? FormatearCuit(Texto(g, "CUIT")).trimmed() : QString(),
            Texto(g, "Razon_soci"),
            cliente ? QStringLiteral("0") : QStringLiteral("1"),
            Texto(g, "Dom_Trans"),
            QStringLiteral(" "),
            QStringLiteral("S/N"),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            Texto(g, "Cod_Postal"),
            Texto(g, "Localidad_T"),
            QStringLiteral("B"),
            QStringLiteral(" "),
            QStringLiteral("NO"),
            cuitEmpresa,
            Razon_Social(),
            cliente ? QStringLiteral("1") : QStringLiteral("0"),
            Domicilio(),
            Nro(),
            QStringLiteral(" "),
            Piso(),
            Dto(),
            QString(),
            C_Postal,
            Localidad(),
            QStringLiteral("B"),
            cuitTransporte,
            Tipo_Recorrido(),
            R_Localidad(),
            R_Calle(),
            R_Ruta(),
            Patente_T(),
            Patente_A(),
            noTerminados ? QStringLiteral("1") : QStringLiteral("0"),
            importe,
        };
        QString linea = QStringLiteral("02|");
        for (int i = 0; i < f.size(); ++i)
            linea += Campo(f.at(i)) + (i + 1 < f.size() ? QStringLiteral("|") : QStringLiteral(" "));
        FStrListCOT << linea;
        ++documentos;

        TADODataSetMV *lineas;
        if (tipo != QLatin1String("REM")) {
            lineas = adsGVA53;
            lineas->Close();
            lineas->SetCommandText(
                QStringLiteral("Select Gva53.T_Comp, Gva53.N_Comp, case Gva53.Can_Equi_V   when 1 then GVA53.Cantidad "
                               "* STA11.Renta_Eq_S    else GVA53.Cantidad * GVA53.Can_equi_v * STA11.Renta_Eq_V end "
                               "as Cantidad, Sta11.Cod_articu, Sta11.Descripcio, Sta11.Renta_Prod, "
                               "Medida.Sigla_Medida, Gva53.Precio_Pan, case Gva53.Can_Equi_V When 1 then "
                               "Sta11.Renta_Um_S else Sta11.Renta_Um_V end as Equivalencia From gva53 with (nolock) "
                               "join Sta11 with (nolock) on (Gva53.Cod_Articu = Sta11.Cod_Articu)  left join  Medida "
                               "on (Gva53.Id_Medida_Ventas = Medida.Id_Medida) Where Gva53.T_Comp = ")
                + Quoted(tipo) + QStringLiteral(" and       Gva53.N_Comp = ") + Quoted(numero));
        } else {
            lineas = adsSTA20;
            lineas->Close();
            lineas->SetCommandText(
                QStringLiteral("Select Sta20.TComp_In_S, Sta20.NComp_In_S, Sta20.Cantidad, Sta11.Cod_articu, "
                               "Sta11.Descripcio, Sta11.Renta_Prod, Medida.Sigla_Medida, Sta20.precio, case "
                               "Sta20.Equivalenc   When 1 then Sta11.Renta_Um_S   else Sta11.Renta_Um_V end as "
                               "Equivalencia From Sta20 with (nolock) join  Sta11 with (nolock) on (Sta11.Cod_Articu "
                               "= Sta20.Cod_Articu)  left join  Medida on (Sta20.Id_Medida_Ventas = "
                               "Medida.Id_Medida) where Sta20.TComp_In_S = ")
                + Quoted(tcompInS) + QStringLiteral(" and       Sta20.NComp_In_S = ") + Quoted(Texto(g, "NCOMP_IN_S")));
        }
        lineas->Open();
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            QString cantidad;
            try {
                cantidad = FormatearCantidad(Numero(lineas, "Cantidad"));
            } catch (const ERangoCot &) {
                throw ERangoCot(QStringLiteral("Una cantidad del comprobante %1 no entra en el archivo de Rentas.")
                                    .arg(documento).toStdString());
            }
            const QStringList l = {Texto(lineas, "Renta_Prod"), Texto(lineas, "Equivalencia"), cantidad,
                                   Texto(lineas, "Cod_articu"), Texto(lineas, "Descripcio"),
                                   Texto(lineas, "Sigla_Medida"), cantidad};
            QString r = QStringLiteral("03|");
            for (int i = 0; i < l.size(); ++i)
                r += Campo(l.at(i)) + (i + 1 < l.size() ? QStringLiteral("|") : QStringLiteral(" "));
            FStrListCOT << r;
        }
    }
    FStrListCOT << QStringLiteral("04|") + QString::number(documentos);
}

qint64 TdmGenCOT::VinculoActual(const QString &T_Comp, const QString &N_Comp)
{
    const QString sql = T_Comp == QLatin1String("REM")
                            ? QStringLiteral("select Id_A_Renta from Sta14 with (nolock) where T_Comp = ? and N_Comp = ?")
                            : QStringLiteral("select Id_A_Renta from Gva12 with (nolock) where T_Comp = ? and N_Comp = ?");
    const RecordsetPtr rs = Conexion()->OpenQuery(sql, {DbValue(T_Comp), DbValue(N_Comp)});
    if (rs->isEmpty())
        return -1;
    const DbValue v = rs->value(0);
    return v.isEmptyOrNull() ? 0 : v.toInt64();
}

QHash<QString, int> TdmGenCOT::TamanosGva124()
{
    QHash<QString, int> tamanos;
    adsGva124->Close();
    adsGva124->SetCommandText(QStringLiteral("select * from gva124 with (nolock) where (1=2)"));
    adsGva124->Open();
    for (const TField *f : adsGva124->Fields())
        if (f->Size() > 0)
            tamanos.insert(f->FieldName().toUpper(), f->Size());
    adsGva124->Close();
    return tamanos;
}

QString TdmGenCOT::DatosQueNoEntran()
{
    const QHash<QString, int> tamanos = TamanosGva124();
    const struct
    {
        const char *columna;
        const char *dato;
        QString valor;
    } datos[] = {
        {"REC_TIPO", "Tipo de recorrido", Tipo_Recorrido()},
        {"REC_LOCALI", "Localidad del recorrido", R_Localidad()},
        {"REC_CALLE", "Calle del recorrido", R_Calle()},
        {"REC_RUTA", "Ruta del recorrido", R_Ruta()},
        {"PATENTE_TR", "Patente del vehículo", Patente_T()},
        {"PATENTE_AC", "Patente del acoplado", Patente_A()},
        {"HORA_SAL", "Hora de salida", FormatearHora(Hora_Salida()) + QStringLiteral("00")},
    };
    QStringList largos;
    for (const auto &d : datos) {
        const int tope = tamanos.value(QString::fromLatin1(d.columna), 0);
        if (tope > 0 && d.valor.size() > tope)
            largos << QStringLiteral("%1 \"%2\" tiene %3 caracteres; se admiten %4.")
                          .arg(QString::fromUtf8(d.dato), d.valor)
                          .arg(d.valor.size())
                          .arg(tope);
    }
    return largos.join(u'\n');
}

QString TdmGenCOT::CuitEmpresa()
{
    adsParametros->Close();
    adsParametros->Open();
    adsParametros->First();
    const QString cuit = adsParametros->IsEmpty() ? QString() : Texto(adsParametros, "CUIT");
    adsParametros->Close();
    // The agency takes only the CUIT's 11 digits in the name.
    return FormatearCuit(cuit).trimmed();
}

QString TdmGenCOT::CarpetaEnvio(const QString &Nombre) const
{
    return ConBarra(PathFile) + Nombre;
}

namespace {

const QString kTablaReservas = QStringLiteral("GENCOT_SECUENCIA");

// Why the company database refused a write, for the user.
QString CausaBaseDeDatos(const std::exception &e)
{
    const QString mensaje = MessageOf(e);
    const QString texto = mensaje.toLower();
    QString causa;
    if (texto.contains(QLatin1String("locked")) || texto.contains(QLatin1String("busy"))
        || texto.contains(QLatin1String("timeout")) || texto.contains(QLatin1String("bloque")))
        causa = QStringLiteral("la base de datos de la empresa está bloqueada por otro proceso");
    else if (texto.contains(QLatin1String("readonly")) || texto.contains(QLatin1String("read-only"))
             || texto.contains(QLatin1String("read only")) || texto.contains(QLatin1String("sólo lectura")))
        causa = QStringLiteral("la base de datos de la empresa es de sólo lectura");
    else if (texto.contains(QLatin1String("full")) || texto.contains(QLatin1String("disk")))
        causa = QStringLiteral("el disco de la base de datos de la empresa está lleno");
    else
        causa = QStringLiteral("no se pudo grabar en la base de datos de la empresa");
    return causa + QStringLiteral(" (") + mensaje + u')';
}

} // namespace

QString TdmGenCOT::ReservarSecuencia()
{
    TCB4DatabaseMV_SQL *db = Conexion();
    const bool sqlServer = db->Dialect().kind() == SqlDialect::Kind::SqlServer;
    db->StartTransaction();
    try {
        // The reservations of every workstation, so no two draw the same sequence.
        db->Execute(sqlServer ? QStringLiteral("IF OBJECT_ID('") + kTablaReservas + QStringLiteral("', 'U') IS NULL CREATE "
                                                                                     "TABLE ")
                                    + kTablaReservas
                                    + QStringLiteral(" (SECUENCIA int NOT NULL PRIMARY KEY, ESTACION varchar(100), "
                                                     "FECHA datetime)")
                              : QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kTablaReservas
                                    + QStringLiteral(" (SECUENCIA int NOT NULL PRIMARY KEY, ESTACION varchar(100), "
                                                     "FECHA datetime)"));
        // What the write-back will write must be writable now, before anything is posted.
        for (const char *tabla : {"GVA12", "STA14"})
            db->Execute(QStringLiteral("UPDATE %1 SET ID_A_RENTA = ID_A_RENTA WHERE 1 = 0").arg(QString::fromLatin1(tabla)));
        db->Execute(QStringLiteral("UPDATE GVA124 SET ID_A_RENTA = ID_A_RENTA WHERE 1 = 0"));
        const QString bloqueo = sqlServer ? QStringLiteral("with (updlock, holdlock)") : QStringLiteral("with (nolock)");
        qint64 siguiente = 1;
        for (const QString &sql : {QStringLiteral("Select isNull(Max(Filler) + 1, 1) as Reg from Gva124 ") + bloqueo,
                                   QStringLiteral("Select isNull(Max(SECUENCIA) + 1, 1) as Reg from ") + kTablaReservas
                                       + u' ' + bloqueo}) {
            const RecordsetPtr rs = db->OpenQuery(sql);
            if (!rs->isEmpty())
                siguiente = qMax(siguiente, qint64(rs->value(0).toDouble()));
        }
        db->Execute(QStringLiteral("INSERT INTO ") + kTablaReservas + QStringLiteral(" (SECUENCIA, ESTACION, FECHA) VALUES (?, ?, ?)"),
                    {DbValue(siguiente), DbValue(QSysInfo::machineHostName().left(100)),
                     DbValue::fromDateTime(platform::win::SystemClock::now())});
        db->Commit();
        return AlinearDerecha(QString::number(siguiente), u'0', 6);
    } catch (...) {
        try {
            if (db->InTransaction())
                db->Rollback();
        } catch (const std::exception &e) {
            LogError(QStringLiteral("TdmGenCOT.ReservarSecuencia "), e);
        }
        throw;
    }
}

QString TdmGenCOT::ReservarNombre()
{
    FEnvio.Cuit = CuitEmpresa();
    // A name some other file already has (an older program's, another company's
    // with the same CUIT) is never taken over: the next sequence is reserved.
    QString nombre;
    for (int intento = 0;; ++intento) {
        FSecuencia = ReservarSecuencia();
        nombre = QStringLiteral("TB_") + FEnvio.Cuit + u'_' + AlinearDerecha(QString::number(Nro_Planta), u'0', 3)
                 + AlinearDerecha(QString::number(Nro_Puerta), u'0', 3) + u'_'
                 + platform::win::SystemClock::now().date().toString(QStringLiteral("yyyyMMdd")) + u'_' + FSecuencia
                 + QStringLiteral(".txt");
        FEnvio.Archivo = nombre;
        FEnvio.Secuencia = FSecuencia;
        bool libre = true;
        for (const QString &f : {nombre, FEnvio.ArchivoEnvio(), FEnvio.ArchivoRespuesta(), FEnvio.ArchivoRespuestaError()})
            libre = libre && !QFileInfo::exists(CarpetaEnvio(f));
        if (libre)
            break;
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Generar_Archivo_Txt ") + nombre
                                            + QStringLiteral(" ya existe en la carpeta; se toma la secuencia siguiente"));
        if (intento >= 100) {
            FEnvio.Archivo.clear();
            return QStringLiteral("No se encontró un nombre libre para el archivo en la carpeta ") + PathFile + u'.';
        }
    }
    return QString();
}

bool TdmGenCOT::Generar_Archivo_Txt()
{
    Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt entre"));
    bool result = false;
    QString escritos[2];
    try {
        if (FEnvio.Archivo.isEmpty() || FSecuencia.isEmpty()) {
            const QString motivo = ReservarNombre();
            if (!motivo.isEmpty())
                throw Exception(motivo);
        }
        const QString path = CarpetaEnvio(FEnvio.Archivo);
        Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt save ") + path);
        QByteArray bytes;
        for (const QString &line : std::as_const(FStrListCOT))
            bytes += platform::text::toAnsi(line) + QByteArrayLiteral("\r\n");
        // The sending's record first: a reply without it could not be recorded later.
        QString error;
        const QString registro = CarpetaEnvio(FEnvio.ArchivoEnvio());
        if (!platform::text::DurableFile::write(registro, FEnvio.ToJson(), platform::text::DurableFile::NoReplace, &error))
            throw Exception(error);
        escritos[0] = registro;
        FRegistroPropio = true;
        if (!platform::text::DurableFile::write(path, bytes, platform::text::DurableFile::NoReplace, &error))
            throw Exception(error);
        escritos[1] = path;
        FUltimoArchivo = FEnvio.Archivo;
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt "), e);
        for (const QString &f : escritos)
            if (!f.isEmpty())
                QFile::remove(f);
        FRegistroPropio = false;
    }
    adsParametros->Close();
    Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt sali"));
    return result;
}

bool TdmGenCOT::GenerarASCII()
{
    return GenerarEnvio().RespuestaProcesada();
}

TResultadoEnvio TdmGenCOT::GenerarEnvio()
{
    Log(QStringLiteral("TdmGenCOT.GenerarASCII entre"));
    FResultado = TResultadoEnvio();
    // The lists of an earlier sending never stand for this one, however it ends.
    for (TCustomMemDataMv *t : {cmdAceptados, cmdErrores, cmdTBError}) {
        t->Close();
        t->Open();
    }
    FEnvio = TEnvioCOT();
    FIndiceEnvio.clear();
    FRespuesta.clear();
    FRespuestaGuardada.clear();
    FSecuencia.clear();
    auto fallo = [this](TEstadoEnvio estado, const QString &mensaje) {
        FResultado.Estado = estado;
        FResultado.Mensaje = mensaje;
    };
    bool publicado = false;
    bool interrumpido = false;
    try {
        FStrListCOT.clear();
        QString largos;
        if (!CargarGva123()) {
            fallo(TEstadoEnvio::ConfiguracionNoLeida,
                  QStringLiteral("No se pudo leer la configuración de conexión a Rentas (tabla GVA123). "
                                 "Verifíquela en Configuración; el archivo no se envió."));
        } else if (largos = DatosQueNoEntran(); !largos.isEmpty()) {
            // The agency would give numbers the ERP cannot record.
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII ") + largos);
            fallo(TEstadoEnvio::ArchivoNoGenerado,
                  QStringLiteral("Datos del viaje más largos que lo que se puede registrar:\n") + largos
                      + QStringLiteral("\nEl archivo no se envió a Rentas."));
        } else {
            // One sending at a time per installation: another workstation's goes first.
            platform::win::FileLock turno(CarpetaEnvio(kTurnoEnvio));
            platform::win::FileLock::Result r = turno.lock(0);
            if (r == platform::win::FileLock::TimedOut) {
                Log(QStringLiteral("TdmGenCOT.GenerarASCII Esperando el envío de otra estación de trabajo"));
                if (AvisoEspera)
                    AvisoEspera(QStringLiteral("Esperando el envío de otra estación..."));
                r = turno.lock(int(qMin<qint64>(EsperaOtroEnvio.count(), std::numeric_limits<int>::max())));
                if (AvisoEspera)
                    AvisoEspera(QString());
            }
            if (r == platform::win::FileLock::Unavailable) {
                fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo grabar el archivo para Rentas en la carpeta ")
                                                           + PathFile + QStringLiteral(". El archivo no se envió."));
            } else if (r == platform::win::FileLock::TimedOut) {
                fallo(TEstadoEnvio::ArchivoNoGenerado,
                      QStringLiteral("Otra estación de trabajo no terminó su envío a Rentas. El archivo no se envió; "
                                     "vuelva a intentarlo."));
            } else {
                EnviarConTurno(publicado);
            }
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        interrumpido = true;
        if (!FResultado.RespuestaProcesada() && FResultado.Mensaje.isEmpty()) {
            if (publicado)
                fallo(TEstadoEnvio::RespuestaNoInterpretada,
                      QStringLiteral("El archivo se envió a Rentas, pero su respuesta no pudo procesarse: ") + MessageOf(e)
                          + u'\n' + kPuedeHaberloProcesado);
            else
                fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo generar el archivo para Rentas: ") + MessageOf(e));
        }
    }
    // Nothing of this sending is left to finish: its record goes, unless the
    // processing of its reply broke off and the next sending is to finish it.
    if (FRegistroPropio && !(publicado && interrumpido))
        BorrarPropio(FEnvio.ArchivoEnvio());
    FRegistroPropio = false;
    adsSTA20->Close();
    adsGVA53->Close();
    adsParametros->Close();

    QStringList partes;
    if (!FResultado.Recuperacion.isEmpty())
        partes << FResultado.Recuperacion;
    if (!FResultado.NoEnviados.isEmpty())
        partes << QStringLiteral("Estos comprobantes no se enviaron: ya se registraron con un número de Rentas después "
                                 "de cargarlos en la grilla.\n")
                      + FResultado.NoEnviados.join(u'\n');
    if (!FResultado.Mensaje.isEmpty())
        partes << FResultado.Mensaje;
    FResultado.Mensaje = partes.join(QStringLiteral("\n\n"));
    TManagedLogFile::Write(FResultado.Estado == TEstadoEnvio::Procesado ? ltMsg : ltError,
                           QStringLiteral("TdmGenCOT.GenerarASCII ") + FResultado.Linea());
    Log(QStringLiteral("TdmGenCOT.GenerarASCII Sali"));
    return FResultado;
}

void TdmGenCOT::EnviarConTurno(bool &Publicado)
{
    auto fallo = [this](TEstadoEnvio estado, const QString &mensaje) {
        FResultado.Estado = estado;
        FResultado.Mensaje = mensaje;
    };
    FResultado.Recuperacion = RecuperarPendientes();

    // A document another workstation recorded since it was loaded is not sent again.
    QSet<QString> fuera;
    QHash<QString, qint64> vinculos;
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    int filas = 0;
    if (g->Active()) {
        if (g->State() == dsEdit || g->State() == dsInsert)
            g->Post();
        const TField *tipo = g->FieldByName(u"T_Comp");
        const TField *numero = g->FieldByName(u"N_Comp");
        for (int i = 0; i < int(g->VisibleRows().size()); ++i, ++filas) {
            const QString t = g->FieldValueAt(i, tipo).toString();
            const QString n = g->FieldValueAt(i, numero).toString();
            const qint64 actual = VinculoActual(t, n);
            const qint64 alCargar = FVinculosAlCargar.value(Clave(t, n), actual);
            if (actual >= 0 && actual != alCargar) {
                fuera.insert(Clave(t, n));
                FResultado.NoEnviados << t + u' ' + n;
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII %1 %2 registrado después de "
                                                               "cargarlo (Id_A_Renta %3); no se envía")
                                                    .arg(t, n)
                                                    .arg(actual));
            }
            vinculos.insert(Clave(t, n), qMax<qint64>(actual, 0));
        }
    }
    if (filas > 0 && fuera.size() == filas) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No quedó ningún comprobante para enviar a Rentas."));
        return;
    }

    QString motivo;
    try {
        motivo = ReservarNombre();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        motivo = QStringLiteral("No se puede registrar el resultado del envío: ") + CausaBaseDeDatos(e) + u'.';
    }
    if (!motivo.isEmpty()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, motivo + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    }

    try {
        ComponerArchivo(fuera, vinculos);
    } catch (const ERangoCot &e) {
        const QString mensaje = QString::fromStdString(e.what());
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII ") + mensaje);
        fallo(TEstadoEnvio::ArchivoNoGenerado, mensaje + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo generar el archivo para Rentas: ") + MessageOf(e));
        return;
    }
    // A file that could not be written whole is never sent, and never reported as sent.
    if (!Generar_Archivo_Txt()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo grabar el archivo para Rentas en la carpeta ")
                                                   + PathFile + QStringLiteral(". El archivo no se envió."));
        return;
    }
    Publicado = true;
    if (!Enviar_Archivo_a_Rentas()) {
        if (!FFormularioSalio) {
            fallo(TEstadoEnvio::EnvioFallido,
                  QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n") + FFalloEnvio
                      + QStringLiteral("\nEl archivo no llegó a Rentas: puede enviarlo nuevamente."));
        } else {
            FResultado.RespuestaGuardada = FCopiaRecibida;
            fallo(TEstadoEnvio::EnvioSinRespuesta,
                  QStringLiteral("El archivo %1 se envió a Rentas, pero no se recibió su respuesta: %2.\n")
                          .arg(FEnvio.Archivo, FFalloEnvio)
                      + kPuedeHaberloProcesado
                      + (FCopiaRecibida.isEmpty() ? QString()
                                                  : QStringLiteral("\nLo que respondió el servidor se guardó en ")
                                                        + FCopiaRecibida + u'.'));
        }
        return;
    }
    const QString nombreRespuesta = FRespuestaError ? FEnvio.ArchivoRespuestaError() : FEnvio.ArchivoRespuesta();
    QString nota;
    if (FRespuestaGuardada.isEmpty())
        nota = QStringLiteral("La respuesta de Rentas no pudo guardarse en la carpeta ") + PathFile
               + QStringLiteral("; se procesó desde la memoria.");
    if (FRespuesta.size() > TopeRespuesta) {
        // Too large to process here: kept whole for the user.
        const QString copia = GuardarCopiaRespuesta();
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII Respuesta de Rentas de %1 bytes: no se procesa")
                                            .arg(FRespuesta.size()));
        fallo(TEstadoEnvio::RespuestaNoInterpretada,
              QStringLiteral("La respuesta de Rentas tiene %1 bytes, más de los %2 que el programa procesa; no se procesó. ")
                      .arg(FRespuesta.size())
                      .arg(TopeRespuesta)
                  + (copia.isEmpty() ? QStringLiteral("No se pudo guardar; consulte el registro.")
                                     : QStringLiteral("Se guardó en ") + copia + u'.')
                  + u'\n' + kPuedeHaberloProcesado);
    } else if (!ConvertirRespuesta(FRespuesta, FRespuestaError, nombreRespuesta)) {
        // Whatever the agency said is kept for the user, never silently dropped.
        const QString copia = GuardarCopiaRespuesta();
        fallo(TEstadoEnvio::RespuestaNoInterpretada,
              QStringLiteral("La respuesta de Rentas no pudo interpretarse. ")
                  + (copia.isEmpty() ? QStringLiteral("No se pudo guardar una copia; consulte el registro.")
                                     : QStringLiteral("Se guardó en ") + copia + u'.')
                  + u'\n' + kPuedeHaberloProcesado);
    } else {
        ProcesarCot();
        if (FEstadoHttp != 0) {
            // The status said failure while the reply said what happened: the reply counts, and the user hears both.
            const QString copia = GuardarCopiaRespuesta();
            const QString aviso = QStringLiteral("Rentas respondió con el estado HTTP %1, pero su respuesta trae el "
                                                 "resultado del archivo y se procesó. ")
                                      .arg(FEstadoHttp)
                                  + (copia.isEmpty() ? QString() : QStringLiteral("La respuesta se guardó en ") + copia + u'.');
            FResultado.Mensaje = FResultado.Mensaje.isEmpty() ? aviso : aviso + u'\n' + FResultado.Mensaje;
        }
    }
    if (!nota.isEmpty())
        FResultado.Mensaje = FResultado.Mensaje.isEmpty() ? nota : FResultado.Mensaje + u'\n' + nota;
    // The reply under the sending's name goes unless it is the only copy kept.
    if (!FRespuestaGuardada.isEmpty() && FResultado.RespuestaGuardada != CarpetaEnvio(FRespuestaGuardada))
        BorrarPropio(FRespuestaGuardada);
}


// ---- agency settings -------------------------------------------------------------

bool TdmGenCOT::CargarGva123()
{
    Log(QStringLiteral("TdmGenCOT.CargarGva123 Entre"));
    bool result = false;
    try {
        adsGva123->Close();
        adsGva123->SetCommandText(QStringLiteral("Select * from gva123 with (nolock) "));
        adsGva123->Open();
        if (!adsGva123->IsEmpty()) {
            const QString filler = Texto(adsGva123, "FILLER");
            bool ok = false;
            const qint64 usuario = filler.toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(filler));
            Usuario_Rentas = usuario;
            FPass_Rentas = Texto(adsGva123, "USER_CONT");
            http = Texto(adsGva123, "URL");
            ProxyPuerto = int(Numero(adsGva123, "PORT_PROXY"));
            FProxyUsername = Texto(adsGva123, "USER_PROXY");
            FProxyServer = Texto(adsGva123, "SERVIDOR");
            FProxyPassword = Texto(adsGva123, "PROXY_CONT");
            BasicAuthentication = adsGva123->FieldByName(u"AUT_BASICA")->AsBoolean();
        }
        adsGva123->Close();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.CargarGva123 "), e);
        adsGva123->Close();
    }
    Log(QStringLiteral("TdmGenCOT.CargarGva123 Sali"));
    return result;
}

bool TdmGenCOT::Grabar_Gva123()
{
    Log(QStringLiteral("TdmGenCOT.Grabar_Gva123 entre"));
    FMensajeGva123.clear();
    bool result = false;
    TCB4DatabaseMV_SQL *db = nullptr;
    try {
        db = Conexion();
        db->StartTransaction();
        adsGva123->Close();
        adsGva123->SetCommandText(QStringLiteral("Select * from gva123 with (nolock) "));
        adsGva123->Open();
        if (adsGva123->IsEmpty())
            adsGva123->Append();
        else {
            adsGva123->First();
            adsGva123->Edit();
        }
        // A value longer than its column is refused, never cut to fit.
        const struct
        {
            const char *columna;
            const char *nombre;
            QString valor;
        } textos[] = {
            {"FILLER", "Usuario", QString::number(Usuario_Rentas)},
            {"USER_CONT", "Contraseña", Pass_Rentas()},
            {"URL", "URL", http},
            {"USER_PROXY", "Usuario del proxy", ProxyUsername()},
            {"SERVIDOR", "Servidor del proxy", ProxyServer()},
            {"PROXY_CONT", "Contraseña del proxy", ProxyPassword()},
        };
        for (const auto &t : textos) {
            TField *f = adsGva123->FieldByName(QString::fromLatin1(t.columna));
            if (f->Size() > 0 && t.valor.size() > f->Size()) {
                FMensajeGva123 = QStringLiteral("El campo %1 admite como máximo %2 caracteres.")
                                     .arg(QString::fromUtf8(t.nombre))
                                     .arg(f->Size());
                throw Exception(FMensajeGva123);
            }
            f->SetAsString(t.valor);
        }
        adsGva123->FieldByName(u"PORT_PROXY")->SetAsInteger(ProxyPuerto);
        adsGva123->FieldByName(u"AUT_BASICA")->SetAsBoolean(BasicAuthentication);
        adsGva123->Post();
        db->Commit();
        adsGva123->Close();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Grabar_Gva123 "), e);
        try {
            if (adsGva123->Active() && (adsGva123->State() == dsEdit || adsGva123->State() == dsInsert))
                adsGva123->Cancel();
            if (db && db->InTransaction())
                db->Rollback();
        } catch (const std::exception &e2) {
            LogError(QStringLiteral("TdmGenCOT.Grabar_Gva123 "), e2);
        }
        adsGva123->Close();
    }
    Log(QStringLiteral("TdmGenCOT.Grabar_Gva123 Sali"));
    return result;
}

// ---- upload, reply and write-back ---------------------------------------------

bool TdmGenCOT::Enviar_Archivo_a_Rentas()
{
    Log(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Entre"));
    bool result = false;
    FRespuesta.clear();
    FRespuestaGuardada.clear();
    FFormularioSalio = false;
    FFalloEnvio.clear();
    FEstadoHttp = 0;
    FCopiaRecibida.clear();
    QByteArray cuerpo;
    bool llegoAlgo = false;
    try {
        platform::net::HttpClient client;
        platform::net::HttpClient::Proxy proxy;
        if (BasicAuthentication) {
            proxy.mode = platform::net::HttpClient::ProxyMode::Explicit;
            proxy.host = ProxyServer();
            proxy.port = ProxyPuerto;
            proxy.user = ProxyUsername();
            proxy.password = ProxyPassword();
            proxy.basicAuthentication = true;
        } else {
            proxy.mode = platform::net::HttpClient::ProxyMode::System;
        }
        client.setProxy(proxy);
        QString ca = CaBundle;
        if (ca.isEmpty())
            if (auto *vexa = dynamic_cast<TInicializacionVexa *>(Inicializacion))
                ca = vexa->CaBundleRentas;
        client.setCaBundle(ca);
        client.setConnectTimeout(ConnectTimeout);
        client.setTimeout(RequestTimeout);
        client.setFollowRedirects(platform::net::HttpClient::isHttps(http));

        platform::net::MultipartForm form;
        form.addField(QStringLiteral("user"), QByteArray::number(Usuario_Rentas));
        form.addField(QStringLiteral("password"), platform::text::toAnsi(Pass_Rentas()));
        form.addFile(QStringLiteral("file"), CarpetaEnvio(FUltimoArchivo));
        try {
            const platform::net::HttpReply reply = client.post(http, form);
            cuerpo = reply.body;
            FFormularioSalio = true;
            llegoAlgo = true;
        } catch (const platform::net::HttpError &e) {
            LogError(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas "), e);
            // Only a form that never left is safe to send again; one that left
            // may have been processed, whatever came back.
            FFormularioSalio = e.requestSent();
            FFalloEnvio = CausaFalloEnvio(e);
            FEstadoHttp = e.httpStatus();
            cuerpo = e.body();
            llegoAlgo = !cuerpo.isEmpty();
        }

        // The agency's reply is its XML, whatever status came with it.
        const bool aceptada = cuerpo.contains("TBCOMPROBANTE");
        const bool error = !aceptada && cuerpo.contains("TBError");
        if (!aceptada && !error) {
            if (llegoAlgo) {
                TManagedLogFile::Write(ltError,
                                       QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas - Error en la respuesta del servidor (")
                                           + TextoParaRegistro(cuerpo) + u')');
                if (FFalloEnvio.isEmpty())
                    FFalloEnvio = QStringLiteral("lo que respondió el servidor no es una respuesta de Rentas que el "
                                                 "programa pueda leer");
                // Kept for the user under this sending's name, never whole when it is huge.
                FCopiaRecibida = GuardarCopia(cuerpo.left(TopeRespuesta),
                                              (FEnvio.Archivo.isEmpty() ? QStringLiteral("TB") : FEnvio.Base())
                                                  + QStringLiteral("_RespuestaRentas.txt"));
            }
        } else {
            if (FEstadoHttp != 0)
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Rentas respondió HTTP %1 "
                                                               "con su respuesta; se procesa la respuesta")
                                                    .arg(FEstadoHttp));
            // Held in memory for the conversion; on disk, under this sending's
            // name and as received (its XML declaration names the encoding),
            // so an interrupted write-back can be finished later.
            FRespuesta = cuerpo;
            FRespuestaError = error;
            const QString nombre = error ? FEnvio.ArchivoRespuestaError() : FEnvio.ArchivoRespuesta();
            QString fallo;
            if (platform::text::DurableFile::write(CarpetaEnvio(nombre), FRespuesta, platform::text::DurableFile::NoReplace,
                                                  &fallo))
                FRespuestaGuardada = nombre;
            else
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas No se pudo guardar la "
                                                               "respuesta de Rentas: ")
                                                    + fallo + QStringLiteral(" - Respuesta: ") + TextoParaRegistro(FRespuesta));
            FFalloEnvio.clear();
            result = true;
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas "), e);
        if (FFalloEnvio.isEmpty())
            FFalloEnvio = MessageOf(e);
    }
    Log(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Sali"));
    return result;
}

QString TdmGenCOT::TextoParaRegistro(const QByteArray &Cuerpo, qsizetype Tope) const
{
    // Enough to tell what the server said; a page that echoes the request
    // never puts a password into the log.
    QString texto = TextoRespuesta(Cuerpo.left(Tope * 4));
    for (const QString &clave : {Pass_Rentas(), ProxyPassword()})
        if (!clave.isEmpty())
            texto.replace(clave, QStringLiteral("***"));
    if (texto.size() > Tope || Cuerpo.size() > Tope * 4)
        texto = texto.left(Tope) + QStringLiteral("... [%1 bytes en total]").arg(Cuerpo.size());
    return texto;
}

QString TdmGenCOT::CausaFalloEnvio(const platform::net::HttpError &e) const
{
    using Kind = platform::net::HttpError::Kind;
    // The library's own words stay in the log; the user reads what happened.
    const QString servidor = QUrl(http.trimmed()).host();
    if (!e.requestSent()) {
        switch (e.kind()) {
        case Kind::HostNotFound:
            return QStringLiteral("No se encontró el servidor %1.").arg(servidor);
        case Kind::ConnectionFailed:
            return QStringLiteral("El servidor %1 no aceptó la conexión.").arg(servidor);
        case Kind::Tls:
            return QStringLiteral("No se pudo establecer una conexión segura con %1: su certificado o su protocolo no "
                                  "son aceptados.")
                .arg(servidor);
        case Kind::Timeout:
            return QStringLiteral("El servidor %1 no respondió a tiempo.").arg(servidor);
        case Kind::Proxy:
            return e.httpStatus() == 407 ? QStringLiteral("El proxy rechazó el usuario o la contraseña configurados.")
                                         : QStringLiteral("No se pudo usar el proxy configurado.");
        default:
            return e.message();
        }
    }
    switch (e.kind()) {
    case Kind::Timeout:
        return QStringLiteral("Rentas no respondió dentro del tiempo de espera");
    case Kind::HttpStatus:
        return QStringLiteral("el servidor de Rentas respondió con un error (HTTP %1)").arg(e.httpStatus());
    case Kind::Redirect:
        return QStringLiteral("el servidor de Rentas derivó el envío a otra dirección (HTTP %1)").arg(e.httpStatus());
    default:
        return QStringLiteral("la comunicación con Rentas se interrumpió antes de recibir su respuesta completa");
    }
}

namespace {

// The note each reply row carries of its values longer than the agency's sizes.
const QString kExcedidos = QStringLiteral("Excedidos");

// A value longer than the agency's size sets only its own row apart: the
// value is kept whole (its column grows to hold it) and the row's note names
// it, so every other row of the reply is still processed.
void AdmitirExcedidos(QList<platform::xml::FieldDef> &fields, const QList<platform::xml::Row *> &rows)
{
    using platform::xml::FieldDef;
    using platform::xml::FieldType;
    using platform::xml::Value;
    QStringList notas(rows.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        FieldDef &def = fields[i];
        if (def.isNested()) {
            QList<platform::xml::Row *> hijas;
            for (platform::xml::Row *r : rows)
                for (platform::xml::Row &h : r->values[i].rows)
                    hijas << &h;
            AdmitirExcedidos(def.fields, hijas);
            continue;
        }
        if (def.type != FieldType::String)
            continue;
        int mayor = def.size;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            Value &v = rows[r]->values[i];
            if (!v.exceedsSize)
                continue;
            if (!notas[r].isEmpty())
                notas[r] += QStringLiteral("; ");
            notas[r] += QStringLiteral("%1 de %2 caracteres (máximo %3)").arg(def.name).arg(v.text.size()).arg(def.size);
            v.exceedsSize = false;
            mayor = qMax(mayor, int(v.text.size()));
        }
        def.size = mayor;
    }
    int largo = 1;
    for (const QString &n : std::as_const(notas))
        largo = qMax(largo, int(n.size()));
    FieldDef nota;
    nota.name = kExcedidos;
    nota.type = FieldType::String;
    nota.size = largo;
    fields.append(nota);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        Value v;
        v.text = notas.at(r);
        v.isNull = false;
        rows[r]->values.append(v);
    }
}

void AdmitirExcedidos(platform::xml::DataPacket &packet)
{
    QList<platform::xml::Row *> rows;
    for (platform::xml::Row &r : packet.rows)
        rows << &r;
    AdmitirExcedidos(packet.fields, rows);
    packet.oversized.clear();
}

std::unique_ptr<TClientDatasetMV> AbrirDetalle(TDataSet *Maestro, const QString &Campo, const QString &Nombre)
{
    auto *campo = dynamic_cast<TDataSetField *>(Maestro->FindField(Campo));
    if (!campo)
        return nullptr;
    auto detalle = std::make_unique<TClientDatasetMV>();
    detalle->setObjectName(Nombre);
    detalle->SetDataSetField(campo);
    detalle->Open();
    return detalle;
}

} // namespace

void TdmGenCOT::AbrirDetallesRespuesta()
{
    FErroresRemito.reset();
    FRemitos.reset();
    FErroresArchivo.reset();
    if (cdsCOT->Active()) {
        FRemitos = AbrirDetalle(cdsCOT, QStringLiteral("remito"), QStringLiteral("cdsCOTremito"));
        if (FRemitos)
            FErroresRemito = AbrirDetalle(FRemitos.get(), QStringLiteral("Error"), QStringLiteral("cdsCOTremitoError"));
    }
    // The wrapped form of an error reply: its errors one level down.
    if (cdsError->Active())
        FErroresArchivo = AbrirDetalle(cdsError, QStringLiteral("error"), QStringLiteral("cdsErrorerror"));
}

bool TdmGenCOT::ConvertirRespuesta(const QByteArray &Respuesta, bool Error, const QString &Origen)
{
    Log(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset entre"));
    bool result = false;
    try {
        FErroresRemito.reset();
        FRemitos.reset();
        FErroresArchivo.reset();
        cdsCOT->Close();
        cdsError->Close();
        FRespuestaError = false;
        FRespuestaExcedida = false;
        if (!Respuesta.isNull()) {
            const QString transformacion = ArchivoTransformacion(
                PathFile, Error ? QStringLiteral("TransformationError.xtr") : QStringLiteral("TransformationCOT.xtr"));
            platform::xml::DataPacket packet;
            try {
                packet = platform::xml::XmlTransformation::load(transformacion).convert(Respuesta);
            } catch (const platform::xml::TransformError &e) {
                throw platform::xml::TransformError(Origen + QStringLiteral(": ") + e.message());
            }
            for (const QString &linea : std::as_const(packet.oversized))
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ConvertirXMLaDataset Valor más largo que lo "
                                                               "previsto en la respuesta de Rentas: ")
                                                    + linea);
            FRespuestaExcedida = !packet.oversized.isEmpty();
            AdmitirExcedidos(packet);
            LoadDataPacket(Error ? cdsError : cdsCOT, packet);
            FRespuestaError = Error;
        }
        AbrirDetallesRespuesta();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset "), e);
    }
    Log(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset sali"));
    return result;
}

bool TdmGenCOT::ConvertirXMLaDataset(const QString &ArchivoCOT, const QString &ArchivoError)
{
    // Neither reply: nothing of an earlier reply is processed again.
    QString archivo;
    bool error = false;
    if (QFile::exists(ArchivoCOT)) {
        archivo = ArchivoCOT;
    } else if (QFile::exists(ArchivoError)) {
        archivo = ArchivoError;
        error = true;
    }
    QByteArray bytes;
    if (!archivo.isEmpty()) {
        QFile f(archivo);
        if (!f.open(QIODevice::ReadOnly)) {
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ConvertirXMLaDataset No se pudo leer ") + archivo);
            return false;
        }
        bytes = f.readAll();
        FRespuesta = bytes;
    }
    return ConvertirRespuesta(bytes, error, archivo);
}

bool TdmGenCOT::EsRemito(const QString &CodigoUnico) const
{
    return CodigoUnico.startsWith(QLatin1String("91")) || CodigoUnico.startsWith(QLatin1String("94"));
}

namespace {

// A unique code as the sending's index keys it: type code, one blank, the number trimmed.
QString ClaveCodigo(const QString &CodigoUnico)
{
    const QString codigo = CodigoUnico.trimmed();
    const qsizetype blank = codigo.indexOf(u' ');
    return blank < 0 ? codigo : codigo.left(blank) + u' ' + codigo.mid(blank + 1).trimmed();
}

// The document of the sending that a unique code of the reply names; null,
// with the reason, when none or more than one does.
const TDocumentoEnviado *Ubicar(const TEnvioCOT &Envio, const QHash<QString, QList<int>> &Indice,
                                const QString &CodigoUnico, QString &Motivo)
{
    const QString codigo = CodigoUnico.trimmed();
    const QList<int> lista = Indice.value(ClaveCodigo(CodigoUnico));
    if (lista.size() > 1) {
        Motivo = QStringLiteral("El código %1 corresponde a más de un comprobante del archivo.").arg(codigo);
        return nullptr;
    }
    if (lista.isEmpty()) {
        Motivo = QStringLiteral("El comprobante %1 no está en el archivo enviado.").arg(codigo);
        return nullptr;
    }
    return &Envio.Documentos.at(lista.first());
}

} // namespace

bool TdmGenCOT::BuscarComprobanteSeleccion(const QString &CodigoUnico, QString &T_Comp, QString &N_Comp,
                                           QDate &Fecha_Emis, QString &Localidad, QString &Domicilio,
                                           QString *Motivo)
{
    T_Comp.clear();
    N_Comp.clear();
    Fecha_Emis = QDate();
    Localidad.clear();
    Domicilio.clear();
    QString motivo;
    const TDocumentoEnviado *d = nullptr;
    TEnvioCOT grilla;
    if (!FEnvio.Documentos.isEmpty()) {
        d = Ubicar(FEnvio, FIndiceEnvio, CodigoUnico, motivo);
    } else {
        // No file composed in this run: the code is worked out again from each row.
        grilla = EnvioDesdeGrilla();
        d = Ubicar(grilla, grilla.Indice(), CodigoUnico, motivo);
    }
    if (!d) {
        if (Motivo)
            *Motivo = motivo;
        return false;
    }
    T_Comp = d->Tipo;
    N_Comp = d->Numero;
    Fecha_Emis = d->Fecha;
    Localidad = d->Localidad;
    Domicilio = d->Domicilio;
    return true;
}

TEnvioCOT TdmGenCOT::EnvioDesdeGrilla()
{
    TEnvioCOT e = FEnvio;
    e.Documentos.clear();
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (!g->Active())
        return e;
    for (g->First(); !g->Eof(); g->Next()) {
        TDocumentoEnviado d;
        d.Tipo = Texto(g, "T_Comp");
        d.Numero = Texto(g, "N_Comp");
        d.Codigo = CodigoTipoComprobante(d.Tipo, d.Numero) + u' ' + d.Numero.trimmed();
        const DbValue f = g->FieldByName(u"Fecha_Emis")->Value();
        d.Fecha = f.isEmptyOrNull() ? QDate() : f.toDate();
        d.Localidad = Texto(g, "Localidad_T");
        d.Domicilio = Texto(g, "Dom_Trans");
        d.ConImpuesto = Numero(g, "ImporteConImpuesto");
        d.Kilos = Numero(g, "TotalKilogramos");
        d.Vinculo = FVinculosAlCargar.value(Clave(d.Tipo, d.Numero), qMax<qint64>(VinculoActual(d.Tipo, d.Numero), 0));
        e.Documentos.append(d);
    }
    return e;
}

int TdmGenCOT::ProximoIdARenta()
{
    TCB4DatabaseMV_SQL *db = Conexion();
    // Read under a write lock held to the end of the transaction, so two
    // workstations never draw the same number (SQLite's transaction already
    // holds the database's write lock).
    const QString hint = db->Dialect().kind() == SqlDialect::Kind::SqlServer ? QStringLiteral("with (updlock, holdlock)")
                                                                             : QStringLiteral("with (nolock)");
    const RecordsetPtr rs = db->OpenQuery(QStringLiteral("select isnull((Select Max(Id_A_Renta) from Gva124 ") + hint
                                          + QStringLiteral(") , 0) + 1 as Id_A_Renta1 "));
    const DbValue v = rs->isEmpty() ? DbValue::null() : rs->value(0);
    return v.isEmptyOrNull() ? 1 : int(v.toInt64());
}

// An accepted document of the reply and what became of it.
struct TdmGenCOT::TAceptado
{
    QString unico, tipo, ncomp;
    QDate fecha;
    QString localidad, domicilio;
    QString numero, integridad, cot;
    QString motivo;         // why it is not recorded
    bool grabado = false;   // recorded, by this reply's transaction or before it
    bool yaEstaba = false;  // recorded before, by this same sending

    QString Documento() const { return tipo.isEmpty() ? unico : tipo + u' ' + ncomp; }
    QString DatosRentas() const
    {
        QString d = QStringLiteral("Nro. Comp. de Rentas: %1 - Cód. de Integridad: %2").arg(numero, integridad);
        if (!cot.isEmpty())
            d += QStringLiteral(" - COT: ") + cot;
        return d;
    }
};

// One document of the agency's reply, read out of the reply datasets.
struct TdmGenCOT::TDocRespuesta
{
    QString unico, numero, integridad, cot;
    QString nota;       // the reply's values longer than the agency's sizes
    QString procesado;  // as the reply gave it; null when it gave none
    bool aceptado = false, rechazado = false; // "SI" or "NO"; neither: the reply does not say
    QString ajena;      // why the reply is not this sending's: nothing of it is recorded
    QList<QPair<QString, QString>> errores;
};

// The write-back of one reply: its transaction and what became of each accepted document.
struct TdmGenCOT::TGrabacion
{
    explicit TGrabacion(const TEnvioCOT &E) : Envio(E) {}
    const TEnvioCOT &Envio;
    TCB4DatabaseMV_SQL *db = nullptr;
    bool sqlite = false;
    QHash<QString, int> tamanos;
    qint64 siguiente = 0; // the next link number; 0 until read
    QList<TAceptado> aceptados;
    QHash<QString, QString> fillers; // each document's sta14 Filler, read once for the whole reply
    QString perdido;             // why nothing of this reply may be recorded
    bool sinTransaccion = false; // the database could not be written at all
    bool completa = false;
};

namespace {

// A document's writes that could not be undone on their own: the whole reply's are.
class EEscrituraIncompleta : public Exception
{
public:
    using Exception::Exception;
};

// A value of a gva124 column: refused, not cut, when longer than the column.
void Cabe(const QHash<QString, int> &Tamanos, const char *Columna, const QString &Valor)
{
    const int tope = Tamanos.value(QString::fromLatin1(Columna), 0);
    if (tope > 0 && Valor.size() > tope)
        throw Exception(QStringLiteral("El valor \"%1\" no entra en la columna %2 (%3 caracteres).")
                            .arg(Valor, QString::fromLatin1(Columna))
                            .arg(tope));
}

} // namespace

namespace {

// Why a reply is not the one of this sending (another company's, another
// file's); empty when it is, or when the reply does not say.
QString RespuestaAjena(const TEnvioCOT &Envio, const QString &Cuit, const QString &Archivo)
{
    QString digitos;
    for (QChar c : Cuit)
        if (c.isDigit())
            digitos += c;
    if (!Envio.Cuit.isEmpty() && !digitos.isEmpty() && digitos != Envio.Cuit)
        return QStringLiteral("La respuesta de Rentas es de la empresa de CUIT %1, no de la del envío (%2).")
            .arg(Cuit.trimmed(), Envio.Cuit);
    const QString archivo = Archivo.trimmed();
    if (!Envio.Archivo.isEmpty() && !archivo.isEmpty() && archivo.compare(Envio.Archivo, Qt::CaseInsensitive) != 0
        && archivo.compare(Envio.Base(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("La respuesta de Rentas es del archivo %1, no del enviado (%2).").arg(archivo, Envio.Archivo);
    return QString();
}

// A document of the sending, or a code of the reply, whose fate the reply
// does not settle, with what the reply said of it.
struct TIncierto
{
    const TDocumentoEnviado *doc = nullptr;
    QString unico;
    QString dicho;
    QString Documento() const { return doc ? doc->Tipo + u' ' + doc->Numero : unico; }
};

template <class TDoc>
QList<TIncierto> Inciertos(const TEnvioCOT &Envio, const QHash<QString, QList<int>> &Indice,
                           const QList<TDoc> &Documentos)
{
    QList<TIncierto> inciertos;
    QSet<QString> mencionados;
    mencionados.reserve(Documentos.size());
    for (const auto &r : Documentos) {
        mencionados.insert(ClaveCodigo(r.unico));
        if (r.aceptado || (r.rechazado && !r.errores.isEmpty()))
            continue;
        QString motivo;
        TIncierto i;
        i.doc = Ubicar(Envio, Indice, r.unico, motivo);
        i.unico = r.unico;
        if (r.rechazado)
            i.dicho = QStringLiteral("Rentas lo rechazó sin informar el motivo.");
        else if (r.procesado.isNull())
            i.dicho = QStringLiteral("Rentas no informó si lo procesó.");
        else
            i.dicho = QStringLiteral("Rentas no informó si lo procesó (procesado: \"%1\").").arg(r.procesado);
        inciertos << i;
    }
    for (const TDocumentoEnviado &d : Envio.Documentos)
        if (!mencionados.contains(d.Codigo))
            inciertos << TIncierto{&d, d.Codigo, QStringLiteral("La respuesta de Rentas no lo menciona.")};
    return inciertos;
}

} // namespace

QList<TdmGenCOT::TDocRespuesta> TdmGenCOT::LeerRespuesta(const TEnvioCOT &Envio)
{
    QList<TDocRespuesta> documentos;
    FRespuestaAjena.clear();
    if (!cdsCOT->Active())
        return documentos;
    for (cdsCOT->First(); !cdsCOT->Eof(); cdsCOT->Next()) {
        const QString numero = Texto(cdsCOT, "numeroComprobante");
        const QString integridad = Texto(cdsCOT, "codigoIntegridad");
        const QString notaArchivo = Texto(cdsCOT, "Excedidos");
        const QString ajena = RespuestaAjena(Envio, Texto(cdsCOT, "cuitEmpresa"), Texto(cdsCOT, "nombreArchivo"));
        if (FRespuestaAjena.isEmpty())
            FRespuestaAjena = ajena;
        if (!FRemitos)
            continue;
        for (FRemitos->First(); !FRemitos->Eof(); FRemitos->Next()) {
            TDocRespuesta d;
            d.unico = Texto(FRemitos.get(), "numeroUnico");
            d.numero = numero;
            d.integridad = integridad;
            d.ajena = ajena;
            if (!EsNulo(FRemitos.get(), "Procesado"))
                d.procesado = Texto(FRemitos.get(), "Procesado");
            const QString procesado = d.procesado.trimmed().toUpper();
            d.aceptado = procesado == QLatin1String("SI");
            d.rechazado = procesado == QLatin1String("NO");
            d.cot = Texto(FRemitos.get(), "cot");
            d.nota = notaArchivo;
            const QString notaRemito = Texto(FRemitos.get(), "Excedidos");
            if (!notaRemito.isEmpty())
                d.nota += (d.nota.isEmpty() ? QString() : QStringLiteral("; ")) + notaRemito;
            if (!d.aceptado && FErroresRemito)
                for (FErroresRemito->First(); !FErroresRemito->Eof(); FErroresRemito->Next())
                    d.errores.append({Texto(FErroresRemito.get(), "codigo"), Texto(FErroresRemito.get(), "descripcion")});
            documentos.append(d);
        }
    }
    return documentos;
}

bool TdmGenCOT::GrabarComprobante(TGrabacion &g, TAceptado &a, const TDocumentoEnviado &d, bool Remito)
{
    const QString nombre = Remito ? QStringLiteral("TdmGenCOT.GrabarRemito") : QStringLiteral("TdmGenCOT.GrabarFACNCND");
    Log(nombre + QStringLiteral(" Entre"));
    TCB4DatabaseMV_SQL *db = g.db;
    bool savepoint = false;
    try {
        bool okNumero = false;
        const qint64 ncompRent = a.numero.trimmed().toLongLong(&okNumero);
        if (!okNumero || ncompRent < 0)
            throw Exception(QStringLiteral("El número de comprobante de Rentas \"%1\" no es válido.").arg(a.numero));
        const TEnvioCOT &e = g.Envio;
        const QString hora = e.HoraSalida + QStringLiteral("00");
        Cabe(g.tamanos, "COD_INTEG", a.integridad);
        Cabe(g.tamanos, "COT", a.cot);
        Cabe(g.tamanos, "FILLER", e.Secuencia);
        Cabe(g.tamanos, "HORA_SAL", hora);
        Cabe(g.tamanos, "PATENTE_AC", e.PatenteA);
        Cabe(g.tamanos, "PATENTE_TR", e.PatenteT);
        Cabe(g.tamanos, "REC_CALLE", e.RCalle);
        Cabe(g.tamanos, "REC_LOCALI", e.RLocalidad);
        Cabe(g.tamanos, "REC_RUTA", e.RRuta);
        Cabe(g.tamanos, "REC_TIPO", e.TipoRecorrido);

        // One document's writes stand or fall together.
        db->Execute(g.sqlite ? QStringLiteral("SAVEPOINT cot_documento") : QStringLiteral("SAVE TRANSACTION cot_documento"));
        savepoint = true;
        auto liberar = [&] {
            if (g.sqlite)
                db->Execute(QStringLiteral("RELEASE SAVEPOINT cot_documento"));
            savepoint = false;
        };
        // The link is written only over the one the document had when its file
        // was composed; otherwise it was recorded meanwhile.
        auto yaRegistrado = [&](const char *tabla) {
            const qint64 actual = VinculoActual(d.Tipo, d.Numero);
            if (actual < 0)
                throw Exception(QStringLiteral("No se encontró el comprobante %1 %2 en %3.")
                                    .arg(d.Tipo, d.Numero, QString::fromLatin1(tabla)));
            if (actual > 0) {
                const RecordsetPtr rs = db->OpenQuery(QStringLiteral("select count(*) from Gva124 with (nolock) where "
                                                                     "Id_A_Renta = ? and Filler = ? and NComp_Rent = ?"),
                                                      {DbValue(actual), DbValue(e.Secuencia), DbValue(double(ncompRent))});
                if (!rs->isEmpty() && rs->value(0).toInt64() > 0)
                    return true;
            }
            throw Exception(QStringLiteral("El comprobante %1 %2 ya está registrado con otro número de Rentas "
                                           "(Id_A_Renta %3); no se registra otra vez.")
                                .arg(d.Tipo, d.Numero)
                                .arg(actual));
        };
        if (g.siguiente == 0)
            g.siguiente = ProximoIdARenta();
        const qint64 id = g.siguiente;
        if (!Remito) {
            const qint64 n = db->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = ? WHERE T_COMP = ? AND N_COMP = ? "
                                                        "AND isnull(ID_A_RENTA, 0) = ?"),
                                         {DbValue(id), DbValue(d.Tipo), DbValue(d.Numero), DbValue(d.Vinculo)});
            if (n == 0 && yaRegistrado("gva12")) {
                liberar();
                a.yaEstaba = true;
                Log(nombre + QStringLiteral(" Sali"));
                return true;
            }
            if (n > 1)
                throw Exception(QStringLiteral("El comprobante %1 %2 figura más de una vez en gva12.").arg(d.Tipo, d.Numero));
        }
        Log(QStringLiteral("imp") + QString::number(d.ConImpuesto, 'f', 2));
        Log(QStringLiteral("kil") + QString::number(d.Kilos, 'f', 2));
        if (Remito) {
            const qint64 n = db->Execute(QStringLiteral("UPDATE STA14 SET ID_A_RENTA = ?, IMPORTE_TOTAL_CON_IMPUESTOS = ?, "
                                                        "CANTIDAD_KILOS = ? WHERE T_COMP = ? AND N_COMP = ? AND "
                                                        "isnull(ID_A_RENTA, 0) = ?"),
                                         {DbValue(id), DbValue(d.ConImpuesto), DbValue(d.Kilos), DbValue(d.Tipo),
                                          DbValue(d.Numero), DbValue(d.Vinculo)});
            if (n == 0 && yaRegistrado("sta14")) {
                liberar();
                a.yaEstaba = true;
                Log(nombre + QStringLiteral(" Sali"));
                return true;
            }
        } else {
            const qint64 n = db->Execute(QStringLiteral("UPDATE STA14 SET IMPORTE_TOTAL_CON_IMPUESTOS = ?, CANTIDAD_KILOS = ? "
                                                        "WHERE T_COMP = ? AND N_COMP = ?"),
                                         {DbValue(d.ConImpuesto), DbValue(d.Kilos), DbValue(d.Tipo), DbValue(d.Numero)});
            if (n == 0)
                throw Exception(QStringLiteral("No se encontró el comprobante %1 %2 en sta14.").arg(d.Tipo, d.Numero));
        }
        Log(QStringLiteral("filler") + g.fillers.value(Clave(d.Tipo, d.Numero)));

        db->Execute(QStringLiteral("INSERT INTO GVA124 (COD_INTEG, COT, FECHA_SAL, FILLER, HORA_SAL, ID_A_RENTA, NCOMP_RENT, "
                                   "NRO_PLANTA, NRO_PUERTA, PATENTE_AC, PATENTE_TR, REC_CALLE, REC_LOCALI, REC_RUTA, "
                                   "REC_TIPO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {DbValue(a.integridad), DbValue(a.cot),
                     e.FechaSalida.isValid() ? DbValue::fromDateTime(e.FechaSalida) : DbValue::null(),
                     DbValue(e.Secuencia), DbValue(hora), DbValue(id), DbValue(double(ncompRent)), DbValue(e.Planta),
                     DbValue(e.Puerta), DbValue(e.PatenteA), DbValue(e.PatenteT), DbValue(e.RCalle),
                     DbValue(e.RLocalidad), DbValue(e.RRuta), DbValue(e.TipoRecorrido)});
        liberar();
        ++g.siguiente;
    } catch (const std::exception &e) {
        LogError(nombre + u' ', e);
        bool deshecho = true;
        if (savepoint) {
            try {
                db->Execute(g.sqlite ? QStringLiteral("ROLLBACK TO SAVEPOINT cot_documento")
                                     : QStringLiteral("ROLLBACK TRANSACTION cot_documento"));
                if (g.sqlite)
                    db->Execute(QStringLiteral("RELEASE SAVEPOINT cot_documento"));
            } catch (const std::exception &e2) {
                LogError(nombre + u' ', e2);
                deshecho = false;
            }
        }
        // Part of this document may still be in the transaction: nothing of the reply may be kept.
        if (!deshecho)
            throw EEscrituraIncompleta(MessageOf(e));
        throw;
    }
    Log(nombre + QStringLiteral(" Sali"));
    return true;
}

void TdmGenCOT::LeerFillers(TGrabacion &g, const QList<TDocRespuesta> &Documentos,
                            const QHash<QString, QList<int>> &Indice)
{
    // The accepted documents' sta14 rows are read a block at a time, never one
    // query per document.
    QStringList numeros;
    QSet<QString> vistos;
    for (const TDocRespuesta &r : Documentos) {
        QString motivo;
        if (const TDocumentoEnviado *d = r.aceptado ? Ubicar(g.Envio, Indice, r.unico, motivo) : nullptr)
            if (!vistos.contains(d->Numero)) {
                vistos.insert(d->Numero);
                numeros << d->Numero;
            }
    }
    constexpr qsizetype kBloque = 500;
    for (qsizetype i = 0; i < numeros.size(); i += kBloque) {
        const QStringList bloque = numeros.mid(i, kBloque);
        QList<DbValue> valores;
        valores.reserve(bloque.size());
        for (const QString &n : bloque)
            valores << DbValue(n);
        QString marcas(bloque.size() * 2 - 1, u',');
        for (qsizetype k = 0; k < marcas.size(); k += 2)
            marcas[k] = u'?';
        const RecordsetPtr rs = g.db->OpenQuery(
            QStringLiteral("select T_Comp, N_Comp, Filler from Sta14 with (nolock) where N_Comp in (") + marcas + u')', valores);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            g.fillers.insert(Clave(rs->value(0).toString(), rs->value(1).toString()),
                             ValorNoNulo(rs->value(2), DbValue(QString())).toString());
    }
}

void TdmGenCOT::GrabarRespuesta(TGrabacion &g, const QList<TDocRespuesta> &Documentos)
{
    const QHash<QString, QList<int>> indice = g.Envio.Indice();
    bool hayAceptados = false;
    for (const TDocRespuesta &d : Documentos)
        hayAceptados = hayAceptados || (d.aceptado && d.ajena.isEmpty());
    if (hayAceptados) {
        try {
            g.db = Conexion();
            g.sqlite = g.db->Dialect().kind() == SqlDialect::Kind::Sqlite;
            g.tamanos = TamanosGva124();
            LeerFillers(g, Documentos, indice);
            g.db->StartTransaction();
        } catch (const std::exception &e) {
            LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
            g.perdido = CausaBaseDeDatos(e);
            g.sinTransaccion = true;
        }
    }
    // The documents whose writes belong to this transaction lose them with it.
    auto perder = [&g](const QString &motivo) {
        for (TAceptado &a : g.aceptados)
            if (a.grabado && !a.yaEstaba) {
                a.grabado = false;
                a.motivo = motivo;
            }
    };
    try {
        QSet<QString> vistos;
        g.aceptados.reserve(Documentos.size());
        for (const TDocRespuesta &r : Documentos) {
            if (!r.aceptado)
                continue;
            TAceptado a;
            a.unico = r.unico;
            a.numero = r.numero;
            a.integridad = r.integridad;
            a.cot = r.cot;
            const TDocumentoEnviado *d = Ubicar(g.Envio, indice, r.unico, a.motivo);
            if (d) {
                a.tipo = d->Tipo;
                a.ncomp = d->Numero;
                a.fecha = d->Fecha;
                a.localidad = d->Localidad;
                a.domicilio = d->Domicilio;
                a.motivo.clear();
                if (!r.ajena.isEmpty()) {
                    a.motivo = r.ajena;
                } else if (vistos.contains(d->Codigo)) {
                    a.motivo = QStringLiteral("Rentas informó el comprobante más de una vez en la respuesta; se registra "
                                              "una sola vez.");
                } else if (!g.perdido.isEmpty()) {
                    a.motivo = g.perdido;
                } else if (!r.nota.isEmpty()) {
                    a.motivo = QStringLiteral("valores de Rentas más largos que lo previsto: ") + r.nota;
                } else {
                    try {
                        a.grabado = GrabarComprobante(g, a, *d, EsRemito(r.unico));
                    } catch (const EEscrituraIncompleta &e) {
                        // The transaction is gone with every document written so far.
                        g.perdido = MessageOf(e);
                        a.motivo = g.perdido;
                    } catch (const std::exception &e) {
                        a.motivo = MessageOf(e);
                    }
                }
                vistos.insert(d->Codigo);
            }
            if (!r.ajena.isEmpty())
                a.motivo = r.ajena;
            g.aceptados << std::move(a);
        }
        if (!g.perdido.isEmpty())
            perder(g.perdido);
        bool escrito = false;
        for (const TAceptado &a : std::as_const(g.aceptados))
            escrito = escrito || (a.grabado && !a.yaEstaba);
        if (g.db && g.db->InTransaction()) {
            if (escrito) {
                try {
                    g.db->Commit();
                } catch (const std::exception &e) {
                    LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
                    perder(QStringLiteral("no se confirmó la grabación: ") + MessageOf(e));
                }
            }
            if (g.db->InTransaction())
                g.db->Rollback();
        }
        g.completa = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
        try {
            if (g.db && g.db->InTransaction())
                g.db->Rollback();
        } catch (const std::exception &e2) {
            LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e2);
        }
        // Nothing of this reply was recorded.
        perder(MessageOf(e));
    }
}

namespace {

// A value of the agency for a result column: whole when the column holds it,
// otherwise a note in its place (the whole value is in the log and the kept reply).
QString ParaColumna(const QString &valor, const TField *f)
{
    if (f->Size() <= 0 || valor.size() <= f->Size())
        return valor;
    const QString nota = QStringLiteral("[Texto de Rentas de %1 caracteres: ver la respuesta guardada]").arg(valor.size());
    return nota.size() <= f->Size() ? nota : QString();
}

} // namespace

QString TdmGenCOT::GuardarCopia(const QByteArray &Respuesta, const QString &Nombre)
{
    const QString base = TEnvioCOT::NombreApartado(Nombre, platform::win::SystemClock::now());
    const qsizetype punto = base.lastIndexOf(u'.');
    for (int n = 1; n < 100; ++n) {
        const QString nombre = n == 1 ? base : base.left(punto) + u'_' + QString::number(n) + base.mid(punto);
        if (QFileInfo::exists(CarpetaEnvio(nombre)))
            continue;
        QString error;
        if (platform::text::DurableFile::write(CarpetaEnvio(nombre), Respuesta, platform::text::DurableFile::NoReplace,
                                              &error))
            return CarpetaEnvio(nombre);
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot No se pudo guardar la respuesta de Rentas: ")
                                            + error);
        if (!QFileInfo::exists(CarpetaEnvio(nombre)))
            break;
    }
    return QString();
}

QString TdmGenCOT::ApartarArchivo(const QString &Nombre)
{
    const QString base = TEnvioCOT::NombreApartado(Nombre, platform::win::SystemClock::now());
    const qsizetype punto = base.lastIndexOf(u'.');
    for (int n = 1; n < 100; ++n) {
        const QString nombre = n == 1 ? base : base.left(punto) + u'_' + QString::number(n) + base.mid(punto);
        if (QFileInfo::exists(CarpetaEnvio(nombre)))
            continue;
        if (QFile::rename(CarpetaEnvio(Nombre), CarpetaEnvio(nombre))) {
            TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Nombre
                                              + QStringLiteral(" apartado como ") + nombre);
            return CarpetaEnvio(nombre);
        }
        break;
    }
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios No se pudo apartar ") + CarpetaEnvio(Nombre));
    return CarpetaEnvio(Nombre);
}

bool TdmGenCOT::BorrarPropio(const QString &Nombre)
{
    const QString path = CarpetaEnvio(Nombre);
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo borrar ") + path);
    return false;
}

QString TdmGenCOT::GuardarCopiaRespuesta()
{
    if (!FResultado.RespuestaGuardada.isEmpty())
        return FResultado.RespuestaGuardada;
    if (FRespuesta.isNull())
        return QString();
    const QString nombre = FEnvio.Archivo.isEmpty() ? (FRespuestaError ? kRespuestaError : kRespuesta)
                                                    : (FRespuestaError ? FEnvio.ArchivoRespuestaError()
                                                                       : FEnvio.ArchivoRespuesta());
    // Beside the reply, under its name with the date and time: it outlives the run.
    const QString copia = GuardarCopia(FRespuesta, nombre);
    if (!copia.isEmpty()) {
        TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT.ProcesarCot Respuesta de Rentas guardada en ") + copia);
        FResultado.RespuestaGuardada = copia;
    } else if (!FRespuestaGuardada.isEmpty()) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot No se pudo copiar la respuesta de Rentas; "
                                                       "se conserva ")
                                            + CarpetaEnvio(FRespuestaGuardada));
        FResultado.RespuestaGuardada = CarpetaEnvio(FRespuestaGuardada);
    } else {
        // Not on disk anywhere: the log keeps it whole.
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot Respuesta de Rentas no guardada: ")
                                            + TextoParaRegistro(FRespuesta, TopeRespuesta));
    }
    return FResultado.RespuestaGuardada;
}

void TdmGenCOT::ProcesarCot()
{
    Log(QStringLiteral("TdmGenCOT.ProcesarCot entre"));
    FResultado.Aceptados = FResultado.Grabados = FResultado.Rechazados = 0;
    FResultado.NoGrabados.clear();
    FResultado.Inciertos.clear();
    FRespuestaAjena.clear();
    // Called without a sending of this run: the grid's documents stand for it.
    if (FEnvio.Documentos.isEmpty()) {
        try {
            FEnvio = EnvioDesdeGrilla();
            FIndiceEnvio = FEnvio.Indice();
        } catch (const std::exception &e) {
            LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
        }
    }
    QList<TAceptado> aceptados;
    bool completa = false;
    auto agregarError = [this](const QString &tipo, const QString &numero, const QDate &fecha, const QString &codigo,
                               const QString &descripcion) {
        cmdErrores->Append();
        cmdErrores->FieldByName(u"T_comp")->SetAsString(tipo);
        cmdErrores->FieldByName(u"n_comp")->SetAsString(numero);
        if (fecha.isValid())
            cmdErrores->FieldByName(u"fecha_emis")->SetValue(DbValue::fromDate(fecha));
        cmdErrores->FieldByName(u"cod_error")->SetAsString(ParaColumna(codigo, cmdErrores->FieldByName(u"cod_error")));
        cmdErrores->FieldByName(u"descripcionerror")
            ->SetAsString(ParaColumna(descripcion, cmdErrores->FieldByName(u"descripcionerror")));
        cmdErrores->Post();
    };
    auto agregarErrorArchivo = [this](TDataSet *ds) {
        const QString tipo = Texto(ds, "tipoError");
        const QString codigo = Texto(ds, "codigoError");
        const QString mensaje = Texto(ds, "mensajeError");
        if (EsNulo(ds, "tipoError") && EsNulo(ds, "codigoError") && EsNulo(ds, "mensajeError"))
            return;
        cmdTBError->Append();
        cmdTBError->FieldByName(u"Tipo")->SetAsString(ParaColumna(tipo, cmdTBError->FieldByName(u"Tipo")));
        cmdTBError->FieldByName(u"Codigo")->SetAsString(ParaColumna(codigo, cmdTBError->FieldByName(u"Codigo")));
        cmdTBError->FieldByName(u"Descripcion")
            ->SetAsString(ParaColumna(mensaje, cmdTBError->FieldByName(u"Descripcion")));
        cmdTBError->Post();
    };
    try {
        for (TCustomMemDataMv *t : {cmdErrores, cmdAceptados, cmdTBError}) {
            t->Close();
            t->Open();
        }
        if (FRespuestaError && cdsError->Active()) {
            for (cdsError->First(); !cdsError->Eof(); cdsError->Next()) {
                agregarErrorArchivo(cdsError);
                if (FErroresArchivo)
                    for (FErroresArchivo->First(); !FErroresArchivo->Eof(); FErroresArchivo->Next())
                        agregarErrorArchivo(FErroresArchivo.get());
            }
            // A refusal whose detail could not be read (an older transformation file) is never silent.
            if (cmdTBError->IsEmpty()) {
                const QString copia = GuardarCopiaRespuesta();
                cmdTBError->Append();
                cmdTBError->FieldByName(u"Descripcion")
                    ->SetAsString(ParaColumna(QStringLiteral("Rentas rechazó el archivo sin detalle legible. Respuesta "
                                                             "guardada en ")
                                                  + copia,
                                              cmdTBError->FieldByName(u"Descripcion")));
                cmdTBError->Post();
            }
            cmdTBError->First();
            completa = true;
        } else {
            const QList<TDocRespuesta> documentos = LeerRespuesta(FEnvio);
            for (const TDocRespuesta &r : documentos) {
                if (!r.rechazado)
                    continue;
                ++FResultado.Rechazados;
                QString motivo;
                const TDocumentoEnviado *d = Ubicar(FEnvio, FIndiceEnvio, r.unico, motivo);
                for (const auto &[codigo, descripcion] : r.errores)
                    agregarError(d ? d->Tipo : r.unico.left(2), d ? d->Numero : r.unico, d ? d->Fecha : QDate(), codigo,
                                 descripcion);
            }
            // Every document the reply leaves unsettled is listed with what it said, never dropped.
            for (const TIncierto &i : Inciertos(FEnvio, FIndiceEnvio, documentos)) {
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot Sin resultado claro: ") + i.Documento()
                                                    + QStringLiteral(" (código ") + i.unico + QStringLiteral(") - ")
                                                    + i.dicho);
                FResultado.Inciertos << i.Documento() + QStringLiteral(" - ") + i.dicho;
                agregarError(i.doc ? i.doc->Tipo : i.unico.left(2), i.doc ? i.doc->Numero : i.unico,
                             i.doc ? i.doc->Fecha : QDate(), QString(), i.dicho);
            }
            TGrabacion g(FEnvio);
            GrabarRespuesta(g, documentos);
            aceptados = std::move(g.aceptados);
            FResultado.Aceptados = int(aceptados.size());
            completa = g.completa;
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
    }

    // The result lists and the outcome, once the transaction's fate is known.
    try {
        for (const TAceptado &a : std::as_const(aceptados)) {
            if (a.grabado) {
                ++FResultado.Grabados;
                cmdAceptados->Append();
                cmdAceptados->FieldByName(u"T_Comp")->SetAsString(a.tipo);
                cmdAceptados->FieldByName(u"N_Comp")->SetAsString(a.ncomp);
                if (a.fecha.isValid())
                    cmdAceptados->FieldByName(u"Fecha_Emis")->SetValue(DbValue::fromDate(a.fecha));
                cmdAceptados->FieldByName(u"Cod_Integ")->SetAsString(a.integridad);
                cmdAceptados->FieldByName(u"NComp_Rent")->SetAsFloat(a.numero.trimmed().toDouble());
                cmdAceptados->FieldByName(u"Localidad")->SetAsString(a.localidad);
                cmdAceptados->FieldByName(u"Domicilio")->SetAsString(a.domicilio);
                cmdAceptados->Post();
                continue;
            }
            // What the agency gave this document is logged and listed: it is not lost.
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot Aceptado por Rentas y no grabado: ")
                                                + a.Documento() + QStringLiteral(" (código ") + a.unico
                                                + QStringLiteral(") - ") + a.DatosRentas() + QStringLiteral(" - ")
                                                + a.motivo);
            FResultado.NoGrabados << a.Documento() + QStringLiteral(" - ") + a.DatosRentas();
            // The agency's data first and whole; the reason shortened when the column is short (it is logged whole).
            QString descripcion = QStringLiteral("Aceptado por Rentas y no grabado. ") + a.DatosRentas()
                                  + QStringLiteral(". Motivo: ") + a.motivo;
            const int tope = cmdErrores->FieldByName(u"descripcionerror")->Size();
            if (tope > 3 && descripcion.size() > tope)
                descripcion = descripcion.left(tope - 3) + QStringLiteral("...");
            agregarError(a.tipo.isEmpty() ? a.unico.left(2) : a.tipo, a.ncomp.isEmpty() ? a.unico : a.ncomp, a.fecha,
                         QString(), descripcion);
        }
        for (TCustomMemDataMv *t : {cmdAceptados, cmdErrores, cmdTBError})
            if (t->Active())
                t->First();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
        completa = false;
    }

    const QString ajena = FRespuestaError ? QString() : FRespuestaAjena;
    const bool dudas = !ajena.isEmpty() || !FResultado.Inciertos.isEmpty();
    if (FRespuestaExcedida || !FResultado.NoGrabados.isEmpty() || !completa || dudas)
        GuardarCopiaRespuesta();
    if (FRespuestaError)
        FResultado.Estado = TEstadoEnvio::ErrorDeArchivo;
    else if (!ajena.isEmpty())
        FResultado.Estado = TEstadoEnvio::RespuestaIncierta;
    else if (!FResultado.NoGrabados.isEmpty() || !completa)
        FResultado.Estado = TEstadoEnvio::AceptadosSinGrabar;
    else if (dudas)
        FResultado.Estado = TEstadoEnvio::RespuestaIncierta;
    else
        FResultado.Estado = TEstadoEnvio::Procesado;
    if (!FResultado.NoGrabados.isEmpty() || !completa || dudas) {
        QString m;
        if (!ajena.isEmpty())
            m = ajena + QStringLiteral(" No se registró ningún comprobante de esa respuesta.\n");
        if (!FResultado.NoGrabados.isEmpty())
            m += QStringLiteral("Rentas aceptó comprobantes que no se pudieron grabar en la base de datos:\n")
                + FResultado.NoGrabados.join(u'\n') + u'\n';
        if (!FResultado.Inciertos.isEmpty())
            m += QStringLiteral("La respuesta de Rentas no dice qué pasó con estos comprobantes:\n")
                 + FResultado.Inciertos.join(u'\n') + u'\n';
        if (dudas)
            m += QStringLiteral("Los comprobantes quedan en la grilla. ") + kPuedeHaberloProcesado + u'\n';
        if (!completa)
            m += QStringLiteral("La respuesta de Rentas no pudo procesarse completa.\n");
        m += FResultado.RespuestaGuardada.isEmpty()
                 ? QStringLiteral("No se pudo guardar la respuesta de Rentas; sus datos figuran en el registro.")
                 : QStringLiteral("La respuesta de Rentas se guardó en ") + FResultado.RespuestaGuardada + u'.';
        FResultado.Mensaje = m;
    }
    Log(QStringLiteral("TdmGenCOT.ProcesarCot sali"));
}

// ---- sendings interrupted after posting -----------------------------------------

QString TdmGenCOT::RecuperarEnviosInterrumpidos()
{
    if (PathFile.isEmpty())
        return QString();
    platform::win::FileLock turno(CarpetaEnvio(kTurnoEnvio));
    if (turno.lock(0) != platform::win::FileLock::Locked)
        return QString();
    try {
        return RecuperarPendientes();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.RecuperarEnvios "), e);
    }
    return QString();
}

QString TdmGenCOT::RecuperarPendientes()
{
    QStringList textos;
    for (const QString &base : TEnvioCOT::Pendientes(PathFile, CuitEmpresa())) {
        const QString texto = Recuperar(base);
        if (!texto.isEmpty())
            textos << texto;
    }
    // Nothing of a recovered reply stays in the reply datasets.
    FErroresRemito.reset();
    FRemitos.reset();
    FErroresArchivo.reset();
    cdsCOT->Close();
    cdsError->Close();
    FRespuestaError = false;
    return textos.join(QStringLiteral("\n\n"));
}

QString TdmGenCOT::Recuperar(const QString &Base)
{
    Log(QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Base);
    TEnvioCOT e;
    e.Archivo = Base + QStringLiteral(".txt");
    const QString registro = e.ArchivoEnvio();
    QString respuesta;
    bool error = false;
    if (QFileInfo::exists(CarpetaEnvio(e.ArchivoRespuesta()))) {
        respuesta = e.ArchivoRespuesta();
    } else if (QFileInfo::exists(CarpetaEnvio(e.ArchivoRespuestaError()))) {
        respuesta = e.ArchivoRespuestaError();
        error = true;
    }
    QString falla;
    bool hayRegistro = false;
    if (QFileInfo::exists(CarpetaEnvio(registro))) {
        QFile f(CarpetaEnvio(registro));
        hayRegistro = f.open(QIODevice::ReadOnly) && TEnvioCOT::FromJson(f.readAll(), e, &falla);
    }
    const QString archivo = e.Archivo;

    if (respuesta.isEmpty()) {
        // Posted or about to be when it stopped: what the agency did is not known here.
        QStringList documentos;
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            documentos << d.Tipo + u' ' + d.Numero;
        ApartarArchivo(registro);
        return QStringLiteral("El envío del archivo %1 se interrumpió sin que se guardara la respuesta de Rentas. Sus "
                              "comprobantes pueden haber llegado a Rentas; verifíquelos antes de enviarlos otra vez:\n%2")
            .arg(archivo, documentos.isEmpty() ? QStringLiteral("(sin detalle)") : documentos.join(u'\n'));
    }
    QFile f(CarpetaEnvio(respuesta));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    auto apartar = [&]() {
        const QString apartada = ApartarArchivo(respuesta);
        BorrarPropio(registro);
        return apartada;
    };
    auto apartarPorque = [&](const QString &porque) {
        return QStringLiteral("Se encontró la respuesta de Rentas del envío interrumpido del archivo %1: %2. Se guardó "
                              "en %3.")
            .arg(archivo, porque, apartar());
    };
    if (!hayRegistro)
        return apartarPorque(QStringLiteral("no quedó el detalle de sus comprobantes y no se procesó"));
    if (error)
        return apartarPorque(QStringLiteral("Rentas había rechazado el archivo"));
    if (bytes.size() > TopeRespuesta)
        return apartarPorque(QStringLiteral("es demasiado grande para procesarla y no se procesó"));
    if (!ConvertirRespuesta(bytes, false, respuesta))
        return apartarPorque(QStringLiteral("no pudo interpretarse"));

    const QList<TDocRespuesta> documentos = LeerRespuesta(e);
    if (!FRespuestaAjena.isEmpty()) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + FRespuestaAjena);
        return apartarPorque(QStringLiteral("no corresponde a ese envío y no se procesó"));
    }
    TGrabacion g(e);
    GrabarRespuesta(g, documentos);
    if (g.sinTransaccion) {
        // The database refuses writes now: everything stays for the next try.
        return QStringLiteral("La respuesta de Rentas del envío interrumpido del archivo %1 no pudo registrarse todavía "
                              "(%2); se volverá a intentar antes del próximo envío.")
            .arg(archivo, g.perdido);
    }
    QStringList noGrabados;
    int grabados = 0;
    for (const TAceptado &a : std::as_const(g.aceptados)) {
        if (a.grabado) {
            ++grabados;
            continue;
        }
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios Aceptado por Rentas y no grabado: ")
                                            + a.Documento() + QStringLiteral(" - ") + a.DatosRentas()
                                            + QStringLiteral(" - ") + a.motivo);
        noGrabados << a.Documento() + QStringLiteral(" - ") + a.DatosRentas() + QStringLiteral(" - ") + a.motivo;
    }
    QStringList inciertos;
    for (const TIncierto &i : Inciertos(e, e.Indice(), documentos)) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios Sin resultado claro: ") + i.Documento()
                                            + QStringLiteral(" - ") + i.dicho);
        inciertos << i.Documento() + QStringLiteral(" - ") + i.dicho;
    }
    if (noGrabados.isEmpty() && inciertos.isEmpty() && g.completa) {
        BorrarPropio(respuesta);
        BorrarPropio(registro);
        return QStringLiteral("Se completó el envío interrumpido del archivo %1: %2 comprobante(s) aceptado(s) por "
                              "Rentas quedaron registrados.")
            .arg(archivo)
            .arg(grabados);
    }
    const QString apartada = apartar();
    QString texto;
    if (!noGrabados.isEmpty())
        texto = QStringLiteral("Del envío interrumpido del archivo %1, Rentas aceptó comprobantes que no se pudieron "
                               "registrar:\n%2\n")
                    .arg(archivo, noGrabados.join(u'\n'));
    if (!inciertos.isEmpty())
        texto += QStringLiteral("Del envío interrumpido del archivo %1, la respuesta de Rentas no dice qué pasó con estos "
                                "comprobantes:\n%2\n")
                     .arg(archivo, inciertos.join(u'\n'));
    if (texto.isEmpty())
        texto = QStringLiteral("La respuesta de Rentas del envío interrumpido del archivo %1 no pudo procesarse completa.\n")
                    .arg(archivo);
    return texto + QStringLiteral("Su respuesta se guardó en %1.").arg(apartada);
}
