/*
 * Implements the HID backend twice: over hidapi, and over a text file whose lines play the part of
 * reports. Control runs the same way through both: init, a scan, open with a path the scan gave,
 * then reads until one fails. The replay lists its device without opening the file and parses it
 * only on open, so an unreadable file or a bad line shows up as a failed open. A replay backend
 * and the devices it opens share one record, through which an unplug met during a read empties the
 * later scans.
 */
#include "app/spacemouse/hid_backend.hpp"

#include <hidapi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <variant>

namespace vx::app {

namespace {

// Keeps printable ASCII and puts '?' for every other character, so L"é1" gives "?1".
std::string narrow(const wchar_t* text) {
  if (text == nullptr) return "unknown HID failure";
  std::string out;
  for (; *text != L'\0'; ++text) out += (*text >= 0x20 && *text < 0x7f) ? static_cast<char>(*text) : '?';
  return out;
}

// Owns the hidapi handle; copying is barred because two owners would close it twice. A null handle
// means closed.
class HidapiDevice final : public HidDevice {
 public:
  explicit HidapiDevice(hid_device* device) : device_(device) {}
  ~HidapiDevice() override { close(); }
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  std::expected<std::size_t, HidError> read(std::span<std::uint8_t> buffer,
                                            std::chrono::milliseconds timeout) override {
    if (device_ == nullptr) return std::unexpected(HidError{"device closed"});
    // hidapi answers -1 on failure and 0 when the time runs out, so only negative values are
    // errors and 0 passes through as "no report".
    const int n = hid_read_timeout(device_, buffer.data(), buffer.size(), static_cast<int>(timeout.count()));
    if (n < 0) return std::unexpected(HidError{narrow(hid_error(device_))});
    return static_cast<std::size_t>(n);
  }
  void close() override {
    if (device_ != nullptr) hid_close(device_);
    // Clearing the handle makes a second close harmless, as when the destructor follows an
    // explicit close, and lets read refuse.
    device_ = nullptr;
  }

 private:
  hid_device* device_;
};

class HidapiBackend final : public HidBackend {
 public:
  std::expected<void, HidError> init() override {
    // No device is open yet, so the null argument asks hidapi for its global error text.
    if (hid_init() != 0) return std::unexpected(HidError{narrow(hid_error(nullptr))});
    return {};
  }
  // hidapi answers no list both when it fails and when there is no device; both are an empty scan.
  std::expected<std::vector<HidDeviceInfo>, HidError> enumerate() override {
    std::vector<HidDeviceInfo> out;
    // Zero for vendor and product matches every device; choosing among them is left to the caller.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* d = list; d != nullptr; d = d->next)
      out.push_back({d->path != nullptr ? d->path : "", d->vendor_id, d->product_id, d->usage_page, d->usage});
    // The list belongs to hidapi until freed here. The paths were copied into strings above, so
    // the result outlives it.
    hid_free_enumeration(list);
    return out;
  }
  std::expected<std::unique_ptr<HidDevice>, HidError> open(const std::string& path) override {
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr) return std::unexpected(HidError{narrow(hid_error(nullptr))});
    return std::make_unique<HidapiDevice>(device);
  }
};

struct Wait {
  std::chrono::milliseconds span;
};
struct Unplug {};
using ReplayStep = std::variant<std::vector<std::uint8_t>, Wait, Unplug>;

// Parses the whole file into steps, one for each line that still has a word once its comment is
// cut. The first bad line fails it all with file and line number. "01 5e 01 # push" becomes the
// three bytes 0x01, 0x5e, 0x01.
std::expected<std::vector<ReplayStep>, HidError> read_replay(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::unexpected(HidError{"cannot read " + file.string()});
  std::vector<ReplayStep> steps;
  std::string line;
  // The count also advances over blank and comment lines, so the number in an error is the one an
  // editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    const auto bad = [&] { return std::unexpected(HidError{file.string() + ":" + std::to_string(number) + ": bad line"}); };
    if (word == "unplug") {
      steps.emplace_back(Unplug{});
    } else if (word == "wait") {
      long ms = -1;
      // A missing, unreadable or negative duration is refused; "wait 0" is allowed.
      if (!(words >> ms) || ms < 0) return bad();
      steps.emplace_back(Wait{std::chrono::milliseconds(ms)});
    } else {
      std::vector<std::uint8_t> bytes;
      // The first word has already been read to tell the kinds of line apart, hence the test at
      // the end.
      do {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        // The whole word must be hex digits with a value up to ff: "5g" stops early, "100" is too
        // large, and "0x5e" stops at the x.
        if (ec != std::errc{} || end != word.data() + word.size() || value > 0xff) return bad();
        bytes.push_back(static_cast<std::uint8_t>(value));
      } while (words >> word);
      // 64 bytes is also the size of the buffer the reader thread passes.
      if (bytes.size() > 64) return bad();
      steps.emplace_back(std::move(bytes));
    }
  }
  return steps;
}

// Held by the backend and its devices together, so it outlives whichever goes first. Once set, the
// flag stays set.
struct ReplayShared {
  std::mutex mutex;
  bool unplugged = false;  // guarded
};

// Plays at most one step per read. A wait spans several reads through a stored deadline, so no
// read sleeps longer than its timeout and the caller can check its stop flag in between.
class ReplayDevice final : public HidDevice {
 public:
  ReplayDevice(std::vector<ReplayStep> steps, std::shared_ptr<ReplayShared> shared)
      : steps_(std::move(steps)), shared_(std::move(shared)) {}

  std::expected<std::size_t, HidError> read(std::span<std::uint8_t> buffer,
                                            std::chrono::milliseconds timeout) override {
    using Clock = std::chrono::steady_clock;
    if (closed_) return std::unexpected(HidError{"device closed"});
    if (waiting_until_) {
      const auto now = Clock::now();
      if (now < *waiting_until_) {
        // With 200 ms timeouts, "wait 500" is noted by one read that returns at once; the next
        // ones sleep about 200, 200 and 100 ms, and the one after goes on to the following step.
        std::this_thread::sleep_for(std::min<Clock::duration>(*waiting_until_ - now, timeout));
        return 0;
      }
      waiting_until_.reset();
    }
    if (next_ == steps_.size()) {  // idle at rest, as a device nobody touches
      // Sleeping the timeout out keeps a caller that reads in a loop from spinning.
      std::this_thread::sleep_for(timeout);
      return 0;
    }
    const ReplayStep& step = steps_[next_++];
    if (const auto* wait = std::get_if<Wait>(&step)) {
      waiting_until_ = Clock::now() + wait->span;
      return 0;
    }
    if (std::holds_alternative<Unplug>(step)) {
      std::lock_guard lock(shared_->mutex);
      // Set before the error is returned, so the scan that follows the failed read already finds
      // the device gone.
      shared_->unplugged = true;
      return std::unexpected(HidError{"device unplugged"});
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(step);
    // A report longer than the buffer is cut to fit, and its remaining bytes are dropped.
    const std::size_t n = std::min(bytes.size(), buffer.size());
    std::copy_n(bytes.begin(), n, buffer.begin());
    return n;
  }
  void close() override { closed_ = true; }

 private:
  std::vector<ReplayStep> steps_;
  std::shared_ptr<ReplayShared> shared_;
  std::size_t next_ = 0;
  std::optional<std::chrono::steady_clock::time_point> waiting_until_;
  bool closed_ = false;
};

class ReplayBackend final : public HidBackend {
 public:
  explicit ReplayBackend(std::filesystem::path file) : file_(std::move(file)) {}
  std::expected<void, HidError> init() override { return {}; }
  std::expected<std::vector<HidDeviceInfo>, HidError> enumerate() override {
    std::lock_guard lock(shared_->mutex);
    if (shared_->unplugged) return std::vector<HidDeviceInfo>{};
    // The file's path serves as the device path, which open compares. The vendor, usage page and
    // usage are ones the reader's filter accepts.
    return std::vector<HidDeviceInfo>{{file_.string(), 0x256F, 0xC635, 1, 8}};
  }
  std::expected<std::unique_ptr<HidDevice>, HidError> open(const std::string& path) override {
    if (path != file_.string()) return std::unexpected(HidError{"no such device"});
    // Parsed anew on each open, so a reopened device starts again from the first line.
    auto steps = read_replay(file_);
    if (!steps) return std::unexpected(steps.error());
    return std::make_unique<ReplayDevice>(std::move(*steps), shared_);
  }

 private:
  std::filesystem::path file_;
  std::shared_ptr<ReplayShared> shared_ = std::make_shared<ReplayShared>();
};

}  // namespace

std::unique_ptr<HidBackend> hidapi_backend() { return std::make_unique<HidapiBackend>(); }

std::unique_ptr<HidBackend> replay_backend(std::filesystem::path file) {
  return std::make_unique<ReplayBackend>(std::move(file));
}

std::unique_ptr<HidBackend> space_mouse_backend() {
  const char* replay = std::getenv("VEXTREL_HID_REPLAY");
  // An empty value counts as unset. Whether the file exists is not checked here.
  if (replay != nullptr && *replay != '\0') return replay_backend(replay);
  return hidapi_backend();
}

}  // namespace vx::app
