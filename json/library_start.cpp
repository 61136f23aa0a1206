// The library's start-up, its composition root: it lives in the top folder,
// which sees every other, and registers each hook that a lower folder keeps
// for a folder above it. It runs once, when the library is loaded (the
// initializer at the end of this file), rather than on the first use of an
// exported object: the load comes before the host can make a session or
// start a thread, so no hook slot is written while another thread reads it,
// and what works never depends on which object a host made first. No
// constructor registers anything.
#include "json/library_start.h"

#include <mutex>

#include "collection/collection.h"
#include "copy/copy.h"
#include "html/import/import.h"
#include "render/elements/elements.h"
#include "render/render.h"
#include "rtchunk/rtchunk.h"
#include "rtitem/rtitem.h"
#include "zip/zip.h"

namespace {

void RegisterEveryHook() {
  RegisterExportedItemServices();  // the layers below call items and chunks through their services
  RegisterExportedCollectionServices();  // the layers below call collections through their services
  RegisterGenerationCacheRelease();      // the session releases the generation options it keeps
  RegisterImageResourceRecords();  // the session loads an image resource's records through an item
  RegisterForeignRecordCopy();     // the builders copy another item's records through the copy engine
  RegisterEngineRendering();       // the engine's rendering runs hand their ranges to the renderer
  RegisterElementRendering();      // the renderer's record loop calls the element renderers
  RegisterHTMLImport();            // the engine's inserting actions import HTML
  RegisterImportLinkServices();    // the builders write links into a running HTML import
  RegisterDocumentPositions();     // the renderer finds a document's place in a collection
  RegisterCollectionThreadMap();   // a chunk's thread map walks a collection's nodes
  RegisterZipPackageCloser();      // the session closes the package it still holds
}

}  // namespace

extern "C" void TarnoStartLibrary() {
  static std::once_flag started;
  std::call_once(started, RegisterEveryHook);
}

namespace {

// Runs the start-up as the library is loaded. The hook slots it writes are
// constant-initialized, so the order among the library's initializers does
// not matter.
[[maybe_unused]] const bool kStartedAtLoad = (TarnoStartLibrary(), true);

}  // namespace
