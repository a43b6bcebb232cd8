// The command-line driver runs one whole sending on a demo installation
// against the fake agency: log-on, manual loads, trip data, the COT file,
// the upload, the reply and the rows written in the company's database.
#include "E2eFixture.h"

#include "support/FakeServers.h"

using EndToEnd = E2eFixture;

// Sends the two documents of the fixture's comprobantes.txt in one file. The agency takes the
// invoice and rejects the other, which still counts as a processed sending with exit code 0.
TEST_F(EndToEnd, SendingRunsToTheRowsWrittenBack)
{
    testsupport::FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // Each numeroUnico is a type code, a blank and the number: 01 for the FAC, 94 for the REM. The
    // reply is ISO-8859-1, so the byte e1 must come out as á in the rejection's text checked
    // below.
    agency.answer(200, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>"
                                         "<cuitEmpresa>30712345671</cuitEmpresa><numeroComprobante>555</numeroComprobante>"
                                         "<nombreArchivo>@ARCHIVO@</nombreArchivo><codigoIntegridad>abc</codigoIntegridad>"
                                         "<validacionesRemitos class=\"list\"><remito><numeroUnico>01 A000100000101</numeroUnico>"
                                         "<procesado>SI</procesado></remito><remito><numeroUnico>94 X000100000020"
                                         "</numeroUnico><procesado>NO</procesado><errores class=\"list\"><error><codigo>31</codigo>"
                                         "<descripcion>Patente inv\xe1lida</descripcion></error></errores></remito>"
                                         "</validacionesRemitos></TBCOMPROBANTE>"));
    PointAgency(agency.url());
    QString out;
    ASSERT_EQ(RunDriver(out), 0) << errors.toStdString() << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tProcesado aceptados=1 grabados=1 rechazados=1\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[archivo]\tTB_30712345671_007012_")));
    // The 02 line joins the invoice's own date, 10/12/2026, with the trip's departure from
    // viaje.txt, 12/12/2026 at 8:30. The 04 line below carries the count of documents, 2.
    EXPECT_TRUE(out.contains(QStringLiteral("01|30712345671\n02|20261210|01 A000100000101|20261212|0830|")));
    EXPECT_TRUE(out.contains(QStringLiteral("\n04|2\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("FAC\tA000100000101\t10/12/2026\tabc\t555\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("REM\tX000100000020\t11/12/2026\t31\tPatente inválida")));
    ASSERT_EQ(agency.requests().size(), 1);
    // The demo company's one earlier sending holds link 1 and sequence 000001.
    EXPECT_EQ(Value(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")),
              QStringLiteral("2"));
    // The new sending takes the next link and the next sequence, and the departure time gains its
    // seconds.
    EXPECT_EQ(Value(QStringLiteral("SELECT HORA_SAL FROM GVA124 WHERE ID_A_RENTA = 2")), QStringLiteral("083000"));
    EXPECT_EQ(Value(QStringLiteral("SELECT FILLER FROM GVA124 WHERE ID_A_RENTA = 2")), QStringLiteral("000002"));
}

// Three failures run one after another on the same installation, so each check has to allow for
// what the earlier runs left.
TEST_F(EndToEnd, EveryOtherOutcomeIsAFailure)
{
    // Nothing is expected to listen on this local port, so the connection fails before any file is
    // sent.
    PointAgency(QStringLiteral("http://127.0.0.1:9/upload"));
    QString out;
    EXPECT_EQ(RunDriver(out), 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioFallido aceptados=0 grabados=0 rechazados=0 | "
                                              "No se pudo establecer la conexión con el servidor de Rentas. ")))
        << out.toStdString() << errors.toStdString();
    // The one row is the demo company's earlier sending; a failed upload adds none.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA124")), QStringLiteral("1"));

    // The agency refuses the whole file.
    testsupport::FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // The refusal comes with HTTP status 200, so the driver has to recognise it from the TBError
    // body, not from the status.
    agency.answer(200, QByteArrayLiteral("<?xml version='1.0' encoding='ISO-8859-1'?><TBError><tipoError>DATO"
                                         "</tipoError><codigoError>07</codigoError><mensajeError>Usuario inv\xe1lido."
                                         "</mensajeError></TBError>"));
    PointAgency(agency.url());
    EXPECT_EQ(RunDriver(out), 1);
    // The line ends right after the counters here, while the other two failures add their message
    // after a bar.
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tErrorDeArchivo aceptados=0 grabados=0 rechazados=0\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DATO\t07\tUsuario inválido.\n"))) << out.toStdString();

    // None of the documents asked for can be loaded: refused as the window
    // refuses an empty grid, nothing written in the folder and nothing posted.
    testsupport::writeAll(dir.file(QStringLiteral("ninguno.txt")), QByteArrayLiteral("FAC A999999999999\n"));
    // Taken after the two failed runs, so the comparison shows what the third run adds and not
    // what they left. It compares names, not contents.
    const QStringList folder = QDir(System()).entryList(QDir::Files | QDir::Hidden);
    const QString counter = Value(QStringLiteral("SELECT MAX(FILLER) FROM GVA124"));
    const qsizetype posted = agency.requests().size();
    EXPECT_EQ(RunDriver(out, dir.file(QStringLiteral("ninguno.txt"))), 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado aceptados=0 grabados=0 rechazados=0 | "
                                              "No quedó ningún comprobante para enviar a Rentas.\n")))
        << out.toStdString() << errors.toStdString();
    // The document that could not be loaded is named on standard error, and errors holds the text
    // of the last run only.
    EXPECT_TRUE(errors.contains(QStringLiteral("No se cargó FAC A999999999999"))) << errors.toStdString();
    EXPECT_EQ(agency.requests().size(), posted);
    EXPECT_EQ(QDir(System()).entryList(QDir::Files | QDir::Hidden), folder);
    EXPECT_EQ(Value(QStringLiteral("SELECT MAX(FILLER) FROM GVA124")), counter);
}
