#include "UEdicion.h"

#include "UCWDBGridMv.h"
#include "UCWMaskEdit.h"
#include "UCWNumEdit.h"
#include "UCWPeriod.h"
#include "UdxDBGrid.h"
#include "uMathUtils.h"

#include "platform/db/FormatSettings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using platform::db::DbType;
using platform::db::TDataSet;
using platform::db::TField;
using platform::db::TFieldType;

namespace {

DbType typeOf(const TField *f)
{
    return platform::db::columnTypeOf(f->DataType());
}

bool isNumeric(const TField *f)
{
    const DbType t = typeOf(f);
    return t != DbType::Bool && (platform::db::isIntegerType(t) || platform::db::isFloatType(t));
}

bool isString(const TField *f)
{
    switch (f->DataType()) {
    case platform::db::ftString:
    case platform::db::ftFixedChar:
    case platform::db::ftWideString:
    case platform::db::ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

// Of two masks the one with more decimals; the second on a tie.
const QString &masDecimales(const QString &a, const QString &b)
{
    return TEdicion::GetDecimalsFromNumericMask(a) > TEdicion::GetDecimalsFromNumericMask(b) ? a : b;
}

QString maxText(double v)
{
    return platform::db::floatToText(v);
}

double maxValue(const QString &text)
{
    QString t = text;
    t.replace(platform::db::formatSettings().DecimalSeparator, u'.');
    return t.toDouble();
}

QString positiveSection(QString mask)
{
    mask.remove(platform::db::formatSettings().ThousandSeparator);
    const qsizetype semicolon = mask.indexOf(u';');
    return semicolon < 0 ? mask : mask.left(semicolon);
}

} // namespace

TEdicion::TEdicion(const QString &pMaskFech, const QString &pMaskCant, const QString &pMaskImp,
                   const QString &pMaskUni, const QString &pMaskCon, const QString &pMaskPre, const QString &pMaskCot,
                   const QString &pMaskCotCN, double pMaxCant, double pMaxImp, double pMaxUni, double pMaxCon,
                   double pMaxPre, double pMaxCot, double pMaxCotCN)
    : MaskFech(pMaskFech), FMaskCant(pMaskCant), FMaskImp(pMaskImp), FMaskUni(pMaskUni), FMaskCon(pMaskCon),
      FMaskPre(pMaskPre), FMaskCot(pMaskCot), FMaskCotCN(pMaskCotCN), FMaskPor(QStringLiteral("##0.00")),
      FMaxCant(pMaxCant), FMaxImp(pMaxImp), FMaxUni(pMaxUni), FMaxCon(pMaxCon), FMaxPre(pMaxPre), FMaxCot(pMaxCot),
      FMaxCotCN(pMaxCotCN)
{
    AsignarMascarasEdits();
}

void TEdicion::AsignarMascarasEdits()
{
    MaskEditCant = positiveSection(FMaskCant);
    MaskEditImp = positiveSection(FMaskImp);
    MaskEditUni = positiveSection(FMaskUni);
    MaskEditCon = positiveSection(FMaskCon);
    MaskEditPre = positiveSection(FMaskPre);
    MaskEditCot = positiveSection(FMaskCot);
    MaskEditCotCN = positiveSection(FMaskCotCN);
}

QString TEdicion::GetDisplayFormat(const QString &ConstMask) const
{
    const QString m = ConstMask.toUpper();
    if (m == QLatin1String("CANTIDAD"))
        return FMaskCant;
    if (m == QLatin1String("HORA"))
        return QStringLiteral("hh:nn");
    if (m == QLatin1String("IMPORTE"))
        return FMaskImp;
    if (m == QLatin1String("PRECIO"))
        return FMaskPre;
    if (m == QLatin1String("COTIZ"))
        return FMaskCot;
    if (m == QLatin1String("UNIDAD"))
        return FMaskUni;
    if (m == QLatin1String("PORCEN"))
        return QStringLiteral("##0.00");
    if (m == QLatin1String("PREUNI"))
        return masDecimales(FMaskPre, FMaskUni);
    if (m == QLatin1String("IMPORCONTA"))
        return FMaskCon;
    if (m == QLatin1String("COTIZCONTA"))
        return FMaskCotCN;
    if (m == QLatin1String("IMPUNI"))
        return masDecimales(FMaskImp, FMaskUni);
    return m;
}

QString TEdicion::GetEditFormat(const QString &ConstMask) const
{
    const QString m = ConstMask.toUpper();
    if (m == QLatin1String("CANTIDAD"))
        return MaskEditCant;
    if (m == QLatin1String("IMPORTE"))
        return MaskEditImp;
    if (m == QLatin1String("PRECIO"))
        return MaskEditPre;
    if (m == QLatin1String("COTIZ"))
        return MaskEditCot;
    if (m == QLatin1String("UNIDAD"))
        return MaskEditUni;
    if (m == QLatin1String("PORCEN"))
        return QStringLiteral("##0.00");
    if (m == QLatin1String("PREUNI"))
        return &masDecimales(FMaskPre, FMaskUni) == &FMaskPre ? MaskEditPre : MaskEditUni;
    if (m == QLatin1String("IMPORCONTA"))
        return MaskEditCon;
    if (m == QLatin1String("COTIZCONTA"))
        return MaskEditCotCN;
    if (m == QLatin1String("IMPUNI"))
        return &masDecimales(FMaskImp, FMaskUni) == &FMaskImp ? MaskEditImp : MaskEditUni;
    return m;
}

QString TEdicion::GetMaxValueText(const QString &ConstMask) const
{
    const QString m = ConstMask.toUpper();
    if (m == QLatin1String("CANTIDAD"))
        return maxText(FMaxCant);
    if (m == QLatin1String("IMPORTE"))
        return maxText(FMaxImp);
    if (m == QLatin1String("PRECIO"))
        return maxText(FMaxPre);
    if (m == QLatin1String("COTIZ"))
        return maxText(FMaxCot);
    if (m == QLatin1String("UNIDAD"))
        return maxText(FMaxUni);
    if (m == QLatin1String("PORCEN"))
        return QStringLiteral("999.99");
    if (m == QLatin1String("PREUNI"))
        return maxText(FMaxPre > FMaxUni ? FMaxPre : FMaxUni);
    if (m == QLatin1String("IMPORCONTA"))
        return maxText(FMaxCon);
    if (m == QLatin1String("COTIZCONTA"))
        return maxText(FMaxCotCN);
    if (m == QLatin1String("IMPUNI"))
        return maxText(FMaxImp > FMaxUni ? FMaxImp : FMaxUni);
    return QStringLiteral("0");
}

int TEdicion::GetDecimalsFromNumericMask(const QString &Mask)
{
    const qsizetype point = Mask.indexOf(u'.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < Mask.size() && (Mask[i] == u'0' || Mask[i] == u'#'); ++i)
        ++n;
    return n;
}

double TEdicion::Redondear(double x, int D)
{
    return TQvRedondeo::SimpleRoundTo(x, -D);
}

QString TEdicion::AplicarMascara(const QString &Mascara, double Valor)
{
    return platform::db::formatFloat(Mascara, platform::db::Decimal::fromDouble(Valor));
}

void TEdicion::AplicarMascara(TField *Field) const
{
    if (platform::db::isDateType(typeOf(Field))) {
        Field->DisplayFormat = Field->DisplayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                              : GetDisplayFormat(Field->DisplayFormat);
        if (Field->EditMask.isEmpty())
            Field->EditMask = QStringLiteral("00/00/0000");
        return;
    }
    if (isNumeric(Field)) {
        const QString symbol = Field->DisplayFormat;
        if (Field->DataType() == platform::db::ftFloat) {
            const double max = maxValue(GetMaxValueText(symbol));
            Field->MinValue = -max;
            Field->MaxValue = max;
        }
        Field->EditFormat = GetEditFormat(symbol);
        Field->DisplayFormat = GetDisplayFormat(symbol);
    }
}

void TEdicion::AplicarMascara(QObject *aComponent) const
{
    if (auto *num = qobject_cast<TNumEditMv *>(aComponent)) {
        const QString symbol = num->EditFormatMV();
        num->SetDisplayFormat(GetDisplayFormat(symbol));
        num->SetEditFormatMV(GetEditFormat(symbol));
    } else if (auto *dbGrid = qobject_cast<TDBGridMv *>(aComponent)) {
        SetGridDisplayFormat(dbGrid, GetDisplayFormat(GetGridDisplayFormat(dbGrid)));
    } else if (auto *grid = qobject_cast<TdxDBGrid *>(aComponent)) {
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            TdxDBGridColumn *c = grid->Columns(i);
            c->SummaryFooterFormat = GetDisplayFormat(c->SummaryFooterFormat);
        }
    }
}

void TEdicion::ApplyMaskToDataset(TDataSet *ADataset) const
{
    for (TField *f : ADataset->Fields())
        AplicarMascara(f);
}

void TEdicion::AplicarMascaras2(QObject *Container) const
{
    for (QObject *o : Container->findChildren<QObject *>())
        AplicarMascara(o);
    for (TDataSet *ds : Container->findChildren<TDataSet *>(Qt::FindDirectChildrenOnly))
        ApplyMaskToDataset(ds);
}

void TEdicion::AplicarMascaras(QObject *Container) const
{
    for (QObject *o : Container->findChildren<QObject *>())
        AplicarMascara(o);
    for (TDataSet *ds : Container->findChildren<TDataSet *>(Qt::FindDirectChildrenOnly)) {
        for (TField *f : ds->Fields()) {
            if (f->DataType() == platform::db::ftDate) {
                if (f->DisplayFormat.isEmpty())
                    f->DisplayFormat = QStringLiteral("dd/mm/yyyy");
                if (f->EditMask.isEmpty())
                    f->EditMask = QStringLiteral("00/00/0000");
            } else if (f->DataType() == platform::db::ftFloat) {
                f->DisplayFormat = GetDisplayFormat(f->DisplayFormat);
            } else if (isString(f)) {
                f->OnGetText = &TEdicion::StringFieldGetText;
            }
        }
    }
}

QString TEdicion::GetMaskFromField(TDataSet *aDataset, const QString &aFieldStr)
{
    const TField *f = aDataset->FieldByName(aFieldStr);
    if (f->DataType() == platform::db::ftDate || isNumeric(f))
        return f->DisplayFormat;
    return QString();
}

void TEdicion::StringFieldGetText(TField *Sender, QString &Text, bool)
{
    Text = ConvDosToWin(Sender->IsNull() ? QString() : Sender->Value().toString());
}

void TEdicion::ClearEditFields(const QList<QWidget *> &NumEditControl)
{
    for (QWidget *container : NumEditControl) {
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (auto *num = qobject_cast<TNumEditMv *>(child))
                num->SetText(QString());
            else if (auto *date = qobject_cast<TDateMv *>(child))
                date->Clear();
            else if (auto *edit = qobject_cast<QLineEdit *>(child))
                edit->clear();
            else if (auto *group = qobject_cast<QGroupBox *>(child))
                ClearEditFields({group});
        }
    }
}

void TEdicion::ChangeEnableProperty(const QList<QWidget *> &ArrayControls, bool Enable)
{
    for (QWidget *container : ArrayControls) {
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QLineEdit *>(child) || qobject_cast<QLabel *>(child))
                child->setEnabled(Enable);
            else if (auto *group = qobject_cast<QGroupBox *>(child))
                ChangeEnableProperty({group}, Enable);
        }
    }
}
