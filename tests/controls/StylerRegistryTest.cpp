// The control-styler registry: selection by exact class, the walk, exclusions,
// state colours, enabled and read-only, duplicates, idempotence.
#include "controls/UQvControlStylers.h"
#include "controls/UQvStyler.h"
#include "controls/URadPureThemeStyler.h"
#include "controls/cxPcQvPureFlatPainter.h"
#include "foundation/LogFixture.h"
#include "support/ThemeFixtureWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

#include <gmock/gmock.h>

#include <memory>
#include <typeindex>

using testsupport::LogFixture;

namespace {

// The text that starts each log line about a class without a styler; the class name follows it. If
// the logged wording changes, noStylerLines finds nothing and the tests that expect an empty list
// would pass without checking anything.
const QString kNoStyler = QStringLiteral("TQvComponentStylerNull.LoguearComponentClassNoContemplado: ");

// Gives each test its own registry and a log file to read back. Much of what the tests check is
// visible only in that log, because a missing or failing styler does not reach the caller as an
// error.
class StylerTest : public LogFixture
{
protected:
    StylerTest()
    {
        // ltMsg (8) included, so the "no styler" lines reach the file.
        writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=15\r\n");
        // The registry logged its creation before the file existed.
        TManagedLogFile::ClearThreadData();
    }

    // The class names the registry logged as unregistered.
    QStringList noStylerLines() const
    {
        // Keeps the order of the file and any repeats, so a test can tell one report from two. The
        // prefix is cut off and only the class names remain.
        QStringList out;
        for (const QString &line : lines(logFile())) {
            const QString msg = messageOf(line);
            if (msg.startsWith(kNoStyler))
                out.append(msg.mid(kNoStyler.size()));
        }
        return out;
    }

    // Built before the constructor body runs. RegisterControlClass is static and takes no
    // registry, so tests that add rows use class names of their own to keep out of each other's
    // way.
    TQvStyler styler;
};

// A line edit of our own, not registered: its base's row must not style it.
class TUnregisteredEdit : public QLineEdit
{
    Q_OBJECT
};

// Registered for the edit look by a test, as our controls register themselves.
class TRegisteredEdit : public QLineEdit
{
    Q_OBJECT
};

// A styler whose look fails.
class TFailingStyler : public TQvControlStyler
{
public:
    // The exception must stay inside the registry: the walk test relies on it being logged and on
    // the next widget still being styled.
    void SetStyle(QWidget *) override { throw std::runtime_error("look failed"); }
};
// Stylers are found by the name in the meta object. Without Q_OBJECT this class would report
// itself as QWidget and get the styler of plain widgets.
class TFailingWidget : public QWidget
{
    Q_OBJECT
};

// A styler of its own that claims a class already claimed by a built-in one.
class TGreedyStyler : public TQvControlStyler
{
public:
    // The look does not matter here, only the claim made below.
    void SetStyle(QWidget *) override {}

protected:
    // QLineEdit belongs to the built-in edit styler, so putting this styler into a registry that
    // holds the built-in ones fails with EQvStylerDuplicate.
    void AddControlClasses() override { AddControlClass(QStringLiteral("QLineEdit")); }
};

TEST_F(StylerTest, SelectsTheStylerOfTheExactClass)
{
    const struct {
        const char *className;
        // Stylers are compared by their dynamic type, since the test has no pointers to the
        // built-in instances to compare with.
        std::type_index styler;
    } cases[] = {
        {"QLineEdit", typeid(TQvControlStylerCustomEdit)},
        {"QSpinBox", typeid(TQvControlStylerCustomEdit)},
        {"QDateEdit", typeid(TQvControlStylerCustomEdit)},
        {"QTimeEdit", typeid(TQvControlStylerCustomEdit)},
        {"QPlainTextEdit", typeid(TQvControlStylerMemo)},
        {"QComboBox", typeid(TQvControlStylerCustomCombo)},
        {"QGroupBox", typeid(TQvControlStylerCxGroupBox)},
        {"QRadioButton", typeid(TQvControlStylerButton)},
        {"QCheckBox", typeid(TQvControlStylerCheckBox)},
        {"QLabel", typeid(TQvControlStylerLabel)},
        {"QPushButton", typeid(TQvControlStylerButton)},
        {"QTabWidget", typeid(TQvControlStylerCxCustomTabControl)},
        {"QWidget", typeid(TQvControlStylerCxTabSheet)},
        {"QTableView", typeid(TQvControlStylerGrid)},
        {"QToolBar", typeid(TQvControlStylerToolbar)},
        {"QSplitter", typeid(TQvControlStylerSplitter)},
        {"QFrame", typeid(TQvControlStylerPanel)},
        {"QScrollArea", typeid(TQvControlStylerScrollBox)},
        {"QListWidget", typeid(TQvControlStylerListBox)},
        {"QTreeView", typeid(TQvControlStylerTreeView)},
        {"QStatusBar", typeid(TQvControlStylerDummy)},
        {"QAbstractSpinBox", typeid(TQvComponentStylerNull)},
        {"QLineEditX", typeid(TQvComponentStylerNull)},
    };
    for (const auto &c : cases) {
        // The last two rows get the null styler: QAbstractSpinBox, although its subclass QSpinBox
        // is registered, and QLineEditX, although it begins with a registered name. Neither
        // inheritance nor a partial name counts. A styler object comes back even for an unknown
        // class, so it can be dereferenced.
        TQvComponentStyler *s = styler.FindStyler(QString::fromLatin1(c.className));
        EXPECT_EQ(std::type_index(typeid(*s)), c.styler) << c.className;
    }
    // Adding or removing a built-in styler changes this count, and the number here has to follow.
    EXPECT_EQ(styler.Stylers().size(), 35);
}

TEST_F(StylerTest, AnUnregisteredSubclassIsLoggedEachTimeAndKeepsItsLook)
{
    TUnregisteredEdit edit;
    // A copy taken before styling, to show afterwards that the palette was left alone.
    const QPalette before = edit.palette();
    styler.SetStyle(&edit);
    styler.SetStyle(&edit);
    // Two calls give two lines: the registry does not remember that it has already reported a
    // class.
    EXPECT_EQ(noStylerLines(), QStringList({QStringLiteral("TUnregisteredEdit"), QStringLiteral("TUnregisteredEdit")}));
    EXPECT_EQ(edit.style(), QApplication::style());
    EXPECT_EQ(edit.palette(), before);
}

TEST_F(StylerTest, IgnoredClassesAreNeitherStyledNorLogged)
{
    const QStringList &ignored = styler.NullStyler()->IgnoredControlClassNames();
    EXPECT_TRUE(ignored.contains(QStringLiteral("TcxCustomInnerTextEdit")));
    styler.NullStyler()->LoguearComponentClassNoContemplado(QStringLiteral("TcxCustomInnerTextEdit"));
    styler.NullStyler()->LoguearComponentClassNoContemplado(QStringLiteral("QSizeGrip"));
    styler.NullStyler()->LoguearComponentClassNoContemplado(QStringLiteral("tcxcustominnertextedit"));
    // Of the three calls only the last one is logged, because the ignored names are compared with
    // their case: the lower-case spelling is not on the list.
    EXPECT_EQ(noStylerLines(), QStringList({QStringLiteral("tcxcustominnertextedit")}));
}

TEST_F(StylerTest, AControlOfOursJoinsAStylerByItsClassName)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TRegisteredEdit"));
    // Repeating the same row is harmless.
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TRegisteredEdit"));
    TRegisteredEdit edit;
    styler.SetStyle(&edit);
    EXPECT_EQ(noStylerLines(), QStringList());
    // The row leads to the very styler object that serves QLineEdit, not to a second one of the
    // same type. It also takes effect although this registry was built before the row was added.
    EXPECT_EQ(styler.FindStyler(&edit), styler.FindStyler(QStringLiteral("QLineEdit")));
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(edit.style(), TcxPCQvPureFlatPainter::Instance());
}

TEST_F(StylerTest, ADuplicateRegistrationRaises)
{
    // What raises is a second styler for a class already held, here by a built-in one. Repeating a
    // row with the same styler is allowed.
    EXPECT_THROW(TQvStyler::RegisterControlClass<TQvControlStylerLabel>(QStringLiteral("QLineEdit")),
                 EQvStylerDuplicate);
    TQvStyler::RegisterControlClass<TQvControlStylerLabel>(QStringLiteral("TOnlyOnceLabel"));
    EXPECT_THROW(TQvStyler::RegisterControlClass<TQvControlStylerPanel>(QStringLiteral("TOnlyOnceLabel")),
                 EQvStylerDuplicate);
    // Inside one registry, a styler claiming a class another one holds; the
    // refused styler leaves no row behind.
    EXPECT_THROW(styler.AddStyler<TGreedyStyler>(), EQvStylerDuplicate);
    // After the refused styler the old owner must still answer for QLineEdit, so a failed
    // registration cannot take a class away.
    EXPECT_EQ(std::type_index(typeid(*styler.FindStyler(QStringLiteral("QLineEdit")))),
              std::type_index(typeid(TQvControlStylerCustomEdit)));
}

TEST_F(StylerTest, AStylerThatCannotBeMadeLeavesItsClassUnstyled)
{
    // Its own class list claims QLineEdit, held by the edit styler.
    TQvStyler::RegisterControlClass<TGreedyStyler>(QStringLiteral("TGreedyWidget"));
    // The registration itself goes through, since nobody holds TGreedyWidget. The clash comes only
    // when the styler has to be made, and the lookup then falls back to the null styler instead of
    // raising.
    EXPECT_EQ(styler.FindStyler(QStringLiteral("TGreedyWidget")), styler.NullStyler());
    EXPECT_EQ(std::type_index(typeid(*styler.FindStyler(QStringLiteral("QLineEdit")))),
              std::type_index(typeid(TQvControlStylerCustomEdit)));
}

TEST_F(StylerTest, AFailingStylerIsLoggedAndTheWalkGoesOn)
{
    TQvStyler::RegisterControlClass<TFailingStyler>(QStringLiteral("TFailingWidget"));
    QWidget root;
    auto *failing = new TFailingWidget;
    // The class declares no constructor that takes a parent, so the parent is set afterwards. This
    // still happens before the edit is made, which puts the failing widget first among the
    // children and lets the walk meet it before the edit.
    failing->setParent(&root);
    failing->setObjectName(QStringLiteral("pnlFalla"));
    auto *edit = new QLineEdit(&root);
    styler.SetStyleToAllDescendants(&root);
    // The edit comes after the widget whose styler threw, so its style shows that the walk went
    // on.
    EXPECT_EQ(edit->style(), TcxPCQvPureFlatPainter::Instance());
    bool logged = false;
    // One and the same line must hold the class, the object name and the text of the exception, so
    // that the widget can be found from the log.
    for (const QString &line : lines(logFile()))
        logged = logged || (line.contains(QStringLiteral("TQvStyler.SetStyle: TFailingWidget (pnlFalla)")) &&
                            line.contains(QStringLiteral("look failed")));
    EXPECT_TRUE(logged);
}

// --- The walk ---------------------------------------------------------------

QStringList namesOf(const QList<QWidget *> &list)
{
    // Widgets without an object name are listed by their class, so an inner part that slips into
    // the walk shows up in the comparison.
    QStringList out;
    for (QWidget *w : list)
        out.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out;
}

TEST_F(StylerTest, TheWalkIsDepthFirstPreOrderAndLeavesQtsInnerPartsOut)
{
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    auto *panel = testsupport::named(new QFrame(&root), "panel");
    testsupport::named(new QLineEdit(panel), "edit");
    auto *spin = testsupport::named(new QSpinBox(panel), "spin"); // its line edit is an inner part
    spin->setValue(1);
    auto *combo = testsupport::named(new QComboBox(&root), "combo");
    // An editable combo makes a line edit inside itself, which must stay out of the list just like
    // the one in the spin box.
    combo->setEditable(true);
    auto *grid = testsupport::named(new QTableView(&root), "grid"); // viewport, headers, scroll bars inside
    Q_UNUSED(grid);
    auto *scroll = testsupport::named(new QScrollArea(&root), "scroll");
    auto *content = testsupport::named(new QWidget, "content");
    testsupport::named(new QLabel(QStringLiteral("x"), content), "label");
    scroll->setWidget(content); // lives in Qt's viewport, which is walked through
    auto *dialog = testsupport::named(new QDialog(&root), "dialog"); // a window of its own
    testsupport::named(new QLineEdit(dialog), "dialogEdit");

    // Neither the dialog nor the edit inside it is expected: the walk stops at a child that is a
    // window of its own, although it hangs below root in the object tree.
    QList<QWidget *> all;
    styler.ControlIterator().AddItAndAllItsDescendants(all, &root);
    QStringList names = namesOf(all);
    // The scroll area's scroll bars sit in Qt's containers; they are walked through too.
    names.removeAll(QStringLiteral("QScrollBar"));
    // Each parent comes before its children, and a branch is finished before the next sibling
    // starts: panel, edit and spin all come before combo.
    EXPECT_EQ(names, QStringList({QStringLiteral("root"), QStringLiteral("panel"), QStringLiteral("edit"),
                                  QStringLiteral("spin"), QStringLiteral("combo"), QStringLiteral("grid"),
                                  QStringLiteral("scroll"), QStringLiteral("content"), QStringLiteral("label")}));

    QList<QWidget *> below;
    styler.ControlIterator().AddAllDescendants(below, &root);
    // The scroll bars were removed from the names only, not from the widget list, so the two lists
    // differ by the root alone.
    EXPECT_EQ(below.size(), all.size() - 1);
    EXPECT_FALSE(below.contains(&root));
}

TEST_F(StylerTest, AncestorTestsFollowTheParentLinks)
{
    QWidget root;
    auto *mid = new QWidget(&root);
    auto *leaf = new QWidget(mid);
    EXPECT_TRUE(TQvControlIterator::IsRoot(&root));
    EXPECT_TRUE(TQvControlIterator::IsParent(mid, leaf));
    EXPECT_TRUE(TQvControlIterator::IsAncestor(&root, leaf));
    EXPECT_FALSE(TQvControlIterator::IsAncestor(leaf, &root));
    // A widget does not count as its own ancestor.
    EXPECT_FALSE(TQvControlIterator::IsAncestor(&root, &root));
    QList<QWidget *> up;
    TQvControlIterator::AddItAndAllItsAncestors(up, leaf);
    // The list begins with the widget itself and goes upwards, ending at the root.
    EXPECT_EQ(up, (QList<QWidget *>{leaf, mid, &root}));
}

TEST_F(StylerTest, WidgetsMadeDuringAWalkAreNotVisitedByIt)
{
    QWidget root;
    new QLineEdit(&root);
    int visited = 0;
    styler.ControlIterator().ForEachDescendantsDo(&root, [&](QWidget *w) {
        ++visited;
        // Each visit adds a sibling under root. A walk over the live list of children would meet
        // the new edit, make another one and never end, so the widgets to visit must be settled
        // before the first call.
        new QLineEdit(w->parentWidget());
    });
    EXPECT_EQ(visited, 1);
}

TEST_F(StylerTest, AWidgetDeletedDuringAWalkIsSkipped)
{
    QWidget root;
    auto *first = new QLineEdit(&root);
    auto *second = new QLineEdit(&root);
    QList<QWidget *> visited;
    // The second edit is already due for a visit when it is deleted, so the walk has to notice
    // that it is gone before passing it on. Deleting it also takes it out of root's children, so
    // it is not deleted again with root.
    styler.ControlIterator().ForEachDescendantsDo(&root, [&](QWidget *w) {
        visited.append(w);
        if (w == first)
            delete second;
    });
    EXPECT_EQ(visited, QList<QWidget *>{first});
}

TEST_F(StylerTest, StylingAllDescendantsLeavesTheControlItself)
{
    QFrame panel;
    // Both panels start with a box frame. The panel look removes it, so the frame shape tells
    // which of the two has been styled.
    panel.setFrameShape(QFrame::Box);
    auto *inner = new QFrame(&panel);
    inner->setFrameShape(QFrame::Box);
    styler.SetStyleToAllDescendants(&panel);
    EXPECT_EQ(panel.frameShape(), QFrame::Box);
    EXPECT_EQ(inner->frameShape(), QFrame::NoFrame);
    styler.SetStyleToControlAndItsDescendants(&panel);
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
}

// --- Exclusions ---------------------------------------------------------------

TEST_F(StylerTest, AnExcludedControlIsNotStyledButStillSwitched)
{
    QWidget root;
    auto *edit = new QLineEdit(&root);
    styler.ExcludeControl(edit);
    styler.SetStyleToControlAndItsDescendants(&root);
    // Exclusion holds back the look only. The calls below still disable the edit, give it the
    // disabled colour and make it read-only.
    EXPECT_NE(edit->style(), TcxPCQvPureFlatPainter::Instance());
    styler.SetControlEnabled(edit, false, true);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xE1, 0xE1, 0xE1));
    styler.SetControlReadOnly(edit, true, false);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(StylerTest, ADestroyedExcludedControlLeavesTheList)
{
    auto edit = std::make_unique<QLineEdit>();
    // Kept to ask about the address after the control is gone; it is only compared, never used as
    // a widget. The list must forget a destroyed control by itself, since nothing here takes it
    // off.
    QWidget *address = edit.get();
    styler.ExcludeControl(edit.get());
    EXPECT_TRUE(styler.IsExcluded(address));
    edit.reset();
    EXPECT_FALSE(styler.IsExcluded(address));
    // A new control at the same address is styled.
    QLineEdit other;
    styler.SetStyle(&other);
    EXPECT_EQ(other.style(), TcxPCQvPureFlatPainter::Instance());
}

// --- State colours, enabled, read-only -------------------------------------------

TEST_F(StylerTest, StateColoursReachEveryPaletteGroupAndDisabledWins)
{
    const struct {
        const char *name;
        bool enabled;
        bool readOnly;
        QColor expected;
    } cases[] = {
        {"normal", true, false, QColor(0xFF, 0xFF, 0xFF)},
        {"disabled", false, false, QColor(0xE1, 0xE1, 0xE1)},
        {"read-only", true, true, QColor(0xEC, 0xEC, 0xEC)},
        {"disabled read-only", false, true, QColor(0xE1, 0xE1, 0xE1)},
    };
    for (const auto &c : cases) {
        // Fresh widgets for each row, so no colour is left over from the state before. The
        // unique_ptr below deletes each one at the end of its turn.
        for (QWidget *w : std::initializer_list<QWidget *>{new QLineEdit, new QSpinBox, new QPlainTextEdit}) {
            std::unique_ptr<QWidget> owner(w);
            styler.SetStyle(w);
            // Both states are set for each widget. In the last row read-only alone would give
            // 0xEC, but disabled takes precedence and leaves 0xE1.
            styler.SetControlReadOnly(w, c.readOnly, true);
            styler.SetControlEnabled(w, c.enabled, true);
            // All three groups must hold the same colour, so what is seen does not depend on
            // whether the window is active.
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(w->palette().color(g, QPalette::Base), c.expected)
                    << c.name << " " << w->metaObject()->className() << " group " << int(g);
        }
    }
}

TEST_F(StylerTest, ReadOnlyOnAStylerWithoutIt)
{
    // A combo's look never shows read-only: white or disabled only.
    QComboBox combo;
    // White is also what an ordinary combo gets, so the request leaves no trace in the colour;
    // only disabling changes it.
    styler.SetControlReadOnly(&combo, true, true);
    EXPECT_EQ(combo.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
    styler.SetControlEnabled(&combo, false, true);
    EXPECT_EQ(combo.palette().color(QPalette::Base), QColor(0xE1, 0xE1, 0xE1));
}

TEST_F(StylerTest, EnabledAndReadOnlyAlwaysTakeEffect)
{
    // Unregistered, a styler that keeps the design, and one that never recolours.
    TUnregisteredEdit own;
    QTableView grid;
    QCheckBox check;
    // The unregistered edit gets no look from the registry, yet both switches must reach it.
    styler.SetControlEnabled(&own, false, true);
    styler.SetControlReadOnly(&own, true, true);
    EXPECT_FALSE(own.isEnabled());
    EXPECT_TRUE(own.isReadOnly());
    styler.SetControlReadOnly(&grid, true, true);
    // A table view has no read-only property of its own, so read-only is expressed by taking away
    // its edit triggers. Switching it off must bring some back.
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    styler.SetControlReadOnly(&grid, false, true);
    EXPECT_NE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    const QPalette before = check.palette();
    styler.SetControlEnabled(&check, false, true);
    EXPECT_FALSE(check.isEnabled());
    // The check box is disabled like any other control, but its styler does not touch the palette.
    EXPECT_EQ(check.palette(), before);
}

TEST_F(StylerTest, EditBorderWidthFollowsTheHeight)
{
    // The styler is used by itself, without a registry, and the edit is never shown; its height is
    // enough. The step lies between 19 and 20 pixels, where the width goes from 2 to 3.
    TQvControlStylerCustomEdit edits;
    QLineEdit edit;
    edit.resize(80, 19);
    EXPECT_EQ(edits.GetBorderWidth(&edit), 2);
    edit.resize(80, 20);
    EXPECT_EQ(edits.GetBorderWidth(&edit), 3);
}

// --- Looks -------------------------------------------------------------------

TEST_F(StylerTest, PanelsEndWithoutAFrameAndOnlyFramedOnesTurnWhite)
{
    QFrame framed, plain, line;
    framed.setFrameShape(QFrame::StyledPanel);
    // A horizontal line is a frame shape too. It serves as a separator, so it must keep its shape
    // where a panel loses its frame.
    line.setFrameShape(QFrame::HLine);
    for (QFrame *f : {&framed, &plain, &line})
        styler.SetStyle(f);
    EXPECT_EQ(framed.frameShape(), QFrame::NoFrame);
    // A widget paints its own window colour only with this flag on, so the white of the framed
    // panel needs both the palette and the flag.
    EXPECT_TRUE(framed.autoFillBackground());
    EXPECT_EQ(framed.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(plain.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(plain.autoFillBackground());
    EXPECT_EQ(line.frameShape(), QFrame::HLine);
}

TEST_F(StylerTest, AMemoDesignedWithoutAFrameKeepsItsDesign)
{
    QPlainTextEdit bare, framed;
    // A plain text edit has a frame by default, so only this one has to be changed to tell the two
    // apart.
    bare.setFrameShape(QFrame::NoFrame);
    styler.SetStyle(&bare);
    styler.SetStyle(&framed);
    EXPECT_NE(bare.style(), TcxPCQvPureFlatPainter::Instance());
    EXPECT_EQ(framed.style(), TcxPCQvPureFlatPainter::Instance());
}

// Registered by name in the test below. Q_OBJECT gives it that name; otherwise it would be styled
// as a QFrame.
class TGridContainerQv : public QFrame
{
    Q_OBJECT
};

TEST_F(StylerTest, StylingTwiceGivesTheSameResult)
{
    TQvStyler::RegisterControlClass<TQvControlStylerGridContainer>(QStringLiteral("TGridContainerQv"));
    TGridContainerQv container;
    auto *layout = new QHBoxLayout(&container);
    // Styling takes the margins from 4 to 3. A second pass that worked from the current margins
    // would reach 2, so the styler must not count its own change twice.
    layout->setContentsMargins(4, 4, 4, 4);
    auto *grid = new QTableView(&container);
    layout->addWidget(grid);
    QLineEdit edit;
    edit.resize(100, 30);

    styler.SetStyleToControlAndItsDescendants(&container);
    styler.SetStyle(&edit);
    // Margins and palette are copied after the first pass, so the second one cannot change what it
    // is compared with.
    const QMargins once = layout->contentsMargins();
    const QMargins textOnce = edit.textMargins();
    const QPalette paletteOnce = edit.palette();
    styler.SetStyleToControlAndItsDescendants(&container);
    styler.SetStyle(&edit);
    EXPECT_EQ(once, QMargins(3, 3, 3, 3));
    EXPECT_EQ(layout->contentsMargins(), once);
    EXPECT_EQ(edit.textMargins(), textOnce);
    EXPECT_EQ(edit.palette(), paletteOnce);
    // A grid inside a grid container takes its frame from the container.
    EXPECT_EQ(grid->frameShape(), QFrame::NoFrame);
}

TEST_F(StylerTest, TheMainWindowFixtureMeetsNoUnregisteredClass)
{
    testsupport::ThemeFixtureWindow f = testsupport::BuildThemeFixtureWindow();
    // Takes over the window, which deletes its child widgets with it at the end of the test.
    std::unique_ptr<QMainWindow> owner(f.Window);
    f.Window->show();
    TRadPureThemeStyler theme;
    theme.SetStyleToMenuMain(f.MenuBar);
    theme.SetStyleToToolBar(f.ToolBar);
    theme.SetStyleToStatusBar(f.StatusBar);
    theme.SetStyleToForm(f.Window);
    // Any class in the main window that has no styler and is not ignored fails here by name. A new
    // kind of control in that window therefore needs a registration or a place on the ignored
    // list.
    EXPECT_EQ(noStylerLines(), QStringList());
    EXPECT_EQ(f.Edit->style(), TcxPCQvPureFlatPainter::Instance());
    EXPECT_EQ(f.Grid->style(), TcxPCQvPureFlatPainter::Instance());
}

} // namespace

#include "StylerRegistryTest.moc"
