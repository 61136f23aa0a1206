// Table edits of a chunk: merged and split cells, cell borders and colours,
// sorted elements and table rows, and changed table properties. Each method
// prepares its arguments and sends its requests through the gateway.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

char* Text(const char* text) { return const_cast<char*>(text); }

uint16_t Send(KavelRTChunk* chunk, uint16_t action, uint32_t n1, uint32_t n2, uint32_t n3, uint32_t n4,
              const char* text1, const char* text2, const char* sub_definition = nullptr,
              KavelRTChunk* other = nullptr) {
  chunk->AlterRichText(action, n1, n2, n3, n4, Text(text1), Text(text2), sub_definition, other);
  return chunk->Status;
}

// A side's letter of the border code from its text.
char BorderLetter(const char* side) {
  if (!side) return 'N';
  if (EqualNoCase(side, "Single", 6) || side[0] == '1') return '1';
  if (EqualNoCase(side, "Double", 6) || side[0] == '2') return '2';
  if (EqualNoCase(side, "None", 4) || side[0] == '0') return '0';
  if (IsAsciiDigit(side[0]) && side[1] == 0) return side[0];
  return 'N';
}


// Sort's key type: the given one when it is one of the kinds, else the
// kind of the chunk's last level.
const char* SortKeyType(const char* given, uint16_t last_level_type) {
  if (given && (CompareAsciiNoCase(given, "TEXT") == 0 || StartsNoCase(given, "SECTION") ||
                StartsNoCase(given, "OLEFileName") || StartsNoCase(given, "BUTTON")))
    return given;
  switch (last_level_type) {
    case CHUNK_SECTION: return "SECTION";
    case CHUNK_OLEOBJECT: return "OLEFILENAME";
    case CHUNK_BUTTON: return "BUTTON";
    default: return "TEXT";
  }
}

const char* SortOrder(bool numeric, bool reverse) {
  if (numeric && reverse) return "Reverse Numeric";
  if (numeric) return "Numeric";
  if (reverse) return "Reverse";
  return nullptr;
}

constexpr const char* kAllRows = "Row *";
constexpr int kSecondaryKeys = 5;

struct RowSortSettings {
  const char* key_type;
  uint32_t skip_title;
  uint32_t title_rows;
  const char* options;
};

// One key of a row sort: the keys of the rows by the cell, then the sort.
void SortRowsBy(KavelRTChunk* chunk, uint32_t cell, bool numeric, bool reverse, const RowSortSettings& s) {
  Send(chunk, kActionSortKeysByRow, cell - 1, s.skip_title, s.title_rows, 0, nullptr, s.key_type);
  if (chunk->Status) return;
  Send(chunk, kActionSort, 0, 0, 0, 0, SortOrder(numeric, reverse), s.options, kAllRows, chunk);
}

bool OptionYes(const char* options, const char* key) {
  char value[kOptionValueMax + 1];
  return GetOptionValue(options, key, value) > 0 && CompareAsciiNoCase(value, "Yes") == 0;
}

// The key cell of secondary key n: "SecondaryColn=", else "SecondaryRown=".
uint32_t SecondaryKeyCell(const char* options, int n) {
  char key[32];
  char value[kOptionValueMax + 1];
  std::snprintf(key, sizeof key, "SecondaryCol%d=", n);
  if (GetOptionValue(options, key, value) <= 0) {
    std::snprintf(key, sizeof key, "SecondaryRow%d=", n);
    if (GetOptionValue(options, key, value) <= 0) return 0;
  }
  return uint32_t(std::atol(value));
}

void SortBySecondaryKey(KavelRTChunk* chunk, int n, const RowSortSettings& s) {
  const uint32_t cell = SecondaryKeyCell(s.options, n);
  if (!cell) return;
  char key[32];
  std::snprintf(key, sizeof key, "SecondaryReverse%d=", n);
  const bool reverse = OptionYes(s.options, key);
  std::snprintf(key, sizeof key, "SecondaryNumeric%d=", n);
  const bool numeric = OptionYes(s.options, key);
  SortRowsBy(chunk, cell, numeric, reverse, s);
}

}  // namespace

int KavelRTChunk::MergeCells(uint16_t Top, uint16_t Left, uint16_t Bottom, uint16_t Right) {
  return Guarded(this, [&]() -> int {
    Status = 0;
    // The margins of the range's first cell, then the merge itself.
    Send(this, kActionMergeMargins, Top, Left, Bottom, Right, nullptr, nullptr);
    Send(this, kActionMergeCells, Top, Left, Bottom, Right, nullptr, nullptr);
    return Status == 0 ? 1 : 0;
  }, 0);
}

uint16_t KavelRTChunk::SplitCells() {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    return Send(this, kActionSplitCells, 0, 0, 0, 0, nullptr, nullptr);
  });
}

void KavelRTChunk::SetCellBorders(const char* Top, const char* Bottom, const char* Left, const char* Right) {
  Guarded(this, [&] {
    char code[5] = {BorderLetter(Top), BorderLetter(Bottom), BorderLetter(Left), BorderLetter(Right), 0};
    Status = 0;
    Send(this, kActionSetCellBorders, 0, 0, 0, 0, code, nullptr);
  });
}

void KavelRTChunk::SetCellColor(const char* Color) {
  Guarded(this, [&] {
    if (!Session || !Session->Globals) return;
    SessionGlobals* g = Session->Globals;
    uint16_t flags = 0;
    if (ParseColor(Color, ClientPreference(Session), &g->ColorIndex, &g->ColorRGB, &flags)) return;
    Status = 0;
    Send(this, kActionSetCellColor, flags, 0, 0, 0, Color, nullptr);
  });
}

uint16_t KavelRTChunk::Sort(const char* key_type, int numeric, int reverse) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    Send(this, kActionSortKeys, 0, 0, 0, 0, nullptr, SortKeyType(key_type, LastLevelType));
    if (Status) return Status;
    return Send(this, kActionSort, 0, 0, 0, 0, SortOrder(numeric != 0, reverse != 0), nullptr, nullptr, this);
  });
}

uint16_t KavelRTChunk::SortByRow(uint16_t Row, int SkipTitle, int NumericSort, int ReverseSort, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    if (LastLevelType != CHUNK_TABLE) return kStatusNotATable;
    char value[kOptionValueMax + 1];
    RowSortSettings s{"TEXT", uint32_t(SkipTitle ? 1 : 0), 1, options};
    if (options && GetOptionValue(options, "SortBy=", value) > 0 &&
        (CompareAsciiNoCase(value, "TabLabel") == 0 || CompareAsciiNoCase(value, "RowLabel") == 0))
      s.key_type = "TabLabel";
    if (options && GetOptionValue(options, "TitleRows=", value) > 0) {
      const long rows = std::atol(value);
      s.title_rows = rows > 0 ? uint32_t(rows) : 0;
      if (!s.title_rows) s.skip_title = 0;
    }
    // Least significant first: each key is a full sort of the rows.
    for (int n = kSecondaryKeys; n >= 1 && options && Status == 0; --n) SortBySecondaryKey(this, n, s);
    if (Status == 0) SortRowsBy(this, Row, NumericSort != 0, ReverseSort != 0, s);
    if (Status == kStatusNothingToSort) Status = 0;
    return Status;
  });
}

uint16_t KavelRTChunk::ChangeTable(const char* TableProperties, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    if (!TableProperties || !length || !Session) return 0;
    // The caller's text is read, never written: the request takes a copy cut
    // at the length given.
    const size_t own = strnlen(TableProperties, length);
    auto* copy = static_cast<char*>(TARNO_ALLOC(Session, own + 1, 0));
    if (!copy) return kStatusOutOfMemory;
    std::memcpy(copy, TableProperties, own);
    copy[own] = 0;
    Status = 0;
    Send(this, kActionChangeTable, 0, 0, 0, 0, copy, nullptr);
    TARNO_FREE(Session, copy);
    return Status;
  });
}
