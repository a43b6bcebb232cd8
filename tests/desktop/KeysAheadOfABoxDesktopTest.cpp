// Keys another program types (a keyboard, from its own connection to the X
// server) right behind a key that brings up a message: they reach the
// program while the message is coming up, or while the key that brings it
// has not been read yet. Each must act as it does when typed one at a time,
// each once the window in front has the keyboard.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

// Last: its names clash with the ones above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using platform::db::DbValue;

namespace {

// A keyboard of its own: its keys go out at once, in one burst, and the
// test's thread does not wait for the program to read them.
class Teclado
{
public:
    Teclado() : m_display(XOpenDisplay(desktop::displayName().toLatin1().constData())) {}
    ~Teclado()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool abierto() const { return m_display != nullptr; }

    void rafaga(const QList<desktop::Key> &teclas)
    {
        for (const desktop::Key &k : teclas) {
            QList<KeyCode> sostenidas;
            if (k.modifiers & Qt::ShiftModifier)
                sostenidas << XKeysymToKeycode(m_display, XK_Shift_L);
            if (k.modifiers & Qt::AltModifier)
                sostenidas << XKeysymToKeycode(m_display, XK_Alt_L);
            for (KeyCode c : std::as_const(sostenidas))
                XTestFakeKeyEvent(m_display, c, True, CurrentTime);
            const KeyCode code = XKeysymToKeycode(m_display, simbolo(k.key));
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
            for (qsizetype i = sostenidas.size() - 1; i >= 0; --i)
                XTestFakeKeyEvent(m_display, sostenidas.at(i), False, CurrentTime);
        }
        XFlush(m_display);
    }

private:
    static KeySym simbolo(Qt::Key key)
    {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return XK_a + (key - Qt::Key_A);
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return XK_0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Return: return XK_Return;
        case Qt::Key_Tab: return XK_Tab;
        case Qt::Key_Escape: return XK_Escape;
        case Qt::Key_Home: return XK_Home;
        case Qt::Key_End: return XK_End;
        default: break;
        }
        ADD_FAILURE() << "no key symbol for " << key;
        return XK_space;
    }

    Display *m_display;
};

// Counts the modal windows shown while it lives; on the first one shown it
// may run an action (before the window manager activated it).
class AlMostrarse : public QObject
{
public:
    AlMostrarse() { qApp->installEventFilter(this); }
    ~AlMostrarse() override { qApp->removeEventFilter(this); }
    int mostradas = 0;
    std::function<void()> primera;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !w->isModal())
            return false;
        if (++mostradas == 1 && primera)
            primera();
        return false;
    }
};

class KeysAheadOfABoxDesktop : public MainWindowDesktopErrorsFixture
{
protected:
    enum class Cuando {
        Volvio,     // once the message before them is gone and the window has the keyboard again
        SeMuestra,  // the first key alone; the rest once the message it brings is shown, not yet active
    };

    struct Caso
    {
        const char *name;
        std::function<void()> prepara; // typed one key at a time, each once the program handled the one before
        Cuando cuando;
        QList<desktop::Key> teclas;
        std::function<QWidget *()> campo; // whose text tells what the keys did
        // The keys that answer each message the keys bring up later, in the
        // same burst, behind those above.
        QList<QList<desktop::Key>> luego = {};
        int vueltas = 5;
        // Typed ahead of the first key, in the same burst.
        QList<desktop::Key> delante = {};
    };

    QList<desktop::Key> Rafaga(const Caso &c) const
    {
        QList<desktop::Key> todas = c.delante + c.teclas;
        for (const QList<desktop::Key> &l : c.luego)
            todas += l;
        return todas;
    }

    // Where the keys left the window: the field's text, the departure as it
    // would be sent, the focus, a message left up.
    QString Estado(QWidget *campo) const
    {
        const auto *edit = qobject_cast<const QLineEdit *>(campo);
        QWidget *focus = desktop::focused();
        QWidget *modal = QApplication::activeModalWidget();
        window->PasarDatosAlDataModule();
        return QStringLiteral("text \"%1\", sent %2 %3, focus on %4, %5")
            .arg(edit ? edit->displayText() : QString(),
                 dm->Fecha_Salida.date().toString(QStringLiteral("dd/MM/yyyy")), dm->Hora_Salida(),
                 focus ? focus->objectName() : QStringLiteral("nothing"),
                 modal ? QStringLiteral("\"%1\" left up").arg(modal->windowTitle()) : QStringLiteral("no window left up"));
    }

    static void Cerrar()
    {
        for (int i = 0; i < 3 && QApplication::activeModalWidget(); ++i) {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
            desktop::sync();
        }
    }

    // The keys typed one at a time, those after the first once its message
    // has the keyboard: what the burst must give.
    QString Despacio(const Caso &c, int *mostradas)
    {
        c.prepara();
        for (const desktop::Key &k : c.delante)
            desktop::press(k);
        AlMostrarse ventanas;
        {
            desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{c.teclas.mid(1)} + c.luego);
            desktop::press(c.teclas.first());
            EXPECT_TRUE(desktop::waitUntil(
                [&] { return caja.answered() > c.luego.size() || !caja.failures().isEmpty(); }));
            desktop::sync();
            EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
            EXPECT_EQ(caja.unexpected(), 0);
            EXPECT_EQ(caja.answered(), 1 + c.luego.size());
        }
        desktop::waitUntil([] { return !QApplication::activeModalWidget(); }, 3000);
        const QString estado = Estado(c.campo());
        *mostradas = ventanas.mostradas;
        Cerrar();
        return estado;
    }

    void Correr(const QList<Caso> &casos)
    {
        Teclado teclado;
        ASSERT_TRUE(teclado.abierto());
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            int esperadas = 0;
            const QString esperado = Despacio(c, &esperadas);
            EXPECT_TRUE(esperado.endsWith(QStringLiteral("no window left up"))) << esperado.toStdString();
            for (int vez = 1; vez <= c.vueltas; ++vez) {
                SCOPED_TRACE(QStringLiteral("round %1").arg(vez).toStdString());
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                c.prepara();
                AlMostrarse ventanas;
                // The burst answers the messages; one it leaves up is closed after a patient wait.
                desktop::ModalAnswer guarda(
                    QList<desktop::ModalAnswer::Answer>(1 + c.luego.size(), desktop::ModalAnswer::Answer{}));
                const QList<desktop::Key> resto = Rafaga(c).mid(c.delante.size() + 1);
                if (c.cuando == Cuando::Volvio) {
                    ASSERT_TRUE(desktop::waitUntil([] { return !QApplication::activeModalWidget(); }));
                    ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                    teclado.rafaga(Rafaga(c));
                } else {
                    ventanas.primera = [&] { teclado.rafaga(resto); };
                    teclado.rafaga(c.delante + QList<desktop::Key>{c.teclas.first()});
                }
                // Done once the program read them all and no window waits for more.
                const bool igual = desktop::waitUntil([&] { return Estado(c.campo()) == esperado; }, 8000);
                EXPECT_TRUE(igual) << Estado(c.campo()).toStdString() << "\n  typed one at a time: "
                                   << esperado.toStdString();
                desktop::sync();
                EXPECT_EQ(ventanas.mostradas, esperadas);
                EXPECT_TRUE(guarda.failures().isEmpty()) << guarda.failures().join(u'\n').toStdString();
                Cerrar();
                if (!igual)
                    break;
            }
        }
    }

    // The selection page with a type and this text in the number, the caret in it.
    void EnElNumero(const QString &numero)
    {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        window->DBLookupTipoComp->SetKeyValue(DbValue::null());
        window->DBLookupTipoComp->setText(QString());
        window->txtNroComp->SetText(QString());
        desktop::click(window->DBLookupTipoComp);
        desktop::type(QStringLiteral("FAC"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }));
        desktop::type(numero);
    }
};

TEST_F(KeysAheadOfABoxDesktop, KeysBehindAKeyThatBringsAMessage)
{
    Abrir();
    using K = desktop::Key;
    const K enter(Qt::Key_Return), esc(Qt::Key_Escape), tab(Qt::Key_Tab);
    const auto numero = [&] { return static_cast<QWidget *>(window->txtNroComp); };
    const auto fecha = [&] { return static_cast<QWidget *>(window->txtFechaSalida); };
    // A refused number answered, then Tab: its exit check refuses it again.
    const auto rechazado = [&](K respuesta) {
        return [&, respuesta] {
            EnElNumero(QStringLiteral("A1"));
            desktop::ModalAnswer caja(respuesta);
            desktop::press(Qt::Key_Return);
            ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() == 1; }));
        };
    };
    Correr({
        {"a second refusal, answered by Enter", rechazado(enter), Cuando::Volvio,
         {tab, enter, K(Qt::Key_2), K(Qt::Key_3)}, numero},
        {"a second refusal, answered by Esc", rechazado(esc), Cuando::Volvio, {tab, esc, K(Qt::Key_2), K(Qt::Key_3)},
         numero},
        {"Alt+S over a letter in the number", [&] { EnElNumero(QStringLiteral("N")); }, Cuando::SeMuestra,
         {K(Qt::Key_S, Qt::AltModifier), tab, enter, K(Qt::Key_2), K(Qt::Key_3)}, numero},
        {"Tab over a date that does not exist",
         [&] {
             window->txtNroComp->SetText(QString()); // the rows before left it refused
             window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
             desktop::click(window->txtFechaSalida);
             desktop::press(Qt::Key_Home);
             desktop::press(Qt::Key_End, Qt::ShiftModifier);
             desktop::type(QStringLiteral("31022026"));
         },
         Cuando::SeMuestra,
         {tab, enter, K(Qt::Key_1), K(Qt::Key_5), K(Qt::Key_1), K(Qt::Key_2), K(Qt::Key_2), K(Qt::Key_0),
          K(Qt::Key_2), K(Qt::Key_6), tab},
         fecha},
    });
}

// A burst over the departure: a refused value, Tab, the Enter that answers
// its message, the next value, Tab, and so on. Each Tab runs its field's
// check once, after the message before it is answered and gone; each
// refused value brings one message, which the Enter typed behind it answers.
TEST_F(KeysAheadOfABoxDesktop, ARefusalAfterARefusalInOneBurst)
{
    Abrir();
    using K = desktop::Key;
    const K enter(Qt::Key_Return), tab(Qt::Key_Tab);
    const auto teclas = [](const char *digitos) {
        QList<K> t;
        for (const char *d = digitos; *d; ++d)
            t << K(Qt::Key(Qt::Key_0 + (*d - '0')));
        return t;
    };
    const auto hora = [&] { return static_cast<QWidget *>(window->txtHoraSalida); };
    // The date refused, the caret in it; the hour one the agency takes.
    const auto enLaFecha = [&](const QString &fecha) {
        return [&, fecha] {
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            window->txtHoraSalida->SetText(QStringLiteral("08:00"));
            desktop::click(window->txtFechaSalida);
            desktop::press(Qt::Key_Home);
            desktop::press(Qt::Key_End, Qt::ShiftModifier);
            desktop::type(fecha);
        };
    };
    Correr({
        {"a refused date, then a refused hour", enLaFecha(QStringLiteral("32132026")), Cuando::Volvio,
         QList<K>{tab, enter} + teclas("15122026") + QList<K>{tab} + teclas("2599") + QList<K>{tab}, hora,
         {QList<K>{enter} + teclas("1030") + QList<K>{tab}}, 10},
        {"the date refused twice, then the hour", enLaFecha(QStringLiteral("32132026")), Cuando::Volvio,
         QList<K>{tab, enter} + teclas("31022026") + QList<K>{tab}, hora,
         {QList<K>{enter} + teclas("15122026") + QList<K>{tab} + teclas("2599") + QList<K>{tab},
          QList<K>{enter} + teclas("1030") + QList<K>{tab}},
         10},
        {"the refused date typed in the burst too", enLaFecha(QString()), Cuando::Volvio,
         QList<K>{tab, enter} + teclas("15122026") + QList<K>{tab} + teclas("2599") + QList<K>{tab}, hora,
         {QList<K>{enter} + teclas("1030") + QList<K>{tab}}, 10, teclas("32132026")},
        {"the rest once the first message shows", enLaFecha(QStringLiteral("32132026")), Cuando::SeMuestra,
         QList<K>{tab, enter} + teclas("15122026") + QList<K>{tab} + teclas("2599") + QList<K>{tab}, hora,
         {QList<K>{enter} + teclas("1030") + QList<K>{tab}}, 10},
    });
}

} // namespace
