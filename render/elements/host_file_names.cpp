// The folders of the files the renderer writes, and the host's renaming.
#include "render/elements/host_file_names.h"

#include <string_view>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "render/render_parts.h"
#include "session/session.h"

bool MakeOutputFolder(const std::string& folder) { return CreateDirectoryPath(folder.c_str()) != 0; }

void AskHostForFileNames(render_info* c, const std::string& kind, std::string* path, std::string* url) {
  std::string asked_path = *path, asked_url = *url;
  asked_path.resize(asked_path.size() + 1024, '\0');
  asked_url.resize(asked_url.size() + 1024, '\0');
  std::string asked_kind = kind;
  char* const* answers = nullptr;
  if (c->CollectionBeingExported) {
    CollectionCalls().RaiseQueryExportNames(c->CollectionBeingExported, asked_kind.data(), asked_path.data(),
                                            asked_url.data());
    answers = c->CollectionBeingExported->EventResultTexts;
  } else if (c->RenderedChunk) {
    // Only what the host answers for this file renames it: answers left from
    // an earlier file are dropped first.
    ItemCalls().CleanupEventRetString(c->RenderedChunk, 1);
    ItemCalls().CleanupEventRetString(c->RenderedChunk, 2);
    ItemCalls().RaiseQueryExportNames(c->RenderedChunk, asked_kind.data(), asked_path.data(), asked_url.data());
    answers = c->RenderedChunk->EventRetString;
  }
  if (answers && answers[0]) *path = answers[0];
  if (answers && answers[1]) *url = answers[1];
  const std::string_view folder = FolderPart(*path);
  if (folder.size() > 1) (void)MakeOutputFolder(std::string(folder.substr(0, folder.size() - 1)));
}
