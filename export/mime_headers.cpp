// The header lines of a MIME export: each from an option of the export,
// from the document's mail items (UseMailFields=Yes), or generated.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "export/mail_file.h"
#include "export/mail_names.h"
#include "export/mime_export.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/timedate.h"
#include "session/session.h"

namespace {

constexpr char kNotRetrieved[] = "<Not successfully retrieved>";
constexpr size_t kDateTextSize = 100;
constexpr uint32_t kAddressSize = 256;
constexpr uint32_t kRecipientSize = 4095;
constexpr uint32_t kTrackSize = 4096;

bool Has(const mime_export& x, const char* item) {
  return plat::ItemIsPresent(x.document, item, static_cast<uint16_t>(std::strlen(item)));
}

std::string ItemText(plat::NOTEHANDLE note, const char* item, const char* separator,
                     uint32_t size = kMimeHeaderLineSize) {
  return ItemTextWhole(note, item, size - 1, separator);
}

std::string Text(const mime_export& x, const char* item) { return ItemText(x.document, item, ","); }

// The value of one item of a name as text, lists joined with ";".
std::string ValueText(const plat::ItemRef& ref) {
  std::string text(kMimeReceivedLineSize, '\0');
  const void* value = plat::LockBlock(ref.value);
  if (!value) return {};
  text.resize(plat::ValueToText(value, ref.length, text.data(), kMimeReceivedLineSize, ";"));
  plat::UnlockBlock(ref.value);
  return text;
}

// Calls `each` with the text of every item of the name in turn, until it
// answers false.
template <typename Each>
void ForEachItem(const mime_export& x, const char* item, Each each) {
  const uint16_t length = static_cast<uint16_t>(std::strlen(item));
  plat::ItemRef ref{};
  plat::STATUS found = plat::ItemFind(x.document, item, length, &ref);
  while (found == 0) {
    if (!each(ValueText(ref))) return;
    const plat::BLOCKID previous = ref.item;
    found = plat::ItemFindNext(x.document, previous, item, length, &ref);
  }
}

std::string WithoutFinalLineFeed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

void Line(mime_export& x, const std::string& text) {
  if (text.empty()) return;
  MimeWrite(x, text);
  MimeWrite(x, kMimeEol);
}

// An option of the export: true when present (its header is then settled);
// a non-empty value is written with the prefix.
bool FromOption(mime_export& x, const char* key, const char* prefix) {
  bool present = false;
  const std::string value = MimeOption(x, key, &present);
  if (present && !value.empty()) Line(x, prefix + value);
  return present;
}

std::string LocalDate(const char* pattern, const std::string& product) {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  plat::TimeFields t{};
  (void)plat::TimeToFields(&now, &t);  // the current time always converts
  char text[256];
  std::snprintf(text, sizeof text, pattern, product.c_str(), t.month, t.day, t.year);
  return text;
}

std::string Abbreviated(const std::string& name) {
  if (!StartsNoCase(name.c_str(), "cn=")) return name;
  char text[kMimeHeaderLineSize] = {};
  uint16_t length = 0;
  if (plat::NameAbbreviate(name.c_str(), text, sizeof text, &length) != 0) return name;
  return text;
}

bool ResolveInternet(const mime_export& x) { return MimeOptionYes(x, "ResolveINET="); }

// A document item's names (in the Notes character set) as a header value:
// UTF-8, each name that is not plain ASCII an encoded word.
std::string AddressValue(mime_export& x, const std::string& text) {
  return EncodeAddressNames(x.session, plat::LmbcsToUtf8(text));
}

// A document item's text (in the Notes character set) as a header value:
// UTF-8, each run of words that is not plain ASCII an encoded word.
std::string ItemHeaderText(mime_export& x, const std::string& text) {
  return EncodeHeaderText(x.session, plat::LmbcsToUtf8(text));
}

// A looked-up text (UTF-8 already) that may begin with its header's label:
// the label kept, the names after it encoded.
std::string LookedUpValue(mime_export& x, const std::string& text, const char* label) {
  const size_t length = std::strlen(label);
  if (text.compare(0, length, label) != 0) return EncodeAddressNames(x.session, text);
  return text.substr(0, length) + EncodeAddressNames(x.session, std::string_view(text).substr(length));
}

// A hierarchical name in "From" looked up for its Internet address, on the
// mail server of UseMailServer= (else of the environment) in the view of
// UseAddressBookView=; empty when nothing is found. The answer may be a
// whole "From: " text.
std::string ResolvedFrom(mime_export& x, const std::string& name) {
  std::string server = MimeOption(x, "UseMailServer=");
  if (server.empty()) {
    char configured[kAddressSize] = {};
    if (plat::EnvGetString("MailServer", configured, sizeof configured)) server = configured;
  }
  bool view_given = false;
  std::string view = MimeOption(x, "UseAddressBookView=", &view_given);
  if (server.empty() && !view_given) return {};
  if (view.empty()) view = "$Users";
  char address[kAddressSize] = {};
  const uint16_t status = ExpandNames(x.session, server.empty() ? nullptr : server.c_str(), view.c_str(),
                                      name.c_str(), "InternetAddress", address, sizeof address, 0, 0, 0, 0, "From",
                                      nullptr, 0, nullptr, nullptr);
  if ((status == 0 || status == kStatusGroupExpanded) && address[0]) return address;
  return {};
}

// A hierarchical name looked up in the local directory when asked: the
// header text the look-up gives (after the label), else the name; in UTF-8
// either way.
std::string ResolvedInDirectory(mime_export& x, const std::string& name, const char* label) {
  if (!ResolveInternet(x) || name.find('=') == std::string::npos) return plat::LmbcsToUtf8(name);
  char address[kAddressSize] = {};
  const uint16_t status = ExpandNames(x.session, nullptr, "$Users", name.c_str(), "InternetAddress", address,
                                      sizeof address, 0, 0, 0, 0, label, nullptr, 0, nullptr, nullptr);
  return (status == 0 || status == kStatusGroupExpanded) && address[0] ? std::string(address)
                                                                         : plat::LmbcsToUtf8(name);
}

std::string FromItemText(mime_export& x) {
  const std::string text = WithoutFinalLineFeed(Text(x, "From"));
  if (ResolveInternet(x) && text.find('=') != std::string::npos) {
    const std::string address = HeaderSafe(ResolvedFrom(x, text));
    if (!address.empty()) return LookedUpValue(x, address, "From:");
    return AddressValue(x, HeaderSafe(text));
  }
  return AddressValue(x, HeaderSafe(Abbreviated(text)));
}

// The From line.
std::string FromLine(mime_export& x) {
  bool present = false;
  const std::string value = MimeOption(x, "ExpFrom=", &present);
  if (present) return value.empty() ? std::string() : "From: " + value;
  if (x.mail_fields) {
    for (const char* item : {"$INETPrincipal", "Principal", "INetFrom"}) {
      std::string text = HeaderSafe(Text(x, item));
      if (std::strcmp(item, "Principal") == 0) text = Abbreviated(text);
      if (!text.empty()) return "From: " + AddressValue(x, text);
    }
    if (Has(x, "From")) {
      std::string text = FromItemText(x);
      if (text.rfind("From:", 0) == 0) return text;
      return "From: " + (text.empty() ? std::string(kNotRetrieved) : text);
    }
  }
  // Without a sender the line names the generator as an empty group, the
  // form of a header that holds no address that mail readers accept.
  const std::string product = ProductLongVersion(x);
  if (x.no_mail_headers) return "From: \"Generated by " + product + "\":;";
  return LocalDate("From: \"Generated by %s, %.2d/%.2d/%.4d (mm/dd/yyyy)\":;", product);
}

// The Sender line; empty without the mail fields.
std::string SenderLine(mime_export& x) {
  if (!x.mail_fields) return {};
  const std::string inet = HeaderSafe(Text(x, "INetFrom"));
  if (!inet.empty()) return "Sender: " + AddressValue(x, inet);
  if (!Has(x, "From")) return {};
  std::string text = HeaderSafe(WithoutFinalLineFeed(ResolvedInDirectory(x, Text(x, "From"), "Sender")));
  if (text.rfind("Sender: ", 0) == 0) text.erase(0, 8);
  const size_t open = text.find('<');
  const size_t close = open == std::string::npos ? open : text.find('>', open);
  if (close != std::string::npos) text = text.substr(open + 1, close - open - 1);
  if (text.rfind("Sender:", 0) == 0) return LookedUpValue(x, text, "Sender:");
  return "Sender: " + (text.empty() ? std::string(kNotRetrieved) : EncodeAddressNames(x.session, text));
}

// A journal report names no Sender that only repeats the From address
// (compared past the first character of each).
bool SenderRepeatsFrom(const std::string& from, const std::string& sender) {
  return !from.empty() && !sender.empty() && from.size() >= 7 && sender.size() >= 9 &&
         CompareAsciiNoCase(sender.c_str() + 9, from.c_str() + 7) == 0;
}

// The first of the items that holds names, as a recipient header line:
// each entry abbreviated, or with ResolveINET=Yes looked up in the
// directory for its Internet address, and with ResolveGroups=Yes groups
// expanded. Empty when the items give no recipient.
std::string RecipientFromItems(mime_export& x, const char* header, const char* item, const char* draft,
                               const char* inet) {
  const bool drafts = GetOptionYesNo(x.options.c_str(), "IncludeDrafts=", x.session->ScratchText1, 0);
  const int resolve = ResolveInternet(x) ? 1 : 0;
  const int groups = MimeOptionYes(x, "ResolveGroups=") ? 1 : 0;
  for (const char* name : {item, drafts ? draft : nullptr, inet}) {
    if (!name) continue;
    const std::string text = HeaderSafe(WithoutFinalLineFeed(
        ExpandNameItemWhole(x.session, "$Users", x.document, name, kRecipientSize, resolve, groups, 0, header)));
    const size_t label = std::strlen(header) + 2;
    if (text.size() <= label) continue;
    if (!FindNoCase(text.c_str(), "undisclosed-recipients")) x.explicit_recipient = true;
    return text.substr(0, label) + EncodeAddressNames(x.session, std::string_view(text).substr(label));
  }
  return {};
}

void WriteTo(mime_export& x) {
  bool present = false;
  const std::string value = MimeOption(x, "ExpTo=", &present);
  if (present) {
    if (!value.empty()) {
      Line(x, "To: " + value);
      if (!FindNoCase(value.c_str(), "undisclosed-recipients")) x.explicit_recipient = true;
    }
    return;
  }
  if (x.mail_fields) {
    const std::string line = RecipientFromItems(x, "To", "SendTo", "EnterSendTo", "INetSendTo");
    if (!line.empty()) return Line(x, line);
  }
  // No recipient: an empty group named by the calendar form, the generator
  // in a comment.
  static const char* const kGenerated[] = {"undisclosed-recipients", "Calendar", "To Do", "Journal"};
  const std::string pattern =
      std::string("To: \"") + kGenerated[x.calendar_kind] + "\" (Generated by %s, %.2d/%.2d/%.4d (mm/dd/yyyy)):;";
  Line(x, LocalDate(pattern.c_str(), ProductLongVersion(x)));
}

// The Cc line, and the Bcc line the document or the options name (empty
// when none), which the implicit Bcc may still join.
std::string WriteCopies(mime_export& x) {
  bool present = false;
  std::string value = MimeOption(x, "ExpCopyTo=", &present);
  if (present && !value.empty()) {
    Line(x, "Cc: " + value);
    x.explicit_recipient = true;
  } else if (x.mail_fields) {
    Line(x, RecipientFromItems(x, "Cc", "CopyTo", "EnterCopyTo", "INetCopyTo"));  // no recipients: no header
  }
  if (x.cache_journal_header) return {};
  value = MimeOption(x, "ExpBlindCopyTo=", &present);
  if (present && !value.empty()) {
    x.explicit_recipient = true;
    return "Bcc: " + value;
  }
  if (!x.mail_fields) return {};
  std::string line = RecipientFromItems(x, "Bcc", "BlindCopyTo", "EnterBlindCopyTo", "INetBlindCopyTo");
  if (!line.empty()) return line;
  // A "BlindCopyTo" that holds no list of names (a message header kept as
  // it came) is taken as it reads.
  const std::string plain = HeaderSafe(WithoutFinalLineFeed(Text(x, "BlindCopyTo")));
  if (plain.empty()) return {};
  x.explicit_recipient = true;
  return "Bcc: " + AddressValue(x, plain);
}

// The address after "for " in a "Received" text; empty when none.
std::string ReceivedFor(const std::string& text, bool* stop) {
  const char* at = FindNoCase(text.c_str(), "for ");
  if (!at) return {};
  if (at > text.c_str() && IsAsciiAlnum(at[-1])) {
    *stop = true;
    return {};
  }
  const char* p = at + 4;
  while (*p && !IsAsciiAlnum(*p) && *p != '"' && *p != '<') ++p;
  const char* end = nullptr;
  if (*p == '<') {
    end = std::strchr(p, '>');
  } else {
    if (*p == '"') ++p;
    end = std::strchr(p, ';');
  }
  if (!end) end = p + std::strlen(p);
  return std::string(p, end);
}

// A delivered document names its mailbox's owner, from the calendar
// profile of the document's database.
std::string OwnerBcc(mime_export& x) {
  plat::TIMEDATE delivered{};
  if (!plat::ItemGetTime(x.document, "DeliveredDate", &delivered)) return {};
  plat::DBHANDLE db = 0;
  if (plat::NoteGetHeader(x.document, plat::NOTE_DB, &db) != 0) return {};
  std::string owner(kMimeReceivedLineSize, '\0');
  uint32_t length = 0;
  if (plat::ProfileGetFieldText(db, "CalendarProfile", 15, nullptr, 0, "Owner", ";", owner.data(),
                                kMimeReceivedLineSize, &length) != 0)
    return {};
  owner.resize(strnlen(owner.data(), length));
  x.explicit_recipient = false;
  owner = HeaderSafe(WithoutFinalLineFeed(ResolvedInDirectory(x, owner, "Bcc")));
  if (owner.empty() || StartsNoCase(owner.c_str(), "Bcc:")) return owner;
  return "Bcc: " + EncodeAddressNames(x.session, owner);
}

// The Bcc line for a message that names no recipient of its own: the
// option's, the address a "Received" item was delivered for, else the
// mailbox's owner.
std::string ImplicitBcc(mime_export& x) {
  bool present = false;
  const std::string value = MimeOption(x, "DefaultBCC=", &present);
  if (present) {
    x.explicit_recipient = false;
    return value.empty() ? std::string() : "Bcc: " + value;
  }
  bool stop = false;
  std::string address;
  ForEachItem(x, "Received", [&](const std::string& text) {
    address = HeaderSafe(ReceivedFor(text, &stop));
    return !stop && address.empty();
  });
  if (stop) return {};
  if (!address.empty()) return "Bcc: " + AddressValue(x, address);
  return OwnerBcc(x);
}

char* CollectedAddresses(const mime_export& x) {
  char* list = x.session->Globals ? x.session->Globals->address_list : nullptr;
  return list && list[0] ? list : nullptr;
}

// The addresses name expansions collected join the Bcc line (or make one)
// and the list is emptied.
std::string WithCollected(const mime_export& x, const std::string& bcc) {
  char* list = CollectedAddresses(x);
  if (!list) return bcc;
  const std::string collected =
      EncodeAddressNames(x.session, HeaderSafe(std::string_view(list, strnlen(list, kAddressListSize))));
  list[0] = '\0';
  return bcc.empty() ? "Bcc: " + collected.substr(1) : bcc + collected;
}

// Two Bcc lines as one: the addresses of the second after those of the
// first (each line begins with its label).
std::string JoinedBcc(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  size_t at = second.find(':') + 1;
  while (at < second.size() && second[at] == ' ') ++at;
  return first + "," + second.substr(at);
}

// The message's one Bcc line: the one it names, the implicit one, and the
// collected addresses.
void WriteBcc(mime_export& x, bool mail, const std::string& named) {
  std::string bcc;
  if (mail && !x.cache_journal_header && (!x.explicit_recipient || CollectedAddresses(x))) bcc = ImplicitBcc(x);
  Line(x, WithCollected(x, JoinedBcc(named, bcc)));
}

// The items of a name, the first after the header name, each further one a
// continuation line of eight blanks; a line that would pass its limit is
// written and a new continuation begins.
void WriteRepeated(mime_export& x, const char* item, const char* header) {
  std::string line;
  ForEachItem(x, item, [&](const std::string& value) {
    const std::string text = ItemHeaderText(x, HeaderSafe(value));
    if (text.empty()) return false;
    if (line.empty()) {
      line = std::string(header) + ": " + text;
      return true;
    }
    const std::string continuation = std::string(kMimeEol) + "        " + text;
    if (line.size() + continuation.size() > kMimeReceivedLineSize) {
      Line(x, line);
      line = "        " + text;
    } else {
      line += continuation;
    }
    return true;
  });
  Line(x, line);
}

void WriteReceived(mime_export& x) {
  if (!FromOption(x, "ExpReceived=", "Received: ")) WriteRepeated(x, "Received", "Received");
  WriteRepeated(x, "Received_SPF", "Received-SPF");
}

void WriteMimeVersion(mime_export& x) {
  if (FromOption(x, "ExpMimeVer=", "")) return;
  if (x.mail_fields && Has(x, "MIME_Version")) {
    const std::string text = HeaderSafe(Text(x, "MIME_Version"));
    return Line(x, "MIME-Version: " + (text.empty() ? std::string(kNotRetrieved) : text));
  }
  Line(x, "MIME-Version: 1.0");
}

// A subject that is not plain ASCII becomes one encoded word.
std::string SubjectValue(mime_export& x, const std::string& text) {
  const std::string utf8 = plat::LmbcsToUtf8(text);
  if (utf8 == text) return text;
  return MimeHeaderWord(x.session, utf8);
}

void WriteSubject(mime_export& x) {
  if (FromOption(x, "ExpSubject=", "Subject: ")) return;
  for (const char* item : {"Subject", "Title"}) {
    if (!Has(x, item)) continue;
    const std::string text = HeaderSafe(ItemText(x.document, item, ",", kMimeHeaderLineSize));
    return Line(x, "Subject: " + (text.empty() ? std::string(kNotRetrieved) : SubjectValue(x, text)));
  }
  const std::string name = x.item->FieldName ? x.item->FieldName : "";
  Line(x, "Subject: Export of " + name + " from " + x.unid_text);
}

void WriteMessageId(mime_export& x) {
  if (!Has(x, "$MessageID")) return;
  const std::string text = HeaderSafe(Text(x, "$MessageID"));
  Line(x, "Message-ID: " + (text.empty() ? std::string(kNotRetrieved) : text));
}

std::string DateOf(const mime_export& x, const char* item) {
  plat::TIMEDATE when{};
  if (!item || !plat::ItemGetTime(x.document, item, &when)) {
    if (plat::NoteGetHeader(x.document, plat::NOTE_MODIFIED, &when) != 0) plat::TimeNow(&when);
  }
  char text[kDateTextSize] = {};
  if (FormatRFC822Date(&when, text)) return text;
  if (item) return HeaderSafe(Text(x, item));
  return LocalDate("%s%02d/%02d/%04d (mm/dd/yyyy)", "");
}

void WriteDate(mime_export& x) {
  bool present = false;
  const std::string value = MimeOption(x, "ExpDate=", &present);
  if (present) return Line(x, value.empty() ? std::string() : "Date: " + value);
  if (!x.mail_fields) return;
  const char* item = Has(x, "PostedDate") ? "PostedDate" : Has(x, "OriginalModTime") ? "OriginalModTime" : nullptr;
  const std::string text = DateOf(x, item);
  Line(x, "Date: " + (text.empty() ? std::string(kNotRetrieved) : text));
}

void WritePriorities(mime_export& x) {
  const bool important = x.mail_fields && Text(x, "Importance") == "1";
  if (!FromOption(x, "ExpImportance=", "X-MSMail-Priority: ") && x.mail_fields) {
    if (Has(x, "X_MSMail_Priority")) {
      const std::string text = ItemHeaderText(x, HeaderSafe(Text(x, "X_MSMail_Priority")));
      if (!text.empty()) Line(x, "X-MSMail-Priority: " + text);
    } else if (important) {
      Line(x, "X-MSMail-Priority: High");
    }
  }
  std::string priority;
  if (x.mail_fields && Has(x, "X_Priority"))
    priority = ItemHeaderText(x, HeaderSafe(Text(x, "X_Priority")));
  else if (important)
    priority = "1";
  Line(x, "X-Priority: " + (priority.empty() ? std::string("3") : priority));
  if (important) Line(x, "Importance: High");
}

void WriteTrack(mime_export& x) {
  if (FromOption(x, "MimeTrack=", "")) return;
  if (x.mail_fields && Has(x, "$MIMETrack")) {
    std::string text(kTrackSize, '\0');
    if (ConcatenateItemText(x.document, "$MIMETrack", "X-MIMETrack: ", kMimeEol, kMimeEol, kNotRetrieved,
                            text.data(), kTrackSize) == 0) {
      text.resize(strnlen(text.data(), kTrackSize));
      // Each item is one line: a line break inside a value becomes a blank.
      std::string lines;
      size_t at = 0;
      for (size_t end; (end = text.find("\r\nX-MIMETrack: ", at)) != std::string::npos; at = end + 2)
        lines += ItemHeaderText(x, HeaderSafe(std::string_view(text).substr(at, end - at))) + kMimeEol;
      lines += ItemHeaderText(x, HeaderSafe(std::string_view(text).substr(at)));
      return Line(x, lines);
    }
  }
  Line(x, std::string("X-MIMETrack: Produced By Kavel Software's ") + x.session->ProductName);
}

void WriteMailTail(mime_export& x) {
  bool present = false;
  const std::string delivered = MimeOption(x, "ExpDeliveredDate=", &present);
  if (present)
    Line(x, delivered.empty() ? std::string() : "Delivery-date: " + delivered);
  else if (x.mail_fields && Has(x, "DeliveredDate"))
    Line(x, "Delivery-date: " + DateOf(x, "DeliveredDate"));
  WritePriorities(x);
  WriteTrack(x);
  if (!FromOption(x, "ExpUnsent=", "")) {
    char ok[8] = {};
    plat::ItemGetText(x.item->Handle, "$DelayedImagesOK", ok, 5);
    if (CompareAsciiNoCase(ok, "ok") == 0) Line(x, "X-Unsent: 1");
  }
  if (!FromOption(x, "ExpMimeOLE=", ""))
    Line(x, std::string("X-MimeOLE: Produced By ") + x.session->ProductName + " - " + ProductShortVersion(x));
  if (x.mail_fields && Has(x, "Precedence")) {
    const std::string text = ItemHeaderText(x, HeaderSafe(ItemText(x.document, "Precedence", " ")));
    Line(x, "Precedence: " + (text.empty() ? std::string(kNotRetrieved) : text));
  }
}

}  // namespace

std::string HeaderSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  bool broken = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!broken) safe.push_back(' ');
      broken = true;
      continue;
    }
    broken = false;
    safe.push_back(c);
  }
  return safe;
}

bool CarriedAsItStands(std::string_view text, std::string_view delimiters) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || delimiters.find(c) != std::string_view::npos) return false;
  }
  return true;
}

void WriteMimeHeaders(mime_export& x) {
  const bool json = false;
  const bool mail = !x.no_mail_headers;
  x.explicit_recipient = false;
  std::string named_bcc;
  const std::string from = json ? std::string() : FromLine(x);
  Line(x, from);
  if (mail) {
    const std::string sender = SenderLine(x);
    if (!(x.envelope && SenderRepeatsFrom(from, sender))) Line(x, sender);
    WriteTo(x);
    named_bcc = WriteCopies(x);
  }
  WriteBcc(x, mail, named_bcc);
  if (mail) WriteReceived(x);
  WriteMimeVersion(x);
  WriteSubject(x);
  WriteMessageId(x);
  WriteDate(x);
  if (!mail) return;
  Line(x, "X-Notes-Item: " + x.unid_text + ";" + kMimeEol + " name=UNID");
  if (x.envelope) {
    MimeWrite(x, std::string("X-MS-Journal-Report: ") + kMimeEol + "Keywords: " + kMimeEol);
  }
  if (x.target == mime_target::file && x.file && MimeOptionYes(x, "AllFields=")) {
    if (uint16_t status = WriteItemsAsMimeHeaders(x.document, x.file); status && !x.status) x.status = status;
  }
  WriteMailTail(x);
}
