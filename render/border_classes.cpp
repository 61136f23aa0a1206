// The cell-border classes of the head: one class per combination of the
// four border widths of the table cells, for the table renderer to name.
#include "render/border_classes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "render/option_flags.h"
#include "render/paragraph_records.h"
#include "render/style_classes.h"
#include "session/session.h"

using namespace pararec;

namespace {

// Once a run has this many classes, further width combinations are not collected and
// FindBorderClass gives -1 for them.
constexpr uint16_t kBorderKeysPerRun = 20;

// The name brings its own colon. Both forms end in "; " so that sides can be strung together;
// BorderDeclarations cuts the last one.
void Side(std::string* out, const char* name, int width) {
  char text[64];
  if (width)
    std::snprintf(text, sizeof text, "%s%dpx solid black; ", name, width);
  else
    std::snprintf(text, sizeof text, "%snone; ", name);
  *out += text;
}

// Collects the class of the cell's widths unless the run has it or is full.
void CollectBorderClass(render_info* c, const cdrecord_info* cell) {
  // With this flag the cell's borders are not even resolved here, so nothing is kept for the cell
  // either.
  if (c->OptionFlagsA & genopt::StandardFontTags) return;
  const cell_borders b = ResolveAndKeepCellBorders(c, cell);
  char key[5];
  BorderClassKey(b, key);
  if (FindBorderClass(c, key) >= 0 || c->BorderClassCount >= kBorderKeysPerRun) return;
  // The text is stored without a closing brace, so that BorderClassDeclarations can return
  // everything after the opening one as it stands.
  const std::string text = std::string("td.brdr") + key + " {" + BorderDeclarations(b);
  auto* copy = static_cast<char*>(TARNO_ALLOC(c->Session, static_cast<uint32_t>(text.size() + 1), 0));
  // The count has not moved yet, so a failed allocation leaves no key without its text.
  if (!copy) return;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  std::memcpy(c->BorderClassKeys[c->BorderClassCount], key, sizeof key);
  c->BorderClassTexts[c->BorderClassCount++] = copy;
}

}  // namespace

void BorderClassKey(const cell_borders& b, char key[5]) {
  static const char kDigits[] = "0123456789abcdef";
  // The mask keeps the index inside the sixteen digits. Widths 1, 0, 15 and 2 (top, right, bottom,
  // left) give "10f2".
  key[0] = kDigits[b.top & 0xF];
  key[1] = kDigits[b.right & 0xF];
  key[2] = kDigits[b.bottom & 0xF];
  key[3] = kDigits[b.left & 0xF];
  key[4] = '\0';
}

std::string BorderDeclarations(const cell_borders& b) {
  std::string text;
  // Four equal widths take the shorthand: all 1 gives "border:1px solid black", all 0 gives
  // "border:none" once the ending is cut below.
  if (b.top == b.right && b.top == b.bottom && b.top == b.left) {
    char all[48];
    if (b.top)
      std::snprintf(all, sizeof all, "border:%dpx solid black", b.top);
    else
      std::snprintf(all, sizeof all, "border:none; ");
    text = all;
  } else {
    Side(&text, "border-top:", b.top);
    Side(&text, "border-left:", b.left);
    Side(&text, b.right ? "border-right: " : "border-right:", b.right);
    Side(&text, b.bottom ? "border-bottom: " : "border-bottom:", b.bottom);
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}

// Compares five bytes, the terminator included, so key must be a full one from BorderClassKey.
int FindBorderClass(const render_info* c, const char* key) {
  for (uint16_t i = 0; i < c->BorderClassCount && i < kBorderClassSlots; ++i)
    if (std::memcmp(c->BorderClassKeys[i], key, 5) == 0) return i;
  return -1;
}

const char* BorderClassDeclarations(const char* class_text) {
  if (!class_text) return "";
  const char* brace = std::strchr(class_text, '{');
  if (!brace) return class_text;
  return brace[1] == ' ' ? brace + 2 : brace + 1;
}

void NoteLevelCell(render_info* c, cdrecord_info* cell) {
  // Levels too deep for the array share its last slot, where the latest cell replaces the one
  // before.
  const uint16_t level = c->TableLevel < kTableLevels ? c->TableLevel : kTableLevels - 1;
  c->LevelFirstCell[level] = cell;
}

void AddBorderClass(render_info* c, cdrecord_info* cell, class_walk_state* s) {
  NoteLevelCell(c, cell);
  // These two words go into the caller's walk state; AddCSSModeBorderClass has no such state and
  // skips them.
  s->cell_left = Word(cell, 4);
  s->cell_right = Word(cell, 6);
  CollectBorderClass(c, cell);
}

void AddCSSModeBorderClass(render_info* c, cdrecord_info* cell) {
  NoteLevelCell(c, cell);
  CollectBorderClass(c, cell);
}
