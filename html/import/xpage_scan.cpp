// The dependency scan of an XPage source: its tree walked element by element,
// each reference looked up by name in the source database and, in copy mode,
// in the destination.
#include "html/import/xpage_scan.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "html/parser/parser.h"
#include "platform/design.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

enum class Dependency { ScriptLibrary, FileResource, Form, View, ImageResource, CustomControl };

// The texts of one kind of dependency.
struct DependencyTexts {
  const char* word;            // in the copy-mode lines
  const char* kept;            // "... '%s' exists - not overwritten."
  const char* exists;          // report-mode suffixes
  const char* missing;
  bool report_missing_source;  // copy mode logs a dependency the source lacks
};

const DependencyTexts& TextsOf(Dependency kind) {
  static const DependencyTexts kTexts[] = {
      {"JS Script Library", "JS Script Library", " exists", " does not exist in this database", false},
      {"file resource", "File resource", " exists", " does not exist in this database", true},
      {"form", "Form", " form exists", " form does not exist in this database", true},
      {"view", "View", " view exists", " view does not exist in this database", true},
      {"image resource", "Image resource", " image resource exists", " image resource does not exist in this database",
       true},
      {"Custom Control", "Custom Control", " exists", " does not exist in this database", false},
  };
  return kTexts[int(kind)];
}

struct ScanContext {
  RAZAviZiredod* session;
  plat::DBHANDLE source_db;
  plat::DBHANDLE dest_db;
  bool overwrite;
  const plat::TIMEDATE* dest_db_id;
  const plat::TIMEDATE* source_replica_id;
  const plat::TIMEDATE* dest_replica_id;
};

// One reference: its kind, its whole name (a cut name could be another
// design element's) and whether a script library is the client-side kind.
struct Reference {
  Dependency kind;
  std::string name;
  bool client_side;
};

// The value of the attribute's last occurrence in the source that
// qualifies (the node's list runs in reverse): null when none does.
const char* LastValue(const html_node* node, const char* attribute, bool rooted) {
  for (const html_attribute* a = node->attributes; a; a = a->next)
    if (a->name && a->value && std::strcmp(a->name, attribute) == 0 && (!rooted || a->value[0] == '/'))
      return a->value;
  return nullptr;
}

// The value of its first occurrence that qualifies.
const char* FirstRootedValue(const html_node* node, const char* attribute) {
  const char* found = nullptr;
  for (const html_attribute* a = node->attributes; a; a = a->next)
    if (a->name && a->value && std::strcmp(a->name, attribute) == 0 && a->value[0] == '/') found = a->value;
  return found;
}

// What the element refers to; false for elements that refer to nothing.
bool ReadReference(const html_node* node, Reference* r) {
  const char* element = node->element;
  r->name.clear();
  r->client_side = false;
  auto rooted = [&](const char* attribute) {
    if (const char* value = LastValue(node, attribute, true)) r->name = value + 1;
  };
  if (std::strcmp(element, "xp:script") == 0) {
    r->kind = Dependency::ScriptLibrary;
    rooted("src");
    const size_t length = r->name.size();
    if (length > 4 && EndsWithNoCase(r->name.c_str(), length, ".jss")) r->name.resize(length - 4);
    const char* side = LastValue(node, "clientSide", false);
    r->client_side = side && std::strcmp(side, "true") == 0;
  } else if (std::strcmp(element, "xp:bundle") == 0) {
    r->kind = Dependency::FileResource;
    rooted("src");
  } else if (std::strcmp(element, "xp:dominoDocument") == 0 || std::strcmp(element, "xp:dominoView") == 0) {
    const bool form = element[9] == 'D';
    r->kind = form ? Dependency::Form : Dependency::View;
    if (const char* value = LastValue(node, form ? "formName" : "viewName", false)) r->name = value;
  } else if (std::strcmp(element, "xp:image") == 0) {
    r->kind = Dependency::ImageResource;
    rooted("url");
  } else if (std::strncmp(element, "xc:", 3) == 0) {
    r->kind = Dependency::CustomControl;
    r->name = std::string(element + 3) + ".xsp";
  } else {
    return false;
  }
  return true;
}

bool Lookup(RAZAviZiredod* session, plat::DBHANDLE db, Reference* r, plat::NOTEID* id) {
  const char* name = r->name.c_str();
  switch (r->kind) {
    case Dependency::ScriptLibrary: return FindLibraryNote(session, db, name, id, r->client_side ? 1 : 0) != 0;
    case Dependency::FileResource: return FindFileResourceNote(session, db, name, id) != 0;
    case Dependency::Form: return FindFormNote(session, db, name, id) != 0;
    case Dependency::View: return FindViewNote(session, db, name, id) != 0;
    case Dependency::ImageResource: {
      std::string copy = r->name;  // the finder may cut its copy at "?"
      uint16_t width = 0, height = 0;
      return FindImageResourceNote(session, db, copy.data(), id, &width, &height) != 0;
    }
    case Dependency::CustomControl: return FindCustomControlNote(session, db, name, id) != 0;
  }
  return false;
}

void Show(const std::string& name, const char* suffix) { ShowStatusMessage((name + suffix).c_str()); }

// The source's note brought over the destination's (the copy first: a
// failed copy leaves the destination's element as it was).
void Overwrite(const ScanContext& s, const Reference& r, plat::NOTEID source_id, plat::NOTEID dest_id) {
  const DependencyTexts& t = TextsOf(r.kind);
  const DesignReplacement done = ReplaceDesignNote(s.source_db, s.source_replica_id, source_id, s.dest_db,
                                                   s.dest_db_id, s.dest_replica_id, dest_id);
  if (done.status)
    LogText(done.status, done.copy_failed ? "Attempt to overwrite %s '%s' - copy failed."
                                          : "Attempt to overwrite %s '%s' - deletion failed.",
            t.word, r.name.c_str());
  else
    LogText(0, "Successfully overwrote %s '%s'.", t.word, r.name.c_str());
}

void HandleReference(const ScanContext& s, Reference* r) {
  const DependencyTexts& t = TextsOf(r->kind);
  plat::NOTEID source_id = 0;
  const bool in_source = Lookup(s.session, s.source_db, r, &source_id);
  if (!s.dest_db) {
    Show(r->name, in_source ? t.exists : t.missing);
    return;
  }
  if (!in_source) {
    if (t.report_missing_source) LogText(kStatusBadArgument, "Dependency %s '%s' not found in source db", t.word, r->name.c_str());
    return;
  }
  plat::NOTEID dest_id = 0;
  if (Lookup(s.session, s.dest_db, r, &dest_id) && s.overwrite) {
    Overwrite(s, *r, source_id, dest_id);
    return;
  }
  LogText(0, "%s '%s' exists - not overwritten.", t.kept, r->name.c_str());
}

// A custom control's first gotoPage that begins with "/": a custom control,
// an XPage or nothing of that name.
void ShowGotoPage(const ScanContext& s, const html_node* node) {
  const char* value = FirstRootedValue(node, "gotoPage");
  if (!value) return;
  const std::string name = value + 1;
  if (FindCustomControlNote(s.session, s.source_db, name.c_str(), nullptr))
    Show(name, " exists (cc via gotoPage)");
  else if (FindXPageDesignNote(s.session, s.source_db, name.c_str(), nullptr))
    Show(name, " exists (xpage via gotoPage)");
  else
    Show(name, " does not exist in this database  (via gotoPage)");
}

// Every element of the tree in document order, without recursion: a
// hostile source may nest deeply.
void WalkTree(const ScanContext& s, html_node* root) {
  html_node* node = root ? root->first_child : nullptr;
  while (node) {
    if ((node->type == StartTag || node->type == SelfClosingTag) && node->element) {
      Reference r{};
      if (ReadReference(node, &r)) {
        HandleReference(s, &r);
        if (r.kind == Dependency::CustomControl) ShowGotoPage(s, node);
      }
    }
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    while (node && node != root && !node->next) node = node->parent;
    node = (node && node != root) ? node->next : nullptr;
  }
}

// Parses the text as XML and walks it unless the lexer counted errors.
[[nodiscard]] plat::STATUS ParseAndWalk(const ScanContext& s, const char* text, uint32_t length) {
  return RunHtmlParserOperation([&] {
    InitHtmlParser();
    ResetHtmlParser();
    g_parser_options.write_back = 1;
    g_parser_options.indent = 0;
    g_parser_options.smart_indent = 0;
    g_parser_options.input_xml = 1;
    g_parser_options.output_xhtml = 1;
    ReconcileParserOptions();
    html_input* input = CreateMemoryInputStream(text, length);
    html_lexer* lexer = CreateLexer(input);
    lexer->error_output = g_parser_runtime.error_output;
    input->lexer = lexer;
    html_node* root = BuildXmlDocumentTree(lexer);
    HtmlFree(input);
    lexer->input = nullptr;
    if (!lexer->errors) WalkTree(s, root);
    DestroyNodeList(root);
    DestroyLexer(lexer);
    ShutdownHtmlParser();
  });
}

}  // namespace

uint16_t ScanXPageDependencies(RAZAviZiredod* session, plat::DBHANDLE source_db, plat::DBHANDLE dest_db,
                               const plat::TIMEDATE* source_replica_id, const plat::TIMEDATE* dest_db_id,
                               const plat::TIMEDATE* dest_replica_id, const char* text, uint32_t length,
                               const char* options) {
  if (dest_db && (!dest_db_id || !dest_replica_id)) return kStatusBadInput;
  if (!text) return kStatusNoNote;
  ScanContext s{session, source_db, dest_db, false, dest_db_id, source_replica_id, dest_replica_id};
  char value[8] = {};
  s.overwrite = GetOptionValueN(options, "Overwrite=", value, sizeof value - 1) && CompareAsciiNoCase(value, "Yes") == 0;
  if (!length) length = uint32_t(std::strlen(text));
  return uint16_t(ParseAndWalk(s, text, length));
}

uint16_t ScanXPageDependenciesFromFile(RAZAviZiredod* session, plat::DBHANDLE source_db, const char* path,
                                       const char* options) {
  if (!path) return kStatusNoNote;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kStatusNoNote;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ScanXPageDependencies(session, source_db, 0, nullptr, nullptr, nullptr, text.c_str(), uint32_t(text.size()),
                               options);
}

int FindXPageDesignNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  if (!name) return 0;
  plat::NOTEID found = 0;
  if (LookUpDesignByName(db, plat::NOTE_CLASS_FORM, "*gK", name, &found)) return 0;  // the whole name, never a cut one
  if (note_id) *note_id = found;
  return 1;
}
