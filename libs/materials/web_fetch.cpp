#include "materials/web_fetch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "materials/file_text.hpp"
#include "pennox/i18n/text.hpp"

extern char** environ;

namespace vx::materials {

namespace {

// The largest package file accepted; the unpacked size has its own caps.
constexpr const char* MAX_FILE_BYTES = "1073741824";

std::string trim(std::string s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return s.substr(b, e - b);
}

struct RunResult {
  int status = 0;
  std::string out, err;
};

std::expected<RunResult, std::string> run(const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return std::unexpected(std::string(std::strerror(e)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return std::unexpected(std::string(std::strerror(rc)));
  }
  RunResult r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  char buf[65536];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[k]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = status;
  return r;
}

std::expected<std::string, std::string> request(const WebClient& client, std::vector<std::string> args) {
  std::vector<std::string> cmd = curl_command(client);
  cmd.insert(cmd.end(), args.begin(), args.end());
  auto r = run(cmd);
  if (!r) return std::unexpected("curl : " + r.error());
  if (!WIFEXITED(r->status) || WEXITSTATUS(r->status) != 0) {
    std::string err = trim(utf8_lossy(r->err));
    if (err.empty()) err = i18n::model("site injoignable", "website unreachable");
    return std::unexpected(err);
  }
  return utf8_lossy(r->out);
}

std::string refused_address(std::string_view address) {
  return std::string(i18n::model("adresse refusee (https attendu) : ", "address refused (https expected): ")) +
         std::string(address);
}

}  // namespace

bool is_https_address(std::string_view address) {
  if (address.substr(0, 8) != "https://" || address.size() <= 8) return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

std::vector<std::string> curl_command(const WebClient& client) {
  return {client.curl.string(), "--silent", "--show-error", "--location", "--fail", "--connect-timeout", "15",
          "--user-agent", "Vextrel/" + client.version,
          // https for the request and every redirect
          "--proto", "=https", "--proto-redir", "=https"};
}

std::expected<std::string, std::string> fetch_text(const WebClient& client, std::string_view address) {
  if (!is_https_address(address)) return std::unexpected(refused_address(address));
  return request(client, {"--max-time", "30", std::string(address)});
}

std::expected<void, std::string> download_file(const WebClient& client, std::string_view address,
                                               const std::filesystem::path& path) {
  if (!is_https_address(address)) return std::unexpected(refused_address(address));
  auto r = request(client, {"--max-time", "900", "--max-filesize", MAX_FILE_BYTES, "--output", path.string(),
                            std::string(address)});
  if (!r) return std::unexpected(r.error());
  return {};
}

}  // namespace vx::materials
