// Bracketed markup in text records: exports write "[<...>]" texts whose
// markup goes to the output unchanged, among them the document markers
// that switch the note being rendered (only to handles the export
// registered for the run; the handles are not written out).
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/capsule_navigation.h"
#include "platform/note.h"
#include "render/dispatch_internal.h"
#include "render/element_dispatch.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/stream_internal.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kMarkupMinimum = 12;     // record bytes of the shortest bracketed text
constexpr uint32_t kDatabaseMarkerMinimum = 43;
constexpr uint32_t kNoteMarkerMinimum = 24;
constexpr const char* kDatabaseMarker = "<!--$hDB=";
constexpr const char* kNoteMarker = "<!--$hNote=";
constexpr size_t kUNIDOffset = 6;           // from the "$" to the digits: "$unid="
constexpr size_t kUNIDDigits = 32;
constexpr const char* kNavigationImageName = kCapsuleNavigationImageName;
constexpr const char* kNavigationImage = kCapsuleNavigationImage;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The decimal number after the marker's "=" (as far as its digits go) and
// where it ends; false when there is none or it does not fit 32 bits.
bool MarkerNumber(const std::string& markup, size_t from, uint32_t* number, size_t* end) {
  size_t at = from;
  while (at < markup.size() && markup[at] >= '0' && markup[at] <= '9') ++at;
  if (at == from || at - from > 10) return false;
  const unsigned long long value = std::strtoull(markup.substr(from, at - from).c_str(), nullptr, 10);
  if (value > UINT32_MAX) return false;
  *number = static_cast<uint32_t>(value);
  if (end) *end = at;
  return true;
}

std::string ImageFolder(const render_info* c) {
  if (c->ImageDirectory && *c->ImageDirectory) return c->ImageDirectory;
  return c->BasePathname;
}

void WriteNavigationImage(render_info* c) {
  std::string folder = ImageFolder(c);
  if (folder.empty() || !CreateDirectoryPath(folder.c_str())) return;
  const char last = folder.back();
  if (last != '/' && last != '\\') folder += '/';
  const std::string path = folder + kNavigationImageName;
  if (GetDebugLevel(c->Session) >= 1) LogText(0, "DBG: Saving image to '%s'", path.c_str());
  const auto text_length = static_cast<uint32_t>(std::strlen(kNavigationImage));
  std::string bytes(text_length, '\0');
  const uint32_t size = DecodeBase64(kNavigationImage,
                                     reinterpret_cast<unsigned char*>(bytes.data()), text_length);
  if (WriteBufferToFile(path.c_str(), bytes.data(), static_cast<uint16_t>(size)) == 0)
    c->CapsuleImageWritten = 1;
}

// "<!--$hDB=%ld$unid=%s-->": the document of that UNID in that database
// becomes the note rendered, when the export registered the database.
void OpenMarkedDocument(render_info* c, const std::string& markup) {
  uint32_t database = 0;
  size_t dollar = std::string::npos;
  if (!MarkerNumber(markup, std::strlen(kDatabaseMarker), &database, &dollar) ||
      dollar >= markup.size() || markup[dollar] != '$' ||
      markup.size() < dollar + kUNIDOffset + kUNIDDigits)
    return;
  if (!IsCapsuleHandleRegistered(c, kCapsuleDatabase, database) || !c->RenderedItem) return;
  plat::UNIVERSALNOTEID unid{};
  const std::string digits = markup.substr(dollar + kUNIDOffset, kUNIDDigits);
  if (!ParseUNIDText(&unid, digits.c_str(), 0, 0, 0)) return;
  c->CapsuleDatabase = static_cast<int32_t>(database);
  plat::NOTEHANDLE note = 0;
  if (OpenNoteByUNID(c->Session, database, &unid, &note, 0, 0, nullptr) != 0) return;
  // The note of an earlier marker is closed once the new one is open, so
  // that a failed open leaves the item a note that is still open.
  if (c->CapsuleNoteOpened && c->RenderedItem->Handle) plat::NoteClose(c->RenderedItem->Handle);
  c->RenderedItem->Handle = note;
  c->CapsuleNoteOpened = 1;
  c->HasGivenOriginatorId = 0;
  if (!c->CapsuleImageWritten && !c->MimeOutput) WriteNavigationImage(c);
}

// "<!--$hNote=%ld-->": that note becomes the note rendered, when the export
// registered it.
void SwitchMarkedNote(render_info* c, const std::string& markup) {
  uint32_t note = 0;
  if (!MarkerNumber(markup, std::strlen(kNoteMarker), &note, nullptr)) return;
  if (!IsCapsuleHandleRegistered(c, kCapsuleNote, note) || !c->RenderedItem) return;
  // A document note an earlier marker opened is closed: the note switched
  // to here is its owner's.
  if (c->CapsuleNoteOpened && c->RenderedItem->Handle && c->RenderedItem->Handle != note)
    plat::NoteClose(c->RenderedItem->Handle);
  c->CapsuleNoteOpened = 0;
  c->RenderedItem->Handle = note;
}

// The marker as the output shows it: without the handle after "<!--$hDB="
// or "<!--$hNote=", which means nothing outside this process ("<!--$unid=
// ...-->", "<!---->").
void DropMarkerHandle(std::string& markup, const char* marker) {
  constexpr size_t kCommentOpen = 4;  // "<!--"
  size_t end = 0;
  uint32_t handle = 0;
  if (!StartsWith(markup, marker) || !MarkerNumber(markup, std::strlen(marker), &handle, &end)) return;
  markup.erase(kCommentOpen, end - kCommentOpen);
}

bool MarkupModes(const render_info* c) {
  return (c->OptionFlagsE & BrixLinksMode) || c->MimeGenerationRun || c->CollectionBeingExported;
}

}  // namespace

bool HandleBracketedMarkup(render_info* c) {
  const cdrecord_info* r = c->CurrentRecord;
  if (!MarkupModes(c) || !r || r->record_length <= kMarkupMinimum) return false;
  const char* text = reinterpret_cast<const char*>(r->data) + kTextChars;
  if (text[0] != '[' || text[1] != '<' || r->data[r->record_length - 1] != ']') return false;
  std::string markup(text + 1, r->record_length - kTextChars - 2);
  if (r->record_length > kDatabaseMarkerMinimum && StartsWith(markup, kDatabaseMarker))
    OpenMarkedDocument(c, markup);
  else if (r->record_length > kNoteMarkerMinimum && StartsWith(markup, kNoteMarker))
    SwitchMarkedNote(c, markup);
  DropMarkerHandle(markup, kDatabaseMarker);
  DropMarkerHandle(markup, kNoteMarker);
  for (char& ch : markup)
    if (ch == '\0') ch = ' ';
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, markup.data(), static_cast<uint32_t>(markup.size()));
  StepToNextRecord(c);
  return true;
}

int RegisterCapsuleHandle(render_info* c, uint16_t kind, uint32_t handle) {
  if (!c || (kind != kCapsuleDatabase && kind != kCapsuleNote) || handle == 0) return 0;
  if (IsCapsuleHandleRegistered(c, kind, handle)) return 1;
  if (c->CapsuleHandleCount >= kCapsuleHandleSlots) return 0;
  c->CapsuleHandles[c->CapsuleHandleCount] = handle;
  c->CapsuleHandleKinds[c->CapsuleHandleCount] = kind;
  ++c->CapsuleHandleCount;
  return 1;
}

bool IsCapsuleHandleRegistered(const render_info* c, uint16_t kind, uint32_t handle) {
  if (!c) return false;
  for (uint16_t i = 0; i < c->CapsuleHandleCount && i < kCapsuleHandleSlots; ++i)
    if (c->CapsuleHandleKinds[i] == kind && c->CapsuleHandles[i] == handle) return true;
  const SessionGlobals* g = c->Session ? c->Session->Globals : nullptr;
  if (!g || !g->lent_capsule_handles) return false;
  for (size_t i = 0; i < g->lent_capsule_count; ++i)
    if (g->lent_capsule_handles[i].kind == kind && g->lent_capsule_handles[i].handle == handle) return true;
  return false;
}
