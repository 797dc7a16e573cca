/*
 * Serves thumbnails through COM-style objects and installs or removes the desktop files that
 * announce the program. DllGetClassObject hands out a factory, the factory makes a handler, and
 * the handler needs a stream from Initialize before GetThumbnail can read it and return a bitmap.
 * Each object starts with a count of one held by its creator, which drops it after QueryInterface
 * has taken the caller's reference. Registration is separate from these objects: it writes two
 * files under a data folder and refreshes the mime database.
 */
#include "shell.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "extract.hpp"

// Handed to posix_spawnp so that the tool inherits this process's environment.
extern char** environ;

namespace vx::thumbnail {
namespace {

// Takes the concrete type because the interfaces' destructors are protected and not virtual. The
// acquire-release order lets the deleting thread see what others wrote before their own release.
// The result is kept in a local, as self may be gone by then.
template <class Object>
ULONG release_object(Object* self) noexcept {
  const ULONG left = self->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete self;
  return left;
}

// Shared QueryInterface. The three identity identifiers all yield the same pointer, so callers can
// compare identities. When own returns true it must already have set *ppv and added a reference;
// on a refusal *ppv is nulled.
HRESULT identity_answers(const Guid* riid, void** ppv, bool (*own)(const Guid&, void*, void**), void* self,
                         IUnknown* identity) noexcept {
  if (riid == nullptr || ppv == nullptr) return E_POINTER;
  if (*riid == IID_IUnknown || *riid == IID_IInspectable || *riid == IID_IAgileObject) {
    identity->AddRef();
    *ppv = identity;
    return S_OK;
  }
  if (own(*riid, self, ppv)) return S_OK;
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Reports no identifiers and a null array, so the caller has nothing to free.
HRESULT get_iids(ULONG* count, Guid** iids) noexcept {
  if (count == nullptr || iids == nullptr) return E_POINTER;
  *count = 0;
  *iids = nullptr;
  return S_OK;
}

// Succeeds with a null name.
HRESULT get_class_name(const char16_t** name) noexcept {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  return S_OK;
}

HRESULT get_trust(std::int32_t* level) noexcept {
  if (level == nullptr) return E_POINTER;
  *level = 0;
  return S_OK;
}

class ThumbnailHandler;

// The identity and each interface are separate bases, as the shell's layouts want; each forwards to the
// object's single count and table.
class ThumbnailHandler final : public IInspectable, public IInitializeWithStream, public IThumbnailProvider {
 public:
  // Starts at one: the reference of whoever called new.
  std::atomic<ULONG> count{1};

  HRESULT QueryInterface(const Guid* riid, void** ppv) noexcept override {
    // IUnknown is a base three times over, so the cast goes through IInspectable to name one of
    // them as the identity.
    return identity_answers(riid, ppv, &own_interface, this, static_cast<IInspectable*>(this));
  }
  // Relaxed order is enough, because the caller already holds a reference that keeps the object
  // alive.
  ULONG AddRef() noexcept override { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() noexcept override { return release_object(this); }
  HRESULT GetIids(ULONG* n, Guid** iids) noexcept override { return get_iids(n, iids); }
  HRESULT GetRuntimeClassName(const char16_t** name) noexcept override { return get_class_name(name); }
  HRESULT GetTrustLevel(std::int32_t* level) noexcept override { return get_trust(level); }

  // May be called again: the new stream replaces the old one. The mode is ignored.
  HRESULT Initialize(IStream* stream, std::uint32_t) noexcept override {
    if (stream == nullptr) return E_POINTER;
    stream->AddRef();
    IStream* before = nullptr;
    {
      std::lock_guard lock(slot_lock_);
      before = slot_;
      slot_ = stream;
    }
    // Released outside the lock, so that foreign code is not run while slot_lock_ is held.
    if (before != nullptr) before->Release();
    return S_OK;
  }

  HRESULT GetThumbnail(std::uint32_t cx, HBITMAP* phbmp, std::uint32_t* pdwAlpha) noexcept override;

  // Needs no lock: it runs when the last reference is gone.
  ~ThumbnailHandler() {
    if (slot_ != nullptr) slot_->Release();
  }

 private:
  // self must be the exact pointer type passed to identity_answers, since a void pointer carries
  // no adjustment. The casts to a base then pick the right table for each interface.
  static bool own_interface(const Guid& riid, void* self, void** ppv) {
    auto* h = static_cast<ThumbnailHandler*>(self);
    if (riid == IID_IInitializeWithStream) {
      *ppv = static_cast<IInitializeWithStream*>(h);
    } else if (riid == IID_IThumbnailProvider) {
      *ppv = static_cast<IThumbnailProvider*>(h);
    } else {
      return false;
    }
    h->AddRef();
    return true;
  }

  std::mutex slot_lock_;
  IStream* slot_ = nullptr;
};

// Creates a new handler on each CreateInstance and keeps nothing but its own count.
class ThumbnailHandlerFactory final : public IInspectable, public IClassFactory {
 public:
  std::atomic<ULONG> count{1};

  HRESULT QueryInterface(const Guid* riid, void** ppv) noexcept override {
    return identity_answers(riid, ppv, &own_interface, this, static_cast<IInspectable*>(this));
  }
  ULONG AddRef() noexcept override { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() noexcept override { return release_object(this); }
  HRESULT GetIids(ULONG* n, Guid** iids) noexcept override { return get_iids(n, iids); }
  HRESULT GetRuntimeClassName(const char16_t** name) noexcept override { return get_class_name(name); }
  HRESULT GetTrustLevel(std::int32_t* level) noexcept override { return get_trust(level); }

  HRESULT CreateInstance(IUnknown* outer, const Guid* riid, void** ppv) noexcept override {
    if (riid == nullptr || ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* handler = new (std::nothrow) ThumbnailHandler();
    if (handler == nullptr) return E_OUTOFMEMORY;
    // On success the count goes from 1 to 2, and the Release below leaves the caller's 1. On a
    // refused interface it goes from 1 to 0 and the handler is deleted.
    const HRESULT hr = handler->QueryInterface(riid, ppv);
    handler->Release();
    return hr;
  }
  // Nothing to record, since DllCanUnloadNow never allows unloading.
  HRESULT LockServer(bool) noexcept override { return S_OK; }

 private:
  static bool own_interface(const Guid& riid, void* self, void** ppv) {
    if (riid != IID_IClassFactory) return false;
    auto* f = static_cast<ThumbnailHandlerFactory*>(self);
    *ppv = static_cast<IClassFactory*>(f);
    f->AddRef();
    return true;
  }
};

// Takes over a reference already added and gives it back on every way out, exceptions included.
struct StreamRef {
  IStream* stream;
  ~StreamRef() { stream->Release(); }
};

// S_OK means only that reading stopped in good order; whether a preview is there is left to
// extract_thumbnail. A Read that answers S_FALSE still counts as success, so the end is recognised
// by zero bytes.
HRESULT read_prefix(IStream* stream, std::vector<std::uint8_t>& prefix) {
  std::vector<std::uint8_t> chunk(kReadChunk, 0);
  for (;;) {
    ULONG n = 0;
    const HRESULT hr = stream->Read(chunk.data(), static_cast<ULONG>(kReadChunk), &n);
    if (failed(hr)) return hr;
    // A stream claiming more than the buffer holds would make the insert below read past the
    // chunk.
    if (n > kReadChunk) return E_FAIL;
    prefix.insert(prefix.end(), chunk.begin(), chunk.begin() + n);
    if (n == 0) return S_OK;
    if (find_thumbnail_value(prefix)) return S_OK;
    // The key may still arrive, so it is too early to give up.
    if (prefix.size() < kSearchWindow) continue;
    if (!thumbnail_value_open(prefix)) return S_OK;
  }
}

// The outputs are written only on success. The stream stays in the slot and is not rewound, so
// another call on it reads on from where this one stopped. Exceptions become result codes because
// none may leave a noexcept method.
HRESULT ThumbnailHandler::GetThumbnail(std::uint32_t cx, HBITMAP* phbmp, std::uint32_t* pdwAlpha) noexcept {
  if (phbmp == nullptr || pdwAlpha == nullptr) return E_POINTER;
  IStream* stream = nullptr;
  {
    std::lock_guard lock(slot_lock_);
    if (slot_ == nullptr) return E_UNEXPECTED;
    stream = slot_;
    // Added under the lock, so that a concurrent Initialize cannot release the last reference
    // before the read begins.
    stream->AddRef();
  }
  StreamRef held{stream};
  try {
    std::optional<PreviewImage> image;
    {
      // This scope frees the document's head before the bitmap is allocated.
      std::vector<std::uint8_t> prefix;
      const HRESULT hr = read_prefix(stream, prefix);
      if (failed(hr)) return hr;
      image = extract_thumbnail(prefix, cx);
    }
    if (!image) return E_FAIL;
    // The header holds signed 32-bit sides.
    if (image->width > 0x7FFFFFFFu || image->height > 0x7FFFFFFFu) return E_FAIL;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->header.biWidth = static_cast<std::int32_t>(image->width);
    // A negative height marks the rows as running from top to bottom.
    bitmap->header.biHeight = -static_cast<std::int32_t>(image->height);
    const std::size_t count = std::min(std::size_t{image->width} * image->height, image->rgba.size() / 4);
    bitmap->pixels.assign(std::size_t{image->width} * image->height, 0);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t* p = &image->rgba[k * 4];
      // The preview's own alpha is replaced by 255, which matches the WTSAT_RGB answer. Red 0x12,
      // green 0x34, blue 0x56 give 0xFF123456.
      bitmap->pixels[k] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    *phbmp = bitmap.release();
    *pdwAlpha = WTSAT_RGB;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// Owns the FILE it is given and closes it with the last reference.
class FileStream final : public IStream {
 public:
  explicit FileStream(std::FILE* file) : file_(file) {}
  HRESULT QueryInterface(const Guid* riid, void** ppv) noexcept override {
    if (riid == nullptr || ppv == nullptr) return E_POINTER;
    if (*riid == IID_IUnknown) {
      AddRef();
      *ppv = static_cast<IUnknown*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() noexcept override { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() noexcept override { return release_object(this); }
  HRESULT Read(void* buffer, ULONG size, ULONG* read) noexcept override {
    const std::size_t n = std::fread(buffer, 1, size, file_);
    if (read != nullptr) *read = static_cast<ULONG>(n);
    // A short count is either an error or the end of the file; only the error fails, the end
    // answers S_FALSE.
    if (n < size && std::ferror(file_)) return E_FAIL;
    return n == size ? S_OK : S_FALSE;
  }
  ~FileStream() { std::fclose(file_); }

  std::atomic<ULONG> count{1};

 private:
  std::FILE* file_;
};

// Quoted as a desktop entry's Exec argument whenever it holds anything but plain path characters.
std::string exec_argument(const std::string& program) {
  bool plain = !program.empty();
  for (char c : program) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '-' || c == '_' || c == '+';
    plain = plain && ok;
  }
  if (plain) return program;
  std::string out = "\"";
  for (char c : program) {
    if (c == '\\') {
      // Four backslashes for one: the entry's string escaping and the quoting inside Exec are
      // undone one after the other, and each halves them.
      out += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') out += "\\\\";
    // A single % would start a field code such as %i.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return false;
  // Kept in the target's folder so that the rename stays on one filesystem and replaces the target
  // in one step.
  const auto temporary = path.parent_path() / (path.filename().string() + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Flushed before the test, so that a failure of the buffered write shows here.
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

// Refreshes the mime database of the data folder; absent tool or failure change nothing of ours.
void update_mime_database(const std::filesystem::path& data_home) {
  // argv points into these two strings, so they must live until the spawn returns.
  const std::string folder = (data_home / "mime").string();
  std::string name = "update-mime-database";
  char* argv[] = {name.data(), const_cast<char*>(folder.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  // Silences the tool's standard output; its errors still show.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    // Waits for the tool to finish and reaps it, starting over when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

// Pairs with the new behind GetThumbnail's bitmap; null is accepted.
void delete_bitmap(HBITMAP bitmap) noexcept { delete bitmap; }

// Follows the same create, query, release pattern as CreateInstance, so a refused interface also
// destroys the factory. *ppv is nulled before the class is checked and holds no stale pointer on
// failure.
HRESULT DllGetClassObject(const Guid* rclsid, const Guid* riid, void** ppv) noexcept {
  if (riid == nullptr || ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid == nullptr || !(*rclsid == CLSID_ThumbnailHandler)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ThumbnailHandlerFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

// Always refuses unloading, which is why live objects are not counted anywhere.
HRESULT DllCanUnloadNow() noexcept { return S_FALSE; }

// The caller receives the stream's single reference; null stands for every kind of failure.
IStream* open_file_stream(const std::filesystem::path& path) noexcept {
  // Opened without waiting, so that a FIFO answers its type instead of blocking for a writer; only a
  // regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // F_SETFL with 0 clears O_NONBLOCK again, so later reads behave normally.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  auto* stream = new (std::nothrow) FileStream(file);
  // From fdopen on, the FILE owns the descriptor, so cleanup is fclose and no longer close.
  if (stream == nullptr) std::fclose(file);
  return stream;
}

// The launcher fills in %s with the size, %i with the input and %o with the output, the order the
// program's -s form expects.
std::string thumbnailer_entry(const std::string& program) {
  const std::string exec = exec_argument(program);
  return "[Thumbnailer Entry]\nTryExec=" + exec + "\nExec=" + exec +
         " -s %s %i %o\nMimeType=application/x-vextrel;\n";
}

// The type name must match the MimeType in thumbnailer_entry, or the glob would lead to a type
// without a thumbnailer.
std::string mime_package() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"application/x-vextrel\">\n"
         "    <comment>Document Vextrel</comment>\n"
         "    <glob pattern=\"*.vxtl\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

// The mime refresh comes after both files are in place, and its outcome does not affect the
// answer.
HRESULT DllRegisterServer(const std::filesystem::path& data_home, const std::string& program) noexcept {
  try {
    if (program.empty() || program.size() >= kMaxProgramPath || data_home.empty()) return E_FAIL;
    if (!write_text(data_home / "thumbnailers" / "vextrel.thumbnailer", thumbnailer_entry(program))) {
      return E_FAIL;
    }
    if (!write_text(data_home / "mime" / "packages" / "vextrel.xml", mime_package())) return E_FAIL;
    update_mime_database(data_home);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// Answers S_OK in every case; files that are already absent are no error. The refresh follows the
// removals so that the database drops the type.
HRESULT DllUnregisterServer(const std::filesystem::path& data_home) noexcept {
  try {
    std::error_code ec;
    std::filesystem::remove(data_home / "thumbnailers" / "vextrel.thumbnailer", ec);
    std::filesystem::remove(data_home / "mime" / "packages" / "vextrel.xml", ec);
    update_mime_database(data_home);
  } catch (...) {
  }
  return S_OK;
}

}  // namespace vx::thumbnail
