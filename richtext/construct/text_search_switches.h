// What a text action searches for, what it puts in its place, and the
// chunk's search switches, as the action's request and its chunk give them.
#pragma once
#include <cstdint>

struct rtaction_info;

struct SearchText {
  const char* text;
  uint32_t length;
};

// The search pattern: text 2, number 2 bytes or up to its terminator
// (length 0 without one).
SearchText ActionSearchText(const rtaction_info* context);
// The replacement: text 1 (an absent text is empty), number 1 bytes or up
// to its terminator.
SearchText ActionReplacement(const rtaction_info* context);

struct SearchSwitches {
  int wildcards;
  int case_sensitive;
  int accent_sensitive;
  int word_boundaries;
  const void* charset;  // the session's character set
};
SearchSwitches ActionSearchSwitches(const rtaction_info* context);
