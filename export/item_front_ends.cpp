// The exported exports of an item: each checks its arguments, chooses its
// defaults and hands over to the HTML, MIME, iCalendar or EPUB worker; and
// the two text handlers the workers install when the host gives none. The
// workers are reached through the table of export/item_workers.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/call_words.h"
#include "export/export.h"
#include "export/item_workers.h"
#include "platform/item.h"
#include "session/session.h"

namespace {

// Control runs from an entry point through Guarded to a worker fetched from
// CurrentItemExportWorkers() at the time of the call, and the shorter overloads forward to a
// longer one. Results leave through a caller's buffer, an open FILE or a path, while text for the
// act-on-text handler takes a separate way. Two pieces of session state tie the calls together:
// the "ActOnText" cache, which a call with sequence 0 can clear, and Globals->text_field_name,
// which is set only while ConvertToHTMLText runs. A series of numbered items should therefore
// start at 0.
constexpr char kActOnTextCache[] = "ActOnText";
constexpr char kAttachmentIcon[] = "/icons/fileatt.gif";
constexpr uint32_t kHtmlBlockSize = 65406;

std::string Decimal(long value) { return std::to_string(value); }

}  // namespace

// Stores the text in the session cache that the Generate calls clear at sequence 0. It returns 0
// even when the chunk, its session or the text is null and nothing was stored, so a caller cannot
// tell the two cases apart.
uint16_t CacheTextCallback(void* chunk, char* text, uint16_t length) {
  auto* c = static_cast<KavelRTChunk*>(chunk);
  if (c && c->Session && text) c->Session->CopyToCachedStuff(length, kActOnTextCache, text, 0);
  return 0;
}

// Chooses between two destinations. An output chunk in the session's globals wins, and the named
// text item is then left alone even if the append fails. Without a chunk, the text is appended to
// the item named by text_field_name on the note of the chunk's item; with no name set, the text is
// dropped. The result is 0 in every case.
uint16_t AppendTextCallback(void* chunk, char* text, uint16_t length) {
  auto* c = static_cast<KavelRTChunk*>(chunk);
  if (!c || !c->Session || !c->Session->Globals) return 0;
  SessionGlobals* g = c->Session->Globals;
  if (g->output_chunk) {
    // The line break follows only a nonempty text that was appended with status 0, so empty or
    // failed pieces leave no blank lines.
    if (text && length && g->output_chunk->AppendText(text, length, nullptr) == 0)
      (void)g->output_chunk->AppendNewLines(0, 1);  // its status stays in the chunk
    return 0;
  }
  if (g->text_field_name && *g->text_field_name && c->Item && text)
    (void)plat::ItemAppend(c->Item->Handle, plat::ITEM_SIGN, g->text_field_name,  // the text item is a by-product: its failure is not the export's
                           static_cast<uint16_t>(std::strlen(g->text_field_name)), plat::TYPE_TEXT, text,
                           length);
  return 0;
}

// Passes the field name in the argument where ExportToHTML passes its path, with 0 instead of 1 in
// the flag after the two empty buffer arguments. The link handler travels as void*, so a worker
// must cast it back to exactly QueryLinkDataHandler before calling it.
void KavelRTItem::ConvertToHTML(const char* field_name, const char* markup, const char* options,
                                uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    (void)GetDebugLevel(Session);  // a level, not a status: nothing here traces
    CurrentItemExportWorkers().html(this, field_name, markup, options, options_length, nullptr, nullptr, 0, nullptr, nullptr,
                       reinterpret_cast<void*>(query_link_data), nullptr, 0, nullptr, nullptr, nullptr);
  });
}

// Runs ConvertToHTML with the field name also placed in the session's globals, where
// AppendTextCallback reads it to choose the item it appends to.
void KavelRTItem::ConvertToHTMLText(const char* field_name, const char* markup, const char* options,
                                    uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    // The slot lends the caller's name for this call only.
    if (Session && Session->Globals) Session->Globals->text_field_name = field_name;
    ConvertToHTML(field_name, markup, options, options_length, query_link_data);
    // The slot holds the caller's pointer, not a copy, so it is cleared before the caller may free
    // the name.
    if (Session && Session->Globals) Session->Globals->text_field_name = nullptr;
  });
}

void KavelRTItem::ExportToHTML(const char* path, const char* markup, const char* options,
                               uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    CurrentItemExportWorkers().html(this, path, markup, options, options_length, nullptr, nullptr, 1, nullptr, nullptr,
                       reinterpret_cast<void*>(query_link_data), nullptr, 0, nullptr, nullptr, nullptr);
  });
}

// Renders the page into a temporary block, then stores it on a note, either as the text item
// "HTML" or as an attached file. The worker gets the buffer but a null length pointer, so the size
// of the page is found afterwards by looking for its NUL.
void KavelRTItem::ExportToHTMLAttachment(const char* file_name, const char* markup, const char* options,
                                         uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    MemoryBlock* block = KavelAllocateBlock(Session, __LINE__, __FILE__, kHtmlBlockSize, 1);
    // A block may come back without data; it still has to be released.
    if (!block || !block->data) {
      if (block) KavelReleaseBlock(Session, block);
      return;
    }
    char* data = static_cast<char*>(block->data);
    // Has to exist before the worker runs, because Failed() is asked about that call afterwards.
    const call_words<KavelRTItem> words(this);
    CurrentItemExportWorkers().html(this, file_name, markup, options, options_length, data, nullptr, 0, nullptr, nullptr,
                       reinterpret_cast<void*>(query_link_data), nullptr, 0, nullptr, nullptr, nullptr);
    // The worker writes a caller's buffer from its ninth byte. A page the
    // worker could not render whole is not stored in part.
    char* text = data + kHTMLBufferTextOffset;
    // The search stops at the end of the block even without a NUL. With text starting at the ninth
    // byte, that is at most 65406 - 8 = 65398 bytes.
    const uint32_t length = static_cast<uint32_t>(strnlen(text, kHtmlBlockSize - kHTMLBufferTextOffset));
    if (length && !words.Failed()) {
      char value[16] = {};
      // The host's options as far as their length goes (0: to their NUL).
      const std::string given =
          options ? std::string(options, options_length ? strnlen(options, options_length) : strlen(options)) : "";
      // Only a value equal to "Yes", in either case, selects the item; a missing option or another
      // value gives the attachment.
      const bool as_field = GetOptionValueN(given.c_str(), "IncludeAsField=", value, 10) &&
                            CompareAsciiNoCase(value, "Yes") == 0;
      // The two branches can write to different notes: the item goes to Handle, the attachment to
      // EvalNoteHandle when that is set.
      if (as_field)
        (void)plat::ItemReplace(Handle, 0, "HTML", 4, plat::TYPE_TEXT, text, length);  // as the host asked: no status
      else
        (void)AttachBufferAsFile(DatabaseHandle, EvalNoteHandle ? EvalNoteHandle : Handle,  // its result is not reported
                                 file_name ? file_name : "", text, length);
    }
    // Comes last because the text stored above points into this block.
    KavelReleaseBlock(Session, block);
  });
}

// Needs either a file or both buffer and length; otherwise it returns before calling the worker
// and without setting a status here. The sequence number goes to the worker as decimal text in the
// path argument, so 3 arrives as "3".
void KavelRTItem::GenerateHTMLForRTItem(uint16_t sequence, const char* markup, const char* options,
                                        uint16_t options_length, char* buffer, uint32_t* length,
                                        ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                                        std::FILE* file, uint16_t* attachment_count, uint16_t* graphic_count) {
  Guarded(this, [&] {
    if (!(buffer && length) && !file) return;
    // Only the default handler uses the cache. Sequence 0 empties it before the worker runs, and
    // later numbers add to what is there; a caller's own handler leaves it untouched.
    if (!act_on_text) {
      act_on_text = CacheTextCallback;
      if (sequence == 0) Session->CleanUpCachedStuff(kActOnTextCache);
    }
    const std::string path = Decimal(sequence);
    CurrentItemExportWorkers().html(this, path.c_str(), markup, options, options_length, buffer, length, 0, nullptr,
                       reinterpret_cast<void*>(act_on_text), reinterpret_cast<void*>(query_link_data), nullptr,
                       0, file, attachment_count, graphic_count);
  });
}

// Forwards with a null file, so here both buffer and length are required.
void KavelRTItem::GenerateHTMLForRTItem(uint16_t sequence, const char* markup, const char* options,
                                        uint16_t options_length, char* buffer, uint32_t* length,
                                        ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                                        uint16_t* attachment_count, uint16_t* graphic_count) {
  GenerateHTMLForRTItem(sequence, markup, options, options_length, buffer, length, act_on_text,
                        query_link_data, nullptr, attachment_count, graphic_count);
}

// A given file is passed on and also sets the flag after the fixed 1; without one that flag is 0.
void KavelRTItem::ConvertToMIME(const char* path, const char* body_header, const char* alternative_header,
                                const char* markup, const char* options, uint16_t options_length,
                                const char* generation_options, uint16_t generation_length,
                                QueryLinkDataHandler query_link_data, uint16_t force_mixed, std::FILE* file) {
  Guarded(this, [&] {
    CurrentItemExportWorkers().mime(this, path, body_header, alternative_header, markup, options, options_length,
                       generation_options, generation_length, nullptr, nullptr, 1, file ? 1 : 0, nullptr,
                       nullptr, reinterpret_cast<void*>(query_link_data), nullptr, 0, force_mixed, file,
                       nullptr, nullptr);
  });
}

// With no file passed on, the worker's file flag is 0, which is what separates this call from
// ExportToMIME.
void KavelRTItem::ConvertToMIME(const char* path, const char* body_header, const char* alternative_header,
                                const char* markup, const char* options, uint16_t options_length,
                                const char* generation_options, uint16_t generation_length,
                                QueryLinkDataHandler query_link_data) {
  ConvertToMIME(path, body_header, alternative_header, markup, options, options_length, generation_options,
                generation_length, query_link_data, 0, nullptr);
}

// Sets the file flag to 1 although no FILE is given, so the path is the only destination the
// worker receives.
void KavelRTItem::ExportToMIME(const char* path, const char* body_header, const char* alternative_header,
                               const char* markup, const char* options, uint16_t options_length,
                               const char* generation_options, uint16_t generation_length,
                               QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    CurrentItemExportWorkers().mime(this, path, body_header, alternative_header, markup, options, options_length,
                       generation_options, generation_length, nullptr, nullptr, 1, 1, nullptr, nullptr,
                       reinterpret_cast<void*>(query_link_data), nullptr, 0, 0, nullptr, nullptr, nullptr);
  });
}

// Accepts a file in place of the buffer pair. Unlike the overload with a collection, it installs
// no default handler: a null act_on_text reaches the worker as null and the cache is not cleared.
void KavelRTItem::GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                                        const char* markup, const char* options, uint16_t options_length,
                                        const char* generation_options, uint16_t generation_length,
                                        char* buffer, uint32_t* length, ActOnTextHandler act_on_text,
                                        QueryLinkDataHandler query_link_data, std::FILE* file, uint16_t* count1,
                                        uint16_t* count2) {
  Guarded(this, [&] {
    if (!(buffer && length) && !file) return;
    const std::string path = Decimal(sequence);
    CurrentItemExportWorkers().mime(this, path.c_str(), body_header, alternative_header, markup, options, options_length,
                       generation_options, generation_length, buffer, length, 1, file ? 1 : 0, nullptr,
                       reinterpret_cast<void*>(act_on_text), reinterpret_cast<void*>(query_link_data), nullptr,
                       0, 0, file, count1, count2);
  });
}

// Requires buffer and length even when a file is given; the file is still passed on, but with the
// file flag at 0.
void KavelRTItem::GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                                        const char* markup, const char* options, uint16_t options_length,
                                        const char* generation_options, uint16_t generation_length,
                                        char* buffer, uint32_t* length, KavelCollection* collection,
                                        ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                                        std::FILE* file, uint16_t* count1, uint16_t* count2) {
  Guarded(this, [&] {
    if (!buffer || !length) return;
    // A collection counts as a destination for the text, so the cache is cleared and used only
    // when both it and the handler are missing.
    if (!act_on_text && !collection) {
      act_on_text = CacheTextCallback;
      if (sequence == 0) Session->CleanUpCachedStuff(kActOnTextCache);
    }
    const std::string path = Decimal(sequence);
    CurrentItemExportWorkers().mime(this, path.c_str(), body_header, alternative_header, markup, options, options_length,
                       generation_options, generation_length, buffer, length, 1, 0, collection,
                       reinterpret_cast<void*>(act_on_text), reinterpret_cast<void*>(query_link_data), nullptr,
                       0, 0, file, count1, count2);
  });
}

// Forwards to the overload with a collection, passing null for it, so a missing handler here means
// the session cache.
void KavelRTItem::GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                                        const char* markup, const char* options, uint16_t options_length,
                                        const char* generation_options, uint16_t generation_length,
                                        char* buffer, uint32_t* length, ActOnTextHandler act_on_text,
                                        QueryLinkDataHandler query_link_data, uint16_t* count1,
                                        uint16_t* count2) {
  GenerateMIMEForRTItem(sequence, body_header, alternative_header, markup, options, options_length,
                        generation_options, generation_length, buffer, length, nullptr, act_on_text,
                        query_link_data, nullptr, count1, count2);
}

// Passes an empty path with the file flag at 0, a combination for which SaveAsICSInternal takes
// FieldName as its target. The default handler is installed without clearing the cache, since
// there is no sequence number to mark a first item.
void KavelRTItem::GenerateICSForRTItem(const char* markup, const char* options, uint16_t options_length,
                                       const char* generation_options, uint16_t generation_length,
                                       ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                                       std::FILE* file, int* first, timezone_ics_info* time_zone, int last) {
  Guarded(this, [&] {
    CurrentItemExportWorkers().ics(this, "", markup, options, options_length, generation_options, generation_length, 1, 0, nullptr,
                      reinterpret_cast<void*>(act_on_text ? act_on_text : CacheTextCallback),
                      reinterpret_cast<void*>(query_link_data), nullptr, 0, file, first, time_zone, last);
  });
}

// The link handler keeps its own type here, with no cast to void*.
void KavelRTItem::ExportToEPub(const char* path, const char* markup, const char* options,
                               uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    CurrentItemExportWorkers().epub(this, path, markup, options, options_length, query_link_data);
  });
}

// Gives the same icon path for every name. The string is static, so the caller must not free it.
const char* KavelRTItem::AddFileImageToMime(const char* /*name*/) { return kAttachmentIcon; }

// Has nothing to undo, because AddFileImageToMime records nothing.
int KavelRTItem::RemoveFileImageFromMime(const char* /*name*/) { return 0; }
