// A picture's records read back out of its storage attachment.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "copy/graphic_storage.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace storage {

// A failure sticks: once a piece fails, later ones return the same status without being looked at,
// so no record after the damage reaches the writer.
plat::STATUS Reader::Feed(const uint8_t* piece, uint32_t length) {
  if (failed_) return failed_;
  if (length) pending_.insert(pending_.end(), piece, piece + length);
  failed_ = Consume();
  return failed_;
}

// segment_ goes up when a segment begins, not when it ends, so in_segment_ is needed to tell a
// last segment cut short from one read whole.
bool Reader::Complete() const { return header_read_ && segment_ == count_ && !in_segment_; }

// The count and the segment lengths; 257 for a count of 0 or above 1,000.
plat::STATUS Reader::ReadLayout(size_t* at) {
  if (pending_.size() < 2) return 0;
  const uint16_t count = ReadWord(pending_.data());
  if (count == 0 || count > kMaxSegments) return kStatusBadInput;
  // Nothing is consumed until the whole table is here, so the count is simply read again with the
  // next piece. A count of 3 waits for 8 bytes.
  if (pending_.size() < 2 + 2u * count) return 0;
  count_ = count;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t length = ReadWord(pending_.data() + 2 + 2 * i);
    // The length counts the type word, so 2 means a segment without records.
    if (length < 2 || (length & 1)) return kStatusBadInput;  // records start at even offsets
    lengths_.push_back(length);
  }
  header_read_ = true;
  *at = 2 + 2u * count;
  return 0;
}

// One record at *at: 0 with *need_more when its bytes have not all come.
plat::STATUS Reader::ReadRecord(size_t* at, bool* need_more) {
  const size_t left = pending_.size() - *at;
  const uint8_t* record = pending_.data() + *at;
  // With under two bytes left the 0 is only a filler; the next test then asks for more.
  const uint32_t header = HeaderSizeOf(HeaderFormOf(left >= 2 ? ReadWord(record) : 0));
  if (left < 2 || left < header) {
    *need_more = true;
    return 0;
  }
  uint32_t length = 0;
  uint16_t signature = 0;
  if (plat::STATUS status = ReadRecordHeader(record, uint32_t(left < 6 ? left : 6), &length, &signature))
    return status;
  // An odd record is followed by a pad byte that its length leaves out: a length of 7 takes 8
  // bytes, and the record waits for the eighth too.
  const uint32_t even = length + (length & 1);
  // A record may run across pieces but not past the end of its segment.
  if (length < header || even > remaining_) return kStatusBadInput;
  if (left < even) {
    *need_more = true;
    return 0;
  }
  if (plat::STATUS status = AppendCDRecord(record, signature, length, writer_)) return status;
  *at += even;
  remaining_ -= even;
  return 0;
}

plat::STATUS Reader::Consume() {
  size_t at = 0;
  plat::STATUS status = 0;
  if (!header_read_) status = ReadLayout(&at);
  while (!status && header_read_ && at < pending_.size()) {
    if (!in_segment_) {
      if (segment_ >= count_) {  // bytes past the last segment are no records
        at = pending_.size();
        break;
      }
      if (pending_.size() - at < 2) break;
      const uint16_t length = lengths_[segment_++];
      at += 2;  // the segment's type word
      remaining_ = length - 2u;
      in_segment_ = true;
    }
    // Reached by a segment of length 2, which ends right after its type word.
    if (remaining_ == 0) {
      in_segment_ = false;
      continue;
    }
    bool need_more = false;
    status = ReadRecord(&at, &need_more);
    if (need_more) break;
    // Closed here because the loop may not run again: if the input ends with this record, Complete
    // must already hold.
    if (!status && remaining_ == 0) in_segment_ = false;
  }
  // The start of an unfinished record stays at the front, and the next piece is added behind it.
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
  return status;
}

}  // namespace storage

namespace {

[[nodiscard]] plat::STATUS FeedPiece(void* context, const void* data, uint32_t length) {
  return static_cast<storage::Reader*>(context)->Feed(static_cast<const uint8_t*>(data), length);
}

// The note's attachment of that name read out through the writer: 0, 546
// when the note has none, or a status.
[[nodiscard]] plat::STATUS RestoreFrom(plat::NOTEHANDLE note, const char* name, cdwriter_info* writer) {
  AttachmentEntry found{};
  const plat::STATUS scan = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, std::strlen(name))) return false;
    found = entry;
    return true;
  });
  if (scan) return scan;
  storage::Reader reader(writer);
  plat::STATUS status = plat::AttachmentExtract(note, found.item, FeedPiece, &reader);
  // An object that ends early gives no error in Feed, which just waits for more. Records read by
  // then have already gone to the writer.
  if (!status && !reader.Complete()) status = kStatusBadInput;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS InsertRecordsFromAttachment(rtaction_info* c, const char* attachment_name) {
  if (!c || !c->chunk || !c->chunk->Item || !attachment_name || !*attachment_name) return kStatusBadInput;
  const plat::NOTEHANDLE attachment_note = c->chunk->Item->Handle;
  plat::STATUS status = RestoreFrom(attachment_note, attachment_name, &c->writer);
  // Only a missing attachment leads to the second note. After any other failure records may
  // already be written, and a second try could write them twice.
  if (status == kStatusNotFound && c->note_handle && c->note_handle != attachment_note)
    status = RestoreFrom(c->note_handle, attachment_name, &c->writer);
  if (status == kStatusNotFound) return kStatusBadArgument;
  return status;
}
