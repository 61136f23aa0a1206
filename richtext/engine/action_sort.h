// The row sort: its collation and the comparators of two table rows.
#pragma once
#include <cstdint>

// Collation flags of the row sort: 1 accent-sensitive, 2 case-sensitive.
void SetSortCollation(uint16_t flags);
uint16_t SortCollation();

// qsort comparators of two rowsort_info.
int CompareSortRowsByText(const void* a, const void* b);
int CompareSortRowsByTextReverse(const void* a, const void* b);
int CompareSortRowsByNumber(const void* a, const void* b);
int CompareSortRowsByNumberReverse(const void* a, const void* b);
