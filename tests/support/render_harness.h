// The renderer harness: rich text records stored in a note of a stand-in
// database, loaded into the item's record list, a renderer context made and
// passed through the option procedure, pointed at the records the way the
// engine's rendering action points it, and rendered by ProcessXMLStream at
// level 0. Renderer tests of every step use it:
//
//   testsupport::RenderHarness h;
//   h.SetRecords(CdStream::TextParagraphs({"one", "two"}));
//   RenderResult r = h.Render({"Plain Text", "PreserveTabs=3"});
//   EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(r.output, "one\r\ntwo");
//
// Between Prepare and Run a test may change the context (h.context()) or
// install an interruption hook; Run may be called again on the same context
// (after Reset, as a reused context is).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace testsupport {

// How the context is made: what PreprocessXMLProperties is given, and the
// main buffer (0: the context's own block of 65,406 bytes; else a buffer of
// the harness of that many bytes, as a caller may give).
struct RenderSetup {
  RenderSetup(std::string flavour_name = "HTML", std::string option_text = "", bool mime = false,
              bool file = false, std::string output_file = "", uint32_t capacity = 0)
      : flavour(std::move(flavour_name)), options(std::move(option_text)), mime_output(mime),
        to_file(file), file_name(std::move(output_file)), buffer_capacity(capacity) {}
  std::string flavour;
  std::string options;
  bool mime_output;
  bool to_file;
  std::string file_name;
  uint32_t buffer_capacity;
};

struct RenderResult {
  uint16_t status = 0;
  std::string output;  // the text of the main buffer after the run
};

class RenderHarness {
 public:
  RenderHarness();
  ~RenderHarness();
  RenderHarness(const RenderHarness&) = delete;
  RenderHarness& operator=(const RenderHarness&) = delete;

  // The records to render: stored as a rich text item of a new note, which
  // the item is connected to and whose records it loads.
  void SetRecords(const CdStream& records, const std::string& item_name = "Body");
  // The items of one composite value of a fixture note.
  void SetComposite(const FixtureComposite& composite);
  // Lets go of the context, the item with its loaded records and the note:
  // a harness kept from one run to the next holds nothing of the last one.
  void Disconnect();

  // A fresh context through the option procedure, its main buffer attached
  // and pointed at the whole record list (first to last record).
  render_info* Prepare(const RenderSetup& setup);
  // ProcessXMLStream at level 0 on the prepared context.
  RenderResult Run(int mode = 0);
  // Prepare, then Run.
  RenderResult Render(const RenderSetup& setup, int mode = 0);
  // Points the prepared context at records first..last (0-based indexes of
  // the loaded list; last may lie before first).
  void SetRange(size_t first, size_t last);
  // Appends a host style mapping to the item's normal list that matches
  // fonts of one face: its flags, opening and closing markup.
  void AddFaceMapping(uint16_t flags, uint8_t face, const std::string& opening,
                      const std::string& closing);

  render_info* context() { return context_; }
  RAZAviZiredod& session() { return *session_; }
  KavelRTItem& item() { return *item_; }
  // The loaded records in list order.
  std::vector<cdrecord_info*> Records() const;
  // The text of the main buffer now.
  std::string Output() const;

 private:
  void ReleaseContext();
  void Connect(const std::vector<ItemSpec>& items, const std::string& name);
  void PointAtRecords();

  std::unique_ptr<TempDataDir> dir_;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<KavelRTItem> item_;
  plat::NOTEHANDLE note_ = 0;
  render_info* context_ = nullptr;
  std::vector<char> buffer_;
};

}  // namespace testsupport
