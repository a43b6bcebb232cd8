#pragma once
// The status bar of the ERP windows: a row of fixed-width panels, each with
// an optional picture of the bar's image list and a text. The flat theme
// paints it (TRadPureThemeStyler::SetStyleToStatusBar). Main thread only.
#include <QLabel>
#include <QList>
#include <QStatusBar>

class TImageList;

class TdxStatusBarPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TdxStatusBarPanel(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int Width() const { return width(); }
    void SetWidth(int Value) { setFixedWidth(Value); }

    QLabel *Picture = nullptr;
    QLabel *Label = nullptr;

private:
    friend class TdxStatusBar;
    void ApplyImage();
    TImageList *FImages = nullptr;
    int FImageIndex = -1;
};

class TdxStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TdxStatusBar(QWidget *parent = nullptr);

    // Adds a panel of that width and picture.
    TdxStatusBarPanel *AddPanel(int Width, int ImageIndex);
    const QList<TdxStatusBarPanel *> &Panels() const { return FPanels; }
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);

private:
    QList<TdxStatusBarPanel *> FPanels;
    TImageList *FImages = nullptr;
};
