/*
 * Turns a connection file into an open link to the window and carries a tool call over it.
 * connect_to_window finds the path, and open_connection has the file checked by
 * read_private_connection_file before it parses the port and token out of it. send_request then
 * writes one JSON line and blocks until a line, a timeout or a closed link ends the wait. Failures
 * come back as text for the user, so callers need no error codes.
 */
#include "control/client.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "control/connection_file.hpp"
#include "control/wire.hpp"
#include "jobs/listener.hpp"
#include "persist/config.hpp"
#include "record/parser.hpp"

namespace vx::control {
namespace {

// Far above any real answer (a screenshot is a few MiB of base64), so a runaway peer cannot exhaust memory.
constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 30;

// Closes the descriptor on every return path of the reader below. Build it only from a valid
// descriptor, and do not copy it: each copy would close the same number again.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// Takes the error number as a value, so the caller must pass errno straight after the failed read,
// before another call can change it.
std::string no_reply(int err) {
  return i18n::ui_english()
             ? "no answer from the window (" + net::error_text(err) + ") : is it minimised or busy?"
             : "pas de reponse de la fenetre (" + net::error_text(err) + ") : est-elle reduite ou occupee ?";
}

}  // namespace

// Members are initialised in declaration order, so reading_ is filled before reader_ is built from
// it. The parameter reading has been moved from by then and must not be used instead.
ControlConnection::ControlConnection(std::string token, net::Socket socket, net::Socket reading)
    : token_(std::move(token)),
      socket_(std::move(socket)),
      reading_(std::move(reading)),
      reader_(std::make_unique<net::Reader>(reading_)) {}

// The checks run on the opened descriptor, not on the path, so they concern the very file that is
// then read even if the name is replaced meanwhile.
std::expected<std::string, std::string> read_private_connection_file(const std::filesystem::path& path) {
  const std::string no_window = kNoWindow.text();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(no_window);
  FileCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected(no_window);
  // Only the group and other write bits are tested: mode 0644 passes, 0664 is refused.
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return std::unexpected(kForeignConnectionFile.text());
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(no_window);
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Tested after each append, so exactly 1 MiB still passes and the text exceeds the limit by at
    // most one buffer.
    if (text.size() > (std::size_t{1} << 20))
      return std::unexpected(
          fmt::format("{} : {}", persist::path_text(path),
                      i18n::ui("fichier de connexion de plus de 1 Mio, la fenetre n'en ecrit pas de tel",
                               "connection file of more than 1 MiB, which no window writes")));
  }
  if (!is_valid_utf8(text)) return std::unexpected(no_window);
  return text;
}

std::expected<ControlConnection, std::string> connect_to_window() {
  auto path = control_file_path();
  if (!path) return std::unexpected(kNoConfigFolder.text());
  return open_connection(*path);
}

std::expected<ControlConnection, std::string> open_connection(const std::filesystem::path& path) {
  auto text = read_private_connection_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  // A file rewritten by something else: which file, and what is wrong with it.
  if (text->find_first_not_of(" \t\r\n") == std::string::npos)
    return std::unexpected(fmt::format("{} : {}", persist::path_text(path),
                                       i18n::ui("fichier de connexion vide", "connection file empty")));
  auto value = record::parse(*text);
  if (!value)
    return std::unexpected(
        fmt::format("{} : {} ({})", persist::path_text(path), kBadConnectionFile.text(), value.error().message));
  const std::string bad = kBadConnectionFile.text();
  if (!value->is_object()) return std::unexpected(bad);
  auto port = value->find("port");
  // A port above 65535 cannot be one; the window never writes it.
  if (port == value->end() || record::kind_of(*port) != record::Kind::Unsigned || port->get<std::uint64_t>() > 65535)
    return std::unexpected(bad);
  std::string token;
  // A missing or non-string token is no error here; the request then carries an empty string.
  if (auto t = value->find("token"); t != value->end() && t->is_string()) token = t->get<std::string>();

  auto socket = jobs::connect_loopback(static_cast<std::uint16_t>(port->get<std::uint64_t>()));
  if (!socket) return std::unexpected(kWindowNotAnswering.text());
  // Set before the handle is duplicated; both descriptors refer to one socket, so the limit also
  // covers the reading side.
  if (!net::set_receive_timeout(*socket, kClientReceiveTimeout)) return std::unexpected(net::error_text(errno));
  // Gives each Socket a descriptor of its own, so that closing one leaves the other valid.
  int second = ::fcntl(socket->fd(), F_DUPFD_CLOEXEC, 0);
  if (second < 0) return std::unexpected(net::error_text(errno));
  return ControlConnection(std::move(token), std::move(*socket), net::Socket(second));
}

std::expected<Json, std::string> send_request(ControlConnection& connection, std::string_view tool, const Json& args) {
  // The token first: the server reads no more than the opening bytes of a long first request before it
  // has seen the token.
  std::string text = R"({"token":)" + wire_json(Json(connection.token_)) + R"(,"tool":)" +
                     wire_json(Json(std::string(tool))) + R"(,"args":)" + wire_json(args) + "}\n";
  if (!net::send_all(connection.socket_, text)) return std::unexpected(net::error_text(errno));
  std::string line;
  auto status = connection.reader_->read_line(line, kMaxReplyBytes);
  // A receive timeout lands here as well, hence the hint that the window may be busy.
  if (status == net::Reader::Status::Error) return std::unexpected(no_reply(errno));
  if (status != net::Reader::Status::Ok) return std::unexpected(kClosedByWindow.text());
  auto reply = record::parse(line);
  if (!reply) return std::unexpected(kClosedByWindow.text());
  if (reply->is_object()) {
    auto ok = reply->find("ok");
    // Only a real boolean true counts as success; {"ok": 1} falls through to the error branch.
    if (ok != reply->end() && ok->is_boolean() && ok->get<bool>()) {
      // A tool with nothing to return is still a success: {"ok": true} yields a null value.
      auto result = reply->find("result");
      return result == reply->end() ? Json() : *result;
    }
    auto error = reply->find("error");
    if (error != reply->end() && error->is_string()) return std::unexpected(error->get<std::string>());
  }
  // Reached when the reply is valid JSON but not an object, or has no error string.
  return std::unexpected(std::string(i18n::ui("erreur", "error")));
}

}  // namespace vx::control
