#pragma once
// Which text columns of the ERP's legacy tables compare without regard to
// letter case and accents, for the client-side comparisons of table mode.
#include <QString>

#include <vector>

struct TExactColumns
{
    const char *table;
    std::vector<const char *> exactColumns;
};

// The table of legacy codes with their exactly-compared columns.
const std::vector<TExactColumns> &CaseInsensitiveTables();

// True when text comparisons of that column ignore case and accents: the
// table is listed and the column is not among its exact columns.
bool IsCaseInsensitiveField(const QString &TableName, const QString &FieldName);
