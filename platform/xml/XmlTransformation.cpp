/*
 * Parses a mapping file into row sets described by element paths, then streams XML replies through
 * them into a DataPacket. The parser builds a tree of element names for each row set, and the
 * converter walks that tree in step with the reply, skipping elements the tree does not have. Both
 * leave the reader at the end of whatever element they were given, which is what lets their loops
 * nest. Problems in either input are thrown as TransformError, so a caller gets a complete packet
 * or none. A parsed mapping is not changed by converting and can serve many replies.
 */
#include "platform/xml/XmlTransformation.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform::xml {

TransformError::TransformError(const QString &message)
    : m_message(message), m_utf8(message.toUtf8())
{
}

// A row set of the transformation: its fields and a tree of the element
// paths below the row's element, walked while the reply streams by.
struct XmlTransformation::RowSetMapping
{
    // A field's position in `fields` is also its position in the packet's definitions and in
    // Row::values.
    struct Field
    {
        FieldDef def;
        std::shared_ptr<const RowSetMapping> rows; // Nested only
    };
    // Children are indexes and not pointers, because the vector moves its nodes when it grows. A
    // node is either a step on the way or the end of a field's path, not both; addField sees to
    // that.
    struct Node
    {
        QHash<QString, int> children; // element name -> node
        int field = -1;               // >= 0: the element is that field
    };

    QString name;
    // For the main row set the path starts with the reply's root element; for a nested one it
    // starts below the parent row's element.
    QStringList path;
    QList<Field> fields;
    // Fields at "a/b" and "a/c" give node 1 for a, node 2 for b (field 0) and node 3 for c (field
    // 1).
    std::vector<Node> nodes{Node()}; // nodes[0]: the row's element

    QList<FieldDef> defs() const
    {
        QList<FieldDef> result;
        for (const Field &f : fields)
            result.append(f.def);
        return result;
    }
};

namespace {

using Mapping = XmlTransformation::RowSetMapping;

// ---------------------------------------------------------------- loading

class MappingParser
{
public:
    MappingParser(const QByteArray &data, const QString &origin) : m_reader(data), m_origin(origin) {}

    // Accepts one main <rows> inside <transformation version="1"> and refuses anything it does not
    // know, so that a misspelling in a mapping is reported and not ignored.
    std::shared_ptr<const Mapping> parse()
    {
        if (!nextElement())
            fail(u"el archivo no tiene contenido"_s);
        if (m_reader.name() != "transformation"_L1)
            fail(u"el elemento raíz debe ser <transformation> y es <%1>"_s.arg(m_reader.name()));
        checkAttributes({u"version"_s});
        const QString version = m_reader.attributes().value("version"_L1).toString();
        if (version != "1"_L1)
            fail(u"versión \"%1\" no soportada"_s.arg(version));

        std::shared_ptr<const Mapping> top;
        while (nextElement()) {
            if (m_reader.name() != "rows"_L1)
                fail(u"elemento <%1> desconocido"_s.arg(m_reader.name()));
            if (top)
                fail(u"hay más de un elemento <rows> principal"_s);
            top = parseRows();
        }
        if (!top)
            fail(u"falta el elemento <rows>"_s);
        // Whatever follows the document element must still be well-formed.
        while (!m_reader.atEnd())
            next();
        return top;
    }

private:
    [[noreturn]] void fail(const QString &reason) const { failAt(m_reader.lineNumber(), reason); }

    // Takes the line as an argument for errors found after the reader has moved past the element
    // at fault.
    [[noreturn]] void failAt(qint64 line, QString reason) const
    {
        if (reason.endsWith(u'.')) // the reader's own messages end with one
            reason.chop(1);
        throw TransformError(
            u"Archivo de transformación <%1> inválido (línea %2): %3."_s.arg(m_origin).arg(line).arg(reason));
    }

    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (m_reader.hasError())
            fail(m_reader.errorString());
        // No element of a mapping carries text; everything is in attributes. Blanks between
        // elements pass.
        if (token == QXmlStreamReader::Characters && !m_reader.isWhitespace())
            fail(u"texto fuera de lugar \"%1\""_s.arg(m_reader.text().trimmed()));
        if (token == QXmlStreamReader::EntityReference)
            fail(u"entidad no resuelta &%1;"_s.arg(m_reader.name()));
        return token;
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextElement()
    {
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::StartElement: return true;
            // Taken as the end of the parent, so a caller must have read a child up to its end tag
            // before asking for the next one.
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid: return false;
            default: break;
            }
        }
    }

    void checkAttributes(std::initializer_list<QString> allowed) const
    {
        for (const QXmlStreamAttribute &a : m_reader.attributes()) {
            if (std::find(allowed.begin(), allowed.end(), a.qualifiedName()) == allowed.end())
                fail(u"atributo \"%1\" desconocido en <%2>"_s.arg(a.qualifiedName(), m_reader.name()));
        }
    }

    QString required(const QString &attribute) const
    {
        const QString value = m_reader.attributes().value(attribute).toString();
        // A missing attribute and an empty one both read as empty text and are refused alike.
        if (value.isEmpty())
            fail(u"<%1> sin atributo \"%2\""_s.arg(m_reader.name(), attribute));
        return value;
    }

    QStringList parsePath(const QString &text) const
    {
        // Steps are plain element names. "/a" and "a//b" fail because splitting leaves an empty
        // step, and a prefix such as "x:a" fails on the colon.
        static const QRegularExpression step(u"^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"_s);
        const QStringList steps = text.split(u'/');
        for (const QString &s : steps) {
            if (!step.match(s).hasMatch())
                fail(u"ruta \"%1\" inválida"_s.arg(text));
        }
        return steps;
    }

    // At the start of a <rows>; leaves the reader at its end.
    std::shared_ptr<const Mapping> parseRows()
    {
        checkAttributes({u"name"_s, u"path"_s});
        auto mapping = std::make_shared<Mapping>();
        mapping->name = required(u"name"_s);
        mapping->path = parsePath(required(u"path"_s));

        QList<QStringList> paths;
        while (nextElement()) {
            Mapping::Field field;
            QStringList path;
            if (m_reader.name() == "rows"_L1) {
                // Noted before the recursion, which leaves the reader at the nested set's end tag.
                const qint64 line = m_reader.lineNumber();
                auto nested = parseRows();
                field.def.name = nested->name;
                field.def.type = FieldType::Nested;
                // The packet's definitions carry the nested ones by value, so they can be used
                // without the mapping.
                field.def.fields = nested->defs();
                path = nested->path;
                // Moved last: name, definitions and path are read from it above.
                field.rows = std::move(nested);
                addField(*mapping, std::move(field), path, line);
            } else if (m_reader.name() == "field"_L1) {
                checkAttributes({u"name"_s, u"path"_s, u"type"_s, u"size"_s});
                field.def.name = required(u"name"_s);
                path = parsePath(required(u"path"_s));
                // Attributes belong to the start tag, so they are read before nextElement moves
                // the reader on.
                const QXmlStreamAttributes attributes = m_reader.attributes();
                field.def.type = parseType(attributes.hasAttribute("type"_L1)
                                               ? attributes.value("type"_L1).toString()
                                               : u"string"_s,
                                           field.def.name);
                if (field.def.type == FieldType::String) {
                    bool ok = false;
                    field.def.size = attributes.value("size"_L1).toInt(&ok);
                    // A missing size fails the conversion to a number, which makes it mandatory
                    // for strings; "0" and "-3" are refused too.
                    if (!ok || field.def.size <= 0)
                        fail(u"el campo %1 necesita un tamaño (size) mayor que cero"_s.arg(field.def.name));
                } else if (attributes.hasAttribute("size"_L1)) {
                    fail(u"el campo %1 de tipo %2 no lleva tamaño"_s.arg(field.def.name,
                                                                          fieldTypeName(field.def.type)));
                }
                const qint64 line = m_reader.lineNumber();
                // Besides refusing children, this call brings the reader to the field's end tag,
                // where the enclosing loop needs it.
                if (nextElement())
                    fail(u"<field> no puede contener elementos"_s);
                addField(*mapping, std::move(field), path, line);
            } else {
                fail(u"elemento <%1> desconocido"_s.arg(m_reader.name()));
            }
        }
        if (mapping->fields.isEmpty())
            fail(u"el conjunto %1 no tiene campos"_s.arg(mapping->name));
        return mapping;
    }

    FieldType parseType(const QString &text, const QString &fieldName) const
    {
        // Nested is left out, so type="rows" is refused: a nested set has to be a <rows> element.
        // The comparison minds letter case.
        for (FieldType t : {FieldType::String, FieldType::Integer, FieldType::Float, FieldType::Boolean,
                            FieldType::Date}) {
            if (text == fieldTypeName(t))
                return t;
        }
        fail(u"tipo \"%1\" desconocido en el campo %2"_s.arg(text, fieldName));
    }

    // Adds the field's path to the tree, reusing the steps it shares with earlier paths, and then
    // the field itself. The index put into the tree is the one the field gets from the append at
    // the end.
    void addField(Mapping &mapping, Mapping::Field field, const QStringList &path, qint64 line) const
    {
        // Compared without regard to case: "Total" and "total" clash.
        if (indexOfField(mapping.defs(), field.def.name) >= 0)
            failAt(line, u"el campo %1 aparece más de una vez en %2"_s.arg(field.def.name, mapping.name));
        const int fieldIndex = int(mapping.fields.size());
        const QString conflict = u"la ruta \"%1\" de %2 coincide con otra de %3 o la contiene"_s
                                     .arg(path.join(u'/'), field.def.name, mapping.name);
        int node = 0;
        for (qsizetype i = 0; i < path.size(); ++i) {
            const bool last = i == path.size() - 1;
            const auto found = mapping.nodes[node].children.constFind(path.at(i));
            if (found != mapping.nodes[node].children.cend()) {
                // After "a/b", both "a/b" again and "a" end on an existing node, and "a/b/c" would
                // pass through a field. "a/c" is fine, as it only shares the step a.
                if (last || mapping.nodes[*found].field >= 0)
                    failAt(line, conflict);
                node = *found;
                continue;
            }
            Mapping::Node child;
            if (last)
                child.field = fieldIndex;
            const int childIndex = int(mapping.nodes.size());
            mapping.nodes.push_back(std::move(child));
            // The parent is looked up again by index, because push_back may have moved the nodes.
            mapping.nodes[node].children.insert(path.at(i), childIndex);
            node = childIndex;
        }
        mapping.fields.append(std::move(field));
    }

    QXmlStreamReader m_reader;
    QString m_origin;
};

// ---------------------------------------------------------------- conversion

bool validValue(FieldType type, const QString &text)
{
    bool ok = false;
    switch (type) {
    case FieldType::Integer: text.toLongLong(&ok); return ok;
    case FieldType::Float: text.toDouble(&ok); return ok;
    case FieldType::Boolean:
        return text == "true"_L1 || text == "false"_L1 || text == "1"_L1 || text == "0"_L1;
    // "2024-02-30" fails as a date; the length test refuses a date followed by a time.
    case FieldType::Date: return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid();
    case FieldType::String:
    case FieldType::Nested: return true;
    }
    return false;
}

// Serves a single conversion, as convert uses up the reader and moves the packet out. It keeps a
// reference to the mapping, which must outlive it. Calls go from descend to readRow to walk, and
// from walk back to readRow for nested rows.
class ReplyConverter
{
public:
    ReplyConverter(const Mapping &top, const QByteArray &reply) : m_top(top), m_reader(reply) {}

    DataPacket convert()
    {
        m_packet.name = m_top.name;
        m_packet.fields = m_top.defs();

        QXmlStreamReader::TokenType token;
        // Passes over the declaration, comments and the like before the root element.
        do
            token = next();
        while (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndDocument);
        if (token != QXmlStreamReader::StartElement)
            throw TransformError(u"La respuesta no tiene elemento raíz."_s);
        if (m_reader.name() != m_top.path.first())
            mismatch(u"se esperaba el elemento raíz <%1> y llegó <%2>"_s.arg(m_top.path.first(), m_reader.name()));
        // The root has just been matched with step 0. With a path of one step the root itself is
        // the only row.
        descend(1);
        // Reads on to the end, so that a reply broken after its last row is refused as well.
        while (!m_reader.atEnd())
            next();
        return std::move(m_packet);
    }

private:
    [[noreturn]] void mismatch(const QString &reason) const
    {
        throw TransformError(u"La respuesta no corresponde a la transformación %1 (línea %2): %3."_s
                                 .arg(m_top.name)
                                 .arg(m_reader.lineNumber())
                                 .arg(reason));
    }

    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        // The open-ended loops below rely on this throw: a reply cut short ends here instead of
        // leaving them waiting for an end tag.
        if (m_reader.hasError()) {
            throw TransformError(u"La respuesta no es un XML válido (línea %1, columna %2): %3"_s
                                     .arg(m_reader.lineNumber())
                                     .arg(m_reader.columnNumber())
                                     .arg(m_reader.errorString()));
        }
        return token;
    }

    // Inside an element on the packet's path, `depth` steps down: finds the
    // rows' elements among its children.
    void descend(qsizetype depth)
    {
        // With "reply/items/item", depth 3 means the reader is on an item. Rows from several
        // <items> go into the same packet and are numbered on, and a reply without a match gives
        // no rows and no error.
        if (depth == m_top.path.size()) {
            m_packet.rows.append(readRow(m_top, u"%1 %2"_s.arg(m_top.name).arg(m_packet.rows.size() + 1)));
            return;
        }
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::EndElement)
                return;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_reader.name() == m_top.path.at(depth))
                descend(depth + 1);
            else
                skip();
        }
    }

    void skip()
    {
        // Skipping does not throw by itself, so the reader's error state is checked here.
        m_reader.skipCurrentElement();
        if (m_reader.hasError())
            next(); // reports the error
    }

    // At the start of a row's element; leaves the reader at its end.
    Row readRow(const Mapping &mapping, const QString &location)
    {
        Row row;
        row.values.resize(mapping.fields.size());
        // Values start as null. Nested ones are cleared at once, so a set that does not appear in
        // the reply is an empty list.
        for (qsizetype i = 0; i < mapping.fields.size(); ++i) {
            if (mapping.fields.at(i).rows)
                row.values[i].isNull = false;
        }
        // Kept apart from isNull, which stays true after an empty number or date and so cannot
        // tell that the element has already come.
        std::vector<bool> seen(mapping.fields.size(), false);
        walk(mapping, 0, row, seen, location);
        return row;
    }

    // Reads the children of the element that `node` stands for, up to its end tag. Steps on the
    // way recurse with the same row and the same `seen`, so a field repeated under two sibling <a>
    // elements is still found to be a duplicate.
    void walk(const Mapping &mapping, int node, Row &row, std::vector<bool> &seen, const QString &location)
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::EndElement)
                return;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto found = mapping.nodes[node].children.constFind(m_reader.name().toString());
            if (found == mapping.nodes[node].children.cend()) {
                skip();
                continue;
            }
            const int fieldIndex = mapping.nodes[*found].field;
            if (fieldIndex < 0) {
                walk(mapping, *found, row, seen, location);
                continue;
            }
            const Mapping::Field &field = mapping.fields.at(fieldIndex);
            Value &value = row.values[fieldIndex];
            if (field.rows) {
                // Built before the append, so size() + 1 is the number of the row about to be
                // read: 1 for the first.
                const QString rowLocation =
                    u"%1 / %2 %3"_s.arg(location, field.def.name).arg(value.rows.size() + 1);
                // A nested row's element may repeat, unlike a plain field's: each occurrence adds
                // a row.
                value.rows.append(readRow(*field.rows, rowLocation));
                continue;
            }
            const QString fieldLocation = u"%1 / %2"_s.arg(location, field.def.name);
            if (seen[fieldIndex])
                mismatch(u"el elemento <%1> aparece más de una vez en %2"_s.arg(m_reader.name(), location));
            seen[fieldIndex] = true;
            setValue(field.def, readText(fieldLocation), value, fieldLocation);
        }
    }

    QString readText(const QString &fieldLocation)
    {
        QString text;
        for (;;) {
            switch (next()) {
            // The reader may deliver one text in several pieces, for example around a comment or a
            // CDATA section, so they are joined.
            case QXmlStreamReader::Characters: text += m_reader.text(); break;
            case QXmlStreamReader::EndElement: return text;
            case QXmlStreamReader::StartElement:
                mismatch(u"el campo %1 contiene el elemento <%2>"_s.arg(fieldLocation, m_reader.name()));
            case QXmlStreamReader::EntityReference:
                mismatch(u"el campo %1 contiene la entidad no resuelta &%2;"_s.arg(fieldLocation, m_reader.name()));
            default: break;
            }
        }
    }

    void setValue(const FieldDef &def, const QString &text, Value &value, const QString &fieldLocation)
    {
        value.text = text;
        if (def.type == FieldType::String) {
            value.isNull = false;
            // Length is counted in UTF-16 units; a text of exactly the field's size is not
            // flagged.
            if (text.size() > def.size) {
                value.exceedsSize = true;
                m_packet.oversized.append(
                    u"%1: %2 caracteres, tamaño %3"_s.arg(fieldLocation).arg(text.size()).arg(def.size));
            }
            return;
        }
        // Leaves isNull at its initial true: an empty number, date or boolean is null.
        if (text.isEmpty())
            return;
        if (!validValue(def.type, text))
            mismatch(u"el valor \"%1\" de %2 no es de tipo %3"_s.arg(text, fieldLocation, fieldTypeName(def.type)));
        value.isNull = false;
    }

    const Mapping &m_top;
    QXmlStreamReader m_reader;
    DataPacket m_packet;
};

QByteArray readFile(const QString &fileName, const QString &what)
{
    QFile file(fileName);
    // Tested apart from opening so that a missing file and an unreadable one get different
    // messages. A directory counts as missing.
    if (!QFileInfo(fileName).isFile())
        throw TransformError(u"No se encuentra el archivo de %1 <%2>."_s.arg(what, fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw TransformError(u"No se puede leer el archivo de %1 <%2>: %3."_s.arg(what, fileName, file.errorString()));
    return file.readAll();
}

} // namespace

XmlTransformation XmlTransformation::load(const QString &fileName)
{
    return parse(readFile(fileName, u"transformación"_s), fileName);
}

XmlTransformation XmlTransformation::parse(const QByteArray &data, const QString &origin)
{
    return XmlTransformation(MappingParser(data, origin).parse());
}

QString XmlTransformation::name() const
{
    return m_mapping->name;
}

QList<FieldDef> XmlTransformation::fields() const
{
    return m_mapping->defs();
}

DataPacket XmlTransformation::convert(const QByteArray &reply) const
{
    // Caught here to give a plain message in place of the XML reader's error about a document that
    // ends too soon.
    if (reply.trimmed().isEmpty())
        throw TransformError(u"La respuesta está vacía."_s);
    // The converter lives only for this statement, so its reference to the mapping held by this
    // object stays valid.
    return ReplyConverter(*m_mapping, reply).convert();
}

DataPacket XmlTransformation::convertFile(const QString &replyFileName) const
{
    // Outside the try, because its messages already name the file; only conversion errors need the
    // name put in front.
    const QByteArray reply = readFile(replyFileName, u"respuesta"_s);
    try {
        return convert(reply);
    } catch (const TransformError &e) {
        throw TransformError(u"Archivo de respuesta <%1>: %2"_s.arg(replyFileName, e.message()));
    }
}

DataPacket transformFile(const QString &transformationFileName, const QString &replyFileName)
{
    // Loads the mapping afresh on each call; for many replies, load it once and call convertFile
    // on it.
    return XmlTransformation::load(transformationFileName).convertFile(replyFileName);
}

} // namespace platform::xml
