// Seeded random bytes through the encoders, the line wrapper, the text
// converter, DecodeUTF8Char and EntityCodeFromText: no crash, nothing
// written past the work block or the destination.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "html/parser/parser.h"
#include "render/line_wrapper.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/text_conversion.h"
#include "tests/render/output_streams.h"
#include "tests/support/render_harness.h"

namespace {

using namespace outputtest;

// Gives 0 to max - 1 bytes with values from 1 to 255. Zero is left out, so a text also survives
// c_str(). max must not be 0, as the remainder would then be undefined.
std::string RandomBytes(std::mt19937& random, size_t max) {
  std::string bytes(random() % max, '\0');
  for (char& b : bytes) b = char(1 + random() % 255);
  return bytes;
}

uint16_t Discard(void*, const char*, uint32_t) { return 0; }

TEST(OutputRandom, EncodersAndTheWrapperStayInBounds) {
  const char* formats[] = {"ContentTransferEncoding=quoted-printable",
                           "ContentTransferEncoding=base64", "JSON=Yes", "CSV=Yes",
                           "FormulaLanguage=Yes", "ICS=Yes"};
  std::mt19937 random(20240601);
  // The choices repeat every 6, 4, 3, 2 and 5 rounds, whose least common multiple is 60, so the
  // loop goes through the whole cycle once. Round 0, for example, is quoted-printable plain text
  // for MIME with lines of 40 and translation on.
  for (int round = 0; round < 60; ++round) {
    testsupport::RenderHarness h;
    const std::string options = std::string(formats[round % 6]) +
                                (round % 4 == 0 ? " MaxLineLength=40" : "") +
                                (round % 3 == 0 ? " Translation=Yes CharsetNum=171" : "");
    render_info* c = h.Prepare({round % 2 ? "HTML" : "Plain Text", options, round % 5 == 0});
    LoadOutputCharsets(c);
    c->OptionFlagsF |= genopt::RenderBegin;  // no part files
    KavelCollection collection(&h.session());
    if (round % 2) c->CollectionBeingExported = &collection;
    EXPECT_EQ(StreamText(c, RandomBytes(random, 30000), 1 + random() % 3000), 0);
    EXPECT_LT(MainTextLength(c), kMainBufferSize);
  }
  // Texts run to 4999 bytes, more than this area holds, so the wrapper also has to manage input
  // larger than its work area.
  std::vector<char> area(4096);
  for (int round = 0; round < 200; ++round) {
    const std::string text = RandomBytes(random, 5000);
    // Values in braces are evaluated from left to right, so the seed settles which setting gets
    // which number. Line lengths run from 20 to 119.
    wrap_settings w{uint32_t(20 + random() % 100), bool(random() % 2), bool(random() % 2),
                    bool(random() % 2), bool(random() % 2), bool(random() % 2), bool(random() % 2)};
    EXPECT_EQ(WrapLines(w, text.data(), uint32_t(text.size()), area.data(), uint32_t(area.size()), Discard,
              nullptr), 0);
  }
}

TEST(OutputRandom, TextConversionAndDecoders) {
  InitEntityTable();
  std::mt19937 random(77);
  testsupport::RenderHarness h;
  for (int round = 0; round < 200; ++round) {
    render_info* c = h.Prepare({"HTML", round % 2 ? "CharsetNum=171 UseXMLEntities=Yes" : ""});
    LoadOutputCharsets(c);
    c->SymbolFont = uint16_t(random() % 7);
    const std::string text = RandomBytes(random, 2000);
    // Filled with z, so a zero byte found below was written by the converter. Sizes start at 1,
    // where only the terminator fits.
    std::vector<char> dest(1 + random() % 3000, 'z');
    ConvertTextToHTML(c, text.data(), uint16_t(text.size()), nullptr, dest.data(),
                      uint32_t(dest.size()), int(random() % 2), int(random() % 2), 0,
                      int(random() % 2), 0, int(random() % 2), int(random() % 2));
    EXPECT_LT(strnlen(dest.data(), dest.size()), dest.size());
    std::vector<char> escaped(1 + random() % 3000, '\0');
    EscapeTextForHTML(&h.session(), round % 2 ? 171 : 32, text.data(), uint16_t(text.size()),
                      escaped.data(), uint32_t(escaped.size()), 0, 1, 0, 0, 0);
    // strnlen returns the full size when it meets no zero byte, so a smaller result means the text
    // ends inside the buffer.
    EXPECT_LT(strnlen(escaped.data(), escaped.size()), escaped.size());
    AppendTextAsHTML(c, text.data(), uint16_t(text.size()), nullptr, 0, 0, 0, 1, 0);
    // 0 to 5 bytes, so the decoder also gets empty input and characters cut short.
    const std::string bytes = RandomBytes(random, 6);
    DecodeUTF8Char(bytes.data(), uint32_t(bytes.size()));
    char reference[16];
    WriteNumericCharRef(bytes.data(), uint32_t(bytes.size()), reference);
    EntityCodeFromText(("&" + RandomBytes(random, 12)).c_str());
    EntityCodeFromText(("&#x" + RandomBytes(random, 12)).c_str());
  }
}

}  // namespace
