// The script tables of the exported classes, each made from its class's
// .def (chunk_methods.def and chunk_properties.def for the chunk,
// <class>_members.def for the others) and the signatures written here.
// Argument-name entries that name a descriptor point at the descriptor's own
// name, so that a host finds the descriptor by comparing pointers.
#include "json/script_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "json/chunk_methods.h"
#include "json/script_members.h"
#include "session/session.h"

namespace script {
namespace {

// The descriptors by name, in the order of their rows.
enum ArgumentRow : uint8_t {
// Both kinds of row give one enumerator, in file order, so an enumerator's value is the index of
// its row in kArgumentRows, which is built from the same file. Nothing here undefines the macros
// between two inclusions, so the .def has to do that itself, or the next definition would clash.
// The uint8_t base limits the table to 256 rows; a further row fails to compile.
#define TARNO_ARGUMENT(name, default_text, description) kArg##name,
// A repeated name cannot give kArg plus that name a second time, so such a row supplies a key of
// its own for the enumerator. The key is used in ARG and never appears in the row's text, which
// stays the plain name.
#define TARNO_ARGUMENT_AGAIN(key, name, default_text, description) kArg##key,
#include "json/argument_descriptors.def"
};

// The empty u"" literal in front of the stringized name turns the joined literal into char16_t
// text: a row named Server gets u"Server". The array has static storage, so the address of each
// name stays the same for the whole run, and the lookup by pointer depends on that. Rows must keep
// the order of ArgumentRow, because ARG uses the enumerator as an index.
constexpr argument_info kArgumentRows[] = {
#define TARNO_ARGUMENT(name, default_text, description) {u"" #name, default_text, description, {}, 0},
#define TARNO_ARGUMENT_AGAIN(key, name, default_text, description) {u"" #name, default_text, description, {}, 0},
#include "json/argument_descriptors.def"
};

// A second row of a name comes after the name's first row.
#define TARNO_ARGUMENT(name, default_text, description)
// Whether two equal string literals share storage is left to the compiler. If they do, both rows
// of a name hold the same pointer and FindArgumentInfo answers the earlier one, so the plainly
// named row has to come first. In this pass plain rows expand to nothing and only repeated names
// are checked.
#define TARNO_ARGUMENT_AGAIN(key, name, default_text, description) \
  static_assert(kArg##name < kArg##key, "argument_descriptors.def: a second row of a name before its first");
#include "json/argument_descriptors.def"

// Type codes: the kind of value in the lowest four bits (0 any, 1 integer,
// 2 long, 3 number, 4 number by reference, 6 text, 10 status word); 0x80 an
// optional argument; 0x800 a value passed by value (a scalar without it is
// passed by reference, so that the method can hand a value back through it).
// An object is 0x8209 with its class number in the upper 16 bits (0xffff:
// the object the method is called on).
constexpr uint32_t kOptional = 0x80;
// Together with kOptional this bit decides how the predicates at the end of the file sort a code.
// Both flags lie above the four kind bits, so they can be added or masked off without changing the
// kind.
constexpr uint32_t kByValue = 0x800;
// The shift binds tighter than the bitwise or, so 0xffff gives 0xffff8209. The low half 0x8209 has
// kind 9 and contains neither 0x80 nor 0x800: an object code counts as neither optional nor by
// value until kOptional is added to it.
constexpr uint32_t ObjectType(uint32_t class_number) { return class_number << 16 | 0x8209u; }

// Kind 0 leaves only the flags, so the two codes are 0x800 and 0x880. An argument that takes more
// than one kind of value uses these, and the text and integer predicates both answer false for it.
constexpr uint32_t kTypeAny = kByValue | 0x0, kTypeAnyOpt = kTypeAny | kOptional;
// The three codes are 0x801, 0x881 and 0x1. The last lacks the by-value bit, so IsWordValue
// answers true for the first two and false for kTypeIntOut, although all three have kind 1.
constexpr uint32_t kTypeInt = kByValue | 0x1, kTypeIntOpt = kTypeInt | kOptional, kTypeIntOut = 0x1;
// The codes are 0x802, 0x882 and 0x2. The reference form keeps kind 2 and only drops the by-value
// bit, so a test on the kind alone cannot tell a long passed in from one handed back.
constexpr uint32_t kTypeLong = kByValue | 0x2, kTypeLongOpt = kTypeLong | kOptional, kTypeLongRef = 0x2;
// Numbers differ from the other scalars: the reference form has a kind of its own, 4, and is not
// kind 3 without the by-value bit. Code that handles number references must test for 0x4.
constexpr uint32_t kTypeNumber = kByValue | 0x3, kTypeNumberRef = 0x4;
// The codes are 0x806, 0x886 and 0x6. IsTextByValue accepts the first two only. In the signatures
// below kTypeTextOut appears only as a return type, so a returned text can be either 0x806 or 0x6.
constexpr uint32_t kTypeText = kByValue | 0x6, kTypeTextOpt = kTypeText | kOptional, kTypeTextOut = 0x6;
// The status code has no by-value bit, and in the signatures below it stands only in first place,
// as the return type.
constexpr uint32_t kTypeStatus = 0xa;
// This stands second in each signature, so the argument names start at the third code. It carries
// no real class number; the class is that of the object the call is made on.
constexpr uint32_t kTypeSelf = ObjectType(0xffff);
constexpr uint32_t kTypeSession = ObjectType(kScriptSession);
// The optional form sets bit 0x80 in the low half, giving 0x8289 there, while the class number in
// the upper half is unchanged. Comparing a whole code with kTypeItem therefore misses the optional
// form; mask off kOptional first.
constexpr uint32_t kTypeItem = ObjectType(kScriptItem), kTypeItemOpt = kTypeItem | kOptional;
constexpr uint32_t kTypeChunk = ObjectType(kScriptChunk);
constexpr uint32_t kTypeCollection = ObjectType(kScriptCollection);
constexpr uint32_t kTypeDatabase = ObjectType(kScriptDatabase);
constexpr uint32_t kTypeDocument = ObjectType(kScriptDocument);

// A signature's arguments: its type codes less the return type.
template <size_t N>
constexpr uint16_t ArgumentCount(const uint32_t (&)[N]) {
  // With fewer than two codes, the subtraction below and the names check would lose their meaning,
  // so a signature that lacks the return type or the object stops the build.
  static_assert(N >= 2, "a signature has a return type and the object itself");
  // The object itself is counted, so the result is one more than the number of argument names.
  // BatchBackend has five codes: the count is 4, namely the object, Handle, FieldFilter and
  // Properties.
  return uint16_t(N - 1);
}
// Argument names, when a signature has them, one per argument after the object.
template <size_t M, size_t N>
constexpr bool NamesFit(const char16_t* const (&)[M], const uint32_t (&)[N]) {
  // The two codes without a name are the return type and the object. Three names fit five codes,
  // as in BatchBackend; a name added without its code, or a code without its name, makes this
  // false.
  return M + 2 == N;
}
// This overload is chosen when a signature's names are a std::nullptr_t constant, and it accepts
// any number of codes. That covers methods without arguments, and also those whose arguments are
// left unnamed, such as the collection's New with its five optional texts.
template <size_t N>
constexpr bool NamesFit(std::nullptr_t, const uint32_t (&)[N]) {
  return true;
}

// The name of a descriptor, the very pointer a host compares.
#define ARG(id) kArgumentRows[kArg##id].name

// The session's tables, row for row of session_members.def.
namespace session_tables {
using namespace session_members;
// Signatures come in pairs of constants, kTypes and kNames with the same ending. The codes run
// return type, object, arguments; the names list the arguments alone, so name i belongs to code i
// + 2. Editing one array of a pair means editing the other at the matching place.
constexpr uint32_t kTypesNew[] = {kTypeSession, kTypeSelf};
// A method without arguments cannot have an empty names array, since C++ has no arrays of length
// zero. The constant is typed as std::nullptr_t, not as a pointer, so that NamesFit picks its
// second overload.
constexpr std::nullptr_t kNamesNew = nullptr;
constexpr uint32_t kTypesBatchBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeTextOpt};
// ARG yields the descriptor row's own pointer, so FindArgumentInfo can find Handle and Properties.
// FieldFilter is a literal written on the spot and has no descriptor. Replacing an ARG by an equal
// literal keeps the text but can lose the descriptor, because the lookup compares addresses.
constexpr const char16_t* kNamesBatchBackend[] = {ARG(Handle), u"FieldFilter", ARG(Properties)};
constexpr uint32_t kTypesBatchProcess[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesBatchProcess[] = {ARG(Server), ARG(FilePath), u"Notes class", u"NoteFilter", u"FieldFilter", ARG(Properties)};
// Properties is a required text here (0x806), while in many other signatures it is optional
// (0x886). The descriptor holds no such flag for the signature: whether an argument may be left
// out is decided by its type code alone.
constexpr uint32_t kTypesGetProperty[] = {kTypeText, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kNamesGetProperty[] = {ARG(Properties), u"PropertyName"};
constexpr uint32_t kTypesCreateODLFile[] = {kTypeText, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kNamesCreateODLFile[] = {u"ODL_Filename", ARG(Properties)};
// The return code is an object code, so its upper 16 bits hold kScriptItem, the number under which
// ScriptClassTables finds the members of the result. The Create signatures for image resources,
// pages, shared fields and subforms have the same codes and differ only in the third argument
// name.
constexpr uint32_t kTypesCreateForm[] = {kTypeItem, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCreateForm[] = {ARG(Server), ARG(FilePath), u"Form_Name", ARG(Properties)};
constexpr uint32_t kTypesCreateImageResource[] = {kTypeItem, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCreateImageResource[] = {ARG(Server), ARG(FilePath), u"ImageResource", ARG(Properties)};
constexpr uint32_t kTypesCreatePage[] = {kTypeItem, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCreatePage[] = {ARG(Server), ARG(FilePath), u"Page_Name", ARG(Properties)};
constexpr uint32_t kTypesCreateSharedField[] = {kTypeItem, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCreateSharedField[] = {ARG(Server), ARG(FilePath), u"SharedField", ARG(Properties)};
constexpr uint32_t kTypesCreateSubform[] = {kTypeItem, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCreateSubform[] = {ARG(Server), ARG(FilePath), u"File_Name", ARG(Properties)};
constexpr uint32_t kTypesBatch[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesBatch[] = {ARG(Server), ARG(FilePath), ARG(IdStr), u"FieldFilter", ARG(Properties)};
constexpr uint32_t kTypesGetDefaultForm[] = {kTypeText, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kNamesGetDefaultForm[] = {ARG(Server), ARG(FilePath)};
constexpr uint32_t kTypesUpdateWithJSON[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesUpdateWithJSON[] = {ARG(Server), ARG(FilePath), u"Source_Type", u"Source", ARG(Properties)};
// SaveOnFinish is a required integer, 0x801, although an optional text follows it, so a caller
// cannot leave it out. The item and chunk versions keep the same ending but drop the three texts
// that choose a server, file and document.
constexpr uint32_t kTypesJSONScript[] = {kTypeText, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kNamesJSONScript[] = {ARG(Server), ARG(FilePath), ARG(UNID), u"Script", u"SaveOnFinish", ARG(Properties)};
// The database class has a method of the same name whose signature lacks Server and FilePath:
// seven codes here against five there. The two constants share a name and are kept apart only by
// their namespaces.
constexpr uint32_t kTypesAddDocsWithJSON[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddDocsWithJSON[] = {ARG(Server), ARG(FilePath), u"Source_Type", u"Source", ARG(Properties)};
constexpr uint32_t kTypesAddViewWithJSON[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddViewWithJSON[] = {ARG(Server), ARG(FilePath), ARG(ViewName), u"Source_Type", u"Source", ARG(Properties)};
// Sum, Average, Maximum and Minimum are number references (0x4): the method hands its figures back
// through them, while the return value is a separate long. IsRequiredValue answers false for these
// four, because they lack the by-value bit, not because they are optional.
constexpr uint32_t kTypesCalculateFromJSON[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeNumberRef, kTypeNumberRef, kTypeNumberRef, kTypeNumberRef, kTypeTextOpt};
constexpr const char16_t* kNamesCalculateFromJSON[] = {u"SourceType", u"Source", u"Item", u"Sum", u"Average", u"Maximum", u"Minimum", ARG(Properties)};
// Every argument after Properties is a long reference, one for each name from Doclinks to
// RowHeights. There are 27 names, so there must be 29 codes; RowHeights is name 26 counted from 0
// and belongs to code 28. Insert a new entry at the same place in both lists, or the later names
// shift onto other arguments.
constexpr uint32_t kTypesRenderingImproved[] = {kTypeInt, kTypeSelf, kTypeLong, kTypeText, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef};
constexpr const char16_t* kNamesRenderingImproved[] = {ARG(Handle), ARG(Properties), u"Doclinks", u"CellBorders", u"TabbedTables", u"HorizontalRules", u"StoredForm", u"LayoutRegions", u"HotspotButtons", u"HotspotText", u"ImagePadding", u"ImageBorder", u"TableBorder", u"ImageResources", u"Popups", u"Highlighteds", u"SimpleSection", u"FancySection", u"ComputedText", u"Checkmarks", u"RadioChecks", u"HideFlags", u"HideFormulas", u"DeferredImages", u"CaptionTables", u"Gradients", u"RowHeights"};
// The shared .inc turns the named member list into this namespace's kProperties and kMethods,
// which kClasses refers to. It has to come after the signatures, since it can only use constants
// already declared, and inside the namespace, so that the same table names can be made again for
// the next class.
#define TARNO_SCRIPT_MEMBERS "json/session_members.def"
#include "json/script_class_rows.inc"
}  // namespace session_tables

// The item's tables, row for row of item_members.def.
namespace item_tables {
using namespace item_members;
constexpr uint32_t kTypesNew[] = {kTypeItem, kTypeSelf};
constexpr std::nullptr_t kNamesNew = nullptr;
// Two optional arguments of different kinds end this signature: the integer CreateFlag (0x881) and
// the text Properties (0x886). A caller that gives only Properties still has to account for the
// place of CreateFlag in front of it.
constexpr uint32_t kTypesConnect[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeIntOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnect[] = {ARG(Server), ARG(FilePath), ARG(IdStr), ARG(Fieldname), u"CreateFlag", ARG(Properties)};
// One long handle takes the place of the three texts Server, FilePath and IdStr in Connect; the
// arguments after them are the same. The pairs Copy, Create, CreateMime and RenderNote with their
// Backend forms follow the same pattern, so a change to the tail of one usually concerns its
// partner too.
constexpr uint32_t kTypesConnectBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeIntOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectBackend[] = {ARG(Handle), ARG(Fieldname), u"CreateFlag", ARG(Properties)};
constexpr uint32_t kTypesConnectSubformBody[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectSubformBody[] = {ARG(Server), ARG(FilePath), ARG(Name), ARG(ClonedName), ARG(Properties)};
constexpr uint32_t kTypesCopy[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeIntOpt};
constexpr const char16_t* kNamesCopy[] = {ARG(Server), ARG(FilePath), ARG(IdStr), ARG(Fieldname), u"OverwriteFlag"};
constexpr uint32_t kTypesCopyBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeIntOpt};
constexpr const char16_t* kNamesCopyBackend[] = {ARG(Handle), ARG(Fieldname), u"Overwrite_Flag"};
constexpr uint32_t kTypesCreate[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeIntOpt};
constexpr const char16_t* kNamesCreate[] = {ARG(Server), ARG(FilePath), ARG(IdStr), ARG(Fieldname), u"Overwrite_Flag"};
constexpr uint32_t kTypesCreateBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeIntOpt};
constexpr const char16_t* kNamesCreateBackend[] = {ARG(Handle), ARG(Fieldname), u"OverwriteFlag"};
// The result is an object of the chunk class, so its members are looked up in the chunk's tables
// and not in the item's. The class number comes from the upper half of the return code.
constexpr uint32_t kTypesDefineChunk[] = {kTypeChunk, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesDefineChunk[] = {ARG(Definition), u"NamedType"};
constexpr uint32_t kTypesDefineFont[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesDefineFont[] = {u"Font_Name", u"Family", u"Pitch"};
constexpr uint32_t kTypesDefineProperty[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesDefineProperty[] = {ARG(Name), ARG(Definition), u"NamedType"};
constexpr uint32_t kTypesExport[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesExport[] = {ARG(Pathname), u"FormatOverride"};
constexpr uint32_t kTypesSave[] = {kTypeStatus, kTypeSelf, kTypeIntOpt};
constexpr const char16_t* kNamesSave[] = {u"AllowMalformed"};
constexpr uint32_t kTypesSetFooter[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesSetFooter[] = {ARG(Text), u"Font", u"FontName"};
constexpr uint32_t kTypesCommit[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kNamesCommit = nullptr;
constexpr uint32_t kTypesConnectImageResource[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectImageResource[] = {ARG(Server), ARG(FilePath), u"ImageName", ARG(ClonedName), ARG(Properties)};
// Properties is the second argument here, not the last, and all four texts are required. Position
// follows the signature and not a common rule, so never assume that Properties closes the list.
constexpr uint32_t kTypesSetStyleMapping[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesSetStyleMapping[] = {u"StyleSpecs", ARG(Properties), u"StartString", u"EndString"};
constexpr uint32_t kTypesConnectSharedField[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectSharedField[] = {ARG(Server), ARG(FilePath), ARG(Fieldname), ARG(ClonedName), ARG(Properties)};
constexpr uint32_t kTypesSaveAsMime[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesSaveAsMime[] = {ARG(Fieldname), u"Headers", ARG(Properties)};
constexpr uint32_t kTypesCreateMime[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeIntOpt, kTypeTextOpt};
constexpr const char16_t* kNamesCreateMime[] = {ARG(Server), ARG(FilePath), ARG(IdStr), ARG(Fieldname), u"OverwriteFlag", u"ImportFile"};
constexpr uint32_t kTypesCreateMimeBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeIntOpt, kTypeTextOpt};
constexpr const char16_t* kNamesCreateMimeBackend[] = {ARG(Handle), ARG(Fieldname), u"OverwriteFlag", u"ImportFile"};
// The return type is kTypeIntOut (0x1), not kTypeInt (0x801). IsWordValue answers false for it, so
// code that reads the result of such a method must go by the kind in the low four bits.
constexpr uint32_t kTypesStoreForm[] = {kTypeIntOut, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kNamesStoreForm[] = {u"Value", ARG(Properties)};
constexpr uint32_t kTypesUnstoreForm[] = {kTypeIntOut, kTypeSelf, kTypeText};
constexpr const char16_t* kNamesUnstoreForm[] = {ARG(Properties)};
constexpr uint32_t kTypesConvertToMime[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesConvertToMime[] = {ARG(Fieldname), u"HTMLHeaders", u"TextHeaders", ARG(Properties), ARG(HTMLProperties)};
constexpr uint32_t kTypesExportToMime[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesExportToMime[] = {u"Filename", u"HTMLHeaders", ARG(Properties), ARG(HTMLProperties)};
constexpr uint32_t kTypesExportToHTML[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesExportToHTML[] = {u"Filename", ARG(HTMLType), ARG(HTMLProperties)};
// Every argument is optional, so the call is valid with the object alone. The return type is a
// by-value text, 0x806.
constexpr uint32_t kTypesGenerateMIMEForRTItem[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesGenerateMIMEForRTItem[] = {u"HTMLHeaders", u"TextHeaders", u"MIMEProperties", ARG(HTMLProperties)};
constexpr uint32_t kTypesConvertToHTML[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesConvertToHTML[] = {ARG(Fieldname), ARG(HTMLType), ARG(HTMLProperties)};
constexpr uint32_t kTypesConvertFromHTML[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kNamesConvertFromHTML[] = {ARG(Fieldname), ARG(HTMLProperties)};
constexpr uint32_t kTypesConnectFileResource[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectFileResource[] = {ARG(Server), ARG(FilePath), u"ResourceName", ARG(ClonedName), ARG(Properties)};
constexpr uint32_t kTypesConnectXPage[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectXPage[] = {ARG(Server), ARG(FilePath), u"XPageName", ARG(ClonedName), ARG(Properties)};
constexpr uint32_t kTypesConnectCustomControl[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesConnectCustomControl[] = {ARG(Server), ARG(FilePath), u"ControlName", ARG(ClonedName), ARG(Properties)};
constexpr uint32_t kTypesSuggestOutputFormat[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesSuggestOutputFormat[] = {u"Goal", ARG(Properties), u"DefaultFormat"};
constexpr uint32_t kTypesFindDependencies[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kNamesFindDependencies[] = {ARG(Properties)};
constexpr uint32_t kTypesCopyWithDependencies[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesCopyWithDependencies[] = {ARG(Server), ARG(FilePath), u"ElementName", ARG(Properties)};
constexpr uint32_t kTypesGetAsText[] = {kTypeText, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kNamesGetAsText[] = {u"Delimiter"};
constexpr uint32_t kTypesSetAsText[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesSetAsText[] = {ARG(Text), u"Delimiter"};
// Fieldname2 is optional but stands before Properties, so it keeps its place in the order even
// when it is left out. The chunk has a method of the same name with the same codes.
constexpr uint32_t kTypesLinkMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesLinkMatching[] = {ARG(Server), ARG(FilePath), u"Viewname", ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kTypesRenderNote[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesRenderNote[] = {ARG(Server), ARG(FilePath), ARG(IdStr), u"FormNameOverride", ARG(Properties)};
constexpr uint32_t kTypesRenderNoteBackend[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesRenderNoteBackend[] = {ARG(Handle), u"FormNameOverride", ARG(Properties)};
// The session's signature of this name has seven codes, with Server and FilePath in front; the
// item needs only the source and the properties, five codes. Being in its own namespace, this
// constant does not collide with that one.
constexpr uint32_t kTypesUpdateWithJSON[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesUpdateWithJSON[] = {u"SourceType", u"Source", ARG(Properties)};
constexpr uint32_t kTypesGetJSON[] = {kTypeText, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesGetJSON[] = {ARG(ItemList), ARG(Properties)};
constexpr uint32_t kTypesJSONScript[] = {kTypeText, kTypeSelf, kTypeText, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kNamesJSONScript[] = {u"Script", u"SaveOnFinish", ARG(Properties)};
constexpr uint32_t kTypesAppendFieldsWithJSON[] = {kTypeText, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesAppendFieldsWithJSON[] = {u"Script", ARG(Properties), u"Col1Properties", u"Col2Properties"};
// The same .inc is read again with the item's list. Its output lands in item_tables, so
// kProperties and kMethods here are different arrays from the session's.
#define TARNO_SCRIPT_MEMBERS "json/item_members.def"
#include "json/script_class_rows.inc"
}  // namespace item_tables

// The chunk's signatures are not in a namespace of their own, so the kChunk prefix keeps them
// apart from the other classes. The method table below builds these identifiers by pasting the
// signature column after kChunkTypes and kChunkNames; renaming a constant therefore means changing
// that column in chunk_methods.def too.
constexpr uint32_t kChunkTypesNew[] = {kTypeChunk, kTypeSelf};
constexpr std::nullptr_t kChunkNamesNew = nullptr;
constexpr uint32_t kChunkTypesAppendAnchor[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesAppendAnchor[] = {ARG(AnchorText)};
constexpr uint32_t kChunkTypesAppendImportFile[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendImportFile[] = {ARG(Pathname), u"DocTypeOverride"};
// Only the link text and the target RepIdOrURL are required. The five texts after them are
// optional, and seven names stand against nine codes.
constexpr uint32_t kChunkTypesAppendLink[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendLink[] = {ARG(HyperlinkText), ARG(RepIdOrURL), ARG(ViewUNID), ARG(NoteUNID), ARG(PopupText), ARG(ServerHint), ARG(AnchorText)};
constexpr uint32_t kChunkTypesAppendNewLines[] = {kTypeStatus, kTypeSelf, kTypeInt, kTypeIntOpt};
constexpr const char16_t* kChunkNamesAppendNewLines[] = {u"Count", u"NewParagraph"};
// The row's cells are fixed places, Col1 to Col20, so this signature takes at most twenty column
// texts. With the two integers in front there are 22 names and 24 codes. All arguments are
// optional, so a call with none of them is valid.
constexpr uint32_t kChunkTypesAppendRow[] = {kTypeInt, kTypeSelf, kTypeIntOpt, kTypeIntOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendRow[] = {u"CopyContents", u"RowToCopy", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypesAppendRTChunk[] = {kTypeStatus, kTypeSelf, kTypeChunk, kTypeIntOpt};
constexpr const char16_t* kChunkNamesAppendRTChunk[] = {u"Chunk", u"RespectParagraphStyles"};
// The first argument accepts any kind of value (0x800) but is still required, since the optional
// bit is not set. The three texts after it are optional. AppendMimePart begins with the same four
// arguments.
constexpr uint32_t kChunkTypesAppendRTItem[] = {kTypeStatus, kTypeSelf, kTypeAny, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendRTItem[] = {u"ServerOrRTItem", ARG(FilePath), u"NoteID", ARG(Fieldname)};
constexpr uint32_t kChunkTypesAppendSubformBody[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesAppendSubformBody[] = {ARG(Name)};
// Unlike the texts of AppendRow, the table properties and the twenty columns are optional values
// of any kind (0x880), so IsTextByValue answers false for them. The two counts are required
// integers. 23 names go with 25 codes.
constexpr uint32_t kChunkTypesAppendTable[] = {kTypeStatus, kTypeSelf, kTypeInt, kTypeInt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt, kTypeAnyOpt};
constexpr const char16_t* kChunkNamesAppendTable[] = {u"RowCount", u"ColumnCount", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypesAppendTabs[] = {kTypeStatus, kTypeSelf, kTypeInt};
constexpr const char16_t* kChunkNamesAppendTabs[] = {u"Count"};
constexpr uint32_t kChunkTypesAppendText[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendText[] = {ARG(Text), ARG(FontSpecs)};
// Only ReplicaID is required. The first five values and their five Match partners come in two
// blocks, but AnchorText and MatchAnchorText follow as a pair at the end, so a value's partner is
// not at one fixed distance: ViewUNID is five places before its own, AnchorText one.
constexpr uint32_t kChunkTypesChangeDoclinks[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesChangeDoclinks[] = {ARG(ReplicaID), ARG(ViewUNID), ARG(NoteUNID), ARG(PopupText), ARG(ServerHint), u"MatchReplicaID", u"MatchViewUNID", u"MatchNoteUNID", u"MatchPopupText", u"MatchHintServer", ARG(AnchorText), u"MatchAnchorText"};
constexpr uint32_t kChunkTypesChangeFont[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeIntOpt};
constexpr const char16_t* kChunkNamesChangeFont[] = {ARG(FontSpecs), ARG(MatchFontSpecs), u"IncludeNonTextFlag"};
constexpr uint32_t kChunkTypesChangeParagraph[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeIntOpt};
constexpr const char16_t* kChunkNamesChangeParagraph[] = {u"ParagraphSpecs", u"MatchParagraphSpecs", u"ForceSetFlag"};
constexpr uint32_t kChunkTypesDefineSubChunk[] = {kTypeChunk, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesDefineSubChunk[] = {ARG(Definition), u"NamedType"};
constexpr uint32_t kChunkTypesRemove[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesRemove = nullptr;
// The result is a kTypeTextOut (0x6), while GetTextValue returns a kTypeText (0x806).
// IsTextByValue tells the two apart; both have kind 6.
constexpr uint32_t kChunkTypesExportGraphic[] = {kTypeTextOut, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesExportGraphic[] = {ARG(Pathname), u"FormatOverride"};
constexpr uint32_t kChunkTypesFontInUse[] = {kTypeInt, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesFontInUse[] = {ARG(FontSpecs)};
constexpr uint32_t kChunkTypesGetNextTarget[] = {kTypeInt, kTypeSelf};
constexpr std::nullptr_t kChunkNamesGetNextTarget = nullptr;
constexpr uint32_t kChunkTypesGetPreviousTarget[] = {kTypeInt, kTypeSelf};
constexpr std::nullptr_t kChunkNamesGetPreviousTarget = nullptr;
constexpr uint32_t kChunkTypesGetTextValue[] = {kTypeText, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesGetTextValue[] = {ARG(SubDef)};
constexpr uint32_t kChunkTypesHighlight[] = {kTypeStatus, kTypeSelf, kTypeIntOpt};
constexpr const char16_t* kChunkNamesHighlight[] = {u"IncludeNonText"};
constexpr uint32_t kChunkTypesHighlightText[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesHighlightText[] = {ARG(Text)};
constexpr uint32_t kChunkTypesLinkByData[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesLinkByData[] = {u"WildcardString"};
constexpr uint32_t kChunkTypesLinkMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesLinkMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kChunkTypesMakeLink[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesMakeLink[] = {ARG(RepIdOrURL), ARG(ViewUNID), ARG(NoteUNID), ARG(PopupText), ARG(ServerHint), ARG(AnchorText)};
constexpr uint32_t kChunkTypesMakeLinkByData[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesMakeLinkByData[] = {u"WildcardString"};
constexpr uint32_t kChunkTypesRemoveHotspots[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesRemoveHotspots = nullptr;
constexpr uint32_t kChunkTypesRemoveLinks[] = {kTypeStatus, kTypeSelf, kTypeIntOpt};
constexpr const char16_t* kChunkNamesRemoveLinks[] = {u"ExcludeURLs"};
constexpr uint32_t kChunkTypesRemoveSections[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesRemoveSections = nullptr;
constexpr uint32_t kChunkTypesReplaceText[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesReplaceText[] = {u"Target", u"ReplaceWith", u"Include_Filter"};
constexpr uint32_t kChunkTypesSetCellBorders[] = {kTypeStatus, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesSetCellBorders[] = {u"Top", u"Bottom", u"Left", u"Right"};
constexpr uint32_t kChunkTypesSetCellColor[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesSetCellColor[] = {u"Color"};
constexpr uint32_t kChunkTypesSetTextValue[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesSetTextValue[] = {ARG(SubDef), ARG(Text), ARG(FontSpecs)};
constexpr uint32_t kChunkTypesSort[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeIntOpt, kTypeIntOpt};
constexpr const char16_t* kChunkNamesSort[] = {u"SortBy", u"NumericSort", u"ReverseSort"};
// Row is the only required argument. The three flags after it are optional integers, followed by
// an optional text, so the order matters: SkipTitle comes before NumericSort, whereas Sort has no
// such flag between its first argument and NumericSort.
constexpr uint32_t kChunkTypesSortByRow[] = {kTypeStatus, kTypeSelf, kTypeInt, kTypeIntOpt, kTypeIntOpt, kTypeIntOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesSortByRow[] = {u"Row", u"SkipTitle", u"NumericSort", u"ReverseSort", ARG(Properties)};
constexpr uint32_t kChunkTypesUserActOnText[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesUserActOnText[] = {u"MatchString"};
constexpr uint32_t kChunkTypesUserReplaceText[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesUserReplaceText[] = {u"Target", u"IncludeFilter"};
constexpr uint32_t kChunkTypesZoomIn[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesZoomIn[] = {ARG(Definition)};
constexpr uint32_t kChunkTypesZoomOnProperty[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesZoomOnProperty[] = {u"PropertyName"};
constexpr uint32_t kChunkTypesZoomOut[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesZoomOut = nullptr;
constexpr uint32_t kChunkTypesGetNextChunk[] = {kTypeChunk, kTypeSelf, kTypeIntOpt};
constexpr const char16_t* kChunkNamesGetNextChunk[] = {u"InsideChunkFlag"};
constexpr uint32_t kChunkTypesMakeSection[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesMakeSection[] = {u"Title", ARG(FontSpecs), u"FontColor"};
// The corners are four required integers in the order top, left, bottom, right. SetCellBorders
// uses the order top, bottom, left, right for its texts, so values cannot be carried over by
// position.
constexpr uint32_t kChunkTypesMergeCells[] = {kTypeInt, kTypeSelf, kTypeInt, kTypeInt, kTypeInt, kTypeInt};
constexpr const char16_t* kChunkNamesMergeCells[] = {u"Top", u"Left", u"Bottom", u"Right"};
constexpr uint32_t kChunkTypesSplitCells[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesSplitCells = nullptr;
constexpr uint32_t kChunkTypesGetCellBorder[] = {kTypeText, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesGetCellBorder[] = {u"BorderEdge"};
constexpr uint32_t kChunkTypesAppendPageBreak[] = {kTypeStatus, kTypeSelf};
constexpr std::nullptr_t kChunkNamesAppendPageBreak = nullptr;
constexpr uint32_t kChunkTypesAppendField[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendField[] = {ARG(Fieldname), u"FieldType", u"EditType", u"DefaultFormula", u"InputTranslation", u"InputValidation", ARG(FontSpecs), u"Choices", u"Description", ARG(Properties)};
// The new value comes before the old one: ToValue is required, FromValue optional, and the flags
// repeat that order as optional integers. Swapping the names alone would still pass the count
// check while exchanging the meaning of the two arguments.
constexpr uint32_t kChunkTypesChangeProperty[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeIntOpt, kTypeIntOpt};
constexpr const char16_t* kChunkNamesChangeProperty[] = {u"PropertyName", u"ToValue", u"FromValue", u"ToFlags", u"FromFlags"};
constexpr uint32_t kChunkTypesChangeTable[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesChangeTable[] = {u"TableProperties"};
constexpr uint32_t kChunkTypesGetTableProperties[] = {kTypeTextOut, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesGetTableProperties[] = {u"PropertyName"};
constexpr uint32_t kChunkTypesUserModifyField[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesUserModifyField[] = {u"FieldSpec"};
constexpr uint32_t kChunkTypesAppendParagraph[] = {kTypeIntOut, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendParagraph[] = {u"ParagraphStyle", ARG(FontSpecs), u"HideFormula"};
constexpr uint32_t kChunkTypesGetUnformattedText[] = {kTypeText, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesGetUnformattedText[] = {ARG(SubDef)};
// The last argument is an optional value of any kind (0x880), while the four before it are
// optional texts. GenerateHTML has the same codes, with HTMLType in place of XML_type.
constexpr uint32_t kChunkTypesGenerateXML[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeAnyOpt};
constexpr const char16_t* kChunkNamesGenerateXML[] = {ARG(Definition), u"XML_type", ARG(Properties), u"Reserved1", u"Reserved2"};
constexpr uint32_t kChunkTypesGenerateXXX[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeText, kTypeText, kTypeText, kTypeText, kTypeInt, kTypeInt, kTypeInt, kTypeTextOpt, kTypeTextOpt};
// The signature has twelve codes, ten of them for arguments, but gives no names. The names check
// passes for any number of codes then, so adding or removing a code here is not caught at compile
// time.
constexpr std::nullptr_t kChunkNamesGenerateXXX = nullptr;
constexpr uint32_t kChunkTypesGetHTMLValue[] = {kTypeText, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesGetHTMLValue[] = {u"Tagname", ARG(TargetType)};
constexpr uint32_t kChunkTypesSetHTMLValue[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesSetHTMLValue[] = {u"Tagname", u"Value", ARG(TargetType)};
constexpr uint32_t kChunkTypesAppendHotspot[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendHotspot[] = {u"HotspotType", u"Value", ARG(Properties), u"Title"};
constexpr uint32_t kChunkTypesAppendResource[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendResource[] = {u"ResourceType", u"ResourceName", ARG(Properties)};
// The same flag name has different codes in the search methods: InsideChunkFlag is optional here
// and in GetNextChunk, but required in FindNamedChunk. Each of the three returns an object of the
// chunk class.
constexpr uint32_t kChunkTypesFindTextChunk[] = {kTypeChunk, kTypeSelf, kTypeIntOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesFindTextChunk[] = {u"InsideChunkFlag", ARG(Text), u"MatchRules", u"MatchFont"};
constexpr uint32_t kChunkTypesChangeResource[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesChangeResource[] = {u"ResourceType", u"ResourceName", ARG(Properties)};
constexpr uint32_t kChunkTypesRemoveFields[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRemoveFields[] = {u"FieldSpec"};
constexpr uint32_t kChunkTypesGenerateHTML[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeAnyOpt};
constexpr const char16_t* kChunkNamesGenerateHTML[] = {ARG(Definition), ARG(HTMLType), ARG(Properties), u"Reserved1", u"Reserved2"};
constexpr uint32_t kChunkTypesGetLastTarget[] = {kTypeInt, kTypeSelf};
constexpr std::nullptr_t kChunkNamesGetLastTarget = nullptr;
constexpr uint32_t kChunkTypesAppendXML[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendXML[] = {u"Source", ARG(Properties)};
constexpr uint32_t kChunkTypesGetCount[] = {kTypeLong, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesGetCount[] = {ARG(TargetType)};
constexpr uint32_t kChunkTypesGetTargetProperties[] = {kTypeTextOut, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesGetTargetProperties[] = {ARG(TargetType), u"PropertyName"};
constexpr uint32_t kChunkTypesSetTargetProperties[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText};
constexpr const char16_t* kChunkNamesSetTargetProperties[] = {ARG(TargetType), ARG(Properties)};
constexpr uint32_t kChunkTypesAppendGraphic[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendGraphic[] = {u"ImageType", u"Value", ARG(Properties)};
constexpr uint32_t kChunkTypesAppendMimePart[] = {kTypeStatus, kTypeSelf, kTypeAny, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendMimePart[] = {u"ServerOrRTItem", ARG(FilePath), u"NoteID", ARG(Fieldname), u"HeaderFragment"};
// The position and size are texts, while ZIndex is a required integer in the middle of the list.
// The three texts after it are optional.
constexpr uint32_t kChunkTypesAppendLayer[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeInt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendLayer[] = {u"Top", u"Left", u"Height", u"Width", u"ZIndex", ARG(Properties), u"ParagraphStyle", u"HideFormula"};
// The table takes up to twenty column texts, like AppendRow. Three required texts name the view,
// then Selection, TableProperties and the columns are optional: 25 names, 27 codes.
constexpr uint32_t kChunkTypesAppendViewAsTable[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendViewAsTable[] = {ARG(Server), ARG(FilePath), ARG(ViewName), u"Selection", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypesFindNamedChunk[] = {kTypeChunk, kTypeSelf, kTypeInt, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesFindNamedChunk[] = {u"InsideChunkFlag", ARG(TargetType), u"MatchStr", u"MatchRules", u"MatchAdditional"};
constexpr uint32_t kChunkTypesSetImageHotspot[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesSetImageHotspot[] = {u"HotspotType", u"Value", ARG(Properties), u"Coordinates"};
constexpr uint32_t kChunkTypesAppendHTML[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendHTML[] = {u"SourceType", u"Source", ARG(Properties)};
constexpr uint32_t kChunkTypesAppendMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kChunkTypesHighlightMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesHighlightMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), u"Reserved", ARG(Properties)};
// The codes of the Matching methods agree except here, where the return type is a text instead of
// a status. Their fifth argument is an optional text in each, but its name varies: Fieldname2 in
// most, Reserved in HighlightMatching and Formula in WikiMatching.
constexpr uint32_t kChunkTypesKeywordMatching[] = {kTypeText, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesKeywordMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kChunkTypesPopupMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesPopupMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kChunkTypesReplaceMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesReplaceMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Fieldname2), ARG(Properties)};
constexpr uint32_t kChunkTypesConvertBitmaps[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesConvertBitmaps[] = {ARG(Properties)};
constexpr uint32_t kChunkTypesAppendFormBody[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesAppendFormBody[] = {ARG(Name)};
constexpr uint32_t kChunkTypesAppendPageBody[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kChunkNamesAppendPageBody[] = {ARG(Name)};
constexpr uint32_t kChunkTypesAppendFileAttachment[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendFileAttachment[] = {ARG(Pathname), u"DisplayFileName", ARG(Properties)};
constexpr uint32_t kChunkTypesRefreshAttachmentIcon[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRefreshAttachmentIcon[] = {ARG(Properties)};
constexpr uint32_t kChunkTypesRenameAttachment[] = {kTypeStatus, kTypeSelf, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRenameAttachment[] = {u"DisplayFileName", ARG(Properties)};
constexpr uint32_t kChunkTypesWikiMatching[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesWikiMatching[] = {ARG(Server), ARG(FilePath), ARG(ViewName), ARG(Fieldname), ARG(Formula), ARG(Properties)};
constexpr uint32_t kChunkTypesRegexHighlight[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRegexHighlight[] = {u"RegularExpression", u"Pattern", ARG(Properties)};
constexpr uint32_t kChunkTypesRegexKeywords[] = {kTypeText, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRegexKeywords[] = {u"RegularExpression", u"KeywordPattern", ARG(Properties)};
constexpr uint32_t kChunkTypesRegexLink[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRegexLink[] = {u"RegularExpression", u"URLPattern", ARG(Properties)};
constexpr uint32_t kChunkTypesRegexPopup[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRegexPopup[] = {u"RegularExpression", u"PopupPattern", ARG(Properties)};
constexpr uint32_t kChunkTypesRegexReplace[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesRegexReplace[] = {u"RegularExpression", u"ReplacementPattern", ARG(Properties)};
constexpr uint32_t kChunkTypesFixupGraphics[] = {kTypeInt, kTypeSelf, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesFixupGraphics[] = {u"Mode", ARG(Properties)};
constexpr uint32_t kChunkTypesVerifyGraphics[] = {kTypeInt, kTypeSelf, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesVerifyGraphics[] = {u"Mode", ARG(Properties)};
constexpr uint32_t kChunkTypesChangeLanguage[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesChangeLanguage[] = {u"ISOLanguage", u"LanguageStyleName", u"MatchISOLanguage", u"MatchLanguageStyleName"};
// ApproximateBufferMaximum is an optional long, 0x882. IsWordValue answers false for it, because
// that test accepts kind 1 only, so a caller filling in integers must handle kind 2 separately.
constexpr uint32_t kChunkTypesGetEncodedValue[] = {kTypeText, kTypeSelf, kTypeLongOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesGetEncodedValue[] = {u"ApproximateBufferMaximum", u"ObjectToEncode", u"Encoding"};
constexpr uint32_t kChunkTypesExtractOLEFile[] = {kTypeTextOut, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesExtractOLEFile[] = {ARG(Pathname), ARG(Properties)};
constexpr uint32_t kChunkTypesResetGraphicDims[] = {kTypeStatus, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kChunkNamesResetGraphicDims[] = {ARG(Properties)};
constexpr uint32_t kChunkTypesFixup[] = {kTypeInt, kTypeSelf, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesFixup[] = {u"Mode", ARG(Properties)};
constexpr uint32_t kChunkTypesAppendRenderedNote[] = {kTypeStatus, kTypeSelf, kTypeLong, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendRenderedNote[] = {ARG(Handle), u"RenderWithForm", ARG(Properties)};
constexpr uint32_t kChunkTypesJSONScript[] = {kTypeText, kTypeSelf, kTypeText, kTypeInt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesJSONScript[] = {u"Script", u"SaveOnFinish", ARG(Properties)};
constexpr uint32_t kChunkTypesAppendFieldsWithJSON[] = {kTypeText, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendFieldsWithJSON[] = {u"JSONDef", ARG(Properties), u"Col1Properties", u"Col2Properties"};
// RTItem is an object of another class than the one the method is called on. Its code has no
// by-value bit, so IsRequiredValue answers false although the argument is not optional; objects
// need a test of their own.
constexpr uint32_t kChunkTypesDefineChunk[] = {kTypeChunk, kTypeSelf, kTypeItem, kTypeText};
constexpr const char16_t* kChunkNamesDefineChunk[] = {u"RTItem", ARG(Definition)};
constexpr uint32_t kChunkTypesReplaceTextWithJSON[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesReplaceTextWithJSON[] = {u"JSONDef", ARG(Properties), u"Include_Filter"};
constexpr uint32_t kChunkTypesAppendPassthruHTML[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kChunkNamesAppendPassthruHTML[] = {ARG(Text), ARG(FontSpecs)};
// The chunk's properties, row for row of chunk_properties.def.
constexpr property_info kChunkProperties[] = {
#define TARNO_CHUNK_PROPERTY(name, type, flags, get, set) {#name, ::script_codes::chunk::kProp##name, type, flags, 0},
#define TARNO_CHUNK_PROPERTY_UNNAMED(key, type, flags, get, set) {nullptr, ::script_codes::chunk::kProp##key, type, flags, 0},
#include "json/chunk_properties.def"
};

// Each row is compared with the rows after it only, so each pair is tested once and a row never
// meets itself. The loops run while compiling and cost nothing at run time. Unnamed rows take part
// too, since FindScriptProperty can find them by ID.
constexpr bool ChunkPropertyIdsDistinct() {
  for (size_t i = 0; i < std::size(kChunkProperties); ++i)
    for (size_t j = i + 1; j < std::size(kChunkProperties); ++j)
      if (kChunkProperties[i].id == kChunkProperties[j].id) return false;
  return true;
}
// The check over all classes further down would also catch a repeated ID in this list, but this
// one comes earlier and its message names the .def to look in.
static_assert(ChunkPropertyIdsDistinct(), "chunk_properties.def: an ID twice");

// The chunk's methods, row for row of chunk_methods.def: the type codes and
// argument names are those of the method its signature column names.
constexpr method_info kChunkMethods[] = {
#define TARNO_CHUNK_METHOD(name, edit, handler, flags, signature)                                         \
  {#name, kAction##name, kChunkTypes##signature, kChunkNames##signature, ArgumentCount(kChunkTypes##signature), \
   flags, 0},
#include "json/chunk_methods.def"
};
// Every signature with argument names has one per argument.
constexpr bool ChunkSignaturesFit() {
  // Each row adds one term that starts with the and operator, so the expression reads true and row
  // and row. The leading true gives the first row something to follow and keeps the function valid
  // for an empty list.
  return true
#define TARNO_CHUNK_METHOD(name, edit, handler, flags, signature) \
  &&NamesFit(kChunkNames##signature, kChunkTypes##signature)
#include "json/chunk_methods.def"
      ;
}
// Name i is paired with code i + 2 by position alone, so a missing entry would shift the names
// after it onto wrong arguments. Only the counts are compared: two names in the wrong order still
// pass.
static_assert(ChunkSignaturesFit(), "chunk_methods.def: a signature's argument names and type codes differ in count");

// The collection's tables, row for row of collection_members.def.
namespace collection_tables {
using namespace collection_members;
// Unlike New in the other classes, this one takes five optional texts, and it leaves them unnamed.
// ArgumentCount gives 6 for its seven codes, with the object included.
constexpr uint32_t kTypesNew[] = {kTypeCollection, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr std::nullptr_t kNamesNew = nullptr;
// The three AddBy methods share this start: server and file, then one required text that selects,
// and Properties as an optional last text. AddByView puts an optional Key in between. Each of them
// returns a long.
constexpr uint32_t kTypesAddByFormula[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddByFormula[] = {ARG(Server), ARG(FilePath), ARG(Formula), ARG(Properties)};
constexpr uint32_t kTypesAddByFTSearch[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddByFTSearch[] = {ARG(Server), ARG(FilePath), u"SearchString", ARG(Properties)};
constexpr uint32_t kTypesAddByView[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesAddByView[] = {ARG(Server), ARG(FilePath), ARG(ViewName), u"Key", ARG(Properties)};
// This returns an integer where the AddBy methods return a long, so the results differ in kind, 1
// against 2. The Backend form replaces all three texts by one long handle.
constexpr uint32_t kTypesAddDoc[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText};
constexpr const char16_t* kNamesAddDoc[] = {ARG(Server), ARG(FilePath), ARG(IdStr)};
constexpr uint32_t kTypesAddDocBackend[] = {kTypeInt, kTypeSelf, kTypeLong};
constexpr const char16_t* kNamesAddDocBackend[] = {ARG(Handle)};
constexpr uint32_t kTypesAddLinked[] = {kTypeLong, kTypeSelf, kTypeTextOpt};
constexpr const char16_t* kNamesAddLinked[] = {ARG(Properties)};
constexpr uint32_t kTypesExportToCSV[] = {kTypeInt, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesExportToCSV[] = {ARG(Pathname), ARG(ItemList), ARG(Properties), ARG(LinkedItemList)};
// FrontPages and EndPages are optional objects of the item class, with 0x8289 in the low half of
// the code. ExportToHTML, ExportToEML, GenerateHTML and GenerateMHT end with the same two.
constexpr uint32_t kTypesExportToEPub[] = {kTypeInt, kTypeSelf, kTypeText, kTypeTextOpt, kTypeItemOpt, kTypeItemOpt};
constexpr const char16_t* kNamesExportToEPub[] = {u"Filename", ARG(Properties), u"FrontPages", u"EndPages"};
constexpr uint32_t kTypesExportToHTML[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt, kTypeItemOpt, kTypeItemOpt};
constexpr const char16_t* kNamesExportToHTML[] = {u"Filename", u"HTML_Type", ARG(Properties), u"FrontPages", u"EndPages"};
// Properties and HTMLProperties are required texts here, although the optional items follow them;
// in ExportToHTML above Properties may be left out.
constexpr uint32_t kTypesExportToEML[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeText, kTypeItemOpt, kTypeItemOpt};
constexpr const char16_t* kNamesExportToEML[] = {u"Filename", u"HTMLHeaders", ARG(Properties), ARG(HTMLProperties), u"FrontPages", u"EndPages"};
constexpr uint32_t kTypesGenerateCSV[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesGenerateCSV[] = {ARG(ItemList), ARG(Properties), ARG(LinkedItemList)};
constexpr uint32_t kTypesGenerateHTML[] = {kTypeText, kTypeSelf, kTypeText, kTypeTextOpt, kTypeItemOpt, kTypeItemOpt};
constexpr const char16_t* kNamesGenerateHTML[] = {ARG(HTMLType), ARG(Properties), u"FrontPages", u"EndPages"};
constexpr uint32_t kTypesGenerateMHT[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeItemOpt, kTypeItemOpt};
constexpr const char16_t* kNamesGenerateMHT[] = {u"HTMLHeaders", ARG(Properties), ARG(HTMLProperties), u"FrontPages", u"EndPages"};
constexpr uint32_t kTypesSortCollection[] = {kTypeInt, kTypeSelf, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesSortCollection[] = {u"Title", u"Category", u"Category2", ARG(Properties)};
constexpr uint32_t kTypesGetDocByUNID[] = {kTypeText, kTypeSelf, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesGetDocByUNID[] = {ARG(UNID), ARG(ItemList), ARG(Properties)};
constexpr uint32_t kTypesGetFirstDoc[] = {kTypeText, kTypeSelf, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesGetFirstDoc[] = {ARG(ItemList), ARG(Properties)};
// This is the session's signature of the same name without the handle, and it returns a long
// instead of an integer. The 26 names need 28 codes, and every argument after Properties is a
// reference through which a long is handed back.
constexpr uint32_t kTypesRenderingImproved[] = {kTypeLong, kTypeSelf, kTypeText, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef, kTypeLongRef};
constexpr const char16_t* kNamesRenderingImproved[] = {ARG(Properties), u"Doclinks", u"CellBorders", u"TabbedTables", u"HorizontalRules", u"StoredForm", u"LayoutRegions", u"HotspotButtons", u"HotspotText", u"ImagePadding", u"ImageBorder", u"TableBorder", u"ImageResources", u"Popups", u"Highlighteds", u"SimpleSection", u"FancySection", u"ComputedText", u"Checkmarks", u"RadioChecks", u"HideFlags", u"HideFormulas", u"DeferredImages", u"CaptionTables", u"Gradientss", u"RowHeights"};
constexpr uint32_t kTypesExportAsView[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt, kTypeTextOpt};
constexpr const char16_t* kNamesExportAsView[] = {ARG(Pathname), ARG(ViewName), u"HTML_Type", ARG(ItemList), ARG(Properties)};
#define TARNO_SCRIPT_MEMBERS "json/collection_members.def"
#include "json/script_class_rows.inc"
}  // namespace collection_tables

// The database's tables, row for row of database_members.def.
namespace database_tables {
using namespace database_members;
constexpr uint32_t kTypesNew[] = {kTypeDatabase, kTypeSelf};
constexpr std::nullptr_t kNamesNew = nullptr;
// The object is itself the database, so no server or file is named: the codes are those of the
// session's method without the two leading texts. The same holds for AddViewWithJSON and
// UpdateWithJSON below.
constexpr uint32_t kTypesAddDocsWithJSON[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddDocsWithJSON[] = {u"Source_Type", u"Source", ARG(Properties)};
constexpr uint32_t kTypesAddViewWithJSON[] = {kTypeInt, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesAddViewWithJSON[] = {ARG(ViewName), u"Source_Type", u"Source", ARG(Properties)};
// These codes are the same as in the session's method, which names no server or file either. The
// four number references hand the results back.
constexpr uint32_t kTypesCalculateFromJSON[] = {kTypeLong, kTypeSelf, kTypeText, kTypeText, kTypeText, kTypeNumberRef, kTypeNumberRef, kTypeNumberRef, kTypeNumberRef, kTypeTextOpt};
constexpr const char16_t* kNamesCalculateFromJSON[] = {u"SourceType", u"Source", u"Item", u"Sum", u"Average", u"Maximum", u"Minimum", ARG(Properties)};
constexpr uint32_t kTypesUpdateWithJSON[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesUpdateWithJSON[] = {u"Source_Type", u"Source", ARG(Properties)};
#define TARNO_SCRIPT_MEMBERS "json/database_members.def"
#include "json/script_class_rows.inc"
}  // namespace database_tables

// The document's tables, row for row of document_members.def.
namespace document_tables {
using namespace document_members;
constexpr uint32_t kTypesNew[] = {kTypeDocument, kTypeSelf};
constexpr std::nullptr_t kNamesNew = nullptr;
constexpr uint32_t kTypesAddToFolder[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kNamesAddToFolder[] = {u"Folder"};
constexpr uint32_t kTypesConnectRTItem[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeIntOpt};
constexpr const char16_t* kNamesConnectRTItem[] = {ARG(Fieldname), u"CreateFlag"};
// The result is a status, not an object of the chunk class as with the item's DefineChunk. A
// caller cannot take a chunk from the return value here.
constexpr uint32_t kTypesDefineRTChunk[] = {kTypeStatus, kTypeSelf, kTypeText};
constexpr const char16_t* kNamesDefineRTChunk[] = {ARG(Definition)};
constexpr uint32_t kTypesRunAgent[] = {kTypeStatus, kTypeSelf, kTypeText, kTypeTextOpt};
constexpr const char16_t* kNamesRunAgent[] = {u"Agent", ARG(Properties)};
// This is the last use of the shared .inc. Together with the chunk's hand-written tables, the five
// namespaces supply the six classes gathered in kClasses.
#define TARNO_SCRIPT_MEMBERS "json/document_members.def"
#include "json/script_class_rows.inc"
}  // namespace document_tables

#undef ARG

// Each row joins a class number with views of its two tables, so the tables have to be declared
// before it. Lookups search for the number and never use it as an index, so the order of rows is
// free. A class missing from this list has no members for the functions below, and its IDs escape
// the uniqueness check.
constexpr script_class_info kClasses[] = {
    {kScriptSession, session_tables::kProperties, session_tables::kMethods},
    {kScriptItem, item_tables::kProperties, item_tables::kMethods},
    {kScriptChunk, kChunkProperties, kChunkMethods},
    {kScriptCollection, collection_tables::kProperties, collection_tables::kMethods},
    {kScriptDatabase, database_tables::kProperties, database_tables::kMethods},
    {kScriptDocument, document_tables::kProperties, document_tables::kMethods},
};

// Every ID of the tables, in order.
constexpr size_t CountScriptIds() {
  // The sum is a constant expression, so it can serve as the length of the array that
  // SortedScriptIds returns. It covers properties and methods of each class, unnamed rows
  // included.
  size_t count = 0;
  for (const script_class_info& c : kClasses) count += c.properties.size() + c.methods.size();
  return count;
}
constexpr std::array<uint32_t, CountScriptIds()> SortedScriptIds() {
  // The array starts as zeros, and the loops below overwrite every place, because they walk the
  // same rows that CountScriptIds added up. If the two ever disagreed, an excess write would stop
  // the compile-time evaluation, and leftover zeros could look like repeated IDs.
  std::array<uint32_t, CountScriptIds()> ids{};
  size_t next = 0;
  for (const script_class_info& c : kClasses) {
    for (const property_info& row : c.properties) ids[next++] = row.id;
    for (const method_info& row : c.methods) ids[next++] = row.id;
  }
  // Sorting brings equal IDs next to each other, whatever class they come from, so one pass over
  // neighbours is enough to find a repeat.
  std::sort(ids.begin(), ids.end());
  return ids;
}
// An ID stands for one member of one class.
constexpr bool ScriptIdsUnique() {
  // Declaring the array constexpr has it built during compilation. With IDs 5, 3, 5 the sorted
  // list is 3, 5, 5; adjacent_find stops at the first 5 and the answer is false. Without a repeat
  // it reaches the end and the answer is true.
  constexpr auto ids = SortedScriptIds();
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
// The functions below return the first row that carries an ID, and a resolved name is passed on as
// its ID alone, so a shared ID would lead to the wrong member. The check spans all classes. Rows
// must also avoid ID 0, which ResolveScriptName answers when nothing matches.
static_assert(ScriptIdsUnique(), "one ID in two rows of the script tables");

// The prefix is compared without regard to case, over three characters only. The length must
// exceed three, so a bare "get" is no accessor and the text after the prefix is never empty. The
// name must not be null, because strlen reads it; ResolveScriptName tests for that first.
bool IsAccessorPrefix(const char* name, const char* prefix) {
  return std::strlen(name) > 3 && EqualNoCase(name, prefix, 3);
}

}  // namespace

// The answer points into a static table, so it stays valid for the whole run and must not be
// freed. An unknown class number gives nullptr, which each caller in this file checks before using
// it.
const script_class_info* ScriptClassTables(uint16_t class_number) {
  for (const script_class_info& c : kClasses)
    if (c.number == class_number) return &c;
  return nullptr;
}

// The rows come in the order of argument_descriptors.def, and a name given a second time appears
// as a second row. The span refers to static storage and may be kept.
std::span<const argument_info> ArgumentInfoRows() { return kArgumentRows; }

// The test compares addresses, not characters: the pointer must have come from a signature's names
// or from ArgumentInfoRows. A caller's own copy of the text u"Server" finds nothing. A null
// pointer also gives nullptr, since each row's name is a literal.
const argument_info* FindArgumentInfo(const char16_t* name) {
  for (const argument_info& row : kArgumentRows)
    if (row.name == name) return &row;
  return nullptr;
}

// Turns a script's member name into an ID, trying properties before methods. For "GetName" it
// looks for a property called Name, then for a method called GetName; a property therefore wins
// over a method with the same full name. A property is reached only through a get or set prefix,
// never by its bare name. The mode pointer may be null.
uint32_t ResolveScriptName(uint16_t class_number, const char* name, ScriptMode* mode) {
  const script_class_info* tables = ScriptClassTables(class_number);
  // An unknown class and a null name end in the same answer as a name that is not found. The mode
  // is left untouched then, so a caller may read it only after a result other than 0.
  if (!tables || !name) return 0;
  const bool get = IsAccessorPrefix(name, "get");
  // The prefix alone proves nothing: methods such as GetNextChunk and SetCellColor carry it too.
  // When no property matches the rest of the name, control falls through to the method search with
  // the full name.
  if (get || IsAccessorPrefix(name, "set")) {
    for (const property_info& row : tables->properties) {
      // Unnamed property rows have a null name and are skipped before the comparison, so a script
      // cannot reach them by name. Adding 3 steps over the prefix, which IsAccessorPrefix has
      // shown to be followed by at least one character.
      if (row.name && CompareAsciiNoCase(row.name, name + 3) == 0) {
        if (mode) *mode = get ? ScriptMode::kGet : ScriptMode::kSet;
        // Reading and writing a property give the same ID; only the mode tells them apart. A
        // caller that passes no mode cannot see which of the two was asked for. The row's type and
        // flags are not consulted here, so a match does not say that the access is allowed.
        return row.id;
      }
    }
  }
  // The whole name is compared here, prefix included, and without regard to case, so "zoomout"
  // finds ZoomOut.
  for (const method_info& row : tables->methods) {
    if (row.name && CompareAsciiNoCase(row.name, name) == 0) {
      if (mode) *mode = ScriptMode::kMethod;
      return row.id;
    }
  }
  return 0;
}

// Fetches the full row, with codes and argument names, for an ID that ResolveScriptName has
// answered. The same class number must be given: the ID is searched in that class's methods only.
// A property's ID gives nullptr, because IDs are distinct across both tables.
const method_info* FindScriptMethod(uint16_t class_number, uint32_t id) {
  const script_class_info* tables = ScriptClassTables(class_number);
  if (!tables) return nullptr;
  // Rows without a name are passed over, so a returned row always has a name that can be read.
  for (const method_info& row : tables->methods)
    if (row.id == id && row.name) return &row;
  return nullptr;
}

// Masking off the optional bit lets one comparison accept 0x806 and 0x886. The by-value bit is
// part of the comparison, so kTypeTextOut (0x6) is refused.
bool IsTextByValue(uint32_t type) { return (type & ~kOptional) == kTypeText; }
bool IsOptional(uint32_t type) { return (type & kOptional) != 0; }
// True for 0x801 and 0x806, false for 0x881, which may be left out, and for 0x2, which is a
// reference. Objects are false as well, whether or not they are optional, since 0x8209 lacks the
// by-value bit.
bool IsRequiredValue(uint32_t type) { return (type & kByValue) != 0 && !IsOptional(type); }
// Accepts 0x801 and 0x881 only. A long (0x802) and the returned integer kTypeIntOut (0x1) are
// refused.
bool IsWordValue(uint32_t type) { return (type & ~kOptional) == kTypeInt; }

// Unlike FindScriptMethod, this also returns rows without a name, so a caller has to check the
// name for null before using it. Such rows can be reached by ID alone, because ResolveScriptName
// skips them.
const property_info* FindScriptProperty(uint16_t class_number, uint32_t id) {
  const script_class_info* tables = ScriptClassTables(class_number);
  if (!tables) return nullptr;
  for (const property_info& row : tables->properties)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace script
