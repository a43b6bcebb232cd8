/*
 * Converts the record of one sending to JSON and back, builds the names of its files, and finds in
 * a folder the sendings that left files behind. Everything hangs on the base name: a fixed suffix
 * added to it gives each file's name, and cutting the suffix off a listed file gives the base name
 * again. Writing goes from the struct through a small hand-made JSON writer. Reading goes the
 * other way in two layers: FromJson checks the kinds of the values, and LeerRegistro first checks
 * the file's name and then that the contents agree with it. The folder listings look at names
 * alone, so a base they return still has to pass LeerRegistro before its contents count.
 */
#include "uEnvioCOT.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd");
// Whole seconds and no time zone: a moment read back is taken as local time.
const QString kFormatoMomento = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// A date as the record writes it ("yyyy-MM-dd"), read without a format
// parser: a reply's record holds one per document.
QDate FechaDeTexto(QStringView t)
{
    // The length is tested first, so the fixed positions used here and below exist. An empty text,
    // which is how ToJson writes a missing date, ends here as a null date.
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-')
        return QDate();
    int valores[3] = {0, 0, 0};
    // Start and length of year, month and day: "2024-03-07" gives 2024, 3 and 7.
    const qsizetype desde[3] = {0, 5, 8}, largo[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (qsizetype i = desde[k]; i < desde[k] + largo[k]; ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return QDate();
            valores[k] = valores[k] * 10 + (t[i].unicode() - u'0');
        }
    // Digits that form no real day, such as 2024-02-30, give an invalid QDate, the same to the
    // caller as a text of another form.
    return QDate(valores[0], valores[1], valores[2]);
}

} // namespace

QString TEnvioCOT::Base() const
{
    // The extension is cut in any letter case; a name without it is returned whole.
    return Archivo.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? Archivo.left(Archivo.size() - 4) : Archivo;
}

bool TEnvioCOT::EmpresaParaNombre(const QString &Empresa)
{
    if (Empresa.isEmpty() || Empresa.size() > 32)
        return false;
    // "<base>_Incierto_Envio.json" would read as another sending's record.
    for (const QString &sufijo : {QStringLiteral("Envio"), QStringLiteral("Incierto")})
        if (Empresa.compare(sufijo, Qt::CaseInsensitive) == 0)
            return false;
    // Plain ASCII ranges, so accented letters fail too. With no underscore in a code, the last
    // "_Incierto_" of a hold's name is the one SufijoRetencion put there, which is what the
    // readers of those names search for.
    for (QChar c : Empresa)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && c != u'-')
            return false;
    return true;
}

QString TEnvioCOT::SufijoRetencion(const QString &Empresa)
{
    return EmpresaParaNombre(Empresa) ? QStringLiteral("_Incierto_") + Empresa + QStringLiteral(".json") : QString();
}

QString TEnvioCOT::ArchivoRetencion(const QString &Empresa) const
{
    // An unfit code must give no name at all: adding its empty suffix would return the bare base
    // name as if it were a hold's file.
    const QString sufijo = SufijoRetencion(Empresa);
    return sufijo.isEmpty() ? QString() : Base() + sufijo;
}

QString TEnvioCOT::NombreApartado(const QString &Respuesta, const QDateTime &Momento)
{
    // The stamp goes before the extension: "X_FileLogRentas.xml" becomes
    // "X_FileLogRentas_20240307_090502.xml". That name no longer ends in a reply's suffix, so
    // Pendientes does not count the copy as a reply waiting. Without a dot the stamp simply ends
    // the name.
    const qsizetype punto = Respuesta.lastIndexOf(u'.');
    const QString base = punto < 0 ? Respuesta : Respuesta.left(punto);
    const QString extension = punto < 0 ? QString() : Respuesta.mid(punto);
    return base + u'_' + Momento.toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
}

QHash<QString, QList<int>> TEnvioCOT::Indice() const
{
    // The values are positions in Documentos, in ascending order; they hold only until that list
    // is changed. Codes are compared exactly as stored, with no trimming here.
    QHash<QString, QList<int>> indice;
    indice.reserve(Documentos.size());
    for (int i = 0; i < Documentos.size(); ++i)
        indice[Documentos.at(i).Codigo].append(i);
    return indice;
}

namespace {

// The record is written by hand, as QJsonDocument writes it indented (keys
// in order, four blanks a level): building the document first cost more than
// the whole COT file.
class TEscritorJson
{
public:
    QByteArray Texto;

    void Abrir(char Signo)
    {
        Texto += Signo;
        Texto += '\n';
        ++FNivel;
        // The first value inside takes no comma before it; Separar clears this flag.
        FPrimero = true;
    }
    void Cerrar(char Signo)
    {
        // The level drops before the indentation is written, so the closing sign lines up with the
        // line that opened it.
        --FNivel;
        // Still set means nothing was written inside. Abrir has already ended the line, and
        // another break would leave a blank one.
        if (!FPrimero)
            Texto += '\n';
        Sangria();
        Texto += Signo;
        // The closed object or array is itself a value of the one around it, so whatever follows
        // there needs a comma.
        FPrimero = false;
    }
    // The key of the next value (none inside an array).
    void Clave(const char *Nombre)
    {
        // The name goes out unescaped, so it must be a plain literal, and its value must be the
        // next thing written.
        Separar();
        Texto += '"';
        Texto += Nombre;
        Texto += "\": ";
    }
    // Called before each item of an array, where Clave is not there to write the comma and the
    // indentation.
    void Elemento() { Separar(); }
    void Cadena(QStringView Valor)
    {
        Texto += '"';
        // Start of the run of characters not yet written. Runs are converted in one piece: for a"b
        // the quote writes out "a", then its escape, and "b" goes out after the loop. Both halves
        // of a surrogate pair stay in one run, so they are converted together.
        qsizetype desde = 0;
        for (qsizetype i = 0; i < Valor.size(); ++i) {
            const char16_t c = Valor[i].unicode();
            if (c >= 0x20 && c != u'"' && c != u'\\')
                continue;
            Texto += Valor.sliced(desde, i - desde).toUtf8();
            desde = i + 1;
            switch (c) {
            case u'"': Texto += "\\\""; break;
            case u'\\': Texto += "\\\\"; break;
            case u'\b': Texto += "\\b"; break;
            case u'\f': Texto += "\\f"; break;
            case u'\n': Texto += "\\n"; break;
            case u'\r': Texto += "\\r"; break;
            case u'\t': Texto += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                Texto += "\\u00";
                Texto += hex[c >> 4];
                Texto += hex[c & 0xF];
            }
            }
        }
        Texto += Valor.sliced(desde).toUtf8();
        Texto += '"';
    }
    void Entero(qint64 Valor) { Texto += QByteArray::number(Valor); }
    // A whole number that a double holds exactly is written as one.
    void Numero(double Valor)
    {
        // JSON has no infinity or NaN. The null written instead is accepted by TipoErroneo for an
        // optional number, and FromJson then reads it as 0.
        if (!std::isfinite(Valor)) {
            Texto += "null";
            return;
        }
        constexpr double limite = 9223372036854775808.0; // 2^63
        // The range is tested before the cast, because converting a double outside it to qint64 is
        // undefined. The upper end is excluded: 2^63 is one more than a qint64 holds. So 1500.0 is
        // written as 1500, and 1500.5 goes on to the line below.
        if (Valor >= -limite && Valor < limite && Valor == std::trunc(Valor)) {
            Entero(qint64(Valor));
            return;
        }
        // The fewest digits that read back as the same double: 0.1 stays 0.1.
        Texto += QByteArray::number(Valor, 'g', QLocale::FloatingPointShortest);
    }

private:
    int FNivel = 0;
    // True while nothing has been written since the last Abrir.
    bool FPrimero = true;

    void Sangria() { Texto.append(4 * FNivel, ' '); }
    void Separar()
    {
        if (!FPrimero)
            Texto += ",\n";
        FPrimero = false;
        Sangria();
    }
};

} // namespace

QByteArray TEnvioCOT::ToJson() const
{
    TEscritorJson j;
    // Only an estimate to avoid repeated growth; longer texts still fit, as the buffer grows by
    // itself.
    j.Texto.reserve(1024 + Documentos.size() * 400);
    // Keys go in alphabetical order, the order QJsonObject keeps. A new key belongs in its
    // alphabetical place here and also in the tables of FromJson, which finds values by name and
    // does not depend on the order.
    j.Abrir('{');
    j.Clave("archivo");
    j.Cadena(Archivo);
    j.Clave("cuit");
    j.Cadena(Cuit);
    j.Clave("documentos");
    j.Abrir('[');
    for (const TDocumentoEnviado &d : Documentos) {
        j.Elemento();
        j.Abrir('{');
        j.Clave("codigo");
        j.Cadena(d.Codigo);
        j.Clave("conImpuesto");
        j.Numero(d.ConImpuesto);
        j.Clave("domicilio");
        j.Cadena(d.Domicilio);
        j.Clave("fecha");
        // A missing date is written as an empty text, not left out, so the value keeps its kind
        // and FromJson accepts it.
        j.Cadena(d.Fecha.isValid() ? d.Fecha.toString(kFormatoFecha) : QString());
        j.Clave("kilos");
        j.Numero(d.Kilos);
        j.Clave("localidad");
        j.Cadena(d.Localidad);
        j.Clave("numero");
        j.Cadena(d.Numero);
        j.Clave("tipo");
        j.Cadena(d.Tipo);
        j.Clave("vinculo");
        j.Numero(double(d.Vinculo));
        j.Cerrar('}');
    }
    j.Cerrar(']');
    j.Clave("empresa");
    j.Cadena(Empresa);
    j.Clave("fechaSalida");
    j.Cadena(FechaSalida.isValid() ? FechaSalida.toString(kFormatoMomento) : QString());
    j.Clave("horaSalida");
    j.Cadena(HoraSalida);
    j.Clave("patenteAcoplado");
    j.Cadena(PatenteA);
    j.Clave("patenteTractor");
    j.Cadena(PatenteT);
    j.Clave("planta");
    j.Entero(Planta);
    j.Clave("puerta");
    j.Entero(Puerta);
    j.Clave("recorridoCalle");
    j.Cadena(RCalle);
    j.Clave("recorridoLocalidad");
    j.Cadena(RLocalidad);
    j.Clave("recorridoRuta");
    j.Cadena(RRuta);
    j.Clave("secuencia");
    j.Cadena(Secuencia);
    j.Clave("tipoRecorrido");
    j.Cadena(TipoRecorrido);
    j.Cerrar('}');
    // QJsonDocument's indented text also ends with a line break.
    j.Texto += '\n';
    return j.Texto;
}

namespace {

// Why a value of the record is not of the kind the program writes there; empty when it is.
QString TipoErroneo(const QJsonObject &o, const char *Clave, QJsonValue::Type Tipo, bool Obligatorio,
                    const QString &Donde = QString())
{
    // A missing value passes only when it is optional. A null passes only for an optional number,
    // since Numero may write one; a null text is refused.
    const QJsonValue v = o.value(QLatin1String(Clave));
    if (v.isUndefined() ? !Obligatorio
                        : v.type() == Tipo || (Tipo == QJsonValue::Double && v.isNull() && !Obligatorio))
        return QString();
    return QStringLiteral("el dato \"%1\"%2 %3").arg(QLatin1String(Clave), Donde,
                                                      v.isUndefined() ? QStringLiteral("falta")
                                                                      : QStringLiteral("no es del tipo esperado"));
}

} // namespace

bool TEnvioCOT::FromJson(const QByteArray &Json, TEnvioCOT &Envio, QString *Error)
{
    // Sets the reason, if the caller asked for it, and gives the false that each check returns.
    auto rechazo = [Error](const QString &porque) {
        if (Error)
            *Error = porque;
        return false;
    };
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(Json, &parse);
    // A record cut short in the writing ends here, with the position where the text stops making
    // sense.
    if (parse.error != QJsonParseError::NoError)
        return rechazo(QStringLiteral("no es un registro completo (%1 en la posición %2)")
                           .arg(parse.errorString())
                           .arg(parse.offset));
    if (!doc.isObject())
        return rechazo(QStringLiteral("no es el registro de un envío"));
    const QJsonObject o = doc.object();
    // Whatever the program itself writes must be there, of its own kind: a
    // record of the wrong kinds would read as documents that hold nothing back.
    using T = QJsonValue::Type;
    // The four required values identify the sending and its documents. The others may be missing
    // and then read as empty or 0, but one that is present with another kind is refused, not
    // defaulted.
    const struct
    {
        const char *clave;
        T tipo;
        bool obligatorio;
    } campos[] = {
        {"archivo", T::String, true},         {"cuit", T::String, true},
        {"secuencia", T::String, true},       {"documentos", T::Array, true},
        {"empresa", T::String, false},
        {"planta", T::Double, false},         {"puerta", T::Double, false},
        {"fechaSalida", T::String, false},    {"horaSalida", T::String, false},
        {"tipoRecorrido", T::String, false},  {"recorridoLocalidad", T::String, false},
        {"recorridoCalle", T::String, false}, {"recorridoRuta", T::String, false},
        {"patenteTractor", T::String, false}, {"patenteAcoplado", T::String, false},
    };
    for (const auto &c : campos)
        if (const QString porque = TipoErroneo(o, c.clave, c.tipo, c.obligatorio); !porque.isEmpty())
            return rechazo(porque);
    if (o.value(QStringLiteral("archivo")).toString().isEmpty())
        return rechazo(QStringLiteral("el dato \"archivo\" está vacío"));
    // Filled apart and copied to Envio only at the end, so a refusal at any point leaves the
    // caller's value as it was.
    TEnvioCOT e;
    e.Archivo = o.value(QStringLiteral("archivo")).toString();
    e.Secuencia = o.value(QStringLiteral("secuencia")).toString();
    e.Cuit = o.value(QStringLiteral("cuit")).toString();
    e.Empresa = o.value(QStringLiteral("empresa")).toString();
    // toInt gives 0 for a missing or null value, and also for a number that is not whole or does
    // not fit an int.
    e.Planta = o.value(QStringLiteral("planta")).toInt();
    e.Puerta = o.value(QStringLiteral("puerta")).toInt();
    // An empty or malformed moment gives an invalid QDateTime without refusing the record; ToJson
    // writes it back as an empty text.
    e.FechaSalida = QDateTime::fromString(o.value(QStringLiteral("fechaSalida")).toString(), kFormatoMomento);
    e.HoraSalida = o.value(QStringLiteral("horaSalida")).toString();
    e.TipoRecorrido = o.value(QStringLiteral("tipoRecorrido")).toString();
    e.RLocalidad = o.value(QStringLiteral("recorridoLocalidad")).toString();
    e.RCalle = o.value(QStringLiteral("recorridoCalle")).toString();
    e.RRuta = o.value(QStringLiteral("recorridoRuta")).toString();
    e.PatenteT = o.value(QStringLiteral("patenteTractor")).toString();
    e.PatenteA = o.value(QStringLiteral("patenteAcoplado")).toString();
    const QJsonArray documentos = o.value(QStringLiteral("documentos")).toArray();
    // The program never writes a record without documents: taken as read, one
    // would settle a sending nobody can check and delete its COT file.
    if (documentos.isEmpty())
        return rechazo(QStringLiteral("no es un registro completo (no nombra ningún documento)"));
    e.Documentos.reserve(documentos.size());
    for (qsizetype i = 0; i < documentos.size(); ++i) {
        const QJsonValue v = documentos.at(i);
        const QString donde = QStringLiteral(" del documento %1").arg(i + 1);
        if (!v.isObject())
            return rechazo(QStringLiteral("el documento %1 no es un documento").arg(i + 1));
        const QJsonObject d = v.toObject();
        const struct
        {
            const char *clave;
            T tipo;
            bool obligatorio;
        } datos[] = {
            {"tipo", T::String, true},       {"numero", T::String, true},     {"codigo", T::String, true},
            {"vinculo", T::Double, true},    {"fecha", T::String, false},     {"localidad", T::String, false},
            {"domicilio", T::String, false}, {"conImpuesto", T::Double, false}, {"kilos", T::Double, false},
        };
        for (const auto &c : datos)
            if (const QString porque = TipoErroneo(d, c.clave, c.tipo, c.obligatorio, donde); !porque.isEmpty())
                return rechazo(porque);
        TDocumentoEnviado doc;
        doc.Tipo = d.value(QStringLiteral("tipo")).toString();
        doc.Numero = d.value(QStringLiteral("numero")).toString();
        doc.Codigo = d.value(QStringLiteral("codigo")).toString();
        // A number made only of blanks is refused; one that passes keeps its blanks as written.
        if (doc.Tipo.isEmpty() || doc.Numero.trimmed().isEmpty())
            return rechazo(QStringLiteral("el documento %1 no tiene tipo o número").arg(i + 1));
        doc.Fecha = FechaDeTexto(d.value(QStringLiteral("fecha")).toString());
        doc.Localidad = d.value(QStringLiteral("localidad")).toString();
        doc.Domicilio = d.value(QStringLiteral("domicilio")).toString();
        doc.ConImpuesto = d.value(QStringLiteral("conImpuesto")).toDouble();
        doc.Kilos = d.value(QStringLiteral("kilos")).toDouble();
        // The link travels as a double in both directions, which is exact for whole numbers up to
        // 2^53.
        doc.Vinculo = qint64(d.value(QStringLiteral("vinculo")).toDouble());
        e.Documentos.append(doc);
    }
    Envio = e;
    return true;
}

bool TEnvioCOT::BaseValida(const QString &Base, const QString &Cuit)
{
    // TB_<CUIT>_<plant and door>_<yyyyMMdd>_<sequence>, as ReservarNombre writes it.
    const QString prefijo = QStringLiteral("TB_") + Cuit + u'_';
    if (!Base.startsWith(prefijo))
        return false;
    // Plant and door are joined by a dash, not an underscore, so exactly three parts remain:
    // "0001-0002_20240307_000123" gives "0001-0002", "20240307" and "000123".
    const QStringList partes = Base.mid(prefijo.size()).split(u'_');
    if (partes.size() != 3)
        return false;
    auto digitos = [](const QString &t, qsizetype minimo, qsizetype maximo, bool signo) {
        if (t.size() < minimo || t.size() > maximo)
            return false;
        for (QChar c : t)
            if (!(c >= u'0' && c <= u'9') && !(signo && c == u'-'))
                return false;
        return true;
    };
    // The date is checked for eight digits, not for being a real day. At most 19 digits of
    // sequence always fit the unsigned 64-bit number Bases sorts by.
    return digitos(partes.at(0), 6, 24, true) && digitos(partes.at(1), 8, 8, false) && digitos(partes.at(2), 6, 19, false);
}

QString TEnvioCOT::SecuenciaDe(const QString &Base)
{
    // The text after the last underscore; a name without any is returned whole.
    return Base.section(u'_', -1);
}

QString TEnvioCOT::SinSufijo(const QString &Registro)
{
    for (const QString &sufijo : {SufijoEnvio(), SufijoIncierto()})
        if (Registro.endsWith(sufijo))
            return Registro.chopped(sufijo.size());
    // A hold has no fixed ending, so it is cut at its marker: "X_Incierto_12.json" gives "X". The
    // code is not checked here, and a name that is not a record's, such as a reply's, comes back
    // unchanged.
    const qsizetype i = Registro.lastIndexOf(QLatin1String("_Incierto_"));
    return i > 0 ? Registro.left(i) : Registro;
}

bool TEnvioCOT::LeerRegistro(const QString &Nombre, const QByteArray &Json, const QString &Cuit, TEnvioCOT &Envio,
                             QString *Error)
{
    auto rechazo = [Error](const QString &porque) {
        if (Error)
            *Error = porque;
        return false;
    };
    // Stays empty until the name proves to be of one of the three forms; whatever is still empty
    // is refused below.
    QString base;
    for (const QString &sufijo : {SufijoEnvio(), SufijoIncierto()})
        if (Nombre.endsWith(sufijo))
            base = Nombre.chopped(sufijo.size());
    // A company's hold: its code is part of its name.
    QString retiene;
    if (const qsizetype i = Nombre.lastIndexOf(QLatin1String("_Incierto_"));
        base.isEmpty() && i > 0 && Nombre.endsWith(QLatin1String(".json"))) {
        // The marker is 10 characters long and ".json" is 5: in "B_Incierto_12.json", 18
        // characters with the marker at 1, the code starts at 11 and has 18 - 5 - 11 = 2
        // characters.
        const qsizetype desde = i + 10;
        const QString codigo = Nombre.mid(desde, Nombre.size() - 5 - desde);
        if (EmpresaParaNombre(codigo)) {
            base = Nombre.left(i);
            retiene = codigo;
        }
    }
    if (base.isEmpty() || !BaseValida(base, Cuit))
        return rechazo(QStringLiteral("su nombre no es el de un registro de envío de la empresa de CUIT %1").arg(Cuit));
    TEnvioCOT e;
    // FromJson has already set the reason.
    if (!FromJson(Json, e, Error))
        return false;
    // Only a hold carries a company in its name. For the other two forms the company is not
    // compared here; DeOtraEmpresa is there for the caller to ask.
    if (!retiene.isEmpty() && e.Empresa != retiene)
        return rechazo(QStringLiteral("dice ser de la empresa \"%1\", no de la %2 que dice su nombre").arg(e.Empresa, retiene));
    // Every name of the sending comes from the record's own name; contents
    // that name another file, folder or company are not this sending's.
    const QString archivo = base + QStringLiteral(".txt");
    if (e.Archivo != archivo)
        return rechazo(QStringLiteral("nombra el archivo \"%1\", no %2").arg(e.Archivo, archivo));
    if (e.Cuit != Cuit)
        return rechazo(QStringLiteral("es de la empresa de CUIT \"%1\", no de la de CUIT %2").arg(e.Cuit, Cuit));
    // Compared as text, so leading zeros count: "123" does not match "000123".
    if (e.Secuencia != SecuenciaDe(base))
        return rechazo(QStringLiteral("nombra la secuencia \"%1\", no %2").arg(e.Secuencia, SecuenciaDe(base)));
    e.Archivo = archivo;
    Envio = e;
    return true;
}

namespace {

QStringList Bases(const QString &Carpeta, const QString &Cuit, const QStringList &Sufijos)
{
    const QString prefijo = QStringLiteral("TB_") + Cuit + u'_';
    // A set, because one sending may have both its record and its reply in the folder and must be
    // listed once. A folder that does not exist gives an empty list.
    QSet<QString> bases;
    // A link, a fifo or a folder under a sending's name is listed too: reading it fails and is told.
    for (const QString &f : QDir(Carpeta).entryList({prefijo + QStringLiteral("*")},
                                                    QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        for (const QString &sufijo : Sufijos)
            if (f.endsWith(sufijo))
                bases.insert(f.left(f.size() - sufijo.size()));
    }
    QStringList lista(bases.begin(), bases.end());
    // The sequence ends the name; past 999999 it grows a digit, so it is compared as a number.
    std::sort(lista.begin(), lista.end(), [](const QString &a, const QString &b) {
        // As text "1000000" would sort before "999999". An ending that is not a number converts to
        // 0 and so comes first.
        const qulonglong sa = TEnvioCOT::SecuenciaDe(a).toULongLong(), sb = TEnvioCOT::SecuenciaDe(b).toULongLong();
        // Equal sequences fall back to the whole name, so the order does not depend on how the set
        // happened to hold them.
        return sa != sb ? sa < sb : a < b;
    });
    return lista;
}

} // namespace

QStringList TEnvioCOT::Pendientes(const QString &Carpeta, const QString &Cuit)
{
    // A reply counts without its record and a record without its reply. Unknown outcomes and holds
    // end differently and are left out.
    return Bases(Carpeta, Cuit, {SufijoRespuesta(), SufijoRespuestaError(), SufijoEnvio()});
}

QStringList TEnvioCOT::Inciertos(const QString &Carpeta, const QString &Cuit)
{
    return Bases(Carpeta, Cuit, {SufijoIncierto()});
}

QStringList TEnvioCOT::Retenciones(const QString &Carpeta, const QString &Cuit, const QString &Empresa)
{
    const QString sufijo = SufijoRetencion(Empresa);
    // Every name ends with the empty text, so passing an empty suffix on would list every file of
    // the CUIT as a hold.
    return sufijo.isEmpty() ? QStringList() : Bases(Carpeta, Cuit, {sufijo});
}

QSet<QString> TEnvioCOT::ConRetencion(const QString &Carpeta, const QString &Cuit)
{
    QSet<QString> bases;
    // The underscore after "Incierto" leaves out the plain records of unknown outcome. Several
    // companies holding one sending give a single base name.
    for (const QString &f : QDir(Carpeta).entryList({QStringLiteral("TB_") + Cuit + QStringLiteral("_*_Incierto_*.json")},
                                                    QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot))
        bases.insert(f.left(f.lastIndexOf(QLatin1String("_Incierto_"))));
    return bases;
}
