/*
 * Shows the list of destinations between two separators with a Cancel button below, growing by one
 * row for each line added. A click on a line travels from the menu object to DoDestinoSelected,
 * which saves the choice and calls the owner's procedure. That procedure has to close the dialog,
 * as this class does not do so on a selection. Lines and persistence settings belong before the
 * first show, when the initial line is picked.
 */
#include "UFrmDestinosExportacion.h"

#include <QFrame>
#include <QPushButton>

namespace {
QFrame *separator(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1StringView(name));
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    // Setting the colour without a group covers the disabled state too, so the line stays grey
    // after setEnabled(false).
    p.setColor(QPalette::Window, QColor(0xE1, 0xE1, 0xE1));
    f->setPalette(p);
    f->setEnabled(false);
    return f;
}
} // namespace

TFrmDestinosExportacion::TFrmDestinosExportacion(QWidget *AOwner, TOnExecuteDestinoExportacionSelectedItem AProcedure)
    : QDialog(AOwner), Panel1(separator(this, "Panel1")), PanelListaDestinos(new QWidget(this)),
      Panel2(separator(this, "Panel2")), btnCancelar(new QPushButton(QStringLiteral("&Cancelar"), this)),
      FDestinoDeExportacionProcedure(std::move(AProcedure))
{
    setObjectName(QStringLiteral("FrmDestinosExportacion"));
    setWindowTitle(QStringLiteral("Enviar a"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    PanelListaDestinos->setObjectName(QStringLiteral("PanelListaDestinos"));
    PanelListaDestinos->setFont(QFont(QStringLiteral("Calibri Light"), 12));
    PanelListaDestinos->setAutoFillBackground(true);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Keeps Enter from pressing Cancel just because the button has the focus or is the only one.
    btnCancelar->setAutoDefault(false);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FTheme.SetStyleToForm(this);
    // The white background is set after the theme so that the theme cannot replace it.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    PanelListaDestinos->setPalette(p);
    setFixedSize(394, 112);
    FMenuDestinosExportacion =
        new TMenuDestinosExportacion(PanelListaDestinos, [this](TDestinoExportacion d) { DoDestinoSelected(d); });
}

TFrmDestinosExportacion::~TFrmDestinosExportacion()
{
    // The menu object is deleted here, before the base destructor destroys the panel it was built
    // on.
    delete FMenuDestinosExportacion;
}

void TFrmDestinosExportacion::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // The design's anchors: the list and the lower separator follow the
    // bottom edge, the button the bottom right corner.
    const int grow = height() - 112;
    Panel1->setGeometry(16, 16, width() - 32, 1);
    PanelListaDestinos->setGeometry(16, 32, width() - 32, grow);
    Panel2->setGeometry(16, 48 + grow, width() - 32, 1);
    btnCancelar->setGeometry(width() - 99, 70 + grow, 75, 25);
}

void TFrmDestinosExportacion::AddDestino(TDestinoExportacion ATipoDestino)
{
    FMenuDestinosExportacion->AddDestino(ATipoDestino);
    // Each line adds 40 pixels, which resizeEvent hands to the list panel.
    setFixedSize(width(), height() + 40);
}

void TFrmDestinosExportacion::DoSelectedItemProcedure()
{
    FMenuDestinosExportacion->DoDestinoDeExportacionSelectedItemProcedure();
}

void TFrmDestinosExportacion::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrmDestinosExportacion::FormShow()
{
    const TDestinoExportacion last = FPersistencia.LastSavedDestino();
    if (last != deNone)
        FMenuDestinosExportacion->SelectDestino(last);
    // Covers both no remembered choice and one that left no line selected.
    if (!FMenuDestinosExportacion->HasSelected())
        FMenuDestinosExportacion->SelectFirst();
    FMenuDestinosExportacion->SetFocus();
}

void TFrmDestinosExportacion::DoDestinoSelected(TDestinoExportacion ADestino)
{
    // Saved before the procedure runs, so the choice is kept whatever the procedure does; a cancel
    // does not come through here and saves nothing.
    FPersistencia.SaveSelectedDestino(ADestino);
    if (FDestinoDeExportacionProcedure)
        FDestinoDeExportacionProcedure(ADestino);
}
