#pragma once
// The print-destination component a window places on its form: it knows the
// modes the window wants to offer and, after Execute, the mode the user
// chose. It prints and exports nothing itself. Owns its save and print
// dialogs. Main thread only.
#include "UCWDialogs.h"
#include "uPrntDestConst.h"

#include <QObject>

#include <memory>

class TPrntDestDlg : public QObject
{
    Q_OBJECT
public:
    explicit TPrntDestDlg(QObject *AOwner = nullptr);
    ~TPrntDestDlg() override;

    TSetPrntMode Destinations{pmScreen, pmPrinter, pmTxtFile};
    TPrintingMode PrintingDestination() const { return FPrintingDestination; }
    TSaveDialogMv *SaveDialog() const { return FSaveDialog.get(); }
    TPrintDialogMv *PrintDialog() const { return FPrintDialog.get(); }

    virtual bool Execute() = 0;

protected:
    TPrintingMode FPrintingDestination = pmScreen;

private:
    std::unique_ptr<TSaveDialogMv> FSaveDialog;
    std::unique_ptr<TPrintDialogMv> FPrintDialog;
};
