/*
 * Turns the raw body of an upload into the XML reply, without touching disk or network.
 * ParseMultipart cuts the body into parts, FromForm picks the fields out of them, and Answer
 * judges the result. Answer first tests the file as a whole, and the first test that fails ends in
 * a Refused reply with no number used and no codes accepted. After that each remito is judged by
 * itself, so one file can have both accepted and rejected ones. The object holds just the user and
 * password: the caller supplies the number and the known codes, and must store what the answer
 * reports as used or accepted.
 */
#include "uDemoAgency.h"

#include "platform/text/Cp1252.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// These counts leave out the record type at the front of the line, so Answer compares with one
// more: a 02 record splits into 44 pieces, and piece n is field n.
constexpr int kCamposRemito = 43;
constexpr int kCamposArticulo = 7;

// The code points at a string literal, which lives as long as the program, so an Error can be
// copied freely.
struct Error
{
    const char *codigo;
    QString texto;
};

// Text in the reply: escaped, and in ISO-8859-1 with references for what it cannot hold.
QByteArray Xml(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        default:
            // Control characters other than the tab are dropped, since XML 1.0 forbids nearly all
            // of them even as references.
            if (c.unicode() < 0x20 && c != u'\t')
                break;
            // The first 256 Unicode characters have the same values in ISO-8859-1, so é goes out
            // as the single byte E9, while € becomes &#8364;.
            if (c.unicode() > 0xFF)
                out += "&#" + QByteArray::number(c.unicode()) + ';';
            else
                out += char(c.unicode());
        }
    }
    return out;
}

// Only the value is escaped; the name is written as it is, so it must already be a valid tag.
QByteArray Element(const char *name, const QString &value)
{
    return QByteArray("<") + name + '>' + Xml(value) + "</" + name + '>';
}

// The name the upload gave its file, for one line of the log: it comes from
// the request, so no control character of it breaks the line.
QString LogName(const QString &fileName)
{
    QString name = fileName;
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return name;
}

// The whole file refused: a wrong user or password is a matter of security, anything else of the file.
TDemoAnswer Refused(const QString &fileName, const Error &e, const QString &why)
{
    // The codes are compared as text; == would compare the addresses of the literals.
    const bool seguridad = qstrcmp(e.codigo, "02") == 0;
    // numbered stays false and accepted stays empty, which tells the caller to keep the number and
    // store nothing.
    TDemoAnswer a;
    a.body = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError>")
             + Element("tipoError", seguridad ? QStringLiteral("SEGURIDAD") : QStringLiteral("ARCHIVO"))
             + Element("codigoError", QString::fromLatin1(e.codigo)) + Element("mensajeError", e.texto)
             + "</TBError>\n";
    // The detail in why goes to the log line alone, not to the client. The four values are filled
    // in by a single call, so a "%2" inside a file name is not taken for a placeholder.
    a.summary = QStringLiteral("archivo %1rechazado: %2 %3%4")
                    .arg(fileName.isEmpty() ? QString() : LogName(fileName) + u' ', QString::fromLatin1(e.codigo),
                         e.texto, why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')');
    return a;
}

// Lets a CUIT written with dashes equal one without: "30-12345678-9" becomes "30123456789". Text
// with no digits gives an empty string, which the callers treat as a missing CUIT.
QString SoloDigitos(const QString &text)
{
    QString d;
    for (const QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}

// Outer spaces and lower case are forgiven, so " ab123cd " passes, but "AB 123 CD" fails because
// inner spaces stay.
bool EsPatente(const QString &text)
{
    static const QRegularExpression vieja(QStringLiteral("^[A-Z]{3}[0-9]{3}$"));
    static const QRegularExpression nueva(QStringLiteral("^[A-Z]{2}[0-9]{3}[A-Z]{2}$"));
    const QString p = text.trimmed().toUpper();
    return vieja.match(p).hasMatch() || nueva.match(p).hasMatch();
}

// Every rule is tested, without stopping at the first failure, so one remito can carry several
// errors. An empty list means it is accepted.
QList<Error> ErroresDelRemito(const QStringList &campos, const QSet<QString> &informados)
{
    auto campo = [&campos](int n) { return campos.value(n).trimmed(); };
    QList<Error> errores;
    if (informados.contains(campo(2)))
        errores.append({"12", QStringLiteral("El comprobante ya fue informado.")});
    if (campo(6) != QLatin1String("1") && SoloDigitos(campo(9)).isEmpty())
        errores.append({"17", QStringLiteral("El destinatario no es consumidor final y no tiene CUIT.")});
    if (SoloDigitos(campo(35)).isEmpty())
        errores.append({"21", QStringLiteral("Falta la CUIT del transportista.")});
    if (!EsPatente(campo(40)))
        errores.append({"31", QStringLiteral("Patente del vehículo inválida.")});
    return errores;
}

} // namespace

TDemoAgency::TDemoAgency(const QString &user, const QString &password) : FUser(user), FPassword(password) {}

TDemoAnswer TDemoAgency::Answer(const TDemoUpload &upload, int number, const QSet<QString> &informed) const
{
    // Credentials come first, so a wrong password gets 02 even if the file is missing too. Spaces
    // around the user are ignored, but the password must match exactly.
    if (upload.user.trimmed() != FUser || upload.password != FPassword)
        return Refused(upload.fileName, {"02", QStringLiteral("Usuario o contraseña incorrectos.")}, QString());
    if (!upload.hasFile || upload.file.isEmpty())
        return Refused(upload.fileName, {"03", QStringLiteral("No se recibió el archivo.")}, QString());

    const QString texto = platform::text::fromAnsi(upload.file);
    QStringList lineas = texto.split(QStringLiteral("\r\n"));
    // The CR LF that ends the last record leaves one empty piece, which is removed. An empty line
    // anywhere else stays and is refused as no record.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    const Error formato{"04", QStringLiteral("El archivo no tiene el formato del COT.")};
    QString cuit;
    QList<QStringList> remitos;
    // -1 means that record 04 has not been seen yet; once it holds a count, any further line is
    // refused.
    int informados = -1;
    // A line must fit one branch by type, field count and place: 01 first, 02 before 04, 03 after
    // some 02, and 04 last. Article records (03) are checked for shape alone; their contents play
    // no part in the answer.
    for (int i = 0; i < lineas.size(); ++i) {
        const QStringList campos = lineas.at(i).split(u'|');
        const QString tipo = campos.first();
        const QString linea = QStringLiteral("línea %1").arg(i + 1);
        if (i == 0 && tipo != QLatin1String("01"))
            return Refused(upload.fileName, formato, linea);
        if (informados >= 0)
            return Refused(upload.fileName, formato, linea + QStringLiteral(" después del registro 04"));
        if (tipo == QLatin1String("01") && i == 0 && campos.size() == 2) {
            cuit = campos.at(1);
        } else if (tipo == QLatin1String("02") && campos.size() == kCamposRemito + 1) {
            remitos.append(campos);
        } else if (tipo == QLatin1String("03") && campos.size() == kCamposArticulo + 1 && !remitos.isEmpty()) {
        } else if (tipo == QLatin1String("04") && campos.size() == 2) {
            bool ok = false;
            informados = campos.at(1).toInt(&ok);
            if (!ok)
                return Refused(upload.fileName, formato, linea);
        } else {
            return Refused(upload.fileName, formato, linea);
        }
    }
    if (informados < 0)
        return Refused(upload.fileName, formato, QStringLiteral("sin registro 04"));
    if (remitos.isEmpty())
        return Refused(upload.fileName, {"05", QStringLiteral("El archivo no contiene remitos.")}, QString());
    // Only the CUIT of the file is stripped to its digits; the user is compared as given, so it
    // has to be digits alone to match.
    if (SoloDigitos(cuit) != FUser)
        return Refused(upload.fileName, {"06", QStringLiteral("La CUIT del archivo no es la del usuario.")}, cuit);
    if (informados != remitos.size())
        return Refused(upload.fileName, {"07", QStringLiteral("La cantidad de remitos informada no coincide con la del archivo.")},
                       QStringLiteral("%1 informados, %2 en el archivo").arg(informados).arg(remitos.size()));

    const QString numero = QString::number(number);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The integrity code is the MD5 of the number's decimal digits followed by the file's bytes as
    // received. For number 42 that is "42" and then the file, so the same file sent again under
    // another number gets another code.
    hash.addData(numero.toLatin1());
    hash.addData(upload.file);
    TDemoAnswer a;
    a.numbered = true;
    a.body = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>")
             + Element("cuitEmpresa", SoloDigitos(cuit)) + Element("numeroComprobante", numero)
             + Element("nombreArchivo", upload.fileName)
             + Element("codigoIntegridad", QString::fromLatin1(hash.result().toHex()))
             + "<validacionesRemitos class=\"list\">";
    // This copy grows with each remito accepted below. If a file holds the same code twice and the
    // first is accepted, the second is rejected with 12.
    QSet<QString> yaInformados = informed;
    for (const QStringList &r : remitos) {
        const QList<Error> errores = ErroresDelRemito(r, yaInformados);
        a.body += "<remito>" + Element("numeroUnico", r.at(2)) + Element("procesado", errores.isEmpty() ? QStringLiteral("SI") : QStringLiteral("NO"));
        if (!errores.isEmpty()) {
            a.body += "<errores class=\"list\">";
            for (const Error &e : errores)
                a.body += "<error>" + Element("codigo", QString::fromLatin1(e.codigo)) + Element("descripcion", e.texto)
                          + "</error>";
            a.body += "</errores>";
        } else {
            // Stored without outer spaces, the form in which ErroresDelRemito looks a code up.
            a.accepted.append(r.at(2).trimmed());
            yaInformados.insert(r.at(2).trimmed());
        }
        a.body += "</remito>";
    }
    a.body += "</validacionesRemitos></TBCOMPROBANTE>\n";
    a.summary = QStringLiteral("archivo %1 número %2: %3 aceptados, %4 rechazados")
                    .arg(LogName(upload.fileName), numero)
                    .arg(a.accepted.size())
                    .arg(remitos.size() - a.accepted.size());
    return a;
}

TDemoUpload TDemoAgency::FromForm(const QList<TFormPart> &parts)
{
    // The first non-empty user and password win, while for the file the first part counts even
    // when it is empty. Other names are ignored, and a missing field stays empty for Answer to
    // refuse.
    TDemoUpload u;
    for (const TFormPart &p : parts) {
        if (p.name == QLatin1String("user") && u.user.isEmpty())
            u.user = platform::text::fromAnsi(p.data);
        else if (p.name == QLatin1String("password") && u.password.isEmpty())
            u.password = platform::text::fromAnsi(p.data);
        else if (p.name == QLatin1String("file") && !u.hasFile) {
            u.hasFile = true;
            u.fileName = p.fileName;
            u.file = p.data;
        }
    }
    return u;
}

QList<TFormPart> TDemoAgency::ParseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QByteArray boundary;
    const QList<QByteArray> items = contentType.split(';');
    if (items.isEmpty() || items.first().trimmed().toLower() != "multipart/form-data")
        return {};
    for (const QByteArray &item : items.mid(1)) {
        const QByteArray t = item.trimmed();
        if (t.toLower().startsWith("boundary=")) {
            // Cut from the original text and not the lowered copy, because a boundary is
            // case-sensitive. 9 is the length of "boundary=".
            boundary = t.mid(9);
            if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
                boundary = boundary.mid(1, boundary.size() - 2);
        }
    }
    if (boundary.isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter))
        return {};
    QList<TFormPart> parts;
    // At the top of each pass, at stands just after a delimiter. Two dashes there close the body,
    // and that is the one exit that returns the parts; any malformed spot gives an empty list,
    // dropping those already read.
    qsizetype at = delimiter.size();
    for (;;) {
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return {};
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return {};
        // The CR LF before a delimiter belongs to the delimiter and not to the data, so it is part
        // of the search and file bytes keep their exact length.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return {};
        TFormPart part;
        // Splitting at the line feed leaves a CR at the end of a line, which the trimming further
        // down removes.
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || line.left(colon).trimmed().toLower() != "content-disposition")
                continue;
            for (const QByteArray &param : line.mid(colon + 1).split(';')) {
                // The leading "form-data" has no equals sign and is skipped here.
                const qsizetype eq = param.indexOf('=');
                if (eq < 0)
                    continue;
                const QByteArray key = param.left(eq).trimmed().toLower();
                QByteArray value = param.mid(eq + 1).trimmed();
                if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                    value = value.mid(1, value.size() - 2);
                if (key == "name")
                    part.name = QString::fromUtf8(value);
                else if (key == "filename") {
                    part.hasFileName = true;
                    part.fileName = QString::fromUtf8(value);
                }
            }
        }
        // With headEnd at 60 and next at 70, the data starts at 64 and is 6 bytes long.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        at = next + 2 + delimiter.size();
    }
}
