// Values of the look-ups held for the converters.
#include "html/import/style_value.h"

#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/paragraph_spacing.h"
#include "html/parser/parser.h"

StyleValue::~StyleValue() {
  // A move nulls the old value's text_ but leaves its owned_ set, so the text_ test keeps a
  // moved-from value from freeing the new holder's buffer.
  if (owned_ && text_) HtmlFree(text_);
}

StyleValue StyleOf(const html_import_context* import, html_node* node, const char* property,
                   const char* attribute, int ancestors) {
  int32_t owned = 0;
  uint16_t source = 0;
  char* text = StyleAttrElem(node, property, attribute, nullptr, nullptr, nullptr, nullptr, &source, ancestors,
                             &owned, import->style_sheet, import->second_sheet);
  // The owned flag is dropped when there is no text; source stays 0 unless StyleAttrElem sets it.
  return StyleValue(text, text ? owned : 0, source);
}

StyleValue ElementStyleOf(const html_import_context* import, html_node* node, const char* property) {
  int32_t owned = 0;
  char* text = GetStyleValue(node, property, &owned, import->style_sheet, import->second_sheet);
  // GetStyleValue takes no source argument, so the source is derived from whether text came back.
  return StyleValue(text, text ? owned : 0, text ? kStyleFromCss : kStyleFromNowhere);
}

StyleValue InlineStyleOf(html_node* node, const char* property) {
  int32_t owned = 0;
  // Passing null for both sheets means no import context is needed.
  char* text = GetStyleValue(node, property, &owned, nullptr, nullptr);
  return StyleValue(text, text ? owned : 0, text ? kStyleFromCss : kStyleFromNowhere);
}
