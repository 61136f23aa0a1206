// Print, parse the printed text, print again: every print is the same text
// as the first, and the parse of the printed text holds the same text as
// the parse of the input, blank for blank.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/html/parser/real_inputs.h"
#include "tests/support/html_round_trip.h"
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

// Both texts from a little before where they first differ.
std::string AroundDifference(const std::string& a, const std::string& b) {
  // The scan ends at the first unequal byte or at the end of the shorter text. When one text is a
  // prefix of the other, at is therefore the shorter one's length, and when both are equal it is
  // their common length.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // The test against 200 comes before the subtraction because size_t is unsigned and a small
  // position would wrap round to a huge one. A difference at byte 350 gives from 150, so bytes 150
  // to 549 are shown. One at byte 120 gives from 0 and bytes 0 to 399.
  const size_t from = at > 200 ? at - 200 : 0;
  // Neither substr can throw, since from is at most at, and at is at most the length of either
  // text. A text with fewer than 400 bytes left gives what it has. The cut is by bytes, so an
  // excerpt may begin or end inside a UTF-8 sequence. The brackets make blanks at the edges of an
  // excerpt visible.
  return "[" + a.substr(from, 400) + "]\n[" + b.substr(from, 400) + "]\n";
}

// The first two prints that differ, from a little before where they do.
std::string PrintsThatDiffer(const testsupport::RoundTripResult& result) {
  // The earlier pair comes first: if the first two prints already differ, the third adds nothing
  // to the report.
  if (result.first_print != result.second_print) return AroundDifference(result.first_print, result.second_print);
  // Reached when the first two prints are equal, so a change can then lie only between the second
  // and the third. Report calls this for a result that is not stable. For three equal prints it
  // would return the same tail twice.
  return AroundDifference(result.second_print, result.third_print);
}

// The judging part shared by the tests below. Check runs an input given as text through the round
// trip and hands the result to Report. A test that builds its result itself, as the one for rich
// text does, calls Report directly. Both return the verdict, and a test that loops over many
// inputs has to count the false ones, because not every failure is written out.
class RoundTripTest : public TreeTest {
 protected:
  // Checks one input; returns false when it failed (the failure is reported).
  bool Check(const std::string& label, const std::string& input) { return Report(label, testsupport::RoundTrip(input)); }
  // Decides whether a result passes and writes out the first few that do not. The label is all
  // that identifies the input in the message: it is the input itself for the html5lib tests, the
  // path for the Python pages, folder and item name for the fixture notes, and the description for
  // the table cases.
  bool Report(const std::string& label, const testsupport::RoundTripResult& result) {
    // A skipped result passes before its other fields are looked at. The callers cannot tell it
    // from a real pass, so it is also part of the numbers they give as checked.
    if (result.skipped) return true;
    // Both conditions are needed: prints can agree with one another although the first of them
    // already lost text, and text can survive while the layout still shifts from print to print.
    if (result.text_kept && result.stable) return true;
    // The increment sits in the condition so that failures past the limit are counted too. The
    // fifth failure gives 5 and is written out. The sixth gives 6 and adds no message, but the
    // method still returns false for it.
    if (++failures_ <= 5) {
      // ADD_FAILURE marks the test as failed without leaving it, so a loop over many inputs goes
      // on. The label is cut to 2000 bytes because it can be a whole input. The parentheses around
      // the two choices are required, as << binds more tightly than ?:, and a part that did not
      // fail adds an empty string.
      ADD_FAILURE() << "input:\n"
                    << label.substr(0, 2000) << "\n"
                    << (result.text_kept ? "" : "text changed:\n" + AroundDifference(result.first_text, result.second_text))
                    << (result.stable ? "" : "prints differ:\n" + PrintsThatDiffer(result));
    }
    // Outside the limit on purpose of the count: a failure that was not written out must still
    // reach the caller as false, or the totals would come out too low.
    return false;
  }
  // Failures seen so far in the running test. GoogleTest builds a new fixture object for each test
  // and each table case, so the count starts at zero there and the limit of five holds per test,
  // not for the whole program.
  int failures_ = 0;
};

// Inputs whose text or blanks once changed on the way back.
struct RoundTripCase {
  // Passed as the label, so it is what a failure message shows in place of the markup. It should
  // be distinct enough to find the row by.
  const char* what;
  // Becomes a std::string by way of a plain pointer, which ends at the first NUL byte. An input
  // that contains a NUL cannot be written in this table.
  const char* input;
};

// Much of the markup is broken on purpose, with unclosed elements, stray end tags and stray bytes,
// and must not be tidied. Some literals are split, as in "\x9c" "b", because a hex escape takes in
// all hex digits that follow and would swallow the b. The backslash in "<?\?>" keeps the
// characters from being read as a trigraph. Rows are numbered by position, so a row put in the
// middle renames the cases after it.
const RoundTripCase kRoundTripCases[] = {
    {"a tab after a reference ended early stays a tab", "<p>&#x80; &#x9=F; x</p>"},
    {"referenced tabs among blanks stay tabs", "<p>a &#9; b &#9;c</p>"},
    {"referenced line ends stay line ends", "<p>a&#10;b &#10; c</p>"},
    {"a referenced tab in a pre is not expanded", "<pre>a&#9;b&#10;c</pre>"},
    {"a referenced tab in a textarea is not expanded", "<textarea>a&#9;b&#10;c</textarea>"},
    {"trailing blanks of an unclosed pre are kept", "<div><pre>a\n  \x9c" "b\n  "},
    {"blanks before the end tag of a pre are kept", "<pre>a  </pre>"},
    {"blanks before the end tag of an xmp are kept", "<xmp>a  </xmp>"},
    {"blanks around an element dropped in recovery are kept", "<s!cript>if  <span>"},
    {"referenced blanks among blanks are kept", "<p>a &#32; b &#32;&#32;&#32;c</p>"},
    {"a blank hoisted out of an inline element after a block is kept", "<div>a</div><b> b</b> c <i> d</i>"},
    {"a blank before an element after a comment is kept", "<p>a</p><!--c--><b> b</b>"},
    {"a blank beginning a text after a block is kept", "<div><div>a</div><b> b</b></div>"},
    {"a blank after a break before an inline element is kept", "<p><a>x?</a><br/>\n   <span> or <a>y</a></span></p>"},
    {"breaks that end the body stay", "a<br><br><br>"},
    {"breaks that end a cell stay", "<table><tr><td>a<br><br><br></td></tr></table>"},
    {"breaks that end a list item stay", "<ul><li>a<br><br><br></ul>"},
    {"wrapped breaks that end the body stay", "<p>x</p><div><span><br></span></div><div><span><br></span></div>"},
    {"a stray end tag that implies a break at the body's end", "<p><hr></p>"},
    {"line ends inside a comment in a paragraph take no indent",
     "<div><p>x <!--[if gte \nmso 9]>\n<xml>\n</xml><![endif]--> y</p></div>"},
    {"a CDATA section in a paragraph ends no line", "<p>a <![CDATA[x\ny]]> b</p>"},
    {"line ends inside a marked section in a paragraph take no indent",
     "<div><p>a <![ %x; [\ny\n]]> b</p></div>"},
    {"a processing instruction in a paragraph ends no line", "<p>a <?xml:namespace prefix=\"o\" ?> b</p>"},
    {"an element open around an ins is not opened again inside it", "<p><s><ins>2</ins></s></p>"},
    {"an emphasis open around a del is not opened again inside it", "<u><em><del>2"},
    {"a blank ending a textarea's text stays", "<textarea>abc  </textarea>"},
    {"a blank beginning a textarea's text stays", "<textarea>  abc</textarea>"},
    {"end tags in script text are escaped once", "<script></</></script>"},
    {"an end tag after a broken one in script text", "<script>a = '</x'; b = c</d>e;</script>"},
    {"a style whose first line begins with a blank and runs past the margin",
     "<p>x <style> p.first { color: red; margin: 0; padding: 0; border: 0; font-weight: bold; }</style> y</p>"},
    {"a line end beginning the text of an inline element in a pre", "<pre><code>\n\nfoo</code></pre>"},
    {"a line end after a break in a pre", "<pre>a<br>\n\nb</pre>"},
    {"a blank after a text that a dropped end tag split off", "<div><p>a</x> b"},
    {"a no-break space in a textarea", "<textarea>a\xC2\xA0" "b</textarea>"},
    {"a no-break space in a pre", "<pre>a\xC2\xA0" "b</pre>"},
    {"a script inside a pre", "<pre>a<script>if (a < b && c > d) e();</script></pre>"},
    {"a referenced blank that begins a block's text stays", "<div>&#32;&#32;x</div>"},
    {"a referenced blank that begins the text of a list item and a cell stays",
     "<ul><li>&#32;&#32;x</li></ul><table><tr><td>&#32;&#32;y</td></tr></table>"},
    {"a referenced blank that begins the body's text stays", "&#32;&#32;x"},
    {"a blank that begins a paragraph's text stays", "'<p><labcl> <span></span> </label> x</p>"},
    {"a blank that ends the body's text after an inline element stays", "<div>a</div><b> b</b> c &#32; "},
    {"a no-break space that ends the body's text stays", "\t<\xCB" "ebr\xBB/\xA0 \xA0 "},
    {"a blank that ends a block's text stays", "<div>c&#32;&#32;&#32;</div><p>d&#32;&#32;&#32;</p>"},
    {"a blank that ends a block's text after a break or an inline element stays",
     "<div>a<br>c&#32;&#32;</div><div>x<b>b</b>c&#32;&#32;</div>"},
    {"a blank that ends the text of a cell and a list item stays",
     "<table><tr><td>c&#32;&#32;&#32;</td></tr></table><ul><li>d&#32;&#32;&#32;</li></ul>"},
    {"a blank after an empty span at the start of a label", "<p><label> <span\n></span> x</p>"},
    {"a blank before an empty span at the end of a label", "<p><label>x <span></span> </p>"},
    {"referenced blanks at the edges of an inline element ended by a block",
     "<p>x<a name=n>&#32; y &#32;<div>z</div><p><b>&#32;\xC2\xA0y\xC2\xA0&nbsp;</p>"},
    {"a center in a heading that ends empty", "<pre><em>\t<label></input><h1><i><center></li>"},
    {"a row with an id left open without cells", "<tr id=v150 face=\"'\"><table><tr name=n></table>"},
    {"a referenced blank alone before an end tag", "&#32;</tr>&#32;<label id=l>&amp;x</label><p>&#32;</br></b><i>"},
    {"a no-break space before a p end tag in a cell", "<table><tr><td>a\xC2\xA0</p>b</td></tr></table>"},
    {"a pre whose attributes run past the margin",
     "<pre title='long words here and there long words here and there long words here and there'>x</pre>"},
    {"a valueless attribute at the margin", "&amp;it's \"q\"<li style=v351 face>it's \"q\""},
    {"doubled blanks, tabs and line ends in attribute values stay",
     "<p title=\"a &#32;b&#9;c&#10;d\"><input value=\"\n &#32;x\"><label value='\t&#32;'>y</label></p>"},
    {"bare divs nested around a paragraph go in one parse", "<div><div><p>x</p></div></div>"},
    {"a list item emptied of its break stays", "<ul><li>a</li><li><br></li><li id=k><br></li></ul>"},
    {"a list item emptied of its break leaves Strict allowed", "<li><br>\n<hr></li>"},
    {"text that a table hands to a list, which becomes a div, rules out Strict", "<ul><table>x</table></ul>"},
    {"a row group without rows that was all its table held", "<center><tbody id=x>  </center>x<tbody name=n>y</tbody>"},
    {"a blank or no-break space that ends the body's text before a break the clean-up took",
     "a &nbsp;<br><p>x</p><b>y</b>z <br id=k>"},
    {"a blank before a break that ends a list item", "<ul><li>a <br> </li></ul>"},
    {"a blank before a break that ends a list item outside a list", "<li>a <br> <hr>"},
    {"a blank before a break that ends a cell", "<table><tr><td>y\n<br></td></tr></table>"},
    {"a blank after inline markup before a break that ends a cell", "<table><tr><td><b>x</b> <br></td></tr></table>"},
    {"a no-break space before a break that ends a cell", "<table><tr><td>y&nbsp;<br></td><td>&nbsp;</td></tr></table>"},
    {"an iframe inside an open inline element", "<abbr><iframe>A"},
    {"a map inside an open inline element", "<marquee><map>s"},
    {"an iframe inside an inline element reopened after a block", "<u>x<div>y</div><iframe>z</iframe>"},
    {"text after a block in an iframe inside an inline element", "<u><iframe><hr>z</iframe></u>"},
    {"text after a block in a map inside an inline element", "<em><map><blockquote>x</blockquote>y</map></em>"},
    {"a blank moved out of a span after an ins in the body", "<ins/><span> y"},
    {"a blank moved out of a span after a del in the body", "<del>x</del> <span> y</span>"},
    {"a paragraph in a noscript inside a label", "<label>a<noscript><p>x</noscript></label>"},
    {"a div in a noscript inside a marquee", "<marquee>a<noscript><div>x</div></noscript>b</marquee>"},
    {"a noframes inside a pre", "<listing><noframes>x</noframes></listing>"},
    {"a noframes inside a table row", "<table><tr><noframes>x</noframes></tr></table>"},
    {"a param moved out of a table into a div", "<div><table><tr><param name=a></table></div>"},
    {"a param moved out of a table into the body", "<table><param name=a></table>"},
    {"an area moved out of a table into a cell", "<table><tr><td><table><area href=a></table></td></tr></table>"},
    {"an area moved out of a table into a noframes in the body", "<font color=red><noframes><table><area href=a>"},
    {"an area moved out of a pre into a div", "<div><pre><area href=a></pre></div>"},
    {"a start tag of an inline element inside its reopened copy", "<u><p>x<u><br>"},
    {"an emphasis left empty by its nested copy with an id", "<b><b id=x><p>y</b>"},
    {"a self-closed frameset that the text after it goes into", "<frameset/>>"},
    {"a comment the page ends in, ending in a hyphen", "<!---"},
    {"two CDATA sections side by side in inline content", "<caption><![CDATA[a]]><![CDATA[a]]>"},
    {"a blank between an area in the body and an inline element before a block", "<area href=a><u> <dl>"},
    {"a blank left alone in an inline element after an area or a rule, before a block",
     "<area href=a><a href=b> <dl><dt>x</dl><hr><a name=n>&#32;<div>y</div>"},
    {"a heading or term that held only a blank before a block that splits it",
     "<h1> <center>x</center><h2>&nbsp;<hr><h3>&#32;<div>y</div></h3><dl><dt> <hr></dl>"},
    {"server blocks that run past the margin are not broken",
     "<div><p>x <% if (a) { response.write(\"one two three four five six seven eight nine ten\"); } %> y "
     "<? echo 'one two three four five six seven eight nine ten eleven twelve thirteen'; ?> z</p></div>"},
    {"a line end beginning a script's text stays", "<p>a</p><script>\n\nx = 1;</script>"},
    {"a line end beginning a style's text stays", "<style>\n\np { color: red; }</style>x"},
    {"a line end beginning a script's text inside inline content stays", "<p>a <script>\n\nx = 1;</script> b</p>"},
    {"a strike nested in itself after a stray end tag and a blank", "o</p> <s><s>p"},
    {"a line end in a JSTE block takes no indent", "X<#\n#>"},
    {"a line end in an ASP block inside nested blocks takes no indent", "<div><div><p>a<%\nb\n%>c</p></div></div>"},
    {"a blank after a stray end tag in a cell", "<td>8</x>\n<td>1"},
    {"a comment ended at once by its closing mark", "<p>x<!--><b>--> y</p><p>z<!---><i>--> w</p>"},
    {"a long last attribute of a meta, a link and a rule",
     "<meta name=description content=\"one-two-three-four-five-six-seven-eight-nine-ten-eleven-twelve\">"
     "<link rel=stylesheet href=\"http://example.com/one/two/three/four/five/six/seven/eight/nine.css\">"
     "<p>a</p><hr title=\"one-two-three-four-five-six-seven-eight-nine-ten-eleven-twelve\"><p>b</p>"},
    {"a processing instruction without a name", "<p>a<?<b?>b</p><p>c<?\?>d<? x?>e<?-->f</p>"},
    {"server code as content and among attributes",
     "<div><%a%><p>x <#b#> y<?php c ?></p><%d--e-%><pre>f<%g%>h</pre><a <?i?> href=j <%k%>>l</a></div>"},
    {"blanks on both sides of an element dropped inside a map in a pre", "<pre><map>>\n<l> p<l> <l> q</map></pre>"},
    {"a processing instruction without a name among a row's cells", "<table><tr><?<b><td>x</td></tr></table>"},
    {"a blank between a rule and a block after an anchor without attributes", "<hr><a>&#32;<div>y</div>"},
    {"a blank between a paragraph and a block in a list item after an anchor without attributes",
     "<li><p>x</p><a> <div>y</div>"},
    {"a line end after the one a comment in a pre took", "<pre>a<!--c-->\n\nb</pre>"},
    {"a line end after a marked section in a pre", "<pre>a<![c]>\nb</pre>"},
    {"a line end after an instruction without a name in a pre", "<div><pre>a<?-c>\nb</pre></div>"},
    {"a line end after an ASP block in a pre", "<pre>a<%c%>\nb</pre>"},
    {"a lone blank after the breaks of a stray p end tag, an unknown element between it and an inline element",
     "></p>\n<e>&#32<i>n"},
    {"a blank that was all a span held, after a del and before a block", "<del>x</del><span> <p>y</p>"},
    {"markup printed as a comment that is all a caption holds",
     "<table><caption><%a%></caption></table><table><caption><![ a ]></caption></table>"},
    {"a lone blank after a break in an inline element in a pre", "<pre><s <p\n<s<n> <p"},
    {"an anchor whose only attribute is server code", "<a <?u"},
    {"an anchor whose only attributes are server code, in a pre, before a block and holding only a comment",
     "x <a <?u ?>> y</a> z<pre>a<a <%b%>>\nc</a></pre><div><a <%b%>><!--c--></a><p>d</p></div>"},
    {"divs around a paragraph whose only attributes are server code",
     "<div <%u%>><div <%v%>><p>x</p></div>y</div><div <%w%>><p>z</p></div>"},
    {"a blank after a comment where the line runs past the margin, in a body that holds a pre",
     "a<div>-<!--[if x]><xml>xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx</xml><![endif]--> y</div><pre>b</pre>"},
    {"a blank after the breaks of a stray p end tag, a stray end tag between it and a paragraph",
     "1</p>\n</d>\n<p>1"},
    {"a blank that a del's nested elements held, ending a body whose end tag came early",
     "<\n</body><del>x<del <s> </v>\n<d"},
    {"a blank after a comment at the start of an element built as a block",
     "<noscript><!--><font> r</font></noscript><map><!-- x --><b> s</b></map><iframe><!-- y --><i> t</i></iframe>"},
    {"a blank before an empty anchor whose only attribute is server code, at the end of a block",
     "<div>y <a <%b%>></a></div><p>w <a <?v?>></a></p><table><tr><td>z <a <%b%>></a></td></tr></table>x <a <?u"},
    {"a blank between instructions at the start of the body, after an inline element that was dropped empty",
     "<b></b><?> <?><i></i><!--c--> <?x?> y"},
    {"an empty b or i inside one of its own kind, beside a blank at the edge of the outer one",
     "<b><b/> Y</b><p>x<i>z <i id=n></i></i>w</p>"},
    {"a blank between blocks after an inline element that was dropped empty", "<nav/><span></span> <nav>x</nav>"},
    {"a blank after a noframes in the body, before an inline element", "><noframes>B</noframes>\n<s>A"},
    {"a blank between inline content and a block in the second body of a noframes",
     "<frameset><noframes>A</frameset><s>B</a>\n<p>C"},
    {"a blank that was all an inline element held, after a comment at the start of the body", "<a><!--f--><b> <p>r"},
    {"a bare div around a div printed without tags, around a p", "<div><div <%w%>><p>i</p></div></div>"},
    {"a blank between a self-closed script and a block", "x<script/><b><s> </b> <div>y"},
    {"a blank between a self-closed script and a block, one inline level deeper", "x<script/><i><b><s> </b></i> <div>y"},
    {"a blank after a comment at the start of an element built as a block, in a pre",
     "<pre><noscript><!--><s> 1</s></noscript></pre>"},
    {"an element of its own kind inside an s or a label that goes empty at its end tag or at another's",
     "<s><s> </s>x<s>p</s><label><span></s>x<label>y"},
    {"an i inside an i, which the clean-up unwraps, ending at its end tag or another's, inside an element of "
     "which a start tag follows",
     "<u><i><i>o<i></u><u>o</u><em><i><i>x</map></i><em>t"},
    {"a start tag of its own kind after content whose only attributes are server code",
     "<u>x<u <%y%>>z</u><s>x<s <?y?>>z"},
    {"a lone blank after a break before a script", "<br> <script>x</script>"},
    {"blanks at the start of a textarea left open in a pre", "<pre><textarea> a"},
    {"a referenced blank moved out of a stray row into the body, after a block or an ins",
     "<tr><hr>&#32;<div>x</div><p>y<tr>&#32;<code>d</code><tr><ins>i</ins>&#32;<b>z</b>"},
    {"blanks after a comment", "2<!---->&#32;\tx<p>y<!--c-->&#32;&#32; z</p>"},
    {"a text that ends in a blank before a table that only row groups without rows stood in",
     "<center>e\t<tbody name=a></center><div>f <table><thead id=b></thead><tfoot id=c></tfoot></table></div>"},
    {"an inline element in a div around a paragraph that prints without tags", "<div <%N%><p/><i>f"},
    {"a blank an inline element moved out of a table brings before itself, after an ins",
     "<table><ins/><s> y</s></table><ins>i</ins><table><u> z"},
    {"a blank an inline element moved out of a table brings before itself, where the body holds no content yet",
     "<d><%%><tbody><u> D"},
    {"an empty font that is all a paragraph holds, where the paragraph's start tag is broken at the margin",
     "<p class=\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><font></font></p>"},
    {"text of an anchor whose attributes are all server code, in a div or a list item",
     "<div><a <%b%>>x</a></div><ul><li><a <?y?>>z</a></li></ul>"},
    {"a blank after a comment in an anchor whose attributes are all server code, where the body skips one",
     "<a <%b%>><!--c--> x</a><p>y</p><a <?z?>><!--c--> w</a>"},
    {"the noncharacters U+FFFE and U+FFFF written as they are", "x\xEF\xBF\xBEy\xEF\xBF\xBFz"},
    {"a param in an anchor whose attributes are all server code, in the body", "<a <?x?>>y<param name=p></a>"},
    {"an instruction without a name at the margin, in a body that holds a pre",
     "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb<?1111111111111><pre>x</pre>"},
    {"blanks on both sides of an element dropped inside a paragraph or an emphasis in an iframe or noscript in a pre",
     "<pre><iframe><p>x <e> >\n<noscript><i>a <n> b</i></noscript></pre>"},
    {"referenced line ends in an iframe or a map in a pre", "<pre><map>a&#10;b</map><iframe>&#xa"},
    {"a blank before a break in a b inside a b in a pre", "<b><pre> <b x><br>"},
    {"a stray end tag in a map inside an s in a pre", "<pre><s>a<map></u></map>b<s>c"},
    {"a blank after a break in a b in a pre, before a text that a dropped element split from it",
     "<b><pre><b><br><b> <r>="},
    {"a b inside a b, an anchor whose attributes are all server code between them", "<b/<a <? ?><b>x"},
    {"a start tag of a u inside a u, an anchor whose attributes are all server code between them",
     "<u><a <?a?>>c<u>a"},
    {"a break at the end of the body in an anchor whose attributes are all server code", "<a <? ?><br"},
    {"a stray p end tag and a blank in an anchor whose attributes are all server code", "<a;<%b%></p><s> /"},
    {"a blank after an empty comment in an anchor whose attributes are all server code", "<a <%b%><!--></a> >"},
    {"a blank after an empty element between paragraphs in a div without attributes", "<div><p>x</p><s></s> <p>A"},
    {"a blank after an empty element between paragraphs in a div whose attributes are all server code",
     "<div <%w%>><p>x</p><s></s> <p>A"},
    {"a paragraph holding a break in a div whose attributes are all server code, at the body's end", "<div <%w%><p><br"},
    {"a break after a paragraph in a div whose attributes are all server code, at the body's end",
     "<div <%w%>><p>x</p><br>"},
    {"a blank after a self-closed anchor without attributes at the start of a block",
     "<ul><a/><s> D</s></ul><div><a/><!--c--><b><s> x</s></b></div><td><a/> y"},
    {"an inline element left open in a heading or a dt that a rule splits, before one of a kind open after the rule",
     "<h1><b y><hr><s><b>q<b><s>v</h1><dt><i x><hr><em><i>p<i><em>u"},
    {"an inline element left open in a list moved out of a pre, before one of a kind open after the list",
     "<pre><ul><s><p><del><s>y<s><del>-"},
    {"a body start tag in an inline element, before a del holding one of its kind",
     "<s><body><del><s>l<s><del>l</del></del></s><u><body><ins><u>a\n</u><ins>b\n"},
    {"an s of its own kind after an i ended by its own start tag, in a cell of a table inside an i",
     "<i><td><s><i>x<i><s>y"},
    {"an s in a del, after an s that a body or p end tag ended, before a del in the del",
     "<s></body><del><s>l<s><del>l</del></del></del><p><s>a</p><del><s>l<s><del>l"},
    {"an s reopened in a del that a list holds, after an s a p end tag ended, before an s and a del in the del",
     "<p><s>x</p><ul><del><s>y<s><del>z"},
    {"a b or i inside one of its own kind, whose entry the end tag of an element inside the outer one popped, "
     "before a start tag of the kind of an element open inside it",
     "<i><u><i>g</i></u><i><u><i>a</i><u>x</u></u></i></i><b><s><b>g</b></s><b><u><b>a</b><u>y"},
    {"a referenced blank in the body after a text that ends in a blank, an element dropped between them, before an "
     "inline element",
     "/\n<r>&#32;\n<s>n"},
    {"a font reopened in a block inside a reopened element of another kind, before a stray end tag and a start tag "
     "of that kind",
     "<u><font><div>x</b><u>d"},
    {"nested fonts reopened in a block after an element of another kind, before stray end tags and a start tag of "
     "that kind",
     "<u><font size=1><font color=red><div>x</b>y</b>z<u>w"},
    {"a text beginning with a blank after a text of referenced blanks that a dropped element split off",
     "x</p>\n<k>&#32; <<"},
    {"a pre in the body after text and an instruction that run to the margin",
     "<=d\">wee\"><<re>e>e><>e><?di><pre>e"},
};

// Adds the parameter to the fixture by WithParamInterface, which leaves RoundTripTest itself free
// of parameters for the TEST_F tests below. Each case runs one Check on a fixture of its own, so
// the limit in Report never hides a failing row.
class RoundTripTable : public RoundTripTest, public ::testing::WithParamInterface<RoundTripCase> {};

// A failing row gives two messages: the one from Report with the excerpts, and the one from
// EXPECT_TRUE, which makes the test fail by the returned value as well.
TEST_P(RoundTripTable, ReadsBackTheSame) { EXPECT_TRUE(Check(GetParam().what, GetParam().input)); }

// GoogleTest allows only letters, digits and underscores in these names, so the descriptions with
// their blanks and commas cannot serve. The index counts from zero: Case0 is the first row of the
// table, the tab after a reference ended early.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTable, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// An element that goes as it ends (empty, or holding only blanks) is not
// in the print: the page reads as it would without it, also where an
// element of its kind, ended at another's end tag, is left to reopen.
TEST_F(RoundTripTest, AnElementThatGoesChangesNothingAfterIt) {
  // The page is before, gone and after in a row, and it is compared with before and after alone.
  // The first row sets "<b>x</body><b></b><p>y" against "<b>x</body><p>y". In some rows gone
  // closes with the end tag of another element, as in "<del></ins>", which is the case of an
  // element ended by a tag not its own.
  const struct {
    const char *before, *gone, *after;
  } cases[] = {
      {"<b>x</body>", "<b></b>", "<p>y"},
      {"<p><b>x</p><del>", "<b></b>", "y</del>z"},
      {"<p><b>x</p><ins>", "<b></b>", "y</ins>z"},
      {"<p><del>x</p>", "<del></del>", "y"},
      {"<p><del></p>", "<del></ins>", "y"},
      {"<i>y<dt></b>", "<i> </font>", "<pre>y</span>"},
  };
  // The rows are run through RoundTrip directly, not through Check, because the expected value
  // here is the print of a second input. The expectations are not fatal, so a failing row does not
  // keep the later ones from running.
  for (const auto& c : cases) {
    // The conversion to std::string is needed, since two plain character pointers cannot be added.
    // This shorter page also labels both messages, so a failure names the row without its gone
    // part.
    const std::string without = std::string(c.before) + c.after;
    const testsupport::RoundTripResult with_it = testsupport::RoundTrip(std::string(c.before) + c.gone + c.after);
    // The first print is the one compared, as it comes straight from the input. A trace that the
    // dropped element left behind, such as one reopened element too many after it, would show up
    // here.
    EXPECT_EQ(with_it.first_print, testsupport::RoundTrip(without).first_print) << without;
    // Equal first prints say nothing about the prints after them, so the stability of the longer
    // page is asked for separately. The kept text is not checked in this test.
    EXPECT_TRUE(with_it.stable) << without;
  }
}

TEST_F(RoundTripTest, Html5libInputs) {
  // Comes back empty when neither of the two places searched has a folder with .dat files, since a
  // folder that cannot be opened reads as one without entries.
  const auto inputs = Html5libInputs();
  // GTEST_SKIP returns from the test. Without it a machine that lacks these files would run the
  // loop zero times and report a pass.
  if (inputs.empty()) GTEST_SKIP() << "no html5lib tests under ../shared/fixtures/html5lib";
  // Counted here as well as in the fixture, because the total belongs in the last message while
  // Report stops writing after five.
  int failed = 0;
  // The input is its own label, as these inputs have no names. Check is called for all of them,
  // also after a failure, so that the total is complete.
  for (const std::string& input : inputs)
    failed += Check(input, input) ? 0 : 1;
  // Gives the full extent of a breakage: with eight failures the log holds five excerpts, and this
  // line then reports 8 against the number of inputs.
  EXPECT_EQ(failed, 0) << "of " << inputs.size();
}

// Every seventh page keeps the run short under the sanitizers; the order
// of the pages is fixed, so the sample is too.
TEST_F(RoundTripTest, PythonDocPages) {
  // Sorted paths of the .html files found, empty when no python3 folder with an html folder in it
  // is there.
  const auto pages = PythonDocPages();
  // As with the html5lib inputs, a missing package has to show as a skipped test and not as a pass
  // over zero pages.
  if (pages.empty()) GTEST_SKIP() << "no HTML pages of python3-doc under /usr/share/doc (install python3-doc)";
  // The sample is smaller than the list of pages, so the number actually read needs a counter of
  // its own for the last message.
  int failed = 0, checked = 0;
  // With 20 pages this reads those at 0, 7 and 14, and checked ends at 3. The path is the label
  // because the text of a page would fill the message. Each page is read just before its check, so
  // the pages are not all held in memory at once.
  for (size_t i = 0; i < pages.size(); i += 7, ++checked) failed += Check(pages[i].string(), ReadWhole(pages[i])) ? 0 : 1;
  // Compared with the pages read, not with all pages found. A skipped page is part of checked and
  // not of failed.
  EXPECT_EQ(failed, 0) << "of " << checked;
}

// Tells by the start of the item's name whether it holds file data. Anything may follow the
// prefix, so "$FileData2" counts too, but the case of the letters has to match.
bool IsFileData(const std::string& item_name) {
  // Searching backwards from position 0 can match only at the very start, so rfind works here as a
  // test for a prefix and does not scan the rest of the name. "x$FileData" is not matched.
  for (const char* prefix : {"$FileData", "$ConfigData", "$ClassData"})
    if (item_name.rfind(prefix, 0) == 0) return true;
  // Also the answer for an empty name or one shorter than the prefixes.
  return false;
}

// True when no byte has its high bit set, and so also true for an empty text: an item without any
// text stays in the test.
bool IsAscii(const std::string& text) {
  // The cast matters where char is signed. The byte 0xC3 would be -61 there, which is below 0x80,
  // and without the cast no byte at all would be turned down.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The rich text of every fixture note, read as the import reads a rich
// text item (its bytes as they are), prints the same text again. Its text
// is not compared: the first reading keeps the stored bytes, the second
// reads the printed UTF-8. Stored bytes beyond ASCII (LMBCS letters) are
// printed as if they were UTF-8, so that a reading that holds any does not
// print what it holds: such items are left out (at the time of writing 6
// bodies with German letters). So are the file data of design resources,
// which are no rich text.
TEST_F(RoundTripTest, FixtureNotesRichText) {
  TARNO_REQUIRE_FIXTURES();
  // Counts the items judged, not the ones found, as those left out below never reach the
  // increment.
  int checked = 0;
  // Keeps the labels of all failing items, one to a line, since Report writes out no more than
  // five.
  std::string failed;
  for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    // Owns the record nodes and the cursor that the source points to, so it has to stay alive
    // until RoundTrip returns. If a record header cannot be read, the list ends there and the item
    // is judged by the records before it.
    RecordList records(composite.records);
    // Source() sets the cursor back to the front node, a placeholder without a record, so that
    // reading starts at the item's first record.
    testsupport::RoundTripResult result = testsupport::RoundTrip(records.Source(), kEncodingRaw);
    // Has to be set before Report, which would otherwise count the expected difference between
    // stored bytes and printed UTF-8 as lost text. With this, only the stability of the prints
    // decides.
    result.text_kept = true;
    // Stands after the round trip because the text to test for ASCII is known only from the first
    // reading. The items left out are therefore still parsed and printed, but their result is not
    // judged.
    if (!IsAscii(result.first_text) || IsFileData(composite.item_name)) continue;
    // Records have no markup to quote, so folder and item name have to lead back to the item.
    const std::string label = composite.note->folder + " " + composite.item_name;
    // The label is kept for a failure past the fifth too, where Report adds no message.
    if (!Report(label, result)) failed += label + "\n";
    // Reached for a passing, a failing and a skipped result alike.
    ++checked;
  }
  // Guards the check below: if all items were left out, failed would be empty and the test would
  // pass without having compared anything.
  EXPECT_GT(checked, 0);
  // Comparing the string itself, not a count, makes a failure print the whole list of labels.
  EXPECT_EQ(failed, "") << "of " << checked;
}


}  // namespace
}  // namespace parser_test
