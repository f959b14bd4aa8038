#include "window/watch_list_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>
#include <variant>

#include "frontend/title_check.h"
#include "frontend/watch_list.h"
#include "frontend/watch_run.h"
#include "window/busy.h"
#include "window/message_box.h"

namespace tvcheck {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void ShowWatchListError(QWidget* parent, const WatchListError& error) {
  ShowError(parent, QStringLiteral("追剧列表"), error.message);
}

WatchListWindow::WatchListWindow(SourcePlan plan, QWidget* parent)
    : QWidget(parent, Qt::Window),
      plan_(std::move(plan)),
      intervalSeconds_(kDefaultIntervalSeconds) {
  setWindowTitle(QStringLiteral("追剧列表"));
  setObjectName(QStringLiteral("WatchListWindow"));
  resize(520, 320);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("WatchList"));
  list_->setHeaderLabels({QStringLiteral("剧名"), QStringLiteral("结果"),
                          QStringLiteral("上次检测"), QStringLiteral("变化")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->setAccessibleName(QStringLiteral("追剧列表"));

  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("WatchProgress"));

  checkAllButton_ = new QPushButton(QStringLiteral("全部检测"), this);
  checkAllButton_->setObjectName(QStringLiteral("CheckAllButton"));
  connect(checkAllButton_, &QPushButton::clicked, this,
          &WatchListWindow::OnCheckAll);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progress_, 1);
  bottom->addWidget(checkAllButton_);
  layout->addLayout(bottom);
}

WatchListWindow::~WatchListWindow() = default;

void WatchListWindow::Refresh() {
  auto read = WatchListFile().Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    ShowWatchListError(this, *error);
    return;
  }
  list_->clear();
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    const auto change = lastRunChanges_.find(entry.title);
    list_->addTopLevelItem(new QTreeWidgetItem(
        {Utf8(entry.title), Utf8(ListedResult(entry)),
         Utf8(ListedCheckTime(entry)),
         change == lastRunChanges_.end() ? QString() : Utf8(change->second)}));
  }
}

void WatchListWindow::OnCheckAll() {
  if (running_) return;
  running_ = true;
  lastRunChanges_.clear();
  std::map<std::string, std::string> changes;
  std::optional<std::string> blockedMessage;
  TitleChecker checker(plan_);
  WatchRunHooks hooks;
  hooks.check = [&checker](const std::string& title,
                           std::optional<long long> subjectId) {
    return checker.Check(title, subjectId);
  };
  hooks.pause = [seconds = intervalSeconds_, &checker] {
    if (checker.NextAsks()) PauseBetweenRequests(seconds);
  };
  hooks.progress = [this](std::size_t index, std::size_t count,
                          const std::string& title) {
    const QString text = QStringLiteral("正在检测：%1（%2/%3）")
                             .arg(Utf8(title))
                             .arg(index)
                             .arg(count);
    QMetaObject::invokeMethod(
        progress_, [this, text] { progress_->setText(text); },
        Qt::QueuedConnection);
  };
  // Runs on the worker thread; read by this one only after the run.
  hooks.done = [&changes, &blockedMessage](const WatchRunItem& item) {
    if (!item.change.empty()) changes[item.result.title] = item.change;
    // The first blocked answer's message, with the verification address;
    // the titles left unasked after it need not say so again.
    if (item.result.kind == CheckOutcomeKind::kBlocked && !blockedMessage) {
      blockedMessage = item.result.message;
    }
  };
  std::optional<WatchListError> error;
  RunWhileBusy(*this, [&] { error = RunWatchList(WatchListFile(), hooks); });

  lastRunChanges_ = std::move(changes);
  progress_->setText(error ? QString()
                           : QStringLiteral("检测完成，%1 部有变化")
                                 .arg(lastRunChanges_.size()));
  running_ = false;
  if (error) ShowWatchListError(this, *error);
  if (blockedMessage) ShowMessage(Utf8(*blockedMessage));
  Refresh();
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

void WatchListWindow::closeEvent(QCloseEvent* event) {
  // A run in progress ends first; the window closes after it.
  if (running_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tvcheck
