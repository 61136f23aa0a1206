// A CSS value as the look-ups hand it out, freed when it goes when it is a
// copy, and the look-ups of the import's converters that give one.
#pragma once
#include <cstdint>
#include <string>

struct html_import_context;
struct html_node;

class StyleValue {
 public:
  StyleValue(char* text, int32_t owned, uint16_t source = 0) : text_(text), owned_(owned), source_(source) {}
  ~StyleValue();
  StyleValue(StyleValue&& other) noexcept : text_(other.text_), owned_(other.owned_), source_(other.source_) {
    other.text_ = nullptr;
  }
  StyleValue(const StyleValue&) = delete;
  StyleValue& operator=(const StyleValue&) = delete;
  StyleValue& operator=(StyleValue&&) = delete;
  explicit operator bool() const { return text_ != nullptr; }
  const char* get() const { return text_; }
  // Where StyleAttrElem found it (kStyleFrom...).
  uint16_t source() const { return source_; }

 private:
  char* text_;
  int32_t owned_;
  uint16_t source_;
};

// StyleAttrElem with the import's style sheets, without element names; the
// HTML attribute may be null.
StyleValue StyleOf(const html_import_context* import, html_node* node, const char* property,
                   const char* attribute, int ancestors);
// GetStyleValue of the node with the import's style sheets.
StyleValue ElementStyleOf(const html_import_context* import, html_node* node, const char* property);
// GetStyleValue of the node's own style attribute alone.
StyleValue InlineStyleOf(html_node* node, const char* property);

// The colours of a "linear-gradient(" background: the first after its first
// comma, the second after the next one (an rgb() form through its
// parenthesis, else up to a comma, blank or semicolon; `absent` when there
// is none); direction 2 toward the bottom, else 1. Direction 0 and no
// colours when the value holds no gradient with a colour.
struct LinearGradient {
  std::string first;
  std::string second;
  uint32_t direction = 0;
};
LinearGradient ReadLinearGradient(const char* background, const char* absent);
