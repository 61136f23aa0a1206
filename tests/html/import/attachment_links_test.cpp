// "cid:" references of a parsed MIME body pointed at files of a folder:
// which references are rewritten to what, which image parts are written,
// and that names from the page or the message never leave the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "html/import/attachment_links.h"
#include "html/import/import_context.h"
#include "html/import/mime_image_part.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "tests/support/html_trees.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The values of the src, background and style attributes, in tree order.
std::vector<std::string> References(const html_node* root) {
  std::vector<std::string> out;
  testsupport::WalkTree(
      root,
      [&](const html_node* node) {
        std::vector<std::string> own;
        for (const html_attribute* a = node->attributes; a; a = a->next)
          if (a->name && a->value &&
              (std::string(a->name) == "src" || std::string(a->name) == "background" ||
               std::string(a->name) == "style"))
            own.insert(own.begin(), a->value);
        out.insert(out.end(), own.begin(), own.end());
      },
      [](const html_node*) {});
  return out;
}

std::vector<std::string> Rewrite(const std::string& body, const std::string& folder,
                                 const mime_image_part* parts = nullptr) {
  auto parsed = testsupport::ParseHtmlText("<html><body>" + body + "</body></html>");
  auto context = std::make_unique<rtaction_info>();
  std::string folder_text = folder;
  context->text2 = folder_text.data();
  context->text1 = reinterpret_cast<char*>(const_cast<mime_image_part*>(parts));
  html_import_context import{};
  import.root = parsed->root;
  RewriteAttachmentLinks(context.get(), &import, parsed->root, 1);
  return References(parsed->root);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AttachmentLinks, ReferencesBecomePathsInTheFolder) {
  struct Case {
    const char* body;
    const char* folder;
    std::vector<std::string> expected;
  } cases[] = {
      // A Notes link icon without a part gets ".gif"; a name with "." keeps it.
      {"<img src='cid:_a_doclink'>", "out\\", {"doclink.gif"}},
      {"<img src='CID:x.y@z'>", "out\\", {"x.y@z"}},
      // A folder without a trailing backslash: its last component stays.
      {"<img src='cid:pic'>", "c:\\data\\out", {"out\\pic"}},
      // An empty folder: the whole path.
      {"<img src='cid:pic'>", "", {"\\pic"}},
      // Only the first "cid:" src of an img counts.
      {"<img src='a.gif'>", "out\\", {"a.gif"}},
      // Backgrounds join the folder without a separator; the first
      // "(cid:" of a style is rewritten and the attributes after it are
      // left; the images inside are then not walked.
      {"<div background='cid:bg' style='x:url(cid:a) url(cid:b)'><img src='cid:in'></div>",
       "f\\",
       {"f\\bg", "x:url(f\\a) url(cid:b)", "cid:in"}},
      {"<table><tr><td background='cid:_a_cell'>x</td></tr></table>", "f\\", {"f\\cell.gif"}},
      // Other elements and links are left.
      {"<span style='background:url(cid:s)'>x</span><a href='cid:y'>y</a>", "f\\",
       {"background:url(cid:s)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rewrite(c.body, c.folder), c.expected) << c.body << " in " << c.folder;
}

// A message body may nest far deeper than a call stack carries: the
// reference at the bottom is still rewritten, and the one after the nest too.
TEST(AttachmentLinks, DeepNestingIsWalkedWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string body;
  for (int i = 0; i < kDepth; ++i) body += "<b>";
  body += "<img src='cid:deep'>";
  for (int i = 0; i < kDepth; ++i) body += "</b>";
  body += "<p background='cid:after'>x</p>";
  EXPECT_EQ(Rewrite(body, "f\\"), (std::vector<std::string>{"deep", "f\\after"}));
}

TEST(AttachmentLinks, MatchedPartsAreWrittenOnceUnderTheirFileName) {
  testsupport::TempDataDir dir;
  uint8_t png[] = {0x89, 'P', 'N', 'G', 1, 2};
  uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
  char id_b[] = "b@x";
  char id_a[] = "a@x";
  char name_a[] = "logo";
  mime_image_part second{gif, sizeof gif, 1, 0, id_b, nullptr, nullptr, nullptr};
  mime_image_part first{png, sizeof png, 3, 0, id_a, nullptr, name_a, &second};
  const std::string folder = dir.path() + "\\";
  // A file already there is not written again.
  std::ofstream(dir.File("b@x"), std::ios::binary) << "old";

  EXPECT_EQ(Rewrite("<img src='cid:a@x'><img src='cid:b@x'><img src='cid:A@x'>", folder, &first),
            (std::vector<std::string>{"logo.png", "b@x", "A@x"}));
  EXPECT_EQ(FileText(dir.File("logo.png")), std::string(reinterpret_cast<char*>(png), sizeof png));
  EXPECT_EQ(FileText(dir.File("b@x")), "old");
  // The content ID is compared with its case: no file for "A@x".
  EXPECT_FALSE(fs::exists(dir.File("A@x")));
}

TEST(AttachmentLinks, NamesFromThePageOrTheMessageStayInTheFolder) {
  testsupport::TempDataDir dir;
  const std::string inner = dir.File("inner");
  fs::create_directory(inner);
  uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
  char id[] = "../../escape";
  char id2[] = "p";
  char name[] = "../up.gif";
  mime_image_part by_name{gif, sizeof gif, 1, 0, id2, nullptr, name, nullptr};
  mime_image_part by_id{gif, sizeof gif, 1, 0, id, nullptr, nullptr, &by_name};
  const auto refs = Rewrite("<img src='cid:../../escape'><img src='cid:p'>", inner + "\\", &by_id);
  ASSERT_EQ(refs.size(), 2u);
  for (const std::string& ref : refs) EXPECT_EQ(ref.find('/'), std::string::npos) << ref;
  // Both files are inside the folder, nothing beside or above it.
  EXPECT_EQ(std::distance(fs::directory_iterator(inner), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
