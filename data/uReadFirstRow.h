#pragma once
// A one-row read through a reusable query: the query is closed again whatever happens.
#include "uControlesMirva.h"

#include <QString>

template <typename T, typename Read>
T ReadFirstRow(TADODataSetMV &query, const QString &sql, T whenEmpty, Read read)
{
    query.Close();
    query.SetCommandText(sql);
    struct Closer
    {
        TADODataSetMV &q;
        ~Closer() { q.Close(); }
    } closer{query};
    query.Open();
    if (query.IsEmpty())
        return whenEmpty;
    return read(query);
}
