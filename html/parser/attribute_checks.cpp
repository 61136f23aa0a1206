// The general attribute checks and the checkers of single attributes.
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/lexer.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"

namespace {

// Attributes holding ASP or PHP code take no part in the search for repeated names, neither as the
// repeated one nor as the later namesake.
bool IsPlainAttribute(const html_attribute* attribute) { return !attribute->asp && !attribute->php; }

bool IsImageLike(const html_node* node) { return node->tag && (node->tag->model & kModelImageLike); }

bool IsAnyOf(const char* value, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (CompareNoCase(value, word) == 0) return true;
  }
  return false;
}

bool IsAnchorOrLink(const html_node* node) {
  return node->tag && (node->tag == g_tags.a || node->tag == g_tags.link);
}

// The key for the set in RepeatedMarks. It has to make equal the names that CompareNoCase calls
// equal, or the answer would change once a node has more than kPairwiseAttributes attributes. A
// null name gives an empty key.
std::string FoldedName(const char* name) {
  std::string folded;
  for (const char* c = name; c && *c; ++c) folded += char(LowerAsciiLetter(static_cast<unsigned char>(*c)));
  return folded;
}

// Up to this many attributes are compared pair by pair, with nothing
// allocated; more go through a set of their names.
constexpr size_t kPairwiseAttributes = 16;

// A later plain attribute has the attribute's name, case aside.
bool HasLaterNamesake(const html_attribute* attribute) {
  for (const html_attribute* later = attribute->next; later; later = later->next) {
    if (IsPlainAttribute(later) && CompareNoCase(later->name, attribute->name) == 0) return true;
  }
  return false;
}

// For each attribute of the node, in list order: a later plain attribute
// has the same name, case aside. One walk from the last attribute back
// with the set of the names seen, so many attributes cost no more than
// their number. Empty for a node with few attributes: RepeatedAt compares
// those in place.
std::vector<bool> RepeatedMarks(const html_node* node) {
  size_t count = 0;
  for (const html_attribute* attribute = node->attributes; attribute; attribute = attribute->next) ++count;
  // The empty result is the signal for RepeatedAt to compare in place: 16 attributes give no
  // marks, 17 give 17 marks.
  if (count <= kPairwiseAttributes) return {};
  // The list links forward only, so its pointers are copied to be walked from the end.
  std::vector<const html_attribute*> attributes;
  attributes.reserve(count);
  for (const html_attribute* attribute = node->attributes; attribute; attribute = attribute->next)
    attributes.push_back(attribute);
  std::vector<bool> marks(attributes.size(), false);
  std::unordered_set<std::string> later_names;
  // The test comes before the decrement, so the body sees size - 1 down to 0 and the unsigned
  // index never wraps inside it.
  for (size_t i = attributes.size(); i-- > 0;) {
    if (!IsPlainAttribute(attributes[i])) continue;
    // insert() reports false in second when the name is already in the set, that is, when it
    // stands later in the list. With CLASS at place 2 and class at places 9 and 14, place 14 goes
    // in unmarked, then 9 and 2 are marked.
    marks[i] = !later_names.insert(FoldedName(attributes[i]->name)).second;
  }
  return marks;
}

// Whether the attribute at place `at` of the list is repeated later.
bool RepeatedAt(const std::vector<bool>& marks, size_t at, const html_attribute* attribute) {
  // The marks cover the whole list, ASP and PHP attributes included, so `at` must count those too.
  if (!marks.empty()) return marks[at];
  return IsPlainAttribute(attribute) && HasLaterNamesake(attribute);
}

// What CheckOneAttribute does after the repeated-name check.
const html_attribute_def* CheckAttributeDefinition(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  const html_attribute_def* definition = attribute->definition;
  if (definition) {
    // lexer->versions is the set of HTML versions the document still fits, and each mask can only
    // narrow it. For title on a or link, this fixed set is used in place of the versions in the
    // definition.
    if (definition == g_attrs.title && IsAnchorOrLink(node))
      lexer->versions &= kVersionHtml20 | kVersionHtml32 | kVersionHtml40 | kVersionFrameset;
    else if (!(definition->versions & kVersionXmlOnly))
      lexer->versions &= definition->versions;
    else if (!g_parser_options.input_xml && !g_parser_options.output_xml)
      ReportAttributeProblem(lexer, node, attribute->name, kXmlAttribute);
    // Runs after the version mask, whatever branch was taken above, and may narrow the versions
    // further or report the value.
    if (definition->checker) definition->checker(lexer, node, attribute);
    return definition;
  }
  // An attribute without a definition is reported only where the names are known in advance: not
  // in XML input, on an element without a tag entry, for ASP code, or on a proprietary element.
  const bool exempt = g_parser_options.input_xml || !node->tag || attribute->asp ||
                      (node->tag->versions & kVersionProprietary);
  if (!exempt) ReportAttributeProblem(lexer, node, attribute->name, kUnknownAttribute);
  return nullptr;
}

}  // namespace

void CheckElementAttributes(html_lexer* lexer, html_node* node) {
  // A tag's own checker replaces the walk of CheckNodeAttributes. Repeated names are therefore
  // reported first here, while the single attributes get only the checks that the tag's checker
  // makes.
  if (node->tag && node->tag->checker) {
    CheckRepeatedAttributes(lexer, node);
    node->tag->checker(lexer, node);
  } else {
    CheckNodeAttributes(lexer, node);
  }
}

void CheckNodeAttributes(html_lexer* lexer, html_node* node) {
  const std::vector<bool> repeated = RepeatedMarks(node);
  size_t at = 0;
  for (html_attribute* attribute = node->attributes; attribute; attribute = attribute->next) {
    // The place advances for each attribute, reported or not, to stay in step with the marks. All
    // but the last of several namesakes are reported, so three class attributes give two reports.
    if (RepeatedAt(repeated, at++, attribute)) ReportAttributeProblem(lexer, node, attribute->name, kRepeatedAttribute);
    CheckAttributeDefinition(lexer, node, attribute);
  }
}

void CheckRepeatedAttributes(html_lexer* lexer, html_node* node) {
  const std::vector<bool> repeated = RepeatedMarks(node);
  size_t at = 0;
  for (html_attribute* attribute = node->attributes; attribute; attribute = attribute->next) {
    if (RepeatedAt(repeated, at++, attribute)) ReportAttributeProblem(lexer, node, attribute->name, kRepeatedAttribute);
  }
}

// Does not test whether the attribute itself is plain; CheckOneAttribute does so before calling.
// Each call walks the rest of the list, which is why the loops over a whole node use
// RepeatedMarks.
void CheckRepeatedAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  if (HasLaterNamesake(attribute)) ReportAttributeProblem(lexer, node, attribute->name, kRepeatedAttribute);
}

// Returns the definition, or null when the attribute has none, so a caller can tell known
// attributes from unknown ones.
const html_attribute_def* CheckOneAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  if (IsPlainAttribute(attribute)) CheckRepeatedAttribute(lexer, node, attribute);
  return CheckAttributeDefinition(lexer, node, attribute);
}

void CheckUrlAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  if (!attribute->value) {
    ReportAttributeProblem(lexer, node, attribute->name, kMissingAttributeValue);
    return;
  }
  if (!g_parser_options.fix_backslash) return;
  // Changes the value in place, which works because the length stays the same: a\b.gif becomes
  // a/b.gif. The whole value is changed, any query part included.
  for (char* c = attribute->value; *c; ++c) {
    if (*c == '\\') *c = '/';
  }
}

// CheckScriptAttribute and CheckBoolAttribute do nothing when called but serve as marks:
// IsScriptAttribute and IsBoolAttribute compare an entry's checker with their addresses. The two
// must stay separate functions.
void CheckScriptAttribute(html_lexer*, html_node*, html_attribute*) {}
void CheckNameAttribute(html_lexer*, html_node*, html_attribute*) {}
void CheckIdAttribute(html_lexer*, html_node*, html_attribute*) {}
void CheckBoolAttribute(html_lexer*, html_node*, html_attribute*) {}

void CheckAlignAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  // On image-like elements align takes the valign words as well as left and right, so the other
  // checker judges it.
  if (IsImageLike(node)) {
    CheckValignAttribute(lexer, node, attribute);
    return;
  }
  if (!attribute->value) {
    ReportAttributeProblem(lexer, node, attribute->name, kMissingAttributeValue);
    return;
  }
  if (!IsAnyOf(attribute->value, {"left", "center", "right", "justify"}))
    ReportAttributeProblem(lexer, node, attribute->value, kBadAttributeValue);
}

void CheckValignAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute) {
  const char* value = attribute->value;
  if (!value) {
    ReportAttributeProblem(lexer, node, attribute->name, kMissingAttributeValue);
    return;
  }
  if (IsAnyOf(value, {"top", "middle", "bottom", "baseline"})) return;
  // Reached with an align value of an image-like element, where left and right are valid; on other
  // elements they are reported.
  if (IsAnyOf(value, {"left", "right"})) {
    if (!IsImageLike(node)) ReportAttributeProblem(lexer, node, value, kBadAttributeValue);
    return;
  }
  if (IsAnyOf(value, {"texttop", "absmiddle", "absbottom", "textbottom"})) {
    // Leaves only the proprietary versions in the set, so one such value rules out every standard
    // version for the document.
    lexer->versions &= kVersionProprietary;
    ReportAttributeProblem(lexer, node, value, kProprietaryAttributeValue);
    return;
  }
  ReportAttributeProblem(lexer, node, value, kBadAttributeValue);
}
