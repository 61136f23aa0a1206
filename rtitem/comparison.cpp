// The comparison object: three items of the session and the markup texts of
// a comparison, set up at construction and released at destruction. The
// items stay on the session's list when the comparison goes.
#include "KavelRTComparison.h"

#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

// A heap copy with room for one byte more than the text and its terminator;
// null when the heap has none (the text is then simply not set).
char* OwnedCopy(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::calloc(length + 2, 1));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

KavelRTComparison::KavelRTComparison(RAZAviZiredod* session) : Session(session) {
  Guarded(session, [&] {
    static constexpr uint16_t kInitialOptions[6] = {0, 0, 0, 1, 0, 0};
    std::memcpy(Options, kInitialOptions, sizeof Options);
    Limit = 999;
    Option = 1;
    // The items are the session's to delete; without a session nothing would
    // ever delete them, so none are made.
    if (session) {
      FirstItem = new KavelRTItem(session);
      SecondItem = new KavelRTItem(session);
      ThirdItem = new KavelRTItem(session);
    }
    RemovedMarker = OwnedCopy("(\x02-)");
    AddedMarker = OwnedCopy("(\x02+)");
    RemovedFont = OwnedCopy("RED +STRIKETHROUGH");
    RemovedPrefix = OwnedCopy("(-)");
    AddedPrefix = OwnedCopy("(+)");
    SecondRemovedFont = OwnedCopy("RED +Strikethrough");
    SecondAddedFont = OwnedCopy("Blue");
    AddedFont = OwnedCopy("BLUE");
    RemovedTableMarker = OwnedCopy("(\x01-)");
    AddedTableMarker = OwnedCopy("(\x01+)");
    ColumnsDecreasedNote = OwnedCopy("** The number of columns has decreased **");
    ColumnsIncreasedNote = OwnedCopy("** The number of columns has increased **");
    RowsDecreasedNote = OwnedCopy("** The number of rows has decreased **");
    RowsIncreasedNote = OwnedCopy("** The number of rows has increased **");
  });
}

KavelRTComparison::~KavelRTComparison() {
  // The items belong to the session's list from their construction on.
  // Read and written by value: several lie at offsets of the host's layout
  // that their type does not align to.
  for (char* text : {RemovedMarker, AddedMarker, RemovedFont, RemovedPrefix, AddedPrefix, SecondRemovedFont,
                     SecondAddedFont, AddedFont, ReservedText, RemovedTableMarker, AddedTableMarker,
                     ColumnsDecreasedNote, ColumnsIncreasedNote, RowsDecreasedNote, RowsIncreasedNote})
    std::free(text);
  RemovedMarker = AddedMarker = RemovedFont = RemovedPrefix = AddedPrefix = SecondRemovedFont = SecondAddedFont =
      nullptr;
  AddedFont = ReservedText = RemovedTableMarker = AddedTableMarker = ColumnsDecreasedNote = ColumnsIncreasedNote =
      RowsDecreasedNote = RowsIncreasedNote = nullptr;
}
