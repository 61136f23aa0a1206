// The link-matching worker: checks the call, compiles its formulas, builds
// the look-up of keys from the lookup view (or reuses the one the session
// kept from a call with the same names within the same local hour), and
// runs the engine over the chunk pass after pass until a pass matches
// nothing.
#include "rtitem/link_matching.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/textlist.h"
#include "platform/timedate.h"
#include "platform/view.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtitem/item_texts.h"
#include "session/session.h"

namespace {

// Bounds the rerunning of the engine when each pass still reports a match, for example because
// inserted text contains a key again.
constexpr int kMaxPasses = 50;
// Together with the delay below this is a wait of about ten seconds: 100 rounds of 100 ms.
constexpr uint32_t kBusyWaits = 100;
constexpr uint32_t kBusyWaitMs = 100;
constexpr uint16_t kDefaultMinLength = 3;
constexpr uint16_t kMaxMinLength = 132;
constexpr int kSecondsPerHour = 3600;
constexpr size_t kKeyTextMax = 63;       // recorded key field and value formula texts
constexpr size_t kNameTextMax = 255;     // recorded server, path and view
constexpr size_t kKeyMax = 80;           // a key is cut to this many bytes

const char* MethodName(uint16_t code) {
  switch (code) {
    case kActionAppendMatching: return "AppendMatching";
    case kActionHighlightMatching: return "HighlightMatching";
    case kActionInsertMatching: return "InsertMatching";
    case kActionKeywordMatching: return "KeywordMatching";
    case kActionPopupMatching: return "PopupMatching";
    case kActionReplaceMatching: return "ReplaceMatching";
    default: return "LinkMatching";
  }
}

bool Given(const char* text) { return text && *text; }
// The first character alone decides: "@Trim(Subject)" is compiled, while "Subject" is read as an
// item name. A formula that begins with a field name is therefore taken for a name.
bool IsFormulaText(const char* text) { return text && (text[0] == '"' || text[0] == '@' || text[0] == '('); }

int64_t NowSeconds() {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  return plat::TimeToUnix(&now);
}

// The local hour an instant falls in, counted from 1970: two instants in
// the same local hour of the same day give the same number. The zone in
// force at the instant counts, so that a zone half or three quarters of an
// hour off UTC has its own hours.
int64_t LocalHour(int64_t seconds) {
  plat::TIMEDATE at{};
  plat::TimeFromUnix(seconds, 0, 0, false, &at);
  int zone_minutes = 0;
  bool dst = false;
  plat::TimeLocalZone(&at, &zone_minutes, &dst);
  const int64_t local = seconds + (int64_t(zone_minutes) + (dst ? 60 : 0)) * 60;
  // Rounds down for instants before 1970 too: -1 gives (-1 - 3600 + 1) / 3600 = -1. Plain division
  // would give 0 and merge the hours on both sides of the epoch.
  return local >= 0 ? local / kSecondsPerHour : (local - kSecondsPerHour + 1) / kSecondsPerHour;
}

// One matching call: its arguments, the session state it lends and what it
// must give back on every way out.
class Worker {
 public:
  Worker(KavelRTChunk* chunk, MatchingCaller caller, uint16_t* status_word, const MatchingCall& call)
      : chunk_(chunk), item_(chunk->Item), session_(chunk->Session), g_(chunk->Session->Globals),
        caller_(caller), status_word_(status_word), call_(call) {
    // The range test relies on the matching codes being consecutive from append to replace; a code
    // outside it is run as plain link matching.
    code_ = call.code >= kActionAppendMatching && call.code <= kActionReplaceMatching ? call.code
                                                                                       : uint16_t(kActionLinkMatching);
    name_ = MethodName(code_);
  }

  uint16_t Run();

 private:
  bool ForChunk() const { return caller_ == MatchingCaller::Chunk; }
  void Show(const char* format, const char* argument);
  // The way out of a failure: the formulas ended, the lent texts freed, the
  // database closed, and the look-up cleaned up (chunk) or its time
  // forgotten (item).
  uint16_t Fail(uint16_t result, bool keep_lookup = false);
  uint16_t CheckArguments();
  uint16_t CompileFormulas();
  plat::STATUS StartFormula(const char* text, plat::FORMULAHANDLE* compute);
  void ReadMinLength();
  bool ReuseKeptLookup();
  uint16_t OpenLookupDatabase();
  plat::STATUS ReadLookupIdentity();
  uint16_t BuildLookup();
  plat::STATUS PrepareCache();
  void ReadKeys();
  void ReadDocumentKeys(plat::NOTEID note_id);
  bool TakeKey(std::string_view key, plat::NOTEID note_id);
  uint16_t PrepareMatchedFlags();
  void RunPasses();
  void KeepOrDropLookup();
  void EndFormulas();
  void FreeProperties();
  void CloseDatabase();

  KavelRTChunk* chunk_;
  KavelRTItem* item_;
  RAZAviZiredod* session_;
  SessionGlobals* g_;
  MatchingCaller caller_;
  // The caller's word for platform and engine failures. It is separate from Run's return value,
  // and both have to be read to know the outcome.
  uint16_t* status_word_;
  MatchingCall call_;
  uint16_t code_;
  const char* name_;
  // Allocated for keyword matching alone; the engine is handed it in each pass and Run copies it
  // to the return area.
  char* keyword_buffer_ = nullptr;
  // Belongs to this call, unlike the other two formulas, which are kept in the session globals
  // while the engine runs.
  plat::FORMULAHANDLE key_formula_ = 0;
  uint16_t min_length_ = kDefaultMinLength;
  bool reused_ = false;
  LinkMatchingCache* cache_ = nullptr;
  // Index of the key list now being filled; it moves on when a list refuses an entry.
  int list_ = 0;
  // Number of the next key, counted across all the lists. The same number indexes the first
  // letters and the note IDs.
  uint32_t key_count_ = 0;
};

// The message is shown whole, whatever the length of the text it names.
void Worker::Show(const char* format, const char* argument) {
  // The format's own "%s" is counted too, so the buffer has room to spare. The resize then drops
  // the terminator and the unused tail; a formatting error leaves an empty message.
  std::string message(std::strlen(format) + std::strlen(argument ? argument : "") + 1, '\0');
  const int length = std::snprintf(message.data(), message.size(), format, argument);
  message.resize(length > 0 ? std::min(size_t(length), message.size() - 1) : 0);
  ShowStatusMessage(message.c_str());
}

// Each handle is set to 0 once ended, so the call can be repeated on any way out without ending a
// formula twice.
void Worker::EndFormulas() {
  if (key_formula_) (void)plat::FormulaComputeEnd(key_formula_);  // nothing is left to read
  key_formula_ = 0;
  if (g_->link_formula) (void)plat::FormulaComputeEnd(plat::FORMULAHANDLE(g_->link_formula));  // nothing is left to read
  g_->link_formula = 0;
  if (g_->properties_formula) (void)plat::FormulaComputeEnd(plat::FORMULAHANDLE(g_->properties_formula));  // nothing is left to read
  g_->properties_formula = 0;
}

void Worker::FreeProperties() {
  TARNO_FREE(session_, const_cast<char*>(g_->GlobalProperties));
  g_->GlobalProperties = nullptr;
}

// The view is closed while its database is still open. The selected note IDs go as well, so
// ReadKeys must have run before this.
void Worker::CloseDatabase() {
  if (g_->lookup_view) (void)plat::ViewClose(g_->lookup_view);  // a release
  g_->lookup_view = 0;
  if (g_->lookup_db) (void)plat::DbClose(g_->lookup_db);  // a release
  g_->lookup_db = 0;
  std::free(g_->selected_note_ids);
  g_->selected_note_ids = nullptr;
  g_->selected_note_count = 0;
}

// Hands the result back unchanged, so that a step can release everything and return in one
// statement. Each release clears what it frees, which lets steps call it at any stage of the
// setup.
uint16_t Worker::Fail(uint16_t result, bool keep_lookup) {
  EndFormulas();
  FreeProperties();
  CloseDatabase();
  TARNO_FREE(session_, keyword_buffer_);
  keyword_buffer_ = nullptr;
  if (keep_lookup) return result;
  if (ForChunk()) session_->CleanupCachedLinkMatching();
  else g_->lookup_time = 0;
  return result;
}

// Reports the first missing argument in the order path, view, field. The server may be null or
// empty and is not checked here.
uint16_t Worker::CheckArguments() {
  const char* format = nullptr;
  if (!Given(call_.path)) format = "TARNO: %s method passed an invalid database filepath.";
  else if (!Given(call_.view)) format = "TARNO: %s method passed an invalid view name.";
  else if (!Given(call_.field)) format = "TARNO: %s missing reference fieldname.";
  if (!format) return 0;
  Show(format, name_);
  return Fail(kStatusMissingArgument);
}

plat::STATUS Worker::StartFormula(const char* text, plat::FORMULAHANDLE* compute) {
  plat::DHANDLE compiled = 0;
  uint32_t length = 0;
  plat::STATUS status = plat::FormulaCompile(text, uint32_t(std::strlen(text)), &compiled, &length);
  if (status) return status;
  // The compiled block is needed only while the computation is started; it is unlocked and freed
  // whether or not the start succeeds. The caller then owns the computation and must end it.
  status = plat::FormulaComputeStart(plat::MemLock(compiled), length, compute);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  return status;
}

// Sorts the call's three texts: the key field becomes this worker's formula or stays an item name,
// the value formula goes to the session globals, and the properties become either a formula or a
// copied option text. The option readers that follow depend on this having run.
uint16_t Worker::CompileFormulas() {
  if (IsFormulaText(call_.field)) {
    if (plat::STATUS status = StartFormula(call_.field, &key_formula_)) {
      char message[256];
      if (ForChunk())
        std::snprintf(message, sizeof message, code_ == kActionLinkMatching
                                                   ? "%s: %s URL fieldname formula failed to compile."
                                                   : "%s: %s result fieldname formula failed to compile.",
                      session_->ProductName, name_);
      else
        std::snprintf(message, sizeof message, code_ == kActionLinkMatching
                                                   ? "TARNO: %s URL fieldname formula failed to compile."
                                                   : "TARNO: %s result fieldname formula failed to compile.",
                      name_);
      ShowStatusMessage(message);
      LogText(status, "%s", ForChunk() ? message : "TARNO: ");
      *status_word_ = status;
      return Fail(kStatusMissingArgument);
    }
  }
  if (Given(call_.field2)) {
    plat::FORMULAHANDLE compute = 0;
    if (plat::STATUS status = StartFormula(call_.field2, &compute)) {
      Show("TARNO: %s properties formula failed to compile.", name_);
      *status_word_ = status;
      return Fail(kStatusDependencyFailed);
    }
    g_->link_formula = compute;
  }
  // Properties left from an earlier call are released first, since the pointer is about to be
  // replaced or must stay null for this call.
  if (g_->GlobalProperties) {
    if (ForChunk()) LogText(0, "Global properties already allocated (slot #%d)", 1);
    FreeProperties();
  }
  g_->properties_formula = 0;
  if (!Given(call_.properties)) return 0;
  // With a properties formula GlobalProperties stays null, so the minimum length, match mode and
  // single-match options all take their defaults.
  if (IsFormulaText(call_.properties)) {
    plat::FORMULAHANDLE compute = 0;
    if (plat::STATUS status = StartFormula(call_.properties, &compute)) {
      ShowStatusMessage("TARNO: LinkMatching properties formula failed to compile.");
      *status_word_ = status;
      return Fail(kStatusDependencyFailed);
    }
    g_->properties_formula = compute;
    return 0;
  }
  const size_t length = std::strlen(call_.properties);
  auto* copy = static_cast<char*>(TARNO_ALLOC(session_, uint32_t(length + 1), 0));
  if (!copy) return Fail(kStatusOutOfMemory);
  std::memcpy(copy, call_.properties, length + 1);
  g_->GlobalProperties = copy;
  return 0;
}

void Worker::ReadMinLength() {
  char value[32] = {};
  min_length_ = kDefaultMinLength;
  if (!g_->GlobalProperties || !GetOptionValueN(g_->GlobalProperties, "MinLength=", value, sizeof value - 1) ||
      !value[0])
    return;
  // A leading decimal number kept in 16 bits: a negative one becomes large.
  const uint16_t number = uint16_t(std::strtol(value, nullptr, 10));
  // Examples: "5" gives 5, "0" or a text without a number gives 1, and "200" gives the default 3.
  // "-1" becomes 65535 in 16 bits and so also gives 3.
  min_length_ = number == 0 ? 1 : number > kMaxMinLength ? kDefaultMinLength : number;
}

bool Worker::ReuseKeptLookup() {
  const auto same = [](const char* recorded, const char* given) {
    // An empty recorded text matches nothing. KeepOrDropLookup records an over-long name as empty,
    // so such a name cannot be mistaken for a match.
    return recorded[0] && given && CompareAsciiNoCase(recorded, given) == 0;
  };
  // The server is compared exactly, with null equal to empty, because no server is a valid choice;
  // the other names ignore ASCII case and must not be empty.
  const bool server_same = std::strcmp(g_->server_key, call_.server ? call_.server : "") == 0;
  const bool reuse = item_->CacheLinkMatching && g_->link_cache && g_->lookup_time && server_same &&
                     same(g_->database_key, call_.path) && same(g_->view_key, call_.view) &&
                     same(g_->key_field_key, call_.field) &&
                     // A look-up built for a value formula read no view
                     // identity, which document links need: only a call
                     // with the same formula (or both without) takes it.
                     (Given(call_.field2) ? same(g_->link_properties_key, call_.field2)
                                          : !g_->link_properties_key[0]) &&
                     g_->link_cache->key_lists[0] && g_->link_cache->note_id_table &&
                     LocalHour(g_->lookup_time) == LocalHour(NowSeconds());
  if (reuse) return true;
  // The old keys and names are dropped before the database is opened, so a failure further on
  // cannot leave them to be matched by the next call. The cache object itself stays for
  // PrepareCache to refill.
  if (g_->link_cache) g_->link_cache->ReleaseKeys();
  ClearLookupKeys(g_);
  g_->lookup_time = 0;
  return false;
}

uint16_t Worker::OpenLookupDatabase() {
  const char* server = call_.server ? call_.server : "";
  // For a chunk this word stands for the empty server name; for an item it is passed on as given.
  if (ForChunk() && CompareAsciiNoCase(server, "@DbName") == 0) server = "";
  g_->lookup_db = 0;
  if (plat::STATUS status = OpenDatabaseByName(session_, server, call_.path, &g_->lookup_db)) {
    *status_word_ = status;
    g_->lookup_db = 0;
    return Fail(status);
  }
  return 0;
}

// The replica ID of the lookup database and the originator ID of the view
// (none for a selection formula).
plat::STATUS Worker::ReadLookupIdentity() {
  plat::DbInfo info{};
  if (plat::STATUS status = plat::DbGetInfo(g_->lookup_db, &info)) return status;
  // Cleared first so that no bytes of an earlier database remain beyond those copied here.
  std::memset(g_->lookup_replica, 0, sizeof g_->lookup_replica);
  std::memcpy(g_->lookup_replica, &info.replica_id, sizeof info.replica_id);
  g_->lookup_view_oid = plat::ORIGINATORID{};
  // The test is case-sensitive and includes the blank: "SELECT @All" stops here with a zero
  // originator ID, while "select @All" is looked up as a view name.
  if (std::strncmp(call_.view, "SELECT ", 7) == 0) return 0;
  plat::NOTEID view_id = 0;
  if (!FindViewNote(session_, g_->lookup_db, call_.view, &view_id)) return kStatusNotFound;
  plat::NOTEHANDLE view_note = 0;
  if (plat::STATUS status = plat::NoteOpen(g_->lookup_db, view_id, plat::OPEN_DEFAULT, &view_note)) return status;
  // The status is held until the view note is closed, so the note is released on failure too.
  const plat::STATUS status = plat::NoteGetHeader(view_note, plat::NOTE_OID, &g_->lookup_view_oid);
  (void)plat::NoteClose(view_note);  // read only
  return status;
}

// Makes an empty look-up: the cache object is created or reused, its tables are zeroed and the
// first key list is opened. The counters restart with them, because TakeKey uses those counters as
// indexes into the tables.
plat::STATUS Worker::PrepareCache() {
  if (!g_->link_cache) {
    g_->link_cache = new LinkMatchingCache(session_);
  } else {
    g_->link_cache->ReleaseKeys();
    if (ForChunk()) {
      TARNO_FREE(session_, g_->link_cache->matched_flags);
      g_->link_cache->matched_flags = nullptr;
    }
  }
  cache_ = g_->link_cache;
  // A chunk's call keeps the letter table it already has, an item's call allocates a fresh one.
  // Both are zeroed below, so no letter of an earlier key set survives.
  if (!ForChunk() || !cache_->first_letters) {
    TARNO_FREE(session_, cache_->first_letters);
    cache_->first_letters = static_cast<uint8_t*>(TARNO_ALLOC(session_, kMaxLookupKeys, 1));
    if (!cache_->first_letters) return kStatusOutOfMemory;
  }
  std::memset(cache_->first_letters, 0, kMaxLookupKeys);
  if (plat::STATUS status = plat::MemAlloc(kSegmentSize, &cache_->note_id_table)) return status;
  // The table is left locked because TakeKey writes through this pointer. It must have room for
  // kMaxLookupKeys note IDs, the only bound TakeKey checks.
  cache_->note_ids = plat::MemLock(cache_->note_id_table);
  std::memset(cache_->note_ids, 0, kSegmentSize);
  if (plat::STATUS status = plat::ListCreate(&cache_->key_lists[0], true)) return status;
  // Zero means that no key has been taken yet; the first key sets the minimum whatever its length.
  cache_->min_key_length = 0;
  g_->match_count = 0;
  list_ = 0;
  key_count_ = 0;
  return 0;
}

// The key must not be empty, since its first byte is read; ReadDocumentKeys sees to that. The
// tables are written only after a list has accepted the key, which keeps letters, note IDs and
// list entries in step.
bool Worker::TakeKey(std::string_view key, plat::NOTEID note_id) {
  if (key_count_ >= kMaxLookupKeys) return false;  // the tables are full: later keys are left out
  plat::STATUS status =
      plat::ListAppendEntry(cache_->key_lists[list_], true, key.data(), uint16_t(key.size()));
  // A refused entry is retried once in a new list. Numbering runs on: if list 0 took 500 keys, the
  // next key is the first entry of list 1 but has index 500.
  if (status && list_ + 1 < kKeyListCount) {
    if (plat::ListCreate(&cache_->key_lists[list_ + 1], true)) return false;
    ++list_;
    status = plat::ListAppendEntry(cache_->key_lists[list_], true, key.data(), uint16_t(key.size()));
  }
  if (status) return false;  // refused: the key takes no number
  // A key that starts with anything but an ASCII letter leaves its zero in place, and so can be
  // told from one that starts with a letter.
  if (IsAsciiLetter(key[0])) cache_->first_letters[key_count_] = uint8_t(AsciiLower(key[0]));
  static_cast<plat::NOTEID*>(cache_->note_ids)[key_count_] = note_id;
  if (cache_->min_key_length == 0 || cache_->min_key_length > key.size())
    cache_->min_key_length = uint16_t(key.size());
  ++key_count_;
  return true;
}

void Worker::ReadDocumentKeys(plat::NOTEID note_id) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(g_->lookup_db, note_id, plat::OPEN_DEFAULT, &note)) return;
  // The open document is shown to the session while its key is computed, and is withdrawn again
  // once the note is closed.
  g_->lookup_note = note;
  char* text = session_->ReturnArea;
  text[0] = 0;
  if (key_formula_)
    EvaluateComputationText(key_formula_, note, text, kReturnAreaSize);  // a formula that fails gives no text, so no key
  else
    (void)plat::ItemConvertToText(note, call_.field, text, kReturnAreaSize, "`");  // a missing field gives no text
  std::string value(text);
  const auto trailing_blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; };
  if (ForChunk())
    while (!value.empty() && trailing_blank(value.back())) value.pop_back();
  if (value.size() > min_length_) {
    std::string_view rest(value);
    // Splits at the separator used for the conversion above: "Alpha`Beta" gives the keys "Alpha"
    // and "Beta", both tied to this document. The last piece has no separator after it and ends
    // the loop.
    while (true) {
      const size_t cut = rest.find('`');
      std::string_view piece = rest.substr(0, cut);
      std::string_view key = piece.substr(0, piece.size() > kKeyMax ? kKeyMax : piece.size());
      if (ForChunk())
        while (!key.empty() && trailing_blank(key.back())) key.remove_suffix(1);
      // With word boundaries on, a piece must begin and end with an ASCII letter or digit: "C3"
      // passes, "C++" does not. The test looks at the piece before it is cut to kKeyMax.
      const bool bounded = !chunk_->SearchWordBoundaries ||
                           (!piece.empty() && IsAsciiAlnum(piece.front()) && IsAsciiAlnum(piece.back()));
      if (!key.empty() && key.size() >= min_length_ && bounded) (void)TakeKey(key, note_id);  // a key the tables refuse is left out
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  (void)plat::NoteClose(note);  // read only
  g_->lookup_note = 0;
}

void Worker::ReadKeys() {
  // Each document once: a set of the IDs read so far.
  std::unordered_set<plat::NOTEID> seen;
  const plat::NOTEID* ids = g_->selected_note_ids;
  // A missing list counts as zero documents, which gives an empty look-up and not an error.
  const uint32_t count = ids ? g_->selected_note_count : 0;
  // The bound applies to positions in the list, so repeated IDs use it up although they are read
  // once.
  for (uint32_t i = 0; i < count && i < kMaxLookupKeys; ++i)
    if (seen.insert(ids[i]).second) ReadDocumentKeys(ids[i]);
  uint32_t total = 0;
  for (int list = 0; list <= list_; ++list) {
    const void* data = plat::MemLock(cache_->key_lists[list]);
    total += plat::ListEntryCount(data, true);
    plat::MemUnlock(cache_->key_lists[list]);
  }
  // The sum over the lists in use; PrepareMatchedFlags sizes its array by it.
  g_->match_count = uint16_t(total);
}

// The order matters: the selection fills the ID list, PrepareCache makes the empty tables, and
// ReadKeys then goes from one to the other. The identity is read last, while the database is still
// open.
uint16_t Worker::BuildLookup() {
  if (ForChunk() && !g_->link_busy) {
    FreeProperties();
    CloseDatabase();
    EndFormulas();
    LogText(kStatusLockTimeout, "LinkMatching lock failure (slot #%d)", 2);
    return kStatusLockTimeout;
  }
  plat::DHANDLE table = 0;
  plat::STATUS status = SelectNotesToIDTable(session_, g_->lookup_db, call_.view, nullptr, nullptr, &table, 1);
  if (table) (void)plat::IdDestroy(table);  // the kept list is read instead
  if (status) {
    *status_word_ = status;
    return Fail(status);
  }
  if ((status = PrepareCache())) {
    *status_word_ = status;
    // An item's call deletes the unfinished cache here, since Fail only resets the time for it.
    // For a chunk, Fail calls the session's own cleanup.
    if (!ForChunk()) {
      delete g_->link_cache;
      g_->link_cache = nullptr;
    }
    return Fail(status);
  }
  ReadKeys();
  // With a value formula the database and view identity are not needed, so a view that cannot be
  // found does not stop the call.
  if (!g_->link_formula && (status = ReadLookupIdentity())) {
    *status_word_ = status;
    if (!ForChunk()) {
      delete g_->link_cache;
      g_->link_cache = nullptr;
    }
    return Fail(status);
  }
  return 0;
}

uint16_t Worker::PrepareMatchedFlags() {
  // Set again because a reused look-up has not been through PrepareCache. The flags and modes
  // belong to one call and are made anew even when the keys are reused.
  cache_ = g_->link_cache;
  TARNO_FREE(session_, cache_->matched_flags);
  // Room for at least one flag, so that a look-up without keys does not ask for zero bytes. Each
  // flag takes four bytes: 250 keys need 1000.
  const uint32_t keys = g_->match_count ? g_->match_count : 1;
  cache_->matched_flags = static_cast<uint32_t*>(TARNO_ALLOC(session_, keys * 4, 1));
  if (!cache_->matched_flags) return Fail(kStatusOutOfMemory);
  const char* options = g_->GlobalProperties;
  char value[16] = {};
  // Mode 1 applies when no MatchText is given or its value is not recognised. ReplaceExtra is
  // looked at only together with MatchText.
  cache_->match_mode = 1;
  cache_->replace_extra = 0;
  if (options && GetOptionValueN(options, "MatchText=", value, sizeof value - 1)) {
    if (StartsWithNoCase(value, nullptr, "Starts")) cache_->match_mode = 2;
    else if (StartsWithNoCase(value, nullptr, "Ends")) cache_->match_mode = 3;
    else if (StartsWithNoCase(value, nullptr, "Substr")) cache_->match_mode = 4;
    char extra[8] = {};
    cache_->replace_extra = GetOptionValueN(options, "ReplaceExtra=", extra, sizeof extra - 1) &&
                            CompareAsciiNoCase(extra, "Yes") == 0;
  }
  char single[8] = {};
  cache_->single_match = (options && GetOptionValueN(options, "SingleMatch=", single, sizeof single - 1) &&
                          CompareAsciiNoCase(single, "Yes") == 0) ||
                         code_ == kActionKeywordMatching;
  return 0;
}

void Worker::RunPasses() {
  *status_word_ = 0;
  const uint16_t cache_records = item_->CacheRecords;
  const uint16_t auto_merge = item_->AutoMergeText;
  // The engine runs with record caching on and text merging off, whatever the item's settings;
  // both are put back below.
  item_->CacheRecords = 1;
  item_->AutoMergeText = 0;
  const bool mime = !ForChunk() && item_->Backend && item_->Backend->container_type == 3;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Reset before each pass, so that the test after the engine sees the matches of this pass
    // alone and the loop can end.
    chunk_->Context->Matched = 0;
    char* value_text = Given(call_.field2) ? const_cast<char*>(call_.field2) : nullptr;
    if (mime)
      chunk_->AlterMIME(kActionLinkMatching, code_, 0, 0, 0, value_text, keyword_buffer_, nullptr, nullptr);
    else
      chunk_->AlterRichText(kActionLinkMatching, code_, 0, 0, 0, value_text, keyword_buffer_, nullptr, nullptr);
    // A chunk gets the status of its latest pass. For an item a later pass that succeeds does not
    // wipe out an earlier failure.
    if (ForChunk() || chunk_->Status) *status_word_ = chunk_->Status;
    // MIME content gets a single pass, even if something matched.
    if (!chunk_->Context->Matched || mime) break;
    if (ForChunk() && cache_->single_match) break;
  }
  // Merging is restored first because the next test asks for the caller's setting. Record caching
  // stays on through that last engine call and is restored after it, so the commit below also
  // depends on the caller's setting.
  item_->AutoMergeText = auto_merge;
  if (code_ != kActionKeywordMatching && item_->AutoMergeText)
    chunk_->AlterRichText(kActionPassthruHTML, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  item_->CacheRecords = cache_records;
  // Links that could not be written back are not there: the first failure is the outcome.
  if (code_ != kActionKeywordMatching && !item_->CacheRecords) {
    const uint16_t written = item_->Commit();
    // A failure of the engine is kept in preference to that of the commit.
    if (written && !*status_word_) *status_word_ = written;
  }
}

void Worker::KeepOrDropLookup() {
  // A newly built look-up is kept only if the item asks for caching. Otherwise the cache is
  // deleted and its pointer cleared, which alone makes ReuseKeptLookup refuse next time.
  if (!reused_ && item_->CacheLinkMatching) {
    g_->lookup_time = NowSeconds();
    const auto record = [](char* slot, size_t max, const char* text) {
      // A text longer than the slot is not recorded: the look-up is then
      // never taken for another call.
      const char* value = text ? text : "";
      // A path of 300 bytes, for example, exceeds 255 and is recorded as empty; the tests below
      // then set the time to 0 and rule out reuse. A shortened name could match another database.
      if (std::strlen(value) > max) value = "";
      std::snprintf(slot, max + 1, "%s", value);
    };
    record(g_->server_key, kNameTextMax, call_.server);
    record(g_->database_key, kNameTextMax, call_.path);
    record(g_->view_key, kNameTextMax, call_.view);
    record(g_->key_field_key, kKeyTextMax, call_.field);
    record(g_->link_properties_key, kKeyTextMax, call_.field2);
    // An empty server is legitimate, so it blocks reuse only when the call did name one.
    if (Given(call_.server) && !g_->server_key[0]) g_->lookup_time = 0;
    if (!g_->database_key[0] || !g_->view_key[0] || !g_->key_field_key[0]) g_->lookup_time = 0;
    if (Given(call_.field2) && !g_->link_properties_key[0]) g_->lookup_time = 0;
    // Kept with the keys, for Run to bring back when a later call reuses them.
    g_->view_oid_key = g_->lookup_view_oid;
  } else {
    delete g_->link_cache;  // a reused look-up serves one call
    g_->link_cache = nullptr;
  }
}

// Takes the lock for a chunk, checks and compiles the arguments, gets a look-up, and lets the
// engine match against it. The session state is then handed back in the reverse sense: formulas,
// look-up, database, properties. Steps that fail have already cleaned up through Fail, so their
// result is returned as it is.
uint16_t Worker::Run() {
  if (ForChunk()) {
    // Waits only while there is both a cache and a busy mark. If the mark is still set afterwards,
    // this call gives up without having taken the lock.
    for (uint32_t wait = 0; wait < kBusyWaits && g_->link_cache && g_->link_busy; ++wait) plat::Delay(kBusyWaitMs);
    if (g_->link_busy) {
      *status_word_ = kStatusLockTimeout;
      LogText(0, "Time limit exceeded on LinkMatching lock.");
      // The timeout is reported through the status word; the return value alone would look like
      // success.
      return 0;
    }
    g_->link_busy = 1;
  }
  if (code_ == kActionKeywordMatching) {
    keyword_buffer_ = static_cast<char*>(TARNO_ALLOC(session_, kSegmentSize, 1));
    if (!keyword_buffer_) return ForChunk() ? Fail(kStatusOutOfMemory) : uint16_t(kStatusOutOfMemory);
  }
  if (uint16_t result = CheckArguments()) return result;
  if (uint16_t result = CompileFormulas()) return result;
  ReadMinLength();
  if (ForChunk() && g_->GlobalProperties) {
    char delimiters[8] = {};
    // Exactly four characters are needed, two to open and two to close: "[[]]" gives the pattern
    // "[[*]]".
    if (GetOptionValueN(g_->GlobalProperties, "WikiDelimiters=", delimiters, sizeof delimiters - 1) &&
        std::strlen(delimiters) == 4) {
      char pattern[8];
      std::snprintf(pattern, sizeof pattern, "%.2s*%.2s", delimiters, delimiters + 2);
      const uint16_t wildcards = chunk_->TextWildcards;
      chunk_->TextWildcards = 1;
      char* highlight = item_->HighlightFont;
      // The item's own pointer is set aside, not freed. It must be restored before anything
      // releases the field, since the literal is not on the heap.
      item_->HighlightFont = const_cast<char*>("-Underline Black");
      (void)chunk_->HighlightText(pattern, 5);  // its outcome is the chunk's status
      item_->HighlightFont = highlight;
      chunk_->TextWildcards = wildcards;
    }
  }
  reused_ = ReuseKeptLookup();
  // Opened for a reused look-up too: the keys are kept between calls, the database handle is not.
  if (uint16_t result = OpenLookupDatabase()) return result;
  if (reused_) {
    if (plat::STATUS status = ReadLookupIdentity()) {
      *status_word_ = status;
      return Fail(status);
    }
    // Replaces the view identity just read by the one recorded with the keys, so both come from
    // the same build; the replica ID stays that of the database now open.
    g_->lookup_view_oid = g_->view_oid_key;
  } else if (uint16_t result = BuildLookup()) {
    return result;
  }
  if (uint16_t result = PrepareMatchedFlags()) return result;
  RunPasses();
  // The formulas can end only now, because the engine may evaluate them in any of the passes.
  EndFormulas();
  KeepOrDropLookup();
  CloseDatabase();
  FreeProperties();
  if (keyword_buffer_) {
    // Keywords past the return area are left out by whole characters.
    const size_t length = plat::WholeCharacterLength(ProcessCharsetInfo(session_), keyword_buffer_, kReturnAreaSize - 1);
    std::memcpy(session_->ReturnArea, keyword_buffer_, length);
    session_->ReturnArea[length] = '\0';
    session_->ReturnLength = uint16_t(length);
    TARNO_FREE(session_, keyword_buffer_);
    keyword_buffer_ = nullptr;
  }
  if (ForChunk()) {
    if (!item_->CacheLinkMatching) session_->CleanupCachedLinkMatching();
    // Released last: a waiting call may go ahead as soon as this is 0, so the shared look-up must
    // be settled by then.
    g_->link_busy = 0;
  }
  return 0;
}

}  // namespace

uint16_t RunLinkMatching(KavelRTChunk* chunk, MatchingCaller caller, uint16_t* status_word, const MatchingCall& call) {
  // The worker's constructor follows these pointers at once, so they are checked before it is
  // made. The status word is not checked and must be valid.
  if (!chunk || !chunk->Item || !chunk->Session || !chunk->Session->Globals || !chunk->Context)
    return kStatusBadInput;
  Worker worker(chunk, caller, status_word, call);
  return worker.Run();
}
