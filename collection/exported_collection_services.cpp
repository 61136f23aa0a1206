// The collection's side of the collection services: each call goes to the
// member of the collection that does the work.
#include "collection/exported_collection_services.h"

#include <new>
#include <type_traits>

#include "KavelCollection.h"
#include "session/session.h"

namespace {

// Forwards calls from the layers below to the collection passed with each call, and makes and
// deletes collections for them. It holds no state of its own, so one constant object serves all
// collections. That object is registered by address and must stay valid for as long as the hook
// may be used.
class ExportedCollectionServices final : public CollectionServices {
 public:
  KavelCollection* NewCollection(RAZAviZiredod* session) const override {
    // Gives null when there is no memory, so the caller must check the result.
    return new (std::nothrow) KavelCollection(session);
  }
  void DeleteCollection(KavelCollection* collection) const override { delete collection; }

  unsigned long AddByView(KavelCollection* collection, const char* server, const char* database, const char* view,
                          const char* key, const char* properties) const override {
    return collection->AddByView(server, database, view, key, properties);
  }
  void GenerateHTMLView(KavelCollection* collection, const char* markup, uint32_t db, const char* view_name,
                        const char* item_list, const char* properties, uint16_t length,
                        char* buffer) const override {
    // The service has no parameter for a text handler, so null goes in its place.
    collection->GenerateHTMLView(markup, db, view_name, item_list, properties, length, buffer, nullptr);
  }

  uint16_t RaiseActOnText(KavelCollection* collection, char* text, uint16_t length) const override {
    return collection->RaiseActOnText(text, length);
  }
  void RaiseQueryLinkData(KavelCollection* collection, uint16_t link_kind, char* replica_text,
                          char* view_unid_text, char* note_unid_text, char* text1, char* text2,
                          char* text3) const override {
    collection->RaiseQueryLinkData(nullptr, 0, link_kind, replica_text, view_unid_text, note_unid_text, text1,
                                   text2, text3);
  }
  void RaiseQueryExportNames(KavelCollection* collection, char* text1, char* text2, char* text3) const override {
    collection->RaiseQueryExportNames(text1, text2, text3);
  }
};

// Nothing may be torn down at exit while the hook still points here. A member such as std::string
// would stop the build at this line.
static_assert(std::is_trivially_destructible_v<ExportedCollectionServices>);
// constinit rules out initialisation at run time, so the object is ready before other files'
// initialisers run.
constinit const ExportedCollectionServices kExportedCollectionServices;

}  // namespace

void RegisterExportedCollectionServices() { RegisterCollectionServicesHook(&kExportedCollectionServices); }
