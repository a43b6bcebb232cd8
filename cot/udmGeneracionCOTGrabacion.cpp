// The COT data module's write-back and outcome: the accepted documents
// recorded in the ERP database in one transaction, the result lists, the
// reply kept on disk, and the sendings interrupted after posting finished.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "GENCOT.h"

#include "app/uLogueoMV.h"
#include "app/uMirvaMessage.h"
#include "uInicializacionsGENCOT.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/net/CredentialMask.h"
#include "platform/text/DurableFile.h"
#include "platform/text/PlainFile.h"
#include "platform/win/FileLock.h"
#include "platform/win/Installation.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

using namespace platform::db;
using namespace GeneracionCOT;

namespace {

const QString kRespuesta = QStringLiteral("FileLogRentas.xml");
const QString kRespuestaError = QStringLiteral("FileLogRentasError.xml");

// Text of a file in the shared folder, on one line of a question: no line
// break or control character of its own can forge another line, and none runs on.
QString UnaLinea(const QString &Texto, qsizetype Tope = 160)
{
    QString s;
    s.reserve(qMin(Texto.size(), Tope) + 3);
    for (const QChar c : Texto) {
        if (s.size() >= Tope) {
            s += QStringLiteral("...");
            break;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            s += u' ';
            break;
        default:
            s += c;
        }
    }
    return s;
}

// However long the lists, the question and its buttons stay on a 1024-pixel screen.
constexpr qsizetype kTopeLineas = 8;
// The result's error rows for what a reply left unsettled; the rest are counted on one more row.
constexpr qsizetype kTopeFilasError = 200;
// The agency's numbers of one document: each value is already bounded when the
// reply is read, so this only keeps a line from running on.
constexpr qsizetype kTopeDatosRentas = 1800;

QStringList Tope(const QStringList &Lineas, qsizetype Cuantas = kTopeLineas)
{
    if (Lineas.size() <= Cuantas)
        return Lineas;
    QStringList l = Lineas.mid(0, Cuantas - 1);
    l << QStringLiteral("... y %1 más").arg(Lineas.size() - (Cuantas - 1));
    return l;
}

// The files of the sendings of unknown outcome that name one document, for a
// question or a result: thousands planted in the folder still make one short line.
QString ListaArchivos(const QStringList &Archivos)
{
    return (Archivos.size() == 1 ? QStringLiteral("el archivo ") : QStringLiteral("los archivos "))
           + Tope(Archivos, 4).join(QStringLiteral(", "));
}

// Recorded since it was sent: it has a link of its own now. One gone from the
// database is not: entered again under its number, it could go again.
bool RegistradoDespues(qint64 Actual, const TDocumentoEnviado &d)
{
    return Actual > 0 && Actual != d.Vinculo;
}

// An interrupted sending settled at last: its clerk never saw its result, so
// what it recorded is named with the agency's numbers, and what the agency
// rejected with the agency's reasons. Each list comes capped.
QString TextoCompletado(const QString &Archivo, const QStringList &Grabados, const QStringList &Rechazados)
{
    QString texto = QStringLiteral("Se completó el envío interrumpido del archivo %1: %2 comprobante(s) aceptado(s) por "
                                   "Rentas quedaron registrados")
                        .arg(Archivo)
                        .arg(Grabados.size());
    texto += Grabados.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + Tope(Grabados).join(u'\n');
    if (!Rechazados.isEmpty())
        texto += QStringLiteral("\nRentas rechazó estos comprobantes:\n") + Rechazados.join(u'\n');
    return texto;
}

// The lines of a recovered reply's result, each keyed by its document: the
// record's own capped, what else the reply names folded by code and capped,
// so a reply naming one code a million times is a line, not a million.
struct TLineasRespuesta
{
    QStringList propias, otras, claves;
    QHash<QString, int> veces;
    void Agregar(bool Propia, const QString &Clave, const QString &Linea)
    {
        if (veces[(Propia ? u'1' : u'0') + Clave]++ == 0) {
            (Propia ? propias : otras) << Linea;
            if (!Propia)
                claves << Clave;
        }
    }
    bool isEmpty() const { return propias.isEmpty() && otras.isEmpty(); }
    QStringList Lineas() const
    {
        QStringList o = otras;
        for (qsizetype i = 0; i < o.size(); ++i)
            if (const int n = veces.value(u'0' + claves.at(i)); n > 1)
                o[i] += QStringLiteral(" (%1 veces)").arg(n);
        return Tope(propias) + Tope(o, 4);
    }
};

} // namespace

QSet<QString> TdmGenCOT::DocumentosDeLaGrilla()
{
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (g->State() == dsEdit || g->State() == dsInsert)
        g->Post();
    QSet<QString> enGrilla;
    const TField *tipo = g->FieldByName(u"T_Comp");
    const TField *numero = g->FieldByName(u"N_Comp");
    for (int i = 0; i < int(g->VisibleRows().size()); ++i)
        enGrilla.insert(Clave(g->FieldValueAt(i, tipo).toString(), g->FieldValueAt(i, numero).toString()));
    return enGrilla;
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
    bool reintentar = false;     // an accepted document was not recorded for the database's sake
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
                            .arg(UnaLinea(Valor, 80), QString::fromLatin1(Columna))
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
            throw Exception(
                QStringLiteral("El número de comprobante de Rentas \"%1\" no es válido.").arg(UnaLinea(a.numero, 40)));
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
                    } catch (const EOleException &e) {
                        // Locked, full, read-only: another time it may go in.
                        a.motivo = MessageOf(e);
                        g.reintentar = true;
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
        if (!g.perdido.isEmpty()) {
            perder(g.perdido);
            g.reintentar = true;
        }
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
                    g.reintentar = true;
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
        g.reintentar = true;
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

// Puts a file under the first free dated name of Nombre through Poner; a name
// taken meanwhile by someone else is passed over. The path given, or empty.
template <typename F>
QString TdmGenCOT::EnNombreApartado(const QString &Nombre, F Poner)
{
    const QString base = TEnvioCOT::NombreApartado(Nombre, platform::win::SystemClock::now());
    const qsizetype punto = base.lastIndexOf(u'.');
    for (int n = 1; n < 100; ++n) {
        const QString nombre = n == 1 ? base : base.left(punto) + u'_' + QString::number(n) + base.mid(punto);
        // Any name taken, by a link too, is passed over.
        if (platform::text::PlainFile::kind(CarpetaEnvio(nombre)) != platform::text::PlainFile::Missing)
            continue;
        if (Poner(nombre))
            return CarpetaEnvio(nombre);
        if (platform::text::PlainFile::kind(CarpetaEnvio(nombre)) == platform::text::PlainFile::Missing)
            break;
    }
    return QString();
}

QString TdmGenCOT::GuardarCopia(const QByteArray &Respuesta, const QString &Nombre)
{
    // Kept in the shared folder for the user: no password a page echoed, and
    // its owner's only where the folder's file system allows it.
    const QByteArray copia = platform::net::maskCredentials(Respuesta, Credenciales());
    return EnNombreApartado(Nombre, [&](const QString &nombre) {
        QString error;
        using platform::text::DurableFile;
        if (DurableFile::write(CarpetaEnvio(nombre), copia, DurableFile::NoReplace, &error, DurableFile::OwnerOnly)
            || DurableFile::write(CarpetaEnvio(nombre), copia, DurableFile::NoReplace, &error))
            return true;
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot No se pudo guardar la respuesta de Rentas: ")
                                            + error);
        return false;
    });
}

QString TdmGenCOT::ApartarRespuesta(const QString &Nombre, const QByteArray &Bytes)
{
    // Kept for the clerk as every kept reply is: masked and its owner's only.
    if (!Bytes.isNull()) {
        if (const QString copia = GuardarCopia(Bytes, Nombre); !copia.isEmpty()) {
            TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Nombre
                                              + QStringLiteral(" apartado como ") + copia);
            BorrarPropio(Nombre);
            return copia;
        }
        // No copy could be made: a reply with a password in it is not left
        // behind under another name; the log keeps it, masked.
        if (platform::net::maskCredentials(Bytes, Credenciales()) != Bytes) {
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios Respuesta de Rentas no guardada: ")
                                                + TextoParaRegistro(Bytes, TopeRespuesta));
            BorrarPropio(Nombre);
            return QString();
        }
    }
    return ApartarArchivo(Nombre);
}

QString TdmGenCOT::ApartarArchivo(const QString &Nombre)
{
    const QString apartado = EnNombreApartado(Nombre, [&](const QString &nombre) {
        if (!platform::text::PlainFile::rename(CarpetaEnvio(Nombre), CarpetaEnvio(nombre)))
            return false;
        TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Nombre
                                          + QStringLiteral(" apartado como ") + nombre);
        return true;
    });
    if (!apartado.isEmpty())
        return apartado;
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios No se pudo apartar ") + CarpetaEnvio(Nombre));
    return CarpetaEnvio(Nombre);
}

void TdmGenCOT::BorrarRespuestas(const TEnvioCOT &Envio)
{
    // A link or anything else under a reply's name is told by BorrarPropio, never followed.
    for (const QString &r : {Envio.ArchivoRespuesta(), Envio.ArchivoRespuestaError()})
        if (platform::text::PlainFile::kind(CarpetaEnvio(r)) != platform::text::PlainFile::Missing)
            BorrarPropio(r);
}

QString TdmGenCOT::ArchivoDeOtra(const TEnvioCOT &Envio)
{
    return Envio.Archivo + QStringLiteral(" de la empresa ") + UnaLinea(Envio.Empresa, 40);
}

bool TdmGenCOT::BorrarPropio(const QString &Nombre)
{
    using platform::text::PlainFile;
    const QString path = CarpetaEnvio(Nombre);
    QString error;
    if (PlainFile::remove(path, &error))
        return true;
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo borrar ") + path + QStringLiteral(": ") + error);
    // A link found under a sending's name is told, never followed nor removed.
    if (const PlainFile::Kind k = PlainFile::kind(path); k != PlainFile::Plain && k != PlainFile::Missing
                                                         && !FAvisosCarpeta.contains(error))
        FAvisosCarpeta << error;
    // A file of ours the folder would not let go is told now: found later, it
    // would read as a sending that was interrupted.
    else if (k == PlainFile::Plain && !FNoBorrados.contains(error))
        FNoBorrados << error;
    return false;
}

bool TdmGenCOT::EnCurso(const QString &Registro) const
{
    const QString path = CarpetaEnvio(Registro);
    if (FRegistroVivo && FRegistroVivo->fileName() == path)
        return false;
    return platform::win::FileLock::isHeld(path);
}

bool TdmGenCOT::EscribirRegistroVivo(const QString &Nombre, const QByteArray &Json, platform::text::DurableFile::Mode Modo,
                                     QString *Error, std::unique_ptr<platform::win::FileLock> &Bloqueo)
{
    const QString path = CarpetaEnvio(Nombre);
    auto bloqueo = std::make_unique<platform::win::FileLock>(path);
    const bool escrito = platform::text::DurableFile::write(
        path, Json, Modo, Error, platform::text::DurableFile::UsualAccess, [&](int fd, QString *error) {
            if (bloqueo->adopt(fd, path))
                return true;
            if (error)
                *error = bloqueo->errorString();
            return false;
        });
    if (escrito)
        Bloqueo = std::move(bloqueo);
    return escrito;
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
    } else if (!FRespuestaGuardada.isEmpty() && !FRespuestaConClave) {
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
    FClavesInciertas.clear();
    FGrabacionReintentable = false;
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
            // Every document the reply leaves unsettled is listed with what it
            // said; the reply's own text on one line each, and bounded, so a
            // reply naming codes by the thousand is a few lines and rows.
            TLineasRespuesta inciertos;
            qsizetype filas = 0, sinFila = 0;
            for (const TIncierto &i : Inciertos(FEnvio, FIndiceEnvio, documentos)) {
                const QString documento = UnaLinea(i.Documento(), 40);
                inciertos.Agregar(i.doc != nullptr, documento, documento + QStringLiteral(" - ") + UnaLinea(i.dicho, 240));
                if (i.doc)
                    FClavesInciertas.insert(Clave(i.doc->Tipo, i.doc->Numero));
                if (filas >= kTopeFilasError) {
                    ++sinFila;
                    continue;
                }
                ++filas;
                agregarError(i.doc ? i.doc->Tipo : UnaLinea(i.unico.left(2), 2), i.doc ? i.doc->Numero : UnaLinea(i.unico, 40),
                             i.doc ? i.doc->Fecha : QDate(), QString(), UnaLinea(i.dicho, 240));
            }
            if (sinFila > 0)
                agregarError(QString(), QString(), QDate(), QString(),
                             QStringLiteral("... y %1 comprobante(s) más sin resultado claro: ver la respuesta guardada")
                                 .arg(sinFila));
            FResultado.Inciertos = inciertos.Lineas();
            for (const QString &n : std::as_const(FResultado.Inciertos))
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot Sin resultado claro: ") + n);
            TGrabacion g(FEnvio);
            GrabarRespuesta(g, documentos);
            aceptados = std::move(g.aceptados);
            FResultado.Aceptados = int(aceptados.size());
            completa = g.completa;
            FGrabacionReintentable = g.reintentar || g.sinTransaccion || !g.completa;
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ProcesarCot "), e);
    }

    // The result lists and the outcome, once the transaction's fate is known.
    // What the reply said of a document it accepted and nobody could record is
    // shown and logged on one line each and bounded, as what it left unsettled.
    TLineasRespuesta noGrabados, enRegistro;
    qsizetype filasNoGrabados = 0, sinFilaNoGrabados = 0;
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
            const QString documento = UnaLinea(a.Documento(), 40);
            const QString datos = UnaLinea(a.DatosRentas(), kTopeDatosRentas);
            const QString motivo = UnaLinea(a.motivo, 400);
            noGrabados.Agregar(!a.tipo.isEmpty(), documento, documento + QStringLiteral(" - ") + datos);
            enRegistro.Agregar(!a.tipo.isEmpty(), documento,
                             documento + QStringLiteral(" (código ") + UnaLinea(a.unico, 40) + QStringLiteral(") - ") + datos
                                 + QStringLiteral(" - ") + motivo);
            if (!a.tipo.isEmpty())
                FClavesInciertas.insert(Clave(a.tipo, a.ncomp));
            if (filasNoGrabados >= kTopeFilasError) {
                ++sinFilaNoGrabados;
                continue;
            }
            ++filasNoGrabados;
            // The agency's data first and whole; the reason shortened when the column is short.
            QString descripcion = QStringLiteral("Aceptado por Rentas y no grabado. ") + datos
                                  + QStringLiteral(". Motivo: ") + motivo;
            const int tope = cmdErrores->FieldByName(u"descripcionerror")->Size();
            if (tope > 3 && descripcion.size() > tope)
                descripcion = descripcion.left(tope - 3) + QStringLiteral("...");
            agregarError(a.tipo.isEmpty() ? UnaLinea(a.unico.left(2), 2) : a.tipo,
                         a.ncomp.isEmpty() ? UnaLinea(a.unico, 40) : a.ncomp, a.fecha, QString(), descripcion);
        }
        if (sinFilaNoGrabados > 0)
            agregarError(QString(), QString(), QDate(), QString(),
                         QStringLiteral("... y %1 comprobante(s) más aceptados por Rentas y no grabados: ver la "
                                        "respuesta guardada")
                             .arg(sinFilaNoGrabados));
        FResultado.NoGrabados = noGrabados.Lineas();
        for (const QString &n : enRegistro.Lineas())
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.ProcesarCot Aceptado por Rentas y no grabado: ") + n);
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
    QStringList textos;
    FIlegibles.clear();
    FAvisosCarpeta.clear();
    FNoBorrados.clear();
    FSinEmpresa.clear();
    FSinRetencion.clear();
    FOtrasEmpresas.reset();
    try {
        textos << RecuperarPendientes();
        BorrarHuerfanos();
        // Records that cannot be read are told now, not only at the next sending.
        DocumentosRetenidos();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.RecuperarEnvios "), e);
    }
    textos << AvisoIlegibles() << AvisosCarpeta();
    textos.removeAll(QString());
    return textos.join(QStringLiteral("\n\n"));
}

QString TdmGenCOT::RecuperarPendientes()
{
    QStringList textos;
    const QString cuit = CuitEmpresa();
    for (const QString &base : TEnvioCOT::Pendientes(PathFile, cuit)) {
        const QString texto = Recuperar(base, cuit);
        if (!texto.isEmpty())
            textos << texto;
    }
    // Nothing of a recovered reply stays in the reply datasets.
    VaciarRespuesta();
    return textos.join(QStringLiteral("\n\n"));
}

QString TdmGenCOT::Recuperar(const QString &Base, const QString &Cuit)
{
    using platform::text::PlainFile;
    // Only names the program gives a sending are its; a record under another is told by DocumentosRetenidos.
    if (!TEnvioCOT::BaseValida(Base, Cuit))
        return QString();
    TEnvioCOT e;
    e.Archivo = Base + QStringLiteral(".txt");
    e.Cuit = Cuit;
    e.Secuencia = TEnvioCOT::SecuenciaDe(Base);
    // Another workstation's sending that still runs (its turn's file removed
    // meanwhile): nothing of it is touched, and its documents are held back.
    if (EnCurso(e.ArchivoEnvio()) || EnCurso(e.ArchivoIncierto())) {
        Log(QStringLiteral("TdmGenCOT.RecuperarEnvios En curso en otra estación de trabajo: ") + Base);
        return QString();
    }
    Log(QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Base);
    QString registro = e.ArchivoEnvio();
    QString respuesta;
    bool error = false;
    if (PlainFile::kind(CarpetaEnvio(e.ArchivoRespuesta())) != PlainFile::Missing) {
        respuesta = e.ArchivoRespuesta();
    } else if (PlainFile::kind(CarpetaEnvio(e.ArchivoRespuestaError())) != PlainFile::Missing) {
        respuesta = e.ArchivoRespuestaError();
        error = true;
    }
    bool hayRegistro = false;
    if (PlainFile::kind(CarpetaEnvio(registro)) != PlainFile::Missing) {
        QString porque;
        TLecturaRegistro lectura;
        hayRegistro = LeerRegistroEnvio(registro, Cuit, e, porque, &lectura);
        if (lectura.ajeno)
            return QString();
        // Unreadable, or not this sending's: nothing is done from it; it holds
        // every sending of the company back until the clerk settles it.
        if (!hayRegistro && !porque.isEmpty()) {
            RegistroIlegible(registro, porque);
            return QString();
        }
        // The record is this company's: its own hold on the sending (left by
        // a stop between claiming the record and removing the hold) says
        // nothing more, and must not outlive the record's settling.
        if (hayRegistro)
            SoltarRetencion(Base);
    }
    const QString archivo = e.Archivo;
    // A reply beside a record of unknown outcome is that record's: read with
    // it when the record is this company's; another's or nobody's stays for
    // its owner (the clerk asked whose a nameless record is is shown it).
    bool incierto = false;
    if (!hayRegistro && !respuesta.isEmpty() && PlainFile::kind(CarpetaEnvio(e.ArchivoIncierto())) != PlainFile::Missing) {
        if (!LeerIncierto(Cuit, e))
            return QString();
        registro = e.ArchivoIncierto();
        hayRegistro = incierto = true;
    }

    if (respuesta.isEmpty()) {
        // Posted or about to be when it stopped: what the agency did is not
        // known here, and its documents are held back until it is.
        if (!hayRegistro)
            return QString();
        // A record that cannot be turned stays as it is, and holds its documents back so.
        // Only those still unrecorded are named; one no longer in the
        // database is among them, and stays held.
        QList<TDocumentoEnviado> quedan;
        MarcarIncierto(registro, e, {}, &quedan);
        // Stopped while it cleaned up, its reply already gone: what it recorded
        // is named, since its clerk's window died before the result.
        if (quedan.isEmpty() && !e.Documentos.isEmpty()) {
            const QStringList grabados = GrabadosPorElEnvio(e);
            return grabados.isEmpty() ? QString() : TextoCompletado(archivo, grabados, {});
        }
        QStringList documentos;
        for (const TDocumentoEnviado &d : std::as_const(quedan))
            documentos << UnaLinea(d.Tipo + u' ' + d.Numero, 40);
        documentos = Tope(documentos);
        return QStringLiteral("El envío del archivo %1 se interrumpió sin que se guardara la respuesta de Rentas. Sus "
                              "comprobantes pueden haber llegado a Rentas; verifíquelos antes de enviarlos otra vez:\n%2")
            .arg(archivo, documentos.isEmpty() ? QStringLiteral("(sin detalle)") : documentos.join(u'\n'));
    }
    QByteArray bytes;
    QString falla;
    const bool comun = PlainFile::kind(CarpetaEnvio(respuesta)) == PlainFile::Plain;
    const qint64 largo = comun ? QFileInfo(CarpetaEnvio(respuesta)).size() : 0;
    if (!comun || (largo <= TopeRespuesta && !PlainFile::read(CarpetaEnvio(respuesta), TopeRespuesta, &bytes, &falla))) {
        if (!comun)
            falla = QStringLiteral("%1 es un enlace simbólico o no es un archivo común").arg(CarpetaEnvio(respuesta));
        // A link or something else under the reply's name is not followed: it stays, and is told.
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + falla);
        // With no record it holds nothing back: it is only a file that is not the program's.
        if (!hayRegistro && !comun) {
            if (!FAvisosCarpeta.contains(falla))
                FAvisosCarpeta << falla;
            return QString();
        }
        return QStringLiteral("No se pudo leer la respuesta de Rentas del envío interrumpido del archivo %1 (%2). No se "
                              "procesó ni se borró; sus comprobantes no se envían otra vez mientras esté en la carpeta.")
            .arg(archivo, falla);
    }
    // The reply is set aside for the user; the record goes when the outcome
    // is known, or names the documents whose outcome is not.
    enum TResultado { Conocido, Desconocido, SinDetalle };
    auto apartar = [&](TResultado resultado, const QSet<QString> &claves = {}) {
        const QString apartada = ApartarRespuesta(respuesta, bytes);
        // A record that cannot be turned stays as it is: its documents stay held back.
        if (resultado == Desconocido && hayRegistro) {
            MarcarIncierto(registro, e, claves);
            return apartada;
        }
        // The COT file before its record, so no file outlives the record that
        // names it; another company's hold on the sending keeps it for its clerk.
        if (resultado == Conocido && !ArchivoNombrado(Base, registro))
            BorrarPropio(archivo);
        BorrarPropio(registro);
        return apartada;
    };
    auto apartarPorque = [&](TResultado resultado, const QString &porque) {
        return QStringLiteral("Se encontró la respuesta de Rentas del envío interrumpido del archivo %1: %2. Se guardó "
                              "en %3.")
            .arg(archivo, porque, apartar(resultado));
    };
    if (!hayRegistro)
        return apartarPorque(SinDetalle, QStringLiteral("no quedó el detalle de sus comprobantes y no se procesó"));
    if (largo > TopeRespuesta)
        return apartarPorque(Desconocido, QStringLiteral("es demasiado grande para procesarla y no se procesó"));
    if (error) {
        // Only a whole refusal of the agency settles the file; anything else
        // under that name (empty, cut, junk, an acceptance) says nothing of it.
        bool rechazo = bytes.contains("TBError") && !bytes.contains("TBCOMPROBANTE")
                       && ConvertirRespuesta(bytes, true, respuesta) && cdsError->Active();
        if (rechazo) {
            cdsError->First();
            rechazo = !cdsError->Eof();
        }
        VaciarRespuesta();
        if (!rechazo)
            return apartarPorque(Desconocido, QStringLiteral("no es un rechazo de Rentas que pueda leerse y no se procesó"));
        return apartarPorque(Conocido, QStringLiteral("Rentas había rechazado el archivo"));
    }
    if (!ConvertirRespuesta(bytes, false, respuesta))
        return apartarPorque(Desconocido, QStringLiteral("no pudo interpretarse"));

    QList<TDocRespuesta> documentos = LeerRespuesta(e);
    if (incierto)
        SoloDelIncierto(e, documentos);
    if (!FRespuestaAjena.isEmpty()) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + UnaLinea(FRespuestaAjena, 400));
        return apartarPorque(Desconocido, QStringLiteral("no corresponde a ese envío y no se procesó"));
    }
    TGrabacion g(e);
    GrabarRespuesta(g, documentos);
    // The reply's own text is shown and logged on one line each, and bounded.
    TLineasRespuesta noGrabados;
    QSet<QString> claves;
    QString causa = g.perdido;
    QStringList grabados;
    for (const TAceptado &a : std::as_const(g.aceptados)) {
        if (a.grabado) {
            grabados << UnaLinea(a.Documento(), 40) + QStringLiteral(" - ") + UnaLinea(a.DatosRentas(), 240);
            continue;
        }
        if (causa.isEmpty())
            causa = a.motivo;
        if (!a.tipo.isEmpty())
            claves.insert(Clave(a.tipo, a.ncomp));
        const QString documento = UnaLinea(a.Documento(), 40);
        noGrabados.Agregar(!a.tipo.isEmpty(), documento,
                           documento + QStringLiteral(" - ") + UnaLinea(a.DatosRentas(), 240) + QStringLiteral(" - ")
                               + UnaLinea(a.motivo, 400));
    }
    if (g.sinTransaccion || g.reintentar || !g.completa) {
        // The database refuses writes now: everything stays for the next try.
        return QStringLiteral("La respuesta de Rentas del envío interrumpido del archivo %1 no pudo registrarse todavía "
                              "(%2); se volverá a intentar antes del próximo envío.")
            .arg(archivo, UnaLinea(causa, 400));
    }
    for (const QString &n : noGrabados.Lineas())
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios Aceptado por Rentas y no grabado: ") + n);
    const QHash<QString, QList<int>> indice = e.Indice();
    TLineasRespuesta inciertos;
    for (const TIncierto &i : Inciertos(e, indice, documentos)) {
        const QString documento = UnaLinea(i.Documento(), 40);
        inciertos.Agregar(i.doc != nullptr, documento, documento + QStringLiteral(" - ") + UnaLinea(i.dicho, 240));
        if (i.doc)
            claves.insert(Clave(i.doc->Tipo, i.doc->Numero));
    }
    for (const QString &n : inciertos.Lineas())
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.RecuperarEnvios Sin resultado claro: ") + n);
    if (noGrabados.isEmpty() && inciertos.isEmpty()) {
        // The agency's reasons are told before the reply that holds them goes.
        TLineasRespuesta rechazados;
        for (const TDocRespuesta &r : documentos) {
            if (!r.rechazado || r.errores.isEmpty())
                continue;
            QString motivo;
            const TDocumentoEnviado *d = Ubicar(e, indice, r.unico, motivo);
            QStringList dichos;
            for (const auto &[codigo, descripcion] : r.errores)
                dichos << codigo + u' ' + descripcion;
            const QString documento = UnaLinea(d ? d->Tipo + u' ' + d->Numero : r.unico, 40);
            rechazados.Agregar(d != nullptr, documento,
                               documento + QStringLiteral(" - ") + UnaLinea(Tope(dichos, 4).join(QStringLiteral("; ")), 400));
        }
        if (!ArchivoNombrado(Base, registro))
            BorrarPropio(archivo);
        BorrarPropio(respuesta);
        BorrarPropio(registro);
        // Named, so the clerk does not send them again.
        return TextoCompletado(archivo, grabados, rechazados.Lineas());
    }
    const QString apartada = claves.isEmpty() ? apartar(Conocido) : apartar(Desconocido, claves);
    QString texto;
    if (!noGrabados.isEmpty())
        texto = QStringLiteral("Del envío interrumpido del archivo %1, Rentas aceptó comprobantes que no se pudieron "
                               "registrar:\n%2\n")
                    .arg(archivo, noGrabados.Lineas().join(u'\n'));
    if (!inciertos.isEmpty())
        texto += QStringLiteral("Del envío interrumpido del archivo %1, la respuesta de Rentas no dice qué pasó con estos "
                                "comprobantes:\n%2\n")
                     .arg(archivo, inciertos.Lineas().join(u'\n'));
    return texto + QStringLiteral("Su respuesta se guardó en %1.").arg(apartada);
}

bool TdmGenCOT::LeerIncierto(const QString &Cuit, TEnvioCOT &Envio)
{
    QString porque;
    TLecturaRegistro lectura;
    // One that cannot be read is told by DocumentosRetenidos, and holds its
    // documents back; so does this company's own hold on the sending, until
    // they are recorded.
    return LeerRegistroEnvio(Envio.ArchivoIncierto(), Cuit, Envio, porque, &lectura);
}

void TdmGenCOT::SoloDelIncierto(const TEnvioCOT &Envio, QList<TDocRespuesta> &Documentos)
{
    // RespuestaAjena lets a reply that does not say whose it is pass; beside
    // a record whose sending may have got another reply, it must say so.
    if (FRespuestaAjena.isEmpty() && cdsCOT->Active()) {
        for (cdsCOT->First(); !cdsCOT->Eof() && FRespuestaAjena.isEmpty(); cdsCOT->Next())
            if (Texto(cdsCOT, "nombreArchivo").trimmed().isEmpty()
                || !Texto(cdsCOT, "cuitEmpresa").contains(QRegularExpression(QStringLiteral("[0-9]"))))
                FRespuestaAjena = QStringLiteral("La respuesta de Rentas no dice de qué archivo y empresa es.");
    }
    const QHash<QString, QList<int>> indice = Envio.Indice();
    Documentos.removeIf([&](const TDocRespuesta &r) {
        if (indice.contains(ClaveCodigo(r.unico)))
            return false;
        TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT.RecuperarEnvios ") + Envio.ArchivoIncierto()
                                          + QStringLiteral(" no lista ") + UnaLinea(r.unico, 40)
                                          + QStringLiteral(": se resolvió al anotarlo"));
        return true;
    });
}

QStringList TdmGenCOT::GrabadosPorElEnvio(const TEnvioCOT &Envio)
{
    // Its write-back's gva124 rows carry the sending's sequence.
    QStringList grabados;
    const qint64 secuencia = Envio.Secuencia.toLongLong();
    if (secuencia <= 0)
        return grabados;
    try {
        const ReadBatch lecturas(Conexion()->Backend());
        for (const TDocumentoEnviado &d : Envio.Documentos) {
            const qint64 actual = VinculoActual(d.Tipo, d.Numero);
            if (!RegistradoDespues(actual, d))
                continue;
            const RecordsetPtr rs = Conexion()->OpenQuery(
                QStringLiteral("select NComp_Rent, Cod_Integ, Cot, Filler from Gva124 with (nolock) where Id_A_Renta = ?"),
                {DbValue(actual)});
            if (rs->isEmpty() || rs->value(3).toString().trimmed().toLongLong() != secuencia)
                continue;
            TAceptado a;
            a.tipo = d.Tipo;
            a.ncomp = d.Numero;
            a.numero = QString::number(rs->value(0).toDouble(), 'f', 0);
            a.integridad = rs->value(1).toString().trimmed();
            a.cot = rs->value(2).toString().trimmed();
            grabados << UnaLinea(a.Documento(), 40) + QStringLiteral(" - ") + UnaLinea(a.DatosRentas(), 240);
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT "), e);
    }
    return grabados;
}

// ---- what a sending leaves in the work folder --------------------------------------

QString TdmGenCOT::EmpresaEnvio()
{
    if (!Empresa.isEmpty())
        return Empresa;
    try {
        if (Inicializacion && Inicializacion->Logueo())
            return Inicializacion->Logueo()->ActiveCompanyId().trimmed();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT "), e);
    }
    return QString();
}

bool TdmGenCOT::DocumentosEnEstaBase(const TEnvioCOT &Envio, TCB4DatabaseMV_SQL *Db, bool *Registrado)
{
    bool registrado = false;
    if (!Registrado)
        Registrado = &registrado;
    *Registrado = false;
    // A record without documents has nothing to write back into anyone's database.
    if (Envio.Documentos.isEmpty())
        return true;
    if (!Db)
        Db = Conexion();
    // Every document is here, and one at least still has the link the record
    // left it, or the link of this very sending's write-back (its gva124 row
    // carries the sending's sequence): the others may have been recorded
    // since by a later sending.
    const ReadBatch lecturas(Db->Backend());
    const qint64 secuencia = Envio.Secuencia.toLongLong();
    bool propio = false;
    for (const TDocumentoEnviado &d : Envio.Documentos) {
        const qint64 actual = VinculoActual(d.Tipo, d.Numero, Db);
        if (actual < 0) {
            *Registrado = false;
            return false;
        }
        if (*Registrado)
            continue;
        if (actual == d.Vinculo) {
            propio = true;
        } else if (actual > 0) {
            const RecordsetPtr rs = Db->OpenQuery(
                QStringLiteral("select Filler from Gva124 with (nolock) where Id_A_Renta = ?"), {DbValue(actual)});
            *Registrado = !rs->isEmpty() && secuencia > 0 && rs->value(0).toString().trimmed().toLongLong() == secuencia;
            propio = propio || *Registrado;
        }
    }
    return propio;
}

QHash<QString, QString> TdmGenCOT::OtrasEmpresasDelCuit()
{
    if (FOtrasEmpresas)
        return *FOtrasEmpresas;
    using platform::win::Installation;
    QHash<QString, QString> otras;
    FOtrasSinLeer.clear();
    const QString propia = EmpresaEnvio();
    const QString cuit = CuitEmpresa();
    // Not knowing which one is this, none is another.
    for (const QString &codigo : propia.isEmpty() ? QStringList() : Installation::companyCodes()) {
        const auto c = Installation::company(codigo);
        const QString id = c ? c->id.trimmed() : QString();
        if (id.isEmpty() || id == propia || codigo.compare(propia, Qt::CaseInsensitive) == 0)
            continue;
        QString conexion = c->connectionString;
        try {
            TCB4DataBaseMV db;
            db.SetConnectionString(conexion);
            db.Open();
            const RecordsetPtr rs = db.OpenQuery(QStringLiteral("select CUIT from gva16 with (nolock)"));
            if (rs->isEmpty() || FormatearCuit(rs->value(0).toString()).trimmed() != cuit)
                continue;
        } catch (const std::exception &e) {
            // Unreadable now, it may be of the CUIT.
            LogError(QStringLiteral("TdmGenCOT Base de datos de la empresa ") + codigo + u' ', e);
            conexion.clear();
            FOtrasSinLeer.insert(id);
        }
        otras.insert(id, conexion);
    }
    FOtrasEmpresas = otras;
    return otras;
}

QString TdmGenCOT::ConexionDeEmpresa(const QString &Empresa)
{
    using platform::win::Installation;
    for (const QString &codigo : Installation::companyCodes())
        if (const auto c = Installation::company(codigo); c && c->id.trimmed() == Empresa)
            return c->connectionString;
    return QString();
}

QList<QPair<QString, QString>> TdmGenCOT::RegistradosEnOtrasEmpresas(QStringList *Ilegibles)
{
    QList<QPair<QString, QString>> registrados;
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (!g->Active())
        return registrados;
    if (g->State() == dsEdit || g->State() == dsInsert)
        g->Post();
    QList<QPair<QString, QString>> documentos;
    QSet<QString> vistos;
    const TField *tipo = g->FieldByName(u"T_Comp");
    const TField *numero = g->FieldByName(u"N_Comp");
    for (int i = 0; i < int(g->VisibleRows().size()); ++i) {
        const QString t = g->FieldValueAt(i, tipo).toString();
        const QString n = g->FieldValueAt(i, numero).toString();
        if (!vistos.contains(Clave(t, n))) {
            vistos.insert(Clave(t, n));
            documentos.append({t, n});
        }
    }
    if (documentos.isEmpty())
        return registrados;
    // The agency knows a document by its CUIT, type and number: one that a
    // company of the CUIT recorded is at the agency, whichever company sends it.
    QHash<QString, QString> dichos;
    const QHash<QString, QString> otras = OtrasEmpresasDelCuit();
    const QString cuit = CuitEmpresa();
    QStringList empresas = otras.keys();
    std::sort(empresas.begin(), empresas.end());
    for (const QString &empresa : std::as_const(empresas)) {
        QString conexion = otras.value(empresa);
        // Its CUIT could not be read when the companies were looked through: read again now.
        const bool sinCuit = conexion.isEmpty();
        if (sinCuit)
            conexion = ConexionDeEmpresa(empresa);
        QHash<QString, QString> deEsta;
        try {
            if (conexion.trimmed().isEmpty())
                throw Exception(QStringLiteral("La empresa no tiene una base de datos en la instalación"));
            // A locked database makes each try wait: the one just made tells.
            if (FOtrasSinLeer.remove(empresa))
                throw Exception(QStringLiteral("No se pudo leer su base de datos al buscar las empresas del CUIT"));
            TCB4DataBaseMV db;
            db.SetConnectionString(conexion);
            db.Open();
            const ReadBatch lecturas(db.Backend());
            if (sinCuit) {
                const RecordsetPtr rs = db.OpenQuery(QStringLiteral("select CUIT from gva16 with (nolock)"));
                if (rs->isEmpty() || FormatearCuit(rs->value(0).toString()).trimmed() != cuit)
                    continue;
            }
            for (const auto &[t, n] : std::as_const(documentos)) {
                const qint64 vinculo = VinculoActual(t, n, &db);
                if (vinculo <= 0)
                    continue;
                const RecordsetPtr rs = db.OpenQuery(
                    QStringLiteral("select NComp_Rent, COT from Gva124 with (nolock) where Id_A_Renta = ?"), {DbValue(vinculo)});
                if (rs->isEmpty())
                    continue;
                QString dicho = QStringLiteral("registrado por la empresa %1 con el Nro. Comp. de Rentas %2")
                                    .arg(UnaLinea(empresa, 40))
                                    .arg(rs->value(0).isEmptyOrNull() ? 0 : rs->value(0).toInt64());
                if (const QString cot = rs->value(1).isEmptyOrNull() ? QString() : rs->value(1).toString().trimmed();
                    !cot.isEmpty())
                    dicho += QStringLiteral(" - COT: ") + UnaLinea(cot, 40);
                deEsta.insert(Clave(t, n), dicho);
            }
        } catch (const std::exception &e) {
            // Never skipped in silence: any document may be recorded there, so
            // each is asked about, and held back unless the clerk says to send it.
            LogError(QStringLiteral("TdmGenCOT Base de datos de la empresa ") + empresa + u' ', e);
            deEsta.clear();
            const QString dicho = QStringLiteral("la empresa %1, con el mismo CUIT, puede haberlo registrado: no se pudo "
                                                 "leer su base de datos (la causa está en el registro)")
                                      .arg(UnaLinea(empresa, 40));
            for (const auto &[t, n] : std::as_const(documentos))
                deEsta.insert(Clave(t, n), dicho);
            if (Ilegibles)
                *Ilegibles << empresa;
        }
        for (auto d = deEsta.cbegin(); d != deEsta.cend(); ++d) {
            QString &todo = dichos[d.key()];
            todo += (todo.isEmpty() ? QString() : QStringLiteral("; ")) + d.value();
        }
    }
    for (const auto &[t, n] : std::as_const(documentos))
        if (const auto d = dichos.constFind(Clave(t, n)); d != dichos.cend())
            registrados.append({Clave(t, n), *d});
    return registrados;
}

bool TdmGenCOT::LeerRegistroEnvio(const QString &Nombre, const QString &Cuit, TEnvioCOT &Envio, QString &Porque,
                                  TLecturaRegistro *Lectura, const QByteArray *Leido)
{
    using platform::text::PlainFile;
    Porque.clear();
    TLecturaRegistro lectura;
    if (!Lectura)
        Lectura = &lectura;
    *Lectura = TLecturaRegistro();
    const QString path = CarpetaEnvio(Nombre);
    QByteArray bytes;
    if (Leido)
        bytes = *Leido;
    if (!Leido && !PlainFile::read(path, TopeRegistro, &bytes, &Porque)) {
        // Gone meanwhile: its sending was settled.
        if (PlainFile::kind(path) == PlainFile::Missing) {
            Porque.clear();
            return false;
        }
    } else if (TEnvioCOT leido; !TEnvioCOT::LeerRegistro(Nombre, bytes, Cuit, leido, &Porque)) {
        // Not a whole record of this sending: Porque says why.
    } else if (leido.DeOtraEmpresa(EmpresaEnvio()) && !OtrasEmpresasDelCuit().contains(leido.Empresa)) {
        // Whose it is nobody here can tell: it holds the company back like an unreadable one.
        Porque = QStringLiteral("dice ser de la empresa %1, que no es ninguna empresa de esta instalación con el CUIT %2")
                     .arg(leido.Empresa, Cuit);
    } else {
        // Another company of the same CUIT: not this one's to read, settle or delete.
        bool ajeno = leido.DeOtraEmpresa(EmpresaEnvio());
        auto avisar = [this](const QString &aviso) {
            if (!FSinEmpresa.contains(aviso)) {
                FSinEmpresa << aviso;
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT ") + aviso);
            }
        };
        // An earlier version's record names no company: settled by the wrong
        // one, the write-back of the one that sent it would be lost.
        bool registradoAqui = false;
        if (!ajeno && leido.Empresa.isEmpty()) {
            if (!DocumentosEnEstaBase(leido, nullptr, &registradoAqui)) {
                ajeno = true;
                avisar(QStringLiteral("El registro de envío %1 no dice de qué empresa es y sus comprobantes no están "
                                      "pendientes en la base de datos de esta empresa, así que no se procesó ni se "
                                      "borró: lo resuelve la empresa del mismo CUIT que lo envió.")
                           .arg(path));
            } else {
                // A second company's database is often a copy of the first's:
                // its documents waiting there too, either may have sent it.
                // The database that recorded that very sending's documents
                // tells whose it is; one where they only wait does not.
                QStringList tambien, registradoAlla;
                const QHash<QString, QString> otras = OtrasEmpresasDelCuit();
                for (auto o = otras.cbegin(); o != otras.cend(); ++o) {
                    bool suyos = true, registrado = false;
                    if (!o.value().isEmpty()) {
                        try {
                            TCB4DataBaseMV db;
                            db.SetConnectionString(o.value());
                            db.Open();
                            suyos = DocumentosEnEstaBase(leido, &db, &registrado);
                        } catch (const std::exception &e) {
                            LogError(QStringLiteral("TdmGenCOT "), e);
                        }
                    }
                    if (registrado)
                        registradoAlla << o.key();
                    if (suyos && (registrado || !registradoAqui))
                        tambien << o.key();
                }
                if (!registradoAqui && registradoAlla.size() == 1) {
                    // That company's sending: its documents here are asked about as of any sending of it.
                    ajeno = true;
                    leido.Empresa = registradoAlla.first();
                } else if (!tambien.isEmpty()) {
                    tambien.sort();
                    ajeno = true;
                    Lectura->dudoso = true;
                    Envio = leido;
                    // What the agency gave that sending is lost if the record is simply moved out.
                    QString respuesta;
                    for (const QString &r : {leido.ArchivoRespuesta(), leido.ArchivoRespuestaError()})
                        if (respuesta.isEmpty() && PlainFile::kind(CarpetaEnvio(r)) != PlainFile::Missing)
                            respuesta = CarpetaEnvio(r);
                    avisar(QStringLiteral("El registro de envío %1 no dice de qué empresa es y sus comprobantes están "
                                          "pendientes tanto en esta empresa como en otra del mismo CUIT (código %2), así "
                                          "que no se procesó ni se borró y esos comprobantes no se envían en ninguna de "
                                          "ellas.")
                               .arg(path, tambien.join(QStringLiteral(", ")))
                           + (respuesta.isEmpty()
                                  ? QStringLiteral(" No quedó la respuesta de Rentas a ese envío.")
                                  : QStringLiteral(" La respuesta de Rentas a ese envío está guardada en %1.").arg(respuesta))
                           + QStringLiteral(" Para resolverlo, envíe esos comprobantes desde la ventana de la empresa que "
                                            "hizo ese envío: el programa pregunta si ese envío fue de esa empresa, y con "
                                            "Sí %1. Si no sabe qué empresa lo hizo, verifique en Rentas qué comprobantes "
                                            "de ese envío ya tienen COT (el archivo .txt del mismo nombre, si está en la "
                                            "carpeta, lista los que se enviaron) y no los envíe otra vez; después quite ese "
                                            "registro de la carpeta (muévalo a otra) y vuelva a enviar.")
                                 .arg(respuesta.isEmpty()
                                          ? QStringLiteral("sus comprobantes quedan como de un envío de resultado "
                                                           "desconocido de esa empresa")
                                          : QStringLiteral("lo que Rentas respondió se registra en esa empresa")));
                }
            }
        }
        if (ajeno) {
            Lectura->ajeno = true;
            // Not this company's to settle, but the agency sees its documents
            // by CUIT and number: this company's copies are asked about.
            if (!Lectura->dudoso && leido.DeOtraEmpresa(EmpresaEnvio())) {
                Lectura->otra = leido.Empresa;
                Envio = leido;
            }
            return false;
        }
        // Rewritten later (of unknown outcome), it names its company.
        if (leido.Empresa.isEmpty()) {
            leido.Empresa = EmpresaEnvio();
            Lectura->sinEmpresa = true;
        }
        Envio = leido;
        return true;
    }
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo leer el registro ") + path
                                        + QStringLiteral(": ") + Porque);
    return false;
}

void TdmGenCOT::RegistroIlegible(const QString &Nombre, const QString &Porque)
{
    const QString linea = Nombre + QStringLiteral(": ") + Porque;
    if (!FIlegibles.contains(linea))
        FIlegibles << linea;
}

QString TdmGenCOT::AvisoIlegibles() const
{
    if (FIlegibles.isEmpty())
        return QString();
    return QStringLiteral("No se puede leer el registro de un envío a Rentas que está en la carpeta %1:\n%2\n"
                          "Ese envío puede haber hecho llegar comprobantes de la empresa a Rentas y no se sabe cuáles: "
                          "no se envía ningún comprobante de la empresa hasta resolverlo. Verifique en Rentas qué "
                          "comprobantes ya tienen COT (el archivo .txt del mismo nombre, si está en la carpeta, lista los "
                          "que se enviaron); después quite ese registro de la carpeta (muévalo a otra) y vuelva a enviar.")
        .arg(PathFile, FIlegibles.join(u'\n'));
}

QString TdmGenCOT::AvisosCarpeta()
{
    QString aviso;
    if (!FAvisosCarpeta.isEmpty())
        aviso = QStringLiteral("En la carpeta %1 hay archivos de envíos que no se siguen ni se tocan:\n%2\nQuítelos de la "
                               "carpeta.")
                    .arg(PathFile, FAvisosCarpeta.join(u'\n'));
    if (!FNoAnotados.isEmpty())
        aviso += (aviso.isEmpty() ? QString() : QStringLiteral("\n\n"))
                 + QStringLiteral("No se pudo anotar en la carpeta %1 que el resultado de un envío es desconocido:\n%2\n"
                                  "Su registro queda como está y sus comprobantes siguen retenidos. Libere espacio en el "
                                  "disco (o revise los permisos de la carpeta) y vuelva a enviar: se le preguntará por "
                                  "ellos.")
                       .arg(PathFile, FNoAnotados.join(u'\n'));
    if (!FNoBorrados.isEmpty())
        aviso += (aviso.isEmpty() ? QString() : QStringLiteral("\n\n"))
                 + QStringLiteral("No se pudieron borrar estos archivos de envíos ya resueltos, que no hacen falta:\n%1\n"
                                  "Quítelos de la carpeta %2: el próximo envío intentará otra vez borrar los archivos .txt, "
                                  "pero un registro (.json) o una respuesta (.xml) que quede lo tomará por un envío "
                                  "interrumpido.")
                       .arg(FNoBorrados.join(u'\n'), PathFile);
    for (const QStringList *l : {&FSinEmpresa, &FSinRetencion})
        for (const QString &s : *l)
            aviso += (aviso.isEmpty() ? QString() : QStringLiteral("\n\n")) + s;
    FAvisosCarpeta.clear();
    FNoBorrados.clear();
    FNoAnotados.clear();
    FSinEmpresa.clear();
    FSinRetencion.clear();
    return aviso;
}

bool TdmGenCOT::MarcarIncierto(const QString &Registro, TEnvioCOT Envio, const QSet<QString> &Claves,
                               QList<TDocumentoEnviado> *Quedan)
{
    QList<TDocumentoEnviado> quedan;
    for (const TDocumentoEnviado &d : std::as_const(Envio.Documentos))
        if (Claves.isEmpty() || Claves.contains(Clave(d.Tipo, d.Numero)))
            quedan << d;
    try {
        // Those recorded meanwhile (by another sending) are settled.
        const ReadBatch lecturas(Conexion()->Backend());
        QList<TDocumentoEnviado> sinRegistrar;
        for (const TDocumentoEnviado &d : std::as_const(quedan))
            if (!RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d))
                sinRegistrar << d;
        quedan = sinRegistrar;
    } catch (const std::exception &e) {
        // Unreadable now: every one of them stays held back.
        LogError(QStringLiteral("TdmGenCOT "), e);
    }
    if (Quedan)
        *Quedan = quedan;
    if (quedan.isEmpty() && !Envio.Documentos.isEmpty()) {
        if (!ArchivoNombrado(Envio.Base(), Registro))
            BorrarPropio(Envio.Archivo);
        BorrarPropio(Registro);
        return true;
    }
    Envio.Documentos = quedan;
    QString error;
    // This sending's own record stays locked under its new name before the old one goes.
    const bool vivo = FRegistroVivo && FRegistroVivo->fileName() == CarpetaEnvio(Registro);
    std::unique_ptr<platform::win::FileLock> bloqueo;
    // Never through a link planted under the record's name.
    if (!(vivo ? EscribirRegistroVivo(Envio.ArchivoIncierto(), Envio.ToJson(), platform::text::DurableFile::ReplaceFile,
                                      &error, bloqueo)
               : platform::text::DurableFile::write(CarpetaEnvio(Envio.ArchivoIncierto()), Envio.ToJson(),
                                                    platform::text::DurableFile::ReplaceFile, &error))) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo grabar ") + Envio.ArchivoIncierto()
                                            + QStringLiteral(": ") + error);
        // Only something planted under the name is not ours to touch; a write the
        // disk or the folder refused (full, read-only) leaves the record as it
        // is, still holding its documents back, and is told as what it is.
        using platform::text::PlainFile;
        if (const PlainFile::Kind k = PlainFile::kind(CarpetaEnvio(Envio.ArchivoIncierto()));
            k != PlainFile::Plain && k != PlainFile::Missing)
            FAvisosCarpeta << error;
        else if (!FNoAnotados.contains(error))
            FNoAnotados << error;
        return false;
    }
    TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT Resultado desconocido del archivo ") + Envio.Archivo
                                      + QStringLiteral(": sus comprobantes quedan retenidos"));
    if (Registro != Envio.ArchivoIncierto())
        BorrarPropio(Registro);
    if (vivo)
        FRegistroVivo = std::move(bloqueo);
    return true;
}

void TdmGenCOT::CerrarEnvio()
{
    if (!FRegistroPropio)
        return;
    FRegistroPropio = false;
    const QString registro = FEnvio.ArchivoEnvio();
    const TEstadoEnvio estado = FResultado.Estado;
    const bool respuestaEnDisco = !FRespuestaGuardada.isEmpty() && QFileInfo::exists(CarpetaEnvio(FRespuestaGuardada));
    if (estado == TEstadoEnvio::AceptadosSinGrabar && FGrabacionReintentable && respuestaEnDisco && !FRespuestaError
        && FRespuestaAjena.isEmpty()) {
        // The agency accepted what the database would not take now: the reply
        // and the record wait for the next sending or start, which record them.
        const QString aviso = QStringLiteral("La respuesta de Rentas queda pendiente: se registrará antes del próximo "
                                             "envío o al iniciar el programa.");
        FResultado.Mensaje = FResultado.Mensaje.isEmpty() ? aviso : FResultado.Mensaje + u'\n' + aviso;
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII Respuesta pendiente de registrar: ")
                                            + FRespuestaGuardada);
        return;
    }
    // The reply under the sending's name goes unless it is the only copy kept.
    if (!FRespuestaGuardada.isEmpty() && FResultado.RespuestaGuardada != CarpetaEnvio(FRespuestaGuardada))
        BorrarPropio(FRespuestaGuardada);
    bool incierto = false;
    QSet<QString> claves; // empty: every document of the file
    switch (estado) {
    case TEstadoEnvio::EnvioSinRespuesta:
    case TEstadoEnvio::RespuestaNoInterpretada:
        incierto = true;
        break;
    case TEstadoEnvio::RespuestaIncierta:
    case TEstadoEnvio::AceptadosSinGrabar:
        incierto = true;
        if (FRespuestaAjena.isEmpty())
            claves = FClavesInciertas;
        incierto = !FRespuestaAjena.isEmpty() || !claves.isEmpty();
        break;
    default:
        break;
    }
    // A record that cannot be turned stays as it is: the next sending finds it interrupted.
    if (incierto) {
        MarcarIncierto(registro, FEnvio, claves);
        return;
    }
    // The COT file before its record, so no file outlives the record that names it.
    BorrarPropio(FEnvio.Archivo);
    BorrarPropio(registro);
}

QStringList TdmGenCOT::RegistrosInciertos(const QString &Cuit)
{
    QStringList registros;
    for (const QString &base : TEnvioCOT::Inciertos(PathFile, Cuit))
        registros << base + TEnvioCOT::SufijoIncierto();
    const QString empresa = EmpresaEnvio();
    for (const QString &base : TEnvioCOT::Retenciones(PathFile, Cuit, empresa))
        registros << base + TEnvioCOT::SufijoRetencion(empresa);
    return registros;
}

QHash<QString, TdmGenCOT::TRetenido> TdmGenCOT::DocumentosRetenidos()
{
    using platform::text::PlainFile;
    QHash<QString, TRetenido> retenidos;
    FIlegibles.clear();
    if (PathFile.isEmpty())
        return retenidos;
    const QString cuit = CuitEmpresa();
    const ReadBatch lecturas(Conexion()->Backend());
    // A record no company can be told the owner of: its documents wait here
    // until the clerk settles it, never to be asked about.
    auto retenerDudoso = [&](const TEnvioCOT &e, const QString &registro) {
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            if (!RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d)) {
                TRetenido &r = retenidos[Clave(d.Tipo, d.Numero)];
                if (r.confirmable || r.motivo.isEmpty())
                    r.motivo = QStringLiteral("el registro de envío %1 no dice de qué empresa es").arg(registro);
                r.confirmable = false;
            }
    };
    // A sending of unknown outcome names the document, still unrecorded here:
    // the clerk is asked before it goes again. Archivo names that sending.
    auto retenerIncierto = [&](const TDocumentoEnviado &d, const QString &archivo) {
        if (RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d))
            return false;
        const bool nuevo = !retenidos.contains(Clave(d.Tipo, d.Numero));
        TRetenido &r = retenidos[Clave(d.Tipo, d.Numero)];
        if (nuevo)
            r.confirmable = true;
        if (!r.archivos.contains(archivo))
            r.archivos << archivo;
        if (r.confirmable)
            r.motivo = QStringLiteral("se envió en %1, cuyo resultado no se conoce").arg(ListaArchivos(r.archivos));
        return true;
    };
    // Another company's sending of the CUIT, left unsettled: the agency took
    // or may take its documents as this company's copies of them.
    // This company's own hold on that sending already holds its documents
    // and names the same file: asked about once, under the hold.
    const QStringList propias = EmpresaEnvio().isEmpty() ? QStringList()
                                                         : TEnvioCOT::Retenciones(PathFile, cuit, EmpresaEnvio());
    auto retenerDeOtra = [&](const TEnvioCOT &e) {
        if (propias.contains(e.Base()))
            return;
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            retenerIncierto(d, ArchivoDeOtra(e));
    };
    // A sending another workstation is running: its documents wait for its
    // outcome, and nothing of its record is settled, rewritten nor deleted.
    auto enCurso = [&](const QString &registro) {
        if (!EnCurso(registro))
            return false;
        QByteArray bytes;
        QString porque;
        TEnvioCOT e;
        if (!PlainFile::read(CarpetaEnvio(registro), TopeRegistro, &bytes, &porque)
            || !TEnvioCOT::LeerRegistro(registro, bytes, cuit, e, &porque)) {
            RegistroIlegible(registro, porque);
            return true;
        }
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            if (!RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d)) {
                TRetenido &r = retenidos[Clave(d.Tipo, d.Numero)];
                r.motivo = QStringLiteral("otra estación de trabajo lo está enviando a Rentas ahora, en el archivo %1")
                               .arg(e.Archivo);
                r.confirmable = false;
            }
        return true;
    };
    // Replies the database did not take yet: the agency has these documents.
    for (const QString &base : TEnvioCOT::Pendientes(PathFile, cuit)) {
        TEnvioCOT e;
        e.Archivo = base + QStringLiteral(".txt");
        const QString registro = e.ArchivoEnvio();
        if (enCurso(registro))
            continue;
        QString porque;
        TLecturaRegistro lectura;
        if (!LeerRegistroEnvio(registro, cuit, e, porque, &lectura)) {
            if (lectura.dudoso)
                retenerDudoso(e, registro);
            else if (!lectura.otra.isEmpty())
                retenerDeOtra(e);
            else if (!porque.isEmpty())
                RegistroIlegible(registro, porque);
            continue;
        }
        // A record with no reply beside it is a sending whose outcome could not be noted yet.
        using platform::text::PlainFile;
        const bool conRespuesta = PlainFile::kind(CarpetaEnvio(e.ArchivoRespuesta())) != PlainFile::Missing
                                  || PlainFile::kind(CarpetaEnvio(e.ArchivoRespuestaError())) != PlainFile::Missing;
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            if (!RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d)) {
                TRetenido &r = retenidos[Clave(d.Tipo, d.Numero)];
                if (r.confirmable || r.motivo.isEmpty())
                    r.motivo = conRespuesta
                                   ? QStringLiteral("la respuesta de Rentas al archivo %1 todavía no se registró").arg(e.Archivo)
                                   : QStringLiteral("el envío del archivo %1 se interrumpió y se desconoce su resultado")
                                         .arg(e.Archivo);
                r.confirmable = false;
            }
    }
    const QString propia = EmpresaEnvio();
    for (const QString &registro : RegistrosInciertos(cuit)) {
        TEnvioCOT e;
        e.Archivo = TEnvioCOT::SinSufijo(registro) + QStringLiteral(".txt");
        const bool retencion = registro != e.ArchivoIncierto();
        if (!retencion && enCurso(registro))
            continue;
        // A hold whose sending's record names this company (the program
        // stopped between claiming the record and removing the hold) says
        // nothing the record does not: the record holds the documents.
        if (retencion) {
            bool redundante = false;
            for (const QString &n : {e.ArchivoEnvio(), e.ArchivoIncierto()}) {
                QByteArray bytes;
                TEnvioCOT suyo;
                redundante = redundante
                             || (PlainFile::kind(CarpetaEnvio(n)) == PlainFile::Plain
                                 && PlainFile::read(CarpetaEnvio(n), TopeRegistro, &bytes)
                                 && TEnvioCOT::LeerRegistro(n, bytes, cuit, suyo) && suyo.Empresa == propia);
            }
            if (redundante) {
                TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT El registro de envío de ") + e.Archivo
                                                  + QStringLiteral(" es de esta empresa; se borra ") + registro);
                BorrarPropio(registro);
                continue;
            }
        }
        QString porque;
        TLecturaRegistro lectura;
        if (!LeerRegistroEnvio(registro, cuit, e, porque, &lectura)) {
            if (lectura.dudoso)
                retenerDudoso(e, registro);
            else if (!lectura.otra.isEmpty() && !retencion)
                retenerDeOtra(e);
            else if (!porque.isEmpty())
                RegistroIlegible(registro, porque);
            continue;
        }
        int sinRegistrar = 0;
        // Recorded since (by a later sending the clerk confirmed, or found in the agency): settled.
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            if (retenerIncierto(d, e.Archivo))
                ++sinRegistrar;
        if (sinRegistrar == 0) {
            TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT Los comprobantes del archivo ") + e.Archivo
                                              + QStringLiteral(" ya están registrados; se borran sus archivos"));
            // The COT file before its record, by the last record or hold that names it.
            if (!ArchivoNombrado(e.Base(), registro))
                BorrarPropio(e.Archivo);
            // The agency's reply kept beside the record was that sending's:
            // left behind, the next start would take it for an interrupted one.
            if (!retencion)
                BorrarRespuestas(e);
            BorrarPropio(registro);
        } else if (lectura.sinEmpresa) {
            // An earlier version's record, known now to be this company's:
            // named, it stays so once a later sending records its documents here.
            QString error;
            if (!platform::text::DurableFile::write(CarpetaEnvio(registro), e.ToJson(),
                                                   platform::text::DurableFile::ReplaceFile, &error))
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo grabar ") + registro
                                                    + QStringLiteral(": ") + error);
        }
    }
    // A hold under a code no company of the CUIT has here (a company whose
    // code changed or that was removed, or a file put there by hand): no
    // company reads, settles nor deletes it, so the clerk is told.
    const QHash<QString, QString> otras = propia.isEmpty() ? QHash<QString, QString>() : OtrasEmpresasDelCuit();
    for (const QString &f : propia.isEmpty() ? QStringList()
                                             : QDir(PathFile).entryList({QStringLiteral("TB_") + cuit
                                                                         + QStringLiteral("_*_Incierto_*.json")},
                                                                        QDir::Files | QDir::Dirs | QDir::System
                                                                            | QDir::NoDotAndDotDot)) {
        const qsizetype i = f.lastIndexOf(QLatin1String("_Incierto_"));
        const QString codigo = f.mid(i + 10, f.size() - 5 - (i + 10));
        if (codigo == propia || otras.contains(codigo) || !TEnvioCOT::BaseValida(f.left(i), cuit))
            continue;
        const QString aviso =
            QStringLiteral("El archivo %1 dice que la empresa de código \"%2\" retiene comprobantes de un envío que pueden "
                           "haber llegado a Rentas, pero ninguna empresa de esta instalación con el CUIT %3 tiene ese código "
                           "(se cambió el código de la empresa, se la quitó o el archivo se puso a mano), así que no se "
                           "tiene en cuenta ni se borra. Si esos comprobantes son de una empresa que ahora tiene otro "
                           "código, verifique en Rentas cuáles ya tienen COT antes de enviarlos desde ella (el archivo los "
                           "lista); después quite ese archivo de la carpeta (muévalo a otra).")
                .arg(CarpetaEnvio(f), UnaLinea(codigo, 40), cuit);
        if (!FSinEmpresa.contains(aviso)) {
            FSinEmpresa << aviso;
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT ") + aviso);
        }
    }
    return retenidos;
}

QHash<QString, QStringList> TdmGenCOT::ConfirmarReenvioInciertos()
{
    QHash<QString, QStringList> confirmados;
    FPreguntados.clear();
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (PathFile.isEmpty() || !g->Active())
        return confirmados;
    const QString cuit = CuitEmpresa();
    QStringList registros = RegistrosInciertos(cuit);
    // Another company's sending left unsettled is of unknown outcome here.
    QSet<QString> pendientes;
    for (const QString &base : TEnvioCOT::Pendientes(PathFile, cuit)) {
        TEnvioCOT e;
        e.Archivo = base + QStringLiteral(".txt");
        pendientes.insert(e.ArchivoEnvio());
        registros << e.ArchivoEnvio();
    }
    // A document another company of the CUIT recorded is at the agency already.
    QStringList ilegibles;
    const QList<QPair<QString, QString>> deOtras = RegistradosEnOtrasEmpresas(&ilegibles);
    if (registros.isEmpty() && deOtras.isEmpty())
        return confirmados;
    const QSet<QString> enGrilla = DocumentosDeLaGrilla();
    const QStringList propias = EmpresaEnvio().isEmpty() ? QStringList()
                                                         : TEnvioCOT::Retenciones(PathFile, cuit, EmpresaEnvio());
    // A hold on a record the clerk has just answered about is not asked about twice:
    // claimed, the hold stands for that answer; denied, the record holds its documents.
    QSet<QString> reclamados;
    for (auto r = FReclamados.cbegin(); r != FReclamados.cend(); ++r)
        reclamados.insert(TEnvioCOT::SinSufijo(r.key()));
    reclamados.unite(FNegados);
    // Each document once, with every sending of unknown outcome it is in.
    QStringList orden;
    QHash<QString, QString> nombres;
    {
        const ReadBatch lecturas(Conexion()->Backend());
        for (const QString &registro : registros) {
            TEnvioCOT e;
            e.Archivo = TEnvioCOT::SinSufijo(registro) + QStringLiteral(".txt");
            if (registro != e.ArchivoIncierto() && reclamados.contains(e.Base()))
                continue;
            // A sending another workstation runs now is not asked about: it holds its documents back.
            if ((registro == e.ArchivoIncierto() || registro == e.ArchivoEnvio()) && EnCurso(registro))
                continue;
            QString porque;
            TLecturaRegistro lectura;
            const bool propio = LeerRegistroEnvio(registro, cuit, e, porque, &lectura);
            // This company's own sending that waits for its reply is not asked about.
            if (propio && pendientes.contains(registro))
                continue;
            if (!propio && lectura.otra.isEmpty()) {
                // A record that cannot be read holds every sending back: nothing to ask.
                if (!porque.isEmpty() && !pendientes.contains(registro))
                    return {};
                continue;
            }
            // This company's own hold on that sending names the same file.
            if (!propio && propias.contains(e.Base()))
                continue;
            const QString archivo = propio ? e.Archivo : ArchivoDeOtra(e);
            for (const TDocumentoEnviado &d : std::as_const(e.Documentos)) {
                const QString clave = Clave(d.Tipo, d.Numero);
                // A document listed twice in one record names its file once.
                if (!enGrilla.contains(clave) || confirmados.value(clave).contains(archivo) ||
                    RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d))
                    continue;
                if (!confirmados.contains(clave)) {
                    orden << clave;
                    nombres.insert(clave, d.Tipo + u' ' + d.Numero);
                }
                confirmados[clave] << archivo;
            }
        }
    }
    QHash<QString, QString> registrados;
    for (const auto &[clave, dicho] : deOtras) {
        if (!confirmados.contains(clave)) {
            orden << clave;
            nombres.insert(clave, QString(clave).replace(u'|', u' '));
        }
        confirmados[clave] << dicho;
        registrados.insert(clave, dicho);
    }
    if (orden.isEmpty())
        return confirmados;
    QStringList lista;
    for (const QString &clave : std::as_const(orden)) {
        QStringList archivos = confirmados[clave];
        QStringList partes;
        if (const auto r = registrados.constFind(clave); r != registrados.cend()) {
            archivos.removeOne(*r);
            partes << *r;
        }
        if (!archivos.isEmpty())
            partes.prepend((archivos.size() == 1 ? QStringLiteral("archivo ") : QStringLiteral("archivos "))
                           + Tope(archivos, 4).join(QStringLiteral(", ")));
        lista << nombres.value(clave) + QStringLiteral(" (") + partes.join(QStringLiteral("; ")) + u')';
    }
    lista = Tope(lista);
    FPreguntados = QSet<QString>(orden.cbegin(), orden.cend());
    // Sent again by mistake, the goods get two COT numbers: No is the default.
    const bool si = MirvaMessageBox((!ilegibles.isEmpty()
                                         ? QStringLiteral("Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                          "cuyo resultado no se conoce, o puede haberlos registrado otra "
                                                          "empresa con el mismo CUIT cuya base de datos no se pudo "
                                                          "leer:\n")
                                     : registrados.isEmpty()
                                         ? QStringLiteral("Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                          "cuyo resultado no se conoce:\n")
                                         : QStringLiteral("Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                          "cuyo resultado no se conoce, o ya los registró otra empresa "
                                                          "con el mismo CUIT:\n"))
                                        + lista.join(u'\n')
                                        + QStringLiteral("\nVerifique en Rentas si ya tienen COT. ¿Desea enviarlos "
                                                         "nuevamente?"),
                                    GenCotTitulo, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                    == IDYES;
    TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Reenvío de comprobantes de resultado "
                                                   "desconocido: ")
                                        + (si ? QStringLiteral("Sí") : QStringLiteral("No")) + QStringLiteral(" - ")
                                        + lista.join(QStringLiteral(", ")));
    if (!si)
        confirmados.clear();
    return confirmados;
}


QByteArray TdmGenCOT::HuellaRespuesta(const TEnvioCOT &Envio, QString &Respuesta, bool &Error, QByteArray *Bytes,
                                      bool *Leida, QString *Falla)
{
    using platform::text::PlainFile;
    Respuesta.clear();
    Error = false;
    PlainFile::Kind tipo = PlainFile::kind(CarpetaEnvio(Envio.ArchivoRespuesta()));
    if (tipo != PlainFile::Missing) {
        Respuesta = Envio.ArchivoRespuesta();
    } else if (tipo = PlainFile::kind(CarpetaEnvio(Envio.ArchivoRespuestaError())); tipo != PlainFile::Missing) {
        Respuesta = Envio.ArchivoRespuestaError();
        Error = true;
    }
    QByteArray bytes;
    QString falla;
    // A link is never followed: it is named, and says nothing.
    const bool leida = !Respuesta.isEmpty() && tipo == PlainFile::Plain
                       && PlainFile::read(CarpetaEnvio(Respuesta), TopeRespuesta, &bytes, &falla);
    QByteArray huella = Respuesta.toUtf8() + '\0' + QByteArray::number(int(tipo)) + '\0';
    huella += leida ? QByteArrayLiteral("1") + bytes : QByteArrayLiteral("0");
    if (Bytes)
        *Bytes = bytes;
    if (Leida)
        *Leida = leida;
    if (Falla)
        *Falla = falla;
    return huella;
}

QStringList TdmGenCOT::LoRespondido(const TEnvioCOT &Envio, QString &Respuesta, QByteArray *Huella)
{
    QStringList dicho;
    bool error = false, leida = false;
    QByteArray bytes;
    QString falla;
    const QByteArray huella = HuellaRespuesta(Envio, Respuesta, error, &bytes, &leida, &falla);
    if (Huella)
        *Huella = huella;
    if (Respuesta.isEmpty())
        return dicho;
    if (!leida) {
        dicho << QStringLiteral("(no se pudo leer%1)").arg(falla.isEmpty() ? QString() : QStringLiteral(": ") + UnaLinea(falla));
        return dicho;
    }
    const QString ajenaAntes = FRespuestaAjena;
    try {
        if (error) {
            QStringList lineas;
            if (ConvertirRespuesta(bytes, true, Respuesta) && cdsError->Active())
                for (cdsError->First(); !cdsError->Eof(); cdsError->Next())
                    lineas << QStringLiteral("Rentas rechazó el archivo: ")
                                  + UnaLinea(Texto(cdsError, "codigoError") + u' ' + Texto(cdsError, "mensajeError"));
            lineas.removeDuplicates();
            dicho << Tope(lineas);
        } else if (ConvertirRespuesta(bytes, false, Respuesta)) {
            const QHash<QString, QList<int>> indice = Envio.Indice();
            const QList<TDocRespuesta> documentos = LeerRespuesta(Envio);
            if (!FRespuestaAjena.isEmpty())
                dicho << UnaLinea(FRespuestaAjena, 400);
            // What the reply says of each document of the record (the first it says), and of what else it names.
            QHash<const TDocumentoEnviado *, QString> deCadaUno;
            QStringList otros, codigos;
            QHash<QString, int> veces;
            for (const TDocRespuesta &r : documentos) {
                QString estado;
                if (r.aceptado) {
                    estado = QStringLiteral("aceptado, Nro. Comp. de Rentas: %1 - Cód. de Integridad: %2")
                                 .arg(UnaLinea(r.numero, 40), UnaLinea(r.integridad, 80));
                    if (!r.cot.isEmpty())
                        estado += QStringLiteral(" - COT: ") + UnaLinea(r.cot, 40);
                } else if (r.rechazado) {
                    QStringList errores;
                    for (const auto &e : r.errores)
                        errores << e.first + u' ' + e.second;
                    estado = QStringLiteral("rechazado")
                             + (errores.isEmpty() ? QString()
                                                  : QStringLiteral(" (") + UnaLinea(errores.join(QStringLiteral("; ")), 100) + u')');
                } else {
                    estado = QStringLiteral("Rentas no informó si lo procesó");
                }
                QString motivo;
                if (const TDocumentoEnviado *d = Ubicar(Envio, indice, r.unico, motivo)) {
                    if (!deCadaUno.contains(d))
                        deCadaUno.insert(d, estado);
                    continue;
                }
                // Nothing of it is recorded: what it was is enough.
                const QString codigo = UnaLinea(r.unico, 40);
                if (veces[codigo]++ == 0) {
                    codigos << codigo;
                    otros << codigo + QStringLiteral(" (no es un comprobante de ese envío): ")
                                 + (r.aceptado ? QStringLiteral("aceptado")
                                               : r.rechazado ? QStringLiteral("rechazado")
                                                             : QStringLiteral("Rentas no informó si lo procesó"));
                }
            }
            QStringList lineas;
            for (const TDocumentoEnviado &d : Envio.Documentos)
                lineas << UnaLinea(d.Tipo + u' ' + d.Numero, 40) + QStringLiteral(": ")
                              + deCadaUno.value(&d, QStringLiteral("Rentas no lo menciona"));
            dicho << Tope(lineas);
            for (qsizetype i = 0; i < otros.size(); ++i)
                if (const int n = veces.value(codigos.at(i)); n > 1)
                    otros[i] += QStringLiteral(" (%1 veces)").arg(n);
            dicho << Tope(otros, 4);
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT "), e);
    }
    VaciarRespuesta();
    FRespuestaAjena = ajenaAntes;
    if (dicho.isEmpty())
        dicho << QStringLiteral("(no pudo interpretarse)");
    return dicho;
}

QHash<QString, TdmGenCOT::TReclamo> TdmGenCOT::ConfirmarRegistrosSinEmpresa()
{
    using platform::text::PlainFile;
    QHash<QString, TReclamo> reclamados;
    FNegados.clear();
    FSinConstancia.clear();
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    if (PathFile.isEmpty() || !g->Active() || EmpresaEnvio().isEmpty())
        return reclamados;
    const QString cuit = CuitEmpresa();
    QStringList registros;
    for (const QString &base : TEnvioCOT::Pendientes(PathFile, cuit))
        registros << base + TEnvioCOT::SufijoEnvio();
    for (const QString &base : TEnvioCOT::Inciertos(PathFile, cuit))
        registros << base + TEnvioCOT::SufijoIncierto();
    if (registros.isEmpty())
        return reclamados;
    const QSet<QString> enGrilla = DocumentosDeLaGrilla();
    for (const QString &registro : std::as_const(registros)) {
        if (PlainFile::kind(CarpetaEnvio(registro)) != PlainFile::Plain || EnCurso(registro))
            continue;
        QByteArray contenido;
        QString porque;
        if (!PlainFile::read(CarpetaEnvio(registro), TopeRegistro, &contenido, &porque))
            continue;
        TEnvioCOT e;
        e.Archivo = registro.left(registro.lastIndexOf(u'_')) + QStringLiteral(".txt");
        TLecturaRegistro lectura;
        if (LeerRegistroEnvio(registro, cuit, e, porque, &lectura, &contenido) || !lectura.dudoso)
            continue;
        QStringList documentos;
        bool retiene = false;
        {
            const ReadBatch lecturas(Conexion()->Backend());
            for (const TDocumentoEnviado &d : std::as_const(e.Documentos)) {
                documentos << UnaLinea(d.Tipo + u' ' + d.Numero, 40);
                retiene = retiene
                          || (enGrilla.contains(Clave(d.Tipo, d.Numero))
                              && !RegistradoDespues(VinculoActual(d.Tipo, d.Numero), d));
            }
        }
        if (!retiene)
            continue;
        QString respuesta;
        QByteArray huella;
        const QStringList dicho = LoRespondido(e, respuesta, &huella);
        const QString texto =
            QStringLiteral("El registro de envío %1 no dice de qué empresa es, y sus comprobantes están pendientes tanto en "
                           "esta empresa como en otra del mismo CUIT. Ese envío llevó:\n%2\n")
                .arg(registro, Tope(documentos).join(u'\n'))
            + (respuesta.isEmpty() ? QStringLiteral("No quedó la respuesta de Rentas a ese envío.\n")
                                   : QStringLiteral("Rentas le respondió (%1):\n%2\n").arg(respuesta, dicho.join(u'\n')))
            + QStringLiteral("¿Ese envío lo hizo esta empresa? Responda Sí sólo si está seguro: %1")
                  // A reply beside a record of unknown outcome is read with it too.
                  .arg(respuesta.isEmpty()
                           ? QStringLiteral("sus comprobantes quedarán como de un envío de esta empresa cuyo "
                                            "resultado no se conoce.")
                           : QStringLiteral("lo que Rentas respondió se registrará en esta empresa."));
        // Claimed by the wrong company, the other's COT numbers land here: No is the default.
        const bool si = MirvaMessageBox(texto, GenCotTitulo, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Registro sin empresa ") + registro
                                            + QStringLiteral(" es de esta empresa: ")
                                            + (si ? QStringLiteral("Sí") : QStringLiteral("No")));
        if (!si) {
            // A hold of this company on that sending stays: it may stand for another
            // workstation's Sí whose claim has not run yet, and dropped, the documents
            // would go again once the other company takes the record. The record
            // itself holds them back now, so the hold is not asked about this time.
            FNegados.insert(TEnvioCOT::SinSufijo(registro));
            continue;
        }
        reclamados.insert(registro, TReclamo{contenido, huella});
        // On disk at once: lost with the program before the turn, the answer
        // would leave these documents free to go again once the other company
        // takes the record. Written outside the turn, another workstation's
        // clean-up may take its temporary file (its clock need not be this
        // one's): it is read back, and written again while it is not there.
        QString nombre, error;
        QList<TDocumentoEnviado> faltan;
        bool escrita = false;
        for (int intento = 0; intento < 3 && !escrita; ++intento) {
            escrita = EscribirRetencion(e, nombre, error, faltan);
            if (!escrita)
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo grabar ") + nombre
                                                    + QStringLiteral(": ") + error);
            if (!faltan.isEmpty())
                break;
        }
        if (escrita)
            continue;
        // Told now, whatever becomes of this sending; and its documents stay
        // out of it, so none goes on an answer that nothing remembers.
        QStringList sueltos;
        for (const TDocumentoEnviado &d : faltan.isEmpty() ? e.Documentos : faltan) {
            sueltos << UnaLinea(d.Tipo + u' ' + d.Numero, 40);
            FSinConstancia.insert(Clave(d.Tipo, d.Numero),
                                  QStringLiteral("no se pudo dejar constancia de que el envío del archivo %1 es de esta "
                                                 "empresa (%2)")
                                      .arg(e.Archivo, UnaLinea(error, 400)));
        }
        MirvaMessageBox(QStringLiteral("No se pudo dejar constancia en la carpeta de que el envío del archivo %1 es de esta "
                                       "empresa (%2). Estos comprobantes no se enviarán en este envío; pueden haber llegado "
                                       "a Rentas, y si el programa se detiene antes de terminar, un próximo envío no "
                                       "preguntará antes de enviarlos. Verifíquelos en Rentas antes de enviarlos otra vez:\n%3")
                            .arg(e.Archivo, UnaLinea(error, 400), Tope(sueltos).join(u'\n')),
                        GenCotTitulo, MB_OK | MB_ICONWARNING);
    }
    return reclamados;
}

void TdmGenCOT::ReclamarRegistros(QHash<QString, QString> &Retener)
{
    using platform::text::PlainFile;
    const QString cuit = CuitEmpresa();
    for (auto r = FReclamados.cbegin(); r != FReclamados.cend(); ++r) {
        const QString &registro = r.key();
        TEnvioCOT e;
        e.Archivo = registro.left(registro.lastIndexOf(u'_')) + QStringLiteral(".txt");
        QByteArray ahora;
        QString porque;
        const PlainFile::Kind tipo = PlainFile::kind(CarpetaEnvio(registro));
        const bool leido = tipo == PlainFile::Plain && PlainFile::read(CarpetaEnvio(registro), TopeRegistro, &ahora, &porque);
        QString respuesta;
        bool error = false;
        const bool mismaRespuesta = HuellaRespuesta(e, respuesta, error) == r->respuesta;
        // Nothing is settled on the clerk's word but the record and reply he was shown.
        QString motivo;
        bool perdido = false, tomado = false, otraVez = false;
        TLecturaRegistro lectura;
        if (tipo == PlainFile::Missing) {
            motivo = QStringLiteral("el registro de envío %1 ya no está en la carpeta: otro envío lo resolvió o alguien lo "
                                    "retiró después de su respuesta")
                         .arg(registro);
            perdido = true;
        } else if (!leido) {
            motivo = QStringLiteral("el registro de envío %1 fue reemplazado después de su respuesta por algo que no se "
                                    "lee como un archivo común")
                         .arg(registro);
        } else if (ahora != r->registro) {
            TEnvioCOT nuevo;
            if (!TEnvioCOT::LeerRegistro(registro, ahora, cuit, nuevo) || nuevo.Empresa.isEmpty()) {
                otraVez = true;
                motivo = QStringLiteral("el registro de envío %1 cambió después de su respuesta (se le preguntará otra vez "
                                        "en el próximo envío)")
                             .arg(registro);
            } else if (nuevo.Empresa == EmpresaEnvio()) {
                // Claimed from another workstation of this company: it is settled as its own.
                TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Registro ") + registro
                                                    + QStringLiteral(" ya tomado como de esta empresa en otra estación"));
                SoltarRetencion(TEnvioCOT::SinSufijo(registro));
                continue;
            } else {
                motivo = QStringLiteral("el registro de envío %1 lo tomó la empresa %2 después de su respuesta")
                             .arg(registro, UnaLinea(nuevo.Empresa, 40));
                tomado = true;
            }
        } else if (!mismaRespuesta) {
            otraVez = true;
            motivo = QStringLiteral("la respuesta de Rentas junto al registro de envío %1 cambió o se retiró después de "
                                    "su respuesta (se le preguntará otra vez en el próximo envío)")
                         .arg(registro);
        } else if (LeerRegistroEnvio(registro, cuit, e, porque, &lectura, &ahora) || !lectura.dudoso) {
            otraVez = true;
            motivo = QStringLiteral("el registro de envío %1 ya no está pendiente en las dos empresas como se le mostró")
                         .arg(registro);
        } else {
            e.Empresa = EmpresaEnvio();
            QString error;
            // Never through a link planted under the record's name, nor over a live sending's record.
            if (PlainFile::kind(CarpetaEnvio(registro)) == PlainFile::Plain && !EnCurso(registro)
                && platform::text::DurableFile::write(CarpetaEnvio(registro), e.ToJson(),
                                                      platform::text::DurableFile::ReplaceFile, &error)) {
                TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Registro ") + registro
                                                    + QStringLiteral(" tomado como de la empresa ") + e.Empresa);
                // It is this company's now: no longer told as nobody's. The
                // record holds its documents itself: the hold written at the
                // answer goes (left by a kill, the next turn drops it).
                FSinEmpresa.removeIf([&](const QString &a) { return a.contains(CarpetaEnvio(registro)); });
                SoltarRetencion(TEnvioCOT::SinSufijo(registro));
                continue;
            }
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo grabar ") + registro
                                                + QStringLiteral(": ") + error);
            otraVez = true;
            motivo = QStringLiteral("no se pudo anotar en el registro de envío %1 que es de esta empresa%2 (se le "
                                    "preguntará otra vez en el próximo envío)")
                         .arg(registro, error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        }
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII Registro ") + registro
                                            + QStringLiteral(" no se tomó como de esta empresa: ") + motivo);
        // The answer was about a record and reply that are no longer as the
        // clerk saw them: it does not stand. The record itself still holds the
        // documents back (nameless, pending in both, it asks again; readable
        // as this company's, it is settled here; not pending here, they are
        // not this company's to send), so the hold written at the answer goes.
        // Gone, taken, or replaced by a stranger, it is all that remembers his word.
        if (otraVez)
            SoltarRetencion(TEnvioCOT::SinSufijo(registro));
        TEnvioCOT antes;
        if (!TEnvioCOT::LeerRegistro(registro, r->registro, cuit, antes))
            continue;
        // Gone, or taken by another company: its documents are still this
        // company's to settle, as its clerk believes they went, even with a
        // reply left behind (set aside, without its record, at the next start).
        // A hold of its own asks before a later sending sends them again.
        if (perdido || tomado)
            motivo += GrabarRetencion(antes);
        for (const TDocumentoEnviado &d : std::as_const(antes.Documentos))
            Retener.insert(Clave(d.Tipo, d.Numero), motivo);
    }
    FReclamados.clear();
}

bool TdmGenCOT::EscribirRetencion(TEnvioCOT Envio, QString &Nombre, QString &Error, QList<TDocumentoEnviado> &Faltan)
{
    using platform::text::DurableFile;
    using platform::text::PlainFile;
    Envio.Empresa = EmpresaEnvio();
    Nombre = Envio.ArchivoRetencion(Envio.Empresa);
    Error.clear();
    Faltan.clear();
    if (Nombre.isEmpty()) {
        Error = QStringLiteral("el código de la empresa \"%1\" no puede formar parte del nombre de un archivo")
                    .arg(UnaLinea(Envio.Empresa, 40));
        return false;
    }
    // Its temporary file is locked from its creation: another sending's
    // clean-up leaves it alone, so it is never taken before it is in place.
    platform::win::FileLock escribiendo(CarpetaEnvio(Nombre));
    const bool escrita = DurableFile::write(CarpetaEnvio(Nombre), Envio.ToJson(), DurableFile::NoReplace, &Error,
                                            DurableFile::UsualAccess, [&](int fd, QString *error) {
                                                if (escribiendo.adopt(fd, CarpetaEnvio(Nombre)))
                                                    return true;
                                                if (error)
                                                    *error = escribiendo.errorString();
                                                return false;
                                            });
    escribiendo.unlock();
    // Read back whether written now or already there (at the clerk's answer,
    // or by another workstation of this company from an answer of its own):
    // only a valid hold on disk holds anything, and only what it lists.
    QByteArray ya;
    TEnvioCOT hay;
    if (PlainFile::kind(CarpetaEnvio(Nombre)) != PlainFile::Plain || !PlainFile::read(CarpetaEnvio(Nombre), TopeRegistro, &ya)
        || !TEnvioCOT::LeerRegistro(Nombre, ya, CuitEmpresa(), hay)) {
        if (escrita)
            Error = QStringLiteral("no se encontró en la carpeta después de grabarla");
        return false;
    }
    QSet<QString> tiene;
    for (const TDocumentoEnviado &d : std::as_const(hay.Documentos))
        tiene.insert(Clave(d.Tipo, d.Numero) + u'|' + QString::number(d.Vinculo));
    for (const TDocumentoEnviado &d : std::as_const(Envio.Documentos))
        if (!tiene.contains(Clave(d.Tipo, d.Numero) + u'|' + QString::number(d.Vinculo)))
            Faltan << d;
    if (Faltan.isEmpty()) {
        if (escrita)
            TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Registro ") + Nombre
                                                + QStringLiteral(" grabado como de la empresa ") + Envio.Empresa);
        return true;
    }
    Error = QStringLiteral("ya hay en la carpeta una constancia de esta empresa para ese archivo que no los incluye");
    return false;
}

QString TdmGenCOT::GrabarRetencion(TEnvioCOT Envio)
{
    using platform::text::PlainFile;
    QString nombre, error;
    QList<TDocumentoEnviado> faltan;
    if (EscribirRetencion(Envio, nombre, error, faltan))
        return QStringLiteral("; quedó como de un envío de esta empresa cuyo resultado no se conoce (%1)").arg(nombre);
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT No se pudo grabar ") + nombre + QStringLiteral(": ") + error);
    // A link or anything else under its name is told, never followed nor removed.
    if (const PlainFile::Kind k = nombre.isEmpty() ? PlainFile::Missing : PlainFile::kind(CarpetaEnvio(nombre));
        k != PlainFile::Plain && k != PlainFile::Missing) {
        const QString extrano = QStringLiteral("%1 es un enlace simbólico o no es un archivo común").arg(CarpetaEnvio(nombre));
        if (!FAvisosCarpeta.contains(extrano))
            FAvisosCarpeta << extrano;
    }
    // Told whole, whatever else stops the sending: a later one will not ask
    // about these (a hold found there asks about its own documents only).
    QStringList documentos;
    const QList<TDocumentoEnviado> &sueltos = faltan.isEmpty() ? Envio.Documentos : faltan;
    for (const TDocumentoEnviado &d : sueltos)
        documentos << UnaLinea(d.Tipo + u' ' + d.Numero, 40);
    if (!faltan.isEmpty()) {
        FSinRetencion << QStringLiteral("Estos comprobantes del archivo %1 pueden haber llegado a Rentas, pero la constancia "
                                        "de que esta empresa retiene comprobantes de ese archivo (%2) no los incluye y no "
                                        "se reemplaza, así que un próximo envío no preguntará antes de enviarlos. "
                                        "Verifíquelos en Rentas antes de enviarlos otra vez:\n%3")
                              .arg(Envio.Archivo, nombre, Tope(documentos).join(u'\n'));
        return QStringLiteral("; la constancia de que esta empresa retiene comprobantes de ese archivo (%1) no incluye "
                              "%2, así que un próximo envío no preguntará antes de enviarlo%3")
            .arg(nombre, Tope(documentos, 4).join(QStringLiteral(", ")),
                 documentos.size() == 1 ? QString() : QStringLiteral("s"));
    }
    FSinRetencion << QStringLiteral("Estos comprobantes del archivo %1 pueden haber llegado a Rentas, pero no se pudo dejar "
                                    "constancia de que esta empresa los retiene (%2), así que un próximo envío no "
                                    "preguntará antes de enviarlos. Verifíquelos en Rentas antes de enviarlos otra vez:\n%3")
                          .arg(Envio.Archivo, error, Tope(documentos).join(u'\n'));
    return QStringLiteral("; no se pudo dejar constancia de que pueden haber llegado a Rentas (%1), así que un próximo "
                          "envío no preguntará antes de enviarlos")
        .arg(error);
}

void TdmGenCOT::SoltarRetencion(const QString &Base)
{
    TEnvioCOT e;
    e.Archivo = Base + QStringLiteral(".txt");
    const QString nombre = e.ArchivoRetencion(EmpresaEnvio());
    if (!nombre.isEmpty() && platform::text::PlainFile::kind(CarpetaEnvio(nombre)) != platform::text::PlainFile::Missing
        && BorrarPropio(nombre))
        TManagedLogFile::Write(ltAudit, QStringLiteral("TdmGenCOT.GenerarASCII Registro ") + nombre + QStringLiteral(" borrado"));
}

bool TdmGenCOT::ArchivoNombrado(const QString &Base, const QString &Excepto)
{
    using platform::text::PlainFile;
    TEnvioCOT e;
    e.Archivo = Base + QStringLiteral(".txt");
    for (const QString &n : {e.ArchivoEnvio(), e.ArchivoIncierto()})
        if (n != Excepto && PlainFile::kind(CarpetaEnvio(n)) != PlainFile::Missing)
            return true;
    for (const QString &f : QDir(PathFile).entryList({Base + QStringLiteral("_Incierto_*.json")},
                                                     QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot))
        if (f != Excepto)
            return true;
    return false;
}

void TdmGenCOT::BorrarTemporales()
{
    if (PathFile.isEmpty())
        return;
    // Every writer of these files holds the turn: what is left now belongs to a sending that died.
    // The counter's too: only the name its writer gives it, <name>.<pid>-<n>.tmp.
    const QString cuit = CuitEmpresa();
    const QString prefijo = QStringLiteral(".TB_") + cuit + u'_';
    const QString contador = u'.' + QFileInfo(ArchivoContador(cuit)).fileName() + u'.';
    static const QRegularExpression sufijoContador(QStringLiteral("^\\d+-\\d+\\.tmp$"));
    for (const QString &f : QDir(PathFile).entryList({prefijo + QStringLiteral("*.tmp"), contador + QStringLiteral("*.tmp")},
                                                     QDir::Files | QDir::Hidden | QDir::System)) {
        if (f.startsWith(contador) && !sufijoContador.match(f.mid(contador.size())).hasMatch())
            continue;
        // One being written now (a live sending's record, a hold at the
        // clerk's answer): locked from its creation until it is in place.
        if (platform::win::FileLock::isHeld(CarpetaEnvio(f)))
            continue;
        // A company's hold is written at the clerk's answer, outside the turn:
        // one being written now is left alone; one left by a stop goes later.
        // Its age is judged by this clock, which need not be the writer's: the
        // writer reads its hold back and writes it again when this took it.
        if (f.contains(QLatin1String("_Incierto_")) && f.contains(QLatin1String(".json."))) {
            const QFileInfo info(CarpetaEnvio(f));
            if (!info.isSymLink() && info.lastModified().secsTo(QDateTime::currentDateTime()) < 600)
                continue;
        }
        if (BorrarPropio(f))
            TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT Temporal de un envío interrumpido borrado: ") + f);
    }
}

void TdmGenCOT::BorrarHuerfanos()
{
    using platform::text::PlainFile;
    if (PathFile.isEmpty())
        return;
    // Under the turn: a COT file of the company that neither a record nor a
    // reply names belongs to a sending that ended and could not delete it. A
    // file of that name that is no COT file of the company is not ours to delete.
    const QString cuit = CuitEmpresa();
    const QByteArray cabecera = QByteArrayLiteral("01|") + cuit.toLatin1() + QByteArrayLiteral("\r\n");
    const QSet<QString> retenidos = TEnvioCOT::ConRetencion(PathFile, cuit);
    for (const QString &f : QDir(PathFile).entryList({QStringLiteral("TB_") + cuit + QStringLiteral("_*.txt")},
                                                     QDir::Files | QDir::System)) {
        TEnvioCOT e;
        e.Archivo = f;
        if (!TEnvioCOT::BaseValida(e.Base(), cuit) || !f.endsWith(QLatin1String(".txt")))
            continue;
        // A company's hold names the file too: the clerk may want its list.
        bool nombrado = retenidos.contains(e.Base());
        for (const QString &n : {e.ArchivoEnvio(), e.ArchivoIncierto(), e.ArchivoRespuesta(), e.ArchivoRespuestaError()})
            nombrado = nombrado || PlainFile::kind(CarpetaEnvio(n)) != PlainFile::Missing;
        if (nombrado)
            continue;
        // A link or anything else under a COT file's name is told, never followed nor removed.
        if (PlainFile::kind(CarpetaEnvio(f)) != PlainFile::Plain) {
            const QString aviso = QStringLiteral("%1 es un enlace simbólico o no es un archivo común").arg(CarpetaEnvio(f));
            if (!FAvisosCarpeta.contains(aviso))
                FAvisosCarpeta << aviso;
            continue;
        }
        QByteArray bytes;
        if (!PlainFile::readHead(CarpetaEnvio(f), cabecera.size(), &bytes) || !bytes.startsWith(cabecera))
            continue;
        if (BorrarPropio(f))
            TManagedLogFile::Write(ltMsg, QStringLiteral("TdmGenCOT Archivo de un envío ya terminado borrado: ") + f);
    }
}
