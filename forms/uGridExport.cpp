/*
 * Writes the contents of a table view to a text, XML or Excel file. The three exporters start from
 * the same snapshot, taken by TGridExportData::Read: the visible columns in their on-screen order,
 * one kind per column, and for each cell a typed value paired with its display text. The text file
 * is built from the display texts, the XML from the typed values, and the workbook from the typed
 * values, with the display texts giving its column widths. The chosen file name is replaced as the
 * last step, and a failed write ends in an exception that names that file.
 */
#include "uGridExport.h"

#include "foundation/Exceptions.h"
#include "platform/db/DataSetModel.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>


using platform::db::TDataSetModel;
using platform::db::TField;

namespace {

// Builds the exception and returns it, so the throw stays visible at the caller. The reason is
// added after the sentence when there is one.
Exception CannotWrite(const QString &AFileName, const QString &AReason = QString())
{
    QString msg = QStringLiteral("No se pudo escribir el archivo ") + QDir::toNativeSeparators(AFileName) + u'.';
    if (!AReason.isEmpty())
        msg += u' ' + AReason;
    return Exception(msg);
}

// The kind comes from the field's declared type, so a dataset column keeps it even when its cells
// are null. A type not listed here goes out as text.
TGridCellKind KindOfField(const TField *f)
{
    switch (f->DataType()) {
    case platform::db::ftSmallint:
    case platform::db::ftInteger:
    case platform::db::ftWord:
    case platform::db::ftFloat:
    case platform::db::ftCurrency:
    case platform::db::ftBCD:
    case platform::db::ftAutoInc:
    case platform::db::ftLargeint:
    case platform::db::ftFMTBcd:
        return TGridCellKind::Number;
    case platform::db::ftDate:
        return TGridCellKind::Date;
    case platform::db::ftDateTime:
    case platform::db::ftTimeStamp:
        return TGridCellKind::DateTime;
    case platform::db::ftBoolean:
        return TGridCellKind::Boolean;
    default:
        return TGridCellKind::Text;
    }
}

// The counterpart of KindOfField for models without dataset fields: it judges one value by its
// runtime type, and Read combines the answers for the column.
TGridCellKind KindOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return TGridCellKind::Number;
    case QMetaType::QDate:
        return TGridCellKind::Date;
    case QMetaType::QDateTime:
        return TGridCellKind::DateTime;
    case QMetaType::Bool:
        return TGridCellKind::Boolean;
    default:
        return TGridCellKind::Text;
    }
}

// A value as its column's kind; invalid when it does not read as one.
QVariant AsKind(const QVariant &v, TGridCellKind kind)
{
    // An invalid QVariant is the mark for "no value" that the XML and Excel exporters test before
    // they write a cell.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (kind) {
    case TGridCellKind::Number: {
        bool ok = false;
        // Text is read with a decimal point whatever the user's locale: "1.5" gives 1.5, while
        // "1,5" does not read and becomes an empty value.
        const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case TGridCellKind::Date:
    case TGridCellKind::DateTime: {
        // A plain date gets midnight, so both date kinds carry a QDateTime and the exporters can
        // call toDateTime on either.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case TGridCellKind::Boolean:
        return v.toBool();
    case TGridCellKind::Text:
        return v.toString();
    }
    return QVariant();
}

// These words are the "tipo" attribute of the XML, so changing one changes the file format for
// whoever reads it.
QString KindName(TGridCellKind kind)
{
    switch (kind) {
    case TGridCellKind::Number: return QStringLiteral("numero");
    case TGridCellKind::Date: return QStringLiteral("fecha");
    case TGridCellKind::DateTime: return QStringLiteral("fechahora");
    case TGridCellKind::Boolean: return QStringLiteral("logico");
    case TGridCellKind::Text: break;
    }
    return QStringLiteral("texto");
}

// Between two columns of the text file, so that neighbouring texts never run together.
const QString kSeparadorTexto = QStringLiteral("  ");

// A cell's text on one line of the text file: a tab, a line break or any
// other control character would break its columns.
QString EnUnaLinea(QString text)
{
    // One blank replaces one character, so the length stays the same and the widths measured on
    // the original text still fit.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text;
}

// Text XML 1.0 can hold: the control characters it has no place for (and
// halves of broken pairs) become blanks, so any cell writes a well-formed file.
QString ParaXml(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A complete surrogate pair is kept by stepping over both halves. A lone half falls
        // through to the range test, which leaves out 0xD800 to 0xDFFF, and becomes a blank.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool valida = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                            || (c >= 0xE000 && c <= 0xFFFD);
        if (!valida)
            text[i] = u' ';
    }
    return text;
}

// QSaveFile remembers an earlier failed write and makes commit fail, which is why the exporters
// don't check their individual writes. Until commit succeeds, a previous file of that name stays
// as it was.
void Commit(QSaveFile &file, const QString &AFileName)
{
    if (!file.commit())
        throw CannotWrite(AFileName, file.errorString());
}

} // namespace

// Columns and the cells of every row run in parallel: the cell at position c belongs to
// Columns[c]. Without a model the result has neither columns nor rows.
TGridExportData TGridExportData::Read(const QTableView &AGrid)
{
    TGridExportData data;
    const QAbstractItemModel *model = AGrid.model();
    if (!model)
        return data;
    const auto *dsModel = qobject_cast<const TDataSetModel *>(model);
    const QHeaderView *header = AGrid.horizontalHeader();
    // Walks the header by visual position, so columns the user has dragged are exported in the
    // order seen. The logical index is kept because the model is addressed by it.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || AGrid.isColumnHidden(logical))
            continue;
        TGridExportColumn c;
        c.Logical = logical;
        c.Caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const TField *field = dsModel ? dsModel->FieldAt(logical) : nullptr;
        // A column without a dataset field has no name of its own, so its caption serves as the
        // name in the XML.
        c.Name = field ? field->FieldName() : c.Caption;
        if (field) {
            c.Kind = KindOfField(field);
        } else {
            // The kind every non-empty cell of the column shares.
            bool first = true;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QVariant v = model->index(r, logical).data(Qt::EditRole);
                // Blank cells have no say in the kind; otherwise one empty string would turn a
                // column of numbers into text.
                if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                const TGridCellKind k = KindOfValue(v);
                // The first value sets the kind and a differing one turns it to Text for good. An
                // integer 3 and a double 2.5 give Number; 3 followed by a date gives Text,
                // whatever comes after.
                if (first)
                    c.Kind = k;
                else if (c.Kind != k)
                    c.Kind = TGridCellKind::Text;
                first = false;
            }
        }
        data.Columns.push_back(c);
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<std::pair<QVariant, QString>> row;
        for (const TGridExportColumn &c : data.Columns) {
            const QModelIndex i = model->index(r, c.Logical);
            // Without a dataset the value comes from EditRole, the same role the column's kind was
            // judged by.
            const QVariant raw = dsModel ? i.data(TDataSetModel::ValueRole) : i.data(Qt::EditRole);
            row.emplace_back(AsKind(raw, c.Kind), i.data(Qt::DisplayRole).toString());
        }
        data.Rows.push_back(std::move(row));
    }
    return data;
}

// Writes fixed-width columns. The widths have to be known before the first line goes out, so a
// column is as wide as the longer of its caption and its longest display text.
void ExportGridToText(const QString &AFileName, const QTableView &AGrid)
{
    const TGridExportData data = TGridExportData::Read(AGrid);
    std::vector<qsizetype> widths;
    for (size_t c = 0; c < data.Columns.size(); ++c) {
        qsizetype w = data.Columns[c].Caption.size();
        for (const auto &row : data.Rows)
            w = qMax(w, row[c].second.size());
        widths.push_back(w);
    }
    // Takes a function from column index to text, so the caption line and the data lines share the
    // same padding and separator.
    auto line = [&](auto textAt) {
        QString s;
        for (size_t c = 0; c < data.Columns.size(); ++c) {
            const QString t = EnUnaLinea(textAt(c));
            if (c > 0)
                s += kSeparadorTexto;
            // Numbers go to the right so their last digits line up. With the caption "Importe" the
            // width is at least 7, and "12.50" is written with two blanks before it.
            s += data.Columns[c].Kind == TGridCellKind::Number ? t.rightJustified(widths[c], u' ')
                                                                : t.leftJustified(widths[c], u' ');
        }
        return platform::text::toAnsi(s) + "\r\n";
    };
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotWrite(AFileName, file.errorString());
    file.write(line([&](size_t c) { return data.Columns[c].Caption; }));
    for (const auto &row : data.Rows)
        file.write(line([&](size_t c) { return row[c].second; }));
    Commit(file, AFileName);
}

// Writes a "columnas" section that describes the columns, then a "filas" section with the typed
// values, in forms that don't depend on the user's locale.
void ExportGridToXML(const QString &AFileName, const QTableView &AGrid)
{
    const TGridExportData data = TGridExportData::Read(AGrid);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotWrite(AFileName, file.errorString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grilla"));
    xml.writeStartElement(QStringLiteral("columnas"));
    for (const TGridExportColumn &c : data.Columns) {
        xml.writeEmptyElement(QStringLiteral("columna"));
        xml.writeAttribute(QStringLiteral("nombre"), ParaXml(c.Name));
        xml.writeAttribute(QStringLiteral("titulo"), ParaXml(c.Caption));
        xml.writeAttribute(QStringLiteral("tipo"), KindName(c.Kind));
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("filas"));
    for (const auto &row : data.Rows) {
        xml.writeStartElement(QStringLiteral("fila"));
        for (size_t c = 0; c < data.Columns.size(); ++c) {
            const QVariant &v = row[c].first;
            const TGridExportColumn &col = data.Columns[c];
            // A null value still gets its element, so each row has one "celda" per column, in
            // column order.
            if (!v.isValid()) {
                xml.writeEmptyElement(QStringLiteral("celda"));
                xml.writeAttribute(QStringLiteral("nombre"), ParaXml(col.Name));
                continue;
            }
            QString text;
            switch (col.Kind) {
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. From
            // 1e15 upwards the exponent form appears, as in "1e+15".
            case TGridCellKind::Number: text = QString::number(v.toDouble(), 'g', 15); break;
            case TGridCellKind::Date: text = v.toDateTime().date().toString(Qt::ISODate); break;
            case TGridCellKind::DateTime: text = v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); break;
            case TGridCellKind::Boolean: text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
            case TGridCellKind::Text: text = v.toString(); break;
            }
            xml.writeStartElement(QStringLiteral("celda"));
            xml.writeAttribute(QStringLiteral("nombre"), ParaXml(col.Name));
            xml.writeCharacters(ParaXml(text));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Checked before the commit: throwing here leaves the QSaveFile uncommitted, so the incomplete
    // document is dropped.
    if (xml.hasError())
        throw CannotWrite(AFileName, file.errorString());
    Commit(file, AFileName);
}

QString ExcelSheetName(const QString &AListing)
{
    // Excel refuses these characters in a sheet's name, a name over 31
    // characters and one that starts or ends with an apostrophe.
    QString name;
    // Both halves of a surrogate pair become blanks too, so the cut at 31 can't split a character.
    // "Ventas: 2024/25" ends up as "Ventas 2024 25".
    for (const QChar c : AListing.simplified())
        name += QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control || c.isNonCharacter()
                        || c.isSurrogate()
                    ? u' '
                    : c;
    // Blanks are collapsed before the cut, so those left by replaced characters don't use up the
    // 31 places.
    name = name.simplified().left(31);
    // The cut may itself leave an apostrophe at the end, so this comes after it. It only shortens
    // the name, which keeps the limit.
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

namespace {
// A cell holds at most 32,767 UTF-16 units and the library leaves a longer
// text out altogether: such a text goes in cut, with a mark that shows it was
// cut, never between the two halves of a character.
QByteArray ExcelCellText(const QString &ARawText)
{
    // Handed over as a C string: a NUL would end the cell there. Control
    // characters become blanks as in the other exports.
    const QString AText = ParaXml(ARawText);
    constexpr qsizetype limit = 32767;
    if (AText.size() <= limit)
        return AText.toUtf8();
    const QString mark = QStringLiteral(" [\u2026]");
    // The mark is 4 units long, so 32,763 units of text are kept. If that cut would fall inside a
    // surrogate pair, one unit less is kept.
    qsizetype keep = limit - mark.size();
    if (AText.at(keep - 1).isHighSurrogate() && AText.at(keep).isLowSurrogate())
        --keep;
    return (AText.left(keep) + mark).toUtf8();
}
} // namespace

// The library builds the workbook in a temporary file, whose bytes are then read back and written
// to the chosen name. The failure paths after its creation remove the temporary file before they
// throw.
void ExportGridToExcel(const QString &AFileName, const QTableView &AGrid, const QString &AListing)
{
    const TGridExportData data = TGridExportData::Read(AGrid);
    // Beside the chosen file, so the rename stays on one file system.
    QString tmpName;
    {
        QTemporaryFile tmp(QFileInfo(AFileName).absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
        // The file must outlive this object, which merely reserves a unique name. The end of the
        // block closes it before the library opens the same path.
        tmp.setAutoRemove(false);
        if (!tmp.open())
            throw CannotWrite(AFileName, tmp.errorString());
        tmpName = tmp.fileName();
    }
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    lxw_workbook *book = workbook_new(tmpPath.constData());
    if (!book) {
        QFile::remove(tmpName);
        throw CannotWrite(AFileName);
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, ExcelSheetName(AListing).toUtf8().constData());
    if (!sheet) {
        // Closing is also what frees the workbook, so it is needed on failure too; what it writes
        // is removed next.
        workbook_close(book);
        QFile::remove(tmpName);
        throw CannotWrite(AFileName);
    }
    // A write the library refuses leaves a cell empty: the export fails
    // rather than report success over a sheet that lacks it.
    const auto written = [&](lxw_error err) {
        if (err == LXW_NO_ERROR)
            return;
        // This frees the book together with its sheet and formats, so nothing of the library may
        // be used after a refused write. The error reported is that of the write, not of the
        // close.
        workbook_close(book);
        QFile::remove(tmpName);
        throw CannotWrite(AFileName, QString::fromUtf8(lxw_strerror(err)));
    };
    lxw_format *caption = workbook_add_format(book);
    format_set_bold(caption);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    for (size_t c = 0; c < data.Columns.size(); ++c) {
        written(worksheet_write_string(sheet, 0, lxw_col_t(c), ExcelCellText(data.Columns[c].Caption).constData(),
                                       caption));
        qsizetype width = data.Columns[c].Caption.size();
        for (const auto &row : data.Rows)
            width = qMax(width, row[c].second.size());
        // The width is in characters, with 2 to spare and long texts capped: a longest text of 10
        // gives 12, one of 200 gives 62.
        written(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), double(qMin<qsizetype>(width, 60) + 2),
                                     nullptr));
    }
    // Row 0 holds the captions, so the data starts at row 1.
    lxw_row_t r = 1;
    for (const auto &row : data.Rows) {
        for (size_t c = 0; c < data.Columns.size(); ++c) {
            const QVariant &v = row[c].first;
            const auto col = lxw_col_t(c);
            if (!v.isValid())
                continue;
            switch (data.Columns[c].Kind) {
            case TGridCellKind::Number:
                written(worksheet_write_number(sheet, r, col, v.toDouble(), nullptr));
                break;
            case TGridCellKind::Date:
            case TGridCellKind::DateTime: {
                const QDateTime dt = v.toDateTime();
                lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(),
                               dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                // A date-time at exactly midnight is shown as a plain date, without "00:00". The
                // choice is made cell by cell, so one column can show both forms.
                const bool withTime = data.Columns[c].Kind == TGridCellKind::DateTime && dt.time() != QTime(0, 0);
                written(worksheet_write_datetime(sheet, r, col, &x, withTime ? dateTime : date));
                break;
            }
            case TGridCellKind::Boolean:
                written(worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr));
                break;
            case TGridCellKind::Text:
                written(worksheet_write_string(sheet, r, col, ExcelCellText(v.toString()).constData(), nullptr));
                break;
            }
        }
        // Counts a row even when its cells were all null, so the sheet's rows stay in step with
        // the grid's.
        ++r;
    }
    // The library assembles the file here, so a full disk may show up only now. The book is freed
    // whatever the result, which leaves just the temporary file to remove.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmpName);
        throw CannotWrite(AFileName, QString::fromUtf8(lxw_strerror(err)));
    }
    // The library's file is its own (readable by its owner only); the export
    // reaches its name as every other file the program writes: whole or not
    // at all, with the permissions the user's settings give a new file.
    QFile libro(tmpName);
    const bool leido = libro.open(QIODevice::ReadOnly);
    const QByteArray bytes = leido ? libro.readAll() : QByteArray();
    // Taken before close, which resets the error string.
    const QString errorLectura = libro.errorString();
    libro.close();
    // The bytes are already in memory, so the temporary file can go before either of the throws
    // below.
    QFile::remove(tmpName);
    if (!leido)
        throw CannotWrite(AFileName, errorLectura);
    QString error;
    if (!platform::text::DurableFile::write(AFileName, bytes, platform::text::DurableFile::Replace, &error))
        throw CannotWrite(AFileName, error);
}
