// vextrel-thumbnail: the picture of a .vxtl file for freedesktop file managers, from its stored preview.
//   vextrel-thumbnail -s SIZE INPUT OUTPUT   (also INPUT OUTPUT SIZE)
//   vextrel-thumbnail --register | --unregister
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell.hpp"

namespace {

using namespace vx::thumbnail;

constexpr const char* kUsage =
    "usage : vextrel-thumbnail -s TAILLE ENTRÉE SORTIE\n"
    "        vextrel-thumbnail ENTRÉE SORTIE TAILLE\n"
    "        vextrel-thumbnail --register | --unregister\n";
constexpr const char* kUsageEnglish =
    "usage: vextrel-thumbnail -s SIZE INPUT OUTPUT\n"
    "       vextrel-thumbnail INPUT OUTPUT SIZE\n"
    "       vextrel-thumbnail --register | --unregister\n";

// A file manager waits for the picture: past this, the program gives up and says so.
constexpr unsigned kTimeLimitSeconds = 20;

// The language the user chose in Vextrel, read from its preferences without parsing them: English when
// the "language" member says "en", French otherwise (the program's own default).
bool english() {
  static const bool chosen = [] {
    std::filesystem::path file;
    if (const char* appdata = std::getenv("APPDATA"); appdata != nullptr && appdata[0] != '\0')
      file = std::filesystem::path(appdata) / "Vextrel" / "preferences.json";
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
      file = std::filesystem::path(home) / ".config" / "vextrel" / "preferences.json";
    if (file.empty()) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      text.resize(1 << 16);
      const ssize_t n = ::read(fd, text.data(), text.size());
      text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    const std::size_t key = text.find("\"language\"");
    if (key == std::string::npos) return false;
    std::size_t at = text.find_first_not_of(" \t\r\n", key + 10);
    if (at == std::string::npos || text[at] != ':') return false;
    at = text.find_first_not_of(" \t\r\n", at + 1);
    return at != std::string::npos && text.compare(at, 4, "\"en\"") == 0;
  }();
  return chosen;
}

const char* say(const char* french, const char* english_text) { return english() ? english_text : french; }

// The picture being written, removed if the time limit ends the program first.
char pending_output[4096];

void time_limit_reached(int) {
  if (pending_output[0] != '\0') ::unlink(pending_output);
  const char* text = say("vextrel-thumbnail : delai depasse\n", "vextrel-thumbnail: time limit reached\n");
  (void)!::write(2, text, std::strlen(text));
  ::_exit(1);
}

// The sizes a file manager asks for run from 128 to 1024 pixels; past this bound a size is a mistake.
constexpr std::uint32_t kMaxSize = 4096;

// A side from 1 to kMaxSize pixels; any other text, 0 or a larger number is no size.
std::optional<std::uint32_t> parse_size(std::string_view text) {
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v == 0 || v > kMaxSize) return std::nullopt;
  return v;
}

struct RowSet {
  std::vector<std::uint8_t> rgba;
  std::vector<png_bytep> rows;
};

// libpng's error path stays inside this function: everything it may jump over belongs to the caller.
bool write_png_rows(std::FILE* file, std::uint32_t w, std::uint32_t h, RowSet& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Written beside the target and renamed over it, so a failure leaves no partial picture behind.
// A target that exists and is not a regular file (a FIFO, a device, a folder) is left alone; through a
// symbolic link, the picture it names is replaced and the link stays.
bool write_bitmap_png(const Bitmap& bitmap, const std::string& requested) {
  struct stat st {};
  if (::stat(requested.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  std::string output = requested;
  std::error_code ec;
  if (std::filesystem::is_symlink(requested, ec)) {
    const std::filesystem::path real = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) output = real.string();
  }
  const auto w = static_cast<std::uint32_t>(bitmap.header.biWidth);
  const auto h = static_cast<std::uint32_t>(-bitmap.header.biHeight);
  RowSet rows;
  rows.rgba.resize(std::size_t{w} * h * 4);
  for (std::size_t k = 0; k < std::size_t{w} * h; ++k) {
    const std::uint32_t p = bitmap.pixels[k];
    rows.rgba[k * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
    rows.rgba[k * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rows.rgba[k * 4 + 2] = static_cast<std::uint8_t>(p);
    rows.rgba[k * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  rows.rows.resize(h);
  for (std::uint32_t y = 0; y < h; ++y) rows.rows[y] = rows.rgba.data() + std::size_t{y} * w * 4;

  std::string temporary = output + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  if (temporary.size() < sizeof pending_output) std::memcpy(pending_output, temporary.c_str(), temporary.size() + 1);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  bool ok = write_png_rows(file, w, h, rows);
  ok = (std::fclose(file) == 0) && ok;
  if (ok) ok = std::rename(temporary.c_str(), output.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  pending_output[0] = '\0';
  return ok;
}

int thumbnail(const std::string& input, const std::string& output, std::uint32_t size) {
  // A FIFO, a device or a folder would be waited on or read without end: only a regular file is read
  // (a link is followed to what it names).
  struct stat st {};
  if (::stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::cerr << say("vextrel-thumbnail : ", "vextrel-thumbnail: ") << input
              << say(" n'est pas un fichier ordinaire\n", " is not a regular file\n");
    return 1;
  }
  IStream* stream = open_file_stream(input);
  if (stream == nullptr) {
    std::cerr << say("vextrel-thumbnail : impossible d'ouvrir ", "vextrel-thumbnail: cannot open ") << input << "\n";
    return 1;
  }
  IClassFactory* factory = nullptr;
  IThumbnailProvider* provider = nullptr;
  HRESULT hr = DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (!failed(hr)) {
    hr = factory->CreateInstance(nullptr, &IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
    factory->Release();
  }
  HBITMAP bitmap = nullptr;
  if (!failed(hr)) {
    IInitializeWithStream* init = nullptr;
    hr = provider->QueryInterface(&IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
    if (!failed(hr)) {
      hr = init->Initialize(stream, 0);
      init->Release();
    }
    std::uint32_t alpha = 0;
    if (!failed(hr)) hr = provider->GetThumbnail(size, &bitmap, &alpha);
    provider->Release();
  }
  stream->Release();
  if (failed(hr)) {
    std::cerr << say("vextrel-thumbnail : aucune miniature dans ", "vextrel-thumbnail: no thumbnail in ") << input
              << "\n";
    return 1;
  }
  const bool ok = write_bitmap_png(*bitmap, output);
  delete_bitmap(bitmap);
  if (!ok) {
    std::cerr << say("vextrel-thumbnail : impossible d'écrire ", "vextrel-thumbnail: cannot write ") << output << "\n";
    return 1;
  }
  return 0;
}

std::filesystem::path data_home() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share";
  return {};
}

std::string program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--register" || args[0] == "--unregister")) {
    const auto home = data_home();
    if (args[0] == "--unregister") {
      if (!home.empty()) DllUnregisterServer(home);
      return 0;
    }
    if (home.empty() || failed(DllRegisterServer(home, program_path()))) {
      std::cerr << say("vextrel-thumbnail : enregistrement impossible\n", "vextrel-thumbnail: cannot register\n");
      return 1;
    }
    return 0;
  }
  std::optional<std::uint32_t> size;
  std::string input;
  std::string output;
  if (args.size() == 4 && args[0] == "-s") {
    size = parse_size(args[1]);
    input = args[2];
    output = args[3];
  } else if (args.size() == 3) {
    size = parse_size(args[2]);
    input = args[0];
    output = args[1];
  }
  if (!size || input.empty() || output.empty()) {
    // A number out of range is named: the usage alone would not say what was wrong with it.
    const std::string& given = args.size() == 4 && args[0] == "-s" ? args[1] : args.size() == 3 ? args[2] : "";
    if (!given.empty() && !size && given.find_first_not_of("0123456789") == std::string::npos)
      std::cerr << say("vextrel-thumbnail : taille hors limites (1 a 4096) : ",
                       "vextrel-thumbnail: size out of range (1 to 4096): ")
                << given << "\n";
    std::cerr << (english() ? kUsageEnglish : kUsage);
    return 2;
  }
  (void)english();  // read now: the alarm's handler only looks the answer up
  struct sigaction on_alarm {};
  on_alarm.sa_handler = &time_limit_reached;
  sigemptyset(&on_alarm.sa_mask);
  ::sigaction(SIGALRM, &on_alarm, nullptr);
  ::alarm(kTimeLimitSeconds);
  return thumbnail(input, output, *size);
}
