// The fixed style and script blocks of the head: tabbed, click and caption
// tables, collapsible sections, and edit and read mode.
#include <cstring>

#include "RAZAviZiredod.h"
#include "render/element_attributes.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraphs.h"
#include "render/text_conversion.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

// Emits the CSS and JavaScript behind a page's interactive elements into the main output.
// WriteHeadScripts takes tabbed tables, sections, click tables, caption tables and form mode in
// that order; the four page elements need both a flag on the context and an option bit, and an
// option value can stand in for their built-in block. One script_writer goes through all the steps
// and remembers whether the script element is open, so the functions share a single element that
// is closed at the end. Fixed text comes from the string tables, while switchTab and switchCaption
// are assembled line by line because colours are filled in.
const char* const kTabStyle[] = {
    "<style type=\"text/css\">", "ul#tabnav {", "font: bold 11px verdana, arial, sans-serif;",
    "list-style-type: none;", "padding-bottom: 24px;", "padding-left: 10px;", "border-bottom:none;",
    "margin: 0;", "}", "ul#tabnav li {", "float: left;", "height: 21px;",
    "background-color: #cfc;", "margin: 2px 2px 0 2px;", "border: 1px solid #6c6;",
    "border-bottom:none;", "}", "body#tab1 li.tab1, body#tab2 li.tab2,",
    "body#tab3 li.tab3, body#tab4 li.tab4 {", "border-bottom: 1px solid #fff;",
    "background-color: #fff;", "}", "body#tab1 li.tab1 a, body#tab2 li.tab2 a,",
    "body#tab3 li.tab3 a, body#tab4 li.tab4 a {", "color: #000;", "}", "", "#tabnav a {",
    "float: left;", "display: block;", "color: #666;", "text-decoration: none;", "padding: 4px;",
    "}", "#tabnav a:hover {", "background: #fff;", "}", "</style>"};

// Shows or hides the section's content, turns its twisty and shows its
// title, or the view that opens it, while the content is hidden; each
// element only where the page has it.
const char* const kExpandCollapse[] = {
    "function expandCollapseSection(i){", " if (document.getElementById){",
    "  var content = document.getElementById('sctn'+i+'c');", "  if (!content) return;",
    "  var twisty = document.getElementById('sctnc'+i+'c');",
    "  var title = document.getElementById('sctnt'+i+'c');",
    "  if (content.style.display == 'none'){", "   content.style.display='block';",
    "   if (twisty) twisty.innerHTML='&#x25BC;';", "   if (title) title.style.display='none';", "  } else {",
    "   content.style.display='none';", "   if (twisty) twisty.innerHTML='&#x25B6;';",
    "   if (title) title.style.display='inline';", " }}", "}"};

// Shows the row after row i and hides the others, wrapping from the last row to the first. With 3
// rows, i = 2 shows row 3, and i = 3 shows row 1, as no f equals 4.
const char* const kClickForward[] = {
    "function clickTblForward(numberOfRows, tbl, i){", " if (document.getElementById){",
    "  for (f=1;f<numberOfRows+1;f++){", "    if ((i==numberOfRows && f==1)||(f == i+1)){",
    "      document.getElementById('ktbl'+tbl+'row'+f).style.display='block';", "    } else {",
    "      document.getElementById('ktbl'+tbl+'row'+f).style.display='none';", "    }", "  }",
    " }", "}"};

// The first form's method attribute decides the mode: exactly 'post' lifts disabled and readonly
// from the fields, anything else sets them again. A page without a form is left as it is.
const char* const kEditMode[] = {
    "function toEditMode(){",
    "  var disableds = document.querySelectorAll('.domino-field[disabled]');",
    "  for (var i = 0; i < disableds.length; i++) {", "    disableds[i].removeAttribute('disabled');",
    "  }", "  var readonlys = document.querySelectorAll('.domino-field[readonly]');",
    "  for (var r = 0; r < readonlys.length; r++) {", "    readonlys[r].removeAttribute('readonly');",
    "  }", "}",
    "function toReadMode(){",
    "  var enableds = document.querySelectorAll('input.domino-field,option.domino-field,select.domino-field,fieldset.domino-field');",
    "  for (var i = 0; i < enableds.length; i++) {",
    "    enableds[i].setAttribute('disabled','disabled');", "  }",
    "  var readwrites = document.querySelectorAll('textarea.domino-field');",
    "  for (var r = 0; r < readwrites.length; r++) {",
    "    readwrites[r].setAttribute('readonly','readonly');", "  }", "}",
    "function loadRavelmontDesign(){", "  if(document.forms[0]){",
    "    if(document.forms[0].getAttribute('method')=='post'){", "      toEditMode();", "    }",
    "    else{", "      toReadMode();", "    }", "  }", "}"};

// Lines go out at once, in call order, so script text must follow a call of Open and style text
// must come before it.
struct script_writer {
  render_info* c;
  bool open = false;

  void Line(const char* text) {
    AppendOutputString(c, kMainOutput, text);
    AppendOutputString(c, kMainOutput, "\n");
  }
  template <size_t N>
  void Lines(const char* const (&lines)[N]) {
    for (const char* line : lines) Line(line);
  }
  // The format goes through the formatter and needs exactly one %s, for the colour; a literal
  // percent sign in it would have to be doubled. A null or empty entry in TabColours gives the
  // fallback.
  void Colour(const char* format, int index, const char* fallback) {
    const char* colour = c->TabColours[index] && *c->TabColours[index] ? c->TabColours[index] : fallback;
    AppendOutputFormat(c, kMainOutput, format, colour);
    AppendOutputString(c, kMainOutput, "\n");
  }
  // Can be called before every script block: after the first call it does nothing, which keeps the
  // page to one script element. The "<!--" written here is matched by the "//-->" at the end of
  // WriteHeadScripts.
  void Open() {
    if (open) return;
    AppendOutputString(c, kMainOutput, "\n");
    Line("<script type=\"text/javascript\">");
    Line("<!--");
    open = true;
  }
  // The value of the header key, when the option gives one.
  bool Given(const char* key) {
    char value[kOptionValueMax + 1];
    const option_pairs_info& p = c->OptionPairs;
    // An empty value counts as not given, so the caller goes on to write its built-in block.
    if (!GetPairValue(p.names, p.lengths, p.count, key, value) || !*value) return false;
    Line(value);
    return true;
  }
};

// Resets all tabs first and then marks the chosen one, so the order of the two halves matters. For
// example, switchTab(3, 2, 1) hides ttbl2row1 to ttbl2row3, gives t2link1 to t2link3 colours 2 and
// 3, then shows ttbl2row1 and gives t2link1 colours 4 and 5.
void SwitchTab(script_writer& w) {
  w.Line("function switchTab(numberOfTabs, tbl, i){");
  w.Line(" if (document.getElementById){");
  w.Line("  for (f=1;f<numberOfTabs+1;f++){");
  w.Line("   document.getElementById('ttbl'+tbl+'row'+f).style.display='none';");
  w.Colour("   document.getElementById('t'+tbl+'link'+f).style.background='%s';", 2, "#e0e0e0");
  w.Colour("   document.getElementById('t'+tbl+'link'+f).style.color='%s';", 3, "#0e0e0e");
  w.Line("  }");
  w.Line("  document.getElementById('ttbl'+tbl+'row'+i).style.display='block';");
  w.Colour("  document.getElementById('t'+tbl+'link'+i).style.background='%s';", 4, "#f7f7f7");
  w.Colour("  document.getElementById('t'+tbl+'link'+i).style.color='%s';", 5, "#000000");
  w.Line(" }");
  w.Line("}");
}

// Works like switchTab, but a caption table has no separate links here: the background, colour 0
// at rest and colour 1 when chosen, is set on the row element itself.
void SwitchCaption(script_writer& w) {
  w.Line("function switchCaption(numberOfCaptions, tbl, i){");
  w.Line(" if (document.getElementById){");
  w.Line("  for (f=1;f<numberOfCaptions+1;f++){");
  w.Line("   document.getElementById('ctbl'+tbl+'row'+f).style.display='none';");
  w.Colour("   document.getElementById('ctbl'+tbl+'row'+f).style.background='%s';", 0, "#c0c0c0");
  w.Line("  }");
  w.Line("  document.getElementById('ctbl'+tbl+'row'+i).style.display='block';");
  w.Colour("  document.getElementById('ctbl'+tbl+'row'+i).style.background='%s';", 1, "#f0f0f0");
  w.Line(" }");
  w.Line("}");
}

}  // namespace

void WriteHeadScripts(render_info* c) {
  if (!c || !c->Session) return;
  script_writer w{c};
  const bool pseudo = ScriptCallsAsClasses(c);
  if (c->HasTabbedTables && (c->OptionFlagsB & genopt::TabbedTablesInCSS) && !w.Given("TabbedCSSHeader=")) {
    // The style element has to be written before Open, or its CSS would land inside the script
    // element. It is written even when pseudo is set; only the function is then left out.
    w.Lines(kTabStyle);
    if (!pseudo) {
      w.Open();
      SwitchTab(w);
    }
  }
  // Given writes the header as it tests for it, and it stands before the pseudo test, so a header
  // from the options goes out even where pseudo holds back the built-in function. The click and
  // caption conditions below keep the same order.
  if (c->HasSections && (c->OptionFlagsB & genopt::SectionsInCSS) && !w.Given("SectionCSSHeader=") &&
      !pseudo) {
    w.Open();
    w.Lines(kExpandCollapse);
  }
  if (c->HasClickTables && (c->OptionFlagsE & genopt::OnClickTablesInCSS) &&
      !w.Given("ClickCSSHeader=") && !pseudo) {
    w.Open();
    w.Lines(kClickForward);
  }
  if (c->HasCaptionTables && (c->OptionFlagsE & genopt::CaptionTablesInCSS) &&
      !w.Given("CaptionCSSHeader=") && !pseudo) {
    w.Open();
    SwitchCaption(w);
  }
  const bool form = c->OptionFlagsB & genopt::OpenFormElement;
  if (form) {
    w.Open();
    w.Lines(kEditMode);
  }
  if (!w.open) return;
  // A non-empty Onload suppresses this handler; loadRavelmontDesign is then defined above but not
  // called from here. The form test also ensures that the function called exists.
  if ((!c->Onload || !*c->Onload) && form) {
    w.Line("window.onload = function(){");
    w.Line("loadRavelmontDesign();");
    w.Line("}");
  }
  // The slashes make the end of the HTML comment a comment in JavaScript too, so that it is not
  // parsed as code.
  w.Line("//-->");
  w.Line("</script>");
  // Reached only when a script element was written, so a book entry that got nothing but styles or
  // option headers is not marked here.
  if (IsBookPage(c)) c->EPubZip->MarkScripted(c->EPubEntryName);
}
