// The form's HTML events and head formula for editing one rich text field
// in a browser with the CKeditor component.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "format/record_signatures.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr const char* kDefaultToolbarSet = "RavelmontDefault";
constexpr const char* kLoadScript = "doLoadAlternateEditor() ; \n";
constexpr const char* kSubmitScript = "doSubmit() ; \n";
constexpr uint16_t kBlobMaximum = 16000;

// The head formula: the field name (%.*s) and the toolbar set (%s) stand
// inside a JavaScript text in a formula text.
constexpr const char* kHeadFormula =
    "br := @NewLine;\"<META HTTP-EQUIV=\\\"CACHE-CONTROL\\\" CONTENT=\\\"NO-CACHE\\\">\" + br"
    " +\"<meta http-equiv=\\\"Content-Type\\\" content=\\\"text/html; charset=utf-8\\\">\" + "
    "br +\"<meta name=\\\"robots\\\" content=\\\"noindex, nofollow\\\">\" + br +@If(@IsDocBei"
    "ngEdited; \"<script type=\\\"text/javascript\\\" src=\\\"/Ravelmont/RvmIntegration.nsf/c"
    "keditor/ckeditor.js\\\"></script>\" + br +\"<script type=\\\"text/javascript\\\">\" + br"
    " +\"function doLoadAlternateEditor() {\" + br +\"var oCKeditor1 = new CKeditor( '%.*s' )"
    " ;\" + br +\"oCKeditor1.BasePath  = '/Ravelmont/RvmIntegration.nsf/ckeditor/' ;\" + br +"
    "\"oCKeditor1.ToolbarSet  = '%s' ;\" + br +\"oCKeditor1.Height            = '500' ;\" + b"
    "r +\"oCKeditor1.Width            = '100%%' ;\" + br +\"oCKeditor1.ReplaceTextarea() ;\" "
    "+ br +\"return\" + br +\"} \" + br + \"function doSubmit () { return true } \" + br + \""
    "function CKeditor_OnComplete( editorInstance ) {\" + br +\" window.status = editorInstan"
    "ce.Description ;\" + br +\"}\"+ br +\"var editmode = 'true' ; \" + br +\"</script>\"; br"
    " +\"<script type=\\\"text/javascript\\\">\" + br +\"function doLoadAlternateEditor () { "
    "return true } \" + br + \"function doSubmit () { return true } \" + br + \"</script>\");";

// Names go into a script text inside a formula text: quotes, backslashes,
// markup brackets and control characters would end or change either.
bool FitsInScriptText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>') return false;
  }
  return true;
}

void PutWord(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t(v >> 8));
}
void PutDword(std::vector<uint8_t>* out, uint32_t v) {
  PutWord(out, uint16_t(v & 0xFFFF));
  PutWord(out, uint16_t(v >> 16));
}
void PutZeros(std::vector<uint8_t>* out, size_t n) { out->insert(out->end(), n, 0); }

// One JavaScript event and its text in one blob part. The text keeps an
// even length (its last character dropped when odd); line ends inside it
// become zero bytes.
void PutScriptEvent(std::vector<uint8_t>* out, uint16_t event, const char* script) {
  const size_t length = std::strlen(script) & ~size_t(1);
  PutWord(out, kSigScriptEvent);
  PutWord(out, uint16_t(cdevent::kLength));
  PutDword(out, 0);
  PutWord(out, event);
  PutWord(out, cdevent::kJavaScript);
  PutDword(out, uint32_t(length));
  PutWord(out, 0);
  PutZeros(out, cdevent::kLength - cdevent::kSignatureLength - 2);
  PutWord(out, kSigBlobPart);
  PutWord(out, uint16_t(cdblobpart::kFixed + length));
  PutWord(out, kSigScriptEvent);
  PutWord(out, uint16_t(length));
  PutWord(out, kBlobMaximum);
  PutZeros(out, cdblobpart::kFixed - cdblobpart::kMaximum - 2);
  for (size_t i = 0; i < length; ++i) out->push_back((script[i] == '\r' || script[i] == '\n') ? 0 : uint8_t(script[i]));
}

void PutEventEntry(std::vector<uint8_t>* out, uint16_t event) {
  PutWord(out, kSigEventEntry);
  PutWord(out, uint16_t(cdevententry::kLength));
  PutWord(out, cdevententry::kPlatformWeb);
  PutWord(out, event);
  PutWord(out, cdevententry::kActionJavaScriptEvent);
  PutWord(out, 0);
  PutDword(out, 0);
}

// The "$HTMLCode" value after its type word.
std::vector<uint8_t> HTMLCodeRecords() {
  std::vector<uint8_t> out;
  PutScriptEvent(&out, cdevententry::kEventLoad, kLoadScript);
  PutScriptEvent(&out, cdevententry::kEventSubmit, kSubmitScript);
  PutEventEntry(&out, cdevententry::kEventLoad);
  PutEventEntry(&out, cdevententry::kEventSubmit);
  return out;
}

}  // namespace

uint16_t KavelRTItem::SetupAlternateEditor(const char* /*editor_name*/, const char* field_name,
                                           uint16_t name_length, const char* toolbar_set) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle || !Session) return kStatusNotConnected;
    // The name runs up to its given length or its terminator, whichever comes first.
    name_length = field_name ? uint16_t(strnlen(field_name, name_length)) : 0;
    const char* toolbar = toolbar_set ? toolbar_set : kDefaultToolbarSet;
    if (name_length == 0 || !FitsInScriptText(field_name, name_length) ||
        !FitsInScriptText(toolbar, std::strlen(toolbar))) {
      Error = kStatusMissingArgument;
      return kStatusBadArgument;
    }
    // The head formula first: a set-up refused for its length leaves the
    // form's own events as they were.
    const int length = std::snprintf(Session->ReturnArea, kReturnAreaSize, kHeadFormula, int(name_length), field_name,
                                     toolbar);
    if (length < 0 || size_t(length) >= kReturnAreaSize) {
      Error = kStatusMissingArgument;
      return kStatusBadArgument;
    }
    const std::vector<uint8_t> records = HTMLCodeRecords();
    (void)plat::ItemDelete(Handle, "$HTMLCode", 9);  // none there is the same outcome
    if (plat::STATUS status = plat::ItemAppend(Handle, 0, "$HTMLCode", 9, plat::TYPE_COMPOSITE, records.data(),
                                               uint32_t(records.size())))
      return uint16_t(status);
    return SetFormulaItem("$HTMLHeadTag", Session->ReturnArea, uint16_t(length));
  });
}
