// Agents: open, run contexts, running and output (see agent.h).
#include "platform/agent.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/agent_output.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/small_handles.h"
#include "platform/status.h"

namespace plat {
namespace agent {
namespace {

// Opens agents from design notes and runs their formulas, keeping agents and run contexts in two
// handle tables. AgentOpen loads the formula once; AgentRun evaluates it with this thread's sink
// pointing at a local string, which PrintLine fills and Deliver then passes on. The redirection
// and the document are read from the context during the run, so both must be set before AgentRun.
// Output kept in memory grows from run to run until the context is destroyed.
thread_local std::string* g_sink = nullptr;

struct Agent {
  std::vector<uint8_t> compiled;  // empty: nothing this platform can run
};

struct RunContext {
  HAGENT agent = 0;
  uint16_t redirection = AGENT_REDIR_NONE;
  NOTEHANDLE document = 0;
  std::string output;
  DHANDLE output_handle = 0;  // what AgentQueryOutput handed out last
  // The context owns the handle it gave out, so a caller's output handle ends with the context.
  ~RunContext() {
    if (output_handle) MemFree(output_handle);
  }
};

detail::SmallHandleTable<Agent>& Agents() {
  static detail::SmallHandleTable<Agent> table;
  return table;
}
detail::SmallHandleTable<RunContext>& Contexts() {
  static detail::SmallHandleTable<RunContext> table;
  return table;
}

// The agent's formula, compiled; empty when it holds none this platform runs.
std::vector<uint8_t> ReadFormula(NOTEHANDLE note) {
  ItemRef ref{};
  if (ItemFind(note, "$Formula", 8, &ref) != NOERROR || ref.length < 2) return {};
  const auto* p = static_cast<const uint8_t*>(LockBlock(ref.value));
  if (p == nullptr) return {};
  // The first two bytes are the type word, which is no part of the formula; the length check above
  // makes sure they exist. The rest is copied out before the block is unlocked.
  std::vector<uint8_t> stored(p + 2, p + ref.length);
  UnlockBlock(ref.value);
  if (ref.type == TYPE_TEXT) {
    DHANDLE handle = 0;
    uint32_t length = 0;
    if (FormulaCompile(reinterpret_cast<const char*>(stored.data()), static_cast<uint32_t>(stored.size()),
                       &handle, &length) != NOERROR)
      return {};
    const auto* c = static_cast<const uint8_t*>(MemLock(handle));
    std::vector<uint8_t> compiled(c, c + length);
    MemUnlock(handle);
    MemFree(handle);
    return compiled;
  }
  if (ref.type != TYPE_FORMULA) return {};
  FORMULAHANDLE compute = 0;
  // A trial start that is ended at once: a compiled formula refused here leaves the agent empty,
  // and AgentRun then answers ERR_NOT_SUPPORTED.
  if (FormulaComputeStart(stored.data(), static_cast<uint32_t>(stored.size()), &compute) != NOERROR) return {};
  FormulaComputeEnd(compute);
  return stored;
}

void Deliver(RunContext& c, const std::string& printed) {
  if (c.redirection == AGENT_REDIR_MEMORY) {
    c.output += printed;
  } else if (c.redirection == AGENT_REDIR_LOG) {
    // PrintLine ends each line with a line feed, so no tail is left over: "a\nb\n" gives the two
    // log lines "a" and "b", and the search from 4 finds nothing more.
    size_t start = 0;
    for (size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
      LogWrite(NOERROR, printed.substr(start, end - start).c_str());
  }
}

}  // namespace

void PrintLine(std::string_view text) {
  if (g_sink == nullptr) return;
  g_sink->append(text);
  g_sink->push_back('\n');
}

// The earlier sink is saved before it is replaced, so scopes may nest, provided they end in
// reverse order on the same thread.
OutputScope::OutputScope(std::string* sink) : saved_(g_sink) { g_sink = sink; }
OutputScope::~OutputScope() { g_sink = saved_; }

}  // namespace agent

using namespace agent;

[[nodiscard]] STATUS AgentOpen(DBHANDLE db, NOTEID agent_note_id, HAGENT* handle) {
  if (handle == nullptr) return ERR_BAD_ARGUMENT;
  *handle = 0;
  NOTEHANDLE note = 0;
  STATUS status = NoteOpen(db, agent_note_id, OPEN_DEFAULT, &note);
  if (status != NOERROR) return status;
  uint16_t note_class = 0;
  // a note without a class keeps 0 and is refused as no agent below
  (void)NoteGetHeader(note, NOTE_CLASS, &note_class);
  auto agent = std::make_unique<Agent>();
  // The formula must be read while the note is open. A wrong class is refused only after
  // NoteClose, so one close serves both outcomes.
  if (note_class & NOTE_CLASS_FILTER) agent->compiled = ReadFormula(note);
  NoteClose(note);
  if (!(note_class & NOTE_CLASS_FILTER)) return ERR_BAD_ARGUMENT;
  *handle = Agents().Add(std::move(agent));
  return *handle ? NOERROR : ERR_NO_MEMORY;
}

// Run contexts made for the agent are not removed with it; each still needs
// AgentDestroyRunContext.
[[nodiscard]] STATUS AgentClose(HAGENT agent) { return Agents().Remove(agent) ? NOERROR : ERR_INVALID_HANDLE; }

[[nodiscard]] STATUS AgentCreateRunContext(HAGENT agent, void* reserved, uint32_t /*flags*/, HAGENTCTX* context) {
  if (context == nullptr || reserved != nullptr) return ERR_BAD_ARGUMENT;
  *context = 0;
  if (Agents().Get(agent) == nullptr) return ERR_INVALID_HANDLE;
  auto c = std::make_unique<RunContext>();
  c->agent = agent;
  *context = Contexts().Add(std::move(c));
  return *context ? NOERROR : ERR_NO_MEMORY;
}

[[nodiscard]] STATUS AgentRedirectOutput(HAGENTCTX context, uint16_t redirection) {
  RunContext* c = Contexts().Get(context);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (redirection > AGENT_REDIR_MEMORY) return ERR_BAD_ARGUMENT;
  c->redirection = redirection;
  return NOERROR;
}

[[nodiscard]] STATUS AgentSetDocumentContext(HAGENTCTX context, NOTEHANDLE note) {
  RunContext* c = Contexts().Get(context);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (note != 0 && !NoteHandleValid(note)) return ERR_INVALID_HANDLE;
  c->document = note;
  return NOERROR;
}

[[nodiscard]] STATUS AgentRun(HAGENT agent, HAGENTCTX context, uint32_t /*flags*/) {
  const Agent* a = Agents().Get(agent);
  RunContext* c = Contexts().Get(context);
  if (a == nullptr || c == nullptr || c->agent != agent) return ERR_INVALID_HANDLE;
  if (a->compiled.empty()) return ERR_NOT_SUPPORTED;
  // Checked again because the caller may have closed the note since AgentSetDocumentContext
  // accepted it.
  if (c->document != 0 && !NoteHandleValid(c->document)) return ERR_INVALID_HANDLE;
  FORMULAHANDLE compute = 0;
  STATUS status = FormulaComputeStart(a->compiled.data(), static_cast<uint32_t>(a->compiled.size()), &compute);
  if (status != NOERROR) return status;
  std::string printed;
  FormulaResult result{};
  {
    // The inner block ends the scope right after the evaluation, so the thread's earlier sink is
    // back before Deliver runs.
    OutputScope scope(&printed);
    status = FormulaComputeEvaluate(compute, c->document, &result);
  }
  FormulaComputeEnd(compute);
  // Delivered before the status is looked at, so that lines printed ahead of an error are kept.
  Deliver(*c, printed);
  if (status != NOERROR) return status;
  const bool failed = result.is_error;
  MemFree(result.value);
  return failed ? ERR_FORMULA_EVAL : NOERROR;
}

[[nodiscard]] STATUS AgentQueryOutput(HAGENTCTX context, DHANDLE* output, uint32_t* length) {
  if (output) *output = 0;
  if (length) *length = 0;
  RunContext* c = Contexts().Get(context);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (output == nullptr) return ERR_BAD_ARGUMENT;
  // Each query frees the handle of the one before, so a caller must finish with the old output
  // first.
  if (c->output_handle) {
    MemFree(c->output_handle);
    c->output_handle = 0;
  }
  if (c->output.empty()) return NOERROR;
  STATUS status = MemAlloc(c->output.size(), &c->output_handle);
  if (status != NOERROR) return status;
  // The text is copied and stays in the context: after two runs that each print "a", a query gives
  // "a\na\n" with length 4.
  std::memcpy(MemLock(c->output_handle), c->output.data(), c->output.size());
  MemUnlock(c->output_handle);
  *output = c->output_handle;
  if (length) *length = static_cast<uint32_t>(c->output.size());
  return NOERROR;
}

[[nodiscard]] STATUS AgentDestroyRunContext(HAGENTCTX context) {
  return Contexts().Remove(context) ? NOERROR : ERR_INVALID_HANDLE;
}

}  // namespace plat
