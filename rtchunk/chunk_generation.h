// The parts of a chunk's HTML generation that the frame calls: the pass
// that marks delimited HTML and the thread map of a collection export.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

class KavelCollection;
class KavelRTChunk;
class RAZAviZiredod;
struct rtbody_info;
struct render_info;

// Text records of exactly "[<" or ">]" become the start and end of
// pass-through HTML, with the delimiters (defaults "<!--DelimitedStart-->"
// and "<!--DelimitedEnd-->") written into them. 0, or 263.
[[nodiscard]] uint16_t MarkDelimitedHTML(RAZAviZiredod* session, rtbody_info* list, const char* start,
                           const char* end);

// The thread map of the collection's documents around the one being
// rendered (the document whose UNID the context's originator ID holds), at
// the context's cursor; "Threadmap=" gives its entry count.
void WriteThreadMap(render_info* context, KavelRTChunk* chunk, KavelCollection* collection,
                    const char* threadmap);

// One node of the collection as the thread map sees it.
struct thread_entry {
  uint16_t level;
  plat::UNIVERSALNOTEID unid;
  std::string title;  // empty: none
  bool document;
};
// The collection's nodes from the first, as entries (none while no
// collection registered its walk, rtchunk/thread_map_hook.h).
std::vector<thread_entry> ThreadEntries(const KavelCollection* collection);
// The map over entries.
void WriteThreadMapEntries(render_info* context, KavelRTChunk* chunk,
                           const std::vector<thread_entry>& entries, const char* threadmap);
