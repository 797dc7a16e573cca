#pragma once
// A stand-in for curl: each address is answered from a file of canned answers and every address asked is
// logged, so that downloads are tested without anything leaving the machine.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vx::testing {

class CannedCurl {
 public:
  // `dir` holds the script, the answers and the log; `not_found` is what it prints for an address
  // without an answer, exiting 22 as curl does on an HTTP error.
  explicit CannedCurl(std::filesystem::path dir, std::string_view not_found = "curl: (22) error: 404")
      : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_ / "answers");
    std::ofstream(script()) << "#!/bin/sh\n"
                               "out=''; url=''\n"
                               "while [ $# -gt 0 ]; do case \"$1\" in\n"
                               "  --output) out=\"$2\"; shift 2;;\n"
                               "  --max-time|--connect-timeout|--user-agent|--proto|--proto-redir|--max-filesize) shift 2;;\n"
                               "  --*) shift;;\n"
                               "  *) url=\"$1\"; shift;;\n"
                               "esac; done\n"
                               "echo \"$url\" >> '" + (dir_ / "requests").string() + "'\n"
                               "key=$(printf '%s' \"$url\" | tr -c 'A-Za-z0-9' '_')\n"
                               "f='" + (dir_ / "answers").string() + "'/$key\n"
                               "if [ ! -f \"$f\" ]; then echo '" + std::string(not_found) + "' >&2; exit 22; fi\n"
                               "if [ -n \"$out\" ]; then cp \"$f\" \"$out\"; else cat \"$f\"; fi\n";
    ::chmod(script().c_str(), 0755);
  }
  std::filesystem::path script() const { return dir_ / "curl"; }
  void answer(const std::string& url, const std::string& body) const {
    std::string key;
    for (const char c : url) key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::ofstream(dir_ / "answers" / key, std::ios::binary) << body;
  }
  // The addresses asked for, in order.
  std::vector<std::string> requests() const {
    std::ifstream in(dir_ / "requests");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace vx::testing
