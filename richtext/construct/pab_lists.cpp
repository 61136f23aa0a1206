// List styles of paragraph definitions: which style a definition has, and
// giving or taking one.
#include "richtext/construct/pab_utils.h"
#include "richtext/model/model.h"

namespace {

// Translates between list-style words and the flag bits of a paragraph definition. One table
// serves both directions: testing compares a definition with a row, and giving a style sets that
// row's bits. Giving does not clear an earlier style, so RemoveParagraphList comes first when a
// style is replaced.
constexpr uint16_t kBulletList = 0x0400;
constexpr uint16_t kNumberedList = 0x1000;
constexpr uint16_t kStyleBits = 0x3802;

struct ListStyle {
  uint32_t word;
  uint16_t list;   // bit of the paragraph flags
  uint16_t style;  // bits of paragraph flags 2
};
// In the order of the style words.
constexpr ListStyle kStyles[] = {
    {kListBullet, kBulletList, 0},          {kListNumbers, kNumberedList, 0},
    {kListChecked, kBulletList, 0x0002},    {kListCircle, kBulletList, 0x0800},
    {kListSquare, kBulletList, 0x1000},     {kListUnchecked, kBulletList, 0x2000},
    {kListLowerAlpha, kNumberedList, 0x1802}, {kListLowerRoman, kNumberedList, 0x1002},
    {kListUpperAlpha, kNumberedList, 0x1800}, {kListUpperRoman, kNumberedList, 0x0802},
};

}  // namespace

bool ParagraphHasListStyle(const CDPABDEFEXT* d, uint32_t style) {
  if (style == kListAny) return (d->Flags & (kBulletList | kNumberedList)) != 0;
  for (const ListStyle& s : kStyles) {
    if (s.word != style) continue;
    const uint16_t other = s.list == kBulletList ? kNumberedList : kBulletList;
    // The style bits must match exactly: a numbered list with 0x1802 is lower alpha, not lower
    // roman, although it contains 0x1002.
    return (d->Flags & s.list) && !(d->Flags & other) && (d->Flags2 & kStyleBits) == s.style;
  }
  return false;
}

bool ParagraphHasAnyListStyle(const CDPABDEFEXT* d, uint32_t styles) {
  // The words are single bits, so doubling from 0x001 to 0x400 visits each of them.
  for (uint32_t bit = kListAny; bit <= kListUpperRoman; bit <<= 1)
    if ((styles & bit) && ParagraphHasListStyle(d, bit)) return true;
  return false;
}

void RemoveParagraphList(CDPABDEFEXT* d) {
  d->Flags = uint16_t(d->Flags & ~(kBulletList | kNumberedList));
  d->Flags2 = uint16_t(d->Flags2 & ~kStyleBits);
}

// Bits are only added: circle (0x0800) followed by square (0x1000) leaves 0x1800, which matches no
// bullet style. An unknown word changes nothing.
void GiveParagraphListStyle(CDPABDEFEXT* d, uint32_t style) {
  if (style == kListAny) style = kListBullet;
  for (const ListStyle& s : kStyles) {
    if (s.word != style) continue;
    d->Flags = uint16_t(d->Flags | s.list);
    d->Flags2 = uint16_t(d->Flags2 | s.style);
    return;
  }
}
