// What the converters read once per walk instead of once per element: the
// paragraph settings that a paragraph's words give, and the IDs of the
// document, its database and the database's default view that every link
// to an anchor of the document names.
#pragma once
#include <string>

#include "platform/types.h"

struct html_import_context;
struct rtaction_info;

// Made when the walk starts, released when it ends (and with the import);
// outside a walk everything is read afresh.
void StartWalkMemo(html_import_context* import);
void ReleaseWalkMemo(html_import_context* import);

// The action's paragraph settings as ParseParagraphStrings leaves them after
// reading `words` over the settings they hold now.
void ParseParagraphWordsOnce(rtaction_info* context, html_import_context* import, const char* words);

// The document's own IDs as a Notes link to it names them: the database's
// replica ID, the default view's UNID and the note's UNID.
struct OwnLinkIds {
  std::string replica;
  std::string view;
  std::string note;
};
using OwnLinkIdsReader = OwnLinkIds (*)(plat::DBHANDLE db, plat::NOTEHANDLE note);
OwnLinkIds OwnLinkIdsOnce(html_import_context* import, plat::DBHANDLE db, plat::NOTEHANDLE note,
                          OwnLinkIdsReader read);
