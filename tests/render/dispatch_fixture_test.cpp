// Every composite value of the real notes through the record loop and its
// dispatch as HTML: no failure, and every element the run opened is
// closed. Then seeded mutations of the same values (stored lengths and
// signatures, loaded signatures, lengths and fonts, document markers):
// a status, never a crash or a read outside a record.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::FixtureComposite;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Opening and closing tags of the elements the text and dispatch write.
void ExpectBalanced(const std::string& out) {
  struct Pair {
    const char* open;
    const char* close;
  } pairs[] = {{"<span", "</span>"}, {"<div", "</div>"}, {"<a ", "</a>"},   {"<b>", "</b>"},
               {"<i>", "</i>"},      {"<u>", "</u>"},   {"<font", "</font>"}, {"<p>", "</p>"}};
  for (const Pair& p : pairs) EXPECT_EQ(Count(out, p.open), Count(out, p.close)) << p.open;
}

TEST(DispatchFixtures, EveryValueRendersAndClosesWhatItOpened) {
  TARNO_REQUIRE_FIXTURES();
  const char* const kOptions[] = {"", "StandardFontTags=Yes MakeURLHotspots=Yes PreserveTabs=3",
                                  "BrixLinks=Yes PreserveSpaces=Yes MakeURLHotspots=Yes"};
  testsupport::RenderHarness harness;
  size_t values = 0, with_text = 0;
  for (const FixtureComposite& value :
       testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    for (const char* options : kOptions) {
      const testsupport::RenderResult r =
          harness.Render({"HTML", options, false, false, "", 1u << 20});
      // 546: a language run whose name the note's text properties would give
      // (the stand-in note holds only the rich text items).
      EXPECT_TRUE(r.status == 0 || r.status == 546) << options << " " << r.status;
      ExpectBalanced(r.output);
      EXPECT_EQ(harness.context()->ElementStack, nullptr);
      if (!r.output.empty()) ++with_text;
    }
    ++values;
  }
  EXPECT_GT(values, 0u);
  EXPECT_GT(with_text, 0u);
}

const uint16_t kDispatchSignatures[] = {
    153,    163,    164,    165,    207,    208,    209,    0xFFFB, 183,    221,    222,
    0xFF68, 0xFF7E, 0xFFA9, 0xFFAD, 0xFF85, 0xFFE4, 0xFF8A, 0xFF8F, 0xFF91, 0xFF92, 0xFFAC,
    0xFFC9, 0xFFCB, 0xFFCC, 0xFFCD, 129,    131,    110,    111,    127,    170,    174,
    210,    98,     0xFFC3, 0xFF5C, 0xFF82, 166,    108};

// A text record of marker text as the exports write it, or a broken one.
Bytes MarkerText(std::mt19937& rng) {
  static const char* const kMarkers[] = {
      "[<!--$hDB=1$unid=0123456789ABCDEF0123456789ABCDEF-->]", "[<!--$hNote=1-->]",
      "[<!--$hDB=99999999999$unid=ZZ-->]", "[<!--$hNote=-->]", "[<!--$hDB=$-->]", "[<]",
      "[<!--$hNote=12", "[<!--$hDB=4$unid=0123-->]"};
  std::string text = kMarkers[rng() % std::size(kMarkers)];
  if (rng() % 3 == 0) text[rng() % text.size()] = static_cast<char>(rng());
  return testsupport::TextRecord(text);
}

// The stored records with some length and signature bytes changed and some
// marker texts added.
Bytes MutateStored(const Bytes& records, std::mt19937& rng) {
  Bytes out = records;
  const auto spans = testsupport::RecordSpans(out);
  for (const auto& [offset, length] : spans) {
    if (rng() % 40 != 0) continue;
    const size_t at = offset + (rng() % 2 ? 0 : 2 + rng() % 2);
    if (at < out.size()) out[at] = static_cast<uint8_t>(rng());
  }
  for (int i = rng() % 3; i > 0; --i) {
    Bytes marker = MarkerText(rng);
    testsupport::PadToEven(marker);
    size_t at = out.size();
    if (!spans.empty()) at = spans[rng() % spans.size()].first;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), marker.begin(), marker.end());
  }
  return out;
}

struct SavedNode {
  cdrecord_info* node;
  uint16_t type;
  uint32_t length;
};

// Loaded records given other signatures, shorter lengths and other fonts;
// what is changed is remembered so that the list can be released as loaded.
std::vector<SavedNode> MutateLoaded(const std::vector<cdrecord_info*>& records, std::mt19937& rng) {
  std::vector<SavedNode> saved;
  for (cdrecord_info* r : records) {
    if (rng() % 12 != 0) continue;
    saved.push_back({r, r->record_type, r->record_length});
    switch (rng() % 3) {
      case 0:
        r->record_type = kDispatchSignatures[rng() % std::size(kDispatchSignatures)];
        break;
      case 1:
        r->record_length = r->record_length ? static_cast<uint32_t>(rng() % r->record_length) : 0;
        break;
      default:
        for (uint32_t i = 4; i < 8 && i < r->record_length; ++i)
          r->data[i] = static_cast<uint8_t>(rng());
    }
  }
  return saved;
}

TEST(DispatchFixtures, SeededMutationsEndWithAStatus) {
  TARNO_REQUIRE_FIXTURES();
  const std::vector<FixtureComposite> values =
      testsupport::FixtureComposites(testsupport::FixtureNotes());
  ASSERT_FALSE(values.empty());
  const char* const kOptions[] = {"BrixLinks=Yes MakeURLHotspots=Yes",
                                  "StandardFontTags=Yes BrixLinksSections=Yes SectionsInCSS=Yes",
                                  "PreserveSpaces=Yes PreserveTabs=2 ReplaceWingdings=Yes"};
  std::mt19937 rng(2317);
  testsupport::RenderHarness harness;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 150; ++round) {
    FixtureComposite value = values[rng() % values.size()];
    SCOPED_TRACE(value.note->folder + " " + value.item_name + " round " + std::to_string(round));
    value.records = MutateStored(value.records, rng);
    harness.SetComposite(value);
    const char* options = kOptions[rng() % std::size(kOptions)];
    render_info* c = harness.Prepare({"HTML", options, false, false, "", 1u << 18});
    if (rng() % 4 == 0) RegisterCapsuleHandle(c, kCapsuleNote, 1);
    const uint32_t own_note = harness.item().Handle;
    const std::vector<SavedNode> saved = MutateLoaded(harness.Records(), rng);
    const testsupport::RenderResult r = harness.Run();
    harness.item().Handle = own_note;  // a marker may have switched it
    for (const SavedNode& s : saved) {
      s.node->record_type = s.type;
      s.node->record_length = s.length;
    }
    EXPECT_LT(r.output.size(), 1u << 18);
    EXPECT_TRUE(r.status == 0 || r.status == 263 || r.status == 546 || r.status == 1027)
        << r.status;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

}  // namespace
