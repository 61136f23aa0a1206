// The background of a layer: its colour record, and the group of an image
// resource shown behind it (link and repetition).
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/layer.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/resource_link.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {
namespace {

constexpr uint16_t kMarkerVersion = 1;
constexpr uint32_t kBackgroundLength = 44;
constexpr uint32_t kRepeat = 2;
constexpr uint32_t kFlagsWithPath = 0x0C;
constexpr size_t kReplicaDigits = 16;
// With `whole` set the text must equal the word; otherwise it need only start with it, so the
// short stems also take longer forms: "vert" matches "vertical", and "cente" matches "center" as
// well as "centered".
struct RepeatWord {
  const char* word;
  bool whole;
  uint8_t repeat;
};
constexpr RepeatWord kRepeats[] = {{"once", true, 1},   {"tile", true, 4},   {"vert", false, 2},
                                   {"horiz", false, 3}, {"cente", false, 6}, {"size", false, 5}};

// A value of the options that is present and not empty.
std::string Given(PropertyReader& o, const char* key, const char* second_key = nullptr) {
  // An empty first value counts as missing, so the second key is tried then too. The result is an
  // empty string both for an absent and for an empty value, and callers test only for that.
  const char* value = o.Value(key);
  if ((!value || !*value) && second_key) value = o.Value(second_key);
  return value ? std::string(value) : std::string();
}

// Needs a session with globals, which CreateLayer checks before it writes anything.
[[nodiscard]] plat::STATUS WriteColour(rtaction_info* c, PropertyReader& o) {
  const std::string text = Given(o, "BackgroundColor=", "background-color=");
  if (text.empty()) return 0;
  uint16_t index = 0;
  uint32_t rgb = 0;
  uint16_t flags = 0;
  // A colour that cannot be parsed is treated like one that was not given: no record is written,
  // the globals keep their values, and the layer is still built.
  if (ParseColor(text.c_str(), o.client_preference(), &index, &rgb, &flags)) return 0;
  SessionGlobals* g = c->session->Globals;
  // The parsed colour is also left in the session's globals, so it outlasts this call.
  g->ColorIndex = index;
  g->ColorRGB = rgb;
  return AppendCDMarkerRecord(kSigLayer114, rgb, uint16_t(flags | kColorRGB), &c->writer);
}

// The image's link: server, database path and replica ID as given, flags
// 0x0C with a path unless "TempOption=" gives them.
[[nodiscard]] plat::STATUS WriteImageLink(rtaction_info* c, PropertyReader& o, const std::string& name) {
  const std::string server = Given(o, "BackgroundServer=");
  const std::string path = Given(o, "BackgroundFilePath=");
  const std::string replica = Given(o, "BackgroundReplica=");
  ImageResourceLink link;
  link.signature = kSigResource;
  const char* temp_option = o.Value("TempOption=");
  // "TempOption=" wins whenever the key is present, even beside a path. Without it the flags are
  // 0x0C for a given path and 0 for none.
  link.flags = temp_option ? uint32_t(LeadingInteger(temp_option)) : path.empty() ? 0 : kFlagsWithPath;
  link.server = server;
  link.path = path;
  // Only a text of exactly 16 characters is read as a replica ID. With any other length the link's
  // replica field stays as it was constructed, and no error is returned.
  if (replica.size() == kReplicaDigits) ReplicaIdFromText(replica.c_str(), link.replica);
  link.name = name;
  return WriteImageResourceLink(link, &c->writer);
}

}  // namespace

// A missing text and an unknown word both give 4. "Horizontal" gives 3 through its stem, while
// "once only" gives 4, because "once" must match as a whole.
uint8_t LayerRepeat(const char* text) {
  if (!text) return 4;
  for (const RepeatWord& r : kRepeats)
    if (r.whole ? EqualsNoCase(text, r.word) : StartsNoCase(text, r.word)) return r.repeat;
  return 4;
}

// With an image the order is BEGIN, colour, image link, background record, END, so the colour
// falls inside the group. Without one, at most the colour record is written, with no group around
// it. A failure after the BEGIN returns with the group still open.
[[nodiscard]] plat::STATUS WriteLayerBackground(rtaction_info* c, const char* options) {
  PropertyReader o(nullptr, options);
  const std::string image = Given(o, "BackgroundImage=", "background-image=");
  cdwriter_info* w = &c->writer;
  if (!image.empty())
    if (plat::STATUS status = AppendCDBegin(kSigLayer99, kMarkerVersion, w)) return status;
  if (plat::STATUS status = WriteColour(c, o)) return status;
  if (image.empty()) return 0;
  if (plat::STATUS status = WriteImageLink(c, o, image)) return status;
  ScratchRecord background(HeaderForm::kByte, kSigLayer99, kBackgroundLength);
  background.Byte(kRepeat, LayerRepeat(o.Value("BackgroundRepeat=")));
  if (plat::STATUS status = background.Write(w)) return status;
  return AppendCDEnd(kSigLayer99, kMarkerVersion, w);
}

}  // namespace construct_detail
