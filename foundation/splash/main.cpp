// The waiting window of TThreadedSplash, in a process of its own so that it
// keeps animating while the program's main thread is busy. Reads commands
// from standard input, one per line ("text|mensaje2|ppal <base64 UTF-8>",
// "press", "quit"); writes "ready x y w h" once shown and "cancel" when the
// user presses "Cancelar". Ends when told to or when its input closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr int kEdge = 2;

// Base64 keeps line breaks inside a text from splitting the one-line commands. Empty input gives
// an empty text, which setLine turns into a hidden line.
QString decode(const QString &b64)
{
    return QString::fromUtf8(QByteArray::fromBase64(b64.toLatin1()));
}

void reply(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe is buffered, so without the flush the reading program could wait
    // for a line already written. Calls come from the window's thread alone, so lines do not mix.
    std::fflush(stdout);
}

// A ring of dots, one of them bright, turning.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(32, 32);
        setObjectName(QStringLiteral("Animation"));
        setCursor(Qt::WaitCursor);
        m_timer.setInterval(90);
        // At 90 ms a step, the 8 steps of a full turn take 0.72 s.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kDots;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < kDots; ++i) {
            // Steps since the dot was the bright one; adding kDots keeps the left side of % from
            // going negative. At m_step 2, dot 2 has age 0 and full opacity, dot 1 has age 1 and
            // 0.9, dot 3 has age 7 and 0.3, which draws a fading tail.
            const int age = (m_step - i + kDots) % kDots;
            QColor c(89, 122, 164);
            c.setAlphaF(1.0 - age * 0.1);
            p.setBrush(c);
            p.save();
            p.rotate(360.0 * i / kDots);
            // Each dot sits 11 pixels from the centre on an axis turned 45 degrees per index; 11 +
            // 3.2 stays within the half width of 16.
            p.drawEllipse(QPointF(0, -11), 3.2, 3.2);
            p.restore();
        }
    }

private:
    static constexpr int kDots = 8;
    QTimer m_timer;
    int m_step = 0;
};

class SplashWindow : public QWidget
{
public:
    SplashWindow(int width, int height, bool cancelButton)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus),
          m_width(width), m_height(height)
    {
        // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus where it was when
        // the window appears.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("ThreadedSplash"));
        setCursor(Qt::WaitCursor);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
        setAutoFillBackground(true);
        // The default 272 by 80 becomes 276 by 84, or 276 by 100 with the button, whose bottom
        // edge lies at 2 + 65 + 24 = 91.
        setFixedSize(width + 2 * kEdge, height + (cancelButton ? 10 : 2) * kEdge);

        m_text = line(15, 20, 16);
        m_mensaje2 = line(35, 25, 12);
        m_ppal = line(50, 30, 12);
        // Created after the labels, so it is stacked above them where they overlap: at the default
        // size it spans y 36 to 68, while m_mensaje2 spans 37 to 62.
        auto *spinner = new Spinner(this);
        spinner->move(kEdge + (width - spinner->width()) / 2, kEdge + (height - spinner->height()) / 2 + 10);
        if (cancelButton) {
            m_button = new QPushButton(QStringLiteral("Cancelar"), this);
            m_button->setObjectName(QStringLiteral("Cancelar"));
            m_button->setCursor(Qt::PointingHandCursor);
            m_button->setFocusPolicy(Qt::NoFocus);
            m_button->setGeometry(kEdge + (width - 75) / 2, kEdge + 65, 75, 24);
            // A press is only reported; the window stays until "quit" arrives or the input ends.
            QObject::connect(m_button, &QPushButton::clicked, [] { reply("cancel"); });
        }
    }

    void setLine(QLabel *label, const QString &text)
    {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }

    // "text SG9sYQ==" splits into the verb "text" and the argument "Hola". A text verb without an
    // argument decodes to empty and so hides its line; unknown verbs are ignored.
    void command(const QString &line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = decode(line.section(QLatin1Char(' '), 1));
        // "press" clicks the real button, so it produces the same "cancel" reply as the user
        // would; without a button it does nothing.
        if (verb == QStringLiteral("text"))
            setLine(m_text, arg);
        else if (verb == QStringLiteral("mensaje2"))
            setLine(m_mensaje2, arg);
        else if (verb == QStringLiteral("ppal"))
            setLine(m_ppal, arg);
        else if (verb == QStringLiteral("press") && m_button)
            m_button->click();
        else if (verb == QStringLiteral("quit"))
            QApplication::quit();
    }

    QLabel *m_text;
    QLabel *m_mensaje2;
    QLabel *m_ppal;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(120, 120, 120));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QLabel *line(int y, int h, int pixels)
    {
        auto *label = new QLabel(this);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont f(QStringLiteral("Calibri"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixels);
        label->setFont(f);
        label->setGeometry(kEdge, kEdge + y, m_width, h);
        label->hide();
        return label;
    }

    int m_width;
    int m_height;
    QPushButton *m_button = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption text(QStringLiteral("text"), QString(), QStringLiteral("b64"));
    const QCommandLineOption mensaje2(QStringLiteral("mensaje2"), QString(), QStringLiteral("b64"));
    const QCommandLineOption ppal(QStringLiteral("ppal"), QString(), QStringLiteral("b64"));
    const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("px"), QStringLiteral("272"));
    const QCommandLineOption height(QStringLiteral("height"), QString(), QStringLiteral("px"), QStringLiteral("80"));
    const QCommandLineOption x(QStringLiteral("x"), QString(), QStringLiteral("px"));
    const QCommandLineOption y(QStringLiteral("y"), QString(), QStringLiteral("px"));
    const QCommandLineOption cancel(QStringLiteral("cancel-button"), QString(), QStringLiteral("0|1"), QStringLiteral("0"));
    parser.addOptions({text, mensaje2, ppal, width, height, x, y, cancel});
    parser.process(app);

    SplashWindow window(parser.value(width).toInt(), parser.value(height).toInt(),
                        parser.value(cancel) == QStringLiteral("1"));
    window.setLine(window.m_text, decode(parser.value(text)));
    window.setLine(window.m_mensaje2, decode(parser.value(mensaje2)));
    window.setLine(window.m_ppal, decode(parser.value(ppal)));
    if (parser.isSet(x) && parser.isSet(y)) {
        window.move(parser.value(x).toInt(), parser.value(y).toInt());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The work area need not start at 0,0, for example beside a docked panel, so its origin is
        // added to the centring offset.
        const QRect work = screen->availableGeometry();
        window.move(work.x() + (work.width() - window.width()) / 2, work.y() + (work.height() - window.height()) / 2);
    }

    // Standard input is read on a thread of its own; each line is handed to
    // the window's thread. Its end (the program is gone) closes the window.
    std::thread([&window] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString l = QString::fromStdString(line).trimmed();
            // Widgets may be touched only on their own thread, so the command is queued there; it
            // runs once app.exec() is going, and early ones are not lost. Capturing window by
            // reference holds because main ends through _Exit and never destroys it.
            QMetaObject::invokeMethod(&window, [&window, l] { window.command(l); }, Qt::QueuedConnection);
        }
        // Queued too, so commands read before the end run first, and a quit posted before
        // app.exec() starts still takes effect.
        QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    }).detach();

    window.show();
    // Runs on a turn of the event loop after show(), so the reply carries the geometry of the
    // window already shown.
    QTimer::singleShot(0, &window, [&window] {
        const QRect g = window.frameGeometry();
        reply(QStringLiteral("ready %1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).toLatin1());
    });
    const int rc = app.exec();
    // _Exit need not flush stdio and runs no destructors, so pending output is pushed out first.
    std::fflush(stdout);
    // The input thread may still sit in a read: leave without unwinding it.
    std::_Exit(rc);
}
