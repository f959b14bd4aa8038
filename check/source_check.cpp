// The check over its sources.
#include "check/source_check.h"

#include <algorithm>
#include <utility>

#include "check/check_command.h"
#include "check/episode_number.h"
#include "check/failure_cause.h"
#include "check/tmdb_source.h"
#include "text/inert_text.h"
#include "text/text.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

// Bangumi's counterparts of the search's failure messages; BangumiFailure puts the cause on a
// second line below them.
constexpr std::string_view kBangumiUnreachable =
    "检测失败：无法连接到 Bangumi，请检查网络连接。";
constexpr std::string_view kBangumiUnreadable =
    "检测失败：Bangumi 的回答无法读取。";
// Bangumi refuses a token it no longer takes, and only then asks for one.
constexpr std::string_view kTokenRefused =
    "拒绝了令牌（HTTP 401），请重新运行 tvcheck login bangumi";

// Passes the labels and the blocking call through to the view, but keeps
// the message back: a later source may still answer. Remembers the episode
// label shown.
class HoldingView : public CheckView {
 public:
  // Holds a reference only, so the wrapped view must outlive it; AskSearch keeps one on its stack
  // for a single CheckCommand call.
  explicit HoldingView(CheckView& view) : view_(view) {}

  std::string TitleText() override { return view_.TitleText(); }
  void SetStatusText(const std::string& text) override {
    view_.SetStatusText(text);
  }
  void SetEpisodeText(const std::string& text) override {
    // Kept so that AskSearch can read the latest episode number from the label the card filled.
    episode_ = text;
    view_.SetEpisodeText(text);
  }
  // Dropped: CheckSources shows one message, built from every record, only once no source has
  // answered.
  void ShowMessage(const std::string&) override {}

  const std::string& Episode() const { return episode_; }
  void RunBlocking(const std::function<void()>& call) override {
    view_.RunBlocking(call);
  }

 private:
  CheckView& view_;
  std::string episode_;
};

// A subject as the outcome keeps it, its names made inert.
SubjectInfo InfoOf(const bangumi::Subject& subject) {
  // The url is built from the id alone; the year stays empty and the source keeps its default,
  // kBangumi.
  return {subject.id, InertText(subject.name), InertText(subject.nameCn),
          bangumi::SubjectUrl(subject.id)};
}

// Asks Bangumi; on an answer fills the view's labels and the outcome's
// details. Gives Bangumi's record either way.
SourceRecord AskBangumi(CheckView& view, const std::string& title,
                        const SourcePlan& plan,
                        const SourceCheckOptions& options,
                        CheckOutcome& outcome) {
  bangumi::LookUp found;
  view.RunBlocking([&] {
    // A pinned subject is looked up directly and the title goes unused; otherwise Bangumi is
    // searched by the title.
    found = options.pinnedSubject
                ? bangumi::LookUpSubject(*options.pinnedSubject, plan.bangumi)
                : bangumi::LookUpTitle(title, plan.bangumi);
  });
  // Counted whatever the lookup's kind, so the outcome's total covers sources that did not answer
  // too.
  outcome.requests += found.requests;
  SourceRecord record{.source = Source::kBangumi,
                      .requests = found.requests,
                      .httpStatus = found.httpStatus,
                      .reason = InertText(found.reason)};
  // Only a non-zero id is recorded as the record's subject, whatever the lookup's kind.
  if (found.subject.id != 0) record.subject = InfoOf(found.subject);
  switch (found.kind) {
    case bangumi::LookUp::Kind::kFound: {
      const bool finished = found.state == bangumi::AiringState::kFinished;
      outcome.kind =
          finished ? CheckOutcomeKind::kFinished : CheckOutcomeKind::kAiring;
      view.SetStatusText(finished ? "已完结：" : "更新至：");
      view.SetEpisodeText(found.episodeText);
      // In AnswerDetails' member order: source, subject, next episode, its air date, then the
      // latest episode number.
      outcome.details = {Source::kBangumi, InfoOf(found.subject),
                         found.nextEpisode, found.nextAirDate, found.latest};
      record.result = SourceResult::kAnswered;
      return record;
    }
    case bangumi::LookUp::Kind::kUnknown:
      record.result = SourceResult::kUnknown;
      for (const bangumi::Subject& candidate : found.candidates) {
        record.candidates.push_back(InfoOf(candidate));
      }
      record.message = std::string(kNotFoundMessage);
      // The candidates line is added only when Bangumi offered any, so the message then reads
      // kNotFoundMessage, a newline and "Bangumi 中相近的条目：…".
      if (!record.candidates.empty()) {
        record.message +=
            "\n" + CandidatesLine(Source::kBangumi, record.candidates);
      }
      return record;
    case bangumi::LookUp::Kind::kFailed:
      break;
  }
  record.result = SourceResult::kFailed;
  FailureWords words = BangumiFailure(found, plan.bangumi.base);
  record.message = std::move(words.message);
  record.cause = std::move(words.cause);
  return record;
}

// Asks the search service; on a card the labels are already filled and the
// outcome is the search's. Gives the search's record either way.
SourceRecord AskSearch(CheckView& view, const SourcePlan& plan,
                       const SourceCheckOptions& options,
                       CheckOutcome& outcome) {
  // The service is not asked and no request is counted; the cause matches the words a blocked
  // search gives itself.
  if (options.searchBlocked) {
    return {.source = Source::kSearch,
            .result = SourceResult::kBlocked,
            .message = std::string(kNotCheckedBlockedMessage),
            .cause = "要求安全验证"};
  }
  HoldingView holding(view);
  CheckOutcome searched = CheckCommand(holding, plan.searchPrefix);
  // CheckCommand always gives exactly one record, so front() exists; the list is emptied so that
  // CheckSources sets the final one.
  SourceRecord record = std::move(searched.sources.front());
  searched.sources.clear();
  if (record.result == SourceResult::kAnswered) {
    // CheckCommand counts no requests, so this carries over the earlier sources' count and adds
    // this one fetch.
    searched.requests = outcome.requests + 1;
    searched.details.source = Source::kSearch;
    // The card's episode label gives the number, e.g. "第1089集" gives 1089; the other details stay
    // empty.
    searched.details.latestEpisode = FirstEpisodeNumber(holding.Episode());
    // The search's outcome replaces the whole outcome, its title too; CheckSources puts the title
    // back.
    outcome = std::move(searched);
    return record;
  }
  // Kept for diagnostics and for the block, whoever answers in the end.
  outcome.requests += 1;
  // Only the diagnostic fields are copied; kind and details stay as the earlier sources left them.
  outcome.url = std::move(searched.url);
  outcome.httpStatus = searched.httpStatus;
  outcome.pageBytes = searched.pageBytes;
  outcome.statusWord = std::move(searched.statusWord);
  outcome.episodeWord = std::move(searched.episodeWord);
  outcome.fetchFailure = std::move(searched.fetchFailure);
  outcome.verificationUrl = std::move(searched.verificationUrl);
  return record;
}

// "网页搜索", "Bangumi " or "TMDB ", as a line about a later source names
// it.
std::string_view SourceLabel(Source source) {
  // The trailing space separates a Latin name from the Chinese that follows, as in "Bangumi
  // 未能检测：…".
  switch (source) {
    case Source::kSearch:
      return "网页搜索";
    case Source::kBangumi:
      return "Bangumi ";
    case Source::kTmdb:
      break;
  }
  return "TMDB ";
}

// When no source answered: the kind, and the first source's message with a
// line for each later source that failed or was blocked, and the
// candidates of a Bangumi that did not know the title.
std::pair<CheckOutcomeKind, std::string> NoAnswer(
    const std::vector<SourceRecord>& records) {
  // The flags look at every record, the first included, though only later records get a line of
  // their own.
  bool anyBlocked = false;
  bool anyFailed = false;
  for (const SourceRecord& record : records) {
    anyBlocked |= record.result == SourceResult::kBlocked;
    anyFailed |= record.result == SourceResult::kFailed;
  }
  // CheckSources always asks at least one source, so front() exists; its message, already
  // complete, opens the text.
  std::string message = records.front().message;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const SourceRecord& record = records[i];
    if (record.result == SourceResult::kFailed ||
        record.result == SourceResult::kBlocked) {
      // E.g. a later Bangumi that answered 503 adds "Bangumi 未能检测：返回错误（HTTP 503）".
      message += "\n" + std::string(SourceLabel(record.source)) + "未能检测：" +
                 record.cause;
    }
  }
  // Candidates lines follow all the failure lines; the first record is skipped, as its message is
  // already in the text.
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (!records[i].candidates.empty()) {
      message +=
          "\n" + CandidatesLine(records[i].source, records[i].candidates);
    }
  }
  // Blocked outranks failed and failed outranks no card: one blocked source makes the outcome
  // kBlocked even if another did not know the title.
  const CheckOutcomeKind kind = anyBlocked  ? CheckOutcomeKind::kBlocked
                                : anyFailed ? CheckOutcomeKind::kFailed
                                            : CheckOutcomeKind::kNoCard;
  return {kind, message};
}

}  // namespace

std::string_view SourceName(Source source) {
  switch (source) {
    case Source::kSearch:
      return "search";
    case Source::kBangumi:
      return "bangumi";
    case Source::kTmdb:
      break;
  }
  return "tmdb";
}

std::string CandidatesLine(Source source,
                           const std::vector<SubjectInfo>& candidates) {
  std::string line = std::string(source == Source::kTmdb ? "TMDB" : "Bangumi") +
                     " 中相近的条目：";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const SubjectInfo& candidate = candidates[i];
    if (i > 0) line += "、";
    // The Chinese name is preferred and the year shown only when known, e.g. "Bangumi 中相近的条目：《A》
    // url、《B》 url".
    line += "《" +
            (candidate.nameCn.empty() ? candidate.name : candidate.nameCn) +
            "》";
    if (!candidate.year.empty()) line += "（" + candidate.year + "）";
    line += " " + candidate.url;
  }
  return line;
}

std::optional<std::vector<Source>> ParseSources(std::string_view text) {
  std::vector<Source> sources;
  // Split by hand: every comma must have a name on both sides, so that an
  // empty name, trailing ones included, makes the whole text wrong.
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    // With no comma, substr takes the rest of the text; a name that trims to empty matches
    // nothing, so "" and "search," are rejected.
    const Text name = TrimBoth(rest.substr(0, comma));
    Source source;
    if (name == "search") {
      source = Source::kSearch;
    } else if (name == "bangumi") {
      source = Source::kBangumi;
    } else if (name == "tmdb") {
      source = Source::kTmdb;
    } else {
      return std::nullopt;
    }
    // A repeated name rejects the whole text, e.g. "search,search".
    if (std::find(sources.begin(), sources.end(), source) != sources.end()) {
      return std::nullopt;
    }
    sources.push_back(source);
    // Names keep the order written, e.g. "tmdb, search" gives TMDB then the search.
    if (comma == std::string_view::npos) return sources;
    rest.remove_prefix(comma + 1);
  }
}

CheckOutcome CheckSources(CheckView& view, const SourcePlan& plan,
                          const SourceCheckOptions& options) {
  const std::string title = view.TitleText();
  CheckOutcome outcome;
  outcome.title = title;
  // A title pinned to a TMDB series asks TMDB alone.
  const std::vector<Source> sources =
      options.pinnedSeries   ? std::vector<Source>{Source::kTmdb}
      : plan.sources.empty() ? std::vector<Source>{Source::kSearch}
                             : plan.sources;
  std::vector<SourceRecord> records;
  // Sources are asked in turn and the loop stops at the first that answers; later ones are not
  // asked and get no record.
  for (const Source source : sources) {
    switch (source) {
      case Source::kSearch:
        records.push_back(AskSearch(view, plan, options, outcome));
        break;
      case Source::kBangumi:
        records.push_back(AskBangumi(view, title, plan, options, outcome));
        break;
      case Source::kTmdb:
        records.push_back(AskTmdb(view, title, plan, options, outcome));
        break;
    }
    if (records.back().result == SourceResult::kAnswered) {
      outcome.title = title;  // the search's outcome may have replaced it
      outcome.sources = std::move(records);
      // The source line is set only with an answer, after the source has filled the labels.
      view.SetSourceText(SourceDescription(outcome));
      return outcome;
    }
  }
  auto [kind, message] = NoAnswer(records);
  outcome.kind = kind;
  // Cleared so that an outcome without an answer carries no source in its details.
  outcome.details = {};
  outcome.sources = std::move(records);
  view.ShowMessage(message);
  return outcome;
}

FailureWords BangumiFailure(const bangumi::LookUp& found,
                            std::string_view base) {
  using Failure = bangumi::LookUp::Failure;
  switch (found.failure) {
    case Failure::kHttpError: {
      // 401 alone gets the token words: the message wraps them in "检测失败：Bangumi …。", the cause is
      // them bare.
      if (found.httpStatus == 401) {
        return {"检测失败：Bangumi " + std::string(kTokenRefused) + "。",
                std::string(kTokenRefused)};
      }
      const std::string status = "HTTP " + std::to_string(found.httpStatus);
      return {"检测失败：Bangumi 返回错误（" + status + "）。",
              "返回错误（" + status + "）"};
    }
    case Failure::kUnreadable:
      return {std::string(kBangumiUnreadable) + "\n" + InertText(found.reason),
              "回答无法读取"};
    case Failure::kNoAnswer:
    case Failure::kNone:
      break;
  }
  // kNoAnswer and kNone end here and are told apart by the fetch failure, judged against the API's
  // deadline and size limit rather than the page's.
  if (const std::optional<std::string> incomplete =
          IncompleteCause(found.fetchFailure, kApiDeadline, kApiSizeLimit)) {
    return {"检测失败：Bangumi 的回答未能读完。\n" + *incomplete,
            "回答未能读完：" + *incomplete};
  }
  // The host named for kHostNotFound is the base address's.
  const std::string cause =
      InertText(FailureCause(found.fetchFailure, found.reason, UrlHost(base)));
  return {std::string(kBangumiUnreachable) + "\n" + cause,
          "无法连接（" + cause + "）"};
}

std::string BangumiFailureLine(const bangumi::LookUp& found,
                               std::string_view base) {
  std::string message = BangumiFailure(found, base).message;
  // One line for a log: the cause joins the first line, e.g. "检测失败：无法连接到 Bangumi，请检查网络连接。 连接超时".
  std::ranges::replace(message, '\n', ' ');
  return message;
}

std::string SourceDescription(const AnswerDetails& details) {
  // The search, no source or no subject all give the bare search label; only a Bangumi or TMDB
  // answer with its subject names the series.
  if (details.source == Source::kSearch || !details.source ||
      !details.subject) {
    return "来源：网页搜索";
  }
  const SubjectInfo& subject = *details.subject;
  std::string text =
      "来源：" +
      std::string(details.source == Source::kTmdb ? "TMDB" : "Bangumi") + "《" +
      (subject.nameCn.empty() ? subject.name : subject.nameCn) + "》 " +
      subject.url;
  // The next-episode line is added only when both the episode and its date are known.
  if (details.nextEpisode && details.nextAirDate) {
    text += "\n下一集：" + *details.nextEpisode + " " + *details.nextAirDate;
  }
  return text;
}

}  // namespace tvcheck
