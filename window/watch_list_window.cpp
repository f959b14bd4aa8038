// The watch list in a small window of its own.
#include "window/watch_list_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "frontend/bangumi_sync.h"
#include "frontend/sequel_news.h"
#include "frontend/subject_pin.h"
#include "frontend/title_check.h"
#include "frontend/watch_entry_text.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"
#include "frontend/watch_run.h"
#include "window/busy.h"
#include "window/message_box.h"
#include "window/watch_list_dialogs.h"
#include "window/watch_list_rows.h"

namespace tvcheck {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Every file error is shown under the same caption as the window title.
void ShowWatchListError(QWidget* parent, const WatchListError& error) {
  ShowError(parent, QStringLiteral("追剧列表"), error.message);
}

WatchListWindow::WatchListWindow(SourcePlan plan, QWidget* parent)
    : QWidget(parent, Qt::Window),
      plan_(std::move(plan)),
      intervalSeconds_(kDefaultIntervalSeconds) {
  setWindowTitle(QStringLiteral("追剧列表"));
  setObjectName(QStringLiteral("WatchListWindow"));
  // This is only the starting size; FitColumns widens the window after each Refresh.
  resize(520, 320);

  // The list must exist before CreateActions, which adds the remove action to list_ and connects
  // to its selection signal.
  list_ = CreateList();
  CreateActions();

  // The progress line is shared by the checks, the pins and the seen records; each writes its own
  // last status here.
  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("WatchProgress"));
  // It names titles and subjects from outside.
  progress_->setTextFormat(Qt::PlainText);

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

// The widget is parented to the window and returned for the constructor to keep in list_ and put
// into the layout.
QTreeWidget* WatchListWindow::CreateList() {
  auto* list = new QTreeWidget(this);
  list->setObjectName(QStringLiteral("WatchList"));
  list->setHeaderLabels(WatchListHeaders());
  list->header()->setSectionsClickable(true);
  // Header clicks go to SortBy, which keeps its own column and order so that Refresh can sort
  // again after rebuilding the rows.
  connect(list->header(), &QHeaderView::sectionClicked, this,
          &WatchListWindow::SortBy);
  list->setRootIsDecorated(false);
  // Extended selection allows several rows, which the check, remove and seen actions act on
  // together.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Cells are never cut short: the columns follow their contents (FitColumns)
  // and a list too wide for the window scrolls.
  list->setTextElideMode(Qt::ElideNone);
  // Interactive sections let FitColumns set each width itself, and the user can still drag them
  // afterwards.
  list->header()->setSectionResizeMode(QHeaderView::Interactive);
  list->header()->setStretchLastSection(true);
  list->setAccessibleName(QStringLiteral("追剧列表"));
  connect(list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* row) {
            // A double-click checks just that row's title, taking the title from the row's stored
            // data rather than its shown text.
            if (row != nullptr) RunChecks(std::vector{RowTitle(*row)});
          });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) {
            // A new menu is built for each request and deleted when exec returns; the actions
            // belong to the window, so they live on.
            std::unique_ptr<QMenu> menu(CreateListMenu());
            menu->exec(list_->viewport()->mapToGlobal(at));
          });
  return list;
}

void WatchListWindow::CreateActions() {
  checkAction_ = new QAction(QStringLiteral("检测"), this);
  checkAction_->setObjectName(QStringLiteral("CheckSelectedAction"));
  connect(checkAction_, &QAction::triggered, this,
          &WatchListWindow::CheckSelected);
  removeAction_ = new QAction(QStringLiteral("移出追剧列表"), this);
  removeAction_->setObjectName(QStringLiteral("RemoveSelectedAction"));
  // Delete is the only shortcut; it works once the action is added to list_, as done below.
  removeAction_->setShortcuts(QKeySequence::Delete);
  // Delete acts while the list has the focus, not in other windows.
  removeAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(removeAction_, &QAction::triggered, this,
          &WatchListWindow::RemoveSelected);
  list_->addAction(removeAction_);
  pinAction_ = new QAction(QStringLiteral("关联 Bangumi 条目…"), this);
  pinAction_->setObjectName(QStringLiteral("PinSelectedAction"));
  connect(pinAction_, &QAction::triggered, this, &WatchListWindow::PinSelected);
  seenLatestAction_ = new QAction(QStringLiteral("看到最新一集"), this);
  seenLatestAction_->setObjectName(QStringLiteral("SeenLatestAction"));
  connect(seenLatestAction_, &QAction::triggered, this,
          &WatchListWindow::SeenLatest);
  seenEpisodeAction_ = new QAction(QStringLiteral("看到第…集"), this);
  seenEpisodeAction_->setObjectName(QStringLiteral("SeenEpisodeAction"));
  connect(seenEpisodeAction_, &QAction::triggered, this,
          &WatchListWindow::SeenEpisode);
  followSequelAction_ = new QAction(QStringLiteral("追续集"), this);
  followSequelAction_->setObjectName(QStringLiteral("FollowSequelAction"));
  connect(followSequelAction_, &QAction::triggered, this,
          &WatchListWindow::FollowSelectedSequel);
  // The enabled states follow every selection change, and the call below sets them once for the
  // empty list.
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          &WatchListWindow::FollowSelection);
  FollowSelection();
}

// The enabled states are recomputed from the current selection on each call.
void WatchListWindow::FollowSelection() {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  const qsizetype selected = rows.size();
  checkAction_->setEnabled(selected > 0);
  removeAction_->setEnabled(selected > 0);
  pinAction_->setEnabled(selected == 1);
  seenLatestAction_->setEnabled(selected > 0);
  seenEpisodeAction_->setEnabled(selected == 1);
  // rows.front() is read only when exactly one row is selected, because && stops at the size test
  // first.
  followSequelAction_->setEnabled(selected == 1 && RowHasSequel(*rows.front()));
}

WatchListWindow::~WatchListWindow() = default;

// The menu is parented to the window, but the caller owns it and deletes it, as the context-menu
// lambda does.
QMenu* WatchListWindow::CreateListMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(checkAction_);
  menu->addAction(removeAction_);
  menu->addAction(seenLatestAction_);
  menu->addAction(seenEpisodeAction_);
  menu->addAction(pinAction_);
  menu->addAction(followSequelAction_);
  return menu;
}

void WatchListWindow::Refresh() {
  // The file is reread on each call, so changes written by the checks or the pins show up here.
  auto read = WatchListFile().Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    ShowWatchListError(this, *error);
    return;
  }
  // The selected titles are read before clear, which deletes the rows; they are then matched by
  // title, so a reordered or renamed row is found again.
  const std::vector<std::string> selected = SelectedTitles();
  list_->clear();
  // std::get cannot throw here, because the error case returned above.
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    const auto change = lastRunChanges_.find(entry.title);
    QTreeWidgetItem* row =
        EntryRow(entry, change == lastRunChanges_.end() ? QString()
                                                        : Utf8(change->second));
    list_->addTopLevelItem(row);
    if (std::find(selected.begin(), selected.end(), entry.title) !=
        selected.end()) {
      row->setSelected(true);
    }
  }
  // The last clicked column and order are applied again, since new rows arrive in file order.
  if (sortColumn_) list_->sortItems(*sortColumn_, sortOrder_);
  // Clearing the list drops the selection without saying so.
  FollowSelection();
  FitColumns();
}

// The columns are set to their content widths, then the window grows to match, but never shrinks.
void WatchListWindow::FitColumns() {
  QHeaderView* header = list_->header();
  // QTreeView hides its widest-cell measure; the base class shows it.
  const QAbstractItemView* view = list_;
  int columnsWidth = 0;
  for (int column = 0; column < header->count(); ++column) {
    // What resizeColumnToContents would give, which the stretched last
    // column does not take.
    const int fit = std::max(view->sizeHintForColumn(column),
                             header->sectionSizeHint(column));
    header->resizeSection(column, fit);
    columnsWidth += fit;
  }
  // The window grows to show every column, but never past the screen; a
  // user who made it wider keeps that width.
  const QMargins margins = layout()->contentsMargins();
  // The window needs the columns, both list frame edges, a vertical scroll bar and the layout's
  // side margins; for example, 600 of columns plus 2×1, 16 and 2×9 is 636.
  const int wanted = columnsWidth + list_->frameWidth() * 2 +
                     list_->verticalScrollBar()->sizeHint().width() +
                     margins.left() + margins.right();
  int widest = wanted;
  if (const QScreen* where = screen()) {
    // The window frame's own width is taken off the available screen width, so the whole frame
    // fits on the screen.
    const int frame = frameGeometry().width() - width();
    widest = where->availableGeometry().width() - frame;
  }
  const int fitted = std::min(wanted, widest);
  // Only a wider fit is applied, so a window the user widened keeps its width.
  if (fitted > width()) resize(fitted, height());
}

// Rows are walked in display order, so after a sort the titles come in sorted order.
std::vector<std::string> WatchListWindow::SelectedTitles() const {
  std::vector<std::string> titles;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    if (row->isSelected()) titles.push_back(RowTitle(*row));
  }
  return titles;
}

// nullopt asks RunChecks for every title in the file.
void WatchListWindow::OnCheckAll() { RunChecks(std::nullopt); }

void WatchListWindow::CheckSelected() {
  const std::vector<std::string> titles = SelectedTitles();
  if (!titles.empty()) RunChecks(titles);
}

// Removal is refused during a run, which also writes the file.
void WatchListWindow::RemoveSelected() {
  if (running_) return;
  const std::vector<std::string> titles = SelectedTitles();
  if (titles.empty()) return;
  const std::optional<WatchListError> error =
      WatchListFile().Update([&titles](WatchList& list) {
        bool changed = false;
        for (const std::string& title : titles) changed |= list.Remove(title);
        return changed;
      });
  if (error) {
    ShowWatchListError(this, *error);
    return;
  }
  // A title added again later starts afresh.
  for (const std::string& title : titles) lastRunChanges_.erase(title);
  Refresh();
}

// The dialog offers the candidates stored with the entry; if the file cannot be read or the entry
// is not found, the dialog offers none.
void WatchListWindow::PinSelected() {
  if (running_) return;
  const std::vector<std::string> titles = SelectedTitles();
  if (titles.size() != 1) return;
  const std::string& title = titles.front();
  std::vector<SubjectInfo> candidates;
  auto read = WatchListFile().Read();
  if (auto* list = std::get_if<WatchList>(&read)) {
    if (const WatchEntry* entry = list->Find(title)) {
      candidates = entry->candidates;
    }
  }
  const std::optional<std::string> reference =
      AskSubjectReference(this, title, candidates);
  if (!reference) return;

  // The reference and the title are captured by reference; they stay valid because PinWhileBusy
  // returns only after the pin.
  PinWhileBusy(QStringLiteral("关联 Bangumi 条目"), [&] {
    return PinTitle(WatchListFile(), title, *reference, plan_);
  });
}

void WatchListWindow::FollowSelectedSequel() {
  if (running_) return;
  const std::vector<std::string> titles = SelectedTitles();
  if (titles.size() != 1) return;
  PinWhileBusy(QStringLiteral("追续集"), [&] {
    return FollowSequel(WatchListFile(), titles.front(), plan_);
  });
}

// This follows the same shape as the check run: running_ is set while pin runs, the result is
// reported, the list is refreshed and a deferred close is done.
void WatchListWindow::PinWhileBusy(const QString& caption,
                                   const std::function<PinOutcome()>& pin) {
  running_ = true;
  PinOutcome outcome;
  RunWhileBusy(*this, [&] { outcome = pin(); });
  running_ = false;
  if (outcome.kind == PinOutcome::Kind::kPinned) {
    // Only the message's last line goes to the label: "a\nb" shows "b", and a message without a
    // newline shows whole, because npos + 1 wraps to 0.
    progress_->setText(
        Utf8(outcome.message.substr(outcome.message.find_last_of('\n') + 1)));
  } else {
    ShowError(this, caption, Utf8(outcome.message));
  }
  Refresh();
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

void WatchListWindow::SortBy(int column) {
  // A second click on the same column turns the order round.
  sortOrder_ = sortColumn_ == column && sortOrder_ == Qt::AscendingOrder
                   ? Qt::DescendingOrder
                   : Qt::AscendingOrder;
  // The column is kept with its order, so Refresh can apply the same sort after it rebuilds the
  // rows.
  sortColumn_ = column;
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(column, sortOrder_);
  list_->sortItems(column, sortOrder_);
}

void WatchListWindow::RunChecks(
    const std::optional<std::vector<std::string>>& titles) {
  // Neither this window's run nor the main window's check may be running.
  const CheckTurn turn;
  // If the turn cannot be taken, the call returns without starting a run or changing running_.
  if (!turn.Taken()) return;
  running_ = true;
  std::map<std::string, std::string> changes;
  std::optional<std::string> blockedMessage;
  TitleChecker checker(plan_);
  WatchRunHooks hooks = CheckingHooks(checker, intervalSeconds_);
  // The hooks run on the worker thread, so the label is set through a queued call on progress_'s
  // thread.
  hooks.progress = [this](std::size_t index, std::size_t count,
                          const std::string& title) {
    // One call: a title holding "%2" stays as it is.
    const QString text =
        QStringLiteral("正在检测：%1（%2/%3）")
            .arg(Utf8(title), QString::number(index), QString::number(count));
    QMetaObject::invokeMethod(
        progress_, [this, text] { progress_->setText(text); },
        Qt::QueuedConnection);
  };
  hooks.waiting = [this] {
    QMetaObject::invokeMethod(
        progress_,
        [this] { progress_->setText(QStringLiteral("等待另一个检测结束…")); },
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
  // What could not be sent to Bangumi before the checks, for the label.
  int unsynced = 0;
  // Only failures are counted; the message text itself is not used.
  hooks.said = [&unsynced](const std::string&, bool failed) {
    unsynced += failed ? 1 : 0;
  };
  std::optional<WatchListError> error;
  // The titles are checked one by one through RunWatchTitles, or the whole file through
  // RunWatchList, while RunWhileBusy keeps the window busy.
  RunWhileBusy(*this, [&] {
    error = titles ? RunWatchTitles(WatchListFile(), *titles, hooks)
                   : RunWatchList(WatchListFile(), hooks);
  });

  // A check of some titles leaves what the others last found.
  if (titles) {
    for (const std::string& title : *titles) lastRunChanges_.erase(title);
  } else {
    lastRunChanges_.clear();
  }
  // The count is taken before merge, which moves entries out of changes; a title still present in
  // lastRunChanges_ keeps its old value.
  const std::size_t changed = changes.size();
  lastRunChanges_.merge(changes);
  QString done = QStringLiteral("检测完成，%1 部有变化").arg(changed);
  if (unsynced > 0) done += QStringLiteral("；Bangumi 未同步");
  // On a file error the label is cleared and the error is shown in a box instead.
  progress_->setText(error ? QString() : done);
  // running_ is cleared before the message boxes, so a close asked for while a box is open is no
  // longer deferred.
  running_ = false;
  if (error) ShowWatchListError(this, *error);
  if (blockedMessage) ShowMessage(Utf8(*blockedMessage));
  Refresh();
  // A close that closeEvent deferred during the run is carried out once the run has ended.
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
