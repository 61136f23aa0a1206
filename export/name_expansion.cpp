// Names as mail addresses: a names item entry by entry, each looked up in
// the directory for its Internet address or expanded into the members of
// its group, through the name pairs the host lent, as a list, header lines
// or display names, into a text or a file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "export/mail_names.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kNameSize = 256;
constexpr size_t kPairSize = 64;
constexpr uint16_t kPairsMax = 25;
constexpr size_t kReplacementsAt = kPairsMax * kPairSize;
constexpr uint32_t kEntryRoom = 15;
constexpr char kUsers[] = "$Users";

// One expansion: where it writes and how.
struct expansion {
  RAZAviZiredod* session = nullptr;
  const char* server = nullptr;
  const char* view = kUsers;
  char* out = nullptr;
  uint32_t size = 0;
  bool bare = false;
  int display = 0;
  bool header_lines = false;
  const char* label = nullptr;
  std::FILE* file = nullptr;
  int* continued = nullptr;
  bool* cut = nullptr;  // set when something was left out for want of room
  std::set<std::string> groups_seen;  // a group met again is not expanded again

  void LeftOut() const {
    if (cut) *cut = true;
  }

  uint32_t used() const { return static_cast<uint32_t>(strnlen(out, size)); }
  const char* eol() const { return file ? "\n" : "\r\n"; }
  bool flag() const { return continued && *continued; }
  void Cut(uint32_t at) { out[std::min(at, size ? size - 1 : 0)] = '\0'; }
  void Append(const std::string& text) {
    const uint32_t at = used();
    const uint32_t room = size > at + 1 ? size - at - 1 : 0;
    const size_t n = std::min<size_t>(text.size(), room);
    if (n < text.size()) LeftOut();
    std::memcpy(out + at, text.data(), n);
    out[at + n] = '\0';
  }
  void Flush() {
    if (!file) return;
    (void)std::fwrite(out, 1, used(), file);  // what reaches the file is not checked back
    out[0] = '\0';
  }
};

bool Fits(const expansion& e, const std::string& entry) {
  if (entry.size() + e.used() + kEntryRoom <= e.size) return true;
  e.LeftOut();
  return false;
}

std::string MailDomain(const expansion& e) {
  const char* domain = e.session && e.session->Globals ? e.session->Globals->mail_domain : "";
  return domain;
}

// An entry as the label, header-line and separator rules write it; names
// and addresses are stored in the platform's character set and written as
// UTF-8 (the group address is UTF-8 already).
void WriteEntry(expansion& e, const std::string& stored, const char* group_address, bool display_forms) {
  const std::string entry = plat::LmbcsToUtf8(stored);
  if (display_forms && e.display) {
    e.Append((e.flag() ? ", " : "") + entry);
  } else if (!e.label || (!e.header_lines && e.flag())) {
    e.Append(e.bare ? entry : (e.flag() ? "," : " ") + entry);
  } else {
    std::string text = std::string(e.label) + ": " + entry;
    if (e.header_lines) {
      if (group_address && *group_address) {
        text += std::string(", Expanded: ") + group_address;
        if (!std::strchr(group_address, '@')) text += "@" + MailDomain(e);
      }
      text += e.eol();
    }
    e.Append(text);
  }
}

std::string Mailbox(const std::string& text, int display) { return MailboxText(text, display); }

// The text's head of at most `limit` bytes, ending between whole characters
// of the platform's set.
std::string Head(const std::string& text, size_t limit) {
  return text.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, text, limit));
}

bool AtWithDot(const std::string& text) {
  const size_t at = text.find('@');
  return at != std::string::npos && text.find('.', at) != std::string::npos;
}

std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// The lent name pairs.
char* NameTable(const expansion& e) { return e.session && e.session->Globals ? e.session->Globals->name_table : nullptr; }

const char* Replacement(const expansion& e, const std::string& name) {
  char* table = NameTable(e);
  if (!table) return nullptr;
  const uint16_t count = std::min(e.session->Globals->name_count, kPairsMax);
  for (uint16_t i = 0; i < count; ++i)
    if (CompareAsciiNoCase(table + i * kPairSize, name.c_str()) == 0) return table + kReplacementsAt + i * kPairSize;
  return nullptr;
}

// A name and its address become a pair while fewer than 25 are known. The
// lent slots hold 63 bytes: a name or an address longer than that is not
// learned (the directory is asked again), as a cut one would stand for
// another name or write a wrong address.
void Learn(const expansion& e, const std::string& name, const std::string& address) {
  char* table = NameTable(e);
  if (!table || name.size() >= kPairSize || address.size() >= kPairSize) return;
  if (Replacement(e, address) || CompareAsciiNoCase(name.c_str(), address.c_str()) == 0) return;
  uint16_t& count = e.session->Globals->name_count;
  if (count >= kPairsMax) return;
  std::snprintf(table + count * kPairSize, kPairSize, "%s", name.c_str());
  std::snprintf(table + kReplacementsAt + count * kPairSize, kPairSize, "%s", address.c_str());
  ++count;
}

// A person named by a mailbox text (not by a hierarchical name) is
// collected: "," and the address the text named join the lent address
// list, when it fits.
void Collect(const expansion& e, const std::string& name, const std::string& provisional) {
  char* list = e.session && e.session->Globals ? e.session->Globals->address_list : nullptr;
  if (!list || StartsNoCase(name.c_str(), "cn=") || CompareAsciiNoCase(name.c_str(), provisional.c_str()) == 0)
    return;
  const size_t used = strnlen(list, kAddressListSize);
  if (used + 1 + provisional.size() >= kAddressListSize) return;
  list[used] = ',';
  std::memcpy(list + used + 1, provisional.data(), provisional.size());
  list[used + 1 + provisional.size()] = '\0';
}

// The directory's answer for one name: its form, address and members.
struct directory_entry {
  std::string form, address;
  std::vector<std::string> members;
};

bool LookUp(const expansion& e, const std::string& name, bool group_mode, directory_entry* found) {
  const char* items = group_mode ? "Form\0InternetAddress\0Members\0$Revisions\0" : "Form\0InternetAddress\0";
  const uint16_t item_count = group_mode ? 4 : 2;
  const std::string space = group_mode ? std::string(kUsers) : std::string(e.view ? e.view : kUsers);
  plat::DHANDLE result = 0;
  if (plat::NameLookup(group_mode ? nullptr : e.server, 0, 1, space.c_str(), 1, name.c_str(), item_count, items,
                       &result) != plat::NOERROR)
    return false;
  const bool matched = plat::NameLookupMatches(result, 0, 0) > 0;
  if (matched) {
    char text[kNameSize] = {};
    if (plat::NameLookupItemText(result, 0, 0, 0, 0, 0, text, sizeof text, nullptr) == plat::NOERROR)
      found->form = std::string(text).substr(0, 7);
    text[0] = '\0';
    if (plat::NameLookupItemText(result, 0, 0, 0, 1, 0, text, sizeof text, nullptr) == plat::NOERROR)
      found->address = text;
    for (uint16_t entry = 0; group_mode; ++entry) {
      if (plat::NameLookupItemText(result, 0, 0, 0, 2, entry, text, sizeof text, nullptr) != plat::NOERROR) break;
      found->members.push_back(text);
    }
  }
  (void)plat::MemFree(result);  // a release
  return matched;
}

uint16_t Expand(expansion& e, const std::string& given, bool group_mode, const char* group_address);

uint16_t ExpandGroup(expansion& e, const std::string& name, const directory_entry& group, uint32_t mark) {
  std::string address = group.address;
  if (address.empty()) {
    char scrubbed[kNameSize] = {};
    std::snprintf(scrubbed, sizeof scrubbed, "%s", Head(name, kNameSize - 1).c_str());
    address = ScrubName(scrubbed);
    const std::string domain = MailDomain(e);
    if (!domain.empty() && address.size() + 1 + domain.size() < kNameSize) address += "@" + domain;
  }
  address = plat::LmbcsToUtf8(address);
  e.Cut(mark);  // the group's members stand in place of its name
  for (const std::string& member : group.members) {
    if (e.used() >= e.size || e.size - e.used() <= kPairSize - 1) {
      e.LeftOut();
      break;
    }
    if (member.empty()) continue;
    const char* replacement = nullptr;
    if (!StartsNoCase(member.c_str(), "CN=") && member.find('.') != std::string::npos) {
      WriteEntry(e, member, e.header_lines ? address.c_str() : nullptr, false);
    } else if ((replacement = Replacement(e, member)) != nullptr) {
      WriteEntry(e, replacement, e.header_lines ? address.c_str() : nullptr, false);
    } else {
      (void)Expand(e, member, true, address.c_str());  // a member unknown to the directory keeps its name
      continue;
    }
    if (e.continued) *e.continued = 1;
    e.Flush();
  }
  return kStatusGroupExpanded;
}

uint16_t Expand(expansion& e, const std::string& given, bool group_mode, const char* group_address) {
  std::string copy = Head(given, kNameSize - 1);
  if (e.header_lines || e.display) copy = Mailbox(copy, e.display);
  if (!Fits(e, copy)) return kStatusBadInput;
  const std::string provisional = copy;
  const uint32_t mark = e.used();
  WriteEntry(e, copy, group_address, false);
  const bool cn = StartsNoCase(copy.c_str(), "cn=");
  if (cn || copy.find('@') == std::string::npos) {
    if (cn) {
      char shortened[kNameSize] = {};
      if (e.display ? GetCommonName(copy.c_str(), shortened, sizeof shortened)
                    : AbbreviateName(copy.data(), shortened, sizeof shortened))
        copy = shortened;
    }
    if (const char* replacement = Replacement(e, copy)) {
      std::string text = replacement;
      if (e.header_lines || e.display) text = Mailbox(text, e.display);
      e.Cut(mark);
      if (!Fits(e, text)) return kStatusBadInput;
      WriteEntry(e, text, group_address, false);
      if (e.continued) *e.continued = 1;
      e.Flush();
      return 0;
    }
  }
  directory_entry found;
  if (!LookUp(e, Lower(copy), group_mode, &found)) {
    if (e.continued) *e.continued = 1;
    e.Flush();
    return kStatusBadArgument;
  }
  const bool person = CompareAsciiNoCase(found.form.c_str(), "Person") == 0;
  const bool group = CompareAsciiNoCase(found.form.c_str(), "Group") == 0;
  if (group_mode && group) {
    if (!e.groups_seen.insert(Lower(copy)).second) {
      e.Cut(mark);  // a group met again adds nothing
      return kStatusGroupExpanded;
    }
    return ExpandGroup(e, given, found, mark);
  }
  if ((person || group) && !found.address.empty()) {
    std::string address = found.address;
    if (NameTable(e)) {
      address = Mailbox(address, e.display);
      Learn(e, given, address);
    }
    if (!group_mode) Collect(e, Head(given, kNameSize - 1), provisional);
    if (e.header_lines || e.display) address = Mailbox(address, e.display);
    e.Cut(mark);
    if (!Fits(e, address)) return kStatusBadInput;
    WriteEntry(e, address, group_address, false);
    if (e.header_lines && e.used() && e.out[e.used() - 1] != '\n') e.Append(e.eol());
  }
  if (e.continued) *e.continued = 1;
  e.Flush();
  return 0;
}

// The expansion's settings from the caller's arguments (the directory's
// "$Users" view when none is named).
void SetUpExpansion(expansion& e, RAZAviZiredod* session, const char* server, const char* view, char* output,
                    uint32_t size, int bare, int display_mode, int header_lines, const char* label, std::FILE* file,
                    int* continued) {
  e.session = session;
  e.server = server;
  e.view = view ? view : kUsers;
  e.out = output;
  e.size = size;
  e.bare = bare != 0;
  e.display = display_mode;
  e.header_lines = header_lines != 0;
  e.label = label;
  e.file = file;
  e.continued = continued;
}

}  // namespace

uint16_t ExpandNames(RAZAviZiredod* session, const char* server, const char* view, const char* name,
                     const char* /*address_item*/, char* output, uint32_t size, int group_mode, int bare,
                     int display_mode, int header_lines, const char* label, const char* group_address,
                     int /*reserved*/, int* continued, std::FILE* file) {
  if (!output || size == 0) return kStatusBadInput;
  output[0] = '\0';
  if (!name) return kStatusBadArgument;
  expansion e;
  SetUpExpansion(e, session, server, view, output, size, bare, display_mode, header_lines, label, file, continued);
  bool cut = false;
  e.cut = &cut;
  const uint16_t status = Expand(e, name, group_mode != 0, group_address);
  if (!cut) return status;
  output[0] = '\0';  // a cut address is no address
  return kStatusBadInput;
}

uint32_t ExpandNameItem(RAZAviZiredod* session, const char* server, const char* view, plat::NOTEHANDLE note,
                        const char* item_name, const char* /*address_item*/, char* output, uint32_t size,
                        int resolve_level, int resolve_groups, int bare, int display_mode, int header_lines,
                        const char* label, std::FILE* file, int* continued, bool* cut) {
  if (cut) *cut = false;
  if (!output || size == 0) return 0;
  output[0] = '\0';
  if (!note || !item_name) return 0;
  int own_flag = 0;
  expansion e;
  SetUpExpansion(e, session, server, view, output, size, bare, display_mode, header_lines, label, file,
                 continued ? continued : &own_flag);
  e.cut = cut;
  const uint16_t entries = plat::ItemTextListCount(note, item_name);
  for (uint16_t i = 0; i < entries; ++i) {
    if (e.used() + 10 > size) {
      e.LeftOut();
      break;
    }
    char text[kNameSize] = {};
    if (plat::ItemGetTextListEntry(note, item_name, i, text, sizeof text) == 0 || !text[0]) continue;
    std::string entry = text;
    if (resolve_level == 0 && StartsNoCase(entry.c_str(), "CN=")) {
      char shortened[kNameSize] = {};
      if (AbbreviateName(entry.data(), shortened, sizeof shortened)) entry = shortened;
    }
    if (header_lines || display_mode) entry = Mailbox(entry, display_mode);
    if (entry.size() + e.used() + kEntryRoom > size) {
      e.LeftOut();
      break;
    }
    const uint32_t mark = e.used();
    WriteEntry(e, entry, nullptr, true);
    const bool at_dot = AtWithDot(text);
    const bool directory = (resolve_level >= 1 && std::strchr(text, '=')) || (resolve_level > 1 && at_dot);
    if (directory || resolve_groups) {
      std::string name = text;
      if (directory && StartsNoCase(name.c_str(), "cn=") && name.find('@') != std::string::npos)
        name.resize(name.find('@'));
      if (!directory && name.find('.') == std::string::npos && name.find('@') != std::string::npos)
        name.resize(name.find('@'));
      if (directory || !(resolve_level && at_dot)) {
        e.Cut(mark);
        expansion inner = e;
        inner.out = output + mark;
        inner.size = size - mark;
        inner.out[0] = '\0';
        const uint16_t status = Expand(inner, name, directory ? resolve_groups != 0 : true, nullptr);
        if (status != 0 && status != kStatusGroupExpanded) {
          e.Cut(mark);
          WriteEntry(e, entry, nullptr, false);
        }
        *e.continued = 1;
        e.Flush();
        continue;
      }
    }
    if (header_lines && e.used() && output[e.used() - 1] != '\n') e.Append(e.eol());
    *e.continued = 1;
    e.Flush();
  }
  if (*e.continued && file) {
    (void)std::fwrite(output, 1, e.used(), file);  // what reaches the file is not checked back, as in Flush
    (void)std::fputs(e.eol(), file);  // likewise
    output[0] = '\0';
  }
  return e.used();
}

namespace {

// What an expansion may change of the name space the host lent: the pairs
// learned and the addresses collected.
struct lent_names {
  std::vector<char> table, list;
  uint16_t count = 0;
};

lent_names Keep(const RAZAviZiredod* session) {
  lent_names kept;
  if (!session || !session->Globals) return kept;
  const auto* g = session->Globals;
  if (g->name_table) kept.table.assign(g->name_table, g->name_table + kNameTableSize);
  if (g->address_list) kept.list.assign(g->address_list, g->address_list + kAddressListSize);
  kept.count = g->name_count;
  return kept;
}

void PutBack(RAZAviZiredod* session, const lent_names& kept) {
  if (!session || !session->Globals) return;
  auto* g = session->Globals;
  if (g->name_table && !kept.table.empty()) std::memcpy(g->name_table, kept.table.data(), kept.table.size());
  if (g->address_list && !kept.list.empty()) std::memcpy(g->address_list, kept.list.data(), kept.list.size());
  g->name_count = kept.count;
}

}  // namespace

std::string ExpandNameItemWhole(RAZAviZiredod* session, const char* view, plat::NOTEHANDLE note,
                                const char* item_name, uint32_t size, int resolve_level, int resolve_groups,
                                int display_mode, const char* label) {
  const lent_names kept = Keep(session);
  for (;; size *= 2) {
    std::string out(size + 1, '\0');
    int continued = 0;
    bool cut = false;
    const uint32_t length = ExpandNameItem(session, nullptr, view, note, item_name, "InternetAddress", out.data(),
                                           size, resolve_level, resolve_groups, 0, display_mode, 0, label, nullptr,
                                           &continued, &cut);
    if (!cut || size > UINT32_MAX / 4) {
      out.resize(std::min(length, size));
      return out;
    }
    PutBack(session, kept);  // the run again learns and collects what this one did
  }
}
