#include "StatementShape.h"

#include <QVarLengthArray>

#include <algorithm>

namespace platform::db {

namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// Characters of a bare name as SQLite reads them: ASCII letters, digits, "_",
// "$" and every character beyond ASCII.
bool isNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
           || c == u'$' || c >= 0x80;
}

bool isNameStart(char16_t c) { return isNameChar(c) && c != u'$' && !(c >= u'0' && c <= u'9'); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool sameWord(QStringView word, const char *keyword)
{
    qsizetype i = 0;
    for (; keyword[i]; ++i)
        if (i >= word.size() || (word[i].unicode() | 0x20) != char16_t(keyword[i]))
            return false;
    return i == word.size();
}

// What the clause a keyword opens does with its quoted texts.
enum class Clause { Other, Kept, Shaped };

Clause clauseOf(QStringView word)
{
    for (const char *k : {"select", "group", "order", "limit", "window", "values"})
        if (sameWord(word, k))
            return Clause::Kept;
    for (const char *k : {"from", "where", "having"})
        if (sameWord(word, k))
            return Clause::Shaped;
    return Clause::Other;
}

} // namespace

std::optional<StatementShape> shapeOf(QStringView sql)
{
    StatementShape shape;
    QString out;
    out.reserve(sql.size());
    // Per parenthesis level, whether its current clause keeps its texts.
    QVarLengthArray<bool, 16> kept{false};
    auto keptHere = [&kept] {
        for (bool k : kept)
            if (k)
                return true;
        return false;
    };
    bool first = true;
    bool ended = false;
    char16_t lastSignificant = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = sql[i].unicode();
        const qsizetype start = i;
        if (isSpace(c)) {
            out += sql[i++];
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            out += sql.sliced(start, i - start);
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QStringView(u"*/"), i + 2);
            i = close < 0 ? n : close + 2;
            out += sql.sliced(start, i - start);
            continue;
        }
        if (ended)
            return std::nullopt; // a second statement
        if (first && !(isNameStart(c) && sameWord(sql.sliced(i, std::min<qsizetype>(6, n - i)), "select")
                       && (i + 6 == n || !isNameChar(sql[i + 6].unicode()))))
            return std::nullopt;
        first = false;

        if (c == u'\'') {
            QString text;
            ++i;
            for (;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        text += u'\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                text += sql[i];
            }
            ++i;
            qsizetype after = i;
            while (after < n && isSpace(sql[after].unicode()))
                ++after;
            // A quoted text can also name a table or a column ("t.'col'"):
            // next to a dot it is left alone.
            const bool nextToDot = lastSignificant == u'.' || (after < n && sql[after] == u'.');
            if (keptHere() || nextToDot) {
                out += sql.sliced(start, i - start);
            } else {
                out += u'?';
                shape.sources.append(int(shape.texts.size()));
                shape.texts.append(text);
            }
            lastSignificant = u'\'';
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            ++i;
            for (;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            out += sql.sliced(start, i - start);
            lastSignificant = close;
            continue;
        }
        if (isNameStart(c)) {
            while (i < n && isNameChar(sql[i].unicode()))
                ++i;
            const QStringView word = sql.sliced(start, i - start);
            if ((word == u"x" || word == u"X") && i < n && sql[i] == u'\'') {
                // A blob literal: kept whole.
                const qsizetype close = sql.indexOf(u'\'', i + 1);
                if (close < 0)
                    return std::nullopt;
                i = close + 1;
            } else {
                const Clause clause = clauseOf(word);
                if (clause != Clause::Other)
                    kept.back() = clause == Clause::Kept;
            }
            out += sql.sliced(start, i - start);
            lastSignificant = u'a';
            continue;
        }
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sql[i + 1].unicode()))) {
            while (i < n) {
                const char16_t d = sql[i].unicode();
                const bool exponentSign = (d == u'+' || d == u'-') && (sql[i - 1] == u'e' || sql[i - 1] == u'E');
                if (!isNameChar(d) && d != u'.' && !exponentSign)
                    break;
                ++i;
            }
            out += sql.sliced(start, i - start);
            lastSignificant = u'0';
            continue;
        }
        if (c == u'?') {
            if (i + 1 < n && isDigit(sql[i + 1].unicode()))
                return std::nullopt; // numbered
            shape.sources.append(-1);
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && isNameChar(sql[i + 1].unicode())) {
            return std::nullopt; // named
        } else if (c == u'(') {
            kept.append(false);
        } else if (c == u')') {
            if (kept.size() == 1)
                return std::nullopt;
            kept.removeLast();
        } else if (c == u';') {
            ended = true;
        }
        out += sql[i++];
        lastSignificant = c;
    }
    if (first)
        return std::nullopt;
    shape.sql = out.toUtf8();
    return shape;
}

} // namespace platform::db
