// HTML fragments printed back as XHTML.
#include "html/parser/fragment_xhtml.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/parser/char_classes.h"
#include "html/parser/parser.h"

namespace {

// Room for the printed fragment: every character may become a reference
// of up to ten bytes; what still does not fit spills and is refused.
constexpr uint32_t kGrowth = 12;
constexpr uint32_t kSlack = 4096;

// The parser's options as one fragment needs them; the caller's come back
// when the fragment is done.
class FragmentOptions {
 public:
  FragmentOptions() : saved_(g_parser_options) {}
  ~FragmentOptions() { g_parser_options = saved_; }
  FragmentOptions(const FragmentOptions&) = delete;
  FragmentOptions& operator=(const FragmentOptions&) = delete;

 private:
  parser_options saved_;
};

void SetFragmentOptions() {
  parser_options& o = g_parser_options;
  o.char_encoding = kEncodingUtf8;
  o.output_xhtml = 1;
  o.numeric_entities = 1;
  o.wrap = kNoWrap;
  o.indent = 0;
  o.clean = 0;
  o.word_2000 = 0;
  o.drop_font_tags = 0;
  o.logical_emphasis = 0;
  ReconcileParserOptions();
}

// What the fragment's document holds of it: the head's children that the
// text gave (a style or script the builder moved there; not the title the
// builder adds), then the body's content, printed within the body so that
// inline content stays on its line. Answers where the body's print begins.
uint32_t PrintFragment(html_output* out, html_lexer* lexer, html_node* root, bool* added_break) {
  if (html_node* head = LocateHeadElement(root))
    for (html_node* node = head->first_child; node; node = node->next)
      if (!node->implied) PrintNodeAsXml(out, 0, 0, lexer, node);
  EndOutputLineIfAny(out, 0);
  const uint32_t body_at = out->used;
  html_node* body = GetBodyElement(root);
  *added_break = body && LosesTrailingBreakOnRead(body);
  if (!body) {
    for (html_node* node = root->first_child; node; node = node->next) PrintNodeAsXml(out, 0, 0, lexer, node);
  } else if (body->first_child) {
    PrintNodeAsXml(out, 0, 0, lexer, body);
  }
  EndOutputLineIfAny(out, 0);
  return body ? body_at : out->used;
}

// The printed body without its start and end tags (from `at` on), and
// without the break the printer adds after a body ending in a break (the
// fragment's end is no body's end).
void CutBodyTags(std::string& xhtml, size_t at, bool added_break) {
  const size_t start = xhtml.find("<body", at);
  const size_t start_end = start == std::string::npos ? start : xhtml.find('>', start);
  size_t end = xhtml.rfind("</body>");
  if (start_end == std::string::npos || end == std::string::npos || end < start_end) return;
  xhtml.erase(end, 7);
  const size_t added = added_break ? xhtml.rfind("<br />", end) : std::string::npos;
  if (added != std::string::npos && added > start_end) xhtml.erase(added, 6);
  xhtml.erase(start, start_end + 1 - start);
}

// The text with every "]]>" split across two CDATA sections, so that it
// does not end the section it goes in.
std::string SplitSectionEnds(const std::string& text) {
  std::string split;
  size_t from = 0;
  for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", from)) {
    split.append(text, from, at - from).append("]]]]><![CDATA[>");
    from = at + 3;
  }
  return split.append(text, from, std::string::npos);
}

// Past the first `mark` from `from` on; npos when there is none.
size_t SkipPast(const std::string& xhtml, size_t from, const char* mark) {
  const size_t at = xhtml.find(mark, from);
  return at == std::string::npos ? at : at + std::char_traits<char>::length(mark);
}

// The next start tag named `start_tag` ("<name") from `at` on. Comments,
// CDATA sections and instructions are passed over: their text may hold
// what looks like one. So is a tag whose name only begins alike.
size_t FindStartTag(const std::string& xhtml, const std::string& start_tag, size_t at) {
  for (at = xhtml.find('<', at); at != std::string::npos; at = xhtml.find('<', at)) {
    if (xhtml.compare(at, 4, "<!--") == 0) {
      at = SkipPast(xhtml, at + 4, "-->");
    } else if (xhtml.compare(at, 9, "<![CDATA[") == 0) {
      at = SkipPast(xhtml, at + 9, "]]>");
    } else if (xhtml.compare(at, 2, "<?") == 0) {
      at = SkipPast(xhtml, at + 2, "?>");
    } else {
      const size_t after = at + start_tag.size();
      if (xhtml.compare(at, start_tag.size(), start_tag) == 0 && after < xhtml.size() &&
          std::string_view(" \t\n/>").find(xhtml[after]) != std::string_view::npos)
        return at;
      ++at;
    }
    if (at == std::string::npos) break;
  }
  return std::string::npos;
}

// Script and style text goes out as it stands; where it holds "<", "&" or
// "]]>" an XML reader needs it in a CDATA section, opened and closed inside
// a comment of the language so that an HTML reader passes over the marks.
void WrapRawText(std::string& xhtml, const char* element, const char* open, const char* close) {
  const std::string start_tag = std::string("<") + element, end_tag = std::string("</") + element + ">";
  for (size_t at = FindStartTag(xhtml, start_tag, 0); at != std::string::npos;
       at = FindStartTag(xhtml, start_tag, at + 1)) {
    const size_t content = xhtml.find('>', at);
    if (content == std::string::npos || xhtml[content - 1] == '/') continue;
    const size_t end = xhtml.find(end_tag, content);
    if (end == std::string::npos) return;
    const std::string text = xhtml.substr(content + 1, end - content - 1);
    if (text.find_first_of("<&") == std::string::npos && text.find("]]>") == std::string::npos) {
      at = end;
      continue;
    }
    const std::string wrapped = std::string(open) + SplitSectionEnds(text) + close;
    xhtml.replace(content + 1, text.size(), wrapped);
    at = content + wrapped.size();
  }
}

// A word after the fragment: the builder trims blanks at the end of a body,
// and the fragment's end is no body's end. It is text wherever the fragment
// ends (in an element, a comment, a script or a value left open), a name in
// a start tag left open, and is taken out after printing. A digit in it
// keeps it out of the values that must be a name to give a style (a colour
// name): where the fragment ends in such a value, no style is left naming
// nothing.
constexpr char kEndMark[] = "zqFragmentEnd0qz";

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(LowerAsciiLetter(static_cast<unsigned char>(c)));
  return lower;
}

// The word, numbered where the fragment holds it in any case already: the
// word taken out after printing is then the one put after the fragment.
std::string EndMarkFor(std::string_view fragment) {
  const std::string lower = Lowercase(fragment);
  std::string mark = kEndMark;
  for (uint32_t number = 1; lower.find(Lowercase(mark)) != std::string::npos; ++number)
    mark = kEndMark + std::to_string(number);
  return mark;
}

// Where the fragment ends inside a start tag, the mark ended the name of
// an attribute, lowercased as names are, which the printer gave its name as
// value: what the name had before the mark stays, as an attribute without a
// value; an attribute that was only the mark goes. `value_mark` is where
// the mark is in the value. Answers where the cut began, or npos.
size_t CutMarkedAttribute(std::string& xhtml, const std::string& end_mark, size_t value_mark) {
  const std::string mark = Lowercase(end_mark);
  const size_t value_end = value_mark + mark.size();
  if (xhtml.compare(value_mark, mark.size(), mark) != 0 || xhtml.compare(value_end, 1, "\"") != 0)
    return std::string::npos;
  const size_t equals = xhtml.rfind("=\"", value_mark);
  if (equals == std::string::npos) return std::string::npos;
  const std::string name = xhtml.substr(equals + 2, value_end - equals - 2);
  if (equals < name.size() + 1) return std::string::npos;
  const size_t name_at = equals - name.size();
  if (xhtml[name_at - 1] != ' ' || xhtml.compare(name_at, name.size(), name) != 0) return std::string::npos;
  if (name == mark) {
    xhtml.erase(name_at - 1, value_end + 2 - name_at);
    return name_at - 1;
  }
  xhtml.erase(value_mark, mark.size());
  xhtml.erase(equals - mark.size(), mark.size());
  return equals - mark.size();
}

// The mark at `at` taken out. Where the fragment ends in a comment left
// open, the mark stood between the comment's text and the hyphens that
// close it: a hyphen the text ends with is written "=", as the printer
// writes one there. Answers where the cut began, or npos.
size_t CutMarkAt(std::string& xhtml, const std::string& mark, size_t at) {
  if (xhtml.compare(at, mark.size(), mark) != 0) return CutMarkedAttribute(xhtml, mark, at);
  xhtml.erase(at, mark.size());
  if (at > 0 && xhtml[at - 1] == '-' && xhtml.compare(at, 3, "-->") == 0) xhtml[at - 1] = '=';
  return at;
}

// The mark taken out at each of `places` (in order), from the last on: an
// attribute's cut takes its name's copy with it.
void CutEndMarks(std::string& xhtml, const std::string& mark, const std::vector<size_t>& places) {
  size_t below = std::string::npos;
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    if (*place >= below) continue;
    const size_t cut = CutMarkAt(xhtml, mark, *place);
    if (cut != std::string::npos) below = cut;
  }
}

// The fragment ends after a "<" that no ">" follows: the mark put after it
// may be read as markup (the name of a tag or an instruction) that goes.
bool MayTakeMarkAsMarkup(std::string_view fragment) {
  const size_t open = fragment.rfind('<');
  return open != std::string_view::npos && fragment.find('>', open) == std::string_view::npos;
}

// Where the mark is in a print that holds it once in any case (its own, as
// text), or nowhere; false when that cannot be told from the print alone:
// it holds the word more often (the fragment spells it with references, or
// with texts an element dropped stood between; the mark went in an
// attribute's name and value, or in a value copied to another), or the
// fragment's end may have taken the mark as markup.
bool LoneMark(std::string_view fragment, const std::string& xhtml, const std::string& mark,
              std::vector<size_t>& places) {
  if (MayTakeMarkAsMarkup(fragment)) return false;
  const std::string lower = Lowercase(xhtml), lower_mark = Lowercase(mark);
  const size_t at = lower.find(lower_mark);
  if (at == std::string::npos) return true;
  if (lower.find(lower_mark, at + lower_mark.size()) != std::string::npos) return false;
  places.push_back(at);
  return true;
}

// Where the marks are in two prints of the fragment, each followed by its
// own mark of one length, which differ in their first letter alone: where
// the prints differ. None where they do not (the mark went as markup).
std::vector<size_t> MarkPlaces(const std::string& a, const std::string& b) {
  std::vector<size_t> places;
  const size_t both = std::min(a.size(), b.size());
  for (size_t at = 0; at < both; ++at)
    if (a[at] != b[at]) places.push_back(at);
  return places;
}

// A mark of the same kind and length that differs from `mark` at its first
// letter.
std::string OtherMark(const std::string& mark) { return "y" + mark.substr(1); }

// The caller's checks, each asked once for a source or a target: a second
// print of the fragment gets the answers of the first, and the caller hears
// of every refused picture once. No check stays no check.
class RememberedChecks {
 public:
  RememberedChecks(const PictureSourceCheck& pictures, const LinkTargetCheck& links) {
    if (pictures) pictures_ = Remembering(pictures, picture_answers_);
    if (links) links_ = Remembering(links, link_answers_);
  }
  RememberedChecks(const RememberedChecks&) = delete;
  RememberedChecks& operator=(const RememberedChecks&) = delete;
  const PictureSourceCheck& pictures() const { return pictures_; }
  const LinkTargetCheck& links() const { return links_; }

 private:
  template <typename Answer>
  static std::function<Answer(const std::string&)> Remembering(
      const std::function<Answer(const std::string&)>& check, std::map<std::string, Answer>& answers) {
    return [&check, &answers](const std::string& key) {
      const auto known = answers.find(key);
      if (known != answers.end()) return known->second;
      return answers.emplace(key, check(key)).first->second;
    };
  }
  std::map<std::string, std::string> picture_answers_;
  std::map<std::string, bool> link_answers_;
  PictureSourceCheck pictures_;
  LinkTargetCheck links_;
};

// The fragment followed by `mark`, printed without the body's tags into
// `xhtml`. False when the parser cannot serve.
bool PrintMarked(std::string_view fragment, const std::string& mark, std::string& xhtml,
                 const RememberedChecks& checks, xhtml5_findings* found, fragment_scripts scripts) {
  const std::string html = std::string(fragment) + mark;
  const FragmentOptions restore;
  std::vector<char> block(html.size() * kGrowth + kSlack);
  html_output out{};
  uint32_t body_at = 0;
  bool added_break = false;
  InitMemoryOutputStream(&out, block.data(), static_cast<uint32_t>(block.size()));
  // The parser is left as it was found: shut down again when this started it.
  const bool started = g_parser_runtime.initialised;
  const plat::STATUS status = RunHtmlParserOperation([&] {
    InitHtmlParser();
    ResetHtmlParser();
    SetFragmentOptions();
    html_input* input = CreateMemoryInputStream(html.data(), static_cast<uint32_t>(html.size()));
    html_lexer* lexer = CreateLexer(input);
    input->lexer = lexer;
    lexer->error_output = nullptr;
    html_node* root = BuildDocumentTree(lexer);
    MakeXhtml5Markup(root, checks.pictures(), found, checks.links(), scripts);
    HtmlFree(input);
    lexer->input = nullptr;
    // Printed in ASCII: every other character as a numeric reference.
    g_parser_options.char_encoding = kEncodingAscii;
    out.encoding = kEncodingAscii;
    body_at = PrintFragment(&out, lexer, root, &added_break);
    DestroyNodeList(root);
    DestroyLexer(lexer);
    if (!started) ShutdownHtmlParser();
  });
  if (out.file) {  // it did not fit
    std::fclose(out.file);
    std::remove(out.part_path);
    return false;
  }
  if (status) return false;
  xhtml.assign(block.data(), out.used);
  CutBodyTags(xhtml, body_at, added_break);
  return true;
}

}  // namespace

bool HtmlFragmentAsXhtml(std::string_view fragment, std::string& xhtml, const PictureSourceCheck& pictures,
                         xhtml5_findings* found, const LinkTargetCheck& links, fragment_scripts scripts) {
  xhtml5_findings findings;
  xhtml.clear();
  if (fragment.empty()) return true;
  if (HtmlParserOperationRunning()) return false;
  const std::string mark = EndMarkFor(fragment);
  const RememberedChecks checks(pictures, links);
  std::string printed, other;
  if (!PrintMarked(fragment, mark, printed, checks, &findings, scripts)) return false;
  std::vector<size_t> places;
  if (!LoneMark(fragment, printed, mark, places)) {
    xhtml5_findings again;
    if (!PrintMarked(fragment, OtherMark(mark), other, checks, &again, scripts)) return false;
    places = MarkPlaces(printed, other);
  }
  CutEndMarks(printed, mark, places);
  WrapRawText(printed, "script", "//<![CDATA[\n", "\n//]]>");
  WrapRawText(printed, "style", "/*<![CDATA[*/", "/*]]>*/");
  if (found) *found = findings;
  xhtml = std::move(printed);
  return true;
}
