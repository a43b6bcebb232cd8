#pragma once
// The lines the "Enviar a" dialog can show, with each one's caption (the
// ampersand marks its hot key), image and printing mode.
#include "uPrntDestConst.h"

#include "foundation/UImageEnum.h"

#include <QString>

enum TDestinoExportacion {
    deNone,
    deScreen,
    dePrint,
    deMsExcel,
    deFilePdf,
    deFileTxt,
    deMsOutlook,
    dePDFMail,
    deControladorFiscal,
    deSelectPrinter,
    deMsWord,
    deMsAccess,
    deFileDbf,
    deFileHtml,
    deFileXml
};

QString DestinoName(TDestinoExportacion ADestino);
// Raise for deNone.
QString TitleText(TDestinoExportacion ADestino);
TImageEnum ImageEnum(TDestinoExportacion ADestino);
// The destination whose hot key is the key (a Qt key code of a letter);
// deNone for any other key.
TDestinoExportacion DestinoFromHotKey(int AKey);
TPrintingMode DestinoToPrintingMode(TDestinoExportacion ADestino);
