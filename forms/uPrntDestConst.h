#pragma once
// The printing modes a window can ask the destination dialog for, and the
// set of them it asks for.
#include <QString>

#include <set>

enum TPrintingMode {
    pmScreen,
    pmPrinter,
    pmTxtFile,
    pmTxtPRT,
    pmTxtCF,
    pmOutLook,
    pmExcel,
    pmWK1,
    pmWeb,
    pmAccess,
    pmXBase,
    pmGrid,
    pmWord,
    pmXML,
    pmSelection,
    pmImpFiscal,
    pmMenu,
    pmPDF,
    pmPDFAPI,
    pmMail
};

using TSetPrntMode = std::set<TPrintingMode>;

QString PrintingModeName(TPrintingMode AMode);
