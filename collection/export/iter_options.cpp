// The options of the iteration export: the switches of one run read from
// the split option string, the definition note, the character set and the
// option text handed to rich text renderings.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr uint16_t kCharsetUTF8 = 171;
constexpr uint16_t kCharsetLatin1 = 32;

// Null text counts as not holding the word. The word may stand anywhere in the text in either
// case, so where a value could match two words the order of the tests decides.
bool Contains(const char* text, const char* word) { return text && FindNoCase(text, word) != nullptr; }

// The first match wins: a value holding both "Cloud" and "Domino" gives cloudant. An unknown word
// gives none, which sends ChooseFlavour on to the single Yes options.
json_flavour FlavourFromWord(const char* value) {
  if (Contains(value, "Cloud")) return json_flavour::cloudant;
  if (Contains(value, "Domino") || Contains(value, "Note")) return json_flavour::domino;
  if (Contains(value, "salesforce")) return json_flavour::salesforce;
  if (Contains(value, "mongo")) return json_flavour::mongodb;
  if (Contains(value, "watson")) return json_flavour::watson;
  return json_flavour::none;
}

// Depends on run.format, so the format has to be settled before this is called. A JSONFormat= with
// any text in it replaces the Domino default of a run that has run.unid set, even when its word is
// unknown.
void ChooseFlavour(iter_run& run) {
  if (!(run.format & kExportJSON)) return;
  char value[kOptionValueMax + 1] = {};
  if (PairText(run, "JSONFormat=", value, kOptionValueMax) && value[0]) {
    run.flavour = FlavourFromWord(value);
  } else if (run.unid) {
    run.flavour = json_flavour::domino;
  }
  // The single Yes options are read only while no flavour is chosen, so Watson='Yes' changes
  // nothing once JSONFormat= or the Domino default has decided. Among several of them the first in
  // table order wins.
  if (run.flavour != json_flavour::none) return;
  const struct { const char* key; json_flavour flavour; } kKeys[] = {
      {"Cloudant=", json_flavour::cloudant}, {"Domino=", json_flavour::domino},
      {"MongoDB=", json_flavour::mongodb},   {"Salesforce=", json_flavour::salesforce},
      {"Watson=", json_flavour::watson}};
  for (const auto& key : kKeys) {
    char word[11] = {};
    if (PairText(run, key.key, word, 10) && CompareAsciiNoCase(word, "Yes") == 0) {
      run.flavour = key.flavour;
      return;
    }
  }
}

// OutputToEvent=: "Yes" on with block size 0; a number n: off for 0, else
// on with n (modulo 65,536) held to 2,048..64,382.
void ReadEventOutput(iter_run& run) {
  char value[16] = {};
  if (!PairText(run, "OutputToEvent=", value, 10)) return;
  if (CompareAsciiNoCase(value, "Yes") == 0) {
    run.event_output = true;
    run.block_size = 0;
    return;
  }
  // Worked values: 1000 gives 2048, 65000 gives 64382, 70000 wraps to 4464, and 65536 wraps to 0
  // and leaves the output off. A word other than "Yes" converts to 0 and also leaves it off.
  const uint32_t n = static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) % 65536u;
  if (n == 0) return;
  run.event_output = true;
  run.block_size = n < 2048 ? 2048 : (n > 64382 ? 64382 : n);
}

// Without the option, or with an empty one, run.separator keeps what it held. Three words stand
// for their characters; any other text is taken as the separator itself, cut to 11 characters.
void ReadSeparator(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  if (!PairText(run, "Separator=", value, kOptionValueMax) || !value[0]) return;
  if (CompareAsciiNoCase(value, "comma") == 0) std::strcpy(run.separator, ",");
  else if (CompareAsciiNoCase(value, "caret") == 0) std::strcpy(run.separator, "^");
  else if (CompareAsciiNoCase(value, "tab") == 0) std::strcpy(run.separator, "\t");
  else snprintf(run.separator, sizeof run.separator, "%.11s", value);
}

// The four ranges are the ASCII punctuation between the digits and letters. "-" and "_" are among
// them, so a caller that wants to keep one has to exempt it, as CleanName does for "-".
bool IsNamePunctuation(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

}  // namespace

// The buffer is emptied before the lookup. Callers pass a maximum that leaves a byte for the
// terminator, and test both the returned pointer and the first character where an empty value
// should count as not given.
const char* PairText(iter_run& run, const char* key, char* out, uint16_t maximum) {
  out[0] = '\0';
  return GetPairValueN(run.names, run.lengths, run.pairs, key, out, maximum) ? out : nullptr;
}

bool PairYesNo(iter_run& run, const char* key, bool default_value) {
  return GetPairYesNo(run.names, run.lengths, run.pairs, key, run.scratch, default_value ? 1 : 0) != 0;
}

// Digits are skipped as long as nothing has been kept, so the result cannot start with one:
// "2nd_Order-List" becomes "ndOrder-List" and "_2x" becomes "x". At most 63 characters are kept,
// fewer if the buffer is smaller. False means nothing was left, and out is then an empty string.
bool CleanName(const char* value, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = value; p && *p && n + 1 < size && n < 63; ++p) {
    if (n == 0 && IsAsciiDigit(*p)) continue;
    if (IsNamePunctuation(*p) && *p != '-') continue;
    out[n++] = *p;
  }
  out[n] = '\0';
  return n > 0;
}

// DirectHandle= names a note the caller has open; only a handle this process
// has open is taken, so a script cannot point the export at another note.
void ReadDefinitionNote(iter_run& run) {
  char value[16] = {};
  if (!PairText(run, "DirectHandle=", value, 12) || !value[0]) return;
  char* end = nullptr;
  const unsigned long handle = std::strtoul(value, &end, 10);
  // Zero, a value beyond 32 bits and digits followed by other characters ("12a") are refused
  // before the cast, which would otherwise turn them into some other handle.
  if (handle == 0 || handle > 0xFFFFFFFFul || (end && *end)) return;
  const auto note = static_cast<plat::NOTEHANDLE>(handle);
  if (!plat::NoteHandleValid(note)) {
    LogText(kStatusBadInput, "TARNO: DirectHandle=%lu names no open note; ignored", handle);
    return;
  }
  // Set before "Fmt" is read: a note without that item still supplies "IterType" and "IterForm" to
  // ReadRelatedAndEvents, while the format stays as the caller chose it.
  run.definition_note = note;
  char fmt[64] = {};
  if (plat::ItemGetText(note, "Fmt", fmt, sizeof fmt) == 0) return;
  // Assigned, not added, so the format bits set earlier are dropped. A "Fmt" matching none of the
  // three words leaves them in place.
  if (EqualNoCase(fmt, "JSON", 4)) run.format = kExportJSON;
  else if (EqualNoCase(fmt, "XML", 3)) run.format = kExportXML;
  else if (EqualNoCase(fmt, "CSV", 3)) run.format = kExportCSV;
  // "with" marks a mixed format: "CSV HTML" sets the HTML bit, "CSV with HTML" does not. For plain
  // text, plain_text is set in both cases and only the format bit depends on "with". Either bit
  // makes BuildGenerationText leave out the format's preset.
  if (Contains(fmt, "HTML") && !Contains(fmt, "with")) {
    run.format |= kIterFormatHTML;
  } else if (Contains(fmt, "plain")) {
    run.plain_text = true;
    if (!Contains(fmt, "with")) run.format |= kIterFormatPlain;
  }
}

// The list is cut in place, each comma becoming the terminator of the piece before it. Pieces that
// do not parse as an id are passed over without a message; ids beyond kExclusionMax are counted as
// dropped and logged once for the whole list.
void ReadExclusions(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  if (PairText(run, "ExcludeUNIDs=", value, kOptionValueMax)) {
    char* piece = value;
    bool dropped = false;
    while (piece && *piece) {
      char* comma = std::strchr(piece, ',');
      if (comma) *comma = '\0';
      plat::UNIVERSALNOTEID unid{};
      if (ParseUNIDText(&unid, piece, 0, 0, 0)) {
        if (run.exclusion_count < kExclusionMax) run.exclusions[run.exclusion_count++] = unid;
        else dropped = true;
      }
      piece = comma ? comma + 1 : nullptr;
    }
    if (dropped)
      LogText(kStatusBadInput, "TARNO: ExcludeUNIDs= names more than %u documents; the rest are exported",
              kExclusionMax);
  }
  char resume[kOptionValueMax + 1] = {};
  if (PairText(run, "ResumeAfterUNID=", resume, kOptionValueMax) && resume[0]) {
    run.resume = true;
    // An id that cannot be read still leaves run.resume set, with every byte of the id at 0xFF
    // instead of a half-parsed value.
    if (!ParseUNIDText(&run.resume_unid, resume, 0, 0, 0)) std::memset(&run.resume_unid, 0xFF, sizeof run.resume_unid);
  }
}

// Order matters here: the flavour decides metadata and single, and these two decide the defaults
// of the UNID switches. ReadRecordSwitches has to run later, because it overrides some of these
// values when rss is set.
void ReadRunSwitches(iter_run& run) {
  ChooseFlavour(run);
  const bool json = (run.format & kExportJSON) != 0;
  char value[kOptionValueMax + 1] = {};
  const bool domino_metadata_no = PairText(run, "DominoMetadata=", value, 10) && CompareAsciiNoCase(value, "No") == 0;
  const bool domino_metadata_yes = value[0] && CompareAsciiNoCase(value, "Yes") == 0;
  // The defaults are opposite: Domino JSON carries metadata unless the option says "No", XML only
  // when it says "Yes". Other formats and flavours keep the value run.metadata had.
  if (json && run.flavour == json_flavour::domino) run.metadata = !domino_metadata_no;
  else if (!json && (run.format & kExportXML)) run.metadata = domino_metadata_yes;
  run.single = run.flavour == json_flavour::domino || run.unid != nullptr;
  if (json && run.flavour != json_flavour::cloudant) {
    if (PairText(run, "Single=", value, 10)) {
      if (CompareAsciiNoCase(value, "Yes") == 0) run.single = true;
      else if (CompareAsciiNoCase(value, "No") == 0) run.single = false;
    }
  }
  // JSON that is not single includes the UNID by default even without metadata; the other cases
  // follow metadata. IncludeUNID= then overrides the default either way.
  run.include_unid = (json && !run.single) ? true : run.metadata;
  run.include_unid = PairYesNo(run, "IncludeUNID=", run.include_unid);
  run.include_parent_unid = run.metadata;
  // Once given, any value but "Yes" turns the parent's UNID off, even where metadata had turned it
  // on.
  if (PairText(run, "IncludeParentUNID=", value, 10)) run.include_parent_unid = CompareAsciiNoCase(value, "Yes") == 0;
  if (run.format & kExportCSV) ReadSeparator(run);
  run.pretty = PairYesNo(run, "PrettyPrint=", false);
  if (PairText(run, "ISODate=", value, 10)) {
    const long code = std::strtol(value, nullptr, 10);
    // Codes outside 0 to 7, and text that is no number, give 0.
    run.iso_date = (code >= 0 && code <= 7) ? static_cast<uint16_t>(code) : 0;
  }
  run.raise_on_buffer_limit = PairYesNo(run, "RaiseErrorOnBufferLimit=", false);
  if (PairText(run, "MaxRowsPerFile=", value, 10)) run.max_rows = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
  run.all_items = PairYesNo(run, "AllItems=", (run.format & (kExportCSV | kExportHTMLView)) != 0);
  run.field_titles = PairYesNo(run, "FieldTitles=", false);
  // RSS applies only when ObjectName= yields no usable root name. CleanName writes a usable one
  // straight into run.root, and ObjectName= is read here only after XMLFormat= has named RSS. The
  // order also protects value, which the second lookup overwrites.
  if (PairText(run, "XMLFormat=", value, kOptionValueMax) && Contains(value, "RSS") &&
      !(PairText(run, "ObjectName=", value, kOptionValueMax) && CleanName(value, run.root, sizeof run.root)))
    run.rss = (run.format & kExportXML) != 0;
}

// IncludeRelated= (or the definition note's "IterType"), the form
// restriction, the repeat mode, event output and the progress interval.
void ReadRelatedAndEvents(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  char related[kOptionValueMax + 1] = {};
  if (run.definition_note) plat::ItemGetText(run.definition_note, "IterType", related, 65);
  if (!related[0]) PairText(run, "IncludeRelated=", related, kOptionValueMax);
  run.include_responses = Contains(related, "Response");
  run.include_parent = Contains(related, "Parent");
  run.related_given = related[0] != '\0';
  if (run.definition_note) plat::ItemGetText(run.definition_note, "IterForm", run.restrict_form, 132);
  if (!run.restrict_form[0]) PairText(run, "RestrictRelatedToForm=", run.restrict_form, 131);
  if (PairText(run, "RepeatBy=", value, kOptionValueMax) && value[0]) {
    // The first matching word decides. Repeating by response needs the responses themselves, so
    // that mode turns them on even if IncludeRelated= did not name them.
    if (Contains(value, "Chunk")) run.repeat = repeat_mode::chunk;
    else if (Contains(value, "Item")) run.repeat = repeat_mode::item;
    else if (Contains(value, "Response")) run.repeat = repeat_mode::response;
    else if (Contains(value, "attach") || Contains(value, "file")) run.repeat = repeat_mode::attachment;
    if (run.repeat == repeat_mode::response) run.include_responses = true;
    // With RepeatBy= the option's form restriction, when given, outweighs the definition note's.
    char form[132] = {};
    if (PairText(run, "RestrictRelatedToForm=", form, 131)) std::memcpy(run.restrict_form, form, sizeof form);
  }
  ReadEventOutput(run);
  if (PairText(run, "ReportInterval=", value, 10))
    run.report_interval = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
  // For the view table an interval below 100 or above the collection's MaxToAdd becomes 0, which
  // switches the progress texts off.
  if ((run.format & kExportHTMLView) && (run.report_interval < 100 || run.report_interval > run.collection->MaxToAdd))
    run.report_interval = 0;
}

// RepeatItems=: 1 to 20 (values above 20 give 20, 0 or less 1).
uint16_t RepeatItemCount(iter_run& run) {
  char value[16] = {};
  if (!PairText(run, "RepeatItems=", value, 10)) return 1;
  const long n = std::strtol(value, nullptr, 10);
  return n > 20 ? 20 : (n < 1 ? 1 : static_cast<uint16_t>(n));
}

// The link extension always starts with a dot; the option reads at most ten
// characters, so the dotted form fits the run's field.
void SetLinkExtension(iter_run& run, const char* value) {
  const std::string dotted = value[0] == '.' ? std::string(value) : "." + std::string(value);
  assert(dotted.size() < sizeof run.link_extension);
  std::memcpy(run.link_extension, dotted.c_str(), dotted.size() + 1);
}

// Call after ReadRunSwitches, which sets rss: for RSS this overrides IncludeUNID= and ISODate=.
// HREFBase= is read only when LinkURLDirectory= is missing or empty.
void ReadRecordSwitches(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  if (PairText(run, "IncludeLink=", value, 10) && value[0])
    SetLinkExtension(run, value);
  if (!PairText(run, "LinkURLDirectory=", run.link_base, 132) || !run.link_base[0])
    PairText(run, "HREFBase=", run.link_base, 132);
  if (run.rss) {
    run.include_unid = false;
    run.iso_date = kISODateRFC822;
  }
}

void ChooseCharset(iter_run& run) {
  // The converter lives in the session's globals and outlasts a run. It is unloaded first so that
  // it does not leak, and cleared so that a run with charset 0 does not translate with the table
  // of an earlier one.
  if (run.session->Globals && run.session->Globals->export_converter) {
    plat::NlsUnload(run.session->Globals->export_converter);
    run.session->Globals->export_converter = nullptr;
  }
  char value[kOptionValueMax + 1] = {};
  // Charset= is not consulted for JSON, whose strings are escaped as UTF-8.
  if (run.format & kExportJSON) {
    run.charset = kCharsetUTF8;
  } else if (PairText(run, "Charset=", value, kOptionValueMax) && value[0] &&
             CompareAsciiNoCase(value, "XHTML") != 0) {
    run.charset = CharsetNameToID(value, kCharsetLatin1);
  } else {
    // The view table's page declares UTF-8 without Charset=, so its text is
    // written in UTF-8 too; CSV stays as the text is stored.
    run.charset = (run.format & (kExportXML | kExportHTMLView)) ? kCharsetUTF8 : 0;
  }
  if (run.charset && run.session->Globals) (void)plat::NlsLoad(run.charset, &run.session->Globals->export_converter);  // without a table the text is written untranslated, as the renderer does
  // Only CSV can get a byte order mark: by default when its character set is UTF-8, otherwise when
  // AddBOM= asks for it.
  run.bom = (run.format & kExportCSV) && PairYesNo(run, "AddBOM=", run.charset == kCharsetUTF8);
}

// The option text of rich text renderings: the format's preset, the
// caller's options, the attachment clause and the fixed settings. It is
// sized to what it holds (two folders of up to 2,047 characters included).
bool BuildGenerationText(iter_run& run) {
  std::string text;
  if (!(run.format & (kIterFormatPlain | kIterFormatHTML))) {
    // The first setting of an option counts: the XML preset's whole
    // documents give way to a Generation= of the caller.
    char given[16] = {};
    const bool generation_given = PairText(run, "Generation=", given, 15) != nullptr;
    if (run.format & kExportXML)
      text = generation_given ? "XML='Yes' UseXMLEntities='yes' AllowRemoteImages='yes' "
                              : "XML='Yes' UseXMLEntities='yes' Generation='whole' AllowRemoteImages='yes' ";
    else if (run.format & kExportJSON) text = "JSON='Yes' ";
    else if (run.format & kExportCSV) text = "CSV='Yes' ";
  }
  text.append(run.properties, run.properties_length);
  if (run.has_path) {
    char clause[3 * kIterFolderSize + 512];
    // With MD5AsName= the files go into the output folder beside the export and the URL directory
    // is empty. Otherwise they go into the attachment folder.
    if (PairYesNo(run, "MD5AsName=", false)) {
      snprintf(clause, sizeof clause,
               " AttachmentHandling='DISK' ImageHandling='DISK' AttachmentDirectory='%s' ImageDirectory='%s' "
               "DefaultURLDirectory='' ",
               run.output_folder, run.output_folder);
    } else {
      // The trailing separators go first, or the last path part would be empty. From
      // "C:\out\list_files\" the URL directory becomes "list_files/", relative to the exported
      // file.
      std::string folder = run.attachment_folder;
      while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
      const std::string last(FileNamePart(std::string_view(folder)));
      snprintf(clause, sizeof clause,
               " AttachmentHandling='DISK' ImageHandling='DISK' AttachmentDirectory='%s' ImageDirectory='%s' "
               "DefaultURLDirectory='%s/' ImageUNIDAsPrefix='Yes' ",
               run.attachment_folder, run.attachment_folder, last.c_str());
    }
    text += clause;
  }
  // Standing last, this takes effect only where neither the XML preset nor the caller has set
  // Generation= already.
  if (run.format & (kExportCSV | kExportXML | kExportHTMLView)) text += " Generation='Fragment'";
  text += " AddNewlines='No'";
  // The text is copied into memory allocated through the session; false means that allocation
  // failed and run.generation is null.
  run.generation = KavelAllocateString(run.session, __LINE__, __FILE__, text.c_str(), 0);
  return run.generation != nullptr;
}
