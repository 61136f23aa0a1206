// Fuzz entry point for the formula language: the input is compiled as
// formula text (its normal form must compile again and print the same),
// decompiled, and evaluated on a small stored note; input that starts like
// a compiled formula is also decompiled and evaluated as it stands. Every
// outcome is a status or a value, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"

namespace {

// A data directory of its own (ENVIRONMENT statements write its settings
// file) with one database holding one note of a few fields.
struct Store {
  std::string dir;
  plat::DBHANDLE db = 0;
  plat::NOTEID note_id = 0;

  Store() {
    dir = plat::TempDirectory() + "tarno-formula-fuzz-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("NOTES_DATA_DIR", dir.c_str(), 1);
    if (plat::DbCreate("fuzz.nsf", "Fuzz", &db) != plat::NOERROR) return;
    plat::NOTEHANDLE note = 0;
    if (plat::NoteCreate(db, &note) != plat::NOERROR) return;
    if (plat::ItemSetText(note, "Form", "Memo", 4)) std::abort();
    if (plat::ItemSetText(note, "Subject", "Quarterly report", 16)) std::abort();
    if (plat::ItemCreateTextList(note, "Categories", "Finance", 7)) std::abort();
    if (plat::ItemAppendTextListEntry(note, "Categories", "Reports", 7)) std::abort();
    if (plat::ItemSetNumber(note, "Amount", 1234.5)) std::abort();
    plat::TIMEDATE now;
    plat::TimeNow(&now);
    if (plat::ItemSetTime(note, "DueDate", &now)) std::abort();
    if (plat::NoteUpdate(note, 0)) std::abort();
    if (plat::NoteGetHeader(note, plat::NOTE_ID, &note_id)) std::abort();
    plat::NoteClose(note);
  }
  ~Store() {
    if (db) plat::DbClose(db);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::string Take(plat::DHANDLE h, uint32_t len) {
  std::string out(static_cast<const char*>(plat::MemLock(h)), len);
  plat::MemUnlock(h);
  plat::MemFree(h);
  return out;
}

void Evaluate(const Store& store, const void* compiled, uint32_t len) {
  plat::FORMULAHANDLE compute = 0;
  if (plat::FormulaComputeStart(compiled, len, &compute) != plat::NOERROR) return;
  plat::NOTEHANDLE note = 0;
  if (store.db && plat::NoteOpen(store.db, store.note_id, 0, &note) != plat::NOERROR) note = 0;
  plat::FormulaResult result{};
  if (plat::FormulaComputeEvaluate(compute, note, &result) == plat::NOERROR) plat::MemFree(result.value);
  if (note) plat::NoteClose(note);  // changes are dropped: every input sees the same note
  plat::FormulaComputeEnd(compute);
}

// Compiles text; on success the compiled bytes.
bool Compile(const std::string& text, std::string* compiled) {
  plat::DHANDLE h = 0;
  uint32_t len = 0;
  if (plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &h, &len) != plat::NOERROR)
    return false;
  *compiled = Take(h, len);
  return true;
}

bool Decompile(const std::string& compiled, std::string* text) {
  plat::DHANDLE h = 0;
  uint32_t len = 0;
  if (plat::FormulaDecompile(compiled.data(), static_cast<uint32_t>(compiled.size()), &h, &len) !=
      plat::NOERROR)
    return false;
  *text = Take(h, len);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Store store;
  if (size > 64 * 1024) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string compiled, normal;
  if (Compile(input, &compiled)) {
    if (!Decompile(compiled, &normal)) std::abort();
    std::string again, normal_again;
    // The normal form is a fixed point.
    if (!Compile(normal, &again) || !Decompile(again, &normal_again) || normal_again != normal) std::abort();
    Evaluate(store, compiled.data(), static_cast<uint32_t>(compiled.size()));
  }
  if (size >= 4 && std::memcmp(data, "TFOR", 4) == 0) {
    std::string text;
    Decompile(input, &text);
    Evaluate(store, data, static_cast<uint32_t>(size));
  }
  return 0;
}
