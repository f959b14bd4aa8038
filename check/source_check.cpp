#include "check/source_check.h"

#include <algorithm>
#include <utility>

#include "check/check_command.h"
#include "check/failure_cause.h"
#include "text/text.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

constexpr std::string_view kBangumiUnreachable =
    "检测失败：无法连接到 Bangumi，请检查网络连接。";
constexpr std::string_view kBangumiUnreadable =
    "检测失败：Bangumi 的回答无法读取。";

// Passes the labels and the blocking call through to the view, but keeps
// the message back: a later source may still answer.
class HoldingView : public CheckView {
 public:
  explicit HoldingView(CheckView& view) : view_(view) {}

  std::string TitleText() override { return view_.TitleText(); }
  void SetStatusText(const std::string& text) override {
    view_.SetStatusText(text);
  }
  void SetEpisodeText(const std::string& text) override {
    view_.SetEpisodeText(text);
  }
  void ShowMessage(const std::string& message) override { message_ = message; }
  void RunBlocking(const std::function<void()>& call) override {
    view_.RunBlocking(call);
  }

  const std::string& Message() const { return message_; }

 private:
  CheckView& view_;
  std::string message_;
};

// What a source said when it did not answer: its outcome and the message
// the view would have shown.
struct Miss {
  CheckOutcome outcome;
  std::string message;
};

// What Bangumi's failure says to the user.
std::string BangumiFailureMessage(const bangumi::LookUp& found,
                                  std::string_view base) {
  if (found.failure == FetchFailure::kNone && found.httpStatus >= 400) {
    return "检测失败：Bangumi 返回错误（HTTP " +
           std::to_string(found.httpStatus) + "）。";
  }
  // An answer arrived, but not the JSON the API describes.
  if (found.failure == FetchFailure::kOther && found.httpStatus != 0) {
    return std::string(kBangumiUnreadable) + "\n" + found.reason;
  }
  return std::string(kBangumiUnreachable) + "\n" +
         FailureCause(found.failure, found.reason, UrlHost(base));
}

std::string BangumiReport(const bangumi::LookUp& found) {
  std::string report = std::to_string(found.requests) + " requests, ";
  switch (found.kind) {
    case bangumi::LookUp::Kind::kFound:
      return report + "subject " + std::to_string(found.subject.id) + " " +
             found.subject.name + ": " + found.episodeText;
    case bangumi::LookUp::Kind::kUnknown:
      return report + "no subject";
    case bangumi::LookUp::Kind::kFailed:
      break;
  }
  report += "failed";
  if (found.httpStatus != 0) {
    report += " with HTTP " + std::to_string(found.httpStatus);
  }
  return found.reason.empty() ? report : report + ": " + found.reason;
}

SubjectInfo InfoOf(const bangumi::Subject& subject) {
  return {subject.id, subject.name, subject.nameCn,
          bangumi::SubjectUrl(subject.id)};
}

// Asks Bangumi; on an answer fills the view's labels and the outcome, else
// gives what the view would show instead.
std::optional<Miss> AskBangumi(CheckView& view, const std::string& title,
                               const SourcePlan& plan,
                               const SourceCheckOptions& options,
                               CheckOutcome& outcome) {
  bangumi::LookUp found;
  view.RunBlocking([&] {
    found = options.pinnedSubject
                ? bangumi::LookUpSubject(*options.pinnedSubject, plan.bangumi)
                : bangumi::LookUpTitle(title, plan.bangumi);
  });
  outcome.requests += found.requests;
  outcome.bangumiReport = BangumiReport(found);
  outcome.bangumiFailed = found.kind == bangumi::LookUp::Kind::kFailed;
  switch (found.kind) {
    case bangumi::LookUp::Kind::kFound: {
      const bool finished = found.state == bangumi::AiringState::kFinished;
      outcome.kind =
          finished ? CheckOutcomeKind::kFinished : CheckOutcomeKind::kAiring;
      view.SetStatusText(finished ? "已完结：" : "更新至：");
      view.SetEpisodeText(found.episodeText);
      outcome.details = {Source::kBangumi, InfoOf(found.subject),
                         found.nextEpisode, found.nextAirDate};
      return std::nullopt;
    }
    case bangumi::LookUp::Kind::kUnknown: {
      Miss miss{outcome, std::string(kNotFoundMessage)};
      miss.outcome.kind = CheckOutcomeKind::kNoCard;
      return miss;
    }
    case bangumi::LookUp::Kind::kFailed:
      break;
  }
  Miss miss{outcome, BangumiFailureMessage(found, plan.bangumi.base)};
  miss.outcome.kind = CheckOutcomeKind::kFailed;
  return miss;
}

// Asks the search service; on a card the labels are already filled.
std::optional<Miss> AskSearch(CheckView& view, const SourcePlan& plan,
                              const SourceCheckOptions& options,
                              CheckOutcome& outcome) {
  if (options.searchBlocked) {
    Miss miss{outcome, std::string(kNotCheckedBlockedMessage)};
    miss.outcome.kind = CheckOutcomeKind::kBlocked;
    return miss;
  }
  HoldingView holding(view);
  CheckOutcome searched = CheckCommand(holding, plan.searchPrefix);
  searched.requests = outcome.requests + 1;
  searched.bangumiReport = std::move(outcome.bangumiReport);
  searched.bangumiFailed = outcome.bangumiFailed;
  outcome = std::move(searched);
  if (outcome.cardFound) {
    outcome.details.source = Source::kSearch;
    return std::nullopt;
  }
  return Miss{outcome, holding.Message()};
}

}  // namespace

std::string_view SourceName(Source source) {
  return source == Source::kSearch ? "search" : "bangumi";
}

std::optional<std::vector<Source>> ParseSources(std::string_view text) {
  std::vector<Source> sources;
  // Split by hand: every comma must have a name on both sides, so that an
  // empty name, trailing ones included, makes the whole text wrong.
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    const Text name = TrimBoth(rest.substr(0, comma));
    Source source;
    if (name == "search") {
      source = Source::kSearch;
    } else if (name == "bangumi") {
      source = Source::kBangumi;
    } else {
      return std::nullopt;
    }
    if (std::find(sources.begin(), sources.end(), source) != sources.end()) {
      return std::nullopt;
    }
    sources.push_back(source);
    if (comma == std::string_view::npos) return sources;
    rest.remove_prefix(comma + 1);
  }
}

CheckOutcome CheckSources(CheckView& view, const SourcePlan& plan,
                          const SourceCheckOptions& options) {
  const std::string title = view.TitleText();
  CheckOutcome outcome;
  outcome.title = title;
  std::optional<Miss> first;
  const std::vector<Source> sources = plan.sources.empty()
                                          ? std::vector<Source>{Source::kSearch}
                                          : plan.sources;
  for (const Source source : sources) {
    std::optional<Miss> miss =
        source == Source::kSearch
            ? AskSearch(view, plan, options, outcome)
            : AskBangumi(view, title, plan, options, outcome);
    if (!miss) {
      view.SetSourceText(SourceDescription(outcome));
      return outcome;
    }
    if (!first) first = std::move(miss);
  }
  // Nobody answered: the first source's outcome and message, with what the
  // later ones tell diagnostics, and a block a later search met, which keeps
  // the titles after this one from asking the search again.
  CheckOutcome shown = std::move(first->outcome);
  shown.requests = outcome.requests;
  shown.bangumiReport = outcome.bangumiReport;
  shown.bangumiFailed = outcome.bangumiFailed;
  shown.verificationUrl = outcome.verificationUrl;
  view.ShowMessage(first->message);
  return shown;
}

std::string SourceDescription(const AnswerDetails& details) {
  if (details.source != Source::kBangumi || !details.subject) {
    return "来源：网页搜索";
  }
  const SubjectInfo& subject = *details.subject;
  std::string text = "来源：Bangumi《" +
                     (subject.nameCn.empty() ? subject.name : subject.nameCn) +
                     "》 " + subject.url;
  if (details.nextEpisode && details.nextAirDate) {
    text += "\n下一集：" + *details.nextEpisode + " " + *details.nextAirDate;
  }
  return text;
}

}  // namespace tvcheck
