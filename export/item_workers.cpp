// The table of the real export workers and the slot that may replace it.
#include "export/item_workers.h"

#include "session/session.h"

namespace {

// Each of the four functions from here on turns a call through a plain function pointer into a
// member call: a member function cannot be stored in such a pointer, so the item travels as the
// first argument and must not be null. They return nothing, so a front end gets no status from the
// call itself.
void RealHtml(KavelRTItem* item, const char* path, const char* markup, const char* options,
              uint16_t options_length, char* buffer, uint32_t* length, int to_file, KavelCollection* collection,
              void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator, uint16_t render_index,
              std::FILE* file, uint16_t* attachment_count, uint16_t* graphic_count) {
  item->SaveAsHTMLInternal(path, markup, options, options_length, buffer, length, to_file, collection,
                           act_on_text, query_link_data, originator, render_index, file, attachment_count,
                           graphic_count);
}

// Neighbours such as convert_first and to_file, or count1 and count2, share a type: swapping them
// still compiles, so keep their order equal here, in the table and in the member.
void RealMime(KavelRTItem* item, const char* path, const char* body_header, const char* alternative_header,
              const char* markup, const char* options, uint16_t options_length, const char* generation_options,
              uint16_t generation_length, char* buffer, uint32_t* length, int convert_first, int to_file,
              KavelCollection* collection, void* act_on_text, void* query_link_data,
              plat::ORIGINATORID* originator, uint16_t render_index, uint16_t force_mixed, std::FILE* file,
              uint16_t* count1, uint16_t* count2) {
  item->SaveAsMimeInternal(path, body_header, alternative_header, markup, options, options_length,
                           generation_options, generation_length, buffer, length, convert_first, to_file,
                           collection, act_on_text, query_link_data, originator, render_index, force_mixed, file,
                           count1, count2);
}

// first goes by pointer and last by value, so only a change to first can reach the caller.
void RealIcs(KavelRTItem* item, const char* path, const char* markup, const char* options, uint16_t options_length,
             const char* generation_options, uint16_t generation_length, int convert_first, int to_file,
             KavelCollection* collection, void* act_on_text, void* query_link_data,
             plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file, int* first,
             timezone_ics_info* time_zone, int last) {
  item->SaveAsICSInternal(path, markup, options, options_length, generation_options, generation_length,
                          convert_first, to_file, collection, act_on_text, query_link_data, originator, render_index,
                          file, first, time_zone, last);
}

void RealEpub(KavelRTItem* item, const char* path, const char* markup, const char* options,
              uint16_t options_length, QueryLinkDataHandler query_link_data) {
  item->SaveAsEPubInternal(path, markup, options, options_length, query_link_data);
}

// The entries are matched by position and must follow the field order of the struct.
constexpr ItemExportWorkers kRealWorkers{RealHtml, RealMime, RealIcs, RealEpub};

// The slot is built on the first call, so code that runs during static initialization can already
// register a table.
HookSlot<ItemExportWorkers>& WorkersSlot() {
  static HookSlot<ItemExportWorkers> slot;
  return slot;
}

}  // namespace

void RegisterItemExportWorkers(const ItemExportWorkers* workers) { WorkersSlot().Register(workers); }

// A registered table replaces the real one whole: a null entry in it is not filled from
// kRealWorkers.
const ItemExportWorkers& CurrentItemExportWorkers() {
  const ItemExportWorkers* registered = WorkersSlot().Get();
  return registered ? *registered : kRealWorkers;
}
