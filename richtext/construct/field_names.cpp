#include "richtext/construct/field_names.h"

#include <cctype>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

namespace construct_detail {
namespace {

// Item names compare without regard to ASCII case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The names of the note's items, read once for the search of a free name.
std::unordered_set<std::string> ItemNames(plat::NOTEHANDLE note) {
  std::unordered_set<std::string> names;
  plat::ItemScan(
      note,
      [](void* ctx, const char* name, uint16_t length, const plat::ItemRef&) -> plat::STATUS {
        static_cast<std::unordered_set<std::string>*>(ctx)->insert(Folded(std::string_view(name, length)));
        return 0;
      },
      &names);
  return names;
}

std::string Candidate(const std::string& name, int number) {
  const bool ends_in_digit = !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()));
  const std::string suffix = (ends_in_digit ? "_" : "") + std::to_string(number);
  const size_t stem = name.size() + suffix.size() > kFieldNameMax ? kFieldNameMax - suffix.size() : name.size();
  return name.substr(0, stem) + suffix;
}

}  // namespace

plat::STATUS FreeFieldName(plat::NOTEHANDLE note, const std::string& name, std::string* free_name) {
  if (!plat::ItemIsPresent(note, name.data(), uint16_t(name.size()))) {
    *free_name = name;
    return 0;
  }
  const std::unordered_set<std::string> taken = ItemNames(note);
  for (int number = 1; number <= kNumberedNamesMax; ++number) {
    std::string candidate = Candidate(name, number);
    if (!taken.count(Folded(candidate))) {
      *free_name = std::move(candidate);
      return 0;
    }
  }
  return plat::ERR_EXISTS;
}

plat::STATUS RegisterFieldName(plat::NOTEHANDLE note, const std::string& name) {
  const uint16_t length = uint16_t(name.size());
  if (plat::STATUS status = plat::ItemAppendTextListEntry(note, "$Fields", name.data(), length)) return status;
  return plat::ItemAppend(note, plat::ITEM_PLACEHOLDER, name.data(), length, 0, nullptr, 0);
}

}  // namespace construct_detail
