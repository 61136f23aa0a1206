// An open Notes database.
#pragma once
#include <cstdint>

#include "tarno_api.h"

#pragma pack(push, 1)
class TARNO_API KavelDatabase {
 public:
  RAZAviZiredod* Session;

  explicit KavelDatabase(RAZAviZiredod* session);
  ~KavelDatabase();
  KavelDatabase(const KavelDatabase&) = delete;
  KavelDatabase& operator=(const KavelDatabase&) = delete;
};
#pragma pack(pop)
