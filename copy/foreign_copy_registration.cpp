// The copy engine registers itself for the builders that copy records in
// place.
#include "copy/copy_services.h"
#include "richtext/construct/construct.h"

namespace {

constexpr ForeignCopyHook kForeignCopyHook{&CopyForeignRecords};

}  // namespace

void RegisterForeignRecordCopy() { RegisterForeignCopyHook(&kForeignCopyHook); }
