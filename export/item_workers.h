// The workers an item's export front ends hand over to, as a table of
// function pointers. The front ends always call through the table; with
// nothing registered it is the real workers (SaveAsHTMLInternal and the
// rest), and a test may register a table of its own to see what each front
// end forwards.
#pragma once
#include <cstdint>
#include <cstdio>

#include "KavelRTItem.h"

struct ItemExportWorkers {
  void (*html)(KavelRTItem* item, const char* path, const char* markup, const char* options,
               uint16_t options_length, char* buffer, uint32_t* length, int to_file,
               KavelCollection* collection, void* act_on_text, void* query_link_data,
               plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file,
               uint16_t* attachment_count, uint16_t* graphic_count);
  void (*mime)(KavelRTItem* item, const char* path, const char* body_header, const char* alternative_header,
               const char* markup, const char* options, uint16_t options_length,
               const char* generation_options, uint16_t generation_length, char* buffer, uint32_t* length,
               int convert_first, int to_file, KavelCollection* collection, void* act_on_text,
               void* query_link_data, plat::ORIGINATORID* originator, uint16_t render_index,
               uint16_t force_mixed, std::FILE* file, uint16_t* count1, uint16_t* count2);
  void (*ics)(KavelRTItem* item, const char* path, const char* markup, const char* options,
              uint16_t options_length, const char* generation_options, uint16_t generation_length,
              int convert_first, int to_file, KavelCollection* collection, void* act_on_text,
              void* query_link_data, plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file,
              int* first, timezone_ics_info* time_zone, int last);
  void (*epub)(KavelRTItem* item, const char* path, const char* markup, const char* options,
               uint16_t options_length, QueryLinkDataHandler query_link_data);
};

// Replaces the workers the front ends call (null gives the real ones back);
// the table must outlive its use.
void RegisterItemExportWorkers(const ItemExportWorkers* workers);
// The table the front ends call now: the registered one, else the real one.
const ItemExportWorkers& CurrentItemExportWorkers();
