// The watch list in a small window of its own: every entry with its last
// known result and next episode, "全部检测" to check them all, and the
// selected entries checked alone (double-click, "检测"), removed (Delete,
// "移出追剧列表") or, one at a time, pinned to a Bangumi subject ("关联
// Bangumi 条目…") or followed by their sequel ("追续集").
#ifndef TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_
#define TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_

#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/source_check.h"
#include "frontend/watch_progress.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace tvcheck {

struct PinOutcome;
struct WatchListError;

// A watch-list file error in a box of its own over parent.
void ShowWatchListError(QWidget* parent, const WatchListError& error);

class WatchListWindow : public QWidget {
  Q_OBJECT

 public:
  // plan: the sources each check asks.
  explicit WatchListWindow(SourcePlan plan, QWidget* parent = nullptr);
  ~WatchListWindow() override;

  // Reads the file again and lists it, keeping the selection; an unreadable
  // file is reported in a message box and the list stays as it was.
  void Refresh();
  // True while a check runs ("全部检测" or the selected titles).
  bool Running() const { return running_; }
  // The pause between two requests of a run, in seconds.
  void SetInterval(double seconds) { intervalSeconds_ = seconds; }

  // The list's context menu: "检测", "移出追剧列表" and "看到最新一集" for
  // the selected titles, enabled while some are selected, and "看到第…集" and
  // "关联 Bangumi 条目…", enabled while one is, and "追续集", enabled while
  // one is whose sequel is known.
  QMenu* CreateListMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QTreeWidget* CreateList();
  void CreateActions();
  // The row actions are enabled while some row is selected.
  void FollowSelection();

  void OnCheckAll();
  void CheckSelected();
  void RemoveSelected();
  // Asks for a subject's number or address, offering the subjects the
  // entry's last check found closest, and pins the selected title to it.
  void PinSelected();
  // Adds the selected entry's sequel as an entry pinned to it.
  void FollowSelectedSequel();
  // Runs pin off the window's thread, then says what it did on the
  // progress line, or in a box captioned caption why not.
  void PinWhileBusy(const QString& caption,
                    const std::function<PinOutcome()>& pin);
  // Records that the selected titles are seen up to their latest episode,
  // or the one title up to an episode asked for.
  void SeenLatest();
  void SeenEpisode();
  // Records the seen episode of each title (nothing: the latest) and lists
  // the file again, a failure said in a box.
  void RecordSeenOf(const std::vector<std::string>& titles,
                    std::optional<long long> episode);
  // Writes what RecordSeenOf recorded to the user's Bangumi collection off
  // the window's thread; what could not be written is added to problems.
  void SyncRecorded(
      const std::vector<std::pair<std::string, SeenOutcome>>& recorded,
      QStringList& problems);
  // Sorts the rows by the column clicked, again after each refresh.
  void SortBy(int column);
  // The selected titles, in the list's order.
  std::vector<std::string> SelectedTitles() const;
  // Checks the titles given, or every title when none are given, and
  // records the results in the file.
  void RunChecks(const std::optional<std::vector<std::string>>& titles);
  // Columns as wide as their cells, and the window wide enough for them.
  void FitColumns();

  SourcePlan plan_;
  QTreeWidget* list_;
  QLabel* progress_;
  QPushButton* checkAllButton_;
  QAction* checkAction_;
  QAction* removeAction_;
  QAction* pinAction_;
  QAction* seenLatestAction_;
  QAction* seenEpisodeAction_;
  QAction* followSequelAction_;
  // The column the rows are sorted by, once one was clicked, and the order.
  std::optional<int> sortColumn_;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // What the last check here found changed, by title.
  std::map<std::string, std::string> lastRunChanges_;
  double intervalSeconds_;
  bool running_ = false;
  bool closePending_ = false;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_WATCH_LIST_WINDOW_H_
