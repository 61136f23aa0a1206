// Sources of pictures stored in the document: a data URI of the image data
// when "DataImages=" allows its size, else by the image mode: a URL of the
// web server that serves the picture out of the document, a content ID of a
// mail body part, the storage link's URL, or a file or resource that the
// renderer writes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kPieceSize = 1024;
constexpr uint32_t kFlushMargin = 40;

bool Has(uint32_t word, uint32_t flag) { return (word & flag) != 0; }

void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

// The source text and its closing quote, escaped as an attribute value.
void WriteSourceText(render_info* c, const std::string& source) {
  WriteAttributeText(c, source.data(), static_cast<uint32_t>(source.size()));
  Write(c, "\"");
}

bool WantsAlt(const render_info* c, const picture_group& g) {
  return !g.alt_text && Has(c->OptionFlagsA, WAICompliant);
}

// An alt attribute the renderer makes up (its text already markup).
void WriteGeneratedAlt(render_info* c, picture_group* g, const std::string& text) {
  Write(c, " alt=\"" + text + "\"");
  g->alt_written = true;
}

// The host is told of a picture that DataImages= would embed but whose
// bytes cannot be read: it keeps the image mode's source.
void NotEmbedded() {
  LogAndShow(kStatusBadInput, "TARNO: A picture's bytes could not be read to embed it in the page; it keeps its source");
}

// The data URI's start, after a flush check for the text to come.
uint16_t BeginDataURI(render_info* c, const char* type, uint32_t coming) {
  const uint16_t status = FlushPictureText(c, coming);
  Write(c, std::string("data:image/") + type + ";base64,");
  return status;
}

// The rest of the data URI: the base64 text left, in pieces with a flush
// check before each (the main buffer never holds a whole picture), the
// closing quote and a made-up alt text.
void EndDataURI(render_info* c, picture_group* g, const char* type, const char* text, uint32_t length,
                uint16_t* status) {
  if (const uint16_t s = WriteBase64Pieces(c, text, length); s && !*status) *status = s;
  Write(c, "\"");
  if (const uint16_t s = FlushPictureText(c, 0); s && !*status) *status = s;
  if (WantsAlt(c, *g)) WriteGeneratedAlt(c, g, std::string("Inline ") + type + " data image");
}

// A bitmap has no image bytes of its own: it goes into the page as the GIF
// it converts to. False when it is not to be a data URI.
bool WriteBitmapDataURI(render_info* c, picture_group* g, uint16_t* status) {
  std::string gif;
  if (ConvertBitmapToBytes(c->RenderedItem, g->bitmap_header, &gif) != 0 || gif.empty()) {
    NotEmbedded();
    return false;
  }
  if (gif.size() > c->DataImagesLimit || gif.size() > 0x3FFFFFFFu) return false;
  const auto count = static_cast<uint32_t>(gif.size());
  std::string text(size_t{GetBase64EncodedLength76(count, 0, 0)} + 1, '\0');
  const uint32_t length = EncodeBase64(c->Session, text.data(), gif.data(), count, nullptr, 0, 0);
  *status = BeginDataURI(c, "gif", length);
  EndDataURI(c, g, "gif", text.data(), length, status);
  return true;
}

// The data URI of the picture's image bytes. False when the picture is not
// to be a data URI.
bool WriteDataURI(render_info* c, picture_group* g, uint16_t* status) {
  if (!c->DataImagesLimit) return false;
  if (!g->image_header && g->bitmap_header && !g->storage_link) return WriteBitmapDataURI(c, g, status);
  uint32_t size = 0;
  if (!ImageDataSize(g->image_header, &size)) {
    if (g->image_header) NotEmbedded();
    return false;
  }
  if (size > c->DataImagesLimit || size > 0x7FFFFFFFu) return false;
  const uint32_t encoded = GetImageRecordEncodedLength(g->image_header, 0, 0);
  std::vector<char> block;
  try {
    block.resize(size_t{encoded} + 1);
  } catch (...) {
    return false;
  }
  // The encoding hands its text over to the output as it goes.
  *status = BeginDataURI(c, ImageDataType(g->image_type), encoded);
  const base64_hand_over hand_over = RenderingHandOver(c);
  const uint32_t left = EncodeImageBase64(c->Session, block.data(), g->image_header, nullptr, 0, 0, &hand_over);
  EndDataURI(c, g, ImageDataType(g->image_type), block.data(), left, status);
  return true;
}

std::string StorageText(const cdrecord_info* link) {
  const uint32_t length = link->record_length >= storage_link::kTextLength + 2
                              ? ReadWord(link->data + storage_link::kTextLength) : 0;
  if (storage_link::kText > link->record_length) return {};
  const uint32_t room = link->record_length - storage_link::kText;
  return std::string(reinterpret_cast<const char*>(link->data + storage_link::kText),
                     length < room ? length : room);
}

uint16_t LinkKind(const picture_group& g) {
  const cdrecord_info* link = g.storage_link;
  return link && link->record_length >= storage_link::kKind + 2 ? ReadWord(link->data + storage_link::kKind) : 0;
}

std::string Upper(std::string text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  return text;
}

// The book's picture folder as the page names it: "images" beside the
// folder of a page that lies in one, beside the page itself at the root.
std::string BookImageFolder(const render_info* c) {
  const bool at_root = c->EPubEntryName && !std::strchr(c->EPubEntryName, '/');
  return at_root ? "images/" : "../images/";
}

// The web server's forms of the source.
void WriteServerSource(render_info* c, picture_group* g) {
  uint32_t note_high = 0, note_low = 0;
  const std::string unid = PictureUNID(c, &note_high, &note_low);
  const std::string base = c->InPlaceImageURLDirectory && *c->InPlaceImageURLDirectory
                               ? c->InPlaceImageURLDirectory : "/" + g->db_path;
  const char* open = c->OpenURLStrings[4] && *c->OpenURLStrings[4] ? c->OpenURLStrings[4]
                                                                   : "?OpenElement&FieldElemFormat=";
  const bool relative = Has(c->OptionFlagsB, ImageRelativeToPage);
  const char* item = c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
  const char* ext = ImageExtension(g->image_type);
  const uint16_t kind = LinkKind(*g);
  if (kind == storage_link::kAttachment) {
    const std::string name = StorageText(g->storage_link);
    WriteSourceText(c, relative ? unid + "/$File/" + name + "/" + name + ".gif?OpenElement"
                                : base + "/0/" + unid + "/$File/" + name + "/" + name + ".gif?OpenElement");
    return;
  }
  if (kind == storage_link::kURL) {
    WriteSourceText(c, StorageText(g->storage_link));
    return;
  }
  uint16_t segment = 0;
  uint32_t offset = 0;
  if (g->bitmap_header) {
    const bool located = SideBlockOf(g->bitmap_header) != nullptr;
    PictureLocation(c, located ? g->bitmap_header : g->bitmap_header->prev, &segment, &offset);
    if (located && c->MimeOutput) {
      WriteSourceText(c, Upper(FormatText("cid:_%d_%.6d%.6x%08X%08X", ImageContentIdNumber(g->image_type),
                                         segment, offset, note_high, note_low), 9));
    } else if (relative) {
      WriteSourceText(c, FormatText("%s/%s/%d.%x%sgif", base.c_str(), item, segment, offset, open));
      Write(c, " border='0'");
    } else {
      WriteSourceText(c, FormatText("%s/0/%s/%s/%d.%x%sgif", base.c_str(), unid.c_str(), item, segment, offset, open));
      Write(c, " border='0'");
    }
    if (WantsAlt(c, *g)) WriteGeneratedAlt(c, g, "Inline GIF image");
    return;
  }
  PictureLocation(c, g->graphic, &segment, &offset);
  const bool located = SideBlockOf(g->graphic) != nullptr;
  if (located && c->MimeOutput) {
    WriteSourceText(c, FormatText("cid:_%d_%.6d%.6X%08X%08X", ImageContentIdNumber(g->image_type), segment,
                                 offset, note_high, note_low));
  } else if (relative) {
    WriteSourceText(c, FormatText("%s%s%s/%d.%x%s%s", base.c_str(), base.empty() ? "" : "/", item, segment,
                                 offset, open, ext));
  } else if (located && Has(c->OptionFlagsE, EPubOutput)) {
    const std::string source = BookImageFolder(c) + FormatText("%s-%s%d_%x.%s", unid.c_str(), item, segment, offset, ext);
    if (IsBookPage(c) && PackagedPicture(c, source).empty()) {
      g->withdrawn = true;  // said to the host
      return;
    }
    WriteSourceText(c, source);
  } else {
    WriteSourceText(c, FormatText("%s/0/%s/%s/%d.%x%s%s", base.c_str(), unid.c_str(), item, segment, offset,
                                 open, ext));
  }
  if (!WantsAlt(c, *g)) return;
  if (located && c->InAttachmentHotspot && c->AttachmentFileNameHTML[0])
    WriteGeneratedAlt(c, g, c->AttachmentFileNameHTML);
  else
    WriteGeneratedAlt(c, g, std::string("Inline ") + ImageAltName(g->image_type) + " image");
}

}  // namespace

uint16_t FlushPictureText(render_info* c, uint32_t coming) {
  if (!c->BlockSize) return 0;
  const uint32_t held = MainTextLength(c);
  const uint32_t limit = c->BlockSize > kFlushMargin ? c->BlockSize - kFlushMargin : 0;
  if (held <= limit && coming <= limit && held + coming < c->BlockSize) return 0;
  const uint16_t status = RunFlushSteps(c, 0, 0);
  CatchUpMainCursor(c);
  return status;
}

uint16_t WriteBase64Pieces(render_info* c, const char* text, uint32_t length) {
  uint16_t status = 0;
  for (uint32_t done = 0; done < length; done += kPieceSize) {
    const uint32_t piece = length - done < kPieceSize ? length - done : kPieceSize;
    if (c->BlockSize && MainTextLength(c) + piece + kFlushMargin > c->BlockSize) {
      const uint16_t s = RunFlushSteps(c, 0, 0);
      if (s && !status) status = s;
    }
    CatchUpMainCursor(c);
    WriteOutputBytes(c, kMainOutput, text + done, piece);
  }
  return status;
}

uint16_t WriteStoredPictureSource(render_info* c, picture_group* g) {
  uint16_t status = 0;
  if (!WriteDataURI(c, g, &status)) {
    switch (c->ImageHandling) {
      case HandlingDisk:
        if (LinkKind(*g) == storage_link::kURL) WriteSourceText(c, StorageText(g->storage_link));
        else status = WritePictureFileSource(c, g);
        break;
      case HandlingResource:
        status = WritePictureResourceSource(c, g);
        break;
      default:
        WriteServerSource(c, g);
        break;
    }
  }
  g->source_done = true;
  return status;
}
