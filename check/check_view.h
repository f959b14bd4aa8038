// What the check needs from its front end, kept free of any toolkit so that
// the one check runs the same in the window, on the command line and in
// tests. All texts are UTF-8.
#ifndef TVCHECK_CHECK_CHECK_VIEW_H_
#define TVCHECK_CHECK_CHECK_VIEW_H_

#include <functional>
#include <string>

namespace tvcheck {

class CheckView {
 public:
  virtual ~CheckView() = default;

  // The title to check, as typed.
  virtual std::string TitleText() = 0;
  // The two outcome labels: the status caption and the episode.
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetEpisodeText(const std::string& text) = 0;
  // A message for the user, captioned "信息：" with one OK button; it may
  // hold more than one line.
  virtual void ShowMessage(const std::string& message) = 0;
  // Where the labels' texts came from, as a description that may hold more
  // than one line (see SourceDescription). Only set with an answer.
  virtual void SetSourceText(const std::string& /*description*/) {}

  // Runs a call that may block for a long time (the page fetch) and returns
  // once it has finished. The check waits for it either way; a window uses
  // this to keep painting and to refuse input meanwhile.
  virtual void RunBlocking(const std::function<void()>& call) { call(); }
};

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_CHECK_VIEW_H_
