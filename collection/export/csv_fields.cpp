// One value as a CSV field, or as the text of an HTML view cell.
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "session/session.h"

namespace {

bool CommaSeparated(const iter_run& run) { return std::strcmp(run.separator, ",") == 0; }

bool IsNumberType(uint16_t type) { return type == plat::TYPE_NUMBER || type == plat::TYPE_NUMBER_RANGE; }

// A field holding the separator, a double quote or a line end must be
// quoted, whatever the entry's options, or the row's columns shift.
bool NeedsQuotes(const iter_run& run, const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\n' || c == '\r' || c == '\0') return true;
  }
  const size_t separator = std::strlen(run.separator);
  if (separator == 0 || separator > length) return false;
  for (uint32_t i = 0; i + separator <= length; ++i)
    if (std::memcmp(text + i, run.separator, separator) == 0) return true;
  return false;
}

// Event output: before each character of a quoted field, a full buffer is
// handed on up to its last blank or colon. A view cell's end still reads its
// value from the buffer (a category is compared there), so a view cell is
// handed on only after it.
void BeforeCharacter(iter_run& run) {
  if (!run.event_output || run.file || (run.format & kExportHTMLView)) return;
  if ((run.block_size == 0 && run.used > kIterValueFlush) || (run.block_size && run.used >= run.block_size))
    FlushAfterValue(run);
}

void AppendViewCharacter(iter_run& run, char c) {
  switch (c) {
    case '\0': Append(run, "<br />"); break;
    case '"': Append(run, "&quot;"); break;
    case '&': Append(run, "&amp;"); break;
    case '\'': Append(run, "&apos;"); break;
    case '<': Append(run, "&lt;"); break;
    case '>': Append(run, "&gt;"); break;
    default:
      if (c >= 1 && c <= 9) Append(run, " ", 1);
      else Append(run, &c, 1);
  }
}

// The value between the field's quotes (when it has them); a view cell's
// text with its characters escaped, unless the value is HTML text already.
void AppendQuoted(iter_run& run, const item_value& value, const char* text, uint32_t length, bool quotes) {
  const bool view = (run.format & kExportHTMLView) != 0;
  if (quotes) Append(run, "\"");
  if (view && value.html_text) {
    Append(run, text, length);
  } else {
    for (uint32_t i = 0; i < length; ++i) {
      BeforeCharacter(run);
      const char c = text[i];
      if (view) AppendViewCharacter(run, c);
      else if (c == '\0') Append(run, "\\r");
      else if (c == '"') Append(run, "\"\"");
      else Append(run, &c, 1);
    }
  }
  if (quotes) Append(run, "\"");
}

}  // namespace

void WriteCSVField(iter_run& run, const iter_item& item, const item_value& value, bool) {
  const char* text = value.text ? value.text : "";
  const uint32_t length = value.length;
  const bool view = (run.format & kExportHTMLView) != 0;
  const bool comma = CommaSeparated(run);
  const uint32_t marked = kItemBoolean | kItemNumber;
  // A literal is the list's own text for the output: copied whole, without
  // quotes, in every form.
  if (item.flags & kItemLiteral) {
    Append(run, text, length);
    return;
  }
  const bool must_quote = !view && NeedsQuotes(run, text, length);
  if (length == 0 && !(item.flags & marked)) {
    if (!comma && !view) Append(run, "\"\"");
    return;
  }
  if (IsNumberType(value.type)) {
    // A view cell quotes a number for the T option alone.
    if (!comma || (item.flags & kItemTrimmed) || must_quote) AppendQuoted(run, value, text, length, true);
    else Append(run, text, length);
    return;
  }
  const bool quoted_path = !comma || must_quote || view;
  if (!quoted_path) {
    Append(run, text, length);
    return;
  }
  const bool bare_options = (item.flags & (kItemOptionM | kItemOptionH | marked)) != 0;
  AppendQuoted(run, value, text, length, !view && (must_quote || !bare_options));
}

std::string CSVCell(const iter_run& run, const std::string& text) {
  if (!NeedsQuotes(run, text.data(), static_cast<uint32_t>(text.size()))) return text;
  std::string cell = "\"";
  for (const char c : text) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
  return cell + "\"";
}

void WriteCSVMissing(iter_run& run, const iter_item& item) {
  const bool view = (run.format & kExportHTMLView) != 0;
  const bool comma = CommaSeparated(run);
  if (item.flags & kItemBoolean) {
    if (!comma && !view) Append(run, "\"false\"");
  } else if (item.flags & kItemNumber) {
    Append(run, "0");
  } else if (!comma && !view) {
    Append(run, "\"\"");
  }
}
