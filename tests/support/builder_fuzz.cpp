/*
 * Turns lists of arbitrary texts and numbers into calls of the rich text builders and checks the
 * records that come out. CheckBuilderRun makes a note with a one-paragraph Body, binds an item and
 * a chunk to it, opens the record writer and picks one runner by kind. The runners lend pointers
 * into the input's strings to the chunk or the session, and take those back before they return. An
 * error status from a builder is reported as it is and is not a violation by itself; the output
 * records are walked either way.
 */
#include "tests/support/builder_fuzz.h"

#include <cstring>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/chunk_context.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_stream.h"
#include "tests/support/item_binding.h"
#include "richtext/model/action_context.h"

namespace testsupport {
namespace {

// An index past the end reads as empty text, so an input may hold fewer texts than a builder
// takes. The static string keeps the returned reference, and a c_str() taken from it, valid after
// the call.
const std::string& TextAt(const BuilderInput& in, size_t i) {
  static const std::string kEmpty;
  return i < in.texts.size() ? in.texts[i] : kEmpty;
}
uint32_t NumberAt(const BuilderInput& in, size_t i) { return i < in.numbers.size() ? in.numbers[i] : 0; }
// Lets an input tell a null argument from an empty one. The pointer lives only as long as `text`.
const char* OrNull(const std::string& text, bool present) { return present ? text.c_str() : nullptr; }

// A record of the output: its header's length is its own (its pad byte
// aside), and no record passes what the writer passes on.
std::string CheckRecord(const cdrecord_info* node) {
  const uint32_t length = node->record_length;
  if (length > kLongestConvertible) return "a record longer than the writer passes";
  uint32_t declared = 0;
  uint16_t signature = 0;
  if (ReadRecordHeader(node->data, length, &declared, &signature))
    return "a record whose header cannot be read (signature " + std::to_string(node->record_type) + ")";
  // A record held in 8 bytes may declare 8, or 7 with its pad byte; declaring 6 or 9 is a
  // violation.
  if (declared != length && declared + 1 != length)
    return "record " + std::to_string(signature) + " declares " + std::to_string(declared) + " bytes, holds " +
           std::to_string(length);
  return "";
}

// The definition's records stay within their blocks (with room for the
// byte that pads an odd one) and their lengths add up.
std::string CheckFieldBlocks(const KavelRTChunk* chunk) {
  for (int i = 0; i < kFieldBufferCount; ++i) {
    const auto* block = reinterpret_cast<const uint8_t*>(chunk->Context->FieldBuffers[i]);
    // A block that starts with a zero word counts as holding no record, so its length is not read.
    if (ReadWord(block) == 0) continue;
    // The spare byte is asked of even lengths too: in a block of 100 bytes a record of 99 passes
    // and one of 100 does not.
    if (ReadWord(block + 2) + 1u > FieldBlockSize(chunk->Context, i)) return "a field record past its block";
  }
  const auto* field = reinterpret_cast<const uint8_t*>(chunk->Context->FieldBuffers[kFieldBlockField]);
  if (ReadWord(field) != kSigField) return "";
  // 36 fixed bytes plus the six length words at these offsets must give the record's own length at
  // 2. With lengths 10 and 5 and four zeros, that word must be 51.
  uint32_t sum = 36;
  for (uint32_t at : {22u, 24u, 28u, 30u, 32u, 34u}) sum += ReadWord(field + at);
  if (sum != ReadWord(field + 2)) return "a field record whose lengths do not add up";
  return "";
}

// Members go in reverse order, so the item is destroyed before the session it was built with. The
// chunk is a plain pointer that the harness does not free; CheckBuilderRun deletes it.
struct Harness {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;
  rtaction_info context{};
};

// Builds the definition in the chunk's field blocks, checks those blocks, and only then has the
// records appended from them. The blocks must stay allocated until AppendFieldRecords is done.
[[nodiscard]] plat::STATUS RunField(Harness& h, const BuilderInput& in, std::string* violation) {
  FieldArguments field{};
  const std::string* t[10];
  for (size_t i = 0; i < 10; ++i) t[i] = &TextAt(in, i);
  field.name = t[0]->c_str();
  field.type = t[1]->c_str();
  field.kind = t[2]->c_str();
  field.default_formula = t[3]->c_str();
  // The lengths keep 16 bits: a text of 65537 bytes is passed with length 1.
  field.default_length = uint16_t(t[3]->size());
  field.translation_formula = t[4]->c_str();
  field.translation_length = uint16_t(t[4]->size());
  field.validation_formula = t[5]->c_str();
  field.validation_length = uint16_t(t[5]->size());
  field.choices = t[6]->c_str();
  field.choices_length = uint16_t(t[6]->size());
  field.description = t[7]->c_str();
  field.properties = t[8]->c_str();
  if (plat::STATUS status = AllocateFieldBlocks(h.chunk)) return status;
  plat::STATUS status = BuildFieldDefinition(h.item.get(), field, h.chunk);
  *violation = CheckFieldBlocks(h.chunk);
  // The blocks were checked whatever the build answered, but records are appended only after a
  // good build with intact blocks. A broken block is thus reported itself, not through records
  // made from it.
  if (!status && violation->empty()) {
    h.chunk->EventRetString[0] = const_cast<char*>(t[9]->c_str());
    h.chunk->LinkKind = uint16_t(NumberAt(in, 0) % 8);
    static const char* const kModes[] = {"Add", "Copy", "Raw", "Modify"};
    // Bits of the second number: 1 passes the name, 2 passes the kind, 4 sets the flag. So 5 gives
    // a name, a null kind and the flag. The third number picks the mode: 6 % 4 = 2 is "Raw".
    status = AppendFieldRecords(OrNull(*t[0], NumberAt(in, 1) & 1), OrNull(*t[2], NumberAt(in, 1) & 2),
                                int32_t(NumberAt(in, 1) & 4), kModes[NumberAt(in, 2) % 4], &h.context);
    h.chunk->EventRetString[0] = nullptr;
    h.chunk->LinkKind = 0;
  }
  FreeFieldBlocks(h.chunk);
  return status;
}

[[nodiscard]] plat::STATUS RunHotspot(Harness& h, const BuilderInput& in) {
  const std::string& code = TextAt(in, 0);
  // Code beyond the return area's size is cut off here. It travels as pointer and length, so zero
  // bytes inside it do not end it.
  const size_t code_length = code.size() < kReturnAreaSize ? code.size() : kReturnAreaSize;
  const std::string& label = TextAt(in, 2);
  return CreateButton(uint16_t(NumberAt(in, 0)), NumberAt(in, 1), label.empty() ? nullptr : label.c_str(),
                      uint16_t(label.size()), TextAt(in, 1).c_str(), 0, std::string_view(code.data(), code_length),
                      &h.context);
}

[[nodiscard]] plat::STATUS RunNotesLink(Harness& h, const BuilderInput& in) {
  // TextAt would not do here: a missing text must leave its slot null, while a text that is
  // present but empty gives an empty string.
  for (size_t i = 0; i < 6; ++i)
    h.chunk->EventRetString[i] = i < in.texts.size() ? const_cast<char*>(in.texts[i].c_str()) : nullptr;
  h.chunk->LinkKind = uint16_t(NumberAt(in, 0) % 6);
  // The second number serves twice: its low half goes here, its high half is the argument after
  // the link text. 0x00030010 gives 16 here and 3 there.
  h.context.number2 = int32_t(NumberAt(in, 1) & 0xFFFF);
  h.context.number3 = int32_t(NumberAt(in, 2) & 0xFFFF);
  h.context.number4 = int32_t(NumberAt(in, 3) & 0xFFFF);
  const std::string& text = TextAt(in, 6);
  const plat::STATUS status = CreateNotesLink(OrNull(text, in.texts.size() > 6), uint16_t(NumberAt(in, 1) >> 16),
                                              &h.context, 0, int32_t(NumberAt(in, 4) & 1));
  // The slots only borrowed the input's strings, so they are cleared before the chunk is used or
  // deleted later.
  for (char*& slot : h.chunk->EventRetString) slot = nullptr;
  h.chunk->LinkKind = 0;
  return status;
}

// The two lengths come from the numbers and not from the strings, so they can differ from the real
// sizes. The options are lent to the session's globals for this one call.
[[nodiscard]] plat::STATUS RunUrlLink(Harness& h, const BuilderInput& in) {
  h.session.Globals->GlobalProperties = TextAt(in, 2).c_str();
  const plat::STATUS status =
      CreateURLLinkRun(TextAt(in, 0).c_str(), uint16_t(NumberAt(in, 0)), TextAt(in, 1).c_str(),
                       uint16_t(NumberAt(in, 1)), &h.context, int32_t(NumberAt(in, 2) & 1));
  h.session.Globals->GlobalProperties = nullptr;
  return status;
}

}  // namespace

const char* BuilderKindName(BuilderKind kind) {
  static const char* const kNames[] = {"field", "hotspot", "notes link", "URL link"};
  // The remainder keeps the index inside the table: kCount, which is 4, gives "field".
  return kNames[size_t(kind) % std::size(kNames)];
}

BuilderOutcome CheckBuilderRun(TestDatabase& db, const BuilderInput& in) {
  BuilderOutcome outcome;
  // A note in memory only: nothing is stored.
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) {
    outcome.violation = "no note";
    return outcome;
  }
  const Bytes body = CdStream::TextParagraphs({"x"}).ItemValue();
  // The item value begins with its type word. That word is passed as the type, and the value
  // proper starts 2 bytes later and is 2 bytes shorter.
  if (plat::ItemAppend(note, 0, "Body", 4, ReadWord(body.data()), body.data() + 2, uint32_t(body.size() - 2))) {
    plat::NoteClose(note);
    outcome.violation = "no body";
    return outcome;
  }
  {
    // The inner block ends the harness, and with it the item bound to the note, before the note is
    // closed.
    Harness h;
    h.item = std::make_unique<KavelRTItem>(&h.session);
    BindItem(*h.item, note, "Body");
    h.chunk = new KavelRTChunk(&h.session, h.item.get());
    h.chunk->DefineChunk(nullptr, "Everything");
    h.context.session = &h.session;
    h.context.chunk = h.chunk;
    if (InitRecordWriter(&h.context.writer, &h.session, h.item.get()) == 0) {
      switch (in.kind) {
        case BuilderKind::kField: outcome.status = RunField(h, in, &outcome.violation); break;
        case BuilderKind::kHotspot: outcome.status = RunHotspot(h, in); break;
        case BuilderKind::kNotesLink: outcome.status = RunNotesLink(h, in); break;
        default: outcome.status = RunUrlLink(h, in); break;
      }
      // Stops after the first violation, and the record that breaks the rule is counted: if the
      // third is bad, `records` is 3. A violation already found in the field blocks skips the walk
      // and leaves 0.
      for (const cdrecord_info* node = h.item->Backend->OutputRecords ? h.item->Backend->OutputRecords->first_record : nullptr;
           node && outcome.violation.empty(); node = node->next, ++outcome.records)
        outcome.violation = CheckRecord(node);
    }
    // The chunk was built on the item and the session, so it goes first, while both still exist.
    delete h.chunk;
  }
  plat::NoteClose(note);
  return outcome;
}

}  // namespace testsupport
