// A comparison of two rich text items: three items of the session and the
// markup that shows removed and added content and changed tables. The class
// holds its settings; it compares nothing itself.
#pragma once
#include <cstdint>

#include "tarno_api.h"

class TARNO_API KavelRTComparison {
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
  char* AddedFont{};
  char* ReservedText{};
  char* RemovedTableMarker{};
  char* AddedTableMarker{};
  void* Reserved2[2]{};
  char* ColumnsDecreasedNote{};
  char* ColumnsIncreasedNote{};
  char* RowsDecreasedNote{};
  char* RowsIncreasedNote{};
  uint16_t Limit{};
  uint8_t WorkingArea[372]{};
  void* Reserved3[4]{};
  uint32_t Option{};

  explicit KavelRTComparison(RAZAviZiredod* session);
  ~KavelRTComparison();
  KavelRTComparison(const KavelRTComparison&) = delete;
  KavelRTComparison& operator=(const KavelRTComparison&) = delete;
};
