// The element record dispatch: each element record of the record loop goes
// to its renderer; BEGIN and END records drive the nesting of the loop.
#include "render/element_dispatch.h"

#include "RAZAviZiredod.h"
#include "render/dispatch_internal.h"
#include "render/element_renderers.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "render/output_flush.h"
#include "render/record_steps.h"
#include "render/stream_driver.h"
#include "render/stream_internal.h"
#include "render/text_records.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Groups nested deeper than this are rendered flat: their BEGIN is passed
// over instead of starting another nested loop.
constexpr uint16_t kMaxGroupNesting = 64;

// Writes only when the debug level is 3 or higher. The text goes in as an argument to "%s", so a
// percent sign in it is not read as a format.
void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

// Groups that start no nested loop: GroupStart passes over their BEGIN and GroupEnd over their
// END, so their content runs in the loop already active. Both use this one test and so stay in
// step.
bool IsFlatGroup(uint16_t wrapped) {
  return IsTextSignature(wrapped) || wrapped == kSigHorizontalRule || wrapped == kSigPreTable;
}

bool IsHotspotGroup(uint16_t wrapped) {
  return wrapped == kSigHotspotBeginV4 || wrapped == kSigHotspotBegin ||
         wrapped == kSigHotspotContinuation;
}

// With this option a layer runs through NestedGroup like an ordinary group; without it the
// registered layer renderer takes it. GroupStart and GroupEnd must take the same side.
bool StandardFonts(const render_info* c) { return c->OptionFlagsA & StandardFontTags; }

// The record before CurrentRecord is an END that closes this call's group.
bool EndsThisGroup(const render_info* c, uint16_t nested) {
  // At the end of the list there is no current record to look back from, so the answer is false.
  const cdrecord_info* r = c->CurrentRecord;
  if (!r || !IsRecord(r->prev, kSigEnd)) return false;
  return IsMatchingEndRecord(nested, WrappedSignature(r->prev));
}

// LayerStartLevel holds the level of the outermost open layer. A layer met at level 2 sets it to
// 3; one inside it with inner level 5 finds 3 and leaves it, before and after its renderer runs,
// and the outer layer clears it to 0 on return.
[[nodiscard]] uint16_t LayerGroup(render_info* c, uint16_t nested, uint16_t level) {
  const auto inner = static_cast<uint16_t>(level + 1);
  if (c->LayerStartLevel == 0) c->LayerStartLevel = inner;
  const uint16_t status = RegisteredElementRenderers().layer(c, nested, inner);
  if (c->LayerStartLevel >= inner) c->LayerStartLevel = 0;
  return status;
}

[[nodiscard]] uint16_t HotspotGroup(render_info* c, uint16_t wrapped, uint16_t level) {
  StepToNextRecord(c);
  const uint16_t status = RegisteredElementRenderers().hotspot(c, wrapped, static_cast<uint16_t>(level + 1));
  // The renderer may stop on the END of a V4 hotspot. It is consumed here, so the calling loop
  // does not take it for the end of a group of its own.
  if (IsEndWrapping(c->CurrentRecord, kSigHotspotEndV4)) StepToNextRecord(c);
  return status;
}

// Runs the group's content in a recursive ProcessXMLStream one level deeper, then judges from the
// record before CurrentRecord whether the END just passed closes the caller's group too. In that
// case the caller's loop must return as well, since that END will not be met again.
[[nodiscard]] uint16_t NestedGroup(render_info* c, uint16_t nested, uint16_t wrapped, uint16_t level,
                     int* after) {
  StepToNextRecord(c);
  const uint16_t status = ProcessXMLStream(c, wrapped, static_cast<uint16_t>(level + 1), 0);
  if (nested == 0 || !c->CurrentRecord) return status;
  const cdrecord_info* before = c->CurrentRecord->prev;
  if (EndsThisGroup(c, nested)) *after = kStepReturn;
  const bool text_end = IsEndWrapping(before, kSigText);
  if (text_end && (nested == kSigTableBegin || nested == kSigHotspotBeginV4 ||
                   nested == kSigPreTable))
    *after = kStepReturn;
  return status;
}

// Chooses how a group is entered, with CurrentRecord on its BEGIN. The layer and field renderers
// receive that BEGIN unstepped, while HotspotGroup and NestedGroup move past it first.
[[nodiscard]] uint16_t GroupStart(render_info* c, uint16_t nested, uint16_t level, int* after) {
  cdrecord_info* begin = c->CurrentRecord;
  cdrecord_info* next = begin->next;
  // A BEGIN directly followed by its END is dropped as a pair, before a layer is counted or a
  // renderer called. If nothing follows the BEGIN, CurrentRecord becomes null.
  if (!next || IsRecord(next, kSigEnd)) {
    c->CurrentRecord = next ? next->next : nullptr;
    if (level > 0) *after = kStepReturn;
    return 0;
  }
  const uint16_t wrapped = WrappedSignature(begin);
  if (IsFlatGroup(wrapped) || level >= kMaxGroupNesting) {
    StepToNextRecord(c);
    return 0;
  }
  if (wrapped == kSigLayer) {
    // Counted on both paths, with or without standard fonts, because GroupEnd lowers the count
    // before it looks at that option.
    ++c->LayerDepth;
    if (!StandardFonts(c)) return LayerGroup(c, nested, level);
  }
  if (wrapped == kSigField || wrapped == kSigFieldFFF7) return RegisteredElementRenderers().field(c, nested);
  if (IsHotspotGroup(wrapped)) return HotspotGroup(c, wrapped, level);
  return NestedGroup(c, nested, wrapped, level, after);
}

// Enclosing kinds whose loop also ends when a flat group, such as text, ends inside them; GroupEnd
// asks this only at level 2 and deeper.
bool EndsTextGroupFor(uint16_t nested) {
  return nested == kSigTableBegin || nested == kSigHotspotContinuation ||
         nested == kSigHotspotBegin || nested == kSigHotspotBeginV4 || nested == kSigPreTable;
}

uint16_t GroupEnd(render_info* c, uint16_t nested, uint16_t level, int* after) {
  const uint16_t wrapped = WrappedSignature(c->CurrentRecord);
  if (IsFlatGroup(wrapped)) {
    StepToNextRecord(c);
    if (level > 1 && EndsTextGroupFor(nested)) *after = kStepReturn;
    return 0;
  }
  if (wrapped == kSigLayer) {
    // The test keeps the count from dropping below zero at an END whose BEGIN was not counted.
    if (c->LayerDepth > 0) --c->LayerDepth;
    if (!StandardFonts(c)) {
      // What was opened inside the layer (paragraphs, lists, their items)
      // ends before the layer's own div; what was open before it stays. An
      // end met outside a layer's content has no layer to end.
      if (c->LayerStartLevel != 0) CloseElementsOpenedSince(c, c->LayerElementMark);
      StepToNextRecord(c);
      if (level > 0) *after = kStepReturn;
      return 0;
    }
  }
  StepToNextRecord(c);
  const cdrecord_info* next = c->CurrentRecord;
  // After a section title only a text record of exactly this length is dropped; a longer one is
  // left for the loop to write.
  if (wrapped == kSigSectionTitle && IsRecord(next, kSigText) && next->record_length == kTextChars)
    StepToNextRecord(c);
  // The END is already consumed, so the test uses the signature read at the top. The outermost
  // loop, level 0, is not told to return here.
  if (level > 0 && IsMatchingEndRecord(nested, wrapped)) *after = kStepReturn;
  return 0;
}

// Takes a hotspot record that stands without a BEGIN around it. The renderer is given the
// enclosing kind, not the record's own signature.
[[nodiscard]] uint16_t HotspotBegins(render_info* c, uint16_t nested, uint16_t level, int* after) {
  const uint16_t status = RegisteredElementRenderers().hotspot(c, nested, static_cast<uint16_t>(level + 1));
  if (nested == 0 || level == 0) return status;
  const cdrecord_info* r = c->CurrentRecord;
  // EndsThisGroup looks at the record before the current one, so the END has to be passed first.
  // An END that is last in the list stays current.
  if (IsRecord(r, kSigEnd) && r->next) StepToNextRecord(c);
  if (EndsThisGroup(c, nested)) *after = kStepReturn;
  return status;
}

// Without a session, or when the option is missing, pass-through content is rendered. "yes" and
// "YES" count alike.
bool SkipsPassthru(render_info* c) {
  char value[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  return c->Session && GetPairValue(p.names, p.lengths, p.count, "SkipPassthru=", value) &&
         EqualsNoCase(value, "Yes");
}

// Table records are sorted out by signature tests before the switch. The returned status reports
// failure, while *after separately tells the loop whether to return.
[[nodiscard]] uint16_t Dispatch(render_info* c, uint16_t nested, uint16_t level, int* skip_it, int* after) {
  const uint16_t signature = c->CurrentRecord->record_type;
  const auto inner = static_cast<uint16_t>(level + 1);
  if (IsTableBeginSignature(signature) || signature == kSigPreTable)
    return DispatchTableBegin(c, nested, level, *skip_it, after);
  if (IsTableCellSignature(signature)) return DispatchTableCell(c, nested, level, after);
  if (IsTableEndSignature(signature)) return DispatchTableEnd(c, level, after);
  switch (signature) {
    case kSigGraphic: {
      Trace(c, "About to enter PXMLGr");
      const uint16_t status = RegisteredElementRenderers().graphic(c, nested, inner);
      Trace(c, "After PXMLGr");
      // Stepped past even when the renderer failed, so the record is not drawn twice.
      StepToNextRecord(c);
      return status;
    }
    case kSigBegin:
      return GroupStart(c, nested, level, after);
    case kSigEnd:
      return GroupEnd(c, nested, level, after);
    case kSigHotspotContinuation:
    case kSigHotspotBegin:
    case kSigHotspotBeginV4:
      return HotspotBegins(c, nested, level, after);
    case kSigText:
    case kSigTextRtl:
      return DispatchTextRecord(c, nested, level, after);
    case kSigField:
      (void)RegisteredElementRenderers().field(c, nested);  // its status is not the loop's
      StepToNextRecord(c);
      return 0;
    case kSigDocLinkIndexed:
    case kSigDocLinkInline: {
      Trace(c, "PrXMLStr - About to ProcessXMLDoclink");
      const uint16_t status = RegisteredElementRenderers().doclink(c, nested, level, 1, nullptr);
      Trace(c, "PrXMLStr - Done with ProcessXMLDoclink");
      StepToNextRecord(c);
      return status;
    }
    case kSigSectionTitle: {
      Trace(c, "PrXMLStr - Step 5b");
      const uint16_t status = WriteSectionBar(c);
      // Raised after the bar is written, so WriteSectionBar still sees the count of earlier
      // sections; a failed write counts too.
      ++c->SectionCount;
      Trace(c, "PrXMLStr - Step 5b - after");
      StepToNextRecord(c);
      return status;
    }
    case kSigHorizontalRule:
      WriteHorizontalRule(c);
      StepToNextRecord(c);
      return 0;
    case kSigAnchor:
      WriteAnchor(c);
      StepToNextRecord(c);
      return 0;
    case kSigPassthruBegin:
      if (!SkipsPassthru(c)) return RegisteredElementRenderers().passthru(c, nested);
      StepToNextRecord(c);
      return 0;
    default:
      // A signature without a renderer writes nothing and is no error.
      StepToNextRecord(c);
      return 0;
  }
}

}  // namespace

bool IsMatchingEndRecord(uint16_t type, uint16_t wrapped) {
  // The V4 pairing works one way only: an END wrapping the V4 hotspot end closes a V4 hotspot
  // begin, but not the other hotspot kinds.
  return type == wrapped || (type == kSigHotspotBeginV4 && wrapped == kSigHotspotEndV4);
}

bool IsElementStartSignature(uint16_t signature) {
  return signature == kSigGraphic || signature == 192 || signature == kSigHotspotBeginV4 ||
         signature == kSigPreTable;
}

bool IsElementStartOrEndSignature(uint16_t signature) {
  return IsElementStartSignature(signature) || signature == kSigHotspotEndV4;
}

uint16_t ProcessXMLElementRecord(render_info* c, uint16_t nested, uint16_t level, int /*mode*/,
                                 int* skip_it, int* after) {
  int ignored_after = kStepGoOn;
  int no_skip = 0;
  // Callers may pass null for either pointer; locals then stand in, so the code below can
  // dereference both. *after is reset for each record, whereas *skip_it is only read.
  if (!after) after = &ignored_after;
  if (!skip_it) skip_it = &no_skip;
  *after = kStepGoOn;
  if (!c || !c->CurrentRecord) return 0;
  const cdrecord_info* record = c->CurrentRecord;
  const uint16_t status = Dispatch(c, nested, level, skip_it, after);
  // Every record is consumed: a renderer that left the loop on the record
  // it was given (bad input) is stepped past it.
  if (status == 0 && *after != kStepReturn && c->CurrentRecord == record) StepToNextRecord(c);
  return status;
}
