// Attachment hotspots: the steps every attachment mode shares (the names of
// the attachment, the caption wrapper and link style), the link to the
// attachment on the Notes web server with its EPUB and bottom-of-page forms,
// and the attachment icon drawn with its caption as a data URI.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/companion.h"
#include "platform/database.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Turns an attachment hotspot's begin record into markup. RenderAttachmentHotspot first deals with
// the cases that write no link, then fills the four name fields of render_info, chooses the
// caption wrapper and hands over to the handler for the attachment mode. The handlers read those
// name fields, so the names must be filled before any of them runs. A link or wrapper left open is
// recorded in the open element list, in AttachmentCaptionClose and AttachmentLinkEntry, and in the
// hotspot_call. CloseAttachmentCaption uses that state later to end the markup in nesting order.
constexpr uint32_t kIconCapacity = 4095;
// Counts bytes without the terminator, so a name field must hold at least 256 bytes.
constexpr uint32_t kNameMax = 255;

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 0) LogText(0, "%s", text);
}

// The longest start of the name that fits a name field and ends between two
// characters.
size_t FittingNameLength(const std::string& text) {
  // Text from Converted is already within the limit and takes the first branch; the LMBCS cut is
  // for raw names.
  return text.size() <= kNameMax ? text.size() : plat::WholeCharacterLength(plat::CS_LMBCS, text, kNameMax);
}

void CopyName(char* dest, const std::string& text) {
  // Clearing the whole field first supplies the terminator even when 255 bytes are copied, and
  // leaves nothing of a longer earlier name.
  std::memset(dest, 0, kNameMax + 1);
  std::memcpy(dest, text.data(), FittingNameLength(text));
}

// How much of the converted text fits in limit bytes without cutting a
// character of the output set or an entity ("&amp;" cut to "&am" would
// break the markup, and an XML reader would refuse the page).
size_t WholeMarkupLength(const render_info* c, const std::string& text, size_t limit) {
  size_t cut = plat::WholeCharacterLength(c->CharsetNum, text, limit);
  // Finds the last ampersand inside the kept part. The test on cut keeps cut - 1 from wrapping
  // when nothing fits.
  const size_t amp = cut ? text.rfind('&', cut - 1) : std::string::npos;
  // With a limit of 255 and "&amp;" starting at 252, the semicolon is at 256, so the cut moves
  // back to 252. An ampersand with no semicolon after it gives npos, which also counts as beyond
  // the cut.
  if (amp != std::string::npos && text.find(';', amp) >= cut) cut = amp;
  return cut;
}

std::string Converted(render_info* c, const std::string& text) {
  // Conversion can lengthen text, so the buffer has 2041 bytes, far more than the 255 that are
  // kept. The cut comes after conversion, when the entities can be seen.
  std::string out(kNameMax * 8 + 1, '\0');
  if (!text.empty())
    ConvertTextToHTML(c, text.data(), static_cast<uint16_t>(text.size()), nullptr, out.data(),
                      static_cast<uint32_t>(out.size()), 0, 0, 0, 0, 0, 0, 0);
  // The buffer starts as zeros, so empty text, which skips the conversion, ends up as an empty
  // string here.
  out.resize(std::strlen(out.c_str()));
  if (out.size() > kNameMax) out.resize(WholeMarkupLength(c, out, kNameMax));
  return out;
}

// The internal name and the file name of the record's data.
void FillNames(render_info* c, const cdrecord_info* begin) {
  // A record that ends before its data gives no room; a plain subtraction would wrap to a huge
  // unsigned value.
  const uint32_t room = begin->record_length > kHotspotData ? begin->record_length - kHotspotData : 0;
  // The stated length is held to the bytes the record really has.
  const uint32_t n = std::min<uint32_t>(RecordWord(begin, kHotspotDataLength), room);
  const char* data = reinterpret_cast<const char*>(begin->data + kHotspotData);
  const std::string internal(data, strnlen(data, n));
  // Steps over the terminator between the two names. For "ab", a zero byte, "c.gif" and a zero
  // byte, n is 9, second is 3 and the file name is "c.gif". If the first name has no terminator,
  // second is n + 1 and the file name stays empty.
  const size_t second = internal.size() + 1;
  const std::string file = second < n ? std::string(data + second, strnlen(data + second, n - second)) : "";
  CopyName(c->AttachmentName, internal);
  CopyName(c->AttachmentNameHTML, Converted(c, internal));
  CopyName(c->AttachmentFileName, file.empty() ? internal : file);
  // Reads the field set on the line before, so this form follows both the fallback to the internal
  // name and the cut to 255 bytes.
  CopyName(c->AttachmentFileNameHTML, Converted(c, c->AttachmentFileName));
}

// The base URL of the server link: "/" and the database's path below the
// data directory, with "/" for every backslash.
std::string ServerBase(render_info* c) {
  // A configured directory replaces the whole base, including the leading slash.
  if (c->InPlaceAttachmentURLDirectory) return c->InPlaceAttachmentURLDirectory;
  return "/" + RenderedDatabasePath(c);
}

// The picture the book holds for the attachment, by the name its package
// entry was given.
void EPubForm(render_info* c, hotspot_call* h) {
  const std::string unid = PictureUNID(c, nullptr, nullptr);
  const std::string picture = AttachmentPictureName(c->AttachmentName, c->AttachmentFileName);
  AppendOutputFormat(c, kMainOutput, "<img src=\"%s/", unid.c_str());
  WriteAttributeText(c, picture.data(), static_cast<uint32_t>(picture.size()));
  AppendOutputString(c, kMainOutput, "\" alt=\"");
  AppendOutputString(c, kMainOutput, c->AttachmentFileNameHTML);
  AppendOutputFormat(c, kMainOutput, "\" style=\"border:none;\"%s>", c->EmptyTagEnd ? c->EmptyTagEnd : "");
  CatchUpMainCursor(c);
  // The picture stands without a link, and no closing tag is pushed for one.
  h->link_open = 0;
}

uint16_t ServerLink(render_info* c, hotspot_call* h, const attachment_wrapper& w) {
  c->InAttachmentHotspot = 1;
  const std::string unid = PictureUNID(c, nullptr, nullptr);
  // A configured URL directory takes precedence over the EPUB form: with both set, the ordinary
  // link is written.
  if (!c->InPlaceAttachmentURLDirectory && (c->OptionFlagsE & EPubOutput)) {
    EPubForm(c, h);
    return 0;
  }
  const std::string base = ServerBase(c);
  CatchUpMainCursor(c);
  uint16_t status = 0;
  if (c->FileNamesFld && *c->FileNamesFld && c->RenderedItem) {
    const std::string name = c->AttachmentName;
    // A failure here does not stop the markup; the status is kept and returned once the link is
    // written.
    status = plat::ItemAppendTextListEntry(AttachmentNote(c), c->FileNamesFld, name.c_str(),
                                           static_cast<uint16_t>(name.size()));
  }
  // Both branches leave one anchor open, which the code after them has to close or register.
  if ((c->OptionFlagsE & ImageAttachmentsAtBottom) && IsPictureFileName(c->AttachmentFileName)) {
    const std::string anchor = BottomAnchorName(c->AttachmentFileName);
    WriteBottomAnchor(c, w, anchor);
    std::string source = base + "/0/" + unid + "/$FILE/" + c->AttachmentNameHTML;
    // The first failure wins: an error from the name list is not overwritten.
    if (const uint16_t kept = AddBottomAttachment(c, anchor, source); kept && !status) status = kept;
  } else {
    AppendOutputFormat(c, kMainOutput, "%s<a href=\"", w.wrapper);
    WriteAttributeText(c, base.data(), static_cast<uint32_t>(base.size()));
    // The name was converted to markup by FillNames, so it is written as it is, unlike the base,
    // which is escaped above.
    AppendOutputFormat(c, kMainOutput, "/0/%s/$FILE/%s\"", unid.c_str(), c->AttachmentNameHTML);
    const std::string extra = ExtraFileHotspotParams(c);
    if (!extra.empty()) AppendOutputFormat(c, kMainOutput, " %s", extra.c_str());
    if (c->OptionFlagsB & RavelmontMode)
      AppendOutputFormat(c, kMainOutput, " title=\"%s\" target=\"_blank\"", c->AttachmentFileNameHTML);
    AppendOutputString(c, kMainOutput, ">");
  }
  // The link is an element entry, or the icon closes it: the wrapper is left.
  c->AttachmentCaptionClose = w.close;
  CatchUpMainCursor(c);
  // The drawn icon closes the link. In a caption wrapper the link stays open
  // instead, for the stored picture and the caption the wrapper holds: the
  // icon would show the attachment twice, its picture and caption unlinked.
  if ((c->OptionFlagsB & RavelmontMode) && !*w.close) {
    // The icon's markup ends with the anchor's closing tag, so this path must not push one or set
    // link_open.
    const uint16_t icon = WriteAttachmentIcon(c);
    return status ? status : icon;
  }
  PushOpenElement(c, 0, "</a>");
  // Tells CloseAttachmentCaption that the link inside the wrapper has to be closed before the
  // wrapper itself.
  if (*w.close) c->AttachmentLinkEntry = kCaptionLinkEntry;
  h->link_open = 1;
  return status;
}

// SuppressAttachments: the hotspot is passed over to its end, closing the
// link that a V4 begin opened around it.
void Suppressed(render_info* c, hotspot_call* h) {
  CatchUpMainCursor(c);
  Trace(c, "Attachment suppressed due to SuppressAttachments setting");
  while (c->CurrentRecord && c->CurrentRecord->record_type != kSigHotspotEnd) StepHotspot(c);
  // The current record is now the end record, or null if there is none. Since it has moved off the
  // begin record, HotspotBegin returns without stepping again.
  if (!h->link_open) return;
  // A popup also sets link_open, but its open element is an abbreviation, so popup_open decides
  // which closing tag is due.
  if (h->popup_open && IsElementOpen(c, 0, "</abbr>", 0)) {
    CloseOpenElementsNoText(c, 0, "</abbr>", 1, 1, 0, 0, 0);
    h->popup_open = 0;
  } else {
    CloseOpenElementsNoText(c, 0, "</a>", 1, 1, 0, 0, 0);
  }
}

}  // namespace

plat::NOTEHANDLE AttachmentNote(const render_info* c) {
  const KavelRTItem* item = c->RenderedItem;
  // The evaluation handle is preferred when it is set; without a rendered item the result is 0.
  return item ? (item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle) : 0;
}

attachment_wrapper ChooseAttachmentWrapper(const render_info* c) {
  attachment_wrapper w;
  // Without the caption option the default wrapper is returned. ServerLink tests the first
  // character of close, so close must point to a string even then.
  if (!(c->OptionFlagsF & UseAttachCaption)) return w;
  if (c->OptionFlagsF & AttachCaptionFigure) {
    w.wrapper =
        "<figure class=\"RTAttach\" style=\"float:left;text-align:center;font-family:Arial;font-size:9pt;"
        "border:none;margin:0px;\">";
    w.style = " style=\"color:black;text-decoration:none;\"";
    w.close = "</figure>";
    // Closes link and wrapper in one string, for a caller that writes both ends together; close
    // ends the wrapper alone.
    w.anchor_close = "</a></figure>";
  } else {
    w.wrapper =
        "<table class=\"RTAttach\" cellspacing=\"0\" style=\"font-family:Arial;font-size:9pt;\"><tr><td "
        "style=\"padding:0px;text-align:center;\">";
    w.style = " style=\"display:block;color:black;text-decoration:none;\"";
    w.close = "</td></tr></table>";
    w.anchor_close = "</a></td></tr></table>";
  }
  return w;
}

void CloseAttachmentCaption(render_info* c) {
  // The pointer is cleared at the end, so a second call does nothing.
  if (!c->AttachmentCaptionClose) return;
  CatchUpMainCursor(c);
  // The link was opened inside the wrapper and must end first, or the tags would overlap.
  // IsElementOpen guards against closing a link that the content has already closed.
  if (c->AttachmentLinkEntry == kCaptionLinkEntry) {
    if (IsElementOpen(c, 0, "</a>", 0)) CloseOpenElementsNoText(c, 0, "</a>", 1, 1, 0, 0, 0);
    c->AttachmentLinkEntry = kCaptionLinkClosed;
  }
  AppendOutputString(c, kMainOutput, c->AttachmentCaptionClose);
  CatchUpMainCursor(c);
  c->AttachmentCaptionClose = nullptr;
}

std::string BottomAnchorName(const char* name) {
  std::string anchor(name);
  // "pics/a.gif" becomes "pics-a-gif".
  for (char& ch : anchor)
    if (ch == '/' || ch == '.') ch = '-';
  return anchor;
}

bool IsPictureFileName(const char* name) {
  return FindNoCase(name, ".gif") || FindNoCase(name, ".jpg") || FindNoCase(name, ".jpeg") ||
         FindNoCase(name, ".png");
}

std::string ExtraFileHotspotParams(render_info* c) {
  char value[kScratchTextSize] = "";
  const option_pairs_info& p = c->OptionPairs;
  // The last byte of the zeroed buffer is held back, so the value stays terminated.
  if (!GetPairValueN(p.names, p.lengths, p.count, "ExtraFileHotspotParams=", value, sizeof value - 1))
    return {};
  return value;
}

void WriteBottomAnchor(render_info* c, const attachment_wrapper& w, const std::string& anchor) {
  // Links the two places both ways: for "a-gif" the link goes to "#a-gif" and is itself named
  // "a-gif-icon", the target that AddBottomAttachment's picture links back to. The anchor is left
  // open for the caller.
  AppendOutputFormat(c, kMainOutput, "%s<a href=\"#", w.wrapper);
  WriteAttributeText(c, anchor.data(), static_cast<uint32_t>(anchor.size()));
  AppendOutputString(c, kMainOutput, "\" name=\"");
  WriteAttributeText(c, anchor.data(), static_cast<uint32_t>(anchor.size()));
  AppendOutputFormat(c, kMainOutput, "-icon\"%s>", w.style);
}

uint16_t AddBottomAttachment(render_info* c, const std::string& anchor, const std::string& source) {
  std::string entry;
  // The heading is written with the first entry, while nothing has been kept for the bottom yet.
  if (BottomMarkup(c).empty()) entry = "<br /><br /><br /><hr><h2>Attached images</h2>\n";
  std::string safe_anchor, safe_name;
  EscapeForAttribute(anchor, &safe_anchor);
  EscapeForAttribute(c->AttachmentFileName, &safe_name);
  entry += "<a name=\"" + safe_anchor + "\" /><i>Click on attached image '" + safe_name +
           "' below to return to where it is attached.</i>";
  entry += "<br /><br /><a href=\"#" + safe_anchor + "-icon\"><img src=\"" + source +
           "\" border='0'></a><br /><br /><br />";
  if (KeepForBottom(c, entry)) return 0;
  // An earlier write error is left in place.
  if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;  // the run ends with the shortage
  return kStatusOutOfMemory;
}

void EscapeForAttribute(const std::string& text, std::string* out) {
  // The output is cleared before the text is read, so the two must be different strings.
  out->clear();
  for (char ch : text) {
    switch (ch) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&#39;"; break;
      default: *out += ch;
    }
  }
}

std::string AttachmentIconCaption(const char* file_name) {
  std::string caption = plat::LmbcsToUtf8(file_name ? file_name : "");
  // UTF-8 can take more bytes than the LMBCS name did, so the length is limited again, between two
  // characters.
  caption.resize(plat::WholeCharacterLength(plat::CS_UTF8, caption, kNameMax));
  return caption;
}

uint16_t WriteAttachmentIcon(render_info* c) {
  RAZAviZiredod* s = c->Session;
  if (!s) return 0;
  const std::string caption = AttachmentIconCaption(c->AttachmentFileName);
  char font[kIconFontFileSize] = "";
  // Works on a copy, because the font lookup may put another face and size in these variables; the
  // settings in render_info stay as they were.
  std::snprintf(font, sizeof font, "%s", c->IconFont);
  uint32_t point_size = c->IconPtSize;
  (void)GetIconFontForText(s, caption.c_str(), nullptr, 0, font, &point_size);  // keeps the face on 0
  // The extension with its dot, or null when the name has none. It points into caption, which must
  // outlive the call below.
  const char* dot = std::strrchr(caption.c_str(), '.');
  uint32_t length = kIconCapacity;
  uint16_t width = 0, height = 0;
  std::string gif(kIconCapacity + 1, '\0');
  const uint16_t status = plat::AnnotateGifToBuffer(nullptr, caption.c_str(), gif.data(), &length, 1,
                                                    static_cast<int>(point_size), dot, nullptr, font, &width,
                                                    &height);
  // After a failure the image tag is still written, with empty data and the file name as its
  // alternative text, so the link is closed all the same.
  if (status) length = 0;
  // The size written to the page is read from the GIF itself, not taken from the drawing call.
  width = height = 0;
  if (length) (void)GetGIFSize(gif.data(), length, &width, &height);  // a bad header leaves 0 by 0
  // Base64 gives 4 characters for each 3 bytes begun; the 8 extra cover the last partial group.
  // 100 bytes need 136 characters and get 140.
  std::string base64(length / 3 * 4 + 8, '\0');
  const uint32_t n = length ? EncodeBase64(s, base64.data(), gif.data(), length, nullptr, 0, 0) : 0;
  base64.resize(n);
  const char* end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
  if (width && height)
    AppendOutputFormat(c, kMainOutput,
                       "<img border=\"0\" alt=\"%s\" src=\"data:image/gif;base64,%s\" width=\"%u\" height=\"%u\"%s></a>",
                       c->AttachmentFileNameHTML, base64.c_str(), width, height, end);
  else
    AppendOutputFormat(c, kMainOutput, "<img border=\"0\" alt=\"%s\" src=\"data:image/gif;base64,%s\"%s></a>",
                       c->AttachmentFileNameHTML, base64.c_str(), end);
  CatchUpMainCursor(c);
  return status;
}

uint16_t RenderAttachmentHotspot(render_info* c, hotspot_call* h) {
  cdrecord_info* begin = c->CurrentRecord;
  // Tested before the mode, so suppression applies whichever handling is set.
  if (c->OptionFlagsC & SuppressAttachments) {
    Suppressed(c, h);
    return 0;
  }
  const uint16_t mode = c->AttachmentHandling;
  if (c->MimeOutput && c->OutputFile && mode != HandlingDisk && mode != HandlingName && mode != HandlingRef) {
    // Left out of the body: the attachment travels as its own part.
    cdrecord_info* r = begin;
    while (r && r->record_type != kSigHotspotEnd) r = r->next;
    // Stops on the end record. If the run has none, the current record stays at the begin record
    // and the caller steps on into the content.
    if (r) c->CurrentRecord = r;
    return 0;
  }
  // Without data there is no name to link to; the caller goes on with the hotspot's content.
  if (RecordWord(begin, kHotspotDataLength) == 0) return 0;
  FillNames(c, begin);
  const attachment_wrapper w = ChooseAttachmentWrapper(c);
  switch (mode) {
    case HandlingIgnore: return 0;
    case HandlingDisk: return AttachmentToDisk(c, h, w);
    case HandlingName: return AttachmentByName(c, w);
    case HandlingRef: return AttachmentByReference(c, w);
    // Any mode not listed above becomes a server link.
    default: return ServerLink(c, h, w);
  }
}
