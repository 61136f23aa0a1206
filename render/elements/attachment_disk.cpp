// Attachments written to disk (DISK): the file's path and URL (plain names,
// names led by the document's unique ID, or digest names), the extraction
// from the note's "$FILE" items, the host's renaming, and the link. Names
// taken from the document become single file names inside the folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/host_file_names.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr char kSeparator = '/';

struct file_names {
  std::string path;
  std::string url;
};

// The URL prefix rule: "file://" before a drive letter, the directory and "/".
std::string URLPrefix(const char* directory) {
  const std::string dir = directory ? directory : "";
  std::string prefix = dir.size() > 1 && dir[1] == ':' ? "file://" : "";
  prefix += dir;
  if (!dir.empty()) prefix += "/";
  return prefix;
}

std::string Extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot ? dot : "";
}

bool AttachmentFolderReady(render_info* c, const std::string& folder) {
  if (c->AttachmentDirectoryCreated) return true;
  if (!MakeOutputFolder(folder)) return false;
  c->AttachmentDirectoryCreated = 1;
  return true;
}

file_names FormNames(render_info* c, const std::string& folder) {
  file_names n;
  const std::string internal = SafeFileName(c->AttachmentName);
  // The link names the file as it was written: the same characters made
  // safe in the converted name (an entity holds none of them).
  const std::string internal_html = SafeFileName(c->AttachmentNameHTML);
  char digest[40] = {};
  if ((c->OptionFlagsF & AttachmentMD5AsName) &&
      DigestAttachment(AttachmentNote(c), digest, c->AttachmentName, nullptr) == 0) {
    if (c->ImageDirectory && *c->ImageDirectory && !c->ImageDirectoryCreated && MakeOutputFolder(c->ImageDirectory))
      c->ImageDirectoryCreated = 1;
    n.path = folder + kSeparator + digest;
    n.url = URLPrefix(c->ImageURLDirectory) + digest;
    const std::string ext = Extension(c->AttachmentNameHTML);
    if (!ext.empty()) {
      n.path += SafeFileName(ext);
      n.url += SafeFileName(ext);
    } else {
      n.path += "_" + internal;
      n.url += "_" + internal_html;
    }
    return n;
  }
  if (c->OptionFlagsG & (AttachmentUNIDAsFolder | AttachmentUNIDAsPrefix)) {
    const std::string unique = SafeFileName(c->DocumentUniqueId);
    n.path = folder + kSeparator + unique;
    n.url = URLPrefix(c->AttachmentURLDirectory) + unique;
    if (c->OptionFlagsG & AttachmentUNIDFldAsFolder) {
      const std::string item =
          SafeFileName(c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "");
      (void)MakeOutputFolder(n.path);  // a folder that cannot be made fails the extraction below
      n.path += kSeparator + item;
      (void)MakeOutputFolder(n.path);  // a folder that cannot be made fails the extraction below
      n.path += kSeparator;
      std::string item_url;
      EscapeForAttribute(item, &item_url);
      n.url += "/" + item_url + "/";
    } else if (c->OptionFlagsG & AttachmentUNIDAsFolder) {
      (void)MakeOutputFolder(n.path);  // a folder that cannot be made fails the extraction below
      n.path += kSeparator;
      n.url += "/";
    } else {
      n.path += "_";
      n.url += "_";
    }
    n.path += internal;
    n.url += internal_html;
    return n;
  }
  n.path = folder + kSeparator + internal;
  n.url = URLPrefix(c->AttachmentURLDirectory) + internal_html;
  return n;
}

// The host may rename the file and the URL; the folders of the path are made.
void AskHostForNames(render_info* c, file_names* n) {
  std::string kind = "File";
  const size_t dot = n->path.rfind('.');
  if (dot != std::string::npos) {
    kind += "," + n->path.substr(dot + 1);
    if (std::strcmp(c->AttachmentName, c->AttachmentFileName) != 0) kind += std::string(",") + c->AttachmentFileName;
  }
  AskHostForFileNames(c, kind, &n->path, &n->url);
}

// Finds the attachment and writes it to the path; the host's answers, when
// it is asked, replace the path and the URL the link is written with.
uint16_t Extract(render_info* c, file_names* n) {
  plat::AttachmentInfo info{};
  const plat::NOTEHANDLE note = AttachmentNote(c);
  uint16_t status = plat::AttachmentFind(note, c->AttachmentName, &info);
  if (status == 0 && std::strlen(info.name) != std::strlen(c->AttachmentName)) status = kStatusNotFound;
  if (c->OptionFlagsG & RaiseNamesEventFiles) AskHostForNames(c, n);
  if (status) return status;
  std::remove(n->path.c_str());  // a file that is not there is no failure
  return plat::AttachmentExtractToFile(note, info.item, n->path.c_str());
}

void WriteURL(render_info* c, const std::string& url) {
  AppendOutputString(c, kMainOutput, URLFilePath(c, url).c_str());
}

const char* DataImageType(const char* name) {
  if (FindNoCase(name, ".gif")) return "gif";
  if (FindNoCase(name, ".jpg") || FindNoCase(name, ".jpeg")) return "jpeg";
  return "png";
}

// The marker the end of the body replaces by the attachment's base64: the
// name as the note holds it, which the marker itself never shows. A name
// no marker can hold (too long, or one that would end it early) is
// escaped, and finds no attachment.
std::string DataMarker(const std::string& name) {
  std::string marked = name;
  if (name.size() > kBottomMarkerNameMax || name.find("]>") != std::string::npos) EscapeForAttribute(name, &marked);
  return "<[" + marked + "]>";
}

// The link to the written file (or, for a picture kept for the bottom of
// the page, to its entry there): 0, or the status of keeping that entry.
[[nodiscard]] uint16_t WriteLink(render_info* c, hotspot_call* h, const attachment_wrapper& w, const file_names& n) {
  uint16_t kept = 0;
  const std::string extra = ExtraFileHotspotParams(c);
  if (!extra.empty())
    AppendOutputFormat(c, kMainOutput, "%s<a %s href=\"", w.wrapper, extra.c_str());
  else
    AppendOutputFormat(c, kMainOutput, "%s<a href=\"", w.wrapper);
  c->AttachmentCaptionClose = w.close;  // the link becomes an element entry
  if ((c->OptionFlagsE & ImageAttachmentsAtBottom) && IsPictureFileName(c->AttachmentFileName)) {
    const std::string anchor = BottomAnchorName(c->AttachmentName);
    std::string safe_anchor;
    EscapeForAttribute(anchor, &safe_anchor);
    AppendOutputFormat(c, kMainOutput, "#%s\" name=\"%s-icon\"%s>", safe_anchor.c_str(), safe_anchor.c_str(), w.style);
    std::string source;
    if (c->DataImagesLimit) {
      source = std::string("data:image/") + DataImageType(c->AttachmentFileName) + ";base64," +
               DataMarker(c->AttachmentName);
    } else {
      source += URLFilePath(c, n.url);
    }
    kept = AddBottomAttachment(c, anchor, source);
  } else {
    WriteURL(c, n.url);
    AppendOutputFormat(c, kMainOutput, "\"%s>", w.style);
  }
  CatchUpMainCursor(c);
  if (c->AttachmentGraphic) {
    std::string graphic;
    EscapeForAttribute(c->AttachmentGraphic, &graphic);
    AppendOutputFormat(c, kMainOutput, "<img src=\"%s\" alt=\" %s \" border=\"0\"%s>", graphic.c_str(),
                       c->AttachmentFileNameHTML, c->EmptyTagEnd ? c->EmptyTagEnd : "");
  }
  if (c->AttachmentTextInLink) AppendOutputString(c, kMainOutput, c->AttachmentFileNameHTML);
  CatchUpMainCursor(c);
  PushOpenElement(c, 0, "</a>");
  if (*w.close) c->AttachmentLinkEntry = kCaptionLinkEntry;
  h->link_open = 1;
  return kept;
}

}  // namespace

uint16_t AttachmentToDisk(render_info* c, hotspot_call* h, const attachment_wrapper& w) {
  c->InAttachmentHotspot = 1;
  if (!c->AttachmentURLDirectory) {
    c->AttachmentURLDirectory = KavelAllocateString(c->Session, __LINE__, __FILE__, ".", 0);
    if (!c->AttachmentURLDirectory) return kStatusOutOfMemory;
  }
  const std::string folder = c->AttachmentDirectory && *c->AttachmentDirectory ? c->AttachmentDirectory
                             : c->PrivateFiles                                   ? RunPrivateFolder(c)
                                                                                 : plat::TempDirectory();
  const bool ready = AttachmentFolderReady(c, folder);
  file_names n;
  if (ready) n = FormNames(c, folder);
  // Without its folder nothing is extracted, and the link is written with
  // an empty address; the rendering goes on.
  uint16_t status = ready ? Extract(c, &n) : 0;
  CatchUpMainCursor(c);
  if (c->OptionFlagsF & UseFileReference) {
    std::string lead;
    EscapeForAttribute(c->SeeAttachedMsg && *c->SeeAttachedMsg ? c->SeeAttachedMsg : "Attached file: ", &lead);
    AppendOutputFormat(c, kMainOutput, "<i>(%s'%s')</i>", lead.c_str(), c->AttachmentFileNameHTML);
  } else if (const uint16_t kept = WriteLink(c, h, w, n); kept && !status) {
    status = kept;
  }
  CatchUpMainCursor(c);
  return status;
}
