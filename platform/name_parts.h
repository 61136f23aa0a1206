// Hierarchical names taken apart and put together (internal to the
// platform). A name is canonical ("CN=Ann Lee/OU=Sales/O=Acme/C=US"),
// abbreviated ("Ann Lee/Sales/Acme/US": a last part of two letters after
// three or more parts is the country), or flat ("Ann Lee").
#pragma once
#include <string>
#include <vector>

namespace plat::names {

struct Parts {
  std::string cn, o, c;
  std::vector<std::string> ous;  // nearest to the common name first
  bool flat = true;
};

Parts Parse(const std::string& text);
// With labels: the canonical form; without: the abbreviated form.
std::string Join(const Parts& parts, bool labels);

}  // namespace plat::names
