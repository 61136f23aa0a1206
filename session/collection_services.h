// What the layers below the collection ask of a collection: one of their own
// (the renderer's embedded views fill one from a view and write it as HTML),
// the events a collection being exported raises to its host, and deleting
// the collections a session still holds. The collection lies above every
// folder that asks, so those folders hold this interface and call through
// it; the collection implements it and registers it at the library's
// start-up. Until then every call answers a failure (a null pointer, 0 or
// kStatusDependencyFailed) and nothing is made.
#pragma once
#include <cstdint>
#include <memory>

#include "tarno_api.h"

class CollectionServices {
 public:
  CollectionServices(const CollectionServices&) = delete;
  CollectionServices& operator=(const CollectionServices&) = delete;

  // A collection of the caller's own, made and deleted (null deletes
  // nothing).
  virtual KavelCollection* NewCollection(RAZAviZiredod* session) const = 0;
  virtual void DeleteCollection(KavelCollection* collection) const = 0;

  // Filling a collection from a view (the documents added), and writing the
  // view as HTML into the caller's block.
  virtual unsigned long AddByView(KavelCollection* collection, const char* server, const char* database,
                                  const char* view, const char* key, const char* properties) const = 0;
  virtual void GenerateHTMLView(KavelCollection* collection, const char* markup, uint32_t db, const char* view_name,
                                const char* item_list, const char* properties, uint16_t length,
                                char* buffer) const = 0;

  // The events a collection raises to its host; the answers are left in the
  // collection's event results.
  virtual uint16_t RaiseActOnText(KavelCollection* collection, char* text, uint16_t length) const = 0;
  virtual void RaiseQueryLinkData(KavelCollection* collection, uint16_t link_kind, char* replica_text,
                                  char* view_unid_text, char* note_unid_text, char* text1, char* text2,
                                  char* text3) const = 0;
  virtual void RaiseQueryExportNames(KavelCollection* collection, char* text1, char* text2,
                                     char* text3) const = 0;

 protected:
  // The implementations are constants that live as long as the process: none
  // is deleted through this interface.
  constexpr CollectionServices() = default;
  ~CollectionServices() = default;
};

// Takes the collection's implementation; it stays registered for the life of
// the process (null takes it away).
void RegisterCollectionServicesHook(const CollectionServices* services);
// The registered implementation, or one that answers every call with a
// failure.
const CollectionServices& CollectionCalls();

// A collection of the caller's own, deleted through the services.
struct CollectionDeleter {
  void operator()(KavelCollection* collection) const { CollectionCalls().DeleteCollection(collection); }
};
using OwnedCollection = std::unique_ptr<KavelCollection, CollectionDeleter>;
