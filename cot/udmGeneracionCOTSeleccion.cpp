// The COT data module's selection of documents: the selection query, the
// documents it brings and those loaded by hand into the selection grid, the
// grid's companion tables and the detail of a document.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "GENCOT.h"

#include "app/uMirvaMessage.h"
#include "foundation/Exceptions.h"
#include "platform/db/SqlDialect.h"

#include <cmath>

using namespace platform::db;
using namespace GeneracionCOT;

namespace {

// A number typed as a filter: digits with an optional sign and decimal part.
QString NumeroFiltro(const QString &text, const QString &what)
{
    // Turns the typed text into a number that can stand unquoted in the query. "1500,5" becomes
    // "1500.5" and then "1500.50"; "1.234,56" becomes "1.234.56", which does not parse and raises
    // the exception, so an amount has to be typed without thousands separators.
    QString t = text.trimmed();
    // An empty filter counts as 0, which makes the comparison built from it ">= 0.00" instead of
    // leaving a gap in the SQL.
    if (t.isEmpty())
        t = QStringLiteral("0");
    // The C locale used below takes the point as its decimal sign, so the comma has to be replaced
    // before parsing. The replacement works on a copy: the exception still quotes the text as it
    // was typed.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // The finite test is needed besides the parse, because QLocale also accepts words such as
    // "inf" and "nan", which are no SQL numbers.
    if (!ok || !std::isfinite(v))
        throw Exception(QStringLiteral("El valor \"%1\" de %2 no es un número válido.").arg(text, what));
    // Fixed notation with two decimals: a large value is written out in full, never with an
    // exponent, and the sign between whole part and decimals is a point whatever the workstation's
    // regional settings.
    return QString::number(v, 'f', 2);
}

// A customer column of the manual loads: the occasional customer's for the code "000000".
QString ColCliente(const QString &codigo, const QString &gva38, const QString &gva14, const QString &alias)
{
    // With "Gva12.Cod_Client", "Gva38.Iva_L", "Gva14.Iva_L" and "Iva_L" this gives "case when
    // Gva12.Cod_Client = '000000' then Gva38.Iva_L else Gva14.Iva_L end as Iva_L". The choice is
    // made by the server row by row, so both customer tables must be joined in the query that uses
    // it.
    return QStringLiteral("case when %1 = '000000' then %2 else %3 end as %4").arg(codigo, gva38, gva14, alias);
}

// The four columns of where the goods go: the carrier's when the destination is the carrier, else
// the text the caller passes. Whatever is passed must give the same four aliases in the same
// order, since TCopiaSeleccion looks the columns up by name and the Union matches them by
// position.
QString Destino(bool transportista, const QString &regular)
{
    if (transportista)
        return QStringLiteral("Gva24.Cod_Postal as cod_postal, Gva24.Localidad as Localidad_T, "
                              "Gva24.Dom_Trans as Dom_Trans, Gva24.Cuit_Trans as Cuit_Trans ");
    return regular;
}

// The delivery address is left joined, so a document without one gives nulls there and ISNULL
// falls back, column by column, to the customer's own address. The tax number comes from the
// customer in both cases.
const QString kDestinoEntrega = QStringLiteral(
    "ISNULL(DIRECCION_ENTREGA.CODIGO_POSTAL, Gva14.C_Postal) as cod_postal, "
    "ISNULL(DIRECCION_ENTREGA.LOCALIDAD, Gva14.Localidad) as Localidad_T, "
    "ISNULL(DIRECCION_ENTREGA.DIRECCION, Gva14.Domicilio) as Dom_Trans, Gva14.CUIT as Cuit_Trans ");
// The destination of a manual load: an occasional customer's is its own
// address, not a regular customer's that the document does not have.
QString DestinoManual(bool transportista, const QString &codigo)
{
    // The carrier's columns are the same for both kinds of customer, so no case is needed and the
    // second argument, which Destino does not read on this path, can stay empty.
    if (transportista)
        return Destino(true, QString());
    // A manual load knows the document's type and number but not its kind of customer, so each
    // column decides by the customer code. For a regular customer the delivery address still goes
    // before the one in the customer record.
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

// Used where the query has already been narrowed to occasional customers by its join with Gva38,
// so no case on the customer code is needed.
const QString kDestinoOcasional = QStringLiteral(
    "Gva38.C_Postal as cod_postal, Gva38.Localidad as Localidad_T, Gva38.Domicilio as Dom_Trans, '' as Cuit_Trans ");
const QString kDestinoRemRegular = QStringLiteral(
    "Gva14.C_Postal as cod_postal, Gva14.Localidad as Localidad_T, Gva14.Domicilio as Dom_Trans, "
    "Gva14.CUIT as Cuit_Trans ");

} // namespace

// Builds up to two queries, one on Gva12 for invoices and notes and one on Sta14 for dispatch
// notes, and joins them with a Union when no type is given. Both must keep the same columns in the
// same order. It runs nothing itself; a bad number or date raises an exception, which
// ObtenerComprobantes catches and logs.
QString TdmGenCOT::TextoConsultaComprobantes(const QString &T_Comp, const QString &D_Num, const QString &H_Num,
                                             const QString &D_Fecha, const QString &H_Fecha,
                                             const QString &T_Cliente, const QString &Cliente,
                                             const QString &Provincia, const QString &Localidad, const QString &Zona,
                                             const QString &Deposito, const QString &Transporte,
                                             const QString &Vendedor, bool Afecta_Stk, const QString &ImporteMinimo,
                                             const QString &CantidadMinima, bool Procesados)
{
    // The first letter alone makes the customer regular and so chooses the tables. The narrower
    // tests below want the exact value: "H" filters by one customer, "C" by the classifier, and
    // another value with the same initial runs as regular without either condition.
    const bool regular = T_Cliente.startsWith(u'C') || T_Cliente.startsWith(u'H');
    const bool ocasional = T_Cliente == QLatin1String("O");
    // An empty text tells the caller there is no query for this kind of customer;
    // ObtenerComprobantes tests for it before setting the command.
    if (!regular && !ocasional)
        return QString();
    // Both minimums are converted before any SQL is put together, so a wrong number stops the
    // search with a message that names the filter at fault.
    const QString importe = NumeroFiltro(ImporteMinimo, QStringLiteral("el importe mínimo"));
    const QString kilos = NumeroFiltro(CantidadMinima, QStringLiteral("la cantidad mínima de kilogramos"));
    const SqlDialect &dialect = Conexion()->Dialect();
    // Reads day, month, year: "5/3/2024" is the 5th of March, and "31/2/2024" is refused because
    // there is no such day. The literal is written by the connection's dialect, so its form
    // follows the database in use. It is called only when both ends of the range have text.
    auto fecha = [&](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            throw Exception(QStringLiteral("La fecha \"%1\" no es válida.").arg(text));
        return dialect.dateLiteral(DbValue::fromDate(d).toMSecs(), SqlDialect::DatePart::Date);
    };
    const bool transportista = Direccion() == QLatin1String("T");
    const QString tipo = T_Comp.trimmed();
    // A range needs its two ends. With just one of them filled in, the condition is left out and
    // the documents are not filtered by number; the dates below work in the same way.
    const bool numeros = !D_Num.trimmed().isEmpty() && !H_Num.trimmed().isEmpty();
    const bool fechas = !D_Fecha.isEmpty() && !H_Fecha.isEmpty();
    const bool porCliente = T_Cliente == QLatin1String("H") && !Cliente.isEmpty();
    const bool porClasificador = T_Cliente == QLatin1String("C");
    // Reaching either minimum is enough: with 1000.00 and 50.00, a document of 800 that weighs 60
    // kilograms is brought. The parentheses keep the "or" from taking in the conditions added with
    // "and" around it. A row with both values null fails the test even when both minimums are 0.
    const QString minimo = QStringLiteral(" (STA14.IMPORTE_TOTAL_CON_IMPUESTOS >= ") + importe
                           + QStringLiteral(" or STA14.CANTIDAD_KILOS >= ") + kilos + QStringLiteral(") ");
    // The conditions both queries share, on their own table's columns.
    auto comunes = [&](QLatin1StringView numero, QLatin1StringView cliente, QLatin1StringView emision) {
        // Each condition begins with " and ", so the result can only be appended to a where clause
        // that already has a condition. With no filters in use it is empty and the query stays as
        // it was.
        QString c;
        if (numeros)
            c += QStringLiteral(" and ") + numero + QStringLiteral(" between ") + Quoted(D_Num) + QStringLiteral(" and ")
                 + Quoted(H_Num);
        if (regular && porCliente)
            c += QStringLiteral(" and ") + cliente + QStringLiteral(" = ") + Quoted(Cliente);
        // Clasif_Query is inserted as it stands between the table hint and the closing
        // parenthesis, so it has to hold text that can continue a select at that point, such as a
        // where clause.
        if (regular && porClasificador)
            c += QStringLiteral(" and ") + cliente + QStringLiteral(" in (SELECT CODE FROM GVA14ITC with (nolock) ")
                 + Clasif_Query + QStringLiteral(") ");
        // The province and town are those of the customer's record, so the prefix has to be the
        // customer table that the chosen form of the query joins: the regular customers' or the
        // occasional ones'.
        const QString cli = regular ? QStringLiteral("Gva14") : QStringLiteral("Gva38");
        if (!Provincia.trimmed().isEmpty())
            c += QStringLiteral(" and %1.Cod_Provin = ").arg(cli) + Quoted(Provincia);
        if (!Localidad.trimmed().isEmpty())
            c += QStringLiteral(" and %1.Localidad = ").arg(cli) + Quoted(Localidad);
        if (fechas)
            c += QStringLiteral(" and ") + emision + QStringLiteral(" between ") + fecha(D_Fecha)
                 + QStringLiteral(" and ") + fecha(H_Fecha);
        return c;
    };

    QString fac;
    // An empty type enters here and also in the dispatch note block further down, which is how
    // both texts come to be filled for the Union.
    if (tipo != QLatin1String("REM")) {
        // The carrier is left joined, so a document without one still comes, with those columns
        // null. The other joins to main tables are inner: a document with no matching province,
        // seller or stock movement is not brought. The two leading empty columns fill the places
        // where the dispatch notes carry their stock movement's type and number.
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
        // These fixed conditions leave out voided documents and those with Senia set, and open the
        // where clause that the optional filters below extend.
        fac += QStringLiteral("where Gva12.Estado <> 'ANU' and Gva12.Senia = 0 ");
        // Id_A_Renta holds 0 until a document is linked to a sending. Without the processed ones
        // the query brings just the rows still at 0; with them the column is not looked at.
        fac += Procesados ? QStringLiteral(" ") : QStringLiteral(" and GVA12.Id_A_Renta = 0 ");
        fac += QStringLiteral(" and") + minimo;
        if (!tipo.isEmpty())
            fac += QStringLiteral("and Gva12.T_Comp = ") + Quoted(T_Comp);
        fac += comunes(QLatin1StringView("Gva12.N_Comp"), QLatin1StringView("Gva12.Cod_Client"),
                       QLatin1StringView("Gva12.Fecha_Emis"));
        // Branch, seller, zone and stock effect are filtered in this query alone. The dispatch
        // note query takes none of the four, so in a search of both kinds they narrow the invoices
        // and leave the dispatch notes as they are.
        if (!Deposito.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Sucurs = ") + Quoted(Deposito);
        if (!Transporte.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Transp = ") + Quoted(Transporte);
        if (!Vendedor.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva12.Cod_Vended = ") + Quoted(Vendedor);
        // The zone is a column of the regular customers' table, which the occasional form does not
        // join; without the first test the query would name a table it does not have.
        if (regular && !Zona.trimmed().isEmpty())
            fac += QStringLiteral(" and Gva14.Cod_Zona = ") + Quoted(Zona);
        // The flag works as "include also those that do not affect stock": false adds the
        // condition and keeps only documents marked 1, true adds nothing and brings both.
        if (!Afecta_Stk)
            fac += QStringLiteral(" and Gva12.Afec_Stk = ") + Quoted(QStringLiteral("1"));
    }

    QString rem;
    if (tipo == QLatin1String("REM") || tipo.isEmpty()) {
        // A dispatch note gives constants where the invoice query has columns: 0.00 as amount, an
        // empty branch and seller, and 1 as stock effect, so InsertData does not ask about stock
        // for it. The province is left joined here, so a note whose customer has none is still
        // brought unless a province is asked for.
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
        // The type is fixed to REM here, so the condition on the type added below narrows nothing
        // further. The text ends in "and" because the minimum follows straight after it.
        rem += QStringLiteral("Where Sta14.TCOMP_IN_S IN ('FR','RE') and Sta14.T_Comp = 'REM' and "
                              "Sta14.Estado_Mov <> 'A' and ")
               + minimo;
        const QString sinCot = Procesados ? QString() : QStringLiteral(" and Sta14.Id_A_Renta = 0 ");
        const QString porTipo = tipo.isEmpty() ? QString() : QStringLiteral(" and Sta14.T_Comp = ") + Quoted(T_Comp);
        // The two conditions are joined with "and", so their order, which differs between the two
        // kinds of customer, does not change which rows come back.
        rem += regular ? sinCot + porTipo : porTipo + sinCot;
        // The same conditions as for the invoices, on the stock movement's columns: here the
        // customer is Cod_Pro_Cl and the date is that of the movement.
        rem += comunes(QLatin1StringView("Sta14.N_Comp"), QLatin1StringView("Sta14.Cod_Pro_Cl"),
                       QLatin1StringView("Sta14.Fecha_Mov"));
        if (!Transporte.trimmed().isEmpty())
            rem += QStringLiteral(" and Sta14.Cod_Transp = ") + Quoted(Transporte);
    }

    // Invoices and notes first (their stock movement type, column 1, is empty),
    // then the dispatch notes; by type and number (columns 3 and 4) within
    // each: never left to the engine.
    if (tipo.isEmpty())
        return fac + QStringLiteral(" Union ") + rem + QStringLiteral(" order by 1, 3, 4");
    // With a single type only one of the two texts was built: for "FAC" the dispatch note text is
    // still empty, and for "REM" the invoice one is.
    return tipo == QLatin1String("REM") ? rem : fac;
}

// Runs the search and hands its rows to InsertData, which decides by Tipo_Carga where they go.
// True means that the steps ended without an exception, not that there were documents; a failure
// is logged and gives false.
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
        // Closed before the text is built, so a filter that raises an exception leaves the query
        // closed and not showing the previous search.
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

// Lists the numbers of one type that can still be sent, with the same conditions on voided and
// already linked documents that the search applies. It has no handler of its own: a failing query
// raises its exception in the caller.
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

// Loads one document by type and number through the same query dataset and InsertData as the
// search. Neither text asks for Id_A_Renta = 0, so a document that was already informed is found
// too, and the question of sending it again is left to InsertData.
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
        // The customer's data for either kind of customer, shared by both queries; they differ
        // only in the column that holds the customer code, passed in as text.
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
        // Both customer tables are left joined because the kind of customer is not known
        // beforehand: an inner join to either would lose the documents of the other kind. The
        // province is therefore matched through whichever of the two has one.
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
            // The aliases repeat those of the invoice query, as InsertData and the row copy read
            // the same column names whichever of the two was run.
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
        // The query opens without error when the number does not exist, is voided or fails one of
        // the inner joins; the message covers these cases together, and nothing is inserted.
        if (adsConsultaComprobantes->IsEmpty())
            MirvaMessageBox(QStringLiteral("Comprobante con datos inválidos o inexistente"), GenCotTitulo,
                            MB_OK | MB_ICONERROR);
        else
            InsertData();
        // Tells whether the selection grid has rows, not whether this document went in: if the
        // user answers No to a question but other documents are already loaded, the result is
        // still true.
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

    // Source columns are looked up with FindField, so one the query lacks is kept as a null
    // pointer that the readers below turn into an empty text or 0. Destination columns are used
    // without a check, so the selection table must have them. The pointers are borrowed: a copy
    // must not outlive the fields it was made from.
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
        // These two pairs are the ones whose names differ between the query and the grid, which is
        // why they cannot go in the list of names above.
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
    // Separates a missing amount from a real zero, a difference that Numero loses because it gives
    // 0.0 for both.
    static bool EsNulo(const TField *f) { return !f || f->Value().isEmptyOrNull(); }

    QList<Par> textos;
    TField *seleccion;
    Par tipoDoc, importe, fecha, conImpuesto, kilos;
    TField *destinoCampo, *detalle;
};

// For a single row: the fields are looked up just for it. The loop over a whole query builds the
// copy once and calls the other overload.
void TdmGenCOT::AgregarFilaSeleccion(TDataSet *q, TCustomMemDataMv *t)
{
    AgregarFilaSeleccion(t, TCopiaSeleccion(q, t));
}

// Copies the query's current row into a new one of the grid. The source pointers read whichever
// row the query stands on, so the caller moves the query between calls and this method does not.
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
        // Only the date part is kept. A null date clears the field, so EnvioDesdeGrilla later
        // reads it back as an invalid date and not as some default day.
        const DbValue fecha = c.fecha.first ? c.fecha.first->Value() : DbValue::null();
        if (fecha.isEmptyOrNull())
            c.fecha.second->Clear();
        else
            c.fecha.second->SetValue(DbValue::fromDate(fecha.toDate()));
        if (TCopiaSeleccion::EsNulo(c.conImpuesto.first))
            c.conImpuesto.second->Clear();
        else
            c.conImpuesto.second->SetAsFloat(TCopiaSeleccion::Numero(c.conImpuesto.first));
        // Unlike the two amounts, missing kilograms are stored as 0.
        c.kilos.second->SetAsFloat(TCopiaSeleccion::Numero(c.kilos.first));
        // The query chose between the carrier's and the customer's address with this same test, so
        // the label matches the copied address as long as Direccion() has not changed since the
        // query was built.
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

// Takes the open query to its destination according to Tipo_Carga: 2 copies all its rows to the
// second grid, 1 and 3 add its first row to the selection, and other values do nothing. It does
// not catch exceptions; they reach the method that ran the query, which logs them.
void TdmGenCOT::InsertData()
{
    Log(QStringLiteral("TdmGenCOT.InsertData entre"));
    TDataSet *q = adsConsultaComprobantes;
    if (Tipo_Carga == 2) {
        cmdSeleccionComprobantesB->Close();
        cmdSeleccionComprobantesB->Open();
        cmdSeleccionComprobantesB->DisableControls();
        try {
            // Made after the table is reopened, so its field pointers are those of the table as it
            // is now open, and made once for the whole loop.
            const TCopiaSeleccion copia(q, cmdSeleccionComprobantesB);
            for (q->First(); !q->Eof(); q->Next())
                AgregarFilaSeleccion(cmdSeleccionComprobantesB, copia);
        } catch (...) {
            // Controls disabled and not enabled again would leave the grid frozen, so they are
            // restored on the failing path too before the exception goes on.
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
        // The document's link as it is in the database at this moment. A value above 0 means that
        // it was already informed, and it is the key by which ConfirmarReenvio looks up in what.
        const qint64 vinculo = VinculoActual(tipo, numero);
        bool agregar = true;
        // The checks belong to mode 1 alone; mode 3 adds the row without asking. Their order
        // matters: a duplicate is refused first, then comes the question of sending it again, and
        // the one about stock is reached only if neither of those applied or the user agreed to
        // send again.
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
            // While the grids are being synchronised the index stands in for a search through the
            // rows, so it has to learn of each new one; otherwise the same document ticked in two
            // rows would be loaded twice.
            if (FEnSeleccion)
                FEnSeleccion->insert(Clave(tipo, numero));
            cmdSeleccionComprobantes->First();
        }
    }
    Log(QStringLiteral("TdmGenCOT.InsertData sali"));
}

bool TdmGenCOT::ConfirmarReenvio(const QString &T_Comp, const QString &N_Comp, qint64 Vinculo)
{
    // A new trip for the same goods is legitimate; sending it again by mistake
    // gives the goods two COT numbers, so No is the default.
    // What the document was informed in: a COT when one was recorded (this
    // program leaves the column empty), else the agency's number for the file.
    QString informado;
    const RecordsetPtr rs = Conexion()->OpenQuery(
        QStringLiteral("select COT, NCOMP_RENT from Gva124 with (nolock) where Id_A_Renta = ?"), {DbValue(Vinculo)});
    if (!rs->isEmpty()) {
        // The COT goes first, trimmed, so a column holding just blanks counts as empty and the
        // file's number is shown instead.
        const QString cot = ValorNoNulo(rs->value(0), DbValue(QString())).toString().trimmed();
        if (!cot.isEmpty())
            informado = QStringLiteral("ya tiene el COT %1").arg(cot);
        else if (!rs->value(1).isEmptyOrNull())
            informado = QStringLiteral("ya fue informado en el archivo de Rentas Nro. %1")
                            .arg(qint64(rs->value(1).toDouble()));
    }
    // Reached when the link has no row in Gva124 or the row has neither number. The link itself is
    // then shown, so the user still has something to look the sending up by.
    if (informado.isEmpty())
        informado = QStringLiteral("ya fue informado (registro %1)").arg(Vinculo);
    // Only an explicit Yes gives true; any other way of leaving the question keeps the document
    // out of the selection.
    return MirvaMessageBox(QStringLiteral("El comprobante %1 %2 %3. ¿Desea enviarlo nuevamente?")
                               .arg(T_Comp, N_Comp, informado),
                           GenCotTitulo, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
           == IDYES;
}

// The version that tells the user, used when a document is loaded by hand. ExisteEnSeleccion
// answers the same question silently, as the synchronisation needs when it meets documents already
// in the grid.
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
    // During a synchronisation the prepared index answers at once. Outside it the pointer is null
    // and the rows are compared one by one, which is enough for a single document.
    if (FEnSeleccion)
        return FEnSeleccion->contains(Clave(T_Comp, N_Comp));
    const TField *tipo = t->FieldByName(u"T_Comp");
    const TField *numero = t->FieldByName(u"N_Comp");
    // Rows are read by position, so the search does not move the grid's current row. Type and
    // number must both match exactly, letter case and blanks included.
    for (int i = 0; i < int(t->VisibleRows().size()); ++i)
        if (t->FieldValueAt(i, tipo).toString() == T_Comp && t->FieldValueAt(i, numero).toString() == N_Comp)
            return true;
    return false;
}

// Adds to the selection the documents ticked in the second grid that it does not have yet, loading
// each through CargarManualEnGrilla. Tipo_Carga must no longer be 2 by then: with that value
// InsertData would close and refill the very grid this loop is walking.
bool TdmGenCOT::SincronizarGrillaSeleccionConGrillaAscii()
{
    Log(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii entre"));
    bool result = false;
    TCustomMemDataMv *b = cmdSeleccionComprobantesB;
    try {
        // A tick just made may still be in an unposted edit; posting it first makes it count in
        // the loop below.
        if (b->Active() && (b->State() == dsEdit || b->State() == dsInsert))
            b->Post();
        if (b->Active() && !b->IsEmpty()) {
            if (!cmdSeleccionComprobantes->Active())
                cmdSeleccionComprobantes->Open();
            b->DisableControls();
            cmdSeleccionComprobantes->DisableControls();
            // Each ticked row is looked for among those in the grid once.
            TDataSet *t = cmdSeleccionComprobantes;
            // Built from the rows already in the selection, with the same Clave that InsertData
            // and ExisteEnSeleccion use. With 500 ticked rows and 1000 loaded ones, it takes 500
            // lookups in place of up to 500,000 row comparisons.
            QSet<QString> enSeleccion;
            {
                const TField *tipo = t->FieldByName(u"T_Comp");
                const TField *numero = t->FieldByName(u"N_Comp");
                const qsizetype filas = qsizetype(t->VisibleRows().size());
                enSeleccion.reserve(filas);
                for (int i = 0; i < filas; ++i)
                    enSeleccion.insert(Clave(t->FieldValueAt(i, tipo).toString(), t->FieldValueAt(i, numero).toString()));
            }
            // The member points to a local set, so it must be null again before the set is
            // destroyed; a later ExisteEnSeleccion would otherwise read freed memory.
            FEnSeleccion = &enSeleccion;
            struct Olvidar
            {
                // A reference to the member itself, so the destructor clears the member and not a
                // copy. It runs on a normal exit and on an exception, and before the set goes,
                // because it was declared after it.
                QSet<QString> *&indice;
                ~Olvidar() { indice = nullptr; }
            } olvidar{FEnSeleccion};
            try {
                const ReadBatch lecturas(Conexion()->Backend());
                for (b->Last(); !b->Bof(); b->Prior()) {
                    const QString tipo = b->FieldByName(u"T_Comp")->AsString();
                    const QString numero = b->FieldByName(u"N_Comp")->AsString();
                    // The result is not looked at: a document that fails to load is logged by
                    // CargarManualEnGrilla, and the loop goes on with the remaining rows.
                    if (b->FieldByName(u"Seleccion")->AsBoolean() && !ExisteEnSeleccion(tipo, numero))
                        CargarManualEnGrilla(tipo, numero);
                    // Stops on the first record without another Prior, so the end of the walk does
                    // not depend on how Bof behaves there.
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
        // Also true when the second grid is closed, empty or has nothing ticked, and when some
        // document could not be loaded; false is kept for an exception that reached this method.
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii "), e);
    }
    Log(QStringLiteral("TdmGenCOT.SincronizarGrillaSeleccionConGrillaAscii sali"));
    return result;
}

// Changes where the goods of the grid's current row go: "C" takes the address from the customer,
// any other value from the carrier. The names of the source columns differ between the two tables,
// so they are chosen together with the table.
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
        // The code is read from the grid's current row, so the grid has to be standing on the
        // document to be changed.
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
    // The filter does the lookup: once it is on, the source dataset shows just the records with
    // that code, and the current one is the address to copy.
    origen->SetFilter(filtro);
    origen->SetFilteredValue(true);
    try {
        if (g->State() != dsEdit && g->State() != dsInsert)
            g->Edit();
        g->FieldByName(u"Destino")->SetAsString(destino);
        // When the code has no record, the three address fields are emptied, so the row does not
        // keep the previous destination's address under the new label.
        const bool hay = !origen->IsEmpty();
        g->FieldByName(u"Cod_Postal")->SetAsString(hay ? Texto(origen, postal) : QString());
        g->FieldByName(u"Dom_Trans")->SetAsString(hay ? Texto(origen, domicilio) : QString());
        g->FieldByName(u"Localidad_T")->SetAsString(hay ? Texto(origen, "Localidad") : QString());
    } catch (...) {
        // The source dataset is a member that stays open between calls, so the filter is taken off
        // on both paths; left on, it would hide the other records from the next user of the
        // dataset.
        origen->SetFilteredValue(false);
        origen->SetFilter(QString());
        throw;
    }
    origen->SetFilteredValue(false);
    origen->SetFilter(QString());
    g->Post();
}

// An invoice's lines are in Gva53 under its type and number, a dispatch note's in Sta20 under the
// stock movement's type and number, so each branch uses one pair of arguments and ignores the
// other. The aliases are alike in both, which lets LlenarDetalleGrilla copy either.
bool TdmGenCOT::ObtenerDetalleGrilla(const QString &T_Comp, const QString &N_Comp, const QString &TComp_In_S,
                                     const QString &NComp_In_S)
{
    Log(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla entre"));
    bool result = false;
    try {
        adsDetalleGrilla->Close();
        // Gva125 is left joined, so an article without a matching product code still appears, with
        // an empty description. The amount is worked out by the server: 3 units at 150.50 give
        // 451.50. The unit is the stock one when the equivalence is 1; for other values, null
        // included, it is the sales one.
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
        // The filling catches its own exceptions and reports them as false, so its result must be
        // passed on: the handler below sees only failures in preparing or opening the query.
        result = LlenarDetalleGrilla();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla "), e);
    }
    Log(QStringLiteral("TdmGenCOT.ObtenerDetalleGrilla sali"));
    return result;
}

// Copies the detail query, already opened by ObtenerDetalleGrilla, into the table shown on screen.
// If a row fails, the rows posted before it stay in the table and the result is false.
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
            // Texts and numbers go in separate lists because they are read and stored differently;
            // within each, one name serves for both the query and the table, so a column added to
            // the detail must carry the same name in both.
            for (const char *name : {"Cod_Articu", "Descripcio", "Renta_prod", "Gva125Descripcio", "Equivalencia"})
                cmdDetalleGrilla->FieldByName(QString::fromLatin1(name))->SetAsString(Texto(q, name));
            for (const char *name : {"Cantidad", "Precio_Pan", "Importe"})
                cmdDetalleGrilla->FieldByName(QString::fromLatin1(name))->SetAsFloat(Numero(q, name));
            cmdDetalleGrilla->Post();
        }
        // Appending leaves the table on its last row; this puts the detail back at its beginning.
        cmdDetalleGrilla->First();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.LlenarDetalleGrilla "), e);
    }
    Log(QStringLiteral("TdmGenCOT.LlenarDetalleGrilla Sali"));
    return result;
}
