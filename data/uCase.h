#pragma once
// Comparisons of texts and values that can ignore letter case and accents
// (ñ stays a letter of its own, sorted after n). Free of state; any thread.
#include "platform/db/DbValue.h"

#include <QString>

class TCase
{
public:
    TCase() = delete;

    // Lower-cased, accents folded; the length never changes.
    static QString NormalizeText(const QString &Str);
    static int CompareText(const QString &S1, const QString &S2, bool Insensitive);
    // A prefix comparison: both texts are first cut to the shorter length.
    static int CompareText(const QString &S1, const QString &S2, bool InsensitiveField, bool InsensitiveSearch);
    static bool StartsWithText(const QString &Str, const QString &substr, bool Insensitive);
    static bool StartsWithText(const QString &Str, const QString &substr, bool InsensitiveField,
                               bool InsensitiveSearch);
    static int Compare(const platform::db::DbValue &V1, const platform::db::DbValue &V2, bool Insensitive);
    // aType: the variant type code to compare as (2, 3, 4, 5, 6, 20 numerically).
    static int Compare(const platform::db::DbValue &V1, const platform::db::DbValue &V2, int aType, bool Insensitive);
    static int CompareNumber(const platform::db::DbValue &V1, const platform::db::DbValue &V2, int aType);
};
