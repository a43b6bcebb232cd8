#pragma once
// The machine's printers, as the framework sees them: the names of the
// installed printers, the current (default) one, and how a QPrinter is
// pointed at one of them. Tests replace the source with their own list and
// a printer that writes PDF. Main thread only.
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

struct TQvPrinters {
    std::function<QStringList()> Names;
    std::function<QString()> DefaultName;
    // Points the printer at the named printer (empty: the default one).
    std::function<void(QPrinter &, const QString &)> Select;
};

// The installed printers (QPrinterInfo unless a test set a source).
QStringList PrinterNames();
// The current system printer; empty when none is installed.
QString DefaultPrinterName();
void SelectPrinter(QPrinter &APrinter, const QString &AName);
// An empty source restores the system's.
void SetPrintersSource(TQvPrinters ASource);
