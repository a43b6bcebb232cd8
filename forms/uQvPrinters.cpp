/*
 * Answers printer queries from a replaceable source, and falls back to Qt for each function the
 * source leaves unset.
 */
#include "uQvPrinters.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {
TQvPrinters &source()
{
    static TQvPrinters s;
    return s;
}
} // namespace

QStringList PrinterNames()
{
    if (source().Names)
        return source().Names();
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultPrinterName()
{
    if (source().DefaultName)
        return source().DefaultName();
    return QPrinterInfo::defaultPrinterName();
}

void SelectPrinter(QPrinter &APrinter, const QString &AName)
{
    if (source().Select) {
        source().Select(APrinter, AName);
        return;
    }
    // Changing to the native format resets the name to the default printer, so the name must be
    // set after it.
    APrinter.setOutputFormat(QPrinter::NativeFormat);
    APrinter.setPrinterName(AName.isEmpty() ? DefaultPrinterName() : AName);
}

void SetPrintersSource(TQvPrinters ASource)
{
    source() = std::move(ASource);
}
