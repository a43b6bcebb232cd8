// A sending among others: values that could not be recorded stop it before
// anything is posted, a document recorded meanwhile is neither sent again
// nor overwritten, a code repeated in one reply is recorded once, a sending
// waits for the one under way, an interrupted sending is finished by the
// next one, and a reply past the limit is read no further.
#include "EnvioInterrumpido.h"
#include "UploadFixture.h"

#include "platform/win/FileLock.h"

#include <QProcess>
#include <QRegularExpression>

using testsupport::FakeAgency;

namespace {

QStringList CodesPosted(const FakeAgency &agency)
{
    QStringList codes;
    for (const auto &r : agency.requests())
        for (const auto &p : r.parts)
            if (p.name == QLatin1String("file"))
                for (const QByteArray &line : p.data.split('\n'))
                    if (line.startsWith("02|"))
                        codes << QString::fromLatin1(line.split('|').value(2));
    return codes;
}

} // namespace

class Sending : public Upload
{
protected:
    void SetUp() override
    {
        Upload::SetUp();
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        Point(agency.url());
        agency.acceptEveryDocument();
    }

    QStringList Files(const QString &pattern = QStringLiteral("TB_*")) const
    {
        return QDir(work()).entryList({pattern}, QDir::Files);
    }

    FakeAgency agency;
};

TEST_F(Sending, TripValuesLongerThanTheirColumnsPostNothing)
{
    const struct
    {
        const char *name;
        void (TdmGenCOT::*set)(const QString &);
        QString value;
        QString said;
    } cases[] = {
        {"route type", &TdmGenCOT::SetTipo_Recorrido, QStringLiteral("UR"),
         QStringLiteral("Tipo de recorrido \"UR\" tiene 2 caracteres; se admiten 1.")},
        {"trailer plate", &TdmGenCOT::SetPatente_A, QStringLiteral("AB123CD4567"),
         QStringLiteral("Patente del acoplado \"AB123CD4567\" tiene 11 caracteres; se admiten 10.")},
        {"route street", &TdmGenCOT::SetR_Calle, QString(41, u'c'),
         QStringLiteral("Calle del recorrido \"") + QString(41, u'c') + QStringLiteral("\" tiene 41 caracteres; se admiten 40.")},
    };
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    for (const auto &c : cases) {
        TdmGenCOTPrueba &m = *dm;
        const QString antes = c.set == &TdmGenCOT::SetTipo_Recorrido ? m.Tipo_Recorrido()
                              : c.set == &TdmGenCOT::SetPatente_A    ? m.Patente_A()
                                                                     : m.R_Calle();
        (m.*c.set)(c.value);
        EXPECT_FALSE(dm->GenerarASCII()) << c.name;
        const TResultadoEnvio &r = dm->ResultadoEnvio();
        EXPECT_EQ(r.Estado, TEstadoEnvio::ArchivoNoGenerado) << c.name;
        EXPECT_EQ(r.Mensaje, QStringLiteral("Datos del viaje más largos que lo que se puede registrar:\n") + c.said
                                 + QStringLiteral("\nEl archivo no se envió a Rentas."))
            << c.name;
        (m.*c.set)(antes);
    }
    // Nothing went out, nothing was reserved or written, nothing is on disk.
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'GENCOT_SECUENCIA'")), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
    EXPECT_EQ(Files(), QStringList());
    // With the values back, the same sending goes out.
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado);
}

TEST_F(Sending, CodeRepeatedInOneReplyIsRecordedOnce)
{
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}},
                              {QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}}));
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("A000100000101")});
    const QStringList errores = Rows(dm->cmdErrores, {QStringLiteral("n_comp"), QStringLiteral("descripcionerror")});
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores.at(0).startsWith(QStringLiteral("A000100000101|Aceptado por Rentas y no grabado. Nro. Comp. de "
                                                        "Rentas: 104857361")))
        << errores.at(0).toStdString();
    EXPECT_TRUE(errores.at(0).contains(QStringLiteral("más de una vez"))) << errores.at(0).toStdString();
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Aceptados, 2);
    EXPECT_EQ(r.Grabados, 1);
    EXPECT_TRUE(QFile::exists(r.RespuestaGuardada));
}

// Another workstation records documents of this grid: before this sending
// (they are left out of its file) and while it waits for the agency (they
// are listed with the agency's data, their link untouched).
TEST_F(Sending, DocumentRecordedMeanwhileIsNeitherSentAgainNorOverwritten)
{
    LoadTwo();
    conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 77 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(CodesPosted(agency), QStringList{QStringLiteral("91 R000100000021")});
    TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::Procesado);
    EXPECT_EQ(r.NoEnviados, QStringList{QStringLiteral("FAC A000100000101")});
    EXPECT_EQ(r.Mensaje, QStringLiteral("Estos comprobantes no se enviaron: ya se registraron con un número de Rentas "
                                        "después de cargarlos en la grilla.\nFAC A000100000101"));
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 77);

    // The grid keeps both; a credit note joins it and is recorded elsewhere while
    // its file is on its way (the agency answers once another program recorded
    // it). The two documents recorded before are not sent again.
    Cargar({{QStringLiteral("N/C"), QStringLiteral("A000100000101")}});
    const QString puerta = dir.file(QStringLiteral("responder"));
    agency.acceptEveryDocument(puerta);
    QProcess otra;
    otra.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import os, sqlite3, sys, time\n"
                               "registro, base, puerta = sys.argv[1:4]\n"
                               "limite = time.time() + 60\n"
                               "while time.time() < limite:\n"
                               "    if os.path.exists(registro) and len(open(registro).readlines()) >= 2: break\n"
                               "    time.sleep(0.01)\n"
                               "c = sqlite3.connect(base, timeout=30)\n"
                               "c.create_collation('Modern_Spanish_CI_AI', lambda a, b: (a.lower() > b.lower()) - "
                               "(a.lower() < b.lower()))\n"
                               "c.execute(\"UPDATE GVA12 SET ID_A_RENTA = 88 WHERE T_COMP = 'N/C' AND N_COMP = "
                               "'A000100000101'\")\n"
                               "c.commit()\n"
                               "open(puerta, 'w').close()\n"),
                QDir(agency.folder()).filePath(QStringLiteral("requests.jsonl")), file, puerta});
    ASSERT_TRUE(otra.waitForStarted(15000));
    // The agency answers only once the other program has written: on a loaded
    // machine that takes longer than the fixture's short wait for a reply.
    dm->RequestTimeout = std::chrono::seconds(60);
    EXPECT_TRUE(dm->GenerarASCII()) << dm->ResultadoEnvio().Linea().toStdString();
    ASSERT_TRUE(otra.waitForFinished(30000));
    EXPECT_EQ(CodesPosted(agency), (QStringList{QStringLiteral("91 R000100000021"), QStringLiteral("03 A000100000101")}));
    r = dm->ResultadoEnvio();
    EXPECT_EQ(r.NoEnviados, (QStringList{QStringLiteral("FAC A000100000101"), QStringLiteral("REM R000100000021")}));
    EXPECT_EQ(r.Estado, TEstadoEnvio::AceptadosSinGrabar);
    EXPECT_EQ(r.Grabados, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'N/C' AND N_COMP = 'A000100000101'")), 88);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1); // the dispatch note's, of the first sending
    const QStringList errores = Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("descripcionerror")});
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores.at(0).startsWith(QStringLiteral("N/C|Aceptado por Rentas y no grabado. Nro. Comp. de Rentas: 1001")))
        << errores.at(0).toStdString();
    EXPECT_TRUE(errores.at(0).contains(QStringLiteral("ya está registrado con otro número de Rentas (Id_A_Renta 88)")))
        << errores.at(0).toStdString();
    EXPECT_TRUE(QFile::exists(r.RespuestaGuardada));
}

TEST_F(Sending, ASendingWaitsForTheOneUnderWay)
{
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    platform::win::FileLock otra(QDir(work()).filePath(QStringLiteral("EnvioCOT.lock")));
    ASSERT_EQ(otra.lock(0), platform::win::FileLock::Locked);
    QStringList avisos;
    // The other workstation ends its sending once this one has said it waits.
    dm->AvisoEspera = [&](const QString &aviso) {
        avisos << aviso;
        otra.unlock();
    };
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Esperando el envío de otra estación..."), QString()}));
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado);
    EXPECT_EQ(agency.requests().size(), 1);

    // One that never ends: after the longest wait nothing is posted, and it is said.
    Cargar({{QStringLiteral("N/C"), QStringLiteral("A000100000101")}});
    ASSERT_EQ(otra.lock(0), platform::win::FileLock::Locked);
    dm->AvisoEspera = [&](const QString &aviso) { avisos << aviso; };
    dm->EsperaOtroEnvio = std::chrono::milliseconds(200);
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_EQ(dm->ResultadoEnvio().Mensaje, QStringLiteral("Otra estación de trabajo no terminó su envío a Rentas. El "
                                                           "archivo no se envió; vuelva a intentarlo."));
    EXPECT_EQ(agency.requests().size(), 1);
}

// A reply past the limit is read no further: its beginning is kept for the
// clerk, no more than the copy's own limit and said to be cut, never taken for
// the agency's answer, and the outcome is unknown.
TEST_F(Sending, AReplyPastTheLimitIsReadNoFurther)
{
    dm->TopeRespuesta = 200;
    dm->TopeCopiaRecibida = 150;
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    EXPECT_FALSE(dm->GenerarASCII());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::EnvioSinRespuesta);
    const QByteArray reply = agency.requests().value(0).reply;
    ASSERT_GT(reply.size(), 200);
    ASSERT_TRUE(reply.left(200).contains("TBCOMPROBANTE"));
    EXPECT_TRUE(r.Mensaje.contains(QStringLiteral("se envió a Rentas, pero no se recibió su respuesta: la respuesta del "
                                                  "servidor pasó de los 200 bytes que el programa lee, y se dejó de "
                                                  "leer allí.\nRentas puede haber procesado el archivo")))
        << r.Mensaje.toStdString();
    EXPECT_TRUE(r.Mensaje.endsWith(QStringLiteral("Lo que respondió el servidor se guardó en ") + r.RespuestaGuardada
                                   + QStringLiteral(" (solo sus primeros 150 bytes).")))
        << r.Mensaje.toStdString();
    EXPECT_EQ(testsupport::readAll(r.RespuestaGuardada), reply.left(150));
    EXPECT_TRUE(Files(QStringLiteral("*FileLogRentas*")).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
}

// A record no sending could read back is never written: the sending stops
// before anything bears its name or reaches the agency, and says why.
TEST_F(Sending, ARecordPastTheCapIsNeitherWrittenNorSent)
{
    dm->TopeRegistro = 300;
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    EXPECT_FALSE(dm->GenerarASCII());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^El envío tiene 1 comprobantes: su registro pesaría \\d+ bytes, más de "
                                                  "los 300 que el programa lee. Envíelos en varios archivos. El archivo "
                                                  "no se envió a Rentas.$"))
                    .match(r.Mensaje)
                    .hasMatch())
        << r.Mensaje.toStdString();
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(Files(), QStringList());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
}

// What interrupted sendings left is found before the next one: recorded when
// its documents are still as the file had them, otherwise set aside under a
// dated name, and said; files of another company are not touched. A record
// of an earlier version names no company: it is this one's only when this
// database holds its invoice, still waiting or recorded by that sending.
TEST_F(Sending, InterruptedSendingsAreFinishedOrSetAside)
{
    dm->Empresa = QStringLiteral("DEMO");
    TEnvioCOT e = EnvioDeUnaFactura(QStringLiteral("000007"));
    e.Empresa = dm->Empresa;
    TEnvioCOT antiguo = e;
    antiguo.Empresa.clear();
    TEnvioCOT noEsta = antiguo;
    noEsta.Documentos[0].Numero = QStringLiteral("A000199999999");
    noEsta.Documentos[0].Codigo = QStringLiteral("01 A000199999999");
    const QString sinEmpresa = QStringLiteral("El registro de envío ") + QDir(work()).filePath(e.ArchivoEnvio())
                               + QStringLiteral(" no dice de qué empresa es");
    const QByteArray accepted = Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}},
                                      QStringLiteral("555"), QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"), false,
                                      e.Archivo);
    const QString ajeno = QStringLiteral("TB_20111111112_007012_20261212_000007");
    const QString apartada = QStringLiteral("^") + e.Base() + QStringLiteral("_FileLogRentas_20261212_090000\\.xml$");
    const struct
    {
        const char *name;
        std::function<void()> setup;
        QString said;               // the beginning of what the user is told
        int link;                   // the invoice's link afterwards
        int rows;                   // gva124 rows afterwards
        QStringList left;           // the patterns of the files left (besides the COT file)
    } cases[] = {
        {"reply and record", [&] { DejarEnvioInterrumpido(work(), e, accepted); },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\nFAC A000100000101 - Nro. Comp. de Rentas: 555 - "
                              "Cód. de Integridad: 9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"),
         1, 1, {}},
        {"recorded by that sending before it stopped",
         [&] {
             DejarEnvioInterrumpido(work(), e, accepted);
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT) VALUES (5, '000007', 555)"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 5 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\nFAC A000100000101 - Nro. Comp. de Rentas: 555 - "
                              "Cód. de Integridad: 9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"),
         5, 1, {}},
        {"recorded by another sending",
         [&] {
             DejarEnvioInterrumpido(work(), e, accepted);
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT) VALUES (9, '000003', 444)"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 9 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         QStringLiteral("Del envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(", Rentas aceptó comprobantes que no se pudieron registrar:\nFAC A000100000101 - Nro. Comp. "
                              "de Rentas: 555"),
         9, 1, {apartada}},
        {"reply without record", [&] { DejarEnvioInterrumpido(work(), e, accepted, false); },
         QStringLiteral("Se encontró la respuesta de Rentas del envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": no quedó el detalle de sus comprobantes y no se procesó. Se guardó en "),
         0, 0, {apartada}},
        {"file refused", [&] { DejarEnvioInterrumpido(work(), e, QByteArrayLiteral("<TBError/>"), true, true); },
         QStringLiteral("Se encontró la respuesta de Rentas del envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": Rentas había rechazado el archivo. Se guardó en "),
         0, 0, {QStringLiteral("^") + e.Base() + QStringLiteral("_FileLogRentasError_20261212_090000\\.xml$")}},
        {"record without reply", [&] { DejarEnvioInterrumpido(work(), e, QByteArray()); },
         QStringLiteral("El envío del archivo ") + e.Archivo
             + QStringLiteral(" se interrumpió sin que se guardara la respuesta de Rentas. Sus comprobantes pueden haber "
                              "llegado a Rentas; verifíquelos antes de enviarlos otra vez:\nFAC A000100000101"),
         0, 0, {QStringLiteral("^") + e.Base() + QStringLiteral("_Incierto\\.json$")}},
        {"record without reply, recorded by that sending before it stopped",
         [&] {
             DejarEnvioInterrumpido(work(), e, QByteArray());
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT, COD_INTEG) VALUES (5, "
                                          "'000007', 555, 'abc')"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 5 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\nFAC A000100000101 - Nro. Comp. "
                              "de Rentas: 555 - Cód. de Integridad: abc"),
         5, 1, {}},
        {"record without reply, recorded by another sending",
         [&] {
             DejarEnvioInterrumpido(work(), e, QByteArray());
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT) VALUES (9, '000003', 444)"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 9 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         QString(), 9, 1, {}},
        {"reply rejecting it with a reason",
         [&] {
             DejarEnvioInterrumpido(work(), e,
                                    Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("NO"), {},
                                            {{QStringLiteral("12"), QStringLiteral("El comprobante ya fue informado.")}}}},
                                          QStringLiteral("555"), QStringLiteral("abc"), false, e.Archivo));
         },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 0 comprobante(s) aceptado(s) por Rentas quedaron registrados.\nRentas rechazó estos "
                              "comprobantes:\nFAC A000100000101 - 12 El comprobante ya fue informado."),
         0, 0, {}},
        {"an earlier version's record with its reply", [&] { DejarEnvioInterrumpido(work(), antiguo, accepted); },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\nFAC A000100000101 - Nro. Comp. de Rentas: 555 - "
                              "Cód. de Integridad: 9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"),
         1, 1, {}},
        {"an earlier version's record, recorded by that sending before it stopped",
         [&] {
             DejarEnvioInterrumpido(work(), antiguo, accepted);
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT) VALUES (5, '000007', 555)"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 5 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
             + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\nFAC A000100000101 - Nro. Comp. de Rentas: 555 - "
                              "Cód. de Integridad: 9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"),
         5, 1, {}},
        {"an earlier version's record, recorded by another sending",
         [&] {
             DejarEnvioInterrumpido(work(), antiguo, accepted);
             conn->Execute(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT) VALUES (9, '000003', 444)"));
             conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 9 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
         },
         sinEmpresa, 9, 1, {QStringLiteral("^") + e.Base() + QStringLiteral("_(Envio\\.json|FileLogRentas\\.xml)$")}},
        {"an earlier version's record of an invoice this database does not hold",
         [&] { DejarEnvioInterrumpido(work(), noEsta, accepted); }, sinEmpresa, 0, 0,
         {QStringLiteral("^") + e.Base() + QStringLiteral("_(Envio\\.json|FileLogRentas\\.xml)$")}},
        {"another company's", [&] {
             TEnvioCOT otro = e;
             otro.Archivo = ajeno + QStringLiteral(".txt");
             DejarEnvioInterrumpido(work(), otro, accepted);
         },
         QString(), 0, 0, {QStringLiteral("^") + ajeno + QStringLiteral("_(Envio\\.json|FileLogRentas\\.xml)$")}},
    };
    for (const auto &c : cases) {
        for (const QString &f : Files())
            QFile::remove(QDir(work()).filePath(f));
        conn->Execute(QStringLiteral("DELETE FROM GVA124"));
        conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0"));
        c.setup();
        {
            // Nothing is done while another workstation is sending.
            platform::win::FileLock otra(QDir(work()).filePath(QStringLiteral("EnvioCOT.lock")));
            ASSERT_EQ(otra.lock(0), platform::win::FileLock::Locked);
            EXPECT_EQ(dm->RecuperarEnviosInterrumpidos(), QString()) << c.name;
        }
        const QString said = dm->RecuperarEnviosInterrumpidos();
        if (c.said.isEmpty())
            EXPECT_EQ(said, QString()) << c.name;
        else
            EXPECT_TRUE(said.startsWith(c.said)) << c.name << '\n' << said.toStdString();
        EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")),
                  c.link)
            << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), c.rows) << c.name;
        // The recorded row carries that sending's trip, not the window's.
        if (c.rows == 1 && c.link == 1) {
            EXPECT_EQ(Value(QStringLiteral("SELECT FILLER || '|' || PATENTE_TR || '|' || HORA_SAL FROM GVA124")),
                      QStringLiteral("000007|AA000AA|083000"))
                << c.name;
        }
        QStringList left = Files();
        left.removeAll(e.Archivo);
        left.removeAll(ajeno + QStringLiteral(".txt"));
        int matched = 0;
        for (const QString &f : std::as_const(left))
            for (const QString &p : c.left)
                matched += QRegularExpression(p).match(f).hasMatch() ? 1 : 0;
        EXPECT_EQ(matched, left.size()) << c.name << ": " << left.join(u' ').toStdString();
        EXPECT_EQ(left.isEmpty(), c.left.isEmpty()) << c.name << ": " << left.join(u' ').toStdString();
        // A set-aside reply is the one the agency gave, whole.
        for (const QString &f : std::as_const(left)) {
            if (f.contains(QLatin1String("FileLogRentas_"))) {
                EXPECT_EQ(testsupport::readAll(QDir(work()).filePath(f)), accepted) << c.name;
            }
        }
    }
}

// What a finished sending wrote goes with it (its COT file, its record, its
// reply), sending after sending of one run; hidden temporary files that a
// sending of the company left when it died go at the next sending; another
// company's files stay.
TEST_F(Sending, AFinishedSendingLeavesNothingBehind)
{
    const QString muerto = QStringLiteral(".TB_30712345671_007012_20261212_000009_Envio.json.4242-1.tmp");
    const QString ajeno = QStringLiteral(".TB_20111111112_007012_20261212_000009_Envio.json.4242-1.tmp");
    // A company's hold is written at the clerk's answer, outside the turn:
    // one being written stays; one left by a stop long ago goes.
    const QString reteniendo = QStringLiteral(".TB_30712345671_007012_20261212_000010_Incierto_1.json.4243-1.tmp");
    const QString retenidoMuerto = QStringLiteral(".TB_30712345671_007012_20261212_000008_Incierto_1.json.4241-1.tmp");
    testsupport::writeAll(QDir(work()).filePath(muerto), "{");
    testsupport::writeAll(QDir(work()).filePath(ajeno), "{");
    testsupport::writeAll(QDir(work()).filePath(reteniendo), "{");
    testsupport::writeAll(QDir(work()).filePath(retenidoMuerto), "{");
    {
        QFile viejo(QDir(work()).filePath(retenidoMuerto));
        ASSERT_TRUE(viejo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(viejo.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // The counter of the CUIT's file names stays with the installation's own files.
    const QStringList quedan{ajeno, reteniendo, QStringLiteral("EnvioCOT.lock"), QStringLiteral("SecuenciaCOT_30712345671.txt"),
                             QStringLiteral("TransformationCOT.xtr"), QStringLiteral("TransformationError.xtr")};
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado) << dm->ResultadoEnvio().Linea().toStdString();
    EXPECT_EQ(QDir(work()).entryList(QDir::Files | QDir::Hidden), quedan);
    Cargar({{QStringLiteral("N/C"), QStringLiteral("A000100000101")}});
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(CodesPosted(agency), (QStringList{QStringLiteral("01 A000100000101"), QStringLiteral("03 A000100000101")}));
    EXPECT_EQ(QDir(work()).entryList(QDir::Files | QDir::Hidden), quedan);
}
