// The report printer and the exports on a fixture grid: what lands in the
// PDF, the .xlsx, the text and the XML file, and files that cannot be
// written.
#include "GridOutputSupport.h"

#include "forms/uGridExport.h"
#include "forms/uPrintingSystemReportMV.h"

#include "app/ModalRunner.h"
#include "foundation/Exceptions.h"
#include "platform/win/SystemClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QHeaderView>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QTreeWidget>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace gridoutput;

namespace {

// A grid of documents: type, number, date, amount and a note, with the
// note column hidden and the amount moved before the date.
struct FixtureGrid {
    // Values follow from the row index: row 0 is FCA, 0001-00000001, 2026-12-01 and 1000.5; row 1
    // is FCB, 0001-00000002, 2026-12-02 and 1001.5. Dates repeat every ten rows, numbers and
    // amounts do not.
    explicit FixtureGrid(int rows)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Nro. Comprobante"),
                                         QStringLiteral("Fecha Emisión"), QStringLiteral("Importe"),
                                         QStringLiteral("Nota")});
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem *> items;
            auto *tipo = new QStandardItem(r % 2 ? QStringLiteral("FCB") : QStringLiteral("FCA"));
            auto *nro = new QStandardItem(QStringLiteral("0001-%1").arg(r + 1, 8, 10, QChar(u'0')));
            auto *fecha = new QStandardItem;
            // Date and amount are stored as typed values, not as text, because the exports are
            // expected to tell dates and numbers from strings.
            fecha->setData(QDate(2026, 12, 1).addDays(r % 10), Qt::EditRole);
            auto *importe = new QStandardItem;
            importe->setData(1000.5 + r, Qt::EditRole);
            auto *nota = new QStandardItem(QStringLiteral("oculta %1").arg(r));
            // The model takes ownership of the items.
            model.appendRow({tipo, nro, fecha, importe, nota});
        }
        // The model has to be set before the next two calls, since the header has no sections to
        // hide or move until then.
        view.setModel(&model);
        view.setColumnHidden(4, true);
        // Visual position 3 goes to 2, so the columns show as Tipo, Nro. Comprobante, Importe,
        // Fecha Emisión. The model's own order stays as it was, and tests that change an item use
        // the model's column numbers.
        view.horizontalHeader()->moveSection(3, 2);
    }
    // Declared before the view, so that the view is destroyed first and does not outlive its
    // model.
    QStandardItemModel model;
    QTableView view;
};

using Exporter = void (*)(const QString &, const QTableView &);

// The Excel export of a listing named as the tables below need it.
void ExportListadoToExcel(const QString &AFileName, const QTableView &AGrid)
{
    // The sheet name is a third argument, which the Exporter signature has no room for; it is
    // filled in here.
    ExportGridToExcel(AFileName, AGrid, QStringLiteral("Listado"));
}

// Holds the time at 12/12/2026 09:05 for as long as the object lives, so that the printed date and
// time can be compared with a constant.
struct Clock {
    Clock() { platform::win::SystemClock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 5)); }); }
    ~Clock() { platform::win::SystemClock::setSource({}); }
};

// Uses 120 rows, enough for several landscape pages, so that what repeats on each page can be told
// from what prints once.
TEST(PrintingSystemReport, AGridPrintsWithTheCompanyHeaderItsSubtitlesAndThePageFooter)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("listado.pdf"));
    PdfPrinters printers({QStringLiteral("Oficina"), QStringLiteral("Depósito")}, pdf);
    Clock clock;
    FixtureGrid grid(120);
    TPrintingSystemReportMV report(nullptr, QStringLiteral("Empresa de Demostración S.A."),
                                   QStringLiteral("Generación Archivo de Transporte de Bienes"), QString());
    report.ReportSubTitles = {QStringLiteral("Transportista: Expreso Sur - Patente : AB123CD"),
                              QStringLiteral("Fecha de salida : 12/12/2026 - Hora de salida: 08:30")};
    report.SetComponentToPrint(&grid.view);
    report.OrientationPortrait = false;
    // The name has blanks around it and a small first letter. The printer must still be found, and
    // be selected under its listed spelling.
    report.Execute(tdPrint, QStringLiteral("  depósito "));
    EXPECT_EQ(printers.selected, QStringList{QStringLiteral("Depósito")});

    const int pages = pdfPages(pdf);
    // The counts per page below prove nothing on a single page, so the test stops here if there is
    // just one.
    ASSERT_GT(pages, 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Empresa de Demostración S.A."))) << text.left(800).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Transportista: Expreso Sur - Patente : AB123CD")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fecha de salida : 12/12/2026 - Hora de salida: 08:30")));
    // A grid prints its subtitles as its title, not the report's title.
    EXPECT_FALSE(text.contains(QStringLiteral("Generación Archivo de Transporte de Bienes")));
    // The time set by Clock, as the page shows it.
    EXPECT_TRUE(text.contains(QStringLiteral("12/12/2026 09:05")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(pages)));
    // One occurrence per page: the company name is in the header of each page and nowhere else.
    EXPECT_EQ(text.count(QStringLiteral("Empresa de Demostración S.A.")), pages);
    // Every row once, the hidden column never; captions on every page.
    EXPECT_TRUE(text.contains(QStringLiteral("0001-00000001")));
    EXPECT_TRUE(text.contains(QStringLiteral("0001-00000120")));
    // The searched text has six zeros after the dash, which leaves two free digits of the eight:
    // 00000001 to 00000099 match, 00000100 does not. That makes 99 rows, each printed once.
    EXPECT_EQ(text.count(QStringLiteral("0001-000000")), 99);
    EXPECT_FALSE(text.contains(QStringLiteral("oculta")));
    EXPECT_EQ(text.count(QStringLiteral("Nro. Comprobante")), pages);
    // The amount before the date, as the grid shows them.
    const QString firstRow = text.split(u'\n').filter(QStringLiteral("0001-00000001")).value(0);
    // A date that is not found in this form gives index -1; the length of the line then takes its
    // place in the comparison.
    EXPECT_LT(firstRow.indexOf(QStringLiteral("1000.5")), firstRow.indexOf(QStringLiteral("12/1/26")) < 0
                                                               ? firstRow.size()
                                                               : firstRow.indexOf(QStringLiteral("12/1/26")));
}

// Three components without a printable form: a line edit, a bare widget and a label that holds
// text but no picture.
TEST(PrintingSystemReport, WhatCannotBePrintedIsRefused)
{
    TPrintingSystemReportMV report;
    FixtureGrid grid(1);
    QLineEdit edit;
    QWidget form;
    QLabel sinImagen(QStringLiteral("solo texto"));
    for (QObject *refused : std::initializer_list<QObject *>{&edit, &form, &sinImagen}) {
        // A valid grid is assigned before each refusal, so that the null component checked at the
        // end shows that a refusal also drops the earlier one.
        report.SetComponentToPrint(&grid.view);
        try {
            report.SetComponentToPrint(refused);
            ADD_FAILURE() << "no exception for " << refused->metaObject()->className();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("No es un componente valido."));
        }
        // The refused component is not kept, and neither is the grid assigned before it.
        EXPECT_EQ(report.ComponentToPrint(), nullptr);
    }
}

// A listing of rejected documents whose agency messages run 150 characters.
struct RejectedListing {
    // AUrl: each message ends in an address longer than the page.
    explicit RejectedListing(bool AUrl = false)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("T_comp"), QStringLiteral("n_comp"), QStringLiteral("fecha_emis"),
                                         QStringLiteral("cod_error"), QStringLiteral("descripcionerror")});
        for (int r = 0; r < 40; ++r) {
            // The row number is padded to three digits, so that one message is never the beginning
            // of another.
            QString message = QStringLiteral("Comprobante %1 rechazado: el CUIT del destinatario no coincide con el "
                                             "padron, verifique los datos del destinatario y del domicilio de entrega")
                                  .arg(r + 1, 3, 10, QChar(u'0'));
            // The text so far has 142 characters, so the ending is padded on the left with dots to
            // 8: "... fin1" for the first row, ".. fin40" for the last. Each message is thus 150
            // long, and its last characters are its own, which shows a cut at the end.
            message += QStringLiteral(" fin%1").arg(r + 1).rightJustified(150 - message.size(), u'.');
            // The address has no blanks, so it cannot wrap between words and has to be broken
            // inside.
            if (AUrl)
                message += QStringLiteral(" https://rentas.example/consulta?comprobante=%1&detalle=").arg(r + 1) +
                           QString(260, u'x');
            // Kept as written, for the tests to look up in the printed text.
            messages << message;
            model.appendRow({new QStandardItem(QStringLiteral("FAC")),
                             new QStandardItem(QStringLiteral("A0001%1").arg(r + 1, 8, 10, QChar(u'0'))),
                             new QStandardItem(QStringLiteral("10/12/2026")), new QStandardItem(QStringLiteral("E%1").arg(r)),
                             new QStandardItem(message)});
        }
        // The message is the last column. Its wrapped lines therefore follow each other in the
        // extracted text without another cell's text after them.
        view.setModel(&model);
    }
    // As in FixtureGrid, the model comes first so that it outlives the view.
    QStandardItemModel model;
    QTableView view;
    QStringList messages;
};

// The rejected listing reported to the office printer, which prints to a PDF file.
struct RejectedReport {
    // ASubtitles: lines of subtitle under the title.
    explicit RejectedReport(bool portrait, bool url = false, const QStringList &ASubtitles = {})
        : listing(url), report(nullptr, QStringLiteral("DEMO"), QStringLiteral("Rechazados"), ASubtitles.join(u'\n'))
    {
        // The report works on the listing's view, which this object owns, so both live equally
        // long.
        report.SetComponentToPrint(&listing.view);
        report.OrientationPortrait = portrait;
    }
    // The order of the members matters, since they are built from top to bottom: the file path
    // needs the folder, and the printers need the path. On destruction the report goes before the
    // listing it prints, and the folder goes last.
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("rechazados.pdf"));
    PdfPrinters printers{{QStringLiteral("Oficina")}, pdf};
    RejectedListing listing;
    TPrintingSystemReportMV report;
};

// Makes text comparable wherever it was wrapped: blanks, line breaks and form feeds go. It has to
// be applied to both sides of a comparison. The parameter is a copy, so the caller's text is
// unchanged.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Where pdftotext finds each word, page by page.
struct PdfWord {
    // The word as pdftotext wrote it; HTML escapes are not decoded.
    QString text;
    // In PDF points from the top left corner of the page, so a larger y is further down.
    QRectF box;
};
// Returns one list of words per page, in page order, and an empty list when the tool gives no
// output. If sizes is given, it receives one entry per page, so both can be read with the same
// index.
QList<QList<PdfWord>> pdfWords(const QString &file, QList<QSizeF> *sizes = nullptr)
{
    QList<QList<PdfWord>> pages;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // One pattern for both tags: groups 1 and 2 are a page's width and height, groups 3 to 6 a
    // word's box, group 7 its text. Matches come in document order, so each word belongs to the
    // page matched last.
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page "))) {
            pages << QList<PdfWord>();
            if (sizes)
                *sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        // Without a page there is no list to add the word to, and last() must not be called on an
        // empty list.
        if (pages.isEmpty())
            continue;
        const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
        pages.last() << PdfWord{m.captured(7), QRectF(from, to)};
    }
    return pages;
}

// Runs the rejected listing through print and preview with titles of growing size. For each case
// it looks for the complete messages, subtitles and company name, then measures where the words of
// the title lie on the page.
TEST(PrintingSystemReport, NoCharacterIsLostOnPaperOrInThePreview)
{
    struct Case {
        const char *name;
        bool portrait;
        bool preview;
        int subtitles = 0; // lines under the title
        int wordLength = 0; // else one subtitle: one word this long
        const char *company = nullptr; // else "DEMO"
    };
    // Members left out take their defaults, so the first three cases have no subtitle and the
    // company "DEMO".
    const Case cases[] = {
        {"landscape, printed", false, false},
        {"portrait, printed (the messages wrap)", true, false},
        {"landscape, previewed", false, true},
        {"portrait, a title taller than the page", true, false, 70},
        {"landscape, a title taller than the page", false, false, 45},
        {"portrait, a title of two and a half pages", true, false, 170},
        {"portrait, a subtitle of one word wider than the page", true, false, 0, 300},
        {"portrait, a company name wider than the page", true, false, 0, 0,
         "Transportadora Integral de Cargas Generales y Refrigeradas del Sur Bonaerense S.A. Sucursal FINAL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList subtitles;
        // Numbers of fixed width make each line unique. Without the zeros "Subtitulo 1" would also
        // be found in "Subtitulo 10", and the count of one below would fail.
        for (int i = 1; i <= c.subtitles; ++i)
            subtitles << QStringLiteral("Subtitulo %1").arg(i, 3, 10, QChar(u'0'));
        // Different letters at both ends show a loss on either side: "S", 300 times "y", then
        // "FIN".
        if (c.wordLength)
            subtitles << u'S' + QString(c.wordLength, u'y') + QStringLiteral("FIN");
        RejectedReport f(c.portrait, false, subtitles);
        // Replaces the name given to the constructor, before Execute builds the pages.
        if (c.company)
            f.report.CompanyName = QString::fromUtf8(c.company);
        if (c.preview) {
            // What the preview paints, painted on a PDF.
            SetModalRunner([&](QDialog &d) {
                // Stands in for the user at the preview dialog. Emitting the dialog's paint signal
                // with a PDF printer makes the report draw its pages into the file that the checks
                // below read.
                QPrinter out(QPrinter::HighResolution);
                out.setOutputFormat(QPrinter::PdfFormat);
                out.setOutputFileName(f.pdf);
                // This printer is created here, so it has to be given the orientation of the case.
                out.setPageOrientation(c.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
                emit qobject_cast<QPrintPreviewDialog *>(&d)->paintRequested(&out);
                // Closes the dialog as cancelled; the pages are already in the file.
                return int(QDialog::Rejected);
            });
            f.report.Execute(tdPreview);
            // The runner refers to f and c, which end with this round of the loop, so it is
            // removed before that.
            SetModalRunner({});
        } else {
            f.report.Execute(tdPrint);
        }
        const QString text = pdfText(f.pdf);
        const QString joined = withoutSpaces(text);
        for (const QString &message : std::as_const(f.listing.messages))
            EXPECT_TRUE(joined.contains(withoutSpaces(message))) << message.toStdString();
        // Exactly one: a line must be neither lost nor printed twice where the title passes to the
        // next page.
        for (const QString &line : std::as_const(subtitles))
            EXPECT_EQ(joined.count(withoutSpaces(line)), 1) << line.toStdString();
        // An ellipsis would mean that a text was shortened to fit.
        EXPECT_FALSE(text.contains(QStringLiteral("…")));
        if (c.company) {
            EXPECT_TRUE(joined.contains(withoutSpaces(QString::fromUtf8(c.company)))) << text.left(400).toStdString();
        }
        // The columns that do not fit continue on their own pages, their captions too.
        EXPECT_EQ(text.count(QStringLiteral("descripcionerror")), text.count(QStringLiteral("n_comp")));
        // With columns or title running on, each case needs more than one page.
        EXPECT_GT(pdfPages(f.pdf), 1);
        // Every word of the title on its page, above the footer.
        QList<QSizeF> sizes;
        const auto pages = pdfWords(f.pdf, &sizes);
        for (int n = 0; n < pages.size(); ++n) {
            // Starts at the page's height, so that a page without the footer's word is still
            // measured against its lower edge.
            qreal footerTop = sizes.value(n).height();
            for (const PdfWord &w : pages.at(n))
                if (w.text == QStringLiteral("Página"))
                    footerTop = std::min(footerTop, w.box.top());
            // Looks at the subtitles' words only. A subtitle word broken over lines comes back in
            // pieces, such as a run of "y", so a piece counts if the subtitles contain it. Pieces
            // under three characters are skipped, as they could match by chance. Without subtitles
            // there is nothing to measure.
            for (const PdfWord &w : pages.at(n)) {
                if (!subtitles.join(u' ').contains(w.text) || w.text.size() < 3)
                    continue;
                EXPECT_LE(w.box.bottom(), footerTop) << "page " << n + 1 << ": " << w.text.toStdString();
                // Together with the right edge below, this keeps a word wider than the page from
                // running over the side.
                EXPECT_GE(w.box.left(), 0) << w.text.toStdString();
                EXPECT_LE(w.box.right(), sizes.value(n).width()) << "page " << n + 1 << ": " << w.text.toStdString();
            }
        }
    }
}

// Prints a cell far taller than a page and checks by position that each of its words lands in the
// body of some page, while the short rows around it keep their order.
TEST(PrintingSystemReport, ARowTallerThanThePageContinuesOnTheNextPages)
{
    // 2,500 words in one cell of 20,000 characters, between two short rows.
    QStringList words;
    for (int i = 1; i <= 2500; ++i)
        words << QStringLiteral("p%1").arg(i, 6, 10, QChar(u'0'));
    const QString cell = words.join(u' ');
    // 2,500 words of 7 characters and 2,499 blanks between them: 17,500 + 2,499 = 19,999.
    ASSERT_EQ(cell.size(), 19999);
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Detalle")});
    model.appendRow({new QStandardItem(QStringLiteral("ANTES")), new QStandardItem(QStringLiteral("primera fila"))});
    model.appendRow({new QStandardItem(QStringLiteral("LARGA")), new QStandardItem(cell)});
    model.appendRow({new QStandardItem(QStringLiteral("DESPUES")), new QStandardItem(QStringLiteral("ultima fila"))});
    QTableView view;
    view.setModel(&model);
    for (const bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        // A new folder for each orientation, so that no PDF of the round before can be read by
        // mistake.
        testsupport::TempDir dir;
        const QString pdf = dir.file(QStringLiteral("larga.pdf"));
        PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
        TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QString(), QStringLiteral("Detalle largo"));
        report.SetComponentToPrint(&view);
        report.OrientationPortrait = portrait;
        report.Execute(tdPrint);

        const QList<QList<PdfWord>> pages = pdfWords(pdf);
        ASSERT_GT(pages.size(), 1);
        // A set, so that a word printed twice cannot make up for one that is missing.
        QSet<QString> found;
        QStringList misplaced; // words over the footer or under the header
        // Matches the cell's numbered words and leaves out the header, the footer and the other
        // rows. A word broken in two would not match and would show up as missing.
        static const QRegularExpression word(QStringLiteral("^p\\d{6}$"));
        for (int n = 0; n < pages.size(); ++n) {
            // Every word of the body between the page's header and its footer.
            double headerBottom = -1, footerTop = -1;
            for (const PdfWord &w : pages[n]) {
                if (w.text == QStringLiteral("DEMO"))
                    headerBottom = w.box.bottom();
                if (w.text == QStringLiteral("Página"))
                    footerTop = w.box.top();
            }
            // The marks start at -1, so these two checks also fail on a page that has no header or
            // no footer.
            ASSERT_GT(headerBottom, 0) << "page " << n + 1;
            ASSERT_GT(footerTop, headerBottom) << "page " << n + 1;
            for (const PdfWord &w : pages[n]) {
                if (!word.match(w.text).hasMatch())
                    continue;
                found << w.text;
                // Touching the header or the footer already counts as misplaced.
                if (w.box.bottom() >= footerTop || w.box.top() <= headerBottom)
                    misplaced << QStringLiteral("%1 on page %2").arg(w.text).arg(n + 1);
            }
        }
        EXPECT_EQ(found.size(), 2500);
        // The message names the first five words at most, as one wrong page can misplace hundreds.
        EXPECT_EQ(misplaced.size(), 0) << misplaced.mid(0, 5).join(QStringLiteral(", ")).toStdString();
        // The rows around it keep their places: before it on the first page, after it on the last.
        const QString text = pdfText(pdf);
        // pdftotext ends each page with a form feed; the empty rest after the last one is skipped.
        const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
        EXPECT_TRUE(sheets.first().contains(QStringLiteral("primera fila")));
        EXPECT_LT(text.indexOf(QStringLiteral("primera fila")), text.indexOf(QStringLiteral("p000001")));
        EXPECT_GT(text.indexOf(QStringLiteral("ultima fila")), text.indexOf(QStringLiteral("p002500")));
        // The total in the footer must agree with the pages really written.
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(pages.size())));
    }
}

// Checks the layout line by line and sheet by sheet, where the test of lost characters looks at
// the text as a whole: a wrapped message has to stay beside its document and must not move to a
// sheet of its own.
TEST(PrintingSystemReport, ALongColumnWrapsBesideTheOthers)
{
    const struct
    {
        const char *name;
        bool portrait;
        bool url; // a word longer than the page is broken, not given a sheet
    } cases[] = {
        {"landscape", false, false},
        {"portrait", true, false},
        {"landscape, an address longer than the page", false, true},
        {"portrait, an address longer than the page", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RejectedReport f(c.portrait, c.url);
        f.report.Execute(tdPrint);
        const QString text = pdfText(f.pdf);
        // Each message begins on the line of its document, on the same sheet.
        for (int r = 0; r < f.listing.messages.size(); ++r) {
            // The same form as in the listing: row 0 is A000100000001, whose line must also hold
            // "Comprobante 001".
            const QString number = QStringLiteral("A0001%1").arg(r + 1, 8, 10, QChar(u'0'));
            // value(0) gives an empty string if the number was not printed, which makes the check
            // below fail instead of reading past the list.
            const QString line = text.split(u'\n').filter(number).value(0);
            EXPECT_TRUE(line.contains(QStringLiteral("Comprobante %1").arg(r + 1, 3, 10, QChar(u'0'))))
                << line.toStdString();
        }
        for (const QString &sheet : text.split(u'\f', Qt::SkipEmptyParts)) {
            // A sheet has both captions or neither, so the message column is never parted from the
            // document numbers.
            EXPECT_EQ(sheet.contains(QStringLiteral("descripcionerror")), sheet.contains(QStringLiteral("n_comp")));
            // The same for the rows: no sheet holds beginnings of messages without document
            // numbers, or the reverse.
            EXPECT_EQ(sheet.contains(QStringLiteral("rechazado")), sheet.contains(QStringLiteral("A0001")));
        }
        // The wrapped parts joined again must give each whole message, the address included.
        const QString joined = withoutSpaces(text);
        for (const QString &message : std::as_const(f.listing.messages))
            EXPECT_TRUE(joined.contains(withoutSpaces(message))) << message.toStdString();
    }
}

// Prints four kinds of component with the same title and subtitles, and checks the order of the
// headings as well as the contents.
TEST(PrintingSystemReport, TreesListsRichTextsAndImagesPrintUnderTheTitleAndSubtitles)
{
    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("Ubicación"), QStringLiteral("Artículos")});
    // Items created with a parent belong to it and need no deletion here.
    auto *deposito = new QTreeWidgetItem(&tree, {QStringLiteral("Depósito Central"), QStringLiteral("120")});
    new QTreeWidgetItem(deposito, {QStringLiteral("Estante 4"), QStringLiteral("35")}); // collapsed: printed all the same
    QListWidget list;
    for (const auto &[day, checked] : {std::pair{"Lunes", true}, std::pair{"Martes", false}}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(day), &list);
        // The check state is expected in print as "[X]" or "[ ]" before the text.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    QTextEdit rich;
    QString html = QStringLiteral("<p><b>Aviso importante</b></p>");
    // 120 paragraphs do not fit on one page, so this component also shows that a rich text
    // continues.
    for (int i = 0; i < 120; ++i)
        html += QStringLiteral("<p>Párrafo %1 del aviso a los transportistas.</p>").arg(i + 1);
    rich.setHtml(html);
    QPixmap picture(320, 200);
    picture.fill(Qt::darkBlue);
    QLabel image;
    image.setPixmap(picture);

    // The shown texts have to appear in the PDF. The image has none and is checked through
    // pdfimages instead.
    struct Case {
        const char *name;
        QWidget *component;
        QStringList shown;
        int minPages;
    };
    const Case cases[] = {
        {"tree", &tree, {QStringLiteral("Depósito Central"), QStringLiteral("Estante 4"), QStringLiteral("Artículos")}, 1},
        {"list", &list, {QStringLiteral("[X] Lunes"), QStringLiteral("[ ] Martes")}, 1},
        {"rich text", &rich, {QStringLiteral("Aviso importante"), QStringLiteral("Párrafo 120 del aviso")}, 2},
        {"image", &image, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString pdf = dir.file(QStringLiteral("otro.pdf"));
        PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
        TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QStringLiteral("Título del informe"),
                                       QStringLiteral("Primer subtítulo\nSegundo subtítulo"));
        report.SetComponentToPrint(c.component);
        report.Execute(tdPrint);
        const QString text = pdfText(pdf);
        // The report's title, then its subtitles below it.
        const qsizetype title = text.indexOf(QStringLiteral("Título del informe"));
        EXPECT_GE(title, 0) << text.left(400).toStdString();
        // indexOf gives -1 for a missing text, so this comparison fails both when the subtitle is
        // absent and when it stands above the title.
        EXPECT_GT(text.indexOf(QStringLiteral("Primer subtítulo")), title);
        EXPECT_GT(text.indexOf(QStringLiteral("Segundo subtítulo")), text.indexOf(QStringLiteral("Primer subtítulo")));
        for (const QString &shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
        EXPECT_GE(pdfPages(pdf), c.minPages);
        if (c.component == &image) {
            // The picture leaves no words in the PDF; its entry in the list has the type "image".
            EXPECT_TRUE(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).contains(QStringLiteral("image")));
        }
    }
}

// Looks at the link that PreparePage fills, without printing. The link has to be the one of the
// component assigned last.
TEST(PrintingSystemReport, AGridLinkTakesTheSubtitlesAsItsTitleAndOneLinkAtATime)
{
    // The subtitles come as one string. A CR LF between them must not leave a CR at the end of
    // "uno".
    TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QStringLiteral("Título"), QStringLiteral("uno\r\ndos"));
    EXPECT_EQ(report.ReportSubTitles, (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    FixtureGrid a(1), b(1);
    report.SetComponentToPrint(&a.view);
    // Assigning a grid turns the report's own title off, although one was given; the subtitles
    // take its place.
    EXPECT_FALSE(report.IncludeTitle);
    report.SetComponentToPrint(&b.view);
    // Read after the second assignment, so that it is the link of grid b.
    TGridReportLink *link = report.CurrentLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Component, &b.view);
    // Carries the report's settings over to the link; the texts, fonts and orientation checked
    // below are read after this call.
    report.PreparePage();
    EXPECT_EQ(link->TitleText, QStringLiteral("uno\ndos"));
    EXPECT_EQ(link->TitleFont.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(link->TitleFont.pointSize(), 10);
    EXPECT_EQ(link->TitleAlignment, Qt::AlignLeft);
    EXPECT_TRUE(link->Portrait);
    EXPECT_EQ(link->Header[0], QStringLiteral("DEMO"));
    EXPECT_TRUE(link->HeaderFont.italic());
    EXPECT_EQ(link->HeaderFont.family(), QStringLiteral("Arial Black"));
    // Heavy, as the name says, whatever font stands in for it.
    EXPECT_GE(QFontInfo(link->HeaderFont).weight(), int(QFont::Bold));
    EXPECT_TRUE(QFontInfo(link->HeaderFont).italic());
    // The link keeps the page numbers as placeholders. The printed pages show real numbers, as in
    // "Página 1 de 3".
    EXPECT_EQ(link->Footer[2], QStringLiteral("Página [Page #] de [Total Pages]"));
    // Without header and footer every part is empty again.
    report.IncludeHeaderFooter = false;
    // Needed again, as the changed flag reaches the link through this call.
    report.PreparePage();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(link->Header[k].isEmpty());
        EXPECT_TRUE(link->Footer[k].isEmpty());
    }
}

// A report built without texts has other defaults than one built with them: landscape, and neither
// header nor footer.
TEST(PrintingSystemReport, TheOwnerOnlyReportIsLandscapeWithoutHeaderFooterOrTitle)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("simple.pdf"));
    PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
    TPrintingSystemReportMV report;
    // A company name is set on purpose, so that its absence from the page is due to the header
    // being off.
    report.CompanyName = QStringLiteral("No se imprime");
    FixtureGrid grid(3);
    report.SetComponentToPrint(&grid.view);
    report.Execute(tdPrint);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("0001-00000003")));
    EXPECT_FALSE(text.contains(QStringLiteral("No se imprime")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página")));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QString size = info.split(u'\n').filter(QStringLiteral("Page size")).value(0);
    // A line such as "Page size: 842 x 595 pts" splits into "Page", "size:", "842", "x", "595" and
    // so on, so part 2 is the width and part 4 the height.
    const QStringList parts = size.split(u' ', Qt::SkipEmptyParts);
    // Part 4 is read below, so five parts are the least the line must have.
    ASSERT_GE(parts.size(), 5);
    EXPECT_GT(parts[2].toDouble(), parts[4].toDouble()) << size.toStdString(); // wider than tall
}

// Covers three ways out of Execute: a known printer prints without a dialog, an unknown one brings
// up the print dialog, and a preview opens its own dialog.
TEST(PrintingSystemReport, SelectionShowsThePrintDialogUnlessAnInstalledPrinterIsNamed)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("sel.pdf"));
    PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
    FixtureGrid grid(2);
    TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QString(), QString());
    report.SetComponentToPrint(&grid.view);
    QStringList dialogs;
    // Records which dialogs would open and cancels each of them; the title is noted for the print
    // dialog only.
    SetModalRunner([&](QDialog &d) {
        dialogs << d.objectName();
        if (auto *p = qobject_cast<QPrintDialog *>(&d))
            dialogs << p->windowTitle();
        return int(QDialog::Rejected);
    });
    // Written in capitals: an installed printer is recognised whatever the case of its letters.
    report.Execute(tdSelection, QStringLiteral("OFICINA"));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
    // Removed so that the check after the next Execute cannot see the file of this one.
    QFile::remove(pdf);
    report.Execute(tdSelection, QStringLiteral("No instalada"));
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("PrintDialog"), QStringLiteral("Imprimir")}));
    // The cancelled dialog must leave nothing printed.
    EXPECT_FALSE(QFile::exists(pdf));
    dialogs.clear();
    report.Execute(tdPreview);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("PrintPreview")});
    // The runner refers to the local list, so it must not outlast the test.
    SetModalRunner({});
}

struct OptionCase {
    // Becomes part of the test's name, for which googletest accepts letters, digits and
    // underscores.
    const char *name;
    bool fit;
    bool title; // the report's own title turned on after the grid was assigned
    // Whether the last column's text must be found unshortened.
    bool wholeTexts;
};

// One run per row of the table at the end of the suite.
class PrintingOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PrintingOptions, FitToPageAndTheReportTitle)
{
    const OptionCase &c = GetParam();
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("ancho.pdf"));
    PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
    // Twelve columns of long texts: wider than a landscape page.
    QStandardItemModel model(2, 12);
    for (int col = 0; col < 12; ++col) {
        model.setHeaderData(col, Qt::Horizontal, QStringLiteral("Columna %1").arg(col));
        for (int r = 0; r < 2; ++r)
            model.setItem(r, col, new QStandardItem(QStringLiteral("texto-largo-de-la-columna-%1-fila-%2").arg(col).arg(r)));
    }
    QTableView view;
    view.setModel(&model);
    TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QStringLiteral("Título del informe"),
                                   QStringLiteral("Subtítulo"));
    report.SetComponentToPrint(&view);
    report.OrientationPortrait = false;
    report.AjustaAPagina = c.fit;
    // Set after the component, because assigning the grid switches the title off.
    report.IncludeTitle = c.title;
    report.Execute(tdPrint);
    // Joins line breaks and runs of blanks into single blanks, so that the layout's spacing does
    // not matter.
    const QString text = pdfText(pdf).simplified();
    // Column 11 is the last of the twelve, the first to suffer when the width runs out.
    EXPECT_EQ(text.contains(QStringLiteral("texto-largo-de-la-columna-11-fila-1")), c.wholeTexts) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("Título del informe")), c.title);
    // The grid prints either the report's title or its subtitles, not both.
    EXPECT_EQ(text.contains(QStringLiteral("Subtítulo")), !c.title);
}

// The three rows keep the texts whole: at normal scale over several pages, and fitted to the page
// without and with the title.
INSTANTIATE_TEST_SUITE_P(Table, PrintingOptions,
                         ::testing::Values(OptionCase{"normal_scale_continues_on_further_pages", false, false, true},
                                           OptionCase{"fit_to_page_keeps_texts", true, false, true},
                                           OptionCase{"report_title", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Fitted to the page, however many columns and whatever the rounding of the
// scale, the table is one band: every caption on the first page.
TEST(PrintingSystemReport, FitToPageKeepsEveryColumnOnOnePage)
{
    for (bool portrait : {true, false}) {
        // Four widths in two orientations make eight different scales to round.
        for (int columns = 12; columns <= 15; ++columns) {
            SCOPED_TRACE(std::to_string(columns) + (portrait ? " portrait" : " landscape"));
            testsupport::TempDir dir;
            const QString pdf = dir.file(QStringLiteral("ajustado.pdf"));
            PdfPrinters printers({QStringLiteral("Oficina")}, pdf);
            QStandardItemModel model(3, columns);
            for (int col = 0; col < columns; ++col) {
                model.setHeaderData(col, Qt::Horizontal, QStringLiteral("Col%1").arg(col));
                for (int r = 0; r < 3; ++r)
                    model.setItem(r, col, new QStandardItem(QStringLiteral("celda-larga-%1-%2-xxxxxxxxxxxx").arg(col).arg(r)));
            }
            QTableView view;
            view.setModel(&model);
            TPrintingSystemReportMV report(nullptr, QStringLiteral("DEMO"), QStringLiteral("Ajustado"), QString());
            report.SetComponentToPrint(&view);
            report.OrientationPortrait = portrait;
            report.AjustaAPagina = true;
            report.Execute(tdPrint);
            EXPECT_EQ(pdfPages(pdf), 1);
            const auto pages = pdfWords(pdf);
            ASSERT_FALSE(pages.isEmpty());
            // Compared as whole words: a search in the running text would find "Col1" inside
            // "Col12" even if column 1 were missing.
            QStringList words;
            for (const PdfWord &w : pages.first())
                words << w.text;
            for (int col = 0; col < columns; ++col)
                EXPECT_TRUE(words.contains(QStringLiteral("Col%1").arg(col))) << col;
        }
    }
}

// ---- exports ----

TEST(GridExport, ExcelHasTheVisibleColumnsCaptionsAndTypedCells)
{
    // Reads the workbook back cell by cell. Row 1 holds the captions, so the grid's row r is the
    // sheet's row r + 2.
    testsupport::TempDir dir;
    FixtureGrid grid(3);
    const QString file = dir.file(QStringLiteral("grilla.xlsx"));
    ExportGridToExcel(file, grid.view, QStringLiteral("Comprobantes Aceptados"));
    EXPECT_EQ(xlsxSheets(file), QStringList{QStringLiteral("Comprobantes Aceptados")});
    const auto cells = xlsxCells(file);
    // The captions follow the order on screen, with the amount before the date, not the order of
    // the model.
    const QStringList captions = {cells.value(QStringLiteral("A1")).value, cells.value(QStringLiteral("B1")).value,
                                  cells.value(QStringLiteral("C1")).value, cells.value(QStringLiteral("D1")).value};
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Tipo"), QStringLiteral("Nro. Comprobante"),
                                     QStringLiteral("Importe"), QStringLiteral("Fecha Emisión")}));
    // Four columns are visible, so nothing may stand in a fifth: the hidden note is left out.
    EXPECT_FALSE(cells.contains(QStringLiteral("E1")));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).value, QStringLiteral("FCA"));
    EXPECT_EQ(cells.value(QStringLiteral("B4")).value, QStringLiteral("0001-00000003"));
    // A cell without a type is a number, so the amount can be used in sums; text would have the
    // type "s".
    EXPECT_EQ(cells.value(QStringLiteral("C2")).type, QString());
    EXPECT_EQ(cells.value(QStringLiteral("C2")).value, QStringLiteral("1000.5"));
    EXPECT_EQ(cells.value(QStringLiteral("D3")).type, QString());
    // D3 is the second document, dated 2026-12-02, stored as the day count 46358. The style
    // checked next makes the number show as a date.
    EXPECT_EQ(cells.value(QStringLiteral("D3")).value, serial(QDate(2026, 12, 2)));
    EXPECT_NE(cells.value(QStringLiteral("D3")).style, 0); // a date format
    // Captions and three documents end at row 4.
    EXPECT_FALSE(cells.contains(QStringLiteral("A5")));
}

// Excel refuses a workbook whose sheet name it cannot take; any listing's name gives one it takes.
TEST(GridExport, ExcelSheetIsNamedAfterTheListingAsExcelAllows)
{
    // Refused characters turn into blanks and runs of blanks into one. Cutting "Comprobantes
    // rechazados por la agencia" to 31 characters leaves a blank at the end, which goes too, so 30
    // remain. A name with nothing left becomes "Hoja1".
    const struct
    {
        const char *name;
        QString listing, sheet;
    } cases[] = {
        {"accents kept", QStringLiteral("Selección de comprobantes"), QStringLiteral("Selección de comprobantes")},
        {"refused characters", QStringLiteral("Envíos 12/12: [a*b?] c\\d"), QStringLiteral("Envíos 12 12 a b c d")},
        {"cut to 31", QStringLiteral("Comprobantes rechazados por la agencia"), QStringLiteral("Comprobantes rechazados por la")},
        {"apostrophes around", QStringLiteral("'Errores'"), QStringLiteral("Errores")},
        {"nothing left", QStringLiteral(" /?* "), QStringLiteral("Hoja1")},
    };
    testsupport::TempDir dir;
    FixtureGrid grid(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is checked by itself first, then as it stands in a real workbook.
        EXPECT_EQ(ExcelSheetName(c.listing), c.sheet);
        const QString file = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ExportGridToExcel(file, grid.view, c.listing);
        EXPECT_EQ(xlsxSheets(file), QStringList{c.sheet});
        // A cell is read as well, since a workbook with the right sheet name could still lack its
        // contents.
        EXPECT_EQ(xlsxCells(file).value(QStringLiteral("A2")).value, QStringLiteral("FCA"));
    }
}

TEST(GridExport, TextIsFixedWidthColumnsTwoBlanksApart)
{
    testsupport::TempDir dir;
    FixtureGrid grid(2);
    // A tab and a line break inside a cell stay on its line, in its column.
    grid.model.item(1, 0)->setText(QStringLiteral("F\tC\nB"));
    const QString file = dir.file(QStringLiteral("grilla.txt"));
    ExportGridToText(file, grid.view);
    // Read as bytes, because the line ends and the one-byte accents are part of what is checked.
    const QByteArray bytes = testsupport::readAll(file);
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at LF leaves the CR at the end of each line, which the comparisons below include.
    ASSERT_EQ(lines.size(), 4); // caption, two rows, the empty rest after the last CR LF
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // "Fecha Emisión" in Windows-1252.
    EXPECT_EQ(lines[0], QByteArray("Tipo ") + "  Nro. Comprobante" + "  Importe" + "  Fecha Emisi\xf3n\r");
    // Each column is as wide as its widest text: 5 for the type because of "F C B", 16 for the
    // number, 7 for the amount and 13 for the date, the last two from their captions. Text is
    // filled up on the right, the amount on the left, and the last column is filled up too.
    EXPECT_EQ(lines[1], QByteArray("FCA  ") + "  0001-00000001   " + "   1000.5" + "  2026-12-01   \r");
    // The tab and the line break have each become one blank.
    EXPECT_EQ(lines[2], QByteArray("F C B") + "  0001-00000002   " + "   1001.5" + "  2026-12-02   \r");
}

TEST(GridExport, XmlHoldsColumnsAndTypedRows)
{
    testsupport::TempDir dir;
    FixtureGrid grid(2);
    // Empties the second document's amount, to see what an empty cell does to its column and its
    // row.
    grid.model.item(1, 3)->setData(QVariant(), Qt::EditRole);
    const QString file = dir.file(QStringLiteral("grilla.xml"));
    ExportGridToXML(file, grid.view);
    QXmlStreamReader x(testsupport::readAll(file));
    QStringList columns, cells;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QStringLiteral("columna"))
            columns << x.attributes().value(QStringLiteral("nombre")).toString() + u'|' +
                           x.attributes().value(QStringLiteral("tipo")).toString();
        else if (x.name() == QStringLiteral("celda")) {
            const QString name = x.attributes().value(QStringLiteral("nombre")).toString();
            // The name is taken before this call, since reading the text moves the reader past the
            // start tag and its attributes.
            cells << name + u'=' + x.readElementText();
        }
    }
    // The loop also ends at a syntax error, so this comes before the lists are compared.
    ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
    // One empty amount does not change the column's type, which stays "numero".
    EXPECT_EQ(columns, (QStringList{QStringLiteral("Tipo|texto"), QStringLiteral("Nro. Comprobante|texto"),
                                    QStringLiteral("Importe|numero"), QStringLiteral("Fecha Emisión|fecha")}));
    // The empty amount is written as an empty element, so each row has the same four cells.
    EXPECT_EQ(cells, (QStringList{QStringLiteral("Tipo=FCA"), QStringLiteral("Nro. Comprobante=0001-00000001"),
                                  QStringLiteral("Importe=1000.5"), QStringLiteral("Fecha Emisión=2026-12-01"),
                                  QStringLiteral("Tipo=FCB"), QStringLiteral("Nro. Comprobante=0001-00000002"),
                                  QStringLiteral("Importe="), QStringLiteral("Fecha Emisión=2026-12-02")}));
}

// Any text a cell holds gives a file every reader takes, and a new export
// gets the permissions the user's umask gives any new file.
TEST(GridExport, AnyTextGivesAReadableFileWithTheUsersPermissions)
{
    testsupport::TempDir dir;
    FixtureGrid grid(2);
    // Holds characters that XML 1.0 does not allow: NUL, escape, vertical tab, U+FFFE and half of
    // a surrogate pair. Each is expected back as one blank.
    const QString raro = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0x1b) + QStringLiteral("c\vd")
                         + QChar(0xfffe) + QStringLiteral("e") + QChar(0xd800) + QStringLiteral("f");
    grid.model.item(0, 1)->setText(raro);
    // Longer than a sheet's cell takes: it goes in cut, with its mark, never as an empty cell.
    const QString largo = QString(40000, u'E') + QStringLiteral("FIN");
    // The second document's type, which lands in cell A3; the repeated characters below go to A2.
    grid.model.item(1, 0)->setText(largo);
    // Counted in UTF-16 units: 20,000 characters of two units each are too many.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    grid.model.item(0, 0)->setText(emoji.repeated(20000));
    // The umask belongs to the whole process, so the old one is put back when the object goes.
    struct Mask
    {
        explicit Mask(mode_t m) : old(::umask(m)) {}
        ~Mask() { ::umask(old); }
        mode_t old;
    };
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        const Mask m(mask);
        // With 022 others may read the new file, with 077 they may not.
        const QFileDevice::Permissions otros = mask == 022 ? QFileDevice::ReadOther : QFileDevice::Permissions();
        const struct
        {
            const char *ext;
            Exporter exportar;
        } kinds[] = {{"xlsx", &ExportListadoToExcel}, {"txt", &ExportGridToText}, {"xml", &ExportGridToXML}};
        for (const auto &k : kinds) {
            SCOPED_TRACE(std::string(k.ext) + (mask == 022 ? " 022" : " 077"));
            // The mask is in the file name (18 and 63 in decimal), so each round creates new
            // files. One that already existed would say nothing about the umask.
            const QString file = dir.file(QStringLiteral("raro%1.").arg(int(mask)) + QString::fromLatin1(k.ext));
            ASSERT_NO_THROW(k.exportar(file, grid.view));
            // The bit for writing by others is compared too, and is expected off under both masks.
            EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), otros);
            EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadOwner);
        }
        const QString xml = dir.file(QStringLiteral("raro%1.xml").arg(int(mask)));
        QXmlStreamReader x(testsupport::readAll(xml));
        QStringList numeros;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QStringLiteral("celda")
                && x.attributes().value(QStringLiteral("nombre")) == QStringLiteral("Nro. Comprobante"))
                numeros << x.readElementText();
        }
        ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
        // The first document's number, with a blank for each refused character.
        EXPECT_EQ(numeros.value(0), QStringLiteral("a b c d e f"));
        const auto cells = xlsxCells(dir.file(QStringLiteral("raro%1.xlsx").arg(int(mask))));
        // The row after the odd text is intact, so the sheet did not break off there.
        EXPECT_EQ(cells.value(QStringLiteral("B3")).value, QStringLiteral("0001-00000002"));
        EXPECT_EQ(cells.value(QStringLiteral("B2")).value, QStringLiteral("a b c d e f"));
        const QString cortado = cells.value(QStringLiteral("A3")).value;
        // 32,767 is the most Excel takes in a cell. The mark has four characters, so 32,763 of the
        // text remain.
        EXPECT_EQ(cortado.size(), 32767);
        EXPECT_TRUE(cortado.startsWith(QString(32000, u'E')));
        EXPECT_TRUE(cortado.endsWith(QStringLiteral(" [\u2026]"))) << cortado.right(10).toStdString();
        // Cut between two characters, never inside one.
        const QString emojis = cells.value(QStringLiteral("A2")).value;
        // After the mark, 32,763 units are left, an odd number. 16,381 characters of two units use
        // 32,762 of them, and the last unit stays unused rather than holding half a character.
        EXPECT_EQ(emojis, emoji.repeated(16381) + QStringLiteral(" [\u2026]"));
    }
}

// The file-size limit stands for a full disk: writes past it fail.
struct FullDisk {
    // The limit counts for each file this process writes, so the object should live only around
    // the export under test.
    explicit FullDisk(rlim_t bytes)
    {
        // By default this signal ends the process. Ignored, it lets the write return an error,
        // which the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit l = old;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the
        // limit again without special rights.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    // The limits found at the start, for the destructor to restore.
    rlimit old{};
};

// Each run gets a file extension and the exporter that goes with it.
class GridExportFailure : public ::testing::TestWithParam<std::pair<const char *, Exporter>> {};

// Two failures per format: a folder that does not exist, and a write that stops halfway over an
// earlier file.
TEST_P(GridExportFailure, AFileThatCannotBeWrittenSaysSoAndLeavesNoHalfFile)
{
    testsupport::TempDir dir;
    // 2,000 rows, so that the output passes the 4,096 bytes allowed below in each of the formats.
    FixtureGrid grid(2000);
    const QString missing = dir.file(QStringLiteral("no-existe/salida.") + QString::fromUtf8(GetParam().first));
    try {
        GetParam().second(missing, grid.view);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No se pudo escribir el archivo "))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(missing));

    const QString file = dir.file(QStringLiteral("salida.") + QString::fromUtf8(GetParam().first));
    // An earlier export under the same name, to see whether a failed one destroys it.
    testsupport::writeAll(file, QByteArray("anterior"));
    {
        // The block lifts the limit as soon as the export has failed.
        FullDisk full(4096);
        EXPECT_THROW(GetParam().second(file, grid.view), Exception);
    }
    // The old contents are still there, so the failed export did not cut or replace them.
    EXPECT_EQ(testsupport::readAll(file), QByteArray("anterior"));
    // Hidden files are listed too, so that a temporary file left behind would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

// The extension also names the test run.
INSTANTIATE_TEST_SUITE_P(Table, GridExportFailure,
                         ::testing::Values(std::make_pair("xlsx", &ExportListadoToExcel),
                                           std::make_pair("txt", &ExportGridToText),
                                           std::make_pair("xml", &ExportGridToXML)),
                         [](const auto &info) { return std::string(info.param.first); });

} // namespace
