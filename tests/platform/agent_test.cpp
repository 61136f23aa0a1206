// Agents: a formula run on a document, with its @Print output in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/agent.h"
#include "platform/design.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "tests/platform/store_test_support.h"

namespace {

using namespace plat;

// Gives each test its own database and an open document, and splits the work in two: AddAgent
// stores an agent note and returns its id, Run opens that id and runs it against doc_.
class AgentTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
    ASSERT_EQ(NoteCreate(db_, &doc_), NOERROR);
    EXPECT_EQ(ItemSetText(doc_, "Subject", "Hello", 5), 0);
  }
  void TearDown() override {
    // The document handle belongs to this class, so it is closed before the base class takes down
    // what it set up.
    NoteClose(doc_);
    StoreTest::TearDown();
  }

  // An agent note whose "$Formula" holds the formula compiled (or as text).
  NOTEID AddAgent(const std::string& name, const std::string& formula, bool as_text = false) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteCreate(db_, &note), NOERROR);
    // The note class is what makes this an agent: AgentOpen refuses a plain document with
    // ERR_BAD_ARGUMENT.
    const uint16_t note_class = NOTE_CLASS_FILTER;
    EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &note_class), 0);
    EXPECT_EQ(ItemSetText(note, "$TITLE", name.data(), static_cast<uint16_t>(name.size())), 0);
    if (as_text) {
      EXPECT_EQ(ItemSetText(note, "$Formula", formula.data(), static_cast<uint16_t>(formula.size())), 0);
    } else {
      // The compiler hands back a memory handle that this method must free. It stays locked while
      // ItemAppend reads from it, and is unlocked and freed only afterwards.
      DHANDLE compiled = 0;
      uint32_t length = 0;
      EXPECT_EQ(FormulaCompile(formula.data(), static_cast<uint32_t>(formula.size()), &compiled, &length), NOERROR);
      EXPECT_EQ(ItemAppend(note, 0, "$Formula", 8, TYPE_FORMULA, MemLock(compiled), length), 0);
      MemUnlock(compiled);
      MemFree(compiled);
    }
    // The note has to be stored before its id is read, because AgentOpen finds the agent in the
    // database by that id.
    EXPECT_EQ(NoteUpdate(note, 0), NOERROR);
    NOTEID id = 0;
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
    NoteClose(note);
    return id;
  }

  // Runs the agent on the document; its output in memory.
  [[nodiscard]] STATUS Run(NOTEID agent_id, std::string* output, uint16_t redirection = AGENT_REDIR_MEMORY) {
    HAGENT agent = 0;
    HAGENTCTX context = 0;
    // When the open fails, its status is returned at once: there is no context or agent to
    // release, and output keeps what it held.
    STATUS status = AgentOpen(db_, agent_id, &agent);
    if (status != NOERROR) return status;
    EXPECT_EQ(AgentCreateRunContext(agent, nullptr, 1, &context), NOERROR);
    EXPECT_EQ(AgentRedirectOutput(context, redirection), NOERROR);
    EXPECT_EQ(AgentSetDocumentContext(context, doc_), NOERROR);
    // The status is kept rather than asserted, so that a failed run still has its output collected
    // and its handles closed.
    status = AgentRun(agent, context, 0);
    DHANDLE out = 0;
    uint32_t length = 0;
    EXPECT_EQ(AgentQueryOutput(context, &out, &length), NOERROR);
    output->clear();
    // A zero handle means there was no output, and the cleared string stands. Otherwise the text
    // is copied out here, before the context is destroyed.
    if (out) {
      output->assign(static_cast<const char*>(MemLock(out)), length);
      MemUnlock(out);
    }
    // Release runs in reverse order of creation: first the context, then the agent it was made
    // from.
    EXPECT_EQ(AgentDestroyRunContext(context), NOERROR);
    EXPECT_EQ(AgentClose(agent), NOERROR);
    return status;
  }

  DBHANDLE db_ = 0;
  NOTEHANDLE doc_ = 0;
};

TEST_F(AgentTest, ThreePrintsGiveThreeLines) {
  std::string output;
  ASSERT_EQ(Run(AddAgent("Letters", "@Print(\"a\"); @Print(\"b\"); @Print(\"c\")"), &output), NOERROR);
  EXPECT_EQ(output, "a\nb\nc\n");
}

TEST_F(AgentTest, RunsOnTheDocumentContextInMemoryOnly) {
  std::string output;
  // One @Print joins its arguments with a space and the members of a list with a semicolon, so
  // Subject and 1 : 2 come out as "Hello 1;2".
  const NOTEID agent = AddAgent("Touch", "FIELD Seen := \"yes\"; @Print(Subject; 1 : 2)");
  ASSERT_EQ(Run(agent, &output), NOERROR);
  EXPECT_EQ(output, "Hello 1;2\n");
  char seen[8] = {};
  ItemGetText(doc_, "Seen", seen, sizeof seen);
  EXPECT_STREQ(seen, "yes");
  // The single note counted is the agent itself, which AddAgent stored.
  EXPECT_EQ(store_test::CountNotes(db_), 1);  // the document was not stored
}

TEST_F(AgentTest, FormulaTextIsCompiledWhenTheAgentOpens) {
  std::string output;
  // With as_text set, "$Formula" is a text item holding the source, so nothing has been compiled
  // before Run opens the agent.
  ASSERT_EQ(Run(AddAgent("Text", "@Print(@UpperCase(Subject))", true), &output), NOERROR);
  EXPECT_EQ(output, "HELLO\n");
}

TEST_F(AgentTest, OutputGoesWhereItIsSent) {
  const NOTEID agent = AddAgent("Log", "@Print(\"to the log\")");
  std::string output;
  ASSERT_EQ(Run(agent, &output, AGENT_REDIR_NONE), NOERROR);
  EXPECT_EQ(output, "");
  // The same stored agent runs a second time. Its text now goes to the log file, and the memory
  // output stays empty.
  ASSERT_EQ(Run(agent, &output, AGENT_REDIR_LOG), NOERROR);
  EXPECT_EQ(output, "");
  EXPECT_NE(store_test::ReadFile(LogPath()).find("to the log"), std::string::npos);
}

TEST_F(AgentTest, FailuresGiveStatuses) {
  std::string output;
  // An error ends the run; what was printed before stays.
  EXPECT_EQ(Run(AddAgent("Fails", "@Print(\"before\"); @Error"), &output), ERR_FORMULA_EVAL);
  // Run fills output even when AgentRun fails, which is why the line printed ahead of @Error can
  // be checked here.
  EXPECT_EQ(output, "before\n");
  // An agent changes no setting of the platform: a formula writes only
  // settings whose names begin with "$".
  ASSERT_EQ(Run(AddAgent("Env", "@Environment(\"Danger\"; \"1\")"), &output), NOERROR);
  // The formula asked for "Danger", but the setting is found only under "$Danger".
  char value[8];
  EXPECT_FALSE(EnvGetString("Danger", value, sizeof value));
  EXPECT_TRUE(EnvGetString("$Danger", value, sizeof value));
  // Something other than a formula of ours opens and does not run.
  NOTEHANDLE note = 0;
  // This note is built by hand because AddAgent can store only formula source or what the compiler
  // returned.
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  const uint16_t filter = NOTE_CLASS_FILTER;
  EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &filter), 0);
  EXPECT_EQ(ItemAppend(note, 0, "$Formula", 8, TYPE_FORMULA, "\x01\x02\x03\x04", 4), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NOTEID foreign = 0;
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &foreign), 0);
  NoteClose(note);
  EXPECT_EQ(Run(foreign, &output), ERR_NOT_SUPPORTED);
  // A note that is no agent does not open.
  NOTEHANDLE plain = 0;
  ASSERT_EQ(NoteCreate(db_, &plain), NOERROR);
  ASSERT_EQ(NoteUpdate(plain, 0), NOERROR);
  NOTEID document = 0;
  EXPECT_EQ(NoteGetHeader(plain, NOTE_ID, &document), 0);
  NoteClose(plain);
  HAGENT agent = 0;
  EXPECT_EQ(AgentOpen(db_, document, &agent), ERR_BAD_ARGUMENT);
  // The handle began as zero and the failed open gave no usable one, so closing it reports an
  // invalid handle.
  EXPECT_EQ(AgentClose(agent), ERR_INVALID_HANDLE);
}

TEST_F(AgentTest, AgentsAreFoundByNameAsDesignNotes) {
  const NOTEID agent = AddAgent("Nightly", "@Print(\"x\")");
  NOTEID found = 0;
  // The lookup ignores case: "nightly", passed with its length of 7, finds the title "Nightly".
  ASSERT_EQ(DesignLookup(db_, NOTE_CLASS_FILTER, nullptr, "nightly", 7, &found), NOERROR);
  EXPECT_EQ(found, agent);
}

}  // namespace
