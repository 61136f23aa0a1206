// The exported classes the host reads field by field, laid out as packed
// records in the order of their interface: every field at its offset, the
// library's own fields after the listed ones. The offsets are sums of the
// listed widths (64-bit pointers), written out here rather than taken from
// the classes.
#include <cstddef>

#include "KavelCollection.h"
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTComparison.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"

namespace {

// With 4-byte pointers the pointer fields would shrink and the fields behind them would move down,
// so the numbers below would no longer fit. This check gives the plain reason for that.
static_assert(sizeof(void*) == 8, "the offsets below are those of 64-bit pointers");

// Each check runs in the compiler, so the file passes by compiling and needs no test body. The
// message is built from the arguments: a wrong AT(KavelRTItem, Next, 8) fails with
// "KavelRTItem::Next".
#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "::" #field)

// The session.
AT(RAZAviZiredod, Status, 0);
AT(RAZAviZiredod, Error, 2);
AT(RAZAviZiredod, Version, 4);
AT(RAZAviZiredod, ReturnLength, 12);
AT(RAZAviZiredod, ReturnArea, 14);
// A sum is the start of the field before plus that field's width. ReturnArea starts at 14 and
// takes 65342 bytes, so this field starts at 65356, the base of the next sum.
AT(RAZAviZiredod, MessageText, 14 + 65342);
AT(RAZAviZiredod, ScratchText1, 65356 + 512);
AT(RAZAviZiredod, ScratchText2, 65868 + 4096);
AT(RAZAviZiredod, ScratchText3, 69964 + 4096);
AT(RAZAviZiredod, ProductName, 74060 + 4096);
AT(RAZAviZiredod, MimeRenderCount1, 78156 + 32);
AT(RAZAviZiredod, MimeRenderCount2, 78192);
// 78196 is 8 * 9774 + 4, so padding to an 8-byte boundary here would push this field and the three
// after it four bytes out of place.
AT(RAZAviZiredod, LiveItems, 78196);
AT(RAZAviZiredod, LiveChunks, 78204);
AT(RAZAviZiredod, LiveCollections, 78212);
AT(RAZAviZiredod, Globals, 78220);
// Globals ends at 78220 + 8 = 78228. The check is a lower bound because more fields may follow,
// and because the 8-byte alignment checked at the end of the file rounds the size up, to 78232 at
// the least.
static_assert(sizeof(RAZAviZiredod) >= 78228);

// The rich text item.
AT(KavelRTItem, Session, 0);
AT(KavelRTItem, Next, 8);
AT(KavelRTItem, Everything, 16);
AT(KavelRTItem, Server, 24);
AT(KavelRTItem, FilePath, 32);
AT(KavelRTItem, FieldName, 40);
AT(KavelRTItem, DatabaseHandle, 48);
AT(KavelRTItem, NoteID, 52);
AT(KavelRTItem, Handle, 56);
AT(KavelRTItem, EvalNoteHandle, 60);
AT(KavelRTItem, ActionHotspotFont, 64);
AT(KavelRTItem, AutoDecrypt, 72);
AT(KavelRTItem, AutoMergeText, 74);
AT(KavelRTItem, AutoSave, 76);
AT(KavelRTItem, CacheRecords, 78);
AT(KavelRTItem, CacheLinkMatching, 80);
AT(KavelRTItem, ImportNativeImages, 82);
// This field and the next four take eight bytes each, from 84 to 124. All five start four bytes
// past a multiple of 8, so alignment padding would move them.
AT(KavelRTItem, URLFont, 84);
AT(KavelRTItem, HyperlinkFont, 92);
AT(KavelRTItem, HighlightFont, 100);
AT(KavelRTItem, PermanentPenFont, 108);
AT(KavelRTItem, PopUpFont, 116);
AT(KavelRTItem, PermanentPen, 124);
AT(KavelRTItem, ImportExportFile, 126);
AT(KavelRTItem, SuppressMessages, 134);
AT(KavelRTItem, DefaultFont, 136);
AT(KavelRTItem, DefaultTableWidth, 140);
AT(KavelRTItem, IsConnected, 142);
AT(KavelRTItem, Modified, 144);
AT(KavelRTItem, Status, 146);
AT(KavelRTItem, Error, 148);
AT(KavelRTItem, AttachmentKey, 150);
// AttachmentKey takes 19 bytes from 150, which leaves this field at the odd offset 169. Even in an
// aligned object its address is odd, so it must not be handed on as an aligned pointer.
AT(KavelRTItem, Backend, 150 + 19);
static_assert(sizeof(KavelRTItem) >= 169 + 8);

// The chunk: the listed fields, then the library's own.
AT(KavelRTChunk, Session, 0);
AT(KavelRTChunk, Item, 8);
AT(KavelRTChunk, Next, 16);
AT(KavelRTChunk, Definition, 24);
AT(KavelRTChunk, UnzoomedDefinition, 32);
AT(KavelRTChunk, LastLevelType, 40);
AT(KavelRTChunk, Status, 42);
AT(KavelRTChunk, Error, 44);
AT(KavelRTChunk, AccentSensitive, 46);
AT(KavelRTChunk, CaseSensitive, 48);
AT(KavelRTChunk, RegularExpression, 50);
AT(KavelRTChunk, SearchWordBoundaries, 52);
AT(KavelRTChunk, SetImpliedProperties, 54);
AT(KavelRTChunk, TextWildcards, 56);
AT(KavelRTChunk, AppendFlag, 58);
AT(KavelRTChunk, LinkKind, 62);
AT(KavelRTChunk, EventRetString, 64);
// EventRetString is six 8-byte entries from 64, so Context starts at 112 and ends at 120. That end
// is the bound in the next three checks, which leave the order of the later fields free.
AT(KavelRTChunk, Context, 64 + 6 * 8);
static_assert(offsetof(KavelRTChunk, LinkState) >= 120, "the library's own fields follow the listed ones");
static_assert(offsetof(KavelRTChunk, EventRetShort1) >= 120);
static_assert(offsetof(KavelRTChunk, MessageList) >= 120);

// The comparison.
AT(KavelRTComparison, Session, 0);
AT(KavelRTComparison, FirstItem, 8);
AT(KavelRTComparison, SecondItem, 16);
AT(KavelRTComparison, ThirdItem, 24);
AT(KavelRTComparison, RemovedMarker, 32);
AT(KavelRTComparison, AddedMarker, 40);
AT(KavelRTComparison, RemovedFont, 48);
AT(KavelRTComparison, Reserved1, 56);
AT(KavelRTComparison, RemovedPrefix, 64);
AT(KavelRTComparison, AddedPrefix, 72);
AT(KavelRTComparison, SecondRemovedFont, 80);
AT(KavelRTComparison, SecondAddedFont, 88);
AT(KavelRTComparison, Options, 96);
// Options is the one field here of 12 bytes, from 96 to 108. The eight-byte fields after it
// therefore start four bytes past a multiple of 8.
AT(KavelRTComparison, AddedFont, 96 + 12);
AT(KavelRTComparison, ReservedText, 116);
AT(KavelRTComparison, RemovedTableMarker, 124);
AT(KavelRTComparison, AddedTableMarker, 132);
AT(KavelRTComparison, Reserved2, 140);
AT(KavelRTComparison, ColumnsDecreasedNote, 156);
AT(KavelRTComparison, ColumnsIncreasedNote, 164);
AT(KavelRTComparison, RowsDecreasedNote, 172);
AT(KavelRTComparison, RowsIncreasedNote, 180);
AT(KavelRTComparison, Limit, 188);
AT(KavelRTComparison, WorkingArea, 190);
AT(KavelRTComparison, Reserved3, 190 + 372);
AT(KavelRTComparison, Option, 562 + 32);
static_assert(sizeof(KavelRTComparison) >= 598);

// The collection: the listed fields, then the library's own.
AT(KavelCollection, Status, 0);
AT(KavelCollection, Error, 2);
AT(KavelCollection, Session, 4);
AT(KavelCollection, Next, 12);
AT(KavelCollection, ServerTexts, 20);
// The arrays of this class have 15 entries each, apart from the six EventResultTexts. ServerTexts
// runs from 20 to 140 and PathTexts from 140 to 260; the handle arrays further down have 4-byte
// entries, 60 bytes each. Another entry count would move everything after the first array.
AT(KavelCollection, PathTexts, 20 + 15 * 8);
AT(KavelCollection, Count, 140 + 15 * 8);
AT(KavelCollection, MaxToAdd, 264);
AT(KavelCollection, SkipInitial, 268);
AT(KavelCollection, MaxDocs, 272);
AT(KavelCollection, EntriesProcessed, 276);
AT(KavelCollection, CurrentSlot, 280);
AT(KavelCollection, FirstCategory, 282);
AT(KavelCollection, LastCategory, 290);
AT(KavelCollection, DatabaseHandles, 298);
AT(KavelCollection, SavedHandles, 298 + 15 * 4);
AT(KavelCollection, ReplicaIDs, 358 + 15 * 4);
AT(KavelCollection, DatabaseCount, 418 + 15 * 8);
AT(KavelCollection, FormCaches, 540);
AT(KavelCollection, RenderWithFormPattern, 540 + 15 * 8);
AT(KavelCollection, EventResultWord, 668);
AT(KavelCollection, Reserved, 670);
AT(KavelCollection, EventResultTexts, 672);
AT(KavelCollection, FirstNode, 672 + 6 * 8);
AT(KavelCollection, LastNode, 728);
AT(KavelCollection, ActOnResult, 736);
AT(KavelCollection, ActOnText, 744);
AT(KavelCollection, QueryLinkData, 752);
AT(KavelCollection, QueryExportNames, 760);
AT(KavelCollection, DocumentErrorMark, 768);
AT(KavelCollection, LogFile, 772);
AT(KavelCollection, LoggingMode, 780);
static_assert(offsetof(KavelCollection, NodeIndex) >= 782, "the library's own fields follow the listed ones");

// The database and the document list their fields in order, not packed.
static_assert(offsetof(KavelDatabase, Status) < offsetof(KavelDatabase, Error));
static_assert(offsetof(KavelDatabase, Error) < offsetof(KavelDatabase, Session));
static_assert(offsetof(KavelDatabase, Session) < offsetof(KavelDatabase, Collection));
static_assert(offsetof(KavelDatabase, Collection) < offsetof(KavelDatabase, CurrentDocument));
static_assert(offsetof(KavelDatabase, CurrentDocument) < offsetof(KavelDatabase, Server));
// Server must fill exactly 132 bytes up to Path, while Path needs at least 256 bytes before Handle
// and may be followed by padding or other fields. The checks above fix the order alone.
static_assert(offsetof(KavelDatabase, Server) + 132 == offsetof(KavelDatabase, Path));
static_assert(offsetof(KavelDatabase, Path) + 256 <= offsetof(KavelDatabase, Handle));

// Objects of these classes start on an 8-byte boundary wherever they stand
// (in other objects, on the stack): the fields at aligned offsets are
// aligned in memory too.
static_assert(alignof(RAZAviZiredod) == 8);
// Packing by itself brings the alignment of a class down to 1, so the class has to ask for 8 as
// well. Without it an object could start at any address, and even a field at offset 8 could be
// misaligned.
static_assert(alignof(KavelRTItem) == 8);
static_assert(alignof(KavelRTChunk) == 8);
static_assert(alignof(KavelRTComparison) == 8);
static_assert(alignof(KavelCollection) == 8);

#undef AT

}  // namespace
