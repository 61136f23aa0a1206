// Hotspots that become an anchor around their content: URL hotspots, link
// hotspots over Notes links, hot regions with script events or a wiki
// target, and the resource records (0xFFF6) that name a URL or a Notes link.
// Texts from the document are escaped wherever they land in an attribute.
#include <algorithm>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kScriptHotspot = 2, kLinkHotspot = 11;
constexpr uint32_t kDocLinks = 0x1, kFormula = 0x10, kVezuzFlag = 0x100, kURLFlag = 0x1000,
                   kHasEvents = 0x200000;
constexpr uint16_t kResourceURL = 1, kResourceNotesLink = 2;
constexpr uint16_t kVezuzScript = 3, kJavaScript = 4;
// Offsets of the HTML attributes record (0xFF7A): the lengths of id, class,
// style, title, extra and name, then the texts in that order.
constexpr uint32_t kAttrLengths = 4, kAttrTexts = 26, kAttrClass = 1, kAttrTitle = 3;

const char* Bytes(const cdrecord_info* r, uint32_t at) { return reinterpret_cast<const char*>(r->data + at); }

bool IsLinkEnd(uint16_t s) {
  return s == kSigHotspotEndV4 || s == kSigHotspotEnd || s == kSigHotspotContinuationEnd ||
         IsTableEndSignature(s) || IsTableCellSignature(s);
}

bool IsDocLinkRecord(uint16_t s) {
  return s == kSigDocLinkInline || s == kSigDocLinkIndexed || s == kSigResource;
}

// Text of `length` bytes at `at`, bounded by the record.
std::string RecordText(const cdrecord_info* r, uint32_t at, uint32_t length) {
  if (r->record_length <= at) return {};
  return std::string(Bytes(r, at), std::min(length, r->record_length - at));
}

// The URL of a hotspot's data or a resource record: the formula's result
// (empty when it cannot be evaluated), or the text itself.
std::string URLText(render_info* c, const std::string& data, bool formula) {
  if (!formula) return std::string(data.c_str());
  // The data lies in one record: it is never longer than a record is.
  const size_t n = std::min<size_t>(data.size(), UINT16_MAX);
  const formula_text result = EvaluateCompiledFormula(c, data.data(), static_cast<uint16_t>(n));
  return std::string(result.text.c_str());
}

// The URL as HTML text: characters of the output set, "&", quotes and angle
// brackets as entities, line ends left out.
std::string ConvertedURL(render_info* c, const std::string& url) {
  if (url.empty()) return {};
  return ConvertedTextHTML(c, url.data(), static_cast<uint32_t>(url.size()), nullptr, 1, 0, 0, 0, 0, 0);
}

// The host's answer to QueryLinkData for a URL (kind 2), empty when it
// gives none.
std::string AskHostForURL(render_info* c, const std::string& url) {
  std::string text = url;
  text.push_back('\0');
  char none[1] = {'\0'}, none2[1] = {'\0'}, none3[1] = {'\0'}, none4[1] = {'\0'}, none5[1] = {'\0'};
  if (c->CollectionBeingExported) {
    KavelCollection* k = c->CollectionBeingExported;
    CollectionCalls().RaiseQueryLinkData(k, 2, none, none2, none3, text.data(), none4, none5);
    return k->EventResultTexts[0] ? k->EventResultTexts[0] : "";
  }
  if (!c->RenderedChunk) return {};
  KavelRTChunk* chunk = c->RenderedChunk;
  ItemCalls().CleanupEventRetString(chunk, 1);
  ItemCalls().RaiseQueryLinkData(chunk, 2, none, none2, none3, text.data(), none4, none5);
  return chunk->EventRetString[0] ? chunk->EventRetString[0] : "";
}

// Writes "<a href=\"...\"" for the URL; false when no anchor opens (an empty
// URL, or the host gave no answer).
bool OpenURLAnchor(render_info* c, const std::string& url) {
  CatchUpMainCursor(c);
  if (c->OptionFlagsA & RaiseLinkEventURL) {
    const std::string answer = AskHostForURL(c, url);
    if (answer.empty()) return false;
    AppendOutputString(c, kMainOutput, "<a href=\"");
    WriteAttributeText(c, answer.data(), static_cast<uint32_t>(answer.size()));
    AppendOutputString(c, kMainOutput, "\"");
    return true;
  }
  const std::string converted = ConvertedURL(c, url);
  if (converted.empty()) return false;
  const std::string href = URLFilePath(c, converted);
  AppendOutputString(c, kMainOutput, "<a href=\"");
  AppendOutputString(c, kMainOutput, href.c_str());
  AppendOutputString(c, kMainOutput, "\"");
  return true;
}

// A target frame record's attribute, when its name is accepted.
bool WriteTarget(render_info* c, const cdrecord_info* r) {
  const std::string name = RecordText(r, kTargetFrameName, RecordWord(r, kTargetFrameLength));
  const std::string shown(name.c_str());
  if (!IsTargetFrameWritten(c, shown.data(), static_cast<uint16_t>(shown.size()))) return false;
  AppendOutputString(c, kMainOutput, " target=\"");
  WriteAttributeText(c, shown.data(), static_cast<uint32_t>(shown.size()));
  AppendOutputString(c, kMainOutput, "\"");
  return true;
}

// Target frames and HTML attributes of the records after `begin`, up to its
// end.
void WriteTargetsAndAttributes(render_info* c, hotspot_call* h, const cdrecord_info* begin) {
  for (const cdrecord_info* r = begin->next; r && !IsLinkEnd(r->record_type); r = r->next) {
    CatchUpMainCursor(c);
    if (r->record_type == kSigTargetFrame) {
      if (WriteTarget(c, r)) h->target_written = 1;
    } else if (r->record_type == kSigHtmlAttributes) {
      (void)WriteIdNameAttributes(r->data, c, nullptr, nullptr);  // 263 only when memory is short
    }
  }
  CatchUpMainCursor(c);
}

void EndOpeningTag(render_info* c, hotspot_call* h) {
  AppendOutputString(c, kMainOutput, ">");
  RememberAnchorEnd(h, CatchUpMainCursor(c));
}

// The output ends with ">" of a tag just written: it is taken back so that
// more attributes join the tag.
void ReopenTag(render_info* c) {
  char* end = CatchUpMainCursor(c);
  if (end > c->MainBuffer && end[-1] == '>') {
    *--end = '\0';
    c->MainCursor = end;
  }
}

uint16_t URLHotspot(render_info* c, hotspot_call* h, cdrecord_info* begin) {
  const uint32_t flags = RecordDword(begin, kHotspotFlags);
  const std::string data = RecordText(begin, kHotspotData, RecordWord(begin, kHotspotDataLength));
  const std::string url = URLText(c, data, flags & kFormula);
  c->HotspotLinkOpen = 1;
  if (!OpenURLAnchor(c, url)) return 0;
  WriteTargetsAndAttributes(c, h, begin);
  EndOpeningTag(c, h);
  PushOpenElement(c, 0, "</a>");
  h->link_open = 1;
  return 0;
}

uint16_t DocLinkHotspot(render_info* c, hotspot_call* h, cdrecord_info* begin) {
  CatchUpMainCursor(c);
  h->same_note = 0;
  h->target_written = 0;
  const bool disabled = c->OptionFlagsB & DisableDoclinks;
  uint16_t status = 0;
  // One anchor, the first link record's, whose tag the targets and
  // attributes then join; without one no anchor opens and nothing joins.
  bool opened = false;
  cdrecord_info* r = begin->next;
  for (; r && !IsLinkEnd(r->record_type) && !opened; r = r->next) {
    if (!IsDocLinkRecord(r->record_type)) continue;
    char* before = CatchUpMainCursor(c);
    c->CurrentRecord = r;
    const uint16_t s = ProcessXMLDoclink(c, h->enclosing, h->level, 0, &h->same_note);
    if (s && !status) status = s;
    c->CurrentRecord = begin;
    char* after = CatchUpMainCursor(c);
    opened = !disabled && after != before && after[-1] == '>';
    if (opened) ReopenTag(c);
  }
  if (opened) {
    WriteTargetsAndAttributes(c, h, begin);
    if (h->same_note && !h->target_written) AppendOutputString(c, kMainOutput, " target=\"_self\"");
    EndOpeningTag(c, h);
  }
  h->same_note = 0;
  h->target_written = 0;
  for (r = begin->next; r && !IsLinkEnd(r->record_type);) {
    if (!IsTextSignature(r->record_type)) {
      r = r->next;
      continue;
    }
    c->CurrentRecord = r;
    (void)ProcessXMLText(c, begin->record_type, 0, 0);  // always 0
    r = c->CurrentRecord == r ? r->next : c->CurrentRecord;
  }
  c->CurrentRecord = r;
  if (r && (r->record_type == kSigHotspotEndV4 || r->record_type == kSigHotspotEnd ||
            r->record_type == kSigHotspotContinuationEnd)) {
    if (c->HotspotDepth > 0) --c->HotspotDepth;
    c->CurrentRecord = r->next;
  } else if (r && c->HotspotDepth > 0 && !c->HotspotBeginRecords[c->HotspotDepth]) {
    --c->HotspotDepth;
  }
  if (opened) AppendOutputString(c, kMainOutput, "</a>");
  CatchUpMainCursor(c);
  if (h->started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
  h->done = true;
  h->result = status;
  return status;
}

void DisabledScriptNote(render_info* c, hotspot_call* h, const cdrecord_info* begin, uint32_t flags) {
  h->anchor_start = nullptr;
  std::string note = " (disabled ";
  if (flags & kHasEvents) {
    for (const cdrecord_info* r = begin->next; r && !IsLinkEnd(r->record_type); r = r->next) {
      if (r->record_type != kSigScriptEvent) continue;
      const uint16_t language = RecordWord(r, kScriptEventLanguage);
      if (language == kJavaScript) note += "JavaScript ";
      if (language == kVezuzScript) note += "VezuzScript ";
    }
  } else if (flags & kVezuzFlag) {
    note += "VezuzScript ";
  }
  note += "script)";
  std::memset(c->DisabledScriptNote, 0, sizeof c->DisabledScriptNote);
  std::memcpy(c->DisabledScriptNote, note.data(), std::min(note.size(), sizeof c->DisabledScriptNote - 1));
}

const char* EventName(uint16_t type) {
  static const char* const kNames[] = {"OnClick",    "OnClick",   "OnDblClick", "OnMouseDown", "OnMouseUp",
                                       "OnMouseOver", "OnMouseMove", "OnMouseOut", "OnKeyPress", "OnKeyDown",
                                       "OnKeyUp",    "OnFocus",   "OnBlur",     "OnLoad",      "OnUnload",
                                       "Header",     "OnSubmit",  "OnReset",    "OnChange",    "OnError",
                                       "OnHelp",     "OnSelect"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "OnClick";
}

// The script of an event from the parts that follow it, as attribute text.
void WriteScript(render_info* c, const cdrecord_info* event) {
  uint32_t remaining = RecordDword(event, kScriptEventLength);
  for (const cdrecord_info* p = event->next; p && remaining && p->record_type == kSigBlobPart; p = p->next) {
    const uint32_t room = p->record_length > kBlobPartData ? p->record_length - kBlobPartData : 0;
    const uint32_t part = std::min<uint32_t>(RecordWord(p, kBlobPartLength), room);
    const uint32_t n = std::min(remaining, part);
    AppendTextAsHTML(c, Bytes(p, kBlobPartData), static_cast<uint16_t>(n), nullptr, 1, 0, 0, 0, 0);
    remaining = remaining < part ? 0 : remaining - part;
  }
}

void ScriptEvents(render_info* c, hotspot_call* h, const cdrecord_info* begin) {
  for (const cdrecord_info* r = begin->next; r && !IsLinkEnd(r->record_type); r = r->next) {
    if (r->record_type != kSigScriptEvent || RecordWord(r, kScriptEventLanguage) != kJavaScript) continue;
    CatchUpMainCursor(c);
    if (h->link_open) {
      AppendOutputString(c, kMainOutput, " ");
    } else {
      AppendOutputString(c, kMainOutput, "<a href=\"\" ");
      c->HotspotLinkOpen = 1;
      PushOpenElement(c, 0, "</a>");
      h->link_open = 1;
    }
    AppendOutputFormat(c, kMainOutput, "%s=\"", EventAttributeName(c, EventName(RecordWord(r, kScriptEventType))).c_str());
    WriteScript(c, r);
    char* end = CatchUpMainCursor(c);
    if (!(end > c->MainBuffer && end[-1] == ';')) AppendOutputString(c, kMainOutput, "; ");
    AppendOutputString(c, kMainOutput, "return false;\"");
  }
  if (h->link_open) EndOpeningTag(c, h);
}

// The class and title texts of the first HTML attributes record before the
// hotspot's end.
bool WikiTitle(const cdrecord_info* from, std::string* title) {
  for (const cdrecord_info* r = from; r && !IsLinkEnd(r->record_type); r = r->next) {
    if (r->record_type != kSigHtmlAttributes) continue;
    uint32_t at = kAttrTexts;
    std::string texts[6];
    for (uint32_t k = 0; k < 6; ++k) {
      const uint16_t n = RecordWord(r, kAttrLengths + 2 * k);
      texts[k] = RecordText(r, at, n);
      at += n;
    }
    const std::string& klass = texts[kAttrClass];
    static const char kWiki[] = "WikiLink";
    if (klass.empty() || klass.size() > sizeof kWiki - 1 ||
        CompareAsciiNoCaseUpTo(klass.c_str(), kWiki, klass.size()) != 0 || texts[kAttrTitle].empty())
      return false;
    *title = texts[kAttrTitle];
    return true;
  }
  return false;
}

// A text for a script string inside a double-quoted attribute: backslashes
// and quotes escaped for the script, then the whole for the attribute.
std::string ScriptString(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\' || ch == '"' || ch == '\'') out += '\\';
    if (ch == '\r' || ch == '\n') continue;
    out += ch;
  }
  return out;
}

void WikiLink(render_info* c, hotspot_call* h, const cdrecord_info* from, bool remember_end) {
  if (!c->WikiBase) return;
  std::string title;
  if (!WikiTitle(from, &title)) return;
  CatchUpMainCursor(c);
  char value[16] = "";
  const option_pairs_info& p = c->OptionPairs;
  const bool script = GetPairValueN(p.names, p.lengths, p.count, "UseJavaScript=", value, sizeof value - 1) &&
                      CompareAsciiNoCase(value, "no") != 0;
  if (!script) {
    std::string url = std::string("http:") + c->WikiBase;
    for (char ch : title) url += ch == ' ' ? '+' : ch;
    AppendOutputString(c, kMainOutput, "<a href=\"");
    WriteAttributeText(c, url.data(), static_cast<uint32_t>(url.size()));
    AppendOutputString(c, kMainOutput, "\" class=\"WikiLink\" target=\"_top\">");
  } else {
    const std::string code = "var newWin = window.open(\"" + ScriptString(c->WikiBase) +
                             "\"); newWin.document.getElementsByName(\"Subject\")[0].value = \"" +
                             ScriptString(title) + "\";";
    AppendOutputString(c, kMainOutput, "<a href=\"\" class=\"WikiLink\" ");
    AppendOutputString(c, kMainOutput, (EventAttributeName(c, "onClick") + "=\"").c_str());
    WriteAttributeText(c, code.data(), static_cast<uint32_t>(code.size()));
    AppendOutputString(c, kMainOutput, "; return false;\">");
  }
  char* end = CatchUpMainCursor(c);
  PushOpenElement(c, 0, "</a>");
  h->link_open = 1;
  if (remember_end) RememberAnchorEnd(h, end);
}

// A Notes link of a resource record: the link's opening with the targets
// and attributes of the hotspot.
uint16_t ResourceNotesLink(render_info* c, hotspot_call* h, cdrecord_info* resource) {
  c->HotspotLinkOpen = 1;
  WikiLink(c, h, resource->next, false);
  if (h->link_open && IsElementOpen(c, 0, "</a>", 1)) return 0;
  h->same_note = 0;
  h->target_written = 0;
  char* before = CatchUpMainCursor(c);
  const uint16_t status = ProcessXMLDoclink(c, h->enclosing, h->level, 0, &h->same_note);
  if (c->OptionFlagsB & DisableDoclinks) return status;
  if (CatchUpMainCursor(c) == before) return status;  // no opening was written
  PushOpenElement(c, 0, "</a>");
  h->link_open = 1;
  ReopenTag(c);
  WriteTargetsAndAttributes(c, h, resource);
  if (h->same_note && !h->target_written) AppendOutputString(c, kMainOutput, " target=\"_self\"");
  AppendOutputString(c, kMainOutput, ">");
  CatchUpMainCursor(c);
  return status;
}

uint16_t ResourceURL(render_info* c, hotspot_call* h, cdrecord_info* r) {
  if (!(c->OptionFlagsC & SuppressLinks)) {
    const uint32_t server = RecordWord(r, resource_ref::kServerHintLength), file = RecordWord(r, resource_ref::kFileHintLength);
    const std::string data = RecordText(r, resource_ref::kTexts + server + file, RecordWord(r, resource_ref::kNameLength));
    const std::string url = URLText(c, data, RecordDword(r, resource_ref::kFlags) & 1);
    if (OpenURLAnchor(c, url)) {
      c->HotspotLinkOpen = 1;
      PushOpenElement(c, 0, "</a>");
      WriteTargetsAndAttributes(c, h, r);
      EndOpeningTag(c, h);
    }
  }
  // Set in every case: a later link record of the hotspot opens nothing.
  h->link_open = 1;
  return 0;
}

}  // namespace

uint16_t RenderHotspotLinkKinds(render_info* c, hotspot_call* h) {
  cdrecord_info* begin = c->CurrentRecord;
  const uint16_t type = RecordWord(begin, kHotspotKind);
  const uint32_t flags = RecordDword(begin, kHotspotFlags);
  if (type == kLinkHotspot && (flags & kURLFlag)) return URLHotspot(c, h, begin);
  if (type == kLinkHotspot && (flags & kDocLinks)) return DocLinkHotspot(c, h, begin);
  if (type != kScriptHotspot) return 0;
  if (c->OptionFlagsE & BrixLinksMode) {
    DisabledScriptNote(c, h, begin, flags);
  } else if (flags & kHasEvents) {
    ScriptEvents(c, h, begin);
  } else if ((flags & kFormula) && c->WikiBase) {
    WikiLink(c, h, begin->next, true);
  }
  return 0;
}

uint16_t RenderHotspotResource(render_info* c, hotspot_call* h) {
  cdrecord_info* r = c->CurrentRecord;
  uint16_t status = 0;
  const uint16_t kind = RecordWord(r, resource_ref::kType);
  if (kind == kResourceURL) status = ResourceURL(c, h, r);
  if (kind == kResourceNotesLink) status = ResourceNotesLink(c, h, r);
  c->CurrentRecord = r;
  StepHotspot(c);
  return status;
}
