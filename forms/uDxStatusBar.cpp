/*
 * Builds the bar's panels and keeps their pictures in step with its image list. The bar hands that
 * list to a panel when it is added and again whenever the list is replaced, and the panel redraws
 * from the index it has stored.
 */
#include "uDxStatusBar.h"

#include "foundation/UDmImages.h"

#include <QHBoxLayout>

TdxStatusBarPanel::TdxStatusBarPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->hide();
    Label = new QLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    layout->addWidget(Picture);
    layout->addWidget(Label, 1);
}

QString TdxStatusBarPanel::Text() const
{
    return Label->text();
}

void TdxStatusBarPanel::SetText(const QString &Value)
{
    Label->setText(Value);
    Label->setToolTip(Value);
}

void TdxStatusBarPanel::SetImageIndex(int Value)
{
    // Kept even when no picture can be shown yet, so a list set later still finds it.
    FImageIndex = Value;
    ApplyImage();
}

void TdxStatusBarPanel::ApplyImage()
{
    // Without a list, or with an index outside 0..Count-1 such as the default -1, the picture is
    // hidden.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count()) {
        Picture->setPixmap(FImages->Pixmap(FImageIndex).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        Picture->show();
    } else {
        Picture->clear();
        Picture->hide();
    }
}

TdxStatusBar::TdxStatusBar(QWidget *parent) : QStatusBar(parent) {}

TdxStatusBarPanel *TdxStatusBar::AddPanel(int Width, int ImageIndex)
{
    auto *panel = new TdxStatusBarPanel(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(FPanels.size()));
    panel->SetWidth(Width);
    // The list goes in before the index, because SetImageIndex draws at once.
    panel->FImages = FImages;
    panel->SetImageIndex(ImageIndex);
    addWidget(panel);
    FPanels << panel;
    return panel;
}

void TdxStatusBar::SetImages(TImageList *Value)
{
    FImages = Value;
    for (TdxStatusBarPanel *p : FPanels) {
        p->FImages = Value;
        p->ApplyImage();
    }
}
