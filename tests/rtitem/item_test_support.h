// Shared set-up of the item tests: a session, a stand-in database in a data
// directory of the test's own, and notes opened from it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace itemtest {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ItemSpec;

using testsupport::StoredRecords;
using testsupport::StoredValues;

class ItemTest : public testsupport::DataDirTest {
 protected:
  ItemTest() : db_("items.nsf") {
    Messages().clear();
    plat::SetHostMessageHandler(&CaptureMessage);
  }
  ~ItemTest() override {
    plat::SetHostMessageHandler(nullptr);
    for (plat::NOTEHANDLE note : notes_) plat::NoteClose(note);
  }

  // The texts shown to the user since the test began.
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  static bool MessageShown(const std::string& text) {
    for (const std::string& m : Messages())
      if (m == text) return true;
    return false;
  }

  // Stores a document with these items and opens it; the test closes it.
  plat::NOTEHANDLE OpenNewNote(const std::vector<ItemSpec>& items, plat::NOTEID* id = nullptr) {
    const plat::NOTEID note_id = db_.AddDocument(items);
    if (id) *id = note_id;
    return OpenStored(note_id);
  }
  plat::NOTEHANDLE OpenStored(plat::NOTEID id) {
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open note");
    notes_.push_back(note);
    return note;
  }
  // Attaches four bytes to the note as a file of that name.
  void Attach(plat::NOTEHANDLE note, const std::string& name) {
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note, name.c_str(), "data", 4), 0);
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  std::vector<plat::NOTEHANDLE> notes_;

 private:
  [[nodiscard]] static plat::STATUS CaptureMessage(const char* text, uint16_t /*style*/) {
    Messages().push_back(text);
    return 0;
  }
};

// The value an empty rich text item stores, type word first: a paragraph
// definition (ID 1, margins 1440, one tab at 720) with its six extension
// words, a reference to it, and an empty text record in face 1, 10 points.
inline Bytes BlankItemValue() {
  testsupport::ByteWriter w;
  w.U16(1);
  w.U16(0xFF82).U16(82).U16(1).U16(0).U16(0).U16(0).U16(0).U16(1440).U16(0).U16(1440).U16(0);
  w.U16(720).Zeros(38).U16(0x0100).U32(0).U16(0x0494);
  w.U16(1440).U16(0).U16(1440).U16(0).U16(0).U16(100);
  w.U8(0x83).U8(4).U16(1);
  w.U16(0xFF85).U16(8).U8(1).U8(0).U8(0).U8(10);
  return w.Take();
}

}  // namespace itemtest
