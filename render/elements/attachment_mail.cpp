// Attachments in mail bodies: the files travel as their own MIME parts and
// the body names them (NAME), or refers to them by cid: links, XPage
// download links or notes (REF). No closing tag is pushed: a link opened
// here is closed by the icon picture written with it.
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "session/session.h"

using namespace genopt;

namespace {

const char* LeadText(const render_info* c, const char* fallback) {
  return c->SeeAttachedMsg && *c->SeeAttachedMsg ? c->SeeAttachedMsg : fallback;
}

void CountImprovement(render_info* c) {
  if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
}

// "<i>(lead'name')</i>" unless attachments are hidden.
void WriteNote(render_info* c, const char* fallback, const char* name) {
  if (c->OptionFlagsE & HideAttachments) return;
  std::string lead;
  EscapeForAttribute(LeadText(c, fallback), &lead);
  AppendOutputFormat(c, kMainOutput, "<i>(%s'%s')</i>", lead.c_str(), name);
}

const char* ItemNameOf(const render_info* c) {
  return c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
}

// The database's path below the data directory, as the server's URLs name
// it: "/" separated, "%20" for blanks, "&amp;" for ampersands.
void DatabasePathForURL(render_info* c, std::string* out) {
  const std::string path = RenderedDatabasePath(c);
  out->clear();
  for (const char* p = path.c_str(); *p; ++p) {
    if (*p == ' ') *out += "%20";
    else if (*p == '&') *out += "&amp;";
    else if (*p == '"') *out += "&quot;";
    else if (*p == '<') *out += "&lt;";
    else if (*p == '>') *out += "&gt;";
    else *out += *p;
  }
}

uint16_t XPageReference(render_info* c, const attachment_wrapper& w) {
  const std::string unid = PictureUNID(c, nullptr, nullptr);
  ++c->AttachmentCount;
  std::string path;
  DatabasePathForURL(c, &path);
  CatchUpMainCursor(c);
  const bool brix = c->OptionFlagsE & BrixLinksMode, ravelmont = c->OptionFlagsB & RavelmontMode;
  bool link = true;
  if (!brix || ravelmont) {
    if (ravelmont) {
      std::string item;
      EscapeForAttribute(ItemNameOf(c), &item);
      AppendOutputFormat(c, kMainOutput, "%s<a href=\"xsp/.ibmmodres/domino/OpenAttachment/%s", w.wrapper,
                         path.c_str());
      AppendOutputFormat(c, kMainOutput, "/%s/%s/%s\" title=\"%s\" class=\"xspLinkFileDownload\"%s>",
                         unid.c_str(), item.c_str(), c->AttachmentNameHTML, c->AttachmentFileNameHTML, w.style);
    } else {
      AppendOutputFormat(c, kMainOutput, "%s<a href=\"cid:%s\" title=\"%s\"%s>", w.wrapper, c->AttachmentNameHTML,
                         c->AttachmentFileNameHTML, w.style);
    }
  } else {
    CountImprovement(c);
    if (c->OptionFlagsE & AttachmentLinks) {
      AppendOutputFormat(c, kMainOutput, "%s<a href=\"%s\" title=\"%s\"%s>", w.wrapper, c->AttachmentNameHTML,
                         c->AttachmentFileNameHTML, w.style);
    } else {
      // A note opens no link: no icon follows, whose "</a>" would close none.
      WriteNote(c, "See attached file: ", c->AttachmentNameHTML);
      link = false;
    }
  }
  CatchUpMainCursor(c);
  uint16_t icon = 0;
  if (link && !(c->OptionFlagsF & UseAttachCaption)) icon = WriteAttachmentIcon(c);
  // With a caption the link stays open for the picture: no entry closes it.
  if (link) c->AttachmentCaptionClose = w.anchor_close;
  return icon;
}

}  // namespace

uint16_t AttachmentByName(render_info* c, const attachment_wrapper& /*wrapper*/) {
  c->InAttachmentHotspot = 1;
  CatchUpMainCursor(c);
  if ((c->OptionFlagsE & (BrixLinksMode | EPubOutput)) || c->MimeOutput) {
    CountImprovement(c);
    WriteNote(c, "See attached file: ", c->AttachmentFileNameHTML);
  } else {
    AppendOutputFormat(c, kMainOutput, "<div id=\"%s\"></div>", c->AttachmentFileNameHTML);
    if (c->AttachmentGraphic) {
      std::string graphic;
      EscapeForAttribute(c->AttachmentGraphic, &graphic);
      AppendOutputFormat(c, kMainOutput, "<img src=\"%s\" alt=\" %s \" border=\"0\">", graphic.c_str(),
                         c->AttachmentFileNameHTML);
    }
    if (c->AttachmentTextInLink) AppendOutputString(c, kMainOutput, c->AttachmentFileNameHTML);
  }
  CatchUpMainCursor(c);
  return 0;
}

uint16_t AttachmentByReference(render_info* c, const attachment_wrapper& w) {
  c->InAttachmentHotspot = 1;
  CatchUpMainCursor(c);
  const bool brix = c->OptionFlagsE & BrixLinksMode, links = c->OptionFlagsE & AttachmentLinks;
  const bool mime = c->MimeOutput;
  uint16_t status = 0;
  if (brix && !links && mime) {
    CountImprovement(c);
    ++c->AttachmentCount;
    WriteNote(c, "Attached file: ", c->AttachmentFileNameHTML);
  } else if ((c->OptionFlagsE & XPage) && mime) {
    status = XPageReference(c, w);
  } else if (brix && links && !mime) {
    ++c->AttachmentCount;
    AppendOutputFormat(c, kMainOutput, "%s<a href=\"%s\" title=\"%s\"%s>", w.wrapper, c->AttachmentNameHTML,
                       c->AttachmentFileNameHTML, w.style);
    c->AttachmentCaptionClose = w.close;  // the icon below closes the link
    const char* end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
    if (c->OutputFormat & ICSNoImages)
      AppendOutputFormat(c, kMainOutput, "<img border=\"0\" alt=\"%s\" src=\"cid:ATTIMG_%d\"%s></a>",
                         c->AttachmentFileNameHTML, c->AttachmentCount, end);
    else
      AppendOutputFormat(c, kMainOutput, "<img border=\"0\" alt=\"%s\" src=\"ATTIMG_%d.gif\"%s></a>",
                         c->AttachmentFileNameHTML, c->AttachmentCount, end);
  } else {
    CountImprovement(c);
    WriteNote(c, "Attached file: ", c->AttachmentFileNameHTML);
  }
  CatchUpMainCursor(c);
  return status;
}
