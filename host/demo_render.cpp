// The demo's renderings: the edited body as HTML and as XHTML beside the
// database, the HTML of the edited paragraph, and a rendering whose blocks
// go to the host's ActOnText handler.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "host/host.h"
#include "platform/files.h"

namespace host {
namespace {

int g_blocks = 0;

uint16_t CountBlock(void*, char*, uint16_t) {
  ++g_blocks;
  return 0;
}

// Renders the chunk into the file; the text the run kept is written after
// the blocks the run wrote. Returns the whole file's text.
std::string RenderToFile(RAZAviZiredod& session, KavelRTChunk* chunk, const char* kind,
                         const char* options, const std::string& path) {
  std::string part;
  std::FILE* file = plat::OpenPartFile(path.c_str(), "wb+", &part);
  if (!file) throw HostError{"cannot create " + path};
  char* text = chunk->GenerateHTML(nullptr, kind, options, 0, nullptr, file, nullptr, nullptr, nullptr);
  if (text) {
    std::fputs(text, file);
    session.KavelDeallocPtr(text);
  }
  std::string written;
  std::rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) written.append(buffer, n);
  const bool rendered = chunk->Error == 0 && chunk->Status == 0;
  if (!plat::ClosePartFile(file, part, path.c_str(), rendered)) throw HostError{"cannot write " + path};
  return written;
}

// The markup of the paragraph that holds the inserted "Edited:" (its text
// ends in a blank the renderer writes as "&nbsp;").
std::string EditedParagraph(const std::string& html) {
  const size_t edited = html.find("Edited:");
  if (edited == std::string::npos) return {};
  const size_t start = html.rfind("<div", edited);
  const size_t end = html.find("</div>", edited);
  if (start == std::string::npos || end == std::string::npos) return {};
  return html.substr(start, end + std::strlen("</div>") - start);
}

}  // namespace

void RenderDemoBody(const char* database, plat::NOTEID note_id, const std::string& data_dir) {
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  CheckLibrary(item->Connect("", database, note_id, "Body", 0, ""), "cannot connect to the body");
  KavelRTChunk* chunk = item->DefineChunk("Everything");
  if (!chunk) throw HostError{"cannot define the chunk \"Everything\""};

  const std::string html_path = data_dir + "/demo.html";
  const std::string xhtml_path = data_dir + "/demo.xhtml";
  const std::string html = RenderToFile(session, chunk, "HTML", "", html_path);
  RenderToFile(session, chunk, "XHTML", "UseXMLEntities=Yes", xhtml_path);
  std::printf("\nRendered %s\nRendered %s\n", html_path.c_str(), xhtml_path.c_str());
  const std::string edited = EditedParagraph(html);
  std::printf("Edited paragraph: %s\n", edited.empty() ? "(not found in the HTML)" : edited.c_str());

  g_blocks = 0;
  char* rest = chunk->GenerateHTML(nullptr, "HTML", "OutputToEvent=50", 0, nullptr, nullptr,
                                   reinterpret_cast<void*>(&CountBlock), nullptr, nullptr);
  if (rest) session.KavelDeallocPtr(rest);
  std::printf("Blocks handed to ActOnText: %d\n", g_blocks);
}

}  // namespace host
