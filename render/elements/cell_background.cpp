// The background picture of a table cell: the image resource its records
// name (as text or by a formula), saved beside the output when resources go
// to disk, and the two texts of the cell's start tag that show it: CSS
// declarations and a background attribute. Names come from documents: they
// name one file inside the base folder, and are URL-encoded in both texts.
#include <cstdio>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "render/elements/picture_internal.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr size_t kFileNameMax = 255;   // one file name of the base folder
constexpr size_t kURLMax = 1024;       // the picture's URL in the cell's texts
constexpr uint32_t kRepeatCode = 4;    // byte of the background options record

// The image reference of a cell: its name or formula, and the background
// options record after it (null when none).
struct background_ref {
  bool formula = false;
  std::string text;
  const cdrecord_info* options = nullptr;
};

// Where the name of a reference record lies in its data.
uint64_t NameOffset(const cdrecord_info* r) {
  return uint64_t{resource_ref::kTexts} + RecordWord(r, resource_ref::kServerHintLength) +
         RecordWord(r, resource_ref::kFileHintLength) + resource_ref::kReplicaIdSize;
}

// The reference of a record that IsBackgroundImageReference takes.
background_ref ReadBackgroundRef(const cdrecord_info* r) {
  background_ref ref;
  ref.formula = RecordDword(r, resource_ref::kFlags) & resource_ref::kNameIsFormula;
  ref.text.assign(reinterpret_cast<const char*>(r->data + NameOffset(r)), RecordWord(r, resource_ref::kNameLength));
  ref.options = r->next && r->next->record_type == kSigCellBackground ? r->next : nullptr;
  return ref;
}

// A name of a resource cut at its "|", as one safe file name.
std::string FileNameOf(const std::string& name) {
  return SafeFileName(name.substr(0, name.find('|')));
}

// URL-encodes what would end or break a URL inside CSS url() or an
// attribute; `file_name` also encodes "%", "#" and "?", which a file name
// holds as themselves. Bytes above 127 stay for the output translation.
std::string URLText(const std::string& text, bool file_name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool encode = byte <= ' ' || byte == 0x7F || std::string_view("\"'()<>\\&").find(ch) != std::string_view::npos ||
                        (file_name && std::string_view("%#?").find(ch) != std::string_view::npos);
    if (!encode) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// The resource's name: the text, or the formula's result on the rendered
// note (its own text when it does not compile or evaluate); a formula that
// does not compile gives its status.
uint16_t ResourceName(render_info* c, const background_ref& ref, std::string* name) {
  if (!ref.formula) {
    *name = ref.text;
    return 0;
  }
  const formula_text result = EvaluateTextFormula(c, ref.text.data(), static_cast<uint16_t>(ref.text.size()));
  *name = result.text;
  return static_cast<uint16_t>(result.compile_status);
}

struct database_try {
  std::string server, path;
};

// Where the resource is looked for, in order. `in_collection`: the
// collection's databases are among them.
std::vector<database_try> ResourceDatabases(const render_info* c, bool* in_collection) {
  const KavelRTItem* item = c->RenderedItem;
  const std::string server = item && item->Server ? item->Server : "";
  const database_try own{server, item && item->FilePath ? item->FilePath : ""};
  const char* resource_path = c->ResourcePath && *c->ResourcePath ? c->ResourcePath : nullptr;
  const KavelCollection* collection = c->CollectionBeingExported;
  const uint16_t slot = c->DatabaseIndex;
  *in_collection = collection && slot && slot <= collection->DatabaseCount;
  auto of_slot = [&](int i) {
    return database_try{collection->ServerTexts[i] ? collection->ServerTexts[i] : "",
                        collection->PathTexts[i] ? collection->PathTexts[i] : ""};
  };
  std::vector<database_try> tries;
  if (*in_collection) tries.push_back(of_slot(slot - 1));
  tries.push_back(own);
  if (resource_path) tries.push_back({server, resource_path});
  if (*in_collection)
    for (int i = 0; i < collection->DatabaseCount; ++i)
      if (i != slot - 1) tries.push_back(of_slot(i));
  return tries;
}

// The resource saved as the file; 0 when it was written. A resource that no
// database holds gives 546; any other failure (the file cannot be written)
// is returned as it came.
uint16_t SaveResource(render_info* c, const std::string& name, const std::string& path) {
  bool in_collection = false;
  const std::vector<database_try> tries = ResourceDatabases(c, &in_collection);
  const int suppressed = MessagesSuppressed(c->Session);
  if (in_collection) SetMessageSuppression(c->Session, 1);
  uint16_t status = kStatusNotFound;
  for (const database_try& at : tries) {
    if (at.path.empty()) continue;
    const auto s = static_cast<uint16_t>(
        WriteImageResourceToFile(c->Session, at.server.c_str(), at.path.c_str(), name.c_str(), path.c_str()));
    if (s == 0) {
      status = 0;
      break;
    }
    if (s != kStatusNotFound) status = s;
  }
  SetMessageSuppression(c->Session, suppressed);
  return status;
}

bool SavesToDisk(const render_info* c) {
  return c->ImageHandling == HandlingDisk && (c->OptionFlagsG & ImageResourceToDisk) &&
         !(c->OptionFlagsE & EPubOutput);
}

// The picture's URL in the output, or "" when the name or the URL is out
// of bounds.
std::string PictureURL(render_info* c, const std::string& file) {
  std::string url;
  if (c->OptionFlagsE & EPubOutput) {
    url = c->CollectionBeingExported && c->DatabaseIndex
              ? "imageres/db" + std::to_string(c->DatabaseIndex) + "/" + URLText(file, true)
              : "imageres/" + URLText(file, true);
  } else if ((c->OptionFlagsE & BrixLinksMode) && (c->OptionFlagsE & HTTPTask)) {
    url = "/" + URLText(RenderedDatabasePath(c), false) + "/" + URLText(file, true);
    for (char& ch : url)
      if (ch == '\\') ch = '/';
  } else if (c->MimeOutput) {
    url = "cid:" + URLText(file, true);
  } else if (c->ImageURLDirectory && *c->ImageURLDirectory) {
    url = URLText(c->ImageURLDirectory, false) + "/" + URLText(file, true);
  } else {
    url = URLText(file, true);
  }
  return url.size() > kURLMax ? std::string() : url;
}

const char* RepeatDeclarations(const cdrecord_info* options) {
  if (!options) return "background-repeat:repeat;";
  switch (RecordByte(options, kRepeatCode)) {
    case 4: return "background-repeat:repeat;background-position:left top;";
    case 2: return "background-repeat:repeat-y;background-position:left top;";
    case 3: return "background-repeat:repeat-x;background-position:left top;";
    case 5: return "background-repeat:repeat;background-position:left top;background-size:100% 100%;";
    case 6: return "background-repeat:no-repeat;background-position:center;";
    default: return "background-repeat:no-repeat;background-position:left top;";
  }
}

}  // namespace

bool IsBackgroundImageReference(const cdrecord_info* r) {
  if (r->record_type != kSigResourceFF78 && r->record_type != kSigResourceFF5A) return false;
  if (RecordWord(r, resource_ref::kType) != resource_ref::kTypeNamedElement ||
      RecordWord(r, resource_ref::kClass) != resource_ref::kClassImage)
    return false;
  const uint32_t length = RecordWord(r, resource_ref::kNameLength);
  return length != 0 && NameOffset(r) + length <= r->record_length;
}

uint16_t PrepareCellBackgroundImage(render_info* c, const cdrecord_info* reference, std::string* style,
                                    std::string* attribute) {
  style->clear();
  attribute->clear();
  if (!reference) return 0;
  const background_ref ref = ReadBackgroundRef(reference);
  std::string name;
  const uint16_t status = ResourceName(c, ref, &name);
  const std::string file = FileNameOf(name);
  if (file.size() > kFileNameMax) {
    LogAndShow(0, "TARNO: A cell background's image resource name of %zu characters is not shown", file.size());
    return status;
  }
  std::string shown = file;
  // A run of an export without its private folder has nowhere to save it.
  if (SavesToDisk(c) && (c->BasePathname[0] || !c->PrivateFiles)) {
    const std::string base = c->BasePathname;
    if (!base.empty() && !c->BasePathMade) c->BasePathMade = CreateDirectoryPath(base.c_str());
    if (shown.find('.') == std::string::npos) shown += ".gif";
    const std::string path = base.empty() ? shown : base + "/" + shown;
    if (RendererDebugLevel(c) > 0) LogText(0, "DBG: Saving image resource '%s' to '%s'", name.c_str(), path.c_str());
    const std::string resource = name.substr(0, name.find('|'));  // a stored alias is not shown again
    if (const uint16_t saving = SaveResource(c, resource, path)) {
      // A picture that cannot be saved is not shown (and the host is told
      // why): the table goes on when no database holds it, and ends after
      // the cell when it cannot be written.
      if (saving == kStatusNotFound)
        LogAndShow(saving, "TARNO: The cell background '%s' is not in the database", resource.c_str());
      else
        LogAndShow(saving, "TARNO: The cell background '%s' could not be saved to '%s'", resource.c_str(), path.c_str());
      return saving == kStatusNotFound ? status : saving;
    }
  }
  const std::string url = PictureURL(c, shown);
  if (url.empty()) {
    LogAndShow(0, "TARNO: The URL of the cell background '%s' is too long to be shown", shown.c_str());
    return status;
  }
  if (IsBookPage(c) && PackagedPicture(c, url).empty()) return status;  // said to the host
  *style = "background-image: url(" + url + ");";
  *style += RepeatDeclarations(ref.options);
  if (!(c->OptionFlagsE & EPubOutput)) *attribute = " background=\"" + url + "\"";
  if (RendererDebugLevel(c) > 2 && (c->OptionFlagsE & BrixLinksMode) && (c->OptionFlagsE & HTTPTask)) {
    LogText(0, "background_image_str is '%s'", style->c_str());
    LogText(0, "background_image_str2 is '%s'", attribute->c_str());
  }
  return status;
}
