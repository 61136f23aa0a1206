// The conversion table: for each record signature, the platform structure
// type of its fixed part and the size of that part in host layout.
#include "richtext/records/conversion_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

#include "platform/odsconv.h"

namespace {

// Sorted by signature. A host size of 0 marks a record without a fixed size.
// Signature 82 has no single structure: its fixed part is two 16-bit words
// and four 32-bit values.
constexpr ConversionEntry kConversionTable[] = {
    {82, 0, 20},
    {89, 912, 32},
    {96, 836, 18},
    {97, 835, 24},
    {98, 834, 10},
    {99, 822, 44},
    {106, 810, 90},
    {107, 809, 72},
    {108, 808, 18},
    {110, 766, 6},
    {111, 766, 6},
    {114, 645, 8},
    {124, 706, 10},
    {125, 705, 28},
    {127, 231, 2},
    {128, 114, 24},
    {129, 109, 2},
    {131, 111, 4},
    {134, 114, 24},
    {140, 72, 6},
    {141, 97, 44},
    {149, 162, 38},
    {150, 163, 18},
    {151, 164, 6},
    {152, 165, 6},
    {153, 166, 28},
    {154, 171, 10},
    {155, 172, 10},
    {156, 173, 10},
    {157, 170, 16},
    {158, 167, 22},
    {159, 168, 22},
    {160, 169, 16},
    {163, 176, 14},
    {164, 177, 18},
    {165, 178, 6},
    {166, 188, 44},
    {170, 231, 2},
    {174, 231, 2},
    {183, 343, 28},
    {184, 344, 42},
    {185, 345, 18},
    {186, 346, 42},
    {188, 359, 6},
    {189, 360, 28},
    {192, 407, 42},
    {194, 466, 42},
    {197, 541, 10},
    {199, 555, 6},
    {207, 176, 14},
    {208, 177, 18},
    {209, 178, 6},
    {210, 645, 8},
    {211, 645, 8},
    {221, 577, 6},
    {222, 578, 6},
    {223, 579, 4},
    {224, 580, 4},
    {225, 581, 14},
    {226, 582, 4},
    {0xFF5A, 631, 26},
    {0xFF5B, 631, 26},
    {0xFF5C, 857, 48},
    {0xFF5D, 849, 62},
    {0xFF5E, 848, 28},
    {0xFF5F, 847, 16},
    {0xFF65, 695, 18},
    {0xFF66, 637, 32},
    {0xFF68, 909, 16},
    {0xFF69, 818, 158},
    {0xFF6D, 767, 28},
    {0xFF70, 765, 6},
    {0xFF71, 631, 26},
    {0xFF73, 756, 26},
    {0xFF74, 230, 12},
    {0xFF75, 629, 12},
    {0xFF76, 728, 28},
    {0xFF77, 722, 42},
    {0xFF78, 631, 26},
    {0xFF79, 719, 108},
    {0xFF7A, 708, 26},
    {0xFF7B, 708, 26},
    {0xFF7E, 230, 12},
    {0xFF80, 833, 156},
    {0xFF82, 110, 70},
    {0xFF84, 112, 34},
    {0xFF85, 113, 8},
    {0xFF87, 115, 0},
    {0xFF88, 116, 0},
    {0xFF8A, 118, 36},
    {0xFF8B, 119, 6},
    {0xFF8E, 117, 43},
    {0xFF8F, 68, 12},
    {0xFF91, 72, 6},
    {0xFF92, 97, 44},
    {0xFFA1, 174, 288},
    {0xFFA2, 175, 8},
    {0xFFA7, 218, 18},
    {0xFFA8, 219, 8},
    {0xFFA9, 230, 12},
    {0xFFAB, 237, 16},
    {0xFFAC, 308, 12},
    {0xFFAD, 230, 12},
    {0xFFB0, 342, 20},
    {0xFFB1, 482, 12},
    {0xFFB2, 492, 6},
    {0xFFB3, 493, 6},
    {0xFFBB, 358, 14},
    {0xFFBE, 340, 22},
    {0xFFBF, 350, 50},
    {0xFFC1, 379, 48},
    {0xFFC3, 508, 8},
    {0xFFC4, 515, 24},
    {0xFFC6, 554, 16},
    {0xFFC8, 556, 8},
    {0xFFC9, 560, 16},
    {0xFFCA, 561, 12},
    {0xFFCB, 559, 10},
    {0xFFCC, 564, 8},
    {0xFFCD, 565, 8},
    {0xFFCE, 566, 12},
    {0xFFDC, 695, 18},
    {0xFFE3, 583, 140},
    {0xFFE4, 113, 8},
    {0xFFE5, 508, 8},
    {0xFFE6, 621, 46},
    {0xFFE7, 622, 42},
    {0xFFE8, 610, 14},
    {0xFFE9, 742, 14},
    {0xFFEA, 611, 62},
    {0xFFEC, 620, 270},
    {0xFFED, 615, 32},
    {0xFFEE, 623, 10},
    {0xFFEF, 626, 24},
    {0xFFF0, 627, 50},
    {0xFFF1, 628, 36},
    {0xFFF2, 629, 12},
    {0xFFF4, 632, 34},
    {0xFFF5, 633, 30},
    {0xFFF6, 631, 26},
    {0xFFF7, 636, 36},
    {0xFFF8, 561, 12},
    {0xFFF9, 637, 32},
    {0xFFFB, 640, 44},
    {0xFFFC, 646, 58},
    {0xFFFD, 674, 116},
    {0xFFFE, 672, 80},
    {0xFFFF, 816, 64},
};

// Compares each row with the one before it. Using >= rejects equal signatures as well as
// descending ones, so a signature can have only one row.
constexpr bool SortedBySignature() {
  for (size_t i = 1; i < std::size(kConversionTable); ++i) {
    if (kConversionTable[i - 1].signature >= kConversionTable[i].signature) return false;
  }
  return true;
}
// FindConversion searches by halves and would miss rows in an unsorted table, so a row added in
// the wrong place stops the build here.
static_assert(SortedBySignature(), "signatures must be sorted and unique");

}  // namespace

const ConversionEntry* FindConversion(uint16_t signature) {
  const auto* end = std::end(kConversionTable);
  const auto* row = std::lower_bound(
      std::begin(kConversionTable), end, signature,
      [](const ConversionEntry& e, uint16_t s) { return e.signature < s; });
  // lower_bound gives the first row whose signature is not below the one asked for, which need not
  // be a match: 90 lands on the row of 96, and the comparison turns that into null.
  return row != end && row->signature == signature ? row : nullptr;
}

namespace {

// Host sizes of the two hotlink structures. WorkOutPlan compares them with the canonical sizes the
// platform reports.
constexpr uint16_t kHotlinkDataHost = 40;
constexpr uint16_t kHotlinkSmallHost = 8;

// Looks up the row, asks the platform for the canonical sizes, and then decides whether the two
// layouts agree. The sizes of the plain structures are filled in before the early return, so they
// are valid even for a signature without a row.
ConversionPlan WorkOutPlan(uint16_t signature) {
  ConversionPlan plan{};
  plan.entry = FindConversion(signature);
  plan.word = plat::OdsLength(kStructWord);
  plan.dword = plat::OdsLength(kStructDword);
  plan.hotlink_small = plat::OdsLength(kStructHotlinkSmall);
  plan.hotlink_data = plat::OdsLength(kStructHotlinkData);
  const bool little_endian = std::endian::native == std::endian::little;
  // A signature without a row, or with a host size of 0 such as 0xFF87, counts as a plain copy,
  // and its canonical_fixed stays 0.
  if (!plan.entry || plan.entry->host_size == 0) {  // nothing to convert
    plan.copies = true;
    return plan;
  }
  const ConversionEntry& e = *plan.entry;
  // The image extension has no structure type to ask about, so its size is added up from its
  // parts: with 2-byte words and 4-byte dwords, 2 * 2 + 4 * 4 = 20, the host size in its row.
  plan.canonical_fixed = e.signature == kSigImageExtension ? uint16_t(2 * plan.word + 4 * plan.dword)
                                                          : plat::OdsLength(e.structure_type);
  // These sizes are checked for every signature with a fixed size, whether or not its records hold
  // such structures. A single difference therefore turns off copying for all of them.
  const bool plain_sizes = plan.word == 2 && plan.dword == 4 && plan.hotlink_small == kHotlinkSmallHost &&
                           plan.hotlink_data == kHotlinkDataHost;
  // Equal sizes alone are not enough: on a big-endian host the bytes within each value would still
  // be in the other order.
  plan.copies = little_endian && plain_sizes && plan.canonical_fixed == e.host_size;
  return plan;
}

// Slot of a signature as the list holds it, or -1.
int PlanSlot(uint16_t signature) {
  // Low signatures keep their number and those from 0xFF00 up follow them: 130 gives slot 130, and
  // 0xFF85 gives 256 + 133 = 389. ConversionCopies in the header repeats this arithmetic, so the
  // two must change together.
  if (signature < 256) return signature;
  if ((signature & 0xFF00) == 0xFF00) return 256 + (signature & 0xFF);
  return -1;
}

const std::array<ConversionPlan, 512>& Plans() {
  // Built on the first call and kept for the rest of the run; C++ makes the initialisation of a
  // local static happen once even when threads race to it.
  static const std::array<ConversionPlan, 512> plans = [] {
    std::array<ConversionPlan, 512> all{};
    // Turns a slot back into its signature, the reverse of PlanSlot: slot 389 gives 0xFF00 | 133 =
    // 0xFF85.
    for (int i = 0; i < 512; ++i) all[size_t(i)] = WorkOutPlan(uint16_t(i < 256 ? i : 0xFF00 | (i - 256)));
    return all;
  }();
  return plans;
}

}  // namespace

ConversionPlan ConversionPlanFor(uint16_t signature) {
  const int slot = PlanSlot(signature);
  // A signature without a slot is worked out anew on each call. The table has no rows between 256
  // and 0xFEFF, so such a plan has a null entry and copies set.
  return slot >= 0 ? Plans()[size_t(slot)] : WorkOutPlan(signature);
}

// Reduces the plans to one flag per slot, in the same slot order. The array is static, so the
// pointer that ConversionCopies keeps stays valid.
const bool* ConversionCopiesTable() {
  static const std::array<bool, 512> copies = [] {
    std::array<bool, 512> all{};
    for (size_t i = 0; i < all.size(); ++i) all[i] = Plans()[i].copies;
    return all;
  }();
  return copies.data();
}

bool ConversionCopiesOutsideTable(uint16_t signature) { return WorkOutPlan(signature).copies; }

const ConversionEntry* ConversionTableBegin() { return std::begin(kConversionTable); }
// Points one past the last row, so it serves as a loop bound and must not be dereferenced.
const ConversionEntry* ConversionTableEnd() { return std::end(kConversionTable); }
