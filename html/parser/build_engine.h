// How the tree builder runs its routines without recursion: each routine
// is a step over its own frame; where it would build a child element it
// asks for it and is called again, in the phase it named, once the child
// is built. The frames live on the parser's heap, so the depth of a
// document costs no stack.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;
struct build_frame;
struct build_request;

enum class Step { kFinished, kBuildChild };
using BuildStep = Step (*)(html_lexer* lexer, build_frame& frame, build_request& request);

// The first phase of every step; the others are the step's own.
inline constexpr int32_t kPhaseStart = 0;

struct build_frame {
  html_node* element;    // the element being built (a routine may move on to a copy)
  int32_t mode;          // the lexer mode the routine reads in
  BuildStep step;
  int32_t phase;         // where the step goes on when called again
  int32_t flags;         // the routine's own
  uint32_t saved_base;   // inline stack base to restore
  int32_t saved_value;   // a lexer flag to restore after a child
  html_node* held;       // nodes the routine keeps across child builds
  html_node* held_other;
};

struct build_request {
  html_node* node;
  int32_t mode;
  BuildStep step;  // null: the routine of the node's tag, as BuildElementContent does
};

// Asks for `node` to be built; the frame goes on in `resume`.
inline Step BuildChild(build_frame& frame, build_request& request, html_node* node, int32_t mode, int32_t resume,
                       BuildStep step = nullptr) {
  frame.phase = resume;
  request.node = node;
  request.mode = mode;
  request.step = step;
  return Step::kBuildChild;
}

// Builds `element` with `step` and every child it asks for.
void RunBuild(html_lexer* lexer, html_node* element, int32_t mode, BuildStep step);

// The steps of the routines the tag dictionary names.
Step StepHtml(html_lexer*, build_frame&, build_request&);
Step StepHead(html_lexer*, build_frame&, build_request&);
Step StepTitle(html_lexer*, build_frame&, build_request&);
Step StepScript(html_lexer*, build_frame&, build_request&);
Step StepBody(html_lexer*, build_frame&, build_request&);
Step StepFrameset(html_lexer*, build_frame&, build_request&);
Step StepNoFrames(html_lexer*, build_frame&, build_request&);
Step StepBlock(html_lexer*, build_frame&, build_request&);
Step StepInline(html_lexer*, build_frame&, build_request&);
Step StepList(html_lexer*, build_frame&, build_request&);
Step StepDefinitionList(html_lexer*, build_frame&, build_request&);
Step StepPreformatted(html_lexer*, build_frame&, build_request&);
Step StepTable(html_lexer*, build_frame&, build_request&);
Step StepColumnGroup(html_lexer*, build_frame&, build_request&);
Step StepRowGroup(html_lexer*, build_frame&, build_request&);
Step StepRow(html_lexer*, build_frame&, build_request&);
Step StepSelect(html_lexer*, build_frame&, build_request&);
Step StepOptionGroup(html_lexer*, build_frame&, build_request&);
Step StepTextOnly(html_lexer*, build_frame&, build_request&);
Step StepXmlElement(html_lexer*, build_frame&, build_request&);
