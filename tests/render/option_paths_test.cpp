// Folders and URLs of the generation options, in the drive forms a host may
// pass and in this platform's forms, and values too long for their fields.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "render/file_paths.h"
#include "render/option_flags.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/render_harness.h"

namespace {

using plat_test::ScopedEnv;
using testsupport::RenderHarness;
using testsupport::RenderSetup;

// Prepares render contexts from option strings, output file names and environment variables, then
// compares the folders and URL prefixes read from them. The first two tests call MakeFileURL
// directly, through this helper or on a small array. The later ones go through RenderHarness,
// whose Prepare hands back a context that is read before the next Prepare. Environment variables
// are changed inside scopes, so that one case does not decide the folder of the next.
std::string FileURL(std::string text) {
  text.resize(text.size() + 16, '\0');
  std::string scratch(text.size(), '\0');
  const size_t length = MakeFileURL(text.data(), scratch.data(), text.size());
  EXPECT_EQ(length, std::strlen(text.c_str()));
  // Going through c_str() drops the padding; returning the string itself would compare unequal
  // because of its trailing NULs.
  return text.c_str();
}

TEST(MakeFileURL, DrivePathsBecomeFileURLsOtherPathsStayAsGiven) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"C:\\out\\img\\", "file:///C:/out/img"},
      {"images/", "images"},
      {"", ""},
      // A rooted path is a site-root prefix for a page served from a web
      // server; a page opened from disk resolves it as a file all the same.
      {"/var/out/img/", "/var/out/img"},
      {"/images/", "/images"},
      {"/files", "/files"},
      {"img\\small", "img/small"},
      {"http://host/images/", "http://host/images"},
      {"file:///C:/x/", "file:///C:/x"},
  };
  for (const Row& row : rows) EXPECT_EQ(FileURL(row.in), row.out) << row.in;
}

TEST(MakeFileURL, RefusesAResultThatDoesNotFit) {
  char text[16] = "C:\\abcdefghij";  // 13 characters; with "file:///" 21
  char scratch[16] = {};
  // A refusal shows in two ways, a length of 0 and an emptied text, so a caller cannot go on with
  // the unconverted path.
  EXPECT_EQ(MakeFileURL(text, scratch, sizeof text), 0u);
  EXPECT_STREQ(text, "");
}

TEST(BaseFolder, FromTheOutputFileInBothForms) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", "", false, true, "C:\\out\\doc.htm"});
  EXPECT_STREQ(c->BasePathname, "C:\\out");
  ASSERT_NE(c->DefaultSubdirectory, nullptr);
  EXPECT_STREQ(c->DefaultSubdirectory, "doc");

  c = h.Prepare({"HTML", "", false, true, "/srv/out/page.v2.htm"});
  EXPECT_STREQ(c->BasePathname, "/srv/out");
  // The name is cut at its first dot, not its last: "page.v2.htm" gives "page", not "page.v2".
  EXPECT_STREQ(c->DefaultSubdirectory, "page");
}

TEST(BaseFolder, FallsBackToTheTemporaryFolder) {
  RenderHarness h;
  // A setting present on the test machine would otherwise take the place of the fallbacks tried
  // below.
  ScopedEnv no_setting("$TarnoTempDirectory", nullptr);
  {
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/render-test");
    render_info* c = h.Prepare({"HTML", ""});
    // The folder from TMPDIR gains a closing slash, as does the one from TEMP below, while the
    // setting's folder is used as given.
    EXPECT_STREQ(c->BasePathname, "/var/tmp/render-test/");
  }
  {
    ScopedEnv tmpdir("TMPDIR", nullptr);
    // TMPDIR and TMP are both taken away, which leaves TEMP to supply the folder.
    ScopedEnv tmp("TMP", nullptr);
    ScopedEnv temp("TEMP", "/scratch");
    render_info* c = h.Prepare({"HTML", ""});
    EXPECT_STREQ(c->BasePathname, "/scratch/");
  }
  {
    ScopedEnv setting("$TarnoTempDirectory", "/opt/tarno-temp");
    render_info* c = h.Prepare({"HTML", ""});
    EXPECT_STREQ(c->BasePathname, "/opt/tarno-temp");
  }
}

TEST(BaseFolder, ImageFolderTakesTheBaseFolder) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", "ImageHandling=DISK BasePathname=/srv/site"});
  ASSERT_NE(c->ImageDirectory, nullptr);
  EXPECT_STREQ(c->ImageDirectory, "/srv/site");
  c = h.Prepare({"HTML", "ImageHandling=DISK ImageDirectory=D:\\pics\\"});
  EXPECT_STREQ(c->ImageDirectory, "D:\\pics");
  EXPECT_EQ(c->LocalDominoSymbols, 1);  // images on disk, no file, no MIME
}

TEST(LongValues, AreRefusedNotCut) {
  RenderHarness h;
  const std::string long_folder = "/srv/" + std::string(3000, 'a');
  render_info* c = h.Prepare({"HTML", "BasePathname=" + long_folder});
  // The folder has 3,005 characters; a cut one could name some other existing folder, so the field
  // stays empty.
  EXPECT_STREQ(c->BasePathname, "");  // never a cut folder

  c = h.Prepare({"HTML", "BasePathname=" + std::string(2047, 'b')});
  EXPECT_EQ(std::strlen(c->BasePathname), 2047u);

  {
    ScopedEnv setting("$TarnoTempDirectory", nullptr);
    // A folder from the environment is held to the same rule: 2,101 characters leave the base
    // folder empty.
    ScopedEnv tmpdir("TMPDIR", ("/" + std::string(2100, 't')).c_str());
    c = h.Prepare({"HTML", ""});
    EXPECT_STREQ(c->BasePathname, "");
  }

  // Clears what the cases above may have left, so that the status checked below comes from the
  // overlong server name.
  h.session().Status = 0;
  c = h.Prepare({"HTML", "ImageHandling=RESOURCE ImageFilePath=img.nsf ImageServer=" +
                             std::string(200, 's')});
  EXPECT_EQ(c->ImageDbHandle, 0u);
  EXPECT_EQ(h.session().Status, 20017);

  // A value near the longest that can be read, as a drive path: its URL is
  // longer than a scratch text and is formed whole.
  const std::string url_folder = "C:\\" + std::string(4090, 'u');
  c = h.Prepare({"HTML", "ImageURLDirectory=" + url_folder});
  ASSERT_NE(c->ImageURLDirectory, nullptr);
  EXPECT_EQ(std::strlen(c->ImageURLDirectory), 4090u + 11u);
}

TEST(URLPrefixes, SiteRootPrefixesAreKeptForAServedPage) {
  RenderHarness h;
  render_info* c = h.Prepare(
      {"HTML", "ImageURLDirectory=/images/ AttachmentURLDirectory=/files/ LinkURLDirectory=/db/"});
  EXPECT_STREQ(c->ImageURLDirectory, "/images");
  EXPECT_STREQ(c->AttachmentURLDirectory, "/files");
  EXPECT_STREQ(c->LinkURLDirectory, "/db");
}

TEST(URLPrefixes, DefaultsAndLinks) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", "DefaultURLDirectory=C:\\site\\ ResourcePath=a/b/"});
  // One default serves the three prefixes when none of them is given its own value.
  EXPECT_STREQ(c->ImageURLDirectory, "file:///C:/site");
  EXPECT_STREQ(c->AttachmentURLDirectory, "file:///C:/site");
  EXPECT_STREQ(c->LinkURLDirectory, "file:///C:/site");
  // Unlike the URLs, the resource path is turned to backslashes; the closing separator goes here
  // too.
  EXPECT_STREQ(c->ResourcePath, "a\\b");

  c = h.Prepare({"HTML", ""});
  EXPECT_STREQ(c->ImageURLDirectory, "");
  // With no options the in-place prefix stays null while the image prefix is an empty string, so
  // code reading them has to allow for both.
  EXPECT_EQ(c->InPlaceImageURLDirectory, nullptr);
  EXPECT_STREQ(c->LinkURLDirectory, "/");

  c = h.Prepare({"HTML", "", true});
  EXPECT_STREQ(c->LinkURLDirectory, "notes://");

  // An option given with an empty value differs from one left out: the prefix becomes "" instead
  // of "/", and document links are marked relative.
  c = h.Prepare({"HTML", "LinkURLDirectory="});
  EXPECT_STREQ(c->LinkURLDirectory, "");
  EXPECT_TRUE(c->OptionFlagsB & genopt::DoclinksRelative);
}

}  // namespace
