// Names read from the connected note: its rich text items and its form.
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "session/session.h"

namespace {

// A list longer than this takes no further name: the destination holds
// 4,096 characters and the terminator.
constexpr size_t kListedLengthMax = 3964;
constexpr size_t kItemNameMax = 131;
constexpr char kFormItem[] = "Form";

struct FieldListing {
  bool with_mime;
  bool with_dollar_names;
  std::string list;
  std::string last;
};

bool IsListed(const FieldListing& f, const std::string& name, uint16_t type) {
  if (type != plat::TYPE_COMPOSITE && !(type == plat::TYPE_MIME_PART && f.with_mime)) return false;
  if (name.empty() || (name[0] == '$' && !f.with_dollar_names)) return false;
  return name != f.last;  // a field stored in several items is listed once
}

plat::STATUS ListField(void* context, const char* name, uint16_t name_length, const plat::ItemRef& item) {
  auto& f = *static_cast<FieldListing*>(context);
  const std::string read(name, name_length < kItemNameMax ? name_length : kItemNameMax);
  if (!IsListed(f, read, item.type)) return 0;
  if (!f.list.empty()) {
    if (f.list.size() > kListedLengthMax) return kStatusRecordSkipped;  // ends the walk
    f.list += ',';
  }
  f.list += read;
  f.last = read;
  return 0;
}

}  // namespace

uint16_t KavelRTItem::GetRTFields(char* destination, int with_mime, int with_dollar_names) {
  return Guarded(this, [&]() -> uint16_t {
    if (!IsConnected) return kStatusNotConnected;
    if (!destination) return kStatusMissingArgument;
    destination[0] = 0;
    FieldListing listing{with_mime != 0, with_dollar_names != 0, {}, {}};
    const plat::STATUS status = plat::ItemScan(Handle, ListField, &listing);
    if (status && status != kStatusRecordSkipped) return uint16_t(status);
    std::memcpy(destination, listing.list.c_str(), listing.list.size() + 1);
    return 0;
  });
}

uint16_t KavelRTItem::GetFormName(char* destination, int* from_default) {
  return Guarded(this, [&]() -> uint16_t {
    if (!IsConnected) return kStatusNotConnected;
    if (!destination) return kStatusMissingArgument;
    if (from_default) *from_default = 0;
    destination[0] = 0;
    // At most 63 bytes, cut between two characters.
    const std::string form = ItemTextWhole(Handle, kFormItem, kFormNameSize - 1, ";");
    std::memcpy(destination, form.c_str(), form.size() + 1);
    if (!form.empty()) return 0;
    const plat::STATUS status = GetDefaultFormName(DatabaseHandle, destination);
    if (!status && from_default) *from_default = 1;
    return uint16_t(status);
  });
}
