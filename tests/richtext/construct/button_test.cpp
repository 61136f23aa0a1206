// Buttons, action hotspots, popups and embedded controls written by the
// hotspot action from the kind, code and label that AppendHotspot lends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/hotspot_sign.h"
#include "tests/richtext/construct/construct_fixture.h"
#include "tests/support/signing_key.h"
#include "richtext/model/action_context.h"

namespace constructtest {
namespace {

constexpr uint16_t kBegin = 221, kEnd = 222, kText = 0xFF85;
// These go in as the code kind and come back in the flags of the hotspot record, joined with bits
// the action adds, such as kFormula | 0x0C for a button.
constexpr uint32_t kFormula = 0x10, kJavaScript = 0x200000, kComputedText = 0x40000;

// The message handler is a plain function with no context argument, so it reaches the running
// test's list through this pointer. It is null outside a test.
std::vector<std::string>* g_messages = nullptr;
[[nodiscard]] plat::STATUS Capture(const char* text, uint16_t) {
  // Makes a string of its own, so the text need not outlive the call.
  if (g_messages) g_messages->push_back(text);
  return 0;
}

class Buttons : public ConstructTest {
 protected:
  void SetUp() override {
    ConstructTest::SetUp();
    // Set before the handler goes in, so that no message arrives without a list to take it.
    g_messages = &messages_;
    plat::SetHostMessageHandler(Capture);
  }
  void TearDown() override {
    // The handler goes before the pointer, the reverse of the setup. The key is removed after
    // every test, because tests that expect unsigned hotspots depend on there being none.
    plat::SetHostMessageHandler(nullptr);
    g_messages = nullptr;
    testsupport::RemoveSigningKey();
  }
  // A compiled formula as AppendHotspot lends it.
  static std::string Compiled(const char* formula) {
    plat::DHANDLE handle = 0;
    uint32_t length = 0;
    EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0);
    // Copied by length, since compiled code may hold zero bytes. The copy is made while the memory
    // is locked; only then is it unlocked and freed.
    std::string code(static_cast<const char*>(plat::MemLock(handle)), length);
    plat::MemUnlock(handle);
    plat::MemFree(handle);
    return code;
  }
  // Text code as AppendHotspot lends it: the text and its terminator.
  static std::string TextCode(const std::string& text) { return text + '\0'; }

  // Sets up the body again before every append, which lets a test call it in a loop and still get
  // back just the records of the latest call.
  std::vector<Bytes> Hotspot(uint16_t kind, uint32_t code_kind, const std::string& code, const char* properties,
                             const char* label, uint16_t expected_status = 0) {
    UseBody({"Body text"});
    EXPECT_EQ(AppendHotspot(kind, code_kind, code, properties, label), expected_status) << properties;
    return Added();
  }
  std::vector<Bytes> Direct(uint16_t kind, uint32_t code_kind, const std::string& code, const char* properties,
                            const char* label, plat::STATUS* status) {
    // The code is copied into a member, so it outlasts the temporary strings that tests pass in.
    // This path calls CreateButton itself instead of going through AppendHotspot, and a null label
    // goes in with length 0.
    handed_ = code;
    return ConstructTest::Direct(
        [&](rtaction_info* c) {
          return CreateButton(kind, code_kind, label, uint16_t(label ? std::strlen(label) : 0), properties, 0,
                              handed_, c);
        },
        status);
  }

  // Filled by Capture and not emptied between calls, so a test with several cases clears it before
  // each one it compares.
  std::vector<std::string> messages_;
};

TEST_F(Buttons, ButtonWidthsAreLimitedWithAMessage) {
  // Widths are stored at 1440 to one: 1.5 gives 2160, the least, 0.25, gives 360 and the most,
  // 22.75, gives 32760, still within a signed 16-bit word. Without a property the width is 2, or
  // 2880, and ButtonWidth wins over Width.
  const struct {
    const char* properties;
    uint16_t width;
    const char* message;
  } cases[] = {
      {"ButtonWidth=0.1", 360, "TARNO: Minimum button width of 0.25 used."},
      {"ButtonWidth=30", 32760, "TARNO: Maximum button width of 22.75 used."},
      {"", 2880, nullptr},
      {"Width=1.5", 2160, nullptr},
      {"ButtonWidth=2 Width=1", 2880, nullptr},
  };
  const std::string code = Compiled("@Command([FileSave])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    messages_.clear();
    const std::vector<Bytes> added = Hotspot(3, kFormula, code, c.properties, "Save");
    const Bytes* button = First(added, 0xFFAB);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Word(*button, 6), c.width);
    EXPECT_EQ(Text(*button, 16, 4), "Save");
    // The whole list is compared, so the cases without a message also show that none was sent.
    EXPECT_EQ(messages_, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(Buttons, FitAndWrapSetTheButtonFlags) {
  // Case does not matter, and a few leading letters are enough: min works like Minimum, while FIX
  // and fitted part at the third letter. An unknown fit gives 0, as Maximum does. Wrapping is the
  // default, so it is No that sets a bit.
  const struct {
    const char* properties;
    uint16_t flags;
  } cases[] = {
      {"ButtonFit=Minimum", 0x0400}, {"ButtonFit=FIX", 0x0200}, {"ButtonFit=fitted", 0x0800},
      {"ButtonFit=Maximum", 0},      {"ButtonFit=Other", 0},    {"ButtonWrap=No", 0x0002},
      {"ButtonWrap=YES", 0},         {"ButtonWrap=yes ButtonFit=min", 0x0400},
  };
  const std::string code = Compiled("1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    const std::vector<Bytes> added = Hotspot(3, kFormula, code, c.properties, "B");
    EXPECT_EQ(Word(*First(added, 0xFFAB), 4), c.flags);
  }
}

TEST_F(Buttons, AFormulaButtonIsFramedAndClosed) {
  const std::string code = Compiled("@Command([FileSave])");
  const std::vector<Bytes> added = Hotspot(3, kFormula, code, "", "Save");
  EXPECT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFA9, 0xFFAB, 170, kEnd}));
  // As with the attachment icon, the frame names 0xFFAD and 174 around a 0xFFA9 and 170 pair.
  EXPECT_EQ(Word(added[0], 4), 0xFFAD);
  EXPECT_EQ(Word(added[1], 4), 3);
  // The action adds 0x0C to the formula bit for a button; the bordered action hotspot in the next
  // test gets only 0x04.
  EXPECT_EQ(Dword(added[1], 6), kFormula | 0x0C);
  EXPECT_EQ(Word(added[1], 10), code.size());
  EXPECT_EQ(Text(added[1], 12, code.size()), code);
  EXPECT_EQ(Word(added[4], 4), 174);
}

TEST_F(Buttons, AnActionHotspotCarriesItsLabelAsText) {
  const std::string code = Compiled("@Prompt([Ok]; \"a\"; \"b\")");
  const std::vector<Bytes> added = Hotspot(2, kFormula, code, "AddBorder=Yes", "Press");
  // Kind 2 uses 0xFFAD and 174 for the hotspot pair itself, and its label is a plain text record
  // between them instead of part of a button record.
  EXPECT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFAD, kText, 174, kEnd}));
  EXPECT_EQ(Dword(added[1], 6), kFormula | 0x04);
  EXPECT_EQ(Text(added[2], 8, 5), "Press");
  // The action font of the item: dark green, underlined.
  EXPECT_EQ((Dword(added[2], 4) >> 8) & 0x04, 0x04u);
}

TEST_F(Buttons, SigningFollowsSignAndTheKind) {
  testsupport::InstallSigningKey(data_dir().path(), testsupport::TestSigningKeyPem(0));
  const std::string code = Compiled("FIELD X := 1");
  // Kind 1 is signed unless Sign=No, while kind 2 is signed only when asked. The value of Sign is
  // read without regard to case.
  const struct {
    uint16_t kind;
    const char* properties;
    bool signed_;
  } cases[] = {
      {1, "", true}, {22, "Sign=yes", true}, {1, "Sign=No", false},
      {2, "", false}, {2, "Sign=Yes", true}, {3, "Sign=YES", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.properties);
    const std::vector<Bytes> added = Hotspot(c.kind, kFormula, code, c.properties, "L");
    // The hotspot record has one of two signatures depending on the kind, so the first is tried
    // and then the other.
    const Bytes* begin = First(added, 0xFFA9) ? First(added, 0xFFA9) : First(added, 0xFFAD);
    ASSERT_NE(begin, nullptr);
    const uint32_t flags = Dword(*begin, 6);
    EXPECT_EQ((flags & 0x10000) != 0, c.signed_);
    const size_t data = Word(*begin, 10);
    if (!c.signed_) {
      // Unsigned, the record stops at its data and has no signature length word at all.
      EXPECT_EQ(Word(*begin, 2), 12 + data);
      continue;
    }
    const uint16_t signature_length = Word(*begin, 12 + data);
    // Has to hold before the signature is checked, as the next call reads that many bytes from the
    // record. With 20 data bytes the length word is at 32, the signature starts at 34 and the
    // record is 34 bytes plus the signature.
    ASSERT_EQ(Word(*begin, 2), 12 + data + 2 + signature_length);
    char signer[64];
    // The signature is checked against the data alone; the 12 fixed bytes before it are not
    // passed.
    EXPECT_EQ(plat::VerifyHotspotSignature(begin->data() + 12, uint32_t(data), begin->data() + 14 + data,
                                           signature_length, signer, sizeof signer),
              0);
    EXPECT_STREQ(signer, "Anonymous");
  }
}

TEST_F(Buttons, WithoutAKeyTheHotspotIsWrittenUnsigned) {
  const std::string code = Compiled("1");
  // Sign=Yes without a key is no error: the append still gives status 0, and the signed flag stays
  // clear.
  const std::vector<Bytes> added = Hotspot(1, kFormula, code, "Sign=Yes", "P");
  const Bytes* begin = First(added, 0xFFA9);
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(Dword(*begin, 6) & 0x10000, 0u);
  EXPECT_EQ(Word(*begin, 2), 12 + code.size());
}

TEST_F(Buttons, AJavaScriptButton) {
  const std::string code = TextCode("alert('hi')");
  const std::vector<Bytes> added = Hotspot(3, kJavaScript, code, "ButtonWidth=5", "JS");
  ASSERT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFAD, 0xFFF9, 0xFFDC, 0xFFAB, 170, kEnd}));
  // The hotspot record is only its 12 fixed bytes, because the script goes into records of its
  // own: a header, 0xFFF9, and a segment, 0xFFDC.
  EXPECT_EQ(added[1].size(), 12u);
  EXPECT_EQ(Dword(added[1], 6), kJavaScript | 0x0C);
  EXPECT_EQ(Word(added[2], 8), 1);
  EXPECT_EQ(Dword(added[2], 12), code.size());
  EXPECT_EQ(Word(added[3], 4), 0xFFF9);
  // The 11 characters of the script and its terminator make 12.
  EXPECT_EQ(Word(added[3], 6), 12);
  // The word after the used size is a fixed 20000, whatever the length of the script.
  EXPECT_EQ(Word(added[3], 8), 20000);
  EXPECT_EQ(Text(added[3], 18, 11), "alert('hi')");
  // ButtonWidth=5 would be 7200, but a JavaScript button keeps the default of 2880.
  EXPECT_EQ(Word(added[4], 6), 2880);
  // The common copies follow when asked for.
  const std::vector<Bytes> common = Hotspot(2, kJavaScript, code, "CommonJavaScript=Yes", "J");
  EXPECT_EQ(Signatures(common),
            (std::vector<uint16_t>{kBegin, 0xFFAD, 0xFFF9, 0xFFDC, 0xFF66, 0xFF65, kText, 174, kEnd}));
  // The second segment names its own header, 0xFF66, as the first names 0xFFF9.
  EXPECT_EQ(Word(common[5], 4), 0xFF66);
}

TEST_F(Buttons, PopupsAndComputedText) {
  const std::string formula = Compiled("\"now\"");
  std::vector<Bytes> added = Hotspot(1, kFormula | kComputedText, formula, "Sign=No", "ignored");
  EXPECT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFA9, kText, 170, kEnd}));
  // Only the 8 fixed bytes: computed text writes an empty text record and leaves the label out.
  EXPECT_EQ(added[2].size(), 8u);
  added = Hotspot(22, 0, TextCode("Pop text"), "", "hover");
  EXPECT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFA9, kText, 170, kEnd}));
  EXPECT_EQ(Word(added[1], 4), 22);
  // Plain text code adds no code kind bit, so just the 0x0C is left.
  EXPECT_EQ(Dword(added[1], 6), 0x0Cu);
  EXPECT_EQ(Text(added[1], 12, 8), "Pop text");
  EXPECT_EQ(Text(added[2], 8, 5), "hover");
}

TEST_F(Buttons, APopupLeftUnfinishedStaysOpen) {
  plat::STATUS status = 0;
  std::vector<Bytes> written = Direct(1, 0, TextCode("tip"), "LeaveHotspotUnfinished=Yes", nullptr, &status);
  EXPECT_EQ(status, 0);
  // Neither a text record nor the closing 170 and end record follow, so what is written next falls
  // inside the popup.
  EXPECT_EQ(Signatures(written), (std::vector<uint16_t>{kBegin, 0xFFA9}));
  written = Direct(1, 0, TextCode("tip"), "LeaveHotspotUnfinished=Yes Target=_top", nullptr, &status);
  // With a target the frame's end record is written, but the hotspot's own 170 is still left out.
  EXPECT_EQ(Signatures(written), (std::vector<uint16_t>{kBegin, 0xFFA9, kEnd}));
}

TEST_F(Buttons, TimeZoneControlText) {
  // The sign turns round: Z=5 is west of Greenwich, GMT-05:00. In -3005 the last two digits are
  // hours and those before them minutes, giving GMT+05:30, while the three digits of -130 stay
  // whole as hours. Text is converted only when xTimeZoneCtl=Yes and it starts with Z=; otherwise
  // it is written as given.
  const struct {
    const char* label;
    const char* properties;
    const char* text;
  } cases[] = {
      {"Z=5$DO=1$DL=3 -1 1 10 -1 1", "xTimeZoneCtl=Yes", "GMT-05:00"},
      {"Z=-3005$DO=0", "xTimeZoneCtl=Yes", "GMT+05:30"},
      {"Z=+10", "xTimeZoneCtl=Yes", "GMT-10:00"},
      {"Z=-130$", "xTimeZoneCtl=Yes", "GMT+130:00"},
      {"Z=5$DO=1", "", "Z=5$DO=1"},
      {"Eastern", "xTimeZoneCtl=Yes", "Eastern"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Bytes> added = Hotspot(35, 0, TextCode(""), c.properties, c.label);
    ASSERT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFAD, kText, 0xFFEA, 0xFFF7, 174, kEnd}));
    // Reading it as a C string drops the terminator and whatever follows it in the record.
    EXPECT_EQ(Text(added[2], 8, added[2].size() - 8).c_str(), std::string(c.text));
    EXPECT_EQ(Word(added[3], 4), 28);
    EXPECT_EQ(Word(added[4], 16), 6);
    EXPECT_EQ(Word(added[4], 22), 100);
  }
  const std::vector<Bytes> colour = Hotspot(35, 0, TextCode(""), "ColorCtl=Yes", "#ff0000");
  // This word is 6 in the cases above, with or without xTimeZoneCtl.
  EXPECT_EQ(Word(*First(colour, 0xFFF7), 16), 7);
}

// A control text longer than its limit is cut between two characters.
TEST_F(Buttons, ALongControlTextIsCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE6\x97\xA5");
  // The numbers below depend on this size: after 4094 letters the character takes bytes 4095 to
  // 4097, and the limit falls inside it. The whole character must go, leaving 4094 bytes and no
  // broken half.
  ASSERT_EQ(wide.size(), 3u);
  const std::string label = std::string(4094, 'a') + wide;
  const std::vector<Bytes> added = Hotspot(35, 0, TextCode(""), "", label.c_str());
  const Bytes* text = First(added, kText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(*text, 8, text->size() - 8).c_str(), std::string(4094, 'a'));
}

TEST_F(Buttons, ControlRecordsTakeSizesAndFonts) {
  const std::vector<Bytes> added =
      Hotspot(35, 0, TextCode(""), "CtlWidth=50 CtlHeight=99999 TextCtl=Yes Scrollbars=yes "
                                   "TextFont='Bold 12pt' Sub1Font=+Italic Sub2Font='Red 8pt'", "x");
  const Bytes& control = *First(added, 0xFFEA);
  ASSERT_EQ(control.size(), 62u);
  EXPECT_EQ(Dword(control, 6), 0x4402u);
  // CtlWidth and CtlHeight are taken as stored units, not times 1440, and held to limits: 50 is
  // raised to 120 and 99999 cut to 14400.
  EXPECT_EQ(Word(control, 10), 120);
  EXPECT_EQ(Word(control, 12), 14400);
  const uint32_t first = Dword(control, 14), second = Dword(control, 26), third = Dword(control, 30);
  EXPECT_EQ(first, MakeFontId(1, 0x01, 0, 12));
  // Each sub font builds on the one before. +Italic adds 0x02 to the bold 12 point font, and Red
  // 8pt then changes the size but keeps both styles, 0x03.
  EXPECT_EQ(second, MakeFontId(1, 0x01, 0, 12) | (0x02 << 8));
  EXPECT_EQ(third >> 24, 8u);
  EXPECT_EQ((third >> 8) & 0xFF, 0x03u);
  EXPECT_EQ(Word(control, 36), 0x0009);
  EXPECT_EQ(Word(control, 42), 0x0001);
  messages_.clear();
  const std::vector<Bytes> sized = Hotspot(35, 0, TextCode(""), "Width=0.1 Height=0.167", "x");
  EXPECT_EQ(Word(*First(sized, 0xFFEA), 10), 360);
  // Width and Height are scaled by 1440: 0.167 gives 240.48, stored as 240. Only the width has the
  // 0.25 minimum and its message, so the height stays below 360.
  EXPECT_EQ(Word(*First(sized, 0xFFEA), 12), 240);
  EXPECT_EQ(messages_, (std::vector<std::string>{"TARNO: Minimum embedded control width of 0.25 used."}));
}

TEST_F(Buttons, EmbeddedElements) {
  std::vector<Bytes> added = Hotspot(19, 0, TextCode("MainView"), "Target=_blank", "x");
  EXPECT_EQ(Signatures(added),
            (std::vector<uint16_t>{kBegin, 0xFF71, 0xFFAD, 0xFFF2, 0xFFEA, 0xFFED, 174, kEnd}));
  // The name's length here leaves out the terminator, while the hotspot record's data length below
  // counts it, 9.
  EXPECT_EQ(Word(added[1], 12), 8);
  EXPECT_EQ(Text(added[1], 34, 8), "MainView");
  EXPECT_EQ(Word(added[2], 10), 9);
  EXPECT_EQ(Text(added[3], 12, 6), "_blank");
  // The sizes when no property sets them: 3.5 and 2, times 1440.
  EXPECT_EQ(Word(added[4], 10), 5040);
  EXPECT_EQ(Word(added[4], 12), 2880);
  EXPECT_EQ(Word(added[4], 36), 0x0005);
  EXPECT_EQ(Dword(added[5], 4), 2u);

  const std::string unid = "0123456789ABCDEF0123456789ABCDE";  // 31 digits
  const std::string properties = "REPID=89ABCDEF01234567 VIEWID=00000001000000020000000300000004 UNID=" + unid;
  added = Hotspot(34, 0, TextCode(""), properties.c_str(), "Editor");
  EXPECT_EQ(Signatures(added),
            (std::vector<uint16_t>{kBegin, 0xFF71, 0xFFAD, 0xFFEA, 0xFFFF, 174, kEnd}));
  const Bytes& view = added[1];
  ASSERT_EQ(view.size(), 66u);
  // Each 16-digit group is stored with its second half first, so REPID gives 01234567 and then
  // 89ABCDEF, and the view id 1, 2, 3, 4 comes out as 2, 1, 4, 3.
  EXPECT_EQ(Dword(view, 26), 0x01234567u);
  EXPECT_EQ(Dword(view, 30), 0x89ABCDEFu);
  EXPECT_EQ(Dword(view, 34), 2u);
  EXPECT_EQ(Dword(view, 38), 1u);
  EXPECT_EQ(Dword(view, 42), 4u);
  EXPECT_EQ(Dword(view, 46), 3u);
  // An id one digit short is not read in part: all 16 bytes stay zero, and the record keeps its
  // full size.
  EXPECT_EQ(Bytes(view.begin() + 50, view.end()), Bytes(16, 0));
  const Bytes& label = added[4];
  EXPECT_EQ(Dword(label, 4), 0x05u);
  EXPECT_EQ(Word(label, 8), 6);
  EXPECT_EQ(Text(label, 64, 6), "Editor");
}

TEST_F(Buttons, TargetsAndAttributesFrameAControl) {
  plat::STATUS status = 0;
  const std::vector<Bytes> written = Direct(28, 0, TextCode(""), "Target=_top", nullptr, &status);
  EXPECT_EQ(status, 0);
  // Kind 28 has no hotspot pair of its own. A target alone brings the begin and end records;
  // without one the control record stands by itself.
  EXPECT_EQ(Signatures(written), (std::vector<uint16_t>{kBegin, 0xFFEA, kEnd}));
  const std::vector<Bytes> bare = Direct(28, 0, TextCode(""), "", nullptr, &status);
  EXPECT_EQ(Signatures(bare), (std::vector<uint16_t>{0xFFEA}));
}

TEST_F(Buttons, CodeOrLabelsTooLongForTheirRecordsAreRefused) {
  // Taken once for both calls, which go straight to AppendHotspot because the Hotspot helper would
  // set up the body again. The comparison at the end shows that a refusal leaves no partly written
  // records.
  const std::vector<Bytes> before = StoredRecords();
  // 65000 still fits a 16-bit length, so the refusal comes from a limit on the record and not from
  // a length that wrapped round.
  const std::string label(65000, 'l');
  EXPECT_EQ(AppendHotspot(3, kFormula, Compiled("1"), "", label.c_str()), kStatusBadInput);
  const std::string code(65000, 'c');
  EXPECT_EQ(AppendHotspot(1, 0, code, "", "x"), kStatusBadInput);
  EXPECT_EQ(StoredRecords(), before);
}

}  // namespace
}  // namespace constructtest
