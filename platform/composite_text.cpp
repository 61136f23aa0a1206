// The plain text of composite records.
#include <string>

#include "format/record_signatures.h"
#include "platform/composite.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr uint32_t kTextHeader = 8;  // signature, length, font ID

struct TextWalk {
  std::string* text;
  bool paragraph_seen = false;
};

[[nodiscard]] STATUS TakeText(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  auto* walk = static_cast<TextWalk*>(ctx);
  if (signature == kSigParagraph) {
    // The break goes ahead of each paragraph but the first, so three paragraphs give two breaks
    // and none trails.
    if (walk->paragraph_seen) walk->text->push_back('\n');
    walk->paragraph_seen = true;
  } else if (signature == kSigText && length > kTextHeader) {
    // A record of 11 bytes yields 3 bytes of text; one of just 8 has none and is skipped above.
    walk->text->append(record + kTextHeader, length - kTextHeader);
  }
  return NOERROR;
}

}  // namespace

// Appends to what the string already holds. When the walk fails, the text taken up to there stays
// in it.
[[nodiscard]] STATUS CompositePlainText(const void* records, uint32_t length, std::string* text) {
  if (text == nullptr) return ERR_BAD_ARGUMENT;
  TextWalk walk{text};
  return CompositeEnumerate(records, length, TakeText, &walk);
}

}  // namespace plat
