// Link matching (2386, with the matching method as number 1; the methods'
// own codes 2801 to 2806 run the same way): the keys of the session's
// look-up are searched for in every text record of the target, and each
// occurrence is written again as the method asks: a link, a popup, the
// occurrence in the highlight font, content of the key's document before,
// after or instead of it, or (KeywordMatching) the key collected into the
// keyword buffer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_signatures.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_matching.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTextStart = 8;
constexpr uint16_t kNoPosition = 0xFFFF;
constexpr uint32_t kKeywordBufferLimit = 64906;  // nothing more is collected once the buffer holds this
constexpr uint32_t kKeywordBufferSize = kSegmentSize;
constexpr size_t kTwitterIdMax = 64;

bool IsLetterAt(const char* text, uint32_t at) { return IsAsciiLetter(text[at]); }

// Where each letter stands in a record: at every position, and where it
// starts a word.
struct LetterPlaces {
  std::vector<uint16_t> anywhere[26];
  std::vector<uint16_t> word_starts[26];
};

// An occurrence of a key text at a position of the record, accepted under
// the match mode.
struct KeyHit {
  uint32_t end_id;
  uint32_t at;
};

// A key to try, with the occurrences of its text.
struct KeyTry {
  const LinkKeyIndex::Key* key;
  const KeyHit* hits_begin;
  const KeyHit* hits_end;
};

// What one record's search reuses from the record before.
struct SearchScratch {
  std::vector<KeyHit> hits;
  std::vector<KeyTry> tries;
  LetterPlaces letters;
};

// The state of one searched text record.
struct RecordSearch {
  rtaction_info* c;
  LinkMatchingCache* cache;
  const uint8_t* record;
  const char* text;   // the record's bytes; characters from kTextStart
  uint32_t length;    // the record's length
  uint32_t start;     // the search start: text before it is written
  int32_t variant;
  bool found;
  // The first-letter test: letters from this position on, only where they
  // start a word when `letters_at_word_starts`.
  uint32_t letters_from;
  bool letters_at_word_starts;
  const LetterPlaces* letters;
  // The text a match writes: the value formula's result, else the matched
  // text.
  std::string return_text;
  // The key being tried, whole, and the text it matched (the whole word a
  // widened match takes).
  std::string key;
  std::string matched;
  plat::NOTEID note_id = 0;
};

void FindLetterPlaces(const RecordSearch& s, LetterPlaces& places) {
  for (int i = 0; i < 26; ++i) {
    places.anywhere[i].clear();
    places.word_starts[i].clear();
  }
  for (uint32_t at = kTextStart; at < s.length; ++at) {
    if (!IsLetterAt(s.text, at)) continue;
    const int letter = AsciiLower(s.text[at]) - 'a';
    places.anywhere[letter].push_back(uint16_t(at));
    if (at == kTextStart || !IsLetterAt(s.text, at - 1)) places.word_starts[letter].push_back(uint16_t(at));
  }
}

// The first position of the letter from the letter test's start on where
// the letter starts a word (or, without the word test, stands at all), up to
// where the shortest key still fits.
uint32_t FirstLetterPosition(const RecordSearch& s, char lowered) {
  const uint32_t min_length = s.cache->min_key_length ? s.cache->min_key_length : 1;
  if (s.length < min_length) return kNoPosition;
  const uint32_t last = s.length - min_length;
  const int letter = lowered - 'a';
  const std::vector<uint16_t>& places =
      s.letters_at_word_starts ? s.letters->word_starts[letter] : s.letters->anywhere[letter];
  const auto found = std::lower_bound(places.begin(), places.end(), s.letters_from);
  if (found == places.end() || *found > last) return kNoPosition;
  return *found;
}

// Whether the occurrence of `key_length` bytes at `at` is one under the
// match mode; widened to the whole word with extend. The occurrence's
// bounds come back in *first and *end.
bool AcceptCandidate(const RecordSearch& s, uint32_t at, uint32_t key_length, uint32_t* first, uint32_t* end) {
  const bool starts = at == kTextStart || !IsLetterAt(s.text, at - 1);
  const bool ends = at + key_length >= s.length || !IsLetterAt(s.text, at + key_length);
  *first = at;
  *end = at + key_length;
  switch (s.cache->match_mode) {
    case 2:
      if (!starts) return false;
      if (s.cache->replace_extra)
        while (*end < s.length && IsLetterAt(s.text, *end)) ++*end;
      return true;
    case 3:
      if (!ends) return false;
      if (s.cache->replace_extra)
        while (*first > s.start && IsLetterAt(s.text, *first - 1)) --*first;
      return true;
    case 4:
      return true;
    default:
      return starts && ends;
  }
}

// The running computation's result on the note as text, whole (the
// session's evaluator writes it into a buffer of a fixed size); the empty
// text when it fails.
std::string ComputedText(plat::FORMULAHANDLE computation, plat::NOTEHANDLE note) {
  plat::FormulaResult result{};
  if (!computation || plat::FormulaComputeEvaluate(computation, note, &result) != 0) return {};
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  std::string text = value ? FormulaResultText(result.type, value, result.length) : std::string();
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  return text.substr(0, std::strlen(text.c_str()));  // a text ends at a zero byte
}

// Replaces the lent properties text by the properties formula's value on
// the document (an empty value clears it).
void EvaluateProperties(RAZAviZiredod* session, plat::NOTEHANDLE note) {
  SessionGlobals* g = session->Globals;
  const std::string value = ComputedText(plat::FORMULAHANDLE(g->properties_formula), note);
  TARNO_FREE(session, const_cast<char*>(g->GlobalProperties));
  g->GlobalProperties = nullptr;
  const size_t length = value.size();
  if (!length) return;
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, uint32_t(length + 1), 0));
  if (!copy) return;
  std::memcpy(copy, value.c_str(), length + 1);
  g->GlobalProperties = copy;
}

// Opens the key's document and evaluates the formulas of the look-up on it;
// the return text is the value formula's result, else the matched text.
void PrepareReturnText(RecordSearch& s) {
  RAZAviZiredod* session = s.c->session;
  SessionGlobals* g = session->Globals;
  g->lookup_note = 0;
  if ((g->link_formula || g->properties_formula) && g->lookup_db) {
    plat::NOTEHANDLE note = 0;
    if (!plat::NoteOpen(g->lookup_db, s.note_id, plat::OPEN_DEFAULT, &note)) g->lookup_note = note;
  }
  if (g->lookup_note && g->properties_formula) EvaluateProperties(session, g->lookup_note);
  std::string& text = s.return_text;
  text.clear();
  if (g->lookup_note && g->link_formula) {
    text = ComputedText(plat::FORMULAHANDLE(g->link_formula), g->lookup_note);
  }
  if (text.empty() && !g->link_formula) text = s.matched;
}

void CloseMatchedDocument(SessionGlobals* g) {
  if (g->lookup_note) (void)plat::NoteClose(g->lookup_note);  // read only: nothing to keep
  g->lookup_note = 0;
}

// For a URL link without properties: the document's "TwitterID" as the
// link's HTML name, when the environment asks for it. The properties text
// made here is freed by the caller.
char* TwitterProperties(RAZAviZiredod* session) {
  const SessionGlobals* g = session->Globals;
  if (g->GlobalProperties || !g->lookup_note) return nullptr;
  char connect[16] = {};
  if (!plat::EnvGetString("BrixConnect", connect, sizeof connect) || std::strncmp(connect, "Twitter", 7) != 0)
    return nullptr;
  // One byte more than an ID may have: an ID that fills it is too long and
  // gives no name, rather than its first bytes.
  char id[kTwitterIdMax + 2] = {};
  if (!plat::ItemConvertToText(g->lookup_note, "TwitterID", id, sizeof id, ",") || !id[0]) return nullptr;
  if (std::strlen(id) > kTwitterIdMax) return nullptr;
  // An id that no option form holds whole gives no name: cut short, its
  // rest would read as options of its own.
  std::string name;
  if (!OptionValueForm(id, &name)) return nullptr;
  const std::string text = "HTMLClass='twitter-anywhere-user' HTMLName=" + name;
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, uint32_t(text.size() + 1), 0));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

plat::STATUS WriteLink(RecordSearch& s, const char* kind) {
  rtaction_info* c = s.c;
  RAZAviZiredod* session = c->session;
  SessionGlobals* g = session->Globals;
  if (!g->link_formula)
    return CreateHypertextLink(s.matched.c_str(), s.key.c_str(), s.note_id, g->GlobalProperties, c);
  if (!EqualsNoCase(kind, std::strlen(kind), "URL", 3))
    return AppendPopupHotspot(s.matched.c_str(), s.return_text.c_str(), g->GlobalProperties, c);
  char* twitter = TwitterProperties(session);
  if (twitter) g->GlobalProperties = twitter;
  // The matched text lies within one text record: its length fits a word.
  const plat::STATUS status =
      AppendURLLinkHotspot(s.matched.c_str(), uint16_t(s.matched.size()), s.return_text.c_str(),
                           uint16_t(s.return_text.size() < 0xFFFF ? s.return_text.size() : 0xFFFF), c);
  if (twitter) {
    g->GlobalProperties = nullptr;
    TARNO_FREE(session, twitter);
  }
  return status;
}

// The content of a match: the value formula's text when it is a formula,
// else the rich text of the matched document's field.
plat::STATUS WriteContent(RecordSearch& s) {
  rtaction_info* c = s.c;
  const char* source = c->text1;
  if (source && std::strpbrk(source, " @\"+"))
    return WriteTextInGroup(s.return_text.c_str(), uint32_t(s.return_text.size()), s.record, c);
  const uint32_t walked = c->walked_records;
  cdrecord_info* node = c->node;
  const plat::STATUS status = CopyForeignRecords(c->chunk, c, s.variant);
  c->walked_records = walked;
  c->node = node;
  return status;
}

plat::STATUS WriteHighlight(RecordSearch& s) {
  rtaction_info* c = s.c;
  uint8_t header[kTextStart];
  std::memcpy(header, s.record, kTextStart);
  uint32_t font_id = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                     uint32_t(header[7]) << 24;
  (void)ApplyFontSpec(&font_id, nullptr, nullptr, &c->fonts[0], &c->font_masks[0]);  // answers 0
  for (int i = 0; i < 4; ++i) header[4 + i] = uint8_t(font_id >> (8 * i));
  return WriteTextInGroup(s.return_text.c_str(), uint32_t(s.return_text.size()), header, c);
}

// Appends the return text to the keyword buffer (text 2), after the
// separator when the buffer is not empty; never past the buffer's end.
plat::STATUS CollectKeyword(RecordSearch& s) {
  rtaction_info* c = s.c;
  char* buffer = c->text2;
  if (!buffer) return 0;
  const size_t used = strnlen(buffer, kKeywordBufferSize);
  if (used >= kKeywordBufferLimit) return 0;
  std::string separator;
  if (!GetOptionValueWhole(c->session->Globals->GlobalProperties, "Separator=", &separator)) separator = ",";
  // Only whole keywords: the list goes to the return text, which must hold
  // it with its terminator.
  const size_t adding = (used ? separator.size() : 0) + s.return_text.size();
  if (used + adding >= kReturnAreaSize) return 0;
  std::snprintf(buffer + used, kKeywordBufferSize - used, "%s%s", used ? separator.c_str() : "", s.return_text.c_str());
  return 0;
}

plat::STATUS WriteVariantOutput(RecordSearch& s) {
  const uint32_t matched_length = uint32_t(s.matched.size());
  char kind[16] = "URL";
  const char* options = s.c->session->Globals->GlobalProperties;
  switch (s.variant) {
    case kActionPopupMatching:
      return WriteLink(s, "POPUP");
    case kActionHighlightMatching:
      return WriteHighlight(s);
    case kActionAppendMatching: {
      const plat::STATUS status = WriteTextInGroup(s.matched.data(), matched_length, s.record, s.c);
      return status ? status : WriteContent(s);
    }
    case kActionInsertMatching: {
      const plat::STATUS status = WriteContent(s);
      return status ? status : WriteTextInGroup(s.matched.data(), matched_length, s.record, s.c);
    }
    case kActionReplaceMatching:
      return WriteContent(s);
    case kActionKeywordMatching:
      return CollectKeyword(s);
    default:
      if (options) GetOptionValueN(options, "Hotspot=", kind, sizeof kind - 1);
      return WriteLink(s, kind[0] ? kind : "URL");
  }
}

// Acts on the occurrence [first, end): the text before it, the variant's
// output, the key marked used. The status of the variant's output.
plat::STATUS ActOnOccurrence(RecordSearch& s, uint32_t key_index, uint32_t first, uint32_t end) {
  rtaction_info* c = s.c;
  SessionGlobals* g = c->session->Globals;
  s.matched.assign(s.text + first, end - first);
  PrepareReturnText(s);
  plat::STATUS status = WriteTextInGroup(s.text + s.start, first - s.start, s.record, c);
  s.start = first;
  if (!status) {
    g->insertion_marking = 1;
    status = WriteVariantOutput(s);
    g->insertion_marking = 0;
  }
  if (c->writer.item && c->modifies) c->writer.item->Modified = 1;
  s.cache->matched_flags[key_index] = 1;
  CloseMatchedDocument(g);
  return status;
}

// Scans the record's occurrences of one key from `from`; every accepted
// occurrence is acted on. A failed write is dropped: the scan goes on after
// the candidate.
void ScanForKey(RecordSearch& s, uint32_t key_index, uint32_t key_length, const KeyTry& key, uint32_t from) {
  LinkMatchingCache* cache = s.cache;
  uint32_t at = from;
  const KeyHit* next = key.hits_begin;
  while (!(cache->single_match && cache->matched_flags[key_index])) {
    while (next != key.hits_end && next->at < at) ++next;
    if (next == key.hits_end) return;
    uint32_t first = 0;
    uint32_t end = 0;
    (void)AcceptCandidate(s, next->at, key_length, &first, &end);  // accepted when found: only the bounds
    if (ActOnOccurrence(s, key_index, first, end) != 0) {
      at = next->at + 1;
      continue;
    }
    s.found = true;
    if (ChunkContext* context = s.c->chunk ? s.c->chunk->Context : nullptr) context->Matched = 1;
    s.start = end;
    s.letters_from = s.start;
    s.letters_at_word_starts = false;
    at = s.start;
  }
}

// Tries one key at the search start.
void TryKey(RecordSearch& s, const KeyTry& key, const char* entry) {
  LinkMatchingCache* cache = s.cache;
  const uint32_t key_index = key.key->number;
  const uint16_t entry_length = key.key->length;
  const uint8_t letter = cache->first_letters ? cache->first_letters[key_index] : 0;
  if (letter >= 'a' && letter <= 'z' && FirstLetterPosition(s, char(letter)) == kNoPosition) return;
  if (cache->single_match && cache->matched_flags[key_index]) return;
  if (s.start + entry_length > s.length) return;
  // Keys are matched on their first 80 bytes, as the key index holds them.
  const uint32_t key_length = entry_length > kMatchTextMax ? kMatchTextMax : entry_length;
  s.key.assign(entry, entry_length);
  s.matched.assign(entry, key_length);
  s.note_id = static_cast<const plat::NOTEID*>(cache->note_ids)[key_index];
  const uint32_t from = IsAsciiLetter(entry[0]) ? FirstLetterPosition(s, AsciiLower(entry[0])) : s.start;
  if (from == kNoPosition) return;
  ScanForKey(s, key_index, key_length, key, from < s.start ? s.start : from);
}

const LinkKeyIndex& KeyIndexOf(LinkMatchingCache* cache) {
  if (!cache->key_index || !cache->key_index->BuiltFrom(cache->key_lists, kKeyListCount)) {
    cache->key_index = std::make_unique<LinkKeyIndex>();
    cache->key_index->Build(cache->key_lists, kKeyListCount, kMaxLookupKeys, kMatchTextMax);
  }
  return *cache->key_index;
}

// The accepted occurrences of every key text in the record, grouped by key
// text, by position within. Under "Ends" and "Substr" a key may begin
// inside a word; else only where a word starts.
void FindKeyHits(const RecordSearch& s, const LinkKeyIndex& index, std::vector<KeyHit>& hits) {
  hits.clear();
  const bool word_starts_only = s.cache->match_mode != 3 && s.cache->match_mode != 4;
  for (uint32_t at = kTextStart; at < s.length; ++at) {
    if (word_starts_only && at > kTextStart && IsLetterAt(s.text, at - 1)) continue;
    index.Walk(s.text, at, s.length, [&](uint32_t end_id, uint32_t depth) {
      uint32_t first = 0;
      uint32_t end = 0;
      if (AcceptCandidate(s, at, depth, &first, &end)) hits.push_back({end_id, at});
    });
  }
  std::stable_sort(hits.begin(), hits.end(), [](const KeyHit& a, const KeyHit& b) { return a.end_id < b.end_id; });
}

// The keys whose texts occur, by rising number: the order the keys are
// tried in.
void KeysToTry(const LinkKeyIndex& index, const std::vector<KeyHit>& hits, std::vector<KeyTry>& tries) {
  tries.clear();
  for (size_t i = 0; i < hits.size();) {
    size_t j = i;
    while (j < hits.size() && hits[j].end_id == hits[i].end_id) ++j;
    for (const LinkKeyIndex::Key* key = index.KeysBegin(hits[i].end_id); key != index.KeysEnd(hits[i].end_id); ++key)
      tries.push_back({key, hits.data() + i, hits.data() + j});
    i = j;
  }
  std::sort(tries.begin(), tries.end(), [](const KeyTry& a, const KeyTry& b) { return a.key->number < b.key->number; });
}

// Tries the keys in the order of the look-up; a key is searched for from
// the search start, which each match moves past it. Only keys whose text
// occurs in the record are looked at.
plat::STATUS SearchTextRecord(RecordSearch& s) {
  thread_local SearchScratch scratch;
  s.letters_from = kTextStart;
  s.letters_at_word_starts = s.cache->match_mode != 3 && s.cache->match_mode != 4;
  s.letters = &scratch.letters;
  s.start = kTextStart;
  s.return_text.clear();
  const LinkKeyIndex& index = KeyIndexOf(s.cache);
  FindKeyHits(s, index, scratch.hits);
  if (scratch.hits.empty()) return 0;
  KeysToTry(index, scratch.hits, scratch.tries);
  FindLetterPlaces(s, scratch.letters);
  for (const KeyTry& key : scratch.tries) {
    if (s.start >= s.length) break;
    TryKey(s, key, index.KeyText(*key.key));
  }
  return 0;
}

bool MaySearch(const RecordSearch& s) {
  const rtaction_info* c = s.c;
  if (!s.cache || !s.cache->note_ids || !s.cache->matched_flags) return false;
  if (s.length < uint32_t(s.cache->min_key_length) + kTextStart) return false;
  if (c->writer.hotlink_open || c->writer.popup_hotspot_open) return false;
  if (c->font_masks[1].face || c->font_masks[1].point_size || c->font_masks[1].colour ||
      c->font_masks[1].attributes || c->font_masks[1].attributes_add || c->font_masks[1].attributes_clear ||
      c->font_masks[1].effects || c->font_masks[1].effects_add || c->font_masks[1].effects_clear) {
    const uint32_t font_id = uint32_t(s.record[4]) | uint32_t(s.record[5]) << 8 | uint32_t(s.record[6]) << 16 |
                             uint32_t(s.record[7]) << 24;
    if (!FontMatchesSpec(font_id, &c->fonts[1], &c->font_masks[1])) return false;
  }
  return true;
}

}  // namespace

plat::STATUS PerformLinkMatching(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                 ReemitRecord* out) {
  if (HoldTextGroupRecord(record, signature, length, c, out)) return 0;
  if (signature != kSigText || length < kTextStart) return 0;
  const int32_t variant = c->action_code == kActionLinkMatching ? c->number1 : c->action_code;
  RecordSearch s{c, c->link_cache, record, reinterpret_cast<const char*>(record), length, kTextStart, variant,
                 false, kTextStart, false, nullptr, {}, {}, {}, 0};
  if (!MaySearch(s)) return KeepTextRecord(record, length, c, out);
  out->length = 0;
  (void)SearchTextRecord(s);  // always 0: a failed write stays the writer's first failure
  if (!s.found) {
    out->length = length;  // nothing matched: the record stays as it is
    return KeepTextRecord(record, length, c, out);
  }
  if (s.start > kTextStart && s.start < length) return WriteTextInGroup(s.text + s.start, length - s.start, record, c);
  return 0;
}
