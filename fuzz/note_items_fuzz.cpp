// The readers of a note's stored items by name and type, on a note of any
// items: the first two bytes are the note's class, the third holds switches
// (bits 0 and 1 the rich text item connected: "Body", "$Body", "$FileData"
// or "$Info"; bit 2 a real attachment "a.txt" first; bits 3 and 4 the export
// options); then come the items, each its name up to a newline, a flags
// byte, the type word, a length word and that many bytes of value (cut where
// the input ends). The note is stored, and then read by what reads stored
// items: the connection (its font table, "$Fonts"), the form and field
// names, the item checksum, the formula items, the attachment values and
// encodings of the rich text ("$FILE"), HTML and MIME generation, the item's
// export as a record file and as its "$FileData", the copy of the item into
// another note (its font table merged into that note's), the rendering
// statistics, and the collection of the note: its title and categories, the
// documents it links to ("$Links") and its exports as JSON, CSV and XML
// (text lists, numbers, times and the other types). Every outcome is a
// status or a text; none is a crash or a leak.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/note.h"
#include "format/record_signatures.h"
#include "richtext/model/action_table.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/test_database.h"

namespace {

constexpr size_t kMaxNameLength = 64;
constexpr uint16_t kFlagBits[] = {plat::ITEM_SIGN,    plat::ITEM_SEAL,      plat::ITEM_SUMMARY,
                                  plat::ITEM_READWRITERS, plat::ITEM_NAMES, plat::ITEM_PLACEHOLDER,
                                  plat::ITEM_PROTECTED, plat::ITEM_READERS};
constexpr const char* kRichTextItems[] = {"Body", "$Body", "$FileData", "$Info"};
constexpr const char* kExportOptions[] = {"", "JSONFormat=Domino Single=No", "IncludeUNID=No PrettyPrint=Yes",
                                          "Separator=; Quote=' Header=Yes"};
constexpr const char* kFormulaItems[] = {"$WindowTitle", "$WEBQueryOpen", "$Formula", "$Body"};
// The values of the chunk that read "$FILE" and what the records name, and
// the renderings of the note's fields: each code with its numbers 1 and 2.
struct Value {
  uint16_t code;
  uint32_t number1;
  uint32_t number2;
};
constexpr Value kValues[] = {
    {kActionFileNames, 0, 0},       {kActionFileTime, 0, 0},         {kActionFileSize, 0, 0},
    {kActionAttachmentMD5, 0, 0},   {kActionFileCompression, 0, 0},  {kActionGraphicMD5, 0, 0},
    {kActionGetEncodedValue, 4096, 1}, {kActionGetEncodedValue, 4096, 0}, {kActionRenderNote, 2829, 0},
    {kActionRenderWithDesign, 0, 0},
};

uint16_t Word(fuzzsupport::InputReader& input) { return uint16_t(input.Byte() | input.Byte() << 8); }

uint16_t FlagsOf(uint8_t byte) {
  uint16_t flags = 0;
  for (size_t bit = 0; bit < std::size(kFlagBits); ++bit)
    if (byte & (1u << bit)) flags |= kFlagBits[bit];
  return flags;
}

// Appends the items the input holds; an item the note refuses is left out.
void AppendItems(plat::NOTEHANDLE note, fuzzsupport::InputReader& input) {
  for (std::vector<uint8_t> rest = input.Rest(); !rest.empty();) {
    fuzzsupport::InputReader item(rest.data(), rest.size());
    std::string name = item.Line().substr(0, kMaxNameLength);
    const uint16_t flags = FlagsOf(item.Byte());
    const uint16_t type = Word(item);
    const uint16_t length = Word(item);
    std::vector<uint8_t> tail = item.Rest();
    const size_t taken = std::min<size_t>(length, tail.size());
    (void)plat::ItemAppend(note, flags, name.c_str(), uint16_t(name.size()), type, tail.data(), uint32_t(taken));
    rest.assign(tail.begin() + long(taken), tail.end());
  }
}

void ReadItem(RAZAviZiredod& session, KavelRTItem& item) {
  char name[4096] = {};
  int from_default = 0;
  (void)item.GetFormName(name, &from_default);
  (void)item.GetRTFields(name, 1, 1);
  char checksum[64] = {};
  (void)item.CalculateRTItemCRC(checksum, 8, 8);
  std::vector<char> formula(kReturnAreaSize + 1);
  for (const char* formula_item : kFormulaItems) (void)item.GetFormulaItem(formula_item, formula.data());
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  if (!chunk) return;
  for (const Value& value : kValues) {
    chunk->Status = 0;
    chunk->AlterRichText(value.code, value.number1, value.number2, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  if (char* html = chunk->GenerateHTML(nullptr, "HTML", "Generation=Fragment", 0)) session.KavelDeallocPtr(html);
}

// The item written as a record file (its "$Fonts" with it) and as the file
// its "$FileData" holds, into the program's own folder.
void ExportItem(KavelRTItem& item) {
  static const fuzzsupport::OutputFolder output("note-items");
  (void)item.Export(output.File("item.cd").c_str(), "cd");
  (void)item.Export(output.File("item.bin").c_str(), nullptr);
}

// A font table record of two faces.
testsupport::Bytes TwoFaces() {
  testsupport::ByteWriter w;
  w.U16(kSigFontTable).U16(6 + 2 * 34).U16(2);
  for (const char* name : {"Arial", "Times"}) {
    testsupport::Bytes face(34, 0);
    face[0] = name[0] == 'A' ? 5 : 6;
    face[1] = 0x22;
    std::memcpy(face.data() + 2, name, std::strlen(name));
    w.Raw(face);
  }
  return w.Take();
}

// A note of the fuzz database with a table of two faces, open.
plat::NOTEHANDLE NoteWithFonts() {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  static const plat::NOTEID id =
      db.AddDocument({{"$Fonts", plat::TYPE_COMPOSITE, 0, TwoFaces()},
                      testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"fonts"}))});
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  return note;
}

// The note's item copied into another note, which merges the note's font
// table into that note's and carries the item's objects ("$FILE" and
// "$OLEOBJINFO") along; the other note is not saved. (The merge on its own,
// both ways, is the font_merge entry's.)
void Copy(RAZAviZiredod& session, plat::NOTEHANDLE note, const char* item_name) {
  plat::NOTEHANDLE fonts = NoteWithFonts();
  {
    KavelRTItem into_fonts(&session), source(&session);
    if (!into_fonts.ConnectBackend(fonts, "Body", 0)) {
      KavelRTChunk* end = into_fonts.DefineChunk("Everything");
      if (end && !source.ConnectBackend(note, item_name, 0)) (void)end->AppendRTItem(&source);
    }
  }
  plat::NoteClose(fonts);
}

void Export(RAZAviZiredod& session, plat::NOTEHANDLE note, const char* options) {
  KavelCollection collection(&session);
  if (!collection.AddDocBackend(note)) return;
  (void)collection.SetTitleAndCats("Subject", "Categories", "", "");
  (void)collection.AddLinked("");
  const auto length = uint16_t(std::strlen(options));
  for (char* text : {collection.GenerateJSON("*", options, length, nullptr),
                     collection.GenerateCSV("*", options, length, nullptr),
                     collection.GenerateXML("*", options, length, nullptr)})
    delete[] text;
}

void GenerateMIME(KavelRTItem& item) {
  std::vector<char> buffer(8192);
  uint32_t length = uint32_t(buffer.size());
  item.GenerateMIMEForRTItem(1, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr, nullptr,
                             nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint16_t note_class = Word(input);
  const uint8_t switches = input.Byte();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) std::abort();
  (void)plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);  // a class the store refuses leaves a document
  if (switches & 4) {
    static const char kText[] = "attached";
    (void)plat::AttachBytes(note, kText, sizeof kText - 1, "a.txt", 0);
  }
  AppendItems(note, input);
  plat::NOTEID id = 0;
  if (plat::NoteUpdate(note, 0) == 0) (void)plat::NoteGetHeader(note, plat::NOTE_ID, &id);
  static RAZAviZiredod session;
  {
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.ConnectBackend(note, kRichTextItems[switches & 3], 0) && item.Backend) {
      ReadItem(session, item);
      GenerateMIME(item);
      ExportItem(item);
    }
  }
  Copy(session, note, kRichTextItems[switches & 3]);
  int32_t counters[25] = {};
  (void)session.RenderingImproved(note, "", counters, 0);
  if (id) Export(session, note, kExportOptions[(switches >> 3) & 3]);
  // The named caches the exports filled go with the input: the session lives
  // on, and their packed links are no pointers the leak check follows.
  session.CleanUpCachedStuff(nullptr);
  plat::NoteClose(note);
  if (id) (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  return 0;
}
