// The frames of the tree builder and the public routines over them.
#include "html/parser/build_engine.h"

#include "html/parser/array_bytes.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

namespace {

// Runs the tree builder's steps from one loop over a growing stack of frames. A public routine
// hands its step to RunBuild, which pushes a frame and keeps calling the step of the top frame
// until none is left. A step either finishes, and its frame is popped, or fills in a request for a
// child, whose frame then goes on top. The child's step comes from the request or, failing that,
// from the child's tag by way of ContentStep and the routine table. Frames point at nodes and do
// not own them.
constexpr uint32_t kFirstFrameCapacity = 64;

struct frame_stack {
  build_frame* frames = nullptr;
  uint32_t depth = 0;
  uint32_t capacity = 0;
};

// Growing may move the array, so a build_frame reference taken before a push must not be used
// after it. Capacity goes 0, 64, 128: the 65th open frame causes the second growth.
void PushFrame(html_lexer* lexer, frame_stack& stack, html_node* element, int32_t mode, BuildStep step) {
  if (stack.depth == stack.capacity) {
    const uint32_t capacity = stack.capacity ? stack.capacity * 2 : kFirstFrameCapacity;
    stack.frames = static_cast<build_frame*>(HtmlRealloc(stack.frames, HtmlArrayBytes(capacity, sizeof(build_frame))));
    stack.capacity = capacity;
  }
  stack.frames[stack.depth++] = build_frame{element, mode, step, kPhaseStart, 0, 0, 0, nullptr, nullptr};
  // The count lives on the lexer, so a RunBuild started inside a step counts on from the outer
  // one: with three frames open outside, its first frame makes four.
  ++lexer->build_depth;
}

struct routine_step {
  TagBuildRoutine routine;
  BuildStep step;
};

// Row order does not matter, as the lookup compares routine pointers. A routine without a row
// yields a null step, and its elements then get no content, with no report.
constexpr routine_step kRoutineSteps[] = {
    {BuildHtmlContent, StepHtml},
    {BuildHeadContent, StepHead},
    {BuildTitleContent, StepTitle},
    {BuildScriptContent, StepScript},
    {BuildBodyContent, StepBody},
    {BuildFramesetContent, StepFrameset},
    {BuildNoFramesContent, StepNoFrames},
    {BuildBlockContent, StepBlock},
    {BuildInlineContent, StepInline},
    {BuildListContent, StepList},
    {BuildDefinitionListContent, StepDefinitionList},
    {BuildPreformattedContent, StepPreformatted},
    {BuildTableContent, StepTable},
    {BuildColumnGroupContent, StepColumnGroup},
    {BuildRowGroupContent, StepRowGroup},
    {BuildRowContent, StepRow},
    {BuildSelectContent, StepSelect},
    {BuildTextOnlyContent, StepTextOnly},
    {BuildOptionGroupContent, StepOptionGroup},
};

BuildStep StepOfRoutine(TagBuildRoutine routine) {
  for (const routine_step& entry : kRoutineSteps) {
    if (entry.routine == routine) return entry.step;
  }
  return nullptr;
}

// BuildElementContent's rules: the step that builds the element, or null
// when it gets no content.
BuildStep ContentStep(html_lexer* lexer, html_node* element) {
  const html_tag* tag = element->tag;
  if (!tag) return nullptr;
  // Tested before the self-closing type, so an element of the empty model clears after_blank
  // however its tag was written.
  if (tag->model & kModelEmpty) {
    lexer->after_blank = 0;
    return nullptr;
  }
  if (element->type == SelfClosingTag) return nullptr;
  // DropTrailingBlank sets pending_space when it trims an inline element; content that is not
  // inline must start without that leftover space.
  if (!(tag->model & kModelInline)) lexer->pending_space = 0;
  return StepOfRoutine(tag->build);
}

}  // namespace

void RunBuild(html_lexer* lexer, html_node* element, int32_t mode, BuildStep step) {
  // A null step means no content: nothing is allocated and the depth stays as it was.
  if (!step) return;
  frame_stack stack;
  const uint32_t outer_depth = lexer->build_depth;
  PushFrame(lexer, stack, element, mode, step);
  while (stack.depth > 0) {
    // Zeroed each round, so a step that names no child step leaves null here and nothing carries
    // over from an earlier child.
    build_request request{};
    build_frame& frame = stack.frames[stack.depth - 1];
    // After the pop, the frame below is on top and goes on in the phase it stored when it asked
    // for this child.
    if (frame.step(lexer, frame, request) == Step::kFinished) {
      --stack.depth;
      --lexer->build_depth;
      continue;
    }
    // When this comes out null, nothing is pushed and the same frame is called again in its resume
    // phase, as if the child were built. Steps can therefore ask for a child without first
    // checking whether it takes content.
    const BuildStep child_step = request.step ? request.step : ContentStep(lexer, request.node);
    if (child_step) PushFrame(lexer, stack, request.node, request.mode, child_step);
  }
  lexer->build_depth = outer_depth;
  HtmlFree(stack.frames);
}

// Uses the same choice of step as a child requested without one, including its resets of the
// lexer's blank flags.
void BuildElementContent(html_lexer* lexer, html_node* element, int32_t mode) {
  RunBuild(lexer, element, mode, ContentStep(lexer, element));
}

// These wrappers skip ContentStep, so neither the element's model nor its self-closing type is
// checked. Their addresses also serve as the keys of kRoutineSteps.
void BuildHtmlContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepHtml); }
void BuildHeadContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepHead); }
void BuildTitleContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepTitle); }
void BuildScriptContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepScript); }
void BuildBodyContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepBody); }
void BuildFramesetContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepFrameset); }
void BuildNoFramesContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepNoFrames); }
void BuildBlockContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepBlock); }
void BuildInlineContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepInline); }
void BuildListContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepList); }
void BuildDefinitionListContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepDefinitionList); }
void BuildPreformattedContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepPreformatted); }
void BuildTableContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepTable); }
void BuildColumnGroupContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepColumnGroup); }
void BuildRowGroupContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepRowGroup); }
void BuildRowContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepRow); }
void BuildSelectContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepSelect); }
void BuildTextOnlyContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepTextOnly); }
void BuildOptionGroupContent(html_lexer* l, html_node* e, int32_t m) { RunBuild(l, e, m, StepOptionGroup); }
