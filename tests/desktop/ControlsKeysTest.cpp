// Keys the controls take before their window on a real desktop.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "controls/UCWDbedit.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "controls/UCWWizard.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using platform::db::DbValue;

namespace {

// The CUIT edit is created before the plain one, so it comes first in the tab order and the test
// can expect it to hold the focus without asking for it. The dialog only borrows db, whose data
// source the edit points to, so db has to be declared before the dialog and outlive it.
struct EditDialog : QDialog
{
    explicit EditDialog(inputfixture::TripDb &db, bool escAction)
    {
        setWindowTitle(QStringLiteral("Viaje"));
        auto *layout = new QVBoxLayout(this);
        edit = new TDBEditMv(this);
        edit->setObjectName(QStringLiteral("txtCuit"));
        edit->SetDataSource(&db.tripSource);
        edit->SetDataField(QStringLiteral("CUIT"));
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(this));
        if (escAction) {
            // What the program's windows do: an action closes them on Esc.
            auto *exit = new QAction(QStringLiteral("&Salir"), this);
            exit->setShortcut(Qt::Key_Escape);
            // A parent alone does not put a shortcut to work: the action has to be added to a
            // widget. Qt then offers Esc to the focused edit as a shortcut override before it
            // triggers the action, which is a different road from QDialog's own handling of the
            // key.
            addAction(exit);
            connect(exit, &QAction::triggered, this, &QDialog::reject);
        }
        resize(300, 100);
    }
    TDBEditMv *edit;
};

} // namespace

TEST(ControlsKeys, EscInADataAwareEditFirstUndoesTheTypingThenClosesTheDialog)
{
    inputfixture::TripDb db;
    for (bool escAction : {false, true}) {
        SCOPED_TRACE(escAction ? "window action on Esc" : "dialog's own Esc");
        EditDialog dialog(db, escAction);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        ASSERT_EQ(desktop::focused(), dialog.edit);
        // Ctrl+A makes "307" replace the whole stored number, so the text before the first Esc is
        // known exactly.
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QStringLiteral("307"));
        ASSERT_EQ(dialog.edit->text(), QStringLiteral("307"));

        // The first Esc has an edit to undo: the text goes from "307" back to the record's
        // "20123456786" and the dialog stays. The second finds nothing to undo and has to reach
        // the dialog, or its action.
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.edit->text(), QStringLiteral("20123456786"));

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Both rounds share one dataset, so the record's edit is dropped here. The second dialog
        // then starts from the same stored number as the first.
        db.trips->Cancel();
    }
}

// Delete removes what is selected, or the character after the caret, as in
// any edit: the key sends DEL as its text, which is no character to type.
TEST(ControlsKeys, DeleteRemovesTheSelectionOrTheNextCharacter)
{
    inputfixture::TripDb db;
    // Each row builds its control inside the dialog it is given, so the dialog owns it, and names
    // the text the control should start with. The test body sees only a QLineEdit and runs the
    // same keys on both kinds.
    struct Row
    {
        const char *name;
        std::function<QLineEdit *(QDialog *)> make;
        QString before;
    };
    const Row rows[] = {
        {"numeric edit",
         [](QDialog *d) {
             auto *num = new TNumEditMv(d);
             num->SetDecimalPlaces(2);
             num->SetLinkStyle(lsNormal);
             num->SetText(QStringLiteral("45000"));
             return num;
         },
         QStringLiteral("45000")},
        {"data-aware edit",
         [&](QDialog *d) {
             auto *edit = new TDBEditMv(d);
             edit->SetDataSource(&db.tripSource);
             edit->SetDataField(QStringLiteral("CUIT"));
             return edit;
         },
         QStringLiteral("20123456786")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Viaje"));
        auto *layout = new QVBoxLayout(&dialog);
        QLineEdit *edit = row.make(&dialog);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&dialog));
        dialog.resize(300, 100);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        edit->setFocus();
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
        // The text is read back from the control instead of taken from the row, since an edit with
        // two decimal places may show more than "45000". Only the start is checked, and the later
        // comparison uses the full text.
        const QString before = edit->text();
        ASSERT_TRUE(before.startsWith(row.before)) << before.toStdString();

        // Home drops any selection made on entry and puts the caret before the first character, so
        // Delete has a single character to take: "20123456786" becomes "0123456786". With the
        // selection still there it would empty the edit.
        desktop::press(Qt::Key_Home);
        desktop::press(Qt::Key_Delete);
        desktop::sync();
        EXPECT_EQ(edit->text(), before.mid(1));
        edit->selectAll();
        desktop::press(Qt::Key_Delete);
        desktop::sync();
        // A null QString compares equal to an empty one, so this asks only that no text is left.
        EXPECT_EQ(edit->text(), QString());
        db.trips->Cancel();
    }
}

// The wizard's help button is a flat button: the first focus is the page's,
// Tab never stops on it, and a click on it leaves the focus where it was.
TEST(ControlsKeys, TheWizardsHelpButtonNeverTakesTheFocus)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *wizard = new TWizardMv(&form);
    layout->addWidget(wizard);
    // The wizard is put together between Loading = true and Loaded(): the page is attached, then
    // named as the first one. The wizard tests here keep this order, and choose the buttons only
    // after Loaded().
    wizard->Loading = true;
    auto *page = new TWizardPageMv;
    auto *edit = new QLineEdit(page);
    auto *second = new QLineEdit(page);
    // The page has no layout, so without this move both fields would lie on top of each other at
    // its corner. The tab order does not depend on it: it follows the order of creation.
    second->move(0, 40);
    page->SetWizardControl(wizard);
    wizard->SetFirstPage(page);
    wizard->Loaded();
    wizard->SetButtons(wbCancel | wbHelp);
    int asked = 0;
    wizard->OnHelp = [&](int) {
        ++asked;
        return true;
    };
    form.resize(500, 360);
    ASSERT_TRUE(desktop::showAndActivate(&form));
    // A hidden button cannot take the focus, so without this check the test could pass without
    // proving anything about the help button.
    ASSERT_TRUE(wizard->HelpButton->isVisible());
    desktop::sync();
    EXPECT_EQ(desktop::focused(), edit) << "the first focus";
    // The page's fields first, then the buttons.
    desktop::press(Qt::Key_Tab);
    EXPECT_EQ(desktop::focused(), second);
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::focused());
    // The stop after the last field is only required to be a push button with the same parent as
    // Cancel. Which one it is stays open, so the check does not depend on the order of the
    // buttons.
    EXPECT_TRUE(qobject_cast<QPushButton *>(desktop::focused())
                && desktop::focused()->parentWidget() == wizard->CancelButton->parentWidget())
        << desktop::focused()->objectName().toStdString();

    edit->setFocus();
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
    // Eight presses go past the two fields and on through the other stops. The focus is compared
    // after each press, so even a brief stop on the help button is caught, and the message counts
    // the presses from 1.
    for (int i = 0; i < 8; ++i) {
        desktop::press(Qt::Key_Tab);
        EXPECT_NE(desktop::focused(), wizard->HelpButton) << "Tab " << i + 1;
    }
    // The loop can end on any stop, so the focus is put back on a known field before the click.
    // Otherwise the last check could not tell whether the click had moved it.
    edit->setFocus();
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
    desktop::click(wizard->HelpButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(desktop::focused(), edit);
}

// In a wizard too, Esc first puts back the field's value on entry, however
// the clerk changed it; only the next Esc cancels the wizard.
TEST(ControlsKeys, EscInAWizardFirstUndoesTheTypingThenCancels)
{
    const struct
    {
        const char *how;
        QString typed;   // after Ctrl+A; empty: Up instead
    } cases[] = {
        {"digits typed", QStringLiteral("01022024")},
        {"two digits completed", QStringLiteral("45")},
        {"a spin step", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Asistente"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *wizard = new TWizardMv(&dialog);
        layout->addWidget(wizard);
        wizard->Loading = true;
        auto *page = new TWizardPageMv;
        auto *date = new TDateMv(page);
        date->setGeometry(10, 10, 150, 24);
        date->SetFastComplete(true);
        date->SetSpinButton(true);
        // The entry date differs from the one typed in the first case: 14 February against
        // "01022024", 1 February of the same year. Retyping the entry date would leave Esc nothing
        // to undo.
        const QDate entry(2024, 2, 14);
        date->SetDateTime(DbValue::fromDate(entry));
        (new QLineEdit(page))->setGeometry(10, 50, 150, 24);
        page->SetWizardControl(wizard);
        wizard->SetFirstPage(page);
        wizard->Loaded();
        dialog.resize(500, 300);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == date; }));
        // Taken once the edit has the focus, so it is the text as shown on entry, in whatever
        // format the control uses.
        const QString onEntry = date->text();
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        if (c.typed.isEmpty())
            desktop::press(Qt::Key_Up);
        else
            desktop::type(c.typed);
        desktop::sync();
        // If the keys had changed nothing, the checks after Esc would hold by themselves, and that
        // first Esc could rightly cancel the wizard. The case is therefore dropped unless the text
        // really differs.
        ASSERT_NE(date->text(), onEntry);

        desktop::press(Qt::Key_Escape);
        desktop::sync();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(date->text(), onEntry);
        // The text and the value are checked apart: an edit could show the old date again and
        // still hold the new one.
        EXPECT_EQ(date->DateTime().toDate(), entry);
        // The focus must still be on the date, because the second Esc is sent to whatever holds it
        // and has to start from the same field.
        EXPECT_EQ(desktop::focused(), date);

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

// Esc in a wizard's dialog answers for Cancel while it reads "&Cancelar",
// is shown and enabled; otherwise it does nothing: "&Cerrar", a hidden or
// disabled Cancel and a disabled wizard leave the dialog open, and a dialog's
// own Esc action neither runs nor keeps Cancel from answering.
TEST(ControlsKeys, EscClosesAWizardsDialogOnlyThroughCancel)
{
    // These are the states in which the wizard meets Esc. Only Cancelling expects the dialog to
    // close. WizardDisabled also moves the focus to the edit outside, as a disabled widget and its
    // children cannot hold it.
    enum Cancel { Cancelling, Closing, Hidden, CancelDisabled, WizardDisabled };
    const struct
    {
        const char *name;
        Cancel cancel;
        bool ownEscAction;
        bool closes;
    } cases[] = {
        {"Cancel reads &Cancelar", Cancelling, false, true},
        {"Cancel reads &Cerrar", Closing, false, false},
        {"Cancel hidden", Hidden, false, false},
        {"Cancel disabled", CancelDisabled, false, false},
        {"wizard disabled, focus outside it", WizardDisabled, false, false},
        {"dialog with its own Esc action", Cancelling, true, true},
        {"dialog with its own Esc action, Cancel reads &Cerrar", Closing, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Asistente"));
        auto *layout = new QVBoxLayout(&dialog);
        // The using declarations make SetFinished callable from the test and inherit the base's
        // constructors. Nothing is overridden, so what runs is the behaviour of TWizardMv itself.
        struct Wizard : TWizardMv
        {
            using TWizardMv::SetFinished;
            using TWizardMv::TWizardMv;
        };
        auto *wizard = new Wizard(&dialog);
        layout->addWidget(wizard);
        auto *outside = new QLineEdit(&dialog);
        layout->addWidget(outside);
        int ownEsc = 0;
        if (c.ownEscAction) {
            auto *action = new QAction(&dialog);
            action->setShortcut(QKeySequence(Qt::Key_Escape));
            dialog.addAction(action);
            QObject::connect(action, &QAction::triggered, [&] { ++ownEsc; });
        }
        int cancels = 0;
        wizard->Loading = true;
        auto *page = new TWizardPageMv;
        auto *edit = new QLineEdit(page);
        edit->setGeometry(10, 10, 150, 24);
        page->SetWizardControl(wizard);
        wizard->SetFirstPage(page);
        wizard->Loaded();
        // Counting clicks on the button tells an Esc that went through Cancel from one that closed
        // the dialog by another road: both would end in Rejected, but only the first makes the
        // count 1.
        QObject::connect(wizard->CancelButton, &QPushButton::clicked, [&] { ++cancels; });
        if (c.cancel == Closing)
            wizard->SetFinished(true);
        // Leaving wbCancel out of the set is what hides the button. CancelDisabled keeps it shown
        // and only disables it, so the two conditions are tested apart.
        if (c.cancel == Hidden)
            wizard->SetButtons(wbHelp);
        if (c.cancel == CancelDisabled)
            wizard->CancelButton->setEnabled(false);
        // Esc is expected to depend on this label, so the case stops here if the wizard is not in
        // the state its row names. The ampersand is part of the compared text.
        ASSERT_EQ(wizard->CancelButton->text(), QLatin1String(c.cancel == Closing ? "&Cerrar" : "&Cancelar"));
        dialog.resize(500, 340);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        QWidget *focus = edit;
        if (c.cancel == WizardDisabled) {
            wizard->setEnabled(false);
            focus = outside;
        }
        focus->setFocus();
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == focus; }));
        desktop::press(Qt::Key_Escape);
        if (c.closes) {
            EXPECT_TRUE(desktop::waitUntil([&] { return !dialog.isVisible(); }));
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(cancels, 1);
        } else {
            desktop::sync();
            // That nothing happens cannot be waited for as a condition. The pause gives a late
            // close or click 200 ms to show up before the dialog is declared still open.
            QTest::qWait(200);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(desktop::focused(), focus);
            EXPECT_EQ(cancels, 0);
        }
        // This matters in the two rows with an action of their own. With "&Cancelar" the button
        // answers instead of the action; with "&Cerrar" neither does, so the wizard takes the key
        // even when it does nothing with it.
        EXPECT_EQ(ownEsc, 0);
    }
}

// Whatever Esc undid in a date edit, the entry's text comes back selected as
// on entry: the next digits replace it at once, never refused.
TEST(ControlsKeys, AfterEscADateEditTakesTheNextTypingAtOnce)
{
    const struct
    {
        const char *undone;
        QString typed; // after Ctrl+A; empty: Up instead
    } cases[] = {
        {"plain typing", QStringLiteral("0103")},
        {"a pending digit", QStringLiteral("4")},
        {"a completed fast completion", QStringLiteral("21")},
        {"a step", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.undone);
        // Made anew for each case and before the edit, so the messages checked at the end belong
        // to this case alone. An empty list is what shows that no digit was refused.
        inputfixture::CaughtErrors errors;
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Viaje"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *date = new TDateMv(&dialog);
        date->SetFastComplete(true);
        date->SetSpinButton(true);
        date->SetDateTime(DbValue::fromDate(QDate(2024, 2, 14)));
        layout->addWidget(date);
        layout->addWidget(new QLineEdit(&dialog));
        dialog.resize(300, 100);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == date; }));
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        if (c.typed.isEmpty())
            desktop::press(Qt::Key_Up);
        else
            desktop::type(c.typed);
        desktop::sync();
        ASSERT_NE(date->text(), QStringLiteral("14/02/2024"));

        desktop::press(Qt::Key_Escape);
        desktop::sync();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(date->text(), QStringLiteral("14/02/2024"));
        // The whole text has to be selected, not just restored: the typing that follows relies on
        // it to replace the date.
        EXPECT_EQ(date->selectedText(), date->text());
        // No Ctrl+A comes first here, unlike the typing above. The eight digits go in without
        // separators, and "01032024" has to read "01/03/2024"; with the caret merely placed in a
        // full date they would have no room.
        desktop::type(QStringLiteral("01032024"));
        desktop::sync();
        EXPECT_EQ(date->text(), QStringLiteral("01/03/2024"));
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.value(0).toStdString();
    }
}

// On arriving at a page the focus is its first field, or else the button that
// goes on ("&Terminar" on the last page): never Cancel, so the next Space or
// Enter never cancels the wizard.
TEST(ControlsKeys, ArrivingAtAWizardPageTheFocusGoesOn)
{
    enum Target { MiddleField, LastField, Next, Finish };
    using Road = std::function<void(TWizardMv *)>;
    // Waits until the wizard is on the page with this index, counted from 0, and gives false if it
    // does not get there. A wizard without an active page counts as not there yet.
    const auto activeIs = [](TWizardMv *wizard, int page) {
        return desktop::waitUntil([=] { return wizard->ActivePage() && wizard->ActivePage()->PageIndex() == page; });
    };
    // A button's mnemonic clicks it a moment after the key.
    const auto onNext = [=](Qt::Key key, int times) {
        return [=](TWizardMv *wizard) {
            for (int i = 1; i <= times; ++i) {
                wizard->NextButton->setFocus();
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == wizard->NextButton; }));
                desktop::press(key);
                ASSERT_TRUE(activeIs(wizard, i));
            }
        };
    };
    // Unlike onNext, this never touches the focus: the mnemonic works from wherever it is. Waiting
    // for page i keeps the second Alt+S from being sent while the first is still on its way.
    const auto altS = [=](int times) {
        return [=](TWizardMv *wizard) {
            for (int i = 1; i <= times; ++i) {
                desktop::press(Qt::Key_S, Qt::AltModifier);
                ASSERT_TRUE(activeIs(wizard, i));
            }
        };
    };
    const Road enterOnDefault = [=](TWizardMv *wizard) {
        wizard->SetNextButtonByDefault(true);
        for (int i = 1; i <= 2; ++i) {
            desktop::press(Qt::Key_Return);
            ASSERT_TRUE(activeIs(wizard, i));
        }
    };
    // Goes forward to page 2 and then back one, so page 1 is reached from its far side. The focus
    // must still land on its field or on Next, not on the button that goes back.
    const Road back = [=](TWizardMv *wizard) {
        for (int i = 1; i <= 2; ++i) {
            desktop::press(Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(activeIs(wizard, i));
        }
        desktop::press(Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(activeIs(wizard, 1));
    };
    const struct
    {
        const char *name;
        // The first two say whether pages 1 and 2 have a field. processDefault goes to
        // SetAllowProcessDefault: the first two rows differ in nothing else, and with false the
        // last page is left through Next instead of Finish.
        bool middleField, lastField, processDefault;
        Road road;
        int page;
        Target target;
    } cases[] = {
        {"Alt+S to a last page without fields", true, false, true, altS(2), 2, Finish},
        {"Alt+S to a last page without fields, Next finishes", true, false, false, altS(2), 2, Next},
        {"Alt+S to a last page with a field", true, true, true, altS(2), 2, LastField},
        {"Alt+S to a middle page without fields", false, true, true, altS(1), 1, Next},
        {"Space on Siguiente to a last page without fields", false, false, true, onNext(Qt::Key_Space, 2), 2, Finish},
        {"Enter on Siguiente to a last page without fields", false, false, true, onNext(Qt::Key_Return, 2), 2, Finish},
        {"Enter, Siguiente the default, to a last page without fields", true, false, true, enterOnDefault, 2, Finish},
        {"Space on Siguiente to a middle page with a field", true, false, true, onNext(Qt::Key_Space, 1), 1, MiddleField},
        {"Alt+A back to a middle page without fields", false, true, true, back, 1, Next},
        {"Alt+A back to a middle page with a field", true, false, true, back, 1, MiddleField},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Asistente"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *wizard = new TWizardMv(&dialog);
        layout->addWidget(wizard);
        wizard->Loading = true;
        wizard->SetAllowProcessDefault(c.processDefault);
        // Holds one entry per page, null where the page has no field, so fields[i] belongs to page
        // i. A row aimed at MiddleField or LastField needs the matching flag set, or the expected
        // widget would be null.
        QList<QLineEdit *> fields;
        QList<TWizardPageMv *> pages;
        // The first page has a field in every case, so each road starts from the same known focus.
        for (bool field : {true, c.middleField, c.lastField}) {
            auto *page = new TWizardPageMv;
            QLineEdit *edit = nullptr;
            if (field) {
                edit = new QLineEdit(page);
                edit->setGeometry(10, 10, 150, 24);
            } else {
                new QLabel(QStringLiteral("Resumen"), page);
            }
            fields << edit;
            page->SetWizardControl(wizard);
            pages << page;
        }
        wizard->SetFirstPage(pages[0]);
        wizard->Loaded();
        wizard->SetButtons(wbCancel | wbHelp);
        int cancels = 0;
        QObject::connect(wizard->CancelButton, &QPushButton::clicked, [&] { ++cancels; });
        dialog.resize(500, 340);
        ASSERT_TRUE(desktop::showAndActivate(&dialog));
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == fields[0]; }));

        c.road(wizard);
        ASSERT_EQ(wizard->ActivePage() ? wizard->ActivePage()->PageIndex() : -1, c.page);
        // The casts give every branch the same type, which the conditional operator needs.
        QWidget *expected = c.target == MiddleField ? static_cast<QWidget *>(fields[1])
                            : c.target == LastField ? static_cast<QWidget *>(fields[2])
                            : c.target == Next      ? static_cast<QWidget *>(wizard->NextButton)
                                                    : static_cast<QWidget *>(wizard->FinishButton);
        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == expected; }))
            << (desktop::focused() ? desktop::focused()->objectName().toStdString() : std::string("nothing"));
        if (c.target == Next || c.target == Finish) {
            EXPECT_TRUE(expected->isEnabled());
        }

        // Space does what the focused widget does with it: a field takes a blank, Next or Finish
        // is clicked, and Cancel would raise the count. Finish may close the dialog, so the last
        // check also allows a closed one, provided it was accepted.
        desktop::press(Qt::Key_Space);
        desktop::sync();
        QTest::qWait(150);
        EXPECT_EQ(cancels, 0);
        EXPECT_TRUE(dialog.isVisible() || dialog.result() == QDialog::Accepted);
    }
}

// Outside a dialog Esc answers for Cancel as Cancel is now: shown, enabled
// and reading "&Cancelar" after the wizard or its window was enabled, or
// Cancel was added, after the window showed.
TEST(ControlsKeys, EscCancelsAWizardOutsideADialogAsCancelIsNow)
{
    // Each value names what changes between showing the window and pressing Esc. If Cancel's state
    // were noted once at showing time, the three later changes would leave Esc without an answer.
    enum Change { Nothing, WizardEnabledLater, WindowEnabledLater, CancelAddedLater };
    const struct
    {
        const char *name;
        Change change;
    } cases[] = {
        {"enabled all along", Nothing},
        {"the wizard disabled when shown, enabled later", WizardEnabledLater},
        {"its window disabled when shown, enabled later", WindowEnabledLater},
        {"Cancel added after showing", CancelAddedLater},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A plain QWidget has no handling of Esc, unlike a QDialog, so the window can only close
        // here because the wizard answered the key.
        QWidget form;
        form.setWindowTitle(QStringLiteral("Asistente"));
        auto *layout = new QVBoxLayout(&form);
        auto *wizard = new TWizardMv(&form);
        layout->addWidget(wizard);
        layout->addWidget(new QLineEdit(&form));
        wizard->Loading = true;
        auto *page = new TWizardPageMv;
        auto *edit = new QLineEdit(page);
        edit->setGeometry(10, 10, 150, 24);
        page->SetWizardControl(wizard);
        wizard->SetFirstPage(page);
        wizard->Loaded();
        // Both branches are wrapped in TWizardButtons so that the conditional has one type,
        // whether it holds one flag or two.
        wizard->SetButtons(c.change == CancelAddedLater ? TWizardButtons(wbHelp) : TWizardButtons(wbCancel | wbHelp));
        if (c.change == WizardEnabledLater)
            wizard->setEnabled(false);
        if (c.change == WindowEnabledLater)
            form.setEnabled(false);
        int cancels = 0;
        QObject::connect(wizard->CancelButton, &QPushButton::clicked, [&] { ++cancels; });
        form.resize(500, 340);
        if (c.change == WindowEnabledLater) {
            // A disabled window takes no focus: it is activated once enabled.
            form.show();
            // Waits only for the window to appear on screen, not for it to become active, which is
            // left to showAndActivate once the window is enabled.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            form.setEnabled(true);
            edit->setFocus();
        }
        ASSERT_TRUE(desktop::showAndActivate(&form));
        // Runs in every case and changes something only where the wizard was disabled before
        // showing.
        wizard->setEnabled(true);
        if (c.change == CancelAddedLater)
            wizard->SetButtons(wbCancel | wbHelp);
        ASSERT_TRUE(wizard->CancelButton->isVisible());
        // isEnabled() also takes the parents into account, so this confirms that neither the
        // wizard nor the window is still disabled. A failure after this point is then about Esc
        // and not about the button's state.
        ASSERT_TRUE(wizard->CancelButton->isEnabled());
        edit->setFocus();
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !form.isVisible(); }));
        EXPECT_EQ(cancels, 1);
    }
}
