// One table row (or element) of a sort: built by the sort-key actions, held
// by the chunk's working context until the sort consumes it.
#pragma once
#include <cstdint>

struct rowsort_info {
  uint32_t first_record;  // walked-record number where the row begins
  uint32_t last_record;   // where it ends
  char* key;              // the row's key text (session pool), or the constant empty text
  uint16_t key_length;
  int32_t fixed;          // 1: a heading row that keeps its place
};
