// View and folder notes for tests, laid out as the JSON view import writes
// them: "$TITLE", "$Flags", "$Formula" (the compiled selection formula),
// "$ViewFormat" (table format, column formats, names and titles, second
// table format, blank second column formats) and "$Collation" (one
// descriptor per sorted column).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace test_views {

struct ColumnSpec {
  ColumnSpec(std::string item, std::string heading = "", bool sort = false, bool category = false)
      : item_name(std::move(item)), title(std::move(heading)), sorted(sort), categorized(category) {}
  std::string item_name;
  std::string title;
  bool sorted = false;
  bool categorized = false;
  bool descending = false;
  bool case_sensitive = false;
  std::string formula;  // formula text; empty: the column shows its item
};

struct ViewSpec {
  std::string name;
  std::string selection = "SELECT @All";  // empty: no "$Formula"
  bool folder = false;
  std::vector<ColumnSpec> columns;
};

// The "$ViewFormat" and "$Collation" values (after their type words).
std::string ViewFormatValue(const std::vector<ColumnSpec>& columns);
std::string CollationValue(const std::vector<ColumnSpec>& columns);

// Stores the view note; throws std::runtime_error on a platform failure.
plat::NOTEID AddView(plat::DBHANDLE db, const ViewSpec& spec);

// Stores a document of text items (name, value); with a parent, "$REF"
// names the parent's UNID. Returns its note ID.
plat::NOTEID AddTextDocument(plat::DBHANDLE db,
                             const std::vector<std::pair<std::string, std::string>>& items,
                             plat::NOTEID parent = 0);

}  // namespace test_views
