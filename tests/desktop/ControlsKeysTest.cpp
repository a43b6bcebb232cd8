// Keys the controls take before their window on a real desktop.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "controls/UCWDbedit.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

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
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QStringLiteral("307"));
        ASSERT_EQ(dialog.edit->text(), QStringLiteral("307"));

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.edit->text(), QStringLiteral("20123456786"));

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        db.trips->Cancel();
    }
}
