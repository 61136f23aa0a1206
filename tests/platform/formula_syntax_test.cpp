// Compiling and decompiling formulas: normal form, round trips, errors with
// their positions, foreign and damaged compiled bytes, and fuzzed input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/platform/formula_test_util.h"
#include "tests/platform/store_test_support.h"

using formula_test::Compile;
using formula_test::Decompile;
using formula_test::Normal;

namespace {

struct NormalCase {
  // Source text as a user might type it, with free spacing, letter case and redundant parentheses.
  const char* text;
  // Expected output for the text. It is also used as input, so it must itself be a valid formula
  // in normal form.
  const char* normal;
};

// The expected parentheses follow from operator binding, not from what was typed. In "(1-2)-3"
// they go because subtraction groups from the left, while "1-(2-3)" needs them to keep its value.
// Likewise "a *+ (b * c)" loses them, as * binds tighter than *+, but "(a *+ b) * c" keeps them.
TEST(FormulaSyntax, DecompilesToNormalForm) {
  const NormalCase cases[] = {
      {"SELECT @All", "SELECT @All"},
      {"select form=\"Memo\"", "SELECT form = \"Memo\""},
      {"@if(a;b;c)", "@If(a; b; c)"},
      {"@ISDOCBEINGEDITED", "@IsDocBeingEdited"},
      {"1+2*3", "1 + 2 * 3"},
      {"(1+2)*3", "(1 + 2) * 3"},
      {"1-(2-3)", "1 - (2 - 3)"},
      {"(1-2)-3", "1 - 2 - 3"},
      {"a*(b/c)", "a * (b / c)"},
      {"-1:2", "-1:2"},
      {"1:-2", "1:(-2)"},
      {"(-1):2", "(-1):2"},
      {"(1+2):3", "(1 + 2):3"},
      {"- -1", "- -1"},
      {"\"a\" : \"b\":\"c\"", "\"a\":\"b\":\"c\""},
      {"x:=1;x+1;", "x := 1; x + 1"},
      {";;x := 1;;", "x := 1"},
      {"field subject:=\"x\"", "FIELD subject := \"x\""},
      {"DEFAULT Count := 0; Count", "DEFAULT Count := 0; Count"},
      {"REM {a comment}; 1", "REM \"a comment\"; 1"},
      {"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
      {"{say \"hi\"}", "\"say \\\"hi\\\"\""},
      {"a <> b", "a != b"},
      {"a =! b", "a != b"},
      {"!a & b | c", "!a & b | c"},
      {"!(a & b)", "!(a & b)"},
      {"a = !b", "a = (!b)"},
      {"!a = b", "!a = b"},
      {"a < b & c >= d", "a < b & c >= d"},
      {"@command([Compose]; \"srv\":\"db.nsf\"; \"Memo\")",
       "@Command([Compose]; \"srv\":\"db.nsf\"; \"Memo\")"},
      {"@Now()", "@Now"},
      {"environment Last:=\"x\"", "ENVIRONMENT Last := \"x\""},
      {"x[2]", "x[2]"},
      {"x [ i+1 ]", "x[i + 1]"},
      {"@Explode(a)[1]", "@Explode(a)[1]"},
      {"(a:b)[2]", "(a:b)[2]"},
      {"x[y[1]][2]", "x[y[1]][2]"},
      {"-x[1]:x[2]", "-x[1]:x[2]"},
      {"SELECT [12/12/2026] < @Created", "SELECT [12/12/2026] < @Created"},
      {"x := [1/1/2026 - 2/1/2026]", "x := [1/1/2026 - 2/1/2026]"},
      {"a*+b", "a *+ b"},
      {"a*-b", "a *- b"},
      {"a * -b", "a * -b"},
      {"a**b*/c", "a ** b */ c"},
      {"a*=b | a*!=b | a*<>b", "a *= b | a *!= b | a *!= b"},
      {"a*<b & a*>b & a*<=b & a*>=b", "a *< b & a *> b & a *<= b & a *>= b"},
      {"a *+ b + c", "a *+ b + c"},
      {"a *+ (b * c)", "a *+ b * c"},
      {"(a *+ b) * c", "(a *+ b) * c"},
      {"[ 12/12/2026 ]", "[12/12/2026]"},
      {"1.50", "1.5"},
      {"1e3", "1000"},
      {".5", "0.5"},
      {"0.1", "0.1"},
      {"123456789012345678", "1.2345678901234568e+17"},
      {"@Do(x := 1; x)", "@Do(x := 1; x)"},
      {"$Title + Body_2", "$Title + Body_2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Normal(c.text), c.normal) << c.text;
    // Feeding the expected form back in proves that it is a fixed point. Without this, a form that
    // changed again on the next round trip would go unnoticed.
    EXPECT_EQ(Normal(c.normal), c.normal) << "normal form is not stable: " << c.normal;
  }
}

// Formula texts that the system itself builds or passes, as they stand.
TEST(FormulaSyntax, FormulasTheSystemUsesSurviveARoundTrip) {
  const std::string head_tag =
      "br := @NewLine;\"<META HTTP-EQUIV=\\\"CACHE-CONTROL\\\" CONTENT=\\\"NO-CACHE\\\">\" + br "
      "+\"<meta http-equiv=\\\"Content-Type\\\" content=\\\"text/html; charset=utf-8\\\">\" + br "
      "+\"<meta name=\\\"robots\\\" content=\\\"noindex, nofollow\\\">\" + br +@If(@IsDocBeingEdited; "
      "\"<script type=\\\"text/javascript\\\" "
      "src=\\\"/Ravelmont/RvmIntegration.nsf/ckeditor/ckeditor.js\\\"></script>\" + br +\"<script "
      "type=\\\"text/javascript\\\">\" + br +\"function doLoadAlternateEditor() {\" + br +\"var "
      "oCKeditor1 = new CKeditor( 'Body' ) ;\" + br +\"oCKeditor1.BasePath  = "
      "'/Ravelmont/RvmIntegration.nsf/ckeditor/' ;\" + br +\"oCKeditor1.ToolbarSet  = 'Basic' ;\" + "
      "br +\"oCKeditor1.Height            = '500' ;\" + br +\"oCKeditor1.Width            = '100%' "
      ";\" + br +\"oCKeditor1.ReplaceTextarea() ;\" + br +\"return\" + br +\"} \" + br + \"function "
      "doSubmit () { return true } \" + br + \"function CKeditor_OnComplete( editorInstance ) {\" + "
      "br +\" window.status = editorInstance.Description ;\" + br +\"}\"+ br +\"var editmode = "
      "'true' ; \" + br +\"</script>\"; br +\"<script type=\\\"text/javascript\\\">\" + br "
      "+\"function doLoadAlternateEditor () { return true } \" + br + \"function doSubmit () { "
      "return true } \" + br + \"</script>\");";
  // Texts already in normal form come back exactly.
  const char* exact[] = {
      "SELECT @All",
      "SELECT Form = \"Memo\"",
      "SELECT Form = \"Memo\"; \"\"",
      "SELECT Form = \"Memo \\\"Q\\\"\"",
      "@Command([Compose]; \"srv\":\"apps\\\\db.nsf\"; \"Memo\"); "
      "@Command([EditGoToField]; \"Subject\"); @Command([EditInsertText]; \"the target\")",
      "@Do(x := 1; x + 1)",
      "@IsNewDoc", "@IsDocBeingLoaded", "@IsDocBeingRecalculated", "@IsDocBeingMailed",
      "@IsDocBeingSaved", "@IsDocBeingEdited", "@ThisName", "@ThisValue", "@Yes", "@No",
      "@DbName",
      "@If(@IsDocBeingEdited; \"a\" + br; br + \"b\")",
  };
  // Equality with the input itself is required here, so a new entry must use the normal spacing,
  // keyword case and escapes.
  for (const char* t : exact) EXPECT_EQ(Normal(t), t);
  // Texts with their own spacing reach a fixed point after one round trip.
  const std::string loose[] = {
      head_tag,
      "@Command([Compose]; @DbName; \"Memo\"); @Command([EditGoToField]; \"Subject\"); "
      "@Command([EditInsertText]; \"t\");",
      "select @all",
      "SELECT form=\"Memo\" ; \"\"",
  };
  for (const auto& t : loose) {
    const std::string once = Normal(t);
    // Normal hands back a failed compile as text, so the word is searched for before the result is
    // used as a formula. The search is case-sensitive and covers the whole output, so a formula
    // added to this list must not contain "error" in lower case itself.
    ASSERT_EQ(once.find("error"), std::string::npos) << once;
    EXPECT_EQ(Normal(once), once);
  }
}

struct ErrorCase {
  const char* text;
  const char* message;  // start of the error text
  // Zero-based position in the text. It equals the text's length when the input ended too early:
  // "(1" has two characters and gives 2. An unclosed constant is reported where it opens, so "x +
  // {abc" gives 4, and a wrong argument count is reported at the function's name.
  uint32_t offset;
};

TEST(FormulaSyntax, ErrorsNameWhatAndWhere) {
  const ErrorCase cases[] = {
      {"\"abc", "Text constant without closing quote", 0},
      {"x + {abc", "Text constant without closing brace", 4},
      {"@If(1;2;3", "Expected ')' or ';'", 9},
      {"1 +", "Unexpected end of formula", 3},
      {"[12/12", "Missing ']'", 0},
      {"[ ]", "Empty []", 0},
      {"@Left(\"a\")", "Wrong number of arguments for @Left", 0},
      {"x := 1; @Now(1)", "Wrong number of arguments for @Now", 8},
      {"1 2", "Expected ';'", 2},
      {"a := b := 1", "Expected ';'", 7},
      {"SELECT", "Unexpected end of formula", 6},
      {"(1", "Expected ')'", 2},
      {"1 # 2", "Unexpected character", 2},
      {"FIELD := 1", "Expected a field name", 6},
      {"REM 1", "REM must be followed by a text constant", 4},
      {"@Unknown(1;2)", "Unknown @Function: @Unknown", 0},
      {"x := 1; @IsResponse", "Unknown @Function: @IsResponse", 8},
      {"ENVIRONMENT := 1", "Expected a field name", 12},
      {"ENVIRONMENT x + 1", "Expected ':='", 14},
      {"x[1", "Expected ']'", 3},
      {"x[]", "Unexpected ']'", 2},
      {"x]", "Unexpected character", 1},
      {"1e999", "Number is too large", 0},
      {"a *", "Unexpected end of formula", 3},
      {"a ** * b", "Expected a value", 5},
      {"select + field", "Keyword FIELD used as a name", 9},
      {"@ + 1", "'@' without a function name", 0},
      {"1 + )", "Unexpected ')'", 4},
  };
  for (const auto& c : cases) {
    auto r = Compile(c.text);
    // The status is asserted first, because the error fields are compared only for a compile that
    // failed as expected.
    ASSERT_EQ(r.status, plat::ERR_FORMULA_COMPILE) << c.text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The full text goes on with the line and column, which the table leaves out.
    EXPECT_EQ(std::string(r.error.text).rfind(c.message, 0), 0u) << c.text << " -> " << r.error.text;
    EXPECT_EQ(r.error.offset, c.offset) << c.text;
  }
}

TEST(FormulaSyntax, ErrorTextGivesLineAndColumn) {
  // Line and column count from 1. The second line begins at offset 3, and the missing parenthesis
  // is noticed at the end of the text, offset 7, hence column 7 - 3 + 1 = 5.
  auto r = Compile("1;\n  (2");
  ASSERT_EQ(r.status, plat::ERR_FORMULA_COMPILE);
  EXPECT_EQ(r.error.line, 2u);
  EXPECT_EQ(r.error.column, 5u);
  EXPECT_STREQ(r.error.text, "Expected ')' at line 2, column 5");
  // The unknown name sits after two spaces, "y", a space, ":=" and another space, so its @ is in
  // column 8. The two statements before it are valid, which shows that the position is counted
  // through line breaks.
  r = Compile("x := 1;\nREM \"later\";\n  y := @DocLenght + 1");
  ASSERT_EQ(r.status, plat::ERR_FORMULA_COMPILE);
  EXPECT_EQ(r.error.line, 3u);
  EXPECT_EQ(r.error.column, 8u);
  // The length covers the whole name with its @ sign: one character plus the nine of "DocLenght".
  EXPECT_EQ(r.error.length, 10u);
  EXPECT_STREQ(r.error.text, "Unknown @Function: @DocLenght at line 3, column 8");
}

// Every @function of the language is known to the compiler, also those that
// need a view or other notes, and compiles with the arguments it takes.
TEST(FormulaSyntax, EveryDocumentedFunctionCompiles) {
  const char* calls[] = {
      "@IsResponseDoc", "@Abstract([TrimWhite]; 100; \"\"; \"Body\")", "@InheritedDocumentUniqueID",
      "@Attachments", "@AttachmentNames", "@AttachmentLengths", "@DocLength", "@Accessed",
      "@ClientType", "@Version", "@WebDbName", "@UserRoles", "@UserNamesList", "@Platform([Specific])",
      "@LanguagePreference([Content])", "@GetCurrentTimeZone", "@SetHTTPHeader(\"a\"; \"b\")",
      "@IsText(1)", "@IsNumber(1)", "@IsTime(1)", "@IsList(1)", "@Time(1; 2; 3)", "@TimeMerge(a; b)",
      "@Transform(a; \"x\"; x)", "@Sort(a)", "@Nothing", "@For(i := 1; i < 2; i := i + 1; 1)",
      "@While(0; 1)", "@DoWhile(1; 0)", "@Set(\"x\"; 1)", "@Eval(\"1\")", "@DeleteField", "@Unavailable",
      "@SetEnvironment(\"a\"; \"b\")", "@Environment(\"a\"; \"b\")", "@IfError(1; 2)",
      "@Prompt([Ok]; \"a\"; \"b\")", "@StatusBar(\"a\")", "@DocDescendants", "@DocChildren",
      "@DocSiblings", "@AllDescendants", "@AllChildren", "@DocNumber", "@DocLevel", "@IsCategory",
      "@Responses", "@ViewTitle", "@GetProfileField(\"p\"; \"f\")", "@SetProfileField(\"p\"; \"f\"; 1)",
      "@DbLookup(\"\"; \"\"; \"v\"; \"k\"; 2)", "@DbLookup(\"\"; \"\"; \"v\"; \"k\"; 2; [FailSilent])",
      "@DbColumn(\"\"; \"\"; \"v\"; 1)", "@NameLookup([Exhaustive]; \"a\"; \"b\")",
      "@ExpandNameList(\"\"; \"g\")",
  };
  // Nothing is evaluated here, so functions that need a view, a profile or a user's answer can be
  // listed without setting one up. A new entry needs an argument count the compiler accepts, since
  // a wrong count is a compile error.
  for (const char* c : calls) {
    const std::string once = Normal(c);
    EXPECT_EQ(once.find("compile error"), std::string::npos) << c << " -> " << once;
    EXPECT_EQ(Normal(once), once) << c;
  }
}

TEST(FormulaSyntax, NestingIsBoundedAndLongFormulasCompile) {
  // Ninety levels are within the limit, and the redundant parentheses vanish from the normal form.
  const std::string ok = std::string(90, '(') + "1" + std::string(90, ')');
  EXPECT_EQ(Normal(ok), "1");
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  auto r = Compile(deep);
  EXPECT_EQ(r.status, plat::ERR_FORMULA_COMPILE);
  // Column 101 is the 101st parenthesis: the compiler gives up at the limit and does not read on
  // through the remaining thousands.
  EXPECT_STREQ(r.error.text, "Formula is nested too deeply at line 1, column 101");
  // Prefix operators can pile up like parentheses, so a long run of them must also end in an
  // ordinary compile error.
  EXPECT_EQ(Compile(std::string(60000, '-') + "1").status, plat::ERR_FORMULA_COMPILE);
  EXPECT_EQ(Compile(std::string(30000, '@') ).status, plat::ERR_FORMULA_COMPILE);

  // 60 KB of one long chain compiles, decompiles and evaluates.
  std::string chain = "\"x\"";
  while (chain.size() < 60000) chain += " + \"x\"";
  auto c = Compile(chain);
  ASSERT_EQ(c.status, 0);
  std::string back;
  ASSERT_EQ(Decompile(c.bytes, &back), 0);
  EXPECT_EQ(back, chain);
  // The chain starts with 3 characters and grows by 6 per term, so it has (size + 3) / 6 terms.
  // The loop stops at 60003 characters, which gives 10001 terms and as many x characters in the
  // value. The other 2 are what Evaluate's rendering adds around the text.
  EXPECT_EQ(formula_test::Evaluate(chain).size(), 2 + (chain.size() + 3) / 6);
}

TEST(FormulaSyntax, EmptyTextCompilesToAnEmptyFormula) {
  // Empty input is a valid formula with no statements, not an error, and stray semicolons add
  // none.
  EXPECT_EQ(Normal(""), "");
  EXPECT_EQ(Normal(" ; ; "), "");
}

TEST(FormulaSyntax, ForeignAndDamagedBytesGiveAStatus) {
  std::string text;
  // Bytes from another platform's compiler, and too-short input.
  const std::string foreign("\x00\x00\x05\x00\x01\x00\x0a\x00SELECT", 14);
  // Bytes that are not in this compiler's format get a status of their own, distinct from the one
  // for damaged bytes of the right format. The explicit length of 14 above is needed because the
  // literal contains zero bytes, at which a plain construction would stop.
  EXPECT_EQ(Decompile(foreign, &text), plat::ERR_FORMULA_FOREIGN);
  EXPECT_EQ(Decompile(std::string("TF"), &text), plat::ERR_FORMULA_FOREIGN);
  plat::FORMULAHANDLE h = 0;
  EXPECT_EQ(plat::FormulaComputeStart(foreign.data(), static_cast<uint32_t>(foreign.size()), &h),
            plat::ERR_FORMULA_FOREIGN);
  // A refused start leaves the handle at 0, so there is nothing to end.
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(plat::FormulaComputeStart(nullptr, 0, &h), plat::ERR_FORMULA_FOREIGN);

  auto c = Compile("SELECT Form = \"Memo\"");
  ASSERT_EQ(c.status, 0);
  std::string other_version = c.bytes;
  // Byte 4 lies in the header, outside the checksummed body, so the result is the status for a
  // foreign format and not the one for damage.
  other_version[4] = 2;
  EXPECT_EQ(Decompile(other_version, &text), plat::ERR_FORMULA_FOREIGN);
  std::string damaged = c.bytes;
  // Flipping one bit of the body without updating the checksum must be noticed, even if the
  // altered body could still be read.
  damaged[20] ^= 0x40;
  EXPECT_EQ(Decompile(damaged, &text), plat::ERR_CORRUPT_VALUE);
  // One byte short of the length stated in the header counts as damage, whereas surplus bytes
  // after the body do not.
  EXPECT_EQ(Decompile(c.bytes.substr(0, c.bytes.size() - 1), &text), plat::ERR_CORRUPT_VALUE);
  // Padding after the formula (records keep even lengths) is accepted.
  EXPECT_EQ(Decompile(c.bytes + std::string(1, '\0'), &text), 0);
  EXPECT_EQ(text, "SELECT Form = \"Memo\"");
}

TEST(FormulaSyntax, HandlesAreCheckedAndReleased) {
  // Taken before the first compile, so the comparison at the end covers the compile, the
  // evaluation handle and the refused calls together.
  const size_t live = plat::MemLiveCount();
  auto c = Compile("1 + 1");
  plat::FORMULAHANDLE h = 0;
  ASSERT_EQ(plat::FormulaComputeStart(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &h), 0);
  EXPECT_EQ(plat::FormulaComputeEnd(h), 0);
  // Ending a handle invalidates it. A second end and a later evaluate must both report that rather
  // than touch released memory.
  EXPECT_EQ(plat::FormulaComputeEnd(h), plat::ERR_INVALID_HANDLE);
  plat::FormulaResult r;
  EXPECT_EQ(plat::FormulaComputeEvaluate(h, 0, &r), plat::ERR_INVALID_HANDLE);
  EXPECT_EQ(plat::FormulaCompile("1", 1, nullptr, nullptr), plat::ERR_BAD_ARGUMENT);
  EXPECT_EQ(plat::MemLiveCount(), live);
}

// The 32-bit FNV-1a hash of the bytes from the given position to the end, used to rebuild the
// header's checksum. It must match the compiler's own calculation, or altered bytes would be
// refused before their body is read. An empty range gives the starting constant.
uint32_t Fnv(const std::string& s, size_t from) {
  uint32_t h = 2166136261u;
  for (size_t i = from; i < s.size(); ++i) {
    // Without the cast, a byte above 127 could be sign-extended where char is signed and would
    // disturb the upper 24 bits as well.
    h ^= static_cast<unsigned char>(s[i]);
    h *= 16777619u;
  }
  return h;
}

// Random formulas: mostly well formed, some with a piece dropped in.
class FormulaGenerator {
 public:
  explicit FormulaGenerator(uint32_t seed) : rng_(seed) {}

  std::string Formula() {
    std::string out;
    const int statements = 1 + Pick(3);
    for (int i = 0; i < statements; ++i) {
      if (i) out += ";";
      // Values 4 to 6 fall to the default, so three in seven statements are bare expressions,
      // which may also go one level deeper.
      switch (Pick(7)) {
        case 0: out += "x := " + Expr(3); break;
        case 1: out += "SELECT " + Expr(3); break;
        case 2: out += "FIELD F := " + Expr(2); break;
        case 3: out += "ENVIRONMENT FormulaFuzz := " + Expr(2); break;
        default: out += Expr(4);
      }
    }
    // About one formula in three is damaged. The insert position ranges from 0 to the length
    // inclusive, so the piece may also land at the very end or inside a quoted text.
    if (Pick(3) == 0) {  // damage it
      const char* pieces[] = {"\"", "(", ")", ";", ":", ":=", "[", "]", "{", "@", "#", "\\", "@If(",
                              "*", "@Nonsense", "ENVIRONMENT"};
      out.insert(Pick(static_cast<int>(out.size()) + 1), pieces[Pick(std::size(pieces))]);
    }
    return out;
  }

 private:
  // Gives 0 to n - 1. n must not be zero, as it is the divisor.
  int Pick(size_t n) { return static_cast<int>(rng_() % n); }

  std::string Expr(int depth) {
    // Each nested call passes a smaller depth, so recursion ends here at the latest.
    if (depth <= 0) return Leaf();
    switch (Pick(7)) {
      case 0: {
        const char* ops[] = {"+", "-", "*", "/", ":", "=", "!=", "<", ">=", "&", "|",
                             "*+", "*-", "**", "*/", "*=", "*!=", "*<", "*>="};
        return Expr(depth - 1) + " " + ops[Pick(std::size(ops))] + " " + Expr(depth - 1);
      }
      case 1: return std::string(Pick(2) ? "-" : "!") + Expr(depth - 1);
      case 2: return Pick(3) ? "(" + Expr(depth - 1) + ")" : "x[" + Expr(depth - 1) + "]";
      case 3: {
        const char* fns[] = {"@If", "@Left", "@Right", "@Text", "@Explode", "@Implode", "@Sum",
                             "@Elements", "@Trim", "@Unique", "@Member", "@Word", "@Subset",
                             "@Middle", "@Do", "@ReplaceSubstring", "@Matches", "@Max",
                             "@Date", "@Adjust", "@Year", "@Name", "@Contains", "@TextToNumber",
                             "@Sort", "@IsList", "@Time", "@TimeMerge", "@IfError", "@Eval", "@Set",
                             "@Transform", "@DocNumber", "@DbLookup", "@Prompt",
                             "@Abstract", "@UserNamesList", "@Nothing"};
        std::string call = fns[Pick(std::size(fns))];
        // The count is drawn without regard to what the function takes, so many calls are refused
        // for their number of arguments. With 0 the bare name is returned, without parentheses.
        const int args = Pick(4);
        if (args == 0) return call;
        call += "(";
        for (int i = 0; i < args; ++i) call += (i ? "; " : "") + Expr(depth - 1);
        return call + ")";
      }
      default: return Leaf();
    }
  }

  std::string Leaf() {
    const char* leaves[] = {"1", "2.5", "0", "\"a b\"", "\"\"", "{x,y}", "x", "Form",
                            "[12/12/2026]", "[CN]", "@Now", "@True", "@Error", "\"a\" : \"b\"",
                            "\"\\\"q\\\"\"", "3 : 1 : 2", "[10:30]", "[1/1/2026 - 2/1/2026]",
                            "x[2]", "\"D2S0\"", "[Descending]", "\"F2\""};
    return leaves[Pick(std::size(leaves))];
  }

  std::mt19937 rng_;
};

// ENVIRONMENT statements write settings: the fuzzed formulas run with a data
// directory of their own.
class FormulaSyntaxFuzz : public store_test::StoreTest {};

TEST_F(FormulaSyntaxFuzz, FuzzedTextCompilesOrFailsAndRoundTripsStably) {
  FormulaGenerator gen(1234);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = gen.Formula();
    auto c = Compile(text);
    if (c.status != 0) {
      // A formula may be refused, but only with the compile error status; other failures stop the
      // test and print the text.
      ASSERT_EQ(c.status, plat::ERR_FORMULA_COMPILE) << text;
      continue;
    }
    ++compiled;
    std::string once;
    ASSERT_EQ(Decompile(c.bytes, &once), 0) << text;
    ASSERT_EQ(Normal(once), once) << text;
    // The normal form means the same: it evaluates alike.
    const std::string value = formula_test::Evaluate(text);
    // Evaluate marks a failure to run with a value that starts with "bad". An error value produced
    // by the formula itself is a legitimate result.
    ASSERT_EQ(value.rfind("bad", 0), std::string::npos) << text << " -> " << value;
    // The clock can move on between the two evaluations, so formulas that read it are not
    // compared.
    if (text.find("@Now") == std::string::npos) {
      ASSERT_EQ(formula_test::Evaluate(once), value) << text;
    }
  }
  // Refused formulas are skipped above, so a compiler that refused everything would otherwise
  // pass. More than half of the 3000 must get through to the round trip.
  EXPECT_GT(compiled, 1500);
}

TEST_F(FormulaSyntaxFuzz, FuzzedCompiledBytesNeverCrash) {
  const char* seeds[] = {
      "x := @If(a = 1; \"b\":\"c\"; -2 * (3 + d)); FIELD y := @Left(x; 1); SELECT x != \"\"",
      "x := 1 : 2; ENVIRONMENT E := @Text(x[2] *+ 3; \"F2\"); y := [1/1/2026 - 2/1/2026]; "
      "x := x *- @Elements(y); @Transform(x; \"n\"; n * 2)",
  };
  std::mt19937 rng(99);
  for (int i = 0; i < 4000; ++i) {
    // Compiled afresh in each round, so damage does not build up from one round to the next.
    auto c = Compile(seeds[i % 2]);
    ASSERT_EQ(c.status, 0);
    std::string bytes = c.bytes;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // Changes stay behind the 16-byte header. The new byte is random and may happen to equal the
    // old one.
    for (int k = 0; k < flips; ++k) bytes[16 + rng() % (bytes.size() - 16)] = static_cast<char>(rng());
    // One time in four the body is also cut to a random shorter length, possibly to nothing.
    if (rng() % 4 == 0) bytes.resize(16 + rng() % (bytes.size() - 16));
    // Keep the header's length and checksum true so that the body is read.
    const uint32_t body = static_cast<uint32_t>(bytes.size() - 16), sum = Fnv(bytes, 16);
    std::memcpy(&bytes[8], &body, 4);
    std::memcpy(&bytes[12], &sum, 4);
    std::string text;
    const plat::STATUS s = Decompile(bytes, &text);
    ASSERT_TRUE(s == 0 || s == plat::ERR_CORRUPT_VALUE) << s;
    plat::FORMULAHANDLE h = 0;
    if (plat::FormulaComputeStart(bytes.data(), static_cast<uint32_t>(bytes.size()), &h) == 0) {
      plat::FormulaResult r;
      // Start may refuse the bytes, but once it accepts them evaluation must report success,
      // whatever value the altered body yields.
      ASSERT_EQ(plat::FormulaComputeEvaluate(h, 0, &r), 0);
      // The value belongs to the caller and is released separately from the handle.
      plat::MemFree(r.value);
      plat::FormulaComputeEnd(h);
    }
  }
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 64, '\0');
    for (char& ch : bytes) ch = static_cast<char>(rng());
    // Half of the random strings begin with TFOR, the others with whatever was drawn. A string
    // shorter than four bytes grows to exactly these four.
    if (rng() % 2) bytes.replace(0, std::min<size_t>(4, bytes.size()), "TFOR");
    std::string text;
    const plat::STATUS s = Decompile(bytes, &text);
    ASSERT_TRUE(s == plat::ERR_FORMULA_FOREIGN || s == plat::ERR_CORRUPT_VALUE || s == 0) << s;
  }
}

}  // namespace
