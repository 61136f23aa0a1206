// The state of one MIME export of an item and the steps of its message:
// options and layout, headers, body levels and parts, the note's part
// items. Only the export's own files include this.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KavelRTItem.h"
#include "platform/types.h"
#include "tarno_api.h"

class KeptItems;

inline constexpr char kMimeEol[] = "\r\n";
inline constexpr uint32_t kMimePartBlockSize = 65406;
inline constexpr uint32_t kMimeHeaderLineSize = 4096;
inline constexpr uint32_t kMimeReceivedLineSize = 4086;

struct cdrecord_info;

enum class mime_target { file, caller, note };

struct mime_levels {
  bool mixed = false;
  bool forced_only = false;
  bool related = false;
  bool images = false;
  bool alternative = false;
};

struct mime_export {
  KavelRTItem* item = nullptr;
  // The item whose text the body renders: the export's own, or for a MIME
  // item its rich text made on a copy of the note (`MimeItemAsRichText`).
  KavelRTItem* body_item = nullptr;
  RAZAviZiredod* session = nullptr;
  // The call's arguments.
  std::string path;
  std::string body_header;
  std::string alternative_header;
  // The body or alternative header is the export's own and names no set
  // the caller chose: a plain-text rendering beyond ASCII then declares
  // and is written in UTF-8 (`WriteLeaf`).
  bool body_charset_own = false;
  bool alternative_charset_own = false;
  std::string calendar_header;  // the calendar part's header lines (calendar kinds)
  std::string calendar_encoding;  // the transfer encoding they declare, empty for none
  std::string calendar_options;  // the letters of "BRIXCalendarOptions" (appointments)
  std::string content_id;  // names the HTML the calendar entry refers to; empty unless asked for
  std::string alternative_field;  // the item rendered as the plain-text part (AltMimeField=)
  // Where the body and the journal header come from instead of a
  // rendering: attachments of the document, or named caches of the session.
  std::string body_file;
  std::string header_file;
  bool body_cache = false;
  std::string header_cache;
  const char* markup = nullptr;
  std::string options;
  bool options_absent = false;  // the caller passed no option string at all
  std::string generation_options;
  std::string given_generation_options;  // as the caller gave them, before the HTML part's encoding was added
  char* buffer = nullptr;
  uint32_t* length = nullptr;
  int convert_first = 0;
  int to_file = 0;
  KavelCollection* collection = nullptr;
  ActOnTextHandler act_on_text = nullptr;
  QueryLinkDataHandler query_link_data = nullptr;
  plat::ORIGINATORID* originator = nullptr;
  uint16_t render_index = 0;
  uint16_t force_mixed = 0;
  std::FILE* given_file = nullptr;
  uint16_t* count1 = nullptr;
  uint16_t* count2 = nullptr;
  // What the options and the document decide.
  int part_number = -1;
  mime_target target = mime_target::note;
  std::FILE* file = nullptr;
  bool own_file = false;  // opened here: closed at the end
  std::string part_file;  // the part file `path` is written under while it is written ("" when in place)
  // A mailbox file while its message is written through the escaping
  // stream in `file` (OpenMailboxEscape); the stream is closed when the
  // export ends.
  std::FILE* mailbox_file = nullptr;
  uint32_t capacity = 0;
  uint32_t fill = 0;
  bool message = false;  // an RFC 822 message rather than a web archive
  int envelope = 0;
  int cache_journal_header = 0;
  bool mail_fields = false;
  bool no_mail_headers = false;
  bool explicit_recipient = false;
  int calendar_kind = 0;
  std::string unid_text;  // 32 upper-case hexadecimal digits
  std::string mixed_boundary;
  std::string related_boundary;
  std::string alternative_boundary;
  plat::NOTEHANDLE document = 0;  // the note whose items feed the headers
  plat::ORIGINATORID document_oid{};
  mime_levels levels;
  uint16_t status = 0;  // the first failure of a step
  // Note target: the items the parts replace, deleted once the body is
  // written (the item's records are read from them until then).
  std::vector<plat::BLOCKID> replaced_items;
  // Note target: the part items this export appended, taken off again
  // when it fails.
  std::vector<plat::BLOCKID> appended_parts;
  // Note target: the marker items ("MIME_Version", "$MessageID") as they
  // were before the export changed them, put back when it fails.
  std::vector<std::shared_ptr<KeptItems>> kept_markers;
  int32_t icon_flags[4] = {};  // link icons the rendering used: document, view, database, anchor
  uint32_t image_counter = 0;  // the running number of the image parts
  std::vector<std::string> written_resources;  // image resources that have their part
  bool wrote_checked = false;
  bool wrote_unchecked = false;
  int32_t fifth = 0;
  // JSON=Yes: the message as one JSON object of part members instead of
  // MIME text; no member written yet.
  bool json = false;
  bool json_first = true;
};

// The stored MIME parts of the item name on the note: to the FILE, or to
// the session's "ActOnText" cache; mode 1 the HTML body only, 0 the whole
// stream. A status, nonzero when nothing could be written.
[[nodiscard]] uint16_t WriteMIMEItemsToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                            std::FILE* file, int mode);
[[nodiscard]] uint16_t WriteMIMEItemsToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                             int mode);

// The stored MIME part items of a name written as text (stored_mime.cpp):
// to the file with LF line ends, or to the "ActOnText" cache with CR LF;
// html_only writes only the bodies of the HTML body parts. A lone body
// part is wrapped in a one-part "multipart/alternative". The stored values
// stay as they are. Nothing is reported: each returns 0.
uint16_t WriteStoredMimeItemToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                   std::FILE* file, uint32_t html_only);
uint16_t WriteStoredMimeItemToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                    uint32_t html_only);
// One part item (its value block, its length, the walk's part counter or
// null), to the file or, without one, to the cache.
uint16_t WriteStoredMimePart(RAZAviZiredod* session, plat::NOTEHANDLE note, plat::BLOCKID item,
                             plat::BLOCKID value, uint32_t length, uint16_t* counter, std::FILE* file,
                             uint32_t html_only);

// Options and layout (mime_layout.cpp).
std::string MimeOption(const mime_export& x, const char* key, bool* present = nullptr);
bool MimeOptionYes(const mime_export& x, const char* key);
std::string MimeGenerationOption(const mime_export& x, const char* key, bool* present = nullptr);
// A body declared quoted-printable or base64 is rendered that way: the
// rendering options with the declared encoding, unless they name one.
std::string OptionsInEncoding(const std::string& options, const std::string& encoding);
// The value of the header line `name` (any case, no colon) in a part's
// header text; empty when the text has no such line.
std::string MimeHeaderValue(std::string_view header_text, std::string_view name);
// Fills the path, part number, message flag, envelope and calendar kind;
// false (with the item's status set) when the export cannot go on.
bool ReadMimeLayout(mime_export& x);
// The UNID text and the three boundaries of the document note.
void MakeMimeBoundaries(mime_export& x);
// The HTML part's header lines when the caller gave none.
void MakeMimeBodyHeader(mime_export& x);
// The calendar part's header lines and the calendar options of an
// appointment.
void MakeMimeCalendarHeader(mime_export& x);
// Opens the file target; false (error 546 and the message) when it cannot.
bool OpenMimeOutput(mime_export& x);
// Ends a mailbox message: closes the escaping stream, after which `file`
// is the mailbox file. Nothing to do for other outputs. A failed write is
// recorded in the export's status.
void FinishMailboxMessage(mime_export& x);
// A stream that passes its bytes on to the mailbox file, escaping every
// line that begins with "From " (or with ">" before it) by one more ">"
// as it goes; closing it leaves the mailbox open. Null when no stream can
// be had.
std::FILE* OpenMailboxEscape(std::FILE* mailbox);
std::string ProductLongVersion(const mime_export& x);
std::string ProductShortVersion(const mime_export& x);

// Output (mime_output.cpp): text to the file or the caller's buffer. A
// piece the buffer cannot take, even after a flush, is refused with
// kStatusBufferTooSmall; the buffer is never overrun.
void MimeWrite(mime_export& x, std::string_view text);
void MimeFlush(mime_export& x);
// The FILE that picture and attachment parts go to: the output file, or
// one the host gave (null without one); a short write sets the status.
std::FILE* MimePartFile(const mime_export& x);
void WriteToPartFile(mime_export& x, std::string_view text);
// A hotspot begin record of an attached file (kinds 4 and 10 with data).
bool IsFileHotspot(const cdrecord_info* r);

// A picture part of the note target: its base64 in the part, or, when
// larger than a part holds well, in an attachment of the document of that
// name, which the part then names.
void AppendMimePicturePart(mime_export& x, const std::string& large_name, const std::string& headers,
                           std::string body);
// A record that may name an image resource (the CDRESOURCE layout).
bool IsResourceSignature(uint16_t s);
// Image resources (mime_resource_parts.cpp): the picture of the image
// resource a record names, as a part of the related level, once per name.
void WriteMimeResourcePart(mime_export& x, const cdrecord_info* r);

// Headers (mime_headers.cpp): every header line of the message.
void WriteMimeHeaders(mime_export& x);
// A document item's text as one header line's value: every line break
// inside becomes a blank, so the text cannot add header lines.
std::string HeaderSafe(std::string_view text);
// True when a name can stand as it is inside a header's delimited value: it
// holds no control character (which would end the line and start another)
// and none of the `delimiters` that would end the value early.
bool CarriedAsItStands(std::string_view text, std::string_view delimiters);
// UTF-8 text as one unbroken encoded word "=?UTF-8?B?...?=".
std::string MimeHeaderWord(RAZAviZiredod* session, std::string_view utf8);
// A header's UTF-8 text with every run of words that is not plain ASCII as
// one encoded word; the blanks and the ASCII words between stay as they are.
std::string EncodeHeaderText(RAZAviZiredod* session, std::string_view utf8);
// An address list (entries separated by commas) with every display name,
// and every name without an address, that is not plain ASCII as an
// encoded word of its UTF-8 text; addresses stay as they are.
std::string EncodeAddressNames(RAZAviZiredod* session, std::string_view list);

// Body (mime_body.cpp): the content scan, the levels, the parts and the
// closings.
void ScanMimeLevels(mime_export& x);
// The state of a check-list paragraph definition (0xFF82).
enum class check_list_state { none, checked, unchecked };
check_list_state CheckListStateOf(const cdrecord_info* r);
void WriteMimeBody(mime_export& x);

// One leaf part: its boundary line and headers, then `content` writes the
// body: to the file or the caller's buffer when `body` is null, else
// appended to `body` (the note target), where a name set with `in_file`
// stands for an attachment that holds it.
using mime_leaf_content = std::function<void(std::string* body, bool* in_file)>;
void WriteMimeLeaf(mime_export& x, const std::string& boundary, const std::string& header_text,
                   const mime_leaf_content& content);
// The body of the HTML part: the item rendered, or the message text of an
// envelope.
mime_leaf_content MimeHtmlContent(mime_export& x);
// A named cache of the session to the file, line ends as CR LF.
void WriteMimeCache(mime_export& x, const char* cache_name);
// An attachment of the item's note to the output, line ends as CR LF; a
// name the note does not hold sets the export's status.
void WriteMimeAttachedFile(mime_export& x, const char* name);
// The boundary that opens the HTML and calendar leaves.
std::string MimeLeafBoundary(const mime_export& x);

// Where the body comes from (UseAttachedFile=, UseCachedFile=,
// AttachedFile=) and the alternative field (AltMimeField=); false with the
// item's status set when a file cannot be attached.
bool ReadMimeBodySources(mime_export& x);
void ReadMimeAlternativeField(mime_export& x);
// The journal header part of an envelope, the calendar part of an
// appointment, and the HTML part the calendar entry names by its content ID
// (mime_calendar_parts.cpp).
void WriteMimeJournalHeaderPart(mime_export& x);
void WriteMimeCalendarPart(mime_export& x);
void WriteMimeAltrepPart(mime_export& x);

// The names of an attachment part: as stored (A, the attachment; D, the
// file name it shows) and in UTF-8 (A8, D8), and whether they go as
// encoded words.
struct mime_attachment_names {
  std::string a, d, a8, d8;
  bool encode = false;
};
// The names of a file hotspot: the attachment name at the start of its data
// and the display name after it (the attachment name when there is none);
// all empty when the record holds no name.
mime_attachment_names MimeHotspotNames(const mime_export& x, const cdrecord_info* r);

// Pictures, icons and attachments as parts; a status when they could not
// be written (the levels are closed all the same).
[[nodiscard]] uint16_t WriteMimeImageParts(mime_export& x);
// Whether the image parts carry the navigation bar picture of a collection's
// combined page ("cid:_a_capsulenavbar").
bool WritesNavigationBar(const mime_export& x);
[[nodiscard]] uint16_t WriteMimeAttachmentParts(mime_export& x);
// The document's stored MIME parts of the item's name, unchanged.
[[nodiscard]] uint16_t WriteStoredMimeItems(mime_export& x);

// The JSON form of the message (mime_json.cpp): the opener, one member per
// multipart level and per part, each naming the boundary of the level it
// belongs to, and the closing. Data is escaped for a JSON string
// (JSONEscaped, of the session's escapers).
void WriteMimeJsonOpener(mime_export& x);
// The line end between members: LF with a file, else CR LF.
std::string MimeJsonEol(const mime_export& x);
void WriteMimeJsonLevels(mime_export& x);
// A part's header text as member text: its Content-Type,
// Content-Transfer-Encoding and Content-ID lines as their members; text that
// is member text already stays as it is.
std::string MimeJsonHeaderMembers(const mime_export& x, const std::string& header_text);
// The HTML part, or another part with its content, as a member of the JSON
// form with those header members.
void WriteMimeJsonHtmlLeaf(mime_export& x, const std::string& boundary, const std::string& header_members);
// A text or HTML part: its member text of the content type, the data.
void WriteMimeJsonLeaf(mime_export& x, const std::string& header_members, std::string_view data,
                       const std::string& boundary);
// A picture of the related level (base64 data in any line form).
void WriteMimeJsonPicture(mime_export& x, const std::string& type, const std::string& content_id,
                          std::string_view base64, bool inline_disposition);
// An attachment of the mixed level: its content type with the name word of
// the attachment, its content ID (bare) and file name as the target names
// them, and the transfer encoding member when it has one.
struct mime_json_attachment {
  std::string type;
  std::string name;
  std::string content_id;
  std::string file_name;
  bool transfer_encoding = true;
};
void WriteMimeJsonAttachment(mime_export& x, const mime_json_attachment& a, std::string_view base64);
void CloseMimeJson(mime_export& x);
// What `write` puts into an anonymous temporary file; empty (and the
// export's status set) when no such file can be had.
std::string CapturedText(mime_export& x, void (*write)(mime_export&, std::FILE*, const void*), const void* what);

// Note target (mime_note_items.cpp).
[[nodiscard]] uint16_t PrepareMimeNoteTarget(mime_export& x);
void AppendMimePartItem(mime_export& x, uint8_t part_type, uint32_t flags, std::string_view boundary,
                        std::string_view headers, std::string_view body);
void StoreMimeMarkers(mime_export& x);
[[nodiscard]] uint16_t DeleteReplacedItems(mime_export& x);
// A failed export takes off the part items it appended, and only those,
// and puts the marker items back as they were.
void RemoveAppendedParts(mime_export& x);
void PutBackMarkers(mime_export& x);

// A MIME item as rich text: its parts converted on a copy of its note that
// is never stored, so that the document and the item stay as they are. The
// copy and the rich text item live as long as this object.
class MimeItemAsRichText {
 public:
  MimeItemAsRichText() = default;
  MimeItemAsRichText(const MimeItemAsRichText&) = delete;
  MimeItemAsRichText& operator=(const MimeItemAsRichText&) = delete;
  ~MimeItemAsRichText();
  // 0, or why the item's parts give no rich text.
  [[nodiscard]] uint16_t Convert(KavelRTItem* mime_item);
  KavelRTItem* item() const { return item_.get(); }

 private:
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
};
