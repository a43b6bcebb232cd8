/*
 * Scans a statement once, from left to right, and cuts out the quoted texts that can become bound
 * values. Blanks, comments, quoted names, numbers and blobs are stepped over whole, so a quote or
 * parenthesis inside them is not taken for syntax. Keywords found on the way set a flag for the
 * current parenthesis level, and those flags decide whether a quoted text stays. Input that cannot
 * be followed with certainty ends the scan with an empty result and no partial shape.
 */
#include "StatementShape.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace platform::db {

namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// Characters of a bare name as SQLite reads them: ASCII letters, digits, "_",
// "$" and every character beyond ASCII.
bool isNameChar(char16_t c)
{
    // Built at compile time and indexed by the character itself, so the test for 0x80 must come
    // before the lookup: the table has only 128 entries.
    static constexpr auto ascii = [] {
        std::array<bool, 128> t{};
        for (int c = 0; c < 128; ++c)
            t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        return t;
    }();
    return c >= 0x80 || ascii[c];
}

bool isNameStart(char16_t c) { return isNameChar(c) && c != u'$' && !(c >= u'0' && c <= u'9'); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The keyword must be given in lower case: setting bit 0x20 lowers the letters of the word only.
// The final size test refuses a longer word, such as "fromage" for "from".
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

// Other means that the word opens no clause and the current one goes on. So "on" and "join" stay
// within FROM, and "and" within WHERE, and their texts are still shaped.
Clause clauseOf(QStringView word)
{
    // Most words are names: told apart by length and first letter before
    // any comparison.
    if (word.size() < 4 || word.size() > 6)
        return Clause::Other;
    switch (word[0].unicode() | 0x20) {
    case u's': return sameWord(word, "select") ? Clause::Kept : Clause::Other;
    case u'g': return sameWord(word, "group") ? Clause::Kept : Clause::Other;
    case u'o': return sameWord(word, "order") ? Clause::Kept : Clause::Other;
    case u'l': return sameWord(word, "limit") ? Clause::Kept : Clause::Other;
    case u'v': return sameWord(word, "values") ? Clause::Kept : Clause::Other;
    case u'f': return sameWord(word, "from") ? Clause::Shaped : Clause::Other;
    case u'h': return sameWord(word, "having") ? Clause::Shaped : Clause::Other;
    case u'w':
        return sameWord(word, "where") ? Clause::Shaped : sameWord(word, "window") ? Clause::Kept : Clause::Other;
    default: return Clause::Other;
    }
}

} // namespace

// For example, "select 'a' from t where b = 'it''s' and c = ?" becomes "select 'a' from t where b
// = ? and c = ?", with texts holding "it's" and sources holding 0, -1.
std::optional<StatementShape> shapeOf(QStringView sql)
{
    StatementShape shape;
    // The text is copied in spans, up to each quoted text taken out and then
    // the rest at the end, into a buffer sized once: the shape is never
    // longer than the statement.
    QString out;
    char16_t *w = nullptr;
    auto copy = [&w](QStringView span) {
        std::copy(span.utf16(), span.utf16() + span.size(), w);
        w += span.size();
    };
    qsizetype copied = 0;
    // Per parenthesis level, whether its current clause keeps its texts.
    QVarLengthArray<bool, 16> kept{false};
    // A text stays if any enclosing level keeps its texts, not just the innermost. In "select
    // (select a from t where b = 'x')" the inner WHERE would give 'x' up, but the outer result
    // column holds it.
    auto keptHere = [&kept] {
        for (bool k : kept)
            if (k)
                return true;
        return false;
    };
    bool first = true;
    bool ended = false;
    char16_t lastSignificant = 0;
    const char16_t *t = sql.utf16();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = t[i];
        const qsizetype start = i;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            while (i < n && t[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QStringView(u"*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        // Blanks and comments were skipped above, so "select 1; -- end" still passes, while any
        // other character after the semicolon is refused.
        if (ended)
            return std::nullopt; // a second statement
        // The first token must be the whole word "select": the character after it is checked too,
        // so "selected" is refused. With fewer than six characters left sameWord fails first, and
        // t[i + 6] is not read past the end.
        if (first && !(isNameStart(c) && sameWord(sql.sliced(i, std::min<qsizetype>(6, n - i)), "select")
                       && (i + 6 == n || !isNameChar(t[i + 6]))))
            return std::nullopt;
        first = false;

        if (c == u'\'') {
            bool doubled = false;
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (t[i] == u'\'') {
                    if (i + 1 < n && t[i + 1] == u'\'') {
                        doubled = true;
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            qsizetype after = i;
            while (after < n && isSpace(t[after]))
                ++after;
            // A quoted text can also name a table or a column ("t.'col'"):
            // next to a dot it is left alone.
            const bool nextToDot = lastSignificant == u'.' || (after < n && t[after] == u'.');
            if (!keptHere() && !nextToDot) {
                // i is now just past the closing quote. With 'A0001' starting at 10, i is 17 and
                // the length is 17 - 10 - 2 = 5.
                QString text = sql.sliced(start + 1, i - start - 2).toString();
                if (doubled)
                    text.replace(QStringLiteral("''"), QStringLiteral("'"));
                // The buffer is made at the first text taken out, so a statement without any costs
                // no copy here. w points into it, so out must not be resized or shared until the
                // last copy is done.
                if (!w) {
                    out.resize(sql.size());
                    w = reinterpret_cast<char16_t *>(out.data());
                }
                copy(sql.sliced(copied, start - copied));
                *w++ = u'?';
                copied = i;
                // Appended in the order of the "?" signs, together with the -1 entries of the
                // statement's own, so the values can be bound by walking sources once.
                shape.sources.append(int(shape.texts.size()));
                shape.texts.append(text);
            }
            lastSignificant = u'\'';
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (t[i] == close) {
                    // A doubled quote or backtick stands for one inside the name. Brackets have no
                    // such escape: the first "]" ends the name.
                    if (close != u']' && i + 1 < n && t[i + 1] == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            lastSignificant = close;
            continue;
        }
        if (isNameStart(c)) {
            while (i < n && isNameChar(t[i]))
                ++i;
            const QStringView word = sql.sliced(start, i - start);
            // The x must touch the quote. Without this branch the hexadecimal digits would be
            // taken out as an ordinary text, and a blob would be bound as text.
            if ((word == u"x" || word == u"X") && i < n && t[i] == u'\'') {
                // A blob literal: kept whole.
                const qsizetype close = sql.indexOf(u'\'', i + 1);
                if (close < 0)
                    return std::nullopt;
                i = close + 1;
            } else {
                const Clause clause = clauseOf(word);
                // Replaces the flag of the innermost level only. In "where a in (select 'x' from t
                // where b = 'y')" the inner "select" keeps 'x', the inner "from" ends that, and
                // 'y' is taken out.
                if (clause != Clause::Other)
                    kept.back() = clause == Clause::Kept;
            }
            lastSignificant = u'a';
            continue;
        }
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(t[i + 1]))) {
            while (i < n) {
                const char16_t d = t[i];
                // Lets a number such as 1.5e+3 pass as one token. The first character is a digit
                // or a dot, so t[i - 1] is read only from the second one on.
                const bool exponentSign = (d == u'+' || d == u'-') && (t[i - 1] == u'e' || t[i - 1] == u'E');
                if (!isNameChar(d) && d != u'.' && !exponentSign)
                    break;
                ++i;
            }
            lastSignificant = u'0';
            continue;
        }
        // Only bare "?" signs can be mixed with the ones put in for texts, since they are bound by
        // position. A numbered one would no longer point at the same value.
        if (c == u'?') {
            if (i + 1 < n && isDigit(t[i + 1]))
                return std::nullopt; // numbered
            shape.sources.append(-1);
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && isNameChar(t[i + 1])) {
            return std::nullopt; // named
        } else if (c == u'(') {
            // A new level starts without a clause of its own. In "where a in ('x', 'y')" both
            // texts are taken out, while in "limit (...)" the outer flag still keeps them.
            kept.append(false);
        } else if (c == u')') {
            // The outermost level is not removed, so kept.back() is valid throughout the scan. A
            // closing parenthesis without its opening one is refused.
            if (kept.size() == 1)
                return std::nullopt;
            kept.removeLast();
        } else if (c == u';') {
            ended = true;
        }
        ++i;
        lastSignificant = c;
    }
    if (first)
        return std::nullopt;
    // A text taken out ends after the leading "select", so copied is above zero once there is one.
    // Zero therefore means that the statement is its own shape.
    if (copied == 0) {
        shape.sql = sql.toString();
    } else {
        copy(sql.sliced(copied));
        out.truncate(w - reinterpret_cast<const char16_t *>(out.constData()));
        shape.sql = std::move(out);
    }
    return shape;
}

} // namespace platform::db
