// The link-rewriting step of a MIME conversion: what it prepares in the
// import, when it rewrites, and what it answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/cid_links.h"
#include "html/import/import_context.h"
#include "session/session.h"
#include "tests/html/import/css_test_rules.h"

namespace {

// Parses a text, fills an import by hand and runs the conversion from the constructor, so a test
// builds a Step and then reads what the conversion left in it. The tree and the lexer stay owned
// by parsed; the import just points to them.
struct Step {
  html_import_context import{};
  std::unique_ptr<testsupport::ParsedHtml> parsed;
  css_stylesheet* sheet = nullptr;
  uint16_t status = 0;

  Step(const char* html, const char* options, const char* pixel_options = nullptr) {
    parsed = testsupport::ParseHtmlText(html);
    import.root = parsed->root;
    import.lexer = parsed->lexer;
    import.options = const_cast<char*>(options);
    // The import takes over the sheet here. The member keeps the address for comparison and must
    // not be followed, since the conversion may already have released the sheet.
    sheet = csstest::NewSheet().release();
    import.style_sheet = sheet;
    status = ConvertCIDLinks(pixel_options, nullptr, &import);
  }
  // Frees a sheet that a parse error left attached; after a conversion that released it, the
  // pointer passed here is null.
  ~Step() { DeleteCssStyleSheet(import.style_sheet); }
};

TEST(CidLinks, AParsedDocumentIsPreparedAndItsLinksRewritten) {
  Step step("<html><head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'></head>"
            "<body><img src='cid:x'></body></html>",
            "EMMultiplier=2 SuppressBlackBackground=yes", "PixelMultiplier=20");
  EXPECT_EQ(step.import.pixel_multiplier, 20.0f);
  EXPECT_EQ(step.import.em_multiplier, 0.15f);
  EXPECT_EQ(step.import.suppress_black_background, 1);
  EXPECT_EQ(step.import.charset, CharsetNameToID("iso-8859-1", 171));
  // The comparison above would also hold if both sides came out as 171, the value of an import
  // that names no charset, so this rules that out.
  EXPECT_NE(step.import.charset, 171);
  // The style sheets are released; the status is the link rewriting's.
  EXPECT_EQ(step.import.style_sheet, nullptr);
  // ... unless the parse counted warnings.
  EXPECT_EQ(step.status, g_parser_runtime.total_warnings ? 1 : step.import.status);
}

TEST(CidLinks, CharsetFromTheOptionsOrUtf8) {
  EXPECT_EQ(Step("<p>x</p>", "").import.charset, 171);
  EXPECT_EQ(Step("<p>x</p>", "charset=windows-1252").import.charset, CharsetNameToID("windows-1252", 171));
  EXPECT_EQ(Step("<p>x</p>", "SuppressBlackBackground=no").import.suppress_black_background, 0);
}

TEST(CidLinks, AParseErrorLeavesTheTreeAndStyleSheetsAndAnswers2) {
  Step step("<p <b>x</b></p>", "");
  ASSERT_GT(step.parsed->lexer->errors, 0) << "the text no longer counts a parse error";
  EXPECT_EQ(step.status, 2);
  EXPECT_EQ(step.import.style_sheet, step.sheet);
  EXPECT_EQ(step.import.status, 0);
}

}  // namespace
