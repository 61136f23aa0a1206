// Line breaks and plain open and close tags.
#include "render/tag_writers.h"

#include "render/option_flags.h"
#include "render/output_buffers.h"

namespace {

// Writes small pieces of markup at the main cursor through the shared output writers. The public
// writers turn a null context away, bring the cursor up to date with CatchUpMainCursor and only
// then write. The flavour decides between the HTML and the XML form of an empty element. The line
// break also depends on FloatPending, a state in the context that a clearing break resets.
bool IsHTML(const render_info* c) { return c->Flavour == genopt::FlavourHTML; }
bool Given(const char* text) { return text && *text; }

// Resetting FloatPending makes one break clear the pending float, and the breaks after it are
// plain again until the flag is set anew.
char* WriteClearingBreak(render_info* c, int tight) {
  if (c->OptionFlagsD & genopt::LogImprovements) ++c->ImprovementCount;
  c->FloatPending = 0;
  // The clear attribute takes the place of a style here, so `tight` has no effect in this form.
  if (c->OptionFlagsA & genopt::StandardFontTags)
    return AppendOutputString(c, kMainOutput,
                              IsHTML(c) ? "<br clear=\"all\">" : "<br clear=\"all\"/>");
  const char* tight_style = tight ? "line-height:1px;" : "";
  return AppendOutputFormat(c, kMainOutput,
                            IsHTML(c) ? "<br style=\"clear:both;%s\">"
                                      : "<br style=\"clear:both;%s\"/>",
                            tight_style);
}

}  // namespace

char* WriteLineBreak(render_info* c, int after_float, int tight) {
  if (!c) return nullptr;
  CatchUpMainCursor(c);
  if (c->FloatPending && after_float) return WriteClearingBreak(c, tight);
  if (IsHTML(c)) return WriteOutputString(c, kMainOutput, tight ? "<br style=\"line-height:1px;\">" : "<br>");
  return WriteOutputString(c, kMainOutput, tight ? "<br style=\"line-height:1px;\" />" : "<br />");
}

char* WriteHTMLOpenTag(render_info* c, const char* tag, const char* attributes, const char* style,
                       int self_close) {
  if (!c) return nullptr;
  CatchUpMainCursor(c);
  if (!Given(tag)) return c->MainCursor;
  // The separators depend on the parts they introduce: without attributes their leading blank goes
  // too, and without a style neither the word style nor its quotes appear.
  return AppendOutputFormat(c, kMainOutput, "<%s%s%s%s%s%s%s>", tag, Given(attributes) ? " " : "",
                            Given(attributes) ? attributes : "", Given(style) ? " style=\"" : "",
                            Given(style) ? style : "", Given(style) ? "\"" : "",
                            self_close && !IsHTML(c) ? "/" : "");
}

char* WriteHTMLCloseTag(render_info* c, const char* tag) {
  if (!c) return nullptr;
  CatchUpMainCursor(c);
  if (!Given(tag)) return c->MainCursor;
  return AppendOutputFormat(c, kMainOutput, "</%s>", tag);
}
