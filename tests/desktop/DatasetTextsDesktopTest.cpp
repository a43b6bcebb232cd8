// No key road of the program's windows shows a text of the dataset layer
// ("Dataset not in edit or insert mode", a conversion message): every field
// of the main window's pages, of the agency settings (F6) and of the
// document selection, and the editable cells of their grids, are typed into
// with letters, pasted into, undone and left, and every message that opens
// is looked at. The dialogs are opened as the clerk opens them, modal.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "cot/UFrmConfiguracion.h"
#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWNumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The texts the dataset layer raises (its states, fields and conversions).
bool IsDatasetText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("Dataset not in edit|Cannot (modify|perform|open)|Field '|is not a valid|must have a value|"
                       "Record not found|Type mismatch|Filter expression|Desbordamiento al convertir"));
    return pattern.match(text).hasMatch();
}

class DatasetTextsDesktop : public MainWindowDesktopErrorsFixture
{
protected:
    // Letters, a paste of letters, two undos and Tab, in the focused field;
    // every message is answered with Enter. A field that keeps refusing is
    // given back its text and left.
    void Drive(QWidget *field, const std::function<void()> &focus)
    {
        const QString name = field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className())
                                                           : field->objectName();
        SCOPED_TRACE(name.toStdString());
        QList<desktop::ModalAnswer::Answer> answers;
        for (int i = 0; i < 12; ++i)
            answers << desktop::ModalAnswer::Answer{desktop::Key(Qt::Key_Return)};
        {
            desktop::ModalAnswer answer(answers);
            // The dialog the fields are in is the test's, not a message to answer.
            answer.leave(host);
            focus();
            QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
            desktop::type(QStringLiteral("ab"));
            desktop::press(Qt::Key_V, Qt::ControlModifier);
            desktop::press(Qt::Key_Z, Qt::ControlModifier);
            desktop::press(Qt::Key_Z, Qt::ControlModifier);
            desktop::press(Qt::Key_Tab);
            desktop::sync();
            // Every message answered: the window the fields are in is the
            // modal one again (none for the main window).
            ASSERT_TRUE(desktop::waitUntil([this] { return QApplication::activeModalWidget() == host; }))
                << name.toStdString() << ": a window is left open or the dialog closed";
            for (const QString &text : answer.texts())
                EXPECT_FALSE(IsDatasetText(text)) << name.toStdString() << ": " << text.toStdString();
            seen += answer.texts();
        }
    }
    // The fields of a window a clerk types into: visible, enabled and writable.
    static QList<QLineEdit *> Fields(QWidget *window, bool lookups)
    {
        QList<QLineEdit *> out;
        for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || !(e->focusPolicy() & Qt::ClickFocus))
                continue;
            if (qobject_cast<QTableView *>(e->parentWidget() ? e->parentWidget()->parentWidget() : nullptr))
                continue; // a cell's editor
            if (bool(qobject_cast<TDBLookupComboBoxMv *>(e)) == lookups)
                out << e;
        }
        return out;
    }
    void DriveFields(QWidget *window, bool lookups)
    {
        for (QLineEdit *e : Fields(window, lookups)) {
            const QString before = e->text();
            Drive(e, [e] {
                desktop::click(e);
                EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == e; }));
            });
            // A field still refusing what was typed is given back its text.
            if (desktop::focused() == e) {
                e->setText(before);
                e->setModified(false);
                desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
                answer.leave(host);
                desktop::press(Qt::Key_Tab);
                desktop::sync();
            }
        }
    }
    void DriveCells(QTableView *grid)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QModelIndex cell = grid->model()->index(0, c);
            if (grid->isColumnHidden(c) || !(grid->model()->flags(cell) & Qt::ItemIsEditable))
                continue;
            Drive(grid, [&] {
                grid->scrollTo(cell);
                desktop::click(grid->viewport(), grid->visualRect(cell).center());
            });
        }
    }
    // Every page of a window.
    void DrivePages(QWidget *window, QTabWidget *pages, bool lookups)
    {
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            ASSERT_TRUE(desktop::waitForInputFocus(window));
            DriveFields(window, lookups);
        }
    }
    void DriveMainWindow(bool lookups) { DrivePages(window.get(), window->cxPageControl1, lookups); }
    // A dialog of the main window, opened by its road and driven while it is
    // up, then closed.
    void InDialog(const std::function<void()> &open, const std::function<void(QWidget *)> &drive)
    {
        desktop::ModalAnswer dialog(QList<desktop::ModalAnswer::Answer>{desktop::ModalAnswer::Answer{}});
        dialog.onShown = [&](QWidget *modal) {
            host = modal;
            drive(modal);
            host = nullptr;
            modal->close();
        };
        open();
        ASSERT_TRUE(desktop::waitUntil([&] { return dialog.answered() == 1; }))
            << dialog.failures().join(u'\n').toStdString();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    }
    // The agency settings, with the proxy's fields open to typing.
    void DriveSettings()
    {
        InDialog([] { desktop::press(Qt::Key_F6); },
                 [&](QWidget *modal) {
                     auto *settings = qobject_cast<TfrmConfiguracion *>(modal);
                     ASSERT_NE(settings, nullptr);
                     settings->cxPageControl1->setCurrentWidget(settings->cxTabSheet2);
                     ASSERT_TRUE(desktop::waitForInputFocus(settings));
                     desktop::click(settings->cxRadioButton2);
                     DrivePages(settings, settings->cxPageControl1, false);
                 });
    }
    // The document selection, from its button; its grid with the documents
    // listed without minimums.
    void DriveSelection(bool lookups)
    {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        InDialog([&] { desktop::click(window->cxButton2); },
                 [&](QWidget *modal) {
                     auto *selection = qobject_cast<TfrmSeleccionComprobante *>(modal);
                     ASSERT_NE(selection, nullptr);
                     DriveFields(selection, lookups);
                     if (lookups)
                         return;
                     selection->edImporteMinimo->SetText(QString());
                     selection->edCantidadMinima->SetText(QString());
                     desktop::click(selection->cxButton1);
                     ASSERT_TRUE(desktop::waitUntil(
                         [&] { return selection->cxGrid1DBTableView1->model()->rowCount() > 0; }));
                     DriveCells(selection->cxGrid1DBTableView1);
                 });
    }
    void LoadDocument()
    {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        desktop::click(window->DBLookupTipoComp);
        desktop::type(QStringLiteral("FAC"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == static_cast<QWidget *>(window->txtNroComp); }));
        desktop::type(QStringLiteral("A000100000101"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] {
            return dm->cmdSeleccionComprobantes->Active() && dm->cmdSeleccionComprobantes->RecordCount() == 1;
        }));
    }
    QStringList seen;
    // The modal dialog whose fields are driven; none for the main window.
    QWidget *host = nullptr;
};

TEST_F(DatasetTextsDesktop, NoFieldOrCellOfTheWindowsShowsADatasetText)
{
    Abrir();
    DriveMainWindow(false);
    LoadDocument();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    DriveCells(window->cxGridDBTableView2);
    DriveSettings();
    DriveSelection(false);
    // The keys did reach the fields: some refused the letters with the program's own messages.
    EXPECT_FALSE(seen.isEmpty());
}

TEST_F(DatasetTextsDesktop, NoLookupComboOfTheWindowsShowsADatasetText)
{
    Abrir();
    DriveMainWindow(true);
    DriveSelection(true);
}

} // namespace
