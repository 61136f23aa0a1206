#include "richtext/construct/field_names.h"

#include <cassert>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/item.h"
#include "platform/status.h"
#include "platform/value_lists.h"
#include "richtext/construct/field_definition.h"
#include "richtext/construct/field_events.h"
#include "session/session.h"

namespace construct_detail {
namespace {

constexpr char kFieldsItem[] = "$Fields";

// Item names compare without regard to ASCII case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The names of the note's items from the `skip`th on, folded, into a set.
struct NameScan {
  std::unordered_set<std::string>* names;
  uint32_t skip;
  uint32_t at = 0;
};

[[nodiscard]] plat::STATUS AddScannedName(void* ctx, const char* name, uint16_t length, const plat::ItemRef&) {
  NameScan* scan = static_cast<NameScan*>(ctx);
  if (scan->at++ >= scan->skip) scan->names->insert(Folded(std::string_view(name, length)));
  return 0;
}

// The indexes of the scopes open on this thread, one per note.
thread_local std::vector<FieldNameIndex*> open_indexes;

FieldNameIndex* OpenIndexOf(plat::NOTEHANDLE note) {
  for (FieldNameIndex* index : open_indexes)
    if (index->note() == note) return index;
  return nullptr;
}

std::string Candidate(const std::string& name, int number) {
  const bool ends_in_digit = !name.empty() && IsAsciiDigit(name.back());
  const std::string suffix = (ends_in_digit ? "_" : "") + std::to_string(number);
  const size_t stem = name.size() + suffix.size() > kFieldNameMax ? kFieldNameMax - suffix.size() : name.size();
  return name.substr(0, stem) + suffix;
}

// The first numbered candidate of the name from `first` on that `taken`
// does not hold; its number is kept in *number (past the last one when all
// are taken: 609).
template <class Taken>
[[nodiscard]] plat::STATUS FirstFreeCandidate(const std::string& name, int first, Taken&& taken, int* number,
                                              std::string* free_name) {
  for (*number = first; *number <= kNumberedNamesMax; ++*number) {
    std::string candidate = Candidate(name, *number);
    if (!taken(candidate)) {
      *free_name = std::move(candidate);
      return 0;
    }
  }
  return plat::ERR_EXISTS;
}

bool PresentOn(plat::NOTEHANDLE note, const std::string& name) {
  return plat::ItemIsPresent(note, name.data(), uint16_t(name.size()));
}

// Appends alone since `before`: the count and the serials grew alike.
bool OnlyAdded(const plat::ItemCensus& before, const plat::ItemCensus& now) {
  return before.known && now.known && now.count >= before.count && now.serials >= before.serials &&
         now.count - before.count == now.serials - before.serials;
}

}  // namespace

void FieldNameIndex::Scan(uint32_t skip) {
  NameScan scan{&names_, skip};
  (void)plat::ItemScan(note_, AddScannedName, &scan);  // the callback never stops it: only a bad note fails
}

// Brings the names up to the note's items, once they were read.
void FieldNameIndex::CatchUp() {
  if (!names_read_) return;
  const plat::ItemCensus now = plat::ItemCount(note_);
  if (OnlyAdded(census_, now)) {
    if (now.count != census_.count) Scan(census_.count);
  } else {
    names_.clear();
    next_number_.clear();
    Scan(0);
  }
  census_ = now;
}

// Reads the names the first time, else brings them up to the note's items.
void FieldNameIndex::ReadNames() {
  if (names_read_) {
    CatchUp();
    return;
  }
  census_ = plat::ItemCount(note_);
  Scan(0);
  names_read_ = true;
}

bool FieldNameIndex::Taken(std::string_view name) const { return names_.count(Folded(name)) != 0; }

// Nothing changes the note while the candidates are tried: the names are
// brought up to date once.
plat::STATUS FieldNameIndex::FreeName(const std::string& name, std::string* free_name) {
  ReadNames();
  if (!Taken(name)) {
    *free_name = name;
    return 0;
  }
  const auto known = next_number_.find(name);
  int number = 0;
  const plat::STATUS status =
      FirstFreeCandidate(name, known == next_number_.end() ? 1 : known->second,
                         [this](const std::string& candidate) { return Taken(candidate); }, &number, free_name);
  next_number_[name] = number;
  return status;
}

plat::STATUS FieldNameIndex::Register(const std::string& name) {
  const uint16_t length = uint16_t(name.size());
  if (fields_count_ == 0) {
    // The first entry goes in as it always does (the list made or turned
    // from a text); from then on the list is known to hold a count.
    if (plat::STATUS status = plat::ItemAppendTextListEntry(note_, kFieldsItem, name.data(), length)) return status;
    fields_count_ = plat::ItemTextListCount(note_, kFieldsItem);
    assert(fields_count_ != 0);
  } else {
    if (fields_count_ >= plat::store::kMaxListEntries) return plat::ERR_BAD_ARGUMENT;
    pending_.push_back(name);
    ++fields_count_;
  }
  CatchUp();
  if (plat::STATUS status = plat::ItemAppend(note_, plat::ITEM_PLACEHOLDER, name.data(), length, 0, nullptr, 0))
    return status;
  // The index knew every item before this one: it takes the name itself
  // rather than reading the note again.
  if (names_read_) {
    names_.insert(Folded(name));
    Recount();
  }
  return 0;
}

plat::STATUS FieldNameIndex::StoreScript(const std::string& field_name, const std::string& script) {
  CatchUp();
  const plat::STATUS status = StoreFieldScript(note_, field_name, script);
  if (!names_read_) return status;
  next_number_.clear();  // a name removed may be free again
  if (status) {
    names_read_ = false;  // read again when next asked
    names_.clear();
    return status;
  }
  names_.erase(Folded(ScriptCompiledItem(field_name)));
  names_.insert(Folded(ScriptSourceItem(field_name)));
  Recount();
  return 0;
}

plat::STATUS FieldNameIndex::Flush() {
  if (pending_.empty()) return 0;
  const std::vector<std::string_view> entries(pending_.begin(), pending_.end());
  const plat::STATUS status = plat::ItemAppendTextListEntries(note_, kFieldsItem, entries);
  pending_.clear();
  return status;
}

[[nodiscard]] plat::STATUS FreeFieldName(plat::NOTEHANDLE note, const std::string& name, std::string* free_name) {
  if (FieldNameIndex* index = OpenIndexOf(note)) return index->FreeName(name, free_name);
  // Outside a scope each name tried is looked up in the note: reading every
  // item name into an index would hold them all, and read them all, for this
  // one call.
  if (!PresentOn(note, name)) {
    *free_name = name;
    return 0;
  }
  int number = 0;
  return FirstFreeCandidate(name, 1, [note](const std::string& candidate) { return PresentOn(note, candidate); },
                            &number, free_name);
}

[[nodiscard]] plat::STATUS RegisterFieldName(plat::NOTEHANDLE note, const std::string& name) {
  if (FieldNameIndex* index = OpenIndexOf(note)) return index->Register(name);
  const uint16_t length = uint16_t(name.size());
  if (plat::STATUS status = plat::ItemAppendTextListEntry(note, kFieldsItem, name.data(), length)) return status;
  return plat::ItemAppend(note, plat::ITEM_PLACEHOLDER, name.data(), length, 0, nullptr, 0);
}

[[nodiscard]] plat::STATUS StoreFieldScriptItems(plat::NOTEHANDLE note, const std::string& field_name, const std::string& script) {
  if (FieldNameIndex* index = OpenIndexOf(note)) return index->StoreScript(field_name, script);
  return StoreFieldScript(note, field_name, script);
}

}  // namespace construct_detail

using construct_detail::FieldNameIndex;

FieldNameScope::FieldNameScope(plat::NOTEHANDLE note) : index_(nullptr) {
  if (!note || construct_detail::OpenIndexOf(note)) return;
  index_ = new FieldNameIndex(note);
  construct_detail::open_indexes.push_back(index_);
}

FieldNameScope::~FieldNameScope() { (void)Finish(); }  // callers that need the status call Finish

plat::STATUS FieldNameScope::Finish() {
  if (!index_) return 0;
  const plat::STATUS status = index_->Flush();
  std::erase(construct_detail::open_indexes, index_);
  delete index_;
  index_ = nullptr;
  return status;
}
