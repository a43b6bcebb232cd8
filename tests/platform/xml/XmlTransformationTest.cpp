/*
 * Checks how XML replies are turned into data packets of rows by transformation files, both the
 * shipped ones and a small one defined here. A row holds only values; their names, types and sizes
 * are in a parallel list of field definitions, so the helpers always take the two together. The
 * value of a nested field holds rows of its own, described by the fields inside that field's
 * definition, and the tests go down both sides in step. Failures arrive as TransformError, whose
 * Spanish message is compared as text.
 */
#include "platform/xml/XmlTransformation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace platform::xml;
using namespace Qt::StringLiterals;

namespace {

QString sourceDir()
{
    // The variable must name the source folder. If it is unset the result is empty and the paths
    // built from it start at /resources or /tests.
    return QString::fromLocal8Bit(qgetenv("GENCOT_SOURCE_DIR"));
}

QString shipped(const char *name)
{
    return sourceDir() + u"/resources/"_s + QString::fromLatin1(name);
}

QString sample(const char *name)
{
    return sourceDir() + u"/tests/platform/xml/data/"_s + QString::fromLatin1(name);
}

DataPacket convertSample(const char *transformation, const char *reply)
{
    // Goes through files on both sides, so errors from here also name the reply file, unlike those
    // from convert on bytes.
    return transformFile(shipped(transformation), sample(reply));
}

// The value of a named field; fails the test when the field is unknown.
const Value &at(const Row &row, const QList<FieldDef> &fields, const char *name)
{
    // The function returns a reference, so the fallback is static to outlive the call. A found
    // value is likewise a reference into the row, which the caller must keep alive.
    static const Value missing;
    const qsizetype i = indexOfField(fields, QString::fromLatin1(name));
    // A failed expectation does not stop the test, which is why the index is checked again before
    // it is used.
    EXPECT_GE(i, 0) << name;
    // Values are found by position in the definitions, so a row must have one value for every
    // field, missing elements included.
    EXPECT_EQ(row.values.size(), fields.size());
    return i >= 0 && i < row.values.size() ? row.values.at(i) : missing;
}

QString text(const Row &row, const QList<FieldDef> &fields, const char *name)
{
    return at(row, fields, name).text;
}

const FieldDef &nestedDef(const QList<FieldDef> &fields, const char *name)
{
    // Static for the same reason as in at(): an unknown field yields an empty definition that can
    // still be referred to after the return.
    static const FieldDef missing;
    const qsizetype i = indexOfField(fields, QString::fromLatin1(name));
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? fields.at(i) : missing;
}

// The message of the TransformError that `f` throws; empty when it throws none.
template<typename F>
QString failure(F f)
{
    // Only TransformError is caught; another exception would leave the helper and fail the test by
    // itself.
    try {
        f();
    } catch (const TransformError &e) {
        return e.message();
    }
    return QString();
}

// Rejections of a remito row as "codigo: descripcion" lines.
QStringList errorsOf(const Row &remito, const FieldDef &remitoDef)
{
    // The rows of the Error value carry no names, so their definitions are taken from the remito's
    // own definition first.
    const FieldDef &errorDef = nestedDef(remitoDef.fields, "Error");
    QStringList lines;
    for (const Row &e : at(remito, remitoDef.fields, "Error").rows)
        lines << text(e, errorDef.fields, "codigo") + u": "_s + text(e, errorDef.fields, "descripcion");
    return lines;
}

} // namespace

// Pins the names, types and sizes that the two shipped transformations define, by walking from the
// top fields down to each expected one.
TEST(XmlTransformation, ShippedFilesDefineTheReplyDatasets)
{
    struct Case
    {
        // An empty list means a field at the top; remito followed by Error means a field two
        // levels down.
        QStringList where; // nested fields leading to the field
        const char *name;
        FieldType type;
        int size;
    };
    const XmlTransformation cot = XmlTransformation::load(shipped("TransformationCOT.xtr"));
    const XmlTransformation error = XmlTransformation::load(shipped("TransformationError.xtr"));
    EXPECT_EQ(cot.name(), u"cdsCOT"_s);
    EXPECT_EQ(error.name(), u"cdsError"_s);

    const QStringList top, remito{u"remito"_s}, remitoError{u"remito"_s, u"Error"_s};
    const Case cotCases[] = {
        {top, "cuitEmpresa", FieldType::String, 11},
        {top, "numeroComprobante", FieldType::String, 9}, // the agency's 9 digits
        {top, "nombreArchivo", FieldType::String, 41},
        {top, "codigoIntegridad", FieldType::String, 50},
        {top, "remito", FieldType::Nested, 0},
        {remito, "numeroUnico", FieldType::String, 16},
        {remito, "Procesado", FieldType::String, 2},
        {remito, "cot", FieldType::String, 20},
        {remito, "Error", FieldType::Nested, 0},
        {remitoError, "codigo", FieldType::String, 2},
        {remitoError, "descripcion", FieldType::String, 150},
    };
    // The agency's flat error, and the wrapped form one level down.
    const QStringList wrapped{u"error"_s};
    const Case errorCases[] = {
        {top, "tipoError", FieldType::String, 20},
        {top, "codigoError", FieldType::String, 2},
        {top, "mensajeError", FieldType::String, 150},
        {top, "error", FieldType::Nested, 0},
        {wrapped, "tipoError", FieldType::String, 20},
        {wrapped, "codigoError", FieldType::String, 2},
        {wrapped, "mensajeError", FieldType::String, 150},
    };
    const auto check = [](const QList<FieldDef> &topFields, const Case &c) {
        // A copy, because each step replaces the list with the fields of the nested one. For the
        // path remito, Error it holds the top fields, then the remito's, then the error's.
        QList<FieldDef> fields = topFields;
        for (const QString &step : c.where)
            fields = nestedDef(fields, step.toLatin1().constData()).fields;
        // Despite its name the helper finds plain fields as well, since it only looks up a
        // definition by name.
        const FieldDef &def = nestedDef(fields, c.name);
        EXPECT_EQ(def.name, QString::fromLatin1(c.name)) << c.name;
        EXPECT_EQ(def.type, c.type) << c.name;
        EXPECT_EQ(def.size, c.size) << c.name;
    };
    for (const Case &c : cotCases)
        check(cot.fields(), c);
    for (const Case &c : errorCases)
        check(error.fields(), c);
    // The loops would not notice an additional field; these counts do, at the top level only.
    EXPECT_EQ(cot.fields().size(), 5);
    EXPECT_EQ(error.fields().size(), 4);
}

TEST(XmlTransformation, AcceptedReplyWithOneDocumentRejected)
{
    // One reply file gives one top row, with its documents as nested rows: the first accepted with
    // a code, the second rejected with two errors.
    const DataPacket p = convertSample("TransformationCOT.xtr", "accepted-partly-rejected.xml");
    ASSERT_EQ(p.rows.size(), 1);
    const Row &file = p.rows.first();
    EXPECT_EQ(text(file, p.fields, "cuitEmpresa"), u"30712345679"_s);
    EXPECT_EQ(text(file, p.fields, "numeroComprobante"), u"104857361"_s);
    EXPECT_EQ(text(file, p.fields, "nombreArchivo"), u"TB_30712345679_007012_20261212_000001.txt"_s);
    EXPECT_EQ(text(file, p.fields, "codigoIntegridad"), u"9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"_s);
    // When a value is longer than its field, the list of oversized values is printed to show which
    // one it was.
    EXPECT_TRUE(p.oversized.isEmpty()) << p.oversized.join(u'\n').toStdString();

    const FieldDef &remitoDef = nestedDef(p.fields, "remito");
    const QList<Row> &remitos = at(file, p.fields, "remito").rows;
    ASSERT_EQ(remitos.size(), 2);
    struct Expected
    {
        QString numeroUnico, procesado, cot;
        // A missing code and an empty one have the same text, so null is compared on its own.
        bool cotIsNull;
        QStringList errors;
    };
    const Expected expected[] = {
        {u"01 A000100000123"_s, u"SI"_s, u"2026121200001234"_s, false, {}},
        {u"91 R000200000045"_s, u"NO"_s, QString(), true,
         {u"2: El CUIT del destinatario es inválido."_s,
          u"27: El código de producto 011234 no existe en el nomenclador."_s}},
    };
    // Rows are compared by index, so the documents must come out in the order of the reply. The
    // size check above keeps the index in range.
    for (int i = 0; i < 2; ++i) {
        const Row &r = remitos.at(i);
        const Expected &e = expected[i];
        EXPECT_EQ(text(r, remitoDef.fields, "numeroUnico"), e.numeroUnico);
        EXPECT_EQ(text(r, remitoDef.fields, "Procesado"), e.procesado);
        EXPECT_EQ(text(r, remitoDef.fields, "cot"), e.cot);
        EXPECT_EQ(at(r, remitoDef.fields, "cot").isNull, e.cotIsNull) << i;
        EXPECT_EQ(errorsOf(r, remitoDef), e.errors);
    }
}

TEST(XmlTransformation, AcceptedReplyWithEveryDocumentRejected)
{
    const DataPacket p = convertSample("TransformationCOT.xtr", "all-rejected.xml");
    ASSERT_EQ(p.rows.size(), 1);
    const Row &file = p.rows.first();
    // An empty element is an empty text, not a missing one.
    EXPECT_EQ(text(file, p.fields, "codigoIntegridad"), QString());
    // QString() compares equal to any empty string, so the text check above cannot tell the two
    // apart; this flag does.
    EXPECT_FALSE(at(file, p.fields, "codigoIntegridad").isNull);

    const FieldDef &remitoDef = nestedDef(p.fields, "remito");
    const QList<Row> &remitos = at(file, p.fields, "remito").rows;
    ASSERT_EQ(remitos.size(), 3);
    // Processed is kept as it was sent, "No" in the first row and "NO" in the others. The third
    // document is rejected without any error, which must give an empty list and not a failure.
    const struct
    {
        QString numeroUnico, procesado;
        QStringList errors;
    } expected[] = {
        {u"06 B000300000777"_s, u"No"_s, {u"12: La fecha de salida es anterior a la fecha de emisión."_s}},
        {u"94 X000100000010"_s, u"NO"_s,
         {u"31: La patente del vehículo es obligatoria."_s, u"32: El importe del remito debe ser mayor que cero."_s}},
        {u"91 R000200000046"_s, u"NO"_s, {}},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text(remitos.at(i), remitoDef.fields, "numeroUnico"), expected[i].numeroUnico);
        EXPECT_EQ(text(remitos.at(i), remitoDef.fields, "Procesado"), expected[i].procesado);
        EXPECT_TRUE(at(remitos.at(i), remitoDef.fields, "cot").isNull) << i;
        EXPECT_EQ(errorsOf(remitos.at(i), remitoDef), expected[i].errors);
    }
}

TEST(XmlTransformation, FileLevelErrors)
{
    // Puts the three error fields on one line, as in "DATO|07|...", and takes the definitions as
    // an argument because the same names exist at the top and inside the nested error.
    const auto line = [](const Row &r, const QList<FieldDef> &fields) {
        return QStringList{text(r, fields, "tipoError"), text(r, fields, "codigoError"), text(r, fields, "mensajeError")}
            .join(u'|');
    };
    // What the agency sends: one error right under TBError, in ISO-8859-1 bytes.
    const struct
    {
        const char *reply;
        QString expected;
    } flat[] = {
        {"file-error-flat-oneline.xml",
         u"DATO|07|El CUIT informado en el registro 01 no corresponde al usuario de la presentación."_s},
        {"file-error-flat-indented.xml",
         u"ERROR INESPERADO|00|Ocurrió un error inesperado. Intente nuevamente más tarde; si persiste, comuníquese "
         "con la Mesa de Ayuda."_s},
    };
    // Both layouts, on one line and indented, must give the same shape: one row with the error in
    // its own fields.
    for (const auto &c : flat) {
        const DataPacket p = convertSample("TransformationError.xtr", c.reply);
        EXPECT_EQ(p.name, u"cdsError"_s);
        ASSERT_EQ(p.rows.size(), 1) << c.reply;
        EXPECT_EQ(line(p.rows.first(), p.fields), c.expected) << c.reply;
        // In the flat form the nested error field is still there, but without rows.
        EXPECT_TRUE(at(p.rows.first(), p.fields, "error").rows.isEmpty()) << c.reply;
        EXPECT_TRUE(p.oversized.isEmpty()) << c.reply;
    }

    // The wrapped form: its errors are the nested rows of one empty row.
    const DataPacket p = convertSample("TransformationError.xtr", "file-errors.xml");
    ASSERT_EQ(p.rows.size(), 1);
    // With wrapped errors the top fields have nothing to hold, so they are null; the three errors
    // are found one level down, in the order of the reply.
    EXPECT_TRUE(at(p.rows.first(), p.fields, "tipoError").isNull);
    const FieldDef &errorDef = nestedDef(p.fields, "error");
    QStringList rows;
    for (const Row &r : at(p.rows.first(), p.fields, "error").rows)
        rows << line(r, errorDef.fields);
    EXPECT_EQ(rows, (QStringList{
                        u"Error de archivo|10|La cantidad de remitos del registro 04 no coincide con los registros 02."_s,
                        u"Error de archivo|02|El CUIT del usuario no coincide con el CUIT de la empresa del archivo."_s,
                        u"Error de archivo|45|El nombre del archivo no respeta el formato requerido."_s}));
}

// Compares accented text after decoding, since a wrong encoding would leave the structure intact
// and spoil only these characters.
TEST(XmlTransformation, ReadsTheDeclaredEncoding)
{
    {
        // The braces end each trace with its case, so a failure names only the encoding it belongs
        // to.
        SCOPED_TRACE("ISO-8859-1");
        const DataPacket p = convertSample("TransformationCOT.xtr", "latin1-accents.xml");
        ASSERT_EQ(p.rows.size(), 1);
        const FieldDef &remitoDef = nestedDef(p.fields, "remito");
        const QList<Row> &remitos = at(p.rows.first(), p.fields, "remito").rows;
        ASSERT_EQ(remitos.size(), 1);
        EXPECT_EQ(errorsOf(remitos.first(), remitoDef),
                  QStringList{u"18: Dirección de entrega inválida: «Peñaloza Nº 1234, Güemes»."_s});
    }
    {
        SCOPED_TRACE("UTF-8 with byte-order mark");
        // The mark comes before the first tag and must be taken as a sign of the encoding, not as
        // stray text ahead of the root element.
        const DataPacket p = convertSample("TransformationError.xtr", "utf8-bom-error.xml");
        ASSERT_EQ(p.rows.size(), 1);
        EXPECT_EQ(text(p.rows.first(), p.fields, "tipoError"), u"DATO"_s);
        EXPECT_EQ(text(p.rows.first(), p.fields, "codigoError"), u"01"_s);
        EXPECT_EQ(text(p.rows.first(), p.fields, "mensajeError"),
                  u"Usuario o contraseña inválidos. Verifique la configuración de envío."_s);
    }
    {
        SCOPED_TRACE("undeclared ISO-8859-1 bytes are no valid UTF-8");
        const XmlTransformation t = XmlTransformation::load(shipped("TransformationError.xtr"));
        const QString message = failure([&] {
            // Without a declaration XML is read as UTF-8. There the byte F3 opens a four-byte
            // sequence, and the plain "n" after it cannot continue one, so the parser has to stop.
            t.convert("<TBError><error><tipoError>Autenticaci\xF3n</tipoError></error></TBError>");
        });
        // Only the beginning is compared, because the column and the parser's own wording follow.
        EXPECT_TRUE(message.startsWith(u"La respuesta no es un XML válido (línea 1"_s)) << message.toStdString();
    }
}

// Replies that are broken, belong to another transformation or do not exist must give a message
// that names the file, and where it applies the line and both root elements.
TEST(XmlTransformation, RepliesThatCannotBeConverted)
{
    struct Case
    {
        const char *name;
        const char *transformation;
        const char *reply;
        // The %1 stands for the full path of the reply, filled in when the case runs.
        QString expected;
    };
    const Case cases[] = {
        {"malformed XML", "TransformationCOT.xtr", "malformed.xml",
         u"Archivo de respuesta <%1>: La respuesta no es un XML válido (línea 9, columna 26): "_s},
        {"HTML error page", "TransformationCOT.xtr", "html-error.html",
         u"Archivo de respuesta <%1>: La respuesta no corresponde a la transformación cdsCOT (línea 2): "
         "se esperaba el elemento raíz <TBCOMPROBANTE> y llegó <html>."_s},
        {"error reply through the accepted transformation", "TransformationCOT.xtr", "file-errors.xml",
         u"Archivo de respuesta <%1>: La respuesta no corresponde a la transformación cdsCOT (línea 2): "
         "se esperaba el elemento raíz <TBCOMPROBANTE> y llegó <TBError>."_s},
        {"accepted reply through the error transformation", "TransformationError.xtr",
         "accepted-partly-rejected.xml",
         u"Archivo de respuesta <%1>: La respuesta no corresponde a la transformación cdsError (línea 2): "
         "se esperaba el elemento raíz <TBError> y llegó <TBCOMPROBANTE>."_s},
        {"missing reply", "TransformationCOT.xtr", "no-such-reply.xml",
         u"No se encuentra el archivo de respuesta <%1>."_s},
    };
    for (const Case &c : cases) {
        const QString reply = sample(c.reply);
        const QString message = failure([&] { convertSample(c.transformation, c.reply); });
        // A prefix is enough for all cases and needed for the malformed one, whose message goes on
        // with the parser's text after the colon.
        EXPECT_TRUE(message.startsWith(c.expected.arg(reply))) << c.name << ": " << message.toStdString();
    }

    const XmlTransformation t = XmlTransformation::load(shipped("TransformationCOT.xtr"));
    // White space alone counts as an empty reply and not as malformed XML. No file is involved
    // here, so the message has no file name in front.
    EXPECT_EQ(failure([&] { t.convert(QByteArray(" \r\n")); }), u"La respuesta está vacía."_s);
}

// A value longer than its field's size is neither cut nor refused: it is kept, marked on the value
// itself and listed for the whole packet.
TEST(XmlTransformation, LongValuesAreKeptWholeAndFlagged)
{
    const XmlTransformation t = XmlTransformation::load(shipped("TransformationCOT.xtr"));
    // The sizes are 9 for numeroComprobante and 16 for numeroUnico. The first value has 10 digits;
    // the two numeroUnico values have 16 and 17 characters, so the first of them just fits and the
    // second does not.
    const DataPacket p = t.convert(
        "<TBCOMPROBANTE>"
        "<numeroComprobante>1234567890</numeroComprobante>"
        "<cuitEmpresa>30712345679</cuitEmpresa>"
        "<validacionesRemitos>"
        "<remito><numeroUnico>01 A000100000123</numeroUnico><procesado>SI</procesado></remito>"
        "<remito><numeroUnico>01 A0001000001234</numeroUnico><procesado>SI</procesado></remito>"
        "</validacionesRemitos>"
        "</TBCOMPROBANTE>");
    ASSERT_EQ(p.rows.size(), 1);
    const Row &file = p.rows.first();
    EXPECT_EQ(text(file, p.fields, "numeroComprobante"), u"1234567890"_s);
    EXPECT_TRUE(at(file, p.fields, "numeroComprobante").exceedsSize);
    // Its 11 digits fill the field exactly, which is still within the size.
    EXPECT_FALSE(at(file, p.fields, "cuitEmpresa").exceedsSize);

    const FieldDef &remitoDef = nestedDef(p.fields, "remito");
    const QList<Row> &remitos = at(file, p.fields, "remito").rows;
    ASSERT_EQ(remitos.size(), 2);
    EXPECT_FALSE(at(remitos.at(0), remitoDef.fields, "numeroUnico").exceedsSize);
    EXPECT_TRUE(at(remitos.at(1), remitoDef.fields, "numeroUnico").exceedsSize);
    EXPECT_EQ(text(remitos.at(1), remitoDef.fields, "numeroUnico"), u"01 A0001000001234"_s);

    // Each entry gives the way to the value with rows counted from 1, so the remito at index 1 is
    // shown as "remito 2", followed by the actual length and the allowed size.
    EXPECT_EQ(p.oversized, (QStringList{u"cdsCOT 1 / numeroComprobante: 10 caracteres, tamaño 9"_s,
                                        u"cdsCOT 1 / remito 2 / numeroUnico: 17 caracteres, tamaño 16"_s}));
}

namespace {

// Covers every field type once, and rows in rows in rows. The path "a/b" makes one row of each b
// directly under the root a. The fields n and d share the element x, so paths with a common first
// step must be able to live side by side. Only the string fields carry a size.
const QByteArray kSmallTransformation = R"(<?xml version="1.0"?>
<transformation version="1">
  <rows name="t" path="a/b">
    <field name="s" path="s" size="8"/>
    <field name="n" path="x/n" type="integer"/>
    <field name="d" path="x/d" type="date"/>
    <field name="f" path="f" type="float"/>
    <field name="ok" path="ok" type="boolean"/>
    <rows name="c" path="cs/c">
      <rows name="g" path="g">
        <field name="v" path="v" size="5"/>
      </rows>
    </rows>
  </rows>
</transformation>
)";

} // namespace

// Shows which elements the paths pick up and which they pass over, and how text, empty elements
// and missing ones come out.
TEST(XmlTransformation, MapsPathsTypesAndNestingOfAnyDepth)
{
    const XmlTransformation t = XmlTransformation::parse(kSmallTransformation, u"small.xtr"_s);
    // The b inside other is not at "a/b" and must not become a row, and the s inside unknown must
    // not be taken for a second s of the row. The wanted s is made of an entity and a CDATA
    // section that have to be joined. The second b holds only an empty n.
    const DataPacket p = t.convert(
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<!DOCTYPE a [<!ENTITY amp2 \"&amp;\">]>\n"
        "<a><other><b><s>no</s></b></other>"
        "<b><s>x&amp;<![CDATA[<y>]]></s><x><n>-42</n><d>2026-12-12</d></x><f>1.5e3</f><ok>1</ok>"
        "<unknown><s>ignored</s></unknown>"
        "<cs><c><g><v>v1</v></g><g><v>v2</v></g></c><c/></cs></b>"
        "<b><x><n/></x></b>"
        "</a>");
    ASSERT_EQ(p.rows.size(), 2);
    const Row &r1 = p.rows.at(0);
    EXPECT_EQ(text(r1, p.fields, "s"), u"x&<y>"_s);
    // The size is measured on the decoded text: "x&<y>" has 5 characters against a size of 8,
    // while its markup is much longer.
    EXPECT_FALSE(at(r1, p.fields, "s").exceedsSize);
    EXPECT_EQ(text(r1, p.fields, "n"), u"-42"_s);
    EXPECT_EQ(text(r1, p.fields, "d"), u"2026-12-12"_s);
    // The number is checked but not rewritten; the text stays as it was in the reply.
    EXPECT_EQ(text(r1, p.fields, "f"), u"1.5e3"_s);
    EXPECT_EQ(text(r1, p.fields, "ok"), u"1"_s);

    const FieldDef &cDef = nestedDef(p.fields, "c");
    const FieldDef &gDef = nestedDef(cDef.fields, "g");
    const QList<Row> &cs = at(r1, p.fields, "c").rows;
    ASSERT_EQ(cs.size(), 2);
    const QList<Row> &gs = at(cs.at(0), cDef.fields, "g").rows;
    ASSERT_EQ(gs.size(), 2);
    EXPECT_EQ(text(gs.at(0), gDef.fields, "v"), u"v1"_s);
    EXPECT_EQ(text(gs.at(1), gDef.fields, "v"), u"v2"_s);
    // The empty second c is still a row. Its nested field has no rows and yet is not null, unlike
    // a plain field without an element.
    EXPECT_TRUE(at(cs.at(1), cDef.fields, "g").rows.isEmpty());
    EXPECT_FALSE(at(cs.at(1), cDef.fields, "g").isNull);

    // A missing element and an empty non-text element are both null.
    const Row &r2 = p.rows.at(1);
    // Here n is present but empty and the other four are missing; all of them end up null.
    for (const char *name : {"s", "n", "d", "f", "ok"})
        EXPECT_TRUE(at(r2, p.fields, name).isNull) << name;
    EXPECT_TRUE(at(r2, p.fields, "c").rows.isEmpty());
}

TEST(XmlTransformation, RepliesThatDoNotMatchTheTransformation)
{
    const XmlTransformation t = XmlTransformation::parse(kSmallTransformation, u"small.xtr"_s);
    const QString prefix = u"La respuesta no corresponde a la transformación t (línea 1): "_s;
    // Expected messages locate the fault by field names and row numbers from 1: "t 1 / c 1 / g 1 /
    // v" is the v in the first g of the first c of the first t. Types are checked by meaning as
    // well as form, so 2026-02-30 is refused because February has no such day, and 1,5 because the
    // decimal sign must be a point.
    const struct
    {
        const char *name;
        QByteArray reply;
        QString expected;
    } cases[] = {
        {"field element twice in a row", "<a><b><s>1</s><s>2</s></b></a>",
         u"el elemento <s> aparece más de una vez en t 1."_s},
        {"field holding an element", "<a><b><cs><c><g><v>1<i>2</i></v></g></c></cs></b></a>",
         u"el campo t 1 / c 1 / g 1 / v contiene el elemento <i>."_s},
        {"integer that is not one", "<a><b><x><n>12a</n></x></b></a>",
         u"el valor \"12a\" de t 1 / n no es de tipo integer."_s},
        {"impossible date", "<a><b><x><d>2026-02-30</d></x></b></a>",
         u"el valor \"2026-02-30\" de t 1 / d no es de tipo date."_s},
        {"boolean word", "<a><b><ok>yes</ok></b></a>", u"el valor \"yes\" de t 1 / ok no es de tipo boolean."_s},
        {"float with a comma", "<a><b><f>1,5</f></b></a>", u"el valor \"1,5\" de t 1 / f no es de tipo float."_s},
    };
    // Converted to std::string so that a mismatch is printed as readable text.
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { t.convert(c.reply); }).toStdString(), (prefix + c.expected).toStdString()) << c.name;

    // Content after the mapped part must still be well-formed.
    const QString trailing = failure([&] { t.convert("<a><b/></a><a/>"); });
    EXPECT_TRUE(trailing.startsWith(u"La respuesta no es un XML válido (línea 1, columna "_s)) << trailing.toStdString();
}

// A transformation file is checked when it is parsed, before there is any reply, and each fault is
// reported with its line and reason.
TEST(XmlTransformation, InvalidTransformationFiles)
{
    struct Case
    {
        const char *name;
        QByteArray xtr;
        QString reason;
    };
    const auto wrap = [](const char *rows) {
        return QByteArray("<transformation version=\"1\">\n") + rows + "\n</transformation>";
    };
    // Apart from plain syntax, these pin the rules between fields of one set: names must differ by
    // more than letter case, as x and X clash, and no path may equal or contain another. With a
    // field at "p", rows at "p/r" are refused, since a field's element holds text and no elements.
    const Case cases[] = {
        {"not XML", "<transformation version=\"1\"><rows name=\"a\" path=\"a\">", u"(línea 1): Premature end of document."_s},
        {"empty", "", u"(línea 1): Premature end of document."_s},
        {"other document element", "<mapping version=\"1\"/>",
         u"(línea 1): el elemento raíz debe ser <transformation> y es <mapping>."_s},
        {"unknown version", "<transformation version=\"2\"/>", u"(línea 1): versión \"2\" no soportada."_s},
        {"no rows", "<transformation version=\"1\"/>", u"(línea 1): falta el elemento <rows>."_s},
        {"two packets",
         wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\" size=\"1\"/></rows>\n"
              "<rows name=\"b\" path=\"b\"><field name=\"x\" path=\"x\" size=\"1\"/></rows>"),
         u"(línea 3): hay más de un elemento <rows> principal."_s},
        {"rows without fields", wrap("<rows name=\"a\" path=\"a\"></rows>"),
         u"(línea 2): el conjunto a no tiene campos."_s},
        {"field without name", wrap("<rows name=\"a\" path=\"a\"><field path=\"x\" size=\"1\"/></rows>"),
         u"(línea 2): <field> sin atributo \"name\"."_s},
        {"field without path", wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" size=\"1\"/></rows>"),
         u"(línea 2): <field> sin atributo \"path\"."_s},
        {"unknown type", wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\" type=\"text\"/></rows>"),
         u"(línea 2): tipo \"text\" desconocido en el campo x."_s},
        {"string without size", wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\"/></rows>"),
         u"(línea 2): el campo x necesita un tamaño (size) mayor que cero."_s},
        {"size that is no number",
         wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\" size=\"ten\"/></rows>"),
         u"(línea 2): el campo x necesita un tamaño (size) mayor que cero."_s},
        {"size on an integer",
         wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\" type=\"integer\" size=\"4\"/></rows>"),
         u"(línea 2): el campo x de tipo integer no lleva tamaño."_s},
        {"mistyped attribute",
         wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"x\" sise=\"4\"/></rows>"),
         u"(línea 2): atributo \"sise\" desconocido en <field>."_s},
        {"unknown element", wrap("<rows name=\"a\" path=\"a\"><column name=\"x\" path=\"x\"/></rows>"),
         u"(línea 2): elemento <column> desconocido."_s},
        {"stray text", wrap("<rows name=\"a\" path=\"a\">x</rows>"), u"(línea 2): texto fuera de lugar \"x\"."_s},
        {"empty path step", wrap("<rows name=\"a\" path=\"a\"><field name=\"x\" path=\"p//x\" size=\"1\"/></rows>"),
         u"(línea 2): ruta \"p//x\" inválida."_s},
        {"absolute path", wrap("<rows name=\"a\" path=\"/a\"><field name=\"x\" path=\"x\" size=\"1\"/></rows>"),
         u"(línea 2): ruta \"/a\" inválida."_s},
        {"field name twice, other letter case",
         wrap("<rows name=\"a\" path=\"a\">\n<field name=\"x\" path=\"x\" size=\"1\"/>\n"
              "<field name=\"X\" path=\"y\" size=\"1\"/></rows>"),
         u"(línea 4): el campo X aparece más de una vez en a."_s},
        {"path used twice",
         wrap("<rows name=\"a\" path=\"a\">\n<field name=\"x\" path=\"p/x\" size=\"1\"/>\n"
              "<field name=\"y\" path=\"p/x\" size=\"1\"/></rows>"),
         u"(línea 4): la ruta \"p/x\" de y coincide con otra de a o la contiene."_s},
        {"path inside a field's element",
         wrap("<rows name=\"a\" path=\"a\">\n<field name=\"x\" path=\"p\" size=\"1\"/>\n"
              "<rows name=\"r\" path=\"p/r\"><field name=\"y\" path=\"y\" size=\"1\"/></rows></rows>"),
         u"(línea 4): la ruta \"p/r\" de r coincide con otra de a o la contiene."_s},
    };
    for (const Case &c : cases) {
        // Here parse gets the bytes directly; the name t.xtr reappears only in the message.
        const QString message = failure([&] { XmlTransformation::parse(c.xtr, u"t.xtr"_s); });
        EXPECT_EQ(message.toStdString(), (u"Archivo de transformación <t.xtr> inválido "_s + c.reason).toStdString())
            << c.name;
    }

    testsupport::TempDir dir;
    const QString missing = dir.file(u"TransformationCOT.xtr"_s);
    EXPECT_EQ(failure([&] { XmlTransformation::load(missing); }),
              u"No se encuentra el archivo de transformación <%1>."_s.arg(missing));
    // The reply exists and only the transformation is missing, so the message must name the
    // transformation.
    EXPECT_EQ(failure([&] { transformFile(missing, sample("file-errors.xml")); }),
              u"No se encuentra el archivo de transformación <%1>."_s.arg(missing));
}
