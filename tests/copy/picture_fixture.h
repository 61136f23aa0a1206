// Shared set-up of the picture tests: an action context writing into an
// item's output list, the records it wrote, and made-up GIF, JPEG and PNG
// bytes of a given size in pixels and in bytes.
#pragma once
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "richtext/engine/action_prepare.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace picturetest {

using testsupport::Bytes;

// A written record: the node's signature and length and its bytes.
struct Out {
  uint16_t type;
  uint32_t length;
  Bytes bytes;
};

inline void PutBE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// "GIF89a", the screen size, then filler up to `size` bytes.
inline Bytes Gif(uint16_t width, uint16_t height, size_t size) {
  Bytes b(size < 13 ? 13 : size, 0x5A);
  std::memcpy(b.data(), "GIF89a", 6);
  b[6] = uint8_t(width);
  b[7] = uint8_t(width >> 8);
  b[8] = uint8_t(height);
  b[9] = uint8_t(height >> 8);
  return b;
}

// Start of image, an application segment, a start of frame of the code
// given, then filler up to `size` bytes.
inline Bytes Jpeg(uint16_t width, uint16_t height, size_t size, uint8_t frame = 0xC0) {
  Bytes b(size < 40 ? 40 : size, 0x11);
  const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  std::memcpy(b.data(), head, sizeof head);
  const size_t f = sizeof head;
  b[f] = 0xFF;
  b[f + 1] = frame;
  PutBE16(b, f + 2, 17);
  b[f + 4] = 8;
  PutBE16(b, f + 5, height);
  PutBE16(b, f + 7, width);
  return b;
}

inline Bytes Png(uint16_t width, uint16_t height, size_t size, const char* first_chunk = "IHDR") {
  Bytes b(size < 33 ? 33 : size, 0x22);
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  std::memcpy(b.data(), signature, sizeof signature);
  std::memcpy(b.data() + 12, first_chunk, 4);
  b[16] = b[17] = 0;
  PutBE16(b, 18, width);
  b[20] = b[21] = 0;
  PutBE16(b, 22, height);
  return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint16_t Word(const Bytes& b, size_t at) { return ReadWord(b.data() + at); }
inline uint32_t Dword(const Bytes& b, size_t at) { return ReadDword(b.data() + at); }

class PictureTest : public enginetest::EngineTest {
 protected:
  ~PictureTest() override {
    if (item_ && item_->Backend) ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }

  // A context prepared as the driver prepares an import, writing into a
  // fresh output list of the item.
  rtaction_info* Context() {
    if (!item_) UseRecords(enginetest::CdStream::TextParagraphs({"own"}));
    if (item_->Backend) ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Run(chunk, kActionLocate), 0);
    context_ = std::make_unique<rtaction_info>();
    rtaction_info* c = context_.get();
    c->session = &session_;
    c->chunk = chunk;
    c->action_code = kActionAppendImportFile;
    c->modifies = ActionModifies(c->action_code, 0);
    c->paragraph_record[0] = uint8_t(kSigParagraph);
    c->paragraph_record[1] = 2;
    EXPECT_EQ(PrepareAction(c), 0);
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    return c;
  }

  std::vector<Out> Output() const {
    std::vector<Out> out;
    const rtbody_info* list = item_->Backend->OutputRecords;
    for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next)
      out.push_back({n->record_type, n->record_length, Bytes(n->data, n->data + n->record_length)});
    return out;
  }

  std::vector<uint16_t> Types() const {
    std::vector<uint16_t> types;
    for (const Out& o : Output()) types.push_back(o.type);
    return types;
  }

  std::unique_ptr<rtaction_info> context_;
};

}  // namespace picturetest
