/*
 * Creates both dialogs up front, so the getters have them before Execute.
 */
#include "uPrntDestDlg.h"

TPrntDestDlg::TPrntDestDlg(QObject *AOwner)
    : QObject(AOwner), FSaveDialog(std::make_unique<TSaveDialogMv>()),
      FPrintDialog(std::make_unique<TPrintDialogMv>())
{
}

TPrntDestDlg::~TPrntDestDlg() = default;
