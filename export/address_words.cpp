// Header texts as encoded words: a header carries only ASCII, so a word of
// a text, a display name or a name without an address that holds other
// characters goes as one "=?UTF-8?B?...?=" word of its UTF-8 text.
#include <string>
#include <string_view>

#include "export/mime_export.h"
#include "session/session.h"

namespace {

constexpr char kBlanks[] = " \t";

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A quoted display name without its quotes and escapes.
std::string Unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string plain;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\\' && i + 2 < text.size()) ++i;
    plain.push_back(text[i]);
  }
  return plain;
}

// One entry of the list: a display name before an address in angle
// brackets becomes a word; a name without an address becomes one word; an
// address itself stays as it is (a word cannot stand in an address).
std::string EncodedEntry(RAZAviZiredod* session, std::string_view entry) {
  if (IsAscii(entry)) return std::string(entry);
  const size_t start = entry.find_first_not_of(kBlanks);
  const std::string lead(entry.substr(0, start));
  const std::string_view body = Trimmed(entry);
  const size_t open = body.rfind('<');
  if (open != std::string_view::npos && body.back() == '>') {
    const std::string display = Unquoted(Trimmed(body.substr(0, open)));
    if (display.empty() || IsAscii(display)) return std::string(entry);
    return lead + MimeHeaderWord(session, display) + " " + std::string(body.substr(open));
  }
  if (body.find('@') != std::string_view::npos) return std::string(entry);
  return lead + MimeHeaderWord(session, body);
}

}  // namespace

std::string MimeHeaderWord(RAZAviZiredod* session, std::string_view utf8) {
  std::string encoded((utf8.size() + 2) / 3 * 4 + 1, '\0');
  encoded.resize(EncodeBase64(session, encoded.data(), utf8.data(), static_cast<uint32_t>(utf8.size()), nullptr,
                              kBase64CRLF, 0));
  return "=?UTF-8?B?" + encoded + "?=";
}

std::string EncodeHeaderText(RAZAviZiredod* session, std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  const auto word_end = [&](size_t from) {
    const size_t end = utf8.find_first_of(kBlanks, from);
    return end == std::string_view::npos ? utf8.size() : end;
  };
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t word = utf8.find_first_not_of(kBlanks, at);
    if (word == std::string_view::npos) {
      out.append(utf8.substr(at));
      break;
    }
    out.append(utf8.substr(at, word - at));
    size_t end = word_end(word);
    if (IsAscii(utf8.substr(word, end - word))) {
      out.append(utf8.substr(word, end - word));
      at = end;
      continue;
    }
    // The words that follow without ASCII words between join the same
    // encoded word: a reader drops the blanks between two encoded words.
    for (size_t next = utf8.find_first_not_of(kBlanks, end); next != std::string_view::npos;
         next = utf8.find_first_not_of(kBlanks, end)) {
      const size_t next_end = word_end(next);
      if (IsAscii(utf8.substr(next, next_end - next))) break;
      end = next_end;
    }
    out += MimeHeaderWord(session, utf8.substr(word, end - word));
    at = end;
  }
  return out;
}

std::string EncodeAddressNames(RAZAviZiredod* session, std::string_view list) {
  std::string out;
  bool quoted = false;
  int angle = 0;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      ++angle;
    } else if (c == '>' && angle > 0) {
      --angle;
    } else if (c == ',' && angle == 0) {
      out += EncodedEntry(session, list.substr(start, i - start)) + ",";
      start = i + 1;
    }
  }
  return out + EncodedEntry(session, list.substr(start));
}
