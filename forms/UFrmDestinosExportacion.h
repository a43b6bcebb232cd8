#pragma once
// The "Enviar a" dialog: one line per destination offered, the line chosen
// last (by the store) starting selected, and "&Cancelar". Choosing a line
// saves it in the store, hands it to the owner's procedure and closes the
// dialog with OK. Main thread only.
#include "UDestinosExportacionPersistance.h"
#include "UMenuDestinosExportacion.h"

#include "controls/URadPureThemeStyler.h"

#include <QDialog>

class QFrame;
class QPushButton;

class TFrmDestinosExportacion : public QDialog
{
    Q_OBJECT
public:
    TFrmDestinosExportacion(QWidget *AOwner, TOnExecuteDestinoExportacionSelectedItem AProcedure);
    ~TFrmDestinosExportacion() override;

    void SetWrkDir(const QString &AValue) { FPersistencia.SetWrkDir(AValue); }
    void SetUserName(const QString &AValue) { FPersistencia.UserName = AValue; }
    void SetProcessFormName(const QString &AValue) { FPersistencia.ProcessFormName = AValue; }

    void AddDestino(TDestinoExportacion ATipoDestino);
    void DoSelectedItemProcedure();
    void FormShow();

    TMenuDestinosExportacion *Menu() const { return FMenuDestinosExportacion; }
    const TDestinosExportacionPersistance &Persistencia() const { return FPersistencia; }

    QFrame *Panel1;
    QWidget *PanelListaDestinos;
    QFrame *Panel2;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void DoDestinoSelected(TDestinoExportacion ADestino);

    TDestinosExportacionPersistance FPersistencia;
    TMenuDestinosExportacion *FMenuDestinosExportacion;
    TOnExecuteDestinoExportacionSelectedItem FDestinoDeExportacionProcedure;
    TRadPureThemeStyler FTheme;
};
