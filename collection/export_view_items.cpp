// The item list of the view front ends.
#include "collection/export_view_items.h"

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/design_collection.h"
#include "platform/database.h"
#include "session/session.h"

namespace {

// Makes an item list from a view's columns when the caller names a view but no items. A Prepare
// method decides whether a list is needed and which database handle serves, Build fills a memory
// block, and Items then returns that block's text or the caller's own list. Prepare therefore
// comes before Items, and the collection must outlive the object, whose destructor releases the
// block through the collection's session.
constexpr uint32_t kListBlockSize = 2048;
constexpr uint32_t kListMaxLength = 2040;

bool Given(const char* text) { return text && *text; }

// An empty string counts as not given: item_list "" with a view name needs a list, item_list
// "Subject" does not.
bool NeedsList(const char* view_name, const char* item_list) { return !Given(item_list) && Given(view_name); }

}  // namespace

view_item_list::~view_item_list() {
  if (block_) KavelReleaseBlock(collection_->Session, block_);
}

uint32_t view_item_list::SlotHandle() const {
  const uint16_t slot = collection_->CurrentSlot;
  return slot < kCollectionDatabases ? collection_->DatabaseHandles[slot] : 0;
}

// Expects block_ to be null, since it is overwritten without a release: one object serves one
// Prepare call. After a failure block_ is null again, so the destructor does not release the block
// a second time.
bool view_item_list::Build(uint32_t db, const char* view_name, const char* properties, bool status_on_no_memory) {
  RAZAviZiredod* session = collection_->Session;
  block_ = KavelAllocateBlock(session, __LINE__, __FILE__, kListBlockSize, 1);
  if (!block_ || !block_->data) {
    if (block_) KavelReleaseBlock(session, block_);
    block_ = nullptr;
    if (status_on_no_memory) collection_->Status = kStatusOutOfMemory;
    return false;
  }
  const int restricted = properties && FindNoCase(properties, "RestrictToCategory=") != nullptr;
  // The limit passed is 2040 + 1 = 2041, which stays inside the block's 2048 bytes.
  const plat::STATUS status = BuildColumnFormulas(session, db, view_name, static_cast<char*>(block_->data),
                                                  kListMaxLength + 1, 0, restricted);
  if (status == 0) return true;
  KavelReleaseBlock(session, block_);
  block_ = nullptr;
  collection_->Status = static_cast<uint16_t>(status);
  return false;
}

bool view_item_list::PrepareForExport(uint32_t db, const char* view_name, const char* item_list,
                                      const char* properties) {
  if (!NeedsList(view_name, item_list)) return true;
  KavelCollection* c = collection_;
  const uint16_t slot = c->CurrentSlot;
  plat::STATUS remembered = kStatusBadArgument;
  // Opens a database only when the caller gave no handle and the slot has a path but no handle
  // yet. The handle is kept in the slot, so later calls find it there.
  if (!db && slot < kCollectionDatabases && !c->DatabaseHandles[slot] && Given(c->PathTexts[slot])) {
    RAZAviZiredod* session = c->Session;
    remembered = plat::NetPathJoin(c->ServerTexts[slot], c->PathTexts[slot], session->ScratchText2,
                                   kScratchTextSize);
    if (remembered == 0) {
      plat::DBHANDLE opened = 0;
      remembered = OpenDatabaseByName(session, "", session->ScratchText2, &opened);
      c->DatabaseHandles[slot] = remembered == 0 ? opened : 0;
    } else {
      c->DatabaseHandles[slot] = 0;
    }
  }
  if (!db) db = SlotHandle();
  if (!db) {
    c->Status = remembered ? static_cast<uint16_t>(remembered) : static_cast<uint16_t>(kStatusBadArgument);
    c->Error = kStatusMissingArgument;
    return false;
  }
  return Build(db, view_name, properties, false);
}

bool view_item_list::PrepareForGenerate(uint32_t db, const char* view_name, const char* item_list,
                                        const char* properties) {
  if (!NeedsList(view_name, item_list)) return true;
  if (!db) db = SlotHandle();
  // Unlike the Export form, a missing database is no failure here: block_ stays null and Items
  // hands back the caller's list.
  if (!db) return true;
  return Build(db, view_name, properties, true);
}

const char* view_item_list::Items(const char* item_list) const {
  return block_ ? static_cast<const char*>(block_->data) : item_list;
}
