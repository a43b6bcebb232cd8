// The record of a sending, kept in the work folder until its reply is
// recorded: read back whole, and written as the JSON reader itself writes it
// indented, whatever its texts and numbers hold.
#include "cot/uEnvioCOT.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>


namespace {

TEnvioCOT Envio(const QString &texto, double numero, qint64 vinculo, int documentos)
{
    TEnvioCOT e;
    e.Archivo = QStringLiteral("TB_30712345671_007012_20261212_000001.txt");
    e.Secuencia = QStringLiteral("000001");
    e.Cuit = QStringLiteral("30712345671");
    e.Empresa = QStringLiteral("2");
    e.Planta = 7;
    e.Puerta = -12;
    e.FechaSalida = QDateTime(QDate(2026, 12, 12), QTime(8, 30));
    e.HoraSalida = QStringLiteral("0830");
    e.TipoRecorrido = QStringLiteral("U");
    e.RLocalidad = texto;
    e.RCalle = texto;
    e.PatenteT = QStringLiteral("AB123CD");
    for (int i = 0; i < documentos; ++i) {
        TDocumentoEnviado d;
        d.Tipo = QStringLiteral("FAC");
        d.Numero = QStringLiteral("A000300000%1").arg(i);
        d.Codigo = QStringLiteral("01 ") + d.Numero;
        if (i == 0)
            d.Fecha = QDate(2026, 12, 10);
        d.Localidad = texto;
        d.Domicilio = texto;
        d.ConImpuesto = numero;
        d.Kilos = -numero;
        d.Vinculo = vinculo;
        e.Documentos << d;
    }
    return e;
}

} // namespace

TEST(SendingRecord, IsWrittenAsTheReaderWritesItAndReadsBackWhole)
{
    const struct
    {
        const char *name;
        QString texto;
        double numero;
        qint64 vinculo;
        int documentos;
    } cases[] = {
        {"plain", QStringLiteral("Calle 12"), 1210.6, 104857361, 2},
        {"accents and signs", QStringLiteral("Peñaloza \"El Ñandú\" \\ 1/2 €"), 0.1, 0, 1},
        {"control characters", QStringLiteral("a\tb\nc\rd\be\ff") + QChar(0x01) + QChar(0x1F) + QChar(0x7F), 12, -1, 1},
        {"empty texts", QString(), -0.0, 0, 1},
        {"whole and large numbers", QStringLiteral("x"), 1e16, (1LL << 62) + 1, 1},
        {"tiny and huge numbers", QStringLiteral("x"), 1.5e-7, 1LL << 53, 1},
        {"numbers beyond whole ones", QStringLiteral("x"), 1e300, -(1LL << 40), 1},
        {"no documents", QStringLiteral("x"), 1, 0, 0},
    };
    for (const auto &c : cases) {
        const TEnvioCOT e = Envio(c.texto, c.numero, c.vinculo, c.documentos);
        const QByteArray json = e.ToJson();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << " " << error.errorString().toStdString();
        EXPECT_EQ(json, doc.toJson(QJsonDocument::Indented)) << c.name;

        TEnvioCOT leido;
        QString porque;
        // The program never writes a record without documents: one is refused.
        if (c.documentos == 0) {
            EXPECT_FALSE(TEnvioCOT::FromJson(json, leido, &porque)) << c.name;
            EXPECT_TRUE(porque.contains(QStringLiteral("no nombra ningún documento"))) << c.name;
            continue;
        }
        ASSERT_TRUE(TEnvioCOT::FromJson(json, leido, &porque)) << c.name << porque.toStdString();
        EXPECT_EQ(leido.ToJson(), json) << c.name;
        EXPECT_EQ(leido.RCalle, c.texto) << c.name;
        ASSERT_EQ(leido.Documentos.size(), c.documentos) << c.name;
        if (c.documentos > 0) {
            EXPECT_EQ(leido.Documentos[0].Domicilio, c.texto) << c.name;
            EXPECT_EQ(leido.Documentos[0].ConImpuesto, c.numero) << c.name;
            EXPECT_EQ(leido.Documentos[0].Fecha, QDate(2026, 12, 10)) << c.name;
        }
    }
}

// A document's date in a record written by hand or by an older program: read
// as the format "yyyy-MM-dd" reads it, anything else an invalid date.
TEST(SendingRecord, DocumentDatesReadAsTheirFormatSays)
{
    const char *const fechas[] = {"2026-12-10", "2024-02-29", "2026-02-29", "2026-13-01", "2026-1-10",
                                  "2026-01-1x", "26-01-10",   "",           "2026/01/10", "0000-01-01",
                                  "2026-01-10T00:00:00"};
    for (const char *fecha : fechas) {
        TEnvioCOT e = Envio(QStringLiteral("x"), 1, 0, 1);
        QByteArray json = e.ToJson();
        json.replace("\"2026-12-10\"", "\"" + QByteArray(fecha) + "\"");
        TEnvioCOT leido;
        ASSERT_TRUE(TEnvioCOT::FromJson(json, leido)) << fecha;
        ASSERT_EQ(leido.Documentos.size(), 1);
        EXPECT_EQ(leido.Documentos[0].Fecha,
                  QDate::fromString(QString::fromLatin1(fecha), QStringLiteral("yyyy-MM-dd")))
            << fecha;
    }
}

// A company's hold carries its code in its name: only a code that cannot
// make the name another file's, or read as another kind of record.
TEST(SendingRecord, ACompanyCodeNamesAHoldOnlyWhenTheNameStaysAHolds)
{
    const struct
    {
        QString codigo;
        bool valido;
    } cases[] = {
        {QStringLiteral("2"), true},
        {QStringLiteral("EMP-01"), true},
        {QString(32, u'9'), true},
        {QString(33, u'9'), false},
        {QString(), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("../2"), false},
        {QStringLiteral("Envio"), false},
        {QStringLiteral("ENVIO"), false},
        {QStringLiteral("Incierto"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TEnvioCOT::EmpresaParaNombre(c.codigo), c.valido) << c.codigo.toStdString();
        EXPECT_EQ(TEnvioCOT::SufijoRetencion(c.codigo).isEmpty(), !c.valido) << c.codigo.toStdString();
    }
}

// A record found in the shared folder names its sending by its own file
// name: contents that name another file, a folder, another company or
// another sequence, a name of another form, a company's hold naming another
// company than its name, and text that is cut, junk or of the wrong kinds are
// refused with the reason; only the record itself is read back.
TEST(SendingRecord, IsReadOnlyAsTheSendingItsNameSays)
{
    const QString cuit = QStringLiteral("30712345671");
    const QString nombre = QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto.json");
    const QByteArray propio = Envio(QStringLiteral("x"), 1, 7, 1).ToJson();
    auto con = [&](const char *de, const char *a) { return QByteArray(propio).replace(de, a); };
    const struct
    {
        const char *name;
        QString nombre;
        QByteArray json;
        const char *porque; // part of the reason; empty when it is read
    } cases[] = {
        {"its own", nombre, propio, ""},
        {"the record of the sending", QStringLiteral("TB_30712345671_007012_20261212_000001_Envio.json"), propio, ""},
        {"the hold of its company", QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto_2.json"), propio, ""},
        {"a hold under another company's name", QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto_3.json"),
         propio, "dice ser de la empresa \"2\", no de la 3"},
        {"a hold naming no company", QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto_2.json"),
         con("\"empresa\": \"2\"", "\"empresa\": \"\""), "dice ser de la empresa \"\""},
        {"a hold under a code no name holds", QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto_../2.json"),
         propio, "su nombre no es"},
        {"a hold with no code", QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto_.json"), propio,
         "su nombre no es"},
        {"a hold of another sending's name", QStringLiteral("TB_30712345671_007012_20261212_000002_Incierto_2.json"), propio,
         "nombra el archivo"},
        {"a path out of the folder", nombre,
         con("TB_30712345671_007012_20261212_000001.txt", "../data/empresa.db"), "nombra el archivo"},
        {"a folder in the name", nombre,
         con("TB_30712345671_007012_20261212_000001.txt", "x/TB_30712345671_007012_20261212_000001.txt"),
         "nombra el archivo"},
        {"another sending's file", nombre,
         con("TB_30712345671_007012_20261212_000001.txt", "TB_30712345671_007012_20261212_000002.txt"),
         "nombra el archivo"},
        {"another company", nombre, con("\"30712345671\"", "\"20111111112\""), "es de la empresa de CUIT"},
        {"another sequence", nombre, con("\"000001\"", "\"000002\""), "nombra la secuencia"},
        {"a name of another form", QStringLiteral("TB_30712345671_.._Incierto.json"), propio, "su nombre no es"},
        {"another company's name", QStringLiteral("TB_20111111112_007012_20261212_000001_Incierto.json"), propio,
         "su nombre no es"},
        {"cut in half", nombre, propio.left(propio.size() / 2), "no es un registro completo"},
        {"junk", nombre, QByteArray("\x01\xff garbage", 11), "no es un registro completo"},
        {"the file as a number", nombre, "{\"archivo\": 5}", "\"archivo\" no es del tipo esperado"},
        {"no documents list", nombre, con("\"documentos\": [", "\"otros\": ["), "\"documentos\" falta"},
        {"a link as text", nombre, con("\"vinculo\": 7", "\"vinculo\": \"7\""), "\"vinculo\" del documento 1"},
        {"a document without its link", nombre, con("\"vinculo\": 7", "\"otro\": 7"), "\"vinculo\" del documento 1 falta"},
        {"a document that is a number", nombre, "{\"archivo\": \"TB_30712345671_007012_20261212_000001.txt\", \"cuit\": "
                                                "\"30712345671\", \"secuencia\": \"000001\", \"documentos\": [3]}",
         "el documento 1 no es un documento"},
    };
    for (const auto &c : cases) {
        TEnvioCOT leido;
        QString porque;
        const bool ok = TEnvioCOT::LeerRegistro(c.nombre, c.json, cuit, leido, &porque);
        EXPECT_EQ(ok, !*c.porque) << c.name << ": " << porque.toStdString();
        EXPECT_TRUE(porque.contains(QString::fromUtf8(c.porque))) << c.name << ": " << porque.toStdString();
        if (ok) {
            EXPECT_EQ(leido.Archivo, QStringLiteral("TB_30712345671_007012_20261212_000001.txt")) << c.name;
            ASSERT_EQ(leido.Documentos.size(), 1) << c.name;
            EXPECT_EQ(leido.Documentos[0].Vinculo, 7) << c.name;
        }
    }
}

// What a sending of the company left in the folder, whatever is under the
// name (a link to nothing, a fifo or a folder is listed, so it is told), in
// the order of the sequence as a number, past six digits too; the records of
// another CUIT are not the company's, nor are the holds of another company.
TEST(SendingRecord, EverythingUnderASendingsNameIsListedOldestFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cuit = QStringLiteral("30712345671");
    auto base = [](const char *sec) { return QStringLiteral("TB_30712345671_007012_20261212_") + QLatin1String(sec); };
    auto plano = [&](const QString &nombre) {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    plano(base("1000000") + QStringLiteral("_Envio.json"));
    plano(base("999999") + QStringLiteral("_FileLogRentasError.xml"));
    plano(base("000007") + QStringLiteral("_Incierto.json"));
    plano(QStringLiteral("TB_20111111112_007012_20261212_000001_Envio.json"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nada")), dir.filePath(base("000010") + QStringLiteral("_Envio.json"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(base("000003") + QStringLiteral("_FileLogRentas.xml"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(base("000005") + QStringLiteral("_Envio.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(base("000008") + QStringLiteral("_Incierto.json"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(base("1000001") + QStringLiteral("_Incierto.json")));
    // The holds of companies 2 and 12, one a link.
    plano(base("000009") + QStringLiteral("_Incierto_2.json"));
    plano(base("000004") + QStringLiteral("_Incierto_12.json"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nada")), dir.filePath(base("000002") + QStringLiteral("_Incierto_2.json"))));

    EXPECT_EQ(TEnvioCOT::Pendientes(dir.path(), cuit),
              (QStringList{base("000003"), base("000005"), base("000010"), base("999999"), base("1000000")}));
    EXPECT_EQ(TEnvioCOT::Inciertos(dir.path(), cuit), (QStringList{base("000007"), base("000008"), base("1000001")}));
    EXPECT_EQ(TEnvioCOT::Retenciones(dir.path(), cuit, QStringLiteral("2")), (QStringList{base("000002"), base("000009")}));
    EXPECT_EQ(TEnvioCOT::Retenciones(dir.path(), cuit, QStringLiteral("../2")), QStringList());
    EXPECT_EQ(TEnvioCOT::ConRetencion(dir.path(), cuit), (QSet<QString>{base("000002"), base("000004"), base("000009")}));
}
