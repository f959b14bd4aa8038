// Plays the window for CheckCommand without Qt: keeps the two labels' texts
// and records every call the check makes, in UTF-8 for readable failures.
#ifndef TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_
#define TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/check_view.h"
#include "text/code_page.h"
#include "text/text.h"

namespace tvcheck::testing {

class RecordingView : public CheckView {
 public:
  explicit RecordingView(std::string titleUtf8) : title_(FromUtf8(titleUtf8)) {}

  Text TitleText() override { return title_; }
  void SetStatusText(const Text& text) override {
    status = text;
    calls.push_back("status " + ToUtf8(text));
  }
  void SetEpisodeText(const Text& text) override {
    episode = text;
    calls.push_back("episode " + ToUtf8(text));
  }
  int ShowMessage(const Text& message, int buttons,
                  const std::optional<Text>& caption) override {
    calls.push_back("message " + ToUtf8(message) + " buttons " +
                    std::to_string(buttons) +
                    (caption ? " caption " + ToUtf8(*caption) : ""));
    return 1;
  }
  Text RunBlocking(const std::function<Text()>& call) override {
    calls.push_back("fetch");
    return call();
  }

  void SetTitle(std::string titleUtf8) { title_ = FromUtf8(titleUtf8); }

  // What the labels show; a test may set them first, as left by an earlier
  // check.
  Text status = FromUtf8("更新至：");
  Text episode;
  std::vector<std::string> calls;

 private:
  Text title_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_
