// The "Enviar a" dialog: which lines it offers on which machine, the fixed
// table of each destination, the keys and clicks that choose a line, and
// where the last choice is kept.
#include "forms/UCWPrntDestDlgMv.h"
#include "forms/UFrmDestinosExportacion.h"
#include "forms/uQvPrinters.h"

#include "app/ModalRunner.h"
#include "foundation/Exceptions.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A machine with or without printers for the length of a test.
struct Printers {
    // Replaces the source of printers: one function answers the whole list, another its first
    // name. With an empty list, value(0) gives an empty string instead of failing.
    explicit Printers(QStringList names)
    {
        SetPrintersSource({[names] { return names; }, [names] { return names.value(0); }, {}});
    }
    // Puts an empty source back, so that the next test doesn't inherit these printers.
    ~Printers() { SetPrintersSource({}); }
};

struct Runner {
    // Stands in for the modal loop: the dialog is shown, the test's function acts on it, and
    // Execute gets the result at once. A function that chooses nothing leaves the result at 0,
    // which is QDialog::Rejected.
    explicit Runner(std::function<void(TFrmDestinosExportacion &)> act)
    {
        SetModalRunner([act](QDialog &d) {
            // The cast is to a reference, so a dialog of another class throws std::bad_cast and
            // doesn't go unnoticed.
            auto &form = dynamic_cast<TFrmDestinosExportacion &>(d);
            form.show();
            QApplication::processEvents();
            act(form);
            const int r = form.result();
            form.hide();
            return r;
        });
    }
    // Clears whichever runner is installed, so the lifetimes of two Runners mustn't overlap
    // carelessly.
    ~Runner() { SetModalRunner({}); }
};

// The list takes its keys in the scroll box, so that is the widget the tests send them to.
QWidget *listOf(TFrmDestinosExportacion &f)
{
    return f.Menu()->ListView()->ScrollBox();
}

QStringList captions(const QList<TDestinoExportacion> &lines)
{
    QStringList r;
    for (TDestinoExportacion d : lines)
        r << TitleText(d);
    return r;
}

// Six modes, of which three (text file, Excel and XML) are still offered on a machine without
// printers.
const TSetPrntMode kMainWindow{pmScreen, pmPrinter, pmTxtFile, pmExcel, pmXML, pmSelection};

// The lines are given in the order expected on screen, with the accelerator marks in the captions.
struct OrderCase {
    const char *name;
    TSetPrntMode requested;
    bool printer;
    std::vector<const char *> lines;
};

class DestinoLines : public ::testing::TestWithParam<OrderCase> {};

// Checks the offered lines twice, first from the component and then from the dialog it opens, so
// the two can't drift apart.
TEST_P(DestinoLines, OfferedInTheFixedOrder)
{
    const OrderCase &c = GetParam();
    Printers p(c.printer ? QStringList{QStringLiteral("Oficina")} : QStringList{});
    TPrntDestDlgMv dlg;
    dlg.Destinations = c.requested;
    QStringList expected;
    for (const char *l : c.lines)
        expected << QString::fromUtf8(l);
    EXPECT_EQ(captions(dlg.OfferedDestinos()), expected);

    // The dialog shows the same lines and grows 40 pixels for each.
    QStringList shown;
    int height = 0;
    // The lines and the height are read while the dialog is up, which is only during Execute, so
    // the Runner has to be in place before that call.
    Runner r([&](TFrmDestinosExportacion &f) {
        height = f.height();
        auto *list = f.Menu()->ListView();
        for (int i = 0; i < list->Count(); ++i)
            shown << TitleText(list->ValueAt(i));
    });
    dlg.Execute();
    EXPECT_EQ(shown, expected);
    // With nothing to offer no dialog opens and the height stays 0, so the formula doesn't apply.
    // With three lines it gives 112 + 40 * 3 = 232.
    if (!expected.isEmpty()) {
        EXPECT_EQ(height, 112 + 40 * int(expected.size()));
    }
}

// The order is fixed and not that of the request: printer selection comes before Excel. Screen,
// quick print and printer selection need a printer. In office_and_others fourteen modes are asked
// for and just four have a line: web, fiscal, PDF and mail.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinoLines,
    ::testing::Values(
        OrderCase{"main_window_no_printer", kMainWindow, false,
                  {"Archivo de &texto", "Microsoft &Excel", "Archivo &XML"}},
        OrderCase{"main_window_printer", kMainWindow, true,
                  {"&Pantalla", "&Impresión rápida", "Archivo de &texto", "&Seleccionar impresora", "Microsoft &Excel",
                   "Archivo &XML"}},
        OrderCase{"defaults_printer", {pmScreen, pmPrinter, pmTxtFile}, true,
                  {"&Pantalla", "&Impresión rápida", "Archivo de &texto"}},
        OrderCase{"office_and_others",
                  {pmWord, pmAccess, pmOutLook, pmWeb, pmImpFiscal, pmPDF, pmMail, pmTxtPRT, pmWK1, pmXBase, pmGrid,
                   pmMenu, pmPDFAPI, pmTxtCF},
                  true,
                  {"Archivo &HTML", "Controlador &fiscal", "Acrobat P&DF", "Ac&robat PDF por correo electrónico"}},
        OrderCase{"screen_without_printer", {pmScreen, pmSelection}, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The key is the letter after the mark in the caption, as in "Ac&robat" and R, so a changed
// caption needs its key changed with it.
struct TableCase {
    TDestinoExportacion destino;
    const char *caption;
    TImageEnum image;
    int key;
    TPrintingMode mode;
};

TEST(DestinoExportacion, TheTableOfEveryDestination)
{
    const TableCase table[] = {
        {deScreen, "&Pantalla", ieActPreview, Qt::Key_P, pmScreen},
        {dePrint, "&Impresión rápida", ieActPrint, Qt::Key_I, pmPrinter},
        {deMsExcel, "Microsoft &Excel", ieMsExcel, Qt::Key_E, pmExcel},
        {deFilePdf, "Acrobat P&DF", ieDestPdf, Qt::Key_D, pmPDF},
        {deFileTxt, "Archivo de &texto", ieDestTxt, Qt::Key_T, pmTxtFile},
        {deMsOutlook, "C&orreo electrónico", ieMsOutlook, Qt::Key_O, pmOutLook},
        {dePDFMail, "Ac&robat PDF por correo electrónico", ieGralPdfCorreo, Qt::Key_R, pmMail},
        {deControladorFiscal, "Controlador &fiscal", ieGralImpresoraFiscal, Qt::Key_F, pmImpFiscal},
        {deSelectPrinter, "&Seleccionar impresora", ieActPrinterSelect, Qt::Key_S, pmSelection},
        {deMsWord, "Microsoft &Word", ieMsWord, Qt::Key_W, pmWord},
        {deMsAccess, "Microsoft &Access", ieMsAccess, Qt::Key_A, pmAccess},
        {deFileDbf, "Archivo D&BF", ieDestBdf, Qt::Key_B, pmScreen},
        {deFileHtml, "Archivo &HTML", ieGralPaginaWeb, Qt::Key_H, pmWeb},
        {deFileXml, "Archivo &XML", ieDestXml, Qt::Key_X, pmXML},
    };
    // The mode can't be turned back into a destination: deFileDbf gives pmScreen, as deScreen
    // does.
    for (const TableCase &c : table) {
        SCOPED_TRACE(DestinoName(c.destino).toStdString());
        EXPECT_EQ(TitleText(c.destino), QString::fromUtf8(c.caption));
        EXPECT_EQ(ImageEnum(c.destino), c.image);
        EXPECT_EQ(DestinoFromHotKey(c.key), c.destino);
        EXPECT_EQ(DestinoToPrintingMode(c.destino), c.mode);
    }
    // An unknown key answers deNone without an exception, and deNone has a mode, but asking for
    // its title or image throws.
    EXPECT_EQ(DestinoFromHotKey(Qt::Key_Z), deNone);
    EXPECT_EQ(DestinoFromHotKey(Qt::Key_1), deNone);
    EXPECT_EQ(DestinoToPrintingMode(deNone), pmScreen);
    try {
        TitleText(deNone);
        // Reached only when the call above didn't throw.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TitleText indefinido para deNone"));
    }
    try {
        ImageEnum(deNone);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ImageEnum indefinido para deNone"));
    }
}

// Where nothing is chosen, the cases expect false, deNone and pmScreen, the state of a dialog
// component not used before.
struct ChoiceCase {
    const char *name;
    std::function<void(TFrmDestinosExportacion &)> act;
    bool result;
    TDestinoExportacion destino;
    TPrintingMode mode;
};

class DestinoChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DestinoChoice, KeysAndClicksChooseALine)
{
    const ChoiceCase &c = GetParam();
    Printers p({QStringLiteral("Oficina")});
    TPrntDestDlgMv dlg;
    dlg.Destinations = kMainWindow;
    Runner r(c.act);
    EXPECT_EQ(dlg.Execute(), c.result);
    EXPECT_EQ(dlg.Destino(), c.destino);
    EXPECT_EQ(dlg.PrintingDestination(), c.mode);
}

// The cases run with the six lines of kMainWindow and a printer, numbered from 0: screen, quick
// print, text, printer selection, Excel, XML. That is why the click on Item(4) expects Excel. W
// has a destination, but its line isn't offered, so the key does nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinoChoice,
    ::testing::Values(
        ChoiceCase{"enter_on_first", [](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_Return); },
                   true, deScreen, pmScreen},
        ChoiceCase{"down_down_f10",
                   [](TFrmDestinosExportacion &f) {
                       // The first line starts out selected, so one Down goes from the screen to
                       // quick print, and F10 then chooses it as Return would.
                       QTest::keyClick(listOf(f), Qt::Key_Down);
                       QTest::keyClick(listOf(f), Qt::Key_F10);
                   },
                   true, dePrint, pmPrinter},
        ChoiceCase{"hot_key_s", [](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_S); }, true,
                   deSelectPrinter, pmSelection},
        ChoiceCase{"hot_key_x", [](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_X); }, true,
                   deFileXml, pmXML},
        ChoiceCase{"hot_key_w_not_offered", [](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_W); },
                   false, deNone, pmScreen},
        ChoiceCase{"click_excel",
                   [](TFrmDestinosExportacion &f) { QTest::mouseClick(f.Menu()->ListView()->Item(4), Qt::LeftButton); },
                   true, deMsExcel, pmExcel},
        ChoiceCase{"escape_on_the_list", [](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_Escape); },
                   false, deNone, pmScreen},
        ChoiceCase{"tab_to_cancel_and_space",
                   [](TFrmDestinosExportacion &f) {
                       // Tab has to leave the list for the cancel button, where Space presses it.
                       QTest::keyClick(listOf(f), Qt::Key_Tab);
                       EXPECT_EQ(QApplication::focusWidget(), f.btnCancelar);
                       QTest::keyClick(f.btnCancelar, Qt::Key_Space);
                   },
                   false, deNone, pmScreen},
        ChoiceCase{"cancel_button",
                   [](TFrmDestinosExportacion &f) { QTest::mouseClick(f.btnCancelar, Qt::LeftButton); }, false, deNone,
                   pmScreen}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrntDestDlgMv, CancelKeepsTheEarlierChoice)
{
    Printers p({QStringLiteral("Oficina")});
    TPrntDestDlgMv dlg;
    dlg.Destinations = kMainWindow;
    {
        // The braces end this Runner before the second one is installed; ending later, its
        // destructor would clear the second.
        Runner r([](TFrmDestinosExportacion &f) { QTest::keyClick(listOf(f), Qt::Key_I); });
        ASSERT_TRUE(dlg.Execute());
    }
    Runner r([](TFrmDestinosExportacion &f) { QTest::mouseClick(f.btnCancelar, Qt::LeftButton); });
    EXPECT_FALSE(dlg.Execute());
    // A cancelled run leaves the choice of the run before, so a caller has to look at what Execute
    // answers and not at Destino alone.
    EXPECT_EQ(dlg.Destino(), dePrint);
    EXPECT_EQ(dlg.PrintingDestination(), pmPrinter);
}

TEST(PrntDestDlgMv, HoverSelectsAndLeavingBringsTheHoverBackToTheSelection)
{
    Printers p({QStringLiteral("Oficina")});
    TPrntDestDlgMv dlg;
    dlg.Destinations = kMainWindow;
    Runner r([](TFrmDestinosExportacion &f) {
        auto *list = f.Menu()->ListView();
        EXPECT_EQ(list->SelectedValue(), deScreen);
        // The event is built by hand and sent to the line, so the test doesn't depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(list->Item(2), &enter);
        EXPECT_EQ(list->SelectedValue(), deFileTxt);
        // The keyboard goes on from the hovered line: from text, at 2, Down reaches printer
        // selection, at 3.
        QTest::keyClick(listOf(f), Qt::Key_Down);
        EXPECT_EQ(list->SelectedValue(), deSelectPrinter);
        // The focus leaves the list: the selected line is hovered again.
        f.btnCancelar->setFocus();
        EXPECT_TRUE(list->HasHovered());
        EXPECT_EQ(list->HoveredValue(), deSelectPrinter);
    });
    dlg.Execute();
}

TEST(PrntDestDlgMv, NothingToOfferCancelsWithoutADialog)
{
    Printers p({});
    TPrntDestDlgMv dlg;
    // Both modes need a printer and there is none, so no line is left to offer.
    dlg.Destinations = {pmScreen, pmSelection};
    bool shown = false;
    Runner r([&](TFrmDestinosExportacion &) { shown = true; });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_FALSE(shown);
}

TEST(PrntDestDlgMv, ImageSourceKeepsOnlyAnExistingFile)
{
    testsupport::TempDir dir;
    // One byte that is no valid icon: the path is accepted because the file exists, whatever it
    // holds.
    testsupport::writeAll(dir.file(QStringLiteral("a.ico")), QByteArray("x"));
    TPrntDestDlgMv dlg;
    dlg.SetImageSource(dir.file(QStringLiteral("a.ico")));
    // A path without a file is ignored and the earlier one stays, without an exception.
    dlg.SetImageSource(dir.file(QStringLiteral("no-existe.ico")));
    EXPECT_EQ(dlg.ImageSource(), dir.file(QStringLiteral("a.ico")));
}

TEST(DestinosExportacionPersistance, LastChoiceRoundTripsInARealFolder)
{
    testsupport::TempDir dir;
    Printers p({QStringLiteral("Oficina")});
    TPrntDestDlgMv dlg;
    dlg.Destinations = kMainWindow;
    dlg.WrkDir = dir.path();
    dlg.UserName = QStringLiteral("ANA");
    // Becomes the section of the ini file, while the user name becomes part of the file's name.
    dlg.ProcessFormName = QStringLiteral("TfrmMain");
    {
        Runner r([](TFrmDestinosExportacion &f) {
            // The name is joined without a separator, so WrkDir must already end in one.
            EXPECT_EQ(f.Persistencia().IniFileName(), f.Persistencia().WrkDir() + QStringLiteral("EnviarA_ANA.ini"));
            QTest::keyClick(listOf(f), Qt::Key_X);
        });
        ASSERT_TRUE(dlg.Execute());
    }
    const QByteArray ini = testsupport::readAll(dir.file(QStringLiteral("EnviarA_ANA.ini")));
    EXPECT_TRUE(ini.contains("[TfrmMain]")) << ini.constData();
    // The destination is stored as its number, 14 for deFileXml, so renumbering the enumeration
    // would change the meaning of files already saved.
    EXPECT_TRUE(ini.contains("LastDestino=14")) << ini.constData();
    TDestinoExportacion startsWith = deNone;
    // This run chooses nothing; it just notes which line is selected when the dialog opens.
    Runner r([&](TFrmDestinosExportacion &f) { startsWith = f.Menu()->ListView()->SelectedValue(); });
    dlg.Execute();
    EXPECT_EQ(startsWith, deFileXml);
}

TEST(DestinosExportacionPersistance, WithoutAFolderNothingIsReadOrWritten)
{
    // With neither folder nor user set, the name is still formed, "/" plus "EnviarA_" plus ".ini",
    // but saving must not create that file.
    TDestinosExportacionPersistance store;
    EXPECT_EQ(store.WrkDir(), QStringLiteral("/"));
    EXPECT_EQ(store.IniFileName(), QStringLiteral("/EnviarA_.ini"));
    EXPECT_EQ(store.LastSavedDestino(), deNone);
    store.SaveSelectedDestino(deFileXml);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/EnviarA_.ini")));

    testsupport::TempDir dir;
    store.SetWrkDir(dir.path());
    store.UserName = QStringLiteral("ANA");
    // The section is empty because no form name was set on this store. 257 is 256 + 1, so its low
    // byte is 1, which reads as deScreen.
    testsupport::writeAll(store.IniFileName(), QByteArray("[]\r\nLastDestino=257\r\n"));
    // The low byte of the stored number.
    EXPECT_EQ(store.LastSavedDestino(), deScreen);
}

} // namespace
