// The chunk's removal, repair and conversion methods: each prepares its
// arguments, sends its requests through the gateway and answers the status
// or the repair count.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_repairs.h"
#include "rtchunk/chunk_requests.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFixupDoclinks = 10;
constexpr uint16_t kFixupLists = 11;
// As a caller's kind this makes Fixup send nothing at all. Fixup itself still sends it, as the
// second pass after a list repair that eliminates checkmark lists.
constexpr uint16_t kFixupNothing = 13;
constexpr uint16_t kLocateForRemoval = 2321;

// The gateway takes mutable pointers, yet string literals such as "inline" pass through here, so
// nothing may write through the result.
char* Text(const char* text) { return const_cast<char*>(text); }

// Leaves the chunk's Status uncleared, so a method that sends several requests decides itself
// where a status starts afresh.
void Send(KavelRTChunk* chunk, uint16_t action, uint32_t number1, const char* text1, const char* text2) {
  chunk->AlterRichText(action, number1, 0, 0, 0, Text(text1), Text(text2), nullptr, nullptr);
}

// Status is cleared first, so the answer can't be one an earlier operation left behind.
uint16_t SendForStatus(KavelRTChunk* chunk, uint16_t action, uint32_t number1, const char* text1,
                       const char* text2) {
  chunk->Status = 0;
  Send(chunk, action, number1, text1, text2);
  return chunk->Status;
}

bool NoteHasFiles(const KavelRTChunk* chunk) {
  return chunk->Item && chunk->Item->Handle &&
         plat::ItemIsPresent(chunk->Item->Handle, plat::kFileItemName, plat::kFileItemNameLength);
}

SessionGlobals* Globals(const KavelRTChunk* chunk) { return chunk->Session ? chunk->Session->Globals : nullptr; }

// Must run before the request whose count RepairCount reads; otherwise a request that counts
// nothing would answer the previous total. Without a session there is nothing to clear.
void ClearCounters(KavelRTChunk* chunk) {
  if (SessionGlobals* g = Globals(chunk)) {
    g->PropertyTruth = 0;
    g->TargetFirstRecord = 0;
    g->TargetLastRecord = 0;
  }
}

// Reads the count from the session's shared PropertyTruth, so it has to be called before another
// request changes that field. 0 also stands for a chunk without a session; failures show in
// Status, not here.
uint16_t RepairCount(const KavelRTChunk* chunk) {
  const SessionGlobals* g = Globals(chunk);
  return g ? g->PropertyTruth : 0;
}

// The repairs let the writer accept nesting errors through the item's own
// override, and give it back as the item had it.
class NestingTolerance {
 public:
  // The backend is looked up once and kept, so the value goes back to the same backend it came
  // from. That backend has to outlive the scope.
  explicit NestingTolerance(KavelRTChunk* chunk)
      : backend_(chunk->Item ? chunk->Item->Backend : nullptr), saved_(backend_ ? backend_->structure_check_override : 0) {
    if (backend_) backend_->structure_check_override = 1;
  }
  ~NestingTolerance() {
    if (backend_) backend_->structure_check_override = saved_;
  }
  NestingTolerance(const NestingTolerance&) = delete;
  NestingTolerance& operator=(const NestingTolerance&) = delete;

 private:
  // Declared before saved_ because members are initialised in this order and saved_ is read
  // through this pointer.
  rtbackend_info* backend_;
  int32_t saved_;
};

// The options lent to the engine as the current option text for one request.
class LentOptions {
 public:
  // Missing or empty options and a missing session leave block_ null without counting as a
  // failure: the request then runs with GlobalProperties untouched.
  LentOptions(RAZAviZiredod* session, const char* options) : session_(session) {
    if (!options || !*options || !session || !session->Globals) return;
    const size_t n = std::strlen(options);
    // One byte more than the length, for the terminator: "HorizIcon=yes" has 13 characters and
    // takes 14 bytes.
    block_ = static_cast<char*>(TARNO_ALLOC(session, uint32_t(n + 1), 1));
    if (!block_) {
      failed_ = true;
      return;
    }
    std::memcpy(block_, options, n + 1);
    session->Globals->GlobalProperties = block_;
  }
  ~LentOptions() {
    if (!block_) return;
    // Cleared before the block is freed, so the session isn't left pointing at freed memory. It
    // becomes null rather than its earlier value, so two loans on one session must not overlap.
    session_->Globals->GlobalProperties = nullptr;
    TARNO_FREE(session_, block_);
  }
  LentOptions(const LentOptions&) = delete;
  LentOptions& operator=(const LentOptions&) = delete;

  bool failed() const { return failed_; }

 private:
  RAZAviZiredod* session_;
  char* block_ = nullptr;
  bool failed_ = false;
};

// The options travel through the session, not as an argument of the request, so the loan has to
// last until Send returns. When the copy can't be allocated, nothing is sent and Status says out
// of memory.
[[nodiscard]] uint16_t SendWithOptions(KavelRTChunk* chunk, uint16_t action, uint32_t number1, const char* text2,
                         const char* options) {
  chunk->Status = 0;
  LentOptions lent(chunk->Session, options);
  if (lent.failed()) return chunk->Status = kStatusOutOfMemory;
  Send(chunk, action, number1, nullptr, text2);
  return chunk->Status;
}

// Records freed by a commit are loaded again for the requests that follow.
void ReloadRecords(KavelRTChunk* chunk) {
  KavelRTItem* item = chunk->Item;
  // Records that are still loaded are kept; loading happens only where the backend's pointer is
  // null.
  if (!item || !item->Backend || item->Backend->records) return;
  item->Backend->records = LoadRichTextRecords(item, nullptr, 0, 0, nullptr);
}

// Neither clears nor checks Status: the caller decides whether a failure here counts.
void BringGraphicsInline(KavelRTChunk* chunk) {
  Send(chunk, kActionGraphicStorageSet, kActionExportGraphic, "inline", nullptr);
  ReloadRecords(chunk);
}

}  // namespace

int IconKindFromOptions(const char* options) {
  char value[kOptionValueMax + 1] = "";
  // The && chain binds tighter than ?:, so null options, a missing key and another value all end
  // at 1.
  return options && GetOptionValue(options, "HorizIcon=", value) && CompareAsciiNoCase(value, "yes") == 0 ? 0 : 1;
}

uint16_t KavelRTChunk::Remove() {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    ClearCounters(this);
    // The locate request goes first and its status isn't tested: the removal is sent whatever it
    // answered.
    if (NoteHasFiles(this)) Send(this, kActionLocate, kLocateForRemoval, nullptr, nullptr);
    Send(this, kActionRemove, 0, nullptr, nullptr);
    return Status;
  });
}

uint16_t KavelRTChunk::RemoveFields(const char* field_spec, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    // A length of 0 means the whole text. "Body" gives 4 for length 0, 2 for length 2 and 4 for
    // length 10; a null text gives 0.
    const uint32_t n = !length && field_spec ? uint32_t(std::strlen(field_spec)) : GivenTextLength(field_spec, length);
    return SendForStatus(this, kActionRemoveFields, n, field_spec, nullptr);
  });
}

uint16_t KavelRTChunk::RemoveHotspots() {
  return Guarded(this, [&]() -> uint16_t {
    return SendForStatus(this, kActionRemoveHotspots, 0, nullptr, nullptr);
  });
}

uint16_t KavelRTChunk::RemoveLinks(int exclude_urls) {
  return Guarded(this, [&]() -> uint16_t {
    return SendForStatus(this, kActionRemoveLinks, uint32_t(exclude_urls), nullptr, nullptr);
  });
}

uint16_t KavelRTChunk::RemoveSections() {
  return Guarded(this, [&]() -> uint16_t {
    return SendForStatus(this, kActionRemoveSections, 0, nullptr, nullptr);
  });
}

// Answers the number of repairs, so a caller has to read Status to learn of a failure. Document
// links go out as a change request with the fixup action as its number, without the nesting
// tolerance; other kinds, except kFixupNothing, go out as a fixup of that kind.
uint16_t KavelRTChunk::Fixup(uint16_t kind, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    ClearCounters(this);
    if (kind == kFixupDoclinks) {
      Send(this, kActionChangeDoclinks, kActionFixup, options, nullptr);
    } else if (kind != kFixupNothing) {
      // Lasts over the commit and the second pass below as well as the first request.
      NestingTolerance tolerance(this);
      Send(this, kActionFixup, kind, options, nullptr);
      char scratch[16];
      if (kind == kFixupLists && options && GetOptionYesNo(options, "EliminateCheckmarkList=", scratch, 0)) {
        // The first pass is committed before the second is sent. An error in either the pass or
        // the commit skips the second; a chunk without an item goes straight on to it.
        if (Item && !Status) Status = Item->Commit();
        if (!Status) Send(this, kActionFixup, kFixupNothing, options, nullptr);
      }
    }
    return RepairCount(this);
  });
}

uint16_t KavelRTChunk::FixupGraphics(uint16_t mode, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    ClearCounters(this);
    // Defects noted by an earlier run are dropped, so they aren't taken for this run's.
    ClearUnfixedGraphicDefects(Globals(this));
    NestingTolerance tolerance(this);
    Send(this, kActionFixupGraphics, mode, options, nullptr);
    return RepairCount(this);
  });
}

uint16_t KavelRTChunk::VerifyGraphics(uint16_t mode) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    ClearCounters(this);
    NestingTolerance tolerance(this);
    Send(this, kActionVerifyGraphics, mode, nullptr, nullptr);
    return RepairCount(this);
  });
}

// The letters are case-sensitive: 'S' brings graphics inline, 'B' converts bitmaps, and empty or
// null properties ask for both. "S" stops after the first step, "B" skips it, "SB" does both and
// "x" does neither. The outcome is left in Status.
void KavelRTChunk::ConvertBitmaps(const char* properties) {
  Guarded(this, [&] {
    Status = 0;
    const bool empty = !properties || !*properties;
    if ((empty || std::strchr(properties, 'S')) && NoteHasFiles(this)) BringGraphicsInline(this);
    if (!empty && !std::strchr(properties, 'B')) return;
    // Keeps a failure of the inline step from being read as the conversion's. With "S" alone this
    // line isn't reached, so that step's status stands.
    Status = 0;
    Send(this, kActionConvertBitmaps, 0, properties, nullptr);
    ReloadRecords(this);
  });
}

void KavelRTChunk::ExpandPabDefs(const char* options) {
  Guarded(this, [&] {
    SendForStatus(this, kActionExpandPabDefs, 0, options, nullptr);
  });
}

// The answer points into the session's scratch text, so it must be copied before another operation
// writes there. Null means failure, while an empty string means the request succeeded but left no
// name.
char* KavelRTChunk::ExportGraphic(const char* path, const char* format_override) {
  return Guarded(this, [&]() -> char* {
    if (!path) {
      Status = kStatusBadArgument;
      return nullptr;
    }
    Status = 0;
    BringGraphicsInline(this);
    // The empty properties ask for both steps. ConvertBitmaps clears Status before its conversion
    // request, and Status isn't cleared again before the export.
    ConvertBitmaps("");
    // The engine leaves the file's name here; a chunk without a picture leaves
    // it empty rather than holding whatever the text held before.
    if (Session) Session->ScratchText1[0] = '\0';
    Send(this, kActionExportGraphic, 0, path, format_override);
    return Status == 0 && Session ? Session->ScratchText1 : nullptr;
  }, nullptr);
}

uint16_t KavelRTChunk::ExtractOLEFile(const char* path, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    if (!path) return Status = kStatusBadArgument;
    SendForStatus(this, kActionExtractOLEFile, 0, path, properties);
    // No action writes OLE objects out: a request that ran extracted nothing.
    if (!Status) Status = kStatusNotFound;
    return Status;
  });
}

uint16_t KavelRTChunk::RefreshAttachmentIcon(int kind, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return SendWithOptions(this, kActionRefreshAttachmentIcon, uint32_t(kind), nullptr, properties);
  });
}

uint16_t KavelRTChunk::RenameAttachment(const char* display_name, int icon_kind, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    return SendWithOptions(this, kActionRenameAttachment, uint32_t(icon_kind), display_name, options);
  });
}

uint16_t KavelRTChunk::RenameAttachment(const char* display_name, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    // The options serve twice: they choose the icon kind here and are then lent to the engine.
    // "HorizIcon=Yes" sends kind 0 along with that same text.
    return RenameAttachment(display_name, IconKindFromOptions(options), options);
  });
}

uint16_t KavelRTChunk::ResetGraphicDimensions(int kind, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return SendWithOptions(this, kActionResetGraphicDims, uint32_t(kind), nullptr, properties);
  });
}

uint16_t KavelRTChunk::SwitchRTFieldToNotSaveAsMIME(const char* field_name) {
  return Guarded(this, [&]() -> uint16_t {
    if (!field_name || !*field_name) return Status = kStatusBadArgument;
    return SendForStatus(this, kActionSwitchRTFieldToNotSaveAsMIME, uint32_t(std::strlen(field_name)), field_name, nullptr);
  });
}

// The result buffer needs room for kScratchTextSize bytes, terminator included. It is filled even
// when the request fails, with an empty string if the options couldn't be copied; without a
// session it is left untouched.
uint16_t KavelRTChunk::SwitchRTFieldsToHTMLEditor(int kind, const char* properties, char* result) {
  return Guarded(this, [&]() -> uint16_t {
    // The engine answers here only when it switches a field: the result is
    // this call's, never a text an earlier operation left.
    if (Session) Session->ScratchText1[0] = '\0';
    const uint16_t status = SendWithOptions(this, kActionSwitchRTFieldsToHTMLEditor, uint32_t(kind), nullptr, properties);
    if (result && Session) {
      const size_t n = strnlen(Session->ScratchText1, kScratchTextSize - 1);
      std::memcpy(result, Session->ScratchText1, n);
      result[n] = '\0';
    }
    return status;
  });
}
