// What the layers below the exported classes ask of a rich text item and of
// its chunks: record conversions, the font table and style mappings, writing
// the records back, the events a chunk raises to its host, and items and
// chunks of their own. The exported classes lie above every folder that
// asks, so those folders hold this interface and call through it; the
// exported layer implements it and registers it at the library's start-up.
// Until then every call answers a failure (a null pointer, 0 or
// kStatusDependencyFailed) and nothing is made.
#pragma once
#include <cstdint>
#include <memory>

#include "tarno_api.h"

struct pabstring_info;
struct _StyleMapping_Info;

class ItemServices {
 public:
  ItemServices(const ItemServices&) = delete;
  ItemServices& operator=(const ItemServices&) = delete;

  // Records: a record between the stored form and the host form (the
  // converted copy is the item's until its next conversion, or null), and a
  // record's length in either form.
  virtual char* ConvertToCanonicalData(KavelRTItem* item, char* record, uint16_t signature,
                                       uint32_t* length) const = 0;
  virtual char* ConvertFromCanonicalData(KavelRTItem* item, char* record, uint16_t signature,
                                         uint32_t* length) const = 0;
  virtual uint16_t CanonicalLength(KavelRTItem* item, uint16_t signature, uint16_t length) const = 0;
  virtual uint16_t NonCanonicalLength(KavelRTItem* item, uint16_t signature, uint16_t length) const = 0;

  // Fonts and paragraph styles of the item.
  [[nodiscard]] virtual uint16_t MergeFontTables(KavelRTItem* item, uint32_t source_note) const = 0;
  [[nodiscard]] virtual uint16_t MergeWithCDFONTTABLE(KavelRTItem* item, const char* record, uint16_t signature,
                                        uint32_t length) const = 0;
  virtual uint32_t FindFaceByID(KavelRTItem* item, uint8_t face_id, char* destination) const = 0;
  virtual uint8_t DefineFont(KavelRTItem* item, const char* face_name) const = 0;
  virtual uint16_t ParseParagraphString(KavelRTItem* item, const char* specs, const char* match_specs,
                                        pabstring_info* output) const = 0;
  virtual _StyleMapping_Info* GetStyleMappingByFontID(KavelRTItem* item, uint32_t font_id,
                                                      int which) const = 0;
  virtual void CreateInternalStyleMapping(KavelRTItem* item, const char* style_name, const char* class_name,
                                          uint32_t font_id) const = 0;

  // Writing the item back into its note, and the note's editor formulas.
  [[nodiscard]] virtual uint16_t Commit(KavelRTItem* item) const = 0;
  virtual uint16_t SetupAlternateEditor(KavelRTItem* item, const char* editor_name, const char* field_name,
                                        uint16_t name_length, const char* default_text) const = 0;

  // Items and chunks of the caller's own: made, connected, defined and
  // deleted (null deletes nothing).
  virtual KavelRTItem* NewItem(RAZAviZiredod* session) const = 0;
  virtual void DeleteItem(KavelRTItem* item) const = 0;
  [[nodiscard]] virtual uint16_t ConnectBackend(KavelRTItem* item, uint32_t note_handle, const char* item_name,
                                  int create) const = 0;
  virtual uint16_t ConnectImageResource(KavelRTItem* item, const char* server, const char* path,
                                        const char* name, const char* copy_name) const = 0;
  virtual uint16_t ConnectFileResource(KavelRTItem* item, const char* server, const char* path,
                                       const char* name, const char* copy_name) const = 0;
  virtual KavelRTChunk* DefineChunk(KavelRTItem* item, const char* definition) const = 0;
  virtual void DeleteChunk(KavelRTChunk* chunk) const = 0;

  // What a chunk answers about itself.
  virtual long GetCount(KavelRTChunk* chunk, const char* element_type) const = 0;
  virtual uint16_t GetPropertyText(KavelRTChunk* chunk, const char* name, char* buffer, uint16_t size) const = 0;
  virtual char* GetEncodedValue(KavelRTChunk* chunk, uint16_t approximate_maximum, uint16_t object_to_encode,
                                uint16_t encoding) const = 0;
  virtual void ConvertBitmaps(KavelRTChunk* chunk, const char* properties) const = 0;

  // The events a chunk raises to its host, and the texts the host answers in.
  virtual uint16_t RaiseActOnText(KavelRTChunk* chunk, char* text, uint16_t length) const = 0;
  virtual void RaiseQueryLinkData(KavelRTChunk* chunk, uint16_t link_kind, char* replica_text,
                                  char* view_unid_text, char* note_unid_text, char* text1, char* text2,
                                  char* text3) const = 0;
  virtual void RaiseQueryExportNames(KavelRTChunk* chunk, char* text1, char* text2, char* text3) const = 0;
  virtual int RaiseReplaceHTMLScripting(KavelRTChunk* chunk, const char* text1, const char* text2,
                                        const char* text3, const char* text4, const char* text5) const = 0;
  virtual void SetEventRetString(KavelRTChunk* chunk, uint16_t slot, const char* text,
                                 uint16_t length) const = 0;
  virtual void CleanupEventRetString(KavelRTChunk* chunk, uint16_t slot) const = 0;

 protected:
  // The implementations are constants that live as long as the process (and
  // need no destruction at its end, when a session may still be going away):
  // none is deleted through this interface.
  constexpr ItemServices() = default;
  ~ItemServices() = default;
};

// Takes the exported layer's implementation; it stays registered for the life
// of the process (null takes it away).
void RegisterItemServicesHook(const ItemServices* services);
// The registered implementation, or one that answers every call with a
// failure.
const ItemServices& ItemCalls();

// An item or chunk of the caller's own, deleted through the services.
struct ItemDeleter {
  void operator()(KavelRTItem* item) const { ItemCalls().DeleteItem(item); }
};
struct ChunkDeleter {
  void operator()(KavelRTChunk* chunk) const { ItemCalls().DeleteChunk(chunk); }
};
using OwnedItem = std::unique_ptr<KavelRTItem, ItemDeleter>;
using OwnedChunk = std::unique_ptr<KavelRTChunk, ChunkDeleter>;
