// Number cells of both grids on a real desktop: a letter typed never enters
// the cell, a paste that is no number is refused, and a text that is no
// number (a lone sign) is refused when the cell is left, with the focus and
// the text kept as typed; the field's own conversion message never shows.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/UCWDBGridMv.h"
#include "controls/UdxDBGrid.h"
#include "app/UInitApplication.h"
#include "data/uControlesMirva.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform::db;

namespace {

// One grid over ZONA and IMPORTE, record 1 being "Norte", 100; the test
// reaches it only through these.
struct GridUnderTest
{
    std::function<void()> clickImporte; // focuses record 1's IMPORTE cell
    std::function<QString()> editorText; // the open editor's text; "(none)" without one
    std::function<bool()> onImporte;     // the focus is still on that cell
};

class GridNumberCells : public ::testing::TestWithParam<const char *>
{
protected:
    GridNumberCells()
    {
        platform::ui::ApplicationShell::Install();
        // What a cell raises is shown in the program's message box.
        platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
        ds.AddField(QStringLiteral("ZONA"), ftString, 20);
        ds.AddField(QStringLiteral("IMPORTE"), ftFloat);
        ds.Open();
        for (const char *zona : {"Norte", "Sur"}) {
            ds.Append();
            ds.FieldByName(u"ZONA")->SetAsString(QString::fromLatin1(zona));
            ds.FieldByName(u"IMPORTE")->SetAsFloat(100);
            ds.Post();
        }
        ds.First();
        layout = new QVBoxLayout(&window);
        window.resize(420, 260);
    }
    ~GridNumberCells() override
    {
        platform::ui::ApplicationShell::SetExceptionHandler({});
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }

    GridUnderTest Build()
    {
        if (QString::fromLatin1(GetParam()) == QLatin1String("summary grid")) {
            auto *grid = new TdxDBGrid;
            grid->SetDataSet(&ds);
            grid->AddColumn(QStringLiteral("ZONA"));
            grid->AddColumn(QStringLiteral("IMPORTE"));
            layout->addWidget(grid);
            return {[grid] {
                        QTreeWidget *view = grid->View();
                        QTreeWidgetItem *row = nullptr;
                        for (QTreeWidgetItemIterator it(view); *it && !row; ++it)
                            if ((*it)->data(0, Qt::UserRole).toInt() == 1 && (*it)->data(0, Qt::UserRole + 1).toInt() == 0)
                                row = *it;
                        ASSERT_NE(row, nullptr);
                        desktop::click(view->viewport(), QPoint(view->header()->sectionViewportPosition(2) + 6,
                                                                view->visualItemRect(row).center().y()));
                    },
                    [grid] { return grid->InplaceEditor() ? grid->InplaceEditor()->text() : QStringLiteral("(none)"); },
                    [grid] { return grid->FocusedColumn() == 1 && grid->FocusedIsDataRow(); }};
        }
        auto *grid = new TDBGridMv;
        layout->addWidget(grid);
        grid->SetDataSet(&ds);
        return {[grid] {
                    ASSERT_TRUE(desktop::waitUntil([&] { return grid->isVisible() && grid->viewport()->height() > 40; }));
                    desktop::click(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center());
                    // The first click on the grid may land before it follows its dataset.
                    if (grid->currentIndex() != grid->model()->index(0, 1))
                        grid->setCurrentIndex(grid->model()->index(0, 1));
                },
                [grid] { return grid->InplaceEditor() ? grid->InplaceEditor()->text() : QStringLiteral("(none)"); },
                [grid] {
                    const bool on = grid->currentIndex().row() == 0 && grid->currentIndex().column() == 1;
                    if (!on)
                        ADD_FAILURE() << "current " << grid->currentIndex().row() << "," << grid->currentIndex().column();
                    return on;
                }};
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    TCustomMemDataMv ds;
};

TEST_P(GridNumberCells, OnlyANumberEntersAndANonNumberIsRefusedAsTyped)
{
    const GridUnderTest grid = Build();
    ASSERT_TRUE(desktop::showAndActivate(&window));
    const struct
    {
        const char *name;
        QString clipboard;  // pasted (Ctrl+V) after the keys when not empty
        QString keys;       // typed into the cell
        QString message;    // the one message on leaving; empty: none
        double stored;      // IMPORTE after leaving with Tab (when no message)
    } cases[] = {
        {"letters among digits", {}, QStringLiteral("a2b5c"), {}, 25},
        {"an exponent", {}, QStringLiteral("1e3"), {}, 13},
        {"letters pasted", QStringLiteral("ab"), QStringLiteral("7"),
         QStringLiteral("El valor ingresado 7ab no es de tipo numérico"), 7},
        {"a lone sign", {}, QStringLiteral("-"), QStringLiteral("El valor ingresado - no es de tipo numérico"), 0},
        {"a lone separator", {}, QStringLiteral("."), QStringLiteral("El valor ingresado . no es de tipo numérico"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds.First();
        ds.Edit();
        ds.FieldByName(u"IMPORTE")->SetAsFloat(100);
        ds.Post();
        desktop::sync();
        grid.clickImporte();
        ASSERT_TRUE(grid.onImporte());
        desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
        desktop::type(c.keys);
        if (!c.clipboard.isEmpty()) {
            QGuiApplication::clipboard()->setText(c.clipboard);
            desktop::press(Qt::Key_V, Qt::ControlModifier);
        }
        // A paste the grid takes closes the editor at once.
        const QString typed = grid.editorText();
        if (typed != QLatin1String("(none)")) {
            EXPECT_FALSE(typed.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << typed.toStdString();
        }

        desktop::press(Qt::Key_Tab);
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        if (c.message.isEmpty()) {
            EXPECT_EQ(answer.texts(), QStringList());
            ds.First();
            EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), c.stored);
        } else if (c.clipboard.isEmpty()) {
            // Refused on leaving: the cell keeps the focus and the text.
            EXPECT_EQ(answer.texts(), QStringList{c.message});
            EXPECT_TRUE(grid.onImporte());
            EXPECT_EQ(grid.editorText(), typed);
            desktop::press(Qt::Key_Escape);
        } else {
            // Refused as it was pasted: what was typed before stays.
            EXPECT_EQ(answer.texts(), QStringList{c.message});
            ds.First();
            EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), c.stored);
        }
        desktop::sync();
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(BothGrids, GridNumberCells, ::testing::Values("data-aware grid", "summary grid"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return QString::fromLatin1(i.param).remove(u' ').remove(u'-').toStdString();
                         });

} // namespace
