// The body of a MIME export: which multipart levels the item needs, their
// headers and boundary lines, the plain-text and HTML parts, and the
// closing delimiters.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/status.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLeafRoom = 65394;
constexpr size_t kAttachmentNameSize = 64;

void ScanRecord(const cdrecord_info* r, mime_levels& l, bool& in_file_hotspot) {
  const uint16_t s = r->record_type;
  if ((s == kSigImageHeader && !in_file_hotspot) || s == kSigSectionTitle) {
    l.related = l.images = true;
  } else if (IsFileHotspot(r)) {
    l.mixed = true;
    l.forced_only = false;
    in_file_hotspot = true;
  } else if (s == kSigHotspotEnd) {
    in_file_hotspot = false;
  } else if (s == kSigRowLabel) {
    if (r->record_length >= 140 && (RecordWord(r, 138) & 0x0002)) l.related = l.images = true;
  } else if (s == kSigPabDefinition) {
    if (CheckListStateOf(r) != check_list_state::none) l.related = true;
  } else if (s == kSigDocLinkIndexed || s == kSigDocLinkInline) {
    l.related = l.alternative = true;
  } else if (IsResourceSignature(s)) {
    if (RecordWord(r, 8) == 2) {
      l.related = l.mixed = l.alternative = true;
      l.forced_only = false;
    } else if (RecordWord(r, 10) == 19 && RecordWord(r, 8) == 3 && RecordWord(r, 14) == 0 && RecordWord(r, 16) == 0 && RecordWord(r, 12)) {
      l.related = l.alternative = true;
    }
  }
}

// A combined page names the navigation bar picture in the text of its
// document markers; the picture is then one of the message's parts.
bool NamesNavigationBar(const mime_export& x) {
  static constexpr std::string_view kName = "cid:_a_capsulenavbar";
  if (!x.item->Backend || !x.item->Backend->records || !WritesNavigationBar(x)) return false;
  for (const cdrecord_info* r = x.item->Backend->records->first_record; r; r = r->next) {
    if (r->record_type != kSigText || !r->data || r->record_length <= kTextChars) continue;
    const std::string_view text(reinterpret_cast<const char*>(r->data) + kTextChars,
                                r->record_length - kTextChars);
    if (text.find(kName) != std::string_view::npos) return true;
  }
  return false;
}

bool HasAttachments(const mime_export& x) { return x.item->Backend && x.item->Backend->FileImages; }

bool NeedsMultipartHeader(const mime_export& x) {
  const mime_levels& l = x.levels;
  return l.mixed || l.related || l.alternative || l.images || MimeOptionYes(x, "MultiPart=");
}

std::string MultipartValue(const mime_export& x) {
  const std::string eol = kMimeEol;
  const mime_levels& l = x.levels;
  if (l.mixed && x.envelope == 1)
    return "multipart/mixed; " + eol + "\tboundary=\"" + x.mixed_boundary + "\"; " + eol + " type=\"message/rfc822\"";
  if (l.mixed && x.envelope == 2) return "multipart/mixed; " + eol + "\tboundary=\"" + x.mixed_boundary + "\"; ";
  const std::string& boundary = l.mixed ? x.mixed_boundary : l.related ? x.related_boundary : x.alternative_boundary;
  const char* kind = l.mixed ? "mixed" : l.related ? "related" : "alternative";
  return std::string("multipart/") + kind + "; " + eol + "\tboundary=\"" + boundary + "\"; " + eol +
         " type=\"text/html\"";
}

std::string Delimiter(const std::string& boundary) { return "--" + boundary + kMimeEol; }

void OpenLevels(mime_export& x) {
  const std::string eol = kMimeEol;
  mime_levels& l = x.levels;
  if (x.json) {
    if (l.mixed && !x.envelope) l.related = true;
    WriteMimeJsonLevels(x);
    return;
  }
  const bool stream = x.target == mime_target::file || (x.target == mime_target::caller && x.part_number == 0);
  if (l.mixed) {
    if (!x.envelope) l.related = true;
    if (x.target == mime_target::note) {
      AppendMimePartItem(x, mimepart::kPrologue, mimepart::kHasHeaders, "",
                         "Content-type: multipart/mixed;" + eol + "\tboundary=\"" + x.mixed_boundary + "\"" + eol + eol,
                         eol);
    } else if (stream && !x.envelope) {
      MimeWrite(x, Delimiter(x.mixed_boundary));
      MimeWrite(x, "Content-type: multipart/related;" + eol + "\ttype=\"multipart/alternative\";" + eol +
                       "\tboundary=\"" + x.related_boundary + "\"" + eol + eol);
    }
  }
  if (l.related && x.target == mime_target::note) {
    const bool inside = l.mixed;
    AppendMimePartItem(x, mimepart::kPrologue,
                       inside ? mimepart::kHasBoundary | mimepart::kHasHeaders : mimepart::kHasHeaders,
                       inside ? Delimiter(x.mixed_boundary) : std::string(),
                       "Content-type: multipart/related; boundary=\"" + x.related_boundary + "\"" + eol + eol, eol);
  }
  if (!l.alternative) return;
  if (x.target == mime_target::note) {
    AppendMimePartItem(x, mimepart::kPrologue, mimepart::kHasBoundary | mimepart::kHasHeaders,
                       (l.mixed || l.related) ? Delimiter(x.related_boundary) : std::string(),
                       "Content-type: multipart/alternative; " + eol + "\tBoundary=\"" + x.alternative_boundary +
                           "\"" + eol,
                       eol);
  } else if (stream && l.related) {
    MimeWrite(x, Delimiter(x.related_boundary));
    MimeWrite(x, "Content-Type: multipart/alternative; " + eol + "\tboundary=\"" + x.alternative_boundary + "\"" +
                     eol + eol);
  }
}

// The rendered text with every line ending in CR LF.
std::string WithCRLF(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  char previous = '\0';
  for (char c : text) {
    if (c == '\n' && previous != '\r') out.push_back('\r');
    out.push_back(c);
    previous = c;
  }
  return out;
}

// The rendered file from its start to the output, line ends as CR LF.
void CopyWithCRLF(mime_export& x, std::FILE* rendered) {
  if (std::fflush(rendered) != 0 || std::fseek(rendered, 0, SEEK_SET) != 0) {
    if (!x.status) x.status = plat::ERR_IO;
    return;
  }
  std::string block(kMimePartBlockSize, '\0');
  std::string previous_tail;
  for (size_t n; (n = std::fread(block.data(), 1, block.size(), rendered)) > 0;) {
    // A CR at the end of the last block joins an LF at the start of this one.
    std::string text = previous_tail + block.substr(0, n);
    previous_tail.clear();
    if (!text.empty() && text.back() == '\r') {
      previous_tail = "\r";
      text.pop_back();
    }
    MimeWrite(x, WithCRLF(text));
  }
  if (std::ferror(rendered) && !x.status) x.status = plat::ERR_IO;
  MimeWrite(x, previous_tail);
}

struct rendering {
  const char* markup;
  const char* options;
  uint16_t tag;
  plat::ORIGINATORID* originator;
  KavelRTItem* item = nullptr;  // another item than the export's
  std::string_view header = {};  // the part's header text; empty: the body header
};

// The character set a part's header declares: the value of its charset
// parameter, quoted or not (also as the JSON form's escaped member text);
// "us-ascii" when it names none.
std::string DeclaredCharset(std::string_view header) {
  char value[kOptionValueMax + 1] = {};
  if (!GetOptionValueN(std::string(header).c_str(), "charset=", value, kOptionValueMax)) return "us-ascii";
  const char* name = value + std::strspn(value, "\\\"");
  const size_t length = std::strspn(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.:");
  return length ? std::string(name, length) : "us-ascii";
}

// The options of a rendering: a plain-text rendering is translated into the
// set its part declares (the renderer's own default is Latin-1, which
// matches no default header), unless the caller's options name a set.
std::string RenderingOptions(const mime_export& x, const rendering& how) {
  std::string options = how.options;
  if (CompareAsciiNoCase(how.markup, "Plain Text") != 0) return options;
  char scratch[kOptionValueMax + 1] = {};
  if (GetOptionValueN(options.c_str(), "CharsetNum=", scratch, kOptionValueMax) ||
      GetOptionValueN(options.c_str(), "Charset=", scratch, kOptionValueMax))
    return options;
  const std::string declared = DeclaredCharset(how.header.empty() ? std::string_view(x.body_header) : how.header);
  const uint16_t number = CharsetNameToID(declared.c_str(), 0);
  if (number == 0) return options;  // a set the platform does not know: as the renderer writes it
  return options + " CharsetNum=" + std::to_string(number);
}

KavelRTItem* RenderedItem(const mime_export& x, const rendering& how) {
  if (how.item) return how.item;
  return x.body_item ? x.body_item : x.item;
}

// Renders the item's default chunk for the part: into the file or the
// caller's buffer (through an anonymous temporary file, so that a part of
// any length goes whole), or into `body` (the note target), where a text
// too long for the part leaves the name of the attachment that holds it and
// sets `in_file`.
void Render(mime_export& x, const rendering& how, std::string* body, bool* in_file) {
  KavelRTItem* item = RenderedItem(x, how);
  KavelRTChunk* chunk = item->Everything;
  if (!chunk || !item->IsConnected || chunk->Item != item) return;
  const std::string options = RenderingOptions(x, how);
  const uint16_t options_length = static_cast<uint16_t>(std::min<size_t>(options.size(), 0xFFFF));
  char attachment[kAttachmentNameSize] = {};
  if (x.target == mime_target::file || x.target == mime_target::caller) {
    // Copied with CR LF line ends; the caller's buffer is handed on as it
    // fills.
    std::FILE* rendered = std::tmpfile();
    if (!rendered) {
      if (!x.status) x.status = plat::ERR_IO;
      return;
    }
    chunk->GenerateHTMLToMime(0, 1, how.markup, options.c_str(), options_length, nullptr, nullptr, how.tag,
                              attachment, rendered, nullptr, x.collection, x.act_on_text, x.query_link_data,
                              x.icon_flags, &x.fifth, nullptr, how.originator, x.render_index);
    CopyWithCRLF(x, rendered);
    std::fclose(rendered);
    MimeFlush(x);
    return;
  }
  const uint32_t room = body->capacity();
  std::string text(room, '\0');
  uint32_t size = room;
  chunk->GenerateHTMLToMime(0, 1, how.markup, options.c_str(), options_length, text.data(), &size, how.tag,
                            attachment, nullptr, nullptr, x.collection, x.act_on_text, x.query_link_data,
                            x.icon_flags, &x.fifth, nullptr, how.originator, x.render_index);
  if (attachment[0]) {
    *body = attachment;
    *in_file = true;
    return;
  }
  text.resize(size < room ? size : room);
  *body += text;
}

// The rendering as text, for the JSON form: rendered into an anonymous
// temporary file. The export escapes the text itself, so the renderer is
// kept from escaping it as well.
std::string RenderedText(mime_export& x, const rendering& how) {
  KavelRTItem* item = RenderedItem(x, how);
  KavelRTChunk* chunk = item->Everything;
  if (!chunk || !item->IsConnected || chunk->Item != item) return {};
  const std::string options = "JSON=No " + RenderingOptions(x, how);
  struct call {
    const rendering* how;
    const std::string* options;
    KavelRTChunk* chunk;
  } c{&how, &options, chunk};
  return CapturedText(
      x,
      [](mime_export& e, std::FILE* file, const void* what) {
        const auto* c = static_cast<const call*>(what);
        char attachment[kAttachmentNameSize] = {};
        c->chunk->GenerateHTMLToMime(0, 1, c->how->markup, c->options->c_str(),
                                     static_cast<uint16_t>(std::min<size_t>(c->options->size(), 0xFFFF)), nullptr,
                                     nullptr, c->how->tag, attachment, file, nullptr, e.collection, e.act_on_text,
                                     e.query_link_data, e.icon_flags, &e.fifth, nullptr, c->how->originator,
                                     e.render_index);
      },
      &c);
}

uint32_t LeafRoom(const std::string& boundary, const std::string& headers) {
  const uint32_t used = mimepart::kFixed + static_cast<uint32_t>(boundary.size() + headers.size()) + 2;
  return used < kLeafRoom ? kLeafRoom - used : 0;
}

// Whether the options name the set the renderer writes.
bool NamesRenderingCharset(const char* options) {
  char scratch[kOptionValueMax + 1] = {};
  return GetOptionValueN(options, "CharsetNum=", scratch, kOptionValueMax) ||
         GetOptionValueN(options, "Charset=", scratch, kOptionValueMax);
}

// The export's own us-ascii header of a part turned to declare UTF-8,
// quoted-printable unless it names a transfer encoding (MIME header lines
// or the JSON form's member text).
std::string HeaderDeclaringUtf8(const mime_export& x, const std::string& header) {
  std::string out = header;
  const size_t at = out.find("us-ascii");
  if (at != std::string::npos) out.replace(at, std::strlen("us-ascii"), "UTF-8");
  if (!out.empty() && out[0] == '"') {
    if (out.find("\"contentTransferEncoding\"") == std::string::npos)
      out += "," + MimeJsonEol(x) + " \"contentTransferEncoding\":\"quoted-printable\"";
  } else if (MimeHeaderValue(out, "Content-Transfer-Encoding").empty()) {
    out += std::string(kMimeEol) + "Content-Transfer-Encoding: quoted-printable";
  }
  return out;
}

// Whether a plain-text part under the export's own us-ascii header holds
// characters beyond ASCII: its text in UTF-8 differs from its text in
// us-ascii (where they become "?"). The link-icon marks the trial
// renderings leave are undone.
bool PlainTextBeyondAscii(mime_export& x, const std::string& header_text, const rendering& how) {
  if (CompareAsciiNoCase(how.markup, "Plain Text") != 0 || NamesRenderingCharset(how.options)) return false;
  const bool own = (x.body_charset_own && header_text == x.body_header) ||
                   (x.alternative_charset_own && header_text == x.alternative_header);
  if (!own) return false;
  int32_t icons[4];
  std::memcpy(icons, x.icon_flags, sizeof icons);
  const int32_t fifth = x.fifth;
  rendering trial = how;
  trial.header = header_text;
  const std::string in_ascii = RenderedText(x, trial);
  const std::string utf8_header = HeaderDeclaringUtf8(x, header_text);
  trial.header = utf8_header;
  const bool beyond = RenderedText(x, trial) != in_ascii;
  std::memcpy(x.icon_flags, icons, sizeof icons);
  x.fifth = fifth;
  return beyond;
}

// One leaf part rendered from a chunk. A plain-text part under the
// export's own us-ascii header whose text goes beyond ASCII declares and
// is written in UTF-8 instead, so that no character is lost; a pure-ASCII
// text keeps its header as it is.
void WriteLeaf(mime_export& x, const std::string& boundary, const std::string& given_header, rendering how) {
  std::string header_text = given_header;
  std::string utf8_options;
  if (PlainTextBeyondAscii(x, given_header, how)) {
    header_text = HeaderDeclaringUtf8(x, given_header);
    utf8_options = OptionsInEncoding(how.options, "quoted-printable");
    how.options = utf8_options.c_str();
  }
  how.header = header_text;
  if (x.json) {
    WriteMimeJsonLeaf(x, MimeJsonHeaderMembers(x, header_text), RenderedText(x, how), boundary);
    return;
  }
  WriteMimeLeaf(x, boundary, header_text, [&](std::string* body, bool* in_file) { Render(x, how, body, in_file); });
}

// The alternative field of the same document, connected for the plain-text
// part; null when the document has no item of that name.
std::unique_ptr<KavelRTItem> AlternativeItem(mime_export& x) {
  const std::string& field = x.alternative_field;
  if (field.empty() || !plat::ItemIsPresent(x.item->Handle, field.c_str(), static_cast<uint16_t>(field.size())))
    return nullptr;
  auto other = std::make_unique<KavelRTItem>(x.session);
  other->ConnectBackendInternal(x.item, field.c_str());
  if (other->IsConnected && !other->Everything) other->Everything = other->DefineChunk("Everything");
  return other;
}

void WritePlainTextPart(mime_export& x) {
  if (x.envelope || x.alternative_header.empty()) return;
  if (x.target == mime_target::file) return;
  if (x.target == mime_target::caller && x.part_number != 0) return;
  const std::string boundary = x.levels.alternative ? x.alternative_boundary : std::string();
  // Rendered in the encoding its own header declares, whatever the HTML
  // part's declares.
  const std::string options = OptionsInEncoding(
      x.given_generation_options, MimeHeaderValue(x.alternative_header, "Content-Transfer-Encoding"));
  if (std::unique_ptr<KavelRTItem> other = AlternativeItem(x)) {
    rendering how{"Plain Text", options.c_str(), 1, x.originator, other.get()};
    WriteLeaf(x, boundary, x.alternative_header, how);
    return;
  }
  WriteLeaf(x, boundary, x.alternative_header, {"Plain Text", options.c_str(), 2, &x.document_oid});
}

// The message text of an envelope (or of an export that renders nothing
// first): a named cache, an attached file, or the item as plain text.
void MessageText(mime_export& x, std::string* body, bool* in_file) {
  if (x.body_cache && x.target == mime_target::file) {
    WriteMimeCache(x, "ActOnText");
    MimeWrite(x, kMimeEol);
    return;
  }
  if (!x.body_file.empty() && (x.target != mime_target::caller || x.envelope)) {
    if (body) {
      *body = x.body_file;
      *in_file = true;
    } else if (x.target == mime_target::file) {
      WriteMimeAttachedFile(x, x.body_file.c_str());
      MimeWrite(x, kMimeEol);
    }
    return;
  }
  if (x.target == mime_target::caller) return;
  Render(x, {"Plain Text", x.options.c_str(), 3, x.originator}, body, in_file);
  std::memset(x.icon_flags, 0, sizeof x.icon_flags);
}

}  // namespace

void WriteMimeJsonHtmlLeaf(mime_export& x, const std::string& boundary, const std::string& header_members) {
  if (x.convert_first) {
    WriteLeaf(x, boundary, header_members,
              {x.markup ? x.markup : "HTML", x.generation_options.c_str(), 2, &x.document_oid});
    return;
  }
  WriteLeaf(x, boundary, header_members, {"Plain Text", x.options.c_str(), 3, x.originator});
  std::memset(x.icon_flags, 0, sizeof x.icon_flags);
}

mime_leaf_content MimeHtmlContent(mime_export& x) {
  if (!x.convert_first)
    return [&x](std::string* body, bool* in_file) { MessageText(x, body, in_file); };
  return [&x](std::string* body, bool* in_file) {
    Render(x, {x.markup ? x.markup : "HTML", x.generation_options.c_str(), 2, &x.document_oid}, body, in_file);
  };
}

namespace {

// What `write` puts into a scratch file, copied to the output with CR LF
// line ends; the first failure becomes the export's status.
template <typename Writer>
void WriteThroughScratch(mime_export& x, const Writer& write) {
  std::FILE* written = std::tmpfile();
  if (!written) {
    if (!x.status) x.status = plat::ERR_IO;
    return;
  }
  if (plat::STATUS status = write(written); status && !x.status) x.status = static_cast<uint16_t>(status);
  CopyWithCRLF(x, written);
  std::fclose(written);
}

}  // namespace

void WriteMimeCache(mime_export& x, const char* cache_name) {
  WriteThroughScratch(x, [&](std::FILE* file) { return WriteCacheToFile(x.session, x.item->Handle, file, cache_name); });
}

void WriteMimeAttachedFile(mime_export& x, const char* name) {
  WriteThroughScratch(x, [&](std::FILE* file) { return WriteAttachmentToFile(x.item->Handle, name, nullptr, file); });
}

namespace {

void WriteHtmlPart(mime_export& x) {
  if (x.target != mime_target::caller && MimeOptionYes(x, "SkipHTML=")) return;
  const std::string boundary = MimeLeafBoundary(x);
  if (x.convert_first) MimeFlush(x);
  if (x.json) {
    WriteMimeJsonHtmlLeaf(x, boundary, x.body_header);
  } else if (x.convert_first) {
    WriteLeaf(x, boundary, x.body_header,
              {x.markup ? x.markup : "HTML", x.generation_options.c_str(), 2, &x.document_oid});
  } else {
    WriteMimeLeaf(x, boundary, x.body_header, MimeHtmlContent(x));
  }
  if (plat::ItemIsPresent(x.document, "$Background", 11)) x.levels.related = x.levels.images = true;
}

void CloseLevel(mime_export& x, const std::string& boundary, const char* trailer_text) {
  const std::string eol = kMimeEol;
  if (x.json) return;  // a member names its level; nothing closes one
  if (x.target == mime_target::note) {
    AppendMimePartItem(x, mimepart::kEpilogue, mimepart::kHasBoundary, trailer_text + ("--" + boundary + "--") + eol + eol + eol,
                       "", "");
    return;
  }
  MimeWrite(x, trailer_text + ("--" + boundary + "--") + eol + eol);
  MimeFlush(x);
}

}  // namespace

void WriteMimeLeaf(mime_export& x, const std::string& boundary, const std::string& header_text,
                   const mime_leaf_content& content) {
  const std::string eol = kMimeEol;
  if (x.target == mime_target::note) {
    const bool framed = !boundary.empty();
    const std::string delimiter = framed ? eol + eol + "--" + boundary + eol : std::string();
    const std::string headers = header_text + eol + eol;
    std::string body = eol;
    body.reserve(LeafRoom(delimiter, headers));
    bool in_file = false;
    content(&body, &in_file);
    uint32_t flags = mimepart::kHasHeaders | (framed ? mimepart::kHasBoundary : 0);
    if (in_file) flags |= mimepart::kBodyInFile;
    if (!x.status) AppendMimePartItem(x, mimepart::kBody, flags, delimiter, headers, body);
    return;
  }
  MimeWrite(x, eol + "--" + boundary + eol);
  MimeWrite(x, header_text + eol + eol);
  content(nullptr, nullptr);
}

std::string MimeLeafBoundary(const mime_export& x) {
  if (x.envelope) return x.mixed_boundary;
  if (x.levels.alternative || x.target != mime_target::note) return x.alternative_boundary;
  return {};
}

check_list_state CheckListStateOf(const cdrecord_info* r) {
  const uint16_t flags = RecordWord(r, 62);
  const uint16_t flags2 = RecordWord(r, 68);
  if (!(flags & 0x0400) || (flags & 0x1000)) return check_list_state::none;
  if ((flags2 & 0x0002) && !(flags2 & 0x3800)) return check_list_state::checked;
  if ((flags2 & 0x2000) && !(flags2 & 0x1802)) return check_list_state::unchecked;
  return check_list_state::none;
}

void ScanMimeLevels(mime_export& x) {
  mime_levels& l = x.levels;
  l = {};
  // A forced mixed level is written without parts of its own only when the
  // document has no attachments to put there.
  l.mixed = x.force_mixed || HasAttachments(x);
  l.forced_only = x.force_mixed && !HasAttachments(x);
  const bool calendar = x.calendar_kind != 0 && plat::EnvGetLong("TarnoInviteHandling") >= 0;
  l.alternative = (!x.envelope && !x.alternative_header.empty()) || calendar;
  if (plat::ItemIsPresent(x.document, "$BackgroundBody", 15)) l.related = l.images = true;
  if (!x.envelope && x.item->Backend && x.item->Backend->records) {
    bool in_file_hotspot = false;
    for (const cdrecord_info* r = x.item->Backend->records->first_record; r && !(l.related && l.mixed); r = r->next)
      ScanRecord(r, l, in_file_hotspot);
    if (!l.related && NamesNavigationBar(x)) l.related = true;
  }
  if (x.envelope) {
    l.mixed = true;
    l.related = l.alternative = false;
    x.convert_first = 0;
    return;
  }
  if (x.to_file || x.target == mime_target::caller) {
    if (x.convert_first) l.alternative = true;
    else l.related = true;
  }
  if (l.mixed) l.related = true;
  if (l.related) l.alternative = true;
}

void WriteMimeBody(mime_export& x) {
  const std::string eol = kMimeEol;
  ReadMimeAlternativeField(x);
  const bool multipart = NeedsMultipartHeader(x) || !x.alternative_field.empty();
  if (multipart && x.target != mime_target::note && !x.json) {
    MimeWrite(x, "Content-type: " + MultipartValue(x) + eol + eol);
    MimeFlush(x);
  }
  OpenLevels(x);
  WriteMimeJournalHeaderPart(x);
  WritePlainTextPart(x);
  WriteHtmlPart(x);
  WriteMimeCalendarPart(x);
  if (x.levels.alternative) CloseLevel(x, x.alternative_boundary, x.target == mime_target::note ? "\r\n\r\n" : "\r\n");
  if (x.levels.related) {
    if (uint16_t status = WriteMimeImageParts(x); status && !x.status) x.status = status;
    WriteMimeAltrepPart(x);
    CloseLevel(x, x.related_boundary, "");
  }
  if (HasAttachments(x)) {
    if (uint16_t status = WriteMimeAttachmentParts(x); status && !x.status) x.status = status;
  }
  if (x.levels.mixed && (x.part_number <= 0)) CloseLevel(x, x.mixed_boundary, "");
  if (x.json) CloseMimeJson(x);
}
