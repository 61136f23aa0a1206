// Small helpers of the paragraph renderers.
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "html/import/import.h"
#include "render/element_stack.h"
#include "render/output_buffers.h"
#include "render/paragraph_internal.h"
#include "render/stream_driver.h"
#include "render/text_conversion.h"
#include "session/session.h"

using namespace pararec;

int CloseIfOpen(render_info* c, const char* tag, int list_bound) {
  // What encloses an open section stays open over its body: the section's
  // content div is closed first.
  const uint32_t open = OpenElementCount(c, 0), enclosing = SectionEnclosingElements(c);
  if (!IsElementOpenWithinNewest(c, 0, tag, nullptr, nullptr, open > enclosing ? open - enclosing : 0)) return 0;
  return CloseOpenElements(c, 0, tag, 1, 1, nullptr, nullptr, 0, 0, list_bound);
}

bool StartsTableOrGraphic(const cdrecord_info* r) {
  const uint16_t s = Sig(r);
  if (s == kSigPreTable || s == kSigTableBegin || s == kSigNestedTableBegin || s == kSigGraphic) return true;
  if (s != kSigBegin) return false;
  const uint16_t named = Word(r, 4);
  return named == kSigPreTable || named == kSigTableBegin || named == kSigNestedTableBegin ||
         named == kSigGraphic;
}

const char* RestoredElement(const css_rule* rule) {
  if (!rule || !rule->selector || !rule->selector->element) return "";
  const char* name = rule->selector->element;
  // Element names come from the document: only plain tag names are written.
  if (!IsAsciiLetter(name[0]) || std::strlen(name) > 32) return "";
  for (const char* p = name; *p; ++p)
    if (!IsAsciiAlnum(*p) && *p != '-') return "";
  return name;
}

const char* RestoredClass(const css_rule* rule) {
  if (!rule || !rule->selector) return nullptr;
  const css_condition* first = rule->selector->conditions;
  if (!first || !first->name || CompareAsciiNoCase(first->name, "class") != 0) return nullptr;
  return first->value && *first->value ? first->value : nullptr;
}

void AppendEscapedAttribute(render_info* c, const char* value, uint32_t length) {
  // The value lies in one record; a character escaped takes at most ten bytes.
  const auto taken = static_cast<uint16_t>(std::min<uint32_t>(length, UINT16_MAX));
  std::string escaped(size_t{taken} * 10 + 1, '\0');
  EscapeTextForHTML(c->Session, c->CharsetNum, value, taken, escaped.data(), static_cast<uint32_t>(escaped.size()),
                    1, 0, 0, 0, 0);
  std::string out;
  for (const char* p = escaped.c_str(); *p; ++p) {
    if (*p == '\'') out += "&#39;";
    else out += *p;
  }
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, out.c_str());
}

const char* TinyTextLineHeight(render_info* c, const cdrecord_info* reference, char* text) {
  text[0] = '\0';
  const cdrecord_info* next = reference ? reference->next : nullptr;
  if (IsTextSignature(Sig(next)) && next->record_length >= 8 && Byte(next, 7) < 4) {
    // A size of 0 is written as the smallest line, never a negative one.
    const unsigned size = Byte(next, 7) ? Byte(next, 7) : 1;
    std::snprintf(text, 32, "line-height:%upx;", (size - 1) * 3 + 1);
    c->LineHeightOverride = 1;
  } else if (c->LineHeightOverride) {
    std::strcpy(text, "line-height:normal;");
    c->LineHeightOverride = 0;
  }
  return text;
}
