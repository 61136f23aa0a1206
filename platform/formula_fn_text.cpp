// Text functions. Offsets and lengths count bytes; case functions change
// ASCII letters only; searches are case-sensitive.
#include <cstdlib>
#include <string_view>

#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// Converts, cuts, searches, replaces and re-cases texts, mostly entry by entry over the list in
// the first argument. Cut does the work for four of the functions and Contains for three, with the
// variant fixed by a template parameter in the table at the end. Case changes and word picking
// pass a function to MapTexts instead of looping themselves. Failures come back as error values,
// and one bad entry fails the whole call. The calls share only constants.
constexpr size_t npos = std::string::npos;
const Value kTooLarge = Value::Error("Formula value is too large");

// @Text(value [; format codes])
Value Text(Evaluator&, std::vector<Value>& args) {
  if (args.size() == 1) return ToText(args[0]);
  std::string format;
  Value error;
  if (!FirstText(args[1], &format, &error)) return error;
  return FormatAsText(args[0], format);
}

Value TextToNumber(Evaluator&, std::vector<Value>& args) {
  // Numbers pass through unchanged.
  if (args[0].kind == Kind::Number) return args[0];
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<double> out;
  for (const auto& t : args[0].texts) {
    std::string s(t);
    char* end = nullptr;
    // strtod skips leading white space and stops at the first character it cannot use. It also
    // accepts forms such as "1e3", and its decimal point follows the C locale.
    const double d = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // An end still at the start means no number was found, and anything left after the trailing
    // blanks is refused: "12 " gives 12, "12abc" an error.
    if (s.empty() || end == s.c_str() || *end != '\0')
      return Value::Error("The value cannot be converted to a Number");
    out.push_back(d);
  }
  return Value::Numbers(std::move(out));
}

enum class Side { Left, Right, LeftBack, RightBack };

// @Left, @Right, @LeftBack, @RightBack by a count or by a substring.
std::string Cut(Side side, const std::string& s, const Value& by, size_t k) {
  if (by.kind == Kind::Number) {
    // The subtractions below need n to be no larger than s.size(), or they would wrap.
    const size_t n = ClampCount(by.numbers[k], s.size());
    // For "abcdef" and n = 2 the four sides give "ab", "ef", "abcd" and "cdef", in the order of
    // the cases.
    switch (side) {
      case Side::Left: return s.substr(0, n);
      case Side::Right: return s.substr(s.size() - n);
      case Side::LeftBack: return s.substr(0, s.size() - n);
      case Side::RightBack: return s.substr(n);
    }
  }
  const std::string& sub = by.texts[k];
  // find and rfind would report a match for an empty substring, so it is answered here.
  if (sub.empty()) return "";
  const bool back = side == Side::LeftBack || side == Side::RightBack;
  // The Back sides look for the last occurrence. Cutting "a/b/c" at "/" gives Left "a", Right
  // "b/c", LeftBack "a/b" and RightBack "c"; the separator itself is in none of them.
  const size_t at = back ? s.rfind(sub) : s.find(sub);
  if (at == npos) return "";
  const bool left = side == Side::Left || side == Side::LeftBack;
  return left ? s.substr(0, at) : s.substr(at + sub.size());
}

template <Side side>
Value CutFunction(Evaluator&, std::vector<Value>& args) {
  const Value& by = args[1];
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  if (by.kind != Kind::Number && by.kind != Kind::Text) return TypeError(Kind::Number);
  std::vector<std::string> out;
  // Only the first count or substring is used, for all the texts.
  for (const auto& s : args[0].texts) out.push_back(Cut(side, s, by, 0));
  return Value::Texts(std::move(out));
}

// @Middle(text; offset or text; count or text)
Value Middle(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  const Value& from = args[1];
  const Value& to = args[2];
  if (from.IsError() || to.IsError() || from.kind == Kind::Time || to.kind == Kind::Time)
    return TypeError(Kind::Number);
  std::vector<std::string> out;
  for (const auto& s : args[0].texts) {
    // Whichever way it is set, start must stay within s.size(), since the lengths below are taken
    // from it.
    size_t start;
    if (from.kind == Kind::Number) {
      start = ClampCount(from.numbers[0], s.size());
    } else {
      const size_t at = from.texts[0].empty() ? npos : s.find(from.texts[0]);
      // A missing or empty start text adds an empty entry, which keeps the results in step with
      // the input texts.
      if (at == npos) {
        out.emplace_back();
        continue;
      }
      start = at + from.texts[0].size();
    }
    if (to.kind == Kind::Number) {
      const double c = to.numbers[0];
      // A count of 0 or more reads forward from start: "abcdef" with offset 2 and count 3 gives
      // "cde".
      if (c >= 0) {
        out.push_back(s.substr(start, ClampCount(c, s.size() - start)));
      } else {
        // A negative count takes the bytes just before start: offset 4 and count -2 on "abcdef"
        // give "cd". After a start text, those bytes include the start text itself.
        const size_t n = ClampCount(-c, start);
        out.push_back(s.substr(start - n, n));
      }
    } else {
      // The end text is looked for only from start on; if it is empty or not found, the rest of
      // the text is taken. "k=v;x" between "=" and ";" gives "v".
      const size_t end = to.texts[0].empty() ? npos : s.find(to.texts[0], start);
      out.push_back(s.substr(start, end == npos ? npos : end - start));
    }
  }
  return Value::Texts(std::move(out));
}

enum class Where { Anywhere, Start, End };

template <Where where>
Value Contains(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Text || args[1].kind != Kind::Text) return TypeError(Kind::Text);
  // One hit among all pairs of text and substring is enough. An empty substring hits in all three
  // modes.
  for (const auto& s : args[0].texts) {
    for (const auto& sub : args[1].texts) {
      const std::string_view v(s);
      const bool hit = where == Where::Start ? v.starts_with(sub)
                       : where == Where::End ? v.ends_with(sub)
                                             : v.find(sub) != npos;
      if (hit) return Value::Bool(true);
    }
  }
  return Value::Bool(false);
}

Value Length(Evaluator&, std::vector<Value>& args) {
  return MapTextsToNumbers(args[0], [](const std::string& s) { return static_cast<double>(s.size()); });
}

Value UpperCase(Evaluator&, std::vector<Value>& args) { return MapTexts(args[0], UpperAscii); }
Value LowerCase(Evaluator&, std::vector<Value>& args) { return MapTexts(args[0], LowerAscii); }

Value ProperCase(Evaluator&, std::vector<Value>& args) {
  return MapTexts(args[0], [](const std::string& s) {
    // Lowering everything first means only word starts need changing: "mARY-ann" becomes
    // "Mary-Ann".
    std::string out = LowerAscii(s);
    bool word_start = true;
    for (char& c : out) {
      if (word_start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      // Any other character ends the word start, even one that is not a letter, so "3rd" keeps its
      // small r.
      word_start = c == ' ' || c == '\t' || c == '\n' || c == '-';
    }
    return out;
  });
}

// Replaces every occurrence of `from` in s by `to`; false when too large.
bool ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  // An empty pattern would match without moving `at` forward, so the loop could not advance.
  if (from.empty()) return true;
  std::string out;
  size_t at = 0;
  // The search goes on in the source text and not in the output, so inserted text is not replaced
  // again: "a" by "aa" turns "aa" into "aaaa".
  for (size_t hit; (hit = s->find(from, at)) != npos; at = hit + from.size()) {
    out.append(*s, at, hit - at).append(to);
    // Checking after each replacement stops growth early, and *s is still unchanged on this
    // return. The tail added after the loop is counted by the caller's total.
    if (out.size() > kMaxValueBytes) return false;
  }
  out.append(*s, at, npos);
  *s = std::move(out);
  return true;
}

Value ReplaceSubstring(Evaluator&, std::vector<Value>& args) {
  const Value &src = args[0], &from = args[1], &to = args[2];
  if (src.kind != Kind::Text || from.kind != Kind::Text || to.kind != Kind::Text)
    return TypeError(Kind::Text);
  std::vector<std::string> out;
  size_t total = 0;
  for (std::string s : src.texts) {
    // Each pair works on the result of the one before: a:b replaced by b:c turns "ab" into "bb"
    // and then "cc".
    for (size_t i = 0; i < from.texts.size(); ++i) {
      // When `to` is the shorter list, its last entry serves the remaining patterns.
      const std::string& by = to.texts[i < to.texts.size() ? i : to.texts.size() - 1];
      if (!ReplaceAll(&s, from.texts[i], by)) return kTooLarge;
    }
    total += s.size();
    if (total > kMaxValueBytes) return kTooLarge;
    out.push_back(std::move(s));
  }
  return Value::Texts(std::move(out));
}

// @Word(text; separator; n): the n-th word (from the end when negative).
Value Word(Evaluator&, std::vector<Value>& args) {
  std::string sep;
  double d;
  Value error;
  if (!FirstText(args[1], &sep, &error) || !FirstNumber(args[2], &d, &error)) return error;
  int n = 0;  // 0 and anything past the number of words give ""
  if (!WholeInRange(d, -double(kMaxValueBytes), double(kMaxValueBytes), &n)) n = 0;
  return MapTexts(args[0], [&](const std::string& s) -> std::string {
    std::vector<std::string_view> words;
    std::string_view rest(s);
    if (sep.empty()) {
      // Without a separator the whole text is one word.
      words.push_back(rest);
    } else {
      // The words are views into s, so nothing is copied until the chosen one is returned.
      // Neighbouring separators make empty words: "a,,b" has three.
      for (size_t at; (at = rest.find(sep)) != npos; rest.remove_prefix(at + sep.size()))
        words.push_back(rest.substr(0, at));
      words.push_back(rest);
    }
    const size_t wanted = static_cast<size_t>(n < 0 ? -n : n);
    if (wanted == 0 || wanted > words.size()) return "";
    // Word 2 of "a,b,c" is index 1, "b"; word -1 is index 3 - 1, "c".
    return std::string(words[n > 0 ? wanted - 1 : words.size() - wanted]);
  });
}

Value NewLine(Evaluator&, std::vector<Value>&) { return Value::Text("\n"); }

Value Char(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Number) return TypeError(Kind::Number);
  std::vector<std::string> out;
  for (double d : args[0].numbers) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(d >= 0 && d <= 255)) return ArgumentError("@Char", "the code must be 0 to 255");
    // The fraction is dropped, so 65.9 gives "A". Going through unsigned char keeps codes above
    // 127 in range where char is signed.
    out.emplace_back(1, static_cast<char>(static_cast<unsigned char>(d)));
  }
  return Value::Texts(std::move(out));
}

// The two numbers bound how many arguments a call may have. The functions rely on them: Middle
// reads args[2] without looking at args.size().
constexpr FunctionInfo kRows[] = {
    {"@Text", 1, 2, Text, nullptr, false},
    {"@TextToNumber", 1, 1, TextToNumber, nullptr, false},
    {"@Left", 2, 2, CutFunction<Side::Left>, nullptr, false},
    {"@Right", 2, 2, CutFunction<Side::Right>, nullptr, false},
    {"@LeftBack", 2, 2, CutFunction<Side::LeftBack>, nullptr, false},
    {"@RightBack", 2, 2, CutFunction<Side::RightBack>, nullptr, false},
    {"@Middle", 3, 3, Middle, nullptr, false},
    {"@Contains", 2, 2, Contains<Where::Anywhere>, nullptr, false},
    {"@Begins", 2, 2, Contains<Where::Start>, nullptr, false},
    {"@Ends", 2, 2, Contains<Where::End>, nullptr, false},
    {"@Length", 1, 1, Length, nullptr, false},
    {"@UpperCase", 1, 1, UpperCase, nullptr, false},
    {"@LowerCase", 1, 1, LowerCase, nullptr, false},
    {"@ProperCase", 1, 1, ProperCase, nullptr, false},
    {"@ReplaceSubstring", 3, 3, ReplaceSubstring, nullptr, false},
    {"@Word", 3, 3, Word, nullptr, false},
    {"@NewLine", 0, 0, NewLine, nullptr, false},
    {"@Char", 1, 1, Char, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> TextFunctions() { return kRows; }

}  // namespace plat::formula
