#pragma once
// Reading back what the report printer and the exports wrote: the text of
// a PDF (pdftotext), the cells of an .xlsx sheet (unzip and the sheet XML),
// and printers that write PDF files.
#include "forms/uQvPrinters.h"

#include <QDate>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace gridoutput {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString &file)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

inline int pdfPages(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Printers named as given; each print goes to the next PDF file.
struct PdfPrinters {
    PdfPrinters(QStringList names, QString file)
    {
        SetPrintersSource({[names] { return names; }, [names] { return names.value(0); },
                           [this, file](QPrinter &p, const QString &name) {
                               p.setOutputFormat(QPrinter::PdfFormat);
                               p.setOutputFileName(file);
                               selected << name;
                           }});
    }
    ~PdfPrinters() { SetPrintersSource({}); }
    QStringList selected;
};

struct XlsxCell {
    QString type;  // "s" shared string, "b" logical, "" number
    QString value; // the text for strings, else the stored value
    int style = 0;
};

// Cells by reference ("A1") of the first sheet.
inline QMap<QString, XlsxCell> xlsxCells(const QString &file)
{
    const QString sharedXml = run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
    QStringList shared;
    QXmlStreamReader s(sharedXml);
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QStringLiteral("t"))
            shared << s.readElementText();
    const QString sheetXml =
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader x(sheetXml);
    QString ref;
    XlsxCell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QStringLiteral("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            cell = XlsxCell{x.attributes().value(QStringLiteral("t")).toString(), QString(),
                            x.attributes().value(QStringLiteral("s")).toInt()};
        } else if (x.isStartElement() && x.name() == QStringLiteral("v")) {
            cell.value = x.readElementText();
            if (cell.type == QStringLiteral("s"))
                cell.value = shared.value(cell.value.toInt());
            cells.insert(ref, cell);
        }
    }
    return cells;
}

// The names of an .xlsx's sheets, in order.
inline QStringList xlsxSheets(const QString &file)
{
    QStringList names;
    QXmlStreamReader x(run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")}));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QStringLiteral("sheet"))
            names << x.attributes().value(QStringLiteral("name")).toString();
    return names;
}

// Excel's serial day of a date.
inline QString serial(const QDate &d)
{
    return QString::number(QDate(1899, 12, 30).daysTo(d));
}

} // namespace gridoutput
