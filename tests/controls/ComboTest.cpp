// The combos with incremental search: the plain one and the data-aware one
// over a field of a SQLite file.
#include "controls/UCWDBCombos.h"

#include "InputFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace platform::db;
using inputfixture::Host;
using inputfixture::TripDb;

namespace {

// The names are picked for their shared prefix: "b", "be" and "bet" fit both Beta (row 1) and
// Betún (row 2), while Alfa at row 0 is also where a failed search lands.
struct ComboRig
{
    ComboRig()
    {
        combo = host.add(new TComboBoxMv);
        combo->addItems({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Betún")});
        other = host.add(new QLineEdit);
        host.show();
        combo->setFocus();
    }
    Host host;
    TComboBoxMv *combo;
    QLineEdit *other;
};

TEST(ComboBox, TypingSearchesTheItemsAndKeepsTheTypedText)
{
    // Of several matches the first wins, so "bet" stays on row 1 and the fourth letter of "betú"
    // moves on to row 2. "BETÚ" shows that case is ignored, for the accented letter too. "x" fits
    // nothing and lands on row 0.
    const struct
    {
        const char *typed;
        int highlighted;
    } cases[] = {{"b", 1}, {"be", 1}, {"bet", 1}, {"betú", 2}, {"BETÚ", 2}, {"x", 0}, {"al", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new combo for each case, because the search text grows with the keys typed and would
        // carry over into the next case.
        ComboRig rig;
        inputfixture::typeText(rig.combo, QString::fromUtf8(c.typed));
        EXPECT_TRUE(rig.combo->ListVisible());
        EXPECT_EQ(rig.combo->currentIndex(), c.highlighted);
        EXPECT_EQ(rig.combo->view()->currentIndex().row(), c.highlighted);
        // Changing the current item of an editable QComboBox normally puts the item's text in the
        // edit. Here "be" must stay "be" with Beta highlighted, and the caret must be at its end
        // so the next key continues the word.
        EXPECT_EQ(rig.combo->lineEdit()->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(rig.combo->lineEdit()->cursorPosition(), rig.combo->lineEdit()->text().size());
    }
}

TEST(ComboBox, EnterAndEscAcceptByTheAllowRules)
{
    // "xyz" fits no item: with user items off the first item replaces it, with them on the text
    // stays and chosen is -1, meaning no item. A blank is kept or replaced by the first item in
    // the same way, under its own flag.
    const struct
    {
        const char *name;
        const char *typed;
        bool userItems, blank;
        Qt::Key key;
        QString text;
        int chosen;
    } cases[] = {
        {"item found", "be", false, true, Qt::Key_Return, QStringLiteral("Beta"), 1},
        {"no item: the first", "xyz", false, true, Qt::Key_Return, QStringLiteral("Alfa"), 0},
        {"user items keep the text", "xyz", true, true, Qt::Key_Return, QStringLiteral("xyz"), -1},
        {"Esc accepts too", "betú", false, true, Qt::Key_Escape, QStringLiteral("Betún"), 2},
        {"blank kept", " ", false, true, Qt::Key_Return, QStringLiteral(" "), -1},
        {"blank refused", " ", false, false, Qt::Key_Return, QStringLiteral("Alfa"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComboRig rig;
        rig.combo->SetAllowUserItems(c.userItems);
        rig.combo->SetAllowBlankText(c.blank);
        int changes = 0;
        // Set before typing, so a change reported while the search moves the highlight would be
        // counted too; the expected total of 1 leaves room for the accepting key alone.
        rig.combo->OnChange = [&](TComboBoxMv *) { ++changes; };
        inputfixture::typeText(rig.combo, QString::fromUtf8(c.typed));
        QTest::keyClick(rig.combo, c.key);
        EXPECT_FALSE(rig.combo->ListVisible());
        EXPECT_EQ(rig.combo->lineEdit()->text(), c.text);
        EXPECT_EQ(rig.combo->ChosenItem(), c.chosen);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(rig.combo->SearchText(), QString());
    }
}

TEST(ComboBox, BackspaceShortensTheSearchAndWideListsOpenWide)
{
    ComboRig rig;
    QTest::keyClicks(rig.combo, QStringLiteral("bx"));
    EXPECT_EQ(rig.combo->currentIndex(), 0);
    // "bx" finds nothing and falls back to row 0. Taking the x off leaves "b", which finds Beta
    // again.
    QTest::keyClick(rig.combo, Qt::Key_Backspace);
    EXPECT_EQ(rig.combo->SearchText(), QStringLiteral("b"));
    EXPECT_EQ(rig.combo->currentIndex(), 1);
    QTest::keyClick(rig.combo, Qt::Key_Escape);

    rig.combo->resize(120, rig.combo->height());
    // The list must open 300 wide although the combo is 120. The Esc above closed it, so showPopup
    // opens it anew with this width.
    rig.combo->SetDropDownWidth(300);
    rig.combo->showPopup();
    EXPECT_EQ(rig.combo->view()->window()->width(), 300);
}

TEST(ComboBox, HintShowsTheHighlightedItemsWholeText)
{
    ComboRig rig;
    rig.combo->SetHintWithText(true);
    rig.combo->showPopup();
    emit rig.combo->view()->entered(rig.combo->model()->index(2, 0));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Betún"));
    QTest::keyClick(rig.combo, Qt::Key_Escape); // accepting hides it
    EXPECT_FALSE(QToolTip::isVisible());
    rig.combo->SetHintWithText(false);
    rig.combo->showPopup();
    emit rig.combo->view()->entered(rig.combo->model()->index(1, 0));
    EXPECT_FALSE(QToolTip::isVisible());
}

// With values, items and values pair up by position: Sur is shown for S. Without them the field is
// compared with the item texts themselves. The first trip, current at the start, holds S in ZONA.
struct DbComboRig
{
    explicit DbComboRig(bool withValues)
    {
        combo = host.add(new TDBComboBoxMv);
        combo->setObjectName(QStringLiteral("cboZona"));
        combo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
        if (withValues)
            combo->SetValues({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")});
        combo->SetDataSource(&db.tripSource);
        combo->SetDataField(QStringLiteral("ZONA"));
        other = host.add(new QLineEdit);
        host.show();
        combo->setFocus();
    }
    QString stored() { return db.stored(QStringLiteral("SELECT ZONA FROM VIAJE WHERE ID_VIAJE = 1")).toString(); }
    TripDb db;
    Host host;
    TDBComboBoxMv *combo;
    QLineEdit *other;
};

TEST(DBComboBox, ShowsTheFieldsItemAndStoresTheChosenValue)
{
    DbComboRig rig(true);
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("Sur")); // the field holds S
    QTest::keyClicks(rig.combo, QStringLiteral("es"));
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("es"));
    QTest::keyClick(rig.combo, Qt::Key_Return);
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("Este"));
    // Choosing Este has opened the edit but posted nothing. Post then writes E, the value at
    // Este's position, not the text shown.
    EXPECT_EQ(rig.db.trips->State(), dsEdit);
    rig.db.trips->Post();
    EXPECT_EQ(rig.stored(), QStringLiteral("E"));
    rig.db.trips->Next(); // a trip without zone
    EXPECT_EQ(rig.combo->lineEdit()->text(), QString());
    rig.db.trips->First();
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("Este"));
}

TEST(DBComboBox, WithoutValuesTheTextIsStored)
{
    DbComboRig rig(false);
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("S")); // not among the items: shown as it is
    QTest::keyClicks(rig.combo, QStringLiteral("no"));
    // Tab takes the highlighted Norte as Return does in the other tests, and the field keeps its
    // first letter.
    QTest::keyClick(rig.combo, Qt::Key_Tab);
    rig.db.trips->Post();
    EXPECT_EQ(rig.stored(), QStringLiteral("N")); // the field's size is 1
}

TEST(DBComboBox, EscShowsTheFieldAgainAndLeavingWritesTheField)
{
    DbComboRig rig(true);
    QTest::keyClicks(rig.combo, QStringLiteral("no"));
    // Unlike the plain combo, where Esc accepts, here it gives the search up: Norte was
    // highlighted, yet Sur comes back from the field.
    QTest::keyClick(rig.combo, Qt::Key_Escape);
    EXPECT_FALSE(rig.combo->ListVisible());
    EXPECT_EQ(rig.combo->lineEdit()->text(), QStringLiteral("Sur"));
    EXPECT_EQ(rig.combo->SearchText(), QString());

    QTest::keyClicks(rig.combo, QStringLiteral("no"));
    QTest::keyClick(rig.combo, Qt::Key_Return);
    rig.other->setFocus(); // leaving writes the field
    // Nothing has been posted yet, so the check reads the dataset's field and not the table.
    EXPECT_EQ(rig.db.trips->FieldByName(u"ZONA")->AsString(), QStringLiteral("N"));
}

TEST(DBComboBox, BlankTextWritesNull)
{
    DbComboRig rig(true);
    QTest::keyClick(rig.combo, Qt::Key_Backspace); // an empty search, an empty text
    QTest::keyClick(rig.combo, Qt::Key_Return);
    EXPECT_EQ(rig.combo->lineEdit()->text(), QString());
    rig.other->setFocus();
    rig.db.trips->Post();
    EXPECT_TRUE(rig.db.stored(QStringLiteral("SELECT ZONA FROM VIAJE WHERE ID_VIAJE = 1")).isEmptyOrNull());
}

TEST(DBComboBox, WithoutASourceKeysReachTheEditAsInAPlainCombo)
{
    Host host;
    auto *combo = host.add(new TDBComboBoxMv);
    combo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur")});
    int presses = 0;
    combo->OnKeyPress = [&](TDBComboBoxMv *, QChar) { ++presses; };
    host.show();
    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("xy"));
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("xy"));
    // Zero although a handler is set: without a source these keys do not pass through OnKeyPress.
    EXPECT_EQ(presses, 0);
}

} // namespace
