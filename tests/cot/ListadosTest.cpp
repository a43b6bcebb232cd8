// The main window's listings on the demo company's result rows: each one
// printed to PDF and read back, exported to text, Excel and XML and read
// back, and the selection grid sent to Excel; the columns and levels hidden
// while it prints and shown again afterwards.
#include "CotFixture.h"

#include "cot/UFrmGeneracionCot.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "forms/GridOutputSupport.h"
#include "forms/UCWPrntDestDlgMv.h"
#include "forms/UFrmDestinosExportacion.h"
#include "platform/db/DataSetModel.h"

#include "app/ModalRunner.h"
#include "cot/uInicializacionsGENCOT.h"
#include "foundation/UQvTextHelpers.h"
#include "platform/win/Installation.h"
#include "support/ContextDoubles.h"
#include "support/FakeLogOn.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace gridoutput;

namespace {

// Appends one record to the dataset and posts it, so rows end up in the order of the calls. Fields
// are looked up by name, and those not given are left unset.
void fila(TDataSet *t, const QList<QPair<const char *, DbValue>> &values)
{
    // Opening only when needed lets later calls add to the rows already there: the second call on
    // cmdAceptados gives it two.
    if (!t->Active())
        t->Open();
    t->Append();
    for (const auto &v : values)
        t->FieldByName(QString::fromLatin1(v.first))->SetValue(v.second);
    t->Post();
}

const QString kEmpresa = QStringLiteral("Empresa de Demostración S.A.");

class ListadosTest : public CotFixture
{
protected:
    // Order matters here: the printers and the modal runner are in place before the window exists,
    // the rows are posted before the controls that refer to them are set, and the actions are
    // refreshed last.
    void SetUp() override
    {
        CotFixture::SetUp();
        // No system-information service runs here: the window asks nothing of it.
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
        for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
            QFile::copy(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                        QDir(work()).filePath(QString::fromLatin1(name)));
        // Both the printer double and the tests use this path: a listing is drawn into it, then
        // its text is read back.
        pdf = dir.file(QStringLiteral("listado.pdf"));
        printers = std::make_unique<PdfPrinters>(QStringList{QStringLiteral("Oficina")}, pdf);
        // Sends the dialogs that the window runs modally to Answer, so no test waits for a user.
        SetModalRunner([this](QDialog &d) { return Answer(d); });
        w = std::make_unique<TfrmMain>(nullptr, dm.get());
        w->show();
        QApplication::processEvents();
        // The documents are dated two days and one day before the departure on 12/12/2026, which
        // keeps the dates apart in the printed text.
        const QDate fecha(2026, 12, 10);
        fila(dm->cmdAceptados, {{"T_Comp", DbValue(QStringLiteral("FAC"))}, {"N_Comp", DbValue(QStringLiteral("A000100000101"))},
                                {"Fecha_Emis", DbValue::fromDate(fecha)}, {"Cod_Integ", DbValue(QStringLiteral("9c4e1a7b2f6d"))},
                                {"NComp_Rent", DbValue(104857361.0)}, {"Localidad", DbValue(QStringLiteral("Avellaneda"))},
                                {"Domicilio", DbValue(QStringLiteral("Av. Mitre 1500"))}});
        fila(dm->cmdAceptados, {{"T_Comp", DbValue(QStringLiteral("REM"))}, {"N_Comp", DbValue(QStringLiteral("R000100000021"))},
                                {"Fecha_Emis", DbValue::fromDate(fecha.addDays(1))}, {"Cod_Integ", DbValue(QStringLiteral("77aa01"))},
                                {"NComp_Rent", DbValue(104857362.0)}, {"Localidad", DbValue(QStringLiteral("Lanús"))},
                                {"Domicilio", DbValue(QStringLiteral("Sarmiento 45"))}});
        fila(dm->cmdErrores, {{"T_comp", DbValue(QStringLiteral("FAC"))}, {"n_comp", DbValue(QStringLiteral("B000100000045"))},
                              {"fecha_emis", DbValue::fromDate(fecha)}, {"cod_error", DbValue(QStringLiteral("12"))},
                              {"descripcionerror", DbValue(QStringLiteral("CUIT del destinatario inválido"))}});
        fila(dm->cmdTBError, {{"Tipo", DbValue(QStringLiteral("DATO"))}, {"Codigo", DbValue(QStringLiteral("07"))},
                              {"Descripcion", DbValue(QStringLiteral("El CUIT del usuario no coincide."))}});
        w->cxPageControl1->setTabEnabled(2, true);
        w->cxPageControl1->setCurrentIndex(2);
        // The name shown for key T01 is read from the lookup instead of being written here. An
        // empty one stops the test, because the expected carrier line would then be built without
        // a name.
        w->DBLookupTransporte->SetKeyValue(DbValue(QStringLiteral("T01")));
        transportista = w->DBLookupTransporte->text();
        ASSERT_FALSE(transportista.isEmpty());
        w->txtPatente->setText(QStringLiteral("AB123CD"));
        w->txtAcoplado->setText(QStringLiteral("XYZ987"));
        w->txtFechaSalida->SetDateTime(DbValue::fromDate(QDate(2026, 12, 12)));
        w->txtHoraSalida->setText(QStringLiteral("08:30"));
        // The second accepted document is the focused one.
        w->cxGridAceptDBTableView1->setCurrentIndex(w->cxGridAceptDBTableView1->model()->index(1, 0));
        // Set by hand because nobody is logged on by name here; ListadosLogueado covers the header
        // that comes from the active company.
        w->PSReportMV()->CompanyName = kEmpresa;
        // Documents in the selection grid, whose Detalle column hides while printing.
        Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
        // Recomputes which actions are enabled from the rows just posted. Triggering a disabled
        // QAction does nothing, so without this a test could go through without any listing being
        // made.
        w->ActualizarAcciones();
    }

    void TearDown() override
    {
        // The window goes first, while the data module it was built on and the hooks it may still
        // call are in place. The modal runner holds this fixture's pointer and so has to be
        // cleared before the fixture ends.
        w.reset();
        SetModalRunner({});
        printers.reset();
        TQvSysInfoStub::SetServiceStateProbe({});
        CotFixture::TearDown();
    }

    // Plays the user at each modal dialog and returns its result code. The choice comes from key
    // and exportFile, which a test sets before it triggers an action; the class names are kept in
    // dialogs in the order they appeared.
    int Answer(QDialog &d)
    {
        dialogs << QString::fromLatin1(d.metaObject()->className());
        // The destinations dialog is shown without its own event loop. QTest::keyClick delivers
        // the key synchronously, so result() already holds the choice on the next line.
        if (auto *f = dynamic_cast<TFrmDestinosExportacion *>(&d)) {
            f->show();
            QApplication::processEvents();
            QTest::keyClick(f->Menu()->ListView()->ScrollBox(), key);
            const int r = f->result();
            f->hide();
            return r;
        }
        if (auto *f = qobject_cast<QFileDialog *>(&d)) {
            // With no file name set, the answer is the same as a user cancelling the file dialog.
            if (exportFile.isEmpty())
                return int(QDialog::Rejected);
            f->selectFile(exportFile);
            // QFileDialog makes accept() protected, hence the call through the QDialog reference.
            // Accepted is returned whatever the dialog makes of the path, so an unwritable path
            // still reaches the exporter.
            d.accept();
            return int(QDialog::Accepted);
        }
        // Other dialogs, such as the print preview, are recorded and turned down without being
        // shown.
        return int(QDialog::Rejected);
    }

    // What the window hides while the report prints: the printer is picked
    // just before the pages are drawn.
    QStringList HiddenWhilePrinting()
    {
        // Names the hidden columns first, then the hidden levels, in a fixed order that the
        // expected lists must follow. An empty list means everything checked here is visible,
        // which is how the tests ask whether the grid was restored.
        QStringList r;
        // Columns are matched by dataset field name, not by caption or position, so moving a
        // column does not affect the check. A field missing from the model adds nothing and
        // therefore looks the same as a visible one.
        auto hidden = [&](QTableView *v, const char *field) {
            auto *m = qobject_cast<TDataSetModel *>(v->model());
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->FieldAt(c)->FieldName() == QString::fromUtf8(field) && v->isColumnHidden(c))
                    r << QString::fromUtf8(field);
        };
        hidden(w->cxGridAceptDBTableView1, "Cod_Integ");
        hidden(w->cxGridAceptDBTableView1, "NComp_Rent");
        hidden(w->cxGridDBTableView2, "Detalle");
        for (int level = 0; level < 3; ++level)
            if (!w->cxGridAcept->isTabVisible(level))
                r << w->cxGridAcept->tabText(level);
        return r;
    }

    QString pdf;
    std::unique_ptr<PdfPrinters> printers;
    std::unique_ptr<TfrmMain> w;
    QString transportista;
    Qt::Key key = Qt::Key_I;
    // Path given to the file dialog; it must be set before an export is triggered, or the dialog
    // is cancelled.
    QString exportFile;
    QStringList dialogs;
};

// One printed listing and what is expected of it. The level also picks the action to trigger, and
// hiddenWhilePrinting mixes field names and level captions in the order HiddenWhilePrinting
// reports them.
struct ListadoCase {
    const char *name;
    int level;
    std::vector<const char *> subtitles; // after the carrier line, if any
    bool carrier;
    std::vector<const char *> hiddenWhilePrinting;
    std::vector<const char *> rows;
};

class ListadoImpreso : public ListadosTest, public ::testing::WithParamInterface<ListadoCase> {};

TEST_P(ListadoImpreso, PrintsTheLevelWithItsSubtitlesAndRestoresTheGrid)
{
    const ListadoCase &c = GetParam();
    QStringList hidden;
    // Replaces the source made in SetUp, because the test needs to run code at the moment the
    // printer is picked. That is when the grid is in its printing state; the same callback must
    // then direct the output to the PDF itself.
    SetPrintersSource({[] { return QStringList{QStringLiteral("Oficina")}; }, [] { return QStringLiteral("Oficina"); },
                       [&](QPrinter &p, const QString &) {
                           hidden = HiddenWhilePrinting();
                           p.setOutputFormat(QPrinter::PdfFormat);
                           p.setOutputFileName(pdf);
                       }});
    // Indexed by level, so the order has to match the TfrmMain::Nivel constants.
    QAction *actions[] = {w->actCompAceptados, w->actCompRechazados, w->actErroresdeenvio};
    ASSERT_TRUE(actions[c.level]->isEnabled());
    actions[c.level]->trigger();

    QStringList expectedHidden;
    for (const char *h : c.hiddenWhilePrinting)
        expectedHidden << QString::fromUtf8(h);
    // Had the printer not been picked, this list would still be empty, and the comparison would
    // fail because every case expects at least three names. The next check runs after the listing
    // has ended and wants everything visible again.
    EXPECT_EQ(hidden, expectedHidden);
    EXPECT_EQ(HiddenWhilePrinting(), QStringList());

    QStringList subtitles;
    if (c.carrier)
        subtitles << QStringLiteral("Transportista: ") + transportista +
                         QStringLiteral(" - Patente : AB123CD - Patente Acoplado: XYZ987");
    for (const char *s : c.subtitles)
        subtitles << QString::fromUtf8(s);
    // Compares the whole list, so an extra, missing or reordered subtitle fails here before the
    // PDF is looked at.
    EXPECT_EQ(w->SubtitulosListado(), subtitles);

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(kEmpresa)) << text.toStdString();
    for (const QString &s : subtitles) {
        // Every text contains the empty string, so looking for a blank subtitle would prove
        // nothing.
        if (!s.isEmpty()) {
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        }
    }
    EXPECT_EQ(text.contains(QStringLiteral("Fecha de salida")), c.level == TfrmMain::NivelAceptados);
    EXPECT_EQ(text.contains(QStringLiteral("Transportista:")), c.carrier);
    // The departure falls on the same day but at 08:30, so a match on 09:00 cannot come from the
    // subtitle.
    EXPECT_TRUE(text.contains(QStringLiteral("12/12/2026 09:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));
    for (const char *r : c.rows)
        EXPECT_TRUE(text.contains(QString::fromUtf8(r))) << r;
    // The search is case sensitive: the column caption has a capital I, while the subtitle says
    // "Cód. de integridad" and may appear. The code looked for next belongs to the first document;
    // the focused second one puts 77aa01 in the subtitle, so finding 9c4e1a7b2f6d would mean the
    // hidden column was printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Cód. de Integridad")));
    EXPECT_FALSE(text.contains(QStringLiteral("9c4e1a7b2f6d")));
}

// The accepted listing takes its agency number and code from the focused second row, 104857362 and
// 77aa01. The accepted and rejected listings each hide the other's level, whereas the sending
// errors hide neither. The case name becomes part of the test name, so it must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ListadoImpreso,
    ::testing::Values(
        ListadoCase{"aceptados",
                    TfrmMain::NivelAceptados,
                    {"Fecha de salida : 12/12/2026 - Hora de salida: 08:30",
                     "Nro. comp. de Rentas : 104857362 - Cód. de integridad: 77aa01"},
                    true,
                    {"Cod_Integ", "NComp_Rent", "Detalle", "Comprobantes Rechazados"},
                    {"A000100000101", "R000100000021", "Av. Mitre 1500"}},
        ListadoCase{"rechazados",
                    TfrmMain::NivelRechazados,
                    {},
                    true,
                    {"Cod_Integ", "NComp_Rent", "Detalle", "Comprobantes Aceptados"},
                    {"B000100000045", "CUIT del destinatario inválido"}},
        ListadoCase{"errores_de_envio",
                    TfrmMain::NivelErroresEnvio,
                    {""},
                    false,
                    {"Cod_Integ", "NComp_Rent", "Detalle"},
                    {"El CUIT del usuario no coincide."}}),
    [](const auto &info) { return std::string(info.param.name); });

// The preview is turned down by Answer and Escape stops at the first dialog, so neither path may
// leave a PDF. The final check covers both triggers.
TEST_F(ListadosTest, ScreenOpensThePreviewAndCancelPrintsNothing)
{
    key = Qt::Key_P;
    w->actCompRechazados->trigger();
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TFrmDestinosExportacion"), QStringLiteral("QPrintPreviewDialog")}));
    // Emptied so that the second comparison sees only the dialogs of the cancelled listing.
    dialogs.clear();
    key = Qt::Key_Escape;
    w->actCompAceptados->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("TFrmDestinosExportacion")});
    EXPECT_FALSE(QFile::exists(pdf));
}

// A long text could wrap away from its row or push its column to another sheet. Six such rows join
// the one from SetUp, and the text read back shows whether each message still starts beside its
// document number.
TEST_F(ListadosTest, TheAgencysLongMessageStaysOnTheLineOfItsDocument)
{
    // Messages of about 150 characters, as the agency writes them.
    QStringList numbers;
    for (int r = 0; r < 6; ++r) {
        // Starting at 10 keeps two digits, so the numbers run from B000100000110 to B000100000115,
        // all 13 characters long and none contained in another.
        const QString number = QStringLiteral("B0001000001%1").arg(r + 10);
        const QString message =
            QStringLiteral("Rechazo %1: el CUIT del destinatario no figura en el padrón de contribuyentes de la "
                           "provincia; verifique el domicilio de entrega, la jurisdicción y la fecha.")
                .arg(r + 1);
        // Guards the test itself: with a shortened message it would pass without exercising a long
        // line.
        ASSERT_GE(message.size(), 140);
        numbers << number;
        fila(dm->cmdErrores, {{"T_comp", DbValue(QStringLiteral("FAC"))}, {"n_comp", DbValue(number)},
                              {"fecha_emis", DbValue::fromDate(QDate(2026, 12, 10))}, {"cod_error", DbValue(QStringLiteral("31"))},
                              {"descripcionerror", DbValue(message)}});
    }
    w->ActualizarAcciones();
    w->actCompRechazados->trigger();

    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    const QStringList lines = text.split(u'\n');
    for (int r = 0; r < numbers.size(); ++r) {
        // value(0) yields an empty string when no line holds the number, so the check below fails
        // instead of reading past the list.
        const QString line = lines.filter(numbers[r]).value(0);
        EXPECT_TRUE(line.contains(QStringLiteral("Rechazo %1: el CUIT").arg(r + 1))) << line.toStdString();
    }
    // Needed before the loop below, which would also pass if both captions were missing from every
    // sheet.
    EXPECT_TRUE(text.contains(QStringLiteral("Descripción")));
    // Form feeds separate the sheets. The first and last captions must appear together on a sheet,
    // which fails if the description column is moved to a page of its own.
    for (const QString &sheet : text.split(u'\f', Qt::SkipEmptyParts))
        EXPECT_EQ(sheet.contains(QStringLiteral("Descripción")), sheet.contains(QStringLiteral("Nro. Comprobante")))
            << sheet.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));
}

// Reopening cmdErrores leaves it active but without the posted row, so what disables the action is
// having no rows, not being closed. The other two listings keep their rows and stay enabled.
TEST_F(ListadosTest, ListingActionsFollowTheirResultRows)
{
    dm->cmdErrores->Close();
    dm->cmdErrores->Open();
    w->ActualizarAcciones();
    EXPECT_TRUE(w->actCompAceptados->isEnabled());
    EXPECT_FALSE(w->actCompRechazados->isEnabled());
    EXPECT_TRUE(w->actErroresdeenvio->isEnabled());
}

// One export and what its file must hold. Excel and XML cases fill columns and firstRow; text
// cases leave those empty and give textLines, which checks the padding as well.
struct ExportCase {
    const char *name;
    int level;
    Qt::Key key;
    std::vector<const char *> columns; // captions, in order
    std::vector<const char *> firstRow;
    // For the text file: its first two lines exactly.
    std::vector<const char *> textLines = {};
};

class ListadoExportado : public ListadosTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ListadoExportado, ExportsTheLevelsShownColumns)
{
    const ExportCase &c = GetParam();
    key = c.key;
    const char *ext = c.key == Qt::Key_E ? "xlsx" : c.key == Qt::Key_X ? "xml" : "txt";
    exportFile = dir.file(QStringLiteral("listado.") + QString::fromLatin1(ext));
    QAction *actions[] = {w->actCompAceptados, w->actCompRechazados, w->actErroresdeenvio};
    actions[c.level]->trigger();
    // Stops here if no file was written, listing the dialogs that came up, since the readers below
    // need one.
    ASSERT_TRUE(QFile::exists(exportFile)) << dialogs.join(u',').toStdString();
    QStringList columns, first;
    if (c.key == Qt::Key_E) {
        // The sheet is named after the listing.
        const char *listados[] = {"Comprobantes Aceptados", "Comprobantes Rechazados", "Errores de envío"};
        EXPECT_EQ(xlsxSheets(exportFile), QStringList{QString::fromUtf8(listados[c.level])});
        const auto cells = xlsxCells(exportFile);
        // Row 1 holds the captions and row 2 the first record. Ten letters, A to J, leave room
        // beyond the widest listing of seven columns, so an unexpected extra column is noticed
        // too.
        for (int col = 0; col < 10; ++col) {
            const QString letter(QChar(u'A' + col));
            if (cells.contains(letter + u'1'))
                columns << cells.value(letter + u'1').value;
            if (cells.contains(letter + u'2'))
                first << cells.value(letter + u'2').value;
        }
    } else if (c.key == Qt::Key_X) {
        // The reader goes through the file once: filas counts the rows begun so far, and cells are
        // kept only while it is 1, which limits first to the first record.
        QXmlStreamReader x(testsupport::readAll(exportFile));
        int filas = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QStringLiteral("columna"))
                columns << x.attributes().value(QStringLiteral("titulo")).toString();
            if (x.isStartElement() && x.name() == QStringLiteral("fila"))
                ++filas;
            if (x.isStartElement() && x.name() == QStringLiteral("celda") && filas == 1)
                first << x.readElementText();
        }
    } else {
        // The text file is in the ANSI code page, so it is decoded before the accented captions
        // can be compared.
        const QStringList lines =
            platform::text::fromAnsi(testsupport::readAll(exportFile)).split(QStringLiteral("\r\n"));
        QStringList expected;
        for (const char *l : c.textLines)
            expected << QString::fromUtf8(l);
        EXPECT_EQ(lines.mid(0, 2), expected);
        // Splitting leaves an empty piece after the final line end: a header, two accepted rows
        // and that piece make 4, while the single rejected row makes 3.
        EXPECT_EQ(lines.size(), c.level == TfrmMain::NivelAceptados ? 4 : 3); // a CR LF after the last line
        EXPECT_EQ(HiddenWhilePrinting(), QStringList());
        return;
    }
    QStringList expectedColumns, expectedFirst;
    for (const char *s : c.columns)
        expectedColumns << QString::fromUtf8(s);
    for (const char *s : c.firstRow)
        expectedFirst << QString::fromUtf8(s);
    EXPECT_EQ(columns, expectedColumns);
    EXPECT_EQ(first, expectedFirst);
    // The grid as it was.
    EXPECT_EQ(HiddenWhilePrinting(), QStringList());
}

// The same date differs by format: 10/12/2026 in text, 2026-12-10 in XML and 46366 in Excel, the
// day serial of that date. In the text file numbers are aligned right: the nine digits of
// 104857361 follow eleven blanks under a caption of twenty characters.
INSTANTIATE_TEST_SUITE_P(
    Table, ListadoExportado,
    ::testing::Values(
        // A file of the accepted documents carries each one's agency number and integrity code.
        ExportCase{"aceptados_excel", TfrmMain::NivelAceptados, Qt::Key_E,
                   {"Tipo", "Nro. Comprobante", "Fecha Emisión", "Nro. Comp. de Rentas", "Cód. de Integridad",
                    "Domicilio", "Localidad"},
                   {"FAC", "A000100000101", "46366", "104857361", "9c4e1a7b2f6d", "Av. Mitre 1500", "Avellaneda"}},
        ExportCase{"aceptados_xml", TfrmMain::NivelAceptados, Qt::Key_X,
                   {"Tipo", "Nro. Comprobante", "Fecha Emisión", "Nro. Comp. de Rentas", "Cód. de Integridad",
                    "Domicilio", "Localidad"},
                   {"FAC", "A000100000101", "2026-12-10", "104857361", "9c4e1a7b2f6d", "Av. Mitre 1500", "Avellaneda"}},
        ExportCase{"aceptados_texto", TfrmMain::NivelAceptados, Qt::Key_T, {}, {},
                   {"Tipo  Nro. Comprobante  Fecha Emisión  Nro. Comp. de Rentas  Cód. de Integridad  Domicilio       "
                    "Localidad ",
                    "FAC   A000100000101     10/12/2026                104857361  9c4e1a7b2f6d        Av. Mitre 1500  "
                    "Avellaneda"}},
        ExportCase{"rechazados_texto", TfrmMain::NivelRechazados, Qt::Key_T, {}, {},
                   // Each column as wide as its widest text, two blanks between columns.
                   {"Tipo Comprobante  Nro. Comprobante  Fecha Emisión  Cód. Error  Descripción                   ",
                    "FAC               B000100000045     10/12/2026     12          CUIT del destinatario inválido"}},
        ExportCase{"rechazados_excel", TfrmMain::NivelRechazados, Qt::Key_E,
                   {"Tipo Comprobante", "Nro. Comprobante", "Fecha Emisión", "Cód. Error", "Descripción"},
                   {"FAC", "B000100000045", "46366", "12", "CUIT del destinatario inválido"}},
        ExportCase{"errores_xml", TfrmMain::NivelErroresEnvio, Qt::Key_X, {"Tipo", "Código", "Descripción"},
                   {"DATO", "07", "El CUIT del usuario no coincide."}},
        ExportCase{"errores_excel", TfrmMain::NivelErroresEnvio, Qt::Key_E, {"Tipo", "Código", "Descripción"},
                   {"DATO", "07", "El CUIT del usuario no coincide."}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListadosTest, TheSelectionGridGoesToExcel)
{
    // A000100000101 is loaded already.
    Cargar({{QStringLiteral("FAC"), QStringLiteral("B000100000045")}});
    // SetUp leaves the results page current, so the selection page is brought forward before the
    // actions are refreshed.
    w->cxPageControl1->setCurrentIndex(1);
    w->ActualizarAcciones();
    ASSERT_TRUE(w->actEnviarExcel->isEnabled());
    exportFile = dir.file(QStringLiteral("seleccion.xlsx"));
    w->actEnviarExcel->trigger();
    EXPECT_EQ(xlsxSheets(exportFile), QStringList{QStringLiteral("Selección de comprobantes")});
    const auto cells = xlsxCells(exportFile);
    ASSERT_FALSE(cells.isEmpty());
    QStringList captions;
    // Covers the single-letter columns A to Z; a caption further right would not be seen.
    for (int col = 0; col < 26; ++col) {
        const QString ref = QString(QChar(u'A' + col)) + u'1';
        if (cells.contains(ref))
            captions << cells.value(ref).value;
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("Importe con impuesto"))) << captions.join(u'|').toStdString();
    // The position in captions serves as the column letter, so 3 would mean D and the value would
    // be read from D2. This holds as long as no header cell before it is missing, because missing
    // ones are skipped.
    const int importe = int(captions.indexOf(QStringLiteral("Importe con impuesto")));
    const QString ref = QString(QChar(u'A' + importe)) + u'2';
    EXPECT_EQ(cells.value(ref).type, QString()); // a number
    EXPECT_GT(cells.value(ref).value.toDouble(), 0.0);
    // Both rows are read and then searched, so the test does not depend on the order in which the
    // grid lists the documents. The absent A4 shows there is no third row.
    const QStringList numbers = {cells.value(QStringLiteral("B2")).value, cells.value(QStringLiteral("B3")).value};
    EXPECT_TRUE(numbers.contains(QStringLiteral("A000100000101"))) << numbers.join(u',').toStdString();
    EXPECT_TRUE(numbers.contains(QStringLiteral("B000100000045"))) << numbers.join(u',').toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("A4")));
}

} // namespace

namespace {

// Checks the failure path: one message to the user, no partial file, and the grid left as it was.
TEST_F(ListadosTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    key = Qt::Key_X;
    // Its folder is a file: nothing can be written below it.
    const QString blocker = dir.file(QStringLiteral("bloqueo"));
    testsupport::writeAll(blocker, QByteArray("x"));
    exportFile = blocker + QStringLiteral("/listado.xml");
    // Drops what earlier steps may have recorded, so the count of one refers to this export alone.
    messages.Requests.clear();
    w->actErroresdeenvio->trigger();
    EXPECT_FALSE(QFile::exists(exportFile));
    // Has to stop the test on a mismatch, since first() below needs a non-empty list.
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_TRUE(messages.Requests.first().Text.startsWith(QStringLiteral("No se pudo escribir el archivo ")))
        << messages.Requests.first().Text.toStdString();
    // The level is shown again.
    EXPECT_TRUE(w->cxGridAcept->isTabVisible(TfrmMain::NivelErroresEnvio));
}

} // namespace

namespace {

// Logged on as the program is: the report's header is the active company's
// name and its job name the suite's system name followed by the title.
TEST(ListadosLogueado, TheHeaderIsTheActiveCompany)
{
    using platform::win::Installation;
    // Declared first and therefore destroyed last, after the objects that use the files inside it.
    testsupport::TempDir dir;
    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("1")}, {QStringLiteral("Legislation"), QStringLiteral("ARG")}};
    const QString installation = dir.file(QStringLiteral("installation.ini"));
    ASSERT_TRUE(Installation::create(installation, contents));
    Installation::setFileName(installation);
    const QString companyDb = dir.file(QStringLiteral("empresa.db"));
    TDemoInstallation::CreateCompanyDatabase(companyDb, QStringLiteral("http://127.0.0.1:9/upload"));
    const QString sistema = dir.file(QStringLiteral("sistema"));
    QDir().mkpath(sistema);
    for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
        QFile::copy(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                    QDir(sistema).filePath(QString::fromLatin1(name)));
    auto server = std::make_shared<testsupport::FakeLogOn>();
    server->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ANA"), QStringLiteral("U1"));
    // The connection string is handed over encrypted as hex text and points at the database
    // created above.
    server->company = std::make_shared<testsupport::FakeCompany>(
        QStringLiteral("Transportes del Oeste S.R.L."), QStringLiteral("E1"), QStringLiteral("E1"),
        RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + companyDb));
    server->systemDir = sistema;
    server->countryCode = QStringLiteral("AR");
    server->systemType = QStringLiteral("MIRVA");
    // The lambda keeps its own shared pointer to the server, which stays alive until the factory
    // is cleared at the end.
    TLogueoMv::SetCoLogOnFactory([server] { return server; });
    TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    TRecordingMessageBox boxes;
    const QString pdf = dir.file(QStringLiteral("listado.pdf"));
    QString jobName;
    SetPrintersSource({[] { return QStringList{QStringLiteral("Oficina")}; }, [] { return QStringLiteral("Oficina"); },
                       [&](QPrinter &p, const QString &) {
                           p.setOutputFormat(QPrinter::PdfFormat);
                           p.setOutputFileName(pdf);
                       }});
    SetModalRunner([](QDialog &d) {
        if (auto *f = dynamic_cast<TFrmDestinosExportacion *>(&d)) {
            f->show();
            QTest::keyClick(f->Menu()->ListView()->ScrollBox(), Qt::Key_I);
            return f->result();
        }
        return int(QDialog::Rejected);
    });
    {
        auto context = std::make_unique<TInicializacionVexa>(std::make_shared<testsupport::QuietHost>());
        // The global is swapped for this context and put back before the block ends, because the
        // context is destroyed there and the pointer would dangle.
        TInicializacion *previous = Inicializacion;
        Inicializacion = context.get();
        QString err;
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        context->dbConnection();
        {
            // The inner block ends the window first and the data module next, both while
            // Inicializacion still points at a live context.
            std::unique_ptr<TdmGenCOT> dm(platform::ui::TDataModule::Create<TdmGenCOT>());
            dm->PathFile = sistema;
            fila(dm->cmdAceptados, {{"T_Comp", DbValue(QStringLiteral("FAC"))},
                                    {"N_Comp", DbValue(QStringLiteral("A000100000101"))},
                                    {"NComp_Rent", DbValue(104857361.0)},
                                    {"Cod_Integ", DbValue(QStringLiteral("9c4e"))}});
            TfrmMain w(nullptr, dm.get());
            w.show();
            w.ActualizarAcciones();
            w.actCompAceptados->trigger();
            // Copied out because the window and its report component end with this block.
            jobName = w.PSReportMV()->PrintTitle;
        }
        Inicializacion = previous;
    }
    // These hooks are global and outlive the test. The printer source also refers to the local pdf
    // path, so leaving it set would hand later tests a dangling reference.
    SetModalRunner({});
    SetPrintersSource({});
    TQvSysInfoStub::SetServiceStateProbe({});
    TLogueoMv::SetCoLogOnFactory({});
    Installation::setFileName(QString());

    // CompanyName is not assigned in this test, so finding the name in the PDF shows that it came
    // from the log-on.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Transportes del Oeste S.R.L."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nro. comp. de Rentas : 104857361 - Cód. de integridad: 9c4e")));
    // The system name and the title are joined with no blank between them.
    EXPECT_EQ(jobName, QStringLiteral("MirvaGeneración Archivo de Transporte de Bienes - Rentas Bs.As."));
}

} // namespace
