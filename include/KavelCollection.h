// A collection of documents drawn from one or more databases.
#pragma once
#include <cstdint>
#include <cstdio>

#include "tarno_api.h"

struct kavel_collection;
struct collection_category;
struct form_cache_entry;
struct collection_index;

// The collection's handler of results (the item an operation produced).
using ActOnResultHandler = void (*)(void* object, KavelRTItem* item);

inline constexpr int kCollectionDatabases = 15;

class TARNO_API KavelCollection {
 public:
  uint16_t Status{};  // status of the last failure
  uint16_t Error{};   // error code of the last failure
  RAZAviZiredod* Session{};
  KavelCollection* Next{};  // link in the session's list, when the host registered it
  char* ServerTexts[kCollectionDatabases]{};
  char* PathTexts[kCollectionDatabases]{};
  uint32_t Count{};             // documents added
  uint32_t MaxToAdd{0xFFFFFFFFu};  // most documents one adding operation adds
  uint32_t SkipInitial{};       // documents skipped before adding
  uint32_t MaxDocs{0xFFFFFFFFu};   // most documents the collection holds
  uint32_t EntriesProcessed{};  // documents examined
  uint16_t CurrentSlot{};       // slot chosen by the last table look-up
  collection_category* FirstCategory{};
  collection_category* LastCategory{};
  uint32_t DatabaseHandles[kCollectionDatabases]{};
  uint32_t SavedHandles[kCollectionDatabases]{};  // put aside while another thread's handle is in
  plat::TIMEDATE ReplicaIDs[kCollectionDatabases]{};
  uint16_t DatabaseCount{};     // slots in use
  form_cache_entry* FormCaches[kCollectionDatabases]{};
  char* RenderWithFormPattern{};
  uint16_t EventResultWord{};   // the host's answer to QueryLinkData
  uint16_t Reserved{};
  char* EventResultTexts[6]{};
  kavel_collection* FirstNode{};
  kavel_collection* LastNode{};
  ActOnResultHandler ActOnResult{};
  ActOnTextHandler ActOnText{};  // receives output blocks of the collection's export, or null
  QueryLinkDataHandler QueryLinkData{};
  QueryExportNamesHandler QueryExportNames{};
  uint32_t DocumentErrorMark{};  // 42 while the current document has errors
  FILE* LogFile{};
  uint16_t LoggingMode{};        // 0 none, 1 errors, 2 every document
  collection_index* NodeIndex{};  // nodes by document UNID, built when first needed

  explicit KavelCollection(RAZAviZiredod* session);
  ~KavelCollection();
  KavelCollection(const KavelCollection&) = delete;
  KavelCollection& operator=(const KavelCollection&) = delete;

  // The node of a document (the one nearest the head), or null.
  kavel_collection* ExistsInCollection(const plat::UNIVERSALNOTEID* unid);
  // As ExistsInCollection; else, when the first node is view-backed, that
  // node now carrying the UNID.
  kavel_collection* ExistsInCollectionOrView(const plat::UNIVERSALNOTEID* unid);

  // The database table.
  int GetAvailableDatabase(const plat::TIMEDATE* replica_id, int open);
  int MakeDatabaseAvailable(const plat::TIMEDATE* replica_id);
  void OpenAllDatabases();
  void CloseAllDatabases();
  void ReopenAllDatabasesInThread();
  void CloseAllDatabasesInThread();

  // Filling.
  unsigned long AddByFormula(const char* server, const char* database, const char* formula,
                             const char* properties);
  unsigned long AddByFTSearch(const char* server, const char* database, const char* query,
                              const char* properties);
  unsigned long AddByView(const char* server, const char* database, const char* view,
                          const char* key, const char* properties);
  unsigned long AddByFormulaInternal(unsigned int db, const char* formula, const char* properties);
  int AddDoc(const char* server, const char* database, const char* document_id);
  int AddDocBackend(unsigned int note);
  unsigned long AddIDTable(unsigned int db, unsigned int id_table);
  unsigned long AddLinked(const char* properties);

  // Rendering forms and statistics.
  unsigned int RenderFormHandle(const char* form_name, const char* suffix, char* colour,
                                char* background);
  int RenderingImproved(const char* filter, unsigned long* counters, int per_document,
                        unsigned long* improved, unsigned long* read);
  unsigned long RenderingImproved(const char* properties, unsigned long* counters[25]);

  // Hands an output block to the collection's ActOnText handler; its answer,
  // 0 without a handler.
  uint16_t RaiseActOnText(char* text, uint16_t length);
};
