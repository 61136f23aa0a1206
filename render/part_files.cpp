// Part files and file writes of the flush.
#include "render/part_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "platform/exclusive_files.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "render/output_block.h"
#include "session/session.h"

namespace {

constexpr int kPartFileAttempts = 100;

long TimeNumber() {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  return static_cast<long>(now.Innards[0] % 10000);
}

// The end of the run of plain ASCII bytes that starts at `from`, eight
// bytes at a time: a word passes when no byte has its high bit set and none
// is below a blank, which subtracting a blank from each byte shows.
uint32_t PlainRunEnd(const char* bytes, uint32_t from, uint32_t length) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  uint32_t at = from;
  while (length - at >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    if (((word - kBlanks) | word) & kHighBits) break;
    at += sizeof word;
  }
  while (at < length && IsPlainAscii(bytes[at])) ++at;
  return at;
}

}  // namespace

bool OpenPartFile(render_info* c) {
  const std::string folder = plat::TempDirectory();
  for (int attempt = 0; attempt < kPartFileAttempts; ++attempt) {
    char name[sizeof c->PartFileName];
    std::snprintf(name, sizeof name, "MP%d_%d_%ld.htm", c->MimePartNumber,
                  attempt + c->PartFileCount, TimeNumber());
    const std::string path = folder + name;
    std::FILE* file = nullptr;
    const plat::STATUS status = plat::CreateFileExclusive(path.c_str(), &file);
    if (status == plat::ERR_EXISTS) continue;
    if (status != plat::NOERROR) return false;
    char* kept = static_cast<char*>(TARNO_ALLOC(c->Session, path.size() + 1, 0));
    if (!kept) {
      std::fclose(file);
      std::remove(path.c_str());
      return false;
    }
    std::memcpy(kept, path.c_str(), path.size() + 1);
    TARNO_FREE(c->Session, c->PartFilePath);
    c->PartFilePath = kept;
    std::snprintf(c->PartFileName, sizeof c->PartFileName, "%s", name);
    c->PartFile = file;
    ++c->PartFileCount;
    return true;
  }
  return false;
}

uint16_t WriteBlockToFile(render_info* c, std::FILE* file, const char* bytes, uint32_t length,
                          bool convert_pairs, bool crlf_lines) {
  if (!file) return 0;
  plat::NlsInfo* info = BlockCharset(c);
  char piece[4096];
  uint32_t used = 0;
  bool ok = true;
  auto put = [&](const char* p, uint32_t n) {
    if (used + n > sizeof piece) {
      ok = ok && std::fwrite(piece, 1, used, file) == used;
      used = 0;
    }
    if (n >= sizeof piece) {
      ok = ok && std::fwrite(p, 1, n, file) == n;
      return;
    }
    std::memcpy(piece + used, p, n);
    used += n;
  };
  uint32_t i = 0;
  while (i < length) {
    // A run of printable ASCII is copied as it stands: one byte a character
    // in every block set, and no line end in it.
    const uint32_t run = PlainRunEnd(bytes, i, length);
    if (run > i) {
      put(bytes + i, run - i);
      i = run;
      continue;
    }
    const uint32_t n = BlockCharBytes(info, bytes + i, length - i);
    const char byte = bytes[i];
    if (n == 1 && byte == '\r' && i + 1 < length && bytes[i + 1] == '\n' && convert_pairs) {
      i += 1;  // the LF that follows ends the line
      continue;
    }
    if (n == 1 && byte == '\n' && crlf_lines) {
      put("\r\n", 2);
    } else {
      put(bytes + i, n);
    }
    i += n;
  }
  ok = ok && std::fwrite(piece, 1, used, file) == used;
  ok = ok && std::fflush(file) == 0 && !std::ferror(file);
  return ok ? 0 : plat::ERR_IO;
}
