// The body opening of the head: page colour, background picture and the
// base font's colour; and the page colour and background picture of a note.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "render/attribute_helpers.h"
#include "render/book_pictures.h"
#include "render/head_internal.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraphs.h"
#include "render/stream_internal.h"
#include "render/text_conversion.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFormNameMax = 131;
constexpr uint16_t kFormatMax = 132;
// The encoded picture of a background asked for: for a MIME part it is kept
// in one text item with its data URL's head ("data:image/", the format,
// ";base64,"), which must fit the item's 16-bit length whole.
constexpr uint16_t kMimeBackgroundEncoded = 64381;
constexpr uint16_t kInlineBackgroundEncoded = 48000;
static_assert(size_t{kMimeBackgroundEncoded} + sizeof "data:image/" + kFormatMax + sizeof ";base64," <= 0xFFFF);

bool PairValue(render_info* c, const char* key, char* value) {
  const option_pairs_info& p = c->OptionPairs;
  return GetPairValue(p.names, p.lengths, p.count, key, value) && *value;
}

plat::NOTEHANDLE OwnNote(const render_info* c) { return c->RenderedItem ? c->RenderedItem->Handle : 0; }

// An AJAX id fit for a single-quoted attribute.
bool PlainAjaxId(const char* value) {
  return *value && !std::strpbrk(value, " \"&'<");
}

// A page colour fit for the body's single-quoted style attribute: a hash
// sign with six characters, or a text without markup; never an apostrophe,
// which would end the attribute.
bool PlainBodyColour(const char* value) {
  if (std::strchr(value, '\'')) return false;
  return (std::strlen(value) == 7 && value[0] == '#') || !std::strpbrk(value, "<>&");
}

// A background URL that stays inside url(...) in a single-quoted attribute.
bool PlainURL(const char* url) { return *url && !std::strpbrk(url, "'\"<>()\\ \t\r\n"); }

plat::NOTEID FormNoteId(render_info* c) {
  char value[kOptionValueMax + 1];
  if (PairValue(c, "BackgroundImgNoteID=", value)) return static_cast<plat::NOTEID>(std::strtoul(value, nullptr, 10));
  KavelRTItem* item = c->RenderedItem;
  if (!item) return 0;
  char name[kFormNameMax + 1] = {};
  if (!item->Handle || plat::ItemGetText(item->Handle, "Form", name, sizeof name) == 0 || !name[0]) {
    char fallback[kFormNameSize] = {};
    if (GetDefaultFormName(item->DatabaseHandle, fallback) != 0 || !fallback[0]) return 0;
    std::strncpy(name, fallback, kFormNameMax);
  }
  plat::NOTEID id = 0;
  if (!FindFormNote(c->Session, item->DatabaseHandle, name, &id)) return 0;
  return id;
}

void BodyStyle(render_info* c) {
  char value[kOptionValueMax + 1];
  char colour[32];
  if (PairValue(c, "bgcolor=", value) && PlainBodyColour(value)) {
    AppendOutputFormat(c, kMainOutput, "style='background-color: %s;", value);
  } else {
    PaperColorToHTML(RenderingNote(c), colour);
    AppendOutputFormat(c, kMainOutput, "style='background-color: %s;", colour);
  }
  const plat::NOTEID form = FormNoteId(c);
  std::string url;
  // A book's page names only a background its package holds.
  if (FindBackgroundImage(c->Session, OwnNote(c), form, c, &url) == 1 && PlainURL(url.c_str()) &&
      (!IsBookPage(c) || !PackagedPicture(c, url).empty()))
    AppendOutputFormat(c, kMainOutput,
                       "background-image:url(%s);background-repeat:no-repeat;background-size:100%% 100%%;",
                       url.c_str());
  const uint8_t index = c->BaseFont[2];
  if (index != 0 && index < 240) {
    uint32_t r, g, b;
    UnpackColor(PaletteColor(index), &r, &g, &b);
    AppendOutputString(c, kMainOutput, ("color:" + HexColour(r, g, b) + ";'>").c_str());
  } else {
    AppendOutputString(c, kMainOutput, "'>");
  }
  std::strcpy(c->LevelBackgroundColours[0], "#ffffff");
}

// The item of the note (or of its form) that holds the background picture.
const char* BackgroundItem(plat::NOTEHANDLE note) {
  for (const char* name : {"$BackgroundBody", "$BackgroundR5", "$Background"})
    if (plat::ItemIsPresent(note, name, static_cast<uint16_t>(std::strlen(name)))) return name;
  return nullptr;
}

const char* FormBackgroundItem(plat::NOTEHANDLE note) {
  for (const char* name : {"$BackgroundR5", "$Background"})
    if (plat::ItemIsPresent(note, name, static_cast<uint16_t>(std::strlen(name)))) return name;
  return nullptr;
}

bool IsPictureFormat(const char* format) {
  return CompareAsciiNoCase(format, "JPEG") == 0 || CompareAsciiNoCase(format, "GIF") == 0 || CompareAsciiNoCase(format, "PNG") == 0;
}

std::string Lower(const char* text) {
  std::string out(text);
  for (char& ch : out) ch = AsciiLower(ch);
  return out;
}

// The URL is kept to the size of a returned text.
void KeepURL(const std::string& text, std::string* url) {
  *url = text.substr(0, std::min<size_t>(std::strlen(text.c_str()), kReturnAreaSize - 1));
}

int PictureURL(KavelRTChunk* graphic, plat::NOTEHANDLE note, bool form_opened, render_info* c,
               std::string* out) {
  char format[kFormatMax + 1] = {};
  ItemCalls().GetPropertyText(graphic, "GraphicFormat", format, kFormatMax);
  if (FindNoCase(format, "Image Resource") && !FindNoCase(format, "formula")) {
    char offset[kFormatMax + 1] = {};
    ItemCalls().GetPropertyText(graphic, "GraphicOffset", offset, kFormatMax);
    if (!offset[0]) return 0;
    KeepURL(offset, out);
    return 1;
  }
  if (!IsPictureFormat(format)) return 0;
  const bool mime = c && c->MimeOutput && !form_opened;
  // The chunk's image (not an attachment): base64 in lines for a MIME part,
  // one unbroken line inline.
  constexpr uint16_t kImage = 0;
  const char* encoded =
      ItemCalls().GetEncodedValue(graphic, mime ? kMimeBackgroundEncoded : kInlineBackgroundEncoded, kImage, mime ? 1 : 0);
  if (!encoded || !*encoded) return 0;
  std::string url = "data:image/" + Lower(format) + ";base64," + encoded;
  if (mime) {
    // The data URL is stored whole (it fits one text item, see
    // kMimeBackgroundEncoded); one that would not is no background.
    if (url.size() > 0xFFFF ||
        plat::ItemSetText(note, "$$BackgroundUsed", url.c_str(), static_cast<uint16_t>(url.size())) != 0)
      return 0;
    url = "cid:_background_image";
  }
  KeepURL(url, out);
  return 1;
}

}  // namespace

void PaperColorToHTML(plat::NOTEHANDLE note, char* text) {
  if (!text) return;
  uint32_t r = 255, g = 255, b = 255;
  if (note) UnpackColor(GetPaperColor(note), &r, &g, &b);
  const std::string hex = HexColour(r, g, b);
  std::memcpy(text, hex.c_str(), hex.size() + 1);
}

int FindBackgroundImage(RAZAviZiredod* s, plat::NOTEHANDLE note, plat::NOTEID form_note_id,
                        render_info* c, std::string* url) {
  if (!s || !note) return 0;
  plat::NOTEHANDLE source = note;
  plat::NOTEHANDLE form = 0;
  const char* name = BackgroundItem(note);
  if (!name && form_note_id) {
    plat::DBHANDLE db = 0;
    if (plat::NoteGetHeader(note, plat::NOTE_DB, &db) == 0 && plat::NoteOpen(db, form_note_id, 0, &form) == 0) {
      name = FormBackgroundItem(form);
      source = form;
    }
  }
  if (!name) {
    if (form) plat::NoteClose(form);
    return 0;
  }
  int found = 0;
  {
    const ItemServices& calls = ItemCalls();
    const OwnedItem item(calls.NewItem(s));
    if (item) (void)calls.ConnectBackend(item.get(), source, name, 0);  // whether it connected is read from IsConnected
    if (item && item->IsConnected) {
      const OwnedChunk whole(calls.DefineChunk(item.get(), "Everything"));
      if (whole && calls.GetCount(whole.get(), "Graphic") > 0) {
        calls.ConvertBitmaps(whole.get(), "");
        if (const OwnedChunk graphic{calls.DefineChunk(item.get(), "Graphic 1")})
          found = PictureURL(graphic.get(), note, form != 0, c, url);
      }
    }
  }
  if (form) plat::NoteClose(form);
  return found;
}

void ClearTableLevelStates(render_info* c) {
  for (uint16_t i = 0; i < kTableLevels; ++i) {
    c->LevelTableFlag[i] = c->LevelTableDiv[i] = c->LevelFitToWindow[i] = c->LevelFixedLayout[i] = 0;
    c->LevelRowCount[i] = c->LevelTabLabelCount[i] = c->LevelTableNumber[i] = 0;
    c->LevelTabbedTable[i] = c->LevelAllBordersOne[i] = c->LevelAllBordersZero[i] = 0;
    c->LevelBorderMode[i] = c->LevelTableWidth[i] = 0;
  }
}

void WriteBodyOpening(render_info* c) {
  char value[kOptionValueMax + 1];
  const bool fragment = c->OptionFlagsA & genopt::Fragment;
  const bool opening = PairValue(c, "OpeningBody=", value);
  if (opening || fragment) {
    if (opening) AppendOutputString(c, kMainOutput, value);
    char ajax[kScratchTextSize];
    if (fragment && PairValue(c, "AjaxID=", ajax) && PlainAjaxId(ajax)) {
      AppendOutputFormat(c, kMainOutput, "<div id='%s'>", ajax);
    } else if (c->OptionFlagsE & genopt::BrixLinksMode) {
      char colour[8];
      PaperColorToHTML(OwnNote(c), colour);
      AppendOutputFormat(c, kMainOutput, "<body style='background: %s;'>", colour);
    }
    return;
  }
  AppendOutputString(c, kMainOutput, "<body ");
  BodyStyle(c);
}
