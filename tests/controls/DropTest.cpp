// Text dropped on the edits: what each control makes of it.
#include "controls/UCWDBCombos.h"
#include "controls/UCWDbedit.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWNumEdit.h"

#include "InputFixture.h"

#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace platform::db;
using inputfixture::Host;
using inputfixture::TripDb;

namespace {

// Drops a text at a character position of a line edit; true when the drop was taken.
bool dropAt(QLineEdit *edit, const QString &text, int position = 0)
{
    // Turns a character position into a point by moving right one pixel at a time from the left
    // edge. If the position lies beyond the text, the search ends at the right edge. The edit
    // needs its final size and text before this is called.
    QPoint at(1, edit->height() / 2);
    while (at.x() < edit->width() && edit->cursorPositionAt(at) < position)
        at.rx() += 1;
    QMimeData data;
    data.setText(text);
    // The event keeps a pointer to the mime data, not a copy, so data has to live until the
    // control has handled the drop.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the control: the application routes drops through its drag manager only.
    static_cast<QObject *>(edit)->event(&drop);
    return drop.isAccepted();
}

// A number is taken whole or not at all. 1.234 has three decimals where two are allowed, so it is
// refused instead of being cut to 1.23, and the value stays 7.
TEST(TextDrop, NumericEditTakesANumberThatFitsWhole)
{
    const struct
    {
        const char *dropped;
        bool taken;
        double value;
    } cases[] = {{"12", true, 12}, {"1234.5", true, 1234.5}, {"abc", false, 7}, {"1234567890123", false, 7},
                 {"1.234", false, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dropped);
        Host host;
        auto *num = host.add(new TNumEditMv);
        num->SetDecimalPlaces(2);
        num->SetValue(7);
        host.show();
        EXPECT_EQ(dropAt(num, QString::fromLatin1(c.dropped)), c.taken);
        // Value is read after the focus is taken away, so the check covers the number once editing
        // has ended.
        num->clearFocus();
        EXPECT_EQ(num->Value(), c.value);
    }
    TNumEditMv noFormat; // nothing fits an empty edit format
    EXPECT_FALSE(dropAt(&noFormat, QStringLiteral("5")));
}

// Without a mask the drop goes in at its position. With a mask the position does not matter: a
// complete date dropped at 3 replaces the whole text, and an incomplete one changes nothing.
TEST(TextDrop, MaskEditInsertsOrReplaces)
{
    const struct
    {
        const char *name;
        const char *mask;
        // Zero leaves the edit's own limit alone. With 5, 34 dropped into 1256 at position 2 gives
        // 123456, which is cut at its end to 12345; the drop still counts as taken.
        int maxLength;
        const char *before;
        int at;
        const char *dropped;
        bool taken;
        QString after;
    } cases[] = {
        {"unmasked: inserted where it falls", "", 0, "1256", 2, "34", true, QStringLiteral("123456")},
        {"unmasked: cut to the length", "", 5, "1256", 2, "34", true, QStringLiteral("12345")},
        {"masked: replaces the whole text", "00/00/0000;1; ", 0, "01/01/2024", 3, "05/03/2024", true,
         QStringLiteral("05/03/2024")},
        {"masked: refused when incomplete", "00/00/0000;1; ", 0, "01/01/2024", 3, "0503", false,
         QStringLiteral("01/01/2024")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto *e = host.add(new TMaskEditMv);
        e->SetEditMask(QString::fromLatin1(c.mask));
        if (c.maxLength)
            e->setMaxLength(c.maxLength);
        e->SetText(QString::fromLatin1(c.before));
        // Shown before the drop because dropAt works out the position in pixels from the laid-out
        // edit.
        host.show();
        EXPECT_EQ(dropAt(e, QString::fromLatin1(c.dropped), c.at), c.taken);
        EXPECT_EQ(e->Text(), c.after);
    }
}

// The numeric field replaces and the text field inserts: 42 dropped after the 3 gives 42, not 342.
TEST(TextDrop, DataAwareEditPutsTheDropIntoTheField)
{
    TripDb db;
    Host host;
    auto *cant = host.add(new TDBEditMv);
    cant->SetDataSource(&db.tripSource);
    cant->SetDataField(QStringLiteral("CANT"));
    auto *nota = host.add(new TDBEditMv);
    nota->SetDataSource(&db.tripSource);
    nota->SetDataField(QStringLiteral("NOTA"));
    // Twelve is exactly the length of "primera gran", so the first drop fits. Adding xyz in front
    // makes 15 characters, and the last three fall off the end.
    db.trips->FieldByName(u"NOTA")->DisplayWidth = 12;
    host.show();
    EXPECT_TRUE(dropAt(cant, QStringLiteral("42"), 1));
    EXPECT_EQ(cant->text(), QStringLiteral("42")); // a number is replaced whole
    EXPECT_TRUE(dropAt(nota, QStringLiteral(" gran"), 7));
    EXPECT_EQ(nota->text(), QStringLiteral("primera gran")); // inserted, within the display width
    EXPECT_TRUE(dropAt(nota, QStringLiteral("xyz"), 0));
    EXPECT_EQ(nota->text(), QStringLiteral("xyzprimera g"));
    db.trips->Post(); // the post takes what the edits hold
    EXPECT_EQ(db.stored(QStringLiteral("SELECT CANT FROM VIAJE WHERE ID_VIAJE = 1")).toInt32(), 42);
    EXPECT_EQ(db.stored(QStringLiteral("SELECT NOTA FROM VIAJE WHERE ID_VIAJE = 1")).toString(),
              QStringLiteral("xyzprimera g"));
}

// A drop on the combo starts a search, as the open list and the Searching state show, and does not
// yet choose a carrier.
TEST(TextDrop, LookupComboSearchesTheDroppedText)
{
    TripDb db;
    Host host;
    auto *cbo = host.add(new TDBLookupComboBoxMv);
    cbo->SetDataSource(&db.tripSource);
    cbo->SetDataField(QStringLiteral("COD_TRANSP"));
    cbo->SetListSource(&db.carrierSource);
    cbo->SetKeyField(QStringLiteral("COD_TRANSP"));
    cbo->SetListField(QStringLiteral("NOMBRE"));
    host.show();
    EXPECT_TRUE(dropAt(cbo, QStringLiteral("alfa")));
    EXPECT_TRUE(cbo->ListVisible());
    EXPECT_TRUE(cbo->Searching());
    EXPECT_EQ(cbo->text(), QStringLiteral("alfa"));
    // The field keeps its carrier while the search is on; only the shown text has become the
    // dropped one.
    EXPECT_EQ(db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 150);
    // Closing the list this way settles the search: the text changes from the dropped "alfa" to
    // the list's own spelling, ALFA.
    cbo->CloseUp(true, false);
    EXPECT_EQ(cbo->text(), QStringLiteral("ALFA"));
}

} // namespace
