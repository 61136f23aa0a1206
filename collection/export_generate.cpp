// The collection's Generate methods: the export writers into a buffer, with
// no target file and no extension check.
#include <new>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/export_checks.h"
#include "collection/export_view_items.h"
#include "session/session.h"

namespace {

// Runs the collection's export writers with a null file, so that the output lands in memory. The
// iteration writer serves CSV, JSON, XML and the HTML view; the MIME writer serves HTML and the
// web archive. One family of methods returns a new heap text made by GenerateText, the other fills
// a buffer the caller owns. The view form first lets a view_item_list settle which items to write.
// Each collection method runs its body inside Guarded.
constexpr uint32_t kGeneratedTextSize = 65406;

// A new heap text holding the iteration writer's output, or null.
char* GenerateText(KavelCollection* c, uint16_t format, const char* item_list, const char* properties,
                   uint16_t length, const char* linked_item_list) {
  // The text comes from new[], so whoever ends up with it must release it with delete[].
  char* text = new (std::nothrow) char[kGeneratedTextSize];
  if (!text) return nullptr;
  // Empty to begin with: if the writer puts nothing in, the caller still gets a terminated string
  // and not uninitialised bytes.
  text[0] = '\0';
  // The writer takes the linked item list before the format and the properties, while GenerateText
  // takes it last. All of these lists are plain char pointers, so the compiler does not notice a
  // swap. No link handler and no text handler are passed in this form.
  c->SaveAsIterInternal(nullptr, "XHTML", item_list, linked_item_list, format, properties, length, text, 0,
                        nullptr, nullptr, nullptr);
  return text;
}

}  // namespace

// The caller owns the text returned. A non-null result shows only that memory was found, since
// GenerateText returns its text whatever the writer did.
char* KavelCollection::GenerateCSV(const char* item_list, const char* properties, uint16_t length,
                                   const char* linked_item_list) {
  return Guarded(this, [&]() -> char* {
    return GenerateText(this, kExportCSV, item_list, properties, length, linked_item_list);
  }, nullptr);
}

// Differs from the CSV form in the format constant alone, so a change to the shared steps belongs
// in GenerateText.
char* KavelCollection::GenerateJSON(const char* item_list, const char* properties, uint16_t length,
                                    const char* linked_item_list) {
  return Guarded(this, [&]() -> char* {
    return GenerateText(this, kExportJSON, item_list, properties, length, linked_item_list);
  }, nullptr);
}

char* KavelCollection::GenerateXML(const char* item_list, const char* properties, uint16_t length,
                                   const char* linked_item_list) {
  return Guarded(this, [&]() -> char* {
    return GenerateText(this, kExportXML, item_list, properties, length, linked_item_list);
  }, nullptr);
}

// This overload allocates nothing itself and is given no buffer size, so the caller must provide
// room for the whole output.
void KavelCollection::GenerateCSV(const char* markup, const char* item_list, const char* linked_item_list,
                                  const char* properties, uint16_t length, char* buffer,
                                  QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text) {
  Guarded(this, [&] {
    // The handlers go in as link handler, then text handler; SaveAsMIMEInternal takes them the
    // other way round.
    SaveAsIterInternal(nullptr, markup, item_list, linked_item_list, kExportCSV, properties, length, buffer, 0,
                       nullptr, query_link_data, act_on_text);
  });
}

void KavelCollection::GenerateJSON(const char* markup, const char* item_list, const char* linked_item_list,
                                   const char* properties, uint16_t length, char* buffer,
                                   QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text) {
  Guarded(this, [&] {
    SaveAsIterInternal(nullptr, markup, item_list, linked_item_list, kExportJSON, properties, length, buffer, 0,
                       nullptr, query_link_data, act_on_text);
  });
}

void KavelCollection::GenerateXML(const char* markup, const char* item_list, const char* linked_item_list,
                                  const char* properties, uint16_t length, char* buffer,
                                  QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text) {
  Guarded(this, [&] {
    SaveAsIterInternal(nullptr, markup, item_list, linked_item_list, kExportXML, properties, length, buffer, 0,
                       nullptr, query_link_data, act_on_text);
  });
}

void KavelCollection::GenerateHTML(const char* markup, const char* properties, uint16_t length, char* buffer,
                                   uint32_t* length_out, QueryLinkDataHandler query_link_data,
                                   ActOnTextHandler act_on_text, KavelRTItem* front_pages,
                                   KavelRTItem* end_pages) {
  Guarded(this, [&] {
    // HTML has no headers and no second property list, hence the nulls and the length 0. Here
    // act_on_text comes before query_link_data, the reverse of this method's own parameters.
    SaveAsMIMEInternal(nullptr, kExportKindHTML, nullptr, markup, nullptr, 0, properties, length, buffer, length_out, 0,
                       act_on_text, query_link_data, front_pages, end_pages);
  });
}

void KavelCollection::GenerateHTML(const char* markup, const char* properties, uint16_t length, char* buffer,
                                   uint32_t* length_out, QueryLinkDataHandler query_link_data,
                                   KavelRTItem* front_pages, KavelRTItem* end_pages) {
  Guarded(this, [&] {
    // The nullptr stands for act_on_text and makes nine arguments, which selects the overload
    // above. Without it the eight-argument form would call itself without end.
    GenerateHTML(markup, properties, length, buffer, length_out, query_link_data, nullptr, front_pages,
                 end_pages);
  });
}

void KavelCollection::GenerateWebArchive(const char* headers, const char* markup, const char* html_properties,
                                         uint16_t html_length, const char* properties, uint16_t length,
                                         char* buffer, uint32_t* length_out,
                                         QueryLinkDataHandler query_link_data, ActOnTextHandler act_on_text,
                                         KavelRTItem* front_pages, KavelRTItem* end_pages) {
  Guarded(this, [&] {
    // Two property lists go in, each followed by its own length: the HTML ones first, then the
    // general ones.
    SaveAsMIMEInternal(nullptr, kExportKindWebArchive, headers, markup, html_properties, html_length, properties, length,
                       buffer, length_out, 0, act_on_text, query_link_data, front_pages, end_pages);
  });
}

void KavelCollection::GenerateHTMLView(const char* markup, uint32_t db, const char* view_name,
                                       const char* item_list, const char* properties, uint16_t length,
                                       char* buffer, ActOnTextHandler act_on_text) {
  Guarded(this, [&] {
    // Must live until the writer returns, because Items may give a pointer into the block that the
    // destructor releases.
    view_item_list list(this);
    // False means that building the list failed; the writer is then not run and the buffer stays
    // as the caller left it.
    if (!list.PrepareForGenerate(db, view_name, item_list, properties)) return;
    // The view name takes the place of the linked item list. With item_list "Subject" that text
    // goes to the writer; with an empty one, a view name and a database, the built list does.
    SaveAsIterInternal(nullptr, markup, list.Items(item_list), view_name, kExportHTMLView, properties, length,
                       buffer, 0, nullptr, nullptr, act_on_text);
  });
}
