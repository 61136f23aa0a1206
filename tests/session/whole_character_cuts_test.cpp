// Every shared helper that cuts a text to a limit, run over Notes text of
// several scripts at every limit: the text it keeps ends between two
// characters. A cut helper of the session or the platform adds its row
// here.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "session/charsets.h"
#include "session/escape.h"
#include "session/options.h"
#include "tests/session/session_fixture.h"
#include "tests/support/script_samples.h"

namespace {

using testsupport::CutBetweenCharacters;
using testsupport::ScriptSamples;

// A cut: the text and a limit in bytes (a limit a helper does not take is
// the helper's own); answers the text kept, in the Notes set.
struct CutRow {
  const char* helper;
  std::function<std::string(RAZAviZiredod& session, const std::string& text, size_t limit)> cut;
};

// The bytes of a terminated buffer.
std::string Terminated(const std::vector<char>& buffer) { return std::string(buffer.data()); }

// The text translated to UTF-8 into a buffer of limit + 1 bytes, read back
// in the Notes set: a cut inside a UTF-8 character would read back broken.
std::string ThroughUtf8(RAZAviZiredod& session, const std::string& text, size_t limit) {
  std::vector<char> out(limit + 1, 'x');
  const uint16_t n = TranslateFromLMBCS(&session, text.c_str(), uint16_t(text.size()), out.data(),
                                        uint16_t(out.size()), plat::CS_UTF8);
  return plat::Utf8ToLmbcs(std::string(out.data(), n));
}

const std::vector<CutRow>& Rows() {
  static const std::vector<CutRow> rows = {
      {"WholeCharacterLength",
       [](RAZAviZiredod&, const std::string& text, size_t limit) {
         return text.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, text, limit));
       }},
      {"GetOptionValueN",
       [](RAZAviZiredod&, const std::string& text, size_t limit) {
         const char quote = ChooseOptionQuote(text.c_str(), uint32_t(text.size()));
         const std::string options = std::string("Key=") + quote + text + quote;
         std::vector<char> value(limit + 1, '\0');
         GetOptionValueN(options.c_str(), "Key=", value.data(), uint16_t(limit));
         return Terminated(value);
       }},
      {"EnvGetString",
       [](RAZAviZiredod&, const std::string& text, size_t limit) {
         // A line of the settings holds no line end: such a text cannot be set.
         if (plat::EnvSetString("TarnoCutSample", text.c_str()) != 0) return std::string();
         std::vector<char> value(limit + 1, '\0');
         plat::EnvGetString("TarnoCutSample", value.data(), value.size());
         return Terminated(value);
       }},
      {"EscapeJSONStringShort",
       [](RAZAviZiredod&, const std::string& text, size_t) {
         std::vector<char> buffer(text.size() + 1 + kShortEscapeLimit);
         std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
         (void)EscapeJSONStringShort(buffer.data());
         return Terminated(buffer);
       }},
      {"EscapeJSONStringInPlace",
       [](RAZAviZiredod&, const std::string& text, size_t limit) {
         std::vector<char> buffer(std::max(text.size(), limit) + 1);
         std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
         (void)EscapeJSONStringInPlace(buffer.data(), uint16_t(limit + 1));
         return Terminated(buffer);
       }},
      {"EscapeHTMLInPlace",
       [](RAZAviZiredod&, const std::string& text, size_t limit) {
         std::vector<char> buffer(std::max(text.size(), limit) + 1);
         std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
         EscapeHTMLInPlace(buffer.data(), uint16_t(limit + 1));
         return Terminated(buffer);
       }},
      {"TranslateFromLMBCS", ThroughUtf8},
      {"TranslateFromCachedStuff",
       [](RAZAviZiredod& session, const std::string& text, size_t limit) {
         session.CleanUpCachedStuff("cut");
         (void)session.CopyToCachedStuff(uint32_t(text.size()), "cut", text.data(), 0);
         std::vector<char> out(limit + 1, 'x');
         const uint32_t n = session.TranslateFromCachedStuff(uint32_t(limit), "cut", out.data(), plat::CS_UTF8);
         return plat::Utf8ToLmbcs(std::string(out.data(), n));
       }},
  };
  return rows;
}

class WholeCharacterCuts : public SessionFixture {};

TEST_F(WholeCharacterCuts, EveryHelperCutsBetweenCharacters) {
  RAZAviZiredod session;
  for (const CutRow& row : Rows()) {
    for (const auto& sample : ScriptSamples()) {
      const std::string text = sample.notes.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, sample.notes, 200));
      for (size_t limit = 0; limit <= 64; ++limit) {
        const std::string kept = row.cut(session, text, limit);
        ASSERT_TRUE(CutBetweenCharacters(text, kept)) << row.helper << ", " << sample.script << ", limit " << limit;
      }
    }
  }
}

}  // namespace
