#include "richtext/construct/field_names.h"

#include <cctype>
#include <string>

#include "platform/item.h"
#include "platform/status.h"

namespace construct_detail {
namespace {

bool Taken(plat::NOTEHANDLE note, const std::string& name) {
  return plat::ItemIsPresent(note, name.data(), uint16_t(name.size()));
}

std::string Candidate(const std::string& name, int number) {
  const bool ends_in_digit = !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()));
  const std::string suffix = (ends_in_digit ? "_" : "") + std::to_string(number);
  const size_t stem = name.size() + suffix.size() > kFieldNameMax ? kFieldNameMax - suffix.size() : name.size();
  return name.substr(0, stem) + suffix;
}

}  // namespace

plat::STATUS FreeFieldName(plat::NOTEHANDLE note, const std::string& name, std::string* free_name) {
  if (!Taken(note, name)) {
    *free_name = name;
    return 0;
  }
  for (int number = 1; number <= kNumberedNamesMax; ++number) {
    std::string candidate = Candidate(name, number);
    if (!Taken(note, candidate)) {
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
