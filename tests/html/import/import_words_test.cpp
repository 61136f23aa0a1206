// The words of an imported page as a reader of the stored body sees them:
// the texts of elements the import has no converter for stay apart where a
// browser shows them apart, and each text comes once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/folded_text.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

class ImportWords : public testsupport::DataDirTest {
 protected:
  ImportWords() : db_("import_words.nsf") {}

  // The text the page adds to a body of one paragraph "before" (whose text
  // it goes on): paragraphs and line breaks read as blanks, white space
  // folded.
  std::string TextAfterImport(const std::string& body) {
    const plat::NOTEID id =
        db_.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
    RAZAviZiredod session;
    std::string text;
    {
      KavelRTItem item(&session);
      EXPECT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
      KavelRTChunk* chunk = item.DefineChunk("Everything");
      if (!chunk) return "(no chunk)";
      const std::string page = "<!DOCTYPE html><html><body>" + body + "</body></html>";
      EXPECT_EQ(chunk->AppendHTML("INLINE", page.c_str(), ""), 0) << body;
      EXPECT_EQ(item.Save(), 0);
    }
    testsupport::OpenNote note(db_.handle(), id);
    for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"))) {
      if (r.signature == kSigParagraph) text += ' ';
      for (char c : r.Text()) text += c == '\0' ? ' ' : c;
    }
    EXPECT_EQ(text.rfind("before", 0), 0u) << text;
    return testsupport::FoldedText(text.substr(6));
  }

  testsupport::TestDatabase db_;
};

TEST_F(ImportWords, TextsOfFormAndDefinitionElementsStayApart) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"<select><option>one</option><option>two</option></select>", "one two"},
      {"<select><optgroup label=g><option>one<option>two</optgroup></select>", "one two"},
      {"<button>one</button><button>two</button>", "one two"},
      {"a<button>one</button><button>two</button>", "a one two"},
      {"a<button>one</button>b", "a one b"},
      {"<p>a<button><b>one</b></button>b</p>", "a one b"},
      {"<select><option>one<option>two</select>b", "one two b"},
      {"<fieldset><legend>one</legend>two</fieldset><fieldset>three</fieldset>", "one two three"},
      {"<dl><dt>one</dt><dd>two</dd><dt>three<dd>four</dl>", "one two three four"},
      // Sectioning blocks the import has no paragraph of their own for.
      {"<p>x</p><section>text</section>", "x text"},
      {"<div>a</div><nav>b</nav>", "a b"},
      {"<p>a</p><header><span>h</span> more</header><footer>f</footer>", "a h more f"},
      {"<article>a</article>tail", "a tail"},
      {"<p>a</p><address>b</address>c", "a b c"},
      // Blanks already there are not doubled.
      {"<button>one </button> <button> two</button>", "one two"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAfterImport(c.body), c.text) << c.body;
}

TEST_F(ImportWords, APageKeepsItsWordsWhenAPictureIsTooShortToHoldOne) {
  // Six and three bytes: no picture, which the import leaves out.
  EXPECT_EQ(TextAfterImport("one<img src='data:image/gif;base64,R0lGODlh'>two"), "onetwo");
  EXPECT_EQ(TextAfterImport("<p>one</p><img src='data:image/jpeg;base64,/9j/'><p>two</p>"), "one two");
}

TEST_F(ImportWords, ATextAreasTextComesOnce) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"<textarea>one two</textarea>", "one two"},
      {"<p>a</p><textarea>one\ntwo</textarea><p>b</p>", "a one two b"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAfterImport(c.body), c.text) << c.body;
}

// A block whose only child is a block leaves the paragraph to that child:
// the child starts it even as the first child of its parent, so the text
// before them keeps its own paragraph.
TEST_F(ImportWords, ABlockInsideAClassedWrapperStartsItsParagraph) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p>b</p><div class='x'><p>New</p></div>", "b New"},
      {"<dl><dt>a</dt><dd><p>b</p><div class='v'><p><span class='m'>New in 3.7.</span></p></div></dd></dl>",
       "a b New in 3.7."},
      {"<div class='x'><p>first</p></div><p>next</p>", "first next"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAfterImport(c.body), c.text) << c.body;
}

// A link the import writes with its text (one to a place of the same
// page) takes the text of every element inside it.
TEST_F(ImportWords, ALinksTextKeepsTheWordsOfItsInlineElements) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p><a href='#x'><code>Sem</code> Example</a> after</p><p id=x>t</p>", "Sem Example after t"},
      {"<p><a href='#x'>Sem <i>Ex</i>ample</a> after</p><p id=x>t</p>", "Sem Example after t"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAfterImport(c.body), c.text) << c.body;
}

}  // namespace
