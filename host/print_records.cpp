// The demo's read-back: a rich text item's text, then one line per record
// with its signature name, its length and its text.
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/composite.h"
#include "platform/note.h"

namespace host {
namespace {

// Shows a rich text item twice, as running text and as a numbered list of its records.
// PrintItemRecords has the platform walk the item, with Keep copying each record's signature,
// length and text into a vector, then makes both passes over that vector. Signatures without a row
// in the name table print as "RECORD".
struct RecordName {
  uint16_t signature;
  const char* name;
};

constexpr RecordName kRecordNames[] = {
    {129, "PARAGRAPH"},      {131, "PABREFERENCE"},   {0xFF82, "PABDEFINITION"}, {0xFF85, "TEXT"},
    {163, "TABLEBEGIN"},     {164, "TABLECELL"},      {165, "TABLEEND"},         {221, "BEGIN"},
    {222, "END"},            {210, "COLOR"},          {0xFFCB, "ANCHOR"},        {0xFFBB, "PABFORMULAREF"},
    {0xFFCC, "PASSTHRUBEGIN"}, {0xFFCD, "PASSTHRUEND"}, {0xFFA9, "HOTSPOTBEGIN"}, {170, "HOTSPOTEND"},
};

const char* NameOf(uint16_t signature) {
  for (const RecordName& entry : kRecordNames)
    if (entry.signature == signature) return entry.name;
  return "RECORD";
}

struct Seen {
  uint16_t signature;
  uint32_t length;
  std::string text;
};

// The text of a text record: what follows its 8-byte header.
[[nodiscard]] plat::STATUS Keep(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  std::string text;
  // The test also guards the unsigned subtraction: a record of 8 bytes or fewer keeps an empty
  // text, one of 13 keeps 5 bytes.
  if (signature == 0xFF85 && length > 8) text.assign(record + 8, length - 8);
  static_cast<std::vector<Seen>*>(ctx)->push_back({signature, length, text});
  return 0;
}

// Control characters as the escapes a reader expects.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') out += "\\t";
    else if (c == '\0') out += "\\n";
    else out += c;
  }
  return out;
}

}  // namespace

void PrintItemRecords(plat::NOTEHANDLE note, const char* item_name, std::FILE* out) {
  std::vector<Seen> records;
  Check(plat::CompositeEnumerateItems(note, item_name, &Keep, &records), "cannot read the item");
  std::fprintf(out, "Text of \"%s\":\n", item_name);
  std::string line;
  for (const Seen& r : records) {
    // A paragraph record (129) ends the line gathered so far: text "A", a paragraph, then text "B"
    // prints A here and B after the loop, where the last line is written because no record closes
    // it.
    if (r.signature == 129) {
      std::fprintf(out, "  %s\n", Printable(line).c_str());
      line.clear();
    }
    line += r.text;
  }
  std::fprintf(out, "  %s\n\nRecords of \"%s\":\n", Printable(line).c_str(), item_name);
  for (size_t i = 0; i < records.size(); ++i) {
    const Seen& r = records[i];
    std::fprintf(out, "  %3zu %-14s %5u", i + 1, NameOf(r.signature), unsigned(r.length));
    // Records without text end after their length, so no empty quotes are printed.
    if (!r.text.empty()) std::fprintf(out, "  \"%s\"", Printable(r.text).c_str());
    std::fprintf(out, "\n");
  }
}

}  // namespace host
