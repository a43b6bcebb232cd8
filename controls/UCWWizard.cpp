/*
 * Button clicks, changes to the page list and pages shown from outside lead to SetActivePage,
 * which swaps the visible page and recomputes titles, button states, focus and Tab order.
 * FActivePage, FFinished and the FButtons flags are the shared state behind those decisions, and a
 * page's own handlers can veto Next and Back. Placement is done by hand: LayoutChildren divides
 * the frame and AlignControls fills the button bar. To build a wizard without activating each page
 * as it is added, set Loading first, insert the pages, then call Loaded.
 */
#include "UCWWizard.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/UQvRepositoryImages.h"
#include "foundation/uQvHtmlHelp.h"
#include "platform/ui/ApplicationShell.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <cstdlib>

namespace {
const QString kNext = QStringLiteral(" &Siguiente >");
const QString kClose = QStringLiteral("&Cerrar");
// This caption is also state: CancelAnswersEscape compares the button's text with it, so Escape
// stops cancelling as soon as SetFinished writes kClose.
const QString kCancel = QStringLiteral("&Cancelar");
constexpr int kHelpContextCommand = 1;

// The palette's Window colour is painted only because autoFillBackground is on; a child widget
// otherwise shows its parent's background.
QFrame *panel(QWidget *parent, const char *name, const QColor &color)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, color);
    p->setPalette(pal);
    return p;
}
} // namespace

// --- Pages ----------------------------------------------------------------------

TWizardPageMv::TWizardPageMv(QWidget *AOwner) : QWidget(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerWizardPageMv>(QStringLiteral("TWizardPageMv"));
    setAutoFillBackground(true);
    // An explicit hide keeps the page hidden when its parent is shown; SetActivePage is what shows
    // it.
    hide();
}

// Leaving the wizard here keeps FPages free of a dangling pointer. When the wizard dies first, its
// destructor has already cleared FWizardControl and nothing is called.
TWizardPageMv::~TWizardPageMv()
{
    if (FWizardControl)
        FWizardControl->RemovePage(this);
}

// A page belongs to one wizard at a time, so it leaves the old one before it enters the new. Null
// just detaches it. FWizardControl itself is written by InsertPage and RemovePage.
void TWizardPageMv::SetWizardControl(TWizardMv *AValue)
{
    if (FWizardControl == AValue)
        return;
    if (FWizardControl)
        FWizardControl->RemovePage(this);
    if (AValue)
        AValue->InsertPage(this);
}

// Zero-based place in the wizard's list, or -1 without a wizard. The cast is needed because the
// list holds non-const pointers.
int TWizardPageMv::PageIndex() const
{
    return FWizardControl ? int(FWizardControl->FPages.indexOf(const_cast<TWizardPageMv *>(this))) : -1;
}

void TWizardPageMv::SetPageIndex(int AValue)
{
    if (FWizardControl)
        FWizardControl->MovePage(PageIndex(), AValue);
}

// Tells whether Next may be enabled. A page counts as done when it has no handler or was never
// inserted (FLoaded is set by InsertPage); a handler starts from true and has to clear the flag to
// hold the user back.
bool TWizardPageMv::QueryDone()
{
    bool done = true;
    if (OnDoneQuery && FLoaded)
        OnDoneQuery(this, done);
    return done;
}

void TWizardPageMv::SetInclude(bool AValue)
{
    if (FInclude == AValue)
        return;
    FInclude = AValue;
    TWizardMv *w = FWizardControl;
    if (!w)
        return;
    // Excluding the one page there is, while it is active, leaves the wizard with no active page.
    if (w->FActivePage == this && !AValue && w->PageCount() == 1)
        w->SetActivePage(nullptr);
    // A change behind the active page can alter whether Next leads on or ends the wizard, so the
    // finished state is dropped and the buttons are worked out again.
    if (w->FActivePage && PageIndex() > w->FActivePage->PageIndex())
        w->SetFinished(false);
}

// --- Panels ------------------------------------------------------------------------

TWizardPanelMv::TWizardPanelMv(TWizardMv *AWizard, bool AHorizontal, QWidget *AParent)
    : QFrame(AParent), horizontal(AHorizontal), FWizard(AWizard)
{
}

// Fills the bar from right to left; r is the room still free. A control's "Tag" is the gap left on
// its left side, except that 4 pins it to the left edge and takes no room from the row. In a bar
// 400 wide and 48 high, r ends at x 391 and is 23 high; a 75-wide button with tag 8 gets x 317,
// and the next one ends at 308, 8 pixels away.
void TWizardPanelMv::AlignControls()
{
    if (!horizontal)
        return;
    QRect r = rect();
    r.setTop(r.top() + 13);
    r.setRight(r.right() - 8);
    r.setBottom(r.bottom() - 12);
    auto place = [&r, this](QWidget *c) {
        if (c->property("Tag").toInt() == 4) {
            c->setGeometry(rect().left() + 8, r.top(), c->width(), r.height());
            return;
        }
        c->setGeometry(r.right() - c->width() + 1, r.top(), c->width(), r.height());
        r.setRight(c->x() - c->property("Tag").toInt() - 1);
    };
    // isHidden looks at the control's own state, not at whether the window is on screen, so the
    // bar can be laid out before it is first shown.
    QList<QWidget *> visible;
    for (QWidget *c : Controls)
        if (!c->isHidden())
            visible << c;
    // With a Finish button the order of Controls is the order from the right: Finish, Next, Back,
    // Cancel, then the steps box.
    if (FWizard->AllowProcessDefault()) {
        for (QWidget *c : visible)
            place(c);
    } else {
        // The bar's first control (the help button) keeps its place; Cancel goes to the far right.
        QWidget *first = Controls.value(0);
        QWidget *cancel = FWizard->CancelButton;
        // The help button is placed even while hidden. That costs no room, since its tag pins it
        // to the left.
        if (first)
            place(first);
        if (visible.contains(cancel) && first != cancel)
            place(cancel);
        for (QWidget *c : visible)
            if (c != first && c != cancel)
                place(c);
    }
}

void TWizardPanelMv::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    AlignControls();
}

void TWizardPanelMv::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    if (horizontal) {
        // The etched line along the top.
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width(), 1);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (const TWizardMv::TStep &s : FWizard->Steps()) {
        // Step colours keep red in the low byte, so 0x0000FF is red and 0x00FF00 green; QColor is
        // given its components separately to avoid mixing up the two orders.
        const QColor c = s.Color == 0x00FF00 ? QColor(0, 255, 0) : QColor(255, 0, 0);
        p.setPen(c);
        p.setBrush(c);
        // A triangle pointing right: for a step at Y 20 its corners are (10,19), (26,26) and
        // (10,35).
        const QPoint tri[3] = {QPoint(10, s.Y - 1), QPoint(26, s.Y + 6), QPoint(10, s.Y + 15)};
        p.drawPolygon(tri, 3);
        p.setPen(Qt::white);
        // drawText takes the baseline, so adding the ascent makes s.Y the top of the text.
        p.drawText(QPoint(30, s.Y + p.fontMetrics().ascent()), s.Text);
    }
}

// --- The wizard ---------------------------------------------------------------------

TWizardMv::TWizardMv(QWidget *AnOwner)
    : QFrame(AnOwner), FCapFinishBtn(QStringLiteral("&Terminar"))
{
    // Despite its name this panel is laid out at the left edge. It has no width until
    // LayoutPicture gives it that of a left-aligned picture.
    PanelRight = panel(this, "PanelRight", Qt::white);
    PanelRight->resize(0, PanelRight->height());
    ImageLogo = new QLabel(PanelRight);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->resize(0, 0);
    ImageLogo->hide();
    PanelList = new TWizardPanelMv(this, false, this);
    PanelList->setObjectName(QStringLiteral("PanelList"));
    PanelList->setAutoFillBackground(true);
    QPalette black = PanelList->palette();
    black.setColor(QPalette::Window, Qt::black);
    PanelList->setPalette(black);
    PanelList->resize(0, PanelList->height());
    PanelList->hide();
    Panelaux = panel(this, "Panelaux", palette().color(QPalette::Window));
    // Left unfilled, the panel lets the wizard's own background show through.
    Panelaux->setAutoFillBackground(false);
    Panelaux->setToolTip(QString());
    Panelaux->setProperty("Caption", QStringLiteral("Con botón derecho se agregan páginas."));
    PanelTop = panel(Panelaux, "PanelTop", Qt::white);
    PanelTop->resize(PanelTop->width(), 0);
    Bevel = new QFrame(PanelTop);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Raised);
    TopTitle = new QLabel(PanelTop);
    TopTitle->setObjectName(QStringLiteral("TopTitle"));
    QFont bold = TopTitle->font();
    bold.setBold(true);
    TopTitle->setFont(bold);
    TopTitle->move(20, 13);
    TopText = new QLabel(PanelTop);
    TopText->setObjectName(QStringLiteral("TopText"));
    TopText->move(45, 30);

    PanelHorz = new TWizardPanelMv(this, true, this);
    PanelHorz->setObjectName(QStringLiteral("PanelHorz"));
    PanelHorz->resize(PanelHorz->width(), 48);
    // Each button gets its tag for AlignControls and the event filter that makes Enter press it.
    // autoDefault is turned off because inside a dialog Qt turns it on, and the default role would
    // then follow the focus from button to button.
    auto button = [this](const char *name, const QString &caption, int tag, void (TWizardMv::*click)()) {
        auto *b = new QPushButton(caption, PanelHorz);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        b->resize(75, 25);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    HelpButton = new QToolButton(PanelHorz);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setAutoRaise(true);
    // A flat speed button: a click helps, the focus stays where it was.
    HelpButton->setFocusPolicy(Qt::NoFocus);
    HelpButton->setProperty("Tag", 4);
    HelpButton->resize(23, 25);
    QIcon help;
    RepositoryImages().GetIcon(ieActHelp, help, is16p);
    HelpButton->setIcon(help);
    HelpButton->setToolTip(QStringLiteral("Ayuda (F1)"));
    HelpButton->hide();
    connect(HelpButton, &QToolButton::clicked, this, &TWizardMv::HelpClick);
    FinishButton = button("FinishButton", FCapFinishBtn, 8, &TWizardMv::FinishClick);
    // Finish stays off until SetActivePage reaches the last included page.
    FinishButton->setEnabled(false);
    NextButton = button("NextButton", kNext, 0, &TWizardMv::NextClick);
    BackButton = button("BackButton", QStringLiteral("< &Atrás"), 8, &TWizardMv::BackClick);
    CancelButton = button("CancelButton", kCancel, 8, &TWizardMv::CancelClick);
    ChkListaPasos = new QCheckBox(QStringLiteral("Pasos"), PanelHorz);
    ChkListaPasos->setObjectName(QStringLiteral("ChkListaPasos"));
    ChkListaPasos->setProperty("Tag", 1);
    // Never narrower than its caption in the font at hand.
    ChkListaPasos->setGeometry(8, 0, std::max(50, ChkListaPasos->sizeHint().width()), 17);
    ChkListaPasos->hide();
    connect(ChkListaPasos, &QCheckBox::toggled, this, &TWizardMv::StepsClick);
    // The order matters to AlignControls: the first entry is treated as the help button, and the
    // rest are placed from the right in this sequence.
    PanelHorz->Controls = {HelpButton, FinishButton, NextButton, BackButton, CancelButton, ChkListaPasos};
    QWidget::setTabOrder(BackButton, NextButton);
    QWidget::setTabOrder(NextButton, FinishButton);
    QWidget::setTabOrder(FinishButton, CancelButton);
    QWidget::setTabOrder(CancelButton, ChkListaPasos);
    // Cancel answers Escape while it is shown, enabled and reads
    // "&Cancelar". In a dialog the wizard takes Esc from the dialog (see
    // eventFilter); elsewhere this shortcut answers it.
    FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    FEscape->setContext(Qt::WindowShortcut);
    connect(FEscape, &QShortcut::activated, this, [this] {
        if (CancelAnswersEscape())
            CancelButton->click();
    });
    // The dialog result Cancel gives when there is no OnCancelClick; SetFinished switches it to
    // Accepted together with the caption.
    CancelButton->setProperty("ModalResult", int(QDialog::Rejected));
    LayoutChildren();
}

TWizardMv::~TWizardMv()
{
    // The pages are child widgets, deleted by the base class after this body has run. With their
    // back pointers cleared, their destructors don't call RemovePage on a wizard that is already
    // partly destroyed.
    FDestroying = true;
    for (TWizardPageMv *p : FPages)
        p->FWizardControl = nullptr;
}

void TWizardMv::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    LayoutChildren();
}

// Divides the frame: the bar takes the bottom 48 pixels, and above it, from the left, come the
// picture panel, the steps list and the page area. With a width of 500, a picture of 100 and a
// list of 130, the page area starts at 230 and is 270 wide.
void TWizardMv::LayoutChildren()
{
    // SetActivePage holds the layout back while it works and runs it once at the end.
    if (FAlignSuspended > 0)
        return;
    const QRect r = contentsRect();
    // QRect::bottom is the last row inside the rectangle, hence the +1: at height 400 it is 399
    // and the bar starts at 352.
    PanelHorz->setGeometry(r.left(), r.bottom() - 48 + 1, r.width(), 48);
    const int top = r.top(), height = r.height() - 48;
    int left = r.left();
    PanelRight->setGeometry(left, top, PanelRight->width(), height);
    left += PanelRight->width();
    PanelList->setGeometry(left, top, PanelList->isHidden() ? 0 : PanelList->width(), height);
    left += PanelList->isHidden() ? 0 : PanelList->width();
    Panelaux->setGeometry(left, top, r.right() + 1 - left, height);
    PanelTop->setGeometry(0, 0, Panelaux->width(), PanelTop->height());
    Bevel->setGeometry(0, PanelTop->height() - 1, PanelTop->width(), 1);
    TopTitle->adjustSize();
    TopText->adjustSize();
    if (!ImageLogo->isHidden() && FPictureAlign == alPLeft)
        ImageLogo->setGeometry(0, 0, PanelRight->width(), PanelRight->height());
    if (!ImageLogo->isHidden() && FPictureAlign == alPTop) {
        const QSize bmp = ImageLogo->pixmap().size();
        ImageLogo->setGeometry(PanelTop->width() - bmp.width() - 5, (PanelTop->height() - bmp.height()) / 2,
                               bmp.width(), bmp.height());
    }
    // Hidden pages are sized as well, so they have the right geometry when they are shown.
    for (TWizardPageMv *p : FPages)
        p->setGeometry(0, PanelTop->height(), Panelaux->width(), Panelaux->height() - PanelTop->height());
    // Asked for directly, because a bar whose size didn't change gets no resize event.
    PanelHorz->AlignControls();
}

void TWizardMv::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (FPictureAlign == alPTop && PanelTop->height() > 0) {
        QPainter p(this);
        // PanelTop's position is relative to Panelaux, so Panelaux has to map it into wizard
        // coordinates.
        p.fillRect(QRect(Panelaux->mapTo(this, PanelTop->pos()), PanelTop->size()), Qt::white);
    }
}

void TWizardMv::changeEvent(QEvent *e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        UpdateEnabled();
}

// A button disabled by its own setEnabled(false) doesn't come back when its parent is enabled, so
// the ones switched off here are worked out again when the wizard returns. Finish isn't touched:
// Qt disables it along with the wizard and restores it.
void TWizardMv::UpdateEnabled()
{
    const bool on = isEnabled();
    HelpButton->setEnabled(on);
    CancelButton->setEnabled(on);
    // Esc follows Cancel as it is now.
    UpdateEscape();
    if (!on) {
        NextButton->setEnabled(false);
        BackButton->setEnabled(false);
        return;
    }
    CheckDone();
    BackButton->setEnabled(!FFinished && FActivePage && FindNextPage(FActivePage, false, true));
}

// Null and pages already in the list are ignored. Outside loading, each inserted page becomes the
// active one; during loading it stays hidden.
void TWizardMv::InsertPage(TWizardPageMv *Page)
{
    if (!Page || FPages.contains(Page))
        return;
    FPages.append(Page);
    Page->setParent(Panelaux);
    // Must be set before SetActivePage, which refuses a page that belongs to another wizard.
    Page->FWizardControl = this;
    Page->FLoaded = true;
    Page->installEventFilter(this);
    LayoutChildren();
    if (!Loading)
        SetActivePage(Page);
    else
        Page->hide();
}

// Hands over to the following page or, failing that, the one before, whether included or not. This
// happens while Page is still in the list, because FindNextPage starts from its index. The page
// isn't deleted and stays a child widget.
void TWizardMv::RemovePage(TWizardPageMv *Page)
{
    if (FDestroying || !FPages.contains(Page))
        return;
    TWizardPageMv *next = FindNextPage(Page, true, false);
    if (!next)
        next = FindNextPage(Page, false, false);
    SetActivePage(next);
    // Handlers run during the switch may change the active page, so the pointer is checked again
    // before the page leaves.
    if (FActivePage == Page)
        FActivePage = nullptr;
    Page->removeEventFilter(this);
    Page->FWizardControl = nullptr;
    FPages.removeAll(Page);
    if (FFirstPage == Page)
        FFirstPage = nullptr;
}

// A bad CurIndex, such as the -1 of a page without a wizard, is ignored, while NewIndex is
// clamped: with 4 pages, 9 becomes 3 and -2 becomes 0. The active page is held by pointer and so
// survives the move.
void TWizardMv::MovePage(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= FPages.size())
        return;
    NewIndex = std::clamp(NewIndex, 0, int(FPages.size()) - 1);
    FPages.move(CurIndex, NewIndex);
    PanelList->update();
}

// Searches from the page's neighbour outwards, never returning Page itself; null, or a page not in
// the list, gives null. With pages 0, 1, 2 and page 1 excluded, going forward from 0 gives 2 with
// CheckInclude and 1 without.
TWizardPageMv *TWizardMv::FindNextPage(TWizardPageMv *Page, bool GoForward, bool CheckInclude) const
{
    const int at = int(FPages.indexOf(Page));
    if (at < 0)
        return nullptr;
    for (int i = GoForward ? at + 1 : at - 1; i >= 0 && i < FPages.size(); i += GoForward ? 1 : -1)
        if (!CheckInclude || FPages[i]->Include())
            return FPages[i];
    return nullptr;
}

void TWizardMv::SelectNextPage(bool GoForward)
{
    if (TWizardPageMv *p = FindNextPage(FActivePage, GoForward, true))
        SetActivePage(p);
}

void TWizardMv::SetActivePage(TWizardPageMv *Value)
{
    if (Value == FActivePage || (Value && Value->FWizardControl != this))
        return;
    // Runs while ActivePage still returns the old page.
    if (FLoaded && OnChanging)
        OnChanging(this);
    // A counter rather than a flag, because a handler may call SetActivePage again: the layout
    // then waits for the outermost call. Resume's destructor lowers it on leaving the function by
    // whatever way.
    ++FAlignSuspended;
    struct Resume {
        TWizardMv *W;
        ~Resume()
        {
            --W->FAlignSuspended;
            W->LayoutChildren();
        }
    } resume{this};
    QWidget *first = nullptr;
    if (Value) {
        // show() sends ShowToParent, which eventFilter would take for a page shown from outside
        // and answer by activating it again. The new page is shown and focused before the old one
        // is hidden, so hiding doesn't make Qt pick another focus.
        FChangingPage = true;
        Value->raise();
        Value->show();
        FChangingPage = false;
        // Before the window shows too: its first focus is the page's.
        first = ChainPage(Value);
        if (first)
            first->setFocus();
    }
    if (FActivePage) {
        FChangingPage = true;
        FActivePage->hide();
        FChangingPage = false;
    }
    FActivePage = Value;
    if (Value) {
        // A page with no title or text of its own keeps what the previous page showed.
        if (!Value->TopTitle.isEmpty())
            TopTitle->setText(Value->TopTitle);
        if (!Value->TopText.isEmpty())
            TopText->setText(Value->TopText);
        BackButton->setEnabled(isEnabled() && !FFinished && FindNextPage(Value, false, true));
        NextButton->setEnabled(isEnabled() && !(FFinished && (FButtons & wbCancel)) && Value->QueryDone());
        // With an included page ahead, Next leads on. On the last one either Finish takes over and
        // Next goes off, or, without a Finish button, Next takes the finish caption and NextClick
        // ends the wizard. Back was set above, before FFinished turns true here, so the user can
        // still go back from the last page.
        if (FindNextPage(Value, true, true)) {
            NextButton->setText(kNext);
        } else if (FAllowProcessDefault) {
            NextButton->setEnabled(false);
            FFinished = true;
        } else {
            NextButton->setText(FCapFinishBtn);
        }
        FinishButton->setEnabled(FFinished);
        // A page without a field: the focus, when the wizard held it, goes
        // to the button that goes on, never left where the disabling of
        // the others dropped it (Cancel, where Space would cancel it all).
        if (!first) {
            // The window's focus widget is known even while the window isn't active. Focus held
            // outside the wizard is left alone.
            QWidget *focus = window()->focusWidget();
            if (!focus || isAncestorOf(focus)) {
                for (QPushButton *b : {NextButton, FinishButton, BackButton}) {
                    if (b->isEnabled() && b->isVisibleTo(this)) {
                        b->setFocus();
                        break;
                    }
                }
            }
        }
    }
    if (Value) {
        if (FLoaded && OnChange)
            OnChange(this);
        if (FViewSteps && ChkListaPasos->isChecked())
            PanelList->update();
    }
}

// When finished, Cancel turns into the closing button with an Accepted result and Next goes off;
// without a Cancel button, Next becomes the closing one. With false, captions, result and enabled
// states are worked out afresh from the active page.
void TWizardMv::SetFinished(bool Value)
{
    FFinished = Value;
    if (Value) {
        BackButton->setEnabled(false);
        if (FButtons & wbCancel) {
            NextButton->setEnabled(false);
            NextButton->setText(FAllowProcessDefault ? kNext : FCapFinishBtn);
            CancelButton->setText(kClose);
            CancelButton->setProperty("ModalResult", int(QDialog::Accepted));
            UpdateEscape();
        } else {
            NextButton->setEnabled(isEnabled());
            NextButton->setText(kClose);
        }
        return;
    }
    BackButton->setEnabled(isEnabled() && FActivePage && FindNextPage(FActivePage, false, true));
    NextButton->setEnabled(isEnabled() && FActivePage && FActivePage->QueryDone());
    // The conditional applies to the whole "or": Next reads the finish caption just when no
    // included page follows and there is no Finish button.
    NextButton->setText((FActivePage && FindNextPage(FActivePage, true, true)) || FAllowProcessDefault ? kNext
                                                                                                     : FCapFinishBtn);
    CancelButton->setText(kCancel);
    CancelButton->setProperty("ModalResult", int(QDialog::Rejected));
    UpdateEscape();
}

bool TWizardMv::CancelAnswersEscape() const
{
    return (FButtons & wbCancel) && CancelButton->text() == kCancel && CancelButton->isEnabled();
}

// Inside a dialog Escape is taken by an event filter on that dialog, elsewhere by the shortcut;
// one of the two is in use at a time. The filter moves along when the wizard ends up in another
// window, and the QPointer turns null if the old dialog is deleted.
void TWizardMv::UpdateEscape()
{
    auto *dialog = qobject_cast<QDialog *>(window());
    if (dialog != FEscapeDialog) {
        if (FEscapeDialog)
            FEscapeDialog->removeEventFilter(this);
        FEscapeDialog = dialog;
        if (dialog)
            dialog->installEventFilter(this);
    }
    if (FEscape)
        FEscape->setEnabled(!dialog && CancelAnswersEscape());
}

void TWizardMv::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    // The wizard may have been placed in its dialog after construction, so the window is looked up
    // again here.
    UpdateEscape();
}

// Asks the page's OnDoneQuery again; call it when the page's data changes, so that Next follows.
void TWizardMv::CheckDone()
{
    NextButton->setEnabled(isEnabled() && !(FFinished && (FButtons & wbCancel)) && FActivePage &&
                           FActivePage->QueryDone());
}

int TWizardMv::CancelResult() const
{
    return CancelButton->property("ModalResult").toInt();
}

// A dialog ends with the given result, while a plain window is closed and the result is lost. A
// wizard that is itself the window is left open.
void TWizardMv::CloseParentForm(int AResult)
{
    QWidget *form = window();
    if (auto *dialog = qobject_cast<QDialog *>(form))
        dialog->done(AResult);
    else if (form != this)
        form->close();
}

void TWizardMv::NextClick()
{
    if (!FActivePage)
        return;
    bool done = true;
    // The sender passed here is the wizard, while OnDoneQuery receives the page. Clearing done
    // stops both moving on and finishing.
    if (FActivePage->OnNextClick)
        FActivePage->OnNextClick(this, done);
    // Looked up after the handler, so pages it has just included or excluded count.
    if (FFinished || !FindNextPage(FActivePage, true, true)) {
        if (done) {
            if (OnFinishClick)
                OnFinishClick(this);
            else
                CloseParentForm(QDialog::Accepted);
        }
    } else if (done) {
        SelectNextPage(true);
    }
}

void TWizardMv::BackClick()
{
    // Cleared before the move because SetActivePage reads it: left true, it would disable Back and
    // leave Finish on for the earlier page.
    FFinished = false;
    bool done = true;
    if (FActivePage && FActivePage->OnBackClick)
        FActivePage->OnBackClick(this, done);
    if (done)
        SelectNextPage(false);
}

// An OnFinishClick handler replaces the closing, so it has to close the window itself.
void TWizardMv::FinishClick()
{
    if (OnFinishClick)
        OnFinishClick(this);
    else
        CloseParentForm(QDialog::Accepted);
}

void TWizardMv::CancelClick()
{
    if (OnCancelClick)
        OnCancelClick(this);
    else
        CloseParentForm(CancelResult());
}

void TWizardMv::HelpClick()
{
    int context = 0;
    // Climbs from the active page through its parents until a non-zero context is found. Pages
    // have it as a member, other widgets as a dynamic property, and a missing property reads as 0.
    for (QWidget *w = FActivePage; w && context == 0; w = w->parentWidget()) {
        if (auto *page = qobject_cast<TWizardPageMv *>(w))
            context = page->HelpContext;
        else
            context = w->property("HelpContext").toInt();
    }
    if (OnHelp) {
        OnHelp(context);
        return;
    }
    bool callHelp = true;
    platform::ui::ApplicationShell::InvokeHelp(kHelpContextCommand, context, callHelp);
    if (callHelp)
        ShowHtmlHelpTopic(platform::ui::ApplicationShell::HelpFile(), context);
}

// During loading the page is shown at once; later the call just changes which page ItsOnFirstPage
// compares with.
void TWizardMv::SetFirstPage(TWizardPageMv *Value)
{
    FFirstPage = Value;
    if (Loading && Value)
        SetActivePage(Value);
}

// The flags are bits, so wbHelp | wbCancel shows both buttons. Visibility changes how the bar is
// filled, and the wbCancel bit decides whether Escape cancels.
void TWizardMv::SetButtons(TWizardButtons Value)
{
    FButtons = Value;
    HelpButton->setVisible(Value & wbHelp);
    CancelButton->setVisible(Value & wbCancel);
    PanelHorz->AlignControls();
    UpdateEscape();
}

void TWizardMv::SetCapFinishBtn(const QString &Value)
{
    FCapFinishBtn = Value;
    FinishButton->setText(Value);
}

QPixmap TWizardMv::Picture() const
{
    return ImageLogo->pixmap();
}

void TWizardMv::SetPicture(const QPixmap &Value)
{
    ImageLogo->setPixmap(Value);
    ImageLogo->setAttribute(Qt::WA_TranslucentBackground);
    LayoutPicture();
}

// Moves the picture label to the panel its alignment calls for and sizes that panel. Without a
// picture the label is collapsed and hidden, and AfterSetPictureAlign isn't called.
void TWizardMv::LayoutPicture()
{
    const QPixmap bmp = ImageLogo->pixmap();
    if (bmp.isNull()) {
        if (FPictureAlign == alPLeft)
            ImageLogo->resize(0, ImageLogo->height());
        else
            ImageLogo->resize(ImageLogo->width(), 0);
        ImageLogo->hide();
        LayoutChildren();
        return;
    }
    if (FPictureAlign == alPLeft) {
        ImageLogo->setParent(PanelRight);
        PanelRight->resize(bmp.width(), PanelRight->height());
        PanelTop->resize(PanelTop->width(), 0);
        ImageLogo->setGeometry(0, 0, bmp.width(), PanelRight->height());
        ImageLogo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        TopText->adjustSize();
        // Tall enough for the picture with 10 pixels to spare and for the text line with 5 below
        // it. A 40-pixel picture asks for 50; a text at y 30 that is 16 high asks for 51 and wins.
        PanelTop->resize(PanelTop->width(), std::max(bmp.height() + 10, TopText->y() + TopText->height() + 5));
        PanelRight->resize(0, PanelRight->height());
        ImageLogo->setParent(PanelTop);
        // Gives PanelTop its current width, from which the picture's place at the right is
        // computed next.
        LayoutChildren();
        ImageLogo->setGeometry(PanelTop->width() - bmp.width() - 5, (PanelTop->height() - bmp.height()) / 2,
                               bmp.width(), bmp.height());
    }
    // Changing a widget's parent hides it, so the label has to be shown again.
    ImageLogo->show();
    LayoutChildren();
    PanelList->update();
    if (AfterSetPictureAlign)
        AfterSetPictureAlign(ImageLogo);
}

// Without a picture the alignment is just remembered, and LayoutPicture applies it when one is
// set.
void TWizardMv::SetPictureAlign(TPictureAlign Value)
{
    FPictureAlign = Value;
    if (!ImageLogo->pixmap().isNull())
        LayoutPicture();
}

QWidget *TWizardMv::ChainPage(TWizardPageMv *Page)
{
    // The buttons were made before any page, and a page's fields join the
    // window's chain at its end: without this Tab would reach the buttons first.
    QWidget *top = window();
    QWidget *first = nullptr;
    QWidget *last = nullptr;
    // The focus chain is a ring, so the walk visits each widget of the window once and ends back
    // at the window.
    for (QWidget *w = top->nextInFocusChain(); w != top; w = w->nextInFocusChain()) {
        if (!Page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // The first field must be able to take the focus now, whereas last also counts disabled
        // and hidden fields, so that one enabled later still comes before the buttons.
        if (!first && w->isEnabled() && w->isVisibleTo(Page))
            first = w;
        last = w;
    }
    if (last) {
        QWidget::setTabOrder(last, BackButton);
        QWidget::setTabOrder(BackButton, NextButton);
        QWidget::setTabOrder(NextButton, FinishButton);
        QWidget::setTabOrder(FinishButton, CancelButton);
        QWidget::setTabOrder(CancelButton, ChkListaPasos);
    }
    return first;
}

void TWizardMv::Loaded()
{
    // Both flags change before the first page is activated, so OnChanging and OnChange run for it,
    // unless it is already the active page.
    FLoaded = true;
    Loading = false;
    if (FViewStepsChecked)
        window()->move(window()->x() + PanelList->width(), window()->y());
    if (!ImageLogo->pixmap().isNull())
        LayoutPicture();
    FinishButton->setText(FCapFinishBtn);
    if (FFirstPage)
        SetActivePage(FFirstPage);
}

void TWizardMv::SetPanelListDim(int Value)
{
    const int diff = Value - FPanelListDim;
    FPanelListDim = Value;
    if (!PanelList->isHidden() && diff != 0) {
        QWidget *form = window();
        PanelList->resize(Value, PanelList->height());
        // Moves the window's left edge and keeps the right one, so the pages stay where they are
        // on screen: from 130 to 150 the window starts 20 pixels further left and is 20 wider.
        if (form != this)
            form->setGeometry(form->geometry().adjusted(-diff, 0, 0, 0));
        LayoutChildren();
    }
}

void TWizardMv::SetViewSteps(bool Value)
{
    FViewSteps = Value;
    ChkListaPasos->setVisible(Value);
    if (!Value) {
        FViewStepsChecked = false;
        // Unchecking a checked box emits toggled, and StepsClick then closes the list and narrows
        // the window.
        ChkListaPasos->setChecked(false);
    }
    PanelHorz->AlignControls();
}

void TWizardMv::SetViewStepsChecked(bool Value)
{
    if (!FViewSteps)
        return;
    FViewStepsChecked = Value;
    // The list itself is opened or closed by StepsClick, which runs only if this really changes
    // the box.
    ChkListaPasos->setChecked(Value);
}

void TWizardMv::StepsClick()
{
    if (Loading)
        return;
    QWidget *form = window();
    const bool isForm = form != this;
    if (ChkListaPasos->isChecked()) {
        // The width is set before the layout because LayoutChildren keeps the width it finds, and
        // closing the list leaves it at 0.
        PanelList->resize(FPanelListDim, PanelList->height());
        PanelList->show();
        if (isForm)
            form->setGeometry(form->geometry().adjusted(-FPanelListDim, 0, 0, 0));
    } else {
        PanelList->hide();
        if (isForm)
            form->setGeometry(form->geometry().adjusted(FPanelListDim, 0, 0, 0));
        PanelList->resize(0, PanelList->height());
    }
    LayoutChildren();
}

void TWizardMv::SetAllowProcessDefault(bool Value)
{
    FAllowProcessDefault = Value;
    FinishButton->setVisible(Value);
    FinishButton->resize(FinishButton->width(), Value ? NextButton->height() : 0);
    PanelHorz->AlignControls();
}

void TWizardMv::SetNextButtonByDefault(bool Value)
{
    FNextButtonByDefault = Value;
    NextButton->setDefault(Value);
}

// Lists excluded pages too. With a font height of 13 the steps are 28 pixels apart, at Y 20, 48
// and 76. A single page is labelled as the start, and with no active page no step is green.
QList<TWizardMv::TStep> TWizardMv::Steps() const
{
    QList<TStep> out;
    // QFontInfo gives the size actually used, in pixels, even for a font set in points.
    const int fontHeight = std::abs(QFontInfo(PanelList->font()).pixelSize());
    const int current = FActivePage ? FActivePage->PageIndex() + 1 : 0;
    for (int i = 1; i <= PageCount(); ++i) {
        TStep s;
        s.Y = (fontHeight + 15) * (i - 1) + 20;
        s.Color = i == current ? 0x00FF00 : 0x0000FF;
        s.Text = i == 1 ? QStringLiteral("Comienzo")
                        : (i == PageCount() ? QStringLiteral("Finalizar") : QStringLiteral("Paso %1").arg(i));
        out.append(s);
    }
    return out;
}

bool TWizardMv::eventFilter(QObject *o, QEvent *e)
{
    // In its dialog Esc belongs to the wizard: it runs Cancel when Cancel
    // answers it, and otherwise nothing; neither the dialog's own Esc
    // action nor its rejecting closes the wizard past a disabled Cancel.
    // A control that uses Esc itself (to undo its typing) keeps it.
    if (o == FEscapeDialog && o == window() && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the ShortcutOverride makes Qt deliver Escape as an ordinary key press
            // instead of a shortcut. The click waits for that key press, so one keystroke cancels
            // once, and repeats from a held key are swallowed.
            e->accept();
            if (e->type() == QEvent::KeyPress && !key->isAutoRepeat() && CancelAnswersEscape())
                CancelButton->click();
            return true;
        }
    }
    // Enter on a focused button presses it, as Space does; the dialog's
    // default button is for Enter in the fields.
    if (e->type() == QEvent::KeyPress)
        if (auto *b = qobject_cast<QPushButton *>(o); b && b->parentWidget() == PanelHorz) {
            auto *key = static_cast<QKeyEvent *>(e);
            // The keypad's Enter carries KeypadModifier, which is masked out; with Ctrl, Alt or
            // Shift the key goes its normal way.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (!key->isAutoRepeat() && b->isEnabled() && b->isVisible())
                    b->click();
                // Consumed even when nothing was clicked, so a held Enter doesn't go on to press
                // the dialog's default button.
                return true;
            }
        }
    // A page made visible from outside becomes the active one.
    if (e->type() == QEvent::ShowToParent && !FChangingPage)
        if (auto *page = qobject_cast<TWizardPageMv *>(o); page && page->FWizardControl == this)
            SetActivePage(page);
    return QFrame::eventFilter(o, e);
}
