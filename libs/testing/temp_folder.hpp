#pragma once
// Scratch folders, environment variables and whole files for the tests of every module.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace vx::testing {

// A fresh folder removed with its content at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets, with none) an environment variable for a scope.
class EnvScope {
 public:
  EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A temporary home, so that nothing of the user's configuration is read or written.
struct TempHome {
  TempFolder folder;
  EnvScope home{"HOME", folder.path().string()};
  EnvScope appdata{"APPDATA", std::nullopt};
  std::filesystem::path config() const { return folder.path() / ".config" / "vextrel"; }
  std::filesystem::path preferences() const { return config() / "preferences.json"; }
};

// A temporary home from which the program reaches no web page and takes no fixed control port.
struct OfflineHome : TempHome {
  EnvScope mcp_port{"VEXTREL_MCP_PORT", "0"};
  EnvScope no_update{"VEXTREL_NO_UPDATE", "1"};
};

inline std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_all(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace vx::testing
