// An open Notes database.
#pragma once
#include <cstdint>

#include "tarno_api.h"

inline constexpr uint32_t kDatabaseServerSize = 132;
inline constexpr uint32_t kDatabasePathSize = 256;

class TARNO_API KavelDatabase {
 public:
  uint16_t Status{};                  // status of the last operation that records one
  uint16_t Error{};                   // detail code of the last failure
  RAZAviZiredod* Session{};
  KavelCollection* Collection{};      // owned when set
  KavelDocument* CurrentDocument{};   // owned; made by OpenNote
  char Server[kDatabaseServerSize]{};
  char Path[kDatabasePathSize]{};
  uint32_t Handle{};                  // the open database, 0 when not open

  // Opens the database by the path alone (a database on a server is named
  // by a network path); the server is remembered. Without a path the status
  // is 257 and nothing is opened.
  KavelDatabase(RAZAviZiredod* session, const char* server, const char* path);
  ~KavelDatabase();
  KavelDatabase(const KavelDatabase&) = delete;
  KavelDatabase& operator=(const KavelDatabase&) = delete;

  // The current document opens the note of the UNID: 0 when it holds an
  // open note afterwards, else the document's status.
  [[nodiscard]] uint16_t OpenNote(plat::UNIVERSALNOTEID* unid);
  uint16_t CloseNote();
  uint32_t CurrentNoteHandle();

  // DefaultForm, DefaultView, FilePath, Server and Title; all read-only.
  // The text is cut to size - 1 bytes and terminated; its length.
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size);
  int SetPropertyText(const char* name, const char* value, uint16_t length);
  double GetPropertyNumber(const char* name);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value);

  // JSON operations. The source kind is "FILE" (also null or empty), "URL",
  // "BodyContext", any text beginning with "IN", or "NONE".
  uint32_t AddDocsWithJSON(const char* source_type, const char* source, const char* properties);
  int AddViewWithJSON(const char* view_name, const char* source_type, const char* source,
                      const char* properties);
  [[nodiscard]] uint16_t UpdateWithJSON(const char* source_type, const char* source, const char* properties);
  // Count, sum, average, maximum and minimum of the numbers of a JSON array
  // of objects (their member `item`, or the elements themselves). The
  // count, or 1028 for an invalid source kind.
  uint32_t CalculateFromJSON(const char* source_type, const char* source, const char* item, double* sum,
                             double* average, double* maximum, double* minimum, const char* properties);
};
