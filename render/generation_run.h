// A chunk's HTML generation run as the renderer keeps it: the context of the
// run (chosen, started, released), the document frame around the chunk's
// body, the thread map of a collection export and the ends of a MIME or
// EPUB run. The chunk drives the run and renders its body; the context's
// fields stay with the renderer.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/section_icons.h"
#include "platform/types.h"

class KavelCollection;
class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
class zipstorage;
struct render_info;
struct _Image_Offset_Info;

// ---- the context of a run

// The settings a fresh context starts with besides those of every fresh
// rendering of a chunk: a page, a design turned into HTML in place, the text
// or the MIME part of a message.
enum class run_start : uint8_t { kPage, kDesign, kText, kMime };

// What the run is asked for, as the options reader takes it.
struct run_request {
  const char* kind;        // "HTML", "XHTML", ...; never null
  const char* options;     // may be null
  uint16_t options_length;
  int mime;
  bool to_file;
  const char* file_name;   // may be null
};

struct generation_run {
  render_info* context;    // null without memory
  bool kept;               // the session keeps the context between runs
};

// The context of a run: the session's kept one (reset), a new one the
// session keeps ("CacheContext=Yes"; read for the request at once), or a
// private one.
generation_run OpenGenerationRun(RAZAviZiredod* session, run_start start, const run_request& request);
// A private context writing entry_name of the EPUB package (both outlive
// the run). Null without memory.
render_info* OpenEPubRun(RAZAviZiredod* session, zipstorage* package, char* entry_name);
// Frees the run's main buffer; resets a kept context, releases another.
void CloseGenerationRun(RAZAviZiredod* session, render_info* context, bool kept);

void SetRunCollection(render_info* context, KavelCollection* collection);
// The document a MIME or EPUB run renders: its database's number, the four
// link icons already used (doc, view, database, anchor; may be null), its
// originator ID (may be null).
void SetRunDocument(render_info* context, uint16_t database_number, const int32_t* icon_flags,
                    const plat::ORIGINATORID* originator);
// A MIME run begins: no capsule note opened, no improvement counted; the
// export's list of written pictures (may be null) names the link icons.
void StartMimeRun(render_info* context, const _Image_Offset_Info* images);
// What SetRunDocument, StartMimeRun and OpenEPubRun set, cleared.
void EndRunDocument(render_info* context);
// The link icons the run used, into the caller's four words (may be null).
void RunIconFlags(const render_info* context, int32_t* icon_flags);
// The content ID of the built-in collapse icon of MIME output.
inline constexpr char kBuiltInCollapseIcon[] = "cid:_a_collapse";
// Adds to the caller's word (may be null) the section icons the run noted
// (kSectionCollapseIconUsed, kSectionExpandIconUsed); leaves its other bits.
void RunCollapseIconFlag(const render_info* context, int32_t* collapse_flag);
// A run that logs improvements counts itself in the session's counters.
void CountRunImprovements(RAZAviZiredod* session, const render_info* context);
// Whether the run opened a capsule note in place of the item's note; the
// mark is cleared.
bool TakeCapsuleNoteOpened(render_info* context);
// The run's last block: to the file (translated and encoded as the format
// asks), or into the part file, attached to `note` as "$FILE" under its name
// (handed back in attachment_name, else 8 bytes zeroed). 0, or the last
// failure.
[[nodiscard]] uint16_t FinishMimeOutput(RAZAviZiredod* session, render_info* context, plat::NOTEHANDLE note,
                                        std::FILE* file, char* attachment_name);
// The image database the run opened for itself is closed.
void CloseRunImageDatabase(render_info* context);
// The length of the text in the run's main buffer (the session's 16-bit
// result length holds at most 0xFFFF of it).
uint32_t RunTextLength(const render_info* context);
// A copy of the run's result text, its first `length` bytes (session-
// allocated), null when empty.
char* TakeRunText(RAZAviZiredod* session, const render_info* context, uint32_t length);
// The run left records of the loaded list rewritten (paragraph IDs not put
// back, delimited HTML).
bool RunRewroteRecords(const render_info* context);
void MarkRecordsRewritten(render_info* context);
// Puts back the paragraph IDs consolidation rewrote in the loaded records,
// unless the run also rewrote them in a way that cannot be put back. The
// records must be those the run rendered, none of them freed since.
void RestoreConsolidatedRecords(render_info* context);

// ---- the document frame

// One node of a collection as the thread map sees it.
struct thread_entry {
  uint16_t level;
  plat::UNIVERSALNOTEID unid;
  std::string title;  // empty: none
  bool document;
};
using thread_entries_source = std::vector<thread_entry> (*)(const KavelCollection* collection);

// The chunk's settings for the frame of one run.
struct generation_frame {
  RAZAviZiredod* session;
  KavelRTItem* item;          // may be null
  KavelRTChunk* chunk;
  const char* options;        // never null
  const char* sub_definition; // never null
  const char* kind;           // never null
  uint16_t options_length;
  int mime;
  char* buffer;               // the caller's buffer of buffer_size bytes, or null
  uint32_t buffer_size;
  uint16_t part_file_number;
  std::FILE* file;
  const char* file_name;
  KavelCollection* collection;
  bool text_events;           // the host takes output events
  bool link_events;           // ... link events
  bool names_events;          // ... export name events
  const char* definition;     // the chunk's definition, "Everything" when null
  plat::NOTEHANDLE note;      // the item's note, its evaluation note (0: none)
  plat::NOTEHANDLE eval_note;
  const char* file_path;      // the item's database path (may be null)
  thread_entries_source thread_entries;  // the collection's nodes
  uint32_t saved_format;      // kept by BeginGenerationFrame for WriteDocumentClosing
};

// The value of an option of a run ("" when absent); `given` tells whether
// the key is there at all.
std::string RunOption(const char* options, const char* key, bool* given = nullptr);

// The context is set up for the frame: the options read, the output bound
// to the caller's buffer (zeroed) or one of its own, the extension chosen.
// 0, the status of an option value the options refused, or the failure of
// the buffer.
[[nodiscard]] uint16_t BeginGenerationFrame(render_info* context, generation_frame& frame);
// The style sheet read from resource (text of size bytes) becomes the run's
// (copied first to "ExportStylesheet=" when set).
void ApplyStyleSheet(render_info* context, plat::NOTEHANDLE resource, const char* text, uint32_t size);
// What precedes the body: link graphics and wiki base set, then the
// declaration, document type, html element, generator comment and head.
void WriteDocumentOpening(render_info* context, const generation_frame& frame);
// What follows the body (fragment close, thread map, postscript), the EPUB
// entry and the output format of the run; returns the length of the run's
// text.
[[nodiscard]] uint32_t WriteDocumentClosing(render_info* context, const generation_frame& frame);

// The thread map over entries at the context's cursor, in the item's default
// font; "Threadmap=" value gives its entry count. The current document is
// the one whose UNID the context's originator ID holds.
void WriteThreadMapOfEntries(render_info* context, KavelRTItem* item, const std::vector<thread_entry>& entries,
                             const char* threadmap);
