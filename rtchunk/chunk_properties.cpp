// Named properties of a chunk, read and written through the chunk property
// table: the chunk answers a few itself and asks the engine for the rest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/script_member_codes.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_levels.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_search.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

// Where a row's answer is found.
enum : uint16_t {
  kPlaceReturnArea = 0,
  kPlaceScratch1 = 1,
  kPlaceScratch2 = 2,
  kPlaceScratch3 = 3,
  kPlaceReturnArea2 = 10,
  kPlaceTrue1 = 11,
  kPlaceTrue2 = 12,
  kPlaceTrue3 = 13,
  kPlaceTruth = 14,
  kPlaceFirstRecord = 15,
  kPlaceLastRecord = 16,
  kPlaceChunkFlag = 17,
  kPlaceRecordType = 18,
  kPlaceNumber3 = 19,
  kPlacePabId = 20,
};

// Property IDs the chunk answers or sets itself.
enum : uint16_t {
  kIdActionFormula = 2301,
  kIdButtonText = 2303,
  kIdDefinition = 2306,
  kIdExists = 2315,
  kIdTargetType = 2348,
  kIdTableProperty = 2414,
  kIdCellColor = 2606,
  kIdUnformattedText = 2610,
  kIdPassthruHTML = 2612,
  kIdTargetColumn = 2602,
  kIdTargetRow = 2603,
  kIdTargetNth = 2623,
  kIdUnzoomedDefinition = 2335,
};

constexpr size_t kErrorText = 1024;
constexpr uint16_t kNumberMode = 1;


char* ScratchOf(RAZAviZiredod* session, uint16_t kind) {
  switch (kind) {
    case kPlaceScratch1: case kPlaceTrue1: return session->ScratchText1;
    case kPlaceScratch2: case kPlaceTrue2: return session->ScratchText2;
    case kPlaceScratch3: case kPlaceTrue3: case kPlaceNumber3: return session->ScratchText3;
    default: return nullptr;
  }
}

void EmptyPlace(RAZAviZiredod* session, uint16_t kind) {
  SessionGlobals* g = session->Globals;
  if (char* scratch = ScratchOf(session, kind)) scratch[0] = '\0';
  switch (kind) {
    case kPlaceReturnArea: case kPlaceReturnArea2:
      session->ReturnArea[0] = '\0';
      session->ReturnLength = 0;
      break;
    case kPlaceTruth: g->PropertyTruth = 0; break;
    case kPlaceFirstRecord: case kPlaceLastRecord:
      g->TargetFirstRecord = 0;
      g->TargetLastRecord = 0;
      break;
    case kPlaceRecordType: g->TargetRecordType = 0; break;
    case kPlacePabId: g->PABID = 0; break;
    default: break;
  }
}

// An answer: a text (with its length), a number, or both.
struct Answer {
  bool has_text = false;
  const char* text = "";
  size_t length = 0;
  bool has_number = false;
  double number = 0;
};

Answer TextAnswer(const char* text, size_t length) { return {true, text ? text : "", text ? length : 0, false, 0}; }
Answer TextAnswer(const char* text) { return TextAnswer(text, text ? std::strlen(text) : 0); }
Answer NumberAnswer(double number) { return {false, "", 0, true, number}; }

bool IsTrueText(const char* text) { return EqualsNoCase(text, std::strlen(text), "TRUE", 4); }

// The answer the row's place holds after its request.
Answer PlaceAnswer(RAZAviZiredod* session, uint16_t kind) {
  const SessionGlobals* g = session->Globals;
  switch (kind) {
    case kPlaceReturnArea: case kPlaceReturnArea2: {
      const size_t length = session->ReturnLength ? session->ReturnLength : std::strlen(session->ReturnArea);
      return TextAnswer(session->ReturnArea, length < kReturnAreaSize ? length : kReturnAreaSize - 1);
    }
    case kPlaceScratch1: case kPlaceScratch2: case kPlaceScratch3: {
      char* scratch = ScratchOf(session, kind);
      scratch[kScratchTextSize - 1] = '\0';
      return TextAnswer(scratch);
    }
    case kPlaceTrue1: case kPlaceTrue2: case kPlaceTrue3: {
      char* scratch = ScratchOf(session, kind);
      scratch[kScratchTextSize - 1] = '\0';
      Answer a = TextAnswer(scratch);
      a.has_number = true;
      a.number = IsTrueText(scratch) ? 1 : 0;
      return a;
    }
    case kPlaceTruth: return NumberAnswer(g->PropertyTruth);
    case kPlaceFirstRecord: return NumberAnswer(g->TargetFirstRecord);
    case kPlaceLastRecord: return NumberAnswer(g->TargetLastRecord);
    case kPlaceRecordType: return NumberAnswer(g->TargetRecordType);
    case kPlacePabId: return NumberAnswer(g->PABID);
    case kPlaceNumber3: {
      char* scratch = session->ScratchText3;
      scratch[kScratchTextSize - 1] = '\0';
      Answer a = TextAnswer(scratch);
      a.has_number = true;
      a.number = std::strtod(scratch, nullptr);
      return a;
    }
    default: return TextAnswer("");
  }
}

// The integer form the number places write as text.
const char* NumberFormat(uint16_t kind) {
  if (kind == kPlaceTruth) return "%u";
  if (kind == kPlaceFirstRecord || kind == kPlaceLastRecord || kind == kPlaceRecordType || kind == kPlacePabId)
    return "%ld";
  return "%f";
}

void Request(KavelRTChunk* chunk, uint16_t action, uint32_t n1, uint32_t n2, const char* text1, const char* text2,
             const char* sub_definition) {
  chunk->AlterRichText(action, n1, n2, 0, 0, const_cast<char*>(text1), const_cast<char*>(text2), sub_definition,
                       nullptr);
}

Answer CellColorAnswer(KavelRTChunk* chunk, const property_info& row, const char* sub_definition) {
  RAZAviZiredod* session = chunk->Session;
  SessionGlobals* g = session->Globals;
  g->ColorRGB = 0;
  g->ColorIndex = 0;
  g->cell_colour_found = 0;
  Request(chunk, row.get_action, row.id, 0, nullptr, nullptr, sub_definition);
  char* text = session->ScratchText1;
  // A cell without a background colour of its own has no colour to name.
  if (!g->cell_colour_found) {
    text[0] = '\0';
    return TextAnswer(text);
  }
  uint32_t rgb = g->ColorRGB;
  if (!rgb && g->ColorIndex < kPaletteSize) rgb = PaletteColor(g->ColorIndex);
  std::snprintf(text, kScratchTextSize, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return TextAnswer(text);
}

// The bytes of at most `characters` characters of the text.
size_t BytesOfCharacters(RAZAviZiredod* session, const char* text, size_t length, size_t characters) {
  uint32_t bytes = 0;
  if (plat::NlsStringBytes(ProcessCharsetInfo(session), text, uint32_t(length), uint32_t(characters), &bytes))
    return length < characters ? length : characters;
  return bytes < length ? bytes : length;
}

// The answer of a row the chunk gives itself; false for the others.
bool OwnAnswer(KavelRTChunk* chunk, const property_info& row, const char* text2, const char* sub_definition,
               uint16_t size, Answer* answer) {
  RAZAviZiredod* session = chunk->Session;
  if (uint16_t* flag = ChunkSearchSwitch(chunk, row.id)) {
    *answer = NumberAnswer(*flag ? 1 : 0);
    return true;
  }
  switch (row.id) {
    case kIdActionFormula:
      Request(chunk, row.get_action, row.id, 0, nullptr, text2, sub_definition);
      if (session->ReturnLength) DecompileReturnArea(session);
      *answer = TextAnswer(session->ReturnArea, session->ReturnLength);
      return true;
    case kIdButtonText: {
      Request(chunk, row.get_action, row.id, 0, nullptr, text2, sub_definition);
      const size_t length = session->ReturnLength ? session->ReturnLength : std::strlen(session->ReturnArea);
      *answer = TextAnswer(session->ReturnArea, BytesOfCharacters(session, session->ReturnArea, length, size));
      return true;
    }
    case kIdDefinition: *answer = TextAnswer(chunk->Definition); return true;
    // The definition before any zoom: the chunk's own text, as the
    // definition is while nothing is zoomed.
    case kIdUnzoomedDefinition:
      *answer = TextAnswer(chunk->UnzoomedDefinition ? chunk->UnzoomedDefinition : chunk->Definition);
      return true;
    case kIdExists: *answer = NumberAnswer(chunk->Exists()); return true;
    case kIdTargetType: {
      const chunkdef_info* last = LastChunkLevel(chunk);
      const bool named = last && (last->relation == CHUNK_REL_CONTAINS || last->relation == CHUNK_REL_STARTS_WITH);
      *answer = TextAnswer(named ? ChunkTypeName(chunk->LastLevelType, "") : "");
      return true;
    }
    case kIdTargetColumn: case kIdTargetRow: case kIdTargetNth: *answer = NumberAnswer(0); return true;
    case kIdCellColor: *answer = CellColorAnswer(chunk, row, sub_definition); return true;
    case kIdUnformattedText:
      Request(chunk, row.get_action, row.id, 1, nullptr, text2, sub_definition);
      *answer = PlaceAnswer(session, kPlaceReturnArea);
      return true;
    case kIdTableProperty: *answer = TextAnswer(chunk->GetTableProperties(row.get_action, 0, sub_definition)); return true;
    default: return false;
  }
}

// The engine request that reads the row: its get code, or for the rows
// without one that the engine answers by ID (inside a hotspot, record type),
// the ID.
uint16_t ReadAction(const property_info& row) { return row.get_action ? row.get_action : row.id; }

uint16_t CopyOut(const char* text, size_t length, char* buffer, uint16_t size) {
  if (!buffer || !size) return 0;
  if (length > size_t(size - 1)) length = size - 1;
  std::memmove(buffer, text, length);
  buffer[length] = '\0';
  return uint16_t(length);
}

// Refuses rows that cannot be set, with their message: true when refused.
// A read-only row leaves error 20015 in the chunk.
bool RefusedForSetting(KavelRTChunk* chunk, const property_info& row) {
  RAZAviZiredod* session = chunk->Session;
  const char* format = nullptr;
  if (row.read_only) {
    format = "%s: Unable to set read-only property '%s'";
    chunk->Error = kStatusPropertyReadOnly;
  } else if (!row.enabled && !row.set_action) {
    format = "%s: No handler enabled to set property '%s'";
  }
  if (!format) return false;
  std::snprintf(session->MessageText, kMessageTextSize, format, session->ProductName, row.name);
  ShowStatusMessage(session->MessageText);
  return true;
}

// A formula compiled into the return area and sent with its compiled
// length. One that does not compile is refused with error 20017 (an action
// formula's with the message shown): its text sent as a compiled formula
// would replace the one in force with bytes no reader understands.
bool SendCompiled(KavelRTChunk* chunk, const property_info& row, const char* value, size_t length,
                  const char* sub_definition) {
  RAZAviZiredod* session = chunk->Session;
  if (!length && row.id == kIdActionFormula) {
    // An action hotspot keeps an action: there is no empty one to set.
    chunk->Error = kStatusMissingArgument;
    return false;
  }
  if (!length) {
    session->ReturnLength = 0;
  } else if (const uint16_t status = CompileFormulaToReturnArea(session, value, uint32_t(length))) {
    if (row.id == kIdActionFormula) ShowFormulaError(session, status);
    chunk->Error = kStatusMissingArgument;
    return false;
  }
  chunk->Status = 0;
  Request(chunk, row.set_action, row.id, session->ReturnLength, session->ReturnArea, nullptr, sub_definition);
  session->ReturnLength = 0;
  return true;
}

int SetRow(KavelRTChunk* chunk, const property_info& row, const char* value, size_t length,
           const char* sub_definition) {
  RAZAviZiredod* session = chunk->Session;
  // Formulas go compiled, the action formula from the return area and the
  // hide formula too (an empty one removes it).
  if (row.id == kIdActionFormula || row.set_action == kActionParagraphHideFormula)
    return SendCompiled(chunk, row, value, length, sub_definition) && chunk->Status == 0 ? 1 : 0;
  if (row.set_action == kActionChangeDoclinks)
    return SetLinkProperty(chunk, row.id, std::string(value, length).c_str(), sub_definition) == 0 ? 1 : 0;
  chunk->Status = 0;
  if (row.id == kIdCellColor) {
    // A text that is no colour would colour the cells black.
    SessionGlobals* g = session->Globals;
    uint16_t flags = 0;
    if (ParseColor(value, ClientPreference(session), &g->ColorIndex, &g->ColorRGB, &flags) != 0) {
      chunk->Error = kStatusMissingArgument;
      return 0;
    }
    Request(chunk, row.set_action, flags, uint32_t(length), value, nullptr, sub_definition);
  } else {
    Request(chunk, row.set_action, row.id, uint32_t(length), value, nullptr, sub_definition);
  }
  return chunk->Status == 0 ? 1 : 0;
}

// The first settable row (in table order) that the Name=value list names,
// and its value.
const property_info* FirstListedRow(RAZAviZiredod* session, const char* list, std::string* value) {
  for (const property_info& row : ChunkPropertyTable()) {
    if (!row.name) break;
    if (!row.set_action) continue;
    char* key = session->ScratchText2;
    std::snprintf(key, kScratchTextSize, "%s=", row.name);
    // The value is read at its own length: a scratch text would cut it.
    const uint16_t room = ShortTextLength(list);
    std::string found(room + 1, '\0');
    if (!GetOptionValueN(list, key, found.data(), room)) continue;
    found.resize(std::strlen(found.c_str()));
    *value = std::move(found);
    return &row;
  }
  return nullptr;
}

}  // namespace

// The compiled formula of the return area turned back into its text there;
// "*** Error: " and the platform's text when that fails.
void DecompileReturnArea(RAZAviZiredod* session) {
  plat::DHANDLE text = 0;
  uint32_t length = 0;
  const plat::STATUS status = plat::FormulaDecompile(session->ReturnArea, session->ReturnLength, &text, &length);
  if (status) {
    char message[kErrorText + 1];
    plat::StatusText(plat::STATUS(status & 0x3FFF), message, sizeof message);
    std::snprintf(session->ReturnArea, kReturnAreaSize, "*** Error: %s", message);
  } else {
    const char* formula = static_cast<const char*>(plat::MemLock(text));
    if (length >= kReturnAreaSize) length = kReturnAreaSize - 1;
    if (formula) std::memcpy(session->ReturnArea, formula, length);
    session->ReturnArea[formula ? length : 0] = '\0';
    plat::MemUnlock(text);
    plat::MemFree(text);
  }
  session->ReturnLength = uint16_t(std::strlen(session->ReturnArea));
}

uint16_t KavelRTChunk::GetPropertyInternal(const char* name, char* buffer, uint16_t size, double* number,
                                           uint16_t mode, const char* text2, const char* sub_definition) {
  return Guarded(this, [&]() -> uint16_t {
    if (buffer && size) buffer[0] = '\0';
    if (number) *number = 0;
    const property_info* row = name ? FindChunkProperty(name) : nullptr;
    if (!row || !Session) return 0;
    EmptyPlace(Session, row->kind);
    Answer answer;
    const bool own = OwnAnswer(this, *row, text2, sub_definition, size, &answer);
    if (!own) {
      Request(this, ReadAction(*row), row->id, 0, nullptr, text2, sub_definition);
      answer = PlaceAnswer(Session, row->kind);
    }
    if (!answer.has_text) {
      // Numbers the chunk answers itself are written with "%f"; the engine's
      // counters and IDs as integers.
      char* formatted = Session->MessageText;
      const char* format = own ? "%f" : NumberFormat(row->kind);
      if (format[1] == 'f') std::snprintf(formatted, kMessageTextSize, "%f", answer.number);
      else if (format[1] == 'u') std::snprintf(formatted, kMessageTextSize, "%u", unsigned(answer.number));
      else std::snprintf(formatted, kMessageTextSize, "%ld", long(answer.number));
      answer.text = formatted;
      answer.length = std::strlen(formatted);
    } else if (!answer.has_number) {
      answer.number = std::strtod(std::string(answer.text, answer.length).c_str(), nullptr);
    }
    if (number) *number = answer.number;
    if (mode == kNumberMode) return 0;
    return CopyOut(answer.text, answer.length, buffer, size);
  });
}

double KavelRTChunk::GetPropertyNumber(const char* name) {
  return Guarded(this, [&]() -> double {
    return GetPropertyNumber(name, nullptr);
  }, 0);
}

double KavelRTChunk::GetPropertyNumber(const char* name, const char* sub_definition) {
  return Guarded(this, [&]() -> double {
    double number = 0;
    GetPropertyInternal(name, nullptr, 0, &number, kNumberMode, nullptr, sub_definition);
    return number;
  }, 0);
}

uint16_t KavelRTChunk::GetPropertyText(const char* name, char* buffer, uint16_t size) {
  return Guarded(this, [&]() -> uint16_t {
    return GetPropertyText(name, buffer, size, nullptr);
  });
}

uint16_t KavelRTChunk::GetPropertyText(const char* name, char* buffer, uint16_t size, const char* sub_definition) {
  return Guarded(this, [&]() -> uint16_t {
    return GetPropertyInternal(name, buffer, size, nullptr, 0, nullptr, sub_definition);
  });
}

uint16_t KavelRTChunk::GetPropertyText(const char* name, char* buffer, uint16_t size, const char* unused1,
                                       const char* unused2) {
  return Guarded(this, [&]() -> uint16_t {
    return GetPropertyText(name, buffer, size, unused1, unused2, nullptr);
  });
}

uint16_t KavelRTChunk::GetPropertyText(const char* name, char* buffer, uint16_t size, const char*, const char*,
                                       const char* sub_definition) {
  return Guarded(this, [&]() -> uint16_t {
    const uint16_t length = GetPropertyInternal(name, buffer, size, nullptr, 0, nullptr, sub_definition);
    if (length || !buffer || !size) return length;
    return uint16_t(std::strlen(buffer));
  });
}

uint16_t KavelRTChunk::SetPropertyNumber(const char* name, double value) {
  return Guarded(this, [&]() -> uint16_t {
    return SetPropertyNumber(name, value, nullptr);
  });
}

uint16_t KavelRTChunk::SetPropertyNumber(const char* name, double value, const char* sub_definition) {
  return Guarded(this, [&]() -> uint16_t {
    const property_info* row = name ? FindChunkProperty(name) : nullptr;
    if (!row || !Session) return 0;
    if (RefusedForSetting(this, *row)) return 0;
    if (row->id == kIdExists) return 0;
    if (uint16_t* flag = ChunkSearchSwitch(this, row->id)) {
      *flag = WholeNumberLow16(value);
      return 1;
    }
    Status = 0;
    if (row->id == kIdPassthruHTML) {
      Request(this, kActionPassthruSet, uint32_t(WholeNumberWrapped(value)), 0, nullptr, nullptr, sub_definition);
      Request(this, kActionPassthruHTML, 0, 0, nullptr, nullptr, sub_definition);
      return Status == 0 ? 1 : 0;
    }
    // Text places say whether the value is set: "TRUE" for any value but 0.
    if (char* scratch = row->kind <= kPlaceScratch3 ? ScratchOf(Session, row->kind) : nullptr)
      std::strcpy(scratch, value != 0 ? "TRUE" : "FALSE");
    Request(this, row->set_action, row->id, WholeNumberLow16(value), nullptr, nullptr, sub_definition);
    return Status == 0 ? 1 : 0;
  });
}

int KavelRTChunk::SetPropertyText(const char* name, const char* value, uint16_t length) {
  return Guarded(this, [&]() -> int {
    return SetPropertyText(name, value, length, nullptr);
  }, 0);
}

int KavelRTChunk::SetPropertyText(const char* name, const char* value, uint16_t length, const char* sub_definition) {
  return Guarded(this, [&]() -> int {
    if (!name || !Session) return 0;
    if (!value) {
      if (!std::strchr(name, '=')) return 0;
      // A list of Name=value pairs: the first settable row it names.
      std::string listed;
      const property_info* row = FirstListedRow(Session, name, &listed);
      if (!row || RefusedForSetting(this, *row)) return 0;
      return SetRow(this, *row, listed.c_str(), listed.size(), sub_definition);
    }
    const property_info* row = FindChunkProperty(name);
    if (!row || RefusedForSetting(this, *row)) return 0;
    // The host's text as far as the length it gives (0: to its NUL), in a
    // text of its own: the readers behind the rows' requests (paragraph and
    // font strings, colours, link values) read up to a terminator, and the
    // host's bytes past the length are not theirs.
    const std::string given(value, length ? GivenTextLength(value, length) : std::strlen(value));
    return SetRow(this, *row, given.c_str(), given.size(), sub_definition);
  }, 0);
}

uint16_t* ChunkSearchSwitch(KavelRTChunk* chunk, uint32_t id) {
  using namespace script_codes::chunk;
  switch (id) {
    case kPropTextWildcards: return &chunk->TextWildcards;
    case kPropCaseSensitive: return &chunk->CaseSensitive;
    case kPropSearchWordBoundaries: return &chunk->SearchWordBoundaries;
    case kPropSetImpliedProperties: return &chunk->SetImpliedProperties;
    case kPropAccentSensitive: return &chunk->AccentSensitive;
    case kPropRegularExpression: return &chunk->RegularExpression;
    default: return nullptr;
  }
}
