// A host that serves several users runs one session per thread, each with
// handles of its own. Threads on one database file, each on a note of its
// own, lose no save and never see another thread's text; threads on files
// of their own store, render and export exactly what a run on one thread
// does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unzip.h>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/status.h"
#include "tests/support/cd_stream.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::TestDatabase;
using testsupport::TextItem;

// What one thread did: the texts it saved (a save that answered 0), the
// saves that found the file locked by another writer for longer than the
// platform waits (an honest failure: nothing was stored), and every other
// call that failed, with its status.
struct ThreadLog {
  std::vector<std::string> saved;
  int busy = 0;
  std::vector<std::string> failures;
};

// Runs `work(k)` on `count` threads at once and waits for them all.
template <class Work>
void RunTogether(int count, Work work) {
  std::latch start(count);
  std::vector<std::thread> threads;
  for (int k = 0; k < count; ++k)
    threads.emplace_back([&, k] {
      start.arrive_and_wait();
      work(k);
    });
  for (std::thread& thread : threads) thread.join();
}

std::vector<std::string> BodyTexts(plat::DBHANDLE db, plat::NOTEID id) {
  testsupport::OpenNote note(db, id);
  std::vector<std::string> texts;
  for (const auto& record : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body")))
    if (!record.Text().empty()) texts.push_back(record.Text());
  return texts;
}

// Each test runs with 2, 4 and 8 threads. The two kinds of test are suites
// of their own, so each can be run or left out by name.
class ThreadsOnOneFile : public testsupport::DataDirTest, public ::testing::WithParamInterface<int> {};
class ThreadsOnOwnFiles : public testsupport::DataDirTest, public ::testing::WithParamInterface<int> {};

// One round: connect an item of its own to the note, append a paragraph,
// save, and let the item go.
void AppendRound(RAZAviZiredod& session, const std::string& path, plat::NOTEID id, const std::string& text,
                 ThreadLog& log) {
  KavelRTItem item(&session);
  const uint16_t connected = item.Connect("", path.c_str(), id, "Body", 0, "");
  if (connected != 0 || item.IsConnected != 1) {
    log.failures.push_back(text + ": Connect " + std::to_string(connected) + ", connected " +
                           std::to_string(item.IsConnected));
    return;
  }
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  if (chunk == nullptr || chunk->AppendParagraph(nullptr, nullptr, nullptr, 0) != 1 ||
      chunk->AppendText(text.c_str(), static_cast<uint16_t>(text.size()), nullptr) != 0) {
    log.failures.push_back(text + ": append " + std::to_string(chunk ? chunk->Status : -1));
    return;
  }
  const uint16_t saved = item.Save();
  if (saved == plat::ERR_DB_BUSY) {
    ++log.busy;
    return;
  }
  if (saved != 0) {
    log.failures.push_back(text + ": Save " + std::to_string(saved));
    return;
  }
  log.saved.push_back(text);
}

TEST_P(ThreadsOnOneFile, EachNoteHoldsEverySaveOfItsThreadAndNothingElse) {
  const int count = GetParam();
  constexpr int kRounds = 5;
  TestDatabase db("shared.nsf");
  std::vector<plat::NOTEID> notes;
  for (int k = 0; k < count; ++k)
    notes.push_back(db.AddDocument({TextItem("Subject", "s"), CompositeItem("Body", CdStream::TextParagraphs({"start"}))}));
  std::vector<ThreadLog> logs(count);
  RunTogether(count, [&](int k) {
    RAZAviZiredod session;
    for (int round = 0; round < kRounds; ++round)
      AppendRound(session, db.path(), notes[k], "thread " + std::to_string(k) + " round " + std::to_string(round),
                  logs[k]);
  });
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE("thread " + std::to_string(k));
    EXPECT_EQ(logs[k].failures, std::vector<std::string>{});
    EXPECT_LT(logs[k].busy, kRounds) << "no save of this thread went through";
    std::vector<std::string> expected{"start"};
    expected.insert(expected.end(), logs[k].saved.begin(), logs[k].saved.end());
    EXPECT_EQ(BodyTexts(db.handle(), notes[k]), expected);
  }
}

// Another connection that writes to a file in transactions of 50 ms, a
// moment apart, for three seconds: a busy host's other writers.
class KeepsWriting {
 public:
  explicit KeepsWriting(const std::string& file) : thread_([this, file] { Write(file); }) {
    while (!started_) std::this_thread::yield();
  }
  ~KeepsWriting() { thread_.join(); }
  bool failed() const { return failed_; }

 private:
  void Write(const std::string& file) {
    sqlite3* conn = nullptr;
    failed_ = sqlite3_open(file.c_str(), &conn) != SQLITE_OK;
    sqlite3_busy_timeout(conn, 10000);
    failed_ = failed_ || sqlite3_exec(conn, "CREATE TABLE writer(x)", nullptr, nullptr, nullptr) != SQLITE_OK;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!failed_ && std::chrono::steady_clock::now() < end) {
      failed_ = sqlite3_exec(conn, "BEGIN IMMEDIATE; INSERT INTO writer VALUES (1)", nullptr, nullptr, nullptr) !=
                SQLITE_OK;
      started_ = true;  // the file is held
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      failed_ = failed_ || sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    started_ = true;
    sqlite3_close(conn);
  }

  std::atomic<bool> started_{false};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

// Saves into a file that other writers keep busy wait their turn: none
// fails because others write.
TEST_P(ThreadsOnOneFile, SavesWaitTheirTurnBehindWritersThatKeepWriting) {
  const int count = GetParam();
  constexpr int kRounds = 3;
  TestDatabase db("busy.nsf");
  std::vector<plat::NOTEID> notes;
  for (int k = 0; k < count; ++k)
    notes.push_back(db.AddDocument({TextItem("Subject", "s"), CompositeItem("Body", CdStream::TextParagraphs({"start"}))}));
  char file[1024];
  ASSERT_EQ(plat::DbGetFilePath(db.handle(), file, sizeof file), 0);
  std::vector<ThreadLog> logs(count);
  {
    KeepsWriting writer(file);
    RunTogether(count, [&](int k) {
      RAZAviZiredod session;
      for (int round = 0; round < kRounds; ++round)
        AppendRound(session, db.path(), notes[k], "thread " + std::to_string(k) + " round " + std::to_string(round),
                    logs[k]);
    });
    EXPECT_FALSE(writer.failed());
  }
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE("thread " + std::to_string(k));
    EXPECT_EQ(logs[k].failures, std::vector<std::string>{});
    EXPECT_EQ(logs[k].busy, 0);
    EXPECT_EQ(logs[k].saved.size(), size_t(kRounds));
  }
}

// What a fixed edit script leaves, renders and exports, and every call of
// it that failed.
struct ScriptOutput {
  testsupport::Bytes records;
  std::string html;
  std::string mime;
  std::string epub;
  std::string json;
  std::vector<std::string> failures;
};

void Check(bool done, const char* what, std::vector<std::string>& failures) {
  if (!done) failures.push_back(what);
}

// The item edits of the script: a table with text in a cell, a paragraph
// in a font, text inserted in front of a paragraph.
void EditBody(KavelRTItem& item, std::vector<std::string>& failures) {
  KavelRTChunk* all = item.DefineChunk("Everything");
  Check(all && all->AppendTable(2, 2, "TableWidth=FIT", "Width=2in", "Width=3in") == 0, "AppendTable", failures);
  KavelRTChunk* cell = item.DefineChunk("Table 1; Row 2; Column 1");
  Check(cell && cell->AppendText("in the cell", 11, "Bold") == 0, "AppendText in the cell", failures);
  all = item.DefineChunk("Everything");
  Check(all && all->AppendParagraph(nullptr, "Arial 12pt Italic", nullptr, 0) == 1, "AppendParagraph", failures);
  Check(all && all->AppendText("after the table", 15, nullptr) == 0, "AppendText", failures);
  KavelRTChunk* second = item.DefineChunk("Text 2");
  Check(second && second->InsertText("inserted ", 9, "Red") == 0, "InsertText", failures);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package's entries, each as its name, a new line and its data, in the
// package's order; empty when the file is no package.
std::string PackageText(const std::string& path) {
  std::string text;
  unzFile package = unzOpen(path.c_str());
  if (package == nullptr) return text;
  for (int at = unzGoToFirstFile(package); at == UNZ_OK; at = unzGoToNextFile(package)) {
    unz_file_info info;
    char name[512];
    if (unzGetCurrentFileInfo(package, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(package) != UNZ_OK)
      break;
    text += std::string(name) + "\n";
    char block[4096];
    for (int n; (n = unzReadCurrentFile(package, block, sizeof block)) > 0;) text.append(block, n);
    unzCloseCurrentFile(package);
  }
  unzClose(package);
  return text;
}

// Each file holds a document of its own: its UNID (as a UUID in a book, and
// the note part of it, which names MIME boundaries) is all that may differ
// between the outputs.
std::string WithoutIds(const std::string& text) {
  return std::regex_replace(text, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}|[0-9A-F]{16}"), "#");
}

// The exports of the edited document: the item as a MIME message and as an
// EPUB book, and the database's documents as one JSON file, each written
// to `folder`.
void ExportDocument(RAZAviZiredod& session, KavelRTItem& item, const std::string& db_path,
                    const std::filesystem::path& folder, ScriptOutput& out) {
  const std::string eml = (folder / "doc.eml").string();
  item.ExportToMIME(eml.c_str(), nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  Check(item.Status == 0, "ExportToMIME", out.failures);
  out.mime = WithoutIds(FileText(eml));
  const std::string book = (folder / "doc.epub").string();
  item.ExportToEPub(book.c_str(), "XHTML", "", 0, nullptr);
  Check(item.Status == 0, "ExportToEPub", out.failures);
  out.epub = WithoutIds(PackageText(book));
  KavelCollection collection(&session);
  Check(collection.AddByFormula("", db_path.c_str(), "SELECT @All", "") == 1, "AddByFormula", out.failures);
  const std::string json = (folder / "docs.json").string();
  Check(collection.ExportToJSON(json.c_str(), "", "", 0, "") == 1, "ExportToJSON", out.failures);
  out.json = WithoutIds(FileText(json));
}

// Runs the script on a new file of this name, as one host thread would.
ScriptOutput RunScript(const std::string& file) {
  ScriptOutput out;
  TestDatabase db(file);
  const std::filesystem::path folder = std::filesystem::path(db.path()).replace_extension("out");
  std::filesystem::create_directories(folder);
  const plat::NOTEID id = db.AddDocument(
      {TextItem("Subject", "s"), CompositeItem("Body", CdStream::TextParagraphs({"Text 1", "Text 2", "Text 3"}))});
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    Check(item.Connect("", db.path().c_str(), id, "Body", 0, "") == 0 && item.IsConnected == 1, "Connect",
          out.failures);
    EditBody(item, out.failures);
    Check(item.Save() == 0, "Save", out.failures);
    KavelRTChunk* all = item.DefineChunk("Everything");
    char* html = all ? all->GenerateHTML(nullptr, "HTML", "", 0) : nullptr;
    Check(html != nullptr, "GenerateHTML", out.failures);
    if (html) out.html = html;
    session.KavelDeallocPtr(html);
    ExportDocument(session, item, db.path(), folder, out);
  }
  testsupport::OpenNote note(db.handle(), id);
  out.records = testsupport::StoredRecords(note.handle(), "Body");
  return out;
}

TEST_P(ThreadsOnOwnFiles, EachThreadStoresAndRendersWhatOneThreadDoes) {
  const int count = GetParam();
  const ScriptOutput serial = RunScript("serial.nsf");
  ASSERT_EQ(serial.failures, std::vector<std::string>{});
  ASSERT_NE(serial.html.find("in the cell"), std::string::npos);
  std::vector<ScriptOutput> outputs(count);
  RunTogether(count, [&](int k) { outputs[k] = RunScript("own-" + std::to_string(k) + ".nsf"); });
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE("thread " + std::to_string(k));
    EXPECT_EQ(outputs[k].failures, std::vector<std::string>{});
    EXPECT_EQ(outputs[k].records, serial.records);
    EXPECT_EQ(outputs[k].html, serial.html);
    EXPECT_EQ(outputs[k].mime, serial.mime);
    EXPECT_EQ(outputs[k].epub, serial.epub);
    EXPECT_EQ(outputs[k].json, serial.json);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ThreadsOnOneFile, ::testing::Values(2, 4, 8));
INSTANTIATE_TEST_SUITE_P(Counts, ThreadsOnOwnFiles, ::testing::Values(2, 4, 8));

}  // namespace
