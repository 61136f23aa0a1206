// The parts of a chunk's HTML generation that the frame calls: the pass
// that marks delimited HTML and the thread map of a collection export.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render.h"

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

// The collection's nodes from the first, as entries (none while no
// collection registered its walk, rtchunk/thread_map_hook.h).
std::vector<thread_entry> ThreadEntries(const KavelCollection* collection);
// The thread map over entries at the context's cursor, in the default font
// of the chunk's item; "Threadmap=" gives its entry count.
void WriteThreadMapEntries(render_info* context, KavelRTChunk* chunk,
                           const std::vector<thread_entry>& entries, const char* threadmap);
