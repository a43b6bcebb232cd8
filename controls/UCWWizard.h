#pragma once
// A step-by-step wizard: a stack of pages of which one is shown, a title area
// with a bold title, a text line and an optional picture, a button bar
// ("< &Atrás", " &Siguiente >", "&Terminar", "&Cancelar", help, "Pasos") and
// an optional steps list at the left. Pages excluded with Include are skipped
// by Next and Back. The wizard owns its child controls; pages are its
// children too. Main thread only.
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QShortcut;
class QToolButton;
class TWizardMv;

enum TWizardButtonMv { wbHelp = 1, wbCancel = 2 };
using TWizardButtons = int;
enum TPictureAlign { alPTop, alPLeft };
using TWizardQueryEvent = std::function<void(QObject *Sender, bool &Done)>;
using TOnAfterSetPictureAlign = std::function<void(QLabel *Image)>;

class TWizardPageMv : public QWidget
{
    Q_OBJECT
public:
    explicit TWizardPageMv(QWidget *AOwner = nullptr);
    ~TWizardPageMv() override;

    bool Include() const { return FInclude; }
    void SetInclude(bool AValue);
    int PageIndex() const;
    void SetPageIndex(int AValue);
    QString TopTitle;
    QString TopText;
    TWizardQueryEvent OnDoneQuery;
    TWizardQueryEvent OnNextClick;
    TWizardQueryEvent OnBackClick;
    // A help context of the page (0: none), looked for by the help button.
    int HelpContext = 0;

    TWizardMv *WizardControl() const { return FWizardControl; }
    void SetWizardControl(TWizardMv *AValue);
    bool QueryDone();

private:
    friend class TWizardMv;
    bool FInclude = true;
    bool FLoaded = false;
    TWizardMv *FWizardControl = nullptr;
};

// The button bar (horizontal) or the steps list (vertical).
class TWizardPanelMv : public QFrame
{
    Q_OBJECT
public:
    TWizardPanelMv(TWizardMv *AWizard, bool AHorizontal, QWidget *AParent);
    bool horizontal;
    // Places the bar's controls (horizontal only).
    void AlignControls();
    // The controls in the bar's order.
    QList<QWidget *> Controls;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TWizardMv *FWizard;
};

class TWizardMv : public QFrame
{
    Q_OBJECT
public:
    explicit TWizardMv(QWidget *AnOwner = nullptr);
    ~TWizardMv() override;

    TWizardPageMv *ActivePage() const { return FActivePage; }
    void SetActivePage(TWizardPageMv *Value);
    TWizardPageMv *FirstPage() const { return FFirstPage; }
    void SetFirstPage(TWizardPageMv *Value);
    TWizardButtons Buttons() const { return FButtons; }
    void SetButtons(TWizardButtons Value);
    QString CapFinishBtn() const { return FCapFinishBtn; }
    void SetCapFinishBtn(const QString &Value);
    QPixmap Picture() const;
    void SetPicture(const QPixmap &Value);
    TPictureAlign PictureAlign() const { return FPictureAlign; }
    void SetPictureAlign(TPictureAlign Value);
    TOnAfterSetPictureAlign AfterSetPictureAlign;
    int PanelListDim() const { return FPanelListDim; }
    void SetPanelListDim(int Value);
    bool ViewSteps() const { return FViewSteps; }
    void SetViewSteps(bool Value);
    bool ViewStepsChecked() const { return FViewStepsChecked; }
    void SetViewStepsChecked(bool Value);
    bool AllowProcessDefault() const { return FAllowProcessDefault; }
    void SetAllowProcessDefault(bool Value);
    bool NextButtonByDefault() const { return FNextButtonByDefault; }
    void SetNextButtonByDefault(bool Value);
    bool Finished() const { return FFinished; }

    std::function<void(QObject *)> OnChange;
    std::function<void(QObject *)> OnChanging;
    std::function<void(QObject *)> OnFinishClick;
    std::function<void(QObject *)> OnCancelClick;
    std::function<bool(int Context)> OnHelp;

    int PageCount() const { return int(FPages.size()); }
    TWizardPageMv *Pages(int Index) const { return FPages.value(Index); }

    virtual void InsertPage(TWizardPageMv *Page);
    virtual void RemovePage(TWizardPageMv *Page);
    virtual void MovePage(int CurIndex, int NewIndex);
    TWizardPageMv *FindNextPage(TWizardPageMv *Page, bool GoForward, bool CheckInclude) const;
    void SelectNextPage(bool GoForward);
    void CheckDone();
    bool ItsOnFirstPage() const { return FFirstPage && FFirstPage == FActivePage; }
    // After the wizard and its pages were built, as a form definition's loading ends.
    void Loaded();
    bool Loading = false;

    // Child controls, by their names.
    QFrame *PanelRight, *PanelTop, *Panelaux, *Bevel;
    QLabel *ImageLogo, *TopTitle, *TopText;
    TWizardPanelMv *PanelList, *PanelHorz;
    QPushButton *FinishButton, *NextButton, *BackButton, *CancelButton;
    QToolButton *HelpButton;
    QCheckBox *ChkListaPasos;

    // The steps list's lines as drawn: (triangle colour as TColor, text, y).
    struct TStep {
        int Color;
        QString Text;
        int Y;
    };
    QList<TStep> Steps() const;

    void NextClick();
    void BackClick();
    void FinishClick();
    void CancelClick();
    void HelpClick();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // The finished state: Back off; Cancel, when shown, reads "&Cerrar".
    void SetFinished(bool Value);
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class TWizardPageMv;
    friend class TWizardPanelMv;
    void StepsClick();
    void LayoutChildren();
    // The page's first field in the Tab order, after placing the buttons
    // behind its fields; null when it has none.
    QWidget *ChainPage(TWizardPageMv *Page);
    void LayoutPicture();
    void CloseParentForm(int AResult);
    void UpdateEnabled();
    int CancelResult() const;

    TWizardPageMv *FActivePage = nullptr;
    TWizardPageMv *FFirstPage = nullptr;
    TWizardButtons FButtons = wbCancel;
    QString FCapFinishBtn;
    bool FFinished = false;
    QList<TWizardPageMv *> FPages;
    bool FLoaded = false;
    int FPanelListDim = 130;
    TPictureAlign FPictureAlign = alPLeft;
    bool FViewSteps = false;
    bool FViewStepsChecked = false;
    bool FAllowProcessDefault = true;
    bool FNextButtonByDefault = false;
    bool FDestroying = false;
    bool FChangingPage = false;
    int FAlignSuspended = 0;
    QShortcut *FEscape = nullptr;
    QPointer<QDialog> FEscapeDialog;
    bool CancelAnswersEscape() const;
    void UpdateEscape();
};
