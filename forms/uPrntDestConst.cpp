/*
 * Turns a printing mode into its identifier as text, by position in a list built once.
 */
#include "uPrntDestConst.h"

#include <QStringList>

QString PrintingModeName(TPrintingMode AMode)
{
    // The order must match TPrintingMode, since the enum value is the index: pmGrid is 11 and
    // finds the twelfth entry.
    static const QStringList names = {
        QStringLiteral("pmScreen"),    QStringLiteral("pmPrinter"),   QStringLiteral("pmTxtFile"),
        QStringLiteral("pmTxtPRT"),    QStringLiteral("pmTxtCF"),     QStringLiteral("pmOutLook"),
        QStringLiteral("pmExcel"),     QStringLiteral("pmWK1"),       QStringLiteral("pmWeb"),
        QStringLiteral("pmAccess"),    QStringLiteral("pmXBase"),     QStringLiteral("pmGrid"),
        QStringLiteral("pmWord"),      QStringLiteral("pmXML"),       QStringLiteral("pmSelection"),
        QStringLiteral("pmImpFiscal"), QStringLiteral("pmMenu"),      QStringLiteral("pmPDF"),
        QStringLiteral("pmPDFAPI"),    QStringLiteral("pmMail")};
    // value() gives an empty string for a mode outside the list.
    return names.value(int(AMode));
}
