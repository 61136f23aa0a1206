// The parts of a chunk's HTML generation that the frame calls: the pass
// that marks delimited HTML and the thread map of a collection export.
#pragma once
#include <cstdint>

class KavelCollection;
class KavelRTChunk;
class RAZAviZiredod;
struct rtbody_info;
struct render_info;

// Text records of exactly "[<" or ">]" become the start and end of
// pass-through HTML, with the delimiters (defaults "<!--DelimitedStart-->"
// and "<!--DelimitedEnd-->") written into them. 0, or 263.
uint16_t MarkDelimitedHTML(RAZAviZiredod* session, rtbody_info* list, const char* start,
                           const char* end);

// The thread map of the collection's documents around the one being
// rendered, at the context's cursor; "Threadmap=" gives its entry count.
// Writes nothing until collections hold their document nodes.
void WriteThreadMap(render_info* context, KavelRTChunk* chunk, KavelCollection* collection,
                    const char* threadmap);
