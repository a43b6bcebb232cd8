#pragma once
// The suite's own large message box for touch screens: borderless, always on
// top, over a dimmed screen, with big buttons. One instance serves the whole
// run; each showing sets up its buttons, height and icon again.
// Main thread only.
#include "MessageBoxFlags.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class TMessageCountdown;

// A button the caller supplies: caption, modal result and tab order (0 keeps
// the order of creation).
struct TBotonMsj
{
    QString Caption;
    int ModalResult = 0;
    int TabOrder = 0;
};

class TfrmMsjBox : public QDialog
{
    Q_OBJECT
public:
    // Image indexes of imglstMsj.
    enum { imgWarning = 0, imgError = 1, imgQuestion = 2, imgInformation = 3 };
    static constexpr int kWidth = 502;
    static constexpr int kHeight = 187;

    // The standard buttons of Flags; a Timeout above 0 counts that many seconds
    // down on the default button and then presses it. The title is not shown.
    static int RadMessageBox(QWidget *Wnd, const QString &Mensaje, const QString &Titulo, quint32 Flags,
                             int Timeout);
    // The caller's buttons, the first one rightmost, and the image of index Icono.
    static int MensajePersonalizado(const QString &Mensaje, const QString &Titulo, const QList<TBotonMsj> &List,
                                    int Icono);
    // Frees the instance, if any.
    static void Liberate();
    // The instance, or null before the first showing.
    static TfrmMsjBox *Instance();

    ~TfrmMsjBox() override;

    // Where a box of Box's geometry may stand on Screen: pushed back inside its edges.
    static QPoint MantenerEnPantalla(const QRect &Box, const QRect &Screen);

    int ImageIndex() const { return m_imageIndex; }
    // The buttons of the current showing, left to right.
    QList<QPushButton *> VisibleButtons() const;
    QPushButton *DefaultButton() const;
    QWidget *DimmingForm() const { return m_dimming; }
    TMessageCountdown *Countdown() const { return m_countdown.get(); }
    QAction *ActionFor(int modalResult) const;

    QFrame *cxTabControl1 = nullptr;
    QFrame *pnlFondo = nullptr;
    QFrame *pnlImg = nullptr;
    QLabel *imgMsj = nullptr;
    QFrame *pnlMsj = nullptr;
    QLabel *lblMensaje = nullptr;
    QFrame *pnlButton = nullptr;
    QAction *actAceptar = nullptr;
    QAction *actCancelar = nullptr;
    QAction *actSi = nullptr;
    QAction *actNo = nullptr;
    QAction *actReintentar = nullptr;

    void done(int result) override;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmMsjBox();
    static TfrmMsjBox *Obtener();

    void FormCreate();
    void FormDeactivate();
    void SetOnMouseDown(QWidget *control);
    void MoverFormulario(const QPoint &globalPos);
    void Disponer();
    void AjustarAltura(const QString &Mensaje);
    void MostrarImagen(int index);
    void Centrar();
    QPushButton *NuevoBoton(const QString &caption);
    void AsignarAccion(QPushButton *button, QAction *action);
    int Mostrar();

    QWidget *m_dimming = nullptr;
    QPointer<QWidget> m_returnTo; // the window active when the box came up
    QList<QPushButton *> m_standard;
    QList<QPushButton *> m_custom;
    QList<QPushButton *> m_shown;
    QPushButton *m_default = nullptr;
    int m_imageIndex = imgWarning;
    std::unique_ptr<TMessageCountdown> m_countdown;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_clamping = false;
};
