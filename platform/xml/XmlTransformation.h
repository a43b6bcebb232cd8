#pragma once
// Transformation files (".xtr") and the conversion of an XML reply into a
// DataPacket (DataPacket.h). Stands in for the transform provider the reply
// processing was designed over; the file format is our own.
//
// Transformation file
// -------------------
//   <?xml version="1.0" encoding="UTF-8"?>
//   <transformation version="1">
//     <rows name="cdsCOT" path="TBCOMPROBANTE">
//       <field name="cuitEmpresa" path="cuitEmpresa" type="string" size="11"/>
//       <rows name="remito" path="validacionesRemitos/remito">
//         <field name="numeroUnico" path="numeroUnico" type="string" size="16"/>
//         <rows name="Error" path="errores/error"> ... </rows>
//       </rows>
//     </rows>
//   </transformation>
//
// - The document element is <transformation version="1"> and holds exactly one
//   <rows>: the packet. Its path starts at the reply's document element; every
//   reply element at that path makes one row.
// - Inside a <rows>, <field> and <rows> elements define the row set's fields in
//   the order given; their paths are relative to the row's element. A nested
//   <rows> makes a Nested field whose rows are the elements at its path, and
//   may nest further to any depth.
// - Attributes: name and path always; on <field>, type ("string" when left
//   out, or "integer", "float", "boolean", "date") and size (String only, and
//   required for it: the most characters the field holds).
// - A path is element names joined by "/", compared exactly with the reply's
//   local names. Within one row set field names are unique (letter case
//   ignored), and no path is used twice or lies inside another's.
// - Comments are allowed; any other element, attribute or text is an error,
//   so a mistyped file fails instead of silently mapping nothing.
//
// Conversion
// ----------
// - The reply's encoding comes from its byte-order mark or its declaration
//   (UTF-8 when neither says otherwise); ISO-8859-1 and UTF-8 both work.
// - The reply's document element must be the first step of the packet's path.
// - Elements the transformation does not name are skipped with their content.
// - A field's element holds text only; a field element that occurs twice in
//   one row, or a non-String value that does not read as its type, makes the
//   reply not match. An empty element of a non-String field is null.
// - Values longer than their size are kept whole and flagged (DataPacket.h).
// - The whole reply must be well-formed, also after the mapped part.
//
// Failures
// --------
// Every failure throws TransformError with a message in the program's
// language naming the file and the reason: a missing, unreadable or invalid
// transformation file; a missing or empty reply; a reply that is not
// well-formed XML (line and column given); a reply that does not match the
// transformation (wrong document element, misplaced content, bad values).
// Nothing is returned partly filled.
//
// Objects are immutable after loading and may be shared between threads.
#include "platform/xml/DataPacket.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>

namespace platform::xml {

class TransformError : public std::exception
{
public:
    explicit TransformError(const QString &message);
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class XmlTransformation
{
public:
    // Reads a transformation file; throws TransformError.
    static XmlTransformation load(const QString &fileName);
    // The same from bytes; origin names the source in messages.
    static XmlTransformation parse(const QByteArray &data, const QString &origin);

    // Name and field definitions of the packets it produces.
    QString name() const;
    QList<FieldDef> fields() const;

    // Converts a reply; throws TransformError.
    DataPacket convert(const QByteArray &reply) const;
    DataPacket convertFile(const QString &replyFileName) const;

    struct RowSetMapping;

private:
    explicit XmlTransformation(std::shared_ptr<const RowSetMapping> mapping) : m_mapping(std::move(mapping)) {}

    std::shared_ptr<const RowSetMapping> m_mapping;
};

// Loads the transformation file and converts the reply file with it.
DataPacket transformFile(const QString &transformationFileName, const QString &replyFileName);

} // namespace platform::xml
