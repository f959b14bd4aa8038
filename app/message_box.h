// Message boxes: the plain one the check uses, and the fatal error report.
#ifndef TVCHECK_APP_MESSAGE_BOX_H_
#define TVCHECK_APP_MESSAGE_BOX_H_

#include <optional>

#include "text/text.h"

namespace tvcheck {

// An application-modal box with no owner window. Without a caption it is
// captioned "信息："; buttons 0 gives one OK button and no icon.
int ShowMessage(const Text& message, int buttons = 0,
                const std::optional<Text>& caption = std::nullopt);

// Makes FatalError show its report in a box captioned "错误" with the
// critical icon before the process ends. Needs a QApplication.
void InstallFatalErrorBox();

// Font used for every text of the window: the Simplified Chinese face when it
// is installed, so that Chinese shows in its mainland glyph forms whatever the
// locale.
void UseSimplifiedChineseFace();

}  // namespace tvcheck

#endif  // TVCHECK_APP_MESSAGE_BOX_H_
