// The records in front of a table's begin: its extension with the display
// mode, colours and name, the tab record, the border and border image, and
// the table's HTML attributes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/table_build.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

namespace te = table_extension;
namespace tt = table_tabs;

// Border image record (0xFF5B): a 26-byte head, then server, file path, the
// 8-byte replica ID and the image name.
constexpr uint32_t kImageHead = 26;
constexpr uint32_t kImageReplica = 8;
constexpr uint16_t kNamedElement = 3;
// Written into every border image record beside kNamedElement, whatever the property string holds.
constexpr uint16_t kImageResource = 19;
// Stored in the header dword only when a file path is given; without a path that dword is 0.
constexpr uint32_t kWithFilePath = 0x0C;

// The first three names are looked up as properties, but BorderThickness is searched for without
// its equals sign, so it counts wherever it occurs in the text, also as part of a longer name.
bool AsksForBorder(PropertyReader& reader) {
  return reader.Has("BorderColor=") || reader.Has("BorderStyle=") || reader.Has("BorderEffects=") ||
         FindNoCase(reader.text(), "BorderThickness");
}

// Covers each condition under which WriteTableExtension writes a tab, border or attribute record.
// A property that gains a record of its own there has to be added here too, or its record would be
// written without the surrounding begin and end, or not at all.
bool AsksForGroup(PropertyReader& reader) {
  return AsksForBorder(reader) || reader.Has("TableName=") || reader.Has("TabIndent=") ||
         reader.Has("TabFont=") || reader.Has("TabsEqual=") || FindNoCase(reader.text(), "TableHTML");
}

[[nodiscard]] plat::STATUS WriteExtensionRecord(TableBuild& t) {
  uint8_t* record = t.work;
  std::memset(record, 0, kTableWorkSize);
  PutWord(record, 0, kSigPreTable);
  PutWord(record, 2, uint16_t(te::kHead));
  record[te::kRows] = uint8_t(t.rows);
  record[te::kColumns] = uint8_t(t.columns);
  uint32_t sizing = 0;
  // One bit per column: with columns 0 and 2 fixed the mask is 1 + 4 = 5. The remainder keeps the
  // shift below 32, the width of the mask.
  for (int column = 0; column < t.columns; ++column)
    if (TableColumnFixed(t.globals, column)) sizing |= 1u << (column % 32);
  PutDword(record, te::kColumnSizing, sizing);
  // Comes after the head is filled in, because a TableName replaces the length word set above with
  // the longer length that includes the name.
  if (plat::STATUS status =
          ParseTableProperties(t.session, t.context, kSigPreTable, record, kTableWorkSize, t.options, 1))
    return status;
  return WriteWorkRecord(t, kSigPreTable);
}

[[nodiscard]] plat::STATUS WriteTabRecord(TableBuild& t) {
  uint8_t* record = t.work;
  std::memset(record, 0, kTableWorkSize);
  PutWord(record, 0, kSigTabs);
  PutWord(record, 2, uint16_t(tt::kLength));
  // Must be set before the parse, together with the length: ReadTabProperties skips TabFont when
  // either says that the record has no font.
  PutWord(record, tt::kFontPresent, tt::kFontVersion);
  // Face 1, no attributes, colour 0, 10 points. A record asked for by TabIndent or TabsEqual alone
  // keeps this font.
  PutDword(record, tt::kFont, MakeFontId(1, 0, 0, 10));
  if (plat::STATUS status = ParseTableProperties(t.session, t.context, kSigTabs, record, kTableWorkSize, t.options, 1))
    return status;
  return WriteWorkRecord(t, kSigTabs);
}

uint32_t HexValue(const std::string& digits) { return uint32_t(std::strtoul(digits.c_str(), nullptr, 16)); }

[[nodiscard]] plat::STATUS WriteBorderImage(TableBuild& t, PropertyReader& reader) {
  const char* found = reader.Value("BorderImage=");
  // Without an image name there is nothing to refer to, so the border record stands alone and the
  // result is success.
  if (!found || !*found) return 0;
  // Each value is copied before the next one is asked for, so the code doesn't depend on how long
  // the reader keeps a returned text.
  const std::string image = found;
  const std::string server = reader.Value("BorderServer=") ? reader.Value("BorderServer=") : "";
  const std::string path = reader.Value("BorderFilePath=") ? reader.Value("BorderFilePath=") : "";
  const std::string replica = reader.Value("BorderReplica=") ? reader.Value("BorderReplica=") : "";
  uint32_t length = kImageHead + kImageReplica + uint32_t(image.size() + server.size() + path.size());
  // Rounds up to an even length. With a 5-byte image name, no server and a 10-byte path, 26 + 8 +
  // 15 = 49 becomes 50; the extra byte at the end stays zero from the block's fill.
  length += length & 1;
  // Assembled in a block of its own size: three values of a scratch text
  // each may pass the table's work block.
  std::vector<uint8_t> block(length, 0);
  uint8_t* record = block.data();
  PutWord(record, 0, kSigBorderImage);
  PutWord(record, 2, uint16_t(length));
  PutDword(record, 4, path.empty() ? 0 : kWithFilePath);
  PutWord(record, 8, kNamedElement);
  PutWord(record, 10, kImageResource);
  PutWord(record, 12, uint16_t(image.size()));
  PutWord(record, 14, uint16_t(server.size()));
  PutWord(record, 16, uint16_t(path.size()));
  uint8_t* at = record + kImageHead;
  std::memcpy(at, server.data(), server.size());
  at += server.size();
  std::memcpy(at, path.data(), path.size());
  at += path.size();
  // The last eight digits go first: 0123456789ABCDEF stores 0x89ABCDEF and then 0x01234567. Any
  // text other than 16 hex digits leaves the field zero, but its eight bytes are still skipped so
  // that the image name keeps its place.
  if (replica.size() == 16 && IsHexText(replica.c_str(), 16)) {
    PutDword(at, 0, HexValue(replica.substr(8)));
    PutDword(at, 4, HexValue(replica.substr(0, 8)));
  }
  at += kImageReplica;
  std::memcpy(at, image.data(), image.size());
  return AppendCDRecord(record, kSigBorderImage, length, &t.context->writer);
}

[[nodiscard]] plat::STATUS WriteBorderRecords(TableBuild& t, PropertyReader& reader) {
  uint8_t* record = t.work;
  std::memset(record, 0, kTableWorkSize);
  PutWord(record, 0, kSigBorder);
  PutWord(record, 2, uint16_t(border::kLength));
  if (plat::STATUS status = ParseBorderProperties(t.session, kSigBorder, record, t.options, 1)) return status;
  if (plat::STATUS status = AppendCDRecord(record, kSigBorder, border::kLength, &t.context->writer)) return status;
  // The style is read back from the work block that the parse filled, so nothing may reuse that
  // block before this test. WriteBorderImage builds its record elsewhere.
  if (GetWord(t.work, border::kStyle) == border::kStyleImage) return WriteBorderImage(t, reader);
  return 0;
}

[[nodiscard]] plat::STATUS WriteTableAttributes(TableBuild& t) {
  return WriteHtmlAttributeRecord(t.session, kSigHtmlAttributes, "Table", t.options, &t.context->writer);
}

}  // namespace

namespace construct_detail {

// Writes the extension record for every table, then whichever of the tab, border and attribute
// records the options call for, in that order. The begin and end around them both depend on
// `group`, so they stay paired.
[[nodiscard]] plat::STATUS WriteTableExtension(TableBuild& t) {
  cdwriter_info* writer = &t.context->writer;
  PropertyReader reader(t.session, t.options);
  const bool group = AsksForGroup(reader);
  plat::STATUS status = 0;
  if (group) status = AppendCDBegin(kSigPreTable, 1, writer);
  status = WriteExtensionRecord(t);
  if (reader.Has("TabIndent=") || reader.Has("TabFont=") || reader.Has("TabsEqual=")) status = WriteTabRecord(t);
  if (!group) return status;
  if (AsksForBorder(reader)) status = WriteBorderRecords(t, reader);
  // A TableName therefore appears twice: in the extension record, through ReadName, and as a
  // reason to write the attribute record.
  if (FindNoCase(t.options, "TableHTML") || FindNoCase(t.options, "TableName=")) status = WriteTableAttributes(t);
  return AppendCDEnd(kSigPreTable, 1, writer);
}

}  // namespace construct_detail
