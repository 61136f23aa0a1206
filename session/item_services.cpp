// The slot of the exported layer's item services, and the answers given
// while none is registered.
#include "session/item_services.h"

#include <type_traits>

#include "format/statuses.h"
#include "session/hook_slot.h"

namespace {

// Constant-initialized, so the slot already holds null before any dynamic initializer runs, and a
// registration made that early isn't overwritten later.
constinit HookSlot<ItemServices> g_item_services;

constexpr uint16_t kUnserved = kStatusDependencyFailed;

// Answers every call with a failure: nothing converts, merges, connects or
// is made, and no event reaches a host.
class NoItemServices final : public ItemServices {
 public:
  // Null rather than the record handed in, so unconverted bytes can't pass for a converted copy;
  // *length stays as the caller set it.
  char* ConvertToCanonicalData(KavelRTItem*, char*, uint16_t, uint32_t*) const override { return nullptr; }
  char* ConvertFromCanonicalData(KavelRTItem*, char*, uint16_t, uint32_t*) const override { return nullptr; }
  uint16_t CanonicalLength(KavelRTItem*, uint16_t, uint16_t) const override { return 0; }
  uint16_t NonCanonicalLength(KavelRTItem*, uint16_t, uint16_t) const override { return 0; }

  uint16_t MergeFontTables(KavelRTItem*, uint32_t) const override { return kUnserved; }
  uint16_t MergeWithCDFONTTABLE(KavelRTItem*, const char*, uint16_t, uint32_t) const override { return kUnserved; }
  // The destination isn't written: a caller must go by the 0 before reading a face name from it.
  uint32_t FindFaceByID(KavelRTItem*, uint8_t, char*) const override { return 0; }
  uint8_t DefineFont(KavelRTItem*, const char*) const override { return 0; }
  uint16_t ParseParagraphString(KavelRTItem*, const char*, const char*, pabstring_info*) const override {
    return kUnserved;
  }
  _StyleMapping_Info* GetStyleMappingByFontID(KavelRTItem*, uint32_t, int) const override { return nullptr; }
  void CreateInternalStyleMapping(KavelRTItem*, const char*, const char*, uint32_t) const override {}

  uint16_t Commit(KavelRTItem*) const override { return kUnserved; }
  uint16_t SetupAlternateEditor(KavelRTItem*, const char*, const char*, uint16_t, const char*) const override {
    return kUnserved;
  }

  // An OwnedItem holding this null never calls its deleter, so DeleteItem below has nothing to do;
  // OwnedChunk works the same way with DefineChunk.
  KavelRTItem* NewItem(RAZAviZiredod*) const override { return nullptr; }
  void DeleteItem(KavelRTItem*) const override {}
  uint16_t ConnectBackend(KavelRTItem*, uint32_t, const char*, int) const override { return kUnserved; }
  uint16_t ConnectImageResource(KavelRTItem*, const char*, const char*, const char*, const char*) const override {
    return kUnserved;
  }
  uint16_t ConnectFileResource(KavelRTItem*, const char*, const char*, const char*, const char*) const override {
    return kUnserved;
  }
  KavelRTChunk* DefineChunk(KavelRTItem*, const char*) const override { return nullptr; }
  void DeleteChunk(KavelRTChunk*) const override {}

  long GetCount(KavelRTChunk*, const char*) const override { return 0; }
  uint16_t GetPropertyText(KavelRTChunk*, const char*, char* buffer, uint16_t size) const override {
    // Ends the text at once, so a caller that reads the buffer without looking at the answer finds
    // an empty string; with a size of 0 there is no room even for the terminator.
    if (buffer && size) buffer[0] = '\0';
    return 0;
  }
  char* GetEncodedValue(KavelRTChunk*, uint16_t, uint16_t, uint16_t) const override { return nullptr; }
  void ConvertBitmaps(KavelRTChunk*, const char*) const override {}

  uint16_t RaiseActOnText(KavelRTChunk*, char*, uint16_t) const override { return kUnserved; }
  // The text buffers keep what the caller put in them, and a void answer can't report that no host
  // was asked, so they need valid contents before the call.
  void RaiseQueryLinkData(KavelRTChunk*, uint16_t, char*, char*, char*, char*, char*, char*) const override {}
  void RaiseQueryExportNames(KavelRTChunk*, char*, char*, char*) const override {}
  int RaiseReplaceHTMLScripting(KavelRTChunk*, const char*, const char*, const char*, const char*,
                                const char*) const override {
    return 0;
  }
  void SetEventRetString(KavelRTChunk*, uint16_t, const char*, uint16_t) const override {}
  void CleanupEventRetString(KavelRTChunk*, uint16_t) const override {}
};

// With a trivial destructor nothing is torn down at process exit, so a session that goes away late
// can still call through this object. A member with a destructor of its own would break that and
// stops the build here.
static_assert(std::is_trivially_destructible_v<NoItemServices>);
constinit const NoItemServices kNoItemServices;

}  // namespace

void RegisterItemServicesHook(const ItemServices* services) { g_item_services.Register(services); }

const ItemServices& ItemCalls() {
  // The slot is read once into a local, so the null test and the dereference see the same pointer
  // even if another thread registers or removes a table in between.
  const ItemServices* services = g_item_services.Get();
  return services ? *services : kNoItemServices;
}
