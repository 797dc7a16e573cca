#pragma once
// The update check: the maker's page lists installers; the newest one for this processor is offered
// when it is newer than this build, downloaded with progress and cancel, and verified (size, "MZ",
// the page's SHA-256). The downloaded installer is never run here: the outcome is its verified path,
// which the window shows. The page's digest proves the file is the one the page names, not who made it.
#include <atomic>
#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/channel.hpp"

namespace vx::app {

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  auto operator<=>(const Version&) const = default;
};

struct UpdateInfo {
  Version version;
  std::string file_name;              // as the page writes it
  std::string link;                   // absolute
  std::optional<std::string> digest;  // 64 lower-case hex digits
  std::string description;
  bool operator==(const UpdateInfo&) const = default;
};

// An error text; none (no newer version); or the newer version's offer.
using UpdateCheckOutcome = std::expected<std::optional<UpdateInfo>, std::string>;

// An installer link of the page, in page order.
struct InstallerLink {
  std::string href;
  std::size_t position = 0;  // of the link's first character in the page
  std::string file_name;
};

struct InstallerChoice {
  Version version;
  std::string file_name;
  std::string details;
  std::string url;
  std::optional<std::string> sha256;
  bool operator==(const InstallerChoice&) const = default;
};

// VEXTREL_UPDATE_URL when set (even empty), else the maker's page.
std::string update_page_url();
std::optional<Version> parse_version(std::string_view text);
// "x64", or "arm64" on a 64-bit Arm processor.
std::string_view architecture_word();

// The href="..." links whose file name reads vextrel-*-setup.exe (letter case aside) and holds no
// backslash or colon.
std::vector<InstallerLink> installer_links(std::string_view page);
// From `first` on, the link of the processor with the greatest version (the last of equal ones) over
// `best`; `best` itself when none qualifies.
InstallerChoice pick_newest_installer(std::string_view page, std::string_view page_address,
                                      std::span<const InstallerLink> links, std::size_t first, std::string_view tag,
                                      InstallerChoice best);
UpdateCheckOutcome parse_update_page(std::string_view page, std::string_view page_address,
                                     std::string_view architecture, Version current);
std::string extract_download_meta(std::string_view section);
std::optional<std::string> extract_sha256(std::string_view section);
std::string resolve_link(std::string_view link, std::string_view page_address);

// Fetches the page (30 s at most) and reads it against this build's version.
UpdateCheckOutcome check_for_update();
// The check on a thread of its own; one outcome comes on the channel.
jobs::Receiver<UpdateCheckOutcome> start_update_check();

// TMP/Vextrel/updates.
std::filesystem::path download_folder();

struct InstallerDownload {
  jobs::Receiver<std::expected<std::filesystem::path, std::string>> outcome;
  std::shared_ptr<std::atomic<std::uint64_t>> received;
  std::shared_ptr<std::atomic<std::uint64_t>> total;  // 0 while unknown
  std::shared_ptr<std::atomic<bool>> cancel;
};

// Downloads into `folder`, following the size and honouring the cancel flag; the verified installer's
// path, or an error text.
std::expected<std::filesystem::path, std::string> download_installer(const UpdateInfo& offer,
                                                                     std::atomic<std::uint64_t>& received,
                                                                     std::atomic<std::uint64_t>& total,
                                                                     const std::atomic<bool>& cancel,
                                                                     const std::filesystem::path& folder);
InstallerDownload start_installer_download(UpdateInfo offer);

// The running program's folder when an installer put it there (unins000.exe beside it).
std::optional<std::filesystem::path> find_install_folder();
// The installer's seven switches for a silent update into `folder`.
std::vector<std::string> installer_arguments(const std::filesystem::path& folder);

}  // namespace vx::app
