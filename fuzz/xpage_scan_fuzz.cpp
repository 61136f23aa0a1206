// Fuzz entry point of the XPage dependency scan. The first byte chooses the
// mode (even: report, odd: copy without overwriting, into the same stand-in
// database); the rest is the XPage source. The database holds a form, a view
// name and an image resource that sources may name. A scan answers a status,
// never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_store.h"
#include "html/import/xpage_scan.h"
#include "platform/database.h"
#include "platform/environment.h"

namespace {

plat::STATUS Quiet(const char*, uint16_t) { return 0; }

testsupport::TestDatabase& ScanDatabase() {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  static bool filled = false;
  if (!filled) {
    filled = true;
    db.AddDesignNote(testsupport::DesignKind::Form, "Memo");
    db.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif");
  }
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  plat::SetHostMessageHandler(&Quiet);
  testsupport::TestDatabase& db = ScanDatabase();
  RAZAviZiredod session;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  plat::DbInfo info{};
  if (plat::DbGetInfo(db.handle(), &info)) __builtin_trap();
  const bool copy = data[0] & 1;
  const uint16_t status =
      copy ? ScanXPageDependencies(&session, db.handle(), db.handle(), &info.replica_id, &info.database_id,
                                   &info.replica_id, text.c_str(), uint32_t(text.size()), "Overwrite=No")
           : ScanXPageDependencies(&session, db.handle(), 0, nullptr, nullptr, nullptr, text.c_str(),
                                   uint32_t(text.size()), nullptr);
  plat::SetHostMessageHandler(nullptr);
  if (status != 0 && status != 257) __builtin_trap();
  return 0;
}
