// WikiMatching: turns wiki text of the chunk, such as ((Annual report)) or
// ((Budget|the budget)), into links to the documents a lookup view holds for
// the text, URL links for texts with a scheme, and, for text the view lacks,
// hotspots that compose a new document with the text as its subject. The
// wiki links and hotspots an earlier run made are first turned back into
// wiki text, so that every run resolves everything again.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr size_t kTagMax = 31;
constexpr uint16_t kRunTextMax = 1024;
constexpr size_t kLinkTextMax = 0xFFFE;  // a link's whole text, as a property reads it
constexpr size_t kFormNameMax = 255;
constexpr int kMaxSteps = 10000;  // targets visited by one loop at most

bool Given(const char* text) { return text && *text; }

struct WikiSettings {
  std::string tag;
  char left[3] = "((";
  char right[3] = "))";
  bool one_way = false;
  bool resolve = true;
  std::string form;
};

// A text written inside a formula's double-quoted literal.
std::string FormulaLiteral(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\' || ch == '"') out += '\\';
    out += ch;
  }
  return out;
}

// A key and its value in the form the option reader gives back whole,
// followed by a blank; nothing when no form carries the value.
std::string OptionPair(const char* key, std::string_view value) {
  std::string form;
  return OptionValueForm(value, &form) ? key + form + " " : std::string();
}

WikiSettings ReadSettings(const char* options) {
  WikiSettings s;
  if (!options) return s;
  char value[kFormNameMax + 1] = {};
  if (GetOptionValueN(options, "Tag=", value, sizeof value - 1) && value[0] && std::strlen(value) <= kTagMax) {
    s.tag = value;
    if (s.tag.back() == ':') s.tag.pop_back();
  }
  value[0] = 0;
  if (GetOptionValueN(options, "WikiDelimiters=", value, sizeof value - 1) && std::strlen(value) == 4) {
    std::memcpy(s.left, value, 2);
    std::memcpy(s.right, value + 2, 2);
  }
  value[0] = 0;
  s.one_way = GetOptionValueN(options, "OneWayOnly=", value, sizeof value - 1) && CompareAsciiNoCase(value, "yes") == 0;
  value[0] = 0;
  if (GetOptionValueN(options, "ResolveTags=", value, sizeof value - 1)) s.resolve = CompareAsciiNoCase(value, "yes") == 0;
  value[0] = 0;
  if (GetOptionValueN(options, "Form=", value, sizeof value - 1)) s.form = value;
  return s;
}

// The class of a wiki link or hotspot made by this method (with the tag,
// "WikiLink" followed by it).
bool IsWikiClass(std::string_view klass, const WikiSettings& s, bool links) {
  if (klass.size() < 8 || !EqualNoCase(klass.data(), "WikiLink", 8)) return false;
  const std::string_view rest = klass.substr(8);
  if (!s.tag.empty()) return EqualsNoCase(rest.data(), rest.size(), s.tag.data(), s.tag.size());
  if (rest.empty()) return true;
  if (!links) return false;
  for (const char* scheme : {"google", "http", "https", "tarno", "file", "attach"})
    if (EqualsNoCase(rest.data(), rest.size(), scheme, std::strlen(scheme))) return true;
  return false;
}

// The wiki text rebuilt from a link's shown text and its HTML title.
std::string RebuiltWikiText(std::string_view shown, std::string_view title, const WikiSettings& s) {
  std::string out = s.left;
  if (!s.tag.empty()) out += s.tag + ":";
  if (!title.empty() && title != shown) {
    out += title;
    const std::string_view cut = title.substr(0, title.find('#'));
    if (cut != shown) {
      out += '|';
      out += shown;
    }
  } else {
    out += shown;
  }
  return out + s.right;
}

std::string AttributeOf(KavelRTChunk* sub, const char* name, const char* target) {
  const char* value = sub->GetHTMLValue(name, target);
  return value ? std::string(value) : std::string();
}

// Turns the method's earlier links (or action hotspots) back into wiki text.
void UnlinkEarlierRuns(KavelRTChunk* chunk, const WikiSettings& s, bool links) {
  KavelRTChunk* sub = chunk->DefineSubChunk(links ? "HyperLink 1" : "ActionHotspot 1");
  if (!sub) return;
  const char* target = links ? "Hyperlink" : "ActionFormula";
  for (int step = 0; step < kMaxSteps && sub->Exists(); ++step) {
    if (!IsWikiClass(AttributeOf(sub, "Class", target), s, links)) {
      if (!sub->GetNextTarget()) break;
      continue;
    }
    // The whole text: a link rebuilt from a cut one would lose the rest.
    std::string shown(kLinkTextMax + 1, '\0');
    sub->GetPropertyText("Text", shown.data(), uint16_t(shown.size()));
    shown.resize(std::strlen(shown.c_str()));
    const std::string title = AttributeOf(sub, "Title", target);
    const std::string wiki = RebuiltWikiText(shown, title, s);
    if (shown.size() >= kLinkTextMax || wiki.size() > kLinkTextMax) {
      // Too long to be read whole or written back: the link stays a link.
      if (!sub->GetNextTarget()) break;
      continue;
    }
    (void)sub->SetPropertyText("Text", wiki.c_str(), uint16_t(wiki.size()));  // outcome in the sub-chunk's status
    if (links) (void)sub->RemoveLinks(1);  // outcome in the sub-chunk's status
    else (void)sub->RemoveHotspots();  // outcome in the sub-chunk's status
  }
  delete sub;
}

// The form that a new-document hotspot composes.
std::string ComposeForm(KavelRTChunk* chunk, const WikiSettings& s) {
  if (!s.form.empty()) return s.form;
  if (!s.tag.empty()) return s.tag;
  char form[64] = {};
  if (chunk->Item && chunk->Item->Handle && plat::ItemGetText(chunk->Item->Handle, "Form", form, sizeof form) && form[0])
    return form;
  return "Document";
}

std::string ComposeFormula(const char* server, const char* path, const std::string& form, std::string_view target) {
  std::string formula;
  if (server && server[0] == '@')
    formula = "@Command([Compose]; " + std::string(server) + "; \"" + FormulaLiteral(form) + "\"); ";
  else
    formula = "@Command([Compose]; \"" + FormulaLiteral(server ? server : "") + "\":\"" +
              FormulaLiteral(path ? path : "") + "\"; \"" + FormulaLiteral(form) + "\"); ";
  formula += "@Command([EditGoToField]; \"Subject\"); ";
  formula += "@Command([EditInsertText]; \"" + FormulaLiteral(target) + "\");";
  return formula;
}

// One text run holding a wiki text: a hotspot that composes a new document.
void MakeComposeHotspot(KavelRTChunk* run, std::string_view inner, const WikiSettings& s, const char* server,
                        const char* path, const std::string& form) {
  const size_t bar = inner.find('|');
  const std::string_view before_bar = inner.substr(0, bar);
  const size_t hash = before_bar.rfind('#');
  std::string_view target = bar == std::string_view::npos ? inner : before_bar;
  std::string_view shown;
  if (bar != std::string_view::npos) {
    shown = inner.substr(bar + 1);
    while (shown.size() > 1 && shown.back() == s.right[0]) shown.remove_suffix(1);
  }
  // Nothing after the bar shows the target part, as a text without a bar
  // does: the hotspot never goes without a label.
  if (shown.empty()) shown = hash != std::string_view::npos && hash > 0 ? target.substr(0, hash) : target;
  const std::string_view inserted = hash != std::string_view::npos ? target.substr(0, hash) : target;
  const std::string formula = ComposeFormula(server, path, form, inserted);
  const std::string klass = "WikiLink" + s.tag;
  const std::string properties = OptionPair("HotspotHTMLClass=", klass) + OptionPair("HotspotHTMLTitle=", target);
  (void)run->AppendHotspot("FORMULA ACTION", formula.c_str(), uint16_t(formula.size()),  // outcome in the run's status
                           properties.c_str(), shown.data(), uint16_t(shown.size()));
  (void)run->SetPropertyText("Text", "", 0);  // outcome in the run's status
}

void MakeComposeHotspots(KavelRTChunk* chunk, const WikiSettings& s, const char* server, const char* path) {
  char definition[64];
  std::snprintf(definition, sizeof definition, "Text starts '%s' 1", s.left);
  KavelRTChunk* run = chunk->DefineSubChunk(definition);
  if (!run) return;
  const std::string form = ComposeForm(chunk, s);
  for (int step = 0; step < kMaxSteps && run->Exists(); ++step) {
    char text[kRunTextMax + 1] = {};
    run->GetPropertyText("Text", text, sizeof text);
    std::string_view inner(text);
    const bool wiki = run->GetPropertyNumber("InsideHotspot") == 0 && inner.size() >= 4 &&
                      inner.substr(0, 2) == s.left && inner.substr(inner.size() - 2) == s.right;
    if (wiki) {
      inner = inner.substr(2, inner.size() - 4);
      bool tagged = true;
      if (!s.tag.empty()) {
        tagged = inner.size() > s.tag.size() && EqualNoCase(inner.data(), s.tag.data(), s.tag.size()) &&
                 inner[s.tag.size()] == ':';
        if (tagged) inner.remove_prefix(s.tag.size() + 1);
      }
      // An address, a search or an attachment the engine left as text (the
      // note lacks the attachment) names no key: no document is composed.
      const std::string_view link = inner.substr(0, inner.find('|'));
      if (tagged && !inner.empty() && WikiLinkPrefix(link) == WikiPrefix::kNone)
        MakeComposeHotspot(run, inner, s, server, path, form);
    }
    if (!run->GetNextTarget()) break;
  }
  delete run;
}

// The options lent to the engine: the caller's, with the delimiters in use
// when the caller named none, so that the engine finds the same wiki texts.
char* LentOptions(RAZAviZiredod* session, const char* properties, const WikiSettings& s) {
  std::string options = properties ? properties : "";
  char value[8] = {};
  if (!GetOptionValueN(options.c_str(), "WikiDelimiters=", value, sizeof value - 1) || std::strlen(value) != 4)
    options += std::string(options.empty() ? "" : " ") + OptionPair("WikiDelimiters=", std::string(s.left) + s.right);
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, uint32_t(options.size() + 1), 0));
  if (copy) std::memcpy(copy, options.c_str(), options.size() + 1);
  return copy;
}

plat::STATUS ReadLookupIdentity(RAZAviZiredod* session, const char* view) {
  SessionGlobals* g = session->Globals;
  plat::DbInfo info{};
  if (plat::STATUS status = plat::DbGetInfo(g->lookup_db, &info)) return status;
  std::memset(g->lookup_replica, 0, sizeof g->lookup_replica);
  std::memcpy(g->lookup_replica, &info.replica_id, sizeof info.replica_id);
  plat::NOTEID view_id = 0;
  if (!FindViewNote(session, g->lookup_db, view, &view_id)) return kStatusNotFound;
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteOpen(g->lookup_db, view_id, plat::OPEN_DEFAULT, &note)) return status;
  const plat::STATUS status = plat::NoteGetHeader(note, plat::NOTE_OID, &g->lookup_view_oid);
  (void)plat::NoteClose(note);  // read only
  return status;
}

void FreeLentOptions(RAZAviZiredod* session) {
  SessionGlobals* g = session->Globals;
  TARNO_FREE(session, const_cast<char*>(g->GlobalProperties));
  g->GlobalProperties = nullptr;
}

void CloseLookupDatabase(SessionGlobals* g) {
  if (g->lookup_db) (void)plat::DbClose(g->lookup_db);  // a release
  g->lookup_db = 0;
}

}  // namespace

uint16_t KavelRTChunk::WikiMatching(const char* server, const char* path, const char* view, const char* field,
                                    const char* formula, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals || !Item || !Context) return kStatusBadInput;
    SessionGlobals* g = Session->Globals;
    const char* message = !Given(path)    ? "TARNO: WikiMatching method passed an invalid database filepath."
                          : !Given(view)  ? "TARNO: WikiMatching method passed an invalid view name."
                          : !Given(field) ? "TARNO: WikiMatching missing reference fieldname."
                                          : nullptr;
    if (message) {
      std::snprintf(Session->ScratchText1, kScratchTextSize, "%s", message);
      ShowStatusMessage(Session->ScratchText1);
      g->lookup_time = 0;
      return kStatusMissingArgument;
    }
    FreeLentOptions(Session);
    const WikiSettings s = ReadSettings(properties);
    g->GlobalProperties = LentOptions(Session, properties, s);
    if (!g->GlobalProperties) return kStatusOutOfMemory;
    const char* open_server = server && server[0] == '@' ? "" : server ? server : "";
    g->lookup_db = 0;
    if (plat::STATUS status = OpenDatabaseByName(Session, open_server, path, &g->lookup_db)) {
      Status = status;
      g->lookup_db = 0;
      g->lookup_time = 0;
      FreeLentOptions(Session);
      return status;
    }
    if (!Given(formula)) {
      if (plat::STATUS status = ReadLookupIdentity(Session, view)) {
        CloseLookupDatabase(g);
        Status = status;
        delete g->link_cache;
        g->link_cache = nullptr;
        FreeLentOptions(Session);
        return status;
      }
    }
    Status = 0;
    const uint16_t cache_records = Item->CacheRecords;
    const uint16_t auto_merge = Item->AutoMergeText;
    const uint16_t wildcards = TextWildcards;
    Item->CacheRecords = 1;
    Item->AutoMergeText = 0;
    if (!s.one_way) {
      UnlinkEarlierRuns(this, s, false);
      UnlinkEarlierRuns(this, s, true);
    }
    TextWildcards = 1;
    char pattern[8];
    std::snprintf(pattern, sizeof pattern, "%s*%s", s.left, s.right);
    char* highlight = Item->HighlightFont;
    Item->HighlightFont = const_cast<char*>("-Underline Black");
    (void)HighlightText(pattern, 5);  // outcome in Status
    Item->HighlightFont = highlight;
    if (s.one_way || s.resolve) {
      Context->Matched = 0;
      std::string tag = s.tag;
      AlterRichText(kActionWikiMatching, kActionWikiMatching, 0, 0, 0, const_cast<char*>(view),
                    tag.empty() ? nullptr : tag.data(), nullptr, nullptr);
      if (!s.one_way) MakeComposeHotspots(this, s, server, path);
    }
    Item->AutoMergeText = auto_merge;
    TextWildcards = wildcards;
    // Links that could not be written back are not there: the first failure is the outcome.
    if (const uint16_t written = Item->Commit(); written && !Status) Status = written;
    Item->CacheRecords = cache_records;
    CloseLookupDatabase(g);
    FreeLentOptions(Session);
    return 0;
  });
}
