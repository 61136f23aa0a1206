// The builders' calls into a running HTML import: without the import's link
// services registered, a link's text cannot be written while an import runs,
// and the call answers a failure rather than let the builder write the link
// as if no import ran.
#include <gtest/gtest.h>

#include "format/statuses.h"
#include "html/import/import_link_services.h"
#include "richtext/construct/import_link_hook.h"

namespace {

TEST(ImportLinkHook, WithoutTheImportsServicesALinkInAnImportFails) {
  int running_import = 0;  // stands for the writer's alternate sink
  plat::STATUS status = 0;
  EXPECT_FALSE(WriteImportedLinkText(nullptr, nullptr, &status)) << "no import runs: the builder writes";
  RegisterImportLinkHook(nullptr);
  const bool handled = WriteImportedLinkText(nullptr, &running_import, &status);
  RegisterImportLinkServices();  // as the library's start-up left it
  EXPECT_TRUE(handled);
  EXPECT_EQ(status, kStatusDependencyFailed);
}

}  // namespace
