// Hotspot, link and element values through the chunk's gateway: pop-up
// texts, section titles, button and anchor texts, borders, target frames,
// pass-through markers, link values, URLs and subform names.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/action_values.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// A second byte of 0xFF belongs to the signature itself; in other records that byte is a length or
// zero and must be left out. Bytes 85 FF give 0xFF85, bytes 83 00 give 131. The record needs at
// least two bytes, since the index is not checked.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads the low byte first, so bytes 10 00 give 16. at() throws on a record that is too short,
// which fails the test instead of reading past the end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }
// The low word comes first, so bytes 00 10 00 00 give 0x1000.
uint32_t Dword(const Bytes& r, size_t at) { return Word(r, at) | uint32_t(Word(r, at + 2)) << 16; }

// The nth record of that signature; empty when there is none.
Bytes FindRecord(const std::vector<Bytes>& records, uint16_t signature, size_t nth = 0) {
  // nth is counted down on matching records alone, because && skips the decrement when the
  // signature differs. With nth 1 the first match turns it to 0 and the second match is returned.
  for (const Bytes& r : records)
    if (Sig(r) == signature && nth-- == 0) return r;
  return {};
}

// Returns the compiled bytes as a string of explicit length, since compiled formulas may contain
// zero bytes. The copy is made while the handle is locked, and the handle is unlocked before it is
// freed.
std::string Compiled(const char* formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  // A fatal ASSERT can be used just in functions that return void, so a failure here is recorded
  // and the function carries on.
  EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0);
  std::string out(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return out;
}

// After the 4-byte header the kind is at byte 4, the flags at 6, the data length at 10 and the
// data at 12. The tests below read these offsets directly.
Bytes Hotspot(uint16_t kind, uint32_t flags, const std::string& data) {
  ByteWriter w;
  w.U16(kind).U32(flags).U16(uint16_t(data.size())).Text(data);
  return Record(0xFFAD, w.Take());
}

// The caption has no length field and runs to the end of the record. It starts at byte 12, or at
// 14 when flag 0x4000000 says that a colour word comes first.
Bytes SectionBar(const std::string& caption, bool coloured = false) {
  ByteWriter w;
  w.U32(coloured ? 0x4000000 : 0).U32(0x0A000001);
  if (coloured) w.U16(5);
  return Record(0xFFAC, w.Text(caption).Take());
}

// The fixed fields fill bytes 4 to 15 and the caption starts at 16, so the caption's length
// follows from the record's length.
Bytes Button(const std::string& caption) {
  ByteWriter w;
  w.U16(2880).U16(3).U32(0x11).U32(0x0C010201).Text(caption);
  return Record(0xFFAB, w.Take());
}

// The text length is at byte 4 and the text at byte 10, after four zero bytes.
Bytes Anchor(const std::string& text) {
  ByteWriter w;
  w.U16(uint16_t(text.size())).U32(0).Text(text);
  return Record(0xFFCB, w.Take());
}

// The text length is at byte 4 and the text at byte 12, after six zero bytes.
Bytes TargetFrame(const std::string& text) {
  ByteWriter w;
  w.U16(uint16_t(text.size())).Zeros(6).Text(text);
  return Record(0xFFF2, w.Take());
}

// A resource record 0xFFF6: server hint, pop-up text, then `between` (the
// link, its index or a named element's bytes), then the main text.
Bytes Resource(uint32_t flags, uint16_t type, const std::string& hint, const std::string& popup,
               const Bytes& between, const std::string& main) {
  // The length words stand in the order main, hint, pop-up, while the texts follow as hint,
  // pop-up, main. The bytes in `between` have no length word of their own, so a reader must know
  // their size to find the main text.
  ByteWriter w;
  w.U32(flags).U16(type).U16(0).U16(uint16_t(main.size())).U16(uint16_t(hint.size()));
  w.U16(uint16_t(popup.size())).Zeros(8).Text(hint).Text(popup).Raw(between).Text(main);
  return Record(0xFFF6, w.Take());
}

// The index counts from 0 into the link table. The texts are zero-terminated strings set one after
// another: pop-up, server hint, anchor.
Bytes IndexedLink(uint16_t index, const std::string& texts) {
  ByteWriter w;
  w.U16(index).Text(texts);
  return Record(0xFF91, w.Take());
}

// The 40-byte link: replica ID, view UNID, note UNID, each word counting up.
Bytes Link() {
  ByteWriter w;
  // Ten different values from 0x11111111 to 0xAAAAAAAA make 10 * 4 = 40 bytes. Since no two are
  // equal, a value read from the wrong place or in the wrong order shows in its digits.
  for (uint32_t i = 0; i < 10; ++i) w.U32(0x11111111u * (i + 1));
  return w.Take();
}

ItemSpec LinkTable() {
  ByteWriter w;
  // The leading word is the number of links, so the one link behind it has index 0.
  w.U16(1).Raw(Link());
  return {"$Links", 0, 0, w.Take()};
}

// Three records come before the ones passed in, so the first of those is at index 3 of the stored
// list. Unlike a body with a closing paragraph, this one ends directly with the text "after".
CdStream Around(std::initializer_list<Bytes> records) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before")};
  for (const Bytes& r : records) body.Add(r);
  return body.Add(TextRecord("after"));
}

class HotspotValues : public EngineTest {
 protected:
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr) {
    KavelRTChunk* chunk = Chunk(definition);
    // Without this an action that writes nothing would seem to repeat the previous answer. For
    // other codes the return area is left alone and keeps whatever was in it.
    if (code % 2 == 1 || code == kActionLinkValue || code == kActionResourceName) {
      session_.ReturnArea[0] = 0;
      session_.ReturnLength = 0;
    }
    session_.ScratchText1[0] = session_.ScratchText3[0] = 0;
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), 0, 0, const_cast<char*>(t1), nullptr, nullptr, nullptr);
    return chunk->Status;
  }
  // The length travels as the second number, so texts with zero bytes inside, or with none at the
  // end, reach the action complete.
  uint16_t Set(const char* definition, uint16_t code, const std::string& text, int32_t n1 = 0) {
    return Ask(definition, code, n1, int32_t(text.size()), text.c_str());
  }
  std::string Returned() const { return std::string(session_.ReturnArea, session_.ReturnLength); }
};

TEST_F(HotspotValues, PopupTextReadsWithoutTrailingZerosAndSetsWithAPad) {
  UseRecords(Around({Hotspot(1, 0, std::string("tip\0\0", 5)), TextRecord("x"), HotspotEndRecord()}));
  ASSERT_EQ(Ask("Everything", kActionPopupTextRead), 0);
  EXPECT_EQ(Returned(), "tip");
  // The cases run on one stored item, each starting from the text the one before left. That is why
  // "wxyz" comes right after "abcd": it meets a text of its own length.
  const struct {
    std::string text;
    uint16_t length_word;
    bool in_place;
  } cases[] = {
      {"abc", 16, false},    // odd: a zero pad counted in the length
      {"abcd", 16, false},
      {"wxyz", 16, true},    // same length: changed in place
      {"", 12, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    ASSERT_EQ(Set("Everything", kActionPopupTextSet, k.text), 0);
    const std::vector<Bytes> records = StoredRecords();
    const Bytes hotspot = FindRecord(records, 0xFFAD);
    ASSERT_FALSE(hotspot.empty());
    // The record length counts the pad but the data length at byte 10 does not. "abc" gives 12 + 3
    // + 1 = 16 with a data length of 3; "abcd" also gives 16, with a data length of 4.
    EXPECT_EQ(Word(hotspot, 2), k.length_word);
    EXPECT_EQ(Word(hotspot, 10), k.text.size());
    EXPECT_EQ(std::string(hotspot.begin() + 12, hotspot.begin() + 12 + long(k.text.size())), k.text);
    if (k.text.size() % 2) {
      EXPECT_EQ(hotspot.back(), 0);
    }
    ASSERT_EQ(Ask("Everything", kActionPopupTextRead), 0);
    EXPECT_EQ(Returned(), k.text);
  }
}

TEST_F(HotspotValues, SectionTitlesOfNestedBarsChangeToo) {
  UseRecords(Around({Hotspot(12, 0, ""), SectionBar("Outer", true), TextRecord("a"), Hotspot(12, 0, ""),
                     SectionBar("Inner"), TextRecord("b"), HotspotEndRecord(), HotspotEndRecord()}));
  ASSERT_EQ(Ask("Section 1", kActionSectionTitleRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "Outer");
  ASSERT_EQ(Set("Section 1", kActionSectionTitleSet, "New"), 0);
  const std::vector<Bytes> records = StoredRecords();
  for (size_t nth : {0u, 1u}) {
    const Bytes bar = FindRecord(records, 0xFFAC, nth);
    ASSERT_FALSE(bar.empty());
    // The outer bar has a colour word, which moves its caption from byte 12 to byte 14.
    const size_t caption = nth == 0 ? 14 : 12;
    // Reading up to a zero works because "New" has an odd length: 14 + 3 = 17 is padded to 18 and
    // 12 + 3 = 15 to 16, so a zero byte follows the title. A title of even length would need its
    // end taken from the record length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bar.data()) + caption), "New");
    EXPECT_EQ(Word(bar, 2) % 2, 0);
  }
  EXPECT_EQ(Word(FindRecord(records, 0xFFAC), 12), 5) << "the colour stays";
  ASSERT_EQ(Ask("Section 1", kActionSectionTitleRead), 0);
  EXPECT_EQ(std::string(session_.ScratchText1).substr(0, 3), "New");
}

// A title longer than a short answer holds is cut before the character
// the cut would split.
TEST_F(HotspotValues, ALongSectionTitleIsCutBetweenWholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  // The title is 4093 + 3 + 3 = 4099 bytes. Keeping the first wide character would make 4096,
  // which is more than the answer holds, so both wide characters are dropped and 4093 bytes
  // remain.
  UseRecords(Around({Hotspot(12, 0, ""), SectionBar(std::string(4093, 'a') + wide + wide), TextRecord("a"),
                     HotspotEndRecord()}));
  ASSERT_EQ(Ask("Section 1", kActionSectionTitleRead), 0);
  EXPECT_EQ(std::string(session_.ScratchText1), std::string(4093, 'a'));
}

TEST_F(HotspotValues, ButtonTextKeepsFlagsSizeAndFont) {
  UseRecords(Around({Hotspot(3, 0, ""), Button("Press"), HotspotEndRecord()}));
  ASSERT_EQ(Ask("Everything", kActionButtonTextRead), 0);
  EXPECT_EQ(Returned(), "Press");
  const Bytes before = FindRecord(StoredRecords(), 0xFFAB);
  ASSERT_EQ(Set("Everything", kActionButtonTextSet, "Go!"), 0);
  const Bytes after = FindRecord(StoredRecords(), 0xFFAB);
  // Bytes 4 to 15 are the fields in front of the caption; a new caption must leave all twelve as
  // they were.
  EXPECT_EQ(Bytes(after.begin() + 4, after.begin() + 16), Bytes(before.begin() + 4, before.begin() + 16));
  // 16 + 3 = 19: the length of a button record is the exact end of its caption, because that is
  // where a reader learns the caption's size. A counted pad would become part of the text.
  EXPECT_EQ(Word(after, 2), 19);
  ASSERT_EQ(Ask("Everything", kActionButtonTextRead), 0);
  EXPECT_EQ(Returned().substr(0, 3), "Go!");
}

TEST_F(HotspotValues, AnchorTextAndBorder) {
  UseRecords(Around({Anchor("top"), Hotspot(11, 0x1008, "http://a"), TextRecord("x"), HotspotEndRecord()}));
  ASSERT_EQ(Ask("Everything", kActionAnchorTextRead), 0);
  EXPECT_EQ(Returned(), "top");
  for (const char* text : {"middle", "a", ""}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(Set("Everything", kActionAnchorTextSet, text), 0);
    const Bytes anchor = FindRecord(StoredRecords(), 0xFFCB);
    ASSERT_FALSE(anchor.empty());
    EXPECT_EQ(Word(anchor, 4), std::strlen(text));
    // The record length is kept even while the text length at byte 4 stays exact: "a" ends at 10 +
    // 1 = 11, so the record is 12 long and the text length is 1.
    EXPECT_EQ(Word(anchor, 2) % 2, 0);
    ASSERT_EQ(Ask("Everything", kActionAnchorTextRead), 0);
    EXPECT_EQ(Returned(), text);
  }
  ASSERT_EQ(Ask("Everything", kActionHotspotBorderRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "FALSE");
  ASSERT_EQ(Ask("Everything", kActionHotspotBorderSet, 0, 1), 0);
  ASSERT_EQ(Ask("Everything", kActionHotspotBorderRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "TRUE");
  // A set bit 8 means no border. Turning the border on takes 0x1008 to 0x1000, and the other flag
  // must survive.
  EXPECT_EQ(Dword(FindRecord(StoredRecords(), 0xFFAD), 6), 0x1000u);
}

TEST_F(HotspotValues, ActionFormulaAndEventScripts) {
  const std::string old_formula = Compiled("@Command([FileSave])");
  ByteWriter event;
  // The 9 is the length of the script text "alert(1);" that follows the ten zero bytes.
  event.U16(0xFF66).U16(9).Zeros(10).Text("alert(1);");
  UseRecords(Around({Hotspot(3, 0x10, old_formula), TextRecord("x"), HotspotEndRecord(),
                     Record(0xFF65, event.Take())}));
  ASSERT_EQ(Ask("Everything", kActionActionFormulaRead), 0);
  EXPECT_EQ(Returned(), old_formula);
  ASSERT_EQ(Ask("Everything", kActionClientJavaScriptRead), 0);
  EXPECT_EQ(Returned(), "alert(1);");
  for (const char* formula : {"@Command([FileCloseWindow]); @True", "1"}) {
    SCOPED_TRACE(formula);
    const std::string compiled = Compiled(formula);
    KavelRTChunk* chunk = Chunk("Everything");
    // This setter takes its formula from the return area and its length from ReturnLength, so both
    // are filled before the call and the text arguments stay null.
    std::memcpy(session_.ReturnArea, compiled.data(), compiled.size());
    session_.ReturnLength = uint16_t(compiled.size());
    chunk->AlterRichText(kActionActionFormulaSet, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(chunk->Status, 0);
    const Bytes hotspot = FindRecord(StoredRecords(), 0xFFAD);
    EXPECT_EQ(Word(hotspot, 10), compiled.size());
    EXPECT_EQ(Word(hotspot, 2) % 2, 0);
    ASSERT_EQ(Ask("Everything", kActionActionFormulaRead), 0);
    EXPECT_EQ(Returned(), compiled);
  }
}

TEST_F(HotspotValues, TargetFrameIsAddedBeforeTheLinksEndOrChangedInPlace) {
  UseRecords(Around({Hotspot(11, 0x1000, "http://a"), TargetFrame("_top"), TextRecord("x"), HotspotEndRecord()}));
  ASSERT_EQ(Ask("URLLink 1", kActionTargetFrameRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "_top");
  UseRecords(Around({Hotspot(11, 0x1000, "http://a"), TextRecord("x"), HotspotEndRecord()}));
  ASSERT_EQ(Set("URLLink 1", kActionTargetFrameSet, "_blank"), 0);
  std::vector<Bytes> records = StoredRecords();
  std::vector<uint16_t> signatures;
  for (const Bytes& r : records) signatures.push_back(Sig(r));
  // A new frame goes between the link's text and its end record 174. Placed after 174 it would no
  // longer belong to the link.
  EXPECT_EQ(signatures, (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 0xFFAD, 0xFF85, 0xFFF2, 174, 0xFF85}));
  ASSERT_EQ(Ask("URLLink 1", kActionTargetFrameRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "_blank");
  ASSERT_EQ(Set("URLLink 1", kActionTargetFrameSet, "main"), 0);
  records = StoredRecords();
  EXPECT_EQ(records.size(), 8u) << "no second frame";
  // Going from "_blank" to "main" shortens the text, so the length at byte 4 has to drop from 6 to
  // 4 in the same record.
  EXPECT_EQ(Word(records[5], 4), 4);
  ASSERT_EQ(Ask("URLLink 1", kActionTargetFrameRead), 0);
  EXPECT_STREQ(session_.ScratchText1, "main");
}

// Every link of the chunk gets the frame: one that has a frame keeps one
// record with the new text, one without gets a record before its end.
TEST_F(HotspotValues, TargetFrameReachesEveryLinkOfTheChunk) {
  const struct {
    const char* name;
    bool first_has_frame;
  } cases[] = {{"neither has a frame", false}, {"the first has one", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), Hotspot(11, 0x1000, "http://a")};
    if (k.first_has_frame) body.Add(TargetFrame("_top"));
    body.Add(TextRecord("a")).Add(HotspotEndRecord()).Add(TextRecord(" "));
    body.Add(Hotspot(11, 0x1000, "http://b")).Add(TextRecord("b")).Add(HotspotEndRecord());
    UseRecords(body);
    ASSERT_EQ(Set("URLLink *", kActionTargetFrameSet, "main"), 0);
    std::vector<uint16_t> signatures;
    std::vector<std::string> frames;
    for (const Bytes& r : StoredRecords()) {
      signatures.push_back(Sig(r));
      // The text is cut out by the length at byte 4, so a pad byte at the end of the record does
      // not get into the comparison.
      if (Sig(r) == 0xFFF2) frames.emplace_back(r.begin() + 12, r.begin() + 12 + Word(r, 4));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"main", "main"}));
    // A frame that was already there keeps its place right after the hotspot, while an added one
    // goes in front of the end record. The second link has no frame in either case, so its order
    // is the same in both.
    const std::vector<uint16_t> link = k.first_has_frame ? std::vector<uint16_t>{0xFFAD, 0xFFF2, 0xFF85, 174}
                                                         : std::vector<uint16_t>{0xFFAD, 0xFF85, 0xFFF2, 174};
    std::vector<uint16_t> expected{0xFF82, 131};
    expected.insert(expected.end(), link.begin(), link.end());
    expected.insert(expected.end(), {0xFF85, 0xFFAD, 0xFF85, 0xFFF2, 174});
    EXPECT_EQ(signatures, expected);
  }
}

TEST_F(HotspotValues, PassthruZeroRemovesEveryMarker) {
  // Two separate pairs are used so that an edit which stops after the first pair fails.
  UseRecords(Around({PlainRecord(0xFFCC, 8), TextRecord("<b>"), PlainRecord(0xFFCD, 8), PlainRecord(0xFFCC, 8),
                     TextRecord("<i>"), PlainRecord(0xFFCD, 8)}));
  ASSERT_EQ(Ask("Everything", kActionPassthruSet, 0), 0);
  for (const Bytes& r : StoredRecords()) {
    EXPECT_NE(Sig(r), 0xFFCC);
    EXPECT_NE(Sig(r), 0xFFCD);
  }
}

TEST_F(HotspotValues, LinkValuesOfDocumentLinksAndResources) {
  // The length is given because a string made from the literal alone would end at the first zero.
  // It counts each terminator: 4 + 5 + 7 = 16.
  const std::string three("pop\0hint\0anchor\0", 16);
  UseItems({CompositeItem("Body", Around({IndexedLink(0, std::string("pop\0", 4))})), LinkTable()});
  const struct {
    int32_t property;
    const char* value;
  } only_popup[] = {
      {kPropertyLinkPopupText, "pop"},
      {kPropertyLinkAnchorText, ""},
      {kPropertyLinkHintServer, ""},
      {kPropertyLinkReplicaID, "2222222211111111"},
      {kPropertyLinkViewUniversalID, "44444444333333336666666655555555"},
      {kPropertyLinkNoteUniversalID, "8888888877777777AAAAAAAA99999999"},
  };
  for (const auto& k : only_popup) {
    SCOPED_TRACE(k.property);
    ASSERT_EQ(Ask("Everything", kActionLinkValue, k.property), 0);
    EXPECT_STREQ(session_.ScratchText3, k.value);
  }
  UseItems({CompositeItem("Body", Around({IndexedLink(0, three)})), LinkTable()});
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkAnchorText), 0);
  EXPECT_STREQ(session_.ScratchText3, "anchor");
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkHintServer), 0);
  EXPECT_STREQ(session_.ScratchText3, "hint");
  // Without a link table an indexed link gives no answer.
  UseRecords(Around({IndexedLink(0, three)}));
  // An index with no table to look it up in is not an error: the status is 0 and the answer is
  // empty, even though the anchor text is in the record itself.
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkAnchorText), 0);
  EXPECT_STREQ(session_.ScratchText3, "");
  // A resource with the link in its record.
  UseRecords(Around({Resource(2, 2, "srv", "tip", Link(), "main")}));
  const struct {
    int32_t property;
    const char* value;
  } resource[] = {{kPropertyLinkHintServer, "srv"},
                  {kPropertyLinkPopupText, "tip"},
                  {kPropertyLinkAnchorText, "main"},
                  {kPropertyLinkReplicaID, "2222222211111111"}};
  for (const auto& k : resource) {
    SCOPED_TRACE(k.property);
    ASSERT_EQ(Ask("Everything", kActionLinkValue, k.property), 0);
    EXPECT_STREQ(session_.ScratchText3, k.value);
  }
}

TEST_F(HotspotValues, FormulaURLsAndSubformNamesReadAsFormulaText) {
  const std::string formula = Compiled("\"http://\" + Server");
  UseRecords(Around({Resource(1, 1, "", "", {}, formula), Hotspot(14, 0x10, Compiled("\"Sub\" + \"form\"")),
                     HotspotEndRecord()}));
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkURL), 0);
  // The compiled bytes are turned back into formula source here. The subform name below does the
  // same but puts "Formula: " in front, so a caller can tell it from a plain name.
  EXPECT_STREQ(session_.ScratchText3, "\"http://\" + Server");
  ASSERT_EQ(Ask("Everything", kActionResourceName, kPropertySubformName), 0);
  EXPECT_STREQ(session_.ScratchText1, "Formula: \"Sub\" + \"form\"");
  // A new URL is plain text: the formula flag goes.
  ASSERT_EQ(Set("Everything", kActionLinkURLSet, "http://plain", kPropertyLinkURL), 0);
  const Bytes resource = FindRecord(StoredRecords(), 0xFFF6);
  ASSERT_FALSE(resource.empty());
  // Bit 1 marks the main text as a compiled formula. Left set, it would make the next read take
  // the plain URL for compiled bytes.
  EXPECT_EQ(Dword(resource, 4) & 1, 0u);
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkURL), 0);
  EXPECT_STREQ(session_.ScratchText3, "http://plain");
}

// With a formula note the subform name is the formula's value; a formula
// that does not evaluate names none, whatever the scratch text held before.
TEST_F(HotspotValues, SubformFormulasEvaluateOnTheFormulaNote) {
  const struct {
    std::string data;
    const char* name;
  } cases[] = {{Compiled("\"Sub\" + \"form\""), "Subform"}, {"no compiled formula", ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(Around({Hotspot(14, 0x10, k.data), HotspotEndRecord()}));
    // Giving the item a note to evaluate on changes the answer from the formula's source to its
    // result.
    item_->EvalNoteHandle = note_;
    KavelRTChunk* chunk = Chunk("Everything");
    // The action is called directly because Ask empties the scratch text first, which would hide
    // an answer left over from earlier.
    std::strcpy(session_.ScratchText1, "left over");
    chunk->AlterRichText(kActionResourceName, uint32_t(kPropertySubformName), 0, 0, 0, nullptr, nullptr, nullptr,
                         nullptr);
    ASSERT_EQ(chunk->Status, 0);
    EXPECT_STREQ(session_.ScratchText1, k.name);
  }
}

TEST_F(HotspotValues, LinkURLChangesOnlyURLLinks) {
  UseRecords(Around({Hotspot(11, 0x1000, "http://old"), TextRecord("x"), HotspotEndRecord(),
                     Hotspot(1, 0, "pop"), TextRecord("y"), HotspotEndRecord()}));
  // The pop-up hotspot has the same signature as the URL link and differs in its kind, so it is
  // kept here to show that the setter looks at the kind. The longer URL moves it in the item, but
  // its bytes must stay equal.
  const Bytes popup = FindRecord(StoredRecords(), 0xFFAD, 1);
  ASSERT_EQ(Set("Everything", kActionLinkURLSet, "http://new.example", kPropertyLinkURL), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(FindRecord(records, 0xFFAD, 1), popup);
  ASSERT_EQ(Ask("Everything", kActionLinkValue, kPropertyLinkURL), 0);
  EXPECT_STREQ(session_.ScratchText3, "http://new.example");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A text no record can hold is refused with 1028, and the item stays as it was.
TEST_F(HotspotValues, TextsNoRecordCanHoldAreRefused) {
  UseRecords(Around({Anchor("top"), Hotspot(1, 0, "pop"), TextRecord("x"), HotspotEndRecord(), Button("b")}));
  const std::vector<Bytes> before = StoredRecords();
  // 70000 is more than the 65535 a 16-bit length word can express, so storing it would wrap the
  // length. The body has an anchor, a pop-up and a button, so the setters for those have a record
  // to work on.
  const std::string huge(70000, 'h');
  for (uint16_t code : {uint16_t(kActionAnchorTextSet), uint16_t(kActionPopupTextSet), uint16_t(kActionButtonTextSet),
                        uint16_t(kActionSetText)}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Set("Everything", code, huge), kStatusBadArgument);
    EXPECT_EQ(StoredRecords(), before);
  }
  // A length of -5 is passed on as an unsigned number just under 2^32, so it must be refused by
  // the same size check and not used for copying.
  EXPECT_EQ(Ask("Everything", kActionAnchorTextSet, 0, -5, "x"), kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), before);
}

// Seeded fuzz: random value texts of any length and bytes through every
// setter give 0 or 1028, and the item loads again each time.
TEST_F(HotspotValues, SeededFuzzOfValueTexts) {
  // The body holds a target for each kind of setter below, so rounds do not pass merely because
  // nothing was found to change.
  const CdStream body = Around({Anchor("top"), Hotspot(11, 0x1000, "http://a"), TextRecord("x"), HotspotEndRecord(),
                                Hotspot(1, 0, "pop"), TextRecord("y"), HotspotEndRecord(), Hotspot(12, 0, ""),
                                SectionBar("Title"), Button("b"), HotspotEndRecord()});
  const struct {
    uint16_t code;
    int32_t n1;
  } setters[] = {{kActionSetText, 0},          {kActionPopupTextSet, 0},  {kActionSectionTitleSet, 0},
                 {kActionAnchorTextSet, 0},    {kActionButtonTextSet, 0}, {kActionTargetFrameSet, 0},
                 {kActionLinkURLSet, kPropertyLinkURL}};
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a round that
  // fails can be run again with the same texts.
  std::mt19937 random(25);
  for (int round = 0; round < 60; ++round) {
    // Walking the list in turn gives each of the seven setters at least eight of the 60 rounds.
    const auto& setter = setters[round % std::size(setters)];
    SCOPED_TRACE(std::to_string(round) + " " + std::to_string(setter.code));
    UseRecords(body);
    // About a third of the rounds draw a length up to 69999, which crosses the 65535 limit; the
    // others stay below 40, where padding and empty texts matter.
    const size_t length = random() % 3 == 0 ? random() % 70000 : random() % 40;
    std::string text(length, ' ');
    for (char& c : text) c = char(random());
    const char* definition = setter.code == kActionTargetFrameSet ? "URLLink 1" : "Everything";
    const uint16_t status = Set(definition, setter.code, text, setter.n1);
    EXPECT_TRUE(status == 0 || status == kStatusBadArgument) << status;
    // The chunks are dropped before the item is opened again, so the last check works from what
    // was stored and not from state a chunk still holds.
    ReleaseChunks();
    EXPECT_EQ(Ask("Everything", kActionLocate), 0);
  }
}

}  // namespace
}  // namespace enginetest
