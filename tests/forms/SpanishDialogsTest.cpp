// The file and print dialogs read in Spanish: their captions, buttons,
// labels, tool tips and the file list's column titles, as shown.
#include "forms/UCWDialogs.h"

#include "app/ModalRunner.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTreeView>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Holds copies of the dialog's texts, so a test can compare them after Execute has returned. The
// tips come in the order up, new folder, list, detail; the columns follow model columns 0 to 3.
struct Seen {
    QString title, accept, reject, lookIn, fileName, fileType;
    QStringList tips, columns;
};

// Runs the dialog once with a modal runner in the user's place and returns what it read. An empty
// chooseFile cancels; any other value is selected and accepted, so the caller can then check what
// Execute left in the dialog object, such as FileName.
Seen showFile(TOpenDialogMv &dialog, const QString &chooseFile = QString())
{
    Seen seen;
    SetModalRunner([&](QDialog &d) {
        // The reference cast throws std::bad_cast if another kind of dialog arrives. The child
        // names looked up below are those of Qt's own widget-based file dialog, so the reading
        // depends on that dialog and not a native one being shown.
        auto &f = dynamic_cast<QFileDialog &>(d);
        auto *box = f.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        seen.title = f.windowTitle();
        // The button box holds Save or Open according to the accept mode, so the same helper
        // serves both kinds of dialog.
        seen.accept = box->button(f.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                            : QDialogButtonBox::Open)
                          ->text();
        seen.reject = box->button(QDialogButtonBox::Cancel)->text();
        seen.lookIn = f.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text();
        seen.fileName = f.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text();
        seen.fileType = f.findChild<QLabel *>(QStringLiteral("fileTypeLabel"))->text();
        for (const char *b : {"toParentButton", "newFolderButton", "listModeButton", "detailModeButton"})
            seen.tips << f.findChild<QAbstractButton *>(QLatin1StringView(b))->toolTip();
        // QFileDialog has no proxy model until one is set, so these titles come from the proxy
        // that was installed before the runner is called.
        for (int c = 0; c < 4; ++c)
            seen.columns << f.proxyModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (chooseFile.isEmpty())
            return int(QDialog::Rejected);
        f.selectFile(chooseFile);
        // accept() lets QFileDialog process the selected name; the code returned next is fixed
        // here, not read back from the dialog.
        d.accept();
        return int(QDialog::Accepted);
    });
    dialog.Execute();
    // The runner holds references to this function's locals, so it must be removed before they go
    // out of scope.
    SetModalRunner({});
    return seen;
}

TEST(SpanishDialogs, OpenDialogReadsInSpanish)
{
    TOpenDialogMv open;
    const Seen seen = showFile(open);
    EXPECT_EQ(seen.title, QStringLiteral("Abrir"));
    EXPECT_EQ(seen.accept, QStringLiteral("&Abrir"));
    EXPECT_EQ(seen.reject, QStringLiteral("Cancelar"));
    EXPECT_EQ(seen.lookIn, QStringLiteral("&Buscar en:"));
    EXPECT_EQ(seen.fileName, QStringLiteral("&Nombre:"));
    EXPECT_EQ(seen.fileType, QStringLiteral("Archivos de &tipo:"));
    EXPECT_EQ(seen.tips, (QStringList{QStringLiteral("Subir un nivel"), QStringLiteral("Crear nueva carpeta"),
                                      QStringLiteral("Lista"), QStringLiteral("Detalles")}));
    EXPECT_EQ(seen.columns, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Tamaño"), QStringLiteral("Tipo"),
                                         QStringLiteral("Modificado")}));
    // A title given by the caller replaces the default "Abrir", even on a dialog object that has
    // already been shown once.
    open.Title = QStringLiteral("Elegir archivo");
    EXPECT_EQ(showFile(open).title, QStringLiteral("Elegir archivo"));
}

TEST(SpanishDialogs, SaveDialogReadsForSavingAndHandsBackTheFile)
{
    testsupport::TempDir dir;
    TSaveDialogMv save;
    save.Filter = QStringLiteral("Archivos XML (*.xml)|*.XML");
    save.DefaultExt = QStringLiteral("xml");
    save.InitialDir = dir.path();
    // The chosen name has no extension, so DefaultExt completes it: "resultados" with "xml" must
    // come back as "resultados.xml", with its full path.
    const Seen seen = showFile(save, dir.file(QStringLiteral("resultados")));
    EXPECT_EQ(seen.title, QStringLiteral("Guardar como"));
    EXPECT_EQ(seen.accept, QStringLiteral("&Guardar"));
    EXPECT_EQ(seen.reject, QStringLiteral("Cancelar"));
    EXPECT_EQ(seen.lookIn, QStringLiteral("G&uardar en:"));
    EXPECT_EQ(seen.fileType, QStringLiteral("Guardar c&omo tipo:"));
    EXPECT_EQ(save.FileName, dir.file(QStringLiteral("resultados.xml")));
}

TEST(SpanishDialogs, TheFileListShowsSizesKindsAndDatesInSpanish)
{
    testsupport::TempDir dir;
    // The two sizes pin down the rounding: 1500 bytes is about 1.46 KB and must read "2 KB", and
    // 10 bytes must read "1 KB", so sizes go up to the next whole KB.
    testsupport::writeAll(dir.file(QStringLiteral("datos.txt")), QByteArray(1500, 'x'));
    testsupport::writeAll(dir.file(QStringLiteral("informe.abc")), QByteArray(10, 'x'));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Exportados")));
    // Day, month, hour and minute are all single digits, so the expected "05/03/2024 09:07" checks
    // both the zero padding and that the day comes before the month.
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    {
        // setFileTime works on an open file, and the block closes it again before the dialog lists
        // the folder.
        QFile f(dir.file(QStringLiteral("datos.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // Keyed by the name in column 0, so the checks do not depend on the order in which the list
    // sorts its rows.
    QMap<QString, QStringList> shown;
    SetModalRunner([&](QDialog &d) {
        auto &f = dynamic_cast<QFileDialog &>(d);
        auto *view = f.findChild<QTreeView *>(QStringLiteral("treeView"));
        QAbstractItemModel *m = f.proxyModel();
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) == 3; }));
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
            // Starts at column 1, so cells holds size, kind and date at positions 0, 1 and 2.
            QStringList cells;
            for (int c = 1; c < 4; ++c)
                cells << m->index(r, c, view->rootIndex()).data().toString();
            shown.insert(m->index(r, 0, view->rootIndex()).data().toString(), cells);
        }
        return int(QDialog::Rejected);
    });
    TOpenDialogMv open;
    open.InitialDir = dir.path();
    open.Execute();
    SetModalRunner({});
    EXPECT_EQ(shown.value(QStringLiteral("datos.txt")),
              (QStringList{QStringLiteral("2 KB"), QStringLiteral("Documento de texto"), QStringLiteral("05/03/2024 09:07")}));
    // Only datos.txt was given a known modification time, so mid(0, 2) leaves the date out for the
    // other two entries.
    EXPECT_EQ(shown.value(QStringLiteral("informe.abc")).mid(0, 2),
              (QStringList{QStringLiteral("1 KB"), QStringLiteral("Archivo ABC")}));
    EXPECT_EQ(shown.value(QStringLiteral("Exportados")).mid(0, 2),
              (QStringList{QString(), QStringLiteral("Carpeta de archivos")}));
}

// The stages build on each other: the accepted save records the folder, the cancelled runs rely on
// that record, and the last run needs the recorded folder deleted. Reordering them changes what is
// tested.
TEST(SpanishDialogs, OpensInTheFolderLastUsedElseInTheUsersDocuments)
{
    testsupport::TempDir docs, other;
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end.
    const QByteArray oldDocs = qgetenv("GENCOT_DOCUMENTS");
    qputenv("GENCOT_DOCUMENTS", docs.path().toUtf8());
    const QString elsewhere = other.file(QStringLiteral("lejos"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QString openedIn;
    QString choose;
    // One runner serves every Execute in this test. Changing choose between runs decides whether
    // it cancels or accepts, and openedIn is overwritten each time.
    SetModalRunner([&](QDialog &d) {
        auto &f = dynamic_cast<QFileDialog &>(d);
        // Both sides of the comparisons use canonical paths, because a temporary folder may be
        // reached through a symbolic link and would then have two spellings.
        openedIn = QDir(f.directory()).canonicalPath();
        if (choose.isEmpty())
            return int(QDialog::Rejected);
        f.selectFile(choose);
        d.accept();
        return int(QDialog::Accepted);
    });
    TSaveDialogMv save;
    // A folder given by the window wins; the file chosen there is remembered.
    save.InitialDir = elsewhere;
    // The file need not exist, since a save dialog accepts a new name.
    choose = QDir(elsewhere).filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(openedIn, QDir(elsewhere).canonicalPath());
    // Without one (or with one that is gone), the folder last used.
    choose.clear();
    // The missing folder lies inside docs, so falling back to its parent or to the documents would
    // give docs and not the expected elsewhere.
    for (const QString &given : {QString(), docs.file(QStringLiteral("no-existe"))}) {
        save.InitialDir = given;
        // The accepted run leaves a full path in FileName; clearing it keeps that path from being
        // what leads the dialog to the folder.
        save.FileName.clear();
        save.Execute();
        EXPECT_EQ(openedIn, QDir(elsewhere).canonicalPath()) << given.toStdString();
    }
    // That folder gone too: the user's documents, never the working folder.
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    // InitialDir still holds the missing folder from the loop's last pass.
    save.InitialDir.clear();
    save.Execute();
    EXPECT_EQ(openedIn, QDir(docs.path()).canonicalPath());
    SetModalRunner({});
    qputenv("GENCOT_DOCUMENTS", oldDocs);
}

// Filters come as description and pattern pairs split by "|". The description's own "(*.xml)" is
// not repeated, lower case precedes upper case even when the pattern was given as "*.XML",
// semicolons become spaces, and "*.*", having no letters, appears once.
TEST(SpanishDialogs, FiltersTakeBothLetterCases)
{
    EXPECT_EQ(TOpenDialogMv::NameFilters(QStringLiteral("Archivos XML (*.xml)|*.XML")),
              QStringList{QStringLiteral("Archivos XML (*.xml *.XML)")});
    EXPECT_EQ(TOpenDialogMv::NameFilters(QStringLiteral("Texto|*.txt;*.prn|Todos|*.*")),
              (QStringList{QStringLiteral("Texto (*.txt *.TXT *.prn *.PRN)"), QStringLiteral("Todos (*.*)")}));
}

TEST(SpanishDialogs, PrintDialogReadsInSpanish)
{
    QPrinter printer;
    // PDF output lets the dialog be built without an installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    QStringList seen;
    SetModalRunner([&](QDialog &d) {
        auto *box = d.findChild<QDialogButtonBox *>();
        seen << d.windowTitle() << box->button(QDialogButtonBox::Ok)->text()
             << box->button(QDialogButtonBox::Cancel)->text();
        // The order of these names must match the expected list: title and two buttons, then three
        // group titles, then five option texts, eleven in all. "Imprimir" therefore appears twice,
        // as window title and as the title of gbPrintRange.
        for (const char *g : {"gbPrintRange", "groupBox", "printerGroup"})
            seen << d.findChild<QGroupBox *>(QLatin1StringView(g))->title();
        for (const char *b : {"printAll", "printSelection", "printRange", "collate", "properties"})
            seen << d.findChild<QAbstractButton *>(QLatin1StringView(b))->text();
        return int(QDialog::Rejected);
    });
    TPrintDialogMv dialog;
    EXPECT_FALSE(dialog.Execute(printer));
    SetModalRunner({});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Imprimir"), QStringLiteral("Aceptar"), QStringLiteral("Cancelar"),
                                 QStringLiteral("Imprimir"), QStringLiteral("Copias"), QStringLiteral("Impresora"),
                                 QStringLiteral("&Todo"), QStringLiteral("&Selección"), QStringLiteral("&Páginas"),
                                 QStringLiteral("&Organizar"), QStringLiteral("P&ropiedades")}));
}

// Calls DoShow directly on a dialog whose OK button already reads "aceptar". The lower case shows
// that the recognition ignores letter case, and the window title must survive unchanged.
TEST(SpanishDialogs, APrintDialogAlreadyReadingAceptarIsLeftAsItIs)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Impresión"));
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("aceptar"));
    // Taken before DoShow so that any resizing it did would show.
    const int width = dialog.width();
    TPrintDialogMv::DoShow(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Impresión"));
    EXPECT_EQ(dialog.width(), width);
    // The copies group must not have become "Copias", which proves that the inner texts were
    // skipped as well as the title.
    EXPECT_NE(dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->title(), QStringLiteral("Copias"));
}

} // namespace
