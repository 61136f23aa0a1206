// Embedded views of forms and pages: the view's documents as the HTML table
// that a temporary collection writes, inside a div with the placeholder's
// size and colours and the border's CSS.
#include <algorithm>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "render/elements/elements.h"
#include "render/elements/embedded_parts.h"
#include "render/elements/picture_internal.h"
#include "render/elements/table_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint16_t kViewHotspot = 19;
constexpr uint32_t kViewNameMax = 131;
constexpr uint32_t kCategoryMax = 131;
constexpr uint32_t kFormulaResultSize = 133;
constexpr uint32_t kResultBlockSize = 65406;

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

// The view's name, the hotspot's data; empty when the record is no view's
// hotspot begin.
std::string ViewName(const cdrecord_info* r) {
  if (!r || r->record_type != kSigHotspotBeginV4 || RecordWord(r, kHotspotKind) != kViewHotspot) return {};
  const uint32_t length = std::min<uint32_t>(RecordWord(r, kHotspotDataLength), r->record_length > kHotspotData
                                                                             ? r->record_length - kHotspotData
                                                                             : 0);
  const char* data = reinterpret_cast<const char*>(r->data) + kHotspotData;
  return std::string(data, strnlen(data, std::min(length, kViewNameMax)));
}

// "<div", the texts as one value attribute, then the placeholder's and the
// borders' declarations as one style attribute.
void OpenDiv(render_info* c, cdrecord_info* begin) {
  Out(c, "<div");
  if (FindEmbeddedParts(begin, false).text) {
    Out(c, " value=\"");
    WriteEmbeddedTexts(c, begin, 0);
    Out(c, "\"");
  }
  std::string style;
  for (cdrecord_info* r = begin->next; r && !EndsEmbeddedElement(r); r = r->next) {
    if (r->record_type == kSigKeywordLayout) style += PlaceholderStyle(r);
    if (r->record_type == kSigBorder) style += TableBorderCSS(r->data, c);
  }
  // The border's text may hold quotes of its own.
  std::string escaped;
  for (char ch : style) escaped += ch == '"' ? std::string("&quot;") : std::string(1, ch);
  if (!escaped.empty()) Out(c, (" style=\"" + escaped + "\"").c_str());
  Out(c, ">");
}

// The collection's HTML table as XHTML for pages read by XML readers; on a
// book's page its pictures and links name only what the package holds. Text
// the parser cannot serve goes out escaped.
void WriteTable(render_info* c, const char* table, size_t length) {
  CatchUpMainCursor(c);
  if (!WritesXhtml(c)) {
    WriteOutputBytes(c, kMainOutput, table, static_cast<uint32_t>(length));
    return;
  }
  const bool book = IsBookPage(c);
  PictureSourceCheck pictures;
  LinkTargetCheck links;
  if (book) {
    pictures = [c](const std::string& source) { return PackagedPicture(c, source); };
    links = [c](const std::string& target) { return LinksWithinPackage(c, target); };
  }
  std::string xhtml;
  xhtml5_findings found;
  const fragment_scripts scripts = IsEpub2BookPage(c) ? fragment_scripts::kDropped : fragment_scripts::kKept;
  if (!HtmlFragmentAsXhtml(plat::LmbcsToUtf8(std::string(table, length)), xhtml, pictures, &found, links, scripts)) {
    OutEscaped(c, table, length);
    return;
  }
  if (book && found.scripted) c->EPubZip->MarkScripted(c->EPubEntryName);
  WriteOutputBytes(c, kMainOutput, xhtml.data(), static_cast<uint32_t>(xhtml.size()));
}

}  // namespace

std::string EmbeddedViewCategory(render_info* c, const cdrecord_info* view) {
  const uint16_t length = RecordWord(view, embedded_view::kFormulaLength);
  KavelRTItem* item = c->RenderedItem;
  if (!length || !item || view->record_length < embedded_view::kFormula + length) return {};
  const plat::NOTEHANDLE note = item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle;
  char result[kFormulaResultSize] = {};
  uint16_t type = 0;
  if (EvaluateFormulaToText(c->Session, note, reinterpret_cast<const char*>(view->data) + embedded_view::kFormula,
                            length, 0, &type, result, sizeof result, 0, 0, 1) != 0)
    return {};
  std::string category;
  for (const char* p = result; *p && category.size() < kCategoryMax; ++p)
    if (*p != '\'' && *p != '"') category += *p;
  return category;
}

std::string EmbeddedViewOptions(render_info* c, const std::string& category) {
  std::string options = c->OptionText ? c->OptionText : "";
  const option_pairs_info& p = c->OptionPairs;
  if (!HasPairName(p.names, p.lengths, p.count, "MaxToAdd=")) options += " MaxToAdd=30";
  options += " EmbeddedView=Yes RichTextFields=No FieldTitles=Yes ";
  if (!category.empty()) options += "RestrictToCategory='" + category + "' ";
  return options;
}

uint16_t ProcessXMLEmbeddedView(render_info* c, uint16_t /*signature*/) {
  Trace(c, "ProcessXMLEmbeddedView - IN");
  if (!c || !c->Session) return 0;
  cdrecord_info* begin = c->CurrentRecord;
  const std::string view_name = ViewName(begin);
  const embedded_parts parts = FindEmbeddedParts(begin, false);
  if (view_name.empty() && parts.view) {
    // No collection is asked for a view without a name: the host is told
    // which item holds the element left out.
    const char* item = c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
    LogAndShow(kStatusBadInput, "TARNO: An embedded view in item '%s' names no view; it is left out", item);
  }
  if (view_name.empty() || !parts.view) return 0;
  RAZAviZiredod* session = c->Session;
  const CollectionServices& calls = CollectionCalls();
  OwnedCollection collection(calls.NewCollection(session));
  // The view's text is kept terminated as it is written: only its start is
  // cleared, for a view that writes nothing.
  auto* block =
      collection ? static_cast<char*>(KavelAllocate(session, __LINE__, __FILE__, kResultBlockSize, 0)) : nullptr;
  if (!block) {
    // without a block or a collection the run ends with the shortage, as a
    // write that did not fit does
    if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
    return kStatusOutOfMemory;
  }
  block[0] = '\0';
  OpenDiv(c, begin);
  {
    KavelRTItem* item = c->RenderedItem;
    const std::string category = EmbeddedViewCategory(c, parts.view);
    const std::string options = EmbeddedViewOptions(c, category);
    const uint16_t length = static_cast<uint16_t>(std::min<size_t>(options.size(), UINT16_MAX));
    // Whatever the collection could select and write is shown; its
    // statuses stay on the collection.
    (void)calls.AddByView(  // its statuses stay on the collection
        collection.get(), item ? item->Server : nullptr, item ? item->FilePath : nullptr, view_name.c_str(),
        category.c_str(), options.c_str());
    calls.GenerateHTMLView(collection.get(), "HTML", item ? item->DatabaseHandle : 0, view_name.c_str(), "",
                           options.c_str(), length, block);
    collection.reset();
  }
  block[kResultBlockSize - 1] = '\0';
  WriteTable(c, block, strnlen(block, kResultBlockSize - 1));
  KavelDeallocate(session, __LINE__, __FILE__, block);
  Out(c, "</div>");
  Trace(c, "ProcessXMLEmbeddedView - OUT");
  c->AtBlockStart = 0;
  return 0;
}
