// Running long work (the network) from a window without freezing it.
#ifndef TVCHECK_WINDOW_BUSY_H_
#define TVCHECK_WINDOW_BUSY_H_

#include <functional>

class QWidget;

namespace tvcheck {

// Runs call on a thread of its own and returns once it has finished. Until
// then this thread keeps the window painted, shows the busy cursor and drops
// input meant for the window and its children; other windows go on as
// usual. The caller defers a close that arrives meanwhile.
void RunWhileBusy(QWidget& window, const std::function<void()>& call);

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_BUSY_H_
