/*
 * Tests the thumbnail handler at three levels: its COM objects, the extraction of a preview from a
 * document, and the built program run through a shell. Fixtures encode real PNGs, wrap them in
 * base64 inside a hand-built document, and feed that through an in-memory stream that counts
 * references, reads and bytes. The extraction tests mostly go through one path: get a provider
 * from the class factory, hand it the stream, call GetThumbnail, release it, then check that the
 * stream's count is back to one. The program tests work in a folder of their own and judge exit
 * codes, messages and the files left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "extract.hpp"
#include "shell.hpp"

namespace vx::thumbnail {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// --- fixtures: real PNGs from libpng, documents laid out as the writer lays them out -----------------------

void append_png(png_structp png, png_bytep data, png_size_t size) {
  // libpng delivers its output in many small pieces, so each is appended to the vector that
  // make_png registered as the io pointer.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

using PixelFn = std::function<std::array<std::uint8_t, 4>(std::uint32_t x, std::uint32_t y)>;

// Encodes w x h pixels with the full libpng writer, since the tests need colour types, depths and
// interlacing chosen freely. The pixel function gives four bytes and only the first `channels` are
// used: grey takes the first, grey with alpha the first two. At depth 16 the byte is repeated, so
// 10 is stored as 0x0A0A.
Bytes make_png(std::uint32_t w, std::uint32_t h, int color_type, int depth, const PixelFn& pixel,
               bool interlaced = false) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point; the caller then gets an empty vector,
  // which SampleFormats checks for before it uses the bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_png, nullptr);
  png_set_IHDR(png, info, w, h, depth, color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
  // Palette samples are indexes, not colours. The rows below are filled with 0 for this type, so
  // they stay inside the two entries whatever the pixel function returns.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  const int channels = color_type == PNG_COLOR_TYPE_RGBA         ? 4
                       : color_type == PNG_COLOR_TYPE_RGB        ? 3
                       : color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  const std::size_t bytes_per_sample = depth == 16 ? 2 : 1;
  // Sized in full before the row addresses are taken, so no later growth can leave the pointers
  // dangling while libpng reads them.
  std::vector<Bytes> rows(h, Bytes(std::size_t{w} * channels * bytes_per_sample));
  std::vector<png_bytep> pointers(h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      auto p = pixel(x, y);
      for (int c = 0; c < channels; ++c) {
        for (std::size_t b = 0; b < bytes_per_sample; ++b) {
          rows[y][(x * channels + c) * bytes_per_sample + b] = color_type == PNG_COLOR_TYPE_PALETTE ? 0 : p[c];
        }
      }
    }
    pointers[y] = rows[y].data();
  }
  // Writes the whole picture in one call, which lets libpng run the Adam7 passes itself for the
  // interlaced case.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Red and green tell the pixel's position, blue is fixed at 77, and alpha varies from pixel to
// pixel, being 0 wherever x equals y. A result that kept the stored alpha, or mixed it into the
// colours, would therefore show up in the comparisons.
std::array<std::uint8_t, 4> gradient(std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77, static_cast<std::uint8_t>(x ^ y)};
}

// Standard alphabet with padding. The loop takes whole groups of three and leaves 0, 1 or 2 bytes:
// the single byte 0x4D gives 77 >> 2 = 19, 'T', then its low two bits shifted up, 16, 'Q', then
// "==".
std::string base64(const Bytes& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    // The 24 bits are cut from the top in sixes, with shifts of 18, 12, 6 and 0.
    for (int k = 0; k < 4; ++k) out += a[(v >> (18 - 6 * k)) & 63];
  }
  if (bytes.size() - i == 1) {
    std::uint32_t v = bytes[i] << 16;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    // Two bytes are 16 bits, so three characters carry them, the last with two zero bits at its
    // end, and one '=' fills the group.
    std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The envelope's first members, pretty-printed with two spaces; key_at places the quoted key at that offset
// by lengthening the application name.
std::string make_document(const std::string& thumbnail_member, std::size_t key_at = 0) {
  const std::string head = "{\n  \"format\": \"vextrel\",\n  \"schema_version\": 2,\n  \"application\": \"";
  const std::string tail = "\",\n  ";
  std::string app = "Vextrel 0.3.213";
  // The head is 66 bytes and the tail 5, so a key at 4085 needs a name of 4085 - 66 - 5 = 4014
  // characters. key_at must be at least 71, as the subtraction is unsigned; 0 keeps the ordinary
  // name.
  if (key_at != 0) app.assign(key_at - head.size() - tail.size(), 'v');
  return head + app + tail + thumbnail_member +
         ",\n  \"document\": {\n    \"parts\": []\n  },\n  \"history\": {}\n}\n";
}

std::string thumbnail_member(const Bytes& png) { return "\"thumbnail\": \"" + base64(png) + "\""; }

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A stream over bytes in memory that lives on the test's stack: Release only counts and does not
// delete, so the count can still be read once the handler has let go. `piece` caps what one Read
// delivers, and the public fields are either switches for faults or records of use.
class MemoryStream final : public IStream {
 public:
  explicit MemoryStream(Bytes data, std::size_t piece = kReadChunk) : data_(std::move(data)), piece_(piece) {}
  HRESULT QueryInterface(const Guid*, void** ppv) noexcept override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() noexcept override { return ++count; }
  ULONG Release() noexcept override {
    ++releases;
    return --count;
  }
  HRESULT Read(void* buffer, ULONG size, ULONG* read) noexcept override {
    ++reads;
    if (fail_with != S_OK) return fail_with;
    // The smallest of what was asked for, what a piece allows and what is left; at the end of the
    // data this is 0.
    const std::size_t n = std::min({std::size_t{size}, piece_, data_.size() - at});
    if (n > 0) std::memcpy(buffer, data_.data() + at, n);
    at += n;
    *read = static_cast<ULONG>(claim_more ? size + 1 : n);
    // A piece shorter than the request reports S_FALSE with bytes delivered, just as the end of
    // the data does. A reader that took S_FALSE for the end would stop after the first piece.
    return n < size ? S_FALSE : S_OK;
  }
  // Starts at the test's own reference, so a handler that balances its calls brings it back to 1.
  std::atomic<ULONG> count{1};
  int releases = 0;
  int reads = 0;
  // Doubles as the number of bytes handed out, which shows where the handler stopped reading.
  std::size_t at = 0;
  // Anything but S_OK is returned at once, with the buffer and the byte count left unwritten.
  HRESULT fail_with = S_OK;
  // Reports one byte more than was asked for, while the copy itself stays within the buffer.
  bool claim_more = false;

 private:
  Bytes data_;
  std::size_t piece_;
};

// The caller owns the one reference returned. The factory is released first, so the provider has
// to work without it. The checks are EXPECT because gtest's ASSERT cannot be used in a function
// that returns a value.
IThumbnailProvider* new_provider() {
  IClassFactory* factory = nullptr;
  EXPECT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  IThumbnailProvider* provider = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, &IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)), S_OK);
  factory->Release();
  return provider;
}

// The interface asked for here is given back at once; the stream stays with the handler through
// the handler's own reference. Mode 0 asks for reading.
void initialize(IThumbnailProvider* provider, IStream* stream) {
  IInitializeWithStream* init = nullptr;
  ASSERT_EQ(provider->QueryInterface(&IID_IInitializeWithStream, reinterpret_cast<void**>(&init)), S_OK);
  EXPECT_EQ(init->Initialize(stream, 0), S_OK);
  init->Release();
}

// Start values are ones a successful call replaces. An alpha of 99 in particular shows whether
// GetThumbnail wrote to its output, and the bitmap is freed through delete_bitmap as the handler's
// caller must do.
struct Outcome {
  HRESULT hr = E_FAIL;
  std::unique_ptr<Bitmap, void (*)(HBITMAP)> bitmap{nullptr, delete_bitmap};
  std::uint32_t alpha = 99;
  int reads = 0;
  std::size_t bytes_read = 0;
};

// One full pass on a fresh handler. The stream is a local, so the provider must be released before
// the function returns; the bitmap belongs to the outcome and outlives both.
Outcome thumbnail_of(const Bytes& file, std::uint32_t cx, std::size_t piece = kReadChunk) {
  MemoryStream stream(file, piece);
  IThumbnailProvider* provider = new_provider();
  initialize(provider, &stream);
  Outcome out;
  HBITMAP bitmap = nullptr;
  out.hr = provider->GetThumbnail(cx, &bitmap, &out.alpha);
  out.bitmap.reset(bitmap);
  provider->Release();
  out.reads = stream.reads;
  out.bytes_read = stream.at;
  // Holds for failed extractions too: the handler may not keep or lose a reference on the way out.
  EXPECT_EQ(stream.count, 1u);
  return out;
}

// --- the class factory and the handler's interfaces --------------------------------------------------------

TEST(ThumbnailServer, ClassObjectAnswers) {
  // An address that no call would return, so the checks can tell an output left alone from one set
  // to null. A null interface id leaves it alone; an unknown class or interface clears it.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, nullptr, &out), E_POINTER);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(DllGetClassObject(nullptr, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  Guid other = CLSID_ThumbnailHandler;
  // One bit in the last byte of the id, so a comparison that stopped short of the end would accept
  // it.
  other.data4[7] ^= 1;
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(DllGetClassObject(&other, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(0x1);
  // The class is right, but the class object is only the factory; a provider has to come from
  // CreateInstance.
  EXPECT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IThumbnailProvider, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  IClassFactory* factory = nullptr;
  ASSERT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->AddRef(), 2u);
  EXPECT_EQ(factory->Release(), 1u);
  EXPECT_EQ(factory->LockServer(true), S_OK);

  // Any non-null object will do as the outer one, since aggregation is refused whatever it is.
  MemoryStream outer_object(Bytes{});
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->CreateInstance(&outer_object, &IID_IThumbnailProvider, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, nullptr, &out), E_POINTER);
  EXPECT_EQ(factory->CreateInstance(nullptr, &IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Reaching 0 shows that neither the lock nor the refused creations left a reference on the
  // factory.
  EXPECT_EQ(factory->Release(), 0u);
  // S_FALSE asks the host to keep the module loaded; the lock taken above has not been undone.
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
}

// Asks both objects for the same ids, then follows the handler from one interface to the next and
// counts its references down to zero at the end.
TEST(ThumbnailServer, InterfaceTables) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* handler = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, &IID_IUnknown, reinterpret_cast<void**>(&handler)), S_OK);

  struct Row {
    const Guid* iid;
    bool factory_has;
    bool handler_has;
  };
  // The factory and the handler share the three general interfaces and differ in the rest. The
  // last row passes a class id where an interface id belongs, which both must refuse.
  const Row rows[] = {
      {&IID_IUnknown, true, true},
      {&IID_IInspectable, true, true},
      {&IID_IAgileObject, true, true},
      {&IID_IClassFactory, true, false},
      {&IID_IInitializeWithStream, false, true},
      {&IID_IThumbnailProvider, false, true},
      {&CLSID_ThumbnailHandler, false, false},
  };
  for (const Row& row : rows) {
    for (IUnknown* object : {static_cast<IUnknown*>(factory), handler}) {
      const bool expected = object == handler ? row.handler_has : row.factory_has;
      void* out = reinterpret_cast<void*>(0x1);
      const HRESULT hr = object->QueryInterface(row.iid, &out);
      EXPECT_EQ(hr, expected ? S_OK : E_NOINTERFACE) << row.iid->data1;
      if (expected) {
        ASSERT_NE(out, nullptr);
        // One reference held by the test, one from the query, one from this call: 3. The two
        // releases that follow bring the object back to 1 for the next row.
        EXPECT_EQ(object->AddRef(), 3u);  // the answer carried one new reference
        object->Release();
        // COM interfaces all begin with the three methods of IUnknown, so the untyped answer can
        // be released through it whichever interface was asked for.
        static_cast<IUnknown*>(out)->Release();
      } else {
        EXPECT_EQ(out, nullptr);
      }
    }
  }
  EXPECT_EQ(handler->QueryInterface(nullptr, nullptr), E_POINTER);

  // Every path to IUnknown gives the one identity pointer.
  IInitializeWithStream* init = nullptr;
  ASSERT_EQ(handler->QueryInterface(&IID_IInitializeWithStream, reinterpret_cast<void**>(&init)), S_OK);
  IThumbnailProvider* provider = nullptr;
  ASSERT_EQ(init->QueryInterface(&IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)), S_OK);
  IUnknown* identity = nullptr;
  ASSERT_EQ(provider->QueryInterface(&IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, handler);
  // The two interfaces sit at different addresses in one object, so comparing their pointers says
  // nothing about identity; only the answers for IUnknown can be compared.
  EXPECT_NE(static_cast<void*>(init), static_cast<void*>(provider));

  IInspectable* inspectable = nullptr;
  ASSERT_EQ(handler->QueryInterface(&IID_IInspectable, reinterpret_cast<void**>(&inspectable)), S_OK);
  // The outputs start at values the calls must overwrite: an empty list, no name and trust level 0
  // are real answers, not variables left as they were.
  ULONG count = 7;
  Guid* iids = reinterpret_cast<Guid*>(0x1);
  EXPECT_EQ(inspectable->GetIids(&count, &iids), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(iids, nullptr);
  const char16_t* name = u"x";
  EXPECT_EQ(inspectable->GetRuntimeClassName(&name), S_OK);
  EXPECT_EQ(name, nullptr);
  std::int32_t level = 5;
  EXPECT_EQ(inspectable->GetTrustLevel(&level), S_OK);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(inspectable->GetIids(nullptr, &iids), E_POINTER);
  EXPECT_EQ(inspectable->GetRuntimeClassName(nullptr), E_POINTER);
  EXPECT_EQ(inspectable->GetTrustLevel(nullptr), E_POINTER);

  // Gives back the four references the queries above added. The handler's own is then the last, so
  // its release returns 0.
  for (IUnknown* p : {static_cast<IUnknown*>(inspectable), identity, static_cast<IUnknown*>(provider),
                      static_cast<IUnknown*>(init)}) {
    p->Release();
  }
  EXPECT_EQ(handler->Release(), 0u);
  EXPECT_EQ(factory->Release(), 0u);
}

// Initialize may be called again on the same handler: the new stream replaces the old one, and
// each stream is released exactly once.
TEST(ThumbnailServer, StreamSlotHoldsOneReference) {
  MemoryStream first(Bytes{});
  MemoryStream second(Bytes{});
  IThumbnailProvider* provider = new_provider();
  IInitializeWithStream* init = nullptr;
  ASSERT_EQ(provider->QueryInterface(&IID_IInitializeWithStream, reinterpret_cast<void**>(&init)), S_OK);
  EXPECT_EQ(init->Initialize(&first, 0), S_OK);
  // The test's reference and the handler's.
  EXPECT_EQ(first.count, 2u);
  // Refused before the slot is touched, so the first stream is still held.
  EXPECT_EQ(init->Initialize(nullptr, 0), E_POINTER);
  EXPECT_EQ(first.count, 2u);
  EXPECT_EQ(init->Initialize(&second, 0), S_OK);
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(first.count, 1u);
  EXPECT_EQ(first.reads, 0);  // not read when handed over
  init->Release();
  // The initializer interface was released just above, so this is the handler's last reference;
  // its end must let go of the second stream as well.
  EXPECT_EQ(provider->Release(), 0u);
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(second.count, 1u);
}

// --- extraction through GetThumbnail -----------------------------------------------------------------------

TEST(ThumbnailExtraction, PreviewBecomesTopDownOpaqueBitmap) {
  const Bytes png = make_png(256, 256, PNG_COLOR_TYPE_RGBA, 8, gradient);
  std::string text = make_document(thumbnail_member(png));
  // The padding goes in before the closing brace and newline, so the document keeps its form.
  // Without it the file might fit in a single read, and the check on bytes read could not show
  // where reading stopped.
  text.insert(text.size() - 2, std::string(100000, ' '));
  const Bytes file = bytes_of(text);
  struct Case {
    std::uint32_t cx;
    std::uint32_t side;
  };
  // 96 shrinks the picture, 256 leaves it as it is, 1024 does not enlarge it, and 0 sets no limit.
  for (Case c : {Case{96, 96}, Case{256, 256}, Case{1024, 256}, Case{0, 256}}) {
    Outcome out = thumbnail_of(file, c.cx);
    ASSERT_EQ(out.hr, S_OK) << c.cx;
    const BitmapInfoHeader& h = out.bitmap->header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, static_cast<std::int32_t>(c.side));
    // A negative height marks the rows of a bitmap as running from the top down.
    EXPECT_EQ(h.biHeight, -static_cast<std::int32_t>(c.side));
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(out.alpha, WTSAT_RGB);
    ASSERT_EQ(out.bitmap->pixels.size(), std::size_t{c.side} * c.side);
    // The source's alpha varies, so 0xFF throughout means it was replaced and not carried over.
    for (std::uint32_t v : out.bitmap->pixels) ASSERT_EQ(v >> 24, 0xFFu);
    // Stopped at the closing quote: the document after it is not read.
    EXPECT_LT(out.bytes_read, file.size());
  }
  Outcome full = thumbnail_of(file, 256);
  // First row in memory is the image's top row: pixel (5, 0) is R 5, G 0, B 77.
  EXPECT_EQ(full.bitmap->pixels[5], 0xFF000000u | 5u << 16 | 0u << 8 | 77u);
  // Row 3, column 2 is at index 256 * 3 + 2 = 770. With the check above it pins the order of rows
  // as well as of channels.
  EXPECT_EQ(full.bitmap->pixels[256 * 3 + 2], 0xFF000000u | 2u << 16 | 3u << 8 | 77u);
}

// Only 8-bit RGB and RGBA are taken, interlaced or not; 16-bit samples, palettes and both grey
// types are refused, though libpng could convert them.
TEST(ThumbnailExtraction, SampleFormats) {
  // Alpha is 0 everywhere, so the colours expected below survive only if they are not multiplied
  // by it.
  auto transparent = [](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{10, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0};
  };
  struct Case {
    const char* name;
    int color;
    int depth;
    bool interlaced;
    bool accepted;
  };
  const Case cases[] = {
      {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, true},    {"rgb", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"interlaced", PNG_COLOR_TYPE_RGB, 8, true, true}, {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false}, {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
  };
  for (const Case& c : cases) {
    const Bytes png = make_png(20, 12, c.color, c.depth, transparent, c.interlaced);
    ASSERT_FALSE(png.empty()) << c.name;
    Outcome out = thumbnail_of(bytes_of(make_document(thumbnail_member(png))), 64);
    if (!c.accepted) {
      EXPECT_EQ(out.hr, E_FAIL) << c.name;
      EXPECT_EQ(out.bitmap, nullptr) << c.name;
      // A failed call leaves the alpha type unwritten.
      EXPECT_EQ(out.alpha, 99u) << c.name;
      continue;
    }
    ASSERT_EQ(out.hr, S_OK) << c.name;
    EXPECT_EQ(out.bitmap->header.biWidth, 20) << c.name;
    // The last pixel, index 239, is x 19, y 11. Both 20 and 12 fit in 64, so nothing was scaled
    // and the values are exact.
    EXPECT_EQ(out.bitmap->pixels[12 * 20 - 1], 0xFF000000u | 10u << 16 | 19u << 8 | 11u) << c.name;
  }
}

// Damage at each stage: finding the key, reaching its value, closing the string, decoding base64,
// decoding the PNG. They all end in E_FAIL with no bitmap, so a caller cannot tell them apart.
TEST(ThumbnailExtraction, BadDocumentsFail) {
  const Bytes png = make_png(8, 8, PNG_COLOR_TYPE_RGB, 8, gradient);
  const std::string good = thumbnail_member(png);
  // 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of the next chunk: the
  // header is whole and the picture data is missing.
  std::string truncated_png = "\"thumbnail\": \"" + base64(Bytes(png.begin(), png.begin() + 40)) + "\"";
  struct Case {
    const char* name;
    std::string file;
  };
  // Two cases need care. The search settles on the first quoted "thumbnail", so one that stands as
  // a value, followed by a comma, fails the document even with a good member behind it. The
  // unclosed value is cut 40 bytes into the member, after the 14 bytes up to the opening quote and
  // 26 of base64.
  const Case cases[] = {
      {"empty", ""},
      {"shorter than the key", "{\"thumb"},
      {"no thumbnail member", make_document("\"other\": 1")},
      {"not a document", std::string(10000, '\x7f')},
      {"null value", make_document("\"thumbnail\": null")},
      {"vertical tab before colon", make_document("\"thumbnail\"\v: \"" + base64(png) + "\"")},
      {"value never closed", make_document(good).substr(0, make_document(good).find(good) + 40)},
      {"word as a value first", make_document("\"note\": \"thumbnail\", " + good)},
      {"bad base64", make_document("\"thumbnail\": \"iVBO-w0K\"")},
      {"empty value", make_document("\"thumbnail\": \"\"")},
      {"truncated png", make_document(truncated_png)},
      {"not a png", make_document("\"thumbnail\": \"" + base64(bytes_of("hello, world")) + "\"")},
  };
  for (const Case& c : cases) {
    Outcome out = thumbnail_of(bytes_of(c.file), 64);
    EXPECT_EQ(out.hr, E_FAIL) << c.name;
    EXPECT_EQ(out.bitmap, nullptr) << c.name;
  }
  // Whitespace of all five kinds around the colon is skipped.
  Outcome spaced = thumbnail_of(bytes_of(make_document("\"thumbnail\" \t\n\f\r: \r\n\t \"" + base64(png) + "\"")), 64);
  EXPECT_EQ(spaced.hr, S_OK);
}

// The quoted key is 11 bytes long. At 4085 its last byte is the last of the 4,096-byte window,
// 4085 + 11 = 4096; at 4086 the closing quote falls outside, and the key is not found.
TEST(ThumbnailExtraction, SearchWindowEdge) {
  const Bytes png = make_png(16, 16, PNG_COLOR_TYPE_RGBA, 8, gradient);
  const std::string at_4085 = make_document(thumbnail_member(png), 4085);
  const std::string at_4086 = make_document(thumbnail_member(png), 4086);
  ASSERT_EQ(at_4085.find("\"thumbnail\""), 4085u);
  ASSERT_EQ(at_4086.find("\"thumbnail\""), 4086u);
  EXPECT_EQ(thumbnail_of(bytes_of(at_4085), 64).hr, S_OK);
  // Pieces of 4,096 make the first read end exactly at the window's edge, so the byte count below
  // can be exact.
  Outcome missed = thumbnail_of(bytes_of(at_4086), 64, 4096);
  EXPECT_EQ(missed.hr, E_FAIL);
  EXPECT_EQ(missed.bytes_read, 4096u);  // decided once the window is in

  // A key with no string behind it: not one byte read beyond the window.
  std::string null_value = make_document("\"thumbnail\": null") + std::string(20000, ' ');
  // The spaces added behind the document make sure there was more to read, so stopping at 4,096 is
  // a decision and not the end of the file.
  Outcome null_out = thumbnail_of(bytes_of(null_value), 64, 4096);
  EXPECT_EQ(null_out.hr, E_FAIL);
  EXPECT_EQ(null_out.bytes_read, 4096u);
}

TEST(ThumbnailExtraction, ShortReadsAndReadFaults) {
  const Bytes png = make_png(40, 30, PNG_COLOR_TYPE_RGBA, 8, gradient);
  const Bytes file = bytes_of(make_document(thumbnail_member(png)));
  Outcome whole = thumbnail_of(file, 32);
  // Seven bytes at a time splits the key, the base64 groups and the PNG's own fields across reads;
  // the pixels must still come out the same as from large reads.
  Outcome bits = thumbnail_of(file, 32, 7);
  ASSERT_EQ(whole.hr, S_OK);
  ASSERT_EQ(bits.hr, S_OK);
  // Confirms that the stream really was read in small pieces, without which the comparison would
  // prove nothing.
  EXPECT_GT(bits.reads, 10);
  EXPECT_EQ(whole.bitmap->pixels, bits.bitmap->pixels);

  // A prefix of 4,096 bytes or more that ends between the key and its opening quote stops the reading.
  const std::string doc = make_document("\"thumbnail\":    \"" + base64(png) + "\"", 4085);
  // The key fills the window's last 11 bytes, so the first 4,096 bytes hold neither the colon nor
  // the quote. The quote is present further on, yet the answer is a failure.
  EXPECT_EQ(thumbnail_of(bytes_of(doc), 32, 4096).hr, E_FAIL);

  // The first round makes the stream fail, and its code must come back unchanged. The second makes
  // it claim more bytes than were asked for, which has to be refused as E_FAIL before the count is
  // used as a length.
  for (bool claim : {false, true}) {
    MemoryStream stream(file);
    if (!claim) stream.fail_with = static_cast<HRESULT>(0x8003001Du);
    stream.claim_more = claim;
    IThumbnailProvider* provider = new_provider();
    HBITMAP bitmap = nullptr;
    std::uint32_t alpha = 0;
    // No stream has been given yet. The next call has no stream and no output either and answers
    // E_POINTER, so the output pointer is checked first.
    EXPECT_EQ(provider->GetThumbnail(32, &bitmap, &alpha), E_UNEXPECTED);
    EXPECT_EQ(provider->GetThumbnail(32, nullptr, &alpha), E_POINTER);
    initialize(provider, &stream);
    EXPECT_EQ(provider->GetThumbnail(32, &bitmap, &alpha), claim ? E_FAIL : static_cast<HRESULT>(0x8003001Du));
    EXPECT_EQ(bitmap, nullptr);
    provider->Release();
    EXPECT_EQ(stream.count, 1u);
  }

  // A second call on the same handler reads on from where the first stopped.
  MemoryStream stream(file);
  IThumbnailProvider* provider = new_provider();
  initialize(provider, &stream);
  HBITMAP bitmap = nullptr;
  std::uint32_t alpha = 0;
  ASSERT_EQ(provider->GetThumbnail(32, &bitmap, &alpha), S_OK);
  // The bitmap belongs to whoever called GetThumbnail and is not freed with the handler.
  delete_bitmap(bitmap);
  bitmap = nullptr;
  // The handler does not rewind its stream, so this call starts behind the key and cannot find it.
  EXPECT_EQ(provider->GetThumbnail(32, &bitmap, &alpha), E_FAIL);
  provider->Release();
}

TEST(ThumbnailExtraction, HugeClaims) {
  // A value still open after the read bound: reading stops there.
  std::string open = make_document("\"thumbnail\": \"") ;
  // `"thumbnail": "` is 14 bytes, so everything after the opening quote goes, the closing quote
  // included. The letters added next are valid base64, and only the bound can end the reading.
  open.resize(open.find("\"thumbnail\": \"") + 14);
  open += std::string(9'000'000, 'A');
  Outcome endless = thumbnail_of(bytes_of(open), 64);
  EXPECT_EQ(endless.hr, E_FAIL);
  // The bound is checked between reads, so the last one may go past it by up to a chunk.
  EXPECT_LE(endless.bytes_read, kOpenValueBound + kReadChunk);

  // A PNG header claiming a picture far beyond the decoding limit is refused before any allocation.
  Bytes png = make_png(4, 4, PNG_COLOR_TYPE_RGBA, 8, gradient);
  // PNG stores its numbers with the highest byte first.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) png[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
  };
  // Behind the 8-byte signature come the chunk's length and type, 4 bytes each, so the width is at
  // 16, the height at 20 and the checksum at 29, after 13 bytes of data.
  put32(16, 5000);  // IHDR width
  put32(20, 5000);  // IHDR height: 100 MB of RGBA
  // The checksum covers type and data, 4 + 13 = 17 bytes from offset 12. It is made valid again so
  // that the refusal comes from the claimed size and not from a damaged chunk.
  put32(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  EXPECT_FALSE(decode_preview_png(png));
  EXPECT_EQ(thumbnail_of(bytes_of(make_document(thumbnail_member(png))), 64).hr, E_FAIL);
}

// The 16 bytes wanted encode to 22 characters and two '='. Padding may be missing and whitespace
// may stand anywhere, but too much padding, an '=' in the middle and the URL alphabet's '-' and
// '_' are refused.
TEST(ThumbnailExtraction, Base64Forms) {
  const Bytes want = bytes_of("any carnal pleas");
  struct Case {
    std::string text;
    bool ok;
  };
  // The fifth text has 21 characters, five groups of four and one over; six bits cannot make a
  // byte, so it is refused where 22 without padding is accepted.
  const Case cases[] = {
      {"YW55IGNhcm5hbCBwbGVhcw==", true}, {"YW55IGNhcm5hbCBwbGVhcw", true},
      {"YW55 IGNh\ncm5h\r\nbCBw\tbGVhcw==", true}, {"YW55IGNhcm5hbCBwbGVhcw===", false},
      {"YW55IGNhcm5hbCBwbGVhc", false}, {"YW55-GNhcm5hbCBwbGVhcw==", false},
      {"YW55_GNhcm5hbCBwbGVhcw==", false}, {"YW5=IGNhcm5hbCBwbGVhcw==", false},
  };
  for (const Case& c : cases) {
    auto got = decode_thumbnail_base64(bytes_of(c.text));
    ASSERT_EQ(got.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*got, want) << c.text;
    }
  }
  // No text decodes to no bytes and counts as success, so the empty value in BadDocumentsFail is
  // not turned away by this function.
  auto empty = decode_thumbnail_base64(Bytes{});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Red changes only by row and green only by column, so each shows the averaging along one axis.
// 300 to 100 is a factor of 3, and 200 / 3 = 66.7 becomes 67 rows.
TEST(ThumbnailExtraction, BoxDownscale) {
  PreviewImage image;
  image.width = 300;
  image.height = 200;
  image.rgba.resize(300 * 200 * 4);
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 300; ++x) {
      std::uint8_t* p = &image.rgba[(y * 300 + x) * 4];
      // Wraps at 256 from row 26 on, which does not matter, as only the first output pixel's rows
      // are checked.
      p[0] = static_cast<std::uint8_t>(y * 10);  // rows 0..2 hold 0, 10, 20
      p[1] = static_cast<std::uint8_t>(x % 3 == 0 ? 90 : 0);
      p[2] = 200;
      p[3] = 255;
    }
  }
  PreviewImage out = downscale_to_fit(image, 100);
  ASSERT_EQ(out.width, 100u);
  ASSERT_EQ(out.height, 67u);
  ASSERT_EQ(out.rgba.size(), 100u * 67u * 4u);
  EXPECT_EQ(out.rgba[0], 10);  // (0 + 10 + 20) / 3
  EXPECT_EQ(out.rgba[1], 30);  // columns 0..2: (90 + 0 + 0) / 3
  EXPECT_EQ(out.rgba[2], 200);

  // A factor of 20 leaves half a row of the ten; the result must still have one row, not none. The
  // even fill of 8 has to come through averaging unchanged.
  PreviewImage wide;
  wide.width = 1000;
  wide.height = 10;
  wide.rgba.assign(1000 * 10 * 4, 8);
  PreviewImage strip = downscale_to_fit(std::move(wide), 50);
  EXPECT_EQ(strip.width, 50u);
  EXPECT_EQ(strip.height, 1u);
  EXPECT_EQ(strip.rgba[0], 8);
}

// --- the program, run as a file manager runs it ------------------------------------------------------------

class ThumbnailProgram : public ::testing::Test {
 protected:
  // The folder is named after the process and the test, so parallel runs do not meet. Clearing it
  // first removes what an aborted run with the same process id may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx-thumb-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Arguments go through the shell unquoted, so paths in them must hold no spaces. The result is
  // the program's exit code, or -1 when a signal ended it.
  int run(const std::string& args) {
    const std::string command = std::string(VX_THUMBNAIL_EXE) + " " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A name may contain folders, but they must exist already; the stream does not create them.
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A file that cannot be opened reads as an empty string, so the comparison fails instead of the
  // helper.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// Colour type 0 is a real one, grey, so -1 marks a header that was not read.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int color = -1;
  int depth = 0;
};

PngHeader read_png_header(const fs::path& path) {
  PngHeader h;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return h;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in libpng jumps back here and skips the block; the defaults stay, and the clean-up
  // below runs on both paths.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    h.width = png_get_image_width(png, info);
    h.height = png_get_image_height(png, info);
    h.color = png_get_color_type(png, info);
    h.depth = png_get_bit_depth(png, info);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return h;
}

TEST_F(ThumbnailProgram, WritesScaledPng) {
  const Bytes png = make_png(256, 256, PNG_COLOR_TYPE_RGBA, 8, gradient);
  const fs::path doc = write("doc.vxtl", make_document(thumbnail_member(png)));
  const fs::path out = dir_ / "out.png";
  ASSERT_EQ(run("-s 128 " + doc.string() + " " + out.string()), 0);
  PngHeader h = read_png_header(out);
  EXPECT_EQ(h.width, 128u);
  EXPECT_EQ(h.height, 128u);
  // The output keeps an alpha channel although the bitmap behind it is opaque.
  EXPECT_EQ(h.color, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(h.depth, 8);
  EXPECT_EQ(std::system(("pngcheck -q " + out.string() + " >/dev/null").c_str()), 0);

  const Bytes wide = make_png(300, 200, PNG_COLOR_TYPE_RGB, 8, gradient);
  const fs::path doc2 = write("wide.vxtl", make_document(thumbnail_member(wide)));
  const fs::path out2 = dir_ / "wide.png";
  // The second way to call the program: the size comes last, without -s.
  ASSERT_EQ(run(doc2.string() + " " + out2.string() + " 100"), 0);
  h = read_png_header(out2);
  EXPECT_EQ(h.width, 100u);
  EXPECT_EQ(h.height, 67u);
  EXPECT_EQ(std::system(("pngcheck -q " + out2.string() + " >/dev/null").c_str()), 0);
}

// Exit code 1 means no thumbnail could be made or written, 2 that the arguments were wrong. Each
// failing call names an output of its own, and the listing at the end shows that none of them, nor
// any temporary file, was left.
TEST_F(ThumbnailProgram, FailuresLeaveNoOutput) {
  const Bytes png = make_png(32, 32, PNG_COLOR_TYPE_RGBA, 8, gradient);
  const fs::path found = write("found.vxtl", make_document(thumbnail_member(png), 4085));
  const fs::path missed = write("missed.vxtl", make_document(thumbnail_member(png), 4086));
  // The same edge of the search window as in SearchWindowEdge, seen from outside: 4085 is found,
  // 4086 is not.
  EXPECT_EQ(run("-s 16 " + found.string() + " " + (dir_ / "found.png").string()), 0);
  EXPECT_EQ(read_png_header(dir_ / "found.png").width, 16u);
  EXPECT_EQ(run("-s 16 " + missed.string() + " " + (dir_ / "missed.png").string()), 1);
  EXPECT_EQ(run("-s 16 " + (dir_ / "absent.vxtl").string() + " " + (dir_ / "absent.png").string()), 1);
  EXPECT_EQ(run("-s 16 " + found.string() + " " + (dir_ / "no-such-dir" / "x.png").string()), 1);
  // A FIFO at the output is left as it is; a link to a picture replaces the picture it names.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  // Opening a FIFO for writing waits until someone reads from it, so the program has to notice
  // what it is and return.
  EXPECT_EQ(run("-s 16 " + found.string() + " " + (dir_ / "pipe.png").string()), 1);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.png"));
  fs::remove(dir_ / "pipe.png");
  fs::create_symlink(dir_ / "found.png", dir_ / "link.png");
  fs::remove(dir_ / "found.png");
  // The earlier picture is swapped for text that is no PNG, so a width of 16 read back through its
  // name proves it was written anew through the link.
  std::ofstream(dir_ / "found.png") << "old";
  EXPECT_EQ(run("-s 16 " + found.string() + " " + (dir_ / "link.png").string()), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
  EXPECT_EQ(read_png_header(dir_ / "found.png").width, 16u);
  fs::remove(dir_ / "link.png");
  EXPECT_EQ(run("-s big " + found.string() + " " + (dir_ / "usage.png").string()), 2);
  // A size of 0 or past any file manager's would otherwise give the stored picture's size silently.
  for (const char* size : {"0", "4097", "99999999", "99999999999"}) {
    EXPECT_EQ(run(std::string("-s ") + size + " " + found.string() + " " + (dir_ / "usage.png").string()), 2)
        << size;
    EXPECT_EQ(run(found.string() + " " + (dir_ / "usage.png").string() + " " + size), 2) << size;
  }
  // The largest size accepted, one below the refused 4097. The picture is removed at once to keep
  // the listing below exact.
  EXPECT_EQ(run("-s 4096 " + found.string() + " " + (dir_ / "usage.png").string()), 0);
  fs::remove(dir_ / "usage.png");
  EXPECT_EQ(run("--frobnicate"), 2);
  EXPECT_EQ(run(""), 2);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"found.png", "found.vxtl", "missed.vxtl"}));
}

// What is not a regular file is refused at once, said in the language the user chose; `timeout` only
// keeps a regression from hanging the suite.
TEST_F(ThumbnailProgram, OnlyRegularFilesAreReadAndRefusalsSpeakTheChosenLanguage) {
  // Nobody writes to this FIFO, so opening it in the ordinary way would block; the link to it
  // shows that the check looks at what a link names.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.vxtl").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "pipe.vxtl", dir_ / "link.vxtl");
  fs::create_directories(dir_ / "folder.vxtl");
  const fs::path empty = write("empty.vxtl", "{}");
  // HOME is pointed at the test's folder, so the user's own preferences play no part. If `timeout`
  // has to step in, its exit code is 124, which fails the checks for 1.
  const auto said = [&](const std::string& args) {
    const fs::path err = dir_ / "err.txt";
    const std::string command = "HOME=" + dir_.string() + " timeout 60 " + std::string(VX_THUMBNAIL_EXE) + " " + args +
                                " 2>" + err.string();
    const int status = std::system(command.c_str());
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(err)};
  };
  for (const char* input : {"pipe.vxtl", "link.vxtl", "folder.vxtl"}) {
    const auto [status, err] = said("-s 128 " + (dir_ / input).string() + " " + (dir_ / "out.png").string());
    EXPECT_EQ(status, 1) << input;
    // With no preferences file in that HOME, the messages are expected in French.
    EXPECT_EQ(err, "vextrel-thumbnail : " + (dir_ / input).string() + " n'est pas un fichier ordinaire\n");
  }
  EXPECT_EQ(said("-s 16 " + empty.string() + " " + (dir_ / "out.png").string()).second,
            "vextrel-thumbnail : aucune miniature dans " + empty.string() + "\n");
  fs::create_directories(dir_ / ".config" / "vextrel");
  // Read at the start of each run, so the next call already answers in English.
  write(".config/vextrel/preferences.json", "{\"language\": \"en\"}");
  EXPECT_EQ(said("-s 16 " + empty.string() + " " + (dir_ / "out.png").string()).second,
            "vextrel-thumbnail: no thumbnail in " + empty.string() + "\n");
  EXPECT_EQ(said((dir_ / "pipe.vxtl").string() + " " + (dir_ / "out.png").string() + " 16").second,
            "vextrel-thumbnail: " + (dir_ / "pipe.vxtl").string() + " is not a regular file\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));
  // The stream opener itself turns the FIFO down, not only the program around it.
  EXPECT_EQ(open_file_stream(dir_ / "pipe.vxtl"), nullptr);
}

// The program inherits XDG_DATA_HOME from this process, so registration writes into the test's
// folder and not into the user's own.
TEST_F(ThumbnailProgram, RegisterAndUnregister) {
  const fs::path data = dir_ / "data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ASSERT_EQ(run("--register"), 0);
  const std::string entry = read(data / "thumbnailers" / "vextrel.thumbnailer");
  // The entry must carry the resolved, absolute path, since a file manager starts the program from
  // a folder of its own.
  const std::string exe = fs::canonical(VX_THUMBNAIL_EXE).string();
  // The file manager fills in %s, %i and %o with size, input and output, which matches the
  // program's "-s size input output" form.
  EXPECT_EQ(entry, "[Thumbnailer Entry]\nTryExec=" + exe + "\nExec=" + exe +
                       " -s %s %i %o\nMimeType=application/x-vextrel;\n");
  const std::string mime = read(data / "mime" / "packages" / "vextrel.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-vextrel\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.vxtl\"/>"), std::string::npos);
  EXPECT_EQ(run("--unregister"), 0);
  EXPECT_FALSE(fs::exists(data / "thumbnailers" / "vextrel.thumbnailer"));
  EXPECT_FALSE(fs::exists(data / "mime" / "packages" / "vextrel.xml"));
  EXPECT_EQ(run("--unregister"), 0);  // nothing registered: still a success
  ::unsetenv("XDG_DATA_HOME");

  // A path with a space is quoted in both keys; the plain path above stays without quotes.
  EXPECT_EQ(thumbnailer_entry("/opt/My Apps/vextrel-thumbnail"),
            "[Thumbnailer Entry]\nTryExec=\"/opt/My Apps/vextrel-thumbnail\"\n"
            "Exec=\"/opt/My Apps/vextrel-thumbnail\" -s %s %i %o\nMimeType=application/x-vextrel;\n");
  // A path of exactly kMaxProgramPath characters is already too long. It is refused before the
  // data folder is created, so nothing is left to undo.
  EXPECT_EQ(DllRegisterServer(dir_ / "d2", std::string(kMaxProgramPath, 'x')), E_FAIL);
  EXPECT_FALSE(fs::exists(dir_ / "d2"));
}

}  // namespace
}  // namespace vx::thumbnail
