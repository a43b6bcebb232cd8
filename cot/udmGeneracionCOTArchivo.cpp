// The COT data module's COT file: its records from the selection grid and
// the ERP's documents, the trip values' check against gva124, the sequence
// and file names reserved, and the file written.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/text/PlainFile.h"
#include "platform/win/FileLock.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace platform::db;
using namespace GeneracionCOT;

namespace {

// A record of the file: its type, then its values each followed by a
// separator, the last by a blank. Separators, line ends and any other control
// character (a tab, a NUL, an escape) inside a value would break the record
// or the agency's reading: they become blanks.
QString Registro(QLatin1StringView tipo, const QStringList &valores)
{
    // A record takes its type, the values and one character after each value, so the reservation
    // is exact. For example, type "03|" with the values "a" and "b" gives "03|a|b ". The type
    // arrives with its own separator already attached and is not filtered, so only the values are
    // cleaned below.
    qsizetype largo = tipo.size() + valores.size();
    for (const QString &v : valores)
        largo += v.size();
    QString linea;
    linea.reserve(largo);
    linea += tipo;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        const qsizetype desde = linea.size();
        linea += valores.at(i);
        // Each bad character is replaced by one blank, so the length never changes and the
        // reserved size holds: "Calle 1|2" becomes "Calle 1 2". ASCII is settled by plain
        // comparisons. From 0x80 on, the Unicode category catches the control characters that lie
        // above ASCII.
        for (QChar *c = linea.data() + desde, *fin = linea.data() + linea.size(); c != fin; ++c)
            if (c->unicode() < 0x80 ? c->unicode() < 0x20 || c->unicode() == 0x7F || *c == u'|'
                                    : c->category() == QChar::Other_Control)
                *c = u' ';
        linea += i + 1 < valores.size() ? u'|' : u' ';
    }
    return linea;
}

// Gives a date as eight digits, year first, or an empty string when there is no value. An empty
// result still takes its place in the record, because Registro adds the separator regardless.
QString Fecha8(const DbValue &v)
{
    if (v.isEmptyOrNull())
        return QString();
    const QDate d = v.toDate();
    // The digit loop below holds only for four-digit years. Everything else goes through Qt, which
    // returns an empty string for an invalid date.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("yyyyMMdd"));
    // Written digit by digit: once per document.
    const int numero = d.year() * 10000 + d.month() * 100 + d.day();
    QString s(8, Qt::Uninitialized);
    QChar *c = s.data() + 8;
    // The digits are taken from the right: 7 March 2024 is 20240307, so 7 is written first and the
    // leading 2 last. The string starts uninitialised, so the loop must run exactly eight times
    // whatever the number.
    for (int n = numero, i = 0; i < 8; ++i, n /= 10)
        *--c = QChar(u'0' + n % 10);
    return s;
}

} // namespace

// Turns the numeric document type into the text of the 02 record. A number outside the cases and
// ranges gives one blank, not an empty string. That includes 80, for which ComponerArchivo puts
// the CUIT itself in the places that follow.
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
    // 15 is left out of both ranges on purpose of the condition, so 14 and 16 give "CI" while 15
    // falls through to the blank.
    if ((Tipo_Doc >= 0 && Tipo_Doc <= 14) || (Tipo_Doc >= 16 && Tipo_Doc <= 24))
        return QStringLiteral("CI");
    return QStringLiteral(" ");
}

// The answer is "1" only when three things hold together: the destination is "Cliente", Iva_L is
// "S" and Iva_D is "N". The comparisons are exact, so a missing or differently written value gives
// "0".
QString TdmGenCOT::ConsumidorFinal(const TField *Destino, const TField *Iva_L, const TField *Iva_D)
{
    if (Texto(Destino) != QLatin1String("Cliente"))
        return QStringLiteral("0");
    return Texto(Iva_L) == QLatin1String("S") && Texto(Iva_D) == QLatin1String("N") ? QStringLiteral("1")
                                                                                    : QStringLiteral("0");
}

// Finds the two-digit code that goes before the document number. The letter is the first character
// of N_Comp. FAC and REM are settled from it without a query; other types are looked up in Gva15
// to learn whether they count as "D" or "C". "00" is the answer whenever no rule applies.
QString TdmGenCOT::CodigoTipoComprobante(const QString &T_Comp, const QString &N_Comp)
{
    // An empty number leaves a null character, which matches no letter below. A FAC then ends in
    // "00" and a REM in "91".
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
    // A type that is absent from Gva15, or whose IVA_VTAS is not "S", gets "00" before its letter
    // is looked at.
    if (adsGVA15->IsEmpty() || Texto(adsGVA15, "IVA_VTAS") != QLatin1String("S"))
        return QStringLiteral("00");
    const QString tipo = Texto(adsGVA15, "Tipo_Comp");
    // Five two-digit codes packed one after another, in the order A, B, C, E, M that the switch
    // below numbers 0 to 4. Both strings must keep that order and ten characters, or the cut at
    // the end takes the wrong digits.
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
    // Type "D" with letter C gives i = 2, so the two characters from position 4 of "0207122052"
    // are taken: "12". Type "C" with the same letter gives "13".
    return QString::fromLatin1(codes + 2 * i, 2);
}

// Counts the lines of one document whose article has PRODUCTO_TERMINADO_COT = 'N'. The first test
// wins: a document whose TComp_In_S is "DC" is looked up through STA14 and STA20 even when its
// type is FAC. For a FAC found through GVA53, a negative quantity counts as well. Other types
// return false without a query.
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
    // An article missing from STA11 leaves PRODUCTO_TERMINADO_COT null through the left join, and
    // null is not equal to 'N', so such a line is not counted on that ground.
    const RecordsetPtr rs = Conexion()->OpenQuery(sql);
    return !rs->isEmpty() && rs->value(0).toInt64() > 0;
}

// Builds the whole file in memory: one 01 record, then for each document of the grid a 02 record
// followed by its 03 lines, and a closing 04. Alongside, it fills FEnvio and FIndiceEnvio with
// what was put in. FStrListCOT is only appended to here, so it has to be empty on entry. A
// document that cannot be expressed throws ERangoCot and leaves the list half built.
void TdmGenCOT::ComponerArchivo(const QSet<QString> &Fuera, const QHash<QString, qint64> &Vinculos)
{
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    // A row still being edited is posted first, so that the walk below reads the values last typed
    // into it.
    if (g->Active() && (g->State() == dsEdit || g->State() == dsInsert))
        g->Post();
    if (!g->Active())
        g->Open();
    g->DisableControls();
    // Pairs with the DisableControls above on every way out, including the ERangoCot thrown from
    // inside the loop. Without it a refused document would leave the grid frozen.
    struct Resume
    {
        TDataSet *ds;
        ~Resume() { ds->EnableControls(); }
    } resume{g};
    // Per-document reads, one snapshot for many of them.
    const ReadBatch lecturas(Conexion()->Backend());
    g->First();
    adsParametros->Close();
    adsParametros->Open();
    adsParametros->First();
    // Used in the 01 record and again in each 02 record. A table without rows goes on as an empty
    // CUIT instead of failing on a missing row.
    const QString cuitEmpresa =
        FormatearCuit(adsParametros->IsEmpty() ? QString() : Texto(adsParametros, "CUIT")).trimmed();
    FStrListCOT << QStringLiteral("01|") + cuitEmpresa;

    // When this module is absent, Transporte arrives holding a Cod_Transp and leaves holding that
    // carrier's Cuit_Trans. The field itself is overwritten, so another call needs the code put
    // back first. With the module present, its content is formatted as a CUIT directly.
    if (!ExisteModulo(u'X')) {
        if (!adsTransporte->Active())
            adsTransporte->Open();
        const DbValue cuit = adsTransporte->Lookup(QStringLiteral("Cod_Transp"), DbValue(Transporte),
                                                   QStringLiteral("Cuit_Trans"));
        // A code that is not found, or a carrier without a CUIT, becomes an empty string, and
        // composing goes on.
        Transporte = ValorNoNulo(cuit, DbValue(QString())).toString();
    }
    const QString cuitTransporte = FormatearCuit(Transporte).trimmed();
    // What the write-back records, as it stands when the file is composed.
    FEnvio.Documentos.clear();
    // The index holds positions within FEnvio.Documentos, so the two must be emptied together; old
    // positions would point at documents of another selection.
    FIndiceEnvio.clear();
    FEnvio.Planta = Nro_Planta;
    FEnvio.Puerta = Nro_Puerta;
    FEnvio.FechaSalida = Fecha_Salida;
    // Formatted once and reused in each 02 record, so the file and the sending's record carry the
    // same departure time.
    FEnvio.HoraSalida = FormatearHora(Hora_Salida());
    FEnvio.TipoRecorrido = Tipo_Recorrido();
    FEnvio.RLocalidad = R_Localidad();
    FEnvio.RCalle = R_Calle();
    FEnvio.RRuta = R_Ruta();
    FEnvio.PatenteT = Patente_T();
    FEnvio.PatenteA = Patente_A();

    // The grid's fields, found once for all its rows.
    const TField *fTipo = Campo(g, "T_COMP"), *fNumero = Campo(g, "N_COMP"),
                 *fConImpuesto = Campo(g, "ImporteConImpuesto"), *fKilos = Campo(g, "TotalKilogramos"),
                 *fImporte = Campo(g, "Importe"), *fDestino = Campo(g, "destino"),
                 *fTcompInS = Campo(g, "TCOMP_IN_S"), *fNcompInS = Campo(g, "NCOMP_IN_S"),
                 *fTipoDoc = Campo(g, "Tipo_doc"), *fLocalidad = Campo(g, "Localidad_T"),
                 *fDomicilio = Campo(g, "Dom_Trans"), *fCuit = Campo(g, "CUIT"), *fRazon = Campo(g, "Razon_soci"),
                 *fPostal = Campo(g, "Cod_Postal"), *fIvaL = Campo(g, "Iva_L"), *fIvaD = Campo(g, "Iva_D");
    // The loop needs this field's raw value and not its text: it becomes eight digits for the
    // record and a QDate for FEnvio.
    const TField *fEmision = g->FieldByName(u"Fecha_Emis");
    const QString fechaSalida =
        Fecha_Salida.isValid() ? Fecha_Salida.date().toString(QStringLiteral("yyyyMMdd")) : QString();
    // The per-document log lines are built only when the log takes them.
    const bool registrar = TManagedLogFile::Takes(ltMsg);
    int documentos = 0;
    for (; !g->Eof(); g->Next()) {
        const QString tipo = Texto(fTipo);
        const QString numero = Texto(fNumero);
        // Fuera and Vinculos are both searched by this key, so their callers must build theirs
        // with the same Clave. A document found in Fuera leaves no trace: no record, no entry in
        // FEnvio and no place in the closing count.
        const QString clave = Clave(tipo, numero);
        if (Fuera.contains(clave))
            continue;
        // Named only in a refusal.
        auto documento = [&tipo, &numero] { return tipo + u' ' + numero; };
        const double conImpuesto = Numero(fConImpuesto);
        const double kilos = Numero(fKilos);
        if (registrar) {
            Log(QStringLiteral("2imp") + (fConImpuesto ? fConImpuesto->AsString() : QString()));
            Log(QStringLiteral("2kil") + (fKilos ? fKilos->AsString() : QString()));
        }
        // Either of two columns supplies the amount. ImporteConImpuesto is used above 45000, above
        // 4500 kilograms or for any REM; otherwise Importe is. The limits are exclusive: a FAC of
        // exactly 45000 and 4500 kilograms still uses Importe, and one of 45000.01 does not.
        double monto;
        bool hayMonto = true;
        if (conImpuesto > 45000 || kilos > 4500 || tipo == QLatin1String("REM")) {
            monto = conImpuesto;
            hayMonto = !EsNulo(fConImpuesto);
        } else {
            // Importe is read as text in the C locale, whose decimal sign is the point whatever
            // the workstation's settings. Empty or unreadable text turns hayMonto false, which
            // leads to the refusal below.
            monto = QLocale::c().toDouble(Texto(fImporte).trimmed(), &hayMonto);
        }
        // A document without an amount is never sent as 0.
        if (!hayMonto)
            throw ERangoCot(QStringLiteral("El comprobante %1 no tiene importe.").arg(documento()).toStdString());
        QString importe;
        try {
            // The range error is caught only to be thrown again with the document's type and
            // number, so the user learns which row of the grid to look at.
            importe = FormatearImporte(monto);
        } catch (const ERangoCot &) {
            throw ERangoCot(QStringLiteral("El importe del comprobante %1 no entra en el archivo de Rentas.")
                                .arg(documento()).toStdString());
        }
        if (registrar)
            Log(QStringLiteral("campo42") + importe);
        const bool cliente = Texto(fDestino) == QLatin1String("Cliente");
        const QString consumidor = ConsumidorFinal(fDestino, fIvaL, fIvaD);
        const QString tcompInS = Texto(fTcompInS);
        // The query comes first and so runs for each document; a TCOMP_IN_S of "CC" then gives
        // true even when the query counted nothing.
        const bool noTerminados =
            TieneProductosNoTerminados(numero, tipo, tcompInS) || tcompInS == QLatin1String("CC");
        const int tipoDoc = int(Numero(fTipoDoc));
        const QString codigo = CodigoTipoComprobante(tipo, numero);
        // The number goes into the file as the grid has it, while the copy kept in enviado.Codigo
        // is trimmed. A FAC numbered "A0000100000012" gives "01 A0000100000012". FIndiceEnvio is
        // searched by the trimmed form.
        const QString unico = codigo + u' ' + numero;
        TDocumentoEnviado enviado;
        enviado.Tipo = tipo;
        enviado.Numero = numero;
        enviado.Codigo = codigo + u' ' + numero.trimmed();
        const DbValue emision = fEmision->Value();
        enviado.Fecha = emision.isEmptyOrNull() ? QDate() : emision.toDate();
        enviado.Localidad = Texto(fLocalidad);
        enviado.Domicilio = Texto(fDomicilio);
        enviado.ConImpuesto = conImpuesto;
        enviado.Kilos = kilos;
        // 0 stands for a document that Vinculos does not mention, the same value VinculoActual
        // gives to one without a link.
        enviado.Vinculo = Vinculos.value(clave, 0);
        // The position is the list's size before the append: 0 for the first document. Swapping
        // this line with the next would make each position one too high. The index keeps a list
        // per code because different types can share one, such as two types that both end in "00"
        // with the same number.
        FIndiceEnvio[enviado.Codigo].append(int(FEnvio.Documentos.size()));
        FEnvio.Documentos.append(enviado);

        // Only its position tells one value from another, so a value without data still takes its
        // place, as a blank or as an empty string. Adding or removing an entry shifts all that
        // follow. For a tipoDoc of 80 the type is blank and the CUIT fills the ninth place, and
        // the eighth too when consumidor is "1".
        const QStringList f = {
            Fecha8(emision),
            unico,
            fechaSalida,
            FEnvio.HoraSalida,
            QStringLiteral("E"),
            consumidor,
            TipoDocumentoCot(tipoDoc),
            (consumidor == QLatin1String("1") && tipoDoc == 80) ? Texto(fCuit) : QStringLiteral(" "),
            tipoDoc == 80 ? FormatearCuit(Texto(fCuit)).trimmed() : QString(),
            Texto(fRazon),
            cliente ? QStringLiteral("0") : QStringLiteral("1"),
            enviado.Domicilio,
            QStringLiteral(" "),
            QStringLiteral("S/N"),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            Texto(fPostal),
            enviado.Localidad,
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
        FStrListCOT << Registro(QLatin1StringView("02|"), f);
        ++documentos;

        TADODataSetMV *lineas;
        if (tipo != QLatin1String("REM")) {
            // The quantity is converted inside the query. With Can_Equi_V 1 it is Cantidad times
            // Renta_Eq_S: 5 and 3 give 15. Otherwise it is Cantidad times Can_equi_v times
            // Renta_Eq_V: 5, 12 and 2 give 120. Equivalencia is chosen by the same test, so
            // quantity and unit must change together.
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
            // A REM has its lines in Sta20 under the internal pair TCOMP_IN_S and NCOMP_IN_S, not
            // under its type and number. The quantity is taken as recorded.
            lineas = adsSTA20;
            lineas->Close();
            lineas->SetCommandText(
                QStringLiteral("Select Sta20.TComp_In_S, Sta20.NComp_In_S, Sta20.Cantidad, Sta11.Cod_articu, "
                               "Sta11.Descripcio, Sta11.Renta_Prod, Medida.Sigla_Medida, Sta20.precio, case "
                               "Sta20.Equivalenc   When 1 then Sta11.Renta_Um_S   else Sta11.Renta_Um_V end as "
                               "Equivalencia From Sta20 with (nolock) join  Sta11 with (nolock) on (Sta11.Cod_Articu "
                               "= Sta20.Cod_Articu)  left join  Medida on (Sta20.Id_Medida_Ventas = "
                               "Medida.Id_Medida) where Sta20.TComp_In_S = ")
                + Quoted(tcompInS) + QStringLiteral(" and       Sta20.NComp_In_S = ") + Quoted(Texto(fNcompInS)));
        }
        lineas->Open();
        // Looked up again for each document, after Open, because the dataset changes between Gva53
        // and Sta20 and its query is replaced each time.
        const TField *lCantidad = Campo(lineas, "Cantidad"), *lProducto = Campo(lineas, "Renta_Prod"),
                     *lEquivalencia = Campo(lineas, "Equivalencia"), *lArticulo = Campo(lineas, "Cod_articu"),
                     *lDescripcion = Campo(lineas, "Descripcio"), *lMedida = Campo(lineas, "Sigla_Medida");
        // A document without lines writes no 03 record, yet it keeps its 02 record and its place
        // in the count.
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            QString cantidad;
            try {
                cantidad = FormatearCantidad(Numero(lCantidad));
            } catch (const ERangoCot &) {
                throw ERangoCot(QStringLiteral("Una cantidad del comprobante %1 no entra en el archivo de Rentas.")
                                    .arg(documento()).toStdString());
            }
            // The quantity is written twice, in the third and the last place, from the one
            // formatted text, so the two cannot differ.
            const QStringList l = {Texto(lProducto), Texto(lEquivalencia), cantidad, Texto(lArticulo),
                                   Texto(lDescripcion), Texto(lMedida), cantidad};
            FStrListCOT << Registro(QLatin1StringView("03|"), l);
        }
    }
    // Counts 02 records only, not lines. With three documents in the grid and one of them in
    // Fuera, the file ends in "04|2".
    FStrListCOT << QStringLiteral("04|") + QString::number(documentos);
}

// Reads the Id_A_Renta a document has now, from Sta14 for a REM and from Gva12 for other types.
// There are three kinds of answer: -1 when the document does not exist, 0 when it has no link, and
// otherwise the link. Callers must keep -1 and 0 apart. Without a Db the company's own connection
// is used.
qint64 TdmGenCOT::VinculoActual(const QString &T_Comp, const QString &N_Comp, TCB4DatabaseMV_SQL *Db)
{
    if (!Db)
        Db = Conexion();
    const QString sql = T_Comp == QLatin1String("REM")
                            ? QStringLiteral("select Id_A_Renta from Sta14 with (nolock) where T_Comp = ? and N_Comp = ?")
                            : QStringLiteral("select Id_A_Renta from Gva12 with (nolock) where T_Comp = ? and N_Comp = ?");
    const RecordsetPtr rs = Db->OpenQuery(sql, {DbValue(T_Comp), DbValue(N_Comp)});
    if (rs->isEmpty())
        return -1;
    const DbValue v = rs->value(0);
    return v.isEmptyOrNull() ? 0 : v.toInt64();
}

// Learns the column widths of gva124 from a query that can return no rows. The keys are upper
// case, so lookups must be too. Columns that report no size are left out, which is why callers
// read a missing entry as 0 and take it to mean no limit.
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

// Measures the trip's values against the columns that will hold them and returns one line of text
// for each that is too long, or an empty string when all fit. The hour is measured with two zeros
// added: four characters from FormatearHora would count as six.
QString TdmGenCOT::DatosQueNoEntran()
{
    const QHash<QString, int> tamanos = TamanosGva124();
    const struct
    {
        const char *columna;
        // These names carry accents and are read back as UTF-8 below; the column names are plain
        // ASCII.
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
        // A value as long as the column still fits: with a width of 10, ten characters pass and
        // eleven are reported.
        const int tope = tamanos.value(QString::fromLatin1(d.columna), 0);
        if (tope > 0 && d.valor.size() > tope)
            largos << QStringLiteral("%1 \"%2\" tiene %3 caracteres; se admiten %4.")
                          .arg(QString::fromUtf8(d.dato), d.valor)
                          .arg(d.valor.size())
                          .arg(tope);
    }
    return largos.join(u'\n');
}

// Reopens the parameters so that the CUIT is read afresh, and leaves them closed. Anyone who had
// them open must open them again afterwards.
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

// The COT file, its record, the turn's lock and the counter all get their paths here, so they lie
// in the same folder that ReservarNombre searches for names already taken.
QString TdmGenCOT::CarpetaEnvio(const QString &Nombre) const
{
    return ConBarra(PathFile) + Nombre;
}

namespace GeneracionCOT {

// Sorts a database error by words found in its message, in English or Spanish, and always adds the
// original message in brackets, so an unrecognised error still reaches the user whole.
QString CausaBaseDeDatos(const std::exception &e)
{
    const QString mensaje = MessageOf(e);
    const QString texto = mensaje.toLower();
    QString causa;
    // The first match wins, so the order matters: a message that speaks of both a timeout and a
    // disk is told as a lock. "database or disk is full" passes the first two tests and is told as
    // a full disk.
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

} // namespace GeneracionCOT

// Returns the number after the largest Filler of Gva124, having first proved that the tables can
// be written. The number is not stored in the database, so the caller has to compare it with the
// counter and the files in the folder, as ReservarNombre does. A failure undoes the transaction
// and reaches the caller as the exception.
QString TdmGenCOT::ReservarSecuencia()
{
    TCB4DatabaseMV_SQL *db = Conexion();
    const bool sqlServer = db->Dialect().kind() == SqlDialect::Kind::SqlServer;
    db->StartTransaction();
    try {
        // What the write-back will write must be writable now, before anything is posted.
        for (const char *tabla : {"GVA12", "STA14"})
            db->Execute(QStringLiteral("UPDATE %1 SET ID_A_RENTA = ID_A_RENTA WHERE 1 = 0").arg(QString::fromLatin1(tabla)));
        // No row satisfies 1 = 0, so no data changes, yet the statement still fails if the column
        // is missing or updating is not permitted.
        db->Execute(QStringLiteral("UPDATE GVA124 SET ID_A_RENTA = ID_A_RENTA WHERE 1 = 0"));
        if (!sqlServer) {
            // The embedded database finds a full disk only when it writes its
            // file: a row changed and changed back, committed, tells it now,
            // not after the agency accepted.
            const RecordsetPtr ultimo = db->OpenQuery(QStringLiteral("SELECT MAX(ID_A_RENTA) FROM GVA124"));
            const qint64 id = ultimo->isEmpty() || ultimo->value(0).isEmptyOrNull() ? 0 : ultimo->value(0).toInt64();
            // With id 7, the first turn writes -7 over 7 and the second writes 7 over -7, so the
            // rows end as they began. 0 is skipped because its negative is itself and nothing
            // would change.
            if (id != 0)
                for (const qint64 de : {id, -id})
                    db->Execute(QStringLiteral("UPDATE GVA124 SET ID_A_RENTA = ? WHERE ID_A_RENTA = ?"),
                                {DbValue(-de), DbValue(de)});
        }
        // The sendings of the installation take turns, and the name of a
        // sending whose files are still in the folder is passed over
        // (ReservarNombre): the largest recorded sequence is enough, and no
        // table of the program's own is needed in the ERP's database.
        const QString bloqueo = sqlServer ? QStringLiteral("with (updlock, holdlock)") : QStringLiteral("with (nolock)");
        qint64 siguiente = 1;
        const RecordsetPtr rs = db->OpenQuery(QStringLiteral("Select isNull(Max(Filler) + 1, 1) as Reg from Gva124 ") + bloqueo);
        // An empty table gives 1 and a largest value of 41 gives 42. The qMax keeps a negative
        // Filler from yielding a sequence below 1.
        if (!rs->isEmpty())
            siguiente = qMax(siguiente, qint64(rs->value(0).toDouble()));
        // The embedded database finds a full disk only when it writes the file.
        if (sqlServer)
            db->Rollback();
        else
            db->Commit();
        return AlinearDerecha(QString::number(siguiente), u'0', 6);
    } catch (...) {
        // The error may have come from the commit itself, hence the question whether a transaction
        // is still open. A rollback that fails is logged here and not passed on, so that the throw
        // below still carries the first error.
        try {
            if (db->InTransaction())
                db->Rollback();
        } catch (const std::exception &e) {
            LogError(QStringLiteral("TdmGenCOT.ReservarSecuencia "), e);
        }
        throw;
    }
}

QString TdmGenCOT::ArchivoContador(const QString &Cuit) const
{
    return CarpetaEnvio(QStringLiteral("SecuenciaCOT_") + Cuit + QStringLiteral(".txt"));
}

// Reads the last sequence used under a CUIT. A missing file is a valid answer, true with Ultima 0.
// False means that the file is there but cannot be relied on, and Porque says why; Ultima is then
// 0 as well, so the result must be tested before the number is used.
bool TdmGenCOT::LeerContador(const QString &Cuit, qint64 &Ultima, QString &Porque)
{
    using platform::text::PlainFile;
    Ultima = 0;
    Porque.clear();
    const QString path = ArchivoContador(Cuit);
    if (PlainFile::kind(path) == PlainFile::Missing)
        return true;
    QByteArray bytes;
    if (!PlainFile::read(path, 64, &bytes, &Porque))
        return false;
    // One sequence's digits, as the program writes it or a clerk types it:
    // blanks and line ends around it are no part of it. The program replaces
    // the file whole, so a bare number was not cut by it.
    const QByteArray digitos = bytes.trimmed();
    // "000041" with a line end around it gives 41, while "41a", "-5" and an empty file are
    // refused. DigitosContador must stay within what a qint64 can hold, because toLongLong returns
    // 0 on overflow and the counter would look unused.
    bool numero = !digitos.isEmpty() && digitos.size() <= DigitosContador;
    for (const char c : std::as_const(digitos))
        numero = numero && c >= '0' && c <= '9';
    if (!numero) {
        Porque = QStringLiteral("%1 no tiene el número de una secuencia").arg(path);
        return false;
    }
    Ultima = digitos.toLongLong();
    return true;
}

// Chooses the sequence and the file name and leaves them in FSecuencia and FEnvio. Returns an
// empty string on success and otherwise the message for the user. Each refusal clears
// FEnvio.Archivo, which is how Generar_Archivo_Txt knows that no name is held. The CUIT is set
// first because the counter's path depends on it.
QString TdmGenCOT::ReservarNombre()
{
    FEnvio.Cuit = CuitEmpresa();
    FEnvio.Empresa = EmpresaEnvio();
    // Companies of one CUIT keep their sendings in separate databases and
    // share the file names the agency sees: the counter of the system folder
    // keeps each name from coming round again. One that cannot be read is
    // never guessed past.
    qint64 ultima = 0;
    QString porque;
    // Stays without a value when there was no counter file. GrabarContador takes the same kind of
    // optional, where no value means removing the file.
    FContadorAnterior.reset();
    if (!LeerContador(FEnvio.Cuit, ultima, porque)) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Generar_Archivo_Txt Contador de secuencias no "
                                                       "utilizable: ")
                                            + porque);
        FEnvio.Archivo.clear();
        return QStringLiteral("No se puede usar el contador de secuencias de los archivos para Rentas (%1): sin él se "
                              "podría repetir el nombre de un archivo ya enviado. Escriba en él la secuencia del último "
                              "archivo enviado por las empresas de este CUIT, o quítelo de la carpeta si ninguna otra "
                              "empresa tiene el mismo CUIT.")
            .arg(porque);
    }
    // A name some other file already begins with (a sending still in the
    // folder, a copy kept for the user, an older program's file, another
    // company's with the same CUIT) is never taken over: the next sequence is taken.
    const qint64 primera = qMax(ReservarSecuencia().toLongLong(), ultima + 1);
    // LeerContador gives 0 both for a missing file and for one that holds 0; asking for the file
    // itself tells them apart.
    if (platform::text::PlainFile::kind(ArchivoContador(FEnvio.Cuit)) == platform::text::PlainFile::Plain)
        FContadorAnterior = ultima;
    // Plant 1 and door 2 appear as "001002". The date is the day on which the name is reserved,
    // not the day of departure.
    const QString prefijo = QStringLiteral("TB_") + FEnvio.Cuit + u'_' + AlinearDerecha(QString::number(Nro_Planta), u'0', 3)
                            + AlinearDerecha(QString::number(Nro_Puerta), u'0', 3) + u'_'
                            + platform::win::SystemClock::now().date().toString(QStringLiteral("yyyyMMdd")) + u'_';
    const QDir carpeta(PathFile);
    // If the table suggests 42 and the counter stands at 57, the search starts at 58; if a file
    // already begins with that name, 59 is tried next.
    for (int intento = 0;; ++intento) {
        if (primera + intento > MayorSecuencia) {
            FEnvio.Archivo.clear();
            FSecuencia.clear();
            return QStringLiteral("La secuencia siguiente a %1 tiene más de %2 cifras: el contador de secuencias (%3) "
                                  "no puede guardarla.")
                .arg(primera + intento - 1)
                .arg(DigitosContador)
                .arg(ArchivoContador(FEnvio.Cuit));
        }
        FSecuencia = AlinearDerecha(QString::number(primera + intento), u'0', 6);
        FEnvio.Archivo = prefijo + FSecuencia + QStringLiteral(".txt");
        FEnvio.Secuencia = FSecuencia;
        // Asked for only after this turn's name and sequence are in FEnvio, since it has to belong
        // to the name being tried.
        const QString base = FEnvio.Base();
        // Folders and system files count as taken names too. The point and the underscore after
        // the base matter: they let sequence 000042 meet its own files without also meeting those
        // of 0000421.
        const bool libre = carpeta.entryList({base + QStringLiteral(".*"), base + QStringLiteral("_*")},
                                             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)
                               .isEmpty();
        if (libre)
            break;
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Generar_Archivo_Txt ") + FEnvio.Archivo
                                            + QStringLiteral(" ya existe en la carpeta; se toma la secuencia siguiente"));
        // Reached after 101 names, numbered 0 to 100, have all been found taken.
        if (intento >= 100) {
            FEnvio.Archivo.clear();
            return QStringLiteral("No se encontró un nombre libre para el archivo en la carpeta ") + PathFile + u'.';
        }
    }
    // Accepted by the agency, a sequence the company's table cannot hold could never be recorded.
    const int ancho = TamanosGva124().value(QStringLiteral("FILLER"), 0);
    if (ancho > 0 && FSecuencia.size() > ancho) {
        // Copied before FSecuencia is cleared, because the message still has to show it.
        const QString secuencia = FSecuencia;
        FEnvio.Archivo.clear();
        FSecuencia.clear();
        return QStringLiteral("La secuencia %1 del archivo tiene %2 cifras y la columna FILLER de la tabla GVA124 admite "
                              "%3: su resultado no podría registrarse.")
            .arg(secuencia)
            .arg(secuencia.size())
            .arg(ancho);
    }
    return QString();
}

// With a value, replaces the counter with that sequence; without one, removes the file, which
// returns the folder to having no counter. The result is empty on success and a message for the
// user otherwise, as in ReservarNombre.
QString TdmGenCOT::GrabarContador(std::optional<qint64> Ultima)
{
    using platform::text::DurableFile;
    using platform::text::PlainFile;
    const QString path = ArchivoContador(FEnvio.Cuit);
    QString error;
    // Never through a link planted under the counter's name.
    const bool grabado = Ultima ? DurableFile::write(path, AlinearDerecha(QString::number(*Ultima), u'0', 6).toLatin1() + "\r\n",
                                                     DurableFile::ReplaceFile, &error)
                                : PlainFile::remove(path, &error);
    if (grabado)
        return QString();
    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII No se pudo grabar el contador de secuencias: ")
                                        + error);
    return QStringLiteral("No se pudo grabar el contador de secuencias de los archivos para Rentas (%1).").arg(error);
}

// Moves the counter up to this sending's sequence, which ReservarNombre must have set before. The
// counter is read again first: if this sending holds 58 and the counter already says 58 or more,
// the name has been used meanwhile and the message returned stops the sending. At 57 it is raised
// to 58.
QString TdmGenCOT::AvanzarContador()
{
    const qint64 mia = FSecuencia.toLongLong();
    qint64 ahora = 0;
    QString porque;
    if (LeerContador(FEnvio.Cuit, ahora, porque) && ahora >= mia) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII El contador de secuencias ya está en %1; "
                                                       "no se envía %2")
                                            .arg(ahora)
                                            .arg(FEnvio.Archivo));
        return QStringLiteral("Otro envío tomó la secuencia %1 mientras se preparaba este (el contador de secuencias %2 "
                              "ya está en %3): el archivo %4 repetiría su nombre.")
            .arg(FSecuencia, ArchivoContador(FEnvio.Cuit))
            .arg(ahora)
            .arg(FEnvio.Archivo);
    }
    return GrabarContador(mia);
}

// Writes the lines left by ComponerArchivo, which must have run before, together with the
// sending's record. Either both files remain and the result is true, or those written here are
// removed and it is false. Standard exceptions do not leave the method: their message stays in
// FCausaArchivo.
bool TdmGenCOT::Generar_Archivo_Txt()
{
    Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt entre"));
    bool result = false;
    QString escritos[2];
    FFalloArchivo.clear();
    FCausaArchivo.clear();
    try {
        if (FEnvio.Archivo.isEmpty() || FSecuencia.isEmpty()) {
            // Called on its own: the name is reserved under the turn all the same.
            platform::win::FileLock turno(CarpetaEnvio(kTurnoEnvio));
            if (turno.lock(0) != platform::win::FileLock::Locked)
                throw Exception(QStringLiteral("Otra estación de trabajo está enviando a Rentas"));
            const QString motivo = ReservarNombre();
            if (!motivo.isEmpty())
                throw Exception(motivo);
        }
        const QString path = CarpetaEnvio(FEnvio.Archivo);
        Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt save ") + path);
        QByteArray bytes;
        // Each line is turned into ANSI bytes and closed with CR LF, the last one included. The
        // same bytes are kept in FBytesArchivo, so what is held in memory matches the file.
        for (const QString &line : std::as_const(FStrListCOT))
            bytes += platform::text::toAnsi(line) + QByteArrayLiteral("\r\n");
        // The sending's record first: a reply without it could not be recorded later.
        QString error;
        const QString registro = CarpetaEnvio(FEnvio.ArchivoEnvio());
        const QByteArray json = FEnvio.ToJson();
        // A record no sending could read back would hold the company back for good.
        if (json.size() > TopeRegistro) {
            // Set before throwing because the handler fills only FCausaArchivo; FFalloArchivo
            // stays empty for other failures, which lets this one be told apart.
            FFalloArchivo = QStringLiteral("El envío tiene %1 comprobantes: su registro pesaría %2 bytes, más de los %3 "
                                           "que el programa lee. Envíelos en varios archivos.")
                                .arg(FEnvio.Documentos.size())
                                .arg(json.size())
                                .arg(TopeRegistro);
            throw Exception(FFalloArchivo);
        }
        // Locked from its creation, for as long as this sending lives: no
        // workstation takes it for an interrupted one, whatever became of the turn's file.
        if (!EscribirRegistroVivo(FEnvio.ArchivoEnvio(), json, platform::text::DurableFile::NoReplace, &error, FRegistroVivo))
            throw Exception(error);
        // Noted only once the file has been written. Under NoReplace a failed write can mean that
        // the name belongs to someone else's file, and the handler must not remove that one.
        escritos[0] = registro;
        FRegistroPropio = true;
        if (!platform::text::DurableFile::write(path, bytes, platform::text::DurableFile::NoReplace, &error))
            throw Exception(error);
        escritos[1] = path;
        // Set only when both files are on disk, so after a failure these two still describe the
        // previous file written.
        FUltimoArchivo = FEnvio.Archivo;
        FBytesArchivo = bytes;
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt "), e);
        FCausaArchivo = MessageOf(e);
        // The COT file before its record, as ever.
        for (int i = 1; i >= 0; --i)
            if (!escritos[i].isEmpty())
                platform::text::PlainFile::remove(escritos[i]);
        // With the files removed this sending no longer owns a record, so the mark and the held
        // record are given up as well.
        FRegistroPropio = false;
        FRegistroVivo.reset();
    }
    // Closes the parameters that ComponerArchivo left open, whether or not the files were written.
    adsParametros->Close();
    Log(QStringLiteral("TdmGenCOT.Generar_Archivo_Txt sali"));
    return result;
}
