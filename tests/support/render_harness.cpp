/*
 * Takes records from a stored note to rendered text. Connect stores the items, opens the note and
 * loads the record list; Prepare makes a context over that list; Run renders it and reads the main
 * buffer. The context points into the item's records, and the item works on the open note, so
 * everything is let go in the reverse order. Connecting new records drops the earlier context, so
 * Prepare must follow before the next Run.
 */
#include "tests/support/render_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/database.h"
#include "platform/note.h"
#include "render/elements/elements.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"
#include "session/session.h"

namespace testsupport {

namespace {

// Both tables are filled from index 1, so these limits are also the highest indexes written;
// further records are passed over.
constexpr uint16_t kParagraphDefsKept = 2047;
constexpr uint16_t kStyleNamesKept = 255;

}  // namespace

RenderHarness::RenderHarness()
    : dir_(std::make_unique<TempDataDir>()),
      session_(std::make_unique<RAZAviZiredod>()),
      db_(std::make_unique<TestDatabase>("render.nsf")) {}

// The context and the item were made with the session, so they go before it. The data directory is
// the first member and therefore destroyed last, after the database in it is closed.
RenderHarness::~RenderHarness() {
  Disconnect();
  db_.reset();
  session_.reset();
}

void RenderHarness::ReleaseContext() {
  if (context_) ReleaseRenderContext(context_);
  context_ = nullptr;
}

// May be called repeatedly: each handle is cleared once released. The item goes before the note it
// is connected to is closed.
void RenderHarness::Disconnect() {
  ReleaseContext();
  item_.reset();
  if (note_) plat::NoteClose(note_);
  note_ = 0;
}

void RenderHarness::Connect(const std::vector<ItemSpec>& items, const std::string& name) {
  Disconnect();
  const plat::NOTEID id = db_->AddDocument(items);
  CheckStatus(plat::NoteOpen(db_->handle(), id, 0, &note_), "open note");
  item_ = std::make_unique<KavelRTItem>(session_.get());
  CheckStatus(item_->ConnectBackend(note_, name.c_str(), 0), "connect item");
  // Loading needs the backend that ConnectBackend has just set up.
  item_->Backend->records = LoadRichTextRecords(item_.get(), nullptr, 0, 0, nullptr);
  if (!item_->Backend->records) throw std::runtime_error("records not loaded");
}

void RenderHarness::SetRecords(const CdStream& records, const std::string& item_name) {
  Connect({CompositeItem(item_name, records)}, item_name);
}

void RenderHarness::SetComposite(const FixtureComposite& composite) {
  std::vector<ItemSpec> items;
  for (const ItemSpec& item : composite.note->items) {
    // A composite value may be spread over several items of one name. All of them are taken, in
    // the note's order, and "BODY" matches "Body".
    if (item.type == plat::TYPE_COMPOSITE && CompareAsciiNoCase(item.name.c_str(), composite.item_name.c_str()) == 0)
      items.push_back(item);
  }
  Connect(items, composite.item_name);
}

// Empty when nothing is connected or loaded; the pointers belong to the item and end with it.
std::vector<cdrecord_info*> RenderHarness::Records() const {
  std::vector<cdrecord_info*> out;
  if (!item_ || !item_->Backend->records) return out;
  for (cdrecord_info* r = item_->Backend->records->first_record; r; r = r->next) out.push_back(r);
  return out;
}

// As the engine's rendering action does: the paragraph definitions and named
// styles of the item, the range and the replica ID.
void RenderHarness::PointAtRecords() {
  render_info* c = context_;
  // The table is allocated anew for each context. Should that fail, the definitions are skipped
  // and their count stays as it was.
  c->ParagraphDefs = static_cast<cdrecord_info**>(
      TARNO_ALLOC(session_.get(), kParagraphDefSlots * sizeof(cdrecord_info*), 1));
  const std::vector<cdrecord_info*> records = Records();
  for (cdrecord_info* r : records) {
    if (r->record_type == kSigPabDefinition && c->ParagraphDefs &&
        c->ParagraphDefCount < kParagraphDefsKept)
      c->ParagraphDefs[++c->ParagraphDefCount] = r;
    if (r->record_type == kSigStyleName && c->StyleNameCount < kStyleNamesKept)
      c->StyleNameRecords[++c->StyleNameCount] = r;
  }
  // Comes after the loop, when the definitions are all in the table.
  NoteParagraphDefOrder(c);
  // An empty list leaves both ends of the range null.
  c->CurrentRecord = records.empty() ? nullptr : records.front();
  c->LastRecord = records.empty() ? nullptr : records.back();
  plat::DbInfo info{};
  if (plat::DbGetInfo(db_->handle(), &info) == 0)
    std::memcpy(c->ReplicaId, &info.replica_id, sizeof c->ReplicaId);
}

render_info* RenderHarness::Prepare(const RenderSetup& setup) {
  // Without records set before, an empty "Body" is stored and rendered.
  if (!item_) SetRecords(CdStream{});
  // The old context must go first, as it may still point into buffer_, which is refilled below.
  ReleaseContext();
  RegisterElementRendering();
  context_ = AllocateRenderContext(session_.get());
  if (!context_) throw std::runtime_error("no memory for a renderer context");
  session_->PreprocessXMLProperties(context_, 0, setup.mime_output ? 1 : 0, setup.flavour.c_str(),
                                    setup.options.c_str(),
                                    static_cast<uint16_t>(setup.options.size()),
                                    setup.to_file ? 1 : 0,
                                    setup.file_name.empty() ? nullptr : setup.file_name.c_str());
  context_->RenderedItem = item_.get();
  if (setup.buffer_capacity) {
    // Zero filled, so that Output finds the end of the text. The harness keeps the buffer because
    // the context holds only a pointer to it.
    buffer_.assign(setup.buffer_capacity, '\0');
    CheckStatus(AttachMainBuffer(context_, buffer_.data(), setup.buffer_capacity), "attach the caller's buffer");
  } else {
    CheckStatus(AttachMainBuffer(context_, nullptr, 0), "attach the main buffer");
  }
  PointAtRecords();
  return context_;
}

// Needs a connected item, so call it after SetRecords or SetComposite; either of them makes a new
// item without the mapping. Prepare keeps it. The mapping is appended, behind those added before,
// and is left to the item's list.
void RenderHarness::AddFaceMapping(uint16_t flags, uint8_t face, const std::string& opening,
                                   const std::string& closing) {
  auto* mapping = static_cast<_StyleMapping_Info*>(std::calloc(1, sizeof(_StyleMapping_Info)));
  if (!mapping) throw std::runtime_error("no memory for a style mapping");
  mapping->flags = flags;
  mapping->font[0] = face;
  mapping->font_mask[0] = 1;  // compare the face only
  // Markup longer than the field is cut to fit, its closing zero included.
  std::snprintf(mapping->style_name, sizeof mapping->style_name, "%s", opening.c_str());
  std::snprintf(mapping->class_name, sizeof mapping->class_name, "%s", closing.c_str());
  _StyleMapping_Info** link = &item_->Backend->StyleMappings;
  while (*link) link = &(*link)->next;
  *link = mapping;
}

// Needs a prepared context. SetRange(2, 4) covers the third to the fifth record; an index past the
// list throws std::out_of_range.
void RenderHarness::SetRange(size_t first, size_t last) {
  const std::vector<cdrecord_info*> records = Records();
  context_->CurrentRecord = records.at(first);
  context_->LastRecord = records.at(last);
}

// The output is read whatever the status, so a test can see what a failed or interrupted run had
// written.
RenderResult RenderHarness::Run(int mode) {
  RenderResult result;
  result.status = ProcessXMLStream(context_, 0, 0, mode);
  result.output = Output();
  return result;
}

RenderResult RenderHarness::Render(const RenderSetup& setup, int mode) {
  Prepare(setup);
  return Run(mode);
}

std::string RenderHarness::Output() const {
  if (!context_ || !context_->MainBuffer) return {};
  // The search for the closing zero stops at the capacity, so a completely full buffer is read
  // without running past it.
  return std::string(context_->MainBuffer, strnlen(context_->MainBuffer, context_->BufferCapacity));
}

}  // namespace testsupport
