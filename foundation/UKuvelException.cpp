/*
 * Turns an exception into the text the user sees. TranslateExc logs it, asks
 * ExceptionMessageNumber for a number and looks that number up in a tab-separated file in the
 * program's folder. The number comes from the class name, or for some classes from the error code
 * or words in the message; 0 means that the exception's own message is used. The file is read
 * again at each lookup. IsConnectionLostExc stands apart and only tells whether an OLE error means
 * that the connection is gone.
 */
#include "UKuvelException.h"

#include "uQvWriteToLog.h"

#include "platform/text/Cp1252.h"
#include "platform/win/ExeInfo.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <new>
#include <optional>
#include <utility>

namespace {

const QString kSqlServerSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

// Turns a code with the top bit set into the negative qint32 with the same 32 bits, the form the
// tables and comparisons use: 0x80004005 becomes -2147467259.
constexpr qint32 hr(quint32 value)
{
    return qint32(value);
}

// These four codes are too general to pick a message, so oleExceptionNumber passes them on to
// sqlServerTextNumber, which reads the error text.
constexpr qint32 E_FAIL_ = hr(0x80004005u);
constexpr qint32 DB_E_CANTCONVERTVALUE_ = hr(0x80040E07u);
constexpr qint32 DB_E_ERRORSINCOMMAND_ = hr(0x80040E14u);
constexpr qint32 DB_E_INTEGRITYVIOLATION_ = hr(0x80040E2Fu);

// Keys are in upper case to fit upperClassName. The match is on the exact name, so a derived class
// is not found through its base and gives 0 unless it has its own row.
const QHash<QString, qint32> &classNameTable()
{
    static const QHash<QString, qint32> table = {
        {QStringLiteral("EOUTOFMEMORY"), 1},
        {QStringLiteral("EOUTOFRESOURCES"), 2},
        {QStringLiteral("ECOMPONENTERROR"), 4},
        {QStringLiteral("EINTERROR"), 5},
        {QStringLiteral("EDIVBYZERO"), 6},
        {QStringLiteral("ERANGEERROR"), 7},
        {QStringLiteral("EDYNARRAYRANGEERROR"), 8},
        {QStringLiteral("EINTOVERFLOW"), 9},
        {QStringLiteral("EMATHERROR"), 10},
        {QStringLiteral("EINVALIDOP"), 11},
        {QStringLiteral("EZERODIVIDE"), 12},
        {QStringLiteral("EOVERFLOW"), 13},
        {QStringLiteral("EUNDERFLOW"), 14},
        {QStringLiteral("EINVALIDPOINTER"), 15},
        {QStringLiteral("EINVALIDCAST"), 16},
        {QStringLiteral("ECONVERTERROR"), 17},
        {QStringLiteral("EACCESSVIOLATION"), 18},
        {QStringLiteral("EPRIVILEGE"), 19},
        {QStringLiteral("ESTACKOVERFLOW"), 20},
        {QStringLiteral("ECONTROLC"), 21},
        {QStringLiteral("EVARIANTERROR"), 22},
        {QStringLiteral("EPROPREADONLY"), 23},
        {QStringLiteral("EPROPWRITEONLY"), 24},
        {QStringLiteral("EEXTERNALEXCEPTION"), 25},
        {QStringLiteral("EASSERTIONFAILED"), 26},
        {QStringLiteral("EABSTRACTERROR"), 27},
        {QStringLiteral("EINTFCASTERROR"), 28},
        {QStringLiteral("EINVALIDCONTAINER"), 29},
        {QStringLiteral("EINVALIDINSERT"), 30},
        {QStringLiteral("EPACKAGEERROR"), 31},
        {QStringLiteral("EWIN32ERROR"), 32},
        {QStringLiteral("ESTREAMERROR"), 33},
        {QStringLiteral("EFCREATEERROR"), 34},
        {QStringLiteral("EFOPENERROR"), 35},
        {QStringLiteral("EFILERERROR"), 36},
        {QStringLiteral("EREADERROR"), 37},
        {QStringLiteral("EWRITEERROR"), 38},
        {QStringLiteral("ECLASSNOTFOUND"), 39},
        {QStringLiteral("EMETHODNOTFOUND"), 40},
        {QStringLiteral("EINVALIDIMAGE"), 41},
        {QStringLiteral("ERESNOTFOUND"), 42},
        {QStringLiteral("ELISTERROR"), 43},
        {QStringLiteral("EBITSERROR"), 44},
        {QStringLiteral("ESTRINGLISTERROR"), 45},
        {QStringLiteral("EPARSERERROR"), 46},
        {QStringLiteral("EINVALIDOPERATION"), 47},
        {QStringLiteral("ETHREAD"), 48},
        {QStringLiteral("EINVALIDGRAPHICOPERATION"), 50},
        {QStringLiteral("EPRINTER"), 51},
        {QStringLiteral("EMENUERROR"), 52},
        {QStringLiteral("EDBEDITERROR"), 53},
        {QStringLiteral("ENORESULTSET"), 54},
        {QStringLiteral("ETREEVIEWERROR"), 55},
        {QStringLiteral("EDATETIMEERROR"), 56},
        {QStringLiteral("EREGISTRYEXCEPTION"), 57},
        {QStringLiteral("EPROPERTYERROR"), 58},
        {QStringLiteral("EINVALIDGRIDOPERATION"), 59},
        {QStringLiteral("EOLEERROR"), 60},
        {QStringLiteral("EOLEEXCEPTION"), 62},
        {QStringLiteral("EOLECTRLERROR"), 63},
        {QStringLiteral("EINVALIDARGUMENT"), 64},
        {QStringLiteral("EDSWRITER"), 72},
        {QStringLiteral("ESOCKETERROR"), 73},
        {QStringLiteral("ESOCKETCONNECTIONERROR"), 74},
        {QStringLiteral("EINTERPRETERERROR"), 75},
        {QStringLiteral("EUPDATEERROR"), 128},
        {QStringLiteral("EOLEREGISTRATIONERROR"), 129},
        {QStringLiteral("EPROPERTYCONVERTERROR"), 130},
        {QStringLiteral("ESAFECALLEXCEPTION"), 131},
    };
    return table;
}

// The keys mix small codes such as 3021 with full 32-bit ones that go through hr; a code has to
// equal a key as a whole.
const QHash<qint32, qint32> &errorCodeTable()
{
    static const QHash<qint32, qint32> table = {
        {3001, 76}, {3021, 77}, {3219, 78}, {3246, 79}, {3251, 80}, {3265, 81}, {3367, 82}, {3420, 83},
        {3421, 84}, {3704, 85}, {3705, 86}, {3706, 87}, {3707, 88}, {3708, 89}, {3709, 90}, {3710, 91},
        {3711, 92}, {3712, 93}, {3713, 94}, {3715, 95}, {3716, 96},
        {hr(0x80040E23u), 148}, {hr(0x80040E31u), 147}, {hr(0x80040E37u), 146}, {hr(0x80040E38u), 145},
        {hr(0x80040E4Du), 144}, {hr(0x80071500u), 115}, {hr(0x80071501u), 117}, {hr(0x800A0BCDu), 143},
        {hr(0x800A0CC1u), 142}, {hr(0x800A0E7Au), 174}, {hr(0x800A1002u), 124}, {hr(0x800A1003u), 109},
        {hr(0x800A1004u), 110}, {hr(0x800A1005u), 112}, {hr(0x800A1006u), 111}, {hr(0x800A1007u), 119},
        {hr(0x800A1008u), 122}, {hr(0x800A1009u), 108}, {hr(0x800A1010u), 114}, {hr(0x800A1011u), 107},
        {hr(0x800A1012u), 121}, {hr(0x800A1013u), 120}, {hr(0x800A1014u), 116}, {hr(0x800A1015u), 118},
        {hr(0x800A1016u), 113}, {hr(0x800A10FFu), 123},
    };
    return table;
}

bool containsNoCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// The SQL Server provider's own error texts.
qint32 sqlServerTextNumber(const EOleException &e)
{
    // The phrases below belong to this provider; an error from another source gives 0 and ends
    // with the general number of its class.
    if (e.Source != kSqlServerSource)
        return 0;
    const QString &message = e.message();
    if (e.ErrorCode == DB_E_ERRORSINCOMMAND_ || e.ErrorCode == DB_E_INTEGRITYVIOLATION_) {
        static const std::pair<const char16_t *, qint32> texts[] = {
            {u"Cannot insert the value NULL into column", 149},
            {u"Cannot insert duplicate key row in object", 150},
            {u"Incorrect syntax near ", 151},
            {u"Distributed transaction completed", 152},
            {u"A column insert or update conflicts with a rule imposed by a previous CREATE RULE statement", 153},
            {u"Invalid column name", 154},
            {u"UPDATE statement conflicted", 155},
            {u"INSERT statement conflicted", 156},
            {u"DELETE statement conflicted", 157},
            {u"Violation of PRIMARY KEY constraint", 158},
            {u"Violation of UNIQUE KEY constraint", 161},
        };
        for (const auto &[text, number] : texts)
            if (containsNoCase(message, QString::fromUtf16(text)))
                return number;
        return 0;
    }
    if (e.ErrorCode == DB_E_CANTCONVERTVALUE_) {
        if (containsNoCase(message, QStringLiteral("The conversion of a char data type to a datetime data type "
                                                   "resulted in an out-of-range datetime value"))
            || containsNoCase(message, QStringLiteral("The conversion of a varchar data type to a datetime data "
                                                      "type resulted in an out-of-range value")))
            return 256;
        return 0;
    }
    if (e.ErrorCode == E_FAIL_) {
        // A later match replaces an earlier one.
        static const std::pair<const char16_t *, qint32> texts[] = {
            {u"[DBNMPNTW]Specified SQL server not found", 159},
            {u"Cannot open database requested in login", 160},
            {u"was deadlocked on lock resources with another process and has been chosen as the deadlock victim. "
             u"Rerun the transaction",
             257},
            {u"Connection failure", 94},
        };
        qint32 result = 0;
        // There is no early return, so the order counts: a text with both "[DBNMPNTW]Specified SQL
        // server not found" and "Connection failure" ends with 94, not 159.
        for (const auto &[text, number] : texts)
            if (containsNoCase(message, QString::fromUtf16(text)))
                result = number;
        return result;
    }
    return 0;
}

// The fixed code table goes first; only the four broad codes need the message text. A 0 tells the
// caller to use the number of the class, 62.
qint32 oleExceptionNumber(const EOleException &e)
{
    const auto found = errorCodeTable().constFind(e.ErrorCode);
    if (found != errorCodeTable().constEnd())
        return found.value();
    if (e.ErrorCode == E_FAIL_ || e.ErrorCode == DB_E_CANTCONVERTVALUE_ || e.ErrorCode == DB_E_ERRORSINCOMMAND_
        || e.ErrorCode == DB_E_INTEGRITYVIOLATION_)
        return sqlServerTextNumber(e);
    return 0;
}

// Codes without a case of their own give 3, not 0, so an EInOutError is looked up in the table and
// does not show its own message.
qint32 inOutErrorNumber(int errorCode)
{
    switch (errorCode) {
    case 2: return 65;
    case 3: return 66;
    case 4: return 67;
    case 5: return 68;
    case 100: return 69;
    case 101: return 70;
    case 106: return 71;
    default: return 3;
    }
}

// The tests run from top to bottom and the first hit wins. Only the duplicate-key phrase ignores
// case; the others must match letter for letter. Text that fits none gives 127, so a database
// error does not show its own message.
qint32 databaseErrorNumber(const QString &message)
{
    if (containsNoCase(message, QStringLiteral("Cannot insert duplicate key row in object")))
        return 150;
    if (message.contains(QStringLiteral("is not a valid")))
        return 132;
    if (message.contains(QStringLiteral("must have a value")))
        return 175;
    if (message.contains(QStringLiteral("algunos valores han cambiado"))
        || message.contains(QStringLiteral("values may have been changed")))
        return 145;
    return 127;
}

QString ownMessage(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->message();
    return QString::fromUtf8(E.what());
}

// The name comes from className(), not from the C++ type. Standard exceptions other than bad_alloc
// give an empty name, which classNameTable does not hold, so they end with number 0 and their own
// message.
QString upperClassName(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->className().toUpper();
    // Out of memory keeps its own rule whichever layer raised it.
    if (dynamic_cast<const std::bad_alloc *>(&E))
        return QStringLiteral("EOUTOFMEMORY");
    return QString();
}

// The code stays text as read from the file, and filterRows compares it as text: a row written
// "007" is not found for 7.
struct MessageRow
{
    QString errorCode;
    QString message;
};

// Reads the whole table; nullopt when it is missing or not in our format.
std::optional<QList<MessageRow>> readMessageTable()
{
    QFile file(MessageTablePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = platform::text::fromSystemText(file.readAll());
    QList<MessageRow> rows;
    bool header = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // One line without a tab rejects the whole file. Only the first tab separates, so a
        // message may hold tabs itself and keeps its leading blanks.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            return std::nullopt;
        const QString code = line.left(tab).trimmed();
        const QString message = line.mid(tab + 1);
        // The first line that is neither blank nor a "#" line must be the heading, "ErrorCode" and
        // "Message" with a tab between them; no row can come before it.
        if (!header) {
            if (code != QLatin1String("ErrorCode") || message.trimmed() != QLatin1String("Message"))
                return std::nullopt;
            header = true;
            continue;
        }
        rows.append({code, message});
    }
    if (!header)
        return std::nullopt;
    return rows;
}

// The result points into rows, so the list must outlive it and must not change meanwhile.
QList<const MessageRow *> filterRows(const QList<MessageRow> &rows, qint32 number)
{
    const QString code = QString::number(number);
    QList<const MessageRow *> found;
    for (const MessageRow &row : rows)
        if (row.errorCode == code)
            found.append(&row);
    return found;
}

} // namespace

QString MessageTablePath()
{
    return platform::win::ExeInfo::programDir() + QStringLiteral("/Kuvel_msg.qmv");
}

// Finds the table number for an exception, or 0 for its own message. EInOutError is tested by type
// before the names, because classNameTable has no row for it.
qint32 ExceptionMessageNumber(const std::exception &E)
{
    if (const auto *io = dynamic_cast<const EInOutError *>(&E))
        return inOutErrorNumber(io->ErrorCode);

    const QString name = upperClassName(E);
    if (name == QLatin1String("EOLEEXCEPTION")) {
        if (const auto *ole = dynamic_cast<const EOleException *>(&E)) {
            // A 0 here is not returned: control leaves the branch and reaches classNameTable,
            // which gives 62 for this class.
            const qint32 number = oleExceptionNumber(*ole);
            if (number != 0)
                return number;
        }
    } else if (name == QLatin1String("EOLESYSERROR")) {
        const auto *sys = dynamic_cast<const EOleSysError *>(&E);
        const qint32 code = sys ? sys->ErrorCode : 0;
        if (code == hr(0x800706BAu))
            return 164;
        if (code == 0x200C || code == 0x6EF0C)
            return 126;
        return 61;
    } else if (name == QLatin1String("EDATABASEERROR")) {
        return databaseErrorNumber(ownMessage(E));
    } else if (name == QLatin1String("EINVALIDGRAPHIC")) {
        return ownMessage(E).contains(QStringLiteral("clipboard")) ? 133 : 49;
    } else if (name == QLatin1String("EKUVEL")) {
        // An EKuvel with a message of its own shows that message; only a blank one uses its
        // ErrorCode as the table number.
        if (!ownMessage(E).trimmed().isEmpty())
            return 0;
        const auto *kuvel = dynamic_cast<const EKuvel *>(&E);
        return kuvel ? kuvel->ErrorCode : 0;
    }
    return classNameTable().value(name, 0);
}

// Fetches the text for number into Result. On false, Result is empty and the reason is in the log.
bool LookUpMessageTable(qint32 number, QString &Result)
{
    Result.clear();
    const auto rows = readMessageTable();
    if (!rows) {
        TManagedLogFile::Write(ltError, QStringLiteral("TranslateExc: no se pudo leer ") + MessageTablePath());
        return false;
    }
    // A number without a row falls back to a general one: 1246 takes row 1000, 165 takes row 0. A
    // number with several rows gets no fallback and fails the test for exactly one row.
    auto found = filterRows(*rows, number);
    if (found.isEmpty())
        found = filterRows(*rows, number > 999 ? 1000 : 0);
    if (found.size() != 1) {
        TManagedLogFile::Write(ltError, found.isEmpty()
                                            ? QStringLiteral("Error en tabla de mensajes")
                                            : QStringLiteral("Error mas de un mensaje corresponde al mismo codigo"));
        return false;
    }
    Result = found.first()->message;
    return true;
}

// Gives the user's text for E. The error is logged first, so its details are kept even if the
// lookup fails; an exception during the work is caught and replaced by a fixed text.
void TranslateExc(const std::exception &E, QString &Result)
{
    try {
        TManagedLogFile::Write(ltError, QStringLiteral("TranslateExc"), E);
        const QString own = ownMessage(E);
        const qint32 number = ExceptionMessageNumber(E);
        if (number == 0) {
            Result = own;
            return;
        }
        if (LookUpMessageTable(number, Result))
            return;
        // The real error is in the log written above.
        Result = QStringLiteral("Falló la creación de la Excepción");
    } catch (...) {
        Result = QStringLiteral("Falló la creación de la Excepción");
    }
}

// Both the class name and the cast must fit, so a derived class with another name gives false. The
// listed codes decide by themselves, whatever the Source.
bool IsConnectionLostExc(const std::exception &E)
{
    if (upperClassName(E) != QLatin1String("EOLEEXCEPTION"))
        return false;
    const auto *ole = dynamic_cast<const EOleException *>(&E);
    if (!ole)
        return false;
    // The cast to unsigned lets the labels above 0x7FFFFFFF be written as they are; in a signed
    // switch they would be narrowing errors.
    switch (quint32(ole->ErrorCode)) {
    case 3706:
    case 3709:
    case 3713:
    case 0x80040E4Du:
    case 0x800A0E7Au:
    case 0x800A1003u:
        return true;
    default:
        break;
    }
    if (ole->Source != kSqlServerSource || ole->ErrorCode != E_FAIL_)
        return false;
    // For this general code the text decides. The Spanish phrase is known only here, so such an
    // error counts as a lost connection although sqlServerTextNumber does not look for it.
    static const char16_t *const texts[] = {u"[DBNMPNTW]Specified SQL server not found",
                                            u"Cannot open database requested in login", u"Connection failure",
                                            u"Error en la conexión"};
    for (const char16_t *text : texts)
        if (containsNoCase(ole->message(), QString::fromUtf16(text)))
            return true;
    return false;
}
