// Form bodies for tests: field records with compiled formulas, text and
// paragraph records, and a form note holding them as "$Body".
#pragma once
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace form_test {

inline void Word(std::string* out, size_t at, uint16_t v) {
  (*out)[at] = static_cast<char>(v & 0xFF);
  (*out)[at + 1] = static_cast<char>(v >> 8);
}

inline std::string Compile(const std::string& text) {
  if (text.empty()) return {};
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  if (plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &handle, &length) != plat::NOERROR)
    return {};
  std::string compiled(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return compiled;
}

enum : uint16_t { kEditable = 0x008A, kComputed = 0x0188, kComputedForDisplay = 0x0180, kWhenComposed = 0x0080 };

struct FieldSpec {
  explicit FieldSpec(std::string field, uint16_t kind = kEditable) : name(std::move(field)), flags(kind) {}
  std::string name;
  uint16_t flags = kEditable;
  uint16_t data_type = 0x0500;  // text; 0x0001 rich text
  std::string default_formula;  // formula texts, compiled here ("" = none)
  std::string translation;
  std::string validation;
  std::string raw_default;      // compiled bytes given as they are
  uint32_t font_id = 0;
  uint16_t list_delimiters = 0;
  std::string choices;          // the keyword-choice part as stored, after the name
};

// A field record (0xFF8A) as stored, with its pad byte.
inline std::string FieldRecord(const FieldSpec& f) {
  const std::string dv = f.raw_default.empty() ? Compile(f.default_formula) : f.raw_default;
  const std::string it = Compile(f.translation), iv = Compile(f.validation);
  std::string r(36, '\0');
  Word(&r, 0, 0xFF8A);
  Word(&r, 4, f.flags);
  Word(&r, 6, f.data_type);
  Word(&r, 8, f.list_delimiters);
  std::memcpy(r.data() + 18, &f.font_id, 4);
  Word(&r, 22, static_cast<uint16_t>(dv.size()));
  Word(&r, 24, static_cast<uint16_t>(it.size()));
  Word(&r, 28, static_cast<uint16_t>(iv.size()));
  Word(&r, 30, static_cast<uint16_t>(f.name.size()));
  Word(&r, 34, static_cast<uint16_t>(f.choices.size()));
  r += dv + it + iv + f.name + f.choices;
  Word(&r, 2, static_cast<uint16_t>(r.size()));
  if (r.size() & 1) r.push_back('\0');
  return r;
}

inline std::string TextRecord(const std::string& text, uint32_t font = 0x0A000001) {
  std::string r(8, '\0');
  Word(&r, 0, 0xFF85);
  Word(&r, 2, static_cast<uint16_t>(8 + text.size()));
  std::memcpy(r.data() + 4, &font, 4);
  r += text;
  if (r.size() & 1) r.push_back('\0');
  return r;
}

inline std::string PabDefinition(uint16_t id) {
  std::string r(70, '\0');
  Word(&r, 0, 0xFF82);
  Word(&r, 2, 70);
  Word(&r, 4, id);
  Word(&r, 14, 1440);
  Word(&r, 18, 1440);
  return r;
}

inline std::string Paragraph(uint16_t pab_id) {
  std::string r{static_cast<char>(129), 2, static_cast<char>(131), 4, 0, 0};
  Word(&r, 4, pab_id);
  return r;
}

// Stores a form whose "$Body" holds the records; returns its note ID.
inline plat::NOTEID AddForm(plat::DBHANDLE db, const std::string& name, const std::string& body) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db, &note) != plat::NOERROR) return 0;
  // Any step that fails leaves no form: the answer is 0.
  const uint16_t note_class = plat::NOTE_CLASS_FORM;
  plat::STATUS status = plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);
  if (!status) status = plat::ItemSetText(note, "$TITLE", name.data(), static_cast<uint16_t>(name.size()));
  if (!status && !body.empty())
    status = plat::ItemAppend(note, 0, "$Body", 5, plat::TYPE_COMPOSITE, body.data(), static_cast<uint32_t>(body.size()));
  if (!status) status = plat::NoteUpdate(note, 0);
  plat::NOTEID id = 0;
  if (!status && plat::NoteGetHeader(note, plat::NOTE_ID, &id) != plat::NOERROR) id = 0;
  plat::NoteClose(note);
  return id;
}

}  // namespace form_test
