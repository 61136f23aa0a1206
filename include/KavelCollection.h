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

// The host reads the collection's fields at the offsets of one packed
// record, in the order listed up to LoggingMode; the fields of the
// library's own follow. Packing to two bytes places every field there (the
// layout test checks each offset).
#pragma pack(push, 2)
class TARNO_API TARNO_HOST_RECORD KavelCollection {
 public:
  uint16_t Status{};  // status of the last failure
  uint16_t Error{};   // error code of the last failure
  TARNO_UNALIGNED RAZAviZiredod* Session{};
  TARNO_UNALIGNED KavelCollection* Next{};  // link in the session's list, when the host registered it
  TARNO_UNALIGNED char* ServerTexts[kCollectionDatabases]{};
  TARNO_UNALIGNED char* PathTexts[kCollectionDatabases]{};
  uint32_t Count{};             // documents added
  uint32_t MaxToAdd{0xFFFFFFFFu};  // most documents one adding operation adds
  uint32_t SkipInitial{};       // documents skipped before adding
  uint32_t MaxDocs{0xFFFFFFFFu};   // most documents the collection holds
  uint32_t EntriesProcessed{};  // documents examined
  uint16_t CurrentSlot{};       // slot chosen by the last table look-up
  TARNO_UNALIGNED collection_category* FirstCategory{};
  TARNO_UNALIGNED collection_category* LastCategory{};
  TARNO_UNALIGNED uint32_t DatabaseHandles[kCollectionDatabases]{};
  TARNO_UNALIGNED uint32_t SavedHandles[kCollectionDatabases]{};  // put aside while another thread's handle is in
  plat::TIMEDATE ReplicaIDs[kCollectionDatabases]{};  // at an offset of two: read and written by value
  uint16_t DatabaseCount{};     // slots in use
  TARNO_UNALIGNED form_cache_entry* FormCaches[kCollectionDatabases]{};
  TARNO_UNALIGNED char* RenderWithFormPattern{};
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
  TARNO_UNALIGNED FILE* LogFile{};
  uint16_t LoggingMode{};        // 0 none, 1 errors, 2 every document
  TARNO_UNALIGNED collection_index* NodeIndex{};  // nodes by document UNID, built when first needed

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

  // Titles, categories and order of the documents. SetTitleAndCats: 0, 1028
  // for an empty collection, 257 for a view-backed node, or the status of a
  // formula that does not compile or start. SortCollection: 0 when the
  // status word holds a failure after the title pass, else 1.
  uint16_t SetTitleAndCats(const char* title, const char* category, const char* category2,
                           const char* properties);
  uint32_t SortCollection(const char* title, const char* category, const char* category2,
                          const char* properties);

  // One document as JSON, in a new heap text the caller frees (delete[]);
  // null when there is none. A length of 0 measures the properties.
  char* GetFirstDoc(const char* item_list, const char* properties, uint16_t length);
  char* GetNextDoc(const char* unid_text, const char* item_list, const char* properties,
                   uint16_t length);
  char* GetDocByUNID(const char* unid_text, const char* item_list, const char* properties,
                     uint16_t length);

  // Count, MaxToAdd, SkipInitial, MaxDocs, EntriesProcessed. Setting a
  // read-only one answers 6411; an unknown name 0.
  double GetPropertyNumber(const char* name);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value);

  // Host events; each does nothing without its handler.
  void SetActOnText(ActOnTextHandler handler);
  void RaiseActOnResult(KavelRTItem* item);
  void RaiseQueryExportNames(char* text1, char* text2, char* text3);
  // The first text and number are not read. The replica ID text is
  // "XXXXXXXXXXXXXXXX" holding a colon, or "_" and 16 digits after its
  // second character; anything else gives a zero replica ID.
  void RaiseQueryLinkData(const char* unused_text, uint16_t unused_number, uint16_t link_kind,
                          char* replica_text, char* view_unid_text, char* note_unid_text,
                          char* text1, char* text2, char* text3);
  // Appends the text to the session's named cache "ActOnText"; 0.
  static uint16_t ActOnTextDefault(void* collection, char* text, uint16_t length);

  // The collection export writers.
  void SaveAsIterInternal(const char* path, const char* markup, const char* item_list,
                          const char* linked_item_list, uint16_t format, const char* properties,
                          uint16_t properties_length, char* buffer, int to_file,
                          const plat::UNIVERSALNOTEID* unid, QueryLinkDataHandler query_link_data,
                          ActOnTextHandler act_on_text);
  void SaveAsEPubInternal(const char* path, const char* markup, const char* properties,
                          uint16_t properties_length, QueryLinkDataHandler query_link_data,
                          KavelRTItem* front_pages, KavelRTItem* end_pages);
  void SaveAsMIMEInternal(const char* path, uint16_t kind, const char* headers, const char* markup,
                          const char* html_properties, uint16_t html_properties_length,
                          const char* properties, uint16_t properties_length, char* buffer,
                          uint32_t* length_out, int to_file, ActOnTextHandler act_on_text,
                          QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                          KavelRTItem* end_pages);

  // Export front ends: 1 when the status word is 0 afterwards, else 0. A
  // path whose extension the method refuses gives status 1028, error 20017.
  int ExportAsView(const char* path, const char* view_name, const char* markup,
                   const char* item_list, const char* properties, uint16_t length);
  int ExportToCSV(const char* path, const char* markup, const char* item_list,
                  const char* linked_item_list, const char* properties, uint16_t length,
                  QueryLinkDataHandler query_link_data);
  int ExportToCSV(const char* path, const char* item_list, const char* properties,
                  const char* linked_item_list);
  int ExportToEPub(const char* path, const char* markup, const char* properties, uint16_t length,
                   QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                   KavelRTItem* end_pages);
  int ExportToEPub(const char* path, const char* properties, uint16_t length);
  int ExportToHTML(const char* path, const char* markup, const char* properties, uint16_t length);
  int ExportToHTML(const char* path, const char* markup, const char* properties, uint16_t length,
                   QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                   KavelRTItem* end_pages);
  int ExportToHTMLAttachment(const char* path, const char* markup, const char* properties,
                             uint16_t length, QueryLinkDataHandler query_link_data,
                             KavelRTItem* front_pages, KavelRTItem* end_pages);
  int ExportToHTMLView(const char* path, const char* markup, uint32_t db, const char* view_name,
                       const char* item_list, const char* properties, uint16_t length);
  int ExportToJSON(const char* path, const char* markup, const char* item_list,
                   const char* linked_item_list, const char* properties, uint16_t length,
                   QueryLinkDataHandler query_link_data);
  int ExportToJSON(const char* path, const char* item_list, const char* properties, uint16_t length,
                   const char* linked_item_list);
  int ExportToMailArchive(const char* path, const char* headers, const char* markup,
                          const char* html_properties, uint16_t html_length,
                          const char* properties, uint16_t length,
                          QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                          KavelRTItem* end_pages);
  int ExportToWebArchive(const char* path, const char* headers, const char* markup,
                         const char* html_properties, uint16_t html_length, const char* properties,
                         uint16_t length, QueryLinkDataHandler query_link_data,
                         KavelRTItem* front_pages, KavelRTItem* end_pages);
  int ExportToWebArchiveAttachment(const char* path, const char* headers, const char* markup,
                                   const char* html_properties, uint16_t html_length,
                                   const char* properties, uint16_t length,
                                   QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                                   KavelRTItem* end_pages);
  int ExportToXML(const char* path, const char* markup, const char* item_list,
                  const char* linked_item_list, const char* properties, uint16_t length,
                  QueryLinkDataHandler query_link_data);
  int ExportToXML(const char* path, const char* item_list, const char* properties, uint16_t length,
                  const char* linked_item_list);

  // Generate front ends: no path, no extension check. The short forms
  // return a new heap text of 65,406 bytes (delete[]), or null.
  char* GenerateCSV(const char* item_list, const char* properties, uint16_t length,
                    const char* linked_item_list);
  void GenerateCSV(const char* markup, const char* item_list, const char* linked_item_list,
                   const char* properties, uint16_t length, char* buffer,
                   QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text);
  char* GenerateJSON(const char* item_list, const char* properties, uint16_t length,
                     const char* linked_item_list);
  void GenerateJSON(const char* markup, const char* item_list, const char* linked_item_list,
                    const char* properties, uint16_t length, char* buffer,
                    QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text);
  char* GenerateXML(const char* item_list, const char* properties, uint16_t length,
                    const char* linked_item_list);
  void GenerateXML(const char* markup, const char* item_list, const char* linked_item_list,
                   const char* properties, uint16_t length, char* buffer,
                   QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text);
  void GenerateHTML(const char* markup, const char* properties, uint16_t length, char* buffer,
                    uint32_t* length_out, QueryLinkDataHandler query_link_data,
                    ActOnTextHandler act_on_text, KavelRTItem* front_pages, KavelRTItem* end_pages);
  void GenerateHTML(const char* markup, const char* properties, uint16_t length, char* buffer,
                    uint32_t* length_out, QueryLinkDataHandler query_link_data,
                    KavelRTItem* front_pages, KavelRTItem* end_pages);
  void GenerateWebArchive(const char* headers, const char* markup, const char* html_properties,
                          uint16_t html_length, const char* properties, uint16_t length,
                          char* buffer, uint32_t* length_out, QueryLinkDataHandler query_link_data,
                          ActOnTextHandler act_on_text, KavelRTItem* front_pages,
                          KavelRTItem* end_pages);
  void GenerateHTMLView(const char* markup, uint32_t db, const char* view_name,
                        const char* item_list, const char* properties, uint16_t length,
                        char* buffer, ActOnTextHandler act_on_text);
};
#pragma pack(pop)
