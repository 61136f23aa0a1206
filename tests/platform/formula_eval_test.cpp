// Evaluating formulas on no note: operators with their list rules, the
// functions, errors as values, and the limits of one evaluation.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/formula_test_util.h"
#include "tests/platform/scoped_env.h"

using formula_test::Evaluate;
using formula_test::EvaluateOn;

namespace {

struct Case {
  const char* formula;
  const char* expected;  // in formula notation, see formula_test_util.h
};

void RunTable(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(Evaluate(cases[i].formula), cases[i].expected) << cases[i].formula;
}

TEST(FormulaEval, OperatorsAndListRules) {
  const Case cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"7 / 2 - 1", "2.5"},
      {"-3 + 1", "-2"},
      {"\"a\" + \"b\"", "\"ab\""},
      {"1 : 2 : 3", "1 : 2 : 3"},
      {"1 + 2 : 3", "3 : 4"},
      {"-1:2", "-1 : -2"},
      {"(1 : 2 : 3) + (10 : 20)", "11 : 22 : 23"},
      {"\"a\" : \"b\" + \"x\"", "\"ax\" : \"bx\""},
      {"\"a\" : \"b\" : \"c\" + \"1\" : \"2\"", "\"a1\" : \"b2\" : \"c2\""},
      {"1 = 1", "1"},
      {"\"Memo\" = \"memo\"", "1"},
      {"\"a\" < \"B\"", "1"},
      {"1 : 2 : 3 = 3", "1"},
      {"1 : 2 = 5 : 2", "1"},
      {"1 : 2 != 1 : 2", "0"},
      {"1 : 2 != 1", "1"},
      {"2 >= 3", "0"},
      {"2 <= 2 & 3 > 1", "1"},
      {"0 | 1", "1"},
      {"!0", "1"},
      {"!(1 = 1)", "0"},
      {"1 / 0", "error: Division by zero"},
      {"\"a\" + 1", "error: Incorrect data type for operator or @Function: Text expected"},
      {"1 + \"a\"", "error: Incorrect data type for operator or @Function: Number expected"},
      {"-\"a\"", "error: Incorrect data type for operator or @Function: Number expected"},
      {"\"a\" : 1", "error: Incorrect data type for operator or @Function: Text expected"},
      {"\"a\" & 1", "error: Incorrect data type for operator or @Function: Number expected"},
      {"0 & (1 / 0)", "0"},
      {"1 | @Error", "1"},
      {"Missing", "\"\""},
      {"Missing = \"\"", "1"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, StatementsVariablesAndControl) {
  const Case cases[] = {
      {"x := 2; y := x * 3; y + 1", "7"},
      {"X := \"a\"; x + \"b\"", "\"ab\""},
      {"x := 1; x := x + 1; x", "2"},
      {"@If(1; \"y\"; \"n\")", "\"y\""},
      {"@If(0; \"a\"; 1; \"b\"; \"c\")", "\"b\""},
      {"@If(0; \"a\"; 0; \"b\"; \"c\")", "\"c\""},
      {"@If(\"x\"; 1; 2)", "error: Incorrect data type for operator or @Function: Number expected"},
      {"@If(1; 2; 3; 4)", "error: Invalid argument for @If: an odd number of arguments is required"},
      {"@Do(x := 5; x * 2)", "10"},
      {"x := 1; @Return(\"early\"); \"late\"", "\"early\""},
      {"@If(1; @Return(5); 0); 6", "5"},
      {"REM \"note\"; 3", "3"},
      {"DEFAULT Color := \"red\"; Color", "\"red\""},
      {"FIELD Subject := \"s\"; Subject", "\"\""},
      {"@All", "1"},
      {"@True : @Yes : @False : @No", "1 : 1 : 0 : 0"},
      {"@Command([Compose]; \"Memo\")", "1"},
      {"@PostedCommand([FileSave])", "1"},
      {"@Error", "error: @Error"},
      {"@IsError(@Error)", "1"},
      {"@IsError(1 / 0) : @IsError(1)", "1 : 0"},
      {"@Nonsense(1)", "error: Unknown @Function: @Nonsense"},
      {"@IsError(@Nonsense)", "1"},
      {"@Text(1 / 0)", "error: Division by zero"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, TextFunctions) {
  const Case cases[] = {
      {"@Text(12.5)", "\"12.5\""},
      {"@Text(1 : 2)", "\"1\" : \"2\""},
      {"@Text(0.1 + 0.2)", "\"0.3\""},
      {"@Text(\"a\")", "\"a\""},
      {"@TextToNumber(\" 42 \")", "42"},
      {"@TextToNumber(\"1.5\" : \"2\")", "1.5 : 2"},
      {"@TextToNumber(\"12abc\")", "error: The value cannot be converted to a Number"},
      {"@Left(\"Lennard Wallace\"; 3)", "\"Len\""},
      {"@Left(\"Lennard Wallace\"; \" \")", "\"Lennard\""},
      {"@Left(\"abc\"; 10) : @Left(\"abc\"; -1)", "\"abc\" : \"\""},
      {"@Right(\"Lennard Wallace\"; 3)", "\"ace\""},
      {"@Right(\"a.b.c\"; \".\")", "\"b.c\""},
      {"@LeftBack(\"a.b.c\"; \".\")", "\"a.b\""},
      {"@LeftBack(\"abcde\"; 2)", "\"abc\""},
      {"@RightBack(\"a.b.c\"; \".\")", "\"c\""},
      {"@RightBack(\"abcde\"; 2)", "\"cde\""},
      {"@Left(\"abc\"; \"x\")", "\"\""},
      {"@Left(\"ab\" : \"cd\"; 1)", "\"a\" : \"c\""},
      {"@Middle(\"abcdef\"; 2; 3)", "\"cde\""},
      {"@Middle(\"abcdef\"; 4; -2)", "\"cd\""},
      {"@Middle(\"key=value;rest\"; \"=\"; \";\")", "\"value\""},
      {"@Middle(\"abc\"; \"x\"; 1)", "\"\""},
      {"@Contains(\"Hello\"; \"ell\")", "1"},
      {"@Contains(\"Hello\"; \"x\" : \"lo\")", "1"},
      {"@Contains(\"Hello\"; \"ELL\")", "0"},
      {"@Begins(\"Hello\"; \"He\") : @Ends(\"Hello\"; \"lo\") : @Begins(\"Hello\"; \"lo\")", "1 : 1 : 0"},
      {"@Length(\"abc\" : \"\")", "3 : 0"},
      {"@UpperCase(\"abC1\") : @LowerCase(\"ABc\")", "\"ABC1\" : \"abc\""},
      {"@ProperCase(\"hELLO wORLD\")", "\"Hello World\""},
      {"@ReplaceSubstring(\"a-b-c\"; \"-\"; \"+\")", "\"a+b+c\""},
      {"@ReplaceSubstring(\"cat dog\"; \"cat\" : \"dog\"; \"dog\" : \"cat\")", "\"cat cat\""},
      {"@ReplaceSubstring(\"abc\"; \"\"; \"x\")", "\"abc\""},
      {"@Word(\"a b c\"; \" \"; 2) : @Word(\"a b c\"; \" \"; -1) : @Word(\"a\"; \" \"; 5)",
       "\"b\" : \"c\" : \"\""},
      {"\"a\" + @NewLine + \"b\"", "\"a\nb\""},
      {"@Char(65) + @Char(97)", "\"Aa\""},
      {"@Char(300)", "error: Invalid argument for @Char: the code must be 0 to 255"},
      {"@Matches(\"abc\"; \"a?c\") : @Matches(\"abc\"; \"a*\") : @Matches(\"abc\"; \"b*\")", "1 : 1 : 0"},
      {"@Matches(\"A7\"; \"{A-Z}{0-9}\") : @Matches(\"a7\"; \"{!a-z}?\")", "1 : 0"},
      {"@Matches(\"aaab\"; \"+ab\") : @Matches(\"xb\"; \"!ab\") : @Matches(\"a*\"; \"a\\\\*\")", "1 : 1 : 1"},
      {"@Matches(\"abc\"; \"{abc\")", "error: Invalid argument for @Matches: the pattern is malformed"},
      {"@Left(1; 1)", "error: Incorrect data type for operator or @Function: Text expected"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, ListFunctions) {
  const Case cases[] = {
      {"@Elements(\"a\" : \"b\" : \"c\")", "3"},
      {"@Elements(\"\") : @Count(\"\")", "0 : 1"},
      {"@Elements(Missing)", "0"},
      {"@Count(1 : 2)", "2"},
      {"@Subset(\"a\" : \"b\" : \"c\"; 2)", "\"a\" : \"b\""},
      {"@Subset(\"a\" : \"b\" : \"c\"; -2)", "\"b\" : \"c\""},
      {"@Subset(1 : 2; 5)", "1 : 2"},
      {"@Subset(1 : 2; 0)", "error: Invalid argument for @Subset: the count must not be 0"},
      {"@Implode(\"a\" : \"b\" : \"c\")", "\"a b c\""},
      {"@Implode(\"a\" : \"b\"; \", \")", "\"a, b\""},
      {"@Explode(\"a b,c;d\")", "\"a\" : \"b\" : \"c\" : \"d\""},
      {"@Explode(\"a--b\"; \"-\")", "\"a\" : \"b\""},
      {"@Explode(\"a--b\"; \"-\"; @True)", "\"a\" : \"\" : \"b\""},
      {"@Explode(\"\")", "\"\""},
      {"@Explode(\"a\" + @NewLine + \"b\"; \",\")", "\"a\" : \"b\""},
      {"@Explode(\"a\" + @NewLine + \"b\"; \",\"; @False; @False)", "\"a\nb\""},
      {"@Trim(\"  a   b  \" : \"\" : \" c\")", "\"a b\" : \"c\""},
      {"@Trim(\"\" : \" \")", "\"\""},
      {"@Unique(\"a\" : \"b\" : \"a\" : \"A\")", "\"a\" : \"b\" : \"A\""},
      {"@Unique(1 : 1 : 2)", "1 : 2"},
      {"@Replace(\"a\" : \"b\" : \"c\"; \"b\" : \"c\"; \"x\")", "\"a\" : \"x\" : \"\""},
      {"@IsMember(\"b\"; \"a\" : \"b\")", "1"},
      {"@IsMember(\"b\" : \"z\"; \"a\" : \"b\")", "0"},
      {"@IsMember(\"B\"; \"a\" : \"b\")", "0"},
      {"@IsNotMember(\"z\"; \"a\" : \"b\") : @IsNotMember(\"a\" : \"z\"; \"a\")", "1 : 0"},
      {"@Member(\"c\"; \"a\" : \"b\" : \"c\") : @Member(\"x\"; \"a\")", "3 : 0"},
      {"@IsMember(1; \"a\")", "error: Incorrect data type for operator or @Function: Number expected"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, NumberFunctions) {
  const Case cases[] = {
      {"@Sum(1 : 2; 3)", "6"},
      {"@Max(3 : 9 : 1) : @Min(3 : 9 : 1)", "9 : 1"},
      {"@Max(1 : 5; 3)", "3 : 5"},
      {"@Abs(-2 : 3)", "2 : 3"},
      {"@Round(2.5) : @Round(1234; 100) : @Round(-1.4)", "3 : 1200 : -1"},
      {"@Round(1; 0)", "error: Invalid argument for @Round: the factor must not be 0"},
      {"@Integer(2.7 : -2.7)", "2 : -2"},
      {"@Sum(\"a\")", "error: Incorrect data type for operator or @Function: Number expected"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, NameAndEnvironmentFunctions) {
  const Case cases[] = {
      {"@Name([CN]; \"CN=Ann Lee/OU=Sales/O=Acme/C=US\")", "\"Ann Lee\""},
      {"@Name([Abbreviate]; \"CN=Ann Lee/OU=Sales/O=Acme/C=US\")", "\"Ann Lee/Sales/Acme/US\""},
      {"@Name([Canonicalize]; \"Ann Lee/Sales/Acme/US\")", "\"CN=Ann Lee/OU=Sales/O=Acme/C=US\""},
      {"@Name([Canonicalize]; \"Ann Lee/Acme\")", "\"CN=Ann Lee/O=Acme\""},
      {"@Name([O]; \"Ann Lee/Sales/Acme/US\") : @Name([OU1]; \"Ann Lee/Sales/Acme/US\")",
       "\"Acme\" : \"Sales\""},
      {"@Name([C]; \"CN=Ann Lee/O=Acme/C=DE\") : @Name([OU2]; \"CN=Ann Lee/O=Acme\")",
       "\"DE\" : \"\""},
      {"@Name([G]; \"Ann Lee/Acme\") : @Name([S]; \"Ann Lee/Acme\")", "\"Ann\" : \"Lee\""},
      {"@Name([CN]; \"Ann Lee\" : \"CN=Bo/O=X\")", "\"Ann Lee\" : \"Bo\""},
      {"@Name([Bogus]; \"a\")", "error: Invalid argument for @Name: unknown action"},
      {"@Environment(\"Key\"; \"v\")",
       "error: Invalid argument for @Environment: settings cannot be changed by a formula"},
      {"@DbName", "\"\" : \"\""},
      {"@DbTitle : @ThisName : @ThisValue", "\"\" : \"\" : \"\""},
      {"@IsNewDoc : @IsDocBeingLoaded : @IsDocBeingEdited : @IsDocBeingSaved", "0 : 0 : 0 : 0"},
      {"@IsDocBeingMailed : @IsDocBeingRecalculated", "0 : 0"},
      {"@NoteID", "\"NT00000000\""},
      {"@DocumentUniqueID : @Created", "\"\" : \"\""},
      {"@IsAvailable(Subject) : @IsUnavailable(Subject)", "0 : 1"},
      {"@GetField(\"Subject\")", "\"\""},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, SettingsAndUserNameComeFromTheEnvironment) {
  plat_test::ScopedEnv key("$FormulaTestKey", "from settings");
  plat_test::ScopedEnv user("UserName", "CN=Ann Lee/O=Acme");
  EXPECT_EQ(Evaluate("@Environment(\"FormulaTestKey\") : @Environment(\"FormulaTestNone\")"),
            "\"from settings\" : \"\"");
  EXPECT_EQ(Evaluate("@Name([CN]; @UserName)"), "\"Ann Lee\"");
  plat_test::ScopedEnv nobody("UserName", nullptr);
  EXPECT_EQ(Evaluate("@UserName"), "\"Anonymous\"");
}

TEST(FormulaEval, SelectDecidesTheMatch) {
  struct SelectCase {
    const char* formula;
    bool selected;
  };
  const SelectCase cases[] = {
      {"SELECT @All", true},
      {"SELECT 1 = 2", false},
      {"SELECT 1 = 2; \"\"", false},
      {"SELECT 1 = 1; \"\"", true},
      {"SELECT \"x\"", false},
      {"1", true},
      {"0", false},
      {"\"text\"", true},
      {"@Error", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateOn(c.formula, 0).flags.should_select, c.selected) << c.formula;
  EXPECT_TRUE(EvaluateOn("@DeleteDocument", 0).flags.delete_note);
  EXPECT_FALSE(EvaluateOn("1", 0).flags.delete_note);
}

TEST(FormulaEval, WorkAndSizeAreBounded) {
  // Doubling a text 40 times would need a terabyte.
  std::string doubling = "x := \"ab\"";
  for (int i = 0; i < 40; ++i) doubling += "; x := x + x";
  doubling += "; @Length(x)";
  EXPECT_EQ(Evaluate(doubling), "error: Formula value is too large");
  std::string lists = "x := \"a\" : \"b\"";
  for (int i = 0; i < 20; ++i) lists += "; x := x : x";
  EXPECT_EQ(Evaluate(lists), "error: Formula value is too large");
  std::string explode = "x := \"a,\"";
  for (int i = 0; i < 6; ++i) explode += "; x := x + x + x + x + x + x + x + x";
  EXPECT_EQ(Evaluate(explode + "; @Length(x)"), "524288");
  EXPECT_EQ(Evaluate(explode + "; @Elements(@Explode(x; \",\"))"),
            "error: Formula value is too large");
  EXPECT_EQ(Evaluate("x := \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\";"
                     "x := x + x + x + x + x + x + x + x; x := x + x + x + x + x + x + x + x;"
                     "@Length(@ReplaceSubstring(x; \"a\"; x))"),
            "error: Formula value is too large");
  // Copying a large value counts by its size.
  std::string copies = "x := \"" + std::string(1000, 'a') + "\"";
  for (int i = 0; i < 9; ++i) copies += "; x := x + x";
  std::string few = copies, many = copies;
  for (int i = 0; i < 100; ++i) few += "; y := x";
  for (int i = 0; i < 400; ++i) many += "; y := x";
  EXPECT_EQ(Evaluate(few + "; @Length(y)"), "512000");
  EXPECT_EQ(Evaluate(many + "; @Length(y)"), "error: Formula evaluation exceeded its limit of work");
  std::string unique = "x := \"a\"";
  for (int i = 0; i < 15; ++i) unique += "; x := x : (x + \"" + std::to_string(i) + "\")";
  unique += "; @Elements(@Unique(x))";
  EXPECT_EQ(Evaluate(unique), "error: Formula evaluation exceeded its limit of work");
}

}  // namespace
