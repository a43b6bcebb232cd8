#pragma once
// The program pastes the values of its conditions into its statements as
// quoted texts ("where N_Comp = 'A0001...'"), so one query is a new text for
// every document. A statement's shape is its text with those quoted texts
// taken out as values bound to "?": statements that differ only in them
// share one shape, and a connection prepares each shape once.
//
// Only a single SELECT is shaped, and only texts in its FROM, WHERE and
// HAVING clauses: the texts of a result column (which name the column),
// of GROUP BY, ORDER BY and LIMIT stay where they are, as do numbers, names
// and blobs. Statements the shape cannot be sure of are not shaped.
#include <QList>
#include <QString>

#include <optional>

namespace platform::db {

struct StatementShape
{
    QString sql;         // the texts replaced by "?"
    QStringList texts;   // the texts taken out, unquoted
    // Per "?" of the shape, in order: the index of a text taken out, or -1
    // for a "?" of the statement itself (the caller's next value).
    QList<int> sources;
};

// The shape of a SELECT statement; empty for any other statement, several
// statements, numbered or named parameters, or text it cannot read.
std::optional<StatementShape> shapeOf(QStringView sql);

} // namespace platform::db
