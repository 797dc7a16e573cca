/*
 * Turns what is known of a file or drive into what the dialog shows (icon, type, size, date), and
 * holds the rules for names and file type filters. Extensions are lower-cased before they are
 * looked up, while white space trimming, wildcard patterns and previews work on code points
 * decoded from UTF-8, with bad bytes replaced rather than refused. The extension helpers feed one
 * another: the patterns give a list, its first usable item is the default, and the Save name is
 * completed or switched from that. No function keeps state between calls; the wording, the decimal
 * sign and the date format follow the interface language at the time of the call.
 */
#include "pennox/file_dialog/entry.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <fmt/format.h>
#include <unicode/unistr.h>

#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/i18n/utf8.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::file_dialog {

using i18n::ui;

// The name is the root path, not the label, so drive_text is what gives a readable form. is_dir is
// set as well as drive, so code that treats the two differently must test drive first, as
// entry_icon does.
ListEntry drive_entry(const DriveInfo& drive) {
  ListEntry e;
  e.name = drive.root;
  e.size = drive.total;
  e.is_dir = true;
  e.drive = drive;
  return e;
}

std::string_view drive_kind_text(DriveKind kind) {
  switch (kind) {
    case DriveKind::RemovableDisk: return ui("Disque amovible", "Removable disk");
    case DriveKind::NetworkDrive: return ui("Lecteur réseau", "Network drive");
    case DriveKind::OpticalDrive: return ui("Lecteur optique", "Optical drive");
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case DriveKind::LocalDisk: break;
  }
  return ui("Disque local", "Local disk");
}

// A drive labelled "USB" with root "/media/usb/" gives "USB (/media/usb)"; with no label, the text
// of its kind takes the label's place.
std::string drive_text(const DriveInfo& drive) {
  std::string root = drive.root;
  // A mount point keeps its own "/"; longer roots lose a trailing one.
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string label = drive.label.empty() ? std::string(drive_kind_text(drive.kind)) : drive.label;
  return label + " (" + root + ")";
}

std::string lower_text(std::string_view text) {
  // Most names are ASCII: lower-cased here without the full Unicode mapping's cost.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  return i18n::to_lower_utf8(text);
}

// The part after the last dot, lower-cased: "archive.tar.GZ" gives "gz". A leading dot marks a
// hidden file, not an extension, so ".bashrc" gives none, and neither does "notes." with nothing
// after its dot.
std::optional<std::string> name_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return lower_text(name.substr(dot + 1));
}

namespace {

// Compares exactly, so ext must already be lower-cased, as name_extension leaves it.
bool in(std::string_view ext, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

std::string to_upper_utf8(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  // ICU's full mapping can change the length ("ß" becomes "SS") and follows the default locale, so
  // the result must not be indexed by positions in the input.
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper();
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

std::string_view entry_icon(const ListEntry& entry) {
  // Must come before the folder test: drive entries also have is_dir set and would otherwise get
  // the folder icon.
  if (entry.drive) return entry.drive->kind == DriveKind::NetworkDrive ? "globe" : "hard-drive";
  if (entry.is_dir) return "folder";
  const auto ext = name_extension(entry.name);
  if (!ext) return "file-text";
  const std::string_view e = *ext;
  if (in(e, {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "svg", "ico", "dng", "cr2", "nef", "webp"}))
    return "image";
  if (in(e, {"mp4", "mov", "avi", "mkv", "m4v", "360", "webm"})) return "film";
  if (in(e, {"mp3", "wav", "ogg", "m4a", "aac", "flac"})) return "music";
  if (in(e, {"7z", "gz", "xz", "zip", "rar", "tar", "bz2", "zst"})) return "file-archive";
  if (in(e, {"c", "h", "rs", "py", "js", "ts", "cs", "go", "sh", "cpp", "hpp", "css", "yml", "xml", "bat", "ps1",
             "java", "html", "json", "toml", "yaml"}))
    return "file-code";
  if (in(e, {"ini", "cfg", "reg", "conf", "quorlax"})) return "file-cog";
  if (in(e, {"key", "pem", "p12", "pfx", "lock"})) return "file-lock";
  if (in(e, {"exe", "msi", "dll"})) return "app-window";
  return "file-text";
}

// "report.pdf" gives "PDF file" in English and "Fichier PDF" in French; a name without an
// extension is plainly a file.
std::string type_text(std::string_view name, bool is_dir) {
  if (is_dir) return std::string(ui("Dossier", "Folder"));
  const auto ext = name_extension(name);
  if (!ext) return std::string(ui("Fichier", "File"));
  const std::string upper = to_upper_utf8(*ext);
  return i18n::ui_english() ? upper + " file" : "Fichier " + upper;
}

// Units step by 1024. 1536 bytes become 1.5 and read "1.5 KB", or "1,5 Ko" in French; from 100 of
// a unit on, the decimal is dropped. The no-break space keeps number and unit on one line.
std::string size_text(std::uint64_t n) {
  static constexpr std::array<std::string_view, 5> fr{"octets", "Ko", "Mo", "Go", "To"};
  static constexpr std::array<std::string_view, 5> en{"bytes", "KB", "MB", "GB", "TB"};
  const auto& units = i18n::ui_english() ? en : fr;
  constexpr std::string_view nbsp = "\u00a0";
  if (n < 1024) return fmt::format("{}{}{}", n, nbsp, units[0]);
  double v = static_cast<double>(n) / 1024.0;
  std::size_t unit = 1;
  // Stops at the last unit, so larger sizes stay in terabytes with a growing number: 2048 TB
  // rather than an index past the array.
  while (v >= 1024.0 && unit + 1 < units.size()) {
    v /= 1024.0;
    ++unit;
  }
  // Rounded to nearest, ties to even, as the C library does under the default rounding mode.
  std::string number = v < 100.0 ? fmt::format("{:.1f}", v) : fmt::format("{:.0f}", v);
  // fmt writes a point whatever the C locale is, so the French comma is put in by hand.
  if (!i18n::ui_english()) std::replace(number.begin(), number.end(), '.', ',');
  return number + std::string(nbsp) + std::string(units[unit]);
}

// FileTime counts ticks of 100 ns, 10,000,000 to the second. The result is in the machine's local
// time zone, and empty when the C library cannot express the time.
std::string date_text(FileTime t) {
  const FileTime since_unix = t - kUnixEpochTicks;
  // Floor division, so that times before 1970 land on the right second.
  FileTime seconds = since_unix / 10'000'000;
  // C++ division truncates toward zero: one tick before 1970 gives 0 with remainder -1, and the
  // step down makes it second -1.
  if (since_unix % 10'000'000 < 0) --seconds;
  const std::time_t tt = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&tt, &local)) return {};
  char buf[64];
  const char* format = i18n::ui_english() ? "%Y-%m-%d %H:%M" : "%d/%m/%Y %H:%M";
  const std::size_t len = std::strftime(buf, sizeof buf, format, &local);
  return std::string(buf, len);
}

bool is_previewable_image(std::string_view name) {
  // Shorter than the image list in entry_icon: an svg or tiff file gets the image icon but is not
  // previewable here. The entries must stay lower case, as only the name's side is folded.
  constexpr std::array<std::string_view, 6> kKinds{"png", "jpg", "jpeg", "gif", "bmp", "webp"};
  // Asked for every Large icons tile at every frame: an ASCII extension is compared as it stands,
  // without making its lower-cased copy.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string_view ext = name.substr(dot + 1);
  if (std::any_of(ext.begin(), ext.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    // Outside ASCII, lower-casing needs the full Unicode mapping, so this rare case pays for the
    // copy.
    const auto lower = name_extension(name);
    return lower && std::find(kKinds.begin(), kKinds.end(), *lower) != kKinds.end();
  }
  const auto lower_ascii = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::any_of(kKinds.begin(), kKinds.end(), [&](std::string_view kind) {
    return kind.size() == ext.size() &&
           std::equal(ext.begin(), ext.end(), kind.begin(), [&](char a, char b) { return lower_ascii(a) == b; });
  });
}

namespace {

// The code points Unicode counts as white space. Zero-width ones such as U+200B are not among
// them, so a name made only of those does not count as blank.
bool is_unicode_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

// Code points of UTF-8 text; an invalid sequence is one U+FFFD per maximal bad prefix.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    // Bounds of the second byte only, later ones being 80 to BF. They are narrowed below after
    // four lead bytes: E0 and F0 to refuse overlong forms, ED to refuse surrogates, F4 to refuse
    // values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xbf;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      len = 2;
      cp = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      len = 3;
      cp = b0 & 0x0f;
      if (b0 == 0xe0) lo = 0xa0;
      if (b0 == 0xed) hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      len = 4;
      cp = b0 & 0x07;
      if (b0 == 0xf0) lo = 0x90;
      if (b0 == 0xf4) hi = 0x8f;
    } else {
      // A stray continuation byte, or a lead byte that can begin no valid sequence (C0, C1, F5 and
      // up): replaced alone, and decoding resumes at the next byte.
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    std::size_t j = 1;
    bool ok = true;
    for (; j < static_cast<std::size_t>(len); ++j) {
      if (i + j >= s.size()) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(s[i + j]);
      const unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xbf;
      if (b < l || b > h) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      // Skips only the bytes that fitted, so the offending one is read again as a possible start.
      // E2 82 41 fails at j = 2 and gives one U+FFFD, then "A". As j is at least 1, the loop
      // always advances.
      i += j;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}


// Returns a view into s, valid only as long as the text behind it. Text that is all white space,
// or empty, gives an empty view.
std::string_view trim_unicode(std::string_view s) {
  const std::u32string cps = decode_utf8(s);
  std::size_t first = 0, last = cps.size();
  while (first < last && is_unicode_space(cps[first])) ++first;
  while (last > first && is_unicode_space(cps[last - 1])) --last;
  // Back to byte offsets: white space is never an invalid sequence, so the counts line up.
  std::size_t begin = 0, end = s.size();
  // Encoding each trimmed code point again tells how many bytes it took: U+3000 moves the start by
  // three, a plain space by one.
  for (std::size_t k = 0; k < first; ++k) {
    std::string tmp;
    i18n::append_utf8(tmp, cps[k]);
    begin += tmp.size();
  }
  for (std::size_t k = cps.size(); k > last; --k) {
    std::string tmp;
    i18n::append_utf8(tmp, cps[k - 1]);
    end -= tmp.size();
  }
  return s.substr(begin, end - begin);
}

}  // namespace

// Gives back the message to show, or none when the name is acceptable. The blank test comes first
// because the later name.back() needs at least one character.
std::optional<std::string> validate_file_name(std::string_view name) {
  if (trim_unicode(name).empty()) return std::string(ui("Le nom est vide.", "The name is empty."));
  for (const char c : name) {
    // Where char is signed, the bytes of non-ASCII letters are negative and would pass for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
        c == '\\' || c == '|')
      return std::string(ui("Un nom ne peut pas contenir les caractères \\ / : * ? \" < > |.",
                            "A name cannot contain any of \\ / : * ? \" < > |."));
  }
  if (name.back() == ' ' || name.back() == '.')
    return std::string(ui("Un nom ne peut pas se terminer par un point ou une espace.",
                          "A name cannot end with a dot or a space."));
  // Only the part before the first dot counts, trimmed and in capitals, so "con.txt" and "Aux
  // .tar.gz" are refused too.
  const std::string stem = to_upper_utf8(trim_unicode(name.substr(0, name.find('.'))));
  static constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
  bool reserved = std::find(plain.begin(), plain.end(), stem) != plain.end();
  // The length test guards stem[3] and keeps the match to one digit: "LPT1" is reserved, "COM10"
  // and "COM0" are not.
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9')
    reserved = true;
  // Windows refuses these names; a file meant to travel there keeps clear of them.
  if (reserved) return std::string(ui("Ce nom est réservé par Windows.", "This name is reserved by Windows."));
  return std::nullopt;
}

// Names are compared without case. With "new folder" and "New folder (2)" taken, the base "New
// folder" becomes "New folder (3)"; a free base comes back unchanged.
std::string unique_name(std::string_view base, const std::vector<std::string>& names) {
  std::vector<std::string> lowered;
  lowered.reserve(names.size());
  for (const auto& n : names) lowered.push_back(i18n::to_lower_utf8(n));
  // The binary search in taken relies on this order.
  std::sort(lowered.begin(), lowered.end());
  auto taken = [&](const std::string& candidate) {
    return std::binary_search(lowered.begin(), lowered.end(), i18n::to_lower_utf8(candidate));
  };
  std::string candidate(base);
  for (unsigned counter = 2; taken(candidate); ++counter) candidate = fmt::format("{} ({})", base, counter);
  return candidate;
}

FileFilter make_file_filter(std::string_view name, std::vector<std::string> patterns) {
  return FileFilter{std::string(name), std::move(patterns)};
}

FileFilter default_file_filter() { return {std::string(ui("Tous les fichiers", "All files")), {"*.*"}}; }

namespace {

// "*.*" counts as everything, including names without a dot, which the wildcard matcher would
// refuse for want of one.
bool takes_everything(const FileFilter& filter) {
  return std::any_of(filter.patterns.begin(), filter.patterns.end(),
                     [](const std::string& p) { return p == "*.*" || p == "*"; });
}

// Matches the whole name without recursion. On a mismatch it returns to the latest star and lets
// it take one more character: "*.txt" on "a.txt.txt" first uses up the pattern at the first
// ".txt", then goes back until the last one fits. Earlier stars never need another try.
bool wildcard_match(const std::u32string& pattern, const std::u32string& name) {
  std::size_t p = 0, n = 0, star = std::u32string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      mark = n;
    } else if (star != std::u32string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  // The name is used up, so the pattern must be too; trailing stars were skipped because they may
  // stand for nothing.
  return p == pattern.size();
}

}  // namespace

bool filter_matches(const FileFilter& filter, std::string_view name) {
  if (takes_everything(filter)) return true;
  // Decoded to code points so that "?" stands for one character, not one byte of an accented
  // letter.
  const std::u32string lname = decode_utf8(i18n::to_lower_utf8(name));
  return std::any_of(filter.patterns.begin(), filter.patterns.end(), [&](const std::string& p) {
    return wildcard_match(decode_utf8(i18n::to_lower_utf8(p)), lname);
  });
}

// The first plain extension in pattern order. None for a filter that takes everything or has only
// patterns like "*.jp?", and callers then leave the name as it is.
std::optional<std::string> filter_default_extension(const FileFilter& filter) {
  if (takes_everything(filter)) return std::nullopt;
  for (std::string& ext : filter_extensions(filter.patterns))
    if (!ext.empty()) return std::move(ext);
  return std::nullopt;
}

// With "*.png, *.jpg", "photo" becomes "photo.png", while "photo.JPG" stays because any of the
// filter's extensions will do, in either case. "notes.txt" becomes "notes.txt.png": a foreign
// ending is kept, not replaced.
std::string with_filter_extension(std::string_view name, const FileFilter& filter) {
  const auto ext = filter_default_extension(filter);
  if (!ext) return std::string(name);
  const std::string lname = i18n::to_lower_utf8(name);
  for (const std::string& e : filter_extensions(filter.patterns))
    if (!e.empty() && lname.ends_with("." + i18n::to_lower_utf8(e))) return std::string(name);
  return std::string(name) + "." + *ext;
}

std::string filter_display_text(const FileFilter& filter) {
  std::string out = filter.name + " (";
  for (std::size_t i = 0; i < filter.patterns.size(); ++i) out += (i ? ", " : "") + filter.patterns[i];
  return out + ")";
}

std::string swap_filter_extension(std::string_view name, const FileFilter& from, const FileFilter& to) {
  const auto old_ext = filter_default_extension(from);
  const auto new_ext = filter_default_extension(to);
  if (!old_ext || !new_ext) return std::string(name);
  const std::string ending = "." + *old_ext;
  // Compared byte for byte with the old filter's default extension: from png to jpg, "a.png"
  // becomes "a.jpg", and a name with another ending is left alone.
  if (!name.ends_with(ending)) return std::string(name);
  return std::string(name.substr(0, name.size() - ending.size())) + "." + *new_ext;
}

// Takes what follows "*." when it holds no further wildcard: "*.tar.gz" gives "tar.gz", while
// "*.*" and "data*" give nothing. The bare pattern "*." gives an empty string, which is why
// callers test for it.
std::vector<std::string> filter_extensions(const std::vector<std::string>& patterns) {
  std::vector<std::string> out;
  for (const auto& p : patterns) {
    if (p.size() < 2 || !p.starts_with("*.")) continue;
    const std::string rest = p.substr(2);
    if (rest.find_first_of("*?") != std::string::npos) continue;
    out.push_back(rest);
  }
  return out;
}

// None means the bytes do not look like text. Accepted text comes back as valid UTF-8, bad
// sequences shown as U+FFFD.
std::optional<std::string> text_of_bytes(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  const std::u32string cps = decode_utf8(bytes);
  const auto replaced = static_cast<std::size_t>(std::count(cps.begin(), cps.end(), U'\ufffd'));
  // Refuses from one replacement in twenty code points: of 100, four pass (80 < 100) and five do
  // not. The floor of 1 lets an empty file through as empty text.
  if (20 * replaced >= std::max<std::size_t>(cps.size(), 1)) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  for (const char32_t c : cps) i18n::append_utf8(out, c);
  return out;
}

// Reads at most the first 8192 bytes. A character cut at that limit becomes one U+FFFD, too few
// among so many to have the text refused on its own.
std::optional<std::string> preview_text(const std::string& path) {
  // Non-blocking, so that a FIFO or a device never holds the job; only regular files are read.
  posix::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // Checked on the open descriptor, not the path, so the file tested is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char buf[8192];
  ssize_t n;
  do {
    n = ::read(fd.get(), buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return std::nullopt;
  return text_of_bytes(std::string_view(buf, static_cast<std::size_t>(n)));
}

}  // namespace vx::file_dialog
