// The check behind the button.
#include "check/check_command.h"

#include "check/failure_cause.h"
#include "check/verification_page.h"
#include "regex/regex_object.h"
#include "text/code_page.h"
#include "text/inert_text.h"
#include "text/text_between.h"
#include "text/url_encode.h"
#include "web/http_fetch.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

// The series card of the results page sits between its poster style rule and
// the next uncompressed script block.
constexpr std::string_view kCardStart =
    ".op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}";
constexpr std::string_view kCardEnd = "<script data-compress=\"off\">";
// Group 1: the status word, group 2: the latest episode.
constexpr std::string_view kCardPattern =
    "small\">(.{3,6})</span><span>(.*?)</span>";

constexpr std::string_view kAiringCaption = "更新至：";
constexpr std::string_view kFinishedCaption = "已完结：";
constexpr std::string_view kFinishedWord = "已完结";

// Why a page without a card has none, when that is known: the service
// asked for a verification, the fetch failed, or the service answered with
// an error; else the title is not recognised.
struct NoCard {
  CheckOutcomeKind kind;
  std::string message;
  std::string cause;  // in a few words, when the search failed or blocked
};
NoCard WhyNoCard(const FetchResult& fetch, const Text& url) {
  if (IsVerificationPage(fetch.finalUrl, fetch.page)) {
    return {CheckOutcomeKind::kBlocked,
            std::string(kBlockedMessage) + "\n" + InertText(fetch.finalUrl),
            "要求安全验证"};
  }
  if (const std::optional<std::string> cause =
          IncompleteCause(fetch.failure, kPageDeadline, kPageSizeLimit)) {
    return {CheckOutcomeKind::kFailed,
            std::string(kIncompleteMessage) + "\n" + *cause,
            "回答未能读完：" + *cause};
  }
  if (fetch.failure != FetchFailure::kNone) {
    const std::string cause = InertText(
        FailureCause(fetch.failure, fetch.reason, ToUtf8(UrlHost(url))));
    return {CheckOutcomeKind::kFailed,
            std::string(kUnreachableMessage) + "\n" + cause,
            "无法连接（" + cause + "）"};
  }
  if (fetch.httpStatus >= 400) {
    const std::string status = "HTTP " + std::to_string(fetch.httpStatus);
    return {CheckOutcomeKind::kFailed,
            "检测失败：搜索服务返回错误（" + status + "）。",
            "返回错误（" + status + "）"};
  }
  return {CheckOutcomeKind::kNoCard, std::string(kNotFoundMessage), ""};
}

SourceResult ResultOf(CheckOutcomeKind kind) {
  switch (kind) {
    case CheckOutcomeKind::kAiring:
    case CheckOutcomeKind::kFinished:
      return SourceResult::kAnswered;
    case CheckOutcomeKind::kNoCard:
      return SourceResult::kUnknown;
    case CheckOutcomeKind::kFailed:
      return SourceResult::kFailed;
    case CheckOutcomeKind::kBlocked:
      break;
  }
  return SourceResult::kBlocked;
}

}  // namespace

std::string SearchAddressPrefix(std::string_view host) {
  return JoinText(std::string_view("http://"), host,
                  std::string_view("/s?wd="));
}

CheckOutcome CheckCommand(CheckView& view, std::string_view searchPrefix) {
  RegexObject regex;
  CheckOutcome outcome;

  outcome.title = view.TitleText();
  // The title's own UTF-8 bytes: a detour through GBK would turn whatever
  // GBK cannot hold (Korean, emoji, rare CJK) into "?".
  const Text encodedTitle = UrlEncode(outcome.title, /*keep=*/true);
  const Text url = JoinText(searchPrefix, encodedTitle);
  outcome.url = ToUtf8(url);
  // Only the page and how the fetch went are wanted: cookies, headers and
  // redirects stay the fetcher's business.
  FetchResult fetch;
  view.RunBlocking([&] { fetch = FetchPage(url); });
  const Text& page = fetch.page;
  outcome.httpStatus = fetch.httpStatus;
  outcome.pageBytes = page.size();
  outcome.fetchFailure = fetch.reason;

  const Text card = TextBetween(page, kCardStart, kCardEnd);
  // A page with a card is wanted no further; up to the size limit long, it
  // would otherwise sit beside the regex's copies of the card.
  if (!card.empty()) Text().swap(fetch.page);
  // The first match alone is read.
  regex.Create(kCardPattern, card, /*caseSensitive=*/false,
               /*multiLine=*/true, /*global=*/false);
  const Text status = regex.SubmatchText(1, 1);
  // The page comes over plain HTTP: what it says must not drive a terminal.
  outcome.statusWord = InertText(ToUtf8(status));
  outcome.episodeWord = InertText(ToUtf8(regex.SubmatchText(1, 2)));
  SourceRecord record{.source = Source::kSearch,
                      .requests = 1,
                      .httpStatus = fetch.httpStatus,
                      .reason = InertText(fetch.reason)};

  // An empty status word is found in any non-empty card, so only a page
  // without a card ends here.
  if (FindText(card, status, /*ignoreCase=*/false) == -1) {
    const NoCard noCard = WhyNoCard(fetch, url);
    outcome.kind = noCard.kind;
    if (noCard.kind == CheckOutcomeKind::kBlocked) {
      outcome.verificationUrl = InertText(fetch.finalUrl);
    }
    record.message = noCard.message;
    record.cause = noCard.cause;
    view.ShowMessage(noCard.message);
  } else {
    outcome.cardFound = true;
    outcome.kind = CheckOutcomeKind::kAiring;
    view.SetStatusText(std::string(kAiringCaption));
    view.SetEpisodeText(outcome.episodeWord);
  }
  if (TextEquals(regex.SubmatchText(1, 1), FromUtf8(kFinishedWord))) {
    outcome.kind = CheckOutcomeKind::kFinished;
    view.SetStatusText(std::string(kFinishedCaption));
  }
  record.result = ResultOf(outcome.kind);
  outcome.sources = {std::move(record)};
  return outcome;
}

}  // namespace tvcheck
