// The JSON operations of the database object: documents and views created
// and documents updated through the JSON import, and numbers counted over a
// JSON array. The fronts are the ones the session's twins use.
#include <cstring>
#include <string>

#include "KavelDatabase.h"
#include "RAZAviZiredod.h"
#include "json/json.h"
#include "session/session.h"

uint32_t KavelDatabase::AddDocsWithJSON(const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused) return 0;
    Status = 0;
    if (!Handle) return 0;
    uint32_t count = 0;
    // The count answers how many were added; a failure is kept in Status.
    Status = AddDocsWithJSONFront(Session, Handle, kind, source, properties, &count);
    return count;
  }, 0);
}

int KavelDatabase::AddViewWithJSON(const char* view_name, const char* source_type, const char* source,
                                   const char* properties) {
  return Guarded(this, [&]() -> int {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused || !source || !*source) return 0;
    Status = 0;
    if (!Handle) return 0;
    // The title whole, as the session's twin takes it: a cut one would name
    // another view.
    std::string name(kOptionValueMax + 1, '\0');
    if (properties && GetOptionValue(properties, "ViewTitle=", name.data())) name.resize(std::strlen(name.c_str()));
    else name = view_name ? view_name : "";
    Status = AddViewWithJSONFront(Session, Handle, name.c_str(), kind, source, properties);
    return Status == 0 ? 1 : 0;
  }, 0);
}

uint16_t KavelDatabase::UpdateWithJSON(const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused) return kStatusBadArgument;
    Status = 0;
    if (!Handle) {
      plat::DBHANDLE db = 0;
      const plat::STATUS status = OpenDatabaseByName(Session, Server, Path, &db);
      if (status != 0) return static_cast<uint16_t>(status);
      Handle = db;
    }
    return UpdateWithJSONFront(Session, Handle, kind, source, properties);
  });
}

uint32_t KavelDatabase::CalculateFromJSON(const char* source_type, const char* source, const char* item,
                                          double* sum, double* average, double* maximum, double* minimum,
                                          const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    return CalculateWithJSON(source_type, source, item, sum, average, maximum, minimum, properties);
  }, 0);
}
