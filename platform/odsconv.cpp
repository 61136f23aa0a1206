// The structure-type table: canonical size of every structure the platform
// stores. Canonical and host layout agree on this platform (packed,
// little-endian), so reading and writing are copies of that size.
#include "platform/odsconv.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace plat {
namespace {

struct OdsRow {
  uint16_t type;
  uint16_t size;
};

// Sorted by type. Types 115 and 116 are records whose whole body is
// variable: only their 4-byte record header (signature and length word) is
// fixed, and that is the size given here.
constexpr OdsRow kOdsTable[] = {
    {0, 2},     // a 16-bit word (the type word of a stored value)
    {1, 4},     // a 32-bit value
    {15, 8},    {29, 10},   {30, 32},   {33, 40},   {42, 2},    {43, 38},   {58, 36},
    {59, 6},    {60, 7},    {68, 12},   {72, 6},    {97, 44},   {109, 2},   {110, 70},
    {111, 4},   {112, 34},  {113, 8},   {114, 24},  {115, 4},   {116, 4},   {117, 43},
    {118, 36},  {119, 6},   {162, 38},  {163, 18},  {164, 6},   {165, 6},   {166, 28},
    {167, 22},  {168, 22},  {169, 16},  {170, 16},  {171, 10},  {172, 10},  {173, 10},
    {174, 288}, {175, 8},   {176, 14},  {177, 18},  {178, 6},   {188, 44},  {218, 18},
    {219, 8},   {230, 12},  {231, 2},   {237, 16},  {308, 12},  {340, 22},  {342, 20},
    {343, 28},  {344, 42},  {345, 18},  {346, 42},  {350, 50},  {358, 14},  {359, 6},
    {360, 28},  {379, 48},  {407, 42},  {428, 46},  {466, 42},  {482, 12},  {492, 6},
    {493, 6},   {508, 8},   {515, 24},  {541, 10},  {554, 16},  {555, 6},   {556, 8},
    {559, 10},  {560, 16},  {561, 12},  {564, 8},   {565, 8},   {566, 12},  {577, 6},
    {578, 6},   {579, 4},   {580, 4},   {581, 14},  {582, 4},   {583, 140}, {610, 14},
    {611, 62},  {615, 32},  {620, 270}, {621, 46},  {622, 42},  {623, 10},  {626, 24},
    {627, 50},  {628, 36},  {629, 12},  {631, 26},  {632, 34},  {633, 30},  {636, 36},
    {637, 32},  {639, 20},  {640, 44},  {645, 8},   {646, 58},  {672, 80},  {674, 116},
    {695, 18},  {705, 28},  {706, 10},  {707, 66},  {708, 26},  {719, 108}, {722, 42},
    {728, 28},  {742, 14},  {756, 26},  {765, 6},   {766, 6},   {767, 28},  {808, 18},
    {809, 72},  {810, 90},  {816, 64},  {818, 158}, {822, 44},  {833, 156}, {834, 10},
    {835, 24},  {836, 18},  {847, 16},  {848, 28},  {849, 62},  {857, 48},  {909, 16},
    {912, 32},
};

constexpr bool StrictlyAscending() {
  for (size_t i = 1; i < std::size(kOdsTable); ++i) {
    if (kOdsTable[i - 1].type >= kOdsTable[i].type) return false;
  }
  return true;
}
static_assert(StrictlyAscending(), "structure types must be sorted and unique");

}  // namespace

uint16_t OdsLength(uint16_t structure_type) {
  const auto* end = std::end(kOdsTable);
  const auto* row = std::lower_bound(std::begin(kOdsTable), end, structure_type,
                                     [](const OdsRow& r, uint16_t t) { return r.type < t; });
  return row != end && row->type == structure_type ? row->size : 0;
}

void OdsReadMemory(const void** src, uint16_t structure_type, void* dst, uint16_t count) {
  if (src == nullptr || *src == nullptr || dst == nullptr) return;
  const size_t bytes = static_cast<size_t>(OdsLength(structure_type)) * count;
  if (bytes == 0) return;
  std::memcpy(dst, *src, bytes);
  *src = static_cast<const char*>(*src) + bytes;
}

void OdsWriteMemory(void** dst, uint16_t structure_type, const void* src, uint16_t count) {
  if (dst == nullptr || *dst == nullptr || src == nullptr) return;
  const size_t bytes = static_cast<size_t>(OdsLength(structure_type)) * count;
  if (bytes == 0) return;
  std::memcpy(*dst, src, bytes);
  *dst = static_cast<char*>(*dst) + bytes;
}

}  // namespace plat
