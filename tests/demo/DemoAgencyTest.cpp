// The demo's stand-in agency: what it answers to an upload, by its rules on
// the file's own data, in the agency's reply shapes.
#include "cot/demo/uDemoAgency.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One CUIT is both the user that logs in and, by default, the company in record 01. A case that
// changes only one of them separates error 02 from error 06.
const QString kUser = QStringLiteral("30712345671");
const QString kPassword = QStringLiteral("clave123");

// One record 02 of a sound document; a case changes the fields it is about.
struct Remito
{
    // These defaults are accepted as they stand, so a document that changes one field is judged on
    // that field alone.
    QString codigo = QStringLiteral("01 A000100000101");
    QString consumidorFinal = QStringLiteral("0");
    QString cuit = QStringLiteral("30687654321");
    QString cuitTransporte = QStringLiteral("30709876543");
    QString patente = QStringLiteral("AB123CD");

    QString Linea() const
    {
        // The list holds the fields after the record type, so f[0] is the second piece of the line
        // and f[42] the last of 44. The fields no case is about carry an "x", never an empty
        // value.
        QStringList f(43, QStringLiteral("x"));
        f[1] = codigo;
        f[5] = consumidorFinal;
        f[8] = cuit;
        f[34] = cuitTransporte;
        f[39] = patente;
        // The space after the last value ends the record, as it does in record 03. The test with a
        // field too many searches for this exact ending.
        f[42] = QStringLiteral("3630000 ");
        return QStringLiteral("02|") + f.join(u'|');
    }
};

// Writes record 01, then a 02 and a 03 for each document, then the closing 04. The default of -1
// for the last argument means the true number of documents, and zero or more is written as given,
// even if false.
QByteArray Archivo(const QList<Remito> &remitos, const QString &cuit = kUser, int informados = -1)
{
    QString text = QStringLiteral("01|") + cuit + QStringLiteral("\r\n");
    for (const Remito &r : remitos)
        text += r.Linea() + QStringLiteral("\r\n03|011234|7|10000|ART001|Tornillo|UNI|10000 \r\n");
    // With one document and 2 as the last argument this writes "04|2", the mismatch that error 07
    // is about. An empty list writes "04|0", which agrees with the file, so error 05 is the one
    // that shows.
    text += QStringLiteral("04|%1\r\n").arg(informados < 0 ? remitos.size() : informados);
    return text.toLatin1();
}

// Gives a request with the right user and a file; callers spoil the returned copy where a case
// needs something else wrong.
TDemoUpload Upload(const QByteArray &file, const QString &password = kPassword)
{
    TDemoUpload u;
    u.user = kUser;
    u.password = password;
    u.hasFile = true;
    u.fileName = QStringLiteral("TB_30712345671_001002_20261212_000002.txt");
    u.file = file;
    return u;
}

// The answers declare ISO-8859-1, so each byte is one character. Read as UTF-8, the ñ of
// "contraseña" would be lost.
QString Texto(const QByteArray &body)
{
    return QString::fromLatin1(body);
}

} // namespace

TEST(DemoAgency, RefusesTheWholeFileWithTheFlatErrorOfItsCause)
{
    struct Case
    {
        const char *name;
        TDemoUpload upload;
        const char *code;
    };
    // The user is changed in the request only, and record 01 keeps the right CUIT, so nothing but
    // the login can be the cause.
    TDemoUpload wrongUser = Upload(Archivo({Remito{}}));
    wrongUser.user = QStringLiteral("20111111112");
    // A request without a file part and one with an empty file are built apart, because both have
    // to end in error 03.
    TDemoUpload noFile = Upload(QByteArray());
    noFile.hasFile = false;
    // Only record 02 holds this text, since record 03 ends in "10000 ". The replacement turns its
    // 44 pieces into 45.
    const QByteArray extraField = Archivo({Remito{}}).replace("|3630000 ", "|3630000|1 ");
    const Case cases[] = {
        {"wrong password", Upload(Archivo({Remito{}}), QStringLiteral("otra")), "02"},
        {"wrong user", wrongUser, "02"},
        {"no file", noFile, "03"},
        {"empty file", Upload(QByteArray()), "03"},
        {"not a COT file", Upload(QByteArrayLiteral("hola\r\n")), "04"},
        {"record 02 with a field too many", Upload(extraField), "04"},
        {"no record 04", Upload(Archivo({Remito{}}).replace("04|1\r\n", "")), "04"},
        {"no records 02", Upload(Archivo({})), "05"},
        {"another company's CUIT", Upload(Archivo({Remito{}}, QStringLiteral("30111111118"))), "06"},
        {"record 04 counts another number", Upload(Archivo({Remito{}}, kUser, 2)), "07"},
    };
    const TDemoAgency agency(kUser, kPassword);
    for (const Case &c : cases) {
        // The 7 is the number an answer could take; a refusal must leave it unused, which the
        // check of numbered below confirms.
        const TDemoAnswer a = agency.Answer(c.upload, 7);
        const QString body = Texto(a.body);
        EXPECT_FALSE(a.numbered) << c.name;
        EXPECT_TRUE(body.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError><tipoError>")))
            << c.name << ": " << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("<codigoError>%1</codigoError><mensajeError>").arg(QLatin1String(c.code))))
            << c.name << ": " << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("TBCOMPROBANTE"))) << c.name;
        // The stand-in's log names the file refused.
        EXPECT_TRUE(a.summary.startsWith(QStringLiteral("archivo TB_30712345671_001002_20261212_000002.txt rechazado: ")
                                         + QLatin1String(c.code) + u' '))
            << c.name << ": " << a.summary.toStdString();
    }
    // A name the request gave with a line break stays on the log's one line;
    // no name at all is left out.
    TDemoUpload broken = Upload(Archivo({Remito{}}), QStringLiteral("otra"));
    // The line break must come out as one "?", or the second half of the name would read as a log
    // entry of its own.
    broken.fileName = QStringLiteral("TB_1.txt\n2026-12-12 archivo TB_2.txt");
    EXPECT_EQ(agency.Answer(broken, 7).summary,
              QStringLiteral("archivo TB_1.txt?2026-12-12 archivo TB_2.txt rechazado: 02 Usuario o contrase\u00f1a "
                             "incorrectos."));
    broken.fileName.clear();
    EXPECT_EQ(agency.Answer(broken, 7).summary,
              QStringLiteral("archivo rechazado: 02 Usuario o contrase\u00f1a incorrectos."));
    // The checks in the loop look at parts of the answer; this one compares a whole refusal, with
    // the error type and the closing tags.
    EXPECT_EQ(Texto(agency.Answer(Upload(Archivo({Remito{}}), QStringLiteral("x")), 7).body),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError><tipoError>SEGURIDAD</tipoError>"
                             "<codigoError>02</codigoError><mensajeError>Usuario o contrase\u00f1a incorrectos."
                             "</mensajeError></TBError>\n"));
}

TEST(DemoAgency, AcceptsOrRejectsEachDocumentByItsOwnData)
{
    // Not a final consumer and no CUIT: the pair that error 17 needs. The next document is a copy
    // that only changes the consumer flag to 1, and is accepted with the same empty CUIT.
    Remito sinCuit;
    sinCuit.codigo = QStringLiteral("06 B000100000045");
    sinCuit.cuit.clear();
    Remito consumidorSinCuit = sinCuit;
    consumidorSinCuit.codigo = QStringLiteral("06 B000100000046");
    consumidorSinCuit.consumidorFinal = QStringLiteral("1");
    // Two faults in one document, to show that the checks go on after the first: errors 21 and 31
    // are both listed, in that order.
    Remito sinTransporte;
    sinTransporte.codigo = QStringLiteral("94 X000100000020");
    sinTransporte.cuitTransporte.clear();
    sinTransporte.patente = QStringLiteral("AB12");

    const TDemoAgency agency(kUser, kPassword);
    // The answer must list the documents in the file's order, and a rejected one must not keep
    // those after it from being accepted.
    const TDemoAnswer a = agency.Answer(Upload(Archivo({Remito{}, sinCuit, consumidorSinCuit, sinTransporte})), 42);
    EXPECT_TRUE(a.numbered);
    const QString body = Texto(a.body);
    EXPECT_TRUE(body.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>"
                                               "<cuitEmpresa>30712345671</cuitEmpresa><numeroComprobante>42"
                                               "</numeroComprobante><nombreArchivo>TB_30712345671_001002_20261212_"
                                               "000002.txt</nombreArchivo><codigoIntegridad>")))
        << body.toStdString();
    // The start and the end of the answer are compared exactly, and only the integrity code
    // between them is left open, since its value is checked by its form.
    EXPECT_TRUE(body.endsWith(
        QStringLiteral("<validacionesRemitos class=\"list\">"
                       "<remito><numeroUnico>01 A000100000101</numeroUnico><procesado>SI</procesado></remito>"
                       "<remito><numeroUnico>06 B000100000045</numeroUnico><procesado>NO</procesado>"
                       "<errores class=\"list\"><error><codigo>17</codigo><descripcion>El destinatario no es "
                       "consumidor final y no tiene CUIT.</descripcion></error></errores></remito>"
                       "<remito><numeroUnico>06 B000100000046</numeroUnico><procesado>SI</procesado></remito>"
                       "<remito><numeroUnico>94 X000100000020</numeroUnico><procesado>NO</procesado>"
                       "<errores class=\"list\"><error><codigo>21</codigo><descripcion>Falta la CUIT del "
                       "transportista.</descripcion></error><error><codigo>31</codigo><descripcion>Patente del "
                       "veh\u00edculo inv\u00e1lida.</descripcion></error></errores></remito>"
                       "</validacionesRemitos></TBCOMPROBANTE>\n")))
        << body.toStdString();
    // The integrity code: 32 hexadecimal digits, another for another number.
    const auto code = [](const QString &b) {
        // 18 is the length of the tag "<codigoIntegridad>", so the position lands on the first
        // digit, and the code runs up to the next "<".
        const qsizetype at = b.indexOf(QStringLiteral("<codigoIntegridad>")) + 18;
        return b.mid(at, b.indexOf(u'<', at) - at);
    };
    EXPECT_EQ(code(body).size(), 32);
    EXPECT_NE(code(body), code(Texto(agency.Answer(Upload(Archivo({Remito{}})), 43).body)));
    // Only the accepted codes are handed back, in the file's order, so the caller can record them
    // as already sent.
    EXPECT_EQ(a.accepted, (QStringList{QStringLiteral("01 A000100000101"), QStringLiteral("06 B000100000046")}));
}

TEST(DemoAgency, NeverAcceptsADocumentTwice)
{
    Remito otro;
    otro.codigo = QStringLiteral("01 A000100000102");
    const TDemoAgency agency(kUser, kPassword);
    // The last argument holds the codes accepted earlier. The file covers both ways to repeat: its
    // first document is in that list, and its third repeats the second within the same file.
    const TDemoAnswer a = agency.Answer(Upload(Archivo({Remito{}, otro, otro})), 8,
                                        {QStringLiteral("01 A000100000101")});
    const QString body = Texto(a.body);
    const QString repetido = QStringLiteral("<procesado>NO</procesado><errores class=\"list\"><error><codigo>12</codigo>"
                                            "<descripcion>El comprobante ya fue informado.</descripcion></error>"
                                            "</errores></remito>");
    EXPECT_TRUE(body.contains(QStringLiteral("<numeroUnico>01 A000100000101</numeroUnico>") + repetido))
        << body.toStdString();
    // The two entries are matched as neighbours, so it is the first of the pair that is accepted
    // and the second that gets error 12.
    EXPECT_TRUE(body.contains(QStringLiteral("<numeroUnico>01 A000100000102</numeroUnico><procesado>SI</procesado>"
                                             "</remito><remito><numeroUnico>01 A000100000102</numeroUnico>")
                              + repetido))
        << body.toStdString();
    EXPECT_EQ(a.accepted, QStringList{QStringLiteral("01 A000100000102")});
}

TEST(DemoAgency, ReadsTheFormAsTheProgramPostsIt)
{
    // A file whose bytes hold CR LF and dashes, as a boundary could.
    const QByteArray file = "01|30712345671\r\n--x\r\n04|0\r\n";
    // The password travels as Latin-1, with ñ as the byte F1. The literal is split after \xf1
    // because the "a" that follows would otherwise be read as another hexadecimal digit.
    const QByteArray body = "--b0und\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n30712345671\r\n"
                            "--b0und\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\ncontrase\xf1"
                            "a\r\n--b0und\r\nContent-Disposition: form-data; name=\"file\"; filename=\"TB_1.txt\"\r\n"
                            "Content-Type: text/plain\r\n\r\n"
                            + file + "\r\n--b0und--\r\n";
    const TDemoUpload u =
        TDemoAgency::FromForm(TDemoAgency::ParseMultipart("multipart/form-data; boundary=\"b0und\"", body));
    EXPECT_EQ(u.user, QStringLiteral("30712345671"));
    EXPECT_EQ(u.password, QStringLiteral("contrase\u00f1a"));
    EXPECT_TRUE(u.hasFile);
    EXPECT_EQ(u.fileName, QStringLiteral("TB_1.txt"));
    // The file ends in its own CR LF, followed by the one that belongs to the boundary. Only the
    // latter may be removed, and the line "--x" must not end the part.
    EXPECT_EQ(u.file, file);

    EXPECT_TRUE(TDemoAgency::ParseMultipart("text/plain", body).isEmpty());
    // The closing boundary with its line breaks takes 13 bytes, so cutting 12 leaves just its
    // first CR. A body cut short gives no parts at all, not the ones already complete.
    EXPECT_TRUE(TDemoAgency::ParseMultipart("multipart/form-data; boundary=b0und", body.left(body.size() - 12)).isEmpty());
}
