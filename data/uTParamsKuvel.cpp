/*
 * Works out the restaurant parameters that need more than a plain column read: letter codes, flags
 * packed by position, strict integers, an HHMM time and the currency symbol. The getters read the
 * open table's row; the symbol alone runs a query of its own and is kept in the object.
 */
#include "uTParamsKuvel.h"

#include "uControlesMirva.h"
#include "uDataContext.h"

#include "foundation/Exceptions.h"

#include <memory>

using platform::db::DbValue;

namespace {

// Surrounding blanks are accepted, but empty text or a number beyond 32 bits raises.
qint32 toInteger(const QString &text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

} // namespace

bool TParamsKuvel::ValorEs(const char *Column, QChar Letra) const
{
    const DbValue v = tblParam()->FieldByName(QString::fromLatin1(Column))->Value();
    return !v.isEmptyOrNull() && v.toString() == QString(Letra);
}

bool TParamsKuvel::FlagFiller(int Posicion) const
{
    const QString filler = Texto("FILLER");
    if (filler.trimmed().isEmpty() || Posicion > filler.size())
        return false;
    // Posicion counts from 1 and mid from 0: in "NSN", position 2 reads index 1 and gives true.
    return filler.mid(Posicion - 1, 1).trimmed() == QStringLiteral("S");
}

bool TParamsKuvel::GetUtilizaPromociones() const
{
    const QString t = Texto("UTILIZA_PROMOCIONES").trimmed();
    return !t.isEmpty() && t.at(0) == u'S';
}

TAgrupaFueraMenu TParamsKuvel::GetAgr_Fmenu() const
{
    const QString t = Texto("Agr_fMenu").trimmed().toUpper();
    if (t == QStringLiteral("C"))
        return tpSoloComanda;
    if (t == QStringLiteral("F"))
        return tpSoloFactura;
    if (t == QStringLiteral("S"))
        return tpComandaFactura;
    return tpNinguna;
}

qint32 TParamsKuvel::GetCondVenta() const
{
    const DbValue v = tblParam()->FieldByName(u"cond_venta")->Value();
    // A null raises here, whereas GetCajaModi turns a blank column into 0.
    if (v.isEmptyOrNull())
        throw EConvertError(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    if (v.kind() == DbValue::Kind::String)
        return toInteger(v.toString());
    return tblParam()->FieldByName(u"cond_venta")->AsInteger();
}

qint32 TParamsKuvel::GetCajaModi() const
{
    const QString t = Texto("CAJA_MODI");
    if (t.trimmed().isEmpty())
        return 0;
    return toInteger(t);
}

TDateTime TParamsKuvel::GetMargenReserva() const
{
    return TimeFromHHMM(Texto("Margen"));
}

bool TParamsKuvel::GetEnviarAntesModificarEstado(bool Salon, bool Delivery) const
{
    const QString envio = Texto("ENVIO_AUT");
    if (envio.isEmpty())
        return false;
    const QChar c = envio.at(0);
    // A and M answer true whatever the two arguments say; D and E need Delivery, L and S need
    // Salon.
    return (Delivery && (c == u'D' || c == u'E')) || (Salon && (c == u'L' || c == u'S')) || c == u'A' || c == u'M';
}

QString TParamsKuvel::GetSiglaMonedaCorriente()
{
    if (FSiglaMonedaCorriente.isEmpty()) {
        auto q = std::make_unique<TADODataSetMV>();
        q->SetDatabase(DataContext().dbConnection());
        q->SetCommandText(QStringLiteral("select sigla_mon from tra60,tra16 where TRA60.cod_moneda=Tra16.Moneda_cte "));
        q->Open();
        if (!q->IsEmpty())
            FSiglaMonedaCorriente = q->FieldByName(u"sigla_mon")->AsString();
    }
    return FSiglaMonedaCorriente;
}

TDateTime TimeFromHHMM(const QString &Text)
{
    if (Text.size() != 4)
        return 0;
    const qint32 hours = toInteger(Text.left(2));
    const qint32 minutes = toInteger(Text.mid(2, 2));
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(Text));
    // TDateTime counts in days, so "1230" gives 750 / 1440, about 0.5208.
    return (hours * 60 + minutes) / 1440.0;
}
