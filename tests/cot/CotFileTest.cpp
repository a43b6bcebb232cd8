// The COT file: value formats, the records of a set of documents against a
// file kept in the tests, and the amounts and names that matter.
#include "CotFixture.h"
#include "EnvioInterrumpido.h"

#include "support/ScopedEnv.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Checks the COT file from its smallest parts upwards: the static value formats first, then the
// records made from chosen documents, then the file's name and what stays in the folder. The
// format tests need no database and run tables of input and expected text. The others work on the
// fixture's data module: they load documents, call GenerarASCII and read its lines back. The
// sendings checked here do not get through, yet the lines remain in the module, and the records
// are read from them.
struct TextCase
{
    const char *name;
    QString input;
    QString expected;
};
// The static members convert to a plain function pointer, so one kind of table serves both text
// formats.
QString Apply(QString (*fn)(const QString &), const QString &in) { return fn(in); }

} // namespace

TEST(CotValues, FormatearCuitAndHora)
{
    // The result has eleven characters in each case. Dashes and blanks go first, then "123" gets
    // eight blanks in front and a twelfth digit is cut off at the end.
    const TextCase cuits[] = {
        {"dashes and trailing blank", QStringLiteral("30-71234567-1 "), QStringLiteral("30712345671")},
        {"short", QStringLiteral("123"), QStringLiteral("        123")},
        {"twelve digits", QStringLiteral("123456789012"), QStringLiteral("12345678901")},
        {"empty", QString(), QStringLiteral("           ")},
    };
    for (const auto &c : cuits)
        EXPECT_EQ(Apply(&TdmGenCOT::FormatearCuit, c.input), c.expected) << c.name;
    // Four characters without the colon. A one-digit hour gets a leading zero, but an empty one
    // gives blanks and not "0000".
    const TextCase horas[] = {
        {"two-digit hour", QStringLiteral("08:30"), QStringLiteral("0830")},
        {"one-digit hour", QStringLiteral("8:30"), QStringLiteral("0830")},
        {"noon", QStringLiteral("12:05"), QStringLiteral("1205")},
        {"empty", QString(), QStringLiteral("    ")},
    };
    for (const auto &c : horas)
        EXPECT_EQ(Apply(&TdmGenCOT::FormatearHora, c.input), c.expected) << c.name;
    EXPECT_EQ(TdmGenCOT::AlinearDerecha(QStringLiteral("7"), u' ', 3), QStringLiteral("  7"));
    // Only pads: a text longer than the width comes back whole, so the cut to eleven digits above
    // is not done here.
    EXPECT_EQ(TdmGenCOT::AlinearDerecha(QStringLiteral("1234"), u' ', 3), QStringLiteral("1234"));
}

TEST(CotValues, AmountsAndQuantities)
{
    // The value with two decimals and no point, and at least three digits: 0.07 gives "007".
    // Halves round away from zero, so 0.005 gives "001", while -0.001 gives "000" without a sign.
    // -1.005 gives "-100" because the nearest double is slightly closer to zero than the half.
    const struct
    {
        double value;
        const char *importe;
        const char *cantidad;
    } cases[] = {
        {1234.5, "123450", "123450"}, {2, "200", "200"},        {0, "000", "000"},
        {-12.3, "-1230", "-1230"},    {0.005, "001", "001"},    {99999999.99, "9999999999", "9999999999"},
        {-9999999.99, "-999999999", "-999999999"}, {-0.001, "000", "000"},
        {-0.05, "-005", "-005"},      {0.07, "007", "007"},      {-1.005, "-100", "-100"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TdmGenCOT::FormatearImporte(c.value), QString::fromLatin1(c.importe)) << c.value;
        EXPECT_EQ(TdmGenCOT::FormatearCantidad(c.value), QString::fromLatin1(c.cantidad)) << c.value;
    }
    EXPECT_EQ(TdmGenCOT::FormatearCantidad(9999999999999.99), QStringLiteral("999999999999999"));
    // An amount has room for ten characters, and the minus sign takes one of them. The largest is
    // therefore 99999999.99 and the lowest -9999999.99; the next whole numbers beyond throw
    // instead of being cut.
    EXPECT_THROW(TdmGenCOT::FormatearImporte(100000000), ERangoCot);
    EXPECT_THROW(TdmGenCOT::FormatearImporte(-10000000), ERangoCot);
    EXPECT_THROW(TdmGenCOT::FormatearCantidad(1e14), ERangoCot);

    // As the C library writes them with two decimals, over the whole range.
    std::mt19937_64 azar(20261213);
    // The generator has a fixed seed, so a failing value turns up again on the next run.
    for (int i = 0; i < 20000; ++i) {
        // The exponent runs from -2 to 11, giving scales from 0.01 to 1e11, inside what a quantity
        // accepts.
        const double escala = std::pow(10.0, double(azar() % 14) - 2);
        // A factor from -1 to 1 in steps of a millionth, so both signs and many values between two
        // cents occur.
        const double v = (double(azar() % 2000001) / 1000000.0 - 1.0) * escala;
        // Adding 0.0 turns a negative zero into a plain one; snprintf would otherwise write
        // "-0.00" for a tiny negative value.
        const double redondo = std::round(v * 100.0) / 100.0 + 0.0;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", redondo);
        QString esperado = QString::fromLatin1(buffer);
        esperado.remove(u'.');
        // Stops at the first mismatch instead of reporting up to 20000 of them.
        ASSERT_EQ(TdmGenCOT::FormatearCantidad(v), esperado) << v;
    }
}

TEST(CotValues, IdTypes)
{
    // The rows stand on both sides of the gaps: 14 and 16 give "CI" but 15 does not, and neither
    // does 25 after 24. A type without a code gives one blank, not an empty text.
    const struct
    {
        int tipo;
        const char *code;
    } cases[] = {{96, "DNI"}, {90, "LC"}, {89, "LE"}, {94, "PAS"}, {0, "CI"}, {14, "CI"}, {15, " "},
                 {16, "CI"},  {24, "CI"}, {25, " "},  {91, "CI"},   {80, " "}, {99, " "}};
    for (const auto &c : cases)
        EXPECT_EQ(TdmGenCOT::TipoDocumentoCot(c.tipo), QString::fromLatin1(c.code)) << c.tipo;
}

// Reads the last sending back in steps: Written() makes the bytes from the module's lines,
// Records() decodes and splits them, and Field02() picks one value. They show whatever the latest
// GenerarASCII left, so it has to be called first, and none of them works once dm is reset.
class CotFile : public CotFixture
{
protected:
    QString Path() const { return QDir(work()).filePath(dm->UltimoArchivoCOT()); }
    // The file as written: a sending that never reached the agency leaves
    // nothing in the folder, so its bytes are made again as the writer makes them.
    QByteArray Written() const
    {
        QByteArray bytes;
        for (const QString &line : dm->StrListCOT())
            bytes += platform::text::toAnsi(line) + QByteArrayLiteral("\r\n");
        return bytes;
    }
    QStringList Records() const
    {
        QStringList lines = platform::text::fromAnsi(Written()).split(QStringLiteral("\r\n"));
        // Each line ends in CR LF, so the split leaves an empty piece after the last one: two
        // records give three pieces.
        lines.removeLast();
        return lines;
    }
    // Field n (1-based) of the first record 02.
    QString Field02(int n) const
    {
        // The record type is cut off before counting, so field 1 is the first value after "02|".
        // An n beyond the last field is not checked here.
        for (const QString &r : Records())
            if (r.startsWith(QLatin1String("02|")))
                return r.mid(3).split(u'|').at(n - 1);
        // A text no field holds, because an empty field is a valid result: an unknown carrier
        // gives one.
        return QStringLiteral("<no record 02>");
    }
};

TEST_F(CotFile, TypeCodes)
{
    // The first character of the number chooses the code within each type, and its case can
    // matter: "z" gives 19 but "Z" 83, and a REM with "X" gives 94 but with "x" 91. Pairs without
    // a code, and "fac" in lower case, give "00".
    const struct
    {
        const char *tipo, *numero, *code;
    } cases[] = {
        {"FAC", "A0001", "01"}, {"FAC", "a0001", "01"}, {"FAC", "B0001", "06"}, {"FAC", "C0001", "11"},
        {"FAC", "E0001", "19"}, {"FAC", "z0001", "19"}, {"FAC", "Z0001", "83"}, {"FAC", "T0001", "83"},
        {"FAC", "M0001", "51"}, {"FAC", "X0001", "00"}, {"REM", "X0001", "94"}, {"REM", "x0001", "91"},
        {"REM", "R0001", "91"}, {"N/D", "A0001", "02"}, {"N/D", "b0001", "07"}, {"N/D", "M0001", "52"},
        {"N/C", "A0001", "03"}, {"N/C", "E0001", "21"}, {"N/C", "X0001", "00"}, {"PRE", "A0001", "00"},
        {"NOP", "A0001", "00"}, {"fac", "A0001", "00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dm->CodigoTipoComprobante(QString::fromLatin1(c.tipo), QString::fromLatin1(c.numero)),
                  QString::fromLatin1(c.code))
            << c.tipo << ' ' << c.numero;
}

TEST_F(CotFile, DocumentsGiveTheKeptFile)
{
    // An invoice and a credit note share the number A000100000101, so a document is only
    // identified by type and number together.
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")},
            {QStringLiteral("FAC"), QStringLiteral("B000100000045")},
            {QStringLiteral("FAC"), QStringLiteral("B000100000046")},
            {QStringLiteral("FAC"), QStringLiteral("E000100000007")},
            {QStringLiteral("FAC"), QStringLiteral("z000100000008")},
            {QStringLiteral("FAC"), QStringLiteral("T000100000009")},
            {QStringLiteral("N/D"), QStringLiteral("A000100000011")},
            {QStringLiteral("N/C"), QStringLiteral("A000100000101")},
            {QStringLiteral("REM"), QStringLiteral("X000100000020")},
            {QStringLiteral("REM"), QStringLiteral("R000100000021")}});
    // One row goes to the carrier's address.
    dm->cmdSeleccionComprobantes->Locate(QStringLiteral("N_Comp"), DbValue(QStringLiteral("E000100000007")), 0);
    // The row found by Locate has to be in edit mode before its data are changed.
    dm->cmdSeleccionComprobantes->Edit();
    dm->ModificarDatosEnGrilla(QStringLiteral("T"));

    EXPECT_FALSE(dm->GenerarASCII()); // nobody listens at the agency's address
    // The last six digits are the sequence, 000001 when no earlier sending is recorded.
    EXPECT_EQ(dm->UltimoArchivoCOT(), QStringLiteral("TB_30712345671_007012_20261212_000001.txt"));
    const QByteArray expected = testsupport::readAll(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/tests/cot/data/golden-cot.txt"));
    const QByteArray written = Written();
    // Setting the variable replaces the kept file with the new bytes. The expected bytes were read
    // before that, so this run still compares with the old file, and a changed format passes only
    // from the next run on.
    if (qEnvironmentVariableIsSet("GENCOT_WRITE_GOLDEN"))
        testsupport::writeAll(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/tests/cot/data/golden-cot.txt"), written);
    EXPECT_EQ(written, expected);
    // The lines were complete and only the connection failed, which is a different state from a
    // file that could not be made.
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::EnvioFallido);
    EXPECT_TRUE(dm->ResultadoEnvio().Mensaje.startsWith(QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n")));
    EXPECT_TRUE(messages.Requests.isEmpty());
}

TEST_F(CotFile, EmptyGridWritesTwoRecords)
{
    EXPECT_FALSE(dm->GenerarASCII());
    // Without documents there are no records 02 or 03, and the closing 04 carries 0.
    EXPECT_EQ(Written(), QByteArrayLiteral("01|30712345671\r\n04|0\r\n"));
}

TEST_F(CotFile, AmountChosenAtTheLimits)
{
    // FAC A000100000101: 30000.00 in gva12.
    const struct
    {
        const char *name;
        double conImpuesto, kilos;
        const char *expected;
    } cases[] = {
        {"45000 and 10 kg", 45000, 10, "3000000"},
        {"45000.01", 45000.01, 10, "4500001"},
        {"4500 kg", 100, 4500, "3000000"},
        {"4500.01 kg", 100, 4500.01, "10000"},
    };
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    // The amount with taxes is used only above 45000 or above 4500 kg. Exactly at either limit the
    // field keeps the 30000.00 of gva12, written as 3000000; at 4500.01 kg the 100 with taxes goes
    // in as 10000.
    for (const auto &c : cases) {
        dm->cmdSeleccionComprobantes->First();
        dm->cmdSeleccionComprobantes->Edit();
        // Both values are set on each turn, so no case inherits one from the case before.
        dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto")->SetAsFloat(c.conImpuesto);
        dm->cmdSeleccionComprobantes->FieldByName(u"TotalKilogramos")->SetAsFloat(c.kilos);
        dm->GenerarASCII();
        // The field ends in a blank, which belongs to the expected text.
        EXPECT_EQ(Field02(43), QString::fromLatin1(c.expected) + u' ') << c.name;
    }
}

TEST_F(CotFile, DispatchNoteAlwaysWritesTheAmountWithTaxes)
{
    Cargar({{QStringLiteral("REM"), QStringLiteral("X000100000020")}});
    dm->GenerarASCII();
    // 12100.00 with taxes. An invoice of that amount would not pass the 45000 limit.
    EXPECT_EQ(Field02(43), QStringLiteral("1210000 "));
    // The type code, a blank and the full number; 94 is the code of a REM with the letter X.
    EXPECT_EQ(Field02(2), QStringLiteral("94 X000100000020"));
    EXPECT_EQ(Field02(42), QStringLiteral("1")); // a line of an unfinished product
}

// A control character in a trip value or a database text would break the
// record or the agency's reading of it: each one goes as a blank.
TEST_F(CotFile, ControlCharactersGoAsBlanks)
{
    // Seven control characters between eight letters. 0x7f and 0x85 lie above the printable ASCII
    // range, so a check for values below 0x20 alone would let them through.
    const QString controles = QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\vd\fe") + QChar(0x1b)
                              + QStringLiteral("f") + QChar(0x7f) + QStringLiteral("g") + QChar(0x85) + QStringLiteral("h");
    const QString blancos = QStringLiteral("a b c d e f g h");
    conn->Execute(QStringLiteral("UPDATE GVA14 SET RAZON_SOCI = ? WHERE COD_CLIENT = (SELECT COD_CLIENT FROM GVA12 "
                                 "WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101')"),
                  {DbValue(controles)});
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    dm->SetR_Calle(QStringLiteral("Calle") + controles);
    dm->GenerarASCII();
    EXPECT_EQ(Field02(10), blancos);
    EXPECT_EQ(Field02(38), QStringLiteral("Calle") + blancos);
    const QByteArray escrito = Written();
    // The cast matters where char is signed: the bytes of accented letters would count as negative
    // and fail the comparison.
    for (char c : escrito)
        EXPECT_TRUE(uchar(c) >= 0x20 || c == '\r' || c == '\n') << int(c);
    // A line break inside a value would leave a piece that does not begin with a record type.
    for (const QString &r : Records())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^0[1-4]\\|")).match(r).hasMatch()) << r.toStdString();
}

TEST_F(CotFile, CarrierCuit)
{
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    dm->GenerarASCII();
    EXPECT_EQ(Field02(35), QStringLiteral("30709876543"));

    dm->Transporte = QStringLiteral("T99"); // no such carrier
    dm->GenerarASCII();
    // Empty and not blanks: a carrier that is not found leaves the field without any text.
    EXPECT_EQ(Field02(35), QString());

    dm->ModuloX = true; // the CUIT typed by the user
    // In this mode the field holds the CUIT itself and not a carrier's code, and its dashes are
    // removed on the way to the file.
    dm->Transporte = QStringLiteral("20-12345678-9");
    dm->GenerarASCII();
    EXPECT_EQ(Field02(35), QStringLiteral("20123456789"));
}

TEST_F(CotFile, EachSendingTakesASequenceNoFileInTheFolderHas)
{
    // The names are sorted in the inner query, so the joined text changes only when the schema
    // does.
    const QString esquema = QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master ORDER BY name)");
    const QString tablas = Value(esquema);
    // 000041 counts as the last sequence used, so the next sending takes 000042.
    conn->Execute(QStringLiteral("INSERT INTO GVA124 (FILLER, ID_A_RENTA) VALUES ('000041', 1)"));
    dm->GenerarASCII();
    EXPECT_EQ(dm->UltimoArchivoCOT(), QStringLiteral("TB_30712345671_007012_20261212_000042.txt"));
    // Nothing reached the agency: nothing of that sending stays, and the next one draws the same sequence.
    EXPECT_EQ(QDir(work()).entryList({QStringLiteral("TB_*")}), QStringList());
    dm->GenerarASCII();
    EXPECT_EQ(dm->UltimoArchivoCOT(), QStringLiteral("TB_30712345671_007012_20261212_000042.txt"));
    // A file of that name that this program did not write, or a sending's
    // file still in the folder, is neither taken over nor replaced.
    testsupport::writeAll(QDir(work()).filePath(QStringLiteral("TB_30712345671_007012_20261212_000042.txt")), "ajeno");
    // With 000042 held by the foreign file and 000043 by this sending, the next free sequence is
    // 000044.
    const TEnvioCOT incierto = EnvioDeUnaFactura(QStringLiteral("000043"));
    testsupport::writeAll(QDir(work()).filePath(incierto.ArchivoIncierto()), incierto.ToJson());
    dm->GenerarASCII();
    EXPECT_EQ(dm->UltimoArchivoCOT(), QStringLiteral("TB_30712345671_007012_20261212_000044.txt"));
    EXPECT_EQ(testsupport::readAll(QDir(work()).filePath(QStringLiteral("TB_30712345671_007012_20261212_000042.txt"))),
              QByteArrayLiteral("ajeno"));
    // The sequence needs no table of the program's own in the company database.
    EXPECT_EQ(Value(esquema), tablas);
}

TEST_F(CotFile, AmountOutOfRangeStopsTheSending)
{
    Cargar({{QStringLiteral("REM"), QStringLiteral("X000100000020")}});
    dm->cmdSeleccionComprobantes->Edit();
    // Above 99999999.99, the most FormatearImporte takes. The range error must not leave
    // GenerarASCII as an exception: it becomes a result that names the document.
    dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto")->SetAsFloat(123456789.0);
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_EQ(dm->ResultadoEnvio().Mensaje, QStringLiteral("El importe del comprobante REM X000100000020 no entra en el "
                                                           "archivo de Rentas. El archivo no se envió a Rentas."));
    EXPECT_TRUE(messages.Requests.isEmpty());
    EXPECT_TRUE(QDir(work()).entryList({QStringLiteral("TB_*")}).isEmpty());
}

TEST_F(CotFile, UnwritableFolderIsAFailure)
{
    // The folder does not exist, so the sending ends before any connection is tried, and the state
    // says so.
    dm->PathFile = dir.file(QStringLiteral("no/such/folder"));
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_TRUE(messages.Requests.isEmpty()); // nothing was sent
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_TRUE(dm->ResultadoEnvio().Mensaje.startsWith(QStringLiteral("No se pudo grabar el archivo para Rentas")));
}

TEST_F(CotFile, AFileThatNeverReachedTheAgencyIsNotKept)
{
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    dm->GenerarASCII();
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::EnvioFallido);
    EXPECT_FALSE(QFile::exists(Path()));
    // Moves the sequence on, so the second sending gets another name and the listing at the end
    // covers both.
    conn->Execute(QStringLiteral("INSERT INTO GVA124 (FILLER, ID_A_RENTA) VALUES ('000001', 1)"));
    dm->GenerarASCII();
    EXPECT_FALSE(QFile::exists(Path()));
    dm.reset();
    // Hidden files are listed too, so that a leftover of that kind would also show. Only the lock
    // file may remain after the module is gone.
    EXPECT_EQ(QDir(work()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("EnvioCOT.lock")});
}

TEST_F(CotFile, AmountsOfEachDocumentAreLogged)
{
    testsupport::ScopedEnv logs("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("appdata")).toLocal8Bit());
    // The paths are cached, so the new folder counts only after the cache is dropped.
    TQvPaths::ResetCache();
    // Message lines are left out at the default level.
    QDir().mkpath(dir.file(QStringLiteral("appdata/Quarv")));
    testsupport::writeAll(dir.file(QStringLiteral("appdata/Quarv/Log.Ini")),
                          QByteArrayLiteral("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=15\r\n"));
    TManagedLogFile::ClearThreadData();
    // FAC A000100000101: 36300 with taxes, 120 kg, 30000.00 in gva12.
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    dm->GenerarASCII();
    // Collects the lines of all log files, since the test does not depend on their names.
    // Splitting at runs of CR and LF leaves no empty lines between them.
    QStringList lines;
    for (const QString &f : QDir(dir.file(QStringLiteral("appdata/Quarv/Logs"))).entryList({QStringLiteral("*.log")}))
        lines += QString::fromUtf8(testsupport::readAll(dir.file(QStringLiteral("appdata/Quarv/Logs/")) + f))
                     .split(QRegularExpression(QStringLiteral("[\r\n]+")));
    TManagedLogFile::ClearThreadData();
    // Dropped again so that later tests do not get this test's folder from the cache.
    TQvPaths::ResetCache();
    // Only the end of a line is compared, so what the log puts in front does not matter. Each text
    // must occur exactly once for the one document; the last ends in 3000000, the file's form of
    // 30000.00.
    for (const char *expected : {"2imp36300", "2kil120", "campo423000000"})
        EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                                [&](const QString &l) { return l.endsWith(QLatin1String(expected)); }),
                  1)
            << expected << '\n'
            << lines.join(u'\n').toStdString();
}
