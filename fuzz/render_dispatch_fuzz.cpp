// The record loop with its element dispatch, text records and section bars
// on any stored value: the first byte picks the options (bits 0 to 2),
// XHTML (bit 3), whether a document marker's handle is registered (bit 4)
// and whether pictures are written as files into the entry's own folder
// (bit 5); the rest is the records. Every value ends with a status inside
// the output buffer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_output.h"
#include "render/render_parts.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

constexpr uint32_t kCapacity = 1u << 17;

const char* const kOptions[] = {
    "",
    "StandardFontTags=Yes MakeURLHotspots=Yes PreserveTabs=3",
    "BrixLinks=Yes PreserveSpaces=Yes SectionsInCSS=Yes",
    "BrixLinksSections=Yes UsePTags=Yes ReplaceWingdings=Yes PreserveTabs=1",
    "MakeURLHotspots=Yes ExtraURLHotspotParams=rel=x OutputToEvent=1024 SupportRoundtrip=Yes",
    "SectionIncludeTitle=Yes CSS3=all UseXMLEntities=Yes CharsetNum=171",
    "SectionsInCSS=Yes UseJavaScript=Pseudo SectionOpenTag=<x> SkipPassthru=Yes",
    "StandardFontTags=Yes BrixLinks=Yes AutoQuoteHTMLParams=Yes",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::RenderHarness owned;  // destroyed at exit, so that nothing it holds reads as lost
  static testsupport::RenderHarness* const harness = &owned;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  testsupport::FixtureNote note;
  note.folder = "fuzz";
  note.note_class = 1;
  note.items.push_back({"Body", plat::TYPE_COMPOSITE, 0, testsupport::Bytes(data + 1, data + size)});
  testsupport::FixtureComposite value;
  value.note = &note;
  value.item_name = "Body";
  value.item_count = 1;
  harness->SetComposite(value);
  static const fuzzsupport::OutputFolder folder("render-dispatch");
  std::string options = kOptions[mode % (sizeof kOptions / sizeof *kOptions)];
  if (mode & 32) options += " ImageHandling=DISK ImageDirectory=" + folder.Path();
  render_info* c = harness->Prepare({(mode & 8) ? "XHTML" : "HTML", options.c_str(), false, false, "",
                                     kCapacity});
  if (!c) return 0;
  const uint32_t own_note = harness->item().Handle;
  if (mode & 16) RegisterCapsuleHandle(c, kCapsuleNote, 1);
  const testsupport::RenderResult r = harness->Run();
  harness->item().Handle = own_note;
  // The harness outlives the input: the item and its records go now, as the
  // platform's memory is torn down at exit with no list released.
  harness->Disconnect();
  if (r.output.size() >= kCapacity) {
    std::fprintf(stderr, "render_dispatch: output past the buffer\n");
    std::abort();
  }
  return 0;
}
