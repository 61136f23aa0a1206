// The life of a renderer context: allocation, its main buffer, the reset
// between runs and the clean-up that gives back what it holds.
#include <cstring>

#include "RAZAviZiredod.h"
#include "html/import/import.h"
#include "platform/database.h"
#include "render/paragraph_consolidation.h"
#include "render/bottom_attachments.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/private_folder.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "session/session.h"

using namespace genopt;

namespace {

void FreeText(RAZAviZiredod* session, char*& field) {
  TARNO_FREE(session, field);
  field = nullptr;
}

template <size_t N>
void FreeTexts(RAZAviZiredod* session, char* (&fields)[N]) {
  for (char*& field : fields) FreeText(session, field);
}

// Every pool text of the kept part, those the generation front reads included.
void FreeOptionTexts(RAZAviZiredod* s, render_info* c) {
  for (char** field :
       {&c->OptionText, &c->ImageURLDirectory, &c->AttachmentURLDirectory,
        &c->InPlaceImageURLDirectory, &c->InPlaceAttachmentURLDirectory, &c->ImageDirectory,
        &c->AttachmentDirectory, &c->DefaultSubdirectory, &c->ResourcePath, &c->DBResource,
        &c->AttachmentGraphic, &c->LinkURLDirectory, &c->BrokenLinkURL, &c->BrokenLinkGraphic,
        &c->CollapseIconURL, &c->ExpandIconURL, &c->DBLinkGraphic, &c->ViewLinkGraphic,
        &c->DoclinkGraphic, &c->AnchorLinkGraphic, &c->ExportStylesheet, &c->Onload,
        &c->BlankAltString, &c->FileNamesFld, &c->CollectionPrefix})
    FreeText(s, *field);
  FreeTexts(s, c->CSSBulletGraphics);
  FreeTexts(s, c->OpenURLStrings);
  FreeTexts(s, c->IncludeCSSLinks);
  FreeTexts(s, c->IncludeJavaScripts);
  if (c->OptionFlagsB & TabbedTablesInCSS) FreeTexts(s, c->TabColours);
  if (c->OptionFlagsE & BrixLinksMode) FreeText(s, c->SeeAttachedMsg);
  c->OptionPairs = {};
}

void ReleaseKeptHandles(render_info* c) {
  if (c->OutputCharset) plat::NlsUnload(c->OutputCharset);
  if (c->OutputCharsetInfo) plat::NlsUnload(c->OutputCharsetInfo);
  c->OutputCharset = c->OutputCharsetInfo = nullptr;
  if (c->ImageDbHandle && !(c->OptionFlagsA & ImageDbFromContext)) plat::DbClose(c->ImageDbHandle);
  c->ImageDbHandle = 0;
  FreeMimeImageParts(c->MimeImageParts);
  c->MimeImageParts = nullptr;
}

void FreeMainBuffer(RAZAviZiredod* s, render_info* c) {
  if (c->OwnsMainBuffer) TARNO_FREE(s, c->MainBuffer);
  c->MainBuffer = nullptr;
  c->OwnsMainBuffer = 0;
  c->BufferCapacity = 0;
}

// What the per-run part holds; the part itself is left as it is.
void FreeRunHoldings(RAZAviZiredod* session, render_info* c) {
  TARNO_FREE(session, c->ParagraphDefs);
  TARNO_FREE(session, c->RemapFromIds);
  TARNO_FREE(session, c->RemapToIds);
  TARNO_FREE(session, c->ConsolidatedDefs);
  TARNO_FREE(session, c->ConsolidationEdits);
  FreeConsolidationSurvey(c);
  TARNO_FREE(session, c->WikiBase);
  TARNO_FREE(session, c->PartFilePath);
  c->Session = session;
  RemoveRunPrivateFolder(c);
  FreeBottomMarkup(c);
  FreeRunLists(c);
  DiscardElementStacks(c);
}

// What the kept part holds: the main buffer, the option texts and handles.
void FreeKeptHoldings(RAZAviZiredod* session, render_info* c) {
  FreeMainBuffer(session, c);
  FreeOptionTexts(session, c);
  ReleaseKeptHandles(c);
  ReleaseNamedStyleSheet(c);
}

}  // namespace

render_info* AllocateRenderContext(RAZAviZiredod* session) {
  if (!session) return nullptr;
  auto* context = static_cast<render_info*>(TARNO_ALLOC(session, sizeof(render_info), 1));
  if (context) context->Session = session;
  return context;
}

void ReleaseRenderContext(render_info* context) {
  if (!context || !context->Session) return;
  RAZAviZiredod* session = context->Session;
  if (session->Globals && session->Globals->cached_render == context) return;
  // The context goes back to the pool whole: its per-run part is not
  // cleared first, as a context that is kept between runs is.
  Guarded(session, [&] { FreeRunHoldings(session, context); });
  Guarded(session, [&] { FreeKeptHoldings(session, context); });
  TARNO_FREE(session, context);
}

uint16_t AttachMainBuffer(render_info* c, char* buffer, uint32_t capacity) {
  if (!c || !c->Session) return kStatusBadInput;
  FreeMainBuffer(c->Session, c);
  if (buffer) {
    c->MainBuffer = buffer;
    c->BufferCapacity = capacity;
  } else {
    // read only up to the cursor, which stays on the text's end
    c->MainBuffer = static_cast<char*>(TARNO_ALLOC(c->Session, kMainBufferSize, 0));
    if (!c->MainBuffer) return kStatusOutOfMemory;
    c->OwnsMainBuffer = 1;
    c->BufferCapacity = kMainBufferSize;
  }
  if (c->BufferCapacity) c->MainBuffer[0] = '\0';
  c->MainCursor = c->MainBuffer;
  return 0;
}

void RAZAviZiredod::ResetXMLProperties(render_info* c) {
  Guarded(this, [&] {
    if (!c) return;
    FreeRunHoldings(c->Session ? c->Session : this, c);
    std::memset(static_cast<void*>(c), 0, kRenderPerRunSize);
  });
}

void RAZAviZiredod::CleanupXMLProperties(render_info* context) {
  Guarded(this, [&] {
    const bool kept = !context || (Globals && context == Globals->cached_render);
    render_info* c = context ? context : (Globals ? Globals->cached_render : nullptr);
    if (!c) return;
    ResetXMLProperties(c);
    FreeKeptHoldings(this, c);
    if (kept) {
      TARNO_FREE(this, c);
      Globals->cached_render = nullptr;
    }
  });
}
