#pragma once
// French/English text pairs and the two process-wide language flags.
//
// There is no message catalogue: every user-facing text is written in the code as a pair, French first,
// and the half is picked when the text is used. UI_ENGLISH serves the window side, MODEL_ENGLISH the
// code that produces texts away from the window (model, kernel, persistence, tools).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::i18n {

// 1 selects English, any other value French. Read without locking from every thread.
inline std::atomic<std::uint8_t> UI_ENGLISH{0};
inline std::atomic<std::uint8_t> MODEL_ENGLISH{0};

inline bool ui_english() { return UI_ENGLISH.load(std::memory_order_relaxed) == 1; }
inline bool model_english() { return MODEL_ENGLISH.load(std::memory_order_relaxed) == 1; }

// Both flags are always written together.
void set_english(bool english);

// Picks one half of a pair at the moment of use.
inline std::string_view ui(std::string_view fr, std::string_view en) { return ui_english() ? en : fr; }
inline std::string_view model(std::string_view fr, std::string_view en) {
  return model_english() ? en : fr;
}

// An owned pair, for texts built with inserted values and kept until shown (error values, labels).
struct TextPair {
  std::string fr;
  std::string en;

  std::string_view ui() const { return ui_english() ? std::string_view(en) : std::string_view(fr); }
  std::string_view model() const {
    return model_english() ? std::string_view(en) : std::string_view(fr);
  }
  // A text that exists in one language only.
  static TextPair same(std::string text) { return {text, std::move(text)}; }

  bool operator==(const TextPair&) const = default;
};

// Sets both flags for the life of a scope; for tests only: the flags are the whole process's, and a job
// thread that reads them meanwhile would name things in the other language.
class LanguageScope {
 public:
  explicit LanguageScope(bool english)
      : ui_(UI_ENGLISH.load()), model_(MODEL_ENGLISH.load()) {
    set_english(english);
  }
  ~LanguageScope() {
    UI_ENGLISH.store(ui_);
    MODEL_ENGLISH.store(model_);
  }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  std::uint8_t ui_;
  std::uint8_t model_;
};

}  // namespace vx::i18n
