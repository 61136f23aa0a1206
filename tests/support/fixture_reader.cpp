// Reads one fixture note folder: note.json and the item value files it names.
#include <cjson/cJSON.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/charset.h"
#include "tests/support/fixtures.h"

namespace testsupport {
namespace {

struct NamedBits {
  const char* name;
  uint16_t bits;
};

// Several names share one class: form, subform, page and frameset all give NOTE_CLASS_FORM. The
// bits alone cannot tell them apart, which is why FixtureNote keeps the class name as well.
constexpr NamedBits kNoteClasses[] = {
    {"document", plat::NOTE_CLASS_DOCUMENT},
    {"helpaboutdocument", plat::NOTE_CLASS_INFO},
    {"form", plat::NOTE_CLASS_FORM},
    {"subform", plat::NOTE_CLASS_FORM},
    {"page", plat::NOTE_CLASS_FORM},
    {"frameset", plat::NOTE_CLASS_FORM},
    {"view", plat::NOTE_CLASS_VIEW},
    {"folder", plat::NOTE_CLASS_VIEW},
    {"icon", plat::NOTE_CLASS_ICON},
    {"acl", plat::NOTE_CLASS_ACL},
    {"helpindex", plat::NOTE_CLASS_HELP_INDEX},
    {"helpusingdocument", plat::NOTE_CLASS_HELP},
    {"filter", plat::NOTE_CLASS_FILTER},
    {"agent", plat::NOTE_CLASS_FILTER},
    {"sharedfield", plat::NOTE_CLASS_FIELD},
    {"replicationformula", plat::NOTE_CLASS_REPLFORMULA},
};

constexpr NamedBits kItemFlags[] = {
    {"sign", plat::ITEM_SIGN},           {"seal", plat::ITEM_SEAL},
    {"summary", plat::ITEM_SUMMARY},     {"authors", plat::ITEM_READWRITERS},
    {"names", plat::ITEM_NAMES},         {"placeholder", plat::ITEM_PLACEHOLDER},
    {"protected", plat::ITEM_PROTECTED}, {"readers", plat::ITEM_READERS},
};

// The match is exact, including case. An unknown name throws instead of giving 0, so a misspelt
// fixture cannot pass as one without the flag; the last argument only words the message.
template <size_t N>
uint16_t BitsOf(const NamedBits (&table)[N], const std::string& name, const char* what) {
  for (const NamedBits& row : table) {
    if (name == row.name) return row.bits;
  }
  throw std::runtime_error(std::string("unknown ") + what + " \"" + name + "\"");
}

// Binary mode keeps the stored bytes as they are, without line end conversion. An empty file gives
// an empty value, not an error.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// cJSON gives null for a missing member and cJSON_IsString is false for null, so a missing member
// and one of another type end in the same error. The result is a copy that outlives the JSON tree.
std::string StringMember(const cJSON* object, const char* key) {
  const cJSON* member = cJSON_GetObjectItemCaseSensitive(object, key);
  if (!cJSON_IsString(member)) throw std::runtime_error(std::string("missing text \"") + key + "\"");
  return member->valuestring;
}

Bytes Lmbcs(const std::string& utf8) {
  std::string text = plat::Utf8ToLmbcs(utf8);
  return Bytes(text.begin(), text.end());
}

// A null array has no entries to walk, so an item without a "flags" member simply gets an empty
// list.
std::vector<std::string> StringArray(const cJSON* array) {
  std::vector<std::string> out;
  const cJSON* entry = nullptr;
  cJSON_ArrayForEach(entry, array) {
    if (!cJSON_IsString(entry)) throw std::runtime_error("a list entry that is not text");
    out.push_back(entry->valuestring);
  }
  return out;
}

// A value file is named within its note folder; a name that would reach
// elsewhere is refused.
std::string PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
    throw std::runtime_error("value file name \"" + name + "\" is not a plain name");
  }
  return name;
}

// The stored value of an item: a file's bytes, a text, a text list or a number.
Bytes ItemValue(const cJSON* item, const std::string& note_dir) {
  // The keys are tried in the order file, text, texts, number, and the first one holding the right
  // JSON type wins: an item with both a file and a text takes the file. A key of the wrong type is
  // passed over, and the error at the end comes only when none fits.
  if (const cJSON* file = cJSON_GetObjectItemCaseSensitive(item, "file"); cJSON_IsString(file)) {
    return ReadFile(note_dir + "/" + PlainFileName(file->valuestring));
  }
  if (const cJSON* text = cJSON_GetObjectItemCaseSensitive(item, "text"); cJSON_IsString(text)) {
    return Lmbcs(text->valuestring);
  }
  if (const cJSON* texts = cJSON_GetObjectItemCaseSensitive(item, "texts"); cJSON_IsArray(texts)) {
    std::vector<std::string> entries;
    // Each entry is converted to LMBCS first, so the list is built from the stored bytes and not
    // from the UTF-8 of the JSON.
    for (const std::string& e : StringArray(texts)) {
      Bytes lmbcs = Lmbcs(e);
      entries.emplace_back(lmbcs.begin(), lmbcs.end());
    }
    return TextListValue(entries);
  }
  if (const cJSON* number = cJSON_GetObjectItemCaseSensitive(item, "number");
      cJSON_IsNumber(number)) {
    // A number is stored as the eight bytes of a double in the machine's own byte order.
    Bytes value(sizeof(double));
    std::memcpy(value.data(), &number->valuedouble, sizeof(double));
    return value;
  }
  throw std::runtime_error("an item without file, text, texts or number");
}

// The type comes from the JSON and is independent of the key that supplies the value, so raw file
// bytes can be given any type.
ItemSpec ReadItem(const cJSON* item, const std::string& note_dir) {
  ItemSpec spec;
  spec.name = StringMember(item, "name");
  const cJSON* type = cJSON_GetObjectItemCaseSensitive(item, "type");
  if (!cJSON_IsNumber(type)) throw std::runtime_error("item " + spec.name + " has no type");
  spec.type = static_cast<uint16_t>(type->valueint);
  spec.flags = FixtureItemFlags(StringArray(cJSON_GetObjectItemCaseSensitive(item, "flags")));
  spec.value = ItemValue(item, note_dir);
  return spec;
}

}  // namespace

uint16_t FixtureNoteClass(const std::string& class_name) {
  return BitsOf(kNoteClasses, class_name, "note class");
}

// The bits are joined with OR: "summary" and "names" give both flags, a repeated name changes
// nothing, and an empty list gives 0.
uint16_t FixtureItemFlags(const std::vector<std::string>& names) {
  uint16_t flags = 0;
  for (const std::string& name : names) flags |= BitsOf(kItemFlags, name, "item flag");
  return flags;
}

FixtureNote ReadFixtureNote(const std::string& root, const std::string& folder) {
  const std::string dir = root + "/" + folder;
  Bytes json = ReadFile(dir + "/note.json");
  // The bytes read from the file have no terminating zero, so the parser is given their length.
  // The owner frees the tree on each way out, including a throw from one of the readers below.
  JsonPtr doc(cJSON_ParseWithLength(reinterpret_cast<const char*>(json.data()), json.size()),
              &cJSON_Delete);
  if (!doc) throw std::runtime_error(dir + "/note.json is not JSON");
  // The helpers' messages, such as a missing text, do not say which note is at fault, so they are
  // thrown again with the folder in front. The two failures above already name the file and stay
  // outside.
  try {
    FixtureNote note;
    note.folder = folder;
    note.source = StringMember(doc.get(), "source");
    note.path = StringMember(doc.get(), "path");
    note.class_name = StringMember(doc.get(), "class");
    // The class bits are looked up from the name read just before, so these two lines must keep
    // their order.
    note.note_class = FixtureNoteClass(note.class_name);
    const cJSON* items = cJSON_GetObjectItemCaseSensitive(doc.get(), "items");
    if (!cJSON_IsArray(items)) throw std::runtime_error("no item list");
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, items) {
      note.items.push_back(ReadItem(item, dir));
    }
    return note;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(dir + ": " + e.what());
  }
}

}  // namespace testsupport
