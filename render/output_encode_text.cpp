// The text output formats: quoted-printable, formula-language strings, CSV
// fields, JSON strings and iCalendar text. Characters of two or more bytes
// pass whole (quoted-printable writes their bytes as "=XX").
#include <cstdio>

#include "KavelCollection.h"
#include "render/option_flags.h"
#include "render/output_encoders.h"
#include "render/render.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kICSLineOctets = 75;  // RFC 5545: octets of a line before its CR LF

char Hex(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

bool PutHexByte(bounded_out& out, unsigned char byte) {
  const char piece[3] = {'=', Hex(byte >> 4), Hex(byte)};
  return out.Put(piece, 3);
}

bool WritesToFile(const render_info* c) { return c->PartFile || c->OutputFile; }

bool IsLineEnd(char byte) { return byte == '\r' || byte == '\n' || byte == '\0'; }

// Opens a quoted string or field on the value's first block.
bool OpenQuote(render_info* c, bounded_out& out) {
  if (c->DataOutput != 1) return true;
  if (!out.Put('"')) return false;
  c->DataOutput = 0;
  c->DataValueOpen = 1;
  c->DataValueBytes = 0;
  return true;
}

}  // namespace

uint32_t EncodeQuotedPrintableText(render_info* c, const encode_input& in, bounded_out& out) {
  const char* t = in.text;
  uint32_t i = 0;
  while (i < in.length) {
    const uint32_t left = in.length - i;
    const uint32_t n = BlockCharBytes(in.charset, t + i, left);
    const auto byte = static_cast<unsigned char>(t[i]);
    const uint32_t mark = out.used;
    bool ok = true;
    uint32_t taken = n;
    if (n >= 2) {
      for (uint32_t k = 0; k < n && ok; ++k) ok = PutHexByte(out, static_cast<unsigned char>(t[i + k]));
    } else if (byte == '\t' || byte == ' ') {
      // Blanks before a line end (or at the block's end, where the next block
      // may begin with one) are written as =20: decoders drop trailing blanks.
      const bool at_line_end = left == 1 || IsLineEnd(t[i + 1]);
      const uint16_t count = byte == '\t' ? (c->PreserveTabs ? c->PreserveTabs : 1) : 1;
      for (uint16_t k = 0; k + 1 < count && ok; ++k) ok = out.Put(' ');
      ok = ok && (at_line_end ? out.Put("=20", 3) : out.Put(' '));
    } else if (byte == 'F' && left >= 5 && t[i + 1] == 'r' && t[i + 2] == 'o' && t[i + 3] == 'm' &&
               t[i + 4] == ' ') {
      ok = out.Put("=46rom", 6);
      taken = 4;
    } else if ((byte >= 0x21 && byte <= 0x3C) || (byte >= 0x3E && byte <= 0x7E)) {
      ok = out.Put(static_cast<char>(byte));
    } else if (byte == '\0') {
      ok = WritesToFile(c) ? out.Put('\n') : out.Put("\r\n", 2);
    } else if (byte == '\r' && c->OutputFile) {
      // dropped: the file's lines end in LF
    } else if (byte == '\r' || byte == '\n') {
      ok = out.Put("\r\n", 2);
      if (byte == '\r' && left >= 2 && t[i + 1] == '\n') taken = 2;
    } else {
      // "=" among them: it is content (soft line breaks are the wrapper's).
      ok = PutHexByte(out, byte);
    }
    if (!ok) {
      out.used = mark;
      return i;
    }
    i += taken;
  }
  return i;
}

uint32_t EncodeFormulaText(render_info* c, const encode_input& in, bounded_out& out) {
  if (!OpenQuote(c, out)) return 0;
  uint32_t i = 0;
  while (i < in.length) {
    const uint32_t n = BlockCharBytes(in.charset, in.text + i, in.length - i);
    const char byte = in.text[i];
    bool ok;
    if (n == 1 && (byte == '"' || byte == '\\')) {
      const char piece[2] = {'\\', byte};
      ok = out.Put(piece, 2);
    } else {
      ok = out.Put(in.text + i, n);
    }
    if (!ok) return i;
    i += n;
  }
  return i;
}

uint32_t EncodeCSVText(render_info* c, const encode_input& in, bounded_out& out) {
  KavelCollection* collection = c->CollectionBeingExported;
  const bool limited = c->OutputFormat & CSVFieldSizeLimit;
  if (limited && collection->Error == kStatusCSVFieldCut) return in.length;
  if (!OpenQuote(c, out)) return 0;
  uint32_t i = 0;
  while (i < in.length) {
    const uint32_t n = BlockCharBytes(in.charset, in.text + i, in.length - i);
    const bool quote = n == 1 && in.text[i] == '"';
    const uint32_t piece = quote ? 2 : n;
    // The limit counts the whole field, over all its blocks.
    if (limited && c->DataValueBytes + piece > kCSVFieldContentLimit) {
      // The field is cut here; its later blocks write nothing.
      collection->Error = kStatusCSVFieldCut;
      return in.length;
    }
    if (!(quote ? out.Put("\"\"", 2) : out.Put(in.text + i, n))) return i;
    c->DataValueBytes += piece;
    i += n;
  }
  return i;
}

uint32_t EncodeJSONText(render_info* c, const encode_input& in, bounded_out& out) {
  bool opened_here = false;
  if (c->DataOutput == 1 && c->CollectionBeingExported) {
    if (!OpenQuote(c, out)) return 0;
    opened_here = true;
  }
  // A quote that begins the run's output is the caller's opening quote; a
  // quote that begins any later block is content.
  const bool first_quote_raw = c->EncodedBlocks == 0 && !opened_here;
  uint32_t i = 0;
  while (i < in.length) {
    const uint32_t n = BlockCharBytes(in.charset, in.text + i, in.length - i);
    bool ok;
    if (n >= 2) {
      ok = out.Put(in.text + i, n);
    } else {
      const auto byte = static_cast<unsigned char>(in.text[i]);
      char piece[8];
      uint32_t size = 2;
      piece[0] = '\\';
      switch (byte) {
        case 8: piece[1] = 'b'; break;
        case 9: piece[1] = 't'; break;
        case 10: piece[1] = 'n'; break;
        case 12: piece[1] = 'f'; break;
        case 13: piece[1] = 'r'; break;
        case '"':
        case '/':
        case '\\':
          piece[1] = static_cast<char>(byte);
          if (byte == '"' && i == 0 && first_quote_raw) piece[0] = '"', size = 1;
          break;
        default:
          if (byte < 0x20) {
            size = static_cast<uint32_t>(std::snprintf(piece, sizeof piece, "\\u%04x", byte));
          } else {
            piece[0] = static_cast<char>(byte);
            size = 1;
          }
      }
      ok = out.Put(piece, size);
    }
    if (!ok) return i;
    i += n;
  }
  return i;
}

uint32_t EncodeICSText(render_info* c, const encode_input& in, bounded_out& out) {
  const bool plain = c->Flavour == FlavourPlain;
  uint32_t column = c->ICSColumn;
  if (c->DataOutput == 1) {
    column = plain ? 13 : 30;
    c->DataOutput = 0;
  }
  // Lines are counted in octets and folded before they pass 75 (RFC 5545);
  // a multibyte character is never split by a fold.
  auto put = [&](const char* piece, uint32_t size) {
    if (column + size > kICSLineOctets) {
      if (!out.Put("\r\n ", 3)) return false;
      column = 1;
    }
    if (!out.Put(piece, size)) return false;
    column += size;
    return true;
  };
  uint32_t i = 0;
  while (i < in.length) {
    const uint32_t n = BlockCharBytes(in.charset, in.text + i, in.length - i);
    const uint32_t mark = out.used;
    const uint32_t column_before = column;
    bool ok = true;
    if (n >= 2) {
      ok = put(in.text + i, n);
    } else {
      const char byte = in.text[i];
      switch (byte) {
        case ':':
          // Every colon begins a folded line.
          ok = out.Put("\r\n :", 4);
          column = 2;
          break;
        case '\n': ok = put("\\n", 2); break;
        case '\r':
          // CR LF is one line end; a CR alone is one too.
          if (!(i + 1 < in.length && in.text[i + 1] == '\n')) ok = put("\\n", 2);
          break;
        case '\t': ok = put("\t", 1); break;
        case ',':
        case ';':
        case '\\':
          if (plain) {
            const char piece[2] = {'\\', byte};
            ok = put(piece, 2);
          } else {
            ok = put(&byte, 1);
          }
          break;
        default:
          // Control characters have no place in iCalendar text.
          if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) ok = put(&byte, 1);
      }
    }
    if (!ok) {
      out.used = mark;
      c->ICSColumn = static_cast<uint16_t>(column_before);
      return i;
    }
    i += n;
  }
  c->ICSColumn = static_cast<uint16_t>(column);
  return i;
}
