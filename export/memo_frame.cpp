// The memo frame of a mail document exported as HTML: a banner with the
// mail logo and the subject, a summary row of sender, recipients and date,
// and the table of From, To, Cc and Bcc; the logo and spacer pictures are
// written beside the HTML file.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mail_names.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/timedate.h"
#include "session/session.h"

namespace {

// Upper bound handed to ItemTextAll for one item's text: 268,435,456 bytes.
constexpr uint32_t kLargestValueRoom = 1u << 28;
// Bytes of source text that Escaped passes to the escaper at a time. The escaper takes its room as
// a uint16_t, so a piece that grows sixfold, plus the null, must stay within 65,535: 8,192 * 6 + 1
// is 49,153. The largest piece the assertion below would accept is 10,922.
constexpr size_t kEscapePiece = 8192;
constexpr size_t kLongestEntity = 6;  // "&quot;"
static_assert(kEscapePiece * kLongestEntity + 1 <= UINT16_MAX);
// AbbreviateName counts any size above 256 as 256, so a larger buffer would not give longer names.
constexpr size_t kMailTextSize = 256;
// Only the starting size of the name expansion, which doubles until nothing is left out; it does
// not limit the length of a recipient list.
constexpr uint32_t kNamesSize = 4095;
// Counts the bytes taken from the logo value, before LogoFile may add ".gif"; a file name can
// therefore reach 67 bytes.
constexpr size_t kLogoFileLength = 63;
constexpr char kDefaultLogo[] = "StdNotesLtr25";
// The same name stands as a literal in the img tag of kF6; the two must change together or the
// page points at a picture that was not written.
constexpr char kSpacerFile[] = "spacer.gif";
constexpr char kSpacerResource[] = "Calendar - Spacer One";
// Stands in for the sender in both the summary row and the table when the note has no From item.
constexpr char kNotRetrieved[] = "Not retrieved";

// The fragments are cut in the middle of elements: one opens a cell or division that a later one
// closes, so they only nest properly in the order Frame joins them. They go through Fill or are
// appended as they are, never through printf, which is why a "%" in a width needs no doubling. The
// body opened here is closed by no fragment.
constexpr char kF1[] = "<head><title>%s</title></head><body>";
constexpr char kF2[] =
    "<div align='left' style='background-color:#ffffff;'><span style=\"font-size: 3pt; color: rgb(128,128,128); "
    "font-family: sans-serif; \">&nbsp;<br></span></div><div align='left' style='background-color:#ffffff;'>";
constexpr char kF3[] =
    "<table cellspacing='0' cellpadding='0' "
    "style='background-color:#ffffff;width:100%;border-spacing:0;padding:none;border:none;'>";
constexpr char kF4[] =
    "<colgroup><col style='width:9%;' /><col style='width:90%;' /></colgroup><tr style='vertical-align:middle;'>";
// Both places take the logo's file name, one for the background attribute and one for the style,
// so Fill needs it as first and as second value; with one value the style's url would be empty.
constexpr char kF5[] =
    "<td width='80' background=\"%s\" style=\"background-image: "
    "url(%s);background-repeat:no-repeat;background-position:left top;border:none;\"><div align='left' "
    "style='background-color:#ffffff;'>";
constexpr char kF6[] =
    "<img src='spacer.gif' height='1' width='80' style='height:0.0in;width:0.8in;border:none;'><br></div></td><td "
    "width='91%' style='border:none;'><div style='margin-left: 0.13in; margin-right:10%;background-color:#ffffff;' "
    "align='left'>";
constexpr char kF7[] =
    "<span style='font-size: 10pt; font-family: sans-serif; '>&nbsp;<br></span></div><div "
    "style='background-color:#ffffff;margin-left: 0.13in;' align='left'><table cellspacing='0' cellpadding='0' "
    "style='background-color:#ffffff;width:100%;border-spacing:0;padding:none;border:none;'><colgroup>";
constexpr char kF8[] =
    "<col style='width:100%;' /></colgroup><tr style='vertical-align:top;'><td width='100%' "
    "style='border:none;'><div style='background-color:#ffffff;margin-right:3%;' align='left'><span "
    "style='font-size: 11pt; font-family: sans-serif; '>";
// Closes the inner subject table that kF7 opened, then opens the division that holds the summary
// table and is closed in kF20.
constexpr char kF9[] =
    "<strong>%s</strong></span></div></td></tr></table></div><div style='background-color:#ffffff;margin-left: "
    "0.13in;' align='left'>";
constexpr char kF10[] =
    "<table id='tmpdisplaysendto' cellspacing='0' cellpadding='0' "
    "style='background-color:#ffffff;width:100%;border-spacing:0;padding:none;border:none;table-layout:fixed;'><"
    "colgroup><col style='width:14%;' /><col style='width:2%;' /><col style='width:63%;' />";
constexpr char kF11[] =
    "<col style='width:18%;' /></colgroup><tr style='vertical-align:middle;'><td width='113' "
    "style='border:none;'><div align='left'><span style='font-size: 10pt; color: rgb(226,98,0); font-family: "
    "sans-serif; '><strong>%s</strong></span>";
constexpr char kF12[] =
    "<span style='font-size: 10pt; color: rgb(226,98,0); font-family: sans-serif; "
    "'><strong>&nbsp;&nbsp;</strong></span></div></td><td id='dst1' width='20' style='border:none;'><div "
    "style='background-color:#ffffff;margin-left: 0.05in;' align='left'>";
constexpr char kF13[] =
    "<span style='font-size: 10pt; color: rgb(146,146,146); font-family: sans-serif; '>to:</span></div></td><td "
    "width='64%' style='border:none;'><div style='background-color:#ffffff;margin-left: 0.05in;' align='left'>";
constexpr char kF14[] =
    "<span style='font-size: 10pt; font-family: sans-serif; '>%s</span></div></td><td width='140' "
    "style='border:none;'><div align='right' style='background-color:#ffffff;'><span style='font-size: 9pt; "
    "font-family: sans-serif; '>%s</span></div></td></tr>";
// kF15 to kF19 together make one complete table row for the copies. Frame adds all five or none;
// leaving one out would unbalance the table.
constexpr char kF15[] =
    "<tr style='vertical-align:middle;'><td width='113' style='border:none;'><div align='left' "
    "style='background-color:#ffffff;'>";
constexpr char kF16[] =
    "<span style='font-size: 10pt; color: rgb(146,146,146); font-family: sans-serif; "
    "'>cc:&nbsp;&nbsp;</span><span style='font-size: 10pt; font-family: sans-serif; '>%s</span></div></td>";
// The cell holds no division: it closes none.
constexpr char kF17[] = "<td width='20' style='border:none;'>&nbsp;&nbsp;</td><td width='64%' style='border:none;'>";
constexpr char kF18[] =
    "<div style='background-color:#ffffff;margin-left: 0.05in;' align='left'><span style='font-size: 10pt; "
    "font-family: sans-serif; '>&nbsp;</span></div></td><td width='140' style='border:none;'><div align='right' "
    "style='background-color:#ffffff;'>";
constexpr char kF19[] = "<span style='font-size: 9pt; font-family: sans-serif; '>&nbsp;</span></div></td></tr>";
constexpr char kF20[] =
    "</table></div><table id='detailsTbl' cellspacing='0' cellpadding='0' "
    "style='background-color:#ffffff;width:100%;border-spacing:0;padding:none;border:none;table-layout:fixed;'><"
    "colgroup><col style='width:81%;' /><col style='width:18%;' /></colgroup>";
// Ends the details table and then the outer banner table and division, open since kF3 and kF2.
// Whatever follows stands outside the banner.
constexpr char kF21[] =
    "<tr style='vertical-align:middle;'><td width='81%' style='border:none;'><br></td><td id='dt1' width='19%' "
    "valign='middle' style='border:none;'><br></td></tr></table></td></tr></table></div>";
constexpr char kF22[] =
    "<table id='memoReadTable' cellspacing='0' cellpadding='0' "
    "style='background-color:#ffffff;width:100%;border-spacing:0;padding:none;border:none;'><colgroup><col "
    "style='width:10%;' /><col style='width:83%;' /><col style='width:6%;' /></colgroup>";
constexpr char kF23[] =
    "<tr style='vertical-align:top;'><td width='90' style='border:none;'><div "
    "style='background-color:#ffffff;margin-left: 0.05in;' align='left'>";
constexpr char kF24[] =
    "<span style='font-size: 9pt; color: rgb(146,146,146); font-family: sans-serif; "
    "'>From:</span></div></td><td width='83%' valign='middle' style='border:none;'><div "
    "style='background-color:#ffffff;margin-right:3%;' align='left'>";
// Ends a row begun by kF23 and kF24 or by kRowStart and kF27: it closes their division and cell,
// adds an empty third cell and closes the row.
constexpr char kAddressCell[] =
    "<span style='font-size: 9pt; font-family: sans-serif; '>%s</span></div></td><td width='54' "
    "style='border:none;'><br></td></tr>";
constexpr char kRowStart[] = "<tr style='vertical-align:top;'><td width='90' style='border:none;'>";
constexpr char kF27[] =
    "<div style='background-color:#ffffff;margin-left: 0.06in;' align='left'><span style='font-size: 9pt; color: "
    "rgb(146,146,146); font-family: sans-serif; '>To:</span></div></td><td width='83%' valign='middle' "
    "style='border:none;'><div style='background-color:#ffffff;margin-right:3%;' align='left'>";
constexpr char kF30[] =
    "<div style='margin-left: 0.06in;' align='left'><span style='font-size: 9pt; color: rgb(146,146,146); "
    "font-family: sans-serif; '>Cc:</span></div></td><td width='83%' valign='middle' style='border:none;'><div "
    "style='margin-right:3%;' align='left'>";
// The row ending for Cc and Bcc, with the same structure as kAddressCell but grey text.
constexpr char kGreyCell[] =
    "<span style='font-size: 9pt; font-family: sans-serif; color: rgb(146,146,146); '>%s</span></div></td><td "
    "width='54' style='border:none;'><br></td></tr>";
constexpr char kF33[] =
    "<div style='margin-left: 0.06in;' align='left'><span style='font-size: 9pt; color: rgb(146,146,146); "
    "font-family: sans-serif; '>Bcc:</span></div></td><td width='83%' valign='middle' style='border:none;'><div "
    "style='margin-right:3%;' align='left'>";
constexpr char kF35[] =
    "</table><div align='left' style='background-color:#ffffff;'><span style='font-size: 2pt; color: "
    "rgb(255,0,0); font-family: sans-serif; '>&nbsp;<br></span></div><div align='left' "
    "style='background-color:#ffffff;'>";
constexpr char kF36[] =
    "<hr align='left' noshade='noshade' style='background-color:rgb(128,145,165);width: 100%;height: 1px;'><span "
    "style='font-size: 1pt; color: rgb(192,192,192); font-family: sans-serif; '></span></div>";
constexpr char kF37[] = "<div style='line-height:1px;' align='left'>";
constexpr char kF38[] = "<span style='font-size: 1pt; font-family: sans-serif; '>&nbsp;<br></span></div>";
constexpr char kF39[] =
    "<div style='line-height:normal;' align='left'><span style='font-size: 10pt; font-family: sans-serif; "
    "'>&nbsp;<br></span></div>";

// A fragment with its "%s" places filled in order.
std::string Fill(const char* fragment, const std::string& first = {}, const std::string& second = {}) {
  // Only the fragment is scanned, never the inserted values, so a subject that itself contains
  // "%s" is copied unchanged and cannot take up another place.
  std::string out;
  int used = 0;
  for (const char* c = fragment; *c; ++c) {
    // Reading c[1] stays in bounds even at the last character, where it is the terminating null.
    if (c[0] == '%' && c[1] == 's') {
      // The first place gets the first value and any later place the second; a place without a
      // value given becomes empty.
      out += used++ == 0 ? first : second;
      ++c;
    } else {
      out.push_back(*c);
    }
  }
  return out;
}

// What the item helpers below need to read the mail note; Frame fills it once and passes it by
// reference.
struct memo_note {
  RAZAviZiredod* session = nullptr;
  plat::NOTEHANDLE note = 0;
};

// Every value of the item as text joined by ",", whole; empty when missing.
std::string Text(const memo_note& m, const char* item) { return ItemTextAll(m.note, item, ",", kLargestValueRoom); }

// Tests by opening for reading, so a file that is there but cannot be opened counts as missing.
bool FileExists(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// Tells presence, not content: an item with an empty value is present, and the sender is then
// blank rather than "Not retrieved".
bool Has(const memo_note& m, const char* item) {
  return plat::ItemIsPresent(m.note, item, static_cast<uint16_t>(std::strlen(item)));
}

// Escaped whole: the in-place escaper takes the text a piece at a time (the
// escape of a byte does not depend on its neighbours).
std::string Escaped(const std::string& text) {
  std::string out;
  std::vector<char> work(kEscapePiece * kLongestEntity + 1);
  // A text of 20,000 bytes goes through as pieces of 8,192, 8,192 and 3,616 bytes; an empty text
  // skips the loop and gives an empty result.
  for (size_t at = 0; at < text.size(); at += kEscapePiece) {
    const size_t n = std::min(kEscapePiece, text.size() - at);
    std::memcpy(work.data(), text.data() + at, n);
    // The buffer still holds the escaped text of the piece before, so each piece needs its own end
    // mark.
    work[n] = '\0';
    out += EscapeHTMLInPlace(work.data(), static_cast<uint16_t>(work.size()));
  }
  return out;
}

// The names of the item as the expansion writes them; empty without any.
std::string Expanded(const memo_note& m, const char* item, int resolve_groups, int display) {
  if (!Has(m, item)) return {};
  return ExpandNameItemWhole(m.session, "$Users", m.note, item, kNamesSize, 0, resolve_groups, display, nullptr);
}

// The first item's expansion that gives text, else the second's; an entry
// naming undisclosed recipients of the first item counts as none when asked.
std::string Recipients(const memo_note& m, const char* item, const char* internet_item, int resolve_groups,
                       int display, bool drop_undisclosed) {
  std::string names = Expanded(m, item, resolve_groups, display);
  // The match ignores case and may lie anywhere in the expanded text; it empties the whole list,
  // so the Internet item is tried next. 22 is the length of the searched word.
  if (drop_undisclosed && FindNoCaseIn(names.data(), names.size(), "undisclosed-recipients", 22)) names.clear();
  if (!names.empty()) return names;
  return Expanded(m, internet_item, resolve_groups, display);
}

std::string SummarySender(const memo_note& m) {
  if (!Has(m, "From")) return kNotRetrieved;
  const std::string from = Text(m, "From");
  // Zero-filled because GetCommonName may return 0 without writing; the sender is then an empty
  // text.
  char text[kMailTextSize] = {};
  if (StartsNoCase(from.c_str(), "cn=")) {
    GetCommonName(from.c_str(), text, sizeof text);
    return text;
  }
  return MailboxText(from, 1);
}

// The fuller sender for the From row of the table: "CN=First Last/O=Org" becomes "First Last/Org",
// cut to 255 bytes. When the abbreviation returns 0, the From text is used whole.
std::string TableSender(const memo_note& m) {
  if (!Has(m, "From")) return kNotRetrieved;
  std::string from = Text(m, "From");
  char shortened[kMailTextSize] = {};
  return AbbreviateName(from.data(), shortened, sizeof shortened) ? std::string(shortened) : from;
}

std::string DateText(const memo_note& m) {
  // The order is the priority: the first item present decides, even when its text is empty.
  for (const char* item : {"DeliveredDate", "PostedDate", "OriginalModTime"})
    if (Has(m, item)) return Text(m, item);
  // Without any of the three items the frame shows the time of the export, so two exports of such
  // a note can differ.
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  plat::TimeFields t{};
  (void)plat::TimeToFields(&now, &t);  // the current time always converts
  char text[40];
  // The pattern in brackets tells the reader which number is the month; with two-digit months and
  // days and a four-digit year the text is 23 characters, well within the 40.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d (mm/dd/yyyy)", t.month, t.day, t.year);
  return text;
}

// The logo's file name beside the HTML: the value cut to 63 bytes between
// whole characters, ".gif" added without a dot. A document's value names no
// other folder: separators and a leading dot become "_".
std::string LogoFile(const std::string& logo) {
  // Cutting comes first, and the replacements below swap one byte for one, so they cannot lengthen
  // the name again. A value whose extension is cut off gets ".gif" further down.
  std::string name = logo.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, logo, kLogoFileLength));
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  // Runs after the separators are replaced and before the search for a dot: "../x" becomes ".._x"
  // and then "_._x", while ".logo" becomes "_logo" and so still receives ".gif".
  if (!name.empty() && name[0] == '.') name[0] = '_';
  if (name.find('.') == std::string::npos) name += ".gif";
  return name;
}

// PlacePictures appends file names directly to the result, so it has to end with a separator. When
// FolderPart finds no folder, the path itself is taken as the folder: "out" gives "out/".
std::string Folder(const std::string& path) {
  const std::string_view folder = FolderPart(path);
  return folder.empty() ? path + "/" : std::string(folder);
}

// Here file is the cleaned name on disk and logo the uncut name from the note, which is what the
// image resource is looked up by. Both pictures come from the database given by the item's Server
// and FilePath.
void PlacePictures(KavelRTItem* item, const std::string& folder, const std::string& file, const std::string& logo) {
  const std::string logo_path = folder + file;
  // A file already there is kept, so repeated exports into one folder write the logo once, and
  // notes whose logos yield the same file name share the first picture.
  if (!FileExists(logo_path))
    (void)WriteImageResourceToFile(item->Session, item->Server, item->FilePath, logo.c_str(), logo_path.c_str());  // a picture that cannot be written is only missing
  const std::string spacer_path = folder + kSpacerFile;
  if (!FileExists(spacer_path))
    (void)WriteImageResourceToFile(item->Session, item->Server, item->FilePath, kSpacerResource,  // a picture that cannot be written is only missing
                                   spacer_path.c_str());
}

// Builds the whole frame in memory and returns it. Values from the note are inserted only after
// Escaped; the fixed fragments are not escaped. The pictures are written along the way, so they
// exist even if the caller then finds the frame too large.
std::string Frame(KavelRTItem* item, const std::string& path, int head) {
  memo_note m;
  m.session = item->Session;
  // The evaluation note takes precedence; the item's own note is read only when that handle is 0.
  m.note = item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle;
  std::string logo = Text(m, "Logo");
  if (logo.empty()) logo = kDefaultLogo;
  const std::string file = LogoFile(logo);
  PlacePictures(item, Folder(path), file, logo);
  // Escaped once and used twice, in the page title and in the banner. Without a Subject item both
  // stay empty, but their markup is still written.
  const std::string title = Has(m, "Subject") ? Escaped(Text(m, "Subject")) : std::string();
  const std::string logo_attribute = Escaped(file);
  std::string out;
  if (head) out += Fill(kF1, title);
  // The leading std::string is needed: two character arrays cannot be joined with "+".
  out += std::string(kF2) + kF3 + kF4 + Fill(kF5, logo_attribute, logo_attribute) + kF6 + kF7 + kF8 +
         Fill(kF9, title) + kF10;
  out += Fill(kF11, Escaped(SummarySender(m))) + kF12 + kF13;
  // The last numbers are resolve groups 0 and display 1: the summary shows display names and
  // leaves groups unexpanded. The table rows further down ask for the reverse, 1 and 0, and list
  // the members' addresses.
  out += Fill(kF14, Escaped(Recipients(m, "SendTo", "INetSendTo", 0, 1, false)), Escaped(DateText(m)));
  // Expanded apart from copy_row below, since the two differ in group and display mode and one
  // cannot be derived from the other.
  const std::string copies = Recipients(m, "CopyTo", "INetCopyTo", 0, 1, true);
  if (!copies.empty()) out += std::string(kF15) + Fill(kF16, Escaped(copies)) + kF17 + kF18 + kF19;
  out += std::string(kF20) + kF21 + kF22 + kF23 + kF24 + Fill(kAddressCell, Escaped(TableSender(m)));
  out += std::string(kRowStart) + kF27 +
         Fill(kAddressCell, Escaped(Recipients(m, "SendTo", "INetSendTo", 1, 0, false)));
  const std::string copy_row = Recipients(m, "CopyTo", "INetCopyTo", 1, 0, true);
  if (!copy_row.empty()) out += std::string(kRowStart) + kF30 + Fill(kGreyCell, Escaped(copy_row));
  // Like the Cc row, the Bcc row disappears when no names remain; the To row is written even when
  // empty.
  const std::string blind_row = Recipients(m, "BlindCopyTo", "INetBlindCopyTo", 1, 0, true);
  if (!blind_row.empty()) out += std::string(kRowStart) + kF33 + Fill(kGreyCell, Escaped(blind_row));
  out += std::string(kF35) + kF36 + kF37 + kF38 + kF39;
  return out;
}

}  // namespace

// Delivers the frame either to the file or into the buffer. Without a session or a buffer it does
// nothing and returns 0, so a buffer is required even when writing to a file. With a null path,
// Folder works from an empty text.
uint16_t KavelRTItem::WrapMailFields(const char* path, char* buffer, std::FILE* file, int head) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !buffer) return 0;
    const std::string frame = Frame(this, path ? path : "", head);
    if (file) {
      (void)std::fwrite(frame.data(), 1, frame.size(), file);  // the frame reports nothing
      // The text has gone to the file; the emptied buffer keeps the caller from finding old
      // content there.
      buffer[0] = '\0';
      return 0;
    }
    // The buffer is taken to hold kReturnAreaSize bytes. Equality is already too much because the
    // terminating null needs a byte, so the longest frame is one byte shorter. A larger one is not
    // cut: the buffer is emptied and the status says so.
    if (frame.size() >= kReturnAreaSize) {
      buffer[0] = '\0';
      return kStatusBufferTooSmall;
    }
    std::memcpy(buffer, frame.data(), frame.size());
    buffer[frame.size()] = '\0';
    return 0;
  }, static_cast<uint16_t>(0));
}
