#pragma once
// The framework's standard edit, memo and panel. The edit and the memo move
// their selected text to another edit of the family by dragging it (Ctrl held
// copies); the edit reports when its text reaches its maximum length
// (auto-advance); the panel hands its painting to the form. Each registers
// its styler row. Main thread only.
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

class QPainter;

class TEditMv : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditMv(QWidget *AOwner = nullptr);

    // 0: no limit.
    int MaxLength() const;
    void SetMaxLength(int AValue);

    // Fires when the text reaches MaxLength after the edit was entered empty
    // (or was emptied since), before the text-changed notifications.
    std::function<void(TEditMv *)> OnReachLen;
    // Replaces the drop handling below when set.
    std::function<void(TEditMv *, QWidget *ASource, int X, int Y)> OnDragDrop;
    // Decides whether a drop is taken (it starts true) when set.
    std::function<void(TEditMv *, QObject *ASource, bool &AAccept)> OnDragOver;

    // The modifiers of the last mouse move; Ctrl held there makes a drag copy.
    Qt::KeyboardModifiers ShiftState;
    bool IniDrag = false;
    bool VerMaxLen = false;

    // Drops the source's selected text at the point: moved from a plain drag,
    // copied with Ctrl; never beyond MaxLength.
    void DragDrop(QWidget *ASource, int X, int Y);
    // Asked by a drop target: removes the first ACount characters of the
    // selection (all of it with -1), unless read-only or Ctrl was held.
    void DeleteSelection(int ACount = -1);
    // Whether a drop from that source is taken.
    bool AcceptsDropFrom(const QObject *ASource) const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void TextChanged();
    QPoint FPressPos;
};

class TMemoMv : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemoMv(QWidget *AOwner = nullptr);

    std::function<void(TMemoMv *, QWidget *ASource, int X, int Y)> OnDragDrop;
    std::function<void(TMemoMv *, QObject *ASource, bool &AAccept)> OnDragOver;
    Qt::KeyboardModifiers ShiftState;
    bool IniDrag = false;

    // As the edit's, without a length limit.
    void DragDrop(QWidget *ASource, int X, int Y);
    void DeleteSelection(int ACount = -1);
    bool AcceptsDropFrom(const QObject *ASource) const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    QPoint FPressPos;
};

class TPanelMv : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelMv(QWidget *AOwner = nullptr);

    // Runs after the panel painted itself, with Canvas() valid.
    std::function<void(TPanelMv *)> OnPaint;
    // The drawing surface while OnPaint runs; null otherwise.
    QPainter *Canvas() const { return FCanvas; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPainter *FCanvas = nullptr;
};

namespace QvTextDrag {
// The selected text of an edit or memo of any kind; empty for other widgets.
QString SelectedText(const QWidget *ASource);
// Asks an edit or memo of ours to remove its selection after a move (see DeleteSelection).
void SendDeleteSelection(QWidget *ASource, int ACount);
} // namespace QvTextDrag
