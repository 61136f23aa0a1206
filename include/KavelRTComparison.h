// A comparison of two rich text items.
#pragma once
#include <cstdint>

#include "tarno_api.h"

#pragma pack(push, 1)
class TARNO_API KavelRTComparison {
 public:
  RAZAviZiredod* Session;

  explicit KavelRTComparison(RAZAviZiredod* session);
  ~KavelRTComparison();
  KavelRTComparison(const KavelRTComparison&) = delete;
  KavelRTComparison& operator=(const KavelRTComparison&) = delete;
};
#pragma pack(pop)
