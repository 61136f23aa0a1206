// The readers of a note's stored items by name and type, on a note of any
// items: the first two bytes are the note's class, the third holds switches
// (bits 0 and 1 the rich text item connected: "Body", "$Body", "$FileData"
// or "$Info"; bit 2 a real attachment "a.txt" first; bits 3 and 4 the export
// options); then come the items, each its name up to a newline, a flags
// byte, the type word, a length word and that many bytes of value (cut where
// the input ends). The note is stored, and then read by what reads stored
// items: the connection (its font table, "$Fonts"), the form and field
// names, the item checksum, the formula items, the attachment values and
// encodings of the rich text ("$FILE"), the image of its first graphic,
// HTML and MIME generation, the item's export as a record file and as its
// "$FileData", the copy of the item into
// another note (its font table merged into that note's), the rendering
// statistics, and the collection of the note: its title and categories, the
// documents it links to ("$Links") and its exports as JSON, CSV and XML
// (text lists, numbers, times and the other types); bits 5 to 7 of the
// switches pick one more export of the item or of the note's collection
// (EPUB, iCalendar, HTML attached, MIME, mail and web archives, XML, views;
// with MIME a MIME item is also exported as its parts and as HTML in a memo
// frame, before the rich text connection converts it, and the item is last
// converted into MIME items).
// The note is also its own collection's export definition note (its items
// name the exported lists, templates and titles; its rows repeat by a
// response stored for that export), and a view's design when
// it is one named "Fuzz View", an agent's when it is one named "Fuzz Agent".
// Every outcome is a status or a text; none is a crash or a leak.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "fuzz/support/note_items_input.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/note.h"
#include "format/record_signatures.h"
#include "richtext/model/action_table.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/test_database.h"
#include "tests/support/view_notes.h"

namespace {

constexpr const char* kRichTextItems[] = {"Body", "$Body", "$FileData", "$Info"};
constexpr const char* kExportOptions[] = {"", "JSONFormat=Domino Single=No", "IncludeUNID=No PrettyPrint=Yes",
                                          "Separator=; Quote=' Header=Yes"};
// With the third export options the JSON and XML exports run once more on
// the properties of the rich text: of each text run ("Text *") as an array
// of objects, of the whole item as one object, and of each paragraph kept in
// the note's "$$" items (texts as text lists, numbers as number lists).
constexpr char kPropertyListItems[] =
    "Subject,Body[Text *$Text;%PointSize;$Font]{A}=Runs,Body[$Text;%TextLen;$FontFace]{O}=Whole,"
    "Body[Paragraph *$Text;%PointSize]{AP}=Kept";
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

void ReadItem(RAZAviZiredod& session, KavelRTItem& item) {
  char name[4096] = {};
  int from_default = 0;
  (void)item.GetFormName(name, &from_default);
  (void)item.GetRTFields(name, 1, 1);
  char checksum[64] = {};
  (void)item.CalculateRTItemCRC(checksum, 8, 8);
  std::vector<char> formula(kReturnAreaSize + 1);
  for (const char* formula_item : kFormulaItems) (void)item.GetFormulaItem(formula_item, formula.data());
  uint32_t image_length = 0;
  (void)item.RetrieveImageForHTML(1, &image_length);  // the first graphic's image, into a named cache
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

// The note exported as JSON with itself for the export's definition note:
// its item lists ("Main1Name" ...), its answer unit templates and titles
// ("FormatBody", "DocTitle" ...) and its "Fmt" are read from its own items.
// Its rows repeat by its responses of the form "Memo": one such response
// is stored for the export and removed after it. The units it may write as
// files go to the program's folder.
void ExportDefinedBy(KavelCollection& collection, plat::NOTEHANDLE note, plat::NOTEID id,
                     const fuzzsupport::OutputFolder& output) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEID response = 0;
  try {
    response = test_views::AddTextDocument(db.handle(), {{"Form", "Memo"}, {"Subject", "response"}}, id);
  } catch (const std::exception&) {
    return;  // the store refused the response: nothing to repeat by
  }
  const std::string options =
      "JSONFormat=Watson RepeatBy=Response RestrictRelatedToForm=Memo DirectHandle=" + std::to_string(note);
  (void)collection.ExportToJSON(output.File("defined.json").c_str(), "*", options.c_str(),
                                uint16_t(options.size()), nullptr);
  (void)plat::NoteDelete(db.handle(), response);  // clean-up only
}

// The stored note taken as the design of a view named "Fuzz View" (a note
// of the view class with that "$TITLE"): its design flags ("$Flags") say
// whether it is read; its documents of the form "Memo" are exported.
void ExportView(RAZAviZiredod& session, const fuzzsupport::OutputFolder& output) {
  KavelCollection view(&session);
  // A late-bound view counts no documents when it is added: the export runs either way.
  (void)view.AddByView("", fuzzsupport::FuzzDatabase().path().c_str(), "Fuzz View", "",
                       "LateBinding=Yes RestrictToForm=Memo");
  (void)view.ExportToJSON(output.File("view.json").c_str(), "Subject", "", 0, nullptr);
}

// The stored note run as an agent named "Fuzz Agent" (a note of the agent
// class with that "$TITLE", its formula in "$Formula") on itself opened
// anew, with "QuerySave=yes": a "SaveOptions" of "0" goes before the run.
// The formula language reaches no file or command; nothing is saved.
void RunAsAgent(RAZAviZiredod& session, plat::NOTEID id) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE opened = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &opened)) return;
  KavelDatabase database(&session, "", db.path().c_str());
  KavelDocument document(&session, &database, opened);  // the document closes the note
  (void)document.RunAgent("Fuzz Agent", "QuerySave=yes");
}

void Export(RAZAviZiredod& session, plat::NOTEHANDLE note, plat::NOTEID id, const char* options,
            bool with_property_lists) {
  static const fuzzsupport::OutputFolder output("note-collection");
  KavelCollection collection(&session);
  if (!collection.AddDocBackend(note)) return;
  (void)collection.SetTitleAndCats("Subject", "Categories", "", "");
  (void)collection.AddLinked("");
  const auto length = uint16_t(std::strlen(options));
  for (char* text : {collection.GenerateJSON("*", options, length, nullptr),
                     collection.GenerateCSV("*", options, length, nullptr),
                     collection.GenerateXML("*", options, length, nullptr)})
    delete[] text;
  ExportDefinedBy(collection, note, id, output);
  ExportView(session, output);
  RunAsAgent(session, id);
  if (!with_property_lists) return;
  for (char* text : {collection.GenerateJSON(kPropertyListItems, options, length, nullptr),
                     collection.GenerateXML(kPropertyListItems, options, length, nullptr)})
    delete[] text;
}

// The exports that bits 5 to 7 of the switches pick, into the program's
// folder: the item's (EPUB, iCalendar, HTML attached to the note, a MIME
// message) and the stored note's collection's (EPUB, mail and web archives,
// XML, a view); 0 picks none. The MIME message takes the document's mail
// items as its headers when bit 3 of the switches is set.
void ExportItemAs(KavelRTItem& item, uint8_t pick, bool mail_fields, const fuzzsupport::OutputFolder& output) {
  if (pick == 1) item.ExportToEPub(output.File("item.epub").c_str(), "HTML", "", 0, nullptr);
  if (pick == 2) {
    if (std::FILE* file = std::fopen(output.File("item.ics").c_str(), "wb")) {
      int first = 1;
      item.GenerateICSForRTItem("HTML", "", 0, "", 0, nullptr, nullptr, file, &first, nullptr, 1);
      std::fclose(file);
    }
  }
  if (pick == 3) {
    item.ExportToHTMLAttachment("item.html", "HTML", "", 0, nullptr);
    item.ExportToMIME(output.File("item.eml").c_str(), nullptr, nullptr, "HTML", mail_fields ? "UseMailFields=Yes" : "",
                      0, "", 0, nullptr);
    // Last, the item converted into MIME items of the note in its place (not saved).
    static constexpr char kOverwrite[] = "Overwrite=Yes";
    item.ConvertToMIME(nullptr, nullptr, nullptr, "HTML", kOverwrite, sizeof kOverwrite - 1, "", 0, nullptr);
  }
}

void ExportNoteAs(RAZAviZiredod& session, plat::NOTEHANDLE note, uint8_t pick,
                  const fuzzsupport::OutputFolder& output) {
  if (pick < 4) return;
  KavelCollection collection(&session);
  if (!collection.AddDocBackend(note)) return;
  if (pick == 4) {
    // Through the document's form, and then its own body as stored (with
    // the image resources its records name).
    (void)collection.ExportToEPub(output.File("note.epub").c_str(), "HTML", "", 0, nullptr, nullptr, nullptr);
    const char kOwnBody[] = "RenderWithForm=No";
    (void)collection.ExportToEPub(output.File("note-own.epub").c_str(), "HTML", kOwnBody, uint16_t(sizeof kOwnBody - 1),
                                  nullptr, nullptr, nullptr);
  }
  if (pick == 5) {
    (void)collection.ExportToMailArchive(output.File("note.mbox").c_str(), "", "HTML", "", 0, "", 0, nullptr, nullptr,
                                         nullptr);
    (void)collection.ExportToWebArchive(output.File("note.mht").c_str(), "", "HTML", "", 0, "", 0, nullptr, nullptr,
                                        nullptr);
  }
  if (pick == 6) {
    (void)collection.ExportToXML(output.File("note.xml").c_str(), "HTML", "*", nullptr, "", 0, nullptr);
    (void)collection.ExportAsView(output.File("view.html").c_str(), "", "HTML", "*", "", 0);
  }
  if (pick == 7) {
    (void)collection.ExportToHTMLView(output.File("html-view.html").c_str(), "HTML", 0, "", "*", "", 0);
    delete[] collection.GetFirstDoc("*", "", 0);
  }
}

// A MIME item connected as its parts and exported as a message before the
// rich text connection converts it: without the mail fields its parts are
// rendered like rich text (on a copy of the note), with them written as
// they are stored. Any other item is refused by the connection.
void ExportMimeItem(RAZAviZiredod& session, plat::NOTEHANDLE note, const char* item_name, bool mail_fields,
                    const fuzzsupport::OutputFolder& output) {
  KavelRTItem mime(&session);
  mime.SuppressMessages = 1;
  if (mime.ConnectMimeBackend(note, item_name, 0, nullptr) != 0 || !mime.IsConnected) return;
  mime.ExportToMIME(output.File("mime.eml").c_str(), nullptr, nullptr, "HTML", mail_fields ? "UseMailFields=Yes" : "", 0,
                    "", 0, nullptr);
  // As HTML into a file of the caller's, in a memo frame of the mail fields,
  // its pictures beside it in the program's folder.
  const std::string html_options = "BasePathname=" + output.Path() + "/";
  if (std::FILE* file = std::fopen(output.File("mime.html").c_str(), "wb")) {
    mime.GenerateHTMLForRTItem(1, "HTML", html_options.c_str(), uint16_t(html_options.size()), nullptr, nullptr, nullptr,
                               nullptr, file, nullptr, nullptr);
    std::fclose(file);
  }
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
  const uint16_t note_class = fuzzsupport::Word(input);
  const uint8_t switches = input.Byte();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) std::abort();
  (void)plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);  // a class the store refuses leaves a document
  if (switches & 4) {
    static const char kText[] = "attached";
    (void)plat::AttachBytes(note, kText, sizeof kText - 1, "a.txt", 0);
  }
  fuzzsupport::AppendItems(note, input.Rest());
  plat::NOTEID id = 0;
  if (plat::NoteUpdate(note, 0) == 0) (void)plat::NoteGetHeader(note, plat::NOTE_ID, &id);
  static RAZAviZiredod session;
  static const fuzzsupport::OutputFolder output("note-exports");
  const uint8_t export_pick = uint8_t(switches >> 5);
  if (export_pick == 3) ExportMimeItem(session, note, kRichTextItems[switches & 3], switches & 8, output);
  {
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.ConnectBackend(note, kRichTextItems[switches & 3], 0) && item.Backend) {
      ReadItem(session, item);
      GenerateMIME(item);
      ExportItem(item);
      ExportItemAs(item, export_pick, switches & 8, output);
    }
  }
  ExportNoteAs(session, note, export_pick, output);
  Copy(session, note, kRichTextItems[switches & 3]);
  int32_t counters[25] = {};
  (void)session.RenderingImproved(note, "", counters, 0);
  if (id) Export(session, note, id, kExportOptions[(switches >> 3) & 3], ((switches >> 3) & 3) == 2);
  // The named caches the exports filled go with the input: the session lives
  // on, and their packed links are no pointers the leak check follows.
  session.CleanUpCachedStuff(nullptr);
  plat::NoteClose(note);
  if (id) (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  return 0;
}
