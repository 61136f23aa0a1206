// The HTML attributes record written as attributes of the element being
// written, border records as CSS, and record offsets in stored segments.
#include "render/element_attributes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/odsconv.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/text_conversion.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "zip/zip.h"

struct written_ids {
  std::set<std::string> ids;
};

namespace {

// The six texts in the order they are stored.
enum AttributeText { kId = 0, kClass, kStyle, kTitle, kExtra, kName, kTextCount };

// Option words of the library kept among the extra attributes.
constexpr const char* kLibraryKeys[] = {"Caption=", "TarnoDataTable=", "TarnoTH=", "TarnoTHEAD=",
                                        "TarnoTBODY=", "TarnoTFOOT=", "src="};

struct text_span {
  const char* text = nullptr;
  uint16_t length = 0;
};

// The six texts, each cut to what the record's stored length holds.
void SplitTexts(const uint8_t* record, text_span* spans) {
  const uint32_t size = ReadWord(record + kRecordLengthField);
  uint32_t at = html_attributes::kHead;
  for (int i = 0; i < kTextCount; ++i) {
    const uint32_t field = html_attributes::kLengths + 2u * static_cast<uint32_t>(i);
    uint32_t length = size >= field + 2 ? ReadWord(record + field) : 0;
    if (at >= size) length = 0;
    else if (length > size - at) length = size - at;
    spans[i] = {reinterpret_cast<const char*>(record) + at, static_cast<uint16_t>(length)};
    at += length;
  }
}

void WriteAttribute(render_info* c, const char* name, const text_span& value) {
  AppendOutputFormat(c, kMainOutput, " %s=\"", name);
  AppendTextAsHTML(c, value.text, value.length, nullptr, 0, 0, 0, 0, 0);
  AppendOutputString(c, kMainOutput, "\"");
}

void RemoveLibraryKeys(char* text) {
  for (const char* key : kLibraryKeys) {
    if (!*text) break;
    RemoveOption(text, key);
  }
}

void WriteQuotedExtra(render_info* c, const text_span& extra) {
  WriteStoredAttributes(c, QuotedExtraAttributes(extra.text, extra.length).c_str());
}

void WriteId(render_info* c, const text_span& id) {
  const std::string text(id.text, strnlen(id.text, id.length));
  AppendOutputString(c, kMainOutput, " id=\"");
  const std::string unique = UniqueRunId(c, text);
  AppendTextAsHTML(c, unique.data(), static_cast<uint32_t>(unique.size()), nullptr, 0, 0, 0, 0, 0);
  AppendOutputString(c, kMainOutput, "\"");
}

// Each attribute of stored extra attributes, values (quoted or bare) passed
// over: `visit` gets the offsets of its name and of its whole text, and
// ends the walk by answering true. True when a visit ended it.
template <typename Visit>
bool VisitStoredAttributes(const char* text, uint32_t length, Visit visit) {
  uint32_t i = 0;
  auto blank = [&] { return text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'; };
  while (i < length && text[i]) {
    while (i < length && blank()) ++i;
    const uint32_t name = i;
    while (i < length && text[i] && text[i] != '=' && !blank()) ++i;
    const uint32_t name_end = i;
    while (i < length && blank()) ++i;
    if (i < length && text[i] == '=') {
      ++i;
      while (i < length && blank()) ++i;
      const char quote = i < length && (text[i] == '"' || text[i] == '\'') ? text[i++] : '\0';
      while (i < length && text[i] && (quote ? text[i] != quote : !blank())) ++i;
      if (quote && i < length) ++i;
    }
    if (name_end > name && visit(name, name_end, i)) return true;
  }
  return false;
}

bool IsStoredEventName(const char* text, uint32_t name, uint32_t name_end) {
  return name_end - name > 2 && AsciiLower(text[name]) == 'o' && AsciiLower(text[name + 1]) == 'n';
}

// Whether the extra attributes name an event handler ("onclick=..."): the
// names of the text, values (quoted or bare) passed over.
bool HoldsEventAttribute(const char* text, uint32_t length) {
  return VisitStoredAttributes(text, length, [&](uint32_t name, uint32_t name_end, uint32_t) {
    return IsStoredEventName(text, name, name_end);
  });
}

// The extra attributes less their event handlers, each kept one after a
// blank as it stands.
std::string WithoutEventAttributes(const char* text, uint32_t length) {
  std::string kept;
  (void)VisitStoredAttributes(text, length, [&](uint32_t name, uint32_t name_end, uint32_t end) {
    if (!IsStoredEventName(text, name, name_end)) kept.append(" ").append(text + name, end - name);
    return false;
  });
  return kept;
}

// The names of the attributes of a quoted attribute text (" a=\"1\" b='2'
// c"), each with where its attribute begins (at its blank) and ends.
struct written_attribute {
  std::string name;
  size_t begin, end;
};

std::vector<written_attribute> AttributesOf(const std::string& text) {
  std::vector<written_attribute> out;
  for (size_t i = 0; i < text.size();) {
    const size_t begin = i;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t name = i;
    while (i < text.size() && text[i] != '=' && text[i] != ' ') ++i;
    const size_t name_end = i;
    if (i + 1 < text.size() && text[i] == '=' && (text[i + 1] == '"' || text[i + 1] == '\'')) {
      const size_t close = text.find(text[i + 1], i + 2);
      i = close == std::string::npos ? text.size() : close + 1;
    } else if (i < text.size() && text[i] == '=') {
      while (i < text.size() && text[i] != ' ') ++i;
    }
    if (name_end > name) out.push_back({text.substr(name, name_end - name), begin, i});
  }
  return out;
}

// The names the start tag open at the cursor has already (from its last
// "<" on), in lower case.
std::set<std::string> NamesInOpenTag(render_info* c) {
  std::set<std::string> names;
  const char* end = CatchUpMainCursor(c);
  const char* start = end;
  while (start > c->MainBuffer && start[-1] != '<' && start[-1] != '>') --start;
  if (start == c->MainBuffer || start[-1] != '<') return names;
  const std::string tag(start, end);
  const size_t blank = tag.find(' ');
  if (blank == std::string::npos) return names;
  for (written_attribute& a : AttributesOf(tag.substr(blank))) {
    for (char& ch : a.name) ch = AsciiLower(ch);
    names.insert(a.name);
  }
  return names;
}

// The quoted attributes without those whose names the open tag has, or
// that come again: XML takes a name once, and HTML keeps the first.
std::string WithoutRepeatedNames(render_info* c, const std::string& quoted) {
  std::set<std::string> names = NamesInOpenTag(c);
  std::string out;
  for (const written_attribute& a : AttributesOf(quoted))
    if (names.insert(a.name).second) out.append(quoted, a.begin, a.end - a.begin);
  return out;
}

// A style among the stored attributes joins the element's style where the
// writer gathers it (style_buffer, holding the record's style): in XHTML an
// element takes one style attribute, and the renderer writes its own.
void MoveStoredStyle(render_info* c, char* text, std::string* style) {
  // The value whole: the text is at most a record's extra text long.
  const size_t length = std::strlen(text);
  std::string value(length + 1, '\0');
  if (!GetOptionValueN(text, "style=", value.data(), static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX))) ||
      !value[0])
    return;
  value.resize(std::strlen(value.c_str()));
  RemoveOption(text, "style=");
  if (!style->empty() && style->back() != ';') *style += ';';
  *style += ConvertedTextHTML(c, value.data(), static_cast<uint32_t>(value.size()), nullptr, 0, 0, 0, 0, 0, 0);
}

}  // namespace

// A repeated id (real notes give several areas of one map the same id) gets
// "_2", "_3", ... after it.
std::string UniqueRunId(render_info* c, std::string id) {
  if (!c->WrittenIds) c->WrittenIds = new (std::nothrow) written_ids;
  if (!c->WrittenIds) return id;
  std::set<std::string>& ids = c->WrittenIds->ids;
  const std::string given = id;
  for (unsigned n = 2; ids.count(id); ++n) id = given + "_" + std::to_string(n);
  ids.insert(id);
  return id;
}

bool OpenTagHasAttribute(render_info* c, const char* name) { return NamesInOpenTag(c).count(name) != 0; }

void FreeWrittenIds(render_info* c) {
  delete c->WrittenIds;
  c->WrittenIds = nullptr;
}

std::string QuotedExtraAttributes(const char* text, uint32_t length, bool lower_case_names) {
  std::string out = " ";
  bool in_value = false;  // a bare value, quoted here
  char quote = '\0';      // the quote of a value quoted in the text
  for (uint32_t i = 0; i < length; ++i) {
    const char ch = text[i];
    const char next = i + 1 < length ? text[i + 1] : '\0';
    if (ch == '\0') break;
    if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else if (quote) {
      out += ch;
      if (ch == quote) quote = '\0';
    } else if (in_value && ch == ' ') {
      out += "\" ";
      in_value = false;
    } else if (in_value && (ch == '"' || ch == '\'')) out += "&quot;";
    else if (in_value) out += ch;
    else if (ch == '=' && (next == '"' || next == '\'')) {
      out += ch;
      out += next;
      quote = next;
      ++i;
    } else if (ch == '=') {
      out += "=\"";
      in_value = true;
    } else out += lower_case_names ? AsciiLower(ch) : ch;
  }
  if (in_value) out += "\"";
  if (quote) out += quote;  // a value the text leaves open ends with it
  return out;
}

void WriteStoredAttributes(render_info* c, const char* stored) {
  // Text the library's own keys were all of leaves no attribute, and no
  // blank to stand before the next one.
  const char* text = stored;
  if (!text[std::strspn(text, " ")]) return;
  auto length = static_cast<uint32_t>(std::strlen(text));
  // A page that can run no script keeps no event handler.
  std::string without_events;
  if (IsEpub2BookPage(c) && HoldsEventAttribute(text, length)) {
    without_events = WithoutEventAttributes(text, length);
    text = without_events.c_str();
    length = static_cast<uint32_t>(without_events.size());
    if (!length) return;
  }
  if (IsBookPage(c) && HoldsEventAttribute(text, length)) c->EPubZip->MarkScripted(c->EPubEntryName);
  CatchUpMainCursor(c);
  if (WritesXhtml(c)) {
    // XML takes quoted values only, names as XHTML spells them, each once
    AppendOutputString(c, kMainOutput, WithoutRepeatedNames(c, QuotedExtraAttributes(text, length, true)).c_str());
    return;
  }
  if (text[0] != ' ') AppendOutputString(c, kMainOutput, " ");
  AppendOutputString(c, kMainOutput, text);
}

std::string EventAttributeName(render_info* c, const char* name) {
  if (IsBookPage(c)) c->EPubZip->MarkScripted(c->EPubEntryName);
  std::string written = name;
  if (WritesXhtml(c))
    for (char& ch : written) ch = AsciiLower(ch);
  return written;
}

bool IsEpub2BookPage(const render_info* c) { return IsBookPage(c) && !c->EPubZip->scriptedPages; }

bool ScriptCallsAsClasses(const render_info* c) {
  return (c->OptionFlagsF & genopt::PseudoJavaScript) || IsEpub2BookPage(c);
}

uint16_t WriteIdNameAttributes(const uint8_t* record, render_info* c, char* extra_text,
                               std::string* style) {
  if (!record || !c) return 0;
  text_span t[kTextCount];
  SplitTexts(record, t);
  CatchUpMainCursor(c);
  if (t[kId].length) WriteId(c, t[kId]);
  // XHTML 5 knows a name on form controls only, which these records never
  // describe: the id alone names the element there.
  if (t[kName].length && !WritesXhtml(c)) WriteAttribute(c, "name", t[kName]);
  if (t[kClass].length) WriteAttribute(c, "class", t[kClass]);
  if (t[kStyle].length) {
    if (style)
      *style += ConvertedTextHTML(c, t[kStyle].text, t[kStyle].length, nullptr, 0, 0, 0, 0, 0, 0);
    else
      WriteAttribute(c, "style", t[kStyle]);
  }
  if (t[kTitle].length) WriteAttribute(c, "title", t[kTitle]);
  if (t[kExtra].length) {
    CatchUpMainCursor(c);
    if (extra_text) {
      RemoveLibraryKeys(extra_text);
      if (style && WritesXhtml(c)) MoveStoredStyle(c, extra_text, style);
      WriteStoredAttributes(c, extra_text);
    } else if (c->OptionFlagsC & genopt::AutoQuoteHTMLParams) {
      WriteQuotedExtra(c, t[kExtra]);
    } else {
      auto* copy = static_cast<char*>(
          KavelAllocate(c->Session, __LINE__, __FILE__, t[kExtra].length + 1u, 0));
      if (!copy) {
        // the run ends with the shortage, as a write that did not fit does
        if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
        return kStatusOutOfMemory;
      }
      std::memcpy(copy, t[kExtra].text, t[kExtra].length);
      copy[t[kExtra].length] = '\0';
      RemoveLibraryKeys(copy);
      if (style && WritesXhtml(c)) MoveStoredStyle(c, copy, style);
      WriteStoredAttributes(c, copy);
      KavelDeallocate(c->Session, __LINE__, __FILE__, copy);
    }
  }
  CatchUpMainCursor(c);
  return 0;
}

namespace {

constexpr uint16_t kColourRGB = 0x0001;

const char* const kBorderStyles[] = {"none",  "solid", "double", "inset", "outset",
                                     "ridge", "groove", "dotted", "dashed"};

struct sides {
  unsigned top, left, bottom, right;
  bool equal() const { return top == left && left == bottom && bottom == right; }
  unsigned sum() const { return top + left + bottom + right; }
};

sides ReadSides(const uint8_t* b, uint32_t at) {
  return {ReadWord(b + at), ReadWord(b + at + 2), ReadWord(b + at + 4), ReadWord(b + at + 6)};
}

std::string Format(const char* format, unsigned a, unsigned b = 0, unsigned c = 0,
                   unsigned d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// Margin or padding: one value when all four agree, four when they differ.
std::string SpacingCSS(const char* name, const sides& s) {
  if (s.sum() == 0) return "";
  if (s.equal()) return Format((std::string(name) + ":%upx;").c_str(), s.top);
  return Format((std::string(name) + ": %upx %upx %upx %upx;").c_str(), s.top, s.right, s.bottom,
                s.left);
}

std::string BorderCSS(const uint8_t* b, render_info* c) {
  const uint16_t code = ReadWord(b + border::kStyle);
  const sides width = ReadSides(b, border::kWidthTop);
  const bool shadow = ReadWord(b + border::kBorderFlags) & border::kDropShadow;
  const bool box = c->CSS3Features & genopt::CSS3Box;
  const unsigned shadow_width = ReadWord(b + border::kShadowWidth);
  const uint8_t* colour = b + border::kColour;
  const bool black = colour[2] == 0 && colour[3] == 0 && colour[4] == 0;
  const char* grey = (c->CSS3Features & genopt::CSS3Rgba) ? "border-color:rgba(211,211,211,0.5);"
                                                          : "border-color:rgb(211,211,211);";

  const char* word = (shadow && code <= 1) ? "inset"
                     : code < sizeof kBorderStyles / sizeof *kBorderStyles ? kBorderStyles[code]
                                                                          : "solid";
  std::string css = "border-style:";
  if (width.equal() || (!shadow && code == 0)) {
    css += word;
  } else {
    auto side = [&](unsigned w) { return w ? word : "none"; };
    css += std::string(side(width.top)) + " " + side(width.right) + " " + side(width.bottom) +
           " " + side(width.left);
  }
  css += ";";
  if (shadow && box) {
    if (c->OptionFlagsD & genopt::LogImprovements) ++c->ImprovementCount;
    css += Format("box-shadow: %upx %upx %upx #888888;", shadow_width / 2, shadow_width / 2,
                  shadow_width / 3);
  }
  if (!shadow || !black) {
    if (ReadWord(colour) & kColourRGB)
      css += Format("border-color:rgb(%u,%u,%u);", colour[2], colour[3], colour[4]);
    else if (shadow && !box)
      css += grey;
  } else if (!box) {
    css += grey;
  }
  if (width.equal()) {
    if (box)
      css += Format("border-width: %upx %upx %upx %upx;", width.top, width.right, width.bottom,
                    width.left);
    else if (shadow && width.top <= 11)
      css += Format("border-width: %upx %upx %upx %upx;", width.top, 6, 6, width.left);
    else
      css += Format("border-width:%upx;", width.top);
  } else if (!shadow) {
    css += Format("border-width: %upx %upx %upx %upx;", width.top, width.right, width.bottom,
                  width.left);
  } else if (!box) {
    css += "border-width:0px 6px 6px 0px;";
  }
  css += SpacingCSS("margin", ReadSides(b, border::kOuterTop));
  css += SpacingCSS("padding", ReadSides(b, border::kPaddingTop));
  return css;
}

}  // namespace

std::string TableBorderCSS(const uint8_t* record, render_info* c) {
  std::string out = " ";
  if (!record || !c) return out;
  // Fields that a short record lacks read as 0.
  uint8_t b[border::kLength] = {};
  std::memcpy(b, record, std::min<uint32_t>(ReadWord(record + kRecordLengthField), border::kLength));
  const std::string css = BorderCSS(b, c);
  out.append(css.c_str(), std::min(std::strlen(css.c_str()), static_cast<size_t>(kScratchTextSize - 2)));
  return out;
}

uint16_t RunCanonicalLength(KavelRTItem* item, const rtsegment_info* segment,
                            const cdrecord_info* record) {
  uint32_t offset = plat::OdsLength(0);
  for (const cdrecord_info* r = record; r; r = r->prev) {
    uint32_t length = r->record_length;
    if (item) {
      const auto host = static_cast<uint16_t>(r->record_length);
      length = length + ItemCalls().CanonicalLength(item, r->record_type, host) -
               ItemCalls().NonCanonicalLength(item, r->record_type, host);
    }
    offset += (length + 1) & ~1u;
    if (!segment || r->record_number <= segment->first_record_number) break;
  }
  return static_cast<uint16_t>(offset);
}
