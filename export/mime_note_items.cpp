// The note target of the MIME export: the "MIME_Version" and "$MessageID"
// items, the part items of the message, and the items that mark the
// document as a MIME document once its body is converted.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/names.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr uint16_t kPartItemFlags = plat::ITEM_SIGN | plat::ITEM_SEAL;
constexpr char kJournalDomain[] = "journal.tarno";
constexpr char kDefaultDomain[] = "BrixLinks";
constexpr size_t kDomainSize = 65;
constexpr size_t kNameSize = 4096;

// Stores the low byte first whatever the machine's order: 0x1234 becomes 34 12. The bytes are
// overwritten, not appended, so the string must already reach past `at`.
void PutWord(std::string& out, size_t at, uint16_t word) {
  out[at] = static_cast<char>(word & 0xFF);
  out[at + 1] = static_cast<char>(word >> 8);
}

// Low word first, so 0x11223344 is stored as 44 33 22 11.
void PutLong(std::string& out, size_t at, uint32_t word) {
  PutWord(out, at, static_cast<uint16_t>(word & 0xFFFF));
  PutWord(out, at + 2, static_cast<uint16_t>(word >> 16));
}

// The length is cut to 16 bits, 65536 becoming 0, so callers must keep their texts shorter than
// that.
uint16_t Length(std::string_view text) { return static_cast<uint16_t>(text.size()); }

// The item shows the latest failure, while x.status keeps the first one.
void Failed(mime_export& x, plat::STATUS status) {
  x.item->Status = static_cast<uint16_t>(status);
  x.item->Error = kStatusDependencyFailed;
  if (!x.status) x.status = static_cast<uint16_t>(status);
}

// "MIME-Version: 1.0" as a header item in the descriptor form.
plat::STATUS AppendMimeVersion(plat::NOTEHANDLE note) {
  const std::string native = "1.0", name = "MIME-Version", delimiter = ": ", body = "1.0\r\n";
  // The fixed part starts zeroed, so a field not set below reads as 0.
  std::string value(rfc822text::kFixed, '\0');
  PutWord(value, rfc822text::kSizeWord, rfc822text::kFixed);
  PutLong(value, rfc822text::kFlags, rfc822text::kExportFlags);
  PutWord(value, rfc822text::kNativeLength, Length(native));
  PutWord(value, rfc822text::kNameLength, Length(name));
  PutWord(value, rfc822text::kDelimiterLength, Length(delimiter));
  PutWord(value, rfc822text::kBodyLength, Length(body));
  // The texts follow without separators, so their order must match the lengths above: 3, 12, 2 and
  // 5 bytes, 22 in all.
  value += native + name + delimiter + body;
  // ItemAppend would add a second item beside an old one of the same name, so the old one goes
  // first; finding none is no failure.
  if (plat::STATUS status = plat::ItemDelete(note, "MIME_Version", 12); status && status != plat::ERR_ITEM_NOT_FOUND)
    return status;
  return plat::ItemAppend(note, plat::ITEM_SUMMARY, "MIME_Version", 12, plat::TYPE_RFC822_TEXT, value.data(),
                          static_cast<uint32_t>(value.size()));
}

// The session's globals come first, then the "Domain" setting of the environment, then the
// built-in name; an empty value counts as none.
std::string MailDomain(const mime_export& x) {
  if (x.session->Globals && x.session->Globals->mail_domain[0]) return x.session->Globals->mail_domain;
  char domain[kDomainSize] = {};
  if (plat::EnvGetString("Domain", domain, sizeof domain) && domain[0]) return domain;
  return kDefaultDomain;
}

// The ID is built from the document's own ID, so exporting the same document again gives the same
// one. It needs the 32 digits of MakeMimeBoundaries, as substr throws when its start lies past the
// end.
plat::STATUS SetMessageId(mime_export& x, plat::NOTEHANDLE note) {
  const std::string& u = x.unid_text;
  std::string value;
  if (x.envelope) {
    // Takes digit groups 1, 3 and 4, where the plain form below takes 1, 2 and 4. For groups
    // 11111111, 22222222, 33333333 and 44444444 this one starts "<OF11111111.33333333-ON44444444".
    value = "<OF" + u.substr(0, 8) + "." + u.substr(16, 8) + "-ON" + u.substr(24, 8) + "@" + kJournalDomain + ">";
  } else {
    // An ID the document already has is kept and reported as success, unless convert_first is set.
    // An envelope skips this test and replaces it.
    if (plat::ItemIsPresent(note, "$MessageID", 10) && !x.convert_first) return 0;
    value = "<OF" + u.substr(0, 8) + "." + u.substr(8, 8) + "-ON" + u.substr(24, 8) + "@" + MailDomain(x) + ">";
  }
  if (plat::STATUS status = plat::ItemDelete(note, "$MessageID", 10); status && status != plat::ERR_ITEM_NOT_FOUND)
    return status;
  return plat::ItemAppend(note, plat::ITEM_SUMMARY, "$MessageID", 10, plat::TYPE_TEXT, value.data(),
                          static_cast<uint32_t>(value.size()));
}

std::string TimeText() {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  plat::TimeFields t{};
  (void)plat::TimeToFields(&now, &t);  // the current time always converts
  char text[32];
  // Each field has two digits, as in "09:05:07.03".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredth);
  return text;
}

// A failure at any step gives an empty name, which GeneratedTrack takes as no user. The canonical
// form is made first because the abbreviation is built from it.
std::string UserName() {
  char name[kNameSize] = {};
  char canonical[kNameSize] = {};
  char shortened[kNameSize] = {};
  uint16_t length = 0;
  if (plat::UserNameGet(name, sizeof name, &length) != 0) return {};
  if (plat::NameCanonicalize(name, canonical, sizeof canonical, &length) != 0) return {};
  if (plat::NameAbbreviate(canonical, shortened, sizeof shortened, &length) != 0) return {};
  return shortened;
}

std::string GeneratedTrack(const mime_export& x) {
  const std::string product = ProductLongVersion(x);
  const std::string at = " at " + TimeText();
  const std::string user = UserName();
  // Without a user name the track stops here, and ProcName= is not looked at.
  if (user.empty()) return "Itemized by " + product + at;
  const std::string process = MimeOption(x, "ProcName=");
  if (!process.empty()) return "Itemized by " + product + " in '" + process + "' on " + user + at;
  return "Itemized by " + product + " on " + user + at;
}

bool YesUpper(const mime_export& x, const char* key) {
  return CompareAsciiNoCase(MimeOption(x, key).c_str(), "YES") == 0;
}

}  // namespace

// The order matters: refuse first, keep the old markers, write the new ones, then list the items
// to be replaced. A failure while writing puts the old markers back before returning.
uint16_t PrepareMimeNoteTarget(mime_export& x) {
  const plat::NOTEHANDLE note = x.item->Handle;
  const uint16_t name_length = static_cast<uint16_t>(x.path.size());
  // A refused export changes nothing of the note.
  if (plat::ItemIsPresent(note, x.path.c_str(), name_length) && !MimeOptionYes(x, "Overwrite=")) {
    x.item->Status = kStatusItemExists;
    x.item->Error = kStatusDependencyFailed;
    return kStatusItemExists;
  }
  // Both markers are kept before either is changed, since AppendMimeVersion and SetMessageId
  // delete the originals. A failure in this loop therefore has nothing to undo.
  for (const char* marker : {"MIME_Version", "$MessageID"}) {
    auto kept = std::make_shared<KeptItems>(note, marker);
    if (plat::STATUS status = kept->status()) return static_cast<uint16_t>(status);
    x.kept_markers.push_back(std::move(kept));
  }
  plat::STATUS status = AppendMimeVersion(note);
  if (!status) status = SetMessageId(x, note);
  if (status) {
    PutBackMarkers(x);
    return static_cast<uint16_t>(status);
  }
  // The old items are listed before any part is appended under the same name; later the two could
  // not be told apart by name. With cache_journal_header the list stays empty and the old items
  // remain.
  if (!x.cache_journal_header) {
    plat::ItemRef ref{};
    for (plat::STATUS found = plat::ItemFind(note, x.path.c_str(), name_length, &ref); found == 0;
         found = plat::ItemFindNext(note, ref.item, x.path.c_str(), name_length, &ref))
      x.replaced_items.push_back(ref.item);
  }
  return 0;
}

// Deletes by block and not by name, as the new parts bear the same name. It stops at the first
// failure and returns its status.
uint16_t DeleteReplacedItems(mime_export& x) {
  for (const plat::BLOCKID& item : x.replaced_items)
    if (plat::STATUS status = plat::ItemDeleteByBlock(x.item->Handle, item)) return static_cast<uint16_t>(status);
  x.replaced_items.clear();
  return 0;
}

// Returns nothing: a refused or failed part is recorded through Failed, so the caller must look at
// x.status.
void AppendMimePartItem(mime_export& x, uint8_t part_type, uint32_t flags, std::string_view boundary,
                        std::string_view headers, std::string_view body) {
  // The part goes in one block: one that would pass it is refused, never
  // stored cut.
  if (mimepart::kFixed + boundary.size() + headers.size() + body.size() > kMimePartBlockSize) {
    Failed(x, kStatusBufferTooSmall);
    return;
  }
  std::string value(mimepart::kFixed, '\0');
  PutWord(value, mimepart::kVersion, mimepart::kVersionValue);
  PutLong(value, mimepart::kFlags, flags);
  value[mimepart::kPartType] = static_cast<char>(part_type);
  // The count leaves out the fixed part. A boundary of 10 bytes, headers of 40 and a body of 100
  // give 150, and the body's length, which has no field of its own here, is what remains after the
  // other two.
  PutWord(value, mimepart::kByteCount, static_cast<uint16_t>(boundary.size() + headers.size() + body.size()));
  PutWord(value, mimepart::kBoundaryLength, Length(boundary));
  PutWord(value, mimepart::kHeadersLength, Length(headers));
  // Boundary, headers, body: the stored lengths only make sense in this order.
  value.append(boundary);
  value.append(headers);
  value.append(body);
  plat::BLOCKID appended{};
  if (plat::STATUS status =
          plat::ItemAppend(x.item->Handle, kPartItemFlags, x.path.c_str(), static_cast<uint16_t>(x.path.size()),
                           plat::TYPE_MIME_PART, value.data(), static_cast<uint32_t>(value.size()), &appended))
    Failed(x, status);
  else
    x.appended_parts.push_back(appended);
}

// Undoes the parts and markers of a failed export. A part that cannot be deleted is logged and the
// rest are still tried. Items already removed by DeleteReplacedItems do not come back.
void RemoveAppendedParts(mime_export& x) {
  for (const plat::BLOCKID& item : x.appended_parts)
    if (plat::STATUS status = plat::ItemDeleteByBlock(x.item->Handle, item))
      plat::LogWrite(status, "TARNO: a part item of a failed MIME export could not be taken off");
  x.appended_parts.clear();
  PutBackMarkers(x);
}

void PutBackMarkers(mime_export& x) {
  for (const std::shared_ptr<KeptItems>& kept : x.kept_markers)
    if (plat::STATUS status = kept->PutBack())
      plat::LogWrite(status, "TARNO: a marker item of a failed MIME export could not be put back");
  // Emptied even after a failure, so a second call does nothing.
  x.kept_markers.clear();
}

// Each step runs only if those before it succeeded, so the note is not saved with some of its
// markers missing.
void StoreMimeMarkers(mime_export& x) {
  const plat::NOTEHANDLE note = x.item->Handle;
  bool given = false;
  const std::string given_track = MimeOption(x, "MimeTrack=", &given);
  // A MimeTrack= given with an empty value still counts, and stores an empty track.
  const std::string track = given ? given_track : GeneratedTrack(x);
  plat::STATUS status = plat::ItemSetText(note, "$NoteHasNativeMIME", "1", 1);
  if (!status) status = plat::ItemSetText(note, "$MsgTrackFlags", "0", 1);
  if (!status) status = plat::ItemSetText(note, "$MIMETrack", track.data(), Length(track));
  // With convert_first the note is saved only on ForceSave=YES; otherwise it is saved unless
  // OverrideSave=YES.
  const bool save = x.convert_first ? YesUpper(x, "ForceSave=") : !YesUpper(x, "OverrideSave=");
  if (!status && save) {
    status = plat::NoteUpdate(note, 1);
    // Only a failed save is shown and logged here; a failure to set an item goes straight to
    // Failed.
    if (status) {
      char text[1025] = {};
      plat::StatusText(status, text, sizeof text);
      ShowStatusMessage(text);
      plat::LogWrite(status, (std::string("Error: ") + text).c_str());
    }
  }
  if (status) Failed(x, status);
}
