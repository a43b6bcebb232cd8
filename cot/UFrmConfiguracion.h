#pragma once
// The agency settings (table gva123): agency user, password and upload URL,
// and the proxy. Loads them through the data module when shown and saves them
// through it on "&Aceptar"; the dialog stays open when the save fails.
// Styles itself with the flat theme. Main thread only.
#include "controls/URadPureThemeStyler.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolBar;
class TdmGenCOT;
class TImageList;
class TMaskEditMv;

class TfrmConfiguracion : public QDialog
{
    Q_OBJECT
public:
    // Edits the settings of the data module (dmGenCOT when none is given).
    explicit TfrmConfiguracion(QWidget *AOwner = nullptr, TdmGenCOT *Modulo = nullptr);
    ~TfrmConfiguracion() override;

    QToolBar *tbrConfiguracion;
    QAction *actAceptar, *actCerrar;
    QTabWidget *cxPageControl1;
    QWidget *cxTabSheet1, *cxTabSheet2;
    TMaskEditMv *txtUsuario;
    QLineEdit *txtContrasena, *txtURL;
    QGroupBox *cxGroupBox1;
    QRadioButton *cxRadioButton1, *cxRadioButton2;
    QLineEdit *txtPuerto, *txtServidor, *txtUsuarioProxy, *txtContrasenaProxy;

    void CargarConfiguracion();
    // An address the agency's settings may hold: http or https, with a server.
    static bool DireccionValida(const QString &Texto);

protected:
    virtual void CrearListasImagenes();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void AjustarAnchoURL();
    void actAceptarExecute();
    void actCerrarExecute();
    void cxRadioButton1Enter();
    void cxRadioButton2Enter();
    void HabilitarProxy(bool Enabled);

    TdmGenCOT *FModulo;
    TImageList *FImageList = nullptr;
    TRadPureThemeStyler FRadPureThemeStyler;
};
