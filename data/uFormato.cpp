/*
 * Derives display masks and largest values from the decimal counts stored in a table, and offers
 * text helpers for padding, blank tests and width. The constructor reads the counts first, since
 * each mask and maximum is computed from them at a common width of 14. Nothing is recomputed
 * afterwards, so a count that changes needs its mask and maximum rebuilt with it.
 */
#include "uFormato.h"

#include "uControlesMirva.h"

#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <memory>

namespace {
constexpr int kWidth = 14;
}

TFormatos::TFormatos(const QString &NombreConexion, TLegislacion Legislacion)
{
    fMaskFech = QStringLiteral("dd/mm/yyyy");
    flegislacion = Legislacion;
    LeerDecimales(NombreConexion);
    fMaskCan = Formatear(kWidth, FDecCan);
    fMaskImp = Formatear(kWidth, FDecImp);
    fMaskUni = Formatear(kWidth, FDecUni);
    fMaskCon = Formatear(kWidth, FDecCon);
    fMaskPre = Formatear(kWidth, FDecPre);
    fMaskCot = Formatear(kWidth, FDecCot);
    // Despite its name this member holds a mask, built from the same count as fMaskCot.
    fDecCotCN = Formatear(kWidth, FDecCot);
    FMaxCant = Maximo(FDecCan);
    fMaxImp = Maximo(FDecImp);
    fMaxUni = Maximo(FDecUni);
    fMaxCon = Maximo(FDecCon);
    fMaxPre = Maximo(FDecPre);
    fMaxCot = Maximo(FDecCot);
    fMaxCotCN = Maximo(FDecCot);
}

TFormatos::TFormatos(const QString &NombreConexion, TLegislacion Legislacion, quint8 DecimalesPrecioKuvel)
    : TFormatos(NombreConexion, Legislacion)
{
    // The delegated constructor has already built the price mask and maximum from the table, so
    // both are rebuilt here to agree with the new count.
    FDecPre = DecimalesPrecioKuvel;
    fMaskPre = Formatear(kWidth, FDecPre);
    fMaxPre = Maximo(FDecPre);
}

void TFormatos::LeerDecimales(const QString &NombreConexion)
{
    // Owned by the pointer, so the table is also destroyed when opening it or finding a column
    // raises.
    auto tbl = std::make_unique<TCB4TableMV>();
    tbl->SetdatabaseName(NombreConexion);
    tbl->SetTableName(QStringLiteral("MVANUM"));
    tbl->Open();
    const auto dec = [&](const char *column) {
        return quint8(tbl->FieldByName(QString::fromLatin1(column))->AsInteger());
    };
    FDecCan = dec("CANTIDADES");
    FDecImp = dec("IMPORTES");
    FDecUni = dec("UNIDADES");
    FDecCon = dec("CONTABLES");
    FDecPre = dec("PRECIOS");
    FDecCot = dec("COTIZACION");
    tbl->Close();
}

QString TFormatos::Formatear(int Longitud, int Decimales) const
{
    QString mask = QStringLiteral("0.") + QString(qMax(Decimales, 0), u'0');
    if (Longitud - Decimales - 1 < 2)
        return mask;
    // p counts integer places from the right, the "0" being the first. With 14 and 2 there are 11
    // places, and commas fall at p = 4, 7 and 10.
    for (int p = 2; p <= Longitud - Decimales - 1; ++p) {
        if ((p - 1) % 3 == 0)
            mask.prepend(u',');
        mask.prepend(u'#');
    }
    return mask;
}

QString TFormatos::FormatearMaximo(int Longitud, int Decimales) const
{
    if (Decimales <= 0)
        return QString(Longitud, u'9');
    return QString(qMax(Longitud - Decimales - 1, 0), u'9') + u'.' + QString(Decimales, u'9');
}

double TFormatos::Maximo(int Decimales) const
{
    return FormatearMaximo(kWidth, Decimales).toDouble();
}

QString TFormatos::NroPedidoAsString(qint64 Nro_Pedido) const
{
    // 1234 becomes a blank followed by "000000001234".
    return u' ' + PadLeftWith(QString::number(Nro_Pedido), 12, u'0');
}

// The whole digit part is read, so numbers of ten digits and more come back.
qint64 TFormatos::NroPedidoAsInteger(const QString &Nro_Pedido) const
{
    // The first character is skipped unseen, so the text must carry its leading blank; without it
    // a digit would be lost. An empty text raises the conversion error.
    const QString digits = Nro_Pedido.mid(1, 12);
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return n;
}

QString PadLeftWith(const QString &Text, int Length, QChar Character)
{
    if (Text.size() >= Length)
        return Text;
    return QString(Length - Text.size(), Character) + Text;
}

QString PadRight(const QString &Text, int Width)
{
    return PadRightBlanks(Text, Width);
}

QString PadLeftChar(const QString &Text, QChar Character, quint8 Length) noexcept
{
    try {
        return PadLeftWith(Text, Length, Character);
    } catch (...) {
        return QString();
    }
}

bool IsBlank(const QString &Text)
{
    // An empty text is blank; a no-break space is not, as its code lies above the space.
    for (QChar c : Text)
        if (c > u' ')
            return false;
    return true;
}

int TextWidthInFont(const QString &Text, const QFont &Font)
{
    QWidget *form = QApplication::activeWindow();
    if (!form)
        return 0;
    return QFontMetrics(Font, form).horizontalAdvance(Text);
}
