// The mail domain of the environment's mail server, as the directory's
// server document gives it, and the session's copy the exports use.
#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "export/mail_names.h"
#include "format/statuses.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kServerNameSize = 257;

// A client names its mail server, a server itself.
bool ServerName(char* name, size_t size) {
  char kit[8] = {};
  // Only the exact text "1" means a client; a missing KitType or another value reads ServerName.
  const bool client = plat::EnvGetString("KitType", kit, sizeof kit) && std::strcmp(kit, "1") == 0;
  return plat::EnvGetString(client ? "MailServer" : "ServerName", name, size) && name[0];
}

}  // namespace

// Answers 1 with a domain in output, 0 when a name, the lookup or the text is missing, and
// kStatusBadArgument when the lookup works but matches nothing.
uint16_t GetSMTPHostDomain(char* output, uint16_t size) {
  if (!output || size == 0) return 0;
  output[0] = '\0';
  char server[kServerNameSize] = {};
  if (!ServerName(server, sizeof server)) return 0;
  plat::DHANDLE result = 0;
  if (plat::NameLookup(nullptr, 0, 1, "($ServersLookup)", 1, server, 1, "SMTPFullHostDomain", &result) !=
      plat::NOERROR)
    return 0;
  uint16_t found = kStatusBadArgument;
  if (plat::NameLookupMatches(result, 0, 0) > 0) {
    char domain[kServerNameSize] = {};
    found = 0;
    if (plat::NameLookupItemText(result, 0, 0, 0, 0, 0, domain, sizeof domain, nullptr) == plat::NOERROR &&
        domain[0]) {
      // A longer domain is cut to size - 1 characters and still answers 1: with size 8,
      // "example.org" becomes "example".
      std::snprintf(output, size, "%s", domain);
      found = 1;
    }
  }
  (void)plat::MemFree(result);  // a release
  return found;
}

void FillMailDomain(RAZAviZiredod* session) {
  if (!session || !session->Globals) return;
  char* domain = session->Globals->mail_domain;
  // A domain already held is kept, so the lookup is not repeated; "xxx" in any case counts as
  // unset.
  if (domain[0] && CompareAsciiNoCase(domain, "xxx") != 0) return;
  const size_t size = sizeof session->Globals->mail_domain;
  if (plat::EnvGetString("TarnoInternetDomain", domain, size) && domain[0]) return;
  // Comparing with 1 matters, as kStatusBadArgument also means no domain; clearing leaves the next
  // call free to try again.
  if (GetSMTPHostDomain(domain, static_cast<uint16_t>(size)) != 1) domain[0] = '\0';
}
