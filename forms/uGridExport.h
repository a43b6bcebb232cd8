#pragma once
// Exports of a grid (a QTableView over any table model): its visible
// columns in screen order, with their captions, and every row of the model.
// Cell values are read from the model's roles (the dataset model's value
// role when there is one), never from what a delegate painted.
//
// Excel: an .xlsx workbook with one sheet, named after the listing (as far
//   as Excel allows: ExcelSheetName); a caption row, then one row per grid
//   row; numbers are numbers, dates are dates ("dd/mm/yyyy", with " hh:mm"
//   when they carry a time), logical values are logical.
// Text: the grid as fixed-width columns, two blanks between neighbours, no
//   line prefix or suffix; a caption line first; each column as wide as its
//   widest text; numbers right-aligned; a control character of a cell (a tab,
//   a line break) as a blank; Windows-1252, CR LF line ends.
// XML: our own simple format, UTF-8:
//     <grilla>
//       <columnas>
//         <columna nombre="T_Comp" titulo="Tipo" tipo="texto"/>   tipo: texto, numero, fecha, fechahora, logico
//       </columnas>
//       <filas>
//         <fila>
//           <celda nombre="T_Comp">FCA</celda>     an empty cell: <celda nombre="..."/>
//         </fila>
//       </filas>
//     </grilla>
//   Numbers are written with "." and no thousands separator, dates as
//   yyyy-MM-dd, date-times as yyyy-MM-ddTHH:mm:ss, logical values as
//   "true" or "false". The column's nombre is the dataset field's name, or
//   its caption when the model is not a dataset's. A character XML 1.0 cannot
//   hold (a control character other than tab and line breaks) is written as a
//   blank, so any cell gives a well-formed file.
//
// Every export writes a temporary file beside the chosen one and renames it:
// a file that cannot be written raises Exception ("No se pudo escribir el
// archivo ...") and leaves no half file under the chosen name. A new file
// gets the permissions the user's settings (umask) give any new file.
#include <QString>
#include <QVariant>

#include <vector>

class QTableView;

enum class TGridCellKind { Text, Number, Date, DateTime, Boolean };

struct TGridExportColumn {
    int Logical = 0;
    QString Name;
    QString Caption;
    TGridCellKind Kind = TGridCellKind::Text;
};

// The columns and typed values that every export writes.
struct TGridExportData {
    std::vector<TGridExportColumn> Columns;
    // Per row, per column: the typed value (invalid for empty) and its text.
    std::vector<std::vector<std::pair<QVariant, QString>>> Rows;

    static TGridExportData Read(const QTableView &AGrid);
};

// The name Excel takes for a listing's sheet: its characters that Excel refuses
// ([ ] : * ? / \) as blanks, at most 31 characters, "Hoja1" when nothing is left.
QString ExcelSheetName(const QString &AListing);
void ExportGridToExcel(const QString &AFileName, const QTableView &AGrid, const QString &AListing);
void ExportGridToText(const QString &AFileName, const QTableView &AGrid);
void ExportGridToXML(const QString &AFileName, const QTableView &AGrid);
