// The watch list in a small window of its own: every entry with its last
// known result, and "全部检测" to check them all.
#ifndef TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_
#define TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_

#include <QWidget>
#include <map>
#include <string>

#include "check/source_check.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tvcheck {

struct WatchListError;

// A watch-list file error in a box of its own over parent.
void ShowWatchListError(QWidget* parent, const WatchListError& error);

class WatchListWindow : public QWidget {
  Q_OBJECT

 public:
  // plan: the sources each check asks.
  explicit WatchListWindow(SourcePlan plan, QWidget* parent = nullptr);
  ~WatchListWindow() override;

  // Reads the file again and lists it; an unreadable file is reported in a
  // message box and the list stays as it was.
  void Refresh();
  // True while "全部检测" runs.
  bool Running() const { return running_; }
  // The pause between two requests of a run, in seconds.
  void SetInterval(double seconds) { intervalSeconds_ = seconds; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnCheckAll();

  SourcePlan plan_;
  QTreeWidget* list_;
  QLabel* progress_;
  QPushButton* checkAllButton_;
  // What the last run here found changed, by title.
  std::map<std::string, std::string> lastRunChanges_;
  double intervalSeconds_;
  bool running_ = false;
  bool closePending_ = false;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_
