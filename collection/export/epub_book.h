// The EPUB 3 book of a collection: what the writer gathers while it writes
// the pages, and the package documents built from it afterwards.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/types.h"

class KavelCollection;
class RAZAviZiredod;
class zipstorage;
struct collection_category;

// One document of the collection, in collection order.
struct epub_document {
  plat::UNIVERSALNOTEID unid{};
  plat::TIMEDATE replica{};  // its database
  std::string unid_text;  // 32 upper-case hexadecimal digits
  std::string title;      // as the collection holds it
  int level = 0;
  bool linked = false;    // added as a linked document
  bool written = false;   // its page is in the package
  bool scripted = false;  // its page holds scripts
  collection_category* category = nullptr;

  bool HasUnid() const;
  std::string Page() const { return "EPUB/xhtml/" + unid_text + ".xhtml"; }
};

// A picture the pages use: kind 0 a picture of a page (its entry name), kind
// 1 an image resource named by a page (its name and database slot).
struct epub_image {
  int kind = 0;
  std::string name;
  uint16_t slot = 0;
  std::string type;  // a written image resource's media subtype by its bytes ("gif", "png", "jpeg"), or ""
};

struct epub_book {
  KavelCollection* collection = nullptr;
  RAZAviZiredod* session = nullptr;
  zipstorage* zip = nullptr;
  std::string path;
  std::string options;
  bool contents = false;       // a contents is made
  uint32_t contents_after = 0;  // documents before the contents
  int expand = 1;
  bool threadmap = false;
  std::string theme;           // empty: no theme
  bool front = false, end = false;
  bool front_scripted = false, end_scripted = false;
  std::vector<epub_document> documents;
  std::vector<epub_image> images;
  int32_t icons[4] = {};  // link icons the pages used: document, view, database, anchor
  int32_t section_icons = 0;  // the section icons the pages named (kSectionCollapseIconUsed, kSectionExpandIconUsed)
  std::string attachments;  // manifest lines of the attachment pictures
  std::set<std::string> written;  // entry names in the package
  std::string cover_kind;         // the cover written, by its bytes: "jpg", "png", "gif"; "" for none

  std::string Option(const char* key, bool* present = nullptr) const;
  // An option's text as the book shows it: in UTF-8, not yet escaped.
  std::string ShownOption(const char* key, bool* present = nullptr) const;
  int FirstLevel() const { return documents.empty() ? 0 : documents.front().level; }
  bool InTree(const epub_document& d) const { return d.HasUnid() && d.written && d.level < FirstLevel() + expand; }
};

// Adds to the book's images every image resource that the records (an
// item's value after its type word) name, once per database slot; a name
// given as a formula is evaluated on the note. Stops at a record that does
// not fit.
void ScanResourceRecords(epub_book& book, const uint8_t* records, uint32_t size, plat::NOTEHANDLE note,
                         uint16_t slot);

// The package entry of an image resource a page names.
std::string EpubImageEntry(const epub_image& image);
// Writes the image resource into the package where its pages find it, and
// takes its media subtype from its bytes. Nothing for a picture of a page,
// a resource without a name or one its database does not hold.
void WriteEpubImageResource(epub_book& book, epub_image& image);
// The cover the "CoverImg=" option names (a .jpg, .png or .gif file), as
// "EPUB/images/cover." and the kind its bytes show.
void WriteEpubCover(epub_book& book);

// A title or category name of the collection as the book's text, in UTF-8
// and not escaped (the collection's references resolved).
std::string BookTextOfCollection(const epub_book& book, const char* text);
// A title as shown in lists: cut to 70 characters and an ellipsis when it
// holds 73 or more, escaped.
std::string EpubShownText(const std::string& utf8);

// One package entry written in chunks: the first chunk opens it, Close
// writes the rest and closes it.
class epub_entry {
 public:
  epub_entry(epub_book& book, std::string name) : book_(book), name_(std::move(name)) {}
  void Line(const std::string& text);
  void Text(const std::string& text);  // without a line end
  void Close();

 private:
  void Flush(bool last);
  epub_book& book_;
  std::string name_;
  std::string pending_;
  bool opened_ = false;
};

// The package documents, in package order.
void WriteEpubContainer(epub_book& book);
void WriteEpubStyleSheet(epub_book& book);
void WriteEpubTitlePage(epub_book& book);
void WriteEpubPackageDocument(epub_book& book);
void WriteEpubContentsPages(epub_book& book);
void WriteEpubNavigation(epub_book& book);
void WriteEpubNcx(epub_book& book);
// The icons the pages used, the broken-link icon and the theme's pictures.
void WriteEpubIcons(epub_book& book);
// The manifest lines of the icons and theme pictures written.
std::vector<std::string> EpubIconItems(const epub_book& book);
// The themed pictures' manifest lines.
std::vector<std::string> EpubThemeItems(const epub_book& book);
