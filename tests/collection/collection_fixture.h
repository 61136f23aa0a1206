// Collections over stand-in databases: a live session with its own data
// folder, and helpers that fill databases with documents and views.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "platform/database.h"
#include "platform/note.h"
#include "platform/store_testing.h"
#include "tests/session/session_fixture.h"
#include "tests/support/test_database.h"
#include "tests/support/view_notes.h"

namespace collection_test {

// Supplies collection tests with data and with ways to check the outcome. A test fills a database
// with documents and a view, passes their IDs or a view handle to the collection, then compares
// the collection's nodes with UNIDs and replica IDs read straight from the database. The fixture
// builds its collection on the session, so the session must exist first and go last. Checks inside
// the helpers use EXPECT, so a failure is recorded and the helper still returns a value.
inline plat::UNIVERSALNOTEID UnidOfNote(plat::DBHANDLE db, plat::NOTEID id) {
  plat::NOTEHANDLE note = 0;
  plat::ORIGINATORID oid{};
  // A note that does not open is not recorded as a failure: oid stays zeroed and the caller gets
  // an all-zero UNID.
  if (plat::NoteOpen(db, id, 0, &note) == 0) {
    EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_OID, &oid), 0);
    plat::NoteClose(note);
  }
  plat::UNIVERSALNOTEID unid{};
  // Relies on the originator ID beginning with the same bytes as a UNID; the rest of it is
  // dropped.
  std::memcpy(&unid, &oid, sizeof unid);
  return unid;
}

inline plat::TIMEDATE ReplicaOf(plat::DBHANDLE db) {
  plat::DbInfo info{};
  EXPECT_EQ(plat::DbGetInfo(db, &info), 0);
  return info.replica_id;
}

inline bool SameUnid(const plat::UNIVERSALNOTEID& a, const plat::UNIVERSALNOTEID& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Documents with "Form", "Subject" and "Category" items, written in one
// transaction; their note IDs in order.
inline std::vector<plat::NOTEID> AddDocuments(plat::DBHANDLE db, int count, const std::string& form = "Memo",
                                              const std::string& category = "") {
  std::vector<plat::NOTEID> ids;
  // Every document up to EndBulkWrite joins this transaction. EXPECT does not leave the function,
  // so a failed begin still reaches the end call.
  EXPECT_EQ(plat::store::BeginBulkWrite(db), 0);
  for (int i = 0; i < count; ++i) {
    // Numbers start at 0 and are not padded, so as text "Document 10" sorts before "Document 2":
    // view order and ID order part after ten documents.
    std::vector<std::pair<std::string, std::string>> items = {{"Form", form},
                                                              {"Subject", "Document " + std::to_string(i)}};
    // Without a category the item is left out, not written empty.
    if (!category.empty()) items.push_back({"Category", category});
    ids.push_back(test_views::AddTextDocument(db, items));
  }
  EXPECT_EQ(plat::store::EndBulkWrite(db), 0);
  return ids;
}

// A plain view of every document sorted by subject.
inline plat::NOTEID AddSubjectView(plat::DBHANDLE db, const std::string& name,
                                   const std::string& selection = "SELECT @All") {
  test_views::ViewSpec spec;
  spec.name = name;
  spec.selection = selection;
  spec.columns = {test_views::ColumnSpec("Subject", "Subject", true)};
  return test_views::AddView(db, spec);
}

// A view categorized by "Category", then sorted by subject.
inline plat::NOTEID AddCategoryView(plat::DBHANDLE db, const std::string& name) {
  test_views::ViewSpec spec;
  spec.name = name;
  // Column order matters: the category column has to come first for subjects to be sorted within
  // each category.
  spec.columns = {test_views::ColumnSpec("Category", "", true, true),
                  test_views::ColumnSpec("Subject", "Subject", true)};
  return test_views::AddView(db, spec);
}

class CollectionFixture : public LiveSessionFixture {
 protected:
  void SetUp() override {
    LiveSessionFixture::SetUp();
    collection_ = std::make_unique<KavelCollection>(S());
  }
  void TearDown() override {
    // Does nothing when a test has already reset the collection to control the order of
    // destruction itself.
    collection_.reset();
    LiveSessionFixture::TearDown();
  }
  KavelCollection* C() { return collection_.get(); }

  // The documents a walk over the collection hands out, by UNID.
  std::vector<plat::UNIVERSALNOTEID> Walk() {
    std::vector<plat::UNIVERSALNOTEID> unids;
    // The 1 starts the walk and may answer the first node itself; 0 moves on. A view-backed node
    // comes back once per document with a new UNID in its key, so the UNID is copied at each step.
    for (kavel_collection* node = kavel_collection::GetNext(C()->FirstNode, 1, 1); node;
         node = kavel_collection::GetNext(node, 0, 1))
      unids.push_back(node->key.note_unid);
    return unids;
  }
  // Counts linked nodes, not documents: a view-backed node standing for 3 documents adds 1 here
  // but 3 to Count.
  size_t NodeCount() {
    size_t n = 0;
    for (kavel_collection* node = C()->FirstNode; node; node = node->next) ++n;
    return n;
  }
  bool HasMessage(const std::string& start) {
    for (const std::string& m : Messages())
      if (m.rfind(start, 0) == 0) return true;
    return false;
  }

  std::unique_ptr<KavelCollection> collection_;
};

}  // namespace collection_test
