// A document of a Notes database.
#pragma once
#include <cstdint>

#include "tarno_api.h"

#pragma pack(push, 1)
class TARNO_API KavelDocument {
 public:
  RAZAviZiredod* Session;

  explicit KavelDocument(RAZAviZiredod* session);
  ~KavelDocument();
  KavelDocument(const KavelDocument&) = delete;
  KavelDocument& operator=(const KavelDocument&) = delete;
};
#pragma pack(pop)
