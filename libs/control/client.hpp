#pragma once
// The client side of the control connection: how a command-line program reaches the running window. It
// reads control.json, connects to 127.0.0.1, sends one request line and reads one reply line. One
// connection per request; nothing is kept between requests. Messages are French only.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "control/fixed_text.hpp"
#include "control/net.hpp"
#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

// How long a reply may take: the window may be busy with a long rebuild.
inline constexpr std::chrono::milliseconds kClientReceiveTimeout{600000};

class ControlConnection {
 public:
  ControlConnection(std::string token, net::Socket socket, net::Socket reading);
  ControlConnection(ControlConnection&&) noexcept = default;
  ControlConnection& operator=(ControlConnection&&) noexcept = default;

 private:
  friend std::expected<Json, std::string> send_request(ControlConnection& connection, std::string_view tool,
                                                       const Json& args);
  std::string token_;
  net::Socket socket_;   // written to
  net::Socket reading_;  // a second handle of the same socket, read through reader_
  std::unique_ptr<net::Reader> reader_;
};

// The file's text when the current user owns it and nobody else may write it: a planted or shared file
// would send the user's calls, and the token, to a stranger's port.
std::expected<std::string, std::string> read_private_connection_file(const std::filesystem::path& path);

// control_file_path, then open_connection.
std::expected<ControlConnection, std::string> connect_to_window();
std::expected<ControlConnection, std::string> open_connection(const std::filesystem::path& path);

// One request and its reply: the tool's result, or the error text of the tool, the server or the link.
std::expected<Json, std::string> send_request(ControlConnection& connection, std::string_view tool, const Json& args);

// The texts the client answers with.
inline constexpr FixedText kNoConfigFolder{"dossier de configuration introuvable", "configuration folder not found"};
inline constexpr FixedText kNoWindow{
    "aucune fenetre Vextrel a piloter (lancer Vextrel, pilotage actif, ou passer --headless)",
    "no Vextrel window to control (start Vextrel with external control on, or pass --headless)"};
inline constexpr FixedText kBadConnectionFile{"fichier de connexion invalide", "invalid connection file"};
inline constexpr FixedText kForeignConnectionFile{
    "fichier de connexion refuse : il doit appartenir a l'utilisateur et n'etre modifiable que par lui",
    "connection file refused : it must belong to the user and be writable by the user alone"};
inline constexpr FixedText kWindowNotAnswering{
    "la fenetre Vextrel ne repond pas (fermee ?) : relancer Vextrel, ou passer --headless",
    "the Vextrel window does not answer (closed?) : restart Vextrel, or pass --headless"};
inline constexpr FixedText kClosedByWindow{"connexion fermee par la fenetre", "connection closed by the window"};

}  // namespace vx::control
