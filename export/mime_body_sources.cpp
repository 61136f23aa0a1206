// Where a MIME export's message text comes from when it is not rendered:
// a file attached to the document, a disk file attached first, or a named
// cache of the session; and the second item that becomes the plain-text
// alternative.
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/mime_export.h"
#include "platform/attach.h"
#include "platform/status.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint16_t kAttachedBodyFlags = 2304;
constexpr size_t kFieldNameMax = 32;

// Without a backend or a name this does nothing, so an absent UseHeaderFile= can be passed on
// unchecked.
void ForgetAttachment(mime_export& x, const std::string& name) {
  if (x.item->Backend && !name.empty()) RemoveFileImage(x.item->Backend, name.c_str());
}

// AltMimeHeader= wins whenever it is present, even with an empty value. The result has no closing
// line end; the journal header part adds its own.
std::string AlternativeHeaderFromOptions(const mime_export& x) {
  bool given = false;
  std::string header = MimeOption(x, "AltMimeHeader=", &given);
  if (given) return header;
  const std::string charset = MimeOption(x, "charset=");
  if (MimeOptionYes(x, "QuotedPrintable="))
    return "Content-type: text/plain; charset=\"" + (charset.empty() ? std::string("us-ascii") : charset) + "\"" +
           kMimeEol + "Content-Transfer-Encoding: quoted-printable";
  // The comparison ignores case, so charset=US-ASCII ends in the default line below, spelled in
  // lower case.
  if (!charset.empty() && CompareAsciiNoCase(charset.c_str(), "us-ascii") != 0)
    return "Content-type: text/plain; charset=\"" + charset + "\"";
  return "Content-type: text/plain; charset=\"us-ascii\"";
}

}  // namespace

bool ReadMimeBodySources(mime_export& x) {
  // With part number 0 or higher and no envelope, UseAttachedFile= and UseCachedFile= are both
  // ignored.
  const bool whole_message = x.part_number < 0 || x.envelope;
  const std::string attached = MimeOption(x, "UseAttachedFile=");
  const std::string cached = MimeOption(x, "UseCachedFile=");
  // An attached file is tested first, so it wins over a cache when both options are given.
  if (!attached.empty() && whole_message) {
    x.body_file = attached;
    ForgetAttachment(x, x.body_file);
    if (x.envelope == 2) {
      x.header_file = MimeOption(x, "UseHeaderFile=");
      ForgetAttachment(x, x.header_file);
    }
    return true;
  }
  if (!cached.empty() && whole_message) {
    x.body_cache = true;
    if (x.envelope == 2) x.header_cache = MimeOption(x, "UseHeaderCache=");
    return true;
  }
  const std::string disk_file = MimeOption(x, "AttachedFile=");
  // Stricter than the test above: a part number of 0 or higher stops here even in an envelope.
  // True means no failure, not that a source was found.
  if (disk_file.empty() || x.part_number >= 0) return true;
  const std::string name = FileNamePart(disk_file.c_str());
  if (name.empty()) {
    x.item->Status = kStatusBadArgument;
    x.item->Error = kStatusDependencyFailed;
    return false;
  }
  if (plat::STATUS status = plat::AttachFile(x.item->Handle, disk_file.c_str(), name.c_str(), kAttachedBodyFlags)) {
    x.item->Status = static_cast<uint16_t>(status);
    x.item->Error = kStatusDependencyFailed;
    return false;
  }
  // Set only after attaching succeeded, so a failed call leaves no name behind.
  x.body_file = name;
  return true;
}

void ReadMimeAlternativeField(mime_export& x) {
  const std::string field = MimeOption(x, "AltMimeField=");
  const char* own = x.item->FieldName ? x.item->FieldName : "";
  // Compared before the cut to 32 characters; naming the item itself adds no alternative.
  if (field.empty() || CompareAsciiNoCase(field.c_str(), own) == 0) return;
  x.alternative_field = field.substr(0, kFieldNameMax);
  x.levels.alternative = true;
  // The level is already on, so a header set earlier still gets its part and keeps its charset
  // mark.
  if (!x.alternative_header.empty()) return;
  x.alternative_header = AlternativeHeaderFromOptions(x);
  bool header_given = false;
  (void)MimeOption(x, "AltMimeHeader=", &header_given);
  // QuotedPrintable=Yes alone leaves this true, since the us-ascii it declares is only a default.
  x.alternative_charset_own = !header_given && MimeOption(x, "charset=").empty();
}
