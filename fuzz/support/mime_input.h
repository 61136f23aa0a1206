// MIME part items from a fuzz input, and the stored values they leave: the
// input is cut at each "\x01\n" line into parts (first byte: part type and
// flags, then the header text up to an empty line, then the body).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/field_layout.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/types.h"
#include "tests/support/mime_parts.h"
#include "tests/support/test_database.h"

namespace fuzzsupport {
namespace mimeinput {

constexpr size_t kMostPartItem = 0xFFF0;

inline testsupport::MimePart PartOf(const std::string& text) {
  const uint8_t lead = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  testsupport::MimePart p{};
  p.type = static_cast<uint8_t>(lead & 0x3);
  p.flags = mimepart::kHasHeaders | ((lead & 0x4) ? mimepart::kBodyInFile : 0);
  const std::string rest = text.empty() ? "" : text.substr(1);
  const size_t split = rest.find("\r\n\r\n");
  p.headers = split == std::string::npos ? rest : rest.substr(0, split + 4);
  p.body = split == std::string::npos ? "" : rest.substr(split + 4);
  return p;
}

}  // namespace mimeinput

// The part items of "Body", at most `max_parts` of them; a part too long
// for one item is left out.
inline std::vector<testsupport::ItemSpec> MimePartItemsOf(const std::string& input, size_t max_parts) {
  std::vector<testsupport::ItemSpec> items;
  size_t at = 0;
  while (at <= input.size() && items.size() < max_parts) {
    const size_t end = input.find("\x01\n", at);
    const std::string piece = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (piece.size() < mimeinput::kMostPartItem) items.push_back(testsupport::MimePartItem("Body", mimeinput::PartOf(piece)));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return items;
}

// The values of the note's "Body" items, in their order.
inline std::vector<std::vector<uint8_t>> BodyValues(plat::NOTEHANDLE note) {
  std::vector<std::vector<uint8_t>> values;
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(note, "Body", 4, &ref); s == 0; s = plat::ItemFindNext(note, ref.item, "Body", 4, &ref)) {
    const auto* bytes = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    values.emplace_back(bytes, bytes + ref.length);
    plat::UnlockBlock(ref.value);
  }
  return values;
}

}  // namespace fuzzsupport
