// The cell-border classes of the head: one class per combination of the
// four border widths of the table cells, for the table renderer to name.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/option_flags.h"
#include "render/paragraph_records.h"
#include "render/style_classes.h"
#include "render/table_navigation.h"
#include "session/session.h"

using namespace pararec;

namespace {

constexpr uint16_t kBorderKeysPerRun = 20;

struct cell_borders {
  int top, right, bottom, left;
};

cell_borders BordersOf(render_info* c, cdrecord_info* cell) {
  cell_borders b{};
  if (Byte(cell, 11) & 0x02) {
    const uint16_t w = Word(cell, 12);
    b = {(w >> 8) & 0xF, (w >> 4) & 0xF, (w >> 12) & 0xF, w & 0xF};
  } else {
    const uint8_t w = Byte(cell, 10);
    b = {(w >> 4) & 3, (w >> 2) & 3, (w >> 6) & 3, w & 3};
  }
  int width = 0;
  if (CompareNeighbourCellBorder(c, cell, 0x000F, b.left, &width, 0) == 0) b.left = width;
  if (Byte(cell, 15) == 1 && CompareNeighbourCellBorder(c, cell, 0xF000, b.bottom, &width, 0) == 0)
    b.bottom = width;
  return b;
}

// One character per width (0 to 9, then a to f), top, right, bottom, left:
// four characters that no two combinations share.
void BorderKey(const cell_borders& b, char* key) {
  static const char kDigits[] = "0123456789abcdef";
  key[0] = kDigits[b.top & 0xF];
  key[1] = kDigits[b.right & 0xF];
  key[2] = kDigits[b.bottom & 0xF];
  key[3] = kDigits[b.left & 0xF];
  key[4] = '\0';
}

void Side(std::string* out, const char* name, int width) {
  char text[64];
  if (width)
    std::snprintf(text, sizeof text, "%s%dpx solid black; ", name, width);
  else
    std::snprintf(text, sizeof text, "%snone; ", name);
  *out += text;
}

std::string ClassText(const cell_borders& b, const char* key) {
  std::string text = std::string("td.brdr") + key + " {";
  if (b.top == b.right && b.top == b.bottom && b.top == b.left) {
    char all[48];
    if (b.top)
      std::snprintf(all, sizeof all, "border:%dpx solid black", b.top);
    else
      std::snprintf(all, sizeof all, "border:none; ");
    text += all;
  } else {
    Side(&text, "border-top:", b.top);
    Side(&text, "border-left:", b.left);
    Side(&text, b.right ? "border-right: " : "border-right:", b.right);
    Side(&text, b.bottom ? "border-bottom: " : "border-bottom:", b.bottom);
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}

bool KnownKey(const render_info* c, const char* key) {
  for (uint16_t i = 0; i < c->BorderClassCount && i < kBorderClassSlots; ++i)
    if (std::strcmp(c->BorderClassKeys[i], key) == 0) return true;
  return false;
}

}  // namespace

void NoteLevelCell(render_info* c, cdrecord_info* cell) {
  const uint16_t level = c->TableLevel < kTableLevels ? c->TableLevel : kTableLevels - 1;
  c->LevelFirstCell[level] = cell;
}

void AddBorderClass(render_info* c, cdrecord_info* cell, class_walk_state* s) {
  NoteLevelCell(c, cell);
  const cell_borders b = BordersOf(c, cell);
  s->cell_left = Word(cell, 4);
  s->cell_right = Word(cell, 6);
  if (c->OptionFlagsA & genopt::StandardFontTags) return;
  char key[5];
  BorderKey(b, key);
  if (KnownKey(c, key) || c->BorderClassCount >= kBorderKeysPerRun) return;
  const std::string text = ClassText(b, key);
  auto* copy = static_cast<char*>(TARNO_ALLOC(c->Session, static_cast<uint32_t>(text.size() + 1), 0));
  if (!copy) return;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  std::memcpy(c->BorderClassKeys[c->BorderClassCount], key, sizeof key);
  c->BorderClassTexts[c->BorderClassCount++] = copy;
}
