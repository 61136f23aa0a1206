/*
 * Builds one memo out of a fixed list of words and adds it behind the fixture notes for the export
 * tests. The words stay UTF-8 in the list, so a test can compare them with an export, and are
 * converted as the memo's items are made. The word list and the memo are each built on the first
 * call and kept, so the references handed out stay valid.
 */
#include "tests/support/non_latin_notes.h"

#include "platform/types.h"
#include "tests/support/cd_stream.h"

namespace testsupport {

// NonLatinMemo picks words by index, so a new word belongs at the end.
const std::vector<std::string>& NonLatinWords() {
  static const std::vector<std::string> words = {
      "Grüße",     "Ελληνικά",  "Русский", "עברית", "العربية",
      "ภาษาไทย",   "हिन्दी",     "中文字符", "日本語テキスト", "한국어",
  };
  return words;
}

namespace {

CdStream NonLatinBody() {
  std::vector<std::string> paragraphs = {"Plain words first"};
  for (const std::string& word : NonLatinWords()) paragraphs.push_back(InNotesSet(word));
  return CdStream::TextParagraphs(paragraphs);
}

FixtureNote NonLatinMemo() {
  FixtureNote note;
  note.folder = "non-latin/0001";
  note.source = "tests/support";
  note.path = "non_latin_notes.cpp";
  note.class_name = "document";
  note.note_class = plat::NOTE_CLASS_DOCUMENT;
  const std::vector<std::string>& words = NonLatinWords();
  std::string subject;
  // A space goes before each word but the first, giving "Grüße Ελληνικά Русский עברית".
  for (size_t i = 0; i < 4; ++i) subject += (i ? " " : "") + words[i];
  note.items = {TextItem("Form", "Memo"),
                NotesTextItem("Subject", subject),
                NotesTextListItem("SendTo", {words[2] + " <ru@example.com>", words[8] + " <ja@example.com>"}),
                NotesTextListItem("Categories", {words[1], words[7]}),
                CompositeItem("Body", NonLatinBody())};
  return note;
}

}  // namespace

const std::vector<FixtureNote>& NonLatinFixtureNotes() {
  static const std::vector<FixtureNote> notes = {NonLatinMemo()};
  return notes;
}

std::vector<FixtureNote> ExportFixtureNotes() {
  std::vector<FixtureNote> notes = FixtureNotes();
  for (const FixtureNote& note : NonLatinFixtureNotes()) notes.push_back(note);
  return notes;
}

}  // namespace testsupport
