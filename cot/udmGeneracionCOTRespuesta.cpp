// The COT data module's reading of the agency's reply: the XML converted
// into the reply datasets, and its documents found among those the file
// carried.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "foundation/uQvWriteToLog.h"
#include "platform/net/CredentialMask.h"
#include "platform/xml/XmlTransformation.h"

#include <QDir>
#include <optional>
#include <QFile>

using namespace platform::db;
using namespace GeneracionCOT;

namespace {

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

// The note each reply row carries of its values longer than the agency's sizes.
const QString kExcedidos = QStringLiteral("Excedidos");

// A value longer than the agency's size sets only its own row apart: the
// row's note names it, so every other row of the reply is still processed.
// Such a value is never recorded, only shown and logged: it is kept whole
// up to a few hundred characters (its column grows to hold it), beyond that
// its beginning and its length; the kept reply holds it all.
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
            v.text = Acotado(v.text);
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

void TdmGenCOT::VaciarRespuesta()
{
    FErroresRemito.reset();
    FRemitos.reset();
    FErroresArchivo.reset();
    cdsCOT->Close();
    cdsError->Close();
    FRespuestaError = false;
}

bool TdmGenCOT::ConvertirRespuesta(const QByteArray &Respuesta, bool Error, const QString &Origen)
{
    Log(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset entre"));
    bool result = false;
    try {
        VaciarRespuesta();
        FRespuestaExcedida = false;
        if (!Respuesta.isNull()) {
            // The kind received, whether or not it converts: its copy is named after it.
            FRespuestaError = Error;
            const QString transformacion = ArchivoTransformacion(
                PathFile, Error ? QStringLiteral("TransformationError.xtr") : QStringLiteral("TransformationCOT.xtr"));
            platform::xml::DataPacket packet;
            try {
                packet = platform::xml::XmlTransformation::load(transformacion).convert(Respuesta);
            } catch (const platform::xml::TransformError &e) {
                throw platform::xml::TransformError(Origen + QStringLiteral(": ") + Acotado(e.message(), 2000));
            }
            // A few lines and a count: a reply of thousands of such values never rotates the log away.
            constexpr qsizetype kTopeExcedidos = 8;
            for (const QString &linea : packet.oversized.mid(0, kTopeExcedidos))
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ConvertirXMLaDataset Valor más largo que lo "
                                                               "previsto en la respuesta de Rentas: ")
                                                    + linea);
            if (packet.oversized.size() > kTopeExcedidos)
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ConvertirXMLaDataset ... y %1 valores más largos "
                                                               "que lo previsto")
                                                    .arg(packet.oversized.size() - kTopeExcedidos));
            FRespuestaExcedida = !packet.oversized.isEmpty();
            AdmitirExcedidos(packet);
            LoadDataPacket(Error ? cdsError : cdsCOT, packet);
        }
        AbrirDetallesRespuesta();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset "), e);
    }
    Log(QStringLiteral("TdmGenCOT.ConvertirXMLaDataset sali"));
    return result;
}

namespace {

// Every value a conversion yields, nested ones too, with whether it was there.
void Valores(const QList<platform::xml::Row> &Filas, QStringList &Salida)
{
    for (const platform::xml::Row &f : Filas) {
        Salida << QStringLiteral("[");
        for (const platform::xml::Value &v : f.values) {
            Salida << (v.isNull ? QStringLiteral("0") : QStringLiteral("1") + v.text);
            Valores(v.rows, Salida);
        }
        Salida << QStringLiteral("]");
    }
}

} // namespace

QByteArray TdmGenCOT::RespuestaParaCarpeta(const QByteArray &Respuesta, bool Error)
{
    // The reply under the sending's name is read back, maybe by another
    // workstation, to record its COT numbers, so it keeps the shared folder's
    // access; a password a page echoed is masked in an acceptance only when
    // the masked reply converts to exactly the same values: a password that
    // is part of a number or a code the agency gave is data, and is never
    // altered. Of a refusal nothing is recorded: it is always masked.
    const QByteArray enmascarada = platform::net::maskCredentials(Respuesta, Credenciales());
    if (enmascarada == Respuesta || Error)
        return enmascarada;
    QStringList antes, despues;
    std::optional<platform::xml::XmlTransformation> xtr;
    try {
        xtr = platform::xml::XmlTransformation::load(ArchivoTransformacion(
            PathFile, Error ? QStringLiteral("TransformationError.xtr") : QStringLiteral("TransformationCOT.xtr")));
        Valores(xtr->convert(Respuesta).rows, antes);
    } catch (const std::exception &) {
        // Nothing is read back from a reply that does not convert.
        return enmascarada;
    }
    try {
        Valores(xtr->convert(enmascarada).rows, despues);
        if (antes == despues)
            return enmascarada;
    } catch (const std::exception &) {
    }
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas La respuesta de Rentas lleva la "
                                                   "clave en sus datos; se guarda como llegó"));
    return Respuesta;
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

namespace GeneracionCOT {

QString ClaveCodigo(const QString &CodigoUnico)
{
    const QString codigo = CodigoUnico.trimmed();
    const qsizetype blank = codigo.indexOf(u' ');
    return blank < 0 ? codigo : codigo.left(blank) + u' ' + codigo.mid(blank + 1).trimmed();
}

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

} // namespace GeneracionCOT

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
