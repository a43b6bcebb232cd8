// The grid editors over the dataset model: what a numeric cell takes, how a
// fixed list answers, a link's click.
#include "controls/UGridDelegates.h"

#include "InputFixture.h"

#include "data/uControlesMirva.h"
#include "platform/db/DataSetModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QAbstractItemView>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::db;

namespace {

// TextoValido is called directly, with no grid or editor. It judges the text by the field's
// EditFormat, MinValue and MaxValue and by a maximum length, so the dataset never has to be opened
// here.
TEST(NumericFieldDelegate, TakesNumbersOfTheMasksDecimalsWithinTheRange)
{
    QObject owner;
    auto *ds = new TCustomMemDataMv(&owner);
    TField *importe = ds->AddField(QStringLiteral("Importe"), ftFloat);
    // The mask sets the decimals: with two places 12.34 passes and 12.345 is refused, though both
    // lie within the range.
    importe->EditFormat = QStringLiteral("#0.00");
    importe->MinValue = -999.99;
    importe->MaxValue = 999.99;
    // This field has neither mask nor limits set and takes -123456.5, so unset limits must not be
    // read as a range from 0 to 0.
    TField *libre = ds->AddField(QStringLiteral("Libre"), ftFloat);
    const struct
    {
        const char *name;
        TField *field;
        QString text;
        // Zero means no limit. Otherwise the decimal point counts as well: 1234567.89 has ten
        // characters and fails a limit of 9, while 1234567.8 has nine and passes.
        int maxLength;
        bool ok;
    } cases[] = {
        {"two decimals", importe, QStringLiteral("12.34"), 0, true},
        {"three decimals", importe, QStringLiteral("12.345"), 0, false},
        {"negative within the range", importe, QStringLiteral("-999.99"), 0, true},
        {"above the maximum", importe, QStringLiteral("1000"), 0, false},
        {"thousands separator", importe, QStringLiteral("1,000"), 0, false},
        {"empty", importe, QString(), 0, true},
        {"letters", importe, QStringLiteral("1a"), 0, false},
        {"no mask, no range", libre, QStringLiteral("-123456.5"), 0, true},
        {"ten characters of nine", libre, QStringLiteral("1234567.89"), 9, false},
        {"nine characters", libre, QStringLiteral("1234567.8"), 9, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TNumericFieldDelegate::TextoValido(c.field, c.text, c.maxLength), c.ok) << c.name;
}

// A quantity cell the clerk empties or fills past the field's range or the cell's own maximum: every road out says so once
// and keeps the editor open with the text as typed; the row keeps its value until a valid one is given. Esc undoes the
// typing with no message of its own.
TEST(NumericFieldDelegate, ARefusedQuantityKeepsItsEditorOpenOnEveryRoadOut)
{
    QObject owner;
    auto *ds = new TCustomMemDataMv(&owner);
    TField *importe = ds->AddField(QStringLiteral("Importe"), ftFloat);
    importe->EditFormat = QStringLiteral("#0.00");
    importe->MaxValue = 999.99;
    // The second column gives Tab and the click somewhere to go; the click road lands on this
    // field in the second row.
    ds->AddField(QStringLiteral("Otro"), ftString, 10);
    ds->Open();
    for (int i = 0; i < 2; ++i) {
        ds->Append();
        importe->SetAsFloat(100);
        ds->Post();
    }
    TDataSetModel model;
    model.SetDataSet(ds);
    // In a window, as in the program: the grid is one control of it.
    QWidget window;
    // The view is declared after its parent window, so it is destroyed first and leaves the
    // window's list of children. In the opposite order the window would try to delete an object
    // that lives on the stack.
    QTableView view(&window);
    view.setModel(&model);
    auto *delegate = new TNumericFieldDelegate(&view);
    // With this set an empty cell is refused with "Valor obligatorio", although TextoValido on its
    // own accepts empty text.
    delegate->SetCantidadConValor(true);
    // The cell's maximum is lower than the field's 999.99 and is itself allowed. 500 is stored and
    // 500.01 gets the message naming the maximum, while 1000 already fails the field's range and
    // is reported as not numeric.
    delegate->SetMaximo(500);
    view.setItemDelegateForColumn(0, delegate);
    // An accepted value is posted as the editor closes. The state is checked first because Esc
    // closes the editor too, when there may be no edit to post.
    QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, [&] {
        if (ds->State() == dsEdit)
            ds->Post();
    });
    view.resize(300, 150);
    window.resize(300, 150);
    window.show();
    window.activateWindow();
    // Keyboard focus exists only in an active window, and the checks on hasFocus below depend on
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QModelIndex cell = model.index(0, 0);
    const QString notNumeric = QStringLiteral("El valor ingresado 1000 no es de tipo numérico");
    const struct
    {
        const char *name;
        std::function<void(QLineEdit *)> type;
        QString message; // empty: taken
        // The value the field must hold in the end. Each run starts from 100, so a refused text
        // has to leave 100.
        double kept;
    } values[] = {
        {"emptied", [](QLineEdit *e) { QTest::keyClick(e, Qt::Key_Backspace); }, QStringLiteral("Valor obligatorio"), 100},
        {"over the maximum", [](QLineEdit *e) { QTest::keyClicks(e, QStringLiteral("1000")); }, notNumeric, 100},
        {"over the cell's own maximum", [](QLineEdit *e) { QTest::keyClicks(e, QStringLiteral("500.01")); },
         QStringLiteral("El valor ingresado 500.01 supera el máximo permitido, 500.00."), 100},
        {"at the cell's own maximum", [](QLineEdit *e) { QTest::keyClicks(e, QStringLiteral("500")); }, QString(), 500},
        {"valid", [](QLineEdit *e) { QTest::keyClicks(e, QStringLiteral("250.5")); }, QString(), 250.5},
    };
    const struct
    {
        const char *name;
        std::function<void(QLineEdit *)> leave;
    } roads[] = {
        {"Tab", [](QLineEdit *e) { QTest::keyClick(e, Qt::Key_Tab); }},
        {"Enter", [](QLineEdit *e) { QTest::keyClick(e, Qt::Key_Return); }},
        {"a click on another row",
         [&](QLineEdit *) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 1)).center()); }},
    };
    for (const auto &v : values) {
        for (const auto &r : roads) {
            SCOPED_TRACE(std::string(v.name) + ", " + r.name);
            // Accepted runs leave 500 or 250.5 in the first row and the click road moves to the
            // second, so each run goes back to the first record and stores 100 again.
            ds->First();
            ds->Edit();
            importe->SetAsFloat(100);
            ds->Post();
            view.setCurrentIndex(cell);
            view.edit(cell);
            auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(cell));
            ASSERT_NE(editor, nullptr);
            // The typed keys must replace the whole text, and a single Backspace must empty it;
            // without the selection they would only change part of the old value.
            editor->selectAll();
            v.type(editor);
            const QString typed = editor->text();
            // Created after the typing and anew for each run, so the list holds only what leaving
            // the editor reports.
            inputfixture::CaughtErrors errors;
            r.leave(editor);
            // Events queued while leaving are handled before the editor is looked up again.
            QCoreApplication::processEvents();
            if (v.message.isEmpty()) {
                EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
                EXPECT_EQ(view.indexWidget(cell), nullptr);
            } else {
                // The whole list is compared, so a second report of the same refusal, for instance
                // when the focus moves, fails the test.
                EXPECT_EQ(errors.messages, QStringList{v.message});
                // The same pointer is required, not just some editor, since one closed and opened
                // again would have lost the typed text. It is an ASSERT because the next checks
                // use the editor.
                ASSERT_EQ(view.indexWidget(cell), editor) << "the editor stays open";
                EXPECT_EQ(editor->text(), typed);
                EXPECT_TRUE(editor->hasFocus());
                EXPECT_EQ(view.currentIndex(), cell);
                // Esc undoes the typing, and says nothing more.
                QTest::keyClick(editor, Qt::Key_Escape);
                QCoreApplication::processEvents();
                EXPECT_EQ(view.indexWidget(cell), nullptr);
                EXPECT_EQ(errors.messages, QStringList{v.message});
            }
            // Posts an edit still pending, so that the value is read from a stored row and the
            // next run starts in browse state.
            if (ds->State() != dsBrowse)
                ds->Post();
            ds->First();
            EXPECT_DOUBLE_EQ(importe->AsFloat(), v.kept);
        }
    }
}

// One record whose destination holds the value given.
TCustomMemDataMv *UnDestino(QObject *owner, const QString &valor)
{
    auto *ds = new TCustomMemDataMv(owner);
    // Fifteen characters are enough for "Transportista", the longest item the tests store, which
    // has thirteen.
    ds->AddField(QStringLiteral("Destino"), ftString, 15);
    ds->Open();
    ds->Append();
    ds->FieldByName(u"Destino")->SetAsString(valor);
    ds->Post();
    return ds;
}

// No view takes part: the test itself calls createEditor, setEditorData and setModelData in the
// order a Qt view does.
TEST(FixedListDelegate, OffersItsListAndWritesTheChosenValue)
{
    QObject owner;
    auto *ds = UnDestino(&owner, QStringLiteral("cliente"));
    TDataSetModel model;
    model.SetDataSet(ds);
    TFixedListDelegate delegate;
    delegate.SetItems({QStringLiteral("Cliente"), QStringLiteral("Transportista")});
    QStringList committed;
    QObject::connect(&delegate, &TFixedListDelegate::valueCommitted,
                     [&](const QModelIndex &, const QString &v) { committed << v; });
    QWidget parent;
    const QModelIndex cell = model.index(0, 0);
    // The editor is also a child of parent, but it is declared later and so deleted first, which
    // takes it off the parent's list and avoids a second deletion.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    delegate.setEditorData(combo, cell);
    // The stored value is found whatever its letter case.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Cliente"));
    combo->setCurrentIndex(1);
    delegate.setModelData(combo, &model, cell);
    // There is no view whose closing editor could trigger a post, so a pending edit is posted here
    // before the field is read.
    if (ds->State() == dsEdit)
        ds->Post();
    EXPECT_EQ(ds->FieldByName(u"Destino")->AsString(), QStringLiteral("Transportista"));
    EXPECT_EQ(committed, QStringList{QStringLiteral("Transportista")});
}

TEST(FixedListDelegate, TheEditorAndItsListShowTheItemsWholeInANarrowColumn)
{
    QObject owner;
    auto *ds = UnDestino(&owner, QStringLiteral("Cliente"));
    TDataSetModel model;
    model.SetDataSet(ds);
    QTableView view;
    view.setModel(&model);
    auto *delegate = new TFixedListDelegate(&view);
    delegate->SetItems({QStringLiteral("Cliente"), QStringLiteral("Transportista")});
    view.setItemDelegate(delegate);
    // The column is set far narrower than "Transportista", so an editor that merely filled its
    // cell would fail the width check.
    view.setColumnWidth(0, 40);
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.edit(model.index(0, 0));
    auto *combo = view.findChild<QComboBox *>(QStringLiteral("InplaceList"));
    ASSERT_NE(combo, nullptr);
    const QFontMetrics fm(combo->font());
    EXPECT_GT(combo->width(), fm.horizontalAdvance(QStringLiteral("Transportista")));
    combo->showPopup();
    // The list is measured only once it is open, because a combo box gives its popup its size when
    // showing it.
    EXPECT_GT(combo->view()->width(), fm.horizontalAdvance(QStringLiteral("Transportista")));
    combo->hidePopup();
}

// A grid whose list column is not the clerk's to edit keeps it closed on the
// keys that open the list of an edited grid.
TEST(FixedListDelegate, TheListKeysOpenTheListOnlyInAnEditedGrid)
{
    QObject owner;
    auto *ds = UnDestino(&owner, QStringLiteral("Cliente"));
    TDataSetModel model;
    model.SetDataSet(ds);
    const struct
    {
        const char *name;
        QAbstractItemView::EditTriggers triggers;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"F4, edited", QAbstractItemView::AnyKeyPressed, Qt::Key_F4, Qt::NoModifier, true},
        {"Alt+Up, edited", QAbstractItemView::AnyKeyPressed, Qt::Key_Up, Qt::AltModifier, true},
        {"F4, not edited", QAbstractItemView::NoEditTriggers, Qt::Key_F4, Qt::NoModifier, false},
        {"Alt+Down, not edited", QAbstractItemView::NoEditTriggers, Qt::Key_Down, Qt::AltModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own view, so findChild cannot pick up an editor left by the case
        // before; the model and its record are shared.
        QTableView view;
        view.setModel(&model);
        view.setEditTriggers(c.triggers);
        auto *delegate = new TFixedListDelegate(&view);
        delegate->SetItems({QStringLiteral("Cliente"), QStringLiteral("Transportista")});
        view.setItemDelegate(delegate);
        view.resize(300, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(0, 0));
        view.setFocus();
        // The key goes to the grid and not to an editor, since none is open yet. Whether a combo
        // exists afterwards tells if the grid accepted the key.
        QTest::keyClick(&view, c.key, c.modifiers);
        auto *combo = view.findChild<QComboBox *>(QStringLiteral("InplaceList"));
        EXPECT_EQ(combo != nullptr, c.opens);
        if (combo) {
            // Creating the editor is not enough: the same key press must also drop the list down,
            // with the stored value still chosen.
            EXPECT_TRUE(combo->view()->isVisible());
            EXPECT_EQ(combo->currentText(), QStringLiteral("Cliente"));
            combo->hidePopup();
        }
    }
}

} // namespace
