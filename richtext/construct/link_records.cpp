/*
 * Builds the records that make up a link and appends them to a record writer. Each function
 * follows the same path: it takes a buffer of the record's full length, returns the buffer's
 * status if that failed, fills in the fields and hands the record over with Write. Variable parts
 * are packed one behind the other, so the length computed beforehand and the running offset must
 * agree. The functions share no state and do not call each other; the order of the records in the
 * item is up to the caller.
 */
#include "richtext/construct/link_records.h"

#include "format/record_layout.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/records/records.h"

namespace construct_detail {
namespace {

// CDRESOURCE 0xFFF6.
constexpr uint32_t kResourceNoteLink = 0x02;
constexpr uint16_t kClassNoteLink = 1;

}  // namespace

[[nodiscard]] plat::STATUS WriteLinkHotspotRecord(RAZAviZiredod* session, cdwriter_info* writer) {
  RecordBuffer record(session, kSigHotspotContinuation, kHotspotData);
  if (record.status()) return record.status();
  record.Word(kHotspotKind, hotspot_begin::kLinkHotspot);
  record.Dword(kHotspotFlags, hotspot_begin::kNoBorder);
  return record.Write(writer);
}

// Behind the 26 fixed bytes come hint, comment, link and anchor, without separators; the three
// length words are what tells them apart. With a hint of 5, a comment of 10 and an anchor of 3
// bytes the link starts at 41, the anchor at 81, and the record is 84 long.
[[nodiscard]] plat::STATUS WriteNoteLinkResource(RAZAviZiredod* session, std::string_view hint, std::string_view comment,
                                   const NoteLink& link, std::string_view anchor, cdwriter_info* writer) {
  RecordBuffer record(session, kSigResource, NoteLinkResourceLength(hint.size(), comment.size(), anchor.size()));
  if (record.status()) return record.status();
  record.Dword(resource_ref::kFlags, kResourceNoteLink);
  record.Word(resource_ref::kType, resource_ref::kTypeNoteLink);
  record.Word(resource_ref::kClass, kClassNoteLink);
  record.Word(resource_ref::kNameLength, uint16_t(anchor.size()));
  record.Word(resource_ref::kServerHintLength, uint16_t(hint.size()));
  record.Word(resource_ref::kFileHintLength, uint16_t(comment.size()));
  uint32_t at = kResourceFixed;
  record.Bytes(at, hint.data(), uint32_t(hint.size()));
  at += uint32_t(hint.size());
  record.Bytes(at, comment.data(), uint32_t(comment.size()));
  at += uint32_t(comment.size());
  record.Bytes(at, link.bytes, kNoteLinkSize);
  at += kNoteLinkSize;
  record.Bytes(at, anchor.data(), uint32_t(anchor.size()));
  return record.Write(writer);
}

// The URL takes the place of the name, so its size goes into the name length; 20 characters make a
// record of 46 bytes.
[[nodiscard]] plat::STATUS WriteUrlResource(RAZAviZiredod* session, std::string_view url, cdwriter_info* writer) {
  RecordBuffer record(session, kSigResource, kResourceFixed + uint32_t(url.size()));
  if (record.status()) return record.status();
  record.Word(resource_ref::kType, resource_ref::kTypeURL);
  record.Word(resource_ref::kNameLength, uint16_t(url.size()));
  record.Bytes(kResourceFixed, url.data(), uint32_t(url.size()));
  return record.Write(writer);
}

// Comment comes before hint here, the reverse of WriteNoteLinkResource, both in the parameters and
// in the record.
[[nodiscard]] plat::STATUS WriteLinkExport(RAZAviZiredod* session, const NoteLink& link, std::string_view comment,
                             std::string_view hint, std::string_view anchor, cdwriter_info* writer) {
  RecordBuffer record(session, kSigDocLinkInline, LinkExportLength(comment.size(), hint.size(), anchor.size()));
  if (record.status()) return record.status();
  record.Bytes(4, link.bytes, kNoteLinkSize);
  uint32_t at = 4 + kNoteLinkSize;
  record.Bytes(at, comment.data(), uint32_t(comment.size()));
  // The extra 1 steps over the terminating zero, which is not written here and so depends on the
  // buffer starting out zeroed. With a comment of 3, a hint of 4 and an anchor of 2 the parts
  // start at 44, 48 and 53, and the length is 56.
  at += uint32_t(comment.size()) + 1;
  record.Bytes(at, hint.data(), uint32_t(hint.size()));
  at += uint32_t(hint.size()) + 1;
  record.Bytes(at, anchor.data(), uint32_t(anchor.size()));
  return record.Write(writer);
}

}  // namespace construct_detail
