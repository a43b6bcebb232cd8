// The trip's masked fields typed as the clerk types them, on a real desktop
// with real keys, checked in the file the agency receives: an hour typed in
// parts ("1:2") is read part by part, never mixed with the hour that was
// there, and a click on a field's text puts the caret where it landed,
// wherever it was before, so that what is typed next lands there too (beside
// a separator, on the place past it); a click past the text puts it
// where the typing has a place, a full field selected to be typed over, and
// on an empty field, wherever the click lands, at its first place; a double
// click puts it where a single click does.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "platform/text/Cp1252.h"
#include "support/FakeServers.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

#include <tuple>

using platform::db::DbValue;

namespace {

// A click a little to the right of a field's text.
constexpr int kPastTheText = -1;

class MaskedTypingDesktop : public MainWindowDesktopErrorsFixture
{
protected:
    QString AgencyUrl() const override { return agency.url(); }

    // The main window with one invoice loaded, on the trip's page.
    void Preparar()
    {
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        agency.acceptEveryDocument();
        Abrir();
        window->txtPlanta->setText(QStringLiteral("1"));
        window->txtPuerta->setText(QStringLiteral("2"));
        TeclearUnaFactura();
        if (HasFatalFailure())
            return;
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    }

    // F10 from wherever the focus is; the fields of the document's record in
    // the file received.
    QStringList Enviar()
    {
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        desktop::press(Qt::Key_F10);
        if (!desktop::waitUntil([&] { return agency.requests().size() == 1; })) {
            ADD_FAILURE() << "nothing sent; " << ninguna.texts().join(u'|').toStdString();
            return {};
        }
        desktop::sync();
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
        const QString archivo = platform::text::fromAnsi(agency.requests().at(0).parts.value(2).data);
        for (const QString &linea : archivo.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
            if (linea.startsWith(QStringLiteral("02|")))
                return linea.split(u'|');
        ADD_FAILURE() << "no document in " << archivo.toStdString();
        return {};
    }

    // Where a click puts the caret before character Pos of the edit's text;
    // kPastTheText: a little to the right of the text, clear of any button.
    static QPoint Antes(QLineEdit *e, int Pos)
    {
        // Measured from the start: a mask never leaves the caret on a
        // literal, so it cannot be put there to be measured.
        const int keep = e->cursorPosition();
        e->setCursorPosition(0);
        QPoint p = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        e->setCursorPosition(keep);
        p.rx() += e->fontMetrics().horizontalAdvance(Pos == kPastTheText ? e->text() : e->text().left(Pos));
        if (Pos == kPastTheText) {
            p.rx() += 10;
            EXPECT_LT(p.x(), e->width() - 30) << e->objectName().toStdString() << " too narrow for a click past its text";
        }
        return p;
    }

    testsupport::FakeAgency agency;
};

// ---- The hour typed in parts ----

struct HourCase
{
    const char *name;
    QString held;  // the hour the field holds
    QString typed; // from Home
    QString shown; // the field's text after leaving; empty: refused
};

const HourCase kHours[] = {
    {"OneDigitEach", QStringLiteral("08:45"), QStringLiteral("1:2"), QStringLiteral("01:02")},
    {"OneDigitHour", QStringLiteral("10:30"), QStringLiteral("9:30"), QStringLiteral("09:30")},
    {"OneDigitMinutes", QStringLiteral("09:30"), QStringLiteral("23:5"), QStringLiteral("23:05")},
    {"NoMinutes", QStringLiteral("13:20"), QStringLiteral("12:"), QString()},
    {"AllDigits", QStringLiteral("08:45"), QStringLiteral("0930"), QStringLiteral("09:30")},
};

struct HourRoad
{
    const char *name;
    Qt::Key key;
};

const HourRoad kHourRoads[] = {{"Tab", Qt::Key_Tab}, {"Enter", Qt::Key_Return}, {"F10", Qt::Key_F10}};

class HourInParts : public MaskedTypingDesktop, public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(HourInParts, IsReadPartByPartOrRefused)
{
    const HourCase &c = kHours[std::get<0>(GetParam())];
    const HourRoad &road = kHourRoads[std::get<1>(GetParam())];
    Preparar();
    if (HasFatalFailure())
        return;
    TCustomMaskEditMv *hora = window->txtHoraSalida;
    hora->SetText(c.held);
    desktop::click(hora);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == hora; }));
    desktop::press(Qt::Key_Home);
    desktop::type(c.typed);
    const QString typed = hora->text();

    if (c.shown.isEmpty()) {
        desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
        desktop::press(road.key);
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("La hora de salida no es válida. Use la forma hh:mm.")});
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == hora; }));
        EXPECT_EQ(hora->text(), typed);
        EXPECT_NE(hora->text(), c.held);
        EXPECT_TRUE(agency.requests().isEmpty());
        return;
    }
    QStringList record;
    if (road.key == Qt::Key_F10) {
        record = Enviar();
    } else {
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        desktop::press(road.key);
        desktop::sync();
        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() != hora; }));
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
        EXPECT_EQ(hora->text(), c.shown);
        record = Enviar();
    }
    EXPECT_EQ(hora->text(), c.shown);
    EXPECT_EQ(record.value(4), QString(c.shown).remove(u':')) << record.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, HourInParts,
                         ::testing::Combine(::testing::Range(0, int(std::size(kHours))),
                                            ::testing::Range(0, int(std::size(kHourRoads)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kHours[std::get<0>(info.param)].name) + "_by_"
                                    + kHourRoads[std::get<1>(info.param)].name;
                         });

// ---- A click on a masked field's text, then typing ----

// Where on the character boundary a click lands.
enum class Lado
{
    EnElLimite,       // on the boundary itself
    MitadDerechaAntes, // on the right half of the character before it
    MitadIzquierda,    // on the left half of the character after it
};

// The field before the click.
enum class Estado
{
    Entrando, // another field has the focus: the click enters it
    EnInicio, // it has the focus, the caret at its start (Home)
    EnFinal,  // it has the focus, the caret at its end (End)
    Todo,     // it has the focus, its whole text selected
};

struct ClickCase
{
    const char *name;
    enum Campo { Hora, Fecha, DesdeFecha, HastaFecha } campo;
    QString held;  // the field's text before the click
    int before;    // the click lands before this character of the text, or past it
    Lado lado;
    QString typed; // then typed
    QString shown; // the field's text after Tab
    QString sent;  // the record's field (hour: 4, date: 3); the dialog: the date's value, yyyyMMdd
    Estado estado = Estado::Entrando;
};

const QString kHora = QStringLiteral("08:15");
const QString kFecha = QStringLiteral("14/12/2026");

const ClickCase kClicks[] = {
    {"HourOnItsStart", ClickCase::Hora, kHora, 0, Lado::EnElLimite, QStringLiteral("1030"), QStringLiteral("10:30"),
     QStringLiteral("1030")},
    {"HourOnTheMinutes", ClickCase::Hora, kHora, 3, Lado::EnElLimite, QStringLiteral("30"), QStringLiteral("08:30"),
     QStringLiteral("0830")},
    {"HourInsideTheMinutes", ClickCase::Hora, kHora, 4, Lado::EnElLimite, QStringLiteral("9"), QStringLiteral("08:19"),
     QStringLiteral("0819")},
    {"HourInsideTheMinutesAllSelected", ClickCase::Hora, kHora, 4, Lado::EnElLimite, QStringLiteral("9"),
     QStringLiteral("08:19"), QStringLiteral("0819"), Estado::Todo},
    {"HourOnTheLeftHalfOfItsSecondDigit", ClickCase::Hora, QStringLiteral("12:34"), 1, Lado::MitadIzquierda,
     QStringLiteral("7"), QStringLiteral("17:34"), QStringLiteral("1734")},
    {"DateOnTheDay", ClickCase::Fecha, kFecha, 0, Lado::EnElLimite, QStringLiteral("15"), QStringLiteral("15/12/2026"),
     QStringLiteral("20261215")},
    {"DateOnTheMonth", ClickCase::Fecha, kFecha, 3, Lado::EnElLimite, QStringLiteral("01"), QStringLiteral("14/01/2026"),
     QStringLiteral("20260114")},
    {"DateOnTheLeftHalfOfTheMonthsSecondDigit", ClickCase::Fecha, kFecha, 4, Lado::MitadIzquierda,
     QStringLiteral("1"), QStringLiteral("14/11/2026"), QStringLiteral("20261114")},
    // Beside a literal the caret goes before it, wherever it was before the
    // click, and a digit typed goes on past the literal.
    {"HourOnTheRightHalfOfItsSecondDigit", ClickCase::Hora, QStringLiteral("12:34"), 2, Lado::MitadDerechaAntes,
     QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204")},
    {"HourOnTheRightHalfOfItsSecondDigitFromHome", ClickCase::Hora, QStringLiteral("12:34"), 2,
     Lado::MitadDerechaAntes, QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204"), Estado::EnInicio},
    {"HourOnTheRightHalfOfItsSecondDigitFromTheEnd", ClickCase::Hora, QStringLiteral("12:34"), 2,
     Lado::MitadDerechaAntes, QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204"), Estado::EnFinal},
    {"HourOnTheRightHalfOfItsSecondDigitAllSelected", ClickCase::Hora, QStringLiteral("12:34"), 2,
     Lado::MitadDerechaAntes, QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204"), Estado::Todo},
    {"HourOnTheLeftHalfOfItsColon", ClickCase::Hora, QStringLiteral("12:34"), 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204")},
    {"HourOnTheLeftHalfOfItsColonFromHome", ClickCase::Hora, QStringLiteral("12:34"), 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204"), Estado::EnInicio},
    {"HourOnTheLeftHalfOfItsColonFromTheEnd", ClickCase::Hora, QStringLiteral("12:34"), 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("12:04"), QStringLiteral("1204"), Estado::EnFinal},
    {"DateOnTheRightHalfOfTheDaysSecondDigit", ClickCase::Fecha, kFecha, 2, Lado::MitadDerechaAntes,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214")},
    {"DateOnTheRightHalfOfTheDaysSecondDigitFromHome", ClickCase::Fecha, kFecha, 2, Lado::MitadDerechaAntes,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"), Estado::EnInicio},
    {"DateOnTheRightHalfOfTheDaysSecondDigitFromTheEnd", ClickCase::Fecha, kFecha, 2, Lado::MitadDerechaAntes,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"), Estado::EnFinal},
    {"DateOnTheLeftHalfOfTheSlashAfterTheDay", ClickCase::Fecha, kFecha, 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214")},
    {"DateOnTheLeftHalfOfTheSlashAfterTheDayFromHome", ClickCase::Fecha, kFecha, 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"), Estado::EnInicio},
    {"DateOnTheLeftHalfOfTheSlashAfterTheDayFromTheEnd", ClickCase::Fecha, kFecha, 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"), Estado::EnFinal},
    {"DateOnTheLeftHalfOfTheSlashAfterTheDayAllSelected", ClickCase::Fecha, kFecha, 2, Lado::MitadIzquierda,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"), Estado::Todo},
    {"DateOnTheRightHalfOfTheMonthsSecondDigit", ClickCase::Fecha, kFecha, 5, Lado::MitadDerechaAntes,
     QStringLiteral("2027"), QStringLiteral("14/12/2027"), QStringLiteral("20271214")},
    {"DialogsFromDateOnTheRightHalfOfTheDaysSecondDigit", ClickCase::DesdeFecha, kFecha, 2, Lado::MitadDerechaAntes,
     QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214")},
    {"DialogsFromDateOnTheRightHalfOfTheDaysSecondDigitFromTheEnd", ClickCase::DesdeFecha, kFecha, 2,
     Lado::MitadDerechaAntes, QStringLiteral("0"), QStringLiteral("14/02/2026"), QStringLiteral("20260214"),
     Estado::EnFinal},
    {"DialogsFromDateOnTheDay", ClickCase::DesdeFecha, kFecha, 0, Lado::EnElLimite, QStringLiteral("15"),
     QStringLiteral("15/12/2026"), QStringLiteral("20261215")},
    {"DialogsFromDateOnTheLeftHalfOfTheMonthsSecondDigit", ClickCase::DesdeFecha, kFecha, 4, Lado::MitadIzquierda,
     QStringLiteral("1"), QStringLiteral("14/11/2026"), QStringLiteral("20261114")},
    // Past the text of a full field: the whole text is typed over.
    {"HourPastItsText", ClickCase::Hora, kHora, kPastTheText, Lado::EnElLimite, QStringLiteral("1030"),
     QStringLiteral("10:30"), QStringLiteral("1030")},
    {"DatePastItsText", ClickCase::Fecha, kFecha, kPastTheText, Lado::EnElLimite, QStringLiteral("15122026"),
     QStringLiteral("15/12/2026"), QStringLiteral("20261215")},
    {"DialogsFromDatePastItsText", ClickCase::DesdeFecha, kFecha, kPastTheText, Lado::EnElLimite,
     QStringLiteral("01122026"), QStringLiteral("01/12/2026"), QStringLiteral("20261201")},
    {"DialogsToDatePastItsText", ClickCase::HastaFecha, kFecha, kPastTheText, Lado::EnElLimite,
     QStringLiteral("20122026"), QStringLiteral("20/12/2026"), QStringLiteral("20261220")},
};

// A single click, or a double click: its two presses go through the X
// server within the double-click time. A word means nothing in a mask, so
// both must leave the caret in the same place.
enum class Pulsacion { Simple, Doble };

class ClickOnMaskedText : public MaskedTypingDesktop, public ::testing::WithParamInterface<std::tuple<int, Pulsacion>>
{
protected:
    // Clicks the field as the row says and checks that a double click came
    // as one (else the row would test two single clicks).
    void Pulsar(QLineEdit *campo, const ClickCase &c, Pulsacion pulsacion)
    {
        QPoint at = Antes(campo, c.before);
        if (c.before != kPastTheText && c.lado != Lado::EnElLimite) {
            // A third of the character's width into it: clear of the
            // boundary, well inside its half.
            const int i = c.lado == Lado::MitadDerechaAntes ? c.before - 1 : c.before;
            const int third = std::max(1, campo->fontMetrics().horizontalAdvance(campo->text().at(i)) / 3);
            at.rx() += c.lado == Lado::MitadDerechaAntes ? -third : third;
        }
        if (c.estado != Estado::Entrando) {
            // Entered by a click past its full text, which selects it, then
            // Home or End; the row's click comes after the double-click
            // time, a click of its own.
            desktop::click(campo, Antes(campo, kPastTheText));
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            QElapsedTimer entrada;
            entrada.start();
            if (c.estado == Estado::Todo) {
                ASSERT_EQ(campo->selectedText(), campo->text());
            } else {
                desktop::press(c.estado == Estado::EnInicio ? Qt::Key_Home : Qt::Key_End);
                desktop::sync();
                ASSERT_FALSE(campo->hasSelectedText());
                ASSERT_EQ(campo->cursorPosition(), c.estado == Estado::EnInicio ? 0 : int(campo->text().size()));
            }
            desktop::waitUntil([&] { return entrada.elapsed() > QApplication::doubleClickInterval() + 100; });
        }
        DobleClicks contador;
        campo->installEventFilter(&contador);
        if (pulsacion == Pulsacion::Doble)
            desktop::doubleClick(campo, at);
        else
            desktop::click(campo, at);
        campo->removeEventFilter(&contador);
        EXPECT_EQ(contador.dobles, pulsacion == Pulsacion::Doble ? 1 : 0);
    }

private:
    struct DobleClicks : QObject
    {
        int dobles = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonDblClick)
                ++dobles;
            return false;
        }
    };
};

TEST_P(ClickOnMaskedText, TypingLandsWhereTheClickPutTheCaret)
{
    const ClickCase &c = kClicks[std::get<0>(GetParam())];
    const Pulsacion pulsacion = std::get<1>(GetParam());
    const QDate held = QDate::fromString(c.campo == ClickCase::Hora ? kFecha : c.held, QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(held.isValid());
    if (c.campo == ClickCase::DesdeFecha || c.campo == ClickCase::HastaFecha) {
        Abrir();
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        seleccion.dtDesdeFecha->SetDateTime(DbValue::fromDate(held));
        seleccion.dtHastaFecha->SetDateTime(DbValue::fromDate(held));
        TDateMv *fecha = c.campo == ClickCase::DesdeFecha ? seleccion.dtDesdeFecha : seleccion.dtHastaFecha;
        desktop::click(seleccion.txtLocalidad);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.txtLocalidad; }));
        Pulsar(fecha, c, pulsacion);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == fecha; }));
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        desktop::type(c.typed);
        desktop::press(Qt::Key_Tab);
        desktop::sync();
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
        EXPECT_EQ(fecha->text(), c.shown);
        EXPECT_EQ(fecha->DateTime().toDate().toString(QStringLiteral("yyyyMMdd")), c.sent);
        return;
    }
    Preparar();
    if (HasFatalFailure())
        return;
    window->txtHoraSalida->SetText(c.campo == ClickCase::Hora ? c.held : kHora);
    window->txtFechaSalida->SetDateTime(DbValue::fromDate(held));
    QLineEdit *campo = c.campo == ClickCase::Hora ? static_cast<QLineEdit *>(window->txtHoraSalida)
                                                  : static_cast<QLineEdit *>(window->txtFechaSalida);
    desktop::click(window->txtRazonSocial);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }));
    Pulsar(campo, c, pulsacion);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
    {
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        desktop::type(c.typed);
        desktop::press(Qt::Key_Tab);
        desktop::sync();
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(campo->text(), c.shown);
    const QStringList record = Enviar();
    EXPECT_EQ(record.value(c.campo == ClickCase::Hora ? 4 : 3), c.sent) << record.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ClickOnMaskedText,
                         ::testing::Combine(::testing::Range(0, int(std::size(kClicks))),
                                            ::testing::Values(Pulsacion::Simple, Pulsacion::Doble)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Pulsacion>> &info) {
                             return std::string(kClicks[std::get<0>(info.param)].name)
                                    + (std::get<1>(info.param) == Pulsacion::Doble ? "_DoubleClicked" : "_Clicked");
                         });

// ---- A click on the empty document number, then typing ----

// The number's empty mask: a letter, the point of sale, a dash, the number.
// Wherever a click lands on it or past it, the caret goes to the first place
// to fill, so that nothing typed is lost.
struct NumberClickCase
{
    const char *name;
    // Entering it by the click; in it, all selected (Home, Shift+End); in it after Home.
    enum Antes { Entrando, Seleccionado, EnInicio } antes;
    int on;          // the click lands a third into this character of the empty mask, or past it
    QString typed;
    QString shown;   // the field's text after the typing
    QString loaded;  // the number in the grid after Enter; empty: none loaded
};

const QString kNumero = QStringLiteral("A000100000101");
const QString kNumeroMostrado = QStringLiteral("A0001-00000101");

const NumberClickCase kNumberClicks[] = {
    {"OnTheLetter", NumberClickCase::Entrando, 0, kNumero, kNumeroMostrado, kNumero},
    {"OnThePointOfSale", NumberClickCase::Entrando, 2, kNumero, kNumeroMostrado, kNumero},
    {"OnTheDash", NumberClickCase::Entrando, 5, kNumero, kNumeroMostrado, kNumero},
    {"InTheNumber", NumberClickCase::Entrando, 9, kNumero, kNumeroMostrado, kNumero},
    {"InTheNumberShort", NumberClickCase::Entrando, 9, QStringLiteral("A0001"), QStringLiteral("A0001-________"),
     QString()},
    {"OnTheLastPlaceAllSelected", NumberClickCase::Seleccionado, 13, kNumero, kNumeroMostrado, kNumero},
    {"InTheNumberAllSelectedShort", NumberClickCase::Seleccionado, 10, QStringLiteral("A0001"),
     QStringLiteral("A0001-________"), QString()},
    {"InTheNumberAfterHome", NumberClickCase::EnInicio, 9, kNumero, kNumeroMostrado, kNumero},
    {"OnTheDashAfterHomeShort", NumberClickCase::EnInicio, 5, QStringLiteral("A0001"),
     QStringLiteral("A0001-________"), QString()},
    {"PastTheText", NumberClickCase::Entrando, kPastTheText, kNumero, kNumeroMostrado, kNumero},
};

class ClickOnTheEmptyNumber : public MaskedTypingDesktop,
                              public ::testing::WithParamInterface<std::tuple<int, Pulsacion>>
{
};

TEST_P(ClickOnTheEmptyNumber, TakesEveryCharacterTyped)
{
    const NumberClickCase &c = kNumberClicks[std::get<0>(GetParam())];
    const Pulsacion pulsacion = std::get<1>(GetParam());
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    TMaskEditMv *numero = window->txtNroComp;
    desktop::click(window->DBLookupTipoComp);
    desktop::type(QStringLiteral("FAC"));
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == numero; }));
    const QString vacio = numero->displayText();
    ASSERT_EQ(vacio, QStringLiteral("_____-________"));
    if (c.antes == NumberClickCase::Entrando) {
        desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }));
    } else if (c.antes == NumberClickCase::EnInicio) {
        desktop::press(Qt::Key_Home);
        desktop::sync();
        ASSERT_FALSE(numero->hasSelectedText());
    } else {
        desktop::press(Qt::Key_Home);
        desktop::press(Qt::Key_End, Qt::ShiftModifier);
        desktop::sync();
        ASSERT_EQ(numero->selectionStart(), 0);
        ASSERT_EQ(numero->selectionLength(), int(vacio.size()));
    }
    // Measured from the caret's place at the start of the mask.
    const int keep = numero->cursorPosition();
    numero->setCursorPosition(0);
    QPoint at = numero->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    numero->setCursorPosition(keep);
    if (c.antes == NumberClickCase::Seleccionado)
        numero->selectAll();
    const QFontMetrics fm = numero->fontMetrics();
    if (c.on == kPastTheText) {
        at.rx() += fm.horizontalAdvance(vacio) + 10;
        ASSERT_LT(at.x(), numero->width() - 4);
    } else {
        at.rx() += fm.horizontalAdvance(vacio.left(c.on)) + std::max(1, fm.horizontalAdvance(vacio.at(c.on)) / 3);
    }
    if (pulsacion == Pulsacion::Doble)
        desktop::doubleClick(numero, at);
    else
        desktop::click(numero, at);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == numero; }));
    {
        // Nothing typed is refused.
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        desktop::type(c.typed);
        desktop::sync();
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
    }
    ASSERT_EQ(numero->displayText(), c.shown);
    if (c.loaded.isEmpty())
        return;
    desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(desktop::waitUntil([&] {
        return dm->cmdSeleccionComprobantes->Active() && dm->cmdSeleccionComprobantes->RecordCount() == 1;
    })) << ninguna.texts().join(u'|').toStdString();
    EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"N_Comp")->AsString(), c.loaded);
    EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ClickOnTheEmptyNumber,
                         ::testing::Combine(::testing::Range(0, int(std::size(kNumberClicks))),
                                            ::testing::Values(Pulsacion::Simple, Pulsacion::Doble)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Pulsacion>> &info) {
                             return std::string(kNumberClicks[std::get<0>(info.param)].name)
                                    + (std::get<1>(info.param) == Pulsacion::Doble ? "_DoubleClicked" : "_Clicked");
                         });

} // namespace
