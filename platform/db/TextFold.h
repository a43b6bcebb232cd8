#pragma once
// Comparison of texts without regard to letter case and accents, as the
// ERP's database compares its text columns (Spanish rules: ñ is a letter of
// its own, sorted after n). Shared by the client-side comparisons of the
// data layer and by the collation registered on SQLite connections.
#include <QByteArrayView>
#include <QString>

#include <utility>

namespace platform::db {

// The accent folding table: a lower-case letter and its base letter.
const std::pair<char16_t, char16_t> *accentFoldTable(int *count);

// Lower-cased, then each letter of the table replaced by its base letter;
// the length never changes.
QString normalizeText(const QString &text);
// Ordering of two normalized texts: by letter, ñ right after n.
int compareNormalized(const QString &a, const QString &b);
// Case- and accent-insensitive ordering, trailing blanks ignored (the
// database's comparison of text columns).
int compareFoldedIgnoringTrailingBlanks(QStringView a, QStringView b);
// The same for texts in UTF-8, without decoding texts of plain ASCII.
int compareFoldedIgnoringTrailingBlanksUtf8(QByteArrayView a, QByteArrayView b);

// Name under which the collation is registered.
QString foldingCollationName();

} // namespace platform::db
