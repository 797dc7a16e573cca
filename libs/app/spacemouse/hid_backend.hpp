#pragma once
// Where the 3D mouse reader finds HID devices: the system's, through hidapi's hidraw backend, or a file
// of recorded reports for runs without the device.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vx::app {

// The library's failure text; the reader drops it, nothing of it reaches the user.
struct HidError {
  std::string text;
};

// The fields of one listed device that the reader chooses by.
struct HidDeviceInfo {
  std::string path;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
};

class HidDevice {
 public:
  virtual ~HidDevice() = default;
  // One report into `buffer`: its length, 0 when `timeout` passed without one.
  virtual std::expected<std::size_t, HidError> read(std::span<std::uint8_t> buffer,
                                                    std::chrono::milliseconds timeout) = 0;
  // Lets the device go; reads fail afterwards. The destructor closes too.
  virtual void close() = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Once, before anything else.
  virtual std::expected<void, HidError> init() = 0;
  // Every HID device, in the system's order.
  virtual std::expected<std::vector<HidDeviceInfo>, HidError> enumerate() = 0;
  virtual std::expected<std::unique_ptr<HidDevice>, HidError> open(const std::string& path) = 0;
};

// The system's devices through hidapi (hidraw).
std::unique_ptr<HidBackend> hidapi_backend();

// One 3Dconnexion device whose reports come from `file`, a line each: the report's bytes in hex
// ("01 5e 01 00 00 00 00"); "wait <ms>" (reads time out meanwhile); "unplug" (the read fails and the
// device is listed no more). '#' starts a comment. After the last line the device stays, idle.
std::unique_ptr<HidBackend> replay_backend(std::filesystem::path file);

// The replay of VEXTREL_HID_REPLAY when that variable names a file, else the system's devices.
std::unique_ptr<HidBackend> space_mouse_backend();

}  // namespace vx::app
