#pragma once
// An incremental search box: the user types into a small edit with an icon;
// a pause after the last key (or Enter) hands the text to a search provider
// (IQuickFinder), whose records open in a grid on a panel below the box with
// every occurrence of the text highlighted, ignoring letter case and accents.
// Choosing a row reports its key and a one-record copy, and gives the focus
// back to the control that had it before the search. Each finder follows the
// application's focus on its own. Main thread only.
#include "data/UControlesCliente.h"
#include "platform/db/Recordset.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>

class QLabel;
class QTimer;
class TQuickFinder;

namespace platform::db {
class TDataSetModel;
}

struct TQuickFinderFields {
    QString KeyField;
    QStringList SearchFields;
    // A field name, or a field name, "=" and its label.
    QStringList DisplayFields;
};

// The search provider.
class IQuickFinder
{
public:
    virtual ~IQuickFinder() = default;
    virtual platform::db::RecordsetPtr Find(const QString &Text) = 0;
    virtual TQuickFinderFields GetFields() = 0;
    virtual void Reserved() {}
};

enum TQuickFinderState { qfsNormal, qfsShowingGrid, qfsNotFound };
enum TQuickFinderType { qftMenuFinder, qftMainFinder, qftSecondaryFinder, qftMenuVexaFinder };
enum TQuickFinderPosition { qfpDefault, qfpLeft, qfpCenterLeft, qfpCenterRight, qfpRight };

class TQuickFinderEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Focuses the edit, then runs its set-focus handler.
    void SetFocus();
    std::function<void()> FOnSetFocus;
};

// The box: the edit and the icon, and the three styles.
class TCustomQuickFinder : public QFrame
{
    Q_OBJECT
public:
    explicit TCustomQuickFinder(QWidget *AOwner = nullptr);

    void SetDefaultStyle();
    void SetShowingGridStyle();
    void SetNotFoundStyle();
    TQuickFinderState State() const { return FState; }
    TQuickFinderEdit *Editor() const { return FEditor; }
    QLabel *Image() const { return FImage; }
    int FinderWidth() const { return FFinderWidth; }
    QColor BorderColor;
    std::function<void(QObject *, const QString &)> OnFind;
    std::function<void(QObject *)> OnFinderClick;

    virtual void Search() = 0;
    virtual void HideResults() = 0;
    virtual void EditorFocused() = 0;
    // A left-button press on the icon.
    void IconClick();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void SetStyle(TQuickFinderState AState, const QColor &AColor, int AImage);

    TQuickFinderEdit *FEditor;
    QLabel *FImage;
    TQuickFinderState FState = qfsNormal;
    bool FEnabled = true;
    bool FShowingPrompt = false;
    bool FShowingResults = false;
    int FFinderWidth;
};

class TQuickFinderGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TQuickFinderGrid(TQuickFinder *AFinder, QWidget *AParent);
    QString FSearchText;
    bool FShowColumnTitles = true;
    // The parts of a cell's text as drawn: (text, highlighted).
    static QList<std::pair<QString, bool>> HighlightParts(const QString &ASearch, const QString &AText);

private:
    TQuickFinder *FFinder;
};

class TQuickFinder : public TCustomQuickFinder
{
    Q_OBJECT
public:
    // AOwner holds the result panel.
    explicit TQuickFinder(QWidget *AOwner);
    ~TQuickFinder() override;

    int Delay() const;
    void SetDelay(int AValue);
    int GridMaxWidth = 0;
    QString Prompt() const { return FFinderPrompt; }
    void SetPrompt(const QString &AValue);
    bool ShowColumnTitles = true;
    bool ColumnAutoWidth = false;
    TQuickFinderType QuickFinderType() const { return FType; }
    void SetQuickFinderType(TQuickFinderType AValue);
    TQuickFinderPosition QuickFinderPosition = qfpDefault;
    QString ForceSelectFieldName;
    QString Text() const { return FEditor->text(); }
    void SetText(const QString &AValue) { FEditor->setText(AValue); }

    IQuickFinder *Finder() const { return FFinder; }
    void SetFinder(IQuickFinder *AValue) { FFinder = AValue; }
    QString SearchText() const { return FSearchText; }
    platform::db::DbValue SelectedKey() const { return FSelectedKey; }

    std::function<void(QObject *)> BeforeFind;
    std::function<void(const platform::db::DbValue &)> AfterFind;
    std::function<void(const platform::db::RecordsetPtr &)> AfterFindEx;
    std::function<void(QObject *)> OnShowGrid;
    std::function<void(QObject *)> OnHideGrid;
    std::function<void(QObject *)> OnExit;

    void SetFocus();
    void Enable();
    void Disable();
    void ShowIndicator();
    void HideIndicator();
    void ActiveControlChanged(QWidget *AActive);

    void Search() override;
    void HideResults() override;
    void EditorFocused() override;

    // The comparison of the highlight: accents of the vowels and letter case ignored; 1-based, 0 when absent.
    static int AccentInsensitivePos(const QString &Sub, const QString &Text);
    // First letter upper-case, the rest lower-case, "_" read as a blank.
    static QString CapitalizeLabel(const QString &S);

    QFrame *Panel() const { return FPanel; }
    TQuickFinderGrid *Grid() const { return FGrid; }
    TCustomClientDatasetMV *MainDataSet() const { return FDataSet; }
    QTimer *Timer() const { return FTimer; }
    bool ShowingResults() const { return FShowingResults; }
    bool ShowingPrompt() const { return FShowingPrompt; }
    QWidget *LastActiveControl() const { return FLastActiveControl; }
    void AcceptSelection();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class TQuickFinderGrid;
    int LoadResults(const QString &AText);
    void ShowResults();
    void PositionResults();
    // The owner was resized: the panel keeps its distance to the sides it is anchored to.
    void FollowAnchors();
    void FitColumnWidths();
    void ReturnFocus();
    void ResetToPrompt();
    void EditFocusFromGrid();
    bool EditKeyDown(QKeyEvent *e);
    bool GridKeyDown(QKeyEvent *e);
    bool IsInside(QWidget *w) const;

    QTimer *FTimer;
    QFrame *FPanel;
    TQuickFinderGrid *FGrid;
    TCustomClientDatasetMV *FDataSet;
    platform::db::TDataSetModel *FModel;
    IQuickFinder *FFinder = nullptr;
    QString FSearchText;
    QString FFinderPrompt;
    platform::db::DbValue FSelectedKey;
    QPointer<QWidget> FLastActiveControl;
    QStringList FNonFocusableClasses;
    TQuickFinderType FType = qftSecondaryFinder;
    // The panel's anchors (left and top until a layout sets others) and the owner's size they were taken at.
    int FPanelAnchors = 0;
    QSize FAnchoredOwnerSize;
    QRect FAnchoredGeometry;
    // The column widths the values asked for, by column.
    QList<int> FFittedWidths;
    QPointer<QWidget> FOwner;
    bool FDestroying = false;
    QMetaObject::Connection FFocusConnection;
};
