// The exported classes' side of the item services: each call goes to the
// member of the item or chunk that does the work.
#include "rtchunk/exported_item_services.h"

#include <new>
#include <type_traits>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "session/session.h"

namespace {

// Lets code that holds only the ItemServices interface reach items and chunks by virtual call.
// Each override takes the object as its first argument, calls the member on it and hands back that
// member's result unchanged, so checks, status values and side effects are the member's own. The
// class has no fields, which is why one constant instance can serve every item, chunk and session.
// That instance is handed over at registration, which has to come before any call through the
// interface. Apart from the two delete calls, the item or chunk passed in must not be null, since
// it is dereferenced unchecked.
class ExportedItemServices final : public ItemServices {
 public:
  char* ConvertToCanonicalData(KavelRTItem* item, char* record, uint16_t signature,
                               uint32_t* length) const override {
    return item->ConvertToCanonicalData(record, signature, length);
  }
  char* ConvertFromCanonicalData(KavelRTItem* item, char* record, uint16_t signature,
                                 uint32_t* length) const override {
    return item->ConvertFromCanonicalData(record, signature, length);
  }
  // Signature and length are both 16-bit numbers, so swapping them here or in a caller would still
  // compile. The order must stay signature first, as in the member.
  uint16_t CanonicalLength(KavelRTItem* item, uint16_t signature, uint16_t length) const override {
    return item->CanonicalLength(signature, length);
  }
  uint16_t NonCanonicalLength(KavelRTItem* item, uint16_t signature, uint16_t length) const override {
    return item->NonCanonicalLength(signature, length);
  }

  uint16_t MergeFontTables(KavelRTItem* item, uint32_t source_note) const override {
    return item->MergeFontTables(source_note);
  }
  uint16_t MergeWithCDFONTTABLE(KavelRTItem* item, const char* record, uint16_t signature,
                                uint32_t length) const override {
    return item->MergeWithCDFONTTABLE(record, signature, length);
  }
  uint32_t FindFaceByID(KavelRTItem* item, uint8_t face_id, char* destination) const override {
    return item->FindFaceByID(face_id, destination);
  }
  uint8_t DefineFont(KavelRTItem* item, const char* face_name) const override {
    return item->DefineFont(face_name);
  }
  uint16_t ParseParagraphString(KavelRTItem* item, const char* specs, const char* match_specs,
                                pabstring_info* output) const override {
    return item->ParseParagraphString(specs, match_specs, output);
  }
  _StyleMapping_Info* GetStyleMappingByFontID(KavelRTItem* item, uint32_t font_id, int which) const override {
    return item->GetStyleMappingByFontID(font_id, which);
  }
  void CreateInternalStyleMapping(KavelRTItem* item, const char* style_name, const char* class_name,
                                  uint32_t font_id) const override {
    item->CreateInternalStyleMapping(style_name, class_name, font_id);
  }

  uint16_t Commit(KavelRTItem* item) const override { return item->Commit(); }
  // The item ignores editor_name and takes default_text as the toolbar set, with null choosing its
  // built-in one. The field name ends at name_length or at its terminator, whichever comes first,
  // so "Body" with a length of 10 counts as 4 characters.
  uint16_t SetupAlternateEditor(KavelRTItem* item, const char* editor_name, const char* field_name,
                                uint16_t name_length, const char* default_text) const override {
    return item->SetupAlternateEditor(editor_name, field_name, name_length, default_text);
  }

  // Returns null when memory for the item runs out, so callers have to test the result before
  // connecting it. The caller owns the item and gives it back through DeleteItem.
  KavelRTItem* NewItem(RAZAviZiredod* session) const override { return new (std::nothrow) KavelRTItem(session); }
  // Null is accepted and does nothing. Any other pointer is dead afterwards.
  void DeleteItem(KavelRTItem* item) const override { delete item; }
  uint16_t ConnectBackend(KavelRTItem* item, uint32_t note_handle, const char* item_name,
                          int create) const override {
    return item->ConnectBackend(note_handle, item_name, create);
  }
  uint16_t ConnectImageResource(KavelRTItem* item, const char* server, const char* path, const char* name,
                                const char* copy_name) const override {
    return item->ConnectImageResource(server, path, name, copy_name);
  }
  uint16_t ConnectFileResource(KavelRTItem* item, const char* server, const char* path, const char* name,
                               const char* copy_name) const override {
    return item->ConnectFileResource(server, path, name, copy_name);
  }
  KavelRTChunk* DefineChunk(KavelRTItem* item, const char* definition) const override {
    return item->DefineChunk(definition);
  }
  void DeleteChunk(KavelRTChunk* chunk) const override { delete chunk; }

  long GetCount(KavelRTChunk* chunk, const char* element_type) const override {
    return chunk->GetCount(element_type);
  }
  // The size is 16 bits wide: a caller converting 65536 to it would pass 0, so 65535 is the
  // largest buffer that can be described.
  uint16_t GetPropertyText(KavelRTChunk* chunk, const char* name, char* buffer, uint16_t size) const override {
    return chunk->GetPropertyText(name, buffer, size);
  }
  char* GetEncodedValue(KavelRTChunk* chunk, uint16_t approximate_maximum, uint16_t object_to_encode,
                        uint16_t encoding) const override {
    return chunk->GetEncodedValue(approximate_maximum, object_to_encode, encoding);
  }
  void ConvertBitmaps(KavelRTChunk* chunk, const char* properties) const override {
    chunk->ConvertBitmaps(properties);
  }

  uint16_t RaiseActOnText(KavelRTChunk* chunk, char* text, uint16_t length) const override {
    return chunk->RaiseActOnText(text, length);
  }
  // The member takes two more leading arguments than this interface offers; they are filled with
  // null and 0, and link_kind follows as the third.
  void RaiseQueryLinkData(KavelRTChunk* chunk, uint16_t link_kind, char* replica_text, char* view_unid_text,
                          char* note_unid_text, char* text1, char* text2, char* text3) const override {
    chunk->RaiseQueryLinkData(nullptr, 0, link_kind, replica_text, view_unid_text, note_unid_text, text1, text2,
                              text3);
  }
  void RaiseQueryExportNames(KavelRTChunk* chunk, char* text1, char* text2, char* text3) const override {
    chunk->RaiseQueryExportNames(text1, text2, text3);
  }
  int RaiseReplaceHTMLScripting(KavelRTChunk* chunk, const char* text1, const char* text2, const char* text3,
                                const char* text4, const char* text5) const override {
    return chunk->RaiseReplaceHTMLScripting(text1, text2, text3, text4, text5);
  }
  void SetEventRetString(KavelRTChunk* chunk, uint16_t slot, const char* text, uint16_t length) const override {
    chunk->SetEventRetString(slot, text, length);
  }
  void CleanupEventRetString(KavelRTChunk* chunk, uint16_t slot) const override {
    chunk->CleanupEventRetString(slot);
  }
};

// Keeps the instance usable while other statics are being destroyed at exit. A virtual destructor
// in ItemServices, or a field such as a std::string, would stop the build here.
static_assert(std::is_trivially_destructible_v<ExportedItemServices>);
// Initialized at compile time, so its address can be used whatever order the program's other
// statics are constructed in.
constinit const ExportedItemServices kExportedItemServices;

}  // namespace

// Passes the address of a static object, so nothing is allocated and a repeated call hands over
// the same pointer.
void RegisterExportedItemServices() { RegisterItemServicesHook(&kExportedItemServices); }
