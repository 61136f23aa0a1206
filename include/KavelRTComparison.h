// A comparison of two rich text items: three items of the session and the
// markup that shows removed and added content and changed tables. The class
// holds its settings; it compares nothing itself.
#pragma once
#include <cstdint>

#include "tarno_api.h"

// The host allocates the object and reads its fields at the offsets of one
// packed record: packing to two bytes places every field there (the layout
// test checks each offset).
#pragma pack(push, 2)
class TARNO_API TARNO_HOST_RECORD KavelRTComparison {
 public:
  RAZAviZiredod* Session{};
  KavelRTItem* FirstItem{};
  KavelRTItem* SecondItem{};
  KavelRTItem* ThirdItem{};
  char* RemovedMarker{};
  char* AddedMarker{};
  char* RemovedFont{};
  void* Reserved1{};
  char* RemovedPrefix{};
  char* AddedPrefix{};
  char* SecondRemovedFont{};
  char* SecondAddedFont{};
  uint16_t Options[6]{};
  TARNO_UNALIGNED char* AddedFont{};
  TARNO_UNALIGNED char* ReservedText{};
  TARNO_UNALIGNED char* RemovedTableMarker{};
  TARNO_UNALIGNED char* AddedTableMarker{};
  TARNO_UNALIGNED void* Reserved2[2]{};
  TARNO_UNALIGNED char* ColumnsDecreasedNote{};
  TARNO_UNALIGNED char* ColumnsIncreasedNote{};
  TARNO_UNALIGNED char* RowsDecreasedNote{};
  TARNO_UNALIGNED char* RowsIncreasedNote{};
  uint16_t Limit{};
  uint8_t WorkingArea[372]{};
  TARNO_UNALIGNED void* Reserved3[4]{};
  TARNO_UNALIGNED uint32_t Option{};

  explicit KavelRTComparison(RAZAviZiredod* session);
  ~KavelRTComparison();
  KavelRTComparison(const KavelRTComparison&) = delete;
  KavelRTComparison& operator=(const KavelRTComparison&) = delete;
};
#pragma pack(pop)
