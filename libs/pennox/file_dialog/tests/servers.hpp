#pragma once
// Real servers on 127.0.0.1 for the network place tests: OpenSSH's sshd (SFTP, a throwaway host key and a
// throwaway user key of the current user), pyftpdlib (FTP, a throwaway user) and nginx with its DAV
// modules (WebDAV, a throwaway user). Each runs from a scratch folder on a free port and is stopped with
// its fixture; `missing` says which program is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pennox/file_dialog/platform/remote_client.hpp"
#include "testing/free_port.hpp"
#include "testing/temp_folder.hpp"

extern char** environ;

namespace vx::file_dialog::servers {

namespace fs = std::filesystem;

using testing::free_tcp_port;

inline bool port_open(std::uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Starts a program, its output into `log` (appended), with the environment and `env` on top; its pid, or -1.
inline pid_t spawn_logged(const std::vector<std::string>& argv, const fs::path& log,
                          const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  for (const auto& e : env) env_text.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Runs a program to its end, its output into `log`; gives its exit status.
inline int run(const std::vector<std::string>& argv, const fs::path& log, const std::vector<std::string>& env = {}) {
  const pid_t pid = spawn_logged(argv, log, env);
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A server process, stopped (SIGTERM, then reaped) with its owner.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { stop(); }
  bool start(const std::vector<std::string>& argv, const fs::path& log, const std::vector<std::string>& env = {}) {
    pid_ = spawn_logged(argv, log, env);
    return pid_ > 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Waits until the server accepts connections on its port, or has died.
inline bool wait_listening(Process& p, std::uint16_t port) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (port_open(port)) return true;
    if (!p.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

inline std::string current_user() {
  const passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

inline std::string file_text(const fs::path& p) { return testing::read_all(p); }

// One server: what a favourite needs to reach it, and where its remote "/" is on this machine.
struct Server {
  testing::TempFolder dir;
  Process process;
  RemoteProtocol protocol = RemoteProtocol::Ftp;
  std::uint16_t port = 0;
  std::string user, password;
  fs::path files;            // the folder the tests work in
  std::string files_remote;  // the same folder as the server names it
  std::string missing;       // set when the server cannot run here
  std::string failed;        // set when it was there but did not start

  RemoteEndpoint endpoint() const {
    RemoteEndpoint ep;
    ep.protocol = protocol;
    ep.host = "127.0.0.1";
    ep.port = port;
    ep.username = user;
    ep.password = password;
    ep.insecure_http = true;
    return ep;
  }
  RemoteFavorite favourite(std::uint64_t id) const {
    RemoteFavorite f;
    f.id = id;
    f.protocol = protocol;
    f.host = "127.0.0.1";
    f.port = port;
    f.username = user;
    f.root_path = files_remote;
    f.insecure_http = true;
    if (!password.empty()) f.entered_password = password;
    return f;
  }
  std::string remote(const std::string& name) const {
    return files_remote == "/" ? "/" + name : files_remote + "/" + name;
  }
};

inline void start_ftp(Server& s) {
  s.protocol = RemoteProtocol::Ftp;
  const fs::path log = s.dir.path() / "server.log";
  if (!fs::exists("/usr/bin/python3") || run({"/usr/bin/python3", "-c", "import pyftpdlib"}, log) != 0) {
    s.missing = "pyftpdlib (python3-pyftpdlib) is not installed";
    return;
  }
  s.files = s.dir.path() / "root";
  fs::create_directories(s.files);
  s.files_remote = "/";
  s.user = "vx";
  s.password = "ftp-throwaway-7";
  s.port = free_tcp_port();
  const std::string script =
      "import os, sys\n"
      "from pyftpdlib.authorizers import DummyAuthorizer\n"
      "from pyftpdlib.handlers import FTPHandler\n"
      "from pyftpdlib.servers import FTPServer\n"
      "a = DummyAuthorizer()\n"
      "a.add_user(sys.argv[2], os.environ['VX_FTP_PASSWORD'], sys.argv[1], perm='elradfmwMT')\n"
      "FTPHandler.authorizer = a\n"
      "FTPServer(('127.0.0.1', int(sys.argv[3])), FTPHandler).serve_forever()\n";
  if (!s.process.start({"/usr/bin/python3", "-c", script, s.files.string(), s.user, std::to_string(s.port)}, log,
                       {"VX_FTP_PASSWORD=" + s.password}) ||
      !wait_listening(s.process, s.port))
    s.failed = "pyftpdlib did not start: " + file_text(log);
}

inline void start_webdav(Server& s) {
  s.protocol = RemoteProtocol::WebDav;
  const fs::path nginx = "/usr/sbin/nginx";
  const fs::path module = "/usr/lib/nginx/modules/ngx_http_dav_ext_module.so";
  if (!fs::exists(nginx) || !fs::exists(module)) {
    s.missing = "nginx with its DAV modules (nginx, libnginx-mod-http-dav-ext) is not installed";
    return;
  }
  const fs::path d = s.dir.path();
  s.files = d / "www";
  fs::create_directories(s.files);
  fs::create_directories(d / "temp");
  s.files_remote = "/";
  s.user = "vx";
  s.password = "dav-throwaway-7";
  s.port = free_tcp_port();
  testing::write_all(d / "htpasswd", s.user + ":{PLAIN}" + s.password + "\n");
  const std::string t = (d / "temp").string();
  testing::write_all(
      d / "nginx.conf",
      "load_module " + module.string() + ";\n" + "daemon off;\nmaster_process off;\nworker_processes 1;\n" +
          "pid " + (d / "nginx.pid").string() + ";\nerror_log " + (d / "error.log").string() + " warn;\n" +
          "events { worker_connections 64; }\n" + "http {\n  access_log off;\n  client_body_temp_path " + t +
          "/body;\n  proxy_temp_path " + t + "/proxy;\n  fastcgi_temp_path " + t + "/fastcgi;\n  uwsgi_temp_path " +
          t + "/uwsgi;\n  scgi_temp_path " + t + "/scgi;\n" + "  server {\n    listen 127.0.0.1:" +
          std::to_string(s.port) + ";\n    root " + s.files.string() + ";\n" +
          "    location / {\n      dav_methods PUT DELETE MKCOL COPY MOVE;\n      dav_ext_methods PROPFIND OPTIONS;\n"
          "      create_full_put_path on;\n      client_max_body_size 0;\n      auth_basic \"vx\";\n"
          "      auth_basic_user_file " +
          (d / "htpasswd").string() + ";\n    }\n  }\n}\n");
  const fs::path log = d / "server.log";
  if (!s.process.start({nginx.string(), "-p", d.string(), "-c", (d / "nginx.conf").string(), "-e",
                        (d / "error.log").string()},
                       log) ||
      !wait_listening(s.process, s.port))
    s.failed = "nginx did not start: " + file_text(log) + file_text(d / "error.log");
}

// The host key's public line, for the tests that compare fingerprints or fake a changed key.
inline std::string make_key(const fs::path& file, const fs::path& log) {
  if (run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", file.string()}, log) != 0) return {};
  return file_text(fs::path(file.string() + ".pub"));
}

// The user key goes to $HOME/.ssh/id_ed25519, where the client looks for it.
inline void start_sftp(Server& s, const fs::path& home) {
  s.protocol = RemoteProtocol::Sftp;
  if (!fs::exists("/usr/sbin/sshd") || !fs::exists("/usr/bin/ssh-keygen")) {
    s.missing = "OpenSSH's sshd (openssh-server) is not installed";
    return;
  }
  const fs::path d = s.dir.path();
  const fs::path log = d / "server.log";
  // sshd started by root wants its privilege separation folder, which only its service creates.
  if (::geteuid() == 0 && !fs::exists("/run/sshd")) ::mkdir("/run/sshd", 0755);
  if (make_key(d / "host_key", log).empty()) {
    s.failed = "ssh-keygen failed: " + file_text(log);
    return;
  }
  fs::create_directories(home / ".ssh");
  ::chmod((home / ".ssh").c_str(), 0700);
  const std::string user_key = make_key(home / ".ssh" / "id_ed25519", log);
  if (user_key.empty()) {
    s.failed = "ssh-keygen failed: " + file_text(log);
    return;
  }
  testing::write_all(d / "authorized_keys", user_key);
  s.files = d / "files";
  fs::create_directories(s.files);
  s.files_remote = s.files.string();
  s.user = current_user();
  s.port = free_tcp_port();
  testing::write_all(d / "sshd_config", "Port " + std::to_string(s.port) +
                                            "\nListenAddress 127.0.0.1\nHostKey " + (d / "host_key").string() +
                                            "\nPidFile " + (d / "sshd.pid").string() +
                                            "\nAuthorizedKeysFile " + (d / "authorized_keys").string() +
                                            "\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                            "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                                            "LogLevel ERROR\nSubsystem sftp internal-sftp\n");
  if (!s.process.start({"/usr/sbin/sshd", "-D", "-e", "-f", (d / "sshd_config").string()}, log) ||
      !wait_listening(s.process, s.port))
    s.failed = "sshd did not start: " + file_text(log);
}

}  // namespace vx::file_dialog::servers
