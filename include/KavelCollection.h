// A collection of documents drawn from one or more databases.
#pragma once
#include <cstdint>

#include "tarno_api.h"

#pragma pack(push, 1)
class TARNO_API KavelCollection {
 public:
  uint16_t Status;
  uint16_t Error;
  RAZAviZiredod* Session;
  KavelCollection* Next;  // link in the session's list, when the host registered it

  explicit KavelCollection(RAZAviZiredod* session);
  ~KavelCollection();
  KavelCollection(const KavelCollection&) = delete;
  KavelCollection& operator=(const KavelCollection&) = delete;
};
#pragma pack(pop)
