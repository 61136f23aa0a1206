// Walks records with the platform's walker and keeps what it reports.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/composite.h"
#include "tests/support/cd_records.h"

namespace testsupport {

struct WalkedRecord {
  uint16_t signature;
  uint32_t length;
  uint32_t offset;
};

struct Walk {
  plat::STATUS status = 0;
  std::vector<WalkedRecord> records;
  uint32_t end = 0;  // offset after the last record and its pad byte, when there is one
};

inline Walk WalkRecords(const Bytes& bytes) {
  struct Context {
    const uint8_t* base;
    uint32_t size;
    Walk* walk;
  };
  Walk walk;
  Context ctx{bytes.data(), static_cast<uint32_t>(bytes.size()), &walk};
  walk.status = plat::CompositeEnumerate(
      bytes.data(), static_cast<uint32_t>(bytes.size()),
      [](void* p, const char* record, uint16_t signature, uint32_t length) -> plat::STATUS {
        auto* c = static_cast<Context*>(p);
        auto offset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(record) - c->base);
        c->walk->records.push_back({signature, length, offset});
        uint32_t end = offset + length;
        c->walk->end = (length & 1) != 0 && end < c->size ? end + 1 : end;
        return 0;
      },
      &ctx);
  return walk;
}

}  // namespace testsupport
