// Reading a document stored as MIME back: the text of its body part, its
// inline attachment parts and its image parts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

class KavelRTItem;
class KeptItems;
class RAZAviZiredod;
struct mime_image_part;
struct stored_part;

// The character-set option the last body part read on this thread left for
// the HTML import: "Charset='name'" as the part names it, or
// "CharEncoding='utf8' " once the text was translated into UTF-8. Callers
// empty it before a search. Each thread has its own, so that sessions on
// other threads never change it.
inline constexpr size_t kMimeCharsetOptionsSize = 132;
extern thread_local char MimeCharsetOptions[kMimeCharsetOptionsSize];

// Whether the text of the last body part read on this thread is UTF-8: it
// was translated, or its set names none, UTF-8 or ASCII. Only an HTML part
// sent as binary in another set stays in that set.
[[nodiscard]] bool MimeBodyIsUtf8();

// What a body part is read for. For the HTML import its text is shaped as
// HTML (line breaks of plain text as "<br />", characters outside UTF-8 as
// references); as text, a plain-text part gives its lines ending in LF and
// its characters as UTF-8, and an HTML part is shaped as for the import.
enum class mime_body_use { html_import, text };

// The decoded text (std::malloc, NUL-terminated, freed by the caller) of the
// first body part of the items of that name whose type is content_type; for
// "text/html" the text/plain part when there is no HTML part. 0 and no text
// when the note has no such item; 1028 when no part has the type; 546 when
// the items ran out while parts were tried; 5081 for a remote image that is
// not allowed. NUL bytes inside the text mark places where nothing goes.
// *plain (may be null) is set to 1 when the text is a text/plain part's.
[[nodiscard]] uint16_t ImportMimeBodyPart(plat::NOTEHANDLE note, const char* item_name, const char* content_type,
                                          uint32_t allow_remote_images, char** text, uint32_t* length,
                                          uint32_t* plain, mime_body_use use = mime_body_use::html_import);
// One part: 1028 when it is not a body part of the type, 263, 257 (no
// converter for its character set), 5081.
[[nodiscard]] uint16_t DecodeMimeBodyPart(plat::NOTEHANDLE note, plat::BLOCKID item, plat::BLOCKID value,
                                          uint32_t value_length, const char* content_type,
                                          uint32_t allow_remote_images, char** text, uint32_t* length,
                                          mime_body_use use = mime_body_use::html_import);

// The body held in a part item with its quoted-printable or base64
// transfer encoding undone and nothing else changed (no shaping, no
// character set translation): the bytes the sender meant. Other bodies
// come back as they are stored.
[[nodiscard]] std::string BodyAsSent(const stored_part& part);

// The inline attachment parts of the items of that name as files in the
// folder (as note attachments without a folder or when a file cannot be
// made). File names from the message never leave the folder.
[[nodiscard]] uint16_t ImportMimeAttachmentParts(plat::NOTEHANDLE note, const char* item_name, const char* folder,
                                                 RAZAviZiredod* session);
// The GIF, JPEG and PNG image parts as a list the caller owns; *status is 0,
// 14409 when a part of another image type stopped the walk, or a failure.
mime_image_part* ImportMimeImageParts(plat::NOTEHANDLE note, const char* item_name, const char* folder,
                                      uint64_t spare, uint16_t* status, RAZAviZiredod* session);
// Both walks: the attachment parts (into the folder, else as attachments of
// the note) and the pictures, as a list the caller owns. The answer is a
// failure of either, a picture that cannot be shown (14409) before any
// other, so that a conversion goes on only with every part at hand.
[[nodiscard]] uint16_t ImportMimeParts(plat::NOTEHANDLE note, const char* item_name, const char* folder,
                                       RAZAviZiredod* session, mime_image_part** pictures);
// Gives every picture of the list that has a file name or a content ID a
// plain file name made from it (separators replaced, "." and ".." made
// harmless) with the extension of its picture type when it has none, so
// that a folder written from the list holds only files of its own. False
// when memory runs out (the pictures done so far keep their new names).
[[nodiscard]] bool GivePlainFileNames(mime_image_part* parts);

// After a failed conversion the note of the item gets back the attachments
// it held before (the parts may have added some and taken some out); a
// put-back that fails is logged.
void GiveBackAttachments(KavelRTItem* item, KeptItems& attachments);
