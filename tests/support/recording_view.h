// Plays the window for the check without Qt: keeps the labels' texts and
// records every call the check makes.
#ifndef TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_
#define TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_view.h"

namespace tvcheck::testing {

class RecordingView : public CheckView {
 public:
  explicit RecordingView(std::string title) : title_(std::move(title)) {}

  std::string TitleText() override { return title_; }
  void SetStatusText(const std::string& text) override {
    status = text;
    calls.push_back("status " + text);
  }
  void SetEpisodeText(const std::string& text) override {
    episode = text;
    calls.push_back("episode " + text);
  }
  void ShowMessage(const std::string& message) override {
    calls.push_back("message " + message);
  }
  void SetSourceText(const std::string& description) override {
    calls.push_back("source " + description);
  }
  void RunBlocking(const std::function<void()>& call) override {
    calls.push_back("fetch");
    call();
  }

  void SetTitle(std::string title) { title_ = std::move(title); }

  // What the labels show; a test may set them first, as left by an earlier
  // check.
  std::string status = "更新至：";
  std::string episode;
  std::vector<std::string> calls;

 private:
  std::string title_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_RECORDING_VIEW_H_
