// The trip's masked fields typed as the clerk types them, on a real desktop
// with real keys, checked in the file the agency receives: an hour typed in
// parts ("1:2") is read part by part, never mixed with the hour that was
// there, and a click on a field's text puts the caret where it landed, so
// that what is typed next lands there too; a click past the text puts it
// where the typing has a place, a full field selected to be typed over.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "platform/text/Cp1252.h"
#include "support/FakeServers.h"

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
        const int keep = e->cursorPosition();
        e->setCursorPosition(Pos == kPastTheText ? int(e->text().size()) : Pos);
        QPoint p = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        e->setCursorPosition(keep);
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

struct ClickCase
{
    const char *name;
    enum Campo { Hora, Fecha, DesdeFecha, HastaFecha } campo;
    int before;    // the click lands before this character of the text, or past it
    QString typed; // then typed
    QString shown; // the field's text after Tab
    QString sent;  // the record's field (hour: 4, date: 3); the dialog: the date's value, yyyyMMdd
};


const ClickCase kClicks[] = {
    {"HourOnItsStart", ClickCase::Hora, 0, QStringLiteral("1030"), QStringLiteral("10:30"), QStringLiteral("1030")},
    {"HourOnTheMinutes", ClickCase::Hora, 3, QStringLiteral("30"), QStringLiteral("08:30"), QStringLiteral("0830")},
    {"HourInsideTheMinutes", ClickCase::Hora, 4, QStringLiteral("9"), QStringLiteral("08:19"), QStringLiteral("0819")},
    {"DateOnTheDay", ClickCase::Fecha, 0, QStringLiteral("15"), QStringLiteral("15/12/2026"),
     QStringLiteral("20261215")},
    {"DateOnTheMonth", ClickCase::Fecha, 3, QStringLiteral("01"), QStringLiteral("14/01/2026"),
     QStringLiteral("20260114")},
    {"DialogsFromDateOnTheDay", ClickCase::DesdeFecha, 0, QStringLiteral("15"), QStringLiteral("15/12/2026"),
     QStringLiteral("20261215")},
    // Past the text of a full field: the whole text is typed over.
    {"HourPastItsText", ClickCase::Hora, kPastTheText, QStringLiteral("1030"), QStringLiteral("10:30"), QStringLiteral("1030")},
    {"DatePastItsText", ClickCase::Fecha, kPastTheText, QStringLiteral("15122026"), QStringLiteral("15/12/2026"),
     QStringLiteral("20261215")},
    {"DialogsFromDatePastItsText", ClickCase::DesdeFecha, kPastTheText, QStringLiteral("01122026"),
     QStringLiteral("01/12/2026"), QStringLiteral("20261201")},
    {"DialogsToDatePastItsText", ClickCase::HastaFecha, kPastTheText, QStringLiteral("20122026"),
     QStringLiteral("20/12/2026"), QStringLiteral("20261220")},
};

class ClickOnMaskedText : public MaskedTypingDesktop, public ::testing::WithParamInterface<int>
{
};

TEST_P(ClickOnMaskedText, TypingLandsWhereTheClickPutTheCaret)
{
    const ClickCase &c = kClicks[GetParam()];
    const QDate held(2026, 12, 14);
    if (c.campo == ClickCase::DesdeFecha || c.campo == ClickCase::HastaFecha) {
        Abrir();
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        seleccion.dtDesdeFecha->SetDateTime(DbValue::fromDate(held));
        seleccion.dtHastaFecha->SetDateTime(DbValue::fromDate(held));
        TDateMv *fecha = c.campo == ClickCase::DesdeFecha ? seleccion.dtDesdeFecha : seleccion.dtHastaFecha;
        desktop::click(seleccion.txtLocalidad);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.txtLocalidad; }));
        desktop::click(fecha, Antes(fecha, c.before));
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
    window->txtHoraSalida->SetText(QStringLiteral("08:15"));
    window->txtFechaSalida->SetDateTime(DbValue::fromDate(held));
    QLineEdit *campo = c.campo == ClickCase::Hora ? static_cast<QLineEdit *>(window->txtHoraSalida)
                                                  : static_cast<QLineEdit *>(window->txtFechaSalida);
    desktop::click(window->txtRazonSocial);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }));
    desktop::click(campo, Antes(campo, c.before));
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

INSTANTIATE_TEST_SUITE_P(Rows, ClickOnMaskedText, ::testing::Range(0, int(std::size(kClicks))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kClicks[info.param].name); });

} // namespace
