// The buffers and lengths a host hands to the exported classes: the first
// byte picks the call, the next two a length (or an output size), the next
// a property name, the first line a second text where a call takes one; the
// rest is the buffer. A buffer given with a length is a block of exactly its
// bytes without a terminator (a call reads that many bytes and no more); a
// length of 0, for the calls where it means "up to the NUL", gives the text
// with its terminator. The event slot call may instead take the text with its
// terminator and the length as stated (bit 3 of the name byte), which may
// pass the text's end. An output buffer is a block of exactly the size the
// call is told (the HTML generation's is of the size it asks for). The item is a stored body of paragraphs, a table, an
// anchor and a named button. Every outcome is a status, never a read or a write past a buffer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/test_database.h"

namespace {

const char* const kChunkProperties[] = {
#define TARNO_PROPERTY_CODE(name, code) #name,
#define TARNO_METHOD_CODE(name, code)
#include "format/chunk_property_codes.def"
};

const char* const kItemProperties[] = {
#define TARNO_PROPERTY_CODE(name, code) #name,
#define TARNO_METHOD_CODE(name, code)
#include "format/item_member_codes.def"
};

const char* const kDatabaseProperties[] = {
#define TARNO_PROPERTY_CODE(name, code) #name,
#define TARNO_METHOD_CODE(name, code)
#include "format/database_member_codes.def"
};

const char* const kDocumentProperties[] = {
#define TARNO_PROPERTY_CODE(name, code) #name,
#define TARNO_METHOD_CODE(name, code)
#include "format/document_member_codes.def"
};

const char* const kSessionProperties[] = {
#define TARNO_PROPERTY_CODE(name, code) #name,
#define TARNO_METHOD_CODE(name, code)
#include "format/session_member_codes.def"
};

// The largest text a rendering or an export hands back in a caller's buffer.
constexpr size_t kLargestText = 65406;

template <size_t N>
const char* Named(const char* const (&names)[N], uint8_t byte) {
  return names[byte % N];
}

// What one call gets: the host's buffer and its length, an output size,
// a second text, and a property name.
struct HostCall {
  std::vector<uint8_t> bytes;  // the buffer's bytes
  uint16_t length = 0;         // the length the host gives, at most the buffer's size
  uint16_t stated = 0;         // the length as the input states it, which may pass the buffer's end
  uint16_t size = 0;           // an output buffer's size
  std::string second;
  uint8_t name = 0;

  // The buffer as the host hands it with `length`: exactly those bytes, or
  // the text with its terminator when the length is 0.
  const char* Buffer() {
    if (!length) {
      text_ = std::make_unique<fuzzsupport::ExactText>(std::string(bytes.begin(), bytes.end()));
      return text_->get();
    }
    block_ = std::make_unique<fuzzsupport::ExactBytes>(bytes.data(), length);
    return reinterpret_cast<const char*>(block_->get());
  }
  // The whole buffer as a terminated text, for the calls that take a text
  // and a count of its characters.
  const char* Text() {
    text_ = std::make_unique<fuzzsupport::ExactText>(std::string(bytes.begin(), bytes.end()));
    return text_->get();
  }
  // An output block of exactly `size` bytes (at least one).
  char* Output() {
    const std::vector<uint8_t> zeros(size ? size : 1);
    output_ = std::make_unique<fuzzsupport::ExactBytes>(zeros.data(), zeros.size());
    return reinterpret_cast<char*>(output_->get());
  }
  const char* ChunkProperty() const { return Named(kChunkProperties, name); }
  const char* ItemProperty() const { return Named(kItemProperties, name); }

 private:
  std::unique_ptr<fuzzsupport::ExactText> text_;
  std::unique_ptr<fuzzsupport::ExactBytes> block_;
  std::unique_ptr<fuzzsupport::ExactBytes> output_;
};

struct Target {
  RAZAviZiredod* session;
  KavelRTItem* item;
  KavelRTChunk* chunk;
  plat::NOTEHANDLE note;
  plat::NOTEID id;
  const fuzzsupport::OutputFolder* output;  // where exports are written
};

// A collection of the item's document, or none when it cannot be made.
std::unique_ptr<KavelCollection> DocumentCollection(Target& t) {
  auto collection = std::make_unique<KavelCollection>(t.session);
  if (!collection->AddDocBackend(t.note)) return nullptr;
  return collection;
}

using Call = std::function<void(Target&, HostCall&)>;

void Free(Target& t, char* text) {
  if (text) t.session->KavelDeallocPtr(text);
}

const Call kCalls[] = {
    [](Target& t, HostCall& h) { (void)t.chunk->AppendText(h.Buffer(), h.length, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->InsertText(h.Buffer(), h.length, h.second.c_str()); },
    [](Target& t, HostCall& h) { (void)t.chunk->AppendPassthruHTML(h.Buffer(), h.length, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->AppendAnchor(h.Buffer(), h.length); },
    [](Target& t, HostCall& h) { (void)t.chunk->ChangeTable(h.Buffer(), h.length); },
    [](Target& t, HostCall& h) { (void)t.chunk->RemoveFields(h.Buffer(), h.length); },
    [](Target& t, HostCall& h) {
      (void)t.chunk->ReplaceTextW(h.Buffer(), h.length, h.second.c_str(), uint16_t(h.second.size()), nullptr);
    },
    [](Target& t, HostCall& h) { (void)t.chunk->HighlightText(h.Text(), h.length); },
    [](Target& t, HostCall& h) {
      (void)t.chunk->SetImageHotspot(h.second.c_str(), h.Buffer(), h.length, nullptr, nullptr, 0);
    },
    [](Target& t, HostCall& h) { (void)t.chunk->FindTextChunk(0, h.Buffer(), h.length, nullptr, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->FindNamedChunk(0, "Anchor", h.Buffer(), h.length, nullptr, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->SetTextValue(nullptr, h.Buffer(), h.length, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->GetTextValue(nullptr, h.Output(), h.size, h.name % 4, nullptr); },
    [](Target& t, HostCall& h) { (void)t.chunk->GetPropertyText(h.ChunkProperty(), h.Output(), h.size); },
    [](Target& t, HostCall& h) { (void)t.chunk->SetPropertyText(h.ChunkProperty(), h.Buffer(), h.length); },
    [](Target& t, HostCall& h) { (void)t.item->GetPropertyText(h.ItemProperty(), h.Output(), h.size); },
    [](Target& t, HostCall& h) { (void)t.item->MergeWithCDFONTTABLE(h.Buffer(), kSigFontTable, h.length); },
    [](Target& t, HostCall& h) {
      (void)t.item->CreateFileResourceRichTextItemFromBuffer(h.second.c_str(), h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) {
      // The record the host hands over, its signature the first word of its header.
      std::vector<char> record(h.bytes.begin(), h.bytes.begin() + h.length);
      const uint16_t signature = uint16_t(h.length >= 2 ? uint8_t(record[0]) | uint8_t(record[1]) << 8 : h.name);
      uint32_t length = h.length;
      // The converted record stays the item's.
      (void)t.item->ConvertToCanonicalData(record.data(), signature, &length);
      length = h.length;
      (void)t.item->ConvertFromCanonicalData(record.data(), signature, &length);
    },
    [](Target& t, HostCall& h) { (void)t.item->SetFormulaItem("$WindowTitle", h.Buffer(), h.length); },
    [](Target& t, HostCall& h) {
      // The caller's buffer holds the largest rendering: 65,402 bytes.
      std::vector<char> buffer(65402);
      uint32_t length = 0;
      t.item->GenerateHTMLForRTItem(1, "HTML", h.Buffer(), h.length, buffer.data(), &length, nullptr, nullptr,
                                    nullptr, nullptr);
    },
    [](Target& t, HostCall& h) { Free(t, t.chunk->GenerateHTML(nullptr, "HTML", h.Buffer(), h.length)); },
    [](Target& t, HostCall& h) {
      (void)t.chunk->AppendParagraph(h.second.c_str(), nullptr, h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) { (void)t.chunk->RaiseActOnText(const_cast<char*>(h.Buffer()), h.length); },
    [](Target& t, HostCall& h) {
      // With bit 3 of the name byte the host's text ends at its terminator
      // before the length it states (a host may give a text and a length
      // larger than it); else its buffer holds the length's bytes.
      if (h.name & 8) t.chunk->SetEventRetString(h.name % 8, h.Text(), h.stated);
      else t.chunk->SetEventRetString(h.name % 8, h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t))
        for (char* text : {collection->GenerateJSON("*", h.Buffer(), h.length, nullptr),
                           collection->GenerateCSV("*", h.Buffer(), h.length, nullptr),
                           collection->GenerateXML("*", h.Buffer(), h.length, nullptr),
                           collection->GetFirstDoc("*", h.Buffer(), h.length)})
          delete[] text;
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) (void)collection->RaiseActOnText(const_cast<char*>(h.Buffer()), h.length);
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        std::vector<char> buffer(kLargestText);
        uint32_t length = 0;
        collection->GenerateHTML("HTML", h.Buffer(), h.length, buffer.data(), &length, nullptr, nullptr, nullptr);
      }
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        const std::string path = t.output->File(h.second + ".json");
        (void)collection->ExportToJSON(path.c_str(), "*", h.Buffer(), h.length, nullptr);
        (void)collection->ExportToCSV(t.output->File("out.csv").c_str(), nullptr, "*", nullptr, h.Buffer(), h.length,
                                      nullptr);
        (void)collection->ExportToHTML(t.output->File("out.html").c_str(), "HTML", h.Buffer(), h.length);
      }
    },
    [](Target& t, HostCall& h) {
      t.item->ConvertToHTMLText("Converted", "HTML", h.Buffer(), h.length, nullptr);
      t.item->ExportToHTML(t.output->File("item.html").c_str(), "HTML", h.Buffer(), h.length, nullptr);
    },
    [](Target& t, HostCall& h) {
      t.item->ConvertToMIME(nullptr, nullptr, nullptr, "HTML", h.Buffer(), h.length, h.second.c_str(),
                            uint16_t(h.second.size()), nullptr);
    },
    [](Target& t, HostCall& h) { (void)t.chunk->InsertAnchor(h.Buffer(), h.length); },
    [](Target& t, HostCall& h) { (void)t.chunk->InsertPassthruHTML(h.Buffer(), h.length, nullptr); },
    [](Target& t, HostCall& h) {
      (void)t.chunk->AppendHotspot(h.second.c_str(), h.Buffer(), h.length, nullptr, "label", 5);
    },
    [](Target& t, HostCall& h) {
      (void)t.chunk->AppendLink(h.Buffer(), h.length, h.second.c_str(), nullptr, nullptr, "pop", 3, nullptr, 0,
                                nullptr, 0);
    },
    [](Target& t, HostCall& h) {
      (void)t.chunk->AppendLayer("1in", "1in", "2in", "2in", 1, nullptr, nullptr, h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) {
      (void)t.item->SetupAlternateEditor(h.second.c_str(), h.Buffer(), h.length, "default");
    },
    [](Target& t, HostCall& h) {
      std::vector<char> faces(kLargestText);
      uint16_t wingdings = 0;
      (void)t.item->ListFontFacesAsRTF(faces.data(), &wingdings);
      (void)t.item->SetPropertyText(h.ItemProperty(), h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) { (void)t.session->GetPropertyText(Named(kSessionProperties, h.name), h.Output(), h.size); },
    [](Target& t, HostCall& h) {
      KavelDatabase database(t.session, "", fuzzsupport::FuzzDatabase().path().c_str());
      (void)database.GetPropertyText(Named(kDatabaseProperties, h.name), h.Output(), h.size);
    },
    [](Target& t, HostCall& h) {
      plat::NOTEHANDLE note = 0;
      if (plat::NoteOpen(fuzzsupport::FuzzDatabase().handle(), t.id, 0, &note)) return;
      KavelDocument document(t.session, nullptr, note);  // the document closes the note
      (void)document.SetPropertyText(Named(kDocumentProperties, h.name), h.Buffer(), h.length);
      (void)document.GetPropertyText(Named(kDocumentProperties, h.name), h.Output(), h.size);
    },
    [](Target& t, HostCall& h) {
      (void)t.session->CopyToCachedStuff(h.length, "Fuzz", h.Buffer(), 0);
      std::vector<char> buffer(h.size + 1);
      (void)t.session->TranslateFromCachedStuff(h.size, "Fuzz", buffer.data(), uint16_t(h.name));
      (void)t.session->MultibyteCharactersInCachedStuff("Fuzz", h.name & 1);
      t.session->ReplaceTrailingStringCachedStuff("Fuzz", h.second.c_str(), "end", h.name & 2);
      (void)t.session->CopyFromCachedStuffToField("Fuzz", t.note, "Cached");
      t.session->CleanUpCachedStuff("Fuzz");
    },
    // The collection's exports into the program's folder, each with the
    // host's properties and their length.
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        (void)collection->ExportToEPub(t.output->File("out.epub").c_str(), "HTML", h.Buffer(), h.length, nullptr,
                                       nullptr, nullptr);
        (void)collection->ExportToHTMLAttachment(t.output->File("out.html").c_str(), "HTML", h.Buffer(), h.length,
                                                 nullptr, nullptr, nullptr);
      }
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        (void)collection->ExportToHTMLView(t.output->File("view.html").c_str(), "HTML", 0, h.second.c_str(), "*",
                                           h.Buffer(), h.length);
        (void)collection->ExportAsView(t.output->File("as-view.html").c_str(), h.second.c_str(), "HTML", "*",
                                       h.Buffer(), h.length);
        std::vector<char> buffer(kLargestText);
        collection->GenerateHTMLView("HTML", 0, h.second.c_str(), "*", h.Buffer(), h.length, buffer.data(), nullptr);
      }
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        const char* headers = h.second.c_str();
        (void)collection->ExportToMailArchive(t.output->File("out.mbox").c_str(), headers, "HTML", h.Buffer(),
                                              h.length, "", 0, nullptr, nullptr, nullptr);
        (void)collection->ExportToWebArchive(t.output->File("out.mht").c_str(), headers, "HTML", "", 0, h.Buffer(),
                                             h.length, nullptr, nullptr, nullptr);
        (void)collection->ExportToWebArchiveAttachment(t.output->File("attached.mht").c_str(), headers, "HTML",
                                                       h.Buffer(), h.length, "", 0, nullptr, nullptr, nullptr);
        std::vector<char> buffer(kLargestText);
        uint32_t length = 0;
        collection->GenerateWebArchive(headers, "HTML", h.Buffer(), h.length, "", 0, buffer.data(), &length,
                                       nullptr, nullptr, nullptr, nullptr);
      }
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        (void)collection->ExportToXML(t.output->File("out.xml").c_str(), "HTML", "*", nullptr, h.Buffer(), h.length,
                                      nullptr);
        for (char* text : {collection->GetNextDoc(h.second.c_str(), "*", h.Buffer(), h.length),
                           collection->GetDocByUNID(h.second.c_str(), "*", h.Buffer(), h.length)})
          delete[] text;
      }
    },
    [](Target& t, HostCall& h) {
      if (auto collection = DocumentCollection(t)) {
        // The host's texts for the link: the replica, view and note IDs.
        std::string replica = h.Text(), view = h.second, note = h.second;
        replica.resize(std::max<size_t>(replica.size(), 40));
        view.resize(40);
        note.resize(40);
        char one[256] = {}, two[256] = {}, three[256] = {};
        collection->RaiseQueryLinkData(nullptr, 0, h.name, replica.data(), view.data(), note.data(), one, two, three);
        (void)KavelCollection::ActOnTextDefault(collection.get(), const_cast<char*>(h.Buffer()), h.length);
      }
    },
    [](Target& t, HostCall& h) {
      (void)t.session->SetPropertyText(Named(kSessionProperties, h.name), h.Buffer(), h.length);
      KavelDatabase database(t.session, "", fuzzsupport::FuzzDatabase().path().c_str());
      (void)database.SetPropertyText(Named(kDatabaseProperties, h.name), h.Buffer(), h.length);
    },
    [](Target& t, HostCall& h) {
      // A resource named by the host's text, appended and inserted.
      const char* kinds[] = {"Image", "File", "Stylesheet", "JavaScript", "Applet"};
      const char* kind = kinds[h.name % std::size(kinds)];
      (void)t.chunk->AppendResource(kind, h.Text(), h.second.c_str(), 0);
      (void)t.chunk->InsertResource(kind, h.Text(), h.second.c_str(), 0);
    },
    [](Target& t, HostCall& h) {
      (void)t.chunk->InsertLink(h.Buffer(), h.length, h.second.c_str(), nullptr, nullptr, "pop", 3, nullptr, 0,
                                nullptr, 0);
      (void)t.chunk->InsertHotspot(h.second.c_str(), h.Buffer(), h.length, nullptr, "label", 5);
    },
    [](Target& t, HostCall& h) {
      const char* text = h.Text();
      const char* second = h.second.c_str();
      (void)t.chunk->ChangeDoclinks(second, text, second, text, 0, second, text, second, text, second, 0, text,
                                    second, 0, text, 0);
    },
    [](Target& t, HostCall& h) {
      // The chunk of another item of the stored note, defined by the host's text.
      const std::string& path = fuzzsupport::FuzzDatabase().path();
      (void)t.chunk->AppendRTChunk("", path.c_str(), t.id, "Body", h.Text(), h.name & 1);
      KavelRTChunk* other = t.item->DefineChunk(h.Text());
      if (other) (void)t.chunk->AppendRTChunk(other, h.name & 1);
    },
    [](Target& t, HostCall& h) {
      // The stored note named by the host's document ID text, its item named by
      // the second text; nothing is saved.
      const std::string& path = fuzzsupport::FuzzDatabase().path();
      KavelRTItem created(t.session), bound(t.session);
      created.SuppressMessages = bound.SuppressMessages = 1;
      (void)created.Create("", path.c_str(), h.Text(), h.second.c_str(), h.name & 1);
      bound.ConnectBackendInternalExt(t.item, h.Text(), uint16_t(h.name % 4));
    },
    [](Target& t, HostCall& h) {
      // The item copied into a note of its own, which goes with the input.
      testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
      const plat::NOTEID copy = db.AddDocument({});
      (void)t.item->CopyItem("", db.path().c_str(), copy, h.Text(), h.name & 1);
      (void)plat::NoteDelete(db.handle(), copy);
    },
    [](Target& t, HostCall& h) {
      (void)t.item->ResetHeaderFooter(h.name & 1, h.Text(), h.length, h.second.c_str());
      (void)t.item->LinkMatching("", fuzzsupport::FuzzDatabase().path().c_str(), h.second.c_str(), h.Text(), nullptr,
                                 nullptr);
    },
    [](Target& t, HostCall& h) {
      // The item's own exports: EPUB, HTML attached to the note, iCalendar.
      t.item->ExportToEPub(t.output->File("item.epub").c_str(), "HTML", h.Buffer(), h.length, nullptr);
      t.item->ExportToHTMLAttachment("item.html", "HTML", h.Buffer(), h.length, nullptr);
      if (std::FILE* file = std::fopen(t.output->File("item.ics").c_str(), "wb")) {
        int first = 1;
        t.item->GenerateICSForRTItem("HTML", h.Buffer(), h.length, h.second.c_str(), uint16_t(h.second.size()),
                                     nullptr, nullptr, file, &first, nullptr, 1);
        std::fclose(file);
      }
    },
    [](Target& t, HostCall& h) {
      // The searches of the whole item (a definition simple enough to search
      // in), by each kind of match.
      const char* kinds[] = {nullptr, "EXACT", "STARTS", "ENDS", "SUBSTR", "EVENT", "FONT", "NOTFONT"};
      const char* kind = kinds[h.name % std::size(kinds)];
      if (KavelRTChunk* all = t.item->DefineChunk("Everything")) {
        (void)all->FindTextChunk(h.name & 8 ? 1 : 0, h.Buffer(), h.length, kind, h.second.c_str());
        const char* types[] = {"Text", "Anchor", "Button", "Table"};
        (void)all->FindNamedChunk(h.name & 8 ? 1 : 0, types[(h.name >> 4) & 3], h.Buffer(), h.length, kind, nullptr);
      }
    },
};

// The label's offset in a button record's body (after its 4-byte header).
constexpr size_t kButtonLabelAt = 12;

// Two paragraphs, a table of two rows and two columns, then a button.
testsupport::CdStream Body() {
  testsupport::CdStream body = testsupport::CdStream::TextParagraphs({"one two", "three"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  for (uint8_t row = 0; row < 2; ++row)
    for (uint8_t column = 0; column < 2; ++column) {
      testsupport::TableCell cell;
      cell.row = row;
      cell.column = column;
      cell.left = uint16_t(column * 1440);
      cell.right = uint16_t(cell.left + 1440);
      body.Add(testsupport::TableCellRecord(cell)).Add(testsupport::TextRecord("cell"));
    }
  body.Add(testsupport::TableEndRecord()).Add(testsupport::ParagraphRecord());
  // A button whose label names it, in its BEGIN and END.
  testsupport::Bytes button(kButtonLabelAt, 0);
  for (char ch : std::string("Go")) button.push_back(uint8_t(ch));
  body.Add(testsupport::BeginRecord(kSigButton))
      .Add(testsupport::Record(kSigButton, button))
      .Add(testsupport::EndRecord(kSigButton));
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t pick = input.Byte();
  const uint16_t word = uint16_t(input.Byte() | input.Byte() << 8);
  HostCall call;
  call.name = input.Byte();
  call.second = input.Line();
  call.bytes = input.Rest();
  call.length = uint16_t(std::min<size_t>(word, call.bytes.size()));
  call.stated = word;
  call.size = uint16_t(word % 1024);

  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  static const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("Body", Body())});
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  static RAZAviZiredod session;
  {
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.ConnectBackend(note, "Body", 0)) {
      if (KavelRTChunk* chunk = item.DefineChunk(call.name & 0x80 ? "Table 1; Row 1; Column 1" : "Text 1")) {
        static const fuzzsupport::OutputFolder output("host-buffers");
        Target target{&session, &item, chunk, note, id, &output};
        kCalls[pick % std::size(kCalls)](target, call);
      }
    }
  }
  // The named caches the exports filled go with the input: the session lives
  // on, and their packed links are no pointers the leak check follows.
  session.CleanUpCachedStuff(nullptr);
  plat::NoteClose(note);  // unsaved: the stored note stays as it was for the next input
  return 0;
}
