// Agents: a formula kept in a design note, run on a document with its
// output kept in memory.
//
// An agent note has class NOTE_CLASS_FILTER (0x0200), "$TITLE" (its name)
// and its formula in "$Formula": compiled (type 1536, as FormulaCompile
// makes it) or as formula text (type 1280, compiled when the agent opens).
// An agent holding anything else (a script, a formula compiled elsewhere)
// opens but runs with ERR_NOT_SUPPORTED.
//
// A run evaluates the formula once, on the run context's document (or on no
// note). Fields it sets change that document in memory only; saving it is
// the caller's. Its @Print lines (FORMULA.md) go to the context's output in
// memory, to the log, or nowhere. The formula language reaches no file,
// command or setting, so neither can an agent.
#pragma once
#include "platform/types.h"

namespace plat {

using HAGENT = uint16_t;     // 0 = none
using HAGENTCTX = uint16_t;  // 0 = none

// Where a run's output goes.
enum : uint16_t {
  AGENT_REDIR_NONE = 0,
  AGENT_REDIR_LOG = 1,     // one log line per printed line
  AGENT_REDIR_MEMORY = 2,  // kept in the context (AgentQueryOutput)
};

[[nodiscard]] STATUS AgentOpen(DBHANDLE db, NOTEID agent_note_id, HAGENT* agent);
[[nodiscard]] STATUS AgentClose(HAGENT agent);
// `reserved` must be nullptr; `flags` is kept and has no effect here.
[[nodiscard]] STATUS AgentCreateRunContext(HAGENT agent, void* reserved, uint32_t flags, HAGENTCTX* context);
[[nodiscard]] STATUS AgentRedirectOutput(HAGENTCTX context, uint16_t redirection);
// The document the agent runs on (the caller keeps it open and owns it).
[[nodiscard]] STATUS AgentSetDocumentContext(HAGENTCTX context, NOTEHANDLE note);
// ERR_FORMULA_EVAL when the formula ends in an error (the lines printed
// before it stay in the output).
[[nodiscard]] STATUS AgentRun(HAGENT agent, HAGENTCTX context, uint32_t flags);
// The output so far: a memory handle the context owns (0 when nothing was
// printed) and its length in bytes.
[[nodiscard]] STATUS AgentQueryOutput(HAGENTCTX context, DHANDLE* output, uint32_t* length);
[[nodiscard]] STATUS AgentDestroyRunContext(HAGENTCTX context);

}  // namespace plat
