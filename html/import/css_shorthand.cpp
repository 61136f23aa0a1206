// The value of a property in one declaration list, derived from the
// border, margin, padding and background shorthands when the list does not
// name it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "html/import/css_lookup.h"
#include "html/import/css_rules.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

// A "#" colour inside a border value: "#" and six digits.
constexpr size_t kHashColourMax = 7;

using std::string;
using std::string_view;

// Both lengths are passed along, so a view cut from the middle of a longer text compares by its
// own extent and needs no terminating zero. Case is ignored.
bool SameName(string_view a, const char* b) {
  return EqualsNoCase(a.data(), a.size(), b, std::strlen(b));
}

// The view begins with word. An empty view may have no data, and a null end
// would mean a zero-terminated text: it passes an empty text of its own.
bool StartsNoCase(string_view text, const char* word) {
  const char* start = text.empty() ? "" : text.data();
  return StartsWithNoCase(start, start + text.size(), word);
}

bool ContainsNoCase(string_view text, const char* word) {
  return FindNoCaseIn(text.data(), text.size(), word, std::strlen(word)) != nullptr;
}

// A derived value: the text whole, however long.
char* Copy(string_view text, int32_t* owned) {
  *owned = 1;
  // The view may end in the middle of a longer text, so a temporary string supplies the
  // terminating zero before the duplicate is made. An empty view gives an empty text, which
  // callers can tell from null.
  return HtmlStrNDup(string(text).c_str(), int32_t(text.size()));
}

// Hands out the entry's text itself with the flag at 0: the pointer belongs to the list, so the
// caller must not free it or use it after the list is gone.
char* Own(char* value, int32_t* owned) {
  *owned = 0;
  return value;
}

// The first entry of that name in list order wins when a property is listed twice. Entries without
// a name are passed over.
const style_property* Entry(const style_property* list, string_view name) {
  for (; list; list = list->next) {
    if (list->name && SameName(name, list->name)) return list;
  }
  return nullptr;
}

// Splits at blanks into views of the given value, so that text must outlive the tokens. Splitting
// stops at the limit: with the default, a fifth word and those after it are dropped.
std::vector<string_view> Tokens(string_view value, size_t most = 4) {
  std::vector<string_view> tokens;
  size_t at = 0;
  while (at < value.size() && tokens.size() < most) {
    while (at < value.size() && IsCssBlank(value[at])) ++at;
    size_t end = at;
    while (end < value.size() && !IsCssBlank(value[end])) ++end;
    // Blanks at the end of the value leave an empty stretch here, which is no token.
    if (end > at) tokens.push_back(value.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// Top, right, bottom, left of up to four tokens, as CSS spreads them.
std::vector<string_view> FourSides(string_view value) {
  std::vector<string_view> t = Tokens(value);
  switch (t.size()) {
    case 1: return {t[0], t[0], t[0], t[0]};
    case 2: return {t[0], t[1], t[0], t[1]};
    case 3: return {t[0], t[1], t[2], t[1]};
    // Reached with four tokens or with none. An empty value therefore gives an empty vector, which
    // callers must rule out before they index a side.
    default: return t;
  }
}

// 0 top, 1 right, 2 bottom, 3 left from a name such as "margin-left" or
// "border-top"; -1 when it names no side.
int SideOf(string_view name, string_view family) {
  static constexpr const char* kSides[] = {"top", "right", "bottom", "left"};
  // The length test comes first so that the hyphen's position is inside the name. It also refuses
  // a bare "margin-".
  if (!StartsNoCase(name, string(family).c_str()) || name.size() <= family.size() + 1 ||
      name[family.size()] != '-')
    return -1;
  // The whole remainder must be a side: "border-top" gives 0, while "border-top-width" leaves
  // "top-width" and gives -1.
  const string_view side = name.substr(family.size() + 1);
  for (int i = 0; i < 4; ++i) {
    if (SameName(side, kSides[i])) return i;
  }
  return -1;
}

// A leading digit is required, then either a digit at the end or one of four units: "2" and "2pt"
// pass, "thin" does not.
bool IsWidthToken(string_view t) {
  if (t.empty() || !IsAsciiDigit(t[0])) return false;
  return IsAsciiDigit(t.back()) || ContainsNoCase(t, "px") || ContainsNoCase(t, "pt") ||
         ContainsNoCase(t, "in") || ContainsNoCase(t, "em");
}
// A leading digit counts here too, so a false result singles out words such as "solid" from widths
// and colours alike. IsColourToken leaves the digit out, since "1px" must not pass there as a
// colour.
bool IsColourLike(string_view t) {
  return !t.empty() && (IsAsciiDigit(t[0]) || t[0] == '#' || StartsNoCase(t, "rgb"));
}
bool IsColourToken(string_view t) { return !t.empty() && (t[0] == '#' || StartsNoCase(t, "rgb")); }

bool IsKeyword(string_view t, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (SameName(t, w)) return true;
  }
  return false;
}

// A colour named by a word ("red"): letters only, and neither a border
// style, a width keyword nor a CSS-wide keyword.
bool IsNamedColour(string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!IsAsciiLetter(c)) return false;
  }
  return !IsKeyword(t, {"none", "hidden", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset",
                        "outset", "thin", "medium", "thick", "inherit", "initial", "unset"});
}

// The colour of a border shorthand value: the first "#" or "rgb" colour,
// or the first named colour; empty when it names none.
string_view BorderColour(string_view value) {
  // The limit is raised well above four because a colour written with blanks, or one late in the
  // value, takes more tokens than a list of sides.
  for (string_view t : Tokens(value, 64)) {
    if (IsColourToken(t) || IsNamedColour(t)) {
      if (StartsNoCase(t, "rgb")) {
        // Tokens end at blanks, so "rgb(1, 2, 3)" arrives as "rgb(1,". The token is a view of the
        // value, which makes the pointer difference its offset, and the colour is cut again from
        // there through the ")", or to the end of the value when there is none.
        const size_t start = static_cast<size_t>(t.data() - value.data());
        const size_t close = value.find(')', start);
        return value.substr(start, close == string_view::npos ? string_view::npos : close + 1 - start);
      }
      return t;
    }
  }
  return {};
}

// "border: t1 t2 r" read for one aspect; null when the aspect is not there.
char* BorderAspect(string_view value, string_view aspect, int32_t* owned) {
  size_t at = 0;
  auto next_token = [&]() {
    while (at < value.size() && IsCssBlank(value[at])) ++at;
    const size_t start = at;
    while (at < value.size() && !IsCssBlank(value[at])) ++at;
    return value.substr(start, at - start);
  };
  const string_view t1 = next_token();
  const string_view t2 = t1.empty() ? string_view() : next_token();
  while (at < value.size() && IsCssBlank(value[at])) ++at;
  const bool has_rest = !t2.empty() && at < value.size();
  // The rest stays whole, inner blanks included: "1px solid rgb(1, 2, 3)" gives "1px", "solid" and
  // "rgb(1, 2, 3)", so the colour can be returned complete.
  const string_view r = has_rest ? value.substr(at) : string_view();
  const bool has_t2 = !t2.empty();
  auto give = [&](string_view v) { return Copy(v, owned); };

  if (SameName(aspect, "width")) {
    if (!t1.empty() && IsAsciiDigit(t1[0])) return give(t1);
    if (SameName(t1, "none")) return give("none");
    if (IsWidthToken(t2)) return give(t2);
    if (IsWidthToken(r)) return give(r);
    // No part is a width. "solid red" has no third part and gets "1px"; a value with a third part
    // gets an empty text.
    return give(has_rest ? "" : "1px");
  }
  if (SameName(aspect, "style")) {
    if (!has_t2) return nullptr;
    // The second word is tried first, its usual place: in "1px solid red" it is "solid". For
    // "solid #f00 1px" it looks like a colour, so the first word is taken instead.
    if (!IsColourLike(t2)) return give(t2);
    if (SameName(t1, "none")) return give("none");
    if (!IsColourLike(t1)) return give(t1);
    if (has_rest && !IsColourLike(r)) return give(r);
    return give("");
  }
  if (SameName(aspect, "color")) {
    const string_view named = BorderColour(value);
    // With two words or fewer the colour can be in either place: "solid red" gives "red", and "1px
    // solid" names none and gives null.
    if (!has_rest) return named.empty() ? nullptr : give(named);
    if (IsColourToken(r)) return give(r);
    if (SameName(t1, "none")) return give("");
    if (IsColourToken(t2)) return give(t2);
    if (IsColourToken(t1)) return give(t1);
    // A width in last place means the colour stands before it: "solid red 2px" gives "red". Named
    // colours need this step because the tests above know just "#" and "rgb".
    if (r.size() >= 3 && (EndsWithNoCase(r.data(), r.size(), "pt") || EndsWithNoCase(r.data(), r.size(), "px")))
      return give(t2);
    return give(named);
  }
  return nullptr;
}

// Names with one hyphen that begin with "border".
char* BorderWithOneHyphen(const style_property* list, string_view name, int32_t* owned, bool* decided) {
  const string_view aspect = name.substr(name.find('-') + 1);
  // Whichever of "border" and "border-width" comes first in the list settles the answer. The flag
  // is set even when the result is null, so the caller can tell "settled without a value" from
  // "neither entry found".
  for (const style_property* e = list; e; e = e->next) {
    if (!e->name) continue;
    if (SameName("border", e->name)) {
      *decided = true;
      return BorderAspect(e->value ? e->value : "", aspect, owned);
    }
    if (SameName("border-width", e->name)) {
      *decided = true;
      const std::vector<string_view> sides = FourSides(e->value ? e->value : "");
      if (sides.empty()) return nullptr;
      const int side = SideOf(name, "border");
      // With "border-width: 1px 2px", "border-left" gets "2px". A name without a side, such as
      // "border-style", gets an empty text.
      return Copy(side < 0 ? string_view() : sides[size_t(side)], owned);
    }
  }
  return nullptr;
}

char* MarginOrPadding(const style_property* list, string_view name, string_view family, int32_t* owned) {
  const style_property* e = Entry(list, family);
  if (!e || !e->value || !*e->value) return nullptr;
  const std::vector<string_view> sides = FourSides(e->value);
  if (sides.empty()) return nullptr;
  const int side = SideOf(name, family);
  // "margin: 1in 2in" spreads to 1in, 2in, 1in, 2in, so "margin-left" gets "2in". A name of the
  // family that is no side gets "0in".
  return Copy(side < 0 ? string_view("0in") : sides[size_t(side)], owned);
}

bool IsPositionWord(string_view t) {
  return StartsNoCase(t, "center") || StartsNoCase(t, "top") || StartsNoCase(t, "left") ||
         StartsNoCase(t, "right") || StartsNoCase(t, "bottom");
}

// Needs at least one token, as the first is read unchecked. Without a leading image the first
// token is the colour, and "rgb(1, 2, 3)", split into three tokens, is joined again as
// "rgb(1,2,3)".
string BackgroundColour(const std::vector<string_view>& t) {
  if (!StartsNoCase(t[0], "url")) {
    if (StartsNoCase(t[0], "rgb(") && t[0].back() == ',' && t.size() >= 3)
      return string(t[0]) + string(t[1]) + string(t[2]);
    return string(t[0]);
  }
  // After an image the second token is the colour unless it is a repeat or position word:
  // "url(a.gif) white" gives "white", "url(a.gif) no-repeat" gives none.
  if (t.size() > 1 && !ContainsNoCase(t[1], "repeat") && !IsPositionWord(t[1])) return string(t[1]);
  return {};
}

char* Background(const style_property* list, string_view name, int32_t* owned) {
  const style_property* e = Entry(list, "background");
  if (!e || !e->value || !*e->value) return nullptr;
  std::vector<string_view> t = Tokens(e->value);
  if (t.empty()) return nullptr;
  // The colour is read from the tokens as written. Spreading a lone "url(a.gif)" to four would put
  // the image in second place too, where it would be taken for a colour.
  const std::vector<string_view> written = t;
  // At least one token exists by now, so the spread has exactly four entries and the fixed indexes
  // below are in range.
  t = FourSides(e->value);
  // Stays empty when the shorthand lacks the part or the name is none of the four below. The
  // caller then gets an empty text, not null.
  string result;
  if (SameName(name, "background-position")) {
    for (size_t i = 1; i < 4; ++i) {
      if (IsPositionWord(t[i])) result += (result.empty() ? "" : " ") + string(t[i]);
    }
  } else if (SameName(name, "background-repeat")) {
    for (size_t i = 1; i < 4 && result.empty(); ++i) {
      if (ContainsNoCase(t[i], "repeat")) result = string(t[i]);
    }
  } else if (SameName(name, "background-image")) {
    for (size_t i = 0; i < 3 && result.empty(); ++i) {
      if (StartsNoCase(t[i], "url")) result = string(t[i]);
    }
  } else if (SameName(name, "background-color")) {
    result = BackgroundColour(written);
  }
  return Copy(result, owned);
}

// The first entry of a border family: border-P-width, -style, -color, then
// border-P, for the parts top, right, bottom, left and the family itself.
char* FirstBorderEntry(const style_property* list, string_view name, int32_t* owned) {
  const string_view aspect = name.substr(name.find('-') + 1);
  if (IsKeyword(aspect, {"width", "style", "color"})) return nullptr;
  static constexpr const char* kParts[] = {"-top", "-right", "-bottom", "-left", ""};
  // This fixed order decides, not the order of the list: with "border-left-width" and
  // "border-top-color" both present, the latter is returned because the top part is tried first.
  for (const char* part : kParts) {
    const string head = string("border") + part;
    for (const char* suffix : {"-width", "-style", "-color", ""}) {
      if (const style_property* e = Entry(list, head + suffix)) return Own(e->value, owned);
    }
  }
  return nullptr;
}

// The result of a scan of a border value: where a length or colour begins.
string_view ScanWidth(string_view v) {
  for (size_t i = 0; i < v.size(); ++i) {
    // Colours are stepped over whole so that their digits are not read as a width: "#102030 2px
    // solid" gives "2px", and so does "rgb(1,2,3) 2px".
    if (v[i] == '#') {
      while (i < v.size() && !IsCssBlank(v[i])) ++i;
    } else if (StartsNoCase(v.substr(i), "rgb")) {
      while (i < v.size() && v[i] != ')') ++i;
    } else if (IsAsciiDigit(v[i]) || (v[i] == '.' && i + 1 < v.size() && IsAsciiDigit(v[i + 1]))) {
      size_t end = i;
      while (end < v.size() && !IsCssBlank(v[end])) ++end;
      return v.substr(i, end - i);
    }
  }
  return {};
}

string_view ScanColour(string_view v, size_t from) {
  for (size_t i = from; i < v.size(); ++i) {
    const bool number = IsAsciiDigit(v[i]) || (v[i] == '.' && i + 1 < v.size() && IsAsciiDigit(v[i + 1]));
    if (number && (i == 0 || v[i - 1] != '#')) {
      size_t end = i;
      while (end < v.size() && !IsCssBlank(v[end])) ++end;
      return v.substr(i, end - i);
    }
    if (v[i] == '#') {
      size_t end = i;
      while (end < v.size() && end - i < kHashColourMax && !IsCssBlank(v[end])) ++end;
      return v.substr(i, end - i);
    }
    // The scan meets the "r" before the digits inside the brackets, so the colour is returned
    // whole, with any blanks in it, instead of from its first number.
    if (StartsNoCase(v.substr(i), "rgb")) {
      const size_t close = v.find(')', i);
      const size_t end = close == string_view::npos ? v.size() : close + 1;
      return v.substr(i, end - i);
    }
  }
  return {};
}

char* SideOfValue(string_view v, string_view head, int32_t* owned) {
  const std::vector<string_view> sides = FourSides(v);
  const int side = SideOf(head, "border");
  if (sides.empty() || side < 0) return nullptr;
  return Copy(sides[size_t(side)], owned);
}

char* BorderPartAspect(char* value, string_view head, string_view aspect, bool second_pass, int32_t* owned) {
  const string_view v = value ? value : "";
  if (SameName(aspect, "width")) {
    // A single word is taken as the width itself and handed out uncopied. A null value also ends
    // here and stays null.
    if (v.find(' ') == string_view::npos) return Own(value, owned);
    const string_view found = ScanWidth(v);
    if (!found.empty()) return Copy(found, owned);
    // In the second pass the value comes from an entry that covers more than this side, so without
    // a number it is read as a list of sides and the head picks one. In the first pass the entry
    // is the side's own, and width keywords are looked for instead.
    if (second_pass) return SideOfValue(v, head, owned);
    for (const char* word : {"thick", "thin", "medium"}) {
      if (ContainsNoCase(v, word)) return Copy(word, owned);
    }
    return nullptr;
  }
  if (SameName(aspect, "color")) {
    const size_t first_blank = v.find(' ');
    const size_t second_blank = first_blank == string_view::npos ? first_blank : v.find(' ', first_blank + 1);
    if (second_blank == string_view::npos) return Own(value, owned);
    // The search starts at the second blank, past width and style: "1px solid #ff0000" gives
    // "#ff0000". The scan knows no colour words, so "1px solid red" finds its "red" in the next
    // step.
    const string_view found = ScanColour(v, second_blank);
    if (!found.empty()) return Copy(found, owned);
    const string_view named = BorderColour(v);
    if (!named.empty()) return Copy(named, owned);
    if (second_pass) return SideOfValue(v, head, owned);
    return Own(value, owned);
  }
  if (SameName(aspect, "style")) {
    const size_t blank = v.find(' ');
    if (blank == string_view::npos) return nullptr;
    const size_t end = v.find(' ', blank + 1);
    // The second word is the style: in "1px solid red" the blanks are at 3 and 9, so five
    // characters from 4 give "solid". With one blank it runs to the end.
    return Copy(v.substr(blank + 1, end == string_view::npos ? string_view::npos : end - blank - 1),
                owned);
  }
  return nullptr;
}

char* BorderWithTwoHyphens(const style_property* list, string_view name, int32_t* owned) {
  if (!StartsNoCase(name, "border")) return nullptr;
  const size_t last = name.rfind('-');
  const string_view head = name.substr(0, last);
  const string_view aspect = name.substr(last + 1);
  // The name is cut at its last hyphen: "border-top-width" asks the "border-top" entry for its
  // width. That entry is tried before broader ones, wherever it stands in the list.
  if (const style_property* e = Entry(list, head)) return BorderPartAspect(e->value, head, aspect, false, owned);
  for (const style_property* e = list; e; e = e->next) {
    // Takes the first entry whose name begins the head, such as "border" for "border-left". The
    // test for an empty name matters, since an empty text would begin every head.
    if (e->name && *e->name && StartsNoCase(head, e->name))
      return BorderPartAspect(e->value, head, aspect, true, owned);
  }
  if (!IsKeyword(aspect, {"width", "style", "color"})) return nullptr;
  // Last resort, when no such entry exists: "border-width: 1px 2px" answers "border-left-width"
  // with "2px", the fourth side of the spread.
  const style_property* whole = Entry(list, "border-" + string(aspect));
  if (!whole || !whole->value || !*whole->value) return nullptr;
  return SideOfValue(whole->value, head, owned);
}

}  // namespace

// An entry with the exact name beats any shorthand, whatever their order. Otherwise the hyphens
// choose the path: two or more go to the border sides, one goes by the family before it. With a
// result, the flag tells whether the caller owns the text (1) or the list does (0); on null it may
// be left unset.
char* LookupStyleProperty(style_property* list, const char* property, int32_t* owned) {
  if (!property || !*property || !list) return nullptr;
  const string_view name(property, strnlen(property, kCssNameMax));
  if (const style_property* e = Entry(list, name)) {
    // Without the flag the caller cannot be told to free a copy, so it gets the list's own text
    // here, and derivation is skipped further down.
    if (!owned) return e->value;
    *owned = 1;
    return HtmlStrDup(e->value ? e->value : "");
  }
  const size_t hyphens = static_cast<size_t>(std::count(name.begin(), name.end(), '-'));
  if (!owned || hyphens == 0) return nullptr;
  if (hyphens >= 2) return BorderWithTwoHyphens(list, name, owned);
  const string_view family = name.substr(0, name.find('-'));
  if (SameName(family, "border")) {
    bool decided = false;
    char* value = BorderWithOneHyphen(list, name, owned, &decided);
    // A settled null ends the look-up here: "border-top" next to "border: 1px solid red" gives
    // null, and the wider search is not run.
    if (decided) return value;
    return FirstBorderEntry(list, name, owned);
  }
  if (SameName(family, "margin") || SameName(family, "padding")) return MarginOrPadding(list, name, family, owned);
  if (SameName(family, "background")) return Background(list, name, owned);
  return nullptr;
}
