// The item's properties by name: numbers and switches, and texts, found in
// the item's property table and handled by the row's ID.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/script_member_codes.h"
#include "richtext/engine/engine.h"
#include "rtitem/item_texts.h"
#include "rtitem/whole_number.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

using namespace script_codes::item;

constexpr double kTwipsPerInch = 1440.0;

// The 16-bit switch field of a switch row, or null.
uint16_t* SwitchField(KavelRTItem* item, uint16_t id) {
  switch (id) {
    case kPropAutoMergeText: return &item->AutoMergeText;
    case kPropAutoSave: return &item->AutoSave;
    case kPropIsConnected: return &item->IsConnected;
    case kPropModified: return &item->Modified;
    case kPropPermanentPen: return &item->PermanentPen;
    case kPropForceToWindow: return item->Backend ? &item->Backend->ForceToWindow : nullptr;
    case kPropCacheRecords: return &item->CacheRecords;
    case kPropImportNativeImages: return &item->ImportNativeImages;
    case kPropSuppressMessages: return &item->SuppressMessages;
    case kPropCacheLinkMatching: return &item->CacheLinkMatching;
    case kPropAutoDecrypt: return &item->AutoDecrypt;
    default: return nullptr;
  }
}

// The text property fields, read and written by value: several lie at
// offsets of the host's layout that their type does not align to.
// Whether the ID names one, with its shared default.
bool IsTextField(uint16_t id, const char** shared_default) {
  switch (id) {
    case kPropHighlightFont: *shared_default = kDefaultHighlightFont; return true;
    case kPropHyperLinkFont: *shared_default = kDefaultBlueUnderline; return true;
    case kPropPermanentPenFont: *shared_default = kDefaultBlueBold; return true;
    case kPropURLFont: *shared_default = kDefaultBlueUnderline; return true;
    case kPropImportExportFile: *shared_default = kDefaultImportExportFile; return true;
    case kPropActionHotspotFont: *shared_default = kDefaultActionFont; return true;
    case kPropPopUpFont: *shared_default = kDefaultPopUpFont; return true;
    default: return false;
  }
}

char* TextFieldValue(const KavelRTItem* item, uint16_t id) {
  switch (id) {
    case kPropHighlightFont: return item->HighlightFont;
    case kPropHyperLinkFont: return item->HyperlinkFont;
    case kPropPermanentPenFont: return item->PermanentPenFont;
    case kPropURLFont: return item->URLFont;
    case kPropImportExportFile: return item->ImportExportFile;
    case kPropActionHotspotFont: return item->ActionHotspotFont;
    case kPropPopUpFont: return item->PopUpFont;
    default: return nullptr;
  }
}

void SetTextFieldValue(KavelRTItem* item, uint16_t id, char* text) {
  switch (id) {
    case kPropHighlightFont: item->HighlightFont = text; break;
    case kPropHyperLinkFont: item->HyperlinkFont = text; break;
    case kPropPermanentPenFont: item->PermanentPenFont = text; break;
    case kPropURLFont: item->URLFont = text; break;
    case kPropImportExportFile: item->ImportExportFile = text; break;
    case kPropActionHotspotFont: item->ActionHotspotFont = text; break;
    case kPropPopUpFont: item->PopUpFont = text; break;
    default: break;
  }
}

// The note item that holds a formula property, or null.
const char* FormulaItemName(uint16_t id) {
  switch (id) {
    case kPropWebQueryOpen: return "$WEBQueryOpen";
    case kPropWebQuerySave: return "$WEBQuerySave";
    case kPropWindowTitle: return "$WindowTitle";
    case kPropHTMLHeadContent: return "$HTMLHeadTag";
    default: return nullptr;
  }
}

// Shows the refusal for a row that cannot be set: true when refused.
bool RefusedForSetting(KavelRTItem* item, const itemproperty_info& row) {
  const char* format = nullptr;
  if (row.read_only) format = "%s: Unable to set read-only property '%s'";
  else if (!row.enabled && !row.option_flag) format = "%s: No handler enabled to set property '%s'";
  if (!format) return false;
  RAZAviZiredod* session = item->Session;
  if (session) {
    std::snprintf(session->ReturnArea, kReturnAreaSize, format, session->ProductName, row.name);
    ShowStatusMessage(session->ReturnArea);
  }
  return true;
}

// Fills the session's return area with the property's text; its length.
// How many of the text's first bytes, at most `limit`, hold whole
// characters of the platform's set.
size_t WholeCharacters(RAZAviZiredod* session, const char* text, size_t length, size_t limit) {
  return plat::WholeCharacterLength(ProcessCharsetInfo(session), std::string_view(text, length), limit);
}

size_t ItemPropertyText(KavelRTItem* item, uint16_t id) {
  RAZAviZiredod* session = item->Session;
  char* out = session->ReturnArea;
  out[0] = 0;
  const char* shared_default = nullptr;
  const char* text = nullptr;
  if (IsTextField(id, &shared_default)) text = TextFieldValue(item, id);
  else if (id == kPropFieldName) text = item->FieldName;
  else if (id == kPropFilePath) text = item->FilePath;
  else if (id == kPropServer) text = item->Server;
  else if (id == kPropClientPreference)
    text = item->Backend && item->Backend->client_preference == 0 ? "Web" : "Notes";
  if (text) {
    const size_t length = WholeCharacters(session, text, std::strlen(text), kReturnAreaSize - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
  } else if (id == kPropNoteID) {
    std::snprintf(out, kReturnAreaSize, "%" PRIx32, item->NoteID);
  } else if (const char* formula_item = FormulaItemName(id)) {
    if (item->IsConnected) item->GetFormulaItem(formula_item, out);
  }
  return std::strlen(out);
}

}  // namespace

double KavelRTItem::GetPropertyNumber(const char* name) {
  return Guarded(this, [&]() -> double {
    const itemproperty_info* row = name ? FindItemProperty(name) : nullptr;
    if (!row || !row->enabled) return 0;
    if (const uint16_t* field = SwitchField(this, row->id)) return *field;
    switch (row->id) {
      case kPropContainerType: return GetContainerType();
      case kPropHandle: return Handle;
      case kPropDefaultTableWidth: return DefaultTableWidth / kTwipsPerInch;
      default: return 0;
    }
  }, 0.0);
}

uint16_t KavelRTItem::SetPropertyNumber(const char* name, double value) {
  return Guarded(this, [&]() -> uint16_t {
    const itemproperty_info* row = name ? FindItemProperty(name) : nullptr;
    if (!row || RefusedForSetting(this, *row)) return 0;
    if (uint16_t* field = SwitchField(this, row->id)) {
      *field = WholeNumberLow16(value) ? 1 : 0;
      if (row->id == kPropSuppressMessages) SetMessageSuppression(Session, SuppressMessages);
    } else if (row->id == kPropDefaultTableWidth) {
      // Twips in 16 bits: a width past what they hold keeps the largest.
      const double twips = value * kTwipsPerInch;
      DefaultTableWidth = !(twips > 0) ? 0 : twips >= 65535.0 ? uint16_t(65535) : uint16_t(twips);
    }
    return 0;
  });
}

uint16_t KavelRTItem::GetPropertyText(const char* name, char* destination, uint16_t size) {
  return Guarded(this, [&]() -> uint16_t {
    if (destination && size) destination[0] = 0;
    const itemproperty_info* row = name ? FindItemProperty(name) : nullptr;
    if (!row || !Session) return 0;
    size_t length = ItemPropertyText(this, row->id);
    if (!destination || !size) return 0;
    // The destination holds `size` bytes, its terminator among them; a
    // longer text is cut between two characters.
    length = WholeCharacters(Session, Session->ReturnArea, length, size_t(size) - 1);
    if (destination != Session->ReturnArea) std::memcpy(destination, Session->ReturnArea, length);
    destination[length] = 0;
    return uint16_t(length);
  });
}

int KavelRTItem::SetPropertyText(const char* name, const char* value, uint16_t length) {
  return Guarded(this, [&]() -> int {
    if (!name) return 0;
    // An option string of Name=value pairs: no row can be set that way.
    if (!value) return std::strchr(name, '=') ? 1 : 0;
    if (length == 0) length = ShortTextLength(value);
    const itemproperty_info* row = FindItemProperty(name);
    if (!row || RefusedForSetting(this, *row)) return 0;
    const char* shared_default = nullptr;
    if (IsTextField(row->id, &shared_default)) {
      SetTextFieldValue(this, row->id,
                        SetPropertyTextWithDefault(value, length, TextFieldValue(this, row->id), shared_default));
    } else if (const char* formula_item = FormulaItemName(row->id)) {
      if (!Handle) return 0;  // no note to hold the formula: nothing is set
      (void)SetFormulaItem(formula_item, value, length);  // a refusal is shown and left in Error
    } else if (row->id == kPropClientPreference) {
      const uint32_t preference = length == 3 && EqualNoCase(value, "Web", 3) ? 0 : 1;
      if (Backend) Backend->client_preference = preference;
      SetClientPreference(Session, preference);
    } else {
      return 0;
    }
    return 1;
  }, 0);
}

char* KavelRTItem::SetPropertyTextWithDefault(const char* value, uint16_t length, char* current,
                                              const char* shared_default) {
  return Guarded(this, [&]() -> char* {
    const auto equals = [&](const char* text) {
      return text && std::strlen(text) == length && EqualNoCase(value, text, length);
    };
    if (equals(shared_default)) {
      FreeItemText(current);
      return SharedDefault(shared_default);
    }
    if (equals(current)) return current;
    char* copy = CopyItemText(value, length);
    if (!copy) return current;  // no room: the property keeps its text
    FreeItemText(current);
    return copy;
  }, current);
}
