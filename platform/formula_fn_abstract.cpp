// @Abstract(keywords; size; begin text; fields): a short plain-text summary
// of the named fields. Rich text gives the text of its text records, one
// line per paragraph; other fields their value as text. Keywords:
//   [TextOnly]      text only (what the summary always holds)
//   [TrimWhite]     runs of blanks as one, lines without blanks at their ends
//   [NoBlankLines]  empty lines left out
//   [DropVowels]    lower-case vowels dropped inside words longer than three
//   [Abbrev] [UseDictionary]  accepted; the platform has no abbreviation
//                   dictionary, so words stay as they are
// The begin text comes first; the result is cut to `size` bytes.
#include <algorithm>

#include "format/record_signatures.h"
#include "platform/composite.h"
#include "platform/formula_fn_util.h"
#include "platform/status.h"

namespace plat::formula {
namespace {

constexpr uint32_t kTextStart = 8;

struct Options {
  bool trim_white = false, no_blank_lines = false, drop_vowels = false;
};

bool ReadOptions(const Value& keywords, Options* o) {
  if (keywords.kind != Kind::Text) return false;
  for (const auto& k : keywords.texts) {
    const std::string word = UpperAscii(k);
    if (word == "TRIMWHITE") o->trim_white = true;
    else if (word == "NOBLANKLINES") o->no_blank_lines = true;
    else if (word == "DROPVOWELS") o->drop_vowels = true;
    else if (word != "TEXTONLY" && word != "ABBREV" && word != "USEDICTIONARY" && !word.empty())
      return false;
  }
  return true;
}

[[nodiscard]] STATUS CollectText(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  auto* out = static_cast<std::string*>(ctx);
  if (signature == kSigParagraph && !out->empty()) out->push_back('\n');
  if (signature == kSigText && length > kTextStart) out->append(record + kTextStart, length - kTextStart);
  return out->size() > kMaxValueBytes ? ERR_CORRUPT_VALUE : NOERROR;
}

// The text of one field; rich text that does not walk whole gives what came
// before the damage.
std::string FieldText(Evaluator& ev, const std::string& name) {
  std::string text;
  if (ev.note() != 0 && !name.empty() && name.find('\0') == std::string::npos)
    // a damaged item gives the text read before the damage
    (void)CompositeEnumerateItems(ev.note(), name.c_str(), CollectText, &text);
  if (!text.empty()) return text;
  const Value v = ToText(ev.ReadField(name));
  if (v.IsError()) return "";
  std::string joined;
  for (size_t i = 0; i < v.texts.size(); ++i) joined += (i ? ", " : "") + v.texts[i];
  return joined;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

std::string TrimLine(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (IsBlank(c) && (out.empty() || out.back() == ' ')) continue;
    out.push_back(IsBlank(c) ? ' ' : c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string DropVowels(const std::string& line) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      out.push_back(line[i++]);
      continue;
    }
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    const bool long_word = end - i > 3;
    for (size_t k = i; k < end; ++k)
      if (!(long_word && k > i && IsVowel(line[k]))) out.push_back(line[k]);
    i = end;
  }
  return out;
}

std::string Shape(const std::string& text, const Options& o) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (o.trim_white) line = TrimLine(line);
    if (o.drop_vowels) line = DropVowels(line);
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    if (!(o.no_blank_lines && blank)) {
      if (!out.empty()) out.push_back('\n');
      out += line;
    }
    start = end + 1;
  }
  return out;
}

Value Abstract(Evaluator& ev, std::vector<Value>& args) {
  Options options;
  if (!ReadOptions(args[0], &options)) return ArgumentError("@Abstract", "unknown keyword");
  double size = 0;
  std::string begin;
  Value error;
  if (!FirstNumber(args[1], &size, &error) || !FirstText(args[2], &begin, &error)) return error;
  if (args[3].kind != Kind::Text) return TypeError(Kind::Text);
  std::string text;
  for (const auto& name : args[3].texts) {
    const std::string part = FieldText(ev, name);
    if (part.empty()) continue;
    if (!text.empty()) text.push_back('\n');
    text += part;
    if (text.size() > kMaxValueBytes) break;
  }
  std::string out = begin + Shape(text, options);
  out.resize(std::min(out.size(), ClampCount(size, kMaxValueBytes)));
  return Value::Text(std::move(out));
}

constexpr FunctionInfo kRows[] = {
    {"@Abstract", 4, 4, Abstract, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> AbstractFunctions() { return kRows; }

}  // namespace plat::formula
