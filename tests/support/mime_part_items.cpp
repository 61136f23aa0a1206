/*
 * Decodes stored MIME part items into MimePart values and joins the bodies of the HTML parts,
 * fetching a body from its attachment when it is kept there. An item shorter than the fixed header
 * is reported as a test failure and skipped.
 */
#include "tests/support/mime_part_items.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "copy/copy.h"

namespace testsupport {

std::vector<MimePart> ReadMimePartItems(plat::NOTEHANDLE note, const std::string& name) {
  std::vector<MimePart> parts;
  for (const Bytes& value : StoredValues(note, name)) {
    if (value.size() < 2 + mimepart::kFixed) {
      ADD_FAILURE() << "a part item of " << value.size() << " bytes, shorter than its header";
      continue;
    }
    const uint8_t* v = value.data() + 2;  // after the type word
    // Reads low byte first: bytes 0x34 0x12 give 0x1234. Offsets count from after the type word.
    auto word = [&](uint32_t at) { return uint32_t(v[at] | v[at + 1] << 8); };
    MimePart p;
    p.type = v[mimepart::kPartType];
    p.flags = word(mimepart::kFlags) | word(mimepart::kFlags + 2) << 16;
    const uint32_t boundary = word(mimepart::kBoundaryLength), headers = word(mimepart::kHeadersLength);
    const uint32_t total = word(mimepart::kByteCount);
    const char* text = reinterpret_cast<const char*>(v + mimepart::kFixed);
    p.boundary.assign(text, boundary);
    p.headers.assign(text + boundary, headers);
    // The byte count covers all three pieces: total 100, boundary 10 and headers 30 leave 60 for
    // the body.
    p.body.assign(text + boundary + headers, total - boundary - headers);
    EXPECT_EQ(value.size(), 2 + mimepart::kFixed + total);
    parts.push_back(p);
  }
  return parts;
}

std::string HtmlPartText(plat::NOTEHANDLE note, const std::string& name) {
  std::string html;
  for (const MimePart& p : ReadMimePartItems(note, name)) {
    if (p.headers.find("text/html") == std::string::npos) continue;
    // With this flag set, the body holds the attachment's name instead of the content.
    if (!(p.flags & mimepart::kBodyInFile)) {
      html += p.body;
      continue;
    }
    char* bytes = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ReadAttachmentToMemory(note, p.body.c_str(), &bytes, &size, 0), 0) << p.body;
    if (bytes) html.append(bytes, size);
    std::free(bytes);
  }
  return html;
}

}  // namespace testsupport
