/*
 * Builds the text of a control error, and the joined list of its parameters, from a pattern and
 * values already turned into strings.
 */
#include "UEQuarvControl.h"

QString JoinMessageParameters(const QStringList &values)
{
    return values.join(QLatin1Char('~'));
}

QString FillQuarvText(const QString &pattern, const QStringList &values)
{
    static const QString stringField = QStringLiteral("%s");
    static const QString numberField = QStringLiteral("%.*f");
    QString result;
    result.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) != QLatin1Char('%')) {
            result += pattern.at(i++);
            continue;
        }
        if (pattern.mid(i, 2) == QLatin1String("%%")) {
            result += QLatin1Char('%');
            i += 2;
            continue;
        }
        // The length is what the scan skips: 2 for "%s", 4 for "%.*f", and 0 for any other "%",
        // which is copied as plain text.
        const qsizetype length = pattern.mid(i, 2) == stringField       ? 2
                                 : pattern.mid(i, 4) == numberField ? 4
                                                                   : 0;
        if (length == 0 || next >= values.size()) {
            result += pattern.at(i++);
            continue;
        }
        result += values.at(next++);
        i += length;
    }
    return result;
}
