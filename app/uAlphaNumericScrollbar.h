#pragma once
// A vertical strip of the letters A to Z beside a touch list: touching or
// dragging over it picks a letter, which the list uses to jump to the first
// record that begins with it. Sizes follow the screen (1024 × 768 is the
// design). Main thread only.
#include <QChar>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QEvent;
class QFrame;
class QObject;
class QPainter;
class QWidget;

class TAlphaNumericScrollbar
{
public:
    TAlphaNumericScrollbar();
    ~TAlphaNumericScrollbar();
    TAlphaNumericScrollbar(const TAlphaNumericScrollbar &) = delete;
    TAlphaNumericScrollbar &operator=(const TAlphaNumericScrollbar &) = delete;

    void ClearFilter();
    void ShowFocus();
    void HideFocus();
    void SetParent(QWidget *Value);
    void SetOnItemClick(std::function<void(const QString &)> Value) { FOnItemClickEvent = std::move(Value); }
    bool Visible() const;
    void SetVisible(bool Value);

    // The letter at a height of the strip, from "A" to "Z" whatever the height.
    QChar LetterAt(int y) const;
    void SelectAt(int y);
    QChar Selected() const { return FPreviousChar; }
    QFrame *OuterContainer() const { return FOuterContainer; }
    QWidget *Container() const { return FContainer; }
    int ItemSeparation() const { return FItemSeparation; }

    static int ScaleY(int v);
    static int ScaleX(int v);
    // The screen the sizes follow; an empty size takes the primary screen's.
    static void SetScreenSize(const QSize &size);

    // Mouse handling and painting of the inner box.
    bool HandleEvent(QEvent *event);
    void PaintLetters(QPainter &p);

private:
    bool FSeleccionando = false;
    std::function<void(const QString &)> FOnItemClickEvent;
    QPointer<QWidget> FContainer;
    QPointer<QFrame> FOuterContainer;
    QChar FPreviousChar = QLatin1Char('1');
    int FItemSeparation = 20;
    int FHighlightFontSize = 32;
    int FNormalFontSize = 24;
    QObject *FFilter = nullptr;
};
