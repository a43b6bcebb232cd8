/*
 * Builds a message dialog from message-box flags, runs it modally and answers the code of the
 * button pressed. The constructor makes the buttons and settles which is the default and what Esc
 * means; clicks, typed letters, Esc and a spent countdown then all end in done(), which gives the
 * keyboard back before the dialog closes. Execute ties this together and keeps the box on the
 * heap, since it may have to outlive the call to pass on keys typed right after the answer.
 */
#include "SystemMessageBox.h"

#include "KeysAfterAnswer.h"
#include "MessageCountdown.h"
#include "ModalRunner.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QStyle::StandardPixmap iconPixmap(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case TMessageIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case TMessageIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

class TMnemonicAtOnce : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return platform::ui::ApplicationShell::PressMnemonicAtOnce(watched, event, false);
    }
};

} // namespace

// The property marks a button already served, so a second call adds no second filter. The filter
// is the button's child and goes with it.
void TSystemMessageBox::AnswerMnemonicAtOnce(QAbstractButton *button)
{
    static const char *const kProperty = "gencotMnemonicAtOnce";
    if (button->property(kProperty).toBool())
        return;
    button->setProperty(kProperty, true);
    button->installEventFilter(new TMnemonicAtOnce(button));
}

// The letter after & is also what keyPressEvent compares with the typed key, so letters must
// differ within one box. An unknown code gives an empty caption.
QString TSystemMessageBox::ButtonCaption(int answer)
{
    switch (answer) {
    case IDOK:
        return QStringLiteral("Aceptar");
    case IDCANCEL:
        return QStringLiteral("Cancelar");
    case IDABORT:
        return QStringLiteral("&Anular");
    case IDRETRY:
        return QStringLiteral("&Reintentar");
    case IDIGNORE:
        return QStringLiteral("&Omitir");
    case IDYES:
        return QStringLiteral("&Sí");
    case IDNO:
        return QStringLiteral("&No");
    case IDTRYAGAIN:
        return QStringLiteral("&Volver a intentar");
    case IDCONTINUE:
        return QStringLiteral("&Continuar");
    default:
        return QString();
    }
}

TSystemMessageBox::TSystemMessageBox(QWidget *owner, const QString &text, const QString &title, quint32 flags)
    : QDialog(owner)
{
    setWindowTitle(title);
    // A message is answered, not resized or minimised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must follow setWindowFlags, which replaces the whole set and would drop the stay-on-top
    // flag.
    if (flags & MB_SYSTEMMODAL) {
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    m_icon = MessageBoxIcon(flags);

    auto *body = new QHBoxLayout;
    if (m_icon != TMessageIcon::None) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Icon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(iconPixmap(m_icon), nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon);
    }
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("Text"));
    // Markup in a message is shown as typed, not interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<int> answers = MessageBoxButtons(flags);
    for (int answer : answers) {
        auto *b = new QPushButton(ButtonCaption(answer), this);
        // Execute reads this back from the default button to decide whether a countdown may press
        // it.
        b->setProperty("answer", answer);
        connect(b, &QPushButton::clicked, this, [this, answer] { done(answer); });
        AnswerMnemonicAtOnce(b);
        buttons->addWidget(b);
        m_buttons.append(b);
    }
    buttons->addStretch();

    m_default = MessageBoxDefaultIndex(flags, m_buttons.size());
    m_buttons.at(m_default)->setDefault(true);
    m_buttons.at(m_default)->setFocus();
    // With neither case, as in a Yes/No box, m_escape stays 0 and reject() leaves the box open.
    if (answers.contains(IDCANCEL))
        m_escape = IDCANCEL;
    else if (answers == QList<int>{IDOK})
        m_escape = IDOK;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // The box takes its size from the layout, so the widths and heights set in FitToTexts decide
    // how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitToTexts(layout, body);
}

void TSystemMessageBox::FitToTexts(QVBoxLayout *layout, QHBoxLayout *body)
{
    // Each given line on one line of its own when it fits; the box grows up
    // to its widest before a line wraps.
    const QMargins margins = layout->contentsMargins();
    int besideText = margins.left() + margins.right();
    if (body->count() > 1)
        besideText += body->itemAt(0)->sizeHint().width() + body->spacing();
    // With margins of 11 on each side, an icon 32 wide and a spacing of 6, 60 pixels are taken and
    // the text may use 580.
    const int widest = kMaxWidth - besideText;
    const QFontMetrics fm = m_text->fontMetrics();
    int natural = 0;
    for (const QString &line : m_text->text().split(QLatin1Char('\n')))
        natural = qMax(natural, fm.horizontalAdvance(line) + 1);
    // The label's own guess at a pleasing shape would wrap short texts.
    m_text->setWordWrap(natural > widest);
    // A longest line of 300 pixels gives a label of at least 300 and no wrapping; one of 700 gives
    // 580 and wraps. The wrapped height is then worked out for that same width.
    m_text->setMinimumWidth(qMin(natural, widest));
    if (m_text->wordWrap())
        m_text->setFixedHeight(m_text->heightForWidth(widest));

    // The window manager writes the title in bold, beside its icon and buttons.
    QFont bold = font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarFurniture;
    const QScreen *screen = this->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : kMaxWidth;
    // In a vertical layout a strut sets a least width. A long title may widen the box past
    // kMaxWidth, up to the screen less 192: 1728 on a screen of 1920, but 640 on one of 800.
    layout->addStrut(qMin(title, qMax(kMaxWidth, screenWidth - 2 * kTitleBarFurniture)));
}

// Defined here, where TMessageCountdown is a complete type, as its unique_ptr needs.
TSystemMessageBox::~TSystemMessageBox() = default;

QPushButton *TSystemMessageBox::DefaultButton() const
{
    return m_buttons.at(m_default);
}

QString TSystemMessageBox::Text() const
{
    return m_text->text();
}

void TSystemMessageBox::StartCountdown(int seconds)
{
    m_countdown = std::make_unique<TMessageCountdown>(DefaultButton(), seconds);
}

void TSystemMessageBox::showEvent(QShowEvent *event)
{
    // Read before the box takes the activation. If the box is already active, the window noted
    // earlier is kept.
    if (QApplication::activeWindow() != this)
        m_returnTo = QApplication::activeWindow();
    QDialog::showEvent(event);
}

// The hand-over comes before QDialog::done, which hides the box.
void TSystemMessageBox::done(int result)
{
    // Keys typed right after the answer go to the window, not through the window manager.
    platform::ui::ApplicationShell::HandKeyboardBack(this, m_returnTo);
    QDialog::done(result);
}

// QDialog brings both Esc and the title bar's close button here.
void TSystemMessageBox::reject()
{
    if (m_escape != 0)
        done(m_escape);
}

void TSystemMessageBox::keyPressEvent(QKeyEvent *event)
{
    // As in the system's own box, the clerk answers with the letter alone.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && event->text().size() == 1) {
        // Both sides are lowered, so "s" and "S" both match "&Sí". Enter and Esc also carry one
        // character, but match no caption and go on to QDialog.
        const QChar letra = event->text().at(0).toLower();
        for (QPushButton *b : std::as_const(m_buttons)) {
            const QString caption = b->text();
            const qsizetype marca = caption.indexOf(u'&');
            if (marca >= 0 && marca + 1 < caption.size() && caption.at(marca + 1).toLower() == letra) {
                b->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

int TSystemMessageBox::Execute(QWidget *owner, const QString &text, const QString &title, quint32 flags,
                               int timeout)
{
    auto *box = new TSystemMessageBox(owner, text, title, flags);
    // When the default answer may not be given by a countdown, the timeout is ignored and the box
    // waits for the clerk.
    if (timeout > 0 && CountdownMayAnswer(box->DefaultButton()->property("answer").toInt()))
        box->StartCountdown(timeout);
    // Once answered, the box lives on for the keys typed right after the answer.
    bool handedOver = false;
    const QMetaObject::Connection answered = connect(box, &QDialog::finished, box, [box, &handedOver] {
        handedOver = true;
        HandKeysBackAfterAnswer(box, true);
    });
    // Goes null if the box is destroyed while it runs, for instance along with its owner; it must
    // not be touched after that.
    const QPointer<TSystemMessageBox> alive(box);
    const int result = RunModal(*box);
    if (!alive)
        return result;
    // The handler holds a reference to the local handedOver, so it must not outlast this call.
    disconnect(answered);
    KeysAfterAnswerMayGo(box);
    // A runner may answer without closing the box; finished was then not emitted, nobody took the
    // box over, and it is deleted here.
    if (!handedOver)
        delete box;
    return result;
}
