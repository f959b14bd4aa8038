// The list window's record of where the user is in a series, and its
// write to the user's Bangumi collection.
#include <QLabel>
#include <variant>

#include "frontend/bangumi_sync.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "window/busy.h"
#include "window/message_box.h"
#include "window/watch_list_dialogs.h"
#include "window/watch_list_window.h"

namespace tvcheck {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// An episode of nullopt tells RecordSeenOf to use each title's latest episode.
void WatchListWindow::SeenLatest() {
  const std::vector<std::string> titles = SelectedTitles();
  if (!titles.empty()) RecordSeenOf(titles, std::nullopt);
}

void WatchListWindow::SeenEpisode() {
  const std::vector<std::string> titles = SelectedTitles();
  // Exactly one title is needed, because a single episode number is asked for.
  if (titles.size() != 1) return;
  long long current = 0;
  auto read = WatchListFile().Read();
  if (auto* list = std::get_if<WatchList>(&read)) {
    if (const WatchEntry* entry = list->Find(titles.front())) {
      // The dialog starts at the recorded seen episode, else at the entry's latest episode, else
      // at 0; an unreadable file or an entry that is not found also starts it at 0.
      current = entry->seen.value_or(LatestEpisode(*entry).value_or(0));
    }
  }
  const std::optional<long long> episode =
      AskSeenEpisode(this, titles.front(), current);
  if (episode) RecordSeenOf(titles, *episode);
}

void WatchListWindow::RecordSeenOf(const std::vector<std::string>& titles,
                                   std::optional<long long> episode) {
  // Nothing is recorded while a check, pin or sync is running; the call is dropped, not queued.
  if (running_) return;
  // RecordSeen is told whether a Bangumi token is set, and the pending and lowered flags below are
  // read with that in mind.
  const bool syncing = !plan_.bangumi.token.empty();
  QStringList problems;
  std::vector<std::pair<std::string, SeenOutcome>> recorded;
  bool lowered = false;
  // Each outcome goes one of three ways: not recorded, and its message joins problems; recorded
  // and pending, and it is held for SyncRecorded; or recorded and not pending, where only a
  // lowering of a title with a subject id, while syncing, is noted.
  for (const std::string& title : titles) {
    SeenOutcome outcome = RecordSeen(WatchListFile(), title, episode, syncing);
    if (outcome.kind != SeenOutcome::Kind::kRecorded) {
      problems << Utf8(outcome.message);
    } else if (outcome.pending) {
      recorded.emplace_back(title, std::move(outcome));
    } else {
      lowered |= syncing && outcome.lowered && outcome.subjectId;
    }
  }
  // The list shows the local record before Bangumi is asked.
  Refresh();
  // Lowered by hand, only this machine changes.
  if (lowered && recorded.empty()) {
    progress_->setText(QStringLiteral("Bangumi 上的记录未改动"));
  }
  // Sync failures are added to problems, so a single box after the sync reports both kinds.
  if (!recorded.empty()) SyncRecorded(recorded, problems);
  if (!problems.isEmpty()) {
    ShowError(this, QStringLiteral("追剧列表"), problems.join('\n'));
  }
}

void WatchListWindow::SyncRecorded(
    const std::vector<std::pair<std::string, SeenOutcome>>& recorded,
    QStringList& problems) {
  // running_ stays set for the whole sync, so closeEvent defers a close and the other row actions
  // do nothing.
  running_ = true;
  std::vector<std::string> said;
  progress_->setText(QStringLiteral("正在同步到 Bangumi…"));
  RunWhileBusy(*this, [&] {
    for (const auto& [title, outcome] : recorded) {
      const SyncOutcome synced =
          SyncSeen(WatchListFile(), title, outcome, plan_.bangumi);
      // What was recorded stays recorded; only what Bangumi missed is told.
      if (synced.kind == SyncOutcome::Kind::kFailed) {
        // Each failure line starts with what was recorded locally, followed by what Bangumi said.
        said.push_back(outcome.message + synced.said);
      }
    }
  });
  running_ = false;
  for (const std::string& line : said) problems << Utf8(line);
  progress_->setText(said.empty() ? QStringLiteral("已同步到 Bangumi")
                                  : QStringLiteral("Bangumi 未同步"));
  Refresh();
  // A close that closeEvent deferred during the sync is carried out now, after the list has been
  // refreshed.
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

}  // namespace tvcheck
