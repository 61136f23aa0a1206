// The services of the companion library: attachment icons drawn as GIF
// pictures with a caption, and remote pictures fetched over HTTP or HTTPS.
#pragma once
#include "platform/types.h"

namespace plat {

// Draws a file-type icon, or the picture given, with a caption, as a GIF
// written into `buffer`.
//   icon       null, or "CUSTOM,", "GIF," or "JPEG," followed by the base64 of
//              a GIF, JPEG or PNG picture (the picture's own bytes tell its
//              kind). A picture that cannot be read, or that passes 1,024
//              pixels a side, gives the extension's icon instead.
//   caption    UTF-8 text drawn under the picture (kind not 0) or beside it
//              (kind 0); null or empty: no caption. Long captions wrap onto
//              at most three lines, the last cut with "...".
//   length     in: the buffer's capacity; out: the GIF's size (0 on failure).
//   point_size the caption's size in points at 96 pixels an inch (6 to 72;
//              0 gives 12).
//   extension  the file extension, with or without its dot, that picks the
//              icon; null: a plain page.
//   background null, or "rgba(r,g,b,a)": the colour behind icon and caption
//              (alpha 0 makes it transparent); null or unreadable: white.
//   font       a face name ("Arial") or a font file path
//              ("c:\windows\fonts\meiryo.ttc"): mapped through fontconfig
//              to an installed font that has the caption's characters.
//   width, height  the picture's size (may be null).
// Statuses: ERR_BAD_ARGUMENT without buffer or length, ERR_OUTPUT_TOO_SMALL
// when the GIF does not fit (nothing is written), ERR_NO_MEMORY when drawing
// fails. Never writes past `*length` bytes.
[[nodiscard]] STATUS AnnotateGifToBuffer(const char* icon, const char* caption, void* buffer, uint32_t* length,
                           int kind, int point_size, const char* extension, const char* background,
                           const char* font, uint16_t* width, uint16_t* height);

// Settings (notes.ini or the environment) of the two fetches below:
//   TarnoURLConnectTimeout  seconds to connect (default 10)
//   TarnoURLTimeout         seconds for the whole transfer (default 30)
//   TarnoURLMaxSize         bytes at most (default 20,971,520)
// Only http:// and https:// addresses are fetched, also through redirects
// (at most 5). Statuses: ERR_URL_SCHEME, ERR_URL_HTTP (an answer of 400 or
// more), ERR_URL_TIMEOUT, ERR_URL_TOO_LARGE, ERR_URL_REDIRECTS,
// ERR_URL_FAILED (anything else, such as a refused connection).

// The pixel size of the picture at `url`, read from its header as it
// arrives (GIF, PNG, JPEG, BMP); the transfer stops once the size is known.
// Width and height are 0 unless the answer is NOERROR; ERR_IMAGE_FORMAT when
// the file is no picture of those kinds.
[[nodiscard]] STATUS GetImageSizeFromURL(const char* url, uint16_t* width, uint16_t* height);

// Hands the file at `url` block by block to `write`, which may stop the
// transfer by answering nonzero (that status is returned). A file that
// passes the size limit stops with ERR_URL_TOO_LARGE: before any block when
// the server states its length, else after the blocks that fit.
using URLDataCallback = STATUS (*)(void* ctx, const void* data, uint32_t length);
[[nodiscard]] STATUS GetDataFromURL(const char* url, URLDataCallback write, void* ctx);

}  // namespace plat
