// Running an agent on the document's note and keeping its output.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "RAZAviZiredod.h"
#include "platform/agent.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr uint32_t kOutputReadMax = 65210;
constexpr char kLineBreak[] = "<br>";
constexpr uint32_t kLineBreakLength = sizeof kLineBreak - 1;

// "QuerySave=yes": a document whose "SaveOptions" is "0" may be saved by
// the agent once that item is gone.
void AllowSaving(plat::NOTEHANDLE note, const char* properties) {
  char value[kOptionValueMax + 1];
  if (!properties || !GetOptionValue(properties, "QuerySave=", value) || CompareAsciiNoCase(value, "yes") != 0)
    return;
  char options[3] = {};
  plat::ItemGetText(note, "SaveOptions", options, sizeof options);
  if (strcmp(options, "0") == 0) (void)plat::ItemDelete(note, "SaveOptions", 11);  // the item was just read: deleting it cannot miss
}

void ClearOutput(RAZAviZiredod* session) {
  session->ReturnArea[0] = '\0';
  session->ReturnLength = 0;
}

// The output into the return area, each line feed or NUL as "<br>".
bool IsLineEnd(char c) { return c == '\n' || c == '\0'; }

// How much of the output is kept: at most kOutputReadMax bytes, as far as
// they fit the return area with each line end as "<br>", cut between whole
// characters.
uint32_t KeptOutputLength(const char* text, uint32_t length) {
  const uint32_t most = std::min(length, kOutputReadMax);
  uint32_t taken = 0, written = 0;
  for (; taken < most; ++taken) {
    const uint32_t need = IsLineEnd(text[taken]) ? kLineBreakLength : 1;
    if (written + need >= kReturnAreaSize) break;
    written += need;
  }
  return uint32_t(plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, length), taken));
}

void KeepOutput(RAZAviZiredod* session, plat::HAGENTCTX context) {
  ClearOutput(session);
  plat::DHANDLE output = 0;
  uint32_t length = 0;
  if (plat::AgentQueryOutput(context, &output, &length) != 0 || !output || length == 0) return;
  const char* text = static_cast<const char*>(plat::MemLock(output));
  if (!text) return;
  const uint32_t taken = KeptOutputLength(text, length);
  char* area = session->ReturnArea;
  uint32_t written = 0;
  for (uint32_t i = 0; i < taken; ++i) {
    if (IsLineEnd(text[i])) {
      memcpy(area + written, kLineBreak, kLineBreakLength);
      written += kLineBreakLength;
    } else {
      area[written++] = text[i];
    }
  }
  area[written] = '\0';
  session->ReturnLength = static_cast<uint16_t>(written);
  plat::MemUnlock(output);
}

[[nodiscard]] plat::STATUS RunWithContext(RAZAviZiredod* session, plat::HAGENT agent, plat::NOTEHANDLE note) {
  plat::HAGENTCTX context = 0;
  plat::STATUS status = plat::AgentCreateRunContext(agent, nullptr, 1, &context);
  if (status != 0) return status;
  (void)plat::AgentRedirectOutput(context, plat::AGENT_REDIR_MEMORY);  // without the redirection the agent runs with its output unkept
  status = plat::AgentSetDocumentContext(context, note);
  if (status == 0) {
    status = plat::AgentRun(agent, context, 0);
    KeepOutput(session, context);
  }
  (void)plat::AgentDestroyRunContext(context);  // a release: the context goes whatever it answers
  return status;
}

}  // namespace

uint16_t KavelDocument::RunAgent(const char* agent_name, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    // The return area holds this run's output only: a run that does not
    // happen leaves it empty, never the output of the run before.
    if (Session) ClearOutput(Session);
    if (!agent_name || !*agent_name) return kStatusBadArgument;
    // Without an open note and database there is nothing to run the agent
    // on: a failure, not a run that printed nothing.
    if (!NoteHandle || !Database || !Database->Handle || !Session) return kStatusBadArgument;
    const plat::DBHANDLE db = Database->Handle;
    plat::NOTEID agent_id = 0;
    plat::STATUS status = LookUpDesignByName(db, plat::NOTE_CLASS_FILTER, nullptr, agent_name, &agent_id);
    if (status != 0) return static_cast<uint16_t>(status);
    AllowSaving(NoteHandle, properties);
    plat::HAGENT agent = 0;
    status = plat::AgentOpen(db, agent_id, &agent);
    if (status != 0) return static_cast<uint16_t>(status);
    status = RunWithContext(Session, agent, NoteHandle);
    (void)plat::AgentClose(agent);  // a release: the agent goes whatever it answers
    return static_cast<uint16_t>(status);
  });
}
