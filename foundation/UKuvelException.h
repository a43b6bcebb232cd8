#pragma once
// Turns an exception into the text the user reads: a message number chosen by
// the exception's class name and fields, looked up in the message table
// "Kuvel_msg.qmv" beside the program. Also tells whether an exception means
// the database connection is gone.
//
// The message table is UTF-8 text, one row per line:
//     ErrorCode<TAB>Message
// A first line "ErrorCode<TAB>Message" names the fields; blank lines and lines
// starting with "#" are ignored. ErrorCode is compared as text. Several rows
// may carry the same ErrorCode; the lookup then fails, as it does when no row
// and no fallback row (0, or 1000 above 999) matches.
#include "Exceptions.h"

#include <QString>

#include <exception>

// User message for E. Never raises.
void TranslateExc(const std::exception &E, QString &Result);

// True when E means the connection to the database server is lost.
bool IsConnectionLostExc(const std::exception &E);

// The message number TranslateExc looks up for E; 0 when E's own message is shown.
qint32 ExceptionMessageNumber(const std::exception &E);

// The table's text for a number, with the fallback rows. False, with Result
// empty, when the table is missing, unreadable or gives not exactly one row.
bool LookUpMessageTable(qint32 number, QString &Result);

// The table's path: beside the program's file.
QString MessageTablePath();
