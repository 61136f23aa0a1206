// Bitmaps converted into GIF files and into image records, pictures and
// buffers written to files, CD-record files of image filters rewritten
// around the image's own bytes, remote pictures fetched into a named cache,
// and image resource notes created and written out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "copy/copy.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/bitmap.h"
#include "platform/design.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "rtitem/image_resource_records.h"
#include "session/design_copy.h"
#include "session/image_resource.h"
#include "tests/copy/picture_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace picturetest {
namespace {

using testsupport::FileSizeLimit;
using testsupport::RecordNodeList;

// The records of a bitmap group, split from the encoder's stream.
std::vector<Bytes> BitmapRecords(uint32_t width, uint32_t height, uint32_t seed) {
  plat::bitmap::IndexedImage image;
  image.width = width;
  image.height = height;
  // The first component runs through 0 to 255, so no two palette entries are alike.
  for (int i = 0; i < 256; ++i) image.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
  std::mt19937 random(seed);
  image.pixels.resize(size_t(width) * height);
  // Random pixels hardly compress, which is how a 160 x 120 image yields a GIF larger than one
  // segment. The seed makes the same arguments give the same image.
  for (uint8_t& p : image.pixels) p = uint8_t(random());
  std::vector<uint8_t> stream;
  plat::bitmap::EncodeBitmap(image, &stream);
  std::vector<Bytes> records;
  // Six bytes, the signature word and the length dword, must be there before the length can be
  // read.
  for (size_t at = 0; at + 6 <= stream.size();) {
    const uint32_t length = ReadDword(stream.data() + at + 2);
    records.emplace_back(stream.begin() + long(at), stream.begin() + long(at + length));
    // Records start at even offsets in the stream. One of 39 bytes is followed by a filler byte,
    // so the next starts 40 further on; the filler is not part of the copied record.
    at += length + (length & 1);
  }
  return records;
}

// A record made of its six-byte header alone, with the length dword counting just those six bytes.
Bytes UnusedRecord() {
  Bytes r(6, 0);
  r[0] = uint8_t(kSigBitmapTransparency);
  WriteDword(r.data() + 2, 6);
  return r;
}

// Builds a zeroed record and then sets single words by byte offset. The length includes the six
// header bytes, so offsets must lie between 6 and length - 2 to leave the header intact and stay
// inside the record.
Bytes Record(uint16_t signature, uint32_t length, std::initializer_list<std::pair<size_t, uint16_t>> words = {}) {
  Bytes r(length, 0);
  WriteWord(r.data(), signature);
  WriteDword(r.data() + 2, length);
  for (auto [at, value] : words) WriteWord(r.data() + at, value);
  return r;
}

// The word at 6 keeps the true size and the word at 8 the padded one: 5 bytes of data give a
// record of 16 bytes with 5 and 6 in those words.
Bytes SegmentOf(const Bytes& data) {
  const uint32_t even = uint32_t(data.size() + (data.size() & 1));
  Bytes r = Record(kSigImageSegment, 10 + even, {{6, uint16_t(data.size())}, {8, uint16_t(even)}});
  std::copy(data.begin(), data.end(), r.begin() + 10);
  return r;
}

class ImageFiles : public PictureTest {
 protected:
  void SetUp() override { UseRecords(enginetest::CdStream::TextParagraphs({"own"})); }
};

TEST_F(ImageFiles, BitmapBecomesTheSameGifInAFileAndInImageRecords) {
  RecordNodeList list(BitmapRecords(160, 120, 7));
  const std::string path = data_dir().File("bitmap.gif");
  ASSERT_EQ(ConvertBitmapToFile(item_.get(), path.c_str(), list.first()), 0);
  const Bytes gif = ReadFile(path);
  ASSERT_GT(gif.size(), 10240u) << "noise makes a GIF of several segments";
  EXPECT_EQ(Bytes(gif.begin(), gif.begin() + 3), (Bytes{'G', 'I', 'F'}));
  // A GIF keeps its screen width and height at offsets 6 and 8, low byte first, so the file's own
  // header is checked and not just its first letters.
  EXPECT_EQ(Word(gif, 6), 160);
  EXPECT_EQ(Word(gif, 8), 120);

  rtaction_info* c = Context();
  ASSERT_EQ(ConvertBitmapToMemory(c, list.first()), 0);
  const std::vector<Out> out = Output();
  ASSERT_FALSE(out.empty());
  const Bytes& header = out[0].bytes;
  EXPECT_EQ(out[0].type, kSigImageHeader);
  EXPECT_EQ(Word(header, 6), 1);
  EXPECT_EQ(Word(header, 8), 160);
  EXPECT_EQ(Word(header, 10), 120);
  EXPECT_EQ(Dword(header, 12), gif.size());
  // This rounds up to the number of segments: 25,000 bytes would give 35,239 / 10,240 = 3.
  EXPECT_EQ(Dword(header, 16), (gif.size() + 10239) / 10240);
  Bytes data;
  std::vector<uint32_t> sizes;
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_EQ(out[i].type, kSigImageSegment);
    sizes.push_back(Word(out[i].bytes, 6));
    // The data starts at 10 and its length comes from the word at 6, so the filler byte of an odd
    // last segment does not get into the comparison.
    data.insert(data.end(), out[i].bytes.begin() + 10, out[i].bytes.begin() + 10 + sizes.back());
  }
  EXPECT_EQ(data, gif);
  // Only the last segment may be short. Readers that move through the segments in steps of 10,240
  // depend on this.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 10240u);
  EXPECT_EQ(sizes.back(), gif.size() - 10240 * (sizes.size() - 1));
}

// A bitmap picture goes through one part file, as a stored picture does: a
// file name long enough that one part name beside it fits but two nested
// ones would not still gets the GIF.
TEST_F(ImageFiles, BitmapPictureWrittenThroughOnePartFile) {
  RecordNodeList list(BitmapRecords(16, 12, 3));
  const std::string plain = data_dir().File("plain.gif");
  ASSERT_EQ(ConvertBitmapToFile(item_.get(), plain.c_str(), list.first()), 0);
  // The name has 214 characters, which leaves 41 up to the 255 that common file systems allow for
  // one name.
  const std::string path = data_dir().File(std::string(210, 'p') + ".gif");
  ASSERT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), list.first()), 0);
  EXPECT_EQ(ReadFile(path), ReadFile(plain));
  for (const auto& entry : std::filesystem::directory_iterator(data_dir().path()))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(ImageFiles, UnusedBitmapRecordIsPassedOverByTheFileFormOnly) {
  std::vector<Bytes> records = BitmapRecords(8, 8, 1);
  // The extra record goes directly behind the first record of the group, inside the bitmap and not
  // before it.
  records.insert(records.begin() + 1, UnusedRecord());
  RecordNodeList list(records);
  const std::string path = data_dir().File("small.gif");
  EXPECT_EQ(ConvertBitmapToFile(item_.get(), path.c_str(), list.first()), 0);
  EXPECT_FALSE(ReadFile(path).empty());
  // The message handler is a plain function pointer, so its lambda cannot capture anything and
  // needs a static list. A static outlives the test, hence the clear before use in case the test
  // is repeated in one process.
  static std::vector<std::string> shown;
  shown.clear();
  plat::SetHostMessageHandler([](const char* text, uint16_t) -> plat::STATUS {
    shown.emplace_back(text);
    return 0;
  });
  EXPECT_EQ(ConvertBitmapToMemory(Context(), list.first()), 1173);
  // The handler is taken out before the checks, so that messages from later tests do not land in
  // this list.
  plat::SetHostMessageHandler(nullptr);
  EXPECT_TRUE(Output().empty());
  ASSERT_EQ(shown.size(), 1u) << "the failure is reported";
  // An rfind limited to position 0 asks whether the text starts with the prefix. The prefix is 7
  // characters long, so a size above 7 means that something follows it.
  EXPECT_EQ(shown[0].rfind("TARNO: ", 0), 0u) << shown[0];
  EXPECT_GT(shown[0].size(), 7u) << "with the platform's text for the status";
}

TEST_F(ImageFiles, ConversionRefusals) {
  std::vector<Bytes> bitmap = BitmapRecords(8, 8, 2);
  // The node handed over is index 1, a proper bitmap start. It is refused because of the record in
  // front of it, so the conversion has to look backwards in the list as well as forwards.
  RecordNodeList after_link({Record(kSigStorageLink, 30), bitmap[0], bitmap[1], bitmap[2]});
  RecordNodeList not_bitmap({Record(kSigImageHeader, 28)});
  const std::string path = data_dir().File("x.gif");
  EXPECT_EQ(ConvertBitmapToFile(item_.get(), path.c_str(), after_link[1]), 1028);
  EXPECT_EQ(ConvertBitmapToFile(item_.get(), path.c_str(), not_bitmap.first()), 1028);
  EXPECT_EQ(ConvertBitmapToMemory(Context(), not_bitmap.first()), 1028);
  RecordNodeList header_only({bitmap[0]});
  EXPECT_EQ(ConvertBitmapToMemory(Context(), header_only.first()), 257) << "no segment: nothing is run or converted";
  EXPECT_TRUE(Output().empty());
  RecordNodeList bitmap_list(bitmap);
  // The records are good here and only the folder is absent. The test asks for some failure, not
  // for a particular status.
  EXPECT_NE(ConvertBitmapToFile(item_.get(), data_dir().File("no/such/folder.gif").c_str(), bitmap_list.first()), 0);
}

TEST_F(ImageFiles, PictureWrittenAsStoredOrRefused) {
  const Bytes png = Png(5, 6, 15000);
  Bytes pre = Record(kSigImageExtension, 20);
  pre[0] = uint8_t(kSigImageExtension);
  // This turns the record into the short form: the byte after the signature now holds the length,
  // 20, as it holds 2 in the paragraph records. The writer has to step over both forms to reach
  // the segments.
  pre[1] = 20;
  RecordNodeList list({Bytes{uint8_t(kSigParagraph), 2}, Record(kSigGraphic, 28), Record(kSigImageHeader, 28), pre,
                       SegmentOf(Bytes(png.begin(), png.begin() + 10240)), SegmentOf(Bytes(png.begin() + 10240, png.end())),
                       Bytes{uint8_t(kSigParagraph), 2}});
  const std::string path = data_dir().File("out.png");
  // The image header here declares a size of 0, yet all 15,000 bytes arrive, so the writer goes by
  // the segments and not by the header.
  ASSERT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), list[1]), 0);
  EXPECT_EQ(ReadFile(path), png);
  EXPECT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), list[0]), 1028) << "a paragraph first";
  EXPECT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), list[6]), 1028) << "the end of the list";
  // Two kinds of failure stay apart: 1028 for records that are no picture, 0xFFFF for a file that
  // cannot be written.
  EXPECT_EQ(WriteGraphicToFile(item_.get(), data_dir().File("no/such/out.png").c_str(), list[1]), 0xFFFF);
  RecordNodeList header_alone({Record(kSigImageHeader, 28), Bytes{uint8_t(kSigParagraph), 2}});
  EXPECT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), header_alone.first()), 1028);
}

TEST_F(ImageFiles, BufferWrites) {
  const std::string path = data_dir().File("buffer.bin");
  EXPECT_EQ(WriteBufferToFile(path.c_str(), "abc", 3), 0);
  EXPECT_EQ(ReadFile(path), (Bytes{'a', 'b', 'c'}));
  // A null buffer is accepted together with length 0, and the file that stood there becomes empty
  // rather than being left alone.
  EXPECT_EQ(WriteBufferToFile(path.c_str(), nullptr, 0), 0);
  EXPECT_TRUE(ReadFile(path).empty());
  EXPECT_EQ(WriteBufferToFile(data_dir().File("no/such/buffer.bin").c_str(), "abc", 3), 0xFFFF);
}

// A filter's CD-record file at the path: the type word, a graphic record of
// version 1 (answered), a bitmap header of 321 x 123 and bytes that stand for
// the bitmap's segments.
Bytes WriteFilterFile(const std::string& path) {
  Bytes filter_bytes{1, 0};
  Bytes graphic = Record(kSigGraphic, 28);
  graphic[24] = 1;
  Bytes bitmap = Record(kSigBitmapHeader, 38, {{22, 321}, {24, 123}});
  // Record() wrote the whole signature word. Clearing the high byte leaves the low byte alone to
  // identify the record, with the length still in the dword at 2.
  bitmap[1] = 0;
  filter_bytes.insert(filter_bytes.end(), graphic.begin(), graphic.end());
  filter_bytes.insert(filter_bytes.end(), bitmap.begin(), bitmap.end());
  filter_bytes.insert(filter_bytes.end(), 500, 0x33);  // the bitmap's segments: not copied
  WriteFile(path, filter_bytes);
  // The graphic is returned as written, so that a test can change the one byte it expects to
  // differ and compare the rest.
  return graphic;
}

// A writer that fails part way leaves the file that stood at its path as it
// was, and no part file beside it.
TEST_F(ImageFiles, AWriteThatFailsPartWayLeavesTheOldFile) {
  const Bytes png = Png(5, 6, 15000);
  RecordNodeList picture({Record(kSigGraphic, 28), Record(kSigImageHeader, 28),
                          SegmentOf(Bytes(png.begin(), png.begin() + 10240)),
                          SegmentOf(Bytes(png.begin() + 10240, png.end())), Bytes{uint8_t(kSigParagraph), 2}});
  const Bytes big(4096, 'x');
  const std::string filter = data_dir().File("filter.cd");
  const std::string image = data_dir().File("photo.jpg");
  WriteFilterFile(filter);
  WriteFile(image, Jpeg(10, 10, 2000));
  const struct {
    const char* name;
    plat::STATUS failure;
    // Each writer runs twice on the same path, first under the limit and then without it, so it
    // must not use up anything it captured.
    std::function<plat::STATUS(const char*)> write;
  } writers[] = {
      {"buffer", 0xFFFF,
       [&](const char* path) { return plat::STATUS(WriteBufferToFile(path, big.data(), uint16_t(big.size()))); }},
      {"picture", 0xFFFF, [&](const char* path) { return WriteGraphicToFile(item_.get(), path, picture[0]); }},
      {"filter file", 1028,
       [&](const char* path) { return RewriteFilterGraphicFile(image.c_str(), filter.c_str(), path, 2); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const std::filesystem::path folder = data_dir().File(w.name);
    // Each writer gets a folder of its own. The file count below can then be exactly 1,
    // undisturbed by the filter and image files or by another writer's output.
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "out.bin").string();
    // The old content is written before the limit is set and is only 3 bytes, so a finished
    // replacement is easily told from it by its size.
    ASSERT_EQ(WriteBufferToFile(path.c_str(), "old", 3), 0);
    plat::STATUS status = 0;
    {
      // The limit lives in its own block, so it ends before the checks and before the second
      // write. Held any longer, it would make that write fail too.
      FileSizeLimit limit(16);
      status = w.write(path.c_str());
    }
    EXPECT_EQ(status, w.failure);
    EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1) << "a part file was left";
    // The same call now succeeds, which shows that the failure above came from the limit and not
    // from the arguments.
    ASSERT_EQ(w.write(path.c_str()), 0);
    EXPECT_GT(ReadFile(path).size(), 3u);
  }
}

TEST_F(ImageFiles, FilterFileRewrittenAroundTheImage) {
  const std::string filter = data_dir().File("filter.cd");
  const std::string made = data_dir().File("made.cd");
  const std::string image = data_dir().File("photo.jpg");
  const Bytes graphic = WriteFilterFile(filter);
  const Bytes jpeg = Jpeg(10, 10, 25000);
  WriteFile(image, jpeg);
  ASSERT_EQ(RewriteFilterGraphicFile(image.c_str(), filter.c_str(), made.c_str(), 2), 0);
  const Bytes out = ReadFile(made);
  // 2 for the type word, 28 for the graphic, 28 for the image header, 10 in front of each of three
  // segments, and the image: 25,088 in all. The filter's 38-byte bitmap header and the 500 bytes
  // after it are gone.
  ASSERT_EQ(out.size(), 2 + 28 + 28 + 3 * 10 + 25000u);
  EXPECT_EQ(Word(out, 0), 1);
  Bytes expected_graphic = graphic;
  // The byte at 24 is the only one of the graphic record that the rewrite changes, from 1 to 2.
  expected_graphic[24] = 2;
  EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 30), expected_graphic);
  const size_t h = 30;
  EXPECT_EQ(Word(out, h), kSigImageHeader);
  EXPECT_EQ(Word(out, h + 6), 2);
  // The size is the one in the filter's bitmap header, 321 x 123, and not the 10 x 10 of the JPEG.
  // The type at 6 is the last argument of the call.
  EXPECT_EQ(Word(out, h + 8), 321);
  EXPECT_EQ(Word(out, h + 10), 123);
  EXPECT_EQ(Dword(out, h + 12), 25000u);
  EXPECT_EQ(Dword(out, h + 16), 3u);
  size_t at = h + 28;
  Bytes data;
  // 10,240 + 10,240 + 4,520 = 25,000. All three are even, so there is no filler and each record is
  // exactly 10 bytes longer than its data.
  for (uint32_t size : {10240u, 10240u, 4520u}) {
    EXPECT_EQ(Word(out, at + 6), size);
    EXPECT_EQ(Dword(out, at + 2), 10 + size);
    data.insert(data.end(), out.begin() + long(at + 10), out.begin() + long(at + 10 + size));
    at += 10 + size;
  }
  EXPECT_EQ(data, jpeg);

  const std::string empty = data_dir().File("empty.jpg");
  WriteFile(empty, {});
  // An image that is absent or empty answers 0xFFFF, while trouble with the filter file answers
  // 1028.
  EXPECT_EQ(RewriteFilterGraphicFile(data_dir().File("none.jpg").c_str(), filter.c_str(), made.c_str(), 2), 0xFFFF);
  EXPECT_EQ(RewriteFilterGraphicFile(empty.c_str(), filter.c_str(), made.c_str(), 2), 0xFFFF);
  EXPECT_EQ(RewriteFilterGraphicFile(image.c_str(), data_dir().File("none.cd").c_str(), made.c_str(), 2), 1028);
  // This overwrites the filter file with its type word and a single further byte, so the calls
  // that need a whole filter file have to come before it.
  WriteFile(filter, Bytes{1, 0, 0x99});
  EXPECT_EQ(RewriteFilterGraphicFile(image.c_str(), filter.c_str(), made.c_str(), 2), 1028) << "a cut filter file";
  EXPECT_EQ(ReadFile(made), out) << "a failed rewrite changed the file made before";
}

// Serves one answer to one request on a local port.
class OneShotServer {
 public:
  explicit OneShotServer(std::string body) : body_(std::move(body)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The address was bound with port 0, which lets the system choose a free port; getsockname
    // then tells which one. Tests running side by side therefore do not compete for a fixed port.
    socklen_t size = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    ::listen(socket_, 1);
    // The thread starts last, when the socket is listening and the port is known. A client can
    // connect as soon as the constructor returns, even if accept has not been reached yet.
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    // The join comes before the close because Serve still uses the socket. It waits for the one
    // connection to be served, so a test that creates a server must also make its request.
    thread_.join();
    ::close(socket_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/picture.gif"; }

 private:
  void Serve() {
    const int client = ::accept(socket_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[1024];
    // The request may arrive in pieces, so the text gathered so far is searched for the blank line
    // that ends the headers, not just the latest piece.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, size_t(got));
    }
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                               "\r\nConnection: close\r\n\r\n" + body_;
    // send may take only part of a large answer, so the loop goes on from the first unsent byte; a
    // result of 0 or less gives up.
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, 0);
      if (n <= 0) break;
      sent += size_t(n);
    }
    ::close(client);
  }

  std::string body_;
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(ImageFiles, RemotePictureLandsInTheNamedCache) {
  // With a proxy set in the environment, the request could go there instead of to the server on
  // the loopback address.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) ::unsetenv(name);
  const Bytes gif = Gif(3, 4, 150000);
  OneShotServer server(std::string(gif.begin(), gif.end()));
  ASSERT_EQ(FetchRemoteImage(&session_, server.Url().c_str()), 0);
  ASSERT_EQ(session_.LengthOfCachedStuff("RemoteImage"), gif.size());
  Bytes cached(gif.size() + 1);
  session_.CopyFromCachedStuff(uint32_t(cached.size()), "RemoteImage", reinterpret_cast<char*>(cached.data()));
  cached.resize(gif.size());
  EXPECT_EQ(cached, gif);
  EXPECT_NE(FetchRemoteImage(&session_, "file:///etc/passwd"), 0) << "only web addresses are fetched";
}

class ImageResources : public PictureTest {
 protected:
  // A picture of `size` bytes in records: graphic (resized 64 x 32), image header, segments.
  std::vector<Bytes> Picture(const Bytes& data) {
    // The display size of 64 x 32 and the flag at 22 are set on purpose, so that a resource test
    // can see them cleared in the stored note.
    std::vector<Bytes> records{Record(kSigGraphic, 28, {{6, 64}, {8, 32}, {22, 1}}),
                               Record(kSigImageHeader, 28, {{6, 1}, {8, 3}, {10, 4}})};
    // Record() sets 16-bit words only, so the 32-bit data size is written afterwards.
    WriteDword(records[1].data() + 12, uint32_t(data.size()));
    for (size_t at = 0; at < data.size(); at += 10240)
      records.push_back(SegmentOf(Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 10240)))));
    return records;
  }
  // A name that is not found fails the expectation and gives 0, so this helper is only for
  // resources that must exist.
  plat::NOTEID Find(const char* name) {
    plat::NOTEID id = 0;
    EXPECT_EQ(plat::DesignLookup(db_.handle(), plat::NOTE_CLASS_FORM, "+i", name, uint16_t(std::strlen(name)), &id), 0);
    return id;
  }
};

TEST_F(ImageResources, PictureSplitIntoItemsOfAtMost49022Bytes) {
  const Bytes gif = Gif(3, 4, 100000);
  RecordNodeList list(Picture(gif));
  ASSERT_EQ(CreateImageResourceNote("pic.gif", list.first(), db_.handle(), 0), 0);
  const plat::NOTEID id = Find("pic.gif");
  ASSERT_NE(id, 0u);
  testsupport::OpenNote note(db_.handle(), id);
  std::vector<size_t> lengths;
  for (const Bytes& value : testsupport::StoredValues(note.handle(), "$ImageData")) lengths.push_back(value.size() - 2);
  // 100,000 bytes make nine segments of 10,240 and one of 7,840, each with 10 bytes in front.
  // After the 28 + 28 bytes of headers four segments fit; a fifth would bring 51,306, over 49,022.
  // The next four make 41,000, and the last two go into a third item. Records are never split
  // between items.
  EXPECT_EQ(lengths, (std::vector<size_t>{28 + 28 + 4 * 10250, 4 * 10250, 10250 + 7850}));
  const Bytes records = testsupport::StoredRecords(note.handle(), "$ImageData");
  EXPECT_EQ(Word(records, 6), 0) << "display width cleared";
  EXPECT_EQ(Word(records, 8), 0);
  EXPECT_EQ(Word(records, 22), 0) << "resized flag cleared";
  uint16_t note_class = 0;
  EXPECT_EQ(plat::NoteGetHeader(note.handle(), plat::NOTE_CLASS, &note_class), 0);
  EXPECT_EQ(note_class, plat::NOTE_CLASS_FORM);

  const std::string path = data_dir().File("resource.gif");
  // Writing the resource back joins the three items again and must give the very bytes that went
  // in.
  ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "pic.gif", path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), gif);
  EXPECT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "none.gif", path.c_str()), kStatusNotFound);
}

TEST_F(ImageResources, ReplaceFlagDecidesAboutAnExistingResource) {
  RecordNodeList first(Picture(Gif(3, 4, 500)));
  RecordNodeList second(Picture(Gif(5, 6, 700)));
  ASSERT_EQ(CreateImageResourceNote("logo", first.first(), db_.handle(), 0), 0);
  const plat::NOTEID original = Find("logo");
  // With the flag at 0 an existing resource is not an error: the answer is 0 although nothing was
  // written, so success alone does not say whose picture is stored.
  EXPECT_EQ(CreateImageResourceNote("logo", second.first(), db_.handle(), 0), 0);
  EXPECT_EQ(Find("logo"), original) << "kept";
  const std::string path = data_dir().File("logo.gif");
  ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), Gif(3, 4, 500));
  ASSERT_EQ(CreateImageResourceNote("logo", second.first(), db_.handle(), 1), 0);
  EXPECT_NE(Find("logo"), original) << "replaced";
  ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), Gif(5, 6, 700));
  // A graphic followed by something other than an image header is no picture, and the replace flag
  // does not change that.
  RecordNodeList not_picture({Record(kSigGraphic, 28), Record(kSigImageExtension, 20)});
  EXPECT_EQ(CreateImageResourceNote("bad", not_picture.first(), db_.handle(), 1), 1028);
}

// A replacement that fails on the way leaves the resource that was there,
// with its picture: a picture holding a record too long for one item is
// refused before anything changes, and so is every allocation failure of
// the replacement, until one goes through whole.
TEST_F(ImageResources, FailedReplacementKeepsTheResource) {
  RecordNodeList first(Picture(Gif(3, 4, 500)));
  ASSERT_EQ(CreateImageResourceNote("logo", first.first(), db_.handle(), 0), 0);
  const std::string path = data_dir().File("logo.gif");
  std::vector<Bytes> too_long = Picture(Gif(5, 6, 700));
  // 50,010 bytes is more than the 49,022 an item takes, while 50,000 still fits the 16-bit size
  // words. The record is well formed and is refused for its length alone.
  too_long.push_back(Record(kSigImageSegment, 50010, {{6, 50000}, {8, 50000}}));
  RecordNodeList long_record(too_long);
  EXPECT_EQ(CreateImageResourceNote("logo", long_record.first(), db_.handle(), 1), 1028);
  // The same picture under a new name: the lookup below must fail, so the refusal has to come
  // before a note is stored.
  EXPECT_EQ(CreateImageResourceNote("long", long_record.first(), db_.handle(), 1), 1028);
  plat::NOTEID id = 0;
  EXPECT_NE(plat::DesignLookup(db_.handle(), plat::NOTE_CLASS_FORM, "+i", "long", 4, &id), 0)
      << "no resource with part of the picture";
  ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), Gif(3, 4, 500));

  RecordNodeList second(Picture(Gif(5, 6, 700)));
  int failures = 0;
  plat::STATUS status = 1;
  // Each round moves the failure one allocation further on, until the replacement gets through
  // without meeting it. The bound of 500 ends the loop if that does not happen, and the status
  // check after it then fails.
  for (uint64_t allowed = 0; status && allowed < 500; ++allowed) {
    plat::ArmAllocFailure(allowed, plat::AllocFailMode::kFail);
    status = CreateImageResourceNote("logo", second.first(), db_.handle(), 1);
    // Disarmed before anything else runs, so that the failure cannot hit the reading that checks
    // the old resource.
    plat::DisarmAllocFailure();
    if (!status) break;
    ++failures;
    SCOPED_TRACE(allowed);
    ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0);
    EXPECT_EQ(ReadFile(path), Gif(3, 4, 500));
  }
  ASSERT_EQ(status, 0);
  // Without this the test would also pass if no allocation had ever been made to fail.
  EXPECT_GT(failures, 0);
  ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), Gif(5, 6, 700));
}

// A name longer than a design title holds (over 65,535 bytes) is never
// taken for the resource its first bytes name: it reads nothing, makes no
// second resource of that name and replaces none, and a copy named by it
// takes no name that is already there.
TEST_F(ImageResources, OverlongNamesLeaveTheResourceTheirStartNamesAlone) {
  RegisterImageResourceRecords();  // as the library's start-up does
  RecordNodeList first(Picture(Gif(3, 4, 500)));
  ASSERT_EQ(CreateImageResourceNote("logo", first.first(), db_.handle(), 0), 0);
  const plat::NOTEID original = Find("logo");
  // The short name finds the picture, so a null answer for the long name below is due to its
  // length and not to a lookup that does not work.
  ASSERT_NE(ImageResource(&session_, db_.handle(), "logo").ImageHeader(), nullptr);
  // 4 + 65,536 = 65,540, which leaves 4 when cut to 16 bits. A length shortened that way would
  // name exactly "logo", the resource that must stay alone.
  const std::string overlong = "logo" + std::string(65536, 'z');
  RecordNodeList second(Picture(Gif(5, 6, 700)));
  struct Case {
    const char* what;
    // Each function returns true when the long name was handled as it should be. The loop then
    // checks after each case that the id and the picture of "logo" are unchanged.
    std::function<bool()> answers_nothing_taken;
  } cases[] = {
      {"read by name", [&] { return ImageResource(&session_, db_.handle(), overlong.c_str()).ImageHeader() == nullptr; }},
      {"created under it, replacing",
       [&] { return CreateImageResourceNote(overlong.c_str(), second.first(), db_.handle(), 1) == kStatusBadArgument; }},
      {"copied under it", [&] {
         plat::NOTEHANDLE source = 0, copy = 0;
         // A failing step returns false and so fails the case, instead of letting it pass with no
         // copy made.
         if (plat::NoteOpen(db_.handle(), original, 0, &source) != 0) return false;
         if (CopyDesignNote(&session_, db_.handle(), source, "+i", overlong.c_str(), &copy) != 0) return false;
         char title[80] = {};
         (void)plat::ItemGetText(copy, "$TITLE", title, sizeof title);
         (void)plat::NoteClose(copy);
         // A copy, unlike the other two cases, does accept the long name but shortens it to its
         // first kDesignNameMax characters. The title buffer must hold that many and the ending
         // zero.
         return std::string(title) == overlong.substr(0, kDesignNameMax);
       }},
  };
  const std::string path = data_dir().File("logo.gif");
  for (const Case& c : cases) {
    EXPECT_TRUE(c.answers_nothing_taken()) << c.what;
    EXPECT_EQ(Find("logo"), original) << c.what;
    ASSERT_EQ(WriteImageResourceToFile(&session_, "", db_.path().c_str(), "logo", path.c_str()), 0) << c.what;
    EXPECT_EQ(ReadFile(path), Gif(3, 4, 500)) << c.what;
  }
}

}  // namespace
}  // namespace picturetest
