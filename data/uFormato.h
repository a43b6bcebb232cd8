#pragma once
// The company's number formats: decimals per kind of number (table MVANUM)
// and the display masks, maxima and date mask built from them. Created once
// by the application context; read-only afterwards. Main thread only.
// Beside it, small text helpers of the forms and data modules.
#include "UTiposGenerales.h"

#include <QString>

class QFont;

class TFormatos
{
public:
    // Reads MVANUM on the connection registered under NombreConexion; an error
    // opening it, or a missing column, raises and no object is made.
    TFormatos(const QString &NombreConexion, TLegislacion Legislacion);
    // As above, then prices take the restaurant product's decimals.
    TFormatos(const QString &NombreConexion, TLegislacion Legislacion, quint8 DecimalesPrecioKuvel);

    // The display mask: Longitud - Decimales - 1 integer places grouped in
    // threes, the point, and Decimales required digits ("##,###,###,##0.00").
    QString Formatear(int Longitud, int Decimales) const;
    QString MascaraComprobante() const { return QStringLiteral("a9999-99999999;0;"); }
    // " " and the number zero-padded to 12 digits; and back.
    QString NroPedidoAsString(qint64 Nro_Pedido) const;
    qint64 NroPedidoAsInteger(const QString &Nro_Pedido) const;

    TLegislacion Legislacion() const { return flegislacion; }
    quint8 DecCan() const { return FDecCan; }
    quint8 DecImp() const { return FDecImp; }
    quint8 DecUni() const { return FDecUni; }
    quint8 DecCon() const { return FDecCon; }
    quint8 DecPre() const { return FDecPre; }
    quint8 DecCot() const { return FDecCot; }
    QString MaskCan() const { return fMaskCan; }
    QString MaskImp() const { return fMaskImp; }
    QString MaskUni() const { return fMaskUni; }
    QString MaskCon() const { return fMaskCon; }
    QString MaskPre() const { return fMaskPre; }
    QString MaskCot() const { return fMaskCot; }
    QString MaskCotCN() const { return fDecCotCN; }
    QString MaskFech() const { return fMaskFech; }
    double MaxCant() const { return FMaxCant; }
    double MaxImp() const { return fMaxImp; }
    double MaxUni() const { return fMaxUni; }
    double MaxCon() const { return fMaxCon; }
    double MaxPre() const { return fMaxPre; }
    double MaxCot() const { return fMaxCot; }
    double MaxCotCN() const { return fMaxCotCN; }

private:
    // The largest value as text: Longitud - Decimales - 1 nines, the point and
    // Decimales nines; without decimals, Longitud nines.
    QString FormatearMaximo(int Longitud, int Decimales) const;
    void LeerDecimales(const QString &NombreConexion);
    double Maximo(int Decimales) const;

    TLegislacion flegislacion = lArg;
    quint8 FDecCan = 0, FDecImp = 0, FDecUni = 0, FDecCon = 0, FDecPre = 0, FDecCot = 0;
    QString fMaskCan, fMaskImp, fMaskUni, fMaskCon, fMaskPre, fMaskCot, fDecCotCN, fMaskFech;
    double FMaxCant = 0, fMaxImp = 0, fMaxUni = 0, fMaxCon = 0, fMaxPre = 0, fMaxCot = 0, fMaxCotCN = 0;
};

// Text preceded by Character until it is Length long; longer texts unchanged.
QString PadLeftWith(const QString &Text, int Length, QChar Character);
// Text followed by blanks up to Width; longer texts unchanged.
QString PadRight(const QString &Text, int Width);
// As PadLeftWith; never raises (an error gives the empty text).
QString PadLeftChar(const QString &Text, QChar Character, quint8 Length) noexcept;
// Empty once leading and trailing blanks and control characters are removed.
bool IsBlank(const QString &Text);
// Width in pixels of Text in Font, measured for the active window's screen;
// 0 when no window is active.
int TextWidthInFont(const QString &Text, const QFont &Font);
