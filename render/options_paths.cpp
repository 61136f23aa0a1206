// The base folder, the folders and URL prefixes of written images and
// attachments, and the link keys.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/file_paths.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "render/private_folder.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Takes a folder into BasePathname; one that does not fit is refused (the
// base folder stays empty) rather than cut into another folder. A folder the
// caller named is refused aloud: the runs of the context answer the refusal.
void SetBasePathname(render_info* c, const std::string& folder, bool named_by_caller) {
  // A folder exactly as long as the buffer is refused too, since the copy below takes size + 1
  // bytes to include the terminator.
  if (folder.size() >= sizeof c->BasePathname) {
    char message[128];
    std::snprintf(message, sizeof message, "TARNO: Base folder of %zu characters refused (at most %zu)",
                  folder.size(), sizeof c->BasePathname - 1);
    LogText(0, "%s", message);
    if (named_by_caller) {
      ShowStatusMessage(message);
      c->RefusedOptionStatus = kStatusBadArgument;
    }
    return;
  }
  std::memcpy(c->BasePathname, folder.c_str(), folder.size() + 1);
}

// A value in URL form, as a pool text.
char* URLText(option_run& r, const char* value) {
  // Both buffers get 16 characters more than the value, as room for the URL form to grow in place.
  // Copying from c_str() ends at the first null character, so the padding does not reach the pool
  // text. A null value is treated as an empty one.
  std::string text(value ? value : "");
  std::string scratch(text.size() + 16, '\0');
  text.resize(text.size() + 16, '\0');
  MakeFileURL(text.data(), scratch.data(), text.size());
  return r.Copy(text.c_str());
}

// A folder value without one trailing separator of `separators`, or null
// when it is absent or empty.
char* FolderText(option_run& r, const char* key, const char* separators) {
  const char* value = r.Text(key);
  if (!value || !*value) return nullptr;
  std::string folder(value);
  // The separator is dropped inside the string's own buffer, which leaves its size() unchanged;
  // the copy is therefore made from c_str(). "C:\out\" becomes "C:\out".
  DropTrailingSeparator(folder.data(), separators);
  return r.Copy(folder.c_str());
}

// Accepts null, because ReadURLPrefixes passes on what FolderText returned for an absent key.
void Replace(char* text, char from, char to) {
  for (char* p = text; p && *p; ++p)
    if (*p == from) *p = to;
}

// The default URL prefix when it is not empty, else null.
char* DefaultURL(option_run& r) {
  // Each caller gets its own copy, so the fields can be freed one by one and outlive
  // r.default_url.
  return r.default_url && *r.default_url ? r.Copy(r.default_url) : nullptr;
}

void ReadInPlaceImageURL(option_run& r) {
  render_info* c = r.c;
  const char* value = r.Text("InPlaceImageURLDirectory=");
  // "*NONE*", in exactly this case, stores an empty text and so keeps the default prefix out. An
  // empty value cannot do that, as it takes the default just like an absent key.
  if (value && std::strcmp(value, "*NONE*") == 0)
    c->InPlaceImageURLDirectory = r.Copy("");
  else if (value && *value)
    c->InPlaceImageURLDirectory = URLText(r, value);
  else
    c->InPlaceImageURLDirectory = DefaultURL(r);
}

void ReadAttachmentFolders(option_run& r) {
  render_info* c = r.c;
  if (c->AttachmentHandling == HandlingDisk) {
    c->AttachmentDirectory = FolderText(r, "AttachmentDirectory=", "\\/");
    // Falls back to the base folder, so ReadBasePathname must have run. Testing r.failed tells a
    // folder that was not given from a copy that failed.
    if (!c->AttachmentDirectory && !r.failed) c->AttachmentDirectory = r.Copy(c->BasePathname);
  }
  const char* value = r.Text("AttachmentURLDirectory=");
  if (value) c->AttachmentURLDirectory = URLText(r, value);
  // An empty prefix is dropped so that the default can take its place; the next line relies on the
  // field being null after r.Free.
  if (c->AttachmentURLDirectory && !*c->AttachmentURLDirectory) r.Free(c->AttachmentURLDirectory);
  if (!c->AttachmentURLDirectory && !r.failed) c->AttachmentURLDirectory = DefaultURL(r);

  value = r.Text("InPlaceAttachmentURLDirectory=");
  // Unlike AttachmentURLDirectory= above, a key given with an empty value keeps its empty text
  // here, and only an absent key takes the default.
  c->InPlaceAttachmentURLDirectory = value ? URLText(r, value) : DefaultURL(r);
  if (!value && c->InPlaceAttachmentURLDirectory && !*c->InPlaceAttachmentURLDirectory)
    r.Free(c->InPlaceAttachmentURLDirectory);
}

}  // namespace

void ReadBasePathname(option_run& r) {
  render_info* c = r.c;
  // Cleared first because SetBasePathname writes nothing when it refuses a folder; a reused
  // context would otherwise keep the folder of its previous options.
  std::memset(c->BasePathname, 0, sizeof c->BasePathname);
  if (const char* value = r.Text("BasePathname=")) {
    SetBasePathname(c, value, true);
  } else if (r.file_name && std::strlen(r.file_name) > 2) {
    // The folder is cut just before the last separator: "C:\out\page.html" gives "C:\out".
    const char* separator = LastPathSeparator(r.file_name);
    SetBasePathname(c, separator ? std::string(r.file_name, separator) : std::string(r.file_name), true);
  } else {
    SetBasePathname(c, c->PrivateFiles ? std::string(RunPrivateFolder(c)) : RendererTempFolder(), false);
  }
}

// The URL prefixes and folders of step 35 (LinkURLDirectory follows later).
void ReadURLPrefixes(option_run& r) {
  render_info* c = r.c;
  // Read before all other prefixes, since they fall back on it through DefaultURL. It lives on in
  // the run until ReadLinkKeys has taken the last copy and frees it.
  if (const char* value = r.Text("DefaultURLDirectory=")) r.default_url = URLText(r, value);
  if (r.failed) return;

  const char* image_url = r.Text("ImageURLDirectory=");
  c->ImageURLDirectory = image_url ? URLText(r, image_url) : DefaultURL(r);
  // Barring a failure, the field ends up as a text, if need be an empty one, and not as null.
  if (!c->ImageURLDirectory && !r.failed) c->ImageURLDirectory = r.Copy("");

  c->ResourcePath = FolderText(r, "ResourcePath=", "\\/");
  // The two paths end with opposite separators: ResourcePath holds only backslashes, DBResource
  // only forward slashes.
  Replace(c->ResourcePath, '/', '\\');
  c->DBResource = FolderText(r, "DBResource=", "\\/");
  Replace(c->DBResource, '\\', '/');
  if (r.failed) return;
  ReadInPlaceImageURL(r);
  if (!r.failed) ReadAttachmentFolders(r);
}

void ReadLinkKeys(option_run& r) {
  render_info* c = r.c;
  r.Switch("URLEncodeFilenames=", c->OptionFlagsB, URLEncodeFilenames);
  r.Switch("AutoQuoteHTMLParams=", c->OptionFlagsC, AutoQuoteHTMLParams);

  const char* value = r.Text("LinkURLDirectory=");
  if (value && *value) {
    c->LinkURLDirectory = URLText(r, value);
    c->OptionFlagsB &= ~DoclinksRelative;
  } else if (value) {
    c->LinkURLDirectory = r.Copy("");
    c->OptionFlagsB |= DoclinksRelative;
  } else if (c->MimeOutput) {
    c->LinkURLDirectory = r.Copy(r.to_file ? "" : "notes://");
    if (r.to_file) c->OptionFlagsB |= DoclinksRelative;
  } else {
    c->LinkURLDirectory = DefaultURL(r);
    if (!c->LinkURLDirectory && !r.failed) c->LinkURLDirectory = r.Copy(r.to_file ? "" : "/");
  }
  c->AttachmentTextInLink = r.YesNo("AttachmentTextInLink=", 0);
  // The key is positive but the field negative, hence the swap. With neither key given, the text
  // is off, the image defaults to on and the field is 0; AttachmentTextInLink=Yes alone makes it
  // 1.
  c->NoAttachmentImageInLink = r.YesNo("AttachmentImageInLink=", !c->AttachmentTextInLink) ? 0 : 1;
  // Read after the branches above so that an explicit key overrides the choice they made.
  if (c->LinkURLDirectory) r.Switch("DoclinksRelative=", c->OptionFlagsB, DoclinksRelative);
  r.Free(r.default_url);
}

void ReadGraphicTexts(option_run& r) {
  render_info* c = r.c;
  static const char* const kBullets[4] = {"CSSBulletGraphic=", "CSSCircleBulletGraphic=",
                                          "CSSSquareBulletGraphic=", "CSSCheckBulletGraphic="};
  static const char* const kOpenURLs[5] = {"OpenDatabaseString=", "OpenViewString=",
                                           "OpenDocumentString=", "OpenImageResourceString=",
                                           "OpenElementString="};
  c->AttachmentGraphic = r.PoolText("AttachmentGraphic=");
  // Key order is slot order in both arrays. The loops stop at the first failure; the text above
  // needs no such test because ReadOptions returns on a failure before it calls this method.
  for (int i = 0; i < 4 && !r.failed; ++i) c->CSSBulletGraphics[i] = r.PoolText(kBullets[i]);
  for (int i = 0; i < 5 && !r.failed; ++i) c->OpenURLStrings[i] = r.PoolText(kOpenURLs[i]);
  if (!r.failed) c->BlankAltString = r.PoolText("BlankAltString=");
  if (!r.failed) c->FileNamesFld = r.PoolText("FileNamesFld=");
}
