// Writing MIME part items back.
#include "html/parser/writeback_mime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/parser/parser.h"
#include "platform/attach.h"
#include "platform/memory.h"
#include "platform/odsconv.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Puts one stored MIME part into an ItemReplacement, either as it was loaded or, when the list
// carries a parsed document and the part's headers name HTML, with its body printed again from the
// node tree. LayoutOf measures the fixed header, boundary and part headers, and WriteHtmlPart
// copies those bytes ahead of the new body. The body fills the rest of one memory block or spills
// into a part file that becomes an attachment. The target gathers the old attachment, the new one
// and the new item, in that order.
constexpr uint16_t kStructMimePart = 639;
constexpr uint32_t kHtmlPartBlock = 63358;
constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kFlagsOffset = 2;
constexpr uint32_t kByteCountOffset = 8;
constexpr uint32_t kBoundaryLengthOffset = 10;
constexpr uint32_t kHeadersLengthOffset = 12;
constexpr uint32_t kPartInFile = 4 | 8;
constexpr uint16_t kAttachFlags = 0x900;

// The parts of a stored MIME part value, type word first.
struct MimePartLayout {
  uint32_t header_size = 0;
  uint32_t boundary_length = 0;
  uint32_t headers_length = 0;
  bool valid = false;
};

// The layout stays invalid when the value is too short for its own lengths, and callers must test
// valid before they use the boundary or headers.
MimePartLayout LayoutOf(const uint8_t* value, uint32_t used) {
  MimePartLayout layout;
  layout.header_size = plat::OdsLength(kStructMimePart);
  // The last word read below takes header bytes 12 and 13, so the header must hold at least 14
  // bytes, and the value must hold all of it after the type word.
  if (layout.header_size < kHeadersLengthOffset + 2 || used < kTypeWord + layout.header_size)
    return layout;
  const uint8_t* header = value + kTypeWord;
  layout.boundary_length = ReadWord(header + kBoundaryLengthOffset);
  layout.headers_length = ReadWord(header + kHeadersLengthOffset);
  // Summed in 64 bits so that large lengths cannot wrap round to a small total that passes.
  layout.valid = uint64_t(kTypeWord) + layout.header_size + layout.boundary_length +
                     layout.headers_length <= used;
  return layout;
}

bool HeadersNameHtml(const char* headers, uint32_t length) {
  static const char* const kTypes[] = {"text/html", "text/xhtml"};
  for (const char* type : kTypes) {
    const uint32_t n = uint32_t(std::strlen(type));
    // The headers are counted, not terminated, so a comparison starts only where the whole type
    // still fits.
    for (uint32_t i = 0; i + n <= length; ++i) {
      if (CompareAsciiNoCaseUpTo(headers + i, type, n) == 0) return true;
    }
  }
  return false;
}

// Moves a body that spilled into a part file onto the note as an attachment,
// which goes again with the new parts when the write fails.
[[nodiscard]] plat::STATUS AttachSpilledBody(rtbody_info* list, html_output& out, ItemReplacement& target) {
  // Closed first so that buffered output reaches the disk before the file is attached.
  std::fclose(out.file);
  out.file = nullptr;
  plat::BLOCKID file_item{};
  plat::STATUS status = plat::AttachFile(list->note_handle, out.part_path, out.part_name, kAttachFlags, &file_item);
  std::remove(out.part_path);
  return status ? status : target.Attached(file_item);
}

// A part stored with its body in a part file names that file in its body:
// the file goes with the old part when the new one replaces it.
[[nodiscard]] plat::STATUS NoteOldPartFile(rtbody_info* list, const uint8_t* value, uint32_t prefix, uint32_t used,
                                           ItemReplacement& target) {
  if (!(ReadDword(value + kTypeWord + kFlagsOffset) & kPartInFile) || used <= prefix) return 0;
  char name[sizeof plat::AttachmentInfo{}.name] = {};
  // A longer name is cut to leave the last byte of the zeroed array as its terminator.
  const uint32_t length = std::min<uint32_t>(used - prefix, sizeof name - 1);
  std::memcpy(name, value + prefix, length);
  plat::AttachmentInfo old{};
  if (!name[0] || plat::AttachmentFind(list->note_handle, name, &old)) return 0;  // no file left to take away
  return target.Replaces(old.item);
}

[[nodiscard]] plat::STATUS WriteHtmlPart(rtbody_info* list, const uint8_t* value, uint32_t used,
                           const MimePartLayout& layout, ItemReplacement& target) {
  const uint32_t prefix = kTypeWord + layout.header_size + layout.boundary_length +
                          layout.headers_length;
  // The body needs room behind the prefix: a prefix of 300 bytes leaves it 63058.
  if (prefix >= kHtmlPartBlock) return kStatusBadInput;
  // Before the new part file is attached, which may bear the same name.
  if (plat::STATUS status = NoteOldPartFile(list, value, prefix, used, target)) return status;
  plat::DHANDLE handle = 0;
  if (plat::STATUS status = plat::MemAlloc(kHtmlPartBlock, &handle)) return status;
  auto* block = static_cast<uint8_t*>(plat::MemLock(handle));
  if (!block) {
    plat::MemFree(handle);
    return kStatusOutOfMemory;
  }
  html_output out{};
  InitMemoryOutputStream(&out, reinterpret_cast<char*>(block + prefix), kHtmlPartBlock - prefix);
  out.encoding = g_parser_options.char_encoding;
  if (list->html_insert_text && list->html_insert_text[0]) out.insert_text = list->html_insert_text;
  auto* lexer = static_cast<html_lexer*>(list->html_document);
  plat::STATUS status = RunHtmlParserOperation([&] {
    for (auto* node = static_cast<html_node*>(list->html_nodes); node; node = node->next)
      PrintNodeAsXml(&out, 0, 0, lexer, node);
  });
  // Every part file name was taken: the body could not be written whole.
  if (!status && out.spill_failed) status = plat::ERR_IO;
  std::memcpy(block, value, prefix);
  uint8_t* header = block + kTypeWord;
  // Where the old body lay says nothing about the new one, so both bits are cleared and set again
  // only after a spill.
  uint32_t flags = ReadDword(header + kFlagsOffset) & ~kPartInFile;
  if (out.file) {
    // Runs even when printing failed, since it also closes and removes the part file; the earlier
    // error is the one kept.
    const plat::STATUS attached = AttachSpilledBody(list, out, target);
    if (!status) status = attached;
    flags |= kPartInFile;
  }
  WriteDword(header + kFlagsOffset, flags);
  // Counts body, boundary and headers but not the fixed header: 1000, 40 and 200 bytes give 1240.
  WriteWord(header + kByteCountOffset,
            uint16_t(out.used + layout.boundary_length + layout.headers_length));
  uint32_t total = prefix + out.used;
  // Pads the item to an even length, 1301 bytes becoming 1302; the byte count above leaves the
  // padding out.
  if ((total & 1) && total < kHtmlPartBlock) block[total++] = 0;
  // The type is passed on its own, so the data starts after the type word.
  if (!status) status = target.Append(plat::TYPE_MIME_PART, block + kTypeWord, total - kTypeWord);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteMimePart(rtbody_info* list, KavelRTItem* /*item*/, rtsegment_info* segment,
                           ItemReplacement& target) {
  const uint8_t* value = segment->buffer;
  if (!value || segment->used < kTypeWord) return kStatusBadInput;
  const MimePartLayout layout = LayoutOf(value, segment->used);
  const char* headers = reinterpret_cast<const char*>(value) + kTypeWord + layout.header_size +
                        layout.boundary_length;
  // The valid test comes first because the headers pointer may lie beyond the value when the
  // layout is not valid.
  if (layout.valid && list->html_document && HeadersNameHtml(headers, layout.headers_length))
    return WriteHtmlPart(list, value, segment->used, layout, target);
  return AppendLoadedMimePart(segment, target);
}
