// The one window: a title box, the button that runs the check, and the labels
// that show its outcome.
#ifndef TVCHECK_WINDOW_MAIN_WINDOW_H_
#define TVCHECK_WINDOW_MAIN_WINDOW_H_

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "check/check_view.h"
#include "check/source_check.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tvcheck {

class WatchListWindow;

class MainWindow : public QWidget, public CheckView {
  Q_OBJECT

 public:
  static constexpr int kOuterWidth = 300;
  static constexpr int kOuterHeight = 178;

  // plan: the sources each check asks.
  explicit MainWindow(SourcePlan plan, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Where the window's outer top-left goes on a screen of the given size:
  // centred, each half rounded toward zero.
  static QPoint CentredPosition(const QRect& screen);

  // True while a check runs (from the click until the check returns).
  bool Checking() const { return checking_; }

  // The title box's context menu: the usual edit actions, then
  // "加入追剧列表" and "移出追剧列表" for the title typed, and "追剧列表…".
  QMenu* CreateTitleMenu();
  // The watch list window, once "追剧列表…" has opened it.
  WatchListWindow* WatchListShown() const { return watchList_.get(); }
  // Opens the watch list window (what "追剧列表…" does), or raises it.
  void OpenWatchList();

  // CheckView.
  std::string TitleText() override;
  void SetStatusText(const std::string& text) override;
  void SetEpisodeText(const std::string& text) override;
  void ShowMessage(const std::string& message) override;
  void SetSourceText(const std::string& description) override;
  void RunBlocking(const std::function<void()>& call) override;

 signals:
  // The watch list window was opened or raised.
  void WatchListOpened();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The steps of construction.
  void SetUpLooks();
  void CreateControls();
  QLineEdit* CreateTitleEdit();
  void ConnectControls();
  void MoveToScreenCentre();

  void OnCheckClicked();
  void ChangeWatchList(bool add);
  void SetLabelText(QLabel* label, const std::string& text);
  void FitOuterSize();

  SourcePlan plan_;
  QLabel* promptLabel_;
  QLineEdit* titleEdit_;
  QLabel* episodeLabel_;
  QPushButton* checkButton_;
  QLabel* statusLabel_;
  std::unique_ptr<WatchListWindow> watchList_;
  bool checking_ = false;
  bool closePending_ = false;
  bool outerSizeFitted_ = false;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_MAIN_WINDOW_H_
