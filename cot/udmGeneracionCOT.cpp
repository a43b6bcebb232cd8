// The COT data module's creation, its tables and datasets, and its value
// functions; the helpers its other files share (udmGeneracionCOT_p.h).
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "controls/UEdicion.h"

#include "uInicializacionsGENCOT.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/net/HttpClient.h"
#include "platform/win/Installation.h"
#include "platform/xml/XmlTransformation.h"

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace platform::db;
using namespace GeneracionCOT;

// The constructor does not set this pointer; the destructor clears it, and only when it points to
// the module being destroyed.
TdmGenCOT *dmGenCOT = nullptr;

namespace {

// Must stay equal to what TInicializacionVexa::GetDatabaseName answers: the queries and Conexion()
// find the company connection by this name alone.
const QString kNomBd = QStringLiteral("dbgenCOT");
const QString kOcasional = QStringLiteral("000000");

// A number already rounded to two decimals, written without its point and
// without blanks, as "%.2f" writes it: "-12345" for -123.45, "005" for 0.05.
// Its cents are exact in a double up to the file's widest field.
QString SinPunto(double v)
{
    // Rounds instead of truncating because the product may fall just short: 0.29 * 100 gives
    // 28.999999999999996 in a double, which a cast would turn into 28 cents.
    const qint64 centavos = std::llround(v * 100.0);
    const bool negativo = centavos < 0;
    quint64 n = negativo ? quint64(-centavos) : quint64(centavos);
    // Room for the 20 digits a quint64 can have and the sign.
    char16_t buffer[24];
    char16_t *fin = buffer + std::size(buffer), *c = fin;
    // Digits are written backwards from the buffer's end, three at least. For 5 cents the first
    // pass writes 5 and leaves n at 0, and the other two passes write the leading zeros.
    for (int i = 0; i < 3 || n != 0; ++i, n /= 10)
        *--c = char16_t(u'0' + n % 10);
    if (negativo)
        *--c = u'-';
    // This constructor copies the characters, so the result outlives the local buffer.
    return QString(reinterpret_cast<const QChar *>(c), fin - c);
}

} // namespace

namespace GeneracionCOT {

void Log(const QString &text)
{
    TManagedLogFile::Write(ltMsg, text);
}

// Tries the known exception types in turn to take their message as a QString; whatever matches
// none is read from what() as UTF-8.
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

// Unlike LogError it looks only for Exception and DatabaseError; a type that derives from neither
// gives its what() text.
QString MessageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    if (const auto *de = dynamic_cast<const DatabaseError *>(&e))
        return de->message();
    return QString::fromUtf8(e.what());
}

// A field by a name written in the code, without making a string of it.
const TField *Campo(const TDataSet *ds, const char *name)
{
    // Widening the name on the stack avoids an allocation at each field read, which adds up when
    // whole grids are walked.
    char16_t buffer[64];
    qsizetype n = 0;
    // The cast to uchar keeps a character above 127 from being sign-extended into a wrong code
    // unit.
    for (; name[n] && n < qsizetype(std::size(buffer)); ++n)
        buffer[n] = char16_t(uchar(name[n]));
    // Still inside the name here means it is longer than the 64 units of the buffer. It is looked
    // up through a real string then, never cut short.
    if (name[n])
        return ds->FindField(QString::fromLatin1(name));
    return ds->FindField(QStringView(buffer, n));
}

// A missing field and an empty or null value both read as an empty string, so callers need no
// check of their own.
QString Texto(const TField *f)
{
    if (!f)
        return QString();
    const DbValue v = f->Value();
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// Answers 0.0 for a missing field or an empty value, the same as for a stored zero; where the
// difference matters, ask EsNulo.
double Numero(const TField *f)
{
    if (!f)
        return 0.0;
    const DbValue v = f->Value();
    return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

// A field that does not exist counts as null too.
bool EsNulo(const TField *f) { return !f || f->Value().isEmptyOrNull(); }

QString Texto(const TDataSet *ds, const char *name) { return Texto(Campo(ds, name)); }

double Numero(const TDataSet *ds, const char *name) { return Numero(Campo(ds, name)); }

bool EsNulo(const TDataSet *ds, const char *name) { return EsNulo(Campo(ds, name)); }

// An empty path stays empty: with a slash added it would name the root folder. Either kind of
// slash at the end is accepted as it is.
QString ConBarra(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

// The note is added after the cut, so the result is longer than Tope. A text of 5000 characters
// with a Tope of 2000 gives its first 2000 and then "... [5000 caracteres en total]".
QString Acotado(const QString &Texto, qsizetype Tope)
{
    if (Texto.size() <= Tope)
        return Texto;
    return Texto.left(Tope) + QStringLiteral("... [%1 caracteres en total]").arg(Texto.size());
}

} // namespace GeneracionCOT

// ---------------------------------------------------------------------------

TdmGenCOT::TdmGenCOT(QObject *AOwner) : TDmAncestro(AOwner)
{
    setObjectName(QStringLiteral("dmGenCOT"));
    // The queries are only prepared in the constructor; DataModuleCreate opens the lookup ones.
    // The union adds a REM row to the types of gva15 and drops an identical duplicate, and "order
    // by 1" sorts the joined result by code.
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
    // Each source is made after its dataset because NuevoOrigen takes the pointer, which has no
    // value before the dataset's own assignment above.
    dsTipoComp = NuevoOrigen(QStringLiteral("dsTipoComp"), adsTipoComp);
    dsCliente = NuevoOrigen(QStringLiteral("dsCliente"), adsCliente);
    dsVendedor = NuevoOrigen(QStringLiteral("dsVendedor"), adsVendedor);
    dsTransporte = NuevoOrigen(QStringLiteral("dsTransporte"), adsTransporte);
    dsProvincia = NuevoOrigen(QStringLiteral("dsProvincia"), adsProvincia);
    dsDeposito = NuevoOrigen(QStringLiteral("dsDeposito"), adsDeposito);
    dsZona = NuevoOrigen(QStringLiteral("dsZona"), adsZona);

    // These work queries are created without text; each needs its command set before it is opened.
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

    // Both selection tables get their fields from the same definition, so a field added there
    // appears in the two alike.
    cmdSeleccionComprobantes = NuevaTabla(QStringLiteral("cmdSeleccionComprobantes"));
    DefinirCamposSeleccion(cmdSeleccionComprobantes);
    cmdSeleccionComprobantesB = NuevaTabla(QStringLiteral("cmdSeleccionComprobantesB"));
    DefinirCamposSeleccion(cmdSeleccionComprobantesB);

    // Size is 0 for the types without a length. Captions go through UTF-8 for their accents; a
    // field given none keeps its default label.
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

    // Only stores the call: the lookups are opened when this event fires, not while the
    // constructor runs.
    OnCreate = [this](QObject *Sender) { DataModuleCreate(Sender); };
}

TdmGenCOT::~TdmGenCOT()
{
    // Has to run in this body: the datasets are children of this object, and QObject deletes them
    // only after the body ends, so they can still be closed here.
    DataModuleDestroy();
    if (dmGenCOT == this)
        dmGenCOT = nullptr;
}

// Builds a query owned by the module and bound to its connection by name. A static client cursor
// holds the rows as they were when opened; changes made by other workstations show only after it
// is opened again.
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

// Gives a selection table its whole field list. The order of the entries is the order in which the
// fields are added, and the last column marks those that carry data without being shown.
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
    // A field without a caption keeps its default label, and visibility is set for each one
    // explicitly.
    for (const Def &d : defs) {
        TField *f = t->AddField(QString::fromLatin1(d.name), d.type, d.size);
        if (d.caption)
            f->DisplayLabel = QString::fromUtf8(d.caption);
        f->Visible = !d.hidden;
    }
    // Stores the name of a company mask, not a number pattern. It must be in place before
    // DataModuleCreate calls AplicarMascaras2, and after the loop, which creates the field.
    t->FieldByName(u"ImporteConImpuesto")->DisplayFormat = QStringLiteral("IMPORTE");
}

// Looks the connection up at each call and keeps no pointer to it.
TCB4DatabaseMV_SQL *TdmGenCOT::Conexion() const
{
    return TCB4DatabaseMV_SQL::ResolveConnection(nullptr, kNomBd);
}

QString TdmGenCOT::Quoted(const QString &Text) const
{
    return SqlDialect::quoteString(Text);
}

// The application context answers when there is one; without it, the installation's own module
// list does. Virtual, so a derived class can answer differently.
bool TdmGenCOT::ExisteModulo(QChar Modulo) const
{
    if (Inicializacion)
        return Inicializacion->ExisteSistema(Modulo);
    return platform::win::Installation::installedModules().contains(Modulo);
}

// Runs the ancestor's creation first, then applies the masks, settles the CA bundle and opens the
// lookups.
void TdmGenCOT::DataModuleCreate(QObject *Sender)
{
    Log(QStringLiteral("TdmGenCOT.DataModuleCreate Entre"));
    TDmAncestro::DataModuleCreate(Sender);
    // The company's number masks on the module's fields ("IMPORTE" for amounts).
    if (Inicializacion)
        Inicializacion->Edicion()->AplicarMascaras2(this);
    // A bundle set before this point wins over the context's. The cast gives null for no context
    // or one of another type, and CaBundle then stays empty, which means the system's
    // certificates.
    if (CaBundle.isEmpty())
        if (auto *vexa = dynamic_cast<TInicializacionVexa *>(Inicializacion))
            CaBundle = vexa->CaBundleRentas;
    // The first lookup that fails ends the loop: those after it stay closed, the error is logged
    // and the module goes on existing. Code that reads a lookup cannot assume it is open.
    try {
        for (TADODataSetMV *ds : {adsProvincia, adsVendedor, adsTipoComp, adsCliente, adsTransporte, adsDeposito, adsZona})
            ds->Open();
        Tipo_Carga = 0;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Excp - TdmGenCOT.DataModuleCreate "), e);
    }
    Log(QStringLiteral("TdmGenCOT.DataModuleCreate Sali"));
}

// Closes the datasets and removes this run's last COT file when nothing refers to it any more.
// Called by the destructor, so failures are logged here and not passed on.
void TdmGenCOT::DataModuleDestroy()
{
    Log(QStringLiteral("TdmGenCOT.DataModuleDestroy entre"));
    FStrListCOT.clear();
    try {
        // A failing Close jumps to the catch, which skips the remaining datasets and also leaves
        // the COT file on disk.
        for (TADODataSetMV *ds : {adsProvincia, adsVendedor, adsTipoComp, adsCliente, adsTransporte, adsDeposito,
                                  adsComprobantes, adsZona, adsGVA15, adsGVA53, adsGva12, adsGva124, adsSTA20, adsSta14})
            ds->Close();
        // Only this run's own last COT file: replies of other workstations' sendings,
        // and the copies kept for the user, are never this module's to delete;
        // nor is a file whose sending's outcome is not known or not recorded yet.
        TEnvioCOT ultimo;
        // Filled with the file name only, to derive from it the names of the two records a sending
        // may have left beside the file.
        ultimo.Archivo = FUltimoArchivo;
        // Nothing is deleted without a folder or a file written in this run. Either record still
        // on disk means the sending is not settled, and its COT file must stay with it.
        if (!PathFile.isEmpty() && !FUltimoArchivo.isEmpty() && !QFile::exists(ConBarra(PathFile) + ultimo.ArchivoEnvio())
            && !QFile::exists(ConBarra(PathFile) + ultimo.ArchivoIncierto())) {
            const QString path = ConBarra(PathFile) + FUltimoArchivo;
            // A file already gone is no error. One that cannot be removed raises, and the catch
            // below logs it.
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
    // An empty value is replaced just as a null one is, so a blank text also gives way to Default.
    return Value.isEmptyOrNull() ? Default : Value;
}

// Pads on the left and never cuts: "830" with zeros to width 4 gives "0830", while a text already
// that long comes back whole. Callers that need an exact width cut the result themselves. Widths
// above 255 count as 255.
QString TdmGenCOT::AlinearDerecha(const QString &Text, QChar Fill, int Width)
{
    Width = qMin(Width, 255);
    if (Text.size() >= Width)
        return Text;
    return QString(Width - Text.size(), Fill) + Text;
}

// Gives exactly 11 characters: "12-34567890-1" becomes "12345678901", fewer digits get blanks in
// front, more are cut after the eleventh, and an empty text gives 11 blanks.
QString TdmGenCOT::FormatearCuit(const QString &Text)
{
    QString s = Text;
    int i = 0;
    // Removing a character brings the next one to the same index, so i advances only past a digit
    // that is kept.
    while (i < s.size() && i < 20) {
        // isDigit also accepts the digits of other scripts; the second test leaves only the ASCII
        // ones.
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
    // all_of is true for an empty range, so the emptiness test is what refuses a blank text.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Keeps the digits among the first 20 characters and answers four characters whatever the input;
// "08:30:15" gives 0830, the seconds being cut off.
QString TdmGenCOT::FormatearHora(const QString &Text)
{
    QString digits;
    for (QChar c : Text.left(20))
        if (c >= u'0' && c <= u'9')
            digits += c;
    // A time without a digit is written as four blanks, not as 0000, which would read as midnight.
    if (digits.isEmpty())
        return QStringLiteral("    ");
    // "8:30" is 0830: a blank in a time is read as a broken field.
    return AlinearDerecha(digits, u'0', 4).left(4);
}

// Rounds to cents first and checks the range afterwards: 99999999.994 is accepted as 99999999.99,
// while 99999999.996 becomes 100000000.00 and raises. An accepted 1234.5 is written "123450".
QString TdmGenCOT::FormatearImporte(double Value)
{
    // + 0.0: a negative that rounds to nothing is written 000, never -000.
    const double v = std::round(Value * 100.0) / 100.0 + 0.0;
    // NaN compares false with both limits, so it has to be caught by isfinite before SinPunto
    // rounds it to an integer. Both limits fill ten characters: "-999999999", where the sign takes
    // a digit's place, and "9999999999".
    if (!std::isfinite(v) || v < ImporteMinimo || v > ImporteMaximo)
        throw ERangoCot("importe");
    return SinPunto(v);
}

// Works as FormatearImporte does, with a wider range; 2.5 is written "250".
QString TdmGenCOT::FormatearCantidad(double Value)
{
    // + 0.0: a negative that rounds to nothing is written 000, never -000.
    const double v = std::round(Value * 100.0) / 100.0 + 0.0;
    // Both limits come to 15 characters, the negative one giving up a digit to its sign. Their
    // cents stay below 2^53, so a double still holds them exactly. The exception's text tells
    // which kind of value failed.
    if (!std::isfinite(v) || v < -999999999999.99 || v > 9999999999999.99)
        throw ERangoCot("cantidad");
    return SinPunto(v);
}
