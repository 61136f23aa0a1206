// The text actions' step over one text run: matches replaced or highlighted,
// the font changed or tested, the font described, language marking dropped.
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/text_run.h"
#include "richtext/construct/text_search.h"
#include "richtext/construct/text_search_switches.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

namespace {

inline constexpr uint32_t kLongestPiece = kLongestConvertible - 8;

struct RunText {
  const char* bytes;
  uint32_t length;
};

RunText TextOf(const TextRun& run) {
  return {reinterpret_cast<const char*>(run.text->data) + 8, run.text->record_length - 8};
}

// The font of the pieces a replace or highlight changes; `applies` false
// when they keep the run's own font.
struct ActionFont {
  FontSpec spec;
  FontSpecGiven given;
  bool applies;
};

ActionFont ChangedPiecesFont(const rtaction_info* c) {
  const KavelRTChunk* chunk = c->chunk;
  if (c->action_code == kActionHighlightText) return {c->fonts[0], c->font_masks[0], true};
  const char* event_font = chunk->EventRetString[1];
  if (c->action_code == kActionUserReplaceText && event_font && *event_font) {
    FontSpec specs[2];
    FontSpecGiven given[2];
    const FontFaceList faces = ItemFontFaces(chunk->Item);
    ParseFontSpec(event_font, nullptr, &faces, specs, given);
    return {specs[0], given[0], true};
  }
  if (chunk->Item->PermanentPen) return {c->fonts[0], c->font_masks[0], true};
  return {FontSpec{}, FontSpecGiven{}, false};
}

bool Replaces(uint16_t code) { return code == kActionReplaceText || code == kActionUserReplaceText; }

bool SearchesText(uint16_t code) { return Replaces(code) || code == kActionHighlightText; }

// Whether the run's text is searched at all.
bool Searchable(const rtaction_info* c, const TextRun& run) {
  const bool user = c->action_code == kActionUserReplaceText;
  return ActionSearchText(c).length && !(user && c->chunk->LinkState) && run.whole;
}

// The first match in the text from `at` on: its offset from `at`, or -1.
int32_t FindMatch(const rtaction_info* c, const RunText& text, uint32_t at, uint32_t* match) {
  const SearchText search = ActionSearchText(c);
  const SearchSwitches s = ActionSearchSwitches(c);
  *match = 0;
  return FindTextPattern(text.bytes + at, text.length - at, search.text, search.length, s.wildcards,
                         s.case_sensitive, s.accent_sensitive, s.word_boundaries, 0, match, s.charset);
}

bool HasMatch(const rtaction_info* c, const TextRun& run) {
  uint32_t match = 0;
  return Searchable(c, run) && FindMatch(c, TextOf(run), 0, &match) >= 0 && match > 0;
}

// Replaces or highlights every match of the run's text; `done` when it wrote
// the run (it found a match).
[[nodiscard]] plat::STATUS ChangeMatches(rtaction_info* c, const TextRun& run, bool* done) {
  if (!Searchable(c, run)) return 0;
  const bool user = c->action_code == kActionUserReplaceText;
  KavelRTItem* item = c->chunk->Item;
  std::memcpy(item->Backend->TextTemplate, run.text->data, 8);
  const ActionFont font = ChangedPiecesFont(c);
  const PieceFont changed = font.applies ? ChangedRunFont(run, font.spec, font.given) : PieceFont{};
  const SearchText replacement = ActionReplacement(c);
  const bool replacing = Replaces(c->action_code);
  const RunText text = TextOf(run);
  plat::STATUS status = 0;
  uint32_t at = 0;
  while (!status && at < text.length) {
    uint32_t match = 0;
    const int32_t found = FindMatch(c, text, at, &match);
    if (found < 0 || match == 0) break;
    *done = true;
    const char* matched = text.bytes + at + found;
    if (replacing) KeepMatchedText(c, matched, match);
    // The user's replacement stands in for the match with the match's
    // length, and never with more than it holds; a cut ends between two
    // characters.
    uint32_t length = replacing ? replacement.length : match;
    if (user && length > match)
      length = uint32_t(plat::WholeCharacterLength(ProcessCharsetInfo(c->session),
                                                   std::string_view(replacement.text, replacement.length), match));
    if (length > kLongestPiece) return kStatusBadArgument;
    if (found > 0) status = WriteRunPiece(c, run, text.bytes + at, uint16_t(found));
    const char* piece = replacing ? replacement.text : matched;
    if (!status)
      status = font.applies ? WriteChangedPiece(c, run, changed, piece, uint16_t(length))
                            : WriteRunPiece(c, run, piece, uint16_t(length));
    item->Modified = 1;
    at += uint32_t(found) + match;
  }
  if (!status && *done && at < text.length) status = WriteRunPiece(c, run, text.bytes + at, uint16_t(text.length - at));
  return status;
}

bool RunFontMatches(const rtaction_info* c, const TextRun& run) {
  return FontMatchesSpecEx(TextRunFont(run), TextRunColour(run), &c->fonts[1], &c->font_masks[1]) != 0;
}

bool SameFont(const TextRun& run, const PieceFont& changed) {
  const ColorValue* colour = TextRunColour(run);
  const ColorValue none{};
  return changed.font_id == TextRunFont(run) &&
         std::memcmp(&changed.colour, colour ? colour : &none, sizeof none) == 0;
}

bool FontChanges(const rtaction_info* c, const TextRun& run) { return run.whole && RunFontMatches(c, run); }

[[nodiscard]] plat::STATUS ChangeFont(rtaction_info* c, const TextRun& run, bool* done) {
  if (!FontChanges(c, run)) return 0;
  const PieceFont changed = ChangedRunFont(run, c->fonts[0], c->font_masks[0]);
  if (!SameFont(run, changed)) c->chunk->Item->Modified = 1;
  const RunText text = TextOf(run);
  *done = true;
  return WriteChangedPiece(c, run, changed, text.bytes, uint16_t(text.length));
}

// A change of the matches or of the font over every text of the run. A
// group holding several text records is written again text by text, each
// in a group of its own, once any of them changes; `done` then.
[[nodiscard]] plat::STATUS ChangeEveryText(rtaction_info* c, const TextRun& run, bool* done) {
  const bool searching = SearchesText(c->action_code);
  const auto change = searching ? ChangeMatches : ChangeFont;
  if (run.texts < 2) return change(c, run, done);
  TextRun part;
  bool changes = false;
  for (const cdrecord_info* t = nullptr; !changes && NextTextOfRun(run, t, &part); t = part.text)
    changes = searching ? HasMatch(c, part) : FontChanges(c, part);
  if (!changes) return 0;
  *done = true;
  plat::STATUS status = 0;
  for (const cdrecord_info* t = nullptr; !status && NextTextOfRun(run, t, &part); t = part.text) {
    bool changed = false;
    status = change(c, part, &changed);
    const RunText text = TextOf(part);
    if (!status && !changed) status = WriteRunPiece(c, part, text.bytes, uint16_t(text.length));
  }
  return status;
}

// A text of the run, not empty, whose font matches the match specification.
bool UsesMatchingFont(const rtaction_info* c, const TextRun& run) {
  TextRun part;
  for (const cdrecord_info* t = nullptr; NextTextOfRun(run, t, &part); t = part.text)
    if (part.text->record_length > kTextChars && RunFontMatches(c, part)) return true;
  return false;
}

void DescribeFont(rtaction_info* c, const TextRun& run) {
  const uint8_t* colour = run.colour ? run.colour->data : nullptr;
  char spec[kScratchTextSize] = "";
  FormatFontSpec(TextRunFont(run), colour, c->chunk->Item, spec, uint16_t(c->number1));
  c->answer->third.Put(spec);
  c->done = 1;
}

bool IsEmpty(const char* text) { return !text || !*text; }

[[nodiscard]] plat::STATUS DropLanguage(rtaction_info* c, const TextRun& run, bool* done) {
  if (!run.language[1] || !run.language[0] || !IsEmpty(c->text1) || !IsEmpty(c->text2)) return 0;
  *done = true;
  c->chunk->Item->Modified = 1;
  return WriteRunRecords(c, run, run.language[0], run.language[1]);
}

}  // namespace

[[nodiscard]] plat::STATUS ApplyTextActionToRecord(const uint8_t*, uint16_t, uint32_t, rtaction_info* c) {
  TextRun run;
  if (!c->node || !FindTextRun(c->node, &run)) return kStatusBadInput;
  const uint16_t code = c->action_code;
  bool done = false;
  plat::STATUS status = 0;
  if (SearchesText(code) || code == kActionChangeFont || code == kActionHighlight) {
    status = ChangeEveryText(c, run, &done);
  } else if (code == kActionFontInUse) {
    // A run without characters uses no font.
    if (UsesMatchingFont(c, run)) {
      c->answer->first.Put("1");
      c->done = 1;
    }
  } else if (code == kActionTextFont) {
    DescribeFont(c, run);
  } else if (code == kActionChangeLanguage) {
    status = DropLanguage(c, run, &done);
  }
  if (!c->modifies) return status;
  if (!status && !done) status = WriteRunRecords(c, run, nullptr, nullptr);
  c->skip_through = run.last->record_number;
  return status;
}
