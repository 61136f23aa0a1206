// The item's normal and internal style mappings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"

namespace {

// Writes each mapping as style.class and a space, in list order, so one comparison checks both
// content and order.
std::string Styles(const _StyleMapping_Info* list) {
  std::string out;
  for (; list; list = list->next) out += std::string(list->style_name) + "." + list->class_name + " ";
  return out;
}

TEST(StyleMappings, InternalMappingsAreAppendedAndFoundByFontId) {
  KavelRTItem item(nullptr);
  item.CreateInternalStyleMapping("font-weight:bold", "b1", 0x0A000105);
  item.CreateInternalStyleMapping("color:red", "r1", 0x0A020001);
  // Both names are too long and must be cut, to 127 and 31 characters.
  item.CreateInternalStyleMapping(std::string(200, 's').c_str(), std::string(50, 'c').c_str(), 7);
  const _StyleMapping_Info* list = item.Backend->InternalStyleMappings;
  // The first two entries take 20 and 13 characters, so 36 reaches three characters into the third
  // and proves the order without spelling out the long name.
  EXPECT_EQ(Styles(list).substr(0, 36), "font-weight:bold.b1 color:red.r1 sss");
  const _StyleMapping_Info* third = list->next->next;
  EXPECT_EQ(std::string(third->style_name), std::string(127, 's'));
  EXPECT_EQ(std::string(third->class_name), std::string(31, 'c'));
  EXPECT_EQ(third->flags, 16);

  // The second argument picks the list: 1 for internal mappings, 0 for normal ones.
  EXPECT_EQ(item.GetStyleMappingByFontID(0x0A020001, 1), list->next);
  EXPECT_EQ(StyleMappingFontID(list->next), 0x0A020001u);
  EXPECT_EQ(item.GetStyleMappingByFontID(0x0A020002, 1), nullptr);
  EXPECT_EQ(item.GetStyleMappingByFontID(0x0A020001, 0), nullptr) << "the normal list is empty";
  item.ClearStyleMappings(1);
  EXPECT_EQ(item.Backend->InternalStyleMappings, nullptr);
  EXPECT_EQ(item.GetStyleMappingByFontID(0x0A020001, 1), nullptr);
  item.CreateInternalStyleMapping("kept", "k", 1);  // freed with the item
}

TEST(StyleMappings, OnlyActiveMappingsOfTheNormalListAreFound) {
  KavelRTItem item(nullptr);
  // Links a node at the head of the normal list, so the newest is found first. The item owns it
  // from then on, and the test must not free it.
  const auto add = [&](uint16_t flags, uint32_t font_id) {
    auto* node = static_cast<_StyleMapping_Info*>(std::calloc(1, sizeof(_StyleMapping_Info)));
    node->flags = flags;
    std::memcpy(node->font, &font_id, 4);
    node->next = item.Backend->StyleMappings;
    item.Backend->StyleMappings = node;
    return node;
  };
  add(1, 42);
  EXPECT_EQ(item.GetStyleMappingByFontID(42, 0), nullptr) << "an option alone is not active";
  // Bit 4 makes a mapping active. The inactive node with the same id stays behind this one and
  // must not be returned.
  _StyleMapping_Info* active = add(4 | 2, 42);
  EXPECT_EQ(item.GetStyleMappingByFontID(42, 0), active);
  // Without an argument the normal list is cleared, where 1 clears the internal one.
  item.ClearStyleMappings();
  EXPECT_EQ(item.Backend->StyleMappings, nullptr);
  add(4, 1);  // freed with the item
}

}  // namespace
