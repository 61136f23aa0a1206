// Fields, hotspots, layers, attachments, images, HTML and resources
// appended at a chunk: what each method prepares and sends, and what the
// builders make of it where they exist.
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include "copy/copy.h"
#include "zip/zip.h"
#include "format/field_layout.h"
#include "format/record_signatures.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "tests/rtchunk/request_log.h"

namespace {

using chunktest::RequestTest;
using chunktest::SentRequest;
using testsupport::CdStream;

// Fixture of these tests. The constructor stores an item of two paragraphs, "one" and "two"; a
// test that needs other content calls UseRecords or UseItems again, which replaces what the
// constructor set up. Requests gather in sent_ over a whole test, so a test that sends more than
// once clears it before it asks One for the request of the current pass.
class AppendElements : public RequestTest {
 protected:
  AppendElements() { UseRecords(CdStream::TextParagraphs({"one", "two"})); }

  // The temporary stream is destroyed at the end of its statement, which flushes and closes it, so
  // the file is complete on disk before the path is handed to the code under test.
  std::string WriteFile(const char* name, const std::string& bytes) {
    const std::string path = data_dir().File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// Reads a little-endian 16-bit value: the bytes 0x85 0xFF give 0x85 | 0xFF << 8 = 0xFF85. Nothing
// is checked here, so the record must hold at least at + 2 bytes.
uint16_t Word(const testsupport::Bytes& r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }

// Follows the defaults through both stages: first the request that was sent, then the field record
// that the builder stored from it.
TEST_F(AppendElements, FieldWithoutArgumentsIsAnEditableTextFieldNamedUntitled) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendField(), 0);
  const SentRequest r = One(kActionAppendField);
  EXPECT_EQ(r.text1, "Untitled");
  EXPECT_EQ(r.append_flag, 1u);
  EXPECT_EQ(chunk->Status, 0);
  int fields = 0;
  for (const testsupport::Bytes& record : StoredRecords()) {
    // The first word of a record is its signature; the text runs and other records of the item are
    // passed over, and the count after the loop shows that one field was added and not several.
    if (Word(record, 0) != kSigField) continue;
    ++fields;
    EXPECT_EQ(Word(record, cdfield::kDataType), 1280);  // text
    EXPECT_TRUE(Word(record, cdfield::kFlags) & cdfield::kEditable);
    EXPECT_NE(std::string(record.begin(), record.end()).find("Untitled"), std::string::npos);
  }
  EXPECT_EQ(fields, 1);
  // The field blocks are given back.
  for (uint32_t handle : chunk->Context->FieldHandles) EXPECT_EQ(handle, 0u);
}

// An insert uses the same request as an append and differs by the flag alone. The flag is 0 while
// the request is sent and 1 again afterwards; if it stayed 0, a later append on the same chunk
// would go out as an insert.
TEST_F(AppendElements, InsertFieldSendsWithAppendFlagZeroAndRestoresIt) {
  KavelRTChunk* chunk = Chunk("Text 2");
  EXPECT_EQ(chunk->InsertField("Total", "Number", "Computed", "1+1", 3), 0);
  const SentRequest r = One(kActionAppendField);
  EXPECT_EQ(r.text1, "Total");
  EXPECT_EQ(r.append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);
}

// The formula is compiled before the request is sent, so "1+(" ends the call with no request at
// all. The failure path has to give back the field blocks just as the successful one does, hence
// the check of the handles.
TEST_F(AppendElements, FieldWhoseFormulaDoesNotCompileSendsNothing) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_NE(chunk->AppendField("Total", "Number", "Computed", "1+(", 3), 0);
  EXPECT_TRUE(Of(kActionAppendField).empty());
  for (uint32_t handle : chunk->Context->FieldHandles) EXPECT_EQ(handle, 0u);
}

// A length that passes the end of its text: the text ends at its terminator.
TEST_F(AppendElements, FieldTextsEndAtTheirTerminatorWhateverTheLengthSays) {
  KavelRTChunk* chunk = Chunk("Everything");
  // Heap blocks of exactly the text and its terminator: a read that trusted the length of 40 would
  // leave the two or four bytes allocated, which a memory checker reports. A string literal would
  // not show this as dependably.
  const std::unique_ptr<char[]> formula(new char[2]{'1', 0});
  const std::unique_ptr<char[]> choices(new char[4]{'a', ',', 'b', 0});
  EXPECT_EQ(chunk->AppendField("Total", "Check", "Computed", formula.get(), 40, nullptr, 0, nullptr, 0, nullptr,
                               choices.get(), 40),
            0);
  EXPECT_EQ(Of(kActionAppendField).size(), 1u);
}

// The type word is matched without regard to case, and an empty word means a file. With
// "Attach=No" a file goes out as an import request, a "url" as a graphic reference, and the three
// refused kinds must stop before anything is sent.
TEST_F(AppendElements, GraphicKinds) {
  struct Case {
    const char* type;
    uint16_t result;
    uint16_t action;  // 0: nothing sent
    uint32_t n1, n4;
  } cases[] = {
      {"ATTACHMENT", kStatusBadArgument, 0, 0, 0},
      {"buffer", kStatusBadArgument, 0, 0, 0},
      {"PNG", kStatusBadArgument, 0, 0, 0},
      {"url", 0, kActionAppendGraphic, 2, 0},
      {"", 0, kActionAppendImportFile, 1, 1},
      {"File", 0, kActionAppendImportFile, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The requests of the previous row would otherwise still be counted, both by the check that
    // nothing was sent and by One.
    sent_.clear();
    KavelRTChunk* chunk = Chunk("Everything");
    const uint16_t result = chunk->AppendGraphic(c.type, "/nowhere/picture.gif", "Attach=No Width=10");
    // A row whose result is 0 leaves the returned status unchecked; for those rows the test is
    // about the request and its contents.
    if (c.result) {
      EXPECT_EQ(result, c.result);
    }
    if (!c.action) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    const SentRequest r = One(c.action);
    EXPECT_EQ(r.n[0], c.n1);
    EXPECT_EQ(r.n[3], c.n4);
    EXPECT_EQ(r.text1, "/nowhere/picture.gif");
    // The options travel by two ways: an import request finds them lent beside it, while a graphic
    // request carries them as its second text.
    if (c.action == kActionAppendImportFile) {
      EXPECT_EQ(r.options, "Attach=No Width=10");  // lent for the request only
      EXPECT_EQ(r.pab_id, 0);
    } else {
      EXPECT_EQ(r.text2, "Attach=No Width=10");
    }
    // The session's pointer must be null again after the call, whichever request was sent, so that
    // a later request does not meet the options of this one.
    EXPECT_EQ(session_.Globals->GlobalProperties, nullptr);
  }
}

// The same file is attached three times to one note. The first takes its own name, the next two
// find it taken and get Att0 and Att1, each with the ".gif" of the source. The request must name
// the attachment and not the path, since the picture refers to what is stored in the note.
TEST_F(AppendElements, AttachedGraphicTakesAFreeNameWithItsExtension) {
  const std::string path = WriteFile("logo.gif", "GIF89a\1\0\1\0\0\0\0;");
  KavelRTChunk* chunk = Chunk("Everything");
  const char* expected[] = {"logo.gif", "Att0.gif", "Att1.gif"};
  for (const char* name : expected) {
    sent_.clear();
    EXPECT_EQ(chunk->AppendGraphic("FILE", path.c_str(), "Attach=Yes"), 0);
    const SentRequest r = One(kActionAppendGraphic);
    EXPECT_EQ(r.n[0], 1u);
    EXPECT_EQ(r.text1, name);
    EXPECT_EQ(r.text2, "Attach=Yes");
    char stored[256];
    // A status of 0 means that the attachment was found, so each name sent in a request is also
    // checked against the note itself.
    EXPECT_EQ(FindAttachmentByName(item_->Handle, name, 0, stored), 0) << name;
  }
}

// The file is missing, so attaching fails, and the call must stop there: a request sent all the
// same would leave a picture that refers to an attachment the note does not have.
TEST_F(AppendElements, AttachedGraphicThatCannotBeAttachedAddsNoReference) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string missing = data_dir().File("missing.gif");
  EXPECT_NE(chunk->AppendGraphic("FILE", missing.c_str(), "Attach=Yes"), 0);
  EXPECT_TRUE(sent_.empty());
}

// The file is attached only with a picture that refers to it: not where
// the chunk names nothing to add to, nor when the picture's request fails.
TEST_F(AppendElements, AttachedGraphicLeavesNoAttachmentWithoutItsReference) {
  const std::string path = WriteFile("logo.gif", "GIF89a\1\0\1\0\0\0\0;");
  struct Case {
    const char* name;
    const char* definition;
    bool item_gone;
    // The two rows fail differently. A definition that finds nothing, such as "Table 3" in an item
    // without tables, answers 0 and still must leave no attachment; a deleted item makes the
    // request itself fail, and the call answers a status other than 0.
    bool fails;
  } cases[] = {{"a part that is not there", "Table 3", false, false}, {"a failed request", "Everything", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The item is built anew for each row, because the row that deletes "Body" needs one to delete
    // and no row may see what an earlier one left.
    UseRecords(CdStream::TextParagraphs({"one", "two"}));
    if (c.item_gone) {
      ASSERT_EQ(plat::ItemDelete(note_, "Body", 4), 0);
    }
    sent_.clear();
    // The chunk is taken after the item was deleted, so the whole append runs against a note
    // without the item.
    const uint16_t status = Chunk(c.definition)->AppendGraphic("FILE", path.c_str(), "Attach=Yes");
    EXPECT_EQ(status != 0, c.fails);
    char stored[256];
    EXPECT_NE(FindAttachmentByName(note_, "logo.gif", 0, stored), 0) << "no attachment is left";
  }
}

// The icon kind in the first number follows the options: "HorizIcon=YES" gives 0, while "no" or no
// options at all give 1. A null options text must also reach the request as absent, which
// has_options tells apart from an empty one.
TEST_F(AppendElements, FileAttachmentLendsACopyOfItsOptions) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string path = WriteFile("notes.txt", "text");
  struct Case {
    const char* options;
    uint32_t icon_kind;
  } cases[] = {{"HorizIcon=YES", 0}, {"HorizIcon=no", 1}, {nullptr, 1}};
  for (const Case& c : cases) {
    sent_.clear();
    EXPECT_EQ(chunk->AppendFileAttachment(path.c_str(), "Shown.txt", c.options), 0);
    const SentRequest r = One(kActionAppendFileAttachment);
    EXPECT_EQ(r.n[0], c.icon_kind);
    EXPECT_EQ(r.text1, path);
    EXPECT_EQ(r.text2, "Shown.txt");
    EXPECT_EQ(r.has_options, c.options != nullptr);
    if (c.options) {
      EXPECT_EQ(r.options, c.options);
    }
    EXPECT_EQ(session_.Globals->GlobalProperties, nullptr);
  }
  sent_.clear();
  // The status is left unchecked here; what counts is that the insert form sends flag 0 and then
  // puts the chunk's flag back to 1.
  chunk->InsertFileAttachment(path.c_str(), "x", nullptr);
  EXPECT_EQ(One(kActionAppendFileAttachment).append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);
}

// An empty type means "file", and both send kind 1. "none" is accepted but sends nothing, so its
// row has kind 0 like the refused ones; since a result of 0 is not compared in the loop, the
// package tests below check that "NONE" answers 0.
TEST_F(AppendElements, HtmlSourceKinds) {
  struct Case {
    const char* type;
    uint16_t result;
    uint32_t kind;  // 0: nothing sent
  } cases[] = {{"", 0, 1}, {"file", 0, 1}, {"INLINE", 0, 3}, {"BodyContext", 0, 4},
               {"URL", kStatusBadArgument, 0}, {"none", 0, 0}, {"XML", kStatusBadArgument, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    sent_.clear();
    const uint16_t result = Chunk("Everything")->AppendHTML(c.type, "<p>x</p>", "Charset=utf-8");
    if (c.result) {
      EXPECT_EQ(result, c.result);
    }
    if (!c.kind) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    const SentRequest r = One(kActionAppendHTML);
    EXPECT_EQ(r.n[0], c.kind);
    EXPECT_EQ(r.text1, "<p>x</p>");
    EXPECT_EQ(r.text2, "Charset=utf-8");
  }
}

// Follows one session package through its life: a "Package=" option loads it, a call with the same
// path keeps the very same object, and a call without options closes it. "NONE" with a null source
// shows that the package step needs no HTML to work on.
TEST_F(AppendElements, HtmlOpensAndClosesTheSessionPackageByItsOptions) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string zip = data_dir().File("pack.zip");
  {
    // The writer lives in a block of its own and is closed explicitly, so the archive is finished
    // and the writer gone before AppendHTML reads the file.
    zipstorage writer(&session_);
    ASSERT_EQ(writer.OpenZipForWriting(0, zip.c_str()), 0);
    ASSERT_EQ(writer.AddDataToZip("a.css", "p{}", 3, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  }
  const std::string options = "Package=" + zip;
  EXPECT_EQ(chunk->AppendHTML("NONE", nullptr, options.c_str()), 0);
  zipstorage* package = session_.Globals->SessionPackage;
  ASSERT_NE(package, nullptr);
  EXPECT_NE(package->entries, nullptr);
  // A web page is not fetched: "URL" is refused, and the package step runs.
  EXPECT_EQ(chunk->AppendHTML("URL", "http://x", options.c_str()), kStatusBadArgument);
  EXPECT_EQ(session_.Globals->SessionPackage, package);  // the same path keeps it
  // The refusal of "URL" does not shield the package: null options name no package, so the one
  // held is closed even though the call answers an error.
  EXPECT_EQ(chunk->AppendHTML("URL", "http://x", nullptr), kStatusBadArgument);
  EXPECT_EQ(session_.Globals->SessionPackage, nullptr);
}

// A package is kept only for the very path it was loaded from: a path that
// differs only in case, or only far into a long name, is another file.
TEST_F(AppendElements, HtmlPackagesOfOtherPathsAreLoaded) {
  KavelRTChunk* chunk = Chunk("Everything");
  // The two long paths share at least 200 + 1 + 100 + 1 = 302 characters and differ after that, so
  // a comparison that looked at the first 256 would take them for the same file. The length is
  // split over two folders because a single file name is commonly limited to 255 bytes.
  const std::string outer = data_dir().File(std::string(200, 'f'));
  const std::string folder = outer + "/" + std::string(100, 'g');
  ASSERT_EQ(mkdir(outer.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The assertions return from this lambda, not from the test, so after a failed write the test
  // goes on and its later checks fail as well. The lambda must return void, which the ASSERT
  // macros require.
  const auto write = [&](const std::string& path, const char* entry) {
    zipstorage writer(&session_);
    ASSERT_EQ(writer.OpenZipForWriting(0, path.c_str()), 0);
    ASSERT_EQ(writer.AddDataToZip(entry, "p{}", 3, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  };
  // The first pair needs a file system that tells upper and lower case apart; otherwise the second
  // write would replace the first archive before it is loaded.
  const struct {
    std::string first, second;
  } cases[] = {
      {data_dir().File("pack.zip"), data_dir().File("PACK.zip")},
      {folder + "/one.zip", folder + "/two.zip"},
  };
  for (const auto& c : cases) {
    write(c.first, "first.css");
    write(c.second, "second.css");
    EXPECT_EQ(chunk->AppendHTML("NONE", nullptr, ("Package=" + c.first).c_str()), 0);
    ASSERT_NE(session_.Globals->SessionPackage, nullptr);
    EXPECT_TRUE(session_.Globals->SessionPackage->HoldsEntry("first.css")) << c.first;
    EXPECT_EQ(chunk->AppendHTML("NONE", nullptr, ("Package=" + c.second).c_str()), 0);
    ASSERT_NE(session_.Globals->SessionPackage, nullptr);
    EXPECT_TRUE(session_.Globals->SessionPackage->HoldsEntry("second.css")) << c.second;
    // The new package replaces the old one. Without this check, a package that had merely taken in
    // the second archive's entries would pass.
    EXPECT_FALSE(session_.Globals->SessionPackage->HoldsEntry("first.css")) << c.second;
  }
}

// The type is read as a hotspot word and a code word, in any case: "button javascript" gives kind
// 3 and code 0x200000. A bare "Button" counts as a formula, 16, and "ComputedText" carries the
// formula bit among others, since 0x40010 & 16 is 16.
TEST_F(AppendElements, HotspotKindsAndCodeKinds) {
  struct Case {
    const char* type;
    uint16_t kind;
    uint32_t code_kind;
  } cases[] = {
      {"Action Formula", 2, 16},          {"button javascript", 3, 0x200000}, {"PopUp Text", 1, 0},
      {"MouseOver formula", 22, 16},      {"ComputedText", 1, 0x40010},       {"Button", 3, 16},
      {"button lotusscript", 3, 256},     {"Action Text", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    sent_.clear();
    // Rows with the formula bit are compiled on the way, so they need text that is a valid
    // formula; the other rows take plain text.
    const char* code = c.code_kind & 16 ? "@Now" : "Msgbox 1";
    Chunk("Everything")->AppendHotspot(c.type, code, uint16_t(std::strlen(code)), "AddBorder=Yes", "Go", 2);
    const SentRequest r = One(kActionAppendHotspot);
    EXPECT_EQ(r.hotspot_type, c.kind);
    EXPECT_EQ(r.hotspot_flags, c.code_kind);
    EXPECT_EQ(r.text1, "AddBorder=Yes");
    EXPECT_EQ(r.text2, "Go");
    EXPECT_EQ(r.n[3], 2u);
    EXPECT_EQ(r.n[2], r.code.size());
    // Only these two code kinds are sent as they were given, so their bytes can be compared: 8
    // characters and one zero, 9 in all. A formula arrives compiled and a script arrives wrapped,
    // which a later test looks at.
    if (c.code_kind == 0 || c.code_kind == 0x200000) {
      EXPECT_EQ(r.code, std::string("Msgbox 1") + '\0');  // its two zeros, one counted
    }
  }
}

// A refusal shows up in three places: the returned status, a different status kept in the chunk's
// Error, and a message shown to the user. The message tells which rule refused, as the statuses
// are the same in all rows.
TEST_F(AppendElements, HotspotRefusals) {
  struct Case {
    const char* type;
    const char* message;
  } cases[] = {
      {"PopUp LotusScript", "Tarno: Error in argument #1"},
      {"mouseover javascript", "Tarno: Error in argument #1"},
      {"Subform", "Tarno: Attempt to add subform to data document failed"},
      {"File Upload", "Tarno: Attempt to add file upload to data document failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Messages gather like requests do; one left from an earlier row with the same wording would
    // let WasShown pass wrongly.
    Shown().clear();
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(chunk->AppendHotspot(c.type, "x", 1, nullptr, "L", 1), kStatusBadArgument);
    EXPECT_EQ(chunk->Error, kStatusMissingArgument);
    EXPECT_TRUE(WasShown(c.message));
  }
  EXPECT_EQ(Chunk("Everything")->AppendHotspot("Frobnicate", "x", 1, nullptr, "L", 1), kStatusBadArgument);
  // Nothing was cleared from sent_ in this test, so this covers all the refusals above at once.
  EXPECT_TRUE(Of(kActionAppendHotspot).empty());
  // A subform by script is refused even in a design element.
  item_->Backend->DesignNote = 1;
  Shown().clear();
  EXPECT_EQ(Chunk("Everything")->AppendHotspot("subform javascript", "x", 1, nullptr, "L", 1), kStatusBadArgument);
  EXPECT_TRUE(WasShown("Tarno: Subform specified by other than simple name or formula"));
}

// Bare statements are put inside a Click sub, while code that has one already is left alone, in
// whatever case it is written. Wrapping it again would nest one sub in another.
TEST_F(AppendElements, ButtonScriptIsWrappedUnlessItHoldsAClickSub) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string code = "Msgbox \"hi\"";
  chunk->AppendHotspot("Button LotusScript", code.c_str(), uint16_t(code.size()), nullptr, "B", 1);
  const std::string wrapped = One(kActionAppendHotspot).code;
  EXPECT_EQ(wrapped.find("'++VezuzScript Development Environment:2:5:(Options):0:66\n\n"), 0u);
  const std::string tail = "'++VezuzScript Development Environment:2:2:Click:1:12\nSub Click(Source As Button)\n" +
                           code + "\nEnd Sub";
  ASSERT_GE(wrapped.size(), tail.size());
  // Comparing the end of the code also shows that a script carries no closing zero, unlike the
  // text and JavaScript kinds.
  EXPECT_EQ(wrapped.substr(wrapped.size() - tail.size()), tail);

  sent_.clear();
  const std::string own = "sub click(Source As Button)\n Beep\nEnd Sub";
  chunk->AppendHotspot("Button LotusScript", own.c_str(), uint16_t(own.size()), nullptr, "B", 1);
  const std::string kept = One(kActionAppendHotspot).code;
  // Only the end is compared, since a header may still stand before code that brings its own sub;
  // the next check makes sure that no second Click line was put in front of it.
  EXPECT_EQ(kept.substr(kept.size() - own.size()), own);
  EXPECT_EQ(kept.find("Sub Click(Source As Button)\nsub click"), std::string::npos);
}

TEST_F(AppendElements, HotspotLabelDefaultsAndFormulaErrors) {
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->AppendHotspot("Action Formula", "@Now", 4, nullptr, nullptr, 0);
  const SentRequest r = One(kActionAppendHotspot);
  EXPECT_EQ(r.text2, "Action Hotspot");
  // The length sent is that of the default label, "Action Hotspot" with 14 characters, and not the
  // 0 that the caller passed.
  EXPECT_EQ(r.n[3], 14u);
  EXPECT_GT(r.code.size(), 0u);  // the compiled formula

  sent_.clear();
  Shown().clear();
  EXPECT_EQ(chunk->AppendHotspot("Action Formula", "@If(", 4, nullptr, "x", 1), kStatusBadArgument);
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);
  ASSERT_FALSE(Shown().empty());
  // The wording after the prefix comes from the formula compiler, so the test fixes the prefix and
  // leaves the rest open.
  EXPECT_EQ(Shown()[0].rfind("Tarno: ", 0), 0u);
  EXPECT_TRUE(sent_.empty());
}

// A host's code, label or formula length that runs past its text: the
// text is read up to its terminator, never beyond (in the sanitizer build).
TEST_F(AppendElements, HotspotAndLayerTextsEndAtTheirTerminatorWhateverTheLengthSays) {
  // Makes a heap copy of exactly the text and its terminator, so that a read past the end leaves
  // the allocation. The unique_ptr must outlive the call that uses it, which is why the callers
  // keep it in a variable.
  const auto held = [](const char* text) {
    std::unique_ptr<char[]> copy(new char[std::strlen(text) + 1]);
    std::memcpy(copy.get(), text, std::strlen(text) + 1);
    return copy;
  };
  struct Case {
    const char* name;
    const char* type;
    const char* code;
    const char* label;
    const char* sent_label;
    const char* sent_code;  // null: the compiled formula, not empty
  } cases[] = {
      {"plain code", "Button Text", "x", "B", "B", "x"},
      {"a formula", "Action Formula", "@True", "B", "B", nullptr},
      {"a label", "Button Text", "x", "OK", "OK", "x"},
      {"an empty label", "Button Text", "x", "", "Action Hotspot", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    const auto code = held(c.code);
    const auto label = held(c.label);
    // Both lengths are given as 40 for texts of at most 5 characters. The label must come out cut
    // at its terminator, "OK" with length 2, and an empty label must fall back to the default
    // although its stated length is not 0.
    ASSERT_EQ(Chunk("Everything")->AppendHotspot(c.type, code.get(), 40, nullptr, label.get(), 40), 0);
    const SentRequest r = One(kActionAppendHotspot);
    EXPECT_EQ(r.text2, c.sent_label);
    EXPECT_EQ(r.n[3], std::strlen(c.sent_label));
    if (c.sent_code) {
      EXPECT_EQ(r.code, std::string(c.sent_code) + '\0');
    } else {
      EXPECT_GT(r.code.size(), 0u);
    }
  }
  sent_.clear();
  const auto formula = held("1=1");
  EXPECT_EQ(Chunk("Everything")->AppendLayer(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, formula.get(), 40),
            0);
  EXPECT_GT(One(kActionAppendLayer).code.size(), 0u);
}

// 65,535 is the largest length that 16 bits hold, and plain code needs a closing zero on top,
// 65,536 bytes. The second call passes less, but its text holds no Click sub, so the wrapper would
// be added to its 65,000 bytes. Both must be refused before anything is sent.
TEST_F(AppendElements, HotspotCodeThatWouldNotFitTheReturnAreaIsRefused) {
  const std::string code(65535, 'a');
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendHotspot("Button Text", code.c_str(), 65535, nullptr, "B", 1), kStatusBadArgument);
  EXPECT_EQ(chunk->AppendHotspot("Button LotusScript", code.c_str(), 65000, nullptr, "B", 1), kStatusBadArgument);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(AppendElements, LayerPositionTextAndRefusals) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendLayer(nullptr, "10px", "", "300px", 7, "LayerHTMLId=x", "BLUE", nullptr, 0), 0);
  const SentRequest r = One(kActionAppendLayer);
  EXPECT_EQ(r.n[0], 7u);
  EXPECT_EQ(r.text1, "LayerHTMLId=x");
  // The parts are joined in the order top, left, width, height, color, although the method takes
  // height before width. Here the top is null and becomes "auto", and the empty height becomes
  // "150px".
  EXPECT_EQ(r.text2, "auto;10px;300px;150px;BLUE");
  EXPECT_TRUE(r.code.empty());

  // Each row spoils one argument. A semicolon would split the joined position text at the wrong
  // place, which is why it is refused inside a value.
  struct Case {
    const char* top;
    const char* left;
    const char* height;
    const char* width;
    const char* message;
  } cases[] = {
      {"1 px", nullptr, nullptr, nullptr, "TARNO: Invalid 'top' for AppendLayer. No spaces or semicolons!"},
      {nullptr, "1;", nullptr, nullptr, "TARNO: Invalid 'left' for AppendLayer. No spaces or semicolons!"},
      {nullptr, nullptr, "a b", nullptr, "TARNO: Invalid 'height' for AppendLayer. No spaces or semicolons!"},
      {nullptr, nullptr, nullptr, ";", "TARNO: Invalid 'width' for AppendLayer. No spaces or semicolons!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    sent_.clear();
    Shown().clear();
    KavelRTChunk* refused = Chunk("Everything");
    // Unlike AppendHotspot, which answers one status and keeps another, a refused layer gives the
    // same status as its result and in Error.
    EXPECT_EQ(refused->AppendLayer(c.top, c.left, c.height, c.width, 0, nullptr, nullptr, nullptr, 0),
              kStatusMissingArgument);
    EXPECT_EQ(refused->Error, kStatusMissingArgument);
    EXPECT_TRUE(WasShown(c.message));
    EXPECT_TRUE(sent_.empty());
  }
}

// A formula that does not compile is handled unlike in AppendField and AppendHotspot, which then
// send nothing: the call answers an error, yet the layer is added. A caller must not take the
// status to mean that the item is unchanged.
TEST_F(AppendElements, LayerFormulaIsCompiledOrTheLayerComesWithout) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendLayer(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, "1=1", 3), 0);
  EXPECT_GT(One(kActionAppendLayer).code.size(), 0u);
  sent_.clear();
  EXPECT_NE(chunk->AppendLayer(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, "1=(", 3), 0);
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);
  EXPECT_TRUE(One(kActionAppendLayer).code.empty());  // still added, without a formula
}

// An unknown type is refused before the request. The insert form goes out with the action of the
// append form, so the flag is what tells them apart, and the chunk has it back at 1 afterwards.
TEST_F(AppendElements, ResourceRequests) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendResource("Script", "x", nullptr, 0), kStatusBadArgument);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(chunk->InsertResource("image", "logo.gif", "Width=20", 0), 0);
  const SentRequest r = One(kActionAppendResource);
  EXPECT_EQ(r.n[0], 3u);
  EXPECT_EQ(r.n[1], 19u);
  EXPECT_EQ(r.text1, "logo.gif");
  EXPECT_EQ(r.text2, "Width=20");
  EXPECT_EQ(r.append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);
}

// A request that the engine cannot carry out (the item is gone from its
// note) answers its status, never success.
TEST_F(AppendElements, AppendsWhoseRequestFailsAnswerTheFailure) {
  struct Case {
    const char* name;
    // Lambdas without captures turn into plain function pointers, so methods with different
    // arguments fit in one table.
    uint16_t (*append)(KavelRTChunk*);
  };
  const Case cases[] = {
      {"AppendField", [](KavelRTChunk* k) { return k->AppendField("Total"); }},
      {"InsertField", [](KavelRTChunk* k) { return k->InsertField("Total"); }},
      {"AppendLayer",
       [](KavelRTChunk* k) { return k->AppendLayer(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0); }},
      {"AppendResource", [](KavelRTChunk* k) { return k->AppendResource("Image", "logo.gif", nullptr, 0); }},
      {"InsertResource", [](KavelRTChunk* k) { return k->InsertResource("", "logo.gif", nullptr, 0); }},
      {"AppendRenderedNote", [](KavelRTChunk* k) { return k->AppendRenderedNote(0, "Memo", nullptr); }},
  };
  // Deleted once for all rows; each chunk is fetched afterwards and so works on a note without the
  // item.
  ASSERT_EQ(plat::ItemDelete(note_, "Body", 4), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KavelRTChunk* chunk = Chunk("Everything");
    const uint16_t status = c.append(chunk);
    // Two checks are needed: the first rules out that both sides are 0, the second that the method
    // hides the failure its chunk has recorded.
    EXPECT_NE(chunk->Status, 0);
    EXPECT_EQ(status, chunk->Status);
  }
}

// The result is null for a null or empty text, and null is also what a run without a JSON error
// gives. For text that does not parse, the caller gets an allocated string that it must give back
// with KavelDeallocPtr.
TEST_F(AppendElements, FieldsFromTextThatIsNotJsonGiveAnEscapedErrorObject) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendFieldsWithJSON(nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(chunk->AppendFieldsWithJSON("", nullptr, nullptr, nullptr), nullptr);
  char* result = chunk->AppendFieldsWithJSON("{\"a\": \"x\\q\" \"b\"}", nullptr, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  // Copied first and freed at once, so that a failing assertion further down does not leave the
  // block behind.
  const std::string text = result;
  session_.KavelDeallocPtr(result);
  EXPECT_EQ(text.rfind("{\"@parser\":{\"@error\":\"", 0), 0u) << text;
  cJSON* parsed = cJSON_Parse(text.c_str());
  ASSERT_NE(parsed, nullptr) << text;  // quotes of the parser's text are escaped
  const cJSON* error = cJSON_GetObjectItem(cJSON_GetObjectItem(parsed, "@parser"), "@error");
  ASSERT_TRUE(cJSON_IsString(error));
  // A quote in the parsed value shows that the raw text did contain one and that it was escaped on
  // the way out; without that the check of the parse would prove little.
  EXPECT_NE(std::string(error->valuestring).find('"'), std::string::npos);
  cJSON_Delete(parsed);
}

// Joins the text of all text runs in stored order, so a test need not know how the text is split
// into runs. A run begins with the bytes 0x85 0xFF and has 8 bytes before its text; asking for
// more than 8 bytes skips runs without text and keeps the reads of the first two bytes in range.
std::string AllRunText(const std::vector<testsupport::Bytes>& records) {
  std::string text;
  for (const testsupport::Bytes& r : records)
    if (r.size() > 8 && r[0] == 0x85 && r[1] == 0xFF) text.append(r.begin() + 8, r.end());
  return text;
}

// Joins all records whole, for names that are stored in fields and not in text runs. A match says
// that the bytes are present, not which record holds them.
std::string AllBytes(const std::vector<testsupport::Bytes>& records) {
  std::string bytes;
  for (const testsupport::Bytes& r : records) bytes.append(r.begin(), r.end());
  return bytes;
}

TEST_F(AppendElements, FieldsFromJsonWithTextAfterItsValueGiveTheErrorObjectAndAddNothing) {
  UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"}))});
  char* result = Chunk("Everything")->AppendFieldsWithJSON(R"({"name":"Bo"} {"more":1})", nullptr, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  const std::string text = result;
  session_.KavelDeallocPtr(result);
  // The error holds the text from where the parser found something left over, here the second
  // object, with its quotes escaped. The first object was valid, but none of it may be added.
  EXPECT_EQ(text, R"({"@parser":{"@error":"{\"more\":1}"}})");
  EXPECT_EQ(AllRunText(StoredRecords()), "x");
}

// On a document's body the members become text and not fields. A label is the name split at its
// capitals with the first letter raised, a true or false member ends its label with "? " in place
// of ": ", and "@skip" is left out.
TEST_F(AppendElements, FieldsFromJsonOnADocumentShowTheValues) {
  UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"})), testsupport::TextItem("firstName", "Ann")});
  const std::string value_form = R"({"active":true,"count":3,"ratio":0.5,"name":"Bo","@skip":1})";
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(value_form.c_str(), nullptr, nullptr, nullptr), nullptr);
  // Each field ends with a line break (a zero byte in the text).
  EXPECT_EQ(AllRunText(StoredRecords()), std::string("xActive? True\0Count: 3\0Ratio: 0.5\0Name: Bo\0", 43));
  // An array holds names without values, so the value shown comes from the note's item of that
  // name, "Ann".
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(R"(["firstName"])", nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(AllRunText(StoredRecords()).find("First Name: Ann"), std::string::npos) << AllRunText(StoredRecords());
}

// A long value is placed whole: a JSON text (whole characters of several
// bytes too) and a note item's text past 2,048 bytes.
TEST_F(AppendElements, FieldsFromJsonPlaceLongValuesWhole) {
  UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"}))});
  // The value is 129 + 3 + 200 = 332 bytes, with the wide character from byte 129 to byte 131. The
  // stored text is in LMBCS, so the expected text converts that character and takes the letters as
  // they are.
  const std::string value_form = R"({"name":")" + std::string(129, 'a') + "\xE4\xB8\xAD" + std::string(200, 'b') + "\"}";
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(value_form.c_str(), nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(AllRunText(StoredRecords()), "xName: " + std::string(129, 'a') + plat::Utf8ToLmbcs("\xE4\xB8\xAD") +
                                             std::string(200, 'b') + std::string(1, '\0'));
  const std::string long_value(3000, 'n');
  UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"})),
            testsupport::TextItem("firstName", long_value)});
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(R"(["firstName"])", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(AllRunText(StoredRecords()), "xFirst Name: " + long_value + std::string(1, '\0'));
}

// Names and labels hold whole characters: a character of several bytes is
// kept whole, also as a label's first character, and one that does not fit
// in a name or label is left out, never cut.
TEST_F(AppendElements, FieldsFromJsonKeepWholeCharactersInNamesAndLabels) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The name test depends on this: after 62 letters a character of one byte would still fit in 63,
  // and nothing would be left out.
  ASSERT_GT(wide.size(), 1u);
  const std::string long_name = std::string(62, 'a') + "\xE4\xB8\xAD";
  struct Case {
    std::string json;
    std::string text;
  } cases[] = {
      {R"([{"FieldName":")" + long_name + R"("}])", "x" + ("A" + std::string(61, 'a')) + ": " + std::string(1, '\0')},
      {"{\"\xE4\xB8\xAD" "x\":\"v\"}", "x" + wide + "x: v" + std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"}))});
    EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(c.json.c_str(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(AllRunText(StoredRecords()), c.text) << c.json;
  }
  // A field name of 63 bytes at most stops before the character that would
  // pass them.
  UseRecords(CdStream::TextParagraphs({"x"}), "$Body");
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(cases[0].json.c_str(), nullptr, nullptr, nullptr), nullptr);
  const std::string bytes = AllBytes(StoredRecords());
  EXPECT_NE(bytes.find(std::string(62, 'a')), std::string::npos);
  // Looks for the first byte of the character alone, so that half of it would be noticed too.
  EXPECT_EQ(bytes.find(std::string(62, 'a') + wide[0]), std::string::npos);
}

// The same members as on a document, but the item is "$Body", so they become fields. The words
// "true" and "false" in the records are the choices of the radio button, not values.
TEST_F(AppendElements, FieldsFromJsonOnAFormBodyAreRealFields) {
  UseRecords(CdStream::TextParagraphs({"x"}), "$Body");
  const std::string value_form = R"({"active":true,"count":3,"ratio":0.5,"name":"Bo"})";
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(value_form.c_str(), nullptr, nullptr, nullptr), nullptr);
  const std::string bytes = AllBytes(StoredRecords());
  for (const char* name : {"active", "count", "ratio", "name", "true", "false"})
    EXPECT_NE(bytes.find(name), std::string::npos) << name;
  EXPECT_NE(AllRunText(StoredRecords()).find("Active? "), std::string::npos);
  // A radio button of text, two number fields and a text field, in order.
  std::vector<std::pair<uint16_t, bool>> fields;
  // Collects the type and the radio flag of each field in stored order, so the comparison below
  // covers number, kind and order together.
  for (const testsupport::Bytes& record : StoredRecords())
    if (Word(record, 0) == kSigField)
      fields.emplace_back(Word(record, cdfield::kDataType), (Word(record, cdfield::kFlags) & cdfield::kRadio) != 0);
  EXPECT_EQ(fields, (std::vector<std::pair<uint16_t, bool>>{
                        {cdfield::kText, true}, {cdfield::kNumber, false}, {cdfield::kNumber, false}, {cdfield::kText, false}}));
}

TEST_F(AppendElements, FieldsFromJsonAcrossATable) {
  UseRecords(CdStream::TextParagraphs({"x"}), "$Body");
  std::string names = "[";
  // Makes 22 names, f0 to f21, two more than the table takes.
  for (int i = 0; i < 22; ++i) names += std::string(i ? "," : "") + "\"f" + std::to_string(i) + "\"";
  names += "]";
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(names.c_str(), "AsTable=horizontal", nullptr, nullptr), nullptr);
  const std::vector<testsupport::Bytes> records = StoredRecords();
  const std::string text = AllRunText(records);
  EXPECT_NE(text.find("F19"), std::string::npos);
  EXPECT_EQ(text.find("F20"), std::string::npos);  // at most 20 columns across
  size_t cells = 0;
  for (const testsupport::Bytes& r : records)
    if (r.size() > 1 && r[0] == kSigTableCell) ++cells;
  // Twenty columns with a row of labels and a row for the fields: 20 * 2 = 40 cells.
  EXPECT_EQ(cells, 40u);
}

// The item holds "x", "y" and then a table reading "old"; fields appended
// at the first paragraph go into the table appended there, not the item's
// last one.
TEST_F(AppendElements, FieldsFromJsonGoIntoTheTableJustAppended) {
  for (const char* layout : {"AsTable=down", "AsTable=horizontal"}) {
    SCOPED_TRACE(layout);
    UseRecords(CdStream::TextParagraphs({"x", "y"}));
    ASSERT_EQ(Chunk("Everything")->AppendTable(1, 1), 0);
    ASSERT_EQ(Chunk("Table 1")->SetTextValue("Row 1; Column 1", "old", 3, nullptr), 0);
    // The append starts at the first paragraph while the older table stands at the end, so a
    // search for the last table of the item would pick the wrong one.
    KavelRTChunk* first = Chunk("Paragraph 1");
    EXPECT_EQ(first->AppendFieldsWithJSON(R"({"firstName":"Ann","age":3})", layout, nullptr, nullptr), nullptr);
    EXPECT_EQ(first->Status, 0);
    const std::string text = AllRunText(StoredRecords());
    const size_t label = text.find("First Name"), value = text.find("Ann"), old = text.find("old");
    ASSERT_NE(label, std::string::npos) << text;
    ASSERT_NE(value, std::string::npos) << text;
    // "y" works as a marker because neither the labels nor the values contain that letter: all
    // that was added must stand before the second paragraph, and the old table after it.
    EXPECT_LT(label, text.find('y')) << text;
    EXPECT_LT(value, text.find('y')) << text;
    EXPECT_LT(text.find('y'), old) << text;
    char cell[64] = {};
    // The new table stands before the old one and takes the number 1, so the old one is now "Table
    // 2" and must still read "old".
    Chunk("Table 2")->GetTextValue(nullptr, cell, sizeof cell, 0, nullptr);
    EXPECT_STREQ(cell, "old");
  }
}

// "Items=" picks the members of a table and their labels, in its order: a
// member's label is made from the entry's label (its first letter kept), a
// member that is not there gets its label cell alone. Without a table every
// member is a field.
TEST_F(AppendElements, FieldsFromJsonItemsChooseTheMembersOfATable) {
  const char* object = R"({"firstName":"Ann","age":3,"x":1})";
  // The list has four entries, one of them empty. The empty one gives no row, which the count of 3
  // rows confirms, and the member "x" is not listed and so stays out.
  const char* items = " Items='age=Years old, firstName,,missing=No such'";
  UseRecords(CdStream::TextParagraphs({"x"}));
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(object, (std::string("AsTable=down") + items).c_str(), nullptr,
                                                       nullptr),
            nullptr);
  // A label gets its colon along with a value; for the missing member the text stands as it was
  // written and the second cell is empty.
  const char* cells[][2] = {{"Years old:", "3"}, {"first Name:", "Ann"}, {"No such", ""}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      const std::string at = "Row " + std::to_string(row + 1) + "; Column " + std::to_string(column + 1);
      char cell[64] = {};
      Chunk("Table 1")->GetTextValue(at.c_str(), cell, sizeof cell, 0, nullptr);
      EXPECT_STREQ(cell, cells[row][column]) << at;
    }
  }
  EXPECT_EQ(Chunk("Table 1")->GetCount("Row"), 3);
  // The same list without "AsTable" has no effect: all three members appear in the object's order,
  // with labels made from their names.
  UseRecords(CdStream::TextParagraphs({"x"}));
  EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(object, items, nullptr, nullptr), nullptr);
  EXPECT_EQ(AllRunText(StoredRecords()), std::string("xFirst Name: Ann\0Age: 3\0X: 1\0", 29));
}

// A step that fails (here a default formula that does not compile) stops the
// pass: the chunk reports it and the item is as it was before the call.
TEST_F(AppendElements, FieldsFromJsonThatFailHalfwayLeaveTheItemAsItWas) {
  // The bad formula is in the second of three fields, so the first has been appended by the time
  // the step fails and has to be taken back.
  const char* fields = R"(["first", {"FieldName":"second","DVFormula":"1+("}, "third"])";
  for (const char* layout : {"", "AsTable=down", "AsTable=horizontal"}) {
    SCOPED_TRACE(layout);
    UseRecords(CdStream::TextParagraphs({"x"}), "$Body");
    const std::vector<testsupport::Bytes> before = StoredRecords();
    KavelRTChunk* chunk = Chunk("Everything");
    // A null result is no sign of success: the returned text reports JSON errors only, and a step
    // that failed is seen in the chunk's Status.
    EXPECT_EQ(chunk->AppendFieldsWithJSON(fields, layout, nullptr, nullptr), nullptr);
    EXPECT_NE(chunk->Status, 0);
    EXPECT_EQ(StoredRecords(), before);
    // The same fields without the bad formula are all appended.
    KavelRTChunk* again = Chunk("Everything");
    EXPECT_EQ(again->AppendFieldsWithJSON(R"(["first","second","third"])", layout, nullptr, nullptr), nullptr);
    EXPECT_EQ(again->Status, 0);
    const std::string bytes = AllBytes(StoredRecords());
    for (const char* name : {"first", "second", "third"}) EXPECT_NE(bytes.find(name), std::string::npos) << name;
  }
}

// Labels of a table in "Bold 10pt" by default, values in "-Bold 10pt"; the
// options name other fonts.
TEST_F(AppendElements, FieldsFromJsonLabelAndValueFonts) {
  // Each row gives the properties and the attributes and point size expected for label and value.
  // "Font" sets both, while "TitleFont" and "ColumnFont" set one each; without a table and without
  // options neither is bold.
  struct Case {
    const char* properties;
    uint8_t label_attributes, label_points, value_attributes, value_points;
  } cases[] = {
      {"AsTable=horizontal", kFontBold, 10, 0, 10},
      {"AsTable=down", kFontBold, 10, 0, 10},
      {"", 0, 10, 0, 10},
      {"AsTable=down TitleFont='Italic 12pt' ColumnFont=14pt", kFontItalic, 12, 0, 14},
      {"Font=11pt", 0, 11, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    UseRecords(CdStream::TextParagraphs({"x"}));
    EXPECT_EQ(Chunk("Everything")->AppendFieldsWithJSON(R"({"city":"Rome"})", c.properties, nullptr, nullptr), nullptr);
    int seen = 0;
    for (const testsupport::Bytes& r : StoredRecords()) {
      // Byte 5 of a run holds the font attributes and byte 7 the point size, so only text runs may
      // get this far. The mask in the checks leaves any other attribute bits out of account.
      if (r.size() <= 8 || r[0] != 0x85 || r[1] != 0xFF) continue;
      const std::string run(r.begin() + 8, r.end());
      // Label and value share one run where their fonts agree.
      if (run.find("City") != std::string::npos) {
        ++seen;
        EXPECT_EQ(r[5] & (kFontBold | kFontItalic), c.label_attributes) << run;
        EXPECT_EQ(r[7], c.label_points) << run;
      }
      if (run.find("Rome") != std::string::npos) {
        ++seen;
        EXPECT_EQ(r[5] & (kFontBold | kFontItalic), c.value_attributes) << run;
        EXPECT_EQ(r[7], c.value_points) << run;
      }
    }
    // One for the label and one for the value. A run that holds both counts twice, so the sum is 2
    // however the text is split, and a missing label or value is noticed.
    EXPECT_EQ(seen, 2);
  }
}

// The item's own form: labels as the names read (no first letter raised),
// real fields on any item, ten columns at most across.
TEST_F(AppendElements, FieldsFromJsonOnTheItemItself) {
  UseRecords(CdStream::TextParagraphs({"x"}));
  // Covers the forms an entry can take: a plain name, a name with an underscore that reads as a
  // space, an object without "FieldName" that is left out, and one whose "Text" replaces the label
  // made from its name.
  EXPECT_EQ(item_->AppendFieldsWithJSON(R"(["firstName","e_mail",{"Text":"No name"},{"FieldName":"z","Text":"Zed"}])",
                                        "", "", ""),
            nullptr);
  EXPECT_EQ(item_->Status, 0);
  std::string text = AllRunText(StoredRecords());
  // The labels follow one another without a zero byte, because this form adds no line breaks,
  // whereas the chunk's form ends each field with one.
  EXPECT_NE(text.find("first Name: e mail: Zed: "), std::string::npos) << text;
  EXPECT_EQ(text.find("No name"), std::string::npos) << text;
  std::string bytes = AllBytes(StoredRecords());
  for (const char* name : {"firstName", "e_mail"}) EXPECT_NE(bytes.find(name), std::string::npos) << name;

  // Eleven names, f0 to f10, against the limit of ten columns: f9 must be there and f10 must not.
  UseRecords(CdStream::TextParagraphs({"x"}));
  std::string names = "[";
  for (int i = 0; i < 11; ++i) names += std::string(i ? "," : "") + "\"f" + std::to_string(i) + "\"";
  names += "]";
  EXPECT_EQ(item_->AppendFieldsWithJSON(names.c_str(), "AsTable=horizontal", "", ""), nullptr);
  text = AllRunText(StoredRecords());
  EXPECT_NE(text.find("f9"), std::string::npos) << text;
  EXPECT_EQ(text.find("f10"), std::string::npos) << text;
}

// A run of fields stores the very records that the same labels, values,
// fields and line breaks give when appended one call at a time.
TEST_F(AppendElements, FieldsFromJsonStoreWhatTheSameAppendsOneByOneStore) {
  const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  std::string values = "{", names = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    const char* comma = i ? "," : "";
    // The kinds take turns by position: text, the number 7, true. "alpha" becomes "valpha", "beta"
    // 7 and "gamma" true.
    values += comma + ("\"" + words[i] + "\":") + (i % 3 == 0 ? "\"v" + words[i] + "\"" : i % 3 == 1 ? "7" : "true");
    names += comma + ("\"" + words[i] + "\"");
  }
  values += "}";
  names += "]";
  // Raises a first letter by plain ASCII arithmetic, which is enough because all the words begin
  // with a small letter.
  auto label = [](const std::string& word, bool raise) {
    std::string text = word;
    if (raise) text[0] = char(text[0] - 'a' + 'A');
    return text;
  };
  auto text = [](KavelRTChunk* chunk, const std::string& run, const char* font) {
    EXPECT_EQ(chunk->AppendText(run.c_str(), uint16_t(run.size()), font), 0) << run;
  };
  struct Case {
    const char* item;
    bool on_item;
    const std::string* json;
  } cases[] = {{"Body", false, &values}, {"$Body", false, &values}, {"$Body", false, &names}, {"Body", true, &names}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.on_item ? " item " : " chunk ") + *c.json);
    UseRecords(CdStream::TextParagraphs({"x", "y"}), c.item);
    KavelRTChunk* chunk = Chunk("Everything");
    const char* font = c.on_item ? nullptr : "Plain 10pt";
    // Real fields are made on a form body, and also by the item's own method on any item;
    // elsewhere the chunk writes values as text.
    const bool design = c.on_item || c.item[0] == '$';
    for (size_t i = 0; i < words.size(); ++i) {
      const bool truth = c.json == &values && i % 3 == 2;
      text(chunk, label(words[i], !c.on_item) + (truth ? "? " : ": "), font);
      if (design) {
        const char* type = c.json != &values ? "Text" : i % 3 == 0 ? "Text" : i % 3 == 1 ? "Number" : "Radio button";
        const char* choices = truth ? "true,false" : nullptr;
        // The starting value is the formula "false" in quotes, 7 characters, although the member
        // in the JSON is true: on a form, the value decides the kind of field and is not kept.
        const char* initial = truth ? "\"false\"" : nullptr;
        ASSERT_EQ(chunk->AppendField(words[i].c_str(), type, "Editable", initial, uint16_t(initial ? 7 : 0), nullptr, 0,
                                     nullptr, 0, font, choices, uint16_t(choices ? 10 : 0), nullptr, ""),
                  0);
      } else {
        text(chunk, i % 3 == 0 ? "v" + words[i] : i % 3 == 1 ? "7" : "True", font);
      }
      if (!c.on_item) {
        ASSERT_EQ(chunk->AppendNewLines(1, 0), 0);
      }
    }
    const std::vector<testsupport::Bytes> one_by_one = StoredRecords();
    UseRecords(CdStream::TextParagraphs({"x", "y"}), c.item);
    if (c.on_item) {
      EXPECT_EQ(item_->AppendFieldsWithJSON(c.json->c_str(), "", "", ""), nullptr);
      EXPECT_EQ(item_->Status, 0);
    } else {
      KavelRTChunk* run = Chunk("Everything");
      EXPECT_EQ(run->AppendFieldsWithJSON(c.json->c_str(), nullptr, nullptr, nullptr), nullptr);
      EXPECT_EQ(run->Status, 0);
    }
    EXPECT_EQ(StoredRecords(), one_by_one);
    // Guards the comparison: if both ways had added nothing, the records would be equal as well.
    EXPECT_NE(AllRunText(one_by_one).find(label(words.back(), !c.on_item)), std::string::npos);
  }
}

// A long run of three hundred fields of every value kind (texts, whole and
// fractional numbers, true and false, objects whose members become fields of
// their own), labels in one font and values in another: the run stores what
// the same calls one at a time store, on a document's body and on a form.
TEST_F(AppendElements, FieldsFromJsonLongMixedRunStoresWhatTheSameAppendsOneByOneStore) {
  // What one member should lead to: the field's name, its label before the ending, its text on a
  // document, its type on a form, and whether the label ends with "? ".
  struct field {
    std::string name, label, value, type;
    bool truth;
  };
  std::string json = "{";
  std::vector<field> fields;
  for (int i = 0; i < 250; ++i) {
    const std::string name = "field" + std::to_string(i), label = "Field" + std::to_string(i), n = std::to_string(i);
    json += (i ? ",\"" : "\"") + name + "\":";
    switch (i % 5) {
      case 0: json += "\"v" + n + "\""; fields.push_back({name, label, "v" + n, "Text", false}); break;
      case 1: json += n; fields.push_back({name, label, n, "Number", false}); break;
      case 2: json += n + ".25"; fields.push_back({name, label, n + ".25", "Number", false}); break;
      case 3: {
        const bool truth = i % 2 == 0;
        json += truth ? "true" : "false";
        fields.push_back({name, label, truth ? "True" : "False", "Radio button", true});
        break;
      }
      default:
        json += R"({"unit":"u)" + n + R"(","size":)" + n + "}";
        // A nested object gives a field for each of its members: "field4" with "unit" becomes the
        // name "field4.unit" and the label "Field4 (unit)".
        fields.push_back({name + ".unit", label + " (unit)", "u" + n, "Text", false});
        fields.push_back({name + ".size", label + " (size)", n, "Number", false});
    }
  }
  json += "}";
  // Of 250 members, 200 give one field each and the 50 objects give two: 200 + 100 = 300.
  ASSERT_EQ(fields.size(), 300u);
  struct Case {
    const char* item;
    const char* properties;
    const char* label_font;
    const char* value_font;
  } cases[] = {
      {"Body", "TitleFont='Bold 12pt' ColumnFont='Italic 9pt'", "Bold 12pt", "Italic 9pt"},
      {"$Body", "TitleFont='Bold 12pt'", "Bold 12pt", "Plain 10pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.properties);
    UseRecords(CdStream::TextParagraphs({"x", "y"}), c.item);
    KavelRTChunk* chunk = Chunk("Everything");
    for (const field& f : fields) {
      const std::string label = f.label + (f.truth ? "? " : ": ");
      ASSERT_EQ(chunk->AppendText(label.c_str(), uint16_t(label.size()), c.label_font), 0) << label;
      // The same list serves both items: a form gets a field with name and type, a document the
      // value as text. Each is followed by its line break, in the order in which the JSON call
      // must store them.
      if (c.item[0] == '$') {
        const char* choices = f.truth ? "true,false" : nullptr;
        const char* initial = f.truth ? "\"false\"" : nullptr;
        ASSERT_EQ(chunk->AppendField(f.name.c_str(), f.type.c_str(), "Editable", initial, uint16_t(initial ? 7 : 0),
                                     nullptr, 0, nullptr, 0, c.value_font, choices, uint16_t(choices ? 10 : 0),
                                     nullptr, ""),
                  0)
            << f.name;
      } else {
        ASSERT_EQ(chunk->AppendText(f.value.c_str(), uint16_t(f.value.size()), c.value_font), 0) << f.value;
      }
      ASSERT_EQ(chunk->AppendNewLines(1, 0), 0);
    }
    const std::vector<testsupport::Bytes> one_by_one = StoredRecords();
    UseRecords(CdStream::TextParagraphs({"x", "y"}), c.item);
    KavelRTChunk* run = Chunk("Everything");
    EXPECT_EQ(run->AppendFieldsWithJSON(json.c_str(), c.properties, nullptr, nullptr), nullptr);
    EXPECT_EQ(run->Status, 0);
    EXPECT_EQ(StoredRecords(), one_by_one);
    const std::string text = AllRunText(one_by_one);
    // Picks a label from the start, one of a true or false member and the very last one, to show
    // that the run was carried to its end.
    for (const char* label : {"Field0: ", "Field3? ", "Field249 (size): "})
      EXPECT_NE(text.find(label), std::string::npos) << label;
  }
}

// The same for a table of labels and values, down and across: the table,
// its rows, labels and values made one call at a time.
TEST_F(AppendElements, FieldsFromJsonInATableStoreWhatTheSameCallsOneByOneStore) {
  const char* json = R"({"alpha":"valpha","beta":7,"gamma":true})";
  const char* labels[] = {"Alpha", "Beta", "Gamma"};
  const char* values[] = {"valpha", "7", "True"};
  for (const bool across : {false, true}) {
    const char* properties = across ? "AsTable=horizontal" : "AsTable=down";
    SCOPED_TRACE(properties);
    UseRecords(CdStream::TextParagraphs({"x", "y"}));
    const uint16_t columns = across ? 3 : 2;
    // The first cells hold empty texts and the rest stay null; only as many as there are columns
    // are filled.
    const char* texts[20] = {};
    char* cells[20] = {};
    for (uint16_t c = 0; c < columns; ++c) {
      texts[c] = "";
      cells[c] = const_cast<char*>("");
    }
    ASSERT_EQ(Chunk("Everything")->AppendTable(1, columns, 0, properties, texts, 1), 0);
    KavelRTChunk* table = Chunk("Table 1");
    // Across, all labels stand in row 1 and all values in row 2, so the second row is made once
    // before the loop. Down, each member has its own row; the table starts with one, and another
    // is added for each of the first two members.
    if (across) {
      ASSERT_EQ(table->AppendRow(0, 1, cells, 1), 0);
    }
    for (unsigned p = 1; p <= 3; ++p) {
      if (!across && p < 3) {
        ASSERT_EQ(table->AppendRow(0, 1, cells, 1), 0);
      }
      // Headings across carry no ending. Down, the third label gets "?" because its value is true,
      // and the others get ":".
      const std::string label = std::string(labels[p - 1]) + (across ? "" : p == 3 ? "?" : ":");
      const std::string at = across ? "Row 1; Column " + std::to_string(p) : "Row " + std::to_string(p) + "; Column 1";
      ASSERT_EQ(table->SetTextValue(at.c_str(), label.c_str(), uint16_t(label.size()), "Bold 10pt"), 0);
      const std::string inside =
          across ? "Row 2; Inside Column " + std::to_string(p) : "Row " + std::to_string(p) + "; Inside Column 2";
      // The value is appended inside its cell, so the chunk narrows to that cell and must widen
      // again afterwards: the next AppendRow and the next cell address are meant for the whole
      // table.
      ASSERT_TRUE(table->ZoomIn(inside.c_str()));
      EXPECT_EQ(table->AppendText(values[p - 1], uint16_t(std::strlen(values[p - 1])), "-Bold 10pt"), 0);
      table->ZoomOut();
    }
    const std::vector<testsupport::Bytes> one_by_one = StoredRecords();
    UseRecords(CdStream::TextParagraphs({"x", "y"}));
    KavelRTChunk* run = Chunk("Everything");
    EXPECT_EQ(run->AppendFieldsWithJSON(json, properties, nullptr, nullptr), nullptr);
    EXPECT_EQ(run->Status, 0);
    EXPECT_EQ(StoredRecords(), one_by_one);
    EXPECT_NE(AllRunText(one_by_one).find("valpha"), std::string::npos);
  }
}

// The 9,000 quotes would grow to twice as many bytes once escaped, so the error text has to be
// cut. The cut may not split an escape or lose the closing characters, which is why the short
// result must still parse.
TEST_F(AppendElements, FieldsFromLongBadJsonStayWithinAScratchText) {
  std::string json = "[" + std::string(9000, '"');
  char* result = Chunk("Everything")->AppendFieldsWithJSON(json.c_str(), nullptr, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_LT(std::strlen(result), 4096u);
  cJSON* parsed = cJSON_Parse(result);
  EXPECT_NE(parsed, nullptr);
  cJSON_Delete(parsed);
  session_.KavelDeallocPtr(result);
}

}  // namespace
