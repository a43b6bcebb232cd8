// The data-aware edit and memo over fields of a SQLite file: what typing
// writes, what moving the record shows, the numeric filter, the bounds, the
// spin steps and the link to a period combo.
#include "controls/UCWDbedit.h"
#include "controls/UCWPeriod.h"
#include "data/uControlesMirva.h"
#include "data/uFieldsMV.h"

#include "InputFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

#include "platform/db/DataSetModel.h"

#include <gtest/gtest.h>

using namespace platform::db;
using inputfixture::CaughtErrors;
using inputfixture::Host;
using inputfixture::TripDb;

namespace {

// Binds one data-aware edit to a field of the trips table and puts a plain line edit beside it.
// The plain edit takes the focus last, so the edit starts unfocused and shows the field as the
// record holds it. Tests begin an edit by focusing the first and commit it by focusing the second.
struct EditRig
{
    explicit EditRig(const char *field)
    {
        edit = host.add(new TDBEditMv);
        edit->setObjectName(QStringLiteral("txtCampo"));
        edit->SetDataSource(&db.tripSource);
        edit->SetDataField(QString::fromLatin1(field));
        other = host.add(new QLineEdit);
        host.show();
        other->setFocus();
    }
    // Sends real key events, so the edit's own key filter sees each character. With selectAll the
    // first accepted key replaces the old text; pass false to type at the place where focusing
    // left the cursor.
    void type(const QString &keys, bool selectAll = true)
    {
        edit->setFocus();
        if (selectAll)
            edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    // Declared before host, so it is destroyed after it: the data source still exists while the
    // window goes away.
    TripDb db;
    Host host;
    TDBEditMv *edit;
    QLineEdit *other;
};

// Takes each case through a whole round: first display, typing, leaving the edit, posting, reading
// the database, then moving to the next record and back.
TEST(DBEdit, TypingWritesTheFieldAndTheRecordShowsIt)
{
    // The date case shows why typed, shown and stored text are kept apart: the keys 10042024 fill
    // the mask as 10/04/2024, and the database holds 2024-04-10. The substr in its query keeps the
    // first ten characters, the date part.
    const struct
    {
        const char *field;
        const char *mask;
        const char *typed;
        QString sql;
        QVariant stored;
        QString shownFirst;
    } cases[] = {
        {"CUIT", "", "30712345678", QStringLiteral("SELECT CUIT FROM VIAJE WHERE ID_VIAJE = 1"), QStringLiteral("30712345678"),
         QStringLiteral("20123456786")},
        {"CUIT", "99999999999;0;_", "30712345678", QStringLiteral("SELECT CUIT FROM VIAJE WHERE ID_VIAJE = 1"),
         QStringLiteral("30712345678"), QStringLiteral("20123456786")},
        {"CANT", "", "7", QStringLiteral("SELECT CANT FROM VIAJE WHERE ID_VIAJE = 1"), 7, QStringLiteral("3")},
        {"FECHA", "!99/99/9999;1;_", "10042024", QStringLiteral("SELECT substr(FECHA, 1, 10) FROM VIAJE WHERE ID_VIAJE = 1"),
         QStringLiteral("2024-04-10"), QStringLiteral("05/03/2024")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // A new rig per case is needed because the cases post. The second CUIT case still expects
        // 20123456786 at first, although the first case stored 30712345678.
        EditRig rig(c.field);
        rig.db.trips->FieldByName(QString::fromLatin1(c.field))->EditMask = QString::fromLatin1(c.mask);
        // The mask is set on a field the edit is already bound to, so the dataset is refreshed
        // before the shown text is read.
        rig.db.trips->Refresh();
        EXPECT_EQ(rig.edit->text(), c.shownFirst);
        rig.type(QString::fromLatin1(c.typed));
        // Typing alone puts the dataset into edit state; the field itself is written later, when
        // the focus leaves.
        EXPECT_EQ(rig.db.trips->State(), dsEdit);
        rig.other->setFocus(); // leaving writes the field
        rig.db.trips->Post();
        EXPECT_EQ(toQVariant(rig.db.stored(c.sql)), c.stored);
        rig.db.trips->Next(); // nulls show empty (a masked edit its empty mask)
        EXPECT_EQ(rig.edit->EditText(), rig.edit->EmptyMaskText());
        rig.db.trips->First();
        // Slashes are stripped so that one comparison serves all the cases: 10/04/2024 becomes
        // 10042024, the keys that were typed, and the other texts have none to lose.
        EXPECT_EQ(QString(rig.edit->Text()).remove(u'/'), QString::fromLatin1(c.typed));
    }
}

// Clears the text with Delete instead of typing over it. Leaving the edit then commits the emptied
// text, and the posted column reads back as empty or null.
TEST(DBEdit, EmptiedTextWritesNull)
{
    EditRig rig("CUIT");
    rig.edit->setFocus();
    rig.edit->selectAll();
    QTest::keyClick(rig.edit, Qt::Key_Delete);
    rig.other->setFocus();
    rig.db.trips->Post();
    EXPECT_TRUE(rig.db.stored(QStringLiteral("SELECT CUIT FROM VIAJE WHERE ID_VIAJE = 1")).isEmptyOrNull());
}

// The text is read while the edit still has the focus, so this checks the filter key by key and
// not the commit. A refused key is dropped and the following ones still count: 1a2 leaves 12.
TEST(DBEdit, NumericFilterAndBounds)
{
    const struct
    {
        const char *name;
        const char *field;
        const char *format;
        // Equal values mean no bounds. That is why -3 is accepted with 5 and 5, and 12 with 0 and
        // 0.
        int min, max;
        // Typed over a full selection. A refused lone minus leaves the selected 3 in place,
        // whereas in "3-" the 3 replaces the selection and the minus, typed after it, turns the
        // number into -3.
        const char *typed;
        QString text;
    } cases[] = {
        {"minus refused with a minimum of 0", "CANT", "", 0, 10, "-", QStringLiteral("3")},
        {"minus toggles without bounds", "CANT", "", 5, 5, "3-", QStringLiteral("-3")},
        {"letters refused", "CANT", "", 0, 0, "1a2", QStringLiteral("12")},
        {"Enter never reaches the text", "CANT", "", 0, 0, "1\r2", QStringLiteral("12")},
        {"third decimal refused", "IMPORTE", "###0.00", 0, 0, "1.234", QStringLiteral("1.23")},
        {"integer digits limited", "IMPORTE", "###0.00", 0, 0, "12345", QStringLiteral("1234")},
        {"second separator refused", "IMPORTE", "###0.00", 0, 0, "1..5", QStringLiteral("1.5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditRig rig(c.field);
        // The format sets the limits for typing: ###0.00 has four integer places and two decimals,
        // so 12345 stops at 1234 and 1.234 at 1.23.
        rig.db.trips->FieldByName(QString::fromLatin1(c.field))->EditFormat = QString::fromLatin1(c.format);
        rig.edit->SetMinValue(c.min);
        rig.edit->SetMaxValue(c.max);
        rig.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(rig.edit->text(), c.text);
    }
}

// The filter lets 11 be typed although the maximum is 10; the range is checked on leaving. The
// failed commit returns the focus to the edit and leaves the field at 3.
TEST(DBEdit, CommittingOutsideTheBoundsRaises1479)
{
    // Declared before the rig, so it is destroyed after it and still exists while the edit holding
    // the rejected 11 is torn down.
    CaughtErrors errors;
    EditRig rig("CANT");
    rig.edit->SetMinValue(0);
    rig.edit->SetMaxValue(10);
    rig.type(QStringLiteral("11"));
    rig.other->setFocus();
    // An ASSERT, because the next lines take the first element of lists that would be empty if no
    // error had been raised.
    ASSERT_EQ(errors.codes, QList<int>{1479});
    EXPECT_EQ(errors.params.first(), QStringLiteral("0~10"));
    EXPECT_EQ(errors.messages.first(), QStringLiteral("11 es un número inválido. El rango permitido es 0 a 10."));
    EXPECT_TRUE(rig.edit->hasFocus());
    EXPECT_EQ(rig.db.trips->FieldByName(u"CANT")->AsInteger(), 3);
}

// A minus changes the sign of the number already there, so an unguarded key would turn 3 into -3.
// Read-only has to stop it whether it is set on the edit or on the field.
TEST(DBEdit, ASignNeverChangesAReadOnlyEditOrField)
{
    const struct
    {
        const char *name;
        bool editReadOnly, fieldReadOnly;
    } cases[] = {{"read-only edit", true, false}, {"read-only field", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditRig rig("CANT");
        rig.edit->SetReadOnly(c.editReadOnly);
        rig.db.trips->FieldByName(u"CANT")->ReadOnly = c.fieldReadOnly;
        rig.edit->setFocus();
        // Moves the cursor to the end without selecting, so the minus meets the existing 3 instead
        // of replacing it.
        rig.edit->end(false);
        QTest::keyClick(rig.edit, Qt::Key_Minus);
        EXPECT_EQ(rig.edit->text(), QStringLiteral("3"));
        EXPECT_EQ(rig.db.trips->FieldByName(u"CANT")->AsInteger(), 3);
    }
}

// Typed letters are dropped one at a time, but a paste is judged whole: 12x is refused altogether
// instead of being reduced to 12, and the selected 3 survives.
TEST(DBEdit, PasteThatIsNotANumberRaises165)
{
    CaughtErrors errors;
    EditRig rig("CANT");
    rig.edit->setFocus();
    rig.edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("12x"));
    QTest::keyClick(rig.edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(errors.codes, QList<int>{165});
    EXPECT_EQ(errors.messages.first(), QStringLiteral("El valor ingresado 12x no es de tipo númerico"));
    EXPECT_EQ(rig.edit->text(), QStringLiteral("3"));
}

// Starts from 3 with bounds 0 to 4, so one step up succeeds and the second is refused. The steps
// are made by method, by button and by arrow key, which must agree.
TEST(DBEdit, SpinStepsStopAtTheBounds)
{
    EditRig rig("CANT");
    rig.edit->SetSpinButton(true);
    rig.edit->SetMinValue(0);
    rig.edit->SetMaxValue(4);
    int ups = 0;
    // Counts the steps that took effect; the refused click at 4 must leave it at 1.
    rig.edit->OnUpClick = [&](TDBEditMv *) { ++ups; };
    rig.edit->setFocus();
    rig.edit->SpinUp();
    EXPECT_EQ(rig.edit->text(), QStringLiteral("4"));
    rig.edit->SpinUpButton()->click(); // past the maximum: nothing, no event
    EXPECT_EQ(rig.edit->text(), QStringLiteral("4"));
    EXPECT_EQ(ups, 1);
    QTest::keyClick(rig.edit, Qt::Key_Down);
    EXPECT_EQ(rig.edit->text(), QStringLiteral("3"));
    rig.other->setFocus();
    rig.db.trips->Post();
    EXPECT_EQ(rig.db.stored(QStringLiteral("SELECT CANT FROM VIAJE WHERE ID_VIAJE = 1")).toInt32(), 3);

    // The bounds apply only when they differ.
    rig.edit->SetMinValue(5);
    rig.edit->SetMaxValue(5);
    rig.edit->setFocus();
    // Read as a range, 5 to 5 would exclude 4. The step from 3 to 4 shows that equal bounds are
    // ignored.
    rig.edit->SpinUp();
    EXPECT_EQ(rig.edit->text(), QStringLiteral("4"));
}

// The two modes end differently. A time of day wraps from 23:59 up to 00:00 but does not go down
// past 00:00; an hour count runs on to 24:00 and beyond, and stops at zero.
TEST(DBEdit, TimeFieldsStepByTheMinute)
{
    const struct
    {
        const char *name;
        // Goes to the field's AllowAnyTime, which makes the value a count of hours. The shown hour
        // then loses its leading zero: 0:00 instead of 00:00.
        bool anyTime;
        // Minutes since midnight, multiplied by 60000 to get milliseconds: 10 * 60 + 15 is 615
        // minutes, or 36,900,000 ms, shown as 10:15 before the step.
        qint64 minutes;
        bool up;
        QString text;
        int events;
    } cases[] = {
        {"up", false, 10 * 60 + 15, true, QStringLiteral("10:16"), 1},
        {"down at 00:00 does nothing", false, 0, false, QStringLiteral("00:00"), 0},
        {"down", false, 10 * 60, false, QStringLiteral("09:59"), 1},
        {"23:59 up wraps", false, 23 * 60 + 59, true, QStringLiteral("00:00"), 1},
        {"hour counts: 23:59 up gives 24:00", true, 23 * 60 + 59, true, QStringLiteral("24:00"), 1},
        {"hour counts: 25:00 down gives 24:59", true, 25 * 60, false, QStringLiteral("24:59"), 1},
        {"hour counts: none left to take", true, 0, false, QStringLiteral("0:00"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCustomMemDataMv ds;
        // The formats and AllowAnyTime are set before the field is handed over, because the
        // pointer is empty after the move.
        auto field = std::make_unique<TDateTimeFieldMv>(&ds, QStringLiteral("HORA"), ftDateTime);
        field->DisplayFormat = QStringLiteral("hh:nn");
        field->EditFormat = QStringLiteral("hh:nn");
        field->AllowAnyTime = c.anyTime;
        ds.AddField(std::move(field));
        ds.Open();
        ds.Append();
        ds.FieldByName(u"HORA")->SetValue(DbValue::fromMSecs(c.minutes * 60000));
        ds.Post();
        // Dataset, source and host are declared in this order so that they are destroyed in
        // reverse, the window before the data it shows.
        TDataSource source;
        source.SetDataSet(&ds);
        Host host;
        auto *edit = host.add(new TDBEditMv);
        edit->SetDataSource(&source);
        edit->SetDataField(QStringLiteral("HORA"));
        edit->SetSpinButton(true);
        // Shared by both handlers, so a refused step must leave it at 0 whichever direction was
        // asked for.
        int events = 0;
        edit->OnDownClick = [&](TDBEditMv *) { ++events; };
        edit->OnUpClick = [&](TDBEditMv *) { ++events; };
        host.show();
        edit->setFocus();
        c.up ? edit->SpinUp() : edit->SpinDown();
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(events, c.events);
    }
}

// Whichever of the two is set last wins: the spin button resets the link style to normal, and the
// ellipsis turns the spin button off.
TEST(DBEdit, SpinButtonAndEllipsisExcludeEachOther)
{
    TDBEditMv edit;
    edit.SetLinkStyle(lsEllipsis);
    edit.SetSpinButton(true);
    EXPECT_EQ(edit.LinkStyle(), lsNormal);
    edit.SetLinkStyle(lsEllipsis);
    EXPECT_FALSE(edit.SpinButton());
}

// The combo starts on its third entry, so the single key typed in the linked edit has a selection
// to change. fpDefUser is in the set because its entry is the one expected afterwards.
TEST(DBEdit, TypingSwitchesALinkedPeriodComboToTheUsersPeriod)
{
    EditRig rig("CUIT");
    auto *combo = rig.host.add(new TPeriodMv);
    combo->SetFunctionPeriodSet({fpDefUser, fpHoy, fpMesActual});
    combo->setCurrentIndex(2);
    rig.edit->SetPeriodControl(combo);
    rig.type(QStringLiteral("1"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Definido por el usuario"));
}

// The display width of 10 must not limit the memo. The typed text already reaches 14 characters
// and the paste brings it to 49, which is what the database must hold.
TEST(DBMemo, EditsTheFieldAndADropIsNeverCut)
{
    TripDb db;
    Host host;
    auto *memo = host.add(new TDBMemoMv);
    auto *other = host.add(new QLineEdit);
    memo->SetDataSource(&db.tripSource);
    memo->SetDataField(QStringLiteral("NOTA"));
    db.trips->FieldByName(u"NOTA")->DisplayWidth = 10;
    host.show();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("primera"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" parada"));
    // A paste goes through the same door as a drop.
    QGuiApplication::clipboard()->setText(QStringLiteral(" y un texto largo que pasa el ancho"));
    memo->moveCursor(QTextCursor::End);
    memo->paste();
    other->setFocus();
    db.trips->Post();
    EXPECT_EQ(db.stored(QStringLiteral("SELECT NOTA FROM VIAJE WHERE ID_VIAJE = 1")).toString(),
              QStringLiteral("primera parada y un texto largo que pasa el ancho"));
    // The next record has no note, so the memo must drop the long text it was showing.
    db.trips->Next();
    EXPECT_EQ(memo->toPlainText(), QString());
}

} // namespace
