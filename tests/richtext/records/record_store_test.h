// Shared set-up of the record store tests: a session, a database in a data
// directory of the test's own, one open note and an item bound to it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/records/loader.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace recordstore {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ItemSpec;

// A record list from the session's pool, freed with everything it holds.
struct ListDeleter {
  RAZAviZiredod* session;
  void operator()(rtbody_info* list) const {
    FreeRecordList(session, list);
    KavelDeallocate(session, __LINE__, __FILE__, list);
  }
};
using ListPtr = std::unique_ptr<rtbody_info, ListDeleter>;

class RecordStoreTest : public testsupport::DataDirTest {
 protected:
  RecordStoreTest() : db_("records.nsf") {}
  ~RecordStoreTest() override {
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  // Stores a note with these items, opens it and binds the item to `name`.
  void UseNote(const std::vector<ItemSpec>& items, const std::string& name = "Body") {
    if (note_) plat::NoteClose(note_);
    const plat::NOTEID id = db_.AddDocument(items);
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    name_ = name;
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, name_.c_str());
  }
  void UseRecords(const CdStream& records, const std::string& name = "Body") {
    UseNote({testsupport::CompositeItem(name, records)}, name);
  }

  ListPtr Load(int numeric_char_refs = 0) {
    return ListPtr(LoadRichTextRecords(item_.get(), nullptr, numeric_char_refs, 0, nullptr),
                   ListDeleter{&session_});
  }

  // The stored values of every item of the name, type words included.
  std::vector<Bytes> StoredValues(const std::string& name = "Body") const {
    return testsupport::StoredValues(note_, name);
  }
  // Their records joined, type words left out.
  Bytes StoredRecords(const std::string& name = "Body") const {
    return testsupport::StoredRecords(note_, name);
  }

  static std::vector<const cdrecord_info*> Nodes(const rtbody_info* list) {
    std::vector<const cdrecord_info*> out;
    for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next) out.push_back(n);
    return out;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::string name_;
  std::unique_ptr<KavelRTItem> item_;
};

}  // namespace recordstore
