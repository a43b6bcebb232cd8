#include "uEnvioCOT.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd");
const QString kFormatoMomento = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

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

QByteArray TEnvioCOT::ToJson() const
{
    QJsonArray documentos;
    for (const TDocumentoEnviado &d : Documentos)
        documentos.append(QJsonObject{
            {QStringLiteral("tipo"), d.Tipo},
            {QStringLiteral("numero"), d.Numero},
            {QStringLiteral("codigo"), d.Codigo},
            {QStringLiteral("fecha"), d.Fecha.isValid() ? d.Fecha.toString(kFormatoFecha) : QString()},
            {QStringLiteral("localidad"), d.Localidad},
            {QStringLiteral("domicilio"), d.Domicilio},
            {QStringLiteral("conImpuesto"), d.ConImpuesto},
            {QStringLiteral("kilos"), d.Kilos},
            {QStringLiteral("vinculo"), double(d.Vinculo)},
        });
    const QJsonObject o{
        {QStringLiteral("archivo"), Archivo},
        {QStringLiteral("secuencia"), Secuencia},
        {QStringLiteral("cuit"), Cuit},
        {QStringLiteral("planta"), Planta},
        {QStringLiteral("puerta"), Puerta},
        {QStringLiteral("fechaSalida"), FechaSalida.isValid() ? FechaSalida.toString(kFormatoMomento) : QString()},
        {QStringLiteral("horaSalida"), HoraSalida},
        {QStringLiteral("tipoRecorrido"), TipoRecorrido},
        {QStringLiteral("recorridoLocalidad"), RLocalidad},
        {QStringLiteral("recorridoCalle"), RCalle},
        {QStringLiteral("recorridoRuta"), RRuta},
        {QStringLiteral("patenteTractor"), PatenteT},
        {QStringLiteral("patenteAcoplado"), PatenteA},
        {QStringLiteral("documentos"), documentos},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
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
        doc.Fecha = QDate::fromString(d.value(QStringLiteral("fecha")).toString(), kFormatoFecha);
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

QStringList TEnvioCOT::Pendientes(const QString &Carpeta, const QString &Cuit)
{
    const QString prefijo = QStringLiteral("TB_") + Cuit + u'_';
    QSet<QString> bases;
    for (const QString &f : QDir(Carpeta).entryList({prefijo + QStringLiteral("*")}, QDir::Files)) {
        for (const QString &sufijo : {SufijoRespuesta(), SufijoRespuestaError(), SufijoEnvio()})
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
