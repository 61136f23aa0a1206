// Field definitions: the five records of one field built from the arguments
// of an append-field call and its property string.
#include "richtext/construct/field_definition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/memory.h"
#include "richtext/construct/field_build.h"
#include "format/field_layout.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// A record may take its block, but no more than the writer passes on.
constexpr uint32_t kRecordMax = kLongestConvertible;
// MakeRoom asks for length + 1 bytes, so even a record of exactly kRecordMax bytes stays within
// the kSegmentSize that ReserveFieldBlock accepts.
static_assert(kRecordMax < kSegmentSize, "a record and the byte that pads it fit the largest block");

// The blocks start with room for the fixed parts the builder's steps fill
// in place; the variable parts laid out behind them grow their block.
constexpr uint32_t kFirstFieldBlockSize = 256;
// StartRecords, StartControl and SizeControl write at fixed offsets without asking for room first,
// so each fixed part has to fit the block as it was first allocated.
static_assert(cdfield::kFixed <= kFirstFieldBlockSize && cdextfield::kFixed <= kFirstFieldBlockSize &&
              cdext2field::kFixed <= kFirstFieldBlockSize && cdembeddedctl::kLength <= kFirstFieldBlockSize &&
              cdidname::kFixed <= kFirstFieldBlockSize);

// Room in the context's block for a record of `length` bytes and the byte
// that pads it to an even length; `record` follows the block when it moves.
[[nodiscard]] plat::STATUS MakeRoom(ChunkContext* context, int which, uint32_t length, uint8_t** record) {
  // The status is kept until the pointer has been refreshed: ReserveFieldBlock locks the block
  // again even when growing it fails, so `record` must follow in both cases.
  const plat::STATUS status = ReserveFieldBlock(context, which, length + 1);
  *record = reinterpret_cast<uint8_t*>(context->FieldBuffers[which]);
  return status;
}

// Only the records present in every field get their signature here. The control and attributes
// records get theirs in StartControl and BuildAttributes, when the properties ask for them. The
// CDFIELD length waits for LayOutField, and the extension length set here is replaced by
// LayOutExtension.
void StartRecords(FieldRecords& r) {
  PutWord(r.field, 0, kSigField);
  PutWord(r.extension, 0, kSigFieldFFB0);
  PutWord(r.extension, 2, uint16_t(cdextfield::kFixed));
  PutWord(r.extension2, 0, kSigFieldFFFE);
  PutWord(r.extension2, 2, uint16_t(cdext2field::kFixed));
  PutDword(r.extension2, cdext2field::kCountry, cdext2field::kDefaultCountry);
}

// A missing value counts as "No". Any text other than "Yes" or "No" gives kUnspecified rather than
// an error.
Multiplicity ReadMultiplicity(PropertyReader& options) {
  const char* value = options.Value("Multiple=");
  if (!value || EqualsNoCase(value, "No")) return Multiplicity::kSingle;
  return EqualsNoCase(value, "Yes") ? Multiplicity::kMultiple : Multiplicity::kUnspecified;
}

// Any style but "Native" leaves the control record unsigned. This runs before BuildInto asks
// has_control(), which decides whether SizeControl runs at all.
void StartControl(PropertyReader& options, FieldRecords& r) {
  if (!EqualsNoCase(options.Value("OSStyle="), "Native")) return;
  PutWord(r.control, 0, kSigFieldFFF7);
  PutWord(r.control, 2, uint16_t(cdembeddedctl::kLength));
  PutDword(r.control, cdembeddedctl::kStyle, cdembeddedctl::kStyleCreated);
}

// The six "FieldHTML..." values behind the CDIDNAME's head.
[[nodiscard]] plat::STATUS BuildAttributes(PropertyReader& options, ChunkContext* context, FieldRecords& r) {
  // The word is looked for anywhere in the property string. Without it no attributes record is
  // started; with it a record is written even if all six values turn out missing, each with length
  // 0.
  if (!FindNoCase(options.text(), "FieldHTML")) return 0;
  static const char* const kKeys[cdidname::kTexts] = {"FieldHTMLID=",    "FieldHTMLClass=", "FieldHTMLStyle=",
                                                      "FieldHTMLTitle=", "FieldHTMLOther=", "FieldHTMLName="};
  // `at` is the offset where the next text goes, and at the end the length of the whole record.
  // The texts stand back to back without terminators, so the order of kKeys must match the order
  // of the length words: "id1" and "big" take kFixed to kFixed + 2 and kFixed + 3 to kFixed + 5,
  // with lengths 3 and 3.
  uint32_t at = cdidname::kFixed;
  for (int i = 0; i < cdidname::kTexts; ++i) {
    const char* value = options.Value(kKeys[i]);
    const uint32_t length = value ? uint32_t(std::strlen(value)) : 0;
    // Checked before the casts to uint16_t below, so neither a text length nor the total can be
    // cut off.
    if (at + length > kRecordMax) return kStatusBadInput;
    // Growing may move the block, so r.attributes is renewed before each copy; a pointer kept from
    // the round before could be stale.
    if (plat::STATUS status = MakeRoom(context, kFieldBlockAttributes, at + length, &r.attributes)) return status;
    if (length) std::memcpy(r.attributes + at, value, length);
    PutWord(r.attributes, cdidname::kLengths + 2 * i, uint16_t(length));
    at += length;
  }
  PutWord(r.attributes, 0, kSigHtmlAttributes);
  PutWord(r.attributes, 2, uint16_t(at));
  return 0;
}

// Width, height and size switches of a field shown as a control.
void SizeControl(PropertyReader& options, FieldRecords& r) {
  OrDword(r.extension, cdextfield::kFlags2, cdextfield::kShownAsControl);
  std::string unit;
  if (const char* value = options.Value("Unit=")) unit = value;
  if (const char* width = options.Value("Width=")) {
    const size_t length = std::strlen(width);
    // An "in" ending wins over everything, even Unit=PERCENT. Otherwise a "%" ending or
    // Unit=PERCENT means percent, and so does a number of 15 or more unless Unit=INCH. So "3" is
    // three inches, "20" is 20 percent, and "20" with Unit=INCH is twenty inches.
    const bool inches_text = length > 2 && EqualsNoCase(width + length - 2, "in");
    const bool percent = !inches_text && ((length > 1 && width[length - 1] == '%') ||
                                          EqualsNoCase(unit.c_str(), "PERCENT") ||
                                          (LeadingInteger(width) >= 15 && !EqualsNoCase(unit.c_str(), "INCH")));
    if (percent) {
      const int32_t value = LeadingInteger(width);
      // Held to the range of a word instead of wrapping: 70000 becomes 65535. A negative value
      // becomes 0, which the default below then turns into 100.
      PutWord(r.control, cdembeddedctl::kPercentage, uint16_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value));
      OrWord(r.control, cdembeddedctl::kFlags, cdembeddedctl::kWidthIsPercentage);
    } else {
      PutWord(r.control, cdembeddedctl::kWidth, InchesToTwipsHeld(LeadingNumber(width)));
      ClearWord(r.control, cdembeddedctl::kFlags, cdembeddedctl::kWidthIsPercentage);
    }
  }
  // Values below 2, which include a word still zero, get a default: 1440 twips (one inch) for the
  // width and 100 for the percentage. Both words are filled whichever one applies;
  // kWidthIsPercentage tells which that is.
  if (GetWord(r.control, cdembeddedctl::kWidth) < 2) PutWord(r.control, cdembeddedctl::kWidth, 1440);
  if (GetWord(r.control, cdembeddedctl::kPercentage) < 2) PutWord(r.control, cdembeddedctl::kPercentage, 100);
  SwitchDword(options, "DynamicSize=", r.extension, cdextfield::kFlags2, cdextfield::kControlSizesItself);
  if (const char* height = options.Value("Height="))
    PutWord(r.control, cdembeddedctl::kHeight, InchesToTwipsHeld(LeadingNumber(height)));
  // 288 twips are a fifth of an inch. This must follow the Height= step, or the default would hide
  // whether a usable height was given.
  if (GetWord(r.control, cdembeddedctl::kHeight) < 2) PutWord(r.control, cdembeddedctl::kHeight, 288);
  if (const char* chars = options.Value("MaxChars="))
    PutWord(r.control, cdembeddedctl::kMaxChars, uint16_t(LeadingInteger(chars)));
  if (const char* lines = options.Value("MaxLines="))
    PutWord(r.control, cdembeddedctl::kMaxLines, uint16_t(LeadingInteger(lines)));
}

// An empty vector stands for a formula not given. The index order is shared with CompileFormulas
// and with kLengthAt in LayOutField, so all three must change together.
struct Formulas {
  std::vector<uint8_t> compiled[3];  // default value, input translation, input validation
};

[[nodiscard]] plat::STATUS CompileFormulas(const FieldArguments& field, Formulas* formulas) {
  const char* texts[3] = {field.default_formula, field.translation_formula, field.validation_formula};
  const uint16_t lengths[3] = {field.default_length, field.translation_length, field.validation_length};
  for (int i = 0; i < 3; ++i)
    if (texts[i] && lengths[i] > 0)
      if (plat::STATUS status = CompileFormula(texts[i], lengths[i], &formulas->compiled[i])) return status;
  return 0;
}

// The variable part of the CDFIELD in its order, the lengths set; 257 when
// the record would pass its limit.
[[nodiscard]] plat::STATUS LayOutField(const Formulas& formulas, const std::string& name,
                                       const std::string& description, const std::vector<uint8_t>& choices,
                                       ChunkContext* context, FieldRecords& r) {
  static const uint32_t kLengthAt[3] = {cdfield::kDefaultLength, cdfield::kTranslationLength,
                                        cdfield::kValidationLength};
  // Summed as size_t and compared with the limit before anything is written. Since no part is
  // longer than the total, every length word below holds its value whole.
  size_t total = cdfield::kFixed + name.size() + description.size() + choices.size();
  for (const auto& f : formulas.compiled) total += f.size();
  if (total > kRecordMax) return kStatusBadInput;
  if (plat::STATUS status = MakeRoom(context, kFieldBlockField, uint32_t(total), &r.field)) return status;
  // Taken only after MakeRoom, which may have moved the block. With a default formula of 10 bytes,
  // no other formulas and the name "Total", the formula starts at kFixed, the name at kFixed + 10
  // and the description at kFixed + 15.
  uint8_t* at = r.field + cdfield::kFixed;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t>& f = formulas.compiled[i];
    if (!f.empty()) std::memcpy(at, f.data(), f.size());
    at += f.size();
    PutWord(r.field, kLengthAt[i], uint16_t(f.size()));
  }
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  std::memcpy(at, description.data(), description.size());
  at += description.size();
  if (!choices.empty()) std::memcpy(at, choices.data(), choices.size());
  PutWord(r.field, cdfield::kNameLength, uint16_t(name.size()));
  PutWord(r.field, cdfield::kDescriptionLength, uint16_t(description.size()));
  PutWord(r.field, cdfield::kChoicesLength, uint16_t(choices.size()));
  PutWord(r.field, 2, uint16_t(total));
  return 0;
}

// The computed HTML formula behind the extension's entry names.
[[nodiscard]] plat::STATUS LayOutExtension(const std::vector<uint8_t>& computed, ChunkContext* context,
                                           FieldRecords& r) {
  // The name lengths are read back from the record itself, so the steps that set them must have
  // run. Growing the block keeps its content, and the names stay in place.
  const uint32_t names = GetWord(r.extension, cdextfield::kEntryDatabaseLength) +
                         GetWord(r.extension, cdextfield::kEntryViewLength);
  const uint32_t at = cdextfield::kFixed + names;
  if (!computed.empty() && at + 4 + computed.size() > kRecordMax) return kStatusBadInput;
  // A formula is preceded by its size in four bytes. With 20 bytes of names and a formula of 100,
  // the size stands at kFixed + 20, the formula at kFixed + 24, and the record is kFixed + 124
  // long. Without a formula the record ends after the names.
  const uint32_t length = computed.empty() ? at : at + 4 + uint32_t(computed.size());
  if (plat::STATUS status = MakeRoom(context, kFieldBlockExtension, length, &r.extension)) return status;
  if (!computed.empty()) {
    PutDword(r.extension, at, uint32_t(computed.size()));
    std::memcpy(r.extension + at + 4, computed.data(), computed.size());
  }
  PutWord(r.extension, 2, uint16_t(length));
  return 0;
}

// The order of the steps matters: the signatures and fixed parts come first, the type, kind and
// options then work on them, and the variable parts are laid out last, when their sizes are known.
// The first failing step ends the build, and BuildFieldDefinition clears what was begun.
[[nodiscard]] plat::STATUS BuildInto(const FieldArguments& field, ChunkContext* context, FieldRecords& r) {
  PropertyReader options(nullptr, field.properties);
  r.multiplicity = ReadMultiplicity(options);
  const std::string name = field.name ? field.name : "";
  StartRecords(r);
  StartControl(options, r);
  if (plat::STATUS status = BuildAttributes(options, context, r)) return status;
  if (r.has_control()) SizeControl(options, r);
  ApplyFieldType(field.type, options, r);
  ApplyFieldKind(field.kind, r);
  Formulas formulas;
  if (plat::STATUS status = CompileFormulas(field, &formulas)) return status;
  FieldChoices choices;
  // Tested after the type and kind steps, on the flags as they left them. A field without the
  // keywords flag ignores the caller's choices text, and its choices length becomes 0.
  if (GetWord(r.field, cdfield::kFlags) & cdfield::kKeywords) {
    if (plat::STATUS status = BuildFieldChoices(field.choices, field.choices_length, options, &choices))
      return status;
    ApplyKeywordLayout(options, choices.count, r);
  }
  std::vector<uint8_t> computed_html;
  if (plat::STATUS status = ApplyGeneralFieldOptions(options, r, &computed_html)) return status;
  if (plat::STATUS status = LayOutExtension(computed_html, context, r)) return status;
  const std::string description = field.description ? field.description : "";
  if (plat::STATUS status = LayOutField(formulas, name, description, choices.bytes, context, r)) return status;
  return 0;
}

}  // namespace

// Handles are stored without a look at old ones, so this is for a context whose blocks are not
// taken. After a failure FreeFieldBlocks passes over slots whose handle is still zero.
[[nodiscard]] plat::STATUS AllocateFieldBlocks(KavelRTChunk* chunk) {
  if (!chunk || !chunk->Context) return kStatusBadInput;
  ChunkContext* context = chunk->Context;
  for (int i = 0; i < kFieldBufferCount; ++i) {
    plat::DHANDLE handle = 0;
    if (plat::STATUS status = plat::MemAlloc(kFirstFieldBlockSize, &handle)) {
      FreeFieldBlocks(chunk);
      return status;
    }
    context->FieldHandles[i] = handle;
    context->FieldBuffers[i] = static_cast<char*>(plat::MemLock(handle));
  }
  return 0;
}

uint32_t FieldBlockSize(const ChunkContext* context, int which) {
  if (!context || which < 0 || which >= kFieldBufferCount || !context->FieldBuffers[which]) return 0;
  return uint32_t(plat::MemSize(context->FieldHandles[which]));
}

// A block of 256 bytes asked for 300 grows to 512; asked for 1000 it gets exactly 1000. Doubling
// stops at kSegmentSize.
[[nodiscard]] plat::STATUS ReserveFieldBlock(ChunkContext* context, int which, uint32_t bytes) {
  const uint32_t size = FieldBlockSize(context, which);
  if (!size || bytes > kSegmentSize) return kStatusBadInput;
  if (bytes <= size) return 0;
  // Doubling keeps a run of growing records from moving the block each time.
  const uint32_t grown = std::min(std::max(bytes, 2 * size), kSegmentSize);
  const plat::DHANDLE handle = context->FieldHandles[which];
  // The block is unlocked while it may move and locked again whether or not it grew, so the
  // context's pointer is current after a failure too. Any copy of the old pointer must be renewed
  // by its holder, as MakeRoom does.
  plat::MemUnlock(handle);
  const plat::STATUS status = plat::MemRealloc(handle, grown);
  context->FieldBuffers[which] = static_cast<char*>(plat::MemLock(handle));
  return status;
}

// The pointer holds only until the block is next grown or freed.
uint8_t* FieldBlockOf(KavelRTChunk* chunk, int which) {
  if (!chunk || !chunk->Context || which < 0 || which >= kFieldBufferCount) return nullptr;
  return reinterpret_cast<uint8_t*>(chunk->Context->FieldBuffers[which]);
}

void FreeFieldBlocks(KavelRTChunk* chunk) {
  if (!chunk || !chunk->Context) return;
  ChunkContext* context = chunk->Context;
  for (int i = 0; i < kFieldBufferCount; ++i) {
    // Clearing the handles afterwards makes a second call do nothing.
    if (context->FieldHandles[i]) {
      plat::MemUnlock(context->FieldHandles[i]);
      plat::MemFree(context->FieldHandles[i]);
    }
    context->FieldHandles[i] = 0;
    context->FieldBuffers[i] = nullptr;
  }
}

[[nodiscard]] plat::STATUS BuildFieldDefinition(KavelRTItem*, const FieldArguments& field, KavelRTChunk* chunk) {
  if (!chunk || !chunk->Context) return kStatusBadInput;
  // This points to the context's own array, not to a copy of its pointers. When a block moves
  // during the build, the clearing after a failure still reaches its new place.
  char* const* blocks = chunk->Context->FieldBuffers;
  for (int i = 0; i < kFieldBufferCount; ++i)
    if (!blocks[i]) return kStatusBadInput;
  FieldRecords records{reinterpret_cast<uint8_t*>(blocks[kFieldBlockField]),
                       reinterpret_cast<uint8_t*>(blocks[kFieldBlockExtension]),
                       reinterpret_cast<uint8_t*>(blocks[kFieldBlockExtension2]),
                       reinterpret_cast<uint8_t*>(blocks[kFieldBlockControl]),
                       reinterpret_cast<uint8_t*>(blocks[kFieldBlockAttributes]), Multiplicity::kSingle};
  // The four bytes cleared on failure are the signature and length words at the head of each
  // record.
  const plat::STATUS status = BuildInto(field, chunk->Context, records);
  // A failed build leaves no record behind for a writer to take.
  if (status)
    for (int i = 0; i < kFieldBufferCount; ++i) std::memset(blocks[i], 0, 4);
  return status;
}
