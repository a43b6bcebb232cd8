/*
 * Checks the splash form's texts and picture, and the log viewer's rows, file export and close
 * button. The splash asks a replaceable image source for its picture and keeps its own when that
 * gives nothing. In the log tests one modal callback serves both the viewer and the save dialog
 * opened from it, telling them apart by a cast to QFileDialog. Exported files are read back as
 * bytes, and failed saves are looked for in the recorded messages.
 */
#include "AppTestSupport.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include "app/MessageBoxPresenter.h"
#include "app/UFrmLog.h"
#include "app/ufrmMirvaSplash.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using apptest::ScopedModalRunner;

namespace {

// Images are compared because QImage's equality looks at the pixels, while QPixmap offers no such
// comparison.
QImage pictureOf(const TfrmMirvaSplash &form)
{
    return form.ImgSplash->pixmap().toImage();
}

QPixmap filled(Qt::GlobalColor color)
{
    QPixmap p(20, 10);
    p.fill(color);
    return p;
}

// The image source is shared by all splash forms, so the destructor clears it even when an
// assertion leaves the test early.
struct ScopedSplashSource
{
    explicit ScopedSplashSource(TSplashImageSource s) { SetSplashImageSource(std::move(s)); }
    ~ScopedSplashSource() { SetSplashImageSource({}); }
};

} // namespace

TEST(TfrmMirvaSplash, ShowsTheStartingTextAndTakesTheTitle)
{
    TfrmMirvaSplash form;
    EXPECT_EQ(form.objectName(), QStringLiteral("frmMirvaSplash"));
    EXPECT_EQ(form.size(), QSize(309, 87));
    EXPECT_EQ(form.lblIniciando->text(), QStringLiteral("Iniciando proceso..."));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("ImgSplash")), form.ImgSplash);

    form.SetAppTitle(QStringLiteral("Generación de COT"));
    // The getter gives back the prefixed title, not the string that was set, and the window title
    // follows it.
    EXPECT_EQ(form.AppTitle(), QStringLiteral("Iniciando... Generación de COT"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Iniciando... Generación de COT"));
}

TEST(TfrmMirvaSplash, InstallationPictureOrItsOwn)
{
    // This is taken while no test source is installed, so it serves as the reference for the
    // form's own picture.
    const QImage own = pictureOf(TfrmMirvaSplash());
    ASSERT_FALSE(own.isNull());
    struct Case
    {
        const char *name;
        TSplashImageSource source;
        bool ownPicture;
    } cases[] = {
        {"installation picture", [] { return filled(Qt::red); }, false},
        {"resource module lacks the picture", [] { return QPixmap(); }, true},
        {"resource module fails", []() -> QPixmap { throw std::runtime_error("no module"); }, true},
    };
    // A null pixmap and an exception must both end in the form's own picture; neither may escape
    // the constructor. The source has to be set before the form is built, since the picture is
    // read straight afterwards.
    for (const Case &c : cases) {
        ScopedSplashSource source(c.source);
        TfrmMirvaSplash form;
        const QImage shown = pictureOf(form);
        EXPECT_EQ(shown == own, c.ownPicture) << c.name;
        if (!c.ownPicture) {
            EXPECT_EQ(shown, filled(Qt::red).toImage()) << c.name;
        }
    }
}

class LogViewer : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    const QStringList lines = {QStringLiteral("Comprobante FC A 0001-00000012: enviado"),
                               QStringLiteral("Remito R 0003-00000140: sin transporte asignado"),
                               QStringLiteral("Código de integridad recibido")};
};

TEST_F(LogViewer, ShowsOneRowPerText)
{
    TFrmLogRepos form;
    QStringList rows;
    QString title;
    QString header;
    {
        ScopedModalRunner runner([&](QDialog &d) {
            QAbstractItemModel *model = form.TableView->model();
            for (int r = 0; r < model->rowCount(); ++r)
                rows << model->index(r, TFrmLogRepos::TableViewDescripcion).data().toString();
            header = model->headerData(0, Qt::Horizontal).toString();
            title = d.windowTitle();
            return 0;
        });
        form.ShowLog(lines);
    }
    EXPECT_EQ(rows, lines);
    EXPECT_EQ(title, QStringLiteral("Log del Proceso"));
    EXPECT_EQ(header, QStringLiteral("Descripción"));

    // The same form is shown again: the new list must replace the three earlier rows, not add to
    // them, and the title is taken as given, trailing space included.
    form.GridTitle = QStringLiteral("Resultados ");
    ScopedModalRunner runner([&](QDialog &d) {
        rows.clear();
        for (int r = 0; r < form.TableView->model()->rowCount(); ++r)
            rows << form.TableView->model()->index(r, 0).data().toString();
        title = d.windowTitle();
        return 0;
    });
    form.ShowLog({QStringLiteral("única")});
    EXPECT_EQ(rows, QStringList{QStringLiteral("única")});
    EXPECT_EQ(title, QStringLiteral("Resultados "));
}

// The callback runs twice, one call inside the other: first for the viewer, where it triggers the
// export, then for the save dialog which that opens. The suggested name must be read before
// selectFile replaces it.
TEST_F(LogViewer, SendToFileWritesExactlyTheLines)
{
    const QString target = dir.file(QStringLiteral("salida.txt"));
    TFrmLogRepos form;
    QString suggested;
    ScopedModalRunner runner([&](QDialog &d) {
        if (auto *save = qobject_cast<QFileDialog *>(&d)) {
            suggested = save->selectedFiles().value(0);
            save->selectFile(target);
            return int(QDialog::Accepted);
        }
        form.Enviaraarchivo1->trigger();
        return 0;
    });
    form.ShowLog(lines);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Log.txt")));
    // Each line, the last included, ends in CRLF, and the text is UTF-8 without a byte order mark,
    // with ó as C3 B3. The literal is split after B3 because the d that follows is a hex digit and
    // would be read as part of the escape.
    EXPECT_EQ(testsupport::readAll(target),
              QByteArray("Comprobante FC A 0001-00000012: enviado\r\n"
                         "Remito R 0003-00000140: sin transporte asignado\r\n"
                         "C\xC3\xB3" "digo de integridad recibido\r\n"));
}

// The viewer's own showing ends at once, and the export is triggered afterwards on the lines it
// still holds. Both choice and accept are captured by reference, so changing them steers the next
// save dialog.
TEST_F(LogViewer, CancelledSaveWritesNothingAndAFailedOneIsTold)
{
    TRecordingMessageBox messages;
    TFrmLogRepos form;
    const QString cancelled = dir.file(QStringLiteral("cancelado.txt"));
    const QString unwritable = dir.file(QStringLiteral("no/existe/log.txt"));
    bool accept = false;
    QString choice;
    ScopedModalRunner runner([&](QDialog &d) {
        if (auto *save = qobject_cast<QFileDialog *>(&d)) {
            save->selectFile(choice);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        }
        return 0;
    });
    form.ShowLog(lines);

    choice = cancelled;
    accept = false;
    form.Enviaraarchivo1->trigger();
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    // Cancelling is the user's choice and not a failure, so nothing is reported.
    EXPECT_TRUE(messages.Requests.isEmpty());

    choice = unwritable;
    accept = true;
    form.Enviaraarchivo1->trigger();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_TRUE(messages.Requests.first().Text.contains(QStringLiteral("log.txt")));
    EXPECT_EQ(messages.Requests.first().Icon(), TMessageIcon::Error);
}

// A save the disk has no room for is told, and leaves neither an empty file
// nor a cut copy over the one the user chose to replace.
TEST_F(LogViewer, FullDiskIsToldAndTheChosenFileStaysAsItWas)
{
    testsupport::SmallFileSystem fs;
    if (!fs.entered())
        return;
    TRecordingMessageBox messages;
    TFrmLogRepos form;
    QString choice;
    ScopedModalRunner runner([&](QDialog &d) {
        if (auto *save = qobject_cast<QFileDialog *>(&d)) {
            save->selectFile(choice);
            return int(QDialog::Accepted);
        }
        return 0;
    });
    form.ShowLog(lines);
    const QString existing = fs.file(QStringLiteral("anterior.txt"));
    // The file to be replaced must be written before fill() uses up the space.
    testsupport::writeAll(existing, "anterior\r\n");
    fs.fill();
    for (const QString &target : {fs.file(QStringLiteral("nuevo.txt")), existing}) {
        messages.Requests.clear();
        choice = target;
        form.Enviaraarchivo1->trigger();
        ASSERT_EQ(messages.Requests.size(), 1) << target.toStdString();
        EXPECT_TRUE(messages.Requests.first().Text.contains(QFileInfo(target).fileName())) << target.toStdString();
    }
    // Hidden files are listed too, so a temporary file left behind by a failed save would also
    // show up here.
    EXPECT_EQ(QDir(fs.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("anterior.txt")});
    EXPECT_EQ(testsupport::readAll(existing), QByteArray("anterior\r\n"));
}

TEST_F(LogViewer, CloseButtonEndsTheShowing)
{
    TFrmLogRepos form;
    EXPECT_EQ(form.btnCerrar->text(), QStringLiteral("&Cerrar"));
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("btnCerrar")), form.btnCerrar);
    bool visibleAfter = true;
    ScopedModalRunner runner([&](QDialog &d) {
        // The dialog is shown first so that the click has something to hide. Rejected is 0, the
        // same as the result of an unanswered dialog, so the visibility check is what proves that
        // the button closed it.
        d.show();
        form.btnCerrar->click();
        visibleAfter = d.isVisible();
        return d.result();
    });
    EXPECT_EQ(form.ShowLog(lines), int(QDialog::Rejected));
    EXPECT_FALSE(visibleAfter);
}
