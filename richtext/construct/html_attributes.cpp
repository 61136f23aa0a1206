// The HTML attribute record of an element read from a property text.
#include <cstring>
#include <string>

#include "richtext/construct/element_attributes.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/record_buffer.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Reads HTML attribute texts from a property text and lays them out behind a fixed head: a length
// word for each, then the texts end to end in the order of these keys. HtmlAttributeTexts carries
// the values and their total size from reading to layout. ParseHTMLAttributeProperties fills a
// record its caller supplies, while WriteHtmlAttributeRecord sizes, fills and appends its own.
constexpr const char* kKeys[html_attributes::kCount] = {"HTMLID=",    "HTMLClass=", "HTMLStyle=",
                                                        "HTMLTitle=", "HTMLOther=", "HTMLName="};
// Index of "HTMLName=" in kKeys; the two must change together.
constexpr int kName = 5;

// The whole value: a record that cannot hold the texts refuses them.
bool ReadValue(const char* properties, const std::string& key, std::string* value) {
  return GetOptionValueWhole(properties, key.c_str(), value);
}

// The texts share a 4,096-byte scratch with the head: more does not fit.
bool TextsFitRecord(const HtmlAttributeTexts& texts) { return texts.total <= html_attributes::kTextsMax; }

}  // namespace

HtmlAttributeTexts ReadHtmlAttributeTexts(const char* properties, const char* prefix, int name_fallback) {
  HtmlAttributeTexts texts;
  if (!properties) return texts;
  const std::string stem = prefix ? prefix : "";
  for (int i = 0; i < html_attributes::kCount; ++i) {
    const bool present = ReadValue(properties, stem + kKeys[i], &texts.values[i]);
    // The prefix applies to the fallback as well: with "Hotspot", a missing "HotspotHTMLName=" is
    // looked up as "HotspotName=".
    if (!present && i == kName && name_fallback)
      ReadValue(properties, stem + "Name=", &texts.values[i]);
    texts.total += uint32_t(texts.values[i].size());
  }
  return texts;
}

// The record must have room for the head plus texts.total bytes, as nothing is checked here. The
// type word at 0 is left alone.
void LayOutHtmlAttributes(uint8_t* record, const HtmlAttributeTexts& texts) {
  uint32_t at = html_attributes::kHead;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    const std::string& value = texts.values[i];
    PutWord(record, html_attributes::kLengths + 2 * i, uint16_t(value.size()));
    std::memcpy(record + at, value.data(), value.size());
    at += uint32_t(value.size());
  }
  PutWord(record, 2, uint16_t(at));
}

int ParseHTMLAttributeProperties(RAZAviZiredod*, uint8_t* record, const char* prefix,
                                 const char* properties) {
  if (!record) return 0;
  const HtmlAttributeTexts texts = ReadHtmlAttributeTexts(properties, prefix, 1);
  // Returns before the record is touched. A 0 for empty texts comes later, after the head's
  // lengths have been written.
  if (!TextsFitRecord(texts)) return 0;
  LayOutHtmlAttributes(record, texts);
  return texts.total > 0 ? 1 : 0;
}

[[nodiscard]] plat::STATUS WriteHtmlAttributeRecord(RAZAviZiredod* session, uint16_t signature, const char* prefix,
                                                    const char* properties, cdwriter_info* writer) {
  const HtmlAttributeTexts texts = ReadHtmlAttributeTexts(properties, prefix, 1);
  // No text means no record, which counts as success.
  if (!texts.total) return 0;
  RecordBuffer record(session, signature, html_attributes::kHead + texts.total);
  if (record.status()) return record.status();
  LayOutHtmlAttributes(record.data(), texts);
  return record.Write(writer);
}
