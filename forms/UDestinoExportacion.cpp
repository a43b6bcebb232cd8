/*
 * Holds the caption, image, hot key and printing mode of the dialog's lines in one table and
 * answers lookups on it. The lookups by destination go through info, which uses the enum value as
 * row index, while the hot key lookup scans the rows.
 */
#include "UDestinoExportacion.h"

#include "foundation/Exceptions.h"

#include <QStringList>

namespace {
struct TDestinoInfo {
    const char16_t *Name;
    const char16_t *Title;
    TImageEnum Image;
    char16_t HotKey;
    TPrintingMode Mode;
};

// Rows must stand in the order of TDestinoExportacion, since nothing checks Name against the
// index. A hot key repeats the letter after the ampersand and must be unique, because the first
// match wins.
const TDestinoInfo kInfo[] = {
    {u"deNone", nullptr, ieNone, 0, pmScreen},
    {u"deScreen", u"&Pantalla", ieActPreview, u'P', pmScreen},
    {u"dePrint", u"&Impresión rápida", ieActPrint, u'I', pmPrinter},
    {u"deMsExcel", u"Microsoft &Excel", ieMsExcel, u'E', pmExcel},
    {u"deFilePdf", u"Acrobat P&DF", ieDestPdf, u'D', pmPDF},
    {u"deFileTxt", u"Archivo de &texto", ieDestTxt, u'T', pmTxtFile},
    {u"deMsOutlook", u"C&orreo electrónico", ieMsOutlook, u'O', pmOutLook},
    {u"dePDFMail", u"Ac&robat PDF por correo electrónico", ieGralPdfCorreo, u'R', pmMail},
    {u"deControladorFiscal", u"Controlador &fiscal", ieGralImpresoraFiscal, u'F', pmImpFiscal},
    {u"deSelectPrinter", u"&Seleccionar impresora", ieActPrinterSelect, u'S', pmSelection},
    {u"deMsWord", u"Microsoft &Word", ieMsWord, u'W', pmWord},
    {u"deMsAccess", u"Microsoft &Access", ieMsAccess, u'A', pmAccess},
    {u"deFileDbf", u"Archivo D&BF", ieDestBdf, u'B', pmScreen},
    {u"deFileHtml", u"Archivo &HTML", ieGralPaginaWeb, u'H', pmWeb},
    {u"deFileXml", u"Archivo &XML", ieDestXml, u'X', pmXML},
};

// A value outside the enum falls back to row 0: 20 is above deFileXml, which is 14, so it is
// treated as deNone's row.
const TDestinoInfo &info(TDestinoExportacion ADestino)
{
    const int i = int(ADestino);
    return kInfo[i >= 0 && i <= int(deFileXml) ? i : 0];
}
} // namespace

QString DestinoName(TDestinoExportacion ADestino)
{
    return QString::fromUtf16(info(ADestino).Name);
}

QString TitleText(TDestinoExportacion ADestino)
{
    if (ADestino == deNone)
        throw Exception(QStringLiteral("TitleText indefinido para ") + DestinoName(ADestino));
    return QString::fromUtf16(info(ADestino).Title);
}

TImageEnum ImageEnum(TDestinoExportacion ADestino)
{
    if (ADestino == deNone)
        throw Exception(QStringLiteral("ImageEnum indefinido para ") + DestinoName(ADestino));
    return info(ADestino).Image;
}

TDestinoExportacion DestinoFromHotKey(int AKey)
{
    // The scan starts after deNone, whose key is 0, so a key of 0 matches no row. 'X' runs through
    // to row 14, deFileXml.
    for (int i = int(deScreen); i <= int(deFileXml); ++i)
        if (kInfo[i].HotKey == AKey)
            return TDestinoExportacion(i);
    return deNone;
}

TPrintingMode DestinoToPrintingMode(TDestinoExportacion ADestino)
{
    return info(ADestino).Mode;
}
