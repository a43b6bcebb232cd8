#pragma once
// The company's number masks applied to the fields of forms and data
// modules. A numeric field carries a symbol in its display format
// ("IMPORTE", "CANTIDAD", "PRECIO", "COTIZ", "UNIDAD", "PORCEN", "PREUNI",
// "IMPORCONTA", "COTIZCONTA", "IMPUNI", "HORA"), which is replaced by the
// company's display mask; the edit mask (the mask without thousands
// separators, positive section only) and, for floating-point fields, the
// range allowed by the company's maximum come with it. Also rounding to the
// decimals of a mask. One instance, made by the application context
// (Inicializacion->Edicion()). Main thread only.
//
// A data module applies the masks to itself once its persistent fields
// exist, usually at the end of its creation:
//
//     ImporteConImpuesto->DisplayFormat = QStringLiteral("IMPORTE");
//     ...
//     Inicializacion->Edicion()->AplicarMascaras2(this);
//
// which walks every dataset the module owns (its QObject children) and
// every field of each. Fields a dataset makes when it opens without
// persistent fields are new objects, so they need ApplyMaskToDataset after
// the open.
#include "platform/db/DataSet.h"

#include <QList>
#include <QString>

class QObject;
class QWidget;

class TEdicion
{
public:
    TEdicion(const QString &pMaskFech, const QString &pMaskCant, const QString &pMaskImp, const QString &pMaskUni,
             const QString &pMaskCon, const QString &pMaskPre, const QString &pMaskCot, const QString &pMaskCotCN,
             double pMaxCant, double pMaxImp, double pMaxUni, double pMaxCon, double pMaxPre, double pMaxCot,
             double pMaxCotCN);

    // Edit masks from the display masks: the current thousands separator
    // removed, cut before the first ";".
    void AsignarMascarasEdits();

    // The company mask of a symbol (upper-cased before the comparison);
    // any other text comes back upper-cased. The maximum of anything else is "0".
    QString GetDisplayFormat(const QString &ConstMask) const;
    QString GetEditFormat(const QString &ConstMask) const;
    QString GetMaxValueText(const QString &ConstMask) const;
    // Digit places after the first "." ("#,##0.00;-#,##0.00" gives 2).
    static int GetDecimalsFromNumericMask(const QString &Mask);

    static double Redondear(double x, int D);
    double RedCant(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskCant)); }
    double RedImp(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskImp)); }
    double RedUni(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskUni)); }
    double RedCot(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskCot)); }
    double RedPorc(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskPor)); }
    double RedCon(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskCon)); }
    double RedCotCN(double x) const { return Redondear(x, GetDecimalsFromNumericMask(FMaskCotCN)); }
    double RedImpUni(double x) const { return Redondear(x, GetDecimalsFromNumericMask(MaskImpUni())); }

    // The value in the mask's notation ("#", "0", ",", ".", ";" sections).
    static QString AplicarMascara(const QString &Mascara, double Valor);
    // Date-time fields get the date mask when they have none; numeric
    // fields get their symbol's display and edit masks, floating-point ones
    // also the range; other fields are left alone.
    void AplicarMascara(platform::db::TField *Field) const;
    // A numeric edit: the symbol in its EditFormatMV gives its display and
    // edit formats; a summary grid: its columns' footer formats; any other
    // component is left alone.
    void AplicarMascara(QObject *aComponent) const;
    // AplicarMascara on every component the container holds and on every
    // field of every dataset it owns.
    void AplicarMascaras2(QObject *Container) const;
    // The older rules: numeric edits and summary grids as AplicarMascara,
    // date fields get the date mask when they have none, floating-point
    // fields only their display mask, text fields the plain text event.
    void AplicarMascaras(QObject *Container) const;
    void ApplyMaskToDataset(platform::db::TDataSet *ADataset) const;
    // The display format of a date or numeric field; empty for others. A
    // missing field raises the dataset's field-not-found error.
    static QString GetMaskFromField(platform::db::TDataSet *aDataset, const QString &aFieldStr);

    // Empties the edits of the containers (group boxes included): a numeric
    // edit's value becomes 0, a date edit's date none.
    static void ClearEditFields(const QList<QWidget *> &NumEditControl);
    // Enables or disables the line edits and labels of the containers.
    static void ChangeEnableProperty(const QList<QWidget *> &ArrayControls, bool Enable);
    static QString ConvDosToWin(const QString &S) { return S; }
    static void StringFieldGetText(platform::db::TField *Sender, QString &Text, bool DisplayText);

    QString MaskCant() const { return FMaskCant; }
    QString MaskImp() const { return FMaskImp; }
    void SetMaskImp(const QString &v) { FMaskImp = v; }
    QString MaskUni() const { return FMaskUni; }
    void SetMaskUni(const QString &v) { FMaskUni = v; }
    QString MaskCot() const { return FMaskCot; }
    void SetMaskCot(const QString &v) { FMaskCot = v; }
    QString MaskPor() const { return FMaskPor; }
    void SetMaskPor(const QString &v) { FMaskPor = v; }
    QString MaskPre() const { return FMaskPre; }
    void SetMaskPre(const QString &v) { FMaskPre = v; }
    QString MaskCon() const { return FMaskCon; }
    void SetMaskCon(const QString &v) { FMaskCon = v; }
    QString MaskCotCN() const { return FMaskCotCN; }
    void SetMaskCotCN(const QString &v) { FMaskCotCN = v; }
    QString MaskPreUni() const { return GetDisplayFormat(QStringLiteral("PREUNI")); }
    QString MaskImpUni() const { return GetDisplayFormat(QStringLiteral("IMPUNI")); }
    double MaxCant() const { return FMaxCant; }
    void SetMaxCant(double v) { FMaxCant = v; }
    double MaxImp() const { return FMaxImp; }
    void SetMaxImp(double v) { FMaxImp = v; }
    double MaxUni() const { return FMaxUni; }
    void SetMaxUni(double v) { FMaxUni = v; }
    double MaxCot() const { return FMaxCot; }
    void SetMaxCot(double v) { FMaxCot = v; }
    double MaxPre() const { return FMaxPre; }
    void SetMaxPre(double v) { FMaxPre = v; }
    double MaxCon() const { return FMaxCon; }
    void SetMaxCon(double v) { FMaxCon = v; }
    double MaxCotCN() const { return FMaxCotCN; }
    void SetMaxCotCN(double v) { FMaxCotCN = v; }

    QString MaskFech;
    QString MaskEditCant, MaskEditImp, MaskEditUni, MaskEditCon, MaskEditPre, MaskEditCot, MaskEditCotCN;

private:
    QString FMaskCant, FMaskImp, FMaskUni, FMaskCon, FMaskPre, FMaskCot, FMaskCotCN, FMaskPor;
    double FMaxCant, FMaxImp, FMaxUni, FMaxCon, FMaxPre, FMaxCot, FMaxCotCN;
};
