/*
 * Writes status messages and builds file dialog filters. set_status copies its text and passes it
 * to set_status_owned, which logs a message unless it is already on show, then updates both halves
 * of the status line.
 */
#include "app/base/status.hpp"

#include "app/log/operation_log.hpp"

namespace vx::app {

std::string_view status_kind_name(StatusKind kind) {
  switch (kind) {
    case StatusKind::Neutral: return "Neutral";
    case StatusKind::Info: return "Info";
    case StatusKind::Ok: return "Ok";
    case StatusKind::Warn: return "Warn";
    case StatusKind::Critical: return "Critical";
  }
  return "Neutral";
}

void set_status_owned(StatusLine& status, std::string text, StatusKind kind) {
  // The message on show, set again (a hint written every frame), is one message: logged once.
  const bool repeated = status.current && status.current->text == text && status.current->kind == kind;
  if (!repeated) {
    std::string line(status_kind_name(kind));
    line += " : ";
    line += text;
    log_operation("Message", line);
  }
  // Runs for repeated messages too, so a report already taken is filled again and the display time
  // restarts. The text is copied here first because the next line moves it away.
  status.report = StatusReport{text, kind};
  status.current = StatusMessage{std::move(text), kind, std::chrono::steady_clock::now()};
}

void set_status(StatusLine& status, std::string_view text, StatusKind kind) {
  set_status_owned(status, std::string(text), kind);
}

FileFilter make_file_filter(std::string_view name, const std::vector<std::string_view>& extensions) {
  FileFilter filter{std::string(name), {}};
  for (std::string_view ext : extensions) {
    while (ext.starts_with("*.")) ext.remove_prefix(2);
    while (ext.starts_with('.')) ext.remove_prefix(1);
    // The prefix is put back exactly once; an extension of "*" gives "*.*".
    filter.patterns.push_back("*." + std::string(ext));
  }
  return filter;
}

}  // namespace vx::app
