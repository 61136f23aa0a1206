// The control frame around a keyword field's choices.
#include "richtext/construct/keyword_frame.h"

#include "richtext/construct/construction.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// The frame is written in two halves around the keyword list. AppendKeywordFrameBegin leaves the
// hotspot open, and AppendKeywordFrameEnd closes it.
constexpr uint32_t kFrameLength = 62;
constexpr uint32_t kControlLength = 36;
constexpr uint32_t kControlWidth = 10;
constexpr uint32_t kControlHeight = 12;
constexpr uint32_t kFrameFont = 0x0A000001;  // face 1, 10 points

// Gives 0 for a null control or one whose record ends before the word does: reading at 10 needs a
// record of at least 12 bytes.
uint16_t ControlWord(const cdrecord_info* control, uint32_t at) {
  return control && at + 2 <= control->record_length ? ReadWord(control->data + at) : 0;
}

}  // namespace

// The BEGIN record must come before the hotspot it announces. If the second append fails, the
// BEGIN is already in the writer, so the caller has to give up the whole run on a nonzero status.
[[nodiscard]] plat::STATUS AppendKeywordFrameBegin(cdwriter_info* writer) {
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, writer)) return status;
  uint8_t hotspot[kHotspotBeginLength] = {};
  WriteWord(hotspot, kSigHotspotBeginV4);
  WriteWord(hotspot + kRecordLengthField, kHotspotBeginLength);
  WriteWord(hotspot + kHotspotKind, hotspot_begin::kControl);
  WriteDword(hotspot + kHotspotFlags, hotspot_begin::kNoBorder);
  return AppendCDRecord(hotspot, kSigHotspotBeginV4, kHotspotBeginLength, writer);
}

[[nodiscard]] plat::STATUS AppendKeywordFrameEnd(rtaction_info* c, const cdrecord_info* control, uint32_t flags,
                                   uint16_t style) {
  cdwriter_info* writer = &c->writer;
  uint8_t frame[kFrameLength] = {};
  WriteWord(frame, kSigKeywordLayout);
  WriteWord(frame + kRecordLengthField, kFrameLength);
  WriteWord(frame + 4, hotspot_begin::kControl);
  WriteDword(frame + placeholder::kFlags, flags);
  // The defaults of 1,440 and 420 apply only to a null control. One that is present but too short
  // reads as 0 and gives a width of 0 and a height of 60; a stored height of 300 gives 360.
  WriteWord(frame + 10, control ? ControlWord(control, kControlWidth) : 1440);
  WriteWord(frame + 12, control ? uint16_t(ControlWord(control, kControlHeight) + 60) : 420);
  for (uint32_t at : {14u, 26u, 30u}) WriteDword(frame + at, kFrameFont);
  WriteWord(frame + 36, 0x0009);
  frame[38] = frame[39] = frame[40] = 255;
  WriteWord(frame + 42, 0x0001);
  if (plat::STATUS status = AppendCDRecord(frame, kSigKeywordLayout, kFrameLength, writer)) return status;
  uint8_t embedded[kControlLength] = {};
  WriteWord(embedded, kSigFieldFFF7);
  WriteWord(embedded + kRecordLengthField, kControlLength);
  WriteWord(embedded + 16, style);
  WriteWord(embedded + 22, 100);
  if (plat::STATUS status = AppendCDRecord(embedded, kSigFieldFFF7, kControlLength, writer)) return status;
  // The end comes last, after both the layout and the control record, so that these lie inside the
  // hotspot.
  return AppendHotspotEnd(c, kSigHotspotEndV4, 0);
}
