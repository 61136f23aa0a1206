// Walk of a constant table kept in ascending order of its keys compared
// without regard to case, ended by a row without a key.
#pragma once
#include <cstddef>

#include "session/session.h"

// The row whose key equals `key`, or nullptr: the walk stops at the first
// key that sorts after the wanted one, at the row without a key, or after
// `max_rows` rows.
template <class Row, class KeyOf>
const Row* FindInSortedTable(const Row* rows, size_t max_rows, const char* key, KeyOf key_of) {
  if (!key) return nullptr;
  for (size_t i = 0; i < max_rows; ++i) {
    const char* row_key = key_of(rows[i]);
    if (!row_key) return nullptr;
    const int order = CompareAsciiNoCase(row_key, key);
    if (order == 0) return &rows[i];
    if (order > 0) return nullptr;
  }
  return nullptr;
}
