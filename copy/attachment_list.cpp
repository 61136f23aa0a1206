// Listing a note's attachments for the MIME conversion, and the walks that
// clean up or describe them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copy/attachments.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr size_t kListNameMax = 255;

// "mime….htm" names are MIME body parts, never listed.
bool IsMimeBodyPart(const std::string& name) {
  return name.size() >= 8 && StartsWithNoCase(name.data(), name.data() + name.size(), "mime") &&
         EndsWithNoCase(name.data(), name.size(), ".htm");
}

// Empty attachments whose names end in no letter (data.001) are leftovers.
bool IsEmptyLeftover(const AttachmentEntry& entry) {
  return entry.descriptor.FileSize == 0 && (entry.name.empty() || !IsAsciiLetter(entry.name.back()));
}

// The name without a numbering part between its last two dots (".001").
std::string WithoutNumbering(const std::string& name) {
  const size_t last = name.rfind('.');
  if (last == std::string::npos || last == 0) return name;
  const size_t previous = name.rfind('.', last - 1);
  if (previous == std::string::npos) return name;
  const bool numbering = last - previous == 4 && IsAsciiDigit(name[previous + 1]) &&
                         IsAsciiDigit(name[previous + 2]) && IsAsciiDigit(name[previous + 3]);
  return numbering ? name.substr(0, previous) + name.substr(last) : name;
}

// The whole name translated: a translation of a cut name would end in
// half a character.
uint16_t Translate(RAZAviZiredod* session, const std::string& text, char* out, uint16_t charset) {
  return TranslateFromLMBCS(session, text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), kWholeText - 1)),
                            out, 256, charset);
}

// The name in its 256 bytes, cut between characters.
void CopyCut(RAZAviZiredod* session, const std::string& text, char* out) {
  const size_t n = plat::WholeCharacterLength(ProcessCharsetInfo(session), text, kListNameMax);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

mime_file_image* MakeNode(RAZAviZiredod* session, const std::string& stored, uint16_t charset,
                          int remove_numbering) {
  auto* node = static_cast<mime_file_image*>(std::calloc(1, sizeof(mime_file_image)));
  if (!node) return nullptr;
  CopyCut(session, stored, node->second_name);
  const uint16_t translated = Translate(session, stored, node->fourth_name, charset);
  if (!remove_numbering) return node;
  if (translated > 5) {
    const std::string display = WithoutNumbering(stored);
    CopyCut(session, display, node->name);
    Translate(session, display, node->third_name, charset);
  } else {
    std::memcpy(node->name, node->second_name, sizeof node->name);
    std::memcpy(node->third_name, node->fourth_name, sizeof node->third_name);
  }
  return node;
}

void FreeList(mime_file_image* node) {
  while (node) {
    mime_file_image* next = node->next;
    std::free(node);
    node = next;
  }
}

}  // namespace

[[nodiscard]] plat::STATUS ListFileAttachments(RAZAviZiredod* session, plat::NOTEHANDLE note, uint16_t charset,
                                 mime_file_image** list, int remove_numbering) {
  if (!list) return kStatusBadInput;
  *list = nullptr;
  mime_file_image** tail = list;
  std::vector<plat::BLOCKID> leftovers;
  bool out_of_memory = false;
  plat::STATUS status = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (IsMimeBodyPart(entry.name)) return false;
    if (IsEmptyLeftover(entry)) {
      leftovers.push_back(entry.item);
      return false;
    }
    mime_file_image* node = MakeNode(session, entry.name, charset, remove_numbering);
    if (!node) return out_of_memory = true;
    *tail = node;
    tail = &node->next;
    return false;
  });
  for (const plat::BLOCKID& item : leftovers)
    (void)plat::AttachmentDelete(note, item);  // a leftover that stays is left out all the same
  if (out_of_memory) {
    FreeList(*list);
    *list = nullptr;
    return kStatusOutOfMemory;
  }
  return ScanResult(status);
}

int HasOwnAttachments(plat::NOTEHANDLE note) {
  return ScanAttachments(note, [](const AttachmentEntry& entry) {
           return !IsMimeBodyPart(entry.name) && !EqualsNoCase(entry.name.data(), entry.name.size(),
                                                                "unchecked.gif", 13);
         }) == 0;
}

[[nodiscard]] plat::STATUS RemoveEmptyNumberedAttachments(plat::NOTEHANDLE note) {
  std::vector<plat::BLOCKID> leftovers;
  plat::STATUS status = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (IsEmptyLeftover(entry)) leftovers.push_back(entry.item);
    return false;
  });
  // A leftover that cannot be removed fails the call: the first failure is answered.
  status = ScanResult(status);
  for (const plat::BLOCKID& item : leftovers) {
    const plat::STATUS removed = plat::AttachmentDelete(note, item);
    if (removed && !status) status = removed;
  }
  return status;
}

[[nodiscard]] plat::STATUS DescribeAttachments(plat::NOTEHANDLE note) {
  return ScanResult(ScanAttachments(note, [](const AttachmentEntry& entry) {
    char line[400];
    std::snprintf(line, sizeof line, "'%.*s' with %ld bytes", static_cast<int>(std::min<size_t>(entry.name.size(), 300)),
                  entry.name.data(), static_cast<long>(entry.descriptor.FileSize));
    return false;
  }));
}
