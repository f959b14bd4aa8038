// TMDB as a source of the check.
#include "check/tmdb_source.h"

#include "check/check_command.h"
#include "check/failure_cause.h"
#include "text/inert_text.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

constexpr std::string_view kKeyRefused =
    "密钥无效（HTTP 401），请重新运行 tvcheck login tmdb";

}  // namespace

// The names go through InertText before they are kept: originalName becomes name and the localized
// name becomes nameCn. The year is the first four characters of firstAirDate, so "2023-04-07"
// gives "2023". An empty date gives an empty year, and a shorter date is kept whole.
SubjectInfo SeriesInfo(const tmdb::Series& series) {
  return {.id = series.id,
          .name = InertText(series.originalName),
          .nameCn = InertText(series.name),
          .url = tmdb::SeriesUrl(series.id),
          .year = series.firstAirDate.substr(0, 4),
          .source = Source::kTmdb};
}

SourceRecord AskTmdb(CheckView& view, const std::string& title,
                     const SourcePlan& plan, const SourceCheckOptions& options,
                     CheckOutcome& outcome) {
  // The key is checked before any request, so outcome.requests stays unchanged. The record carries
  // both the full message and a shorter cause, for a line under another source's message.
  if (plan.tmdb.key.value.empty()) {
    return {.source = Source::kTmdb,
            .result = SourceResult::kFailed,
            .message = std::string(kTmdbLoginNeeded),
            .cause = "未登录，先运行 tvcheck login tmdb"};
  }
  tmdb::LookUp found;
  // A pinned series is looked up by its id, with no title search. The look-up runs inside the
  // view's RunBlocking.
  view.RunBlocking([&] {
    found = options.pinnedSeries
                ? tmdb::LookUpSeries(*options.pinnedSeries, plan.tmdb)
                : tmdb::LookUpTitle(title, plan.tmdb);
  });
  // Requests are counted whatever the look-up's kind, failed ones included.
  outcome.requests += found.requests;
  SourceRecord record{.source = Source::kTmdb,
                      .requests = found.requests,
                      .httpStatus = found.httpStatus,
                      .reason = InertText(found.reason)};
  // A series the look-up settled on is kept on the record even when the look-up ended unknown or
  // failed.
  if (found.series.id != 0) record.subject = SeriesInfo(found.series);
  switch (found.kind) {
    case tmdb::LookUp::Kind::kFound: {
      const bool finished = found.state == tmdb::AiringState::kFinished;
      outcome.kind =
          finished ? CheckOutcomeKind::kFinished : CheckOutcomeKind::kAiring;
      view.SetStatusText(finished ? "已完结：" : "更新至：");
      view.SetEpisodeText(found.episodeText);
      outcome.details = {Source::kTmdb, SeriesInfo(found.series),
                         found.nextEpisode, found.nextAirDate, found.latest};
      record.result = SourceResult::kAnswered;
      return record;
    }
    // Each candidate becomes a SubjectInfo. The candidates line goes on a second line of the
    // message only when there is at least one.
    case tmdb::LookUp::Kind::kUnknown:
      record.result = SourceResult::kUnknown;
      for (const tmdb::Series& candidate : found.candidates) {
        record.candidates.push_back(SeriesInfo(candidate));
      }
      record.message = std::string(kNotFoundMessage);
      if (!record.candidates.empty()) {
        record.message +=
            "\n" + CandidatesLine(Source::kTmdb, record.candidates);
      }
      return record;
    // A failed look-up leaves the switch for the failure words below.
    case tmdb::LookUp::Kind::kFailed:
      break;
  }
  record.result = SourceResult::kFailed;
  FailureWords words = TmdbFailure(found, plan.tmdb.base);
  record.message = std::move(words.message);
  record.cause = std::move(words.cause);
  return record;
}

FailureWords TmdbFailure(const tmdb::LookUp& found, std::string_view base) {
  using Failure = tmdb::LookUp::Failure;
  // HTTP 401 is the only status that gets its own words, which say to log in again. Any other
  // status shows its number: 503 gives "返回错误（HTTP 503）".
  switch (found.failure) {
    case Failure::kHttpError: {
      if (found.httpStatus == 401) {
        return {"检测失败：TMDB " + std::string(kKeyRefused) + "。",
                std::string(kKeyRefused)};
      }
      const std::string status = "HTTP " + std::to_string(found.httpStatus);
      return {"检测失败：TMDB 返回错误（" + status + "）。",
              "返回错误（" + status + "）"};
    }
    case Failure::kUnreadable:
      return {"检测失败：TMDB 的回答无法读取。\n" + InertText(found.reason),
              "回答无法读取（" + InertText(found.reason) + "）"};
    // With no HTTP status and no unreadable answer, the fetch failure decides the words. A read
    // cut off by the deadline or the size limit is reported first; anything else counts as no
    // connection, with the cause naming base's host.
    case Failure::kNoAnswer:
    case Failure::kNone:
      break;
  }
  if (const std::optional<std::string> incomplete =
          IncompleteCause(found.fetchFailure, kApiDeadline, kApiSizeLimit)) {
    return {"检测失败：TMDB 的回答未能读完。\n" + *incomplete,
            "回答未能读完：" + *incomplete};
  }
  const std::string cause =
      InertText(FailureCause(found.fetchFailure, found.reason, UrlHost(base)));
  return {"检测失败：无法连接到 TMDB，请检查网络连接。\n" + cause,
          "无法连接（" + cause + "）"};
}

}  // namespace tvcheck
