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

// The program's one check at a time, whichever window starts it: a check
// holds a turn for as long as it runs; a turn asked for while another is
// held is not taken, and that check does not start.
class CheckTurn {
 public:
  CheckTurn();
  ~CheckTurn();
  CheckTurn(const CheckTurn&) = delete;
  CheckTurn& operator=(const CheckTurn&) = delete;

  bool Taken() const { return taken_; }

 private:
  bool taken_;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_BUSY_H_
