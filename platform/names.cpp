// Name forms, the current user and directory look-ups (see names.h).
#include "platform/names.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/name_parts.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/text_out.h"
#include "platform/value_lists.h"

namespace plat {
namespace {

// A look-up result is one block without pointers. The header holds the magic at 0 and the numbers
// of spaces, names and items as words at 4, 6 and 8. An index follows with one entry per space and
// name: match count, then offset of the first match record. A match record has one item entry per
// item asked: type word, value length at 2, value offset at 6. Offsets count from the start of the
// block, and NameLookup and Result must agree on all of this.
constexpr uint32_t kMagic = 0x314B4C4E;  // "NLK1"
constexpr size_t kHeader = 12;
constexpr size_t kIndexEntry = 8;
constexpr size_t kItemEntry = 10;
constexpr const char* kDirectory = "names.nsf";

// Changes ASCII letters only, so the bytes of other characters are compared exactly as stored.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The form a name is compared in: abbreviated, lower case.
std::string Normal(const std::string& name) { return Lower(names::Join(names::Parse(name), false)); }

// Walks `count` texts laid end to end, stepping over each one's zero byte; the count must match
// the list, as no end mark is looked for. A null list gives no entries whatever the count.
std::vector<std::string> SplitTexts(const char* list, uint16_t count) {
  std::vector<std::string> out;
  for (uint16_t i = 0; i < count && list != nullptr; ++i) {
    out.emplace_back(list);
    list += out.back().size() + 1;
  }
  return out;
}

// Room for the longest text an item holds: names are read whole.
constexpr size_t kTextRoom = 0x10000;

// The entries of a text or text-list item, each whole.
std::vector<std::string> TextEntries(NOTEHANDLE note, const char* name) {
  std::vector<std::string> out;
  const uint16_t count = ItemTextListCount(note, name);
  // One buffer serves all entries; the size passed, 65535, is the largest a uint16_t can carry.
  std::string text(kTextRoom, '\0');
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t n = ItemGetTextListEntry(note, name, i, text.data(), uint16_t(kTextRoom - 1));
    // Entries of length 0 are dropped, so the result can be shorter than the item's list.
    if (n) out.emplace_back(text.data(), n);
  }
  return out;
}

// The text of an item, whole.
std::string WholeText(NOTEHANDLE note, const char* name) {
  std::string text(kTextRoom, '\0');
  text.resize(ItemGetText(note, name, text.data(), uint16_t(kTextRoom - 1)));
  return text;
}

// Lower case, so that KeysOf can compare the form without regard to case.
std::string FormOf(NOTEHANDLE note) {
  char form[64] = {};
  ItemGetText(note, "Form", form, sizeof form);
  return Lower(form);
}

// The names a document is known by in a name space (normal forms).
std::set<std::string> KeysOf(NOTEHANDLE note, bool servers) {
  std::set<std::string> keys;
  auto add = [&](const std::string& name) {
    if (name.empty()) return;
    // Each name gives two keys: "CN=Ann Lee/O=Acme" is found as "ann lee/acme" and as "ann lee".
    // The set merges them when the name is flat.
    keys.insert(Normal(name));
    keys.insert(Lower(names::Parse(name).cn));
  };
  const std::string form = FormOf(note);
  // Server documents answer only in the server space, people and groups only in the other; a
  // document of another form gets no keys and so never matches.
  if (servers) {
    if (form == "server")
      for (const auto& n : TextEntries(note, "ServerName")) add(n);
    return keys;
  }
  if (form == "person") {
    for (const char* item : {"FullName", "ShortName", "InternetAddress"})
      for (const auto& n : TextEntries(note, item)) add(n);
    const std::string first = WholeText(note, "FirstName"), last = WholeText(note, "LastName");
    if (!first.empty() && !last.empty()) add(first + " " + last);
  } else if (form == "group") {
    for (const auto& n : TextEntries(note, "ListName")) add(n);
  }
  return keys;
}

// Which directory a name space searches: 0 people and groups, 1 servers, -1 none.
int SpaceKind(std::string space) {
  // The parentheses are dropped only as a pair: "($Users)" becomes "$Users", while "($Users" stays
  // as it is and is refused as unknown.
  if (space.size() >= 2 && space.front() == '(' && space.back() == ')') space = space.substr(1, space.size() - 2);
  space = Lower(space);
  if (space == "$users") return 0;
  if (space == "$serverslookup") return 1;
  return -1;
}

// The index into keys is the value SpaceKind returns, 0 or 1, so the order of the two sets must
// follow it.
struct Candidate {
  NOTEID id;
  std::set<std::string> keys[2];  // people and groups, servers
};

// Collects the note IDs first and opens the notes after the scan has ended. Candidates keep the
// scan's order, which is therefore also the order of the matches in a result.
[[nodiscard]] STATUS ReadDirectory(DBHANDLE db, std::vector<Candidate>* out) {
  std::vector<NOTEID> ids;
  STATUS status = DbScanNotes(db, NOTE_CLASS_DOCUMENT, [](void* ctx, NOTEID id, uint16_t) -> STATUS {
    static_cast<std::vector<NOTEID>*>(ctx)->push_back(id);
    return NOERROR;
  }, &ids);
  for (size_t i = 0; status == NOERROR && i < ids.size(); ++i) {
    NOTEHANDLE note = 0;
    // A note that cannot be opened is left out of the directory and does not fail the whole
    // look-up.
    if (NoteOpen(db, ids[i], OPEN_DEFAULT, &note) != NOERROR) continue;
    out->push_back({ids[i], {KeysOf(note, false), KeysOf(note, true)}});
    NoteClose(note);
  }
  return status;
}

// Values are stored low byte first, one byte at a time, so their place needs no alignment. The
// bytes at `at` must exist already, as the vector is not grown here.
void PutWord(std::vector<uint8_t>* out, size_t at, uint16_t v) {
  (*out)[at] = static_cast<uint8_t>(v);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutDword(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  PutWord(out, at, static_cast<uint16_t>(v));
  PutWord(out, at + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetDword(const uint8_t* p) { return GetWord(p) | static_cast<uint32_t>(GetWord(p + 2)) << 16; }

// The match records of one match: per item type, length and where its
// value lies in the result.
// Fills the record of one match (at `record`, reserved with the records of
// the other matches of its name) and appends the values it points to.
void AppendMatch(DBHANDLE db, NOTEID id, const std::vector<std::string>& items, size_t record,
                 std::vector<uint8_t>* out) {
  // `record` is an offset and not a pointer because the inserts below can move the vector's
  // storage. If the note does not open, its record stays all zero.
  NOTEHANDLE note = 0;
  if (NoteOpen(db, id, OPEN_DEFAULT, &note) != NOERROR) return;
  for (size_t i = 0; i < items.size(); ++i) {
    ItemRef ref{};
    // An item that is missing or too short to hold its type word is skipped, which leaves its
    // entry zero.
    if (ItemFind(note, items[i].data(), static_cast<uint16_t>(items[i].size()), &ref) != NOERROR ||
        ref.length < 2)
      continue;
    const auto* p = static_cast<const uint8_t*>(LockBlock(ref.value));
    if (p == nullptr) continue;
    const size_t at = out->size();
    // The first two bytes of the stored value are its type word. The type goes into the entry
    // instead, so a block of 9 bytes adds 7 bytes here and records the length 7.
    out->insert(out->end(), p + 2, p + ref.length);
    UnlockBlock(ref.value);
    PutWord(out, record + kItemEntry * i, ref.type);
    PutDword(out, record + kItemEntry * i + 2, ref.length - 2);
    PutDword(out, record + kItemEntry * i + 6, static_cast<uint32_t>(at));
  }
  NoteClose(note);
}

// A locked, checked result; unlocked when it goes.
class Result {
 public:
  explicit Result(DHANDLE handle) : handle_(handle) {
    p_ = handle ? static_cast<const uint8_t*>(MemLock(handle)) : nullptr;
    size_ = p_ ? MemSize(handle) : 0;
    // The size is tested first, so the magic is read only from a block that can hold the header. A
    // refused block is unlocked at once and p_ cleared, which keeps the destructor from unlocking
    // it a second time.
    if (p_ && (size_ < kHeader || GetDword(p_) != kMagic)) {
      MemUnlock(handle_);
      p_ = nullptr;
    }
  }
  ~Result() {
    if (p_) MemUnlock(handle_);
  }
  bool valid() const { return p_ != nullptr; }
  // The match record, or nullptr.
  const uint8_t* Match(uint16_t space, uint16_t name, uint32_t match, uint32_t* count = nullptr) const {
    if (!p_) return nullptr;
    const uint16_t spaces = GetWord(p_ + 4), names = GetWord(p_ + 6), items = GetWord(p_ + 8);
    if (space >= spaces || name >= names) return nullptr;
    // The index runs through all names of one space before the next space: with 2 names, space 1
    // and name 0 is slot 2, at 12 + 8 * 2 = 28.
    const uint8_t* index = p_ + kHeader + kIndexEntry * (size_t{space} * names + name);
    // Set before the match number is tested, so NameLookupMatches gets its count even when there
    // are no matches and nullptr is returned.
    if (count) *count = GetDword(index);
    if (match >= GetDword(index)) return nullptr;
    // The match records of one name lie side by side: with 3 items each takes 30 bytes, so match 2
    // starts 60 bytes after match 0.
    const size_t at = GetDword(index + 4) + size_t{match} * kItemEntry * items;
    return at + kItemEntry * items <= size_ ? p_ + at : nullptr;
  }
  uint16_t items() const { return p_ ? GetWord(p_ + 8) : 0; }
  const uint8_t* At(size_t offset, size_t length) const {
    // Comparing with size_ - offset avoids a sum that could wrap; the first test keeps that
    // difference from going below zero.
    return offset <= size_ && length <= size_ - offset ? p_ + offset : nullptr;
  }

 private:
  DHANDLE handle_;
  const uint8_t* p_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

[[nodiscard]] STATUS NameAbbreviate(const char* name, char* out, uint16_t size, uint16_t* length) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  return CopyText(names::Join(names::Parse(name), false), out, size, length);
}

// A flat name comes back unchanged, without "CN=", because Join adds labels only to names that
// have parts.
[[nodiscard]] STATUS NameCanonicalize(const char* name, char* out, uint16_t size, uint16_t* length) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  return CopyText(names::Join(names::Parse(name), true), out, size, length);
}

[[nodiscard]] STATUS NameCommon(const char* name, char* out, uint16_t size, uint16_t* length) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  return CopyText(names::Parse(name).cn, out, size, length);
}

[[nodiscard]] STATUS UserNameGet(char* out, uint16_t size, uint16_t* length) {
  char name[256];
  // An empty setting counts as none.
  if (!EnvGetString("UserName", name, sizeof name) || name[0] == '\0') std::strcpy(name, "Anonymous");
  return CopyText(name, out, size, length);
}

// Reads the whole directory once, then matches every name in every space against it and builds the
// result in a vector. Only the finished vector is copied into a memory handle, so *result stays 0
// on each failure.
[[nodiscard]] STATUS NameLookup(const char* /*server*/, uint16_t /*flags*/, uint16_t namespace_count,
                  const char* namespaces, uint16_t name_count, const char* names_list,
                  uint16_t item_count, const char* items_list, DHANDLE* result) {
  if (result == nullptr) return ERR_BAD_ARGUMENT;
  *result = 0;
  const std::vector<std::string> spaces = SplitTexts(namespaces, namespace_count);
  const std::vector<std::string> wanted = SplitTexts(names_list, name_count);
  const std::vector<std::string> items = SplitTexts(items_list, item_count);
  // Unknown spaces are refused before the database is opened, so there is nothing to close yet,
  // and SpaceKind below gives a valid index into keys.
  for (const auto& space : spaces)
    if (SpaceKind(space) < 0) return ERR_BAD_ARGUMENT;
  DBHANDLE db = 0;
  STATUS status = DbOpen(kDirectory, &db);
  if (status != NOERROR) return status;
  std::vector<Candidate> directory;
  status = ReadDirectory(db, &directory);
  // Header and index are laid out first, zero-filled, and records are appended behind them: 1
  // space and 2 names take 12 + 16 = 28 bytes.
  std::vector<uint8_t> out(kHeader + kIndexEntry * spaces.size() * wanted.size());
  PutDword(&out, 0, kMagic);
  PutWord(&out, 4, namespace_count);
  PutWord(&out, 6, name_count);
  PutWord(&out, 8, item_count);
  for (size_t s = 0; status == NOERROR && s < spaces.size(); ++s) {
    const int kind = SpaceKind(spaces[s]);
    for (size_t n = 0; n < wanted.size(); ++n) {
      // The wanted name gets the same normal form as the keys, so canonical and abbreviated
      // spellings find the same documents.
      const std::string key = Normal(wanted[n]);
      const size_t index = kHeader + kIndexEntry * (s * wanted.size() + n);
      std::vector<NOTEID> matches;
      for (const Candidate& c : directory)
        if (c.keys[kind].count(key)) matches.push_back(c.id);
      // The records of all matches one after another, then their values.
      const size_t records = out.size();
      PutDword(&out, index, static_cast<uint32_t>(matches.size()));
      PutDword(&out, index + 4, static_cast<uint32_t>(records));
      // All records of this name are reserved before any value is appended, since Match finds them
      // by multiplying; 2 matches of 3 items take 60 bytes. The new bytes are zero, which marks
      // items not filled in.
      out.resize(records + kItemEntry * items.size() * matches.size());
      for (size_t m = 0; m < matches.size(); ++m)
        AppendMatch(db, matches[m], items, records + kItemEntry * items.size() * m, &out);
    }
  }
  // Closed before the status is tested, so a failed directory read releases the database too.
  DbClose(db);
  if (status != NOERROR) return status;
  DHANDLE handle = 0;
  if ((status = MemAlloc(out.size(), &handle)) != NOERROR) return status;
  std::memcpy(MemLock(handle), out.data(), out.size());
  MemUnlock(handle);
  *result = handle;
  return NOERROR;
}

uint32_t NameLookupMatches(DHANDLE result, uint16_t space, uint16_t name) {
  Result r(result);
  uint32_t count = 0;
  r.Match(space, name, 0, &count);
  return r.valid() ? count : 0;
}

[[nodiscard]] STATUS NameLookupItem(DHANDLE result, uint16_t space, uint16_t name, uint32_t match,
                      uint16_t item, uint16_t* type, const void** value, uint32_t* length) {
  // The outputs are cleared first and filled only after the last check, so an error never leaves
  // part of an answer.
  if (type) *type = 0;
  if (value) *value = nullptr;
  if (length) *length = 0;
  Result r(result);
  if (!r.valid()) return ERR_INVALID_HANDLE;
  const uint8_t* record = r.Match(space, name, match);
  if (record == nullptr || item >= r.items()) return ERR_BAD_ARGUMENT;
  const uint8_t* entry = record + kItemEntry * item;
  if (GetWord(entry) == TYPE_INVALID_OR_UNKNOWN) return ERR_ITEM_NOT_FOUND;
  const uint8_t* data = r.At(GetDword(entry + 6), GetDword(entry + 2));
  if (data == nullptr) return ERR_CORRUPT_VALUE;
  if (type) *type = GetWord(entry);
  // Points into the result's own block. The lock ends when r goes, but unlocking does not move or
  // free the bytes, so the pointer holds until the handle is freed or resized.
  if (value) *value = data;
  if (length) *length = GetDword(entry + 2);
  return NOERROR;
}

[[nodiscard]] STATUS NameLookupItemText(DHANDLE result, uint16_t space, uint16_t name, uint32_t match,
                          uint16_t item, uint16_t entry, char* text, uint16_t size,
                          uint16_t* length) {
  if (length) *length = 0;
  if (text == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  text[0] = '\0';
  uint16_t type = 0;
  const void* value = nullptr;
  uint32_t value_length = 0;
  STATUS status = NameLookupItem(result, space, name, match, item, &type, &value, &value_length);
  if (status != NOERROR) return status;
  // Only a text list has entries beyond 0; it is parsed anew on each call, so reading a long list
  // entry by entry repeats that work.
  if (type == TYPE_TEXT_LIST) {
    std::vector<std::string_view> entries;
    if (!store::ParseTextList(static_cast<const uint8_t*>(value), value_length, &entries))
      return ERR_CORRUPT_VALUE;
    if (entry >= entries.size()) return ERR_ITEM_NOT_FOUND;
    return CopyText(std::string(entries[entry]), text, size, length);
  }
  if (entry != 0) return ERR_ITEM_NOT_FOUND;
  if (type == TYPE_TEXT) return CopyText(std::string(static_cast<const char*>(value), value_length), text, size, length);
  // NameLookupItem gives the value without its type word, so the word is put back in front, low
  // byte first, to make the form handed to ValueToText.
  std::string stored(2 + value_length, '\0');
  stored[0] = static_cast<char>(type & 0xFF);
  stored[1] = static_cast<char>(type >> 8);
  std::memcpy(stored.data() + 2, value, value_length);
  // The converted text has at most 1024 bytes of room, whatever the caller's buffer size; CopyText
  // then cuts it to that size.
  std::string converted(1024, '\0');
  const uint32_t n = ValueToText(stored.data(), static_cast<uint32_t>(stored.size()), converted.data(),
                                 static_cast<uint32_t>(converted.size()), ";");
  converted.resize(n);
  return CopyText(converted, text, size, length);
}

}  // namespace plat
