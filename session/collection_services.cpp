// The slot of the collection's services, and the answers given while none is
// registered.
#include "session/collection_services.h"

#include <type_traits>

#include "format/statuses.h"
#include "session/hook_slot.h"

namespace {

constinit HookSlot<CollectionServices> g_collection_services;

// Answers every call with a failure: nothing is made or added, and no event
// reaches a host.
class NoCollectionServices final : public CollectionServices {
 public:
  KavelCollection* NewCollection(RAZAviZiredod*) const override { return nullptr; }
  void DeleteCollection(KavelCollection*) const override {}
  unsigned long AddByView(KavelCollection*, const char*, const char*, const char*, const char*,
                          const char*) const override {
    return 0;
  }
  void GenerateHTMLView(KavelCollection*, const char*, uint32_t, const char*, const char*, const char*, uint16_t,
                        char* buffer) const override {
    if (buffer) buffer[0] = '\0';
  }
  uint16_t RaiseActOnText(KavelCollection*, char*, uint16_t) const override { return kStatusDependencyFailed; }
  void RaiseQueryLinkData(KavelCollection*, uint16_t, char*, char*, char*, char*, char*, char*) const override {}
  void RaiseQueryExportNames(KavelCollection*, char*, char*, char*) const override {}
};

static_assert(std::is_trivially_destructible_v<NoCollectionServices>);
constinit const NoCollectionServices kNoCollectionServices;

}  // namespace

void RegisterCollectionServicesHook(const CollectionServices* services) { g_collection_services.Register(services); }

const CollectionServices& CollectionCalls() {
  const CollectionServices* services = g_collection_services.Get();
  return services ? *services : kNoCollectionServices;
}
