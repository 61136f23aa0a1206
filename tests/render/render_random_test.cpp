// Seeded random generation-option strings and record lists through the
// harness: every run ends with a status, in bounded time, within its buffer.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;

// Each key carries its own equals sign, because RandomOptions appends the value straight after it.
// Entries are drawn by index modulo the table size, so adding or removing one changes what the
// fixed seed produces.
const char* const kKeys[] = {
    "BrixLinks=", "Ravelmont=", "Generation=", "CSV=", "JSON=", "ICS=", "XML=",
    "FormulaLanguage=", "ContentTransferEncoding=", "MaxLineLength=", "AddNewlines=",
    "OutputToEvent=", "OutputAllToEvent=", "BasePathname=", "ImageHandling=",
    "AttachmentHandling=", "UseJavaScript=", "PseudoJavaScript=", "FormulaTrue=", "CSS3=",
    "StandardFontTags=", "Font5=", "PreserveTabs=", "DataImages=", "Extension=", "Capsule=",
    "DefaultURLDirectory=", "ImageURLDirectory=", "LinkURLDirectory=", "MD5AsName=",
    "ImageUNIDFldAsFolder=", "UniqueIDCalculated=", "ImageAttachmentsAtBottom=", "SuppressFonts=",
    "CharsetNum=", "Charset=", "RelativePtSize=", "IncludeCSSLink=", "IncludeCSSLink2=",
    "SupportRoundtrip=", "DefaultSubdirectory=", "InPlaceImageURLDirectory="};
const char* const kValues[] = {"Yes", "No", "", "0", "1", "19", "20", "79", "100000", "-1",
                               "Max", "Fragment", "Sparse", "CRLF", "NL", "DISK", "RESOURCE",
                               "REF", "all", "none", "edit,mail", "C:\\out\\", "/srv/out/",
                               "*NONE*", "quoted-printable", "base64", "Pseudo", "P", "size",
                               "UTF-8", "..", "x/y/z"};

// Draws are independent, so a key may occur several times with conflicting values, and a count of
// 0 can leave the string empty.
std::string RandomOptions(std::mt19937& rng) {
  std::string options;
  const int count = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int i = 0; i < count; ++i) {
    options += kKeys[rng() % std::size(kKeys)];
    const std::string value = kValues[rng() % std::size(kValues)];
    // A quarter of the values are quoted, a quarter get an opening bar without a closing one, and
    // half stay bare: CSV= with No becomes CSV='No', CSV=|No or CSV=No.
    switch (rng() % 4) {
      case 0: options += "'" + value + "'"; break;
      case 1: options += "|" + value; break;  // an unclosed quote runs to the end
      default: options += value; break;
    }
    options += rng() % 5 ? " " : "\t";
  }
  // About one string in eight ends in a run of up to 5,999 letters, to reach lengths that the
  // tables alone seldom give.
  if (rng() % 8 == 0) options += std::string(rng() % 6000, 'v');
  return options;
}

Bytes RandomRecord(std::mt19937& rng) {
  static const uint16_t kSignatures[] = {129, 131, 110, 111, 127, 170, 174, 153, 163, 164, 165,
                                         166, 183, 221, 222, 0xFF68, 0xFF82, 0xFF85, 0xFFE4,
                                         0xFF8F, 0xFFCA, 0xFFCC, 0xFFCD, 0xFFAD, 0xFFA9, 200};
  const uint16_t signature = kSignatures[rng() % std::size(kSignatures)];
  // Bodies are usually 0 to 39 bytes long; about one in sixteen draws its length from 0 to 8,999
  // instead.
  Bytes body(rng() % (rng() % 16 == 0 ? 9000 : 40));
  // Three bytes in four are lower-case letters and the rest take any value, so bodies mix readable
  // text with zeros and high bytes.
  for (uint8_t& b : body) b = static_cast<uint8_t>(rng() % 4 ? 'a' + rng() % 26 : rng());
  // These two signatures get four fixed bytes in front of the random ones, so their bodies are
  // never shorter than four bytes.
  if (signature == 0xFF85 || signature == 0xFFE4) body.insert(body.begin(), {1, 0, 0, 10});
  return testsupport::Record(signature, body, body.size() + 6 > 0xFFFF || signature == 153
                                                  ? testsupport::HeaderForm::Long
                                                  : testsupport::DefaultHeaderForm(signature));
}

TEST(RenderRandom, OptionsAndRecordsEndWithAStatus) {
  static const char* const kFlavours[] = {"HTML", "XHTML", "Plain Text", "Passthrough", "", "?"};
  // The fixed seed makes a failing round repeatable with the same standard library. Each draw
  // advances this one generator, so an extra draw anywhere changes all the rounds after it.
  std::mt19937 rng(2024);
  testsupport::RenderHarness harness;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 120; ++round) {
    CdStream records;
    const int count = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < count; ++i) records.Add(RandomRecord(rng));
    harness.SetRecords(records);
    const std::string options = RandomOptions(rng);
    // A third of the rounds get a buffer of 600 to 5,599 bytes. The others pass 0, for which the
    // check below assumes a limit of 65,406.
    const uint32_t capacity = rng() % 3 == 0 ? 600 + rng() % 5000 : 0;
    testsupport::RenderSetup setup(kFlavours[rng() % std::size(kFlavours)], options,
                                   rng() % 4 == 0, rng() % 4 == 0, rng() % 2 ? "C:\\o\\d.htm" : "",
                                   capacity);
    SCOPED_TRACE(options);
    const testsupport::RenderResult result = harness.Render(setup, rng() % 3);
    const uint32_t room = capacity ? capacity : 65406;
    // The comparison is strict: with a capacity of 600 the output may hold at most 599 bytes.
    EXPECT_LT(result.output.size(), room);
    // 1027: an element (hotspot, layer, field, pass-through HTML) without its end.
    EXPECT_TRUE(result.status == 0 || result.status == 263 || result.status == 546 ||
                result.status == 1027)
        << result.status;
  }
  // One limit covers all 120 rounds together. It is checked only after the loop, so it reports
  // slow rendering but does not interrupt a round that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
