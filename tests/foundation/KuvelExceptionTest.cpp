/*
 * Pins down how an exception becomes the text a user reads. ExceptionMessageNumber turns the
 * exception into a number, where 0 means that its own message is shown; LookUpMessageTable finds
 * the number's row in a text table beside the program; TranslateExc joins the two and has a fixed
 * text for a numbered error whose lookup fails. The case tables hold factories, so each row makes
 * its exception when it is checked. Tests that read a table first point the program's path at a
 * temporary folder; IsConnectionLostExc is checked without one.
 */
#include "foundation/UEQuarvControl.h"
#include "foundation/UKuvelException.h"
#include "platform/win/ExeInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

using testsupport::writeAll;

namespace {

// Classes the rules know only by name, as other layers would declare them.
GENCOT_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
GENCOT_DECLARE_EXCEPTION(EOutOfResources, Exception)
GENCOT_DECLARE_EXCEPTION(EPrinter, Exception)
GENCOT_DECLARE_EXCEPTION(ESafecallException, Exception)
GENCOT_DECLARE_EXCEPTION(ESomethingNew, Exception)

// Subclasses under another name.
class EFileNotThere : public EInOutError
{
public:
    using EInOutError::EInOutError;
    // Input/output errors are matched by type and not by this name: number 5 gives 68 here just as
    // it does for the base class.
    QString className() const override { return QStringLiteral("EFileNotThere"); }
};

// Provider errors go by class name, the opposite of input/output errors: under this name code 3001
// gives 0 instead of 76, and 3709 does not count as a lost connection.
class EProviderSpecific : public EOleException
{
public:
    using EOleException::EOleException;
    QString className() const override { return QStringLiteral("EProviderSpecific"); }
};

// The duplicate-key text counts only when the source equals this string to the letter; the same
// name in lower case falls back to 62.
const QString kSql = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

using Make = std::function<std::shared_ptr<std::exception>()>;

// Codes are unsigned so that HRESULTs can be written in hex; the cast keeps the bits, so
// 0x80040E2F is stored as -2147217873. The closure copies the pointer and not the characters, so
// message must outlive it, as string literals do.
Make ole(quint32 code, const char *message = "provider message", const QString &source = kSql)
{
    return [=] { return std::make_shared<EOleException>(QString::fromUtf8(message), qint32(code), source); };
}

Make io(int code)
{
    return [=] { return std::make_shared<EInOutError>(QStringLiteral("io"), code); };
}

Make sys(quint32 code)
{
    return [=] { return std::make_shared<EOleSysError>(QStringLiteral("sys"), qint32(code)); };
}

// The template argument fixes the dynamic type, and with it the class name that the rules test.
template <class E>
Make plain(const char *message)
{
    return [=] { return std::make_shared<E>(QString::fromUtf8(message)); };
}

// Puts the program's file in a temporary folder so the message table is
// looked for there; restores the real path afterwards.
class MessageTableTest : public ::testing::Test
{
protected:
    // Nothing needs to exist at this path; only its folder matters. The path is global to the
    // process, so TearDown must undo it.
    void SetUp() override { platform::win::ExeInfo::setProgramPath(dir.file(QStringLiteral("gencot"))); }
    void TearDown() override { platform::win::ExeInfo::setProgramPath(QString()); }

    void writeTable(const QByteArray &content) { writeAll(dir.file(QStringLiteral("Kuvel_msg.qmv")), content); }
    // The source folder comes from the environment of the test run. A failed assertion leaves only
    // this helper, not the test that called it.
    void installShippedTable()
    {
        const QString source = qEnvironmentVariable("GENCOT_SOURCE_DIR") + QStringLiteral("/resources/Kuvel_msg.qmv");
        ASSERT_TRUE(QFile::copy(source, dir.file(QStringLiteral("Kuvel_msg.qmv")))) << source.toStdString();
    }

    testsupport::TempDir dir;
};

// No two rows share a text, so a result tells which row gave it. Rows 0 and 1000 are the
// fallbacks; 3, 62, 68 and 150 are numbers that exceptions in these tests produce.
const QByteArray kFixture = "ErrorCode\tMessage\n"
                            "0\tError general\n"
                            "3\tError de archivo\n"
                            "62\tError de datos\n"
                            "68\tAcceso denegado\n"
                            "150\tClave duplicada\n"
                            "1000\tError sin descripción\n";

} // namespace

// Codes without a rule of their own end in a number for their class: 62 for provider errors, 61
// for OLE system errors, 127 for database errors and 49 for graphics. Classes without a rule give
// 0. An EKuvel with a message also gives 0, but with only blanks in it its own number, 77, comes
// back.
TEST(ExceptionMessageNumber, FollowsTheRules)
{
    struct Case
    {
        const char *name;
        // A factory, since a std::exception held by value would lose its derived class.
        Make make;
        qint32 expected;
    };
    // Where several texts match, the code decides which one counts. Under 0x80040E14 the first in
    // the list wins, so a message with both the primary key and the NULL text gives 149. Under
    // 0x80004005 a later one replaces an earlier one: the database text alone gives 160, but
    // together with a connection failure the result is 94. Server texts match in any letter case,
    // while a database error with "is not a valid" gives 132 and the same words in capitals 127.
    const Case cases[] = {
        // Input/output errors by operating-system number, subclasses included.
        {"io 2", io(2), 65},
        {"io 3", io(3), 66},
        {"io 4", io(4), 67},
        {"io 5", io(5), 68},
        {"io 100", io(100), 69},
        {"io 101", io(101), 70},
        {"io 106", io(106), 71},
        {"io 32", io(32), 3},
        {"io subclass", [] { return std::make_shared<EFileNotThere>(QStringLiteral("x"), 5); }, 68},
        // ADO numbers.
        {"ado 3001", ole(3001), 76},
        {"ado 3021", ole(3021), 77},
        {"ado 3421", ole(3421), 84},
        {"ado 3704", ole(3704), 85},
        {"ado 3713", ole(3713), 94},
        {"ado 3714", ole(3714), 62},
        {"ado 3715", ole(3715), 95},
        {"ado 3716", ole(3716), 96},
        // HRESULTs.
        {"deleted row", ole(0x80040E23), 148},
        {"time-out", ole(0x80040E31), 147},
        {"no table", ole(0x80040E37), 146},
        {"concurrency", ole(0x80040E38), 145},
        {"auth failed", ole(0x80040E4D), 144},
        {"0x80071500", ole(0x80071500), 115},
        {"0x80071501", ole(0x80071501), 117},
        {"0x800A0BCD", ole(0x800A0BCD), 143},
        {"0x800A0CC1", ole(0x800A0CC1), 142},
        {"0x800A0E7A", ole(0x800A0E7A), 174},
        {"0x800A1005", ole(0x800A1005), 112},
        {"0x800A1006", ole(0x800A1006), 111},
        {"0x800A1010", ole(0x800A1010), 114},
        {"0x800A1011", ole(0x800A1011), 107},
        {"0x800A1016", ole(0x800A1016), 113},
        {"0x800A10FF", ole(0x800A10FF), 123},
        {"unknown code", ole(0x12345), 62},
        // SQL Server texts.
        {"duplicate key", ole(0x80040E2F, "Cannot insert duplicate key row in object 'dbo.t'"), 150},
        {"duplicate key, other source",
         ole(0x80040E2F, "Cannot insert duplicate key row in object 'dbo.t'", QStringLiteral("Other provider")), 62},
        {"source differs in case",
         ole(0x80040E2F, "Cannot insert duplicate key row in object 't'",
             QStringLiteral("microsoft ole db provider for sql server")),
         62},
        {"syntax, any letter case", ole(0x80040E14, "INCORRECT SYNTAX NEAR 'x'."), 151},
        {"errors in command, no text", ole(0x80040E14, "Something else"), 62},
        {"first text in list order wins",
         ole(0x80040E14, "Violation of PRIMARY KEY constraint; Cannot insert the value NULL into column"), 149},
        {"invalid column", ole(0x80040E14, "Invalid column name 'x'."), 154},
        {"delete conflicted", ole(0x80040E2F, "The DELETE statement conflicted with the REFERENCE constraint"), 157},
        {"unique key", ole(0x80040E2F, "Violation of UNIQUE KEY constraint 'uq'."), 161},
        {"char datetime",
         ole(0x80040E07,
             "The conversion of a char data type to a datetime data type resulted in an out-of-range datetime value."),
         256},
        {"varchar datetime",
         ole(0x80040E07,
             "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."),
         256},
        {"other conversion", ole(0x80040E07, "Conversion failed"), 62},
        {"server not found", ole(0x80004005, "[DBNMPNTW]Specified SQL server not found."), 159},
        {"cannot open database", ole(0x80004005, "Cannot open database requested in login 'x'."), 160},
        {"deadlock",
         ole(0x80004005, "Transaction was deadlocked on lock resources with another process and has been chosen as "
                         "the deadlock victim. Rerun the transaction."),
         257},
        {"later text replaces earlier",
         ole(0x80004005, "Cannot open database requested in login; [DBNMPNTW]Connection failure"), 94},
        {"unspecified failure, no text", ole(0x80004005, "Unspecified error"), 62},
        {"ole subclass under another name", [] {
             return std::make_shared<EProviderSpecific>(QStringLiteral("m"), 3001, kSql);
         }, 0},
        // OLE system errors.
        {"rpc unavailable", sys(0x800706BA), 164},
        {"sys 200C", sys(0x200C), 126},
        {"sys 6EF0C", sys(0x6EF0C), 126},
        {"sys other", sys(5), 61},
        // Database errors: the first test is blind to letter case, the others are not.
        {"db duplicate", plain<EDatabaseError>("cannot insert DUPLICATE key row in object"), 150},
        {"db not valid", plain<EDatabaseError>("'x' is not a valid date"), 132},
        {"db not valid, other case", plain<EDatabaseError>("'x' IS NOT A VALID date"), 127},
        {"db not valid before must have", plain<EDatabaseError>("is not a valid; must have a value"), 132},
        {"db must have a value", plain<EDatabaseError>("Field 'x' must have a value"), 175},
        {"db values changed es", plain<EDatabaseError>("No se pudo: algunos valores han cambiado"), 145},
        {"db values changed en", plain<EDatabaseError>("Row cannot be located; values may have been changed"), 145},
        {"db other", plain<EDatabaseError>("Dataset not in edit mode"), 127},
        // Graphics.
        {"graphic clipboard", plain<EInvalidGraphic>("Unsupported clipboard format"), 133},
        {"graphic Clipboard", plain<EInvalidGraphic>("Clipboard format"), 49},
        {"graphic other", plain<EInvalidGraphic>("Unknown picture"), 49},
        // By class name.
        {"convert error", plain<EConvertError>("'x' is not a valid integer"), 17},
        {"out of resources", plain<EOutOfResources>("x"), 2},
        {"printer", plain<EPrinter>("x"), 51},
        {"safecall", plain<ESafecallException>("x"), 131},
        {"base exception", plain<Exception>("M"), 0},
        {"abort", plain<EAbort>("x"), 0},
        {"fatal", plain<EFatalException>("x"), 0},
        {"unnamed class", plain<ESomethingNew>("x"), 0},
        {"restaurant error with its message", [] { return std::make_shared<EKuvel>(QStringLiteral("Mesa ocupada"), 77); }, 0},
        {"restaurant error without message", [] { return std::make_shared<EKuvel>(QStringLiteral("  "), 77); }, 77},
        {"control exception", [] { return std::make_shared<EQuarvControl>(1247, QStringLiteral("m"), QString()); }, 0},
        {"out of memory", [] { return std::make_shared<std::bad_alloc>(); }, 1},
        {"standard exception", [] { return std::make_shared<std::runtime_error>("boom"); }, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExceptionMessageNumber(*c.make()), c.expected) << c.name;
}

// Numbers up to 999 fall back to row 0 and higher ones to row 1000, no further: 1500 fails when
// only row 0 is there. The row must also be unique. Two rows for 7 make the lookup fail although
// row 0 exists, and two rows 0 fail as well.
TEST_F(MessageTableTest, LookUpAndFallbacks)
{
    struct Case
    {
        const char *name;
        QByteArray table; // empty: no file
        qint32 number;
        const char *expected; // nullptr: the lookup fails
    };
    // The rows also fix the format: a header is required, lines may end in CR LF, and blank lines
    // and lines opening with # do no harm, even above the header. Blanks around a code are
    // dropped. Only the first tab separates, so any later tab belongs to the message.
    const Case cases[] = {
        {"own row", kFixture, 68, "Acceso denegado"},
        {"row 1000 itself", kFixture, 1000, "Error sin descripción"},
        {"no row up to 999 gives row 0", kFixture, 999, "Error general"},
        {"no row above 999 gives row 1000", kFixture, 1500, "Error sin descripción"},
        {"above 999 never falls to row 0", "ErrorCode\tMessage\n0\tcero\n", 1500, nullptr},
        {"no row and no row 0", "ErrorCode\tMessage\n5\tcinco\n", 6, nullptr},
        {"several rows for the number", "ErrorCode\tMessage\n0\tcero\n7\tuno\n7\tdos\n", 7, nullptr},
        {"several fallback rows", "ErrorCode\tMessage\n0\tcero\n0\totro\n", 7, nullptr},
        {"missing file", QByteArray(), 68, nullptr},
        {"no header", "68\tAcceso denegado\n", 68, nullptr},
        {"line without tab", "ErrorCode\tMessage\n68 Acceso denegado\n", 68, nullptr},
        {"windows line ends, comments, blanks",
         "# mensajes\r\nErrorCode\tMessage\r\n\r\n68\tAcceso denegado\r\n", 68, "Acceso denegado"},
        {"code compared as text, blanks ignored", "ErrorCode\tMessage\n 68 \tAcceso\n", 68, "Acceso"},
        {"message keeps its tabs", "ErrorCode\tMessage\n68\ta\tb\n", 68, "a\tb"},
    };
    for (const Case &c : cases) {
        // Takes away the table of the row before, or the missing-file row would still find it.
        QFile::remove(dir.file(QStringLiteral("Kuvel_msg.qmv")));
        if (!c.table.isEmpty())
            writeTable(c.table);
        // Preset so that a failed lookup must be seen to empty the text and not merely leave it
        // alone.
        QString text = QStringLiteral("stale");
        const bool found = LookUpMessageTable(c.number, text);
        if (c.expected) {
            EXPECT_TRUE(found) << c.name;
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
        } else {
            EXPECT_FALSE(found) << c.name;
            EXPECT_EQ(text, QString()) << c.name;
        }
    }
}

TEST_F(MessageTableTest, TranslatesThroughTheTable)
{
    writeTable(kFixture);
    struct Case
    {
        const char *name;
        Make make;
        const char *expected;
    };
    // The duplicate-key text from another source becomes 62 and so the general data text. The RPC
    // error has number 164, absent from this table, and takes row 0. Errors numbered 0 pass their
    // own message through, and what() of a standard exception is read as UTF-8, so the bytes C3 B1
    // come out as ñ.
    const Case cases[] = {
        {"io 5", io(5), "Acceso denegado"},
        {"io 32", io(32), "Error de archivo"},
        {"sql duplicate", ole(0x80040E2F, "Cannot insert duplicate key row in object 't'"), "Clave duplicada"},
        {"same message, other source",
         ole(0x80040E2F, "Cannot insert duplicate key row in object 't'", QStringLiteral("SQLOLEDB")),
         "Error de datos"},
        {"number without row", sys(0x800706BA), "Error general"},
        {"base exception shows its message", plain<Exception>("Mensaje propio"), "Mensaje propio"},
        {"unnamed class shows its message", plain<ESomethingNew>("Otro mensaje"), "Otro mensaje"},
        {"restaurant error shows its message", [] { return std::make_shared<EKuvel>(QStringLiteral("Mesa ocupada"), 5); },
         "Mesa ocupada"},
        {"standard exception shows its text", [] { return std::make_shared<std::runtime_error>("falla \xC3\xB1"); },
         "falla ñ"},
    };
    for (const Case &c : cases) {
        QString result;
        TranslateExc(*c.make(), result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
    }
}

// Once an error has a number, a failed lookup does not bring its own message back; the fixed text
// stands in, also for an EConvertError whose message is empty. An error numbered 0 keeps its
// message with no table at all.
TEST_F(MessageTableTest, WithoutAUsableTableANumberedErrorGivesTheFixedText)
{
    struct Case
    {
        const char *name;
        const char *table; // null: no file
        Make make;
        const char *expected;
    };
    const Case cases[] = {
        {"no file, numbered", nullptr, io(5), "Falló la creación de la Excepción"},
        {"no file, empty message", nullptr, plain<EConvertError>(""), "Falló la creación de la Excepción"},
        {"not our format", "just text\n", io(5), "Falló la creación de la Excepción"},
        {"two rows for the number", "ErrorCode\tMessage\n68\tA\n68\tB\n", io(5), "Falló la creación de la Excepción"},
        {"not numbered needs no table", nullptr, plain<Exception>("M"), "M"},
    };
    for (const Case &c : cases) {
        QFile::remove(dir.file(QStringLiteral("Kuvel_msg.qmv")));
        if (c.table)
            writeTable(c.table);
        QString result;
        TranslateExc(*c.make(), result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
    }
}

// Both tables must give the same text, so the code page has to be told from the bytes. F3 followed
// by n is not valid UTF-8 and is ó in Windows-1252, while C3 B3 is ó in UTF-8.
TEST_F(MessageTableTest, TableInEitherCodePageReadsRight)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("ErrorCode\tMessage\n68\tAcceso denegado en versi\xC3\xB3n\n")},
        {"Windows-1252", QByteArray("ErrorCode\tMessage\n68\tAcceso denegado en versi\xF3n\n")},
    };
    for (const auto &c : cases) {
        writeTable(c.bytes);
        QString result;
        TranslateExc(*io(5)(), result);
        EXPECT_EQ(result, QStringLiteral("Acceso denegado en versión")) << c.name;
    }
}

// A successful lookup is no proof of a row, since numbers up to 999 fall back to row 0. Each text
// is therefore compared with row 0's, and a row that repeats that text counts as missing.
TEST_F(MessageTableTest, ShippedTableHasATextForEveryNumber)
{
    installShippedTable();
    QString fallback;
    ASSERT_TRUE(LookUpMessageTable(0, fallback));
    ASSERT_FALSE(fallback.trimmed().isEmpty());

    // The ranges and single values make 147 numbers. A number newly returned by
    // ExceptionMessageNumber belongs here and in the shipped table, or users would get the general
    // text for it.
    QList<qint32> numbers;
    for (qint32 n = 1; n <= 96; ++n)
        numbers << n;
    for (qint32 n = 107; n <= 124; ++n)
        numbers << n;
    for (qint32 n = 126; n <= 133; ++n)
        numbers << n;
    for (qint32 n = 142; n <= 161; ++n)
        numbers << n;
    numbers << 164 << 174 << 175 << 256 << 257;
    for (qint32 n : numbers) {
        QString text;
        EXPECT_TRUE(LookUpMessageTable(n, text)) << n;
        EXPECT_FALSE(text.trimmed().isEmpty()) << n;
        EXPECT_NE(text, fallback) << "no own row for " << n;
    }
    // Numbers above 999 have no other fallback, so this row must exist and hold a text.
    QString high;
    EXPECT_TRUE(LookUpMessageTable(1000, high));
    EXPECT_FALSE(high.trimmed().isEmpty());

    QString translated;
    TranslateExc(std::bad_alloc(), translated);
    QString outOfMemory;
    LookUpMessageTable(1, outOfMemory);
    EXPECT_EQ(translated, outOfMemory);
}

TEST(MessageTable, SitsBesideTheBuiltProgram)
{
    const QString bin = qEnvironmentVariable("GENCOT_BINARY_DIR") + QStringLiteral("/bin/");
    // Checked first, so that a wrong build folder shows up as such and not as a missing table.
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("gencot")));
    EXPECT_TRUE(QFile::exists(bin + QStringLiteral("Kuvel_msg.qmv")));
}

// Some codes settle it alone, such as 3709 or 0x80040E4D. 0x80004005 is too general and needs both
// the SQL Server source and a known text, in any letter case; the same text with another code,
// source or class is not enough.
TEST(IsConnectionLostExc, OnlyProviderExceptionsThatMeanTheConnectionIsGone)
{
    struct Case
    {
        const char *name;
        Make make;
        bool expected;
    };
    const Case cases[] = {
        {"provider not found", ole(3706), true},
        {"invalid connection", ole(3709), true},
        {"still connecting", ole(3713), true},
        {"auth failed", ole(0x80040E4D), true},
        {"0x800A0E7A", ole(0x800A0E7A), true},
        {"0x800A1003", ole(0x800A1003), true},
        {"object closed", ole(3704), false},
        {"server not found", ole(0x80004005, "[DBNMPNTW]Specified SQL server not found"), true},
        {"cannot open database", ole(0x80004005, "cannot open database requested in login"), true},
        {"connection failure", ole(0x80004005, "[DBNETLIB]CONNECTION FAILURE"), true},
        {"spanish", ole(0x80004005, "Error en la conexión con el servidor"), true},
        {"other text", ole(0x80004005, "Unspecified error"), false},
        {"other source", ole(0x80004005, "Connection failure", QStringLiteral("Other provider")), false},
        {"other code", ole(0x80040E14, "Connection failure"), false},
        {"database error", plain<EDatabaseError>("Connection failure"), false},
        {"subclass under another name",
         [] { return std::make_shared<EProviderSpecific>(QStringLiteral("m"), 3709, kSql); }, false},
        {"standard exception", [] { return std::make_shared<std::runtime_error>("Connection failure"); }, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsConnectionLostExc(*c.make()), c.expected) << c.name;
}
