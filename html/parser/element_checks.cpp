// The attribute checkers of single elements.

#include "html/parser/attributes.h"
#include "html/parser/lexer.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"
#include "session/session.h"

namespace {

// Checkers look attributes up on one node, then report what is missing or wrong, add a default, or
// narrow what the document can be. Their shared state is the lexer: `versions` is only ever masked
// here, so a version ruled out by one element stays ruled out for later ones, while `markup_bits`
// and `declares_xhtml` collect findings. Most of them call CheckRepeatedAttributes before their
// own tests; only some also run the general attribute check through CheckEach.
void CheckEach(html_lexer* lexer, html_node* node) { CheckNodeAttributes(lexer, node); }

// Presence alone counts: an attribute written without a value is still found, so a bare `alt` is
// not a missing one.
bool Has(const html_node* node, const char* name) { return GetNodeAttribute(node, name) != nullptr; }

// "type" missing: reported and, where given, added.
void RequireType(html_lexer* lexer, html_node* node, const char* added_type, bool report) {
  // A type that is already there is kept, whatever its value.
  if (Has(node, "type")) return;
  if (report) ReportAttributeProblem(lexer, node, "type", kMissingAttribute);
  AddNodeAttribute(node, "type", added_type);
}

// A language attribute that names something else than JavaScript. One
// without a value counts as JavaScript, the default script language.
bool NamesOtherLanguage(const html_node* node) {
  const html_attribute* language = GetNodeAttribute(node, "language");
  if (!language || !language->value) return false;
  // Only the beginning is compared, so "JavaScript1.2" still counts as JavaScript, while
  // "VBScript" makes this true.
  return !StartsWithNoCase(language->value, nullptr, "javascript") &&
         !StartsWithNoCase(language->value, nullptr, "jscript");
}

bool DoctypeIsHtml2Or32(const html_lexer* lexer) {
  return lexer->doctype_version == kVersionHtml20 || lexer->doctype_version == kVersionHtml32;
}

}  // namespace

void CheckHtmlElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  CheckEach(lexer, node);
  // The value is not looked at; having the attribute is enough.
  if (Has(node, "xmlns")) lexer->declares_xhtml = 1;
}

void CheckLinkElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  const html_attribute* rel = GetNodeAttribute(node, "rel");
  // The whole value has to match: rel="alternate stylesheet" gets neither a report nor a type.
  if (rel && rel->value && HtmlStrCmp(rel->value, "stylesheet") == 0) RequireType(lexer, node, "text/css", true);
}

void CheckStyleElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  RequireType(lexer, node, "text/css", true);
}

void CheckScriptElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  // Added without a report. A script in another language keeps its missing type, since
  // "text/javascript" would mislabel it.
  if (!NamesOtherLanguage(node)) RequireType(lexer, node, "text/javascript", false);
}

void CheckTableElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  CheckEach(lexer, node);
  // HTML 2.0 and 3.2 do not define `summary`, so documents with those doctypes are not blamed.
  // Elsewhere it is reported but not added.
  if (!Has(node, "summary") && !DoctypeIsHtml2Or32(lexer)) {
    lexer->markup_bits |= kMarkupTableWithoutSummary;
    ReportAttributeProblem(lexer, node, "summary", kMissingAttribute);
  }
  if (g_parser_options.output_xml) {
    html_attribute* border = GetNodeAttribute(node, "border");
    // XML allows no attribute without a value, so a bare `border` becomes border="1".
    if (border && !border->value) border->value = HtmlStrDup("1");
  }
}

void CheckTableCellElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  // Strict HTML 4.0 has no width or height on cells; the other candidate versions stay.
  if (Has(node, "width") || Has(node, "height")) lexer->versions &= ~kVersionHtml40Strict;
}

void CheckImgElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  CheckEach(lexer, node);
  if (Has(node, "width") || Has(node, "height")) lexer->versions &= ~kVersionHtml20;
  if (!Has(node, "alt")) {
    lexer->markup_bits |= kMarkupImageWithoutAlt;
    ReportAttributeProblem(lexer, node, "alt", kMissingAttribute);
    // The bit and the report come first, so an image given the configured text still counts as one
    // that lacked it.
    if (g_parser_options.alt_text) AddNodeAttribute(node, "alt", g_parser_options.alt_text);
  }
  // With `datafld` the picture can come from bound data, so `src` may be absent.
  if (!Has(node, "src") && !Has(node, "datafld")) ReportAttributeProblem(lexer, node, "src", kMissingAttribute);
  if (Has(node, "ismap") && !Has(node, "usemap")) ReportAttributeProblem(lexer, node, "ismap", kServerSideImageMap);
}

void CheckAreaElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  CheckEach(lexer, node);
  if (!Has(node, "alt")) {
    lexer->markup_bits |= kMarkupAreaWithoutAlt;
    ReportAttributeProblem(lexer, node, "alt", kMissingAttribute);
  }
  if (!Has(node, "href")) ReportAttributeProblem(lexer, node, "href", kMissingAttribute);
}

void CheckAnchorElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  MatchAnchorNameAndId(lexer, node);
}

void CheckMapElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  MatchAnchorNameAndId(lexer, node);
}

void CheckCaptionElement(html_lexer* lexer, html_node* node) {
  CheckRepeatedAttributes(lexer, node);
  const html_attribute* align = GetNodeAttribute(node, "align");
  if (!align || !align->value) return;
  // The mask keeps only versions that allow the value: with HTML 3.2 and 4.0 Loose still possible,
  // "left" leaves Loose alone. A value outside the four is reported and rules out nothing.
  if (CompareNoCase(align->value, "left") == 0 || CompareNoCase(align->value, "right") == 0)
    lexer->versions &= kVersionHtml40Loose | kVersionFrameset;
  else if (CompareNoCase(align->value, "top") == 0 || CompareNoCase(align->value, "bottom") == 0)
    lexer->versions &= kVersionHtml32 | kVersionHtml40;
  else
    ReportAttributeProblem(lexer, node, align->value, kBadAttributeValue);
}

void CheckHrElement(html_lexer* lexer, html_node* node) {
  // Reported only: the attribute stays and `versions` is unchanged.
  if (Has(node, "src")) ReportAttributeProblem(lexer, node, "src", kProprietaryAttributeValue);
}
