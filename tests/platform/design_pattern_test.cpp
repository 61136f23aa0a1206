// Every design-flag pattern the system passes finds its own kind of design
// note and none of the others.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/design.h"

using plat::DesignFlagsMatch;

namespace {

// Kinds of design notes with "$Flags" texts as databases carry them.
const std::multimap<std::string, std::string> kKinds = {
    {"form", ""},          {"form", "C"},          {"form", "CD"},         {"form", "P"},
    {"form", "CDw"},       {"form", "D?C"},        {"subform", "CUA3"},    {"subform", "CUAx3"},
    {"subform", "CUx3N"},  {"page", "C34WQ"},      {"page", "C34WQP"},     {"frameset", "#34CQ"},
    {"image", "34CiQ"},    {"image", "34CiQ&$v"},  {"file", "345CgQ"},     {"file", "345Cg>Q"},
    {"file", "345CgQ$"},   {"file", "~C4g"},       {"stylesheet", "D34C=Q"}, {"stylesheet", "34C=Q"},
    {"xpage", "gC~4K"},    {"customcontrol", "gC~4;"}, {"theme", "34567Cg~`"}, {"java", "34567Cg~["},
    {"jar", "34567Cg~,"},  {"view", "Y"},          {"view", "PYd"},        {"navigator", "G"},
    {"jslib", "h534Q"},    {"ssjslib", ".5834Q"},  {"lslib", "s34Q"},      {"javalib", "s34Qj"},
};

std::set<std::string> KindsMatching(const char* pattern, const std::set<std::string>& among) {
  std::set<std::string> found;
  for (const auto& [kind, flags] : kKinds)
    if (among.count(kind) && DesignFlagsMatch(flags.c_str(), pattern)) found.insert(kind);
  return found;
}

// A kind is found only when all its sample notes match.
void ExpectFinds(const char* pattern, const std::set<std::string>& among,
                 const std::set<std::string>& expected) {
  EXPECT_EQ(KindsMatching(pattern, among), expected) << "pattern " << pattern;
  for (const auto& [kind, flags] : kKinds) {
    if (!expected.count(kind)) continue;
    EXPECT_TRUE(DesignFlagsMatch(flags.c_str(), pattern)) << pattern << " " << flags;
  }
}

// The design notes of class 4 (forms and their relatives), class 8 and class 512.
const std::set<std::string> kFormClass = {"form",  "subform", "page",  "frameset",      "image",
                                          "file",  "stylesheet", "xpage", "customcontrol", "theme",
                                          "java",  "jar"};
const std::set<std::string> kViewClass = {"view", "navigator"};
const std::set<std::string> kFilterClass = {"jslib", "ssjslib", "lslib", "javalib"};

}  // namespace

TEST(DesignFlagsMatch, FindersOfFormClassNotesFindTheirKind) {
  ExpectFinds("-FQMUGXWy#i:|@0nK;g~%z^", kFormClass, {"form"});
  ExpectFinds("(+U-40n*", kFormClass, {"subform"});
  ExpectFinds("+U", kFormClass, {"subform"});
  ExpectFinds("(+-*W", kFormClass, {"page"});
  ExpectFinds("+W", kFormClass, {"page"});
  ExpectFinds("(+-*#", kFormClass, {"frameset"});
  ExpectFinds("+i", kFormClass, {"image"});
  ExpectFinds("+g-K[];`,", kFormClass, {"file"});
  // The connection to a file resource's content accepts every element that
  // keeps file data ("g") and style sheets ("="); the name picks one.
  ExpectFinds("(+g=-/*", kFormClass,
              {"file", "stylesheet", "xpage", "customcontrol", "theme", "java", "jar"});
  ExpectFinds("+=", kFormClass, {"stylesheet"});
  ExpectFinds("*gK", kFormClass, {"xpage"});
  ExpectFinds("*g;", kFormClass, {"customcontrol"});
}

TEST(DesignFlagsMatch, FindersOfOtherClassesFindTheirKind) {
  ExpectFinds("-G40n^", kViewClass, {"view"});
  ExpectFinds("+h", kFilterClass, {"jslib"});
  ExpectFinds("+.", kFilterClass, {"ssjslib"});
  ExpectFinds("(+s-jh.*", kFilterClass, {"lslib"});
}

TEST(DesignFlagsMatch, ThemePatternNeedsAllThreeFlags) {
  // Themes share "~", "C" and "g" with other file-like elements; the name
  // tells them apart. What the pattern must not do is take every "C" form.
  std::set<std::string> found = KindsMatching("*~Cg", kFormClass);
  EXPECT_TRUE(found.count("theme"));
  for (const char* not_theme : {"form", "subform", "page", "image", "stylesheet", "frameset"})
    EXPECT_FALSE(found.count(not_theme)) << not_theme;
}

TEST(DesignFlagsMatch, FormFindersSkipHiddenCopiesAndTheirOwnExclusions) {
  EXPECT_FALSE(DesignFlagsMatch("Cn", "-FQMUGXWy#i:|@0nK;g~%z^"));  // hidden from Notes
  EXPECT_TRUE(DesignFlagsMatch("Cw", "-FQMUGXWy#i:|@0nK;g~%z^"));   // hidden from the web only
  EXPECT_FALSE(DesignFlagsMatch("CUA3n", "(+U-40n*"));
  EXPECT_TRUE(DesignFlagsMatch("CUA3n", "+U"));
  EXPECT_FALSE(DesignFlagsMatch("CU", "-U-W"));
  EXPECT_FALSE(DesignFlagsMatch("CW", "-U-W"));
  EXPECT_TRUE(DesignFlagsMatch("CD", "-U-W"));
}

TEST(DesignFlagsMatch, ClauseRules) {
  struct Case {
    const char* flags;
    const char* pattern;
    bool match;
  } cases[] = {
      {"", nullptr, true},     {"abc", "", true},        {"", "*", true},
      {"xyz", "*", true},      {"", "+", true},          {"", "-", true},
      {"", "(+-*", true},      {"ab", "+ax", true},      {"b", "+ax", false},
      {"ab", "*ab", true},     {"a", "*ab", false},      {"ab", "-cd", true},
      {"ac", "-cd", false},    {"ab", "ab", true},       {"a", "ab", false},
      {"ab", "+a-c*b", true},  {"abc", "+a-c*b", false}, {"a", "+a-c*b", false},
      {"(a", "*(", true},      {"a", "*(", false},       {nullptr, "-a", true},
      {nullptr, "+a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesignFlagsMatch(c.flags, c.pattern), c.match)
        << (c.flags ? c.flags : "null") << " / " << (c.pattern ? c.pattern : "null");
}
