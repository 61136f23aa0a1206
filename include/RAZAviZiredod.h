// The session: the root object of the exported interface. The host creates
// one per piece of work and hands it to every other exported object.
#pragma once
#include <cstdint>

#include "tarno_api.h"

inline constexpr uint32_t kReturnAreaSize = 65342;
inline constexpr uint32_t kMessageTextSize = 512;
inline constexpr uint32_t kScratchTextSize = 4096;
inline constexpr uint32_t kProductNameSize = 32;

// One segment of a named cache. The host reads and writes these records
// directly, so the order and widths of the fields are part of the interface:
// packed, without padding between them.
#pragma pack(push, 1)
struct cachedstuff_info {
  uint32_t capacity;     // size of buffer in bytes
  uint32_t used;         // bytes written so far
  int32_t closed;        // nonzero: no more appends go here
  uint16_t replace_code; // nonzero for a segment that replaced earlier content
  char name[16];         // cache name, at most 15 characters, terminated
  char* buffer;          // pool block of the segment
  cachedstuff_info* next;
};
#pragma pack(pop)

// The host reads the session's fields at the offsets of one packed record:
// packing to four bytes places every field there (the layout test checks each
// offset) while the 16- and 32-bit fields keep their natural alignment.
#pragma pack(push, 4)
class TARNO_API TARNO_HOST_RECORD RAZAviZiredod {
 public:
  uint16_t Status;              // status of the last failing operation
  uint16_t Error;               // detail code of the last failing operation
  TARNO_UNALIGNED double Version;               // 5.75
  uint16_t ReturnLength;        // length of the text in ReturnArea, when kept
  char ReturnArea[kReturnAreaSize];
  char MessageText[kMessageTextSize];
  char ScratchText1[kScratchTextSize];
  char ScratchText2[kScratchTextSize];
  char ScratchText3[kScratchTextSize];
  char ProductName[kProductNameSize];  // "Tarno": message prefix, debug-variable stem
  uint32_t MimeRenderCount1;
  uint32_t MimeRenderCount2;
  TARNO_UNALIGNED KavelRTItem* LiveItems;
  TARNO_UNALIGNED KavelRTChunk* LiveChunks;
  TARNO_UNALIGNED KavelCollection* LiveCollections;
  TARNO_UNALIGNED SessionGlobals* Globals;

  RAZAviZiredod();
  ~RAZAviZiredod();
  RAZAviZiredod(const RAZAviZiredod&) = delete;
  RAZAviZiredod& operator=(const RAZAviZiredod&) = delete;

  // Lists of live objects.
  void AddToRTITEMList(KavelRTItem* item);
  void AddToRTCHUNKList(KavelRTChunk* chunk);
  void AddToCOLLList(KavelCollection* collection);
  void RemoveFromRTITEMList(KavelRTItem* item);
  void RemoveFromRTCHUNKList(KavelRTChunk* chunk);
  void RemoveFromCOLLList(KavelCollection* collection);

  void CleanupAfterError();

  // Properties.
  char* GetProperty(const char* options, const char* name);
  double GetPropertyNumber(const char* name);
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value);
  int SetPropertyText(const char* name, const char* value, uint16_t length);

  char* GetDefaultForm(const char* server, const char* path);

  // The name-space buffer lent by the host for name expansion.
  void SetBXNameSpace(char* buffer);
  void ClearBXNameSpace();
  void UnsetBXNameSpace();

  int RenderingImproved(uint32_t note_handle, const char* mask, int32_t* counters, int once);

  // State block.
  void InitializeGlobalVariables();
  void CleanupCachedLinkMatching();

  // Tracked memory for the host.
  void* KavelAllocPtr(int line, const char* file, uint32_t size, int zero);
  void KavelDeallocPtr(void* pointer);

  // Named caches.
  cachedstuff_info* CreateCachedStuff(uint32_t capacity, const char* name);
  uint32_t CopyToCachedStuff(uint32_t length, const char* name, const char* bytes,
                             uint16_t replace_code);
  uint32_t CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer);
  uint32_t CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer, uint32_t start);
  uint32_t CopyFromCachedStuffToField(const char* name, uint32_t note_handle,
                                      const char* item_name);
  cachedstuff_info* GetCacheBuffer(uint32_t room, const char* name);
  cachedstuff_info* GetNextCache(const char* name, cachedstuff_info* segment);
  int CachedStuffExists(const char* name);
  uint32_t LengthOfCachedStuff(const char* name);
  int MultibyteCharactersInCachedStuff(const char* name, uint32_t flag);
  void RenameCachedStuff(const char* old_name, const char* new_name);
  void ReplaceTrailingStringCachedStuff(const char* name, const char* old_text,
                                        const char* new_text, uint32_t append);
  uint32_t TranslateFromCachedStuff(uint32_t limit, const char* name, char* buffer,
                                    uint16_t charset);
  void CleanUpCachedStuff(const char* name);
  void CleanUpPartialCachedStuff(cachedstuff_info* segment);
  char* GetOneSegBuffer();
  int CopyFromOneSegBuffer(uint16_t count, char* destination);

  // The renderer's generation options. Preprocess fills the options of a
  // fresh context from the flavour name ("HTML", "XHTML", "Plain Text",
  // "Passthrough"), the option string and the destination (MIME body or not,
  // a file or not, its name); the unused int and the length are not read.
  // Reset clears what one run left in a context and keeps its options;
  // Cleanup frees what the context holds (a null context means the one the
  // session keeps, which is then freed too).
  void PreprocessXMLProperties(render_info* context, int unused, int mime_output,
                               const char* flavour, const char* options, uint16_t length,
                               int to_file, const char* file_name);
  void ResetXMLProperties(render_info* context);
  void CleanupXMLProperties(render_info* context);

  // Design elements: a form, subform, page, shared field, image resource or
  // file resource found, created or overwritten in the database, and an
  // item connected to its content (a file resource without a source file:
  // not connected). Null on failure. With "URLEncode=Yes" the name is
  // rewritten in place.
  KavelRTItem* CreateDesignElement(const char* kind, const char* server, const char* database, char* name,
                                   const char* properties);
  KavelRTItem* CreateForm(const char* server, const char* database, char* name, const char* properties);
  KavelRTItem* CreateSubform(const char* server, const char* database, char* name, const char* properties);
  KavelRTItem* CreatePage(const char* server, const char* database, char* name, const char* properties);
  KavelRTItem* CreateSharedField(const char* server, const char* database, char* name, const char* properties);
  KavelRTItem* CreateImageResource(const char* server, const char* database, char* name,
                                   const char* properties);
  KavelRTItem* CreateFileResource(const char* server, const char* database, char* name,
                                  const char* properties);

  // Runs a JSON-RPC 2.0 script (one request or a batch) on the database and,
  // when a document is named (a universal ID of 32 hexadecimal digits, else
  // a note ID in decimal), on that note; with save_on_finish the note is
  // updated afterwards. The responses as one text (give it back with
  // KavelDeallocPtr), or null when none was collected or the database or
  // note cannot be opened. The properties are not read.
  char* JSONScript(const char* server, const char* database, const char* document, const char* script,
                   int save_on_finish, const char* properties);

  // JSON imports on the database at server and path, opened for the call.
  // The source type is "FILE" (also null or empty), a word beginning with
  // "IN" or "BodyContext" (Source is the JSON text), "URL" (cannot be read:
  // nothing is imported, 1028 in Status) or "NONE" (only "Package=" is
  // handled); any other word is refused. AddDocsWithJSON answers the number
  // of documents created and saved, UpdateWithJSON the status (also kept in
  // Status), AddViewWithJSON 1 when the view was made or already exists.
  uint32_t AddDocsWithJSON(const char* server, const char* path, const char* source_type, const char* source,
                           const char* properties);
  [[nodiscard]] uint16_t UpdateWithJSON(const char* server, const char* path, const char* source_type,
                                        const char* source, const char* properties);
  int AddViewWithJSON(const char* server, const char* path, const char* view_name, const char* source_type,
                      const char* source, const char* properties);
  // Count, sum, average, maximum and minimum of the numbers of a JSON array
  // of objects (the member named item of each, or the elements); 1028 for a
  // source type word that is refused.
  uint32_t CalculateFromJSON(const char* source_type, const char* source, const char* item, double* sum,
                             double* average, double* maximum, double* minimum, const char* properties);
};
#pragma pack(pop)
