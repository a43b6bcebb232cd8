/*
 * Runs the login dialog, which has a user page with name and password and a company page with a
 * card list. showEvent opens the page named by FView, and what the operator does there goes out
 * through Run to the handlers the caller set. Companies live twice, as rows of an in-memory
 * dataset that the grid shows and as objects in FCompanyList, joined by their id. ShowView blocks
 * in a modal loop until SuccessfulLog ends it, and ArrangeControls places both pages and makes
 * room for the on-screen keyboard.
 */
#include "uFrmLogueoKuvel.h"

#include "ModalRunner.h"
#include "UInitApplication.h"
#include "uContextualActions.h"
#include "uContextualFunctionBar.h"
#include "uGraphics.h"
#include "uGridScrollWrapper.h"
#include "uInicializacion.h"
#include "uQvTouchKeyboard.h"
#include "uSelectableCardListView.h"

#include "data/uControlesMirva.h"
#include "foundation/uKuvelImages.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

using platform::db::ftString;
using platform::db::TDataSource;

const QString TfrmLogueoKuvel::InvalidUserMessage = QStringLiteral("Usuario o contraseña inválidos.");

namespace {

QFont segoe(int pixelSize)
{
    QFont f(QStringLiteral("Segoe UI"));
    // Sized in pixels because the labels and boxes sit at fixed pixel positions.
    f.setPixelSize(pixelSize);
    return f;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption, int x, int y, int pixelSize,
              const QString &colour)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFont(segoe(pixelSize));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit *edit(QWidget *parent, const QString &name, int x, int y)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFont(segoe(19));
    e->setGeometry(x, y, 173, 34);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

QFrame *box(QWidget *parent, const QString &name, int w, int h)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    f->setAttribute(Qt::WA_TranslucentBackground);
    f->resize(w, h);
    return f;
}

// The tile the screen and the keyboard are painted with: a dark fine weave.
QPixmap texture()
{
    // The lines join across tile borders: the short one ending at (3, 7) goes on at (4, 0) of the
    // tile below, and the long diagonal runs from corner to corner. Changing the size or an end
    // point would show seams.
    QPixmap p(8, 8);
    p.fill(WinColor(TfrmLogueoKuvel::FormColor));
    QPainter painter(&p);
    painter.setPen(QColor(84, 84, 84));
    painter.drawLine(0, 0, 7, 7);
    painter.setPen(QColor(70, 70, 70));
    painter.drawLine(0, 4, 3, 7);
    painter.drawLine(4, 0, 7, 3);
    return p;
}

QAction *action(QWidget *owner, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    // Adding the action to the form lets its shortcut work there without a menu or focused button.
    owner->addAction(a);
    return a;
}

} // namespace

TfrmLogueoKuvel::TfrmLogueoKuvel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogueoKuvel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(977, 546);
    // Covers the screen also where no window manager maximises it.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    FormCreate();
}

TfrmLogueoKuvel::~TfrmLogueoKuvel()
{
    // The widgets and actions are children of the dialog and die later, in the base destructor, so
    // these helpers go while the controls they use still exist. FScroll was built on the grid's
    // inner control and therefore goes before the grid.
    FreeCompanies();
    FKeyBoard.reset();
    FContextualActions.reset();
    FScroll.reset();
    FCompanyGrid.reset();
}

// Builds everything in order of need: boxes and edits, then the dataset and its source, then the
// actions, and only then the grid, scroll wrapper and function bar that use them.
void TfrmLogueoKuvel::FormCreate()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WinColor(FormColor));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    FEnableUserLog = true;

    TexturedBackground = new QLabel(this);
    TexturedBackground->setObjectName(QStringLiteral("TexturedBackground"));
    TexturedBackground->setPixmap(texture());
    // Never shown itself; it carries the pixmap for paintEvent and the keyboard.
    TexturedBackground->hide();
    imgEnterpriseLogo = new QLabel(this);
    imgEnterpriseLogo->setObjectName(QStringLiteral("imgEnterpriseLogo"));
    imgEnterpriseLogo->move(0, 0);
    imgProductLogo = new QLabel(this);
    imgProductLogo->setObjectName(QStringLiteral("imgProductLogo"));
    imgProductLogo->move(0, 46);

    grpContainerCompanies = box(this, QStringLiteral("grpContainerCompanies"), 529, 409);
    // Both pages start hidden, and showEvent reveals one of them.
    grpContainerCompanies->hide();
    lblUserLogued = label(grpContainerCompanies, QStringLiteral("lblUserLogued"), QStringLiteral("Empresas:"), 0, 0, 27,
                          QStringLiteral("white"));
    lblUserLogued->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The 44 pixels the heading takes from the top of the 409 high box leave 365 for the
    // client-aligned grid box.
    lblUserLogued->setFixedHeight(44);
    SetControlAlign(lblUserLogued, alTop);
    grpCompanyGrid = box(grpContainerCompanies, QStringLiteral("grpCompanyGrid"), 529, 365);
    SetControlAlign(grpCompanyGrid, alClient);

    grpContainerUser = box(this, QStringLiteral("grpContainerUser"), 593, 313);
    grpContainerUser->hide();
    lblUser = label(grpContainerUser, QStringLiteral("lblUser"), QStringLiteral("Usuario:"), 128, 3, 21,
                    QStringLiteral("white"));
    edtUser = edit(grpContainerUser, QStringLiteral("edtUser"), 272, 6);
    lblPass = label(grpContainerUser, QStringLiteral("lblPass"), QStringLiteral("Contraseña:"), 128, 64, 21,
                    QStringLiteral("white"));
    edtPass = edit(grpContainerUser, QStringLiteral("edtPass"), 272, 67);
    edtPass->setEchoMode(QLineEdit::Password);
    lblErrorUser = label(grpContainerUser, QStringLiteral("lblErrorUser"), InvalidUserMessage, 128, 126, 24,
                         QStringLiteral("red"));
    lblErrorUser->hide();
    setTabOrder(edtUser, edtPass);
    edtUser->installEventFilter(this);
    edtPass->installEventFilter(this);

    FtblCompany = std::make_unique<TCustomMemDataMv>();
    FtblCompany->setObjectName(QStringLiteral("tblCompany"));
    // Identifiers are kept whole, whatever their length.
    FtblCompany->AddField(QStringLiteral("id"), ftString, 255);
    FtblCompany->AddField(QStringLiteral("desc"), ftString, 50);
    FtblCompany->Open();
    dsCompany = new TDataSource(this);
    dsCompany->setObjectName(QStringLiteral("dsCompany"));
    dsCompany->SetDataSet(FtblCompany.get());

    actTeclado = action(this, QStringLiteral("actTeclado"), QStringLiteral("Teclado"));
    connect(actTeclado, &QAction::triggered, this, [this] { actTecladoExecute(); });
    actPreview = action(this, QStringLiteral("actPreview"), QStringLiteral("Atrás"));
    // ShowViewUserLog disables this action, so that Backspace only goes back from the company
    // page.
    actPreview->setShortcut(QKeySequence(Qt::Key_Backspace));
    connect(actPreview, &QAction::triggered, this, [this] { Run(FOnPreview); });
    actExit = action(this, QStringLiteral("actExit"), QString());
    connect(actExit, &QAction::triggered, this, [this] { Run(FOnExitLog); });
    // These captions are meant for the Wingdings font that CreateFunctionBar gives the two
    // buttons; in another font they show as accented letters.
    actUpScroll = action(this, QStringLiteral("actUpScroll"), QStringLiteral("é"));
    actDownScroll = action(this, QStringLiteral("actDownScroll"), QStringLiteral("ê"));

    FCompanyGrid = TSelectableItemListView::Create<TSelectableCardListView>(this);
    ConfigureCompanyGrid();
    FScroll = std::make_unique<TCustomGridScrollWrapper>(FCompanyGrid->InnerControl(), actUpScroll, actDownScroll);
    FScroll->OnVisibleChange = [this](QObject *) {
        // The wrapper is built before the function bar, so a change of visibility may come while
        // there is no bar to arrange.
        if (FContextualFunctionBar)
            FContextualFunctionBar->ArrangeControls();
    };
    CreateFunctionBar();

    platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);

    FKeyBoard = std::make_unique<TQvTouchKeyboard>(this);
    FKeyBoard->SetBackground(TexturedBackground->pixmap());
    FKeyBoard->SetOnCloseKeyboard([this] { ArrangeControls(); });

    TKuvelImages::GetKuvelImage(imgProductLogo);
    // Without an Inicializacion object the logo is the same as for lArg.
    if (!Inicializacion || Inicializacion->Legislacion() == lArg)
        TKuvelImages::GetMirvaImage(imgEnterpriseLogo);
    else
        TKuvelImages::GetPelnoImage(imgEnterpriseLogo);
    imgEnterpriseLogo->adjustSize();
    imgProductLogo->adjustSize();
    // The product logo goes below the other one but no higher than 46: a logo 30 high gives y =
    // 46, one 60 high gives y = 60. Both sizes must be adjusted first.
    imgProductLogo->move(0, std::max(46, imgEnterpriseLogo->height()));

    // The key is written into the text because actExit has no shortcut of its own for the bar to
    // show; Esc arrives through reject.
    actExit->setText(QStringLiteral("Salir\r\n(Esc)"));
}

void TfrmLogueoKuvel::ConfigureCompanyGrid()
{
    FCompanyGrid->SetParent(grpCompanyGrid);
    FCompanyGrid->InnerControl()->setObjectName(QStringLiteral("grdCompany"));
    FCompanyGrid->SetTabOrderControl(0);
    FCompanyGrid->Fields({QStringLiteral("desc")});
    // The grid shows desc but identifies a card by id, the value Company compares with its list.
    FCompanyGrid->SetkeyField(QStringLiteral("id"));
    FCompanyGrid->SetDatabinding(dsCompany);
    // Taken once from the box's width at this point: 529 - 50 = 479.
    FCompanyGrid->SetCardWidth(grpCompanyGrid->width() - 50);
}

void TfrmLogueoKuvel::CreateFunctionBar()
{
    FContextualFunctionBar = new TContextualFunctionBar(this);
    FContextualFunctionBar->SetParent(this);
    FContextualFunctionBar->SetHeight(54);
    FContextualFunctionBar->SetButtonWidth(84);
    FContextualFunctionBar->SetAlign(alBottom);
    FContextualFunctionBar->SetStretchButtons(false);
    FContextualFunctionBar->SetVisible(true);
    FContextualFunctionBar->Panel()->setObjectName(QStringLiteral("FunctionBar"));
    FContextualActions = std::make_unique<TContextualActions>();
    // The orders 0 to 4 set the tab sequence, but the scroll buttons refuse the focus, so Tab goes
    // from Teclado to Atrás to Salir. With no shortcut label requested, Atrás gets its shortcut as
    // a second caption line.
    FContextualActions->Add(actUpScroll, alLeft, 0x808080u, 0, false, QStringLiteral("Wingdings"), 0, false);
    FContextualActions->Add(actDownScroll, alLeft, 0x808080u, 1, false, QStringLiteral("Wingdings"), 0, false);
    FContextualActions->Add(actTeclado, alLeft, 0xAB9082u, 2, true, QStringLiteral("Segoe UI"), 0, false);
    FContextualActions->Add(actPreview, alRight, 0x7D8D9Au, 3, true, QStringLiteral("Segoe UI"), 0, false);
    FContextualActions->Add(actExit, alRight, 0x51518Du, 4, true, QStringLiteral("Segoe UI"), 0, false);
    FContextualFunctionBar->CreateContextualActions(*FContextualActions);
}

ICardGrid *TfrmLogueoKuvel::CompanyGrid() const
{
    return FCompanyGrid.get();
}

void TfrmLogueoKuvel::Run(const TViewEvent &event)
{
    // An event nobody has set is skipped; the others run inside Guard.
    if (event)
        platform::ui::ApplicationShell::Guard(this, event);
}

void TfrmLogueoKuvel::ArrangeControls()
{
    for (QFrame *b : {grpContainerCompanies, grpContainerUser})
        b->move(width() / 2 - b->width() / 2, height() / 2 - b->height() / 2 + 60);
    // The on-screen keyboard covers the lower part: the user page moves up so
    // that the boxes and the error line stay above it.
    if (FKeyBoard && FKeyBoard->Visible() && grpContainerUser->isVisible()) {
        const int keyboardTop = mapFromGlobal(FKeyBoard->Bounds().topLeft()).y();
        // The page's needed height ends at the bottom of the error line, counted even while that
        // line is hidden, so the page need not jump when it appears.
        const int content = lblErrorUser->y() + lblErrorUser->height();
        // With the keyboard at 400 and the content 160 high, the top may be at most 240 less the
        // gap; min means the page only ever moves up, and the max below keeps it on the form.
        const int top = std::min(grpContainerUser->y(), keyboardTop - kKeyboardGap - content);
        grpContainerUser->move(grpContainerUser->x(), std::max(0, top));
    }
}

void TfrmLogueoKuvel::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    ArrangeControls();
}

void TfrmLogueoKuvel::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on each show, so reopening the dialog also clears an old error line or hides the
    // keyboard, depending on the page.
    if (FView == tvUser)
        ShowViewUserLog();
    else
        ShowViewCompanyLog();
}

bool TfrmLogueoKuvel::ShowView()
{
    ArrangeControls();
    // True only if the dialog ended as accepted, which SuccessfulLog(true) does.
    return RunModal(*this) == QDialog::Accepted;
}

// QDialog calls this for Esc. The base method is not called, so the dialog stays open unless the
// exit handler ends it; with actExit disabled Esc does nothing.
void TfrmLogueoKuvel::reject()
{
    // Esc is the exit action's key.
    if (actExit->isEnabled())
        actExit->trigger();
}

// Switches the page without changing FView, so the next show event again follows FView. The bar is
// arranged after the actions' visibility is set, because its layout depends on which buttons
// remain.
void TfrmLogueoKuvel::ShowViewUserLog()
{
    grpContainerUser->show();
    grpContainerCompanies->hide();
    actPreview->setVisible(false);
    actPreview->setEnabled(false);
    lblErrorUser->hide();
    actTeclado->setVisible(true);
    // The company page does not turn these back on itself; they belong to the scroll wrapper
    // there.
    actUpScroll->setVisible(false);
    actDownScroll->setVisible(false);
    FContextualFunctionBar->ArrangeControls();
    edtUser->setFocus();
}

void TfrmLogueoKuvel::ShowViewCompanyLog()
{
    grpContainerCompanies->show();
    grpContainerUser->hide();
    // Going back is offered only while the user page is allowed, as last set by EnableUserLog.
    actPreview->setVisible(FEnableUserLog);
    actPreview->setEnabled(FEnableUserLog);
    actTeclado->setVisible(false);
    FContextualFunctionBar->ArrangeControls();
    FCompanyGrid->SetFocus();
    FKeyBoard->Hide();
    // Must follow the hiding of the keyboard, so that the boxes return to their centred place.
    ArrangeControls();
}

void TfrmLogueoKuvel::EnableUserLog(bool Value)
{
    actPreview->setVisible(Value);
    actPreview->setEnabled(Value);
    // Kept for later, since ShowViewCompanyLog sets the action from this flag again.
    FEnableUserLog = Value;
    FContextualFunctionBar->ArrangeControls();
}

bool TfrmLogueoKuvel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtUser || watched == edtPass) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Any key in either box removes the error of the last attempt. The login handler comes
            // after this, so an error it raises stays visible.
            lblErrorUser->hide();
            auto *k = static_cast<QKeyEvent *>(event);
            // Both the main Enter key and the keypad's start the login, but only from the password
            // box. The event is still passed on to the base class afterwards.
            if (watched == edtPass && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
                Run(FOnLogUser);
            break;
        }
        case QEvent::FocusIn:
            if (watched == edtPass && Inicializacion)
                Inicializacion->EnterPorTab = false;
            break;
        case QEvent::FocusOut:
            if (watched == edtPass && Inicializacion)
                Inicializacion->EnterPorTab = true;
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmLogueoKuvel::User() const { return edtUser->text(); }
void TfrmLogueoKuvel::SetUser(const QString &Value) { edtUser->setText(Value); }
QString TfrmLogueoKuvel::Password() const { return edtPass->text(); }
void TfrmLogueoKuvel::SetPassword(const QString &Value) { edtPass->setText(Value); }

// The argument is ignored and the fixed message shown. Moving the focus does not hide it, as only
// a key press does.
void TfrmLogueoKuvel::InvalidUser(const QString &)
{
    lblErrorUser->setText(InvalidUserMessage);
    lblErrorUser->adjustSize();
    lblErrorUser->show();
    edtUser->setFocus();
}

// Works as a toggle: a visible keyboard is hidden and the page recentred, otherwise
// ShowUserKeyboard opens it.
void TfrmLogueoKuvel::actTecladoExecute()
{
    if (FKeyBoard->Visible()) {
        FKeyBoard->Hide();
        ArrangeControls();
        return;
    }
    ShowUserKeyboard();
}

void TfrmLogueoKuvel::ShowUserKeyboard()
{
    edtUser->setFocus();
    // In the form's own coordinates: the keyboard lies inside this window.
    const QRect rect(0, 0, width(), height() - FContextualFunctionBar->Height());
    FKeyBoard->Show(kt_AlfaNum, rect);
    // Comes after Show because it reads the keyboard's bounds and visibility.
    ArrangeControls();
}

void TfrmLogueoKuvel::SetOnLogCompany(TViewEvent Value)
{
    FOnLogCompany = std::move(Value);
    // The grid's callback reads FOnLogCompany when a card is chosen, so an empty event simply does
    // nothing.
    FCompanyGrid->SetOnItemSelected([this](IItemGrid *) { Run(FOnLogCompany); });
}

// Finds the object behind the grid's current key, or null if none matches. The form keeps
// ownership: the pointer dies when the list is cleared.
const TCompany *TfrmLogueoKuvel::Company() const
{
    const QString key = FCompanyGrid->KeyValue();
    for (const auto &c : FCompanyList)
        if (c->Id == key)
            return c.get();
    return nullptr;
}

// Adds a company rather than replacing one, and takes ownership. Value must not be null. If an id
// comes twice, Company returns the object added first.
void TfrmLogueoKuvel::SetCompany(std::unique_ptr<TCompany> Value)
{
    // ClearCompanyList leaves the dataset closed, so the first company added afterwards opens it
    // again.
    if (!FtblCompany->Active())
        FtblCompany->Open();
    FtblCompany->Append();
    FtblCompany->FieldByName(u"id")->SetAsString(Value->Id);
    FtblCompany->FieldByName(u"desc")->SetAsString(Value->Descripcion);
    FtblCompany->Post();
    // Must come last, since the move empties Value and the row is filled from it.
    FCompanyList.push_back(std::move(Value));
}

void TfrmLogueoKuvel::SelectCompany(const QString &ACompany)
{
    // Selects by moving the dataset to the row with this id; a closed dataset is left alone.
    if (FtblCompany->Active())
        FtblCompany->Locate(QStringLiteral("id"), platform::db::DbValue(ACompany), 0);
}

void TfrmLogueoKuvel::DeselectCompany()
{
    FCompanyGrid->DeselectAll();
}

void TfrmLogueoKuvel::FreeCompanies()
{
    FCompanyList.clear();
}

void TfrmLogueoKuvel::ClearCompanyList()
{
    // Pointers obtained from Company are invalid from here on.
    FreeCompanies();
    FtblCompany->Close();
}

void TfrmLogueoKuvel::SetNameUserLogued(const QString &Value)
{
    lblUserLogued->setText(QStringLiteral("Bienvenido %1").arg(Value));
}

void TfrmLogueoKuvel::Inicializando(bool Value)
{
    // The heading and the grid box are aligned children, so hiding or showing them makes the align
    // filter lay out their container again.
    grpCompanyGrid->setVisible(!Value);
    FContextualFunctionBar->SetVisible(!Value);
    lblUserLogued->setVisible(!Value);
}

void TfrmLogueoKuvel::SuccessfulLog(bool Value)
{
    // Ends the modal loop in ShowView and supplies its result.
    done(Value ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmLogueoKuvel::OcultarLogueo()
{
    hide();
}

void TfrmLogueoKuvel::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    TGraphics::PaintTileImage(p, TexturedBackground->pixmap(), width(), height());
    // The grid receives the same tile, so its background matches the form around it.
    FCompanyGrid->SetBackgroundBitmap(TexturedBackground->pixmap());
}
