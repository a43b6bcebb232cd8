/*
 * Checks how decimal and date-time fields turn typed text into values and back. A base fixture
 * gives the user's separators and the process's opposite meanings, opens an in-memory dataset and
 * appends a row; the derived fixtures add the field under test, and each test writes to that row.
 * Refused texts are checked by their exception: EConvertError for decimals, EQuarvControl with its
 * code and parameters for dates. The separators are process-wide, so they are saved before and
 * restored after each test.
 */
#include "DataTestSupport.h"
#include "data/UadoUtils.h"
#include "data/uFieldsMV.h"

#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// The user's separators at start-up and the process's own, put back after each test.
class Separators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first assignment below; TearDown would otherwise put the test's own
        // values back.
        savedSystem = {SystemDecimalSeparator, SystemThousandSeparator};
        savedProcess = formatSettings();
        SystemDecimalSeparator = u',';
        SystemThousandSeparator = u'.';
        // The exact reverse of the system pair, so a conversion that uses the wrong pair shows up:
        // 1,234.50 would be read with comma and point swapped.
        formatSettings().DecimalSeparator = u'.';
        formatSettings().ThousandSeparator = u',';
        ds.Open();
        ds.Append();
    }
    void TearDown() override
    {
        SystemDecimalSeparator = savedSystem.first;
        SystemThousandSeparator = savedSystem.second;
        formatSettings() = savedProcess;
    }

    TCustomMemDataMv ds;
    std::pair<QChar, QChar> savedSystem;
    FormatSettings savedProcess;
};

class DecimalField : public Separators
{
protected:
    void SetUp() override
    {
        // The dataset takes ownership through the unique_ptr; the pointer kept here only refers to
        // the field and is valid as long as ds holds it.
        field = static_cast<TDecimalFieldMV *>(ds.AddField(std::make_unique<TDecimalFieldMV>(&ds, QStringLiteral("IMPORTE"), 2)));
        field->DisplayFormat = QStringLiteral("#,##0.00;(#,##0.00)");
        // Called last because it opens the dataset and appends the row, and the field has to be in
        // place by then.
        Separators::SetUp();
    }
    TDecimalFieldMV *field = nullptr;
};

class DateTimeField : public Separators
{
protected:
    // Adds a field to the dataset that SetUp has already opened. The dataset is closed for the
    // change, then reopened with a new row, so a test calls this before it writes to the new
    // field. Fields added earlier stay in the dataset.
    TDateTimeFieldMv *add(const char *name, const char *displayFormat, TFieldType type = ftDateTime)
    {
        ds.Close();
        auto *f = static_cast<TDateTimeFieldMv *>(
            ds.AddField(std::make_unique<TDateTimeFieldMv>(&ds, QString::fromLatin1(name), type)));
        f->DisplayFormat = QString::fromLatin1(displayFormat);
        ds.Open();
        ds.Append();
        return f;
    }
};

} // namespace

TEST_F(DecimalField, ShowsAndReadsTextsInTheProcessSeparators)
{
    field->SetAsString(QStringLiteral("1,234.50"));
    EXPECT_EQ(field->Value().toDecimal(), Decimal::fromDouble(1234.5));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("1,234.50"));
    EXPECT_EQ(field->AsExtended(), 1234.5);
    field->SetAsExtended(-3);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("-3.00")); // the negative section is dropped
    EXPECT_EQ(field->DisplayFormat, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(field->IsValidChar(u'.'));
    // The comma is refused as a typed character, although SetAsString accepts it as the thousand
    // separator in 1,234.50.
    EXPECT_FALSE(field->IsValidChar(u','));
    // The process's separators are back after every conversion.
    EXPECT_EQ(formatSettings().DecimalSeparator, u'.');
    EXPECT_EQ(formatSettings().ThousandSeparator, u',');
    EXPECT_THROW(field->SetAsString(QStringLiteral("12x")), EConvertError);
    // The failed conversion left by an exception, and the separators have to be restored on that
    // path too.
    EXPECT_EQ(formatSettings().DecimalSeparator, u'.');
}

TEST_F(DecimalField, SameSeparatorsBehaveAsThePlainField)
{
    // Overrides the pair set in SetUp, so user and process now agree and no swap is needed.
    SystemDecimalSeparator = u'.';
    SystemThousandSeparator = u',';
    field->SetAsString(QStringLiteral("12.5"));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("12.50"));
    // AsString keeps the value's own decimals, 12.5, while DisplayText fills up to the format's
    // two, 12.50.
    EXPECT_EQ(field->AsString(), QStringLiteral("12.5"));
    field->Clear();
    // A cleared field reads as zero.
    EXPECT_EQ(field->AsExtended(), 0.0);
}

TEST_F(DateTimeField, TextsOfEveryKind)
{
    struct Case
    {
        const char *name;
        const char *displayFormat;
        bool anyTime;
        const char *text;
        int code;          // 0: accepted
        const char *shown; // display text after an accepted entry; the parameters after a refused one
    };
    // The display format decides how a text is read and which word the message parameters start
    // with: a bad date gives fecha, with hours in the format fecha-hora, with hours alone hora.
    // The upper limit is tight: 31/12/9999 alone is accepted, 10:00 on that day is out of range.
    // AllowAnyTime lets hours pass 24, so 36:30 is kept, but 36 without minutes is a format error.
    const QList<Case> cases = {
        {"period", "mm/yyyy", false, "05/2021", 0, "05/2021"},
        {"bad period", "mm/yyyy", false, "13/2021", qcInvalidFormat, "del período"},
        {"date before 1753", "dd/mm/yyyy", false, "31/12/1752", qcDateOutOfDatabaseRange, ""},
        {"last date", "dd/mm/yyyy", false, "31/12/9999", 0, "31/12/9999"},
        {"bad date", "dd/mm/yyyy", false, "32/01/2020", qcInvalidDateTime, "fecha~32/01/2020"},
        {"bad date-time", "dd/mm/yyyy hh:nn", false, "32/01/2020", qcInvalidDateTime, "fecha-hora~32/01/2020"},
        {"after the last date", "dd/mm/yyyy hh:nn", false, "31/12/9999 10:00", qcDateOutOfDatabaseRange, ""},
        {"long hours", "hh:nn", true, "36:30", 0, "36:30"},
        {"bad long hours", "hh:nn", true, "36", qcInvalidFormat, "de hora"},
        {"bad time", "hh:nn", false, "25:00", qcInvalidDateTime, "hora~25:00"},
    };
    for (const Case &c : cases) {
        TDateTimeFieldMv *f = add(c.name, c.displayFormat, c.anyTime ? ftTime : ftDateTime);
        f->AllowAnyTime = c.anyTime;
        try {
            f->SetText(QString::fromUtf8(c.text));
            // Reached only when SetText did not throw, so a text that should have been refused
            // fails here; an unexpected refusal fails on its code in the handler.
            EXPECT_EQ(c.code, 0) << c.name;
            EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.shown)) << c.name;
        } catch (const EQuarvControl &e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.name;
            EXPECT_EQ(e.MessageParameters, QString::fromUtf8(c.shown)) << c.name;
        }
    }
}

TEST_F(DateTimeField, StoredValuesAndMessages)
{
    TDateTimeFieldMv *period = add("PERIODO", "mm/yyyy");
    period->SetText(QStringLiteral("05/2021"));
    // A period is stored as midnight on the first day of its month.
    EXPECT_EQ(period->Value().toDateTime(), QDateTime(QDate(2021, 5, 1), QTime(0, 0)));
    EXPECT_EQ(period->Text(false), QStringLiteral("05/2021")); // a period edits in its display format

    TDateTimeFieldMv *hours = add("HORAS", "hh:nn", ftTime);
    hours->AllowAnyTime = true;
    hours->SetText(QStringLiteral("36:30"));
    // 36:30 is one full day plus 12 hours 30 minutes, that is 750 minutes or 45,000,000 ms beyond
    // the day.
    EXPECT_EQ(hours->Value().toMSecs(), DbValue::MSecsPerDay + (12 * 60 + 30) * 60000LL);

    TDateTimeFieldMv *date = add("FECHA", "dd/mm/yyyy", ftDate);
    try {
        date->SetText(QStringLiteral("32/01/2020"));
        FAIL();
    } catch (const EQuarvControl &e) {
        EXPECT_EQ(e.message(), QStringLiteral("La fecha 32/01/2020 ingresada es inválida"));
    }
    // A valid value goes in first, so the null below proves that the blank text cleared it.
    date->SetText(QStringLiteral("05/03/2024"));
    date->EditMask = QStringLiteral("!99/99/0000;1;_");
    // Only the mask's separators and blanks: this counts as empty, not as an invalid date.
    date->SetText(QStringLiteral("  /  /    "));
    EXPECT_TRUE(date->IsNull());
    date->SetText(QStringLiteral("05/03/2024"));
    date->SetText(QString());
    EXPECT_TRUE(date->IsNull());
}

TEST_F(DateTimeField, TextsTheEditMaskRefusesRaiseIncorrectValue)
{
    struct Case
    {
        const char *name;
        const char *displayFormat;
        const char *mask;
        const char *text;
        int code; // 0: accepted
    };
    // In the mask, 9 is an optional digit and 0 a required one; the 1 keeps the slashes in the
    // text and _ marks an unfilled place.
    const char *date = "!99/99/0000;1;_";
    const Case cases[] = {
        {"complete date", "dd/mm/yyyy", date, "05/03/2024", 0},
        {"year not filled", "dd/mm/yyyy", date, "05/03/20__", qcIncorrectValue},
        {"letter in the year", "dd/mm/yyyy", date, "05/03/20a4", qcIncorrectValue},
        {"separator out of place", "dd/mm/yyyy", date, "05-03-2024", qcIncorrectValue},
        {"too long", "dd/mm/yyyy", date, "05/03/20245", qcIncorrectValue},
        {"required time digit blank", "hh:nn", "!00:00;1;_", "1_:30", qcIncorrectValue},
        {"complete time", "hh:nn", "!00:00;1;_", "10:30", 0},
        {"fits the mask, not a date", "dd/mm/yyyy", date, "31/02/2024", qcInvalidDateTime},
    };
    // The mask is checked before the date: 05/03/20__ stops at the mask with qcIncorrectValue,
    // while 31/02/2024 fits it and fails only as a date, with qcInvalidDateTime.
    for (const Case &c : cases) {
        TDateTimeFieldMv *f = add(c.name, c.displayFormat);
        f->EditMask = QString::fromLatin1(c.mask);
        try {
            f->SetText(QString::fromUtf8(c.text));
            EXPECT_EQ(c.code, 0) << c.name;
        } catch (const EQuarvControl &e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.name;
            // The mask's refusal has a fixed message and no parameters, unlike the date errors,
            // which quote the text.
            if (c.code == qcIncorrectValue) {
                EXPECT_EQ(e.message(), QStringLiteral("El valor ingresado es incorrecto")) << c.name;
                EXPECT_EQ(e.MessageParameters, QString()) << c.name;
            }
        }
    }
}
