// Output at the main cursor for the element renderers: the cursor is caught
// up first, so the text goes behind what stands there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct render_info;

// An empty text writes nothing.
void Out(render_info* c, const char* text);
void OutFormat(render_info* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The texts around a number written in decimal, as "%d" and "%u" print it.
std::string TextAroundNumber(const char* before, int64_t number, const char* after);
void OutNumber(render_info* c, const char* before, int64_t number, const char* after = "");
// Document text as an attribute value or element text: "&", "<", ">", the
// double quote and the apostrophe as entities, multibyte characters whole.
void OutEscaped(render_info* c, const char* text, size_t length);
// One chosen choice of a form control written as text, where the page holds
// no form controls: escaped, after the first behind ", ". `first` is the
// caller's, true before the first choice.
void OutChosenText(render_info* c, const char* text, size_t length, bool* first);
