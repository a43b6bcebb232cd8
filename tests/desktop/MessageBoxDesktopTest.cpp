// The program's message box on a real desktop: it leaves the control that
// raised it alone, gives the focus back to it when answered, and is as wide as
// its title and text need.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/MessageBoxFlags.h"
#include "app/SystemMessageBox.h"
#include "app/uMirvaMessage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records how each edit lost the focus.
struct FocusLog : QObject
{
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            reasons[watched].append(static_cast<QFocusEvent *>(event)->reason());
        return false;
    }
    QHash<QObject *, QList<Qt::FocusReason>> reasons;
};

struct ThreeEdits : QWidget
{
    ThreeEdits()
    {
        setWindowTitle(QStringLiteral("Tres campos"));
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit **e : {&first, &second, &third}) {
            *e = new QLineEdit(this);
            layout->addWidget(*e);
            (*e)->installEventFilter(&log);
        }
        resize(320, 140);
    }
    QLineEdit *first, *second, *third;
    FocusLog log;
};

} // namespace

TEST(MessageBoxDesktop, TheControlThatRaisedAMessageKeepsTheFocusAndGetsItBack)
{
    ThreeEdits window;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [] {
        MirvaMessageBox(QStringLiteral("Comprobante con datos inválidos o inexistente"), QStringLiteral("Aviso"),
                        MB_OK | MB_ICONERROR);
    });
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.second);
    ASSERT_EQ(desktop::focused(), window.second);
    window.log.reasons.clear();

    {
        desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
        desktop::press(Qt::Key_F5);
        EXPECT_EQ(answer.answered(), 1);
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
    }

    ASSERT_TRUE(desktop::waitForInputFocus(&window));
    EXPECT_EQ(desktop::focused(), window.second)
        << "focus on " << (desktop::focused() ? desktop::focused()->metaObject()->className() : "nothing");
    // The box took the window's activation, nothing more: no other control
    // had the focus in between.
    for (Qt::FocusReason reason : window.log.reasons.value(window.second))
        EXPECT_EQ(reason, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(window.log.reasons.value(window.first).isEmpty());
    EXPECT_TRUE(window.log.reasons.value(window.third).isEmpty());

    // Typing goes on where the clerk was.
    desktop::type(QStringLiteral("A0001"));
    EXPECT_EQ(window.second->text(), QStringLiteral("A0001"));
}

TEST(MessageBoxDesktop, TheBoxIsAsWideAsItsTitleAndText)
{
    const QString title = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");
    struct Case
    {
        const char *name;
        QString text;
        int lines; // the fewest a 640-pixel box allows; 0: more than one
    } cases[] = {
        {"short text", QStringLiteral("Comprobante con datos inválidos o inexistente"), 1},
        {"two given lines", QStringLiteral("El archivo fue generado.\nSe enviará a Rentas."), 2},
        {"long text",
         QStringLiteral("La terminal no se puede conectar con el servidor. Solucione el problema de su red y vuelva a "
                        "ingresar. Pulse OK para cerrar la aplicación"),
         0},
    };
    for (const Case &c : cases) {
        TSystemMessageBox box(nullptr, c.text, title, MB_OK | MB_ICONERROR);
        desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
        answer.onShown = [&](QWidget *modal) {
            ASSERT_EQ(modal, &box);
            const auto *label = box.findChild<QLabel *>(QStringLiteral("Text"));
            ASSERT_NE(label, nullptr);
            const int lineHeight = label->fontMetrics().lineSpacing();
            const int lines = (label->heightForWidth(label->width()) + lineHeight / 2) / lineHeight;
            EXPECT_LE(box.width(), 640) << c.name;
            if (c.lines > 0) {
                EXPECT_EQ(lines, c.lines) << c.name;
            } else {
                // Wrapped only once the box is as wide as it may be.
                EXPECT_GT(lines, 1) << c.name;
                EXPECT_GE(box.width(), 600) << c.name;
            }
            // The window manager draws the title in a bold font with its
            // buttons beside it.
            QFont bold = box.font();
            bold.setBold(true);
            EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(title)) << c.name;
        };
        EXPECT_EQ(box.exec(), IDOK) << c.name;
        EXPECT_EQ(answer.answered(), 1) << c.name;
    }
}

// The clerk answers with the button's underlined letter alone, as in the
// system's own box; other letters answer nothing.
TEST(MessageBoxDesktop, AButtonsLetterAnswersWithoutAlt)
{
    const struct
    {
        const char *name;
        quint32 flags;
        QList<desktop::Key> keys;
        int expected;
    } cases[] = {
        {"n for No", MB_YESNO | MB_ICONQUESTION, {desktop::Key(Qt::Key_N)}, IDNO},
        {"s for Sí", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {desktop::Key(Qt::Key_S)}, IDYES},
        {"r for Reintentar", MB_RETRYCANCEL | MB_ICONERROR, {desktop::Key(Qt::Key_R)}, IDRETRY},
        {"another letter does nothing", MB_YESNO, {desktop::Key(Qt::Key_X), desktop::Key(Qt::Key_N)}, IDNO},
    };
    for (const auto &c : cases) {
        TSystemMessageBox box(nullptr, QStringLiteral("¿Desea salir?"), QStringLiteral("Aviso"), c.flags);
        desktop::ModalAnswer answer{QList<desktop::ModalAnswer::Answer>{c.keys}};
        // A box the letters leave open is closed with no answer at all.
        QTimer::singleShot(10000, &box, [&box] { box.done(0); });
        EXPECT_EQ(box.exec(), c.expected) << c.name;
        EXPECT_EQ(answer.answered(), 1) << c.name;
    }
}
