// The file and print dialogs read in Spanish: their captions, buttons,
// labels, tool tips and the file list's column titles, as shown.
#include "forms/UCWDialogs.h"

#include "app/ModalRunner.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct Seen {
    QString title, accept, reject, lookIn, fileName, fileType;
    QStringList tips, columns;
};

Seen showFile(TOpenDialogMv &dialog, const QString &chooseFile = QString())
{
    Seen seen;
    SetModalRunner([&](QDialog &d) {
        auto &f = dynamic_cast<QFileDialog &>(d);
        auto *box = f.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        seen.title = f.windowTitle();
        seen.accept = box->button(f.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                            : QDialogButtonBox::Open)
                          ->text();
        seen.reject = box->button(QDialogButtonBox::Cancel)->text();
        seen.lookIn = f.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text();
        seen.fileName = f.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text();
        seen.fileType = f.findChild<QLabel *>(QStringLiteral("fileTypeLabel"))->text();
        for (const char *b : {"toParentButton", "newFolderButton", "listModeButton", "detailModeButton"})
            seen.tips << f.findChild<QAbstractButton *>(QLatin1StringView(b))->toolTip();
        for (int c = 0; c < 4; ++c)
            seen.columns << f.proxyModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (chooseFile.isEmpty())
            return int(QDialog::Rejected);
        f.selectFile(chooseFile);
        d.accept();
        return int(QDialog::Accepted);
    });
    dialog.Execute();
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
    const Seen seen = showFile(save, dir.file(QStringLiteral("resultados")));
    EXPECT_EQ(seen.title, QStringLiteral("Guardar como"));
    EXPECT_EQ(seen.accept, QStringLiteral("&Guardar"));
    EXPECT_EQ(seen.reject, QStringLiteral("Cancelar"));
    EXPECT_EQ(seen.lookIn, QStringLiteral("G&uardar en:"));
    EXPECT_EQ(seen.fileType, QStringLiteral("Guardar c&omo tipo:"));
    EXPECT_EQ(save.FileName, dir.file(QStringLiteral("resultados.xml")));
}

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
    printer.setOutputFormat(QPrinter::PdfFormat);
    QStringList seen;
    SetModalRunner([&](QDialog &d) {
        auto *box = d.findChild<QDialogButtonBox *>();
        seen << d.windowTitle() << box->button(QDialogButtonBox::Ok)->text()
             << box->button(QDialogButtonBox::Cancel)->text();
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

TEST(SpanishDialogs, APrintDialogAlreadyReadingAceptarIsLeftAsItIs)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Impresión"));
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("aceptar"));
    const int width = dialog.width();
    TPrintDialogMv::DoShow(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Impresión"));
    EXPECT_EQ(dialog.width(), width);
    EXPECT_NE(dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->title(), QStringLiteral("Copias"));
}

} // namespace
