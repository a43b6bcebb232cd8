// The document-selection dialog on the demo company: what it hands to the
// selection, the customer modes (the classifier's folders included), the
// number lists and their range check, ticking, accepting into the main
// window's grid and clearing.
#include "CotFixture.h"

#include "cot/UFrmGeneracionCot.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "controls/UCWNumEdit.h"

#include "app/ModalRunner.h"
#include "controls/UCWDBCombos.h"
#include "controls/UGridDelegates.h"
#include "controls/UCWPeriod.h"
#include "forms/UClasificador.h"
#include "forms/ufrmSeleccionRubros.h"
#include "foundation/UQvTextHelpers.h"
#include "support/FakeLogOn.h"
#include "support/ContextDoubles.h"
#include "support/ScopedEnv.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "cot/uInicializacionsGENCOT.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/win/Installation.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// Reads one field of the visible rows as text, in row order. An inactive dataset gives an empty
// list before the field is looked up, so a test may also ask for a table the dialog has closed or
// not opened yet.
QStringList Column(TDataSet *ds, const char *name)
{
    QStringList values;
    if (!ds->Active())
        return values;
    const TField *f = ds->FieldByName(QString::fromLatin1(name));
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i)
        values << ds->FieldValueAt(i, f).toString();
    return values;
}

// Takes its own copy, so the caller's list keeps its order. Duplicates stay in: A000100000101
// written twice stands for two documents, the FAC and the N/C of that number, and a comparison
// fails if one of them is missing.
QStringList Sorted(QStringList l)
{
    l.sort();
    return l;
}

// The literals are read as UTF-8, so accented text can be written directly.
QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

} // namespace

// Shows the dialog on the company database of the base fixture, with a system database and a fake
// log-on beside it. Each test gets a freshly built dialog, whose searches and accepted rows go
// through the same dm the tests inspect.
class SeleccionDialogo : public CotFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: dir, file and dm, used below, come from it.
        CotFixture::SetUp();
        systemFile = dir.file(QStringLiteral("sistema.db"));
        TDemoInstallation::CreateSystemDatabase(systemFile);
        logOn = std::make_shared<testsupport::FakeLogOn>();
        // The fake hands out its connection strings encrypted, as the text RsaEncryptHexText
        // returns. The company's leads to file, the one further down to systemFile.
        logOn->company = std::make_shared<testsupport::FakeCompany>(
            QStringLiteral("DEMO"), QStringLiteral("1"), QStringLiteral("DEMO"),
            RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + file));
        logOn->systemConnectionString =
            RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + systemFile);
        form = std::make_unique<TfrmSeleccionComprobante>(nullptr, dm.get());
        // Given before the dialog is shown, so that whatever runs on showing it already finds the
        // log-on.
        form->LogOnSvr = logOn;
        form->show();
        form->activateWindow();
        // Shortcuts and typed keys need the active window. As this is a fatal assertion in SetUp,
        // the test body does not run when the window fails to become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Takes things down in reverse: the dialog before the dm it was built on, then the runner and
    // the classifier, and the base at the end.
    void TearDown() override
    {
        form.reset();
        // Drops the runner a test has installed. Some of those lambdas hold references to local
        // variables of the test, which are gone by now.
        SetModalRunner({});
        FreeClasificador();
        CotFixture::TearDown();
    }

    // Types into a lookup as a user does and accepts with Enter.
    void Type(TDBLookupComboBoxMv *lookup, const QString &text)
    {
        // Selecting the whole text makes the typed one replace it. Part of a caption is enough:
        // "Ferre" in the customer lookup ends as a filter on code 000001.
        lookup->setFocus();
        lookup->selectAll();
        QTest::keyClicks(lookup, text);
        QTest::keyClick(lookup, Qt::Key_Return);
    }

    // Searches with a real click, so the button has to be enabled for anything to happen.
    void Obtener() { QTest::mouseClick(form->cxButton1, Qt::LeftButton); }

    // The SQL of the last search, in which the tests look for fragments.
    QString Comando() const { return dm->adsConsultaComprobantes->CommandText(); }
    // Numbers in the dialog's own table, the one ending in B. The main window's grid has another,
    // cmdSeleccionComprobantes, which receives rows on accepting.
    QStringList Candidatos() const { return Column(dm->cmdSeleccionComprobantesB, "N_Comp"); }

    QString systemFile;
    // Shared, because the dialog receives the same log-on in LogOnSvr.
    std::shared_ptr<testsupport::FakeLogOn> logOn;
    // Owned here but released early, by TearDown or by a test that needs the main window to create
    // its own dialog.
    std::unique_ptr<TfrmSeleccionComprobante> form;
};

TEST_F(SeleccionDialogo, ShowsItsDefaults)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Selección de Comprobantes"));
    EXPECT_EQ(form->edImporteMinimo->text(), QStringLiteral("45000"));
    EXPECT_EQ(form->edCantidadMinima->text(), QStringLiteral("4500"));
    EXPECT_TRUE(form->cxRadioButton1->isChecked());
    EXPECT_EQ(form->TipoCliente(), QStringLiteral("H"));
    EXPECT_FALSE(form->DBLookupDesdeNum->isEnabled());
    EXPECT_FALSE(form->DBLookupHastaNum->isEnabled());
    EXPECT_FALSE(form->cxCheckBox1->isVisible());
    EXPECT_TRUE(form->DBLookupTransporte->isEnabled());
    EXPECT_EQ(form->cxCantSelected->text(), QStringLiteral("0"));
    // These four need rows to work on and stay disabled until a search has found some; leaving is
    // possible from the start.
    for (QAction *a : {form->actAceptar, form->actLimpiar, form->actSeleccionar, form->actDeseleccionar})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form->actSalir->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->DBLookupTipoComp);
}

// Runs several fillings of the filters through one dialog. Each is checked twice, in the SQL sent
// and in the documents the demo database returns, so a fragment that is present but has no effect
// would still show.
TEST_F(SeleccionDialogo, FiltersReachTheSelection)
{
    // fill changes just what differs from the reset made at the top of the loop. All the fragments
    // of inCommand must occur in the SQL, while documents is compared without regard to order but
    // with its duplicates.
    struct Case
    {
        const char *name;
        std::function<void()> fill;
        QStringList inCommand;
        QStringList documents;
    };
    const Case cases[] = {
        {"defaults: the minimums as shown", [] {},
         L({">= 45000.00 or STA14.CANTIDAD_KILOS >= 4500.00", "Gva12.Afec_Stk = '1'"}),
         L({"E000100000007", "z000100000008"})},
        {"empty minimums are sent as 0",
         [this] {
             form->edImporteMinimo->clear();
             form->edCantidadMinima->clear();
         },
         L({">= 0.00 or STA14.CANTIDAD_KILOS >= 0.00"}),
         L({"A000100000011", "A000100000101", "A000100000101", "B000100000045", "E000100000007",
            "X000100000020", "z000100000008"})},
        {"one regular customer",
         [this] {
             // Zero for the amount lifts both minimums, because the query joins them with "or": a
             // document with amount >= 0.00 passes even when it weighs less than the 4500 kilos
             // left in the other box.
             form->edImporteMinimo->setText(QStringLiteral("0"));
             Type(form->DBLookupCliente, QStringLiteral("Ferre"));
         },
         L({"Gva12.Cod_Client = '000001'", "Sta14.Cod_Pro_Cl = '000001'"}),
         L({"A000100000011", "A000100000101", "A000100000101"})},
        {"occasional customers",
         [this] {
             form->edImporteMinimo->setText(QStringLiteral("0"));
             // click() also runs what is connected to the button's clicked signal, which
             // setChecked() would not.
             form->cxRadioButton2->click();
         },
         L({"Gva38"}), L({"B000100000046", "R000100000021"})},
        {"dates, carrier and processed documents",
         [this] {
             form->edImporteMinimo->setText(QStringLiteral("0"));
             form->dtDesdeFecha->setFocus();
             // Eight digits, day first and without separators: 10122026 is 10 December 2026. With
             // the same day at both ends the range covers that single day.
             QTest::keyClicks(form->dtDesdeFecha, QStringLiteral("10122026"));
             form->dtHastaFecha->setFocus();
             QTest::keyClicks(form->dtHastaFecha, QStringLiteral("10122026"));
             form->txtLocalidad->setFocus();
             Type(form->DBLookupTransporte, QStringLiteral("Transportes"));
             form->chkComprobantesProcesados->setChecked(true);
         },
         L({"Gva12.Cod_Transp = 'T01'", "Gva12.Fecha_Emis between"}),
         L({"A000100000101", "B000100000045"})},
    };
    for (const Case &c : cases) {
        // Enabled by hand because trigger() does nothing on a disabled action, and clearing is
        // disabled until a first search finds rows.
        form->actLimpiar->setEnabled(true);
        form->actLimpiar->trigger();
        // The minimums and the processed box are put back explicitly, so a case does not depend on
        // what clearing leaves in them.
        form->edImporteMinimo->setText(QStringLiteral("45000"));
        form->edCantidadMinima->setText(QStringLiteral("4500"));
        form->chkComprobantesProcesados->setChecked(false);
        c.fill();
        Obtener();
        for (const QString &part : c.inCommand)
            EXPECT_TRUE(Comando().contains(part)) << c.name << ": " << part.toStdString();
        EXPECT_EQ(Sorted(Candidatos()), Sorted(c.documents)) << c.name;
        // The count is of rows, not of different numbers: the case with empty minimums shows 7
        // although A000100000101 appears twice.
        EXPECT_EQ(form->cxCantSelected->text(), QString::number(c.documents.size())) << c.name;
        EXPECT_EQ(form->focusWidget(), form->cxGrid1DBTableView1) << c.name;
    }
}

TEST_F(SeleccionDialogo, ClassifierFoldersSelectTheirCustomersOnly)
{
    // Plays the user in the classifier dialog: finds the folder by its code, moves it to the
    // selection and accepts. It has to be installed before the radio button is clicked, since that
    // click opens the dialog and returns after it has ended.
    SetModalRunner([this](QDialog &d) {
        auto &rubros = static_cast<TfrmSeleccionRubros &>(d);
        TFrameArbolClasificador *frame = rubros.FrameArbolClasificador;
        for (QTreeWidgetItem *n : frame->Nodes())
            if (n->data(0, TFrameArbolClasificador::KeyRole).toString() == QLatin1String("01"))
                frame->dxArbolClasificador->setCurrentItem(n);
        frame->DoActionSeleccion(frame->actSeleccionar);
        rubros.btnAceptar->click();
        // The value the dialog was closed with becomes the outcome its caller sees.
        return d.result();
    });
    form->edImporteMinimo->setText(QStringLiteral("0"));
    form->cxRadioButton3->click();
    EXPECT_EQ(form->TipoCliente(), QStringLiteral("C"));
    EXPECT_FALSE(form->DBLookupCliente->isVisible());
    const QLabel *label = form->findChild<QLabel *>(QStringLiteral("lblCliente"));
    // One folder was picked but three are counted, because 01 brings its subfolders 0101 and 0102
    // with it. The filter text below is compared whole, so the order of the codes in it matters
    // too.
    EXPECT_EQ(label->text(), QStringLiteral("Carpetas seleccionadas: 3"));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(dm->Clasif_Query, QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE "
                                               "IDFOLDER IN ('01','0102','0101'))"));
    Obtener();
    // Folders 01, 0101 and 0102 hold 000001, 000003 and 000005 (whose only
    // document does not affect stock).
    QStringList clientes = Sorted(Column(dm->cmdSeleccionComprobantesB, "Cod_Client"));
    // There is one row per document, so a customer with several documents appears several times
    // until this.
    clientes.removeDuplicates();
    EXPECT_EQ(clientes, L({"000001", "000003"}));
    EXPECT_EQ(Sorted(Candidatos()),
              L({"A000100000011", "A000100000101", "A000100000101", "E000100000007", "X000100000020"}));

    // Back to regular customers: the list and its caption return.
    form->cxRadioButton1->click();
    EXPECT_TRUE(form->DBLookupCliente->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Cliente: "));
    EXPECT_FALSE(label->font().bold());
}

// The type decides whether the two lists can be used, and the range is checked when an end is
// accepted. The warnings are recorded in messages, not shown.
TEST_F(SeleccionDialogo, NumberListsFollowTheTypeAndCheckTheirRange)
{
    Type(form->DBLookupTipoComp, QStringLiteral("FAC"));
    EXPECT_TRUE(form->DBLookupDesdeNum->isEnabled());
    EXPECT_TRUE(form->DBLookupHastaNum->isEnabled());
    struct Case
    {
        const char *name;
        const char *desde;
        const char *hasta;
        bool invalid;
    };
    // The leading letter decides the order here: from B000100000045 to A000100000101 is inverted,
    // although 45 is below 101. The case in order has to stay last, since its range is still in
    // the lists for the search after the loop.
    const Case cases[] = {
        {"to empty while from changes", "B000100000045", "", false},
        {"inverted", "B000100000045", "A000100000101", true},
        {"in order", "A000100000101", "B000100000045", false},
    };
    for (const Case &c : cases) {
        // Forgets the previous case's warnings, so each case counts its own.
        messages.Requests.clear();
        // Key and text are both emptied at both ends. Otherwise the new "from" would meet the "to"
        // of the previous case and could raise a warning that belongs to neither.
        for (TDBLookupComboBoxMv *n : {form->DBLookupDesdeNum, form->DBLookupHastaNum}) {
            n->SetKeyValue(DbValue::null());
            n->clear();
        }
        Type(form->DBLookupDesdeNum, QString::fromLatin1(c.desde));
        // An empty text leaves the "to" list untouched, which is the state the first case is
        // about.
        if (*c.hasta)
            Type(form->DBLookupHastaNum, QString::fromLatin1(c.hasta));
        // Fatal, because the first request is read just below.
        ASSERT_EQ(messages.Requests.size(), c.invalid ? 1 : 0) << c.name;
        if (c.invalid) {
            EXPECT_EQ(messages.Requests[0].Text, QStringLiteral("Rango inválido"));
            EXPECT_EQ(messages.Requests[0].Icon(), TMessageIcon::Warning);
            // After the warning the focus is on the "to" list, ready to be corrected.
            EXPECT_EQ(form->focusWidget(), form->DBLookupHastaNum);
        }
    }
    // The range in order reaches the selection.
    form->edImporteMinimo->setText(QStringLiteral("0"));
    Obtener();
    EXPECT_TRUE(Comando().contains(QLatin1String("Gva12.N_Comp between 'A000100000101' and 'B000100000045'")))
        << Comando().toStdString();
    // A000100000101 comes once: the N/C with that number is kept out by the type FAC chosen at the
    // start.
    EXPECT_EQ(Sorted(Candidatos()), L({"A000100000101", "B000100000045"}));

    // Clearing the type empties and disables both lists.
    form->DBLookupTipoComp->setFocus();
    form->DBLookupTipoComp->clear();
    EXPECT_FALSE(form->DBLookupDesdeNum->isEnabled());
    EXPECT_FALSE(form->DBLookupHastaNum->isEnabled());
    EXPECT_TRUE(form->DBLookupDesdeNum->text().isEmpty());
    EXPECT_TRUE(form->DBLookupDesdeNum->KeyValue().isEmptyOrNull());
}

TEST_F(SeleccionDialogo, TickingAndAcceptingCopiesTheTickedRowsOnce)
{
    // Puts one document in the main grid beforehand, so that accepting it again can be seen to add
    // nothing.
    Cargar({{QStringLiteral("FAC"), QStringLiteral("E000100000007")}});
    form->edImporteMinimo->clear();
    form->edCantidadMinima->clear();
    Obtener();
    ASSERT_EQ(Candidatos().size(), 7);
    for (QAction *a : {form->actAceptar, form->actLimpiar, form->actSeleccionar, form->actDeseleccionar})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Select and deselect all through their shortcuts.
    QTest::keyClick(form.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantesB, "Seleccion"), QStringList(7, QStringLiteral("True")));
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantesB, "Seleccion"), QStringList(7, QStringLiteral("False")));

    // Tick two rows with the mouse: one is already in the main grid.
    QTableView *grid = form->cxGrid1DBTableView1;
    const int tick = 0; // the first visible column
    // Read before ticking. A position in this list is used as a row of the grid's model, so both
    // must be in the same order.
    const QStringList numbers = Candidatos();
    QStringList ticked;
    for (int row = 0; row < numbers.size(); ++row)
        if (numbers[row] == QLatin1String("E000100000007") || numbers[row] == QLatin1String("X000100000020")) {
            // Translates the position on screen into the model's column, as the two can differ in
            // a header.
            const int column = grid->horizontalHeader()->logicalIndex(tick);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, column)).center());
            ticked << numbers[row];
        }
    // Without exactly two clicked rows the checks below would prove nothing.
    ASSERT_EQ(ticked.size(), 2);
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantesB, "Seleccion").count(QStringLiteral("True")), 2);

    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // E000100000007 was there already and keeps its place; X000100000020 is added after it.
    // Accepting skips the repeated one without a message, whereas a manual load warns.
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantes, "N_Comp"), L({"E000100000007", "X000100000020"}));
    // The dialog's table is closed with the dialog.
    EXPECT_FALSE(dm->cmdSeleccionComprobantesB->Active());
    EXPECT_TRUE(messages.Requests.isEmpty());
}

TEST_F(SeleccionDialogo, ClearingEmptiesFiltersAndCandidates)
{
    Type(form->DBLookupTipoComp, QStringLiteral("FAC"));
    form->txtLocalidad->setText(QStringLiteral("Berazategui"));
    form->dtDesdeFecha->SetDateTime(DbValue::fromDate(QDate(2026, 12, 1)));
    form->cxRadioButton2->click();
    form->edImporteMinimo->clear();
    Obtener();
    // Makes sure there is something to clear; with no rows found, the checks after Ctrl+L would
    // say little.
    ASSERT_FALSE(Candidatos().isEmpty());
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(form->DBLookupTipoComp->text().trimmed().isEmpty());
    EXPECT_TRUE(form->txtLocalidad->text().isEmpty());
    EXPECT_TRUE(form->dtDesdeFecha->IsEmpty());
    EXPECT_TRUE(form->cxRadioButton1->isChecked());
    EXPECT_EQ(form->TipoCliente(), QStringLiteral("H"));
    // The candidates' table is closed, not just emptied.
    EXPECT_FALSE(dm->cmdSeleccionComprobantesB->Active());
    EXPECT_EQ(form->cxCantSelected->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->actAceptar->isEnabled());
}

TEST_F(SeleccionDialogo, ModuleXOffersOnlyTheCustomerAsDestination)
{
    dm->ModuloX = true;
    // Answers that module X is the one present, without needing a licence or a log-on that grants
    // it.
    struct FormX : TfrmSeleccionComprobante
    {
        using TfrmSeleccionComprobante::TfrmSeleccionComprobante;
        bool ExisteModulo(QChar m) const override { return m == u'X'; }
    };
    FormX x(nullptr, dm.get());
    // The handler is called directly; this second dialog is not put on screen.
    x.FormShow();
    EXPECT_EQ(x.DelegadoDestino->Items(), QStringList{QStringLiteral("Cliente")});
    EXPECT_FALSE(x.DBLookupTransporte->isEnabled());
    EXPECT_FALSE(x.findChild<QLabel *>(QStringLiteral("lblTransporte"))->isEnabled());
    // The fixture's dialog was shown before ModuloX was set and keeps both destinations, so the
    // restriction belongs to each dialog's own list.
    EXPECT_EQ(form->DelegadoDestino->Items(), L({"Cliente", "Transportista"}));
}

TEST_F(SeleccionDialogo, DetailLinkShowsTheDocumentsLines)
{
    form->edImporteMinimo->clear();
    form->edCantidadMinima->clear();
    Obtener();
    // Two documents carry this number and indexOf takes the first row. The lines expected at the
    // end are those of the FAC.
    const int row = int(Candidatos().indexOf(QStringLiteral("A000100000101")));
    ASSERT_GE(row, 0);
    QStringList articles;
    QString title;
    // The lines are read while the detail dialog is running, so the check does not depend on the
    // table staying open afterwards.
    SetModalRunner([&](QDialog &d) {
        title = d.windowTitle();
        articles = Column(dm->cmdDetalleGrilla, "Cod_Articu");
        return int(QDialog::Rejected);
    });
    QTableView *grid = form->cxGrid1DBTableView1;
    // "Detalle" is the last of the fifteen columns shown.
    const int detalle = grid->horizontalHeader()->logicalIndex(14);
    // The column may lie beyond the visible part. Without scrolling, the centre of its cell could
    // fall outside the viewport and the click would miss it.
    grid->scrollTo(grid->model()->index(row, detalle));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, detalle)).center());
    EXPECT_EQ(title, QStringLiteral("Detalle de Comprobantes"));
    EXPECT_EQ(articles, L({"ART001", "ART002"}));
}

TEST_F(SeleccionDialogo, MainWindowOpensTheDialogAndReceivesTheAcceptedDocuments)
{
    // Only the dialog the main window creates should be working on dm.
    form.reset();
    TfrmMain main(nullptr, dm.get());
    QString opened;
    SetModalRunner([&](QDialog &d) {
        // Any other dialog is turned away, so opened stays empty unless the right one comes up.
        auto *dialogo = qobject_cast<TfrmSeleccionComprobante *>(&d);
        if (!dialogo)
            return int(QDialog::Rejected);
        opened = d.objectName();
        // The runner has the dialog in its hands and shows it itself before working its controls.
        d.show();
        dialogo->edImporteMinimo->setText(QStringLiteral("0"));
        dialogo->cxRadioButton2->click();
        dialogo->cxButton1Click();
        dialogo->actSeleccionarExecute();
        // trigger() has an effect only on an enabled action, so accepting also depends on the
        // search having found rows.
        dialogo->actAceptar->trigger();
        return d.result();
    });
    // A disabled action would ignore the trigger and the runner would never be called.
    ASSERT_TRUE(main.actSeleccionarComprobantes->isEnabled());
    main.actSeleccionarComprobantes->trigger();
    EXPECT_EQ(opened, QStringLiteral("frmSeleccionComprobante"));
    EXPECT_EQ(Sorted(Column(dm->cmdSeleccionComprobantes, "N_Comp")), L({"B000100000046", "R000100000021"}));
}

// The whole road on the demo installation: the program's context logs on
// through the installation's own log-on server, and the classifier reads the
// folders through the connection strings that server hands out.
TEST(SeleccionDemo, ClassifierThroughTheInstallationsLogOn)
{
    // Declared first and so destroyed last, after everything that keeps files open in it.
    testsupport::TempDir dir;
    const testsupport::ScopedEnv common("GENCOT_COMMON_APPDATA",
                                        TDemoInstallation::CommonAppData(dir.path()).toLocal8Bit());
    const testsupport::ScopedEnv user("GENCOT_USER_APPDATA", TDemoInstallation::UserAppData(dir.path()).toLocal8Bit());
    // Paths may have been resolved under another environment. They are forgotten here, after the
    // variables are set, and again at the end so that later tests do not inherit this folder.
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    ASSERT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::Created);
    platform::win::Installation::setFileName(TDemoInstallation::InstallationFile(dir.path()));
    // The answer about services is fixed, so the result does not depend on the machine running the
    // test.
    TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    TRecordingMessageBox messages;
    {
        auto context = std::make_unique<TInicializacionVexa>(std::make_shared<testsupport::QuietHost>());
        // The global context is replaced for the length of this block and put back at its end,
        // before the new one is destroyed.
        TInicializacion *previous = Inicializacion;
        Inicializacion = context.get();
        QString err;
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), TDemoInstallation::User,
                                                     TDemoInstallation::Company, TDemoInstallation::MenuId, err))
            << err.toStdString();
        context->dbConnection();
        {
            // The data module and the dialog live in an inner block, so they go while the context
            // they work with is still the current one.
            std::unique_ptr<TdmGenCOT> dm(platform::ui::TDataModule::Create<TdmGenCOT>());
            TfrmSeleccionComprobante form(nullptr, dm.get());
            form.FormShow();
            SetModalRunner([](QDialog &d) {
                auto &rubros = static_cast<TfrmSeleccionRubros &>(d);
                TFrameArbolClasificador *frame = rubros.FrameArbolClasificador;
                // Found by caption here. This folder brings no others with it, hence the count of
                // 1 below.
                for (QTreeWidgetItem *n : frame->Nodes())
                    if (n->text(0) == QLatin1String("Clientes del exterior"))
                        frame->dxArbolClasificador->setCurrentItem(n);
                frame->DoActionSeleccion(frame->actSeleccionar);
                rubros.btnAceptar->click();
                return d.result();
            });
            form.cxRadioButton3->click();
            form.edImporteMinimo->clear();
            form.edCantidadMinima->clear();
            form.cxButton1Click();
            EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lblCliente"))->text(),
                      QStringLiteral("Carpetas seleccionadas: 1"));
            EXPECT_EQ(Column(dm->cmdSeleccionComprobantesB, "Cod_Client"), L({"000004"}));
            SetModalRunner({});
            // Freed by hand while the context is still alive, as this test has no fixture to do
            // it.
            FreeClasificador();
        }
        Inicializacion = previous;
    }
    // Any message box raised on the way fails the test, and its text is shown as the reason.
    EXPECT_TRUE(messages.Requests.isEmpty()) << messages.Requests.value(0).Text.toStdString();
    TQvSysInfoStub::SetServiceStateProbe({});
    platform::win::Installation::setFileName(QString());
    TManagedLogFile::ClearThreadData();
    TQvPaths::ResetCache();
}
