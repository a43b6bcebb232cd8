/*
 * Shows one reusable, application-modal message box over a darkened screen and returns the code of
 * the chosen answer. RadMessageBox turns message-box flags into up to three standing buttons, an
 * icon and a default, while MensajePersonalizado builds buttons from the caller's list and frees
 * them afterwards. Both set the text and height first, then the buttons and image, then centre the
 * box, and finally call Mostrar, which blocks until the modal run ends. Actions, custom buttons
 * and reject all end in done, which hands the keyboard back and closes the box. Since the instance
 * is shared, both entry points first clear the buttons and default left by the previous message.
 */
#include "ufrmMsjBox.h"

#include "KeysAfterAnswer.h"
#include "SystemMessageBox.h"

#include "MessageCountdown.h"
#include "ModalRunner.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// Becomes null by itself if the box is destroyed elsewhere, so Obtener then builds a new one
// instead of returning a dead pointer.
QPointer<TfrmMsjBox> g_instance;

constexpr int kBorder = 13;           // inner border of the background panel
constexpr int kFrameInset = 3;        // room for the black frame around it
constexpr int kImagePanelWidth = 84;
constexpr int kLabelRightMargin = 80;
constexpr int kButtonPanelHeight = 71;
constexpr int kButtonStep = 108;
constexpr int kButtonWidth = 98;
constexpr int kButtonHeight = 42;
constexpr int kButtonTop = 10;

// The tab control of the box: a thick black frame drawn over its own painting.
class TFramedTab : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    // The 5-pixel pen is centred on the window's edge, so about half of it is clipped. What
    // remains visible falls in the strip that kFrameInset keeps free of the background panel,
    // which would otherwise paint over it.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setPen(QPen(Qt::black, 5));
        p.drawRect(0, 0, window()->width() - 1, window()->height() - 1);
    }
};

QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

QPixmap imageOf(int index, const QStyle *style)
{
    // The position is the image index: 0 warning, 1 critical, 2 question, 3 information. Any other
    // index yields a null pixmap, which leaves the image label empty.
    static const QStyle::StandardPixmap kImages[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                     QStyle::SP_MessageBoxQuestion,
                                                     QStyle::SP_MessageBoxInformation};
    if (index < 0 || index > 3)
        return QPixmap();
    const QPixmap pixmap = style->standardIcon(kImages[index]).pixmap(64, 64);
    // Styles often carry these icons no larger than 32 pixels.
    if (pixmap.width() < 64)
        return pixmap.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// The actions in left-to-right order, with the index of the default proposed to
// MessageBoxDefaultIndex.
struct Arrangement
{
    QList<QAction *> actions;
    int defaultIndex;
};

} // namespace

TfrmMsjBox::TfrmMsjBox() : QDialog(nullptr)
{
    FormCreate();
}

TfrmMsjBox::~TfrmMsjBox()
{
    // The countdown was given a pointer to one of the buttons, so it goes while the buttons still
    // exist.
    m_countdown.reset();
    // The dimming window has no parent, so Qt does not delete it along with the box.
    delete m_dimming;
}

TfrmMsjBox *TfrmMsjBox::Instance()
{
    return g_instance;
}

TfrmMsjBox *TfrmMsjBox::Obtener()
{
    if (!g_instance)
        g_instance = new TfrmMsjBox;
    return g_instance;
}

void TfrmMsjBox::Liberate()
{
    delete g_instance.data();
    g_instance = nullptr;
}

void TfrmMsjBox::FormCreate()
{
    setObjectName(QStringLiteral("frmMsjBox"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    resize(kWidth, kHeight);

    cxTabControl1 = new TFramedTab(this);
    cxTabControl1->setObjectName(QStringLiteral("cxTabControl1"));
    cxTabControl1->setFocusPolicy(Qt::NoFocus);

    pnlFondo = panel(cxTabControl1, "pnlFondo");
    pnlFondo->setAutoFillBackground(true);
    QPalette sky = pnlFondo->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    pnlFondo->setPalette(sky);

    pnlImg = panel(pnlFondo, "pnlImg");
    imgMsj = new QLabel(pnlImg);
    imgMsj->setObjectName(QStringLiteral("imgMsj"));
    imgMsj->setAlignment(Qt::AlignCenter);

    pnlMsj = panel(pnlFondo, "pnlMsj");
    lblMensaje = new QLabel(pnlMsj);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(15);
    bold.setBold(true);
    lblMensaje->setFont(bold);
    lblMensaje->setWordWrap(true);
    // Plain text keeps any markup in a message from being interpreted; it appears as written.
    lblMensaje->setTextFormat(Qt::PlainText);
    lblMensaje->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    pnlButton = panel(pnlFondo, "pnlButton");
    pnlButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; border: 1px solid #808080; }"
        "QPushButton:default { border: 2px solid #404040; }"
        "QPushButton:pressed { background: #E1E1E1; }"));

    const struct
    {
        QAction **action;
        const char *name;
        const char *caption;
        QKeyCombination shortcut;
        int result;
    } kActions[] = {
        {&actAceptar, "actAceptar", "&Aceptar", Qt::ALT | Qt::Key_A, IDOK},
        {&actCancelar, "actCancelar", "&Cancelar", Qt::ALT | Qt::Key_C, IDCANCEL},
        {&actSi, "actSi", "&Si", Qt::ALT | Qt::Key_S, IDYES},
        {&actNo, "actNo", "&No", Qt::ALT | Qt::Key_N, IDNO},
        {&actReintentar, "actReintentar", "&Reintentar", Qt::ALT | Qt::Key_R, IDRETRY},
    };
    // The result code is kept twice: in the action's data, where ActionFor and AsignarAccion read
    // it, and as a copy inside the lambda, because the table is gone once FormCreate returns.
    for (const auto &a : kActions) {
        auto *action = new QAction(QString::fromUtf8(a.caption), this);
        action->setObjectName(QLatin1String(a.name));
        // The buttons' mnemonics carry the same keys while they are shown; the
        // action itself is not added to the window, so the two never compete.
        action->setShortcut(QKeySequence(a.shortcut));
        action->setData(a.result);
        const int result = a.result;
        connect(action, &QAction::triggered, this, [this, result] { done(result); });
        *a.action = action;
    }

    // The box has no title bar, so a press on any of these surfaces drags it. The buttons are left
    // out, which leaves their clicks untouched.
    for (QWidget *w : {static_cast<QWidget *>(imgMsj), static_cast<QWidget *>(lblMensaje),
                       static_cast<QWidget *>(pnlButton), static_cast<QWidget *>(pnlMsj),
                       static_cast<QWidget *>(pnlFondo)})
        SetOnMouseDown(w);

    m_dimming = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_dimming->setObjectName(QStringLiteral("frmOscuro"));
    // Showing the dimming window must not take the activation, since the box itself needs it.
    m_dimming->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dimming->setAutoFillBackground(true);
    QPalette black = m_dimming->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_dimming->setPalette(black);
    m_dimming->setWindowOpacity(150.0 / 255.0);

    // Three is the largest set RadMessageBox arranges (yes, no, cancel). The buttons start hidden
    // and blank; AsignarAccion gives them a caption and an action for each message.
    for (int i = 0; i < 3; ++i)
        m_standard.append(NuevoBoton(QString()));
    // The keys typed right after an answer go to the clerk's window.
    connect(this, &QDialog::finished, this, [this] { HandKeysBackAfterAnswer(this, false); });

    Disponer();
}

QPushButton *TfrmMsjBox::NuevoBoton(const QString &caption)
{
    auto *b = new QPushButton(caption, pnlButton);
    b->resize(kButtonWidth, kButtonHeight);
    QFont f = b->font();
    f.setPointSize(12);
    b->setFont(f);
    b->hide();
    TSystemMessageBox::AnswerMnemonicAtOnce(b);
    return b;
}

void TfrmMsjBox::SetOnMouseDown(QWidget *control)
{
    control->installEventFilter(this);
}

// Implements the drag for the controls registered through SetOnMouseDown. The press stores the
// distance from the window's corner to the cursor, and moves subtract it again: with the box at
// (400, 250) and a press at (500, 300) the offset is (100, 50), so a cursor at (520, 310) puts the
// box at (420, 260). Events that belong to the drag are consumed; the others go on to QDialog.
bool TfrmMsjBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = me->globalPosition().toPoint() - pos();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                MoverFormulario(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMsjBox::MoverFormulario(const QPoint &globalPos)
{
    move(globalPos - m_dragOffset);
}

// Shifts the box back inside the screen without resizing it. On a screen from 0 to 1920, a box 400
// wide at -20 goes to 0, and one at 1700 goes to 1520. The far edges are checked last, so a box
// larger than the screen is aligned to the right or bottom edge. Edges are computed as left plus
// width because QRect::right() is one pixel less.
QPoint TfrmMsjBox::MantenerEnPantalla(const QRect &Box, const QRect &Screen)
{
    int left = Box.left();
    int top = Box.top();
    if (left < Screen.left())
        left = Screen.left();
    if (left + Box.width() > Screen.left() + Screen.width())
        left = Screen.left() + Screen.width() - Box.width();
    if (top < Screen.top())
        top = Screen.top();
    if (top + Box.height() > Screen.top() + Screen.height())
        top = Screen.top() + Screen.height() - Box.height();
    return QPoint(left, top);
}

void TfrmMsjBox::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_clamping || !screen())
        return;
    const QPoint inside = MantenerEnPantalla(QRect(pos(), size()), screen()->geometry());
    if (inside != pos()) {
        // The corrective move can re-enter moveEvent; the flag makes that inner call return at
        // once.
        m_clamping = true;
        move(inside);
        m_clamping = false;
    }
}

void TfrmMsjBox::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // This event reports both gaining and losing the activation; FormDeactivate returns early when
    // the box is the active window.
    if (event->type() == QEvent::ActivationChange)
        FormDeactivate();
}

void TfrmMsjBox::FormDeactivate()
{
    if (!isVisible() || isActiveWindow() || !isEnabled())
        return;
    // Queued: taking the activation back from inside its own change is refused.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the box may have been answered or reactivated before the queued
        // call runs. With the box as context, the call is dropped if the box is deleted first.
        if (isVisible() && !isActiveWindow()) {
            raise();
            activateWindow();
        }
    });
}

// Remembers the window that was active before the box appeared, so done can give the keyboard back
// to it. If the box is already active, the earlier window is kept.
void TfrmMsjBox::showEvent(QShowEvent *event)
{
    if (QApplication::activeWindow() != this)
        m_returnTo = QApplication::activeWindow();
    QDialog::showEvent(event);
}

void TfrmMsjBox::done(int result)
{
    // Keys typed right after the answer go to the window, not through the window manager.
    platform::ui::ApplicationShell::HandKeyboardBack(this, m_returnTo);
    QDialog::done(result);
}

// Escape arrives here through QDialog. It is reported as IDCANCEL whichever buttons are shown,
// instead of QDialog's own rejected code.
void TfrmMsjBox::reject()
{
    done(IDCANCEL);
}

// Places the panels by hand from the current size, as there is no Qt layout; call it after a
// resize. The frame takes 6 pixels and the inner border 26, so the button panel is w - 32 wide,
// the part above it h - 103 high, and the message label w - 196 wide.
void TfrmMsjBox::Disponer()
{
    const int w = width();
    const int h = height();
    cxTabControl1->setGeometry(0, 0, w, h);
    pnlFondo->setGeometry(kFrameInset, kFrameInset, w - 2 * kFrameInset, h - 2 * kFrameInset);
    const int innerW = pnlFondo->width() - 2 * kBorder;
    const int innerH = pnlFondo->height() - 2 * kBorder;
    const int upperH = innerH - kButtonPanelHeight;
    pnlButton->setGeometry(kBorder, kBorder + upperH, innerW, kButtonPanelHeight);
    pnlImg->setGeometry(kBorder, kBorder, kImagePanelWidth, upperH);
    imgMsj->setGeometry(0, 0, kImagePanelWidth, upperH);
    pnlMsj->setGeometry(kBorder + kImagePanelWidth, kBorder, innerW - kImagePanelWidth, upperH);
    lblMensaje->setGeometry(0, 0, pnlMsj->width() - kLabelRightMargin, upperH);
}

// Estimates the line count from the width of the text on a single line, then adds half as many
// lines for spacing. With a label 300 wide and a text 700 wide, 700 / 300 + 1 gives 3 lines, plus
// 3 / 2 = 1 extra, so the box grows by four text heights over kHeight. The division relies on
// Disponer having already given the label its width.
void TfrmMsjBox::AjustarAltura(const QString &Mensaje)
{
    const QFontMetrics fm(font());
    const int textHeight = fm.height();
    const int n = fm.horizontalAdvance(Mensaje) / lblMensaje->width() + 1;
    resize(kWidth, textHeight * n + textHeight * (n / 2) + kHeight);
    Disponer();
}

void TfrmMsjBox::MostrarImagen(int index)
{
    m_imageIndex = index;
    imgMsj->setPixmap(imageOf(index, style()));
}

// Uses the current size, so it must follow AjustarAltura. Without a screen the box stays where it
// is.
void TfrmMsjBox::Centrar()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect g = s->geometry();
    move(g.left() + g.width() / 2 - width() / 2, g.top() + g.height() / 2 - height() / 2);
}

void TfrmMsjBox::AsignarAccion(QPushButton *button, QAction *action)
{
    button->disconnect(this);
    button->setText(action->text());
    // RadMessageBox reads this property from the default button to decide whether a countdown may
    // answer.
    button->setProperty("answer", action->data());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

int TfrmMsjBox::Mostrar()
{
    m_dimming->setGeometry(screen() ? screen()->geometry() : QRect(0, 0, 800, 600));
    m_dimming->show();
    // A destructor does the tidying so that the countdown stops and the dimming disappears even if
    // the modal run throws.
    struct Cleanup
    {
        TfrmMsjBox *box;
        ~Cleanup()
        {
            box->m_countdown.reset();
            box->m_dimming->hide();
        }
    } cleanup{this};
    // The box is reused, so the previous message's answer is cleared before the new run.
    setResult(0);
    KeysAfterAnswerStop(this);
    const int result = RunModal(*this);
    KeysAfterAnswerMayGo(this);
    return result;
}

QList<QPushButton *> TfrmMsjBox::VisibleButtons() const
{
    QList<QPushButton *> shown = m_shown;
    std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    return shown;
}

// Null after MensajePersonalizado, which chooses no default.
QPushButton *TfrmMsjBox::DefaultButton() const
{
    return m_default;
}

QAction *TfrmMsjBox::ActionFor(int modalResult) const
{
    for (QAction *a : {actAceptar, actCancelar, actSi, actNo, actReintentar})
        if (a->data().toInt() == modalResult)
            return a;
    return nullptr;
}

// The parent and title arguments are ignored. The text comes first because it determines the
// height that Centrar needs later.
int TfrmMsjBox::RadMessageBox(QWidget *, const QString &Mensaje, const QString &, quint32 Flags, int Timeout)
{
    TfrmMsjBox *box = Obtener();
    box->lblMensaje->setText(Mensaje);
    box->AjustarAltura(Mensaje);

    Arrangement arrangement;
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        arrangement = {{box->actAceptar, box->actCancelar}, 0};
        break;
    case MB_YESNOCANCEL:
        arrangement = {{box->actSi, box->actNo, box->actCancelar}, 0};
        break;
    case MB_YESNO:
        arrangement = {{box->actSi, box->actNo}, 0};
        break;
    case MB_RETRYCANCEL:
        // Index 1 proposes Cancel as the default here; the other sets propose their first button.
        arrangement = {{box->actReintentar, box->actCancelar}, 1};
        break;
    default:
        // Button sets this box has no arrangement for show OK alone.
        arrangement = {{box->actAceptar}, 0};
        break;
    }
    const qsizetype count = arrangement.actions.size();
    // The index has to stay below count, because the standing buttons from count onwards are
    // hidden.
    const int defaultIndex = MessageBoxDefaultIndex(Flags, count, arrangement.defaultIndex);

    box->m_shown.clear();
    box->m_default = nullptr;
    const int panelWidth = box->pnlButton->width();
    for (int i = 0; i < box->m_standard.size(); ++i) {
        QPushButton *b = box->m_standard.at(i);
        b->setDefault(false);
        if (i >= count) {
            b->hide();
            continue;
        }
        box->AsignarAccion(b, arrangement.actions.at(i));
        // Buttons are packed against the right edge in reading order. On a panel 400 wide, two
        // buttons land at 184 and 292; each is 98 wide in a step of 108, which leaves a gap of 10
        // between them and at the edge.
        b->move(panelWidth - kButtonStep * int(count - i), kButtonTop);
        b->show();
        box->m_shown.append(b);
    }
    box->m_default = box->m_standard.at(defaultIndex);
    box->m_default->setDefault(true);
    box->m_default->setFocus();

    switch (Flags & MB_ICONMASK) {
    case MB_ICONHAND:
        box->MostrarImagen(imgError);
        break;
    case MB_ICONQUESTION:
        box->MostrarImagen(imgQuestion);
        break;
    case MB_ICONASTERISK:
        box->MostrarImagen(imgInformation);
        break;
    // Flags without an icon also end here, so such a message shows the warning picture.
    default:
        box->MostrarImagen(imgWarning);
        break;
    }

    box->Centrar();
    // Starts after the default is settled, since the countdown is bound to that button. A timeout
    // of zero or less means the box waits for an answer indefinitely.
    if (Timeout > 0 && CountdownMayAnswer(box->m_default->property("answer").toInt()))
        box->m_countdown = std::make_unique<TMessageCountdown>(box->m_default, Timeout);
    return box->Mostrar();
}

// Shows the caller's own captions and result codes. The title is ignored, and neither a default
// button nor a countdown is set.
int TfrmMsjBox::MensajePersonalizado(const QString &Mensaje, const QString &, const QList<TBotonMsj> &List,
                                     int Icono)
{
    TfrmMsjBox *box = Obtener();
    box->lblMensaje->setText(Mensaje);
    box->AjustarAltura(Mensaje);
    for (QPushButton *b : std::as_const(box->m_standard)) {
        b->hide();
        b->setDefault(false);
    }
    box->m_shown.clear();
    box->m_default = nullptr;

    const int panelWidth = box->pnlButton->width();
    QList<QPair<int, QPushButton *>> ordered;
    // Walks the list backwards so the buttons are created from left to right, while the first
    // entry ends up rightmost: on a panel 400 wide, entry 0 goes to 292 and entry 1 to 184.
    for (qsizetype i = List.size() - 1; i >= 0; --i) {
        const TBotonMsj &item = List.at(i);
        QPushButton *b = box->NuevoBoton(item.Caption);
        const int result = item.ModalResult;
        b->setProperty("answer", result);
        connect(b, &QPushButton::clicked, box, [box, result] { box->done(result); });
        b->move(panelWidth - kButtonStep * int(i) - kButtonStep, kButtonTop);
        b->show();
        // Entries with a TabOrder of zero or less are left out of the explicit tab chain.
        if (item.TabOrder > 0)
            ordered.append({item.TabOrder, b});
        box->m_custom.append(b);
        box->m_shown.append(b);
    }
    // Equal TabOrder values keep their creation order, so the button further left comes first.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Links neighbours in ascending order: values 3, 1, 2 give the chain 1 to 2, then 2 to 3. With
    // fewer than two entries nothing is linked.
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered.at(i - 1).second, ordered.at(i).second);

    box->MostrarImagen(Icono);
    box->Centrar();
    // The buttons are deleted once Mostrar has returned, not inside their own clicked handler.
    // m_shown is emptied with them because it holds the same pointers, which VisibleButtons would
    // otherwise dereference.
    struct FreeButtons
    {
        TfrmMsjBox *box;
        ~FreeButtons()
        {
            qDeleteAll(box->m_custom);
            box->m_custom.clear();
            box->m_shown.clear();
        }
    } freeButtons{box};
    return box->Mostrar();
}
