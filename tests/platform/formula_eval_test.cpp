// Evaluating formulas on no note: operators with their list rules, the
// functions, errors as values, and the limits of one evaluation.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/formula_test_util.h"
#include "tests/platform/scoped_env.h"

using formula_test::Evaluate;
using formula_test::EvaluateOn;

namespace {

// A row pairs a formula with its result in formula notation: text in quotes, list elements joined
// by colons, and an error value as "error: " followed by its message. Errors are compared by their
// full wording, so changing a message means changing its rows.
struct Case {
  const char* formula;
  const char* expected;  // in formula notation, see formula_test_util.h
};

// Uses EXPECT so that one wrong row does not hide the rows after it, and prints the formula
// because every failure reports this same source line. The formulas run on no note, so fields they
// name are unset.
void RunTable(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(Evaluate(cases[i].formula), cases[i].expected) << cases[i].formula;
}

// Lists combine element by element, and the shorter one repeats its last element: (1 : 2 : 3) +
// (10 : 20) is 1+10, 2+20 and 3+20, giving 11 : 22 : 23. The colon binds tighter than arithmetic
// and even than a leading minus, so 1 + 2 : 3 is 1 + (2 : 3) and -1:2 negates both elements.
TEST(FormulaEval, OperatorsAndListRules) {
  // A comparison is true if one of the pairs satisfies it: 1 : 2 = 5 : 2 holds through its second
  // pair, and 1 : 2 != 1 through 2 and the repeated 1. Text compares without regard to case, so
  // "a" is less than "B" although its byte value is higher. For + and the colon the left operand
  // decides which type the error asks for, while & asks for numbers. An operand that cannot change
  // the result of & or | does not surface its error.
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

// The last statement gives the value, unless @Return ends the formula first, even from inside @If:
// @If(1; @Return(5); 0); 6 is 5. Variable names ignore case. With no note, FIELD Subject leaves a
// later read of Subject empty, whereas DEFAULT does supply its value to the name.
TEST(FormulaEval, StatementsVariablesAndControl) {
  // @If takes condition and value pairs plus a final alternative, hence the odd argument count;
  // its conditions must be numbers. An error ends the evaluation wherever it occurs, including an
  // assignment whose result is not used. @IsError and @IfError are the exceptions: they turn the
  // error into an ordinary value, so the statements after them still run.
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
      {"@Text(1 / 0)", "error: Division by zero"},
      // An error in any statement ends the evaluation with it.
      {"x := 1 / 0; \"after\"", "error: Division by zero"},
      {"\"a\" + 1; \"after\"", "error: Incorrect data type for operator or @Function: Text expected"},
      {"SELECT 1 / 0; 1", "error: Division by zero"},
      {"FIELD F := @Error; 1", "error: @Error"},
      {"@Do(1 / 0; 5)", "error: Division by zero"},
      {"@If(1; @Error; 2); 3", "error: @Error"},
      {"@IsError(1 / 0); \"after\"", "\"after\""},
      {"@IfError(1 / 0; \"alternate\"); @IfError(1 / 0; 7)", "7"},
      {"@IfError(1 / 0)", "\"\""},
      {"@IfError(2; 3)", "2"},
  };
  RunTable(cases, std::size(cases));
}

// The second argument of the @Left and @Right families is either a count or a text to search for.
// The plain forms stop at the separator met first from the left, so @Right("a.b.c"; ".") is b.c,
// and the Back forms at the last one, so @RightBack gives c. With a count the Back forms drop
// characters from the other end: @LeftBack("abcde"; 2) is abc. @Middle with a negative count reads
// backwards from its offset.
TEST(FormulaEval, TextFunctions) {
  // @ReplaceSubstring applies its pairs in turn to the text changed so far: "cat dog" becomes "dog
  // dog" and then "cat cat". @Contains respects case, unlike the = operator. 0.1 + 0.2 must print
  // as 0.3, although the binary sum is slightly larger. The pattern with four backslashes passes
  // through C++ escaping and then the formula's own, leaving one backslash that makes the asterisk
  // literal.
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

// Empty text counts as no element for @Elements but as one for @Count. A list does not shrink to
// nothing: @Trim("" : " ") still gives one empty text. @Subset counts from the front, or from the
// end for a negative count, and a count beyond the list returns the whole list, while 0 is an
// error.
TEST(FormulaEval, ListFunctions) {
  // @Explode also splits at a newline when another separator is given, until its fourth argument
  // is false; its third argument keeps empty pieces. @Replace pairs its two lists by position, so
  // "c", which has no partner here, becomes empty text. @IsMember needs all of its first list to
  // be present, and @IsNotMember is 0 as soon as one is. Membership and @Unique respect case,
  // unlike =.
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

// @Sum adds the elements of all its arguments together. @Max reduces a single list to one number,
// but with two arguments compares them pair by pair: 1 : 5 against a repeated 3 gives 3 : 5.
TEST(FormulaEval, NumberFunctions) {
  // @Round goes to the nearest multiple of its factor, 1234 to 1200 for a factor of 100, so a
  // factor of 0 is refused. @Integer cuts towards zero, which is why -2.7 becomes -2 and not -3.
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

// @Name accepts labelled names, abbreviated names and mail addresses. [Canonicalize] derives
// labels from position: the last part of Ann Lee/Sales/Acme/US becomes C=, while that of Ann
// Lee/Acme becomes O=. [HierarchyOnly] keeps the form it was given, labelled or not, and
// [ToKeyword] drops the common name and reverses the rest into US\Acme\Sales.
TEST(FormulaEval, NameAndEnvironmentFunctions) {
  // The later rows fix what document functions answer on no note: empty text or 0 instead of an
  // error. @Created and its neighbours must give empty text rather than a time, or joining them to
  // @DocumentUniqueID in one list would be a type error. @DbName keeps its two elements even when
  // both are empty.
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
      {R"(@Name([HierarchyOnly]; "CN=Ann Lee/OU=Sales/O=Acme/C=US") : @Name([HierarchyOnly]; "Ann Lee/Sales/Acme/US"))",
       R"("OU=Sales/O=Acme/C=US" : "Sales/Acme/US")"},
      {R"(@Name([HierarchyOnly]; "Ann Lee") : @Name([ToKeyword]; "CN=Ann Lee/OU=Sales/O=Acme/C=US"))",
       R"("" : "US\Acme\Sales")"},
      {R"(@Name([ToKeyword]; "Ann Lee/Acme"))", R"("Acme")"},
      {R"(@Name([Address821]; "Ann Lee <ann@acme.example>") : @Name([Phrase]; "\"Ann Lee\" <ann@acme.example>"))",
       R"("ann@acme.example" : "Ann Lee")"},
      {R"(@Name([LP]; "Ann Lee <ann@acme.example>") : @Name([CN]; "Ann Lee <ann@acme.example>"))",
       R"("ann" : "Ann Lee")"},
      {R"(@Name([Address821]; "ann@acme.example") : @Name([Address821]; "CN=Ann/O=Acme"))",
       R"("ann@acme.example" : "")"},
      {R"(@Name([G]; "CN=Ann Lee/G=Annie/S=Lee/O=Acme") : @Name([Q]; "CN=Ann Lee/Q=Jr/O=Acme") : @Name([I]; "CN=A/I=B/O=X"))",
       R"("Annie" : "Jr" : "B")"},
      {R"(@Name([A]; "CN=Ann/O=Acme/P=Priv/A=Admd/C=US") : @Name([P]; "CN=Ann/O=Acme/P=Priv/A=Admd/C=US"))",
       R"("Admd" : "Priv")"},
      {R"(@Name([Canonicalize]; "CN=Ann/O=Acme/P=Priv/A=Admd/C=US") : @Name([Abbreviate]; "CN=Ann/OU=S/O=Acme"))",
       R"("CN=Ann/O=Acme/P=Priv/A=Admd/C=US" : "Ann/S/Acme")"},
      {"@DbName", "\"\" : \"\""},
      {"@DbTitle : @ThisName : @ThisValue", "\"\" : \"\" : \"\""},
      {"@IsNewDoc : @IsDocBeingLoaded : @IsDocBeingEdited : @IsDocBeingSaved", "0 : 0 : 0 : 0"},
      {"@IsDocBeingMailed : @IsDocBeingRecalculated", "0 : 0"},
      {"@NoteID", "\"NT00000000\""},
      {"@DocumentUniqueID : @Created : @Modified : @Accessed", "\"\" : \"\" : \"\" : \"\""},
      {"@IsResponseDoc : @DocLength : @Attachments", "0 : 0 : 0"},
      {"@InheritedDocumentUniqueID : @AttachmentNames : @WebDbName", "\"\" : \"\" : \"\""},
      {"@IsAvailable(Subject) : @IsUnavailable(Subject)", "0 : 1"},
      {"@GetField(\"Subject\")", "\"\""},
  };
  RunTable(cases, std::size(cases));
}

// @Eval shares the variables of the formula that calls it, so the y it assigns is readable
// afterwards, but a @Return inside ends just the inner formula: 7 + 1 is 8. Given a list it
// answers with the last result. @Nothing drops an element from a @Transform; if no element
// remains, the result is one empty text. The loop name of @Transform hides an outer variable,
// which has its old value again afterwards.
TEST(FormulaEval, LanguageFunctions) {
  // A custom sort places $A after $B when the expression is true, so "shorter than" puts the
  // longest text first. With [CaseInsensitive] equal texts keep their input order, which is why
  // "a" stays before "A" but "B" before "b". @DoWhile runs its body before testing, so n reaches
  // 11 although the condition is false. The endless @While has to end in the work limit, not in a
  // hang.
  const Case cases[] = {
      {R"(@IsText("a") : @IsText(1) : @IsNumber(1) : @IsNumber("1"))", "1 : 0 : 1 : 0"},
      {R"(@IsTime([2026-12-12]) : @IsTime(1) : @IsText(Missing))", "1 : 0 : 1"},
      {R"(@IsList(1 : 2) : @IsList(1) : @IsList(""))", "1 : 0 : 0"},
      {R"(@Set("x"; 5); x * 2)", "10"},
      {R"(@Set("X"; "a" : "b"); x)", R"("a" : "b")"},
      {R"(@Set(""; 1))", "error: Invalid argument for @Set: the variable name is empty"},
      {R"(@Eval("1 + 2"))", "3"},
      {R"(x := 4; @Eval("y := x * 2"); y)", "8"},
      {R"(@Eval("@Return(7); 8") + 1)", "8"},
      {R"(@Eval("1" : "2 * 3"))", "6"},
      {R"(@Eval("1 +"))", "error: @Eval: Unexpected end of formula"},
      {R"(@Eval("@Nonsense"))", "error: @Eval: Unknown @Function: @Nonsense"},
      {R"(@Eval(1))", "error: Incorrect data type for operator or @Function: Text expected"},
      {R"f(x := "@Eval(x)"; @Eval(x))f", "error: @Eval is nested too deeply"},
      {R"(@Nothing : @Elements(@Nothing))", R"(error: Incorrect data type for operator or @Function: Text expected)"},
      {R"(@Elements(@Nothing))", "0"},
      {R"(@Transform(1 : 2 : 3; "n"; n * n))", "1 : 4 : 9"},
      {R"(@Transform("a" : "b" : "c"; "x"; @If(x = "b"; @Nothing; @UpperCase(x))))", R"("A" : "C")"},
      {R"(@Transform(1 : 2; "n"; @Nothing))", R"("")"},
      {R"(@Transform(1 : 2; "n"; n : (n * 10)))", "1 : 10 : 2 : 20"},
      {R"(n := "kept"; @Transform(1 : 2; "n"; n); n)", R"("kept")"},
      {R"(@Transform(1 : 2; "n"; @If(n = 1; 1; "x")))",
       "error: Incorrect data type for operator or @Function: Number expected"},
      {R"(@Transform(1 : 2 : 3; "n"; @If(n = 2; 1 / 0; n)))", "error: Division by zero"},
      {R"(@Sort("b" : "C" : "a"))", R"("a" : "b" : "C")"},
      {R"(@Sort("b" : "a" : "c"; [Descending]))", R"("c" : "b" : "a")"},
      {R"(@Sort(3 : 1 : 2) : @Sort(3 : 1 : 2; [Descending]))", "1 : 2 : 3 : 3 : 2 : 1"},
      {R"(@Sort("B" : "a" : "b" : "A"; [CaseInsensitive]))", R"("a" : "A" : "B" : "b")"},
      {R"(@Sort("bb" : "a" : "ccc"; [CustomSort]; @Length($A) < @Length($B)))", R"("ccc" : "bb" : "a")"},
      {R"(@Sort(2 : 1; [CustomSort]; 1 / 0))", "error: Division by zero"},
      {R"(@Sort(1 : 2; [Backwards]))", "error: Invalid argument for @Sort: unknown keyword"},
      {R"(@Sort(1 : 2; [CustomSort]))", "error: Invalid argument for @Sort: [CustomSort] needs an expression"},
      {R"(n := 0; @For(i := 1; i <= 4; i := i + 1; n := n + i); n)", "10"},
      {R"(s := ""; @For(i := 1; i <= 3; i := i + 1; s := s + @Text(i); t := 0); s)", R"("123")"},
      {R"(@For(i := 1; i <= 3; i := i + 1; x := 1))", "1"},
      {R"(n := 1; @While(n < 100; n := n * 2); n)", "128"},
      {R"(n := 10; @DoWhile(n := n + 1; n < 5); n)", "11"},
      {R"(@For(i := 1; i; i := i + 1; 1 / 0))", "error: Division by zero"},
      {R"(@While("x"; 1))", "error: Incorrect data type for operator or @Function: Number expected"},
      {R"(@While(1; 1))", "error: Formula evaluation exceeded its limit of work"},
  };
  RunTable(cases, std::size(cases));
}

// Subscripts start at 1 and lose their fraction, so x[2.9] is the second element. Positions
// outside the list are errors, even 1e300, which fits no integer type. An unset name still has a
// first element, the empty text. A subscript binds tighter than a leading minus: with 5 : 6, -x[1]
// + x[2] * 2 is -5 + 12.
TEST(FormulaEval, SubscriptsAndPermutedOperators) {
  // A permuted operator combines each left element with each right one, the left varying slowest:
  // (1 : 2) ** (10 : 20) is 10, 20, 20, 40. Blanks matter: 2*-1 is the permuted minus and gives 1,
  // while 2 * -1 gives -2. Adding to a time counts seconds, so 86400 moves it by a day. In the
  // last row eight doublings make 512 elements, and permuting them would make 262144.
  const Case cases[] = {
      {R"(x := "a" : "b" : "c"; x[2])", R"("b")"},
      {R"(x := 10 : 20; x[2.9] : x[1])", "20 : 10"},
      {R"(x := 1 : 2; x[3])", "error: List subscript is out of range"},
      {R"(x := 1 : 2; x[0])", "error: List subscript is out of range"},
      {R"(x := 1 : 2; x[1e300])", "error: List subscript is out of range"},
      {R"(x := 1 : 2; x["1"])", "error: Incorrect data type for operator or @Function: Number expected"},
      {R"(@Explode("a b c")[3])", R"("c")"},
      {R"((1 : 2 : 3)[@Elements("x" : "y")])", "2"},
      {R"(x := "a" : "b"; y := 2 : 1; x[y[1]])", R"("b")"},
      {R"(x := 5 : 6; -x[1] + x[2] * 2)", "7"},
      {R"(Missing[1])", R"("")"},
      {R"(("a" : "b") *+ ("1" : "2"))", R"("a1" : "a2" : "b1" : "b2")"},
      {R"("a" : "b" *+ "1" : "2")", R"("a1" : "a2" : "b1" : "b2")"},
      {R"((1 : 2) ** (10 : 20))", "10 : 20 : 20 : 40"},
      {R"((10 : 20) *- 1)", "9 : 19"},
      {R"((4 : 8) */ 2)", "2 : 4"},
      {R"(1 */ 0)", "error: Division by zero"},
      {R"((2*-1) : (2 * -1))", "1 : -2"},
      {R"(((1 : 2) *= (3 : 2)) : ((1 : 2) = (2 : 1)))", "1 : 0"},
      {R"(((1 : 2) *!= 1) : (1 *!= 1) : (1 *<> 2) : (1 *=! 1))", "1 : 0 : 1 : 0"},
      {R"(((1 : 5) *> (4 : 9)) : (2 *< 1) : (2 *<= 2) : (1 *>= 2))", "1 : 0 : 1 : 0"},
      {R"(("A" : "b") *= "a")", "1"},
      {R"([2026-12-12] *+ (0 : 86400) = [2026-12-13])", "1"},
      {R"(x := "a" : "b"; x := x : x; x := x : x; x := x : x; x := x : x; x := x : x; x := x : x;
          x := x : x; x := x : x; @Elements(x *+ x))",
       "error: Formula value is too large"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, TimesRangesAndTextFormatCodes) {
  // The zone must be fixed because several rows print an offset or convert to local time.
  plat_test::ScopedEnv tz("TZ", "UTC0");
  // A time range becomes a two-element list of its ends. In the codes, S0 shows the date, S1 the
  // time, S2 both, and S3 puts words such as Today in place of the date; D1 drops the year when it
  // is the current one. Z0 converts to local time, so 16:46:12 +05:00 prints as 11:46:12, while Z1
  // keeps the value's own zone. Zone texts count hours the other way: Z=-1 prints as +01:00. The
  // @Today and @Now rows compute their dates at run time, so they do not age.
  const Case cases[] = {
      {R"(@Text([2026-12-01 - 2026-12-31]))", R"("2026-12-01" : "2026-12-31")"},
      {R"(@Elements([12/1/2026 - 12/31/2026]) : @Day([12/1/2026 - 12/31/2026]))", "2 : 1 : 31"},
      {R"(@Text([10:00 - 11:30]))", R"("10:00:00" : "11:30:00")"},
      {R"([2026-12-01 - x])", "error: Invalid time-date constant [2026-12-01 - x]"},
      {R"(@Text(@Time(16; 46; 12)))", R"("16:46:12")"},
      {R"(@Text(@Time([2026-12-12 16:46:12])))", R"("16:46:12")"},
      {R"(@Text(@Time(2026; 12; 12; 16; 46; 12)))", R"("2026-12-12 16:46:12 +00:00")"},
      {R"(@Time(25; 0; 0))", "error: Invalid argument for @Time: the time is out of range"},
      {R"(@Time([2026-12-12]))", "error: Invalid argument for @Time: the value holds no time"},
      {R"(@Time(1; 2))", "error: Invalid argument for @Time: give 1, 3 or 6 arguments"},
      {R"(@Text(@TimeMerge([2026-12-12]; [16:46])))", R"("2026-12-12 16:46:00 +00:00")"},
      {R"(@Text(@TimeMerge([2026-12-12]; [16:46]; "Z=-1$DO=0")))", R"("2026-12-12 16:46:00 +01:00")"},
      {R"(@TimeMerge([16:46]; [16:46]))", "error: Invalid argument for @TimeMerge: the first value holds no date"},
      {R"(@TimeMerge([2026-12-12]; [2026-12-12]))",
       "error: Invalid argument for @TimeMerge: the second value holds no time"},
      {R"(@TimeMerge([2026-12-12]; [16:46]; "zone"))",
       "error: Invalid argument for @TimeMerge: the zone is not understood"},
      {R"(@Text([2026-12-12 16:46:12]; "D0S0") : @Text([2026-12-12 16:46:12]; "D2S0"))",
       R"("2026-12-12" : "12-12")"},
      {R"(@Text([2026-12-12 16:46:12]; "d3s0") : @Text([2026-12-12 16:46:12]; "T1S1"))",
       R"("2026-12" : "16:46")"},
      {R"(@Text([2026-12-12 16:46:12]; "S2") : @Text([2026-12-12 16:46:12]; "D2T1"))",
       R"("2026-12-12 16:46:12" : "12-12 16:46")"},
      {R"(@Text([2026-12-12 16:46:12]; "Z2") : @Text([2026-12-12 16:46:12]; "Z1"))",
       R"("2026-12-12 16:46:12 +00:00" : "2026-12-12 16:46:12")"},
      {R"(@Text([2026-12-12 16:46:12 +05:00]; "Z0") : @Text([2026-12-12 16:46:12 +05:00]; "Z1"))",
       R"("2026-12-12 11:46:12" : "2026-12-12 16:46:12 +05:00")"},
      {R"(@Text([2026-12-12]; "S2") : @Text([16:46]; "T1"))", R"("2026-12-12" : "16:46")"},
      {R"(@Text(@Today; "S3") : @Text(@Adjust(@Today; 0; 0; -1; 0; 0; 0); "S3"))", R"("Today" : "Yesterday")"},
      {R"f(@Text(@Adjust(@Now; 0; 0; 1; 0; 0; 0); "S3T1") = "Tomorrow " + @Text(@Now; "S1T1"))f", "1"},
      {R"(@Text(@Date(@Year(@Today); 3; 4); "D1S0") : @Text([2001-03-04]; "D1S0"))", R"("03-04" : "2001-03-04")"},
      {R"(@Text(1234.5; "F2") : @Text(1234567.891; ",F2") : @Text(-1234.5; "C,2"))",
       R"("1234.50" : "1,234,567.89" : "-$1,234.50")"},
      {R"f(@Text(-3; "F0()") : @Text(0.256; "%1") : @Text(12345.678; "S2"))f", R"f("(3)" : "25.6%" : "1.23E+04")f"},
      {R"(@Text(2.5; "G") : @Text(2.126; "G2") : @Text(2; "G2") : @Text(1234; ","))",
       R"("2.5" : "2.13" : "2" : "1,234")"},
      {R"(@Text(1 : 2.5; "F1") : @Text("text"; "F2") : @Text(1e20; ",F0"))",
       R"("1.0" : "2.5" : "text" : "100,000,000,000,000,000,000")"},
      {R"(@Text(1; 2))", "error: Incorrect data type for operator or @Function: Text expected"},
  };
  RunTable(cases, std::size(cases));
}

// Numbers out of every range reach no cast: each is a row of its own.
TEST(FormulaEval, OutOfRangeNumbersGiveValuesOrErrors) {
  // Converting a double that does not fit an integer type is undefined in C++, so counts must be
  // limited first. Huge finite counts act like "as many as there are": @Left with 1e300 is the
  // whole text and with -1e300 is empty. Fractions are cut towards zero, so @Subset with 0.5 fails
  // just as with 0, and @Middle with 1.5 and 2.5 skips one character and takes two. A result that
  // would be infinite or not a number is an error, whether computed or read by @TextToNumber.
  const Case cases[] = {
      {R"(@Date(3026666666; 2; 3))", "error: Invalid argument for @Date: the date is out of range"},
      {R"(@Date(2026; 2; 3; 1e300; 0; 0) : @Date(-1e300; 1; 1))", "error: Invalid argument for @Date: the date is out of range"},
      {R"(@Word("a b"; " "; -0.5) : @Word("a b"; " "; 0.5))", R"("" : "")"},
      {R"(@Word("a b"; " "; 1.9) : @Word("a b"; " "; -1.9) : @Word("a b"; " "; 1e300))", R"("a" : "b" : "")"},
      {R"(@Left("abc"; (1e308*10) - (1e308*10)))", "error: Number is out of range"},
      {R"(@Middle("abc"; (1e308*10) - (1e308*10); 1))", "error: Number is out of range"},
      {R"(@Middle("abc"; 1; (1e308*10) - (1e308*10)))", "error: Number is out of range"},
      {R"(@Word("a b"; " "; (1e308*10) - (1e308*10)))", "error: Number is out of range"},
      {R"(@Subset(1 : 2; (1e308*10) - (1e308*10)))", "error: Number is out of range"},
      {R"(x := 1 : 2; x[(1e308*10) - (1e308*10)])", "error: Number is out of range"},
      {R"(1e308 * 10)", "error: Number is out of range"},
      {R"(-1e308 - 1e308)", "error: Number is out of range"},
      {R"(@Sum(1e308 : 1e308))", "error: Number is out of range"},
      {R"(@Round(1e308; 1e-308))", "error: Number is out of range"},
      {R"(@TextToNumber("1e999") : 1)", "error: Number is out of range"},
      {R"(@TextToNumber("nan"))", "error: Number is out of range"},
      {R"(@Left("abc"; 1e300) : @Left("abc"; -1e300) : @Left("abc"; 1.9))", R"("abc" : "" : "a")"},
      {R"(@Right("abc"; 1e300) : @LeftBack("abc"; 1e300) : @RightBack("abc"; -1e300))", R"("abc" : "" : "abc")"},
      {R"(@Middle("abcdef"; 1e300; 2) : @Middle("abcdef"; 2; -1e300) : @Middle("abcdef"; 1.5; 2.5))",
       R"("" : "ab" : "bc")"},
      {R"(@Subset(1 : 2 : 3; -1e300) : @Subset(1 : 2 : 3; 1.5))", "1 : 2 : 3 : 1"},
      {R"(@Subset(1 : 2; 0.5))", "error: Invalid argument for @Subset: the count must not be 0"},
      {R"(@Abstract(""; 1e300; "ab"; "") : @Abstract(""; -1; "ab"; ""))", R"("ab" : "")"},
  };
  RunTable(cases, std::size(cases));
}

// These rows let a formula written for a client run to its end where nobody can answer. A prompt
// returns its default text, or empty text if none was given, and the confirming kinds return 1.
TEST(FormulaEval, WithoutAUserInterfaceDialogsAnswerTheirDefaults) {
  // The @Error passed to @Command does not surface: the row expects 1, in contrast to @Do or
  // @Text, where an error in an argument becomes the result.
  const Case cases[] = {
      {R"(@Prompt([OkCancelEdit]; "Title"; "Your name?"; "Ann"))", R"("Ann")"},
      {R"(@Prompt([OkCancelList] : [NoSort]; "T"; "Pick"; "b"; "a" : "b"))", R"("b")"},
      {R"(@Prompt([OkCancelEdit]; "T"; "P"))", R"("")"},
      {R"(@Prompt([YesNo]; "T"; "Sure?") : @Prompt([Ok]; "T"; "Done") : @Prompt([YesNoCancel]; "T"; "?"))",
       "1 : 1 : 1"},
      {R"(@StatusBar("working") : @Command([FileSave]) : @PostedCommand([FileCloseWindow]))", "1 : 1 : 1"},
      {R"(@Command([ToolsRunMacro]; @Error))", "1"},
      {R"(@SetHTTPHeader("Expires"; "0"))", "1"},
  };
  RunTable(cases, std::size(cases));
}

// The functions of a view and of other notes compile; until a view and the
// other notes are there, they evaluate to an error value that says so.
TEST(FormulaEval, ViewAndOtherNoteFunctionsSayWhatTheyNeed) {
  // The message includes the function's own name, so the loop builds each expected text from the
  // name instead of repeating the sentence for every function.
  const char* view[] = {"@DocDescendants", "@DocChildren", "@DocSiblings", "@AllDescendants",
                        "@AllChildren", "@DocNumber", "@DocLevel", "@IsCategory", "@Responses",
                        "@ViewTitle"};
  for (const char* f : view)
    EXPECT_EQ(Evaluate(f), std::string("error: ") + f + " needs a view: it answers only in a view's column or selection");
  // These errors behave like other error values: they pass through +, and @IsError and @IfError
  // absorb them. In the SELECT row @IsResponseDoc is 0 without a note, so the right side decides
  // and its error shows; a true left side would have hidden it, as 1 | @Error does.
  const Case cases[] = {
      {R"(@DocDescendants("%"; "%"; "%") + "")", "error: @DocDescendants needs a view: it answers only in a view's column or selection"},
      // Without a note the functions that read other notes have no database;
      // on notes of a store they are tested in formula_view_test.cpp.
      {R"(@GetProfileField("Settings"; "Owner"))", "error: @GetProfileField needs a database: the formula runs on no note"},
      {R"(@SetProfileField("Settings"; "Owner"; "Ann"))", "error: @SetProfileField needs a database: the formula runs on no note"},
      {R"(@DbLookup("" : "NoCache"; ""; "People"; "Ann"; 2))", "error: @DbLookup needs a database: the formula runs on no note"},
      {R"(@DbColumn(""; ""; "People"; 1))", "error: @DbColumn needs a database: the formula runs on no note"},
      {R"(@IsError(@DocNumber) : @IfError(@DbColumn(""; ""; "v"; 1); 0))", "1 : 0"},
      {R"(SELECT @IsResponseDoc | @AllDescendants)", "error: @AllDescendants needs a view: it answers only in a view's column or selection"},
  };
  RunTable(cases, std::size(cases));
}

TEST(FormulaEval, ClientAndUserAnswersComeFromSettingsWithDefaults) {
  // Settings that are absent must be absent on purpose, or values on the machine running the test
  // would replace the defaults checked first.
  plat_test::ScopedEnv client("ClientType", nullptr), kit("KitType", nullptr), version("ClientVersion", nullptr),
      platform("ClientPlatform", nullptr), language("LanguagePreference", nullptr), roles("UserRoles", nullptr),
      groups("UserGroups", nullptr), user("UserName", nullptr), tz("TZ", "UTC0");
  // Joining the answers in one list also checks their types: @Version has to be the text "500",
  // since a number would make the list a type error. The user list of an unnamed user still holds
  // one entry, Anonymous.
  const Case defaults[] = {
      {"@ClientType : @Version : @Platform : @LanguagePreference([Content])",
       R"("Notes" : "500" : "Linux/64" : "en")"},
      {"@UserRoles : @UserNamesList : @UserName", R"("" : "Anonymous" : "Anonymous")"},
      {"@GetCurrentTimeZone", R"("Z=0$DO=0")"},
      {"@Elements(@Platform([Specific]))", "3"},
      {"@Platform([Generic])", "error: Invalid argument for @Platform: unknown keyword"},
  };
  RunTable(defaults, std::size(defaults));
  {
    // KitType matters here because ClientType is still unset. The block ends this setting before
    // ClientType is given below, so the two are not tested against each other.
    plat_test::ScopedEnv server("KitType", "2");
    EXPECT_EQ(Evaluate("@ClientType"), R"("None")");
  }
  // The role text is untidy on purpose: mixed separators, one name already in brackets and a
  // trailing comma. The expected list has the missing brackets added, the blanks trimmed and no
  // empty entry. The group "Sales Team" shows that a blank does not separate names.
  plat_test::ScopedEnv web("ClientType", "Web"), v("ClientVersion", "405"), p("ClientPlatform", "Windows/64"),
      l("LanguagePreference", "de-CH"), r("UserRoles", "Admin; [Editor] ,"), g("UserGroups", "Staff, Sales Team"),
      u("UserName", "Ann Lee/Sales/Acme");
  // The user list runs from the person outwards: the canonical name, a wildcard for each level of
  // its hierarchy, then groups, then roles. The user name is set in abbreviated form, so its
  // labels have to be derived before the wildcards can be built.
  const Case set[] = {
      {"@ClientType : @Version : @Platform : @LanguagePreference([Interface])",
       R"("Web" : "405" : "Windows/64" : "de-CH")"},
      {"@UserRoles", R"("[Admin]" : "[Editor]")"},
      {"@UserNamesList",
       R"("CN=Ann Lee/OU=Sales/O=Acme" : "*/OU=Sales/O=Acme" : "*/O=Acme" : "Staff" : "Sales Team" : "[Admin]" : "[Editor]")"},
      {R"(@IsMember("[Admin]"; @UserRoles) & @ClientType = "Web")", "1"},
  };
  RunTable(set, std::size(set));
  // Both TZ and the answer count hours west of Greenwich as positive, so EST5 gives Z=5. DO=1
  // reports that the zone has daylight saving rules, not whether they apply today, so the result
  // does not depend on the date.
  plat_test::ScopedEnv east("TZ", "EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(Evaluate("@GetCurrentTimeZone"), R"("Z=5$DO=1")");
  // East of Greenwich the sign turns negative, and the half hour is written as a decimal fraction:
  // 5:30 becomes 5.50. With no daylight name in TZ, DO is 0.
  plat_test::ScopedEnv india("TZ", "IST-5:30");
  EXPECT_EQ(Evaluate("@GetCurrentTimeZone"), R"("Z=-5.50$DO=0")");
}

TEST(FormulaEval, SettingsAndUserNameComeFromTheEnvironment) {
  // The variable carries a leading dollar sign that the formula leaves out:
  // @Environment("FormulaTestKey") finds $FormulaTestKey. A key that is not set gives empty text
  // instead of an error.
  plat_test::ScopedEnv key("$FormulaTestKey", "from settings");
  plat_test::ScopedEnv user("UserName", "CN=Ann Lee/O=Acme");
  EXPECT_EQ(Evaluate("@Environment(\"FormulaTestKey\") : @Environment(\"FormulaTestNone\")"),
            "\"from settings\" : \"\"");
  EXPECT_EQ(Evaluate("@Name([CN]; @UserName)"), "\"Ann Lee\"");
  // Unsets the same variable while the earlier setting is still in scope. Locals are destroyed in
  // reverse order, so this one ends before the one it covers.
  plat_test::ScopedEnv nobody("UserName", nullptr);
  EXPECT_EQ(Evaluate("@UserName"), "\"Anonymous\"");
}

// A SELECT statement decides the match even if later statements give another value: SELECT 1 = 2;
// "" does not match, although the plain text "text" does. Without SELECT the final value decides,
// where 0 and an error do not match. Text given to SELECT itself does not match either.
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
  // The flag is how a formula's wish to delete reaches the caller, and it is raised even though
  // there is no note to delete. The next check makes sure it is not set by default.
  EXPECT_TRUE(EvaluateOn("@DeleteDocument", 0).flags.delete_note);
  EXPECT_FALSE(EvaluateOn("1", 0).flags.delete_note);
}

TEST(FormulaEval, WorkAndSizeAreBounded) {
  // Doubling a text 40 times would need a terabyte.
  std::string doubling = "x := \"ab\"";
  // Each step is harmless alone, so the size has to be checked as values grow; a check on the
  // final result would come after memory had run out.
  for (int i = 0; i < 40; ++i) doubling += "; x := x + x";
  doubling += "; @Length(x)";
  EXPECT_EQ(Evaluate(doubling), "error: Formula value is too large");
  std::string lists = "x := \"a\" : \"b\"";
  // The same growth in elements instead of characters: 20 doublings of a two-element list would
  // give 2097152 elements.
  for (int i = 0; i < 20; ++i) lists += "; x := x : x";
  EXPECT_EQ(Evaluate(lists), "error: Formula value is too large");
  std::string explode = "x := \"a,\"";
  // Multiplies two characters by 8 six times, giving 524288. That text is within the limit, as the
  // first check shows, but splitting it at its 262144 commas makes a list that is not, so the
  // result of @Explode needs a check of its own.
  for (int i = 0; i < 6; ++i) explode += "; x := x + x + x + x + x + x + x + x";
  EXPECT_EQ(Evaluate(explode + "; @Length(x)"), "524288");
  EXPECT_EQ(Evaluate(explode + "; @Elements(@Explode(x; \",\"))"),
            "error: Formula value is too large");
  // x contains nothing but the letter that is replaced, so putting x in place of each one gives a
  // result as long as the square of x's length. The input is small; the limit has to be applied
  // while the output is built.
  EXPECT_EQ(Evaluate("x := \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\";"
                     "x := x + x + x + x + x + x + x + x; x := x + x + x + x + x + x + x + x;"
                     "@Length(@ReplaceSubstring(x; \"a\"; x))"),
            "error: Formula value is too large");
  // Copying a large value counts by its size.
  std::string copies = "x := \"" + std::string(1000, 'a') + "\"";
  // Nine doublings of 1000 characters make 512000. None of the copies below exceeds the size
  // limit, so it is the work limit that must stop them.
  for (int i = 0; i < 9; ++i) copies += "; x := x + x";
  std::string few = copies, many = copies;
  // 100 copies move about 51 million characters and must still pass, while 400 copies move about
  // 205 million and must not. The limit lies between the two, so a change to it or to the cost of
  // a copy can break either check.
  for (int i = 0; i < 100; ++i) few += "; y := x";
  for (int i = 0; i < 400; ++i) many += "; y := x";
  EXPECT_EQ(Evaluate(few + "; @Length(y)"), "512000");
  EXPECT_EQ(Evaluate(many + "; @Length(y)"), "error: Formula evaluation exceeded its limit of work");
  // A formula nested as deep as the compiler allows that runs itself
  // through @Eval as deep as @Eval may nest.
  std::string deep;
  // Each round adds a negation, a parenthesis and an addition around the inner @Eval. Evaluation
  // inside evaluation can use up the call stack, and the test expects the nesting error to come
  // first. The text contains no quotes, so it can be placed in a formula string without escaping.
  for (int i = 0; i < 45; ++i) deep += "-(1 + ";
  deep += "@Eval(x)";
  for (int i = 0; i < 45; ++i) deep += ")";
  EXPECT_EQ(Evaluate("x := \"" + deep + "\"; @Eval(x)"), "error: @Eval is nested too deeply");
  std::string unique = "x := \"a\"";
  // Each step doubles the list, so 15 steps give 32768 elements. The parentheses are needed
  // because the colon binds tighter than +; without them the suffix would be added to both halves.
  // The expected error is the work limit, not the size limit: comparing so many elements pair by
  // pair would take about half a billion comparisons.
  for (int i = 0; i < 15; ++i) unique += "; x := x : (x + \"" + std::to_string(i) + "\")";
  unique += "; @Elements(@Unique(x))";
  EXPECT_EQ(Evaluate(unique), "error: Formula evaluation exceeded its limit of work");
}

}  // namespace
