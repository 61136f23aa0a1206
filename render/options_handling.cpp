// Image and attachment handling: the modes, file naming, data images, the
// image folder, the table of contents, page-file extension, capsule level,
// the image database and the default subfolder; then the mode switches of
// step 33 and the URL prefixes.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "render/file_paths.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Decides how images and attachments leave the renderer, how their files are named and where they
// go. ReadHandlingAndPaths settles the handling modes first, because file naming, the image folder
// and the image database all depend on them. It stops after a step that could not get pool memory.
// ReadModeSwitches is a separate step that sets feature bits and replaces the "SeeAttachedMsg="
// text.
constexpr size_t kImageServerMax = 127;  // the image server's name is read into 128 bytes

// The first word found in the order of the tests wins, so a value holding both "IGNORE" and "DISK"
// means ignore. A value with none of the words gives HandlingOther instead of keeping the earlier
// mode.
uint16_t AttachmentMode(const char* value) {
  if (ContainsNoCase(value, "IGNORE")) return HandlingIgnore;
  if (ContainsNoCase(value, "DISK")) return HandlingDisk;
  if (ContainsNoCase(value, "NAME")) return HandlingName;
  if (ContainsNoCase(value, "REF")) return HandlingRef;
  return HandlingOther;
}

// HandlingResource has the same number, 4, as HandlingName for attachments, so the two handling
// fields cannot be compared with each other.
uint16_t ImageMode(const char* value) {
  if (ContainsNoCase(value, "IGNORE")) return HandlingIgnore;
  if (ContainsNoCase(value, "DISK")) return HandlingDisk;
  if (ContainsNoCase(value, "RESOURCE")) return HandlingResource;
  return HandlingOther;
}

bool ImagesToFiles(const render_info* c) {
  return c->ImageHandling == HandlingDisk || c->ImageHandling == HandlingResource;
}

// One short key for images and attachments alike: "Yes" sets `set` and
// clears `cleared`, "No" clears `set`.
void ShortNamingKey(option_run& r, const char* value, uint32_t set, uint32_t cleared) {
  uint32_t& g = r.c->OptionFlagsG;
  uint32_t& f = r.c->OptionFlagsF;
  // The MD5 bits live in OptionFlagsF and the folder and prefix bits in OptionFlagsG, so `set`
  // decides which word changes. The bits in `cleared` must belong to OptionFlagsG.
  const bool md5 = set == (ImageMD5AsName | AttachmentMD5AsName);
  uint32_t& word = md5 ? f : g;
  if (EqualsNoCase(value, "Yes")) {
    word |= set;
    g &= ~cleared;
  } else if (EqualsNoCase(value, "No")) {
    word &= ~set;
  }
}

// The keys and bits of one kind of file, strongest naming first. md5_bit belongs to OptionFlagsF,
// the other three bits to OptionFlagsG.
struct naming_ladder {
  const char* md5_key;
  uint32_t md5_bit;
  const char* field_folder_key;
  uint32_t field_folder_bit;
  const char* folder_key;
  uint32_t folder_bit;
  const char* prefix_key;
  uint32_t prefix_bit;
};

// Goes down the ladder and stops at the first bit that is on; the weaker keys below it are then
// not read. Switch leaves a bit alone when its key is absent, so a bit set by an earlier step also
// ends the ladder.
void RunNamingLadder(option_run& r, const naming_ladder& l) {
  render_info* c = r.c;
  r.Switch(l.md5_key, c->OptionFlagsF, l.md5_bit);
  if (c->OptionFlagsF & l.md5_bit) {
    c->OptionFlagsG &= ~(l.folder_bit | l.prefix_bit);
    return;
  }
  r.Switch(l.field_folder_key, c->OptionFlagsG, l.field_folder_bit);
  if (c->OptionFlagsG & l.field_folder_bit) {
    // A folder named from a field still needs the general folder bit, so both are on together and
    // the prefix is dropped.
    c->OptionFlagsG = (c->OptionFlagsG | l.folder_bit) & ~l.prefix_bit;
    return;
  }
  r.Switch(l.folder_key, c->OptionFlagsG, l.folder_bit);
  if (c->OptionFlagsG & l.folder_bit) {
    c->OptionFlagsG &= ~l.prefix_bit;
    return;
  }
  r.Switch(l.prefix_key, c->OptionFlagsG, l.prefix_bit);
  if (c->OptionFlagsG & l.prefix_bit) c->OptionFlagsG &= ~l.folder_bit;
}

void ReadFileNaming(option_run& r) {
  const render_info* c = r.c;
  if (c->AttachmentHandling != HandlingDisk && !ImagesToFiles(c)) return;
  constexpr uint32_t kFolders = ImageUNIDAsFolder | AttachmentUNIDAsFolder;
  constexpr uint32_t kPrefixes = ImageUNIDAsPrefix | AttachmentUNIDAsPrefix;
  // The first of the three short keys that is present settles the naming, even with the value
  // "No". The separate image and attachment keys are read only when all three are absent.
  if (const char* value = r.Text("MD5AsName=")) {
    ShortNamingKey(r, value, ImageMD5AsName | AttachmentMD5AsName, kFolders | kPrefixes);
  } else if (const char* value = r.Text("UNIDAsFolder=")) {
    ShortNamingKey(r, value, kFolders, kPrefixes);
  } else if (const char* value = r.Text("UNIDAsPrefix=")) {
    ShortNamingKey(r, value, kPrefixes, kFolders);
  } else {
    RunNamingLadder(r, {"ImageMD5AsName=", ImageMD5AsName, "ImageUNIDFldAsFolder=",
                        ImageUNIDFldAsFolder, "ImageUNIDAsFolder=", ImageUNIDAsFolder,
                        "ImageUNIDAsPrefix=", ImageUNIDAsPrefix});
    RunNamingLadder(r, {"AttachmentMD5AsName=", AttachmentMD5AsName, "AttachmentUNIDFldAsFolder=",
                        AttachmentUNIDFldAsFolder, "AttachmentUNIDAsFolder=",
                        AttachmentUNIDAsFolder, "AttachmentUNIDAsPrefix=",
                        AttachmentUNIDAsPrefix});
  }
}

void ReadHandlingModes(option_run& r) {
  render_info* c = r.c;
  if (const char* value = r.Text("AttachmentHandling=")) c->AttachmentHandling = AttachmentMode(value);
  if (const char* value = r.Text("ImageHandling=")) c->ImageHandling = ImageMode(value);
  // Tests the mode just read: the three keys below are ignored unless images are written to disk
  // or to a resource.
  if (!ImagesToFiles(c)) return;
  // The key says the opposite of the bit: "ImageOverwrite=No" sets NoImageOverwrite, "Yes" clears
  // it, and other values change nothing.
  r.WordTest("ImageOverwrite=", c->OptionFlagsG, NoImageOverwrite, "No", "Yes");
  r.Switch("ImageUseName=", c->OptionFlagsG, ImageUseName);
  r.Switch("ImageResourceToDisk=", c->OptionFlagsG, ImageResourceToDisk);
}

void ReadDataImages(option_run& r) {
  render_info* c = r.c;
  const char* value = r.Text("DataImages=");
  if (!value || !*value || EqualsNoCase(value, "No")) return;
  if (EqualsNoCase(value, "Yes")) {
    c->DataImagesLimit = 8192;
  } else if (StartsNoCase(value, "Max")) {
    c->DataImagesLimit = 0xFFFFFFFFu;
  } else {
    // Limits below 256 are raised, so "100" gives 256, and so does a text without a number.
    const auto n = static_cast<uint32_t>(WholeNumber(value));
    c->DataImagesLimit = n < 256 ? 256 : n;
  }
}

void ReadImageDirectory(option_run& r) {
  render_info* c = r.c;
  if (!c->LocalDominoSymbols && c->ImageHandling != HandlingDisk) return;
  // NonEmpty overwrites the buffer behind Text, so this test has to come before "ImageDirectory="
  // is read. A "LocalDominoSymbols=" key with any value, even "No", keeps the field from being
  // turned on here.
  if (!c->LocalDominoSymbols && !r.NonEmpty("LocalDominoSymbols=") && !r.to_file &&
      !c->MimeOutput)
    c->LocalDominoSymbols = 1;
  const char* value = r.Text("ImageDirectory=");
  std::string folder = value && *value ? value : c->BasePathname;
  if (value && *value) DropTrailingSeparator(folder.data(), "\\/");
  if (!folder.empty()) c->ImageDirectory = r.Copy(folder.c_str());
}

void ReadDocumentKeys(option_run& r) {
  render_info* c = r.c;
  // Only "No" turns this off; an absent key compares as unequal and gives 1.
  c->IncludeTOC = EqualsNoCase(r.Text("IncludeTOC="), "No") ? 0 : 1;
  if (const char* value = r.Text("CollectionPrefix=")) c->CollectionPrefix = r.Copy(value);

  // Null and empty mean different things here: an absent key picks the default for the output,
  // while an empty value stores "none".
  const char* extension = r.Text("Extension=");
  if (extension && *extension)
    CopyCut(c->Extension, sizeof c->Extension, extension);
  else if (extension)
    CopyCut(c->Extension, sizeof c->Extension, "none");
  else
    CopyCut(c->Extension, sizeof c->Extension, (c->OptionFlagsE & EPubOutput) ? ".xhtml" : ".html");

  const char* capsule = r.Text("Capsule=");
  c->Capsule = 0;
  if (capsule && !(c->OptionFlagsE & EPubOutput) && !EqualsNoCase(capsule, "No")) {
    // Numbers above 2 are cut to 2, and a text that is neither "yes" nor a number gives 0. EPub
    // output keeps 0 whatever the key says.
    const auto n = static_cast<uint32_t>(EqualsNoCase(capsule, "yes") ? 1 : WholeNumber(capsule));
    c->Capsule = static_cast<uint16_t>(n > 2 ? 2 : n);
  }
}

void OpenImageDatabase(option_run& r) {
  render_info* c = r.c;
  if (c->ImageHandling != HandlingResource) return;
  const char* server_value = r.Text("ImageServer=");
  // Copied at once, because reading "ImageFilePath=" reuses the buffer that server_value points
  // to.
  const std::string server = server_value ? server_value : "";
  const char* path_value = r.Text("ImageFilePath=");
  const std::string path = path_value ? path_value : "";
  if (path.empty()) {
    c->OptionFlagsA |= ImageDbFromContext;
    return;
  }
  // The length is tested first, so a server name of 128 characters or more never reaches the open
  // call. A failure is reported through the session status and a zero handle; `failed` stays as it
  // was, so the remaining steps still run.
  if (server.size() > kImageServerMax ||
      OpenDatabaseByName(r.session, server.c_str(), path.c_str(), &c->ImageDbHandle) != 0) {
    c->ImageDbHandle = 0;
    r.session->Status = kStatusMissingArgument;
  }
}

void ReadDefaultSubdirectory(option_run& r) {
  render_info* c = r.c;
  // The key takes precedence even when empty: the name is then not derived from the output file.
  if (const char* value = r.Text("DefaultSubdirectory=")) {
    std::string folder(value);
    DropTrailingSeparator(folder.data(), "\\/");
    if (!folder.empty()) c->DefaultSubdirectory = r.Copy(folder.c_str());
    return;
  }
  if ((c->OptionFlagsG & ImageUNIDAsFolder) || !r.to_file || !r.file_name) return;
  const char* separator = LastPathSeparator(r.file_name);
  std::string name = separator ? separator + 1 : r.file_name;
  // Cuts at the first dot, not the last: "out/page.v2.html" gives "page". A name that starts with
  // a dot leaves nothing, and no folder is set.
  name = name.substr(0, name.find('.'));
  if (!name.empty()) c->DefaultSubdirectory = r.Copy(name.c_str());
}

}  // namespace

void ReadModeSwitches(option_run& r) {
  render_info* c = r.c;
  r.Switch("XPage=", c->OptionFlagsE, XPage);
  r.Switch("SupportOutlook=", c->OptionFlagsE, SupportOutlook);
  r.Switch("SupportGMail=", c->OptionFlagsA, SupportGMail);
  // Tests the bit, not the key, so Outlook support turned on by an earlier step also brings
  // LogImprovements.
  if (c->OptionFlagsE & SupportOutlook) c->OptionFlagsD |= LogImprovements;
  r.Switch("BrixLinksSections=", c->OptionFlagsE, BrixLinksSections);
  r.Switch("BrixLinksTabs=", c->OptionFlagsE, BrixLinksTabs);
  r.Switch("RestoreCSSRefs=", c->OptionFlagsE, RestoreCSSRefs);
  r.Switch("AttachmentLinks=", c->OptionFlagsE, AttachmentLinks);
  if (const char* value = r.Text("RelativePtSize=")) {
    if (EqualsNoCase(value, "No")) {
      c->OptionFlagsE &= ~(RelativePtSize | RelativePtSizePercent);
    } else if (EqualsNoCase(value, "Yes") || StartsNoCase(value, "E")) {
      // The percent bit is removed so that "Yes" after an earlier percent setting goes back to
      // plain relative sizes. Unknown values leave both bits as they were.
      c->OptionFlagsE = (c->OptionFlagsE | RelativePtSize) & ~RelativePtSizePercent;
    } else if (StartsNoCase(value, "P") || StartsNoCase(value, "%")) {
      c->OptionFlagsE |= RelativePtSize | RelativePtSizePercent;
    }
  }
  // The old text is freed before the field is refilled, and the field stays null outside
  // BrixLinksMode or without a value.
  r.Free(c->SeeAttachedMsg);
  if (c->OptionFlagsE & BrixLinksMode) c->SeeAttachedMsg = r.PoolText("SeeAttachedMsg=");
}

void ReadHandlingAndPaths(option_run& r) {
  ReadHandlingModes(r);
  ReadFileNaming(r);
  ReadDataImages(r);
  ReadImageDirectory(r);
  if (r.failed) return;
  ReadDocumentKeys(r);
  if (r.failed) return;
  OpenImageDatabase(r);
  ReadDefaultSubdirectory(r);
  if (r.failed) return;
  ReadURLPrefixes(r);
}
