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
const QString kFormatoMomento = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// A date as the record writes it ("yyyy-MM-dd"), read without a format
// parser: a reply's record holds one per document.
QDate FechaDeTexto(QStringView t)
{
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-')
        return QDate();
    int valores[3] = {0, 0, 0};
    const qsizetype desde[3] = {0, 5, 8}, largo[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (qsizetype i = desde[k]; i < desde[k] + largo[k]; ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return QDate();
            valores[k] = valores[k] * 10 + (t[i].unicode() - u'0');
        }
    return QDate(valores[0], valores[1], valores[2]);
}

} // namespace

QString TEnvioCOT::Base() const
{
    return Archivo.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? Archivo.left(Archivo.size() - 4) : Archivo;
}

QString TEnvioCOT::NombreApartado(const QString &Respuesta, const QDateTime &Momento)
{
    const qsizetype punto = Respuesta.lastIndexOf(u'.');
    const QString base = punto < 0 ? Respuesta : Respuesta.left(punto);
    const QString extension = punto < 0 ? QString() : Respuesta.mid(punto);
    return base + u'_' + Momento.toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
}

QHash<QString, QList<int>> TEnvioCOT::Indice() const
{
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
        FPrimero = true;
    }
    void Cerrar(char Signo)
    {
        --FNivel;
        if (!FPrimero)
            Texto += '\n';
        Sangria();
        Texto += Signo;
        FPrimero = false;
    }
    // The key of the next value (none inside an array).
    void Clave(const char *Nombre)
    {
        Separar();
        Texto += '"';
        Texto += Nombre;
        Texto += "\": ";
    }
    void Elemento() { Separar(); }
    void Cadena(QStringView Valor)
    {
        Texto += '"';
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
        if (!std::isfinite(Valor)) {
            Texto += "null";
            return;
        }
        constexpr double limite = 9223372036854775808.0; // 2^63
        if (Valor >= -limite && Valor < limite && Valor == std::trunc(Valor)) {
            Entero(qint64(Valor));
            return;
        }
        Texto += QByteArray::number(Valor, 'g', QLocale::FloatingPointShortest);
    }

private:
    int FNivel = 0;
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
    j.Texto.reserve(1024 + Documentos.size() * 400);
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
    j.Texto += '\n';
    return j.Texto;
}

bool TEnvioCOT::FromJson(const QByteArray &Json, TEnvioCOT &Envio, QString *Error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(Json, &parse);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("documentos")).isArray()
        || doc.object().value(QStringLiteral("archivo")).toString().isEmpty()) {
        if (Error)
            *Error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : QStringLiteral("no es el registro de un envío");
        return false;
    }
    const QJsonObject o = doc.object();
    TEnvioCOT e;
    e.Archivo = o.value(QStringLiteral("archivo")).toString();
    e.Secuencia = o.value(QStringLiteral("secuencia")).toString();
    e.Cuit = o.value(QStringLiteral("cuit")).toString();
    e.Planta = o.value(QStringLiteral("planta")).toInt();
    e.Puerta = o.value(QStringLiteral("puerta")).toInt();
    e.FechaSalida = QDateTime::fromString(o.value(QStringLiteral("fechaSalida")).toString(), kFormatoMomento);
    e.HoraSalida = o.value(QStringLiteral("horaSalida")).toString();
    e.TipoRecorrido = o.value(QStringLiteral("tipoRecorrido")).toString();
    e.RLocalidad = o.value(QStringLiteral("recorridoLocalidad")).toString();
    e.RCalle = o.value(QStringLiteral("recorridoCalle")).toString();
    e.RRuta = o.value(QStringLiteral("recorridoRuta")).toString();
    e.PatenteT = o.value(QStringLiteral("patenteTractor")).toString();
    e.PatenteA = o.value(QStringLiteral("patenteAcoplado")).toString();
    const QJsonArray documentos = o.value(QStringLiteral("documentos")).toArray();
    e.Documentos.reserve(documentos.size());
    for (const QJsonValue &v : documentos) {
        const QJsonObject d = v.toObject();
        TDocumentoEnviado doc;
        doc.Tipo = d.value(QStringLiteral("tipo")).toString();
        doc.Numero = d.value(QStringLiteral("numero")).toString();
        doc.Codigo = d.value(QStringLiteral("codigo")).toString();
        doc.Fecha = FechaDeTexto(d.value(QStringLiteral("fecha")).toString());
        doc.Localidad = d.value(QStringLiteral("localidad")).toString();
        doc.Domicilio = d.value(QStringLiteral("domicilio")).toString();
        doc.ConImpuesto = d.value(QStringLiteral("conImpuesto")).toDouble();
        doc.Kilos = d.value(QStringLiteral("kilos")).toDouble();
        doc.Vinculo = qint64(d.value(QStringLiteral("vinculo")).toDouble());
        e.Documentos.append(doc);
    }
    Envio = e;
    return true;
}

namespace {

QStringList Bases(const QString &Carpeta, const QString &Cuit, const QStringList &Sufijos)
{
    const QString prefijo = QStringLiteral("TB_") + Cuit + u'_';
    QSet<QString> bases;
    for (const QString &f : QDir(Carpeta).entryList({prefijo + QStringLiteral("*")}, QDir::Files)) {
        for (const QString &sufijo : Sufijos)
            if (f.endsWith(sufijo))
                bases.insert(f.left(f.size() - sufijo.size()));
    }
    QStringList lista(bases.begin(), bases.end());
    // The sequence ends the name.
    std::sort(lista.begin(), lista.end(), [](const QString &a, const QString &b) {
        const QString sa = a.right(6), sb = b.right(6);
        return sa != sb ? sa < sb : a < b;
    });
    return lista;
}

} // namespace

QStringList TEnvioCOT::Pendientes(const QString &Carpeta, const QString &Cuit)
{
    return Bases(Carpeta, Cuit, {SufijoRespuesta(), SufijoRespuestaError(), SufijoEnvio()});
}

QStringList TEnvioCOT::Inciertos(const QString &Carpeta, const QString &Cuit)
{
    return Bases(Carpeta, Cuit, {SufijoIncierto()});
}
