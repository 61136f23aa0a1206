// The filters built into the platform (internal; see filters.h).
#pragma once
#include <vector>

#include "platform/filters.h"

namespace plat::filters {

struct BuiltinFilter {
  const char* name;  // upper case
  FilterEntry entry;
  FilterMessages messages;
};
const std::vector<BuiltinFilter>& BuiltinFilters();

}  // namespace plat::filters
