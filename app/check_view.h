// What the check needs from the window, kept free of any toolkit so that the
// check runs the same in the real window and in tests. All texts are GBK.
#ifndef TVCHECK_APP_CHECK_VIEW_H_
#define TVCHECK_APP_CHECK_VIEW_H_

#include <functional>
#include <optional>

#include "text/text.h"

namespace tvcheck {

class CheckView {
 public:
  virtual ~CheckView() = default;

  // The current content of TitleEdit.
  virtual Text TitleText() = 0;
  virtual void SetStatusText(const Text& text) = 0;
  virtual void SetEpisodeText(const Text& text) = 0;

  // A modal message box; without a caption it is captioned "信息：".
  // buttons 0: one OK button, no icon. Returns the button pressed.
  virtual int ShowMessage(const Text& message, int buttons,
                          const std::optional<Text>& caption) = 0;

  // Runs a call that may block for a long time (the page fetch) and returns
  // its result once it has finished. The check waits for it either way; a
  // window uses this to keep painting and to refuse input meanwhile.
  virtual Text RunBlocking(const std::function<Text()>& call) { return call(); }
};

}  // namespace tvcheck

#endif  // TVCHECK_APP_CHECK_VIEW_H_
