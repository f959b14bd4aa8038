// The check over its two sources against a loopback search service and the
// loopback Bangumi stand-in: which source is asked in which order, what the
// labels and the message show, what the outcome says and how many requests
// went out.
#include "check/source_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "tests/check/page_fixtures.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/http_message.h"
#include "tests/support/recording_view.h"
#include "tests/support/scripted_server.h"

namespace tvcheck {
namespace {

using namespace std::chrono;
using testing::BangumiStandIn;
using ::testing::ElementsAreArray;
using testing::RecordingView;
using testing::ScriptedServer;
using testing::StandInRequest;
using testing::StandInSeries;
using testing::StandInSubject;
using ::testing::StartsWith;

// A fixed day, so the number of episodes already aired and the next air date are the same on every
// run.
constexpr char kToday[] = "2026-12-13";
// Every request sent to Bangumi is later checked to carry a User-Agent that starts with
// "tvcheck/".
constexpr char kAgent[] = "tvcheck/test";
// The first request of every row that asks Bangumi without a pinned subject.
constexpr char kBangumiSearch[] = "POST /v0/search/subjects?limit=10";
const std::vector<Source> kSearchThenBangumi = {Source::kSearch,
                                                Source::kBangumi};
const std::vector<Source> kBangumiThenSearch = {Source::kBangumi,
                                                Source::kSearch};

// Seven of twelve weekly episodes out, the seventh today.
StandInSubject Airing() {
  // Weekly from the first air date, the seventh episode falls on kToday, so seven are out and the
  // eighth comes a week later, as airingShown expects.
  return StandInSeries(400602, "葬送的芙莉莲", "葬送のフリーレン", 12, 12,
                       2026y / November / 1, weeks(1));
}
StandInSubject Finished() {
  // All 25 episodes aired long before kToday, so the series counts as finished and shows the total
  // count.
  return StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25, 25,
                       2006y / October / 5, weeks(1));
}
// Starts in three days.
StandInSubject Coming() {
  // No episode has aired yet, so the episode label shows the not-started text and the next episode
  // is the first.
  return StandInSeries(9, "明日之后", "Ashita", 12, 12, 2026y / December / 16,
                       weeks(1));
}
// 150 daily episodes, the 101st today: two pages of episodes.
StandInSubject Long() {
  // Daily from the first date, kToday is 100 days later, making the 101st episode today. With 100
  // episodes to a page, reading 101 needs a second request at offset 100.
  return StandInSeries(20, "海贼王", "ONE PIECE", 150, 150,
                       2026y / September / 4, days(1));
}
// Found first by a search for the airing one's Chinese name.
StandInSubject Special() {
  // Listed before Airing in the rows, so the subject search returns it first; its Chinese name
  // only begins with the title, so the exact match is taken instead.
  return StandInSeries(7, "葬送的芙莉莲 特别篇", "Frieren Special", 1, 1,
                       2026y / March / 1, days(1));
}
StandInSubject WithoutChineseName() {
  // With an empty Chinese name, the original name appears in the source line and in the
  // candidates.
  return StandInSeries(30, "", "Heike Monogatari", 11, 11,
                       2021y / September / 15, weeks(1));
}

// The request line for one page of episodes: at most 100 per page, and offset steps by 100.
std::string EpisodesAt(long long id, int offset) {
  return "GET /v0/episodes?subject_id=" + std::to_string(id) +
         "&type=0&limit=100&offset=" + std::to_string(offset);
}

// The page address is built from the id, so expected details need only the id and the two names.
SubjectInfo Info(long long id, std::string name, std::string nameCn) {
  return {id, std::move(name), std::move(nameCn),
          "https://bgm.tv/subject/" + std::to_string(id)};
}

// latest is nullopt when no episode has aired; the next-episode fields are set only for series
// that are still airing.
AnswerDetails FromBangumi(SubjectInfo subject, std::optional<double> latest,
                          std::optional<std::string> nextEpisode = {},
                          std::optional<std::string> nextAirDate = {}) {
  return {Source::kBangumi, std::move(subject), std::move(nextEpisode),
          std::move(nextAirDate), latest};
}

// The card's 第1089集.
const AnswerDetails kFromSearch{Source::kSearch, {}, {}, {}, 1089};

// What the search service does with the one request it gets.
enum class SearchAnswer {
  // A card whose episode span gives 1089, matching kFromSearch.
  kCard,
  kNoCard,
  kError,
  // Serves the same page as kNoCard, but the test points the plan at a closed port, so the page is
  // never fetched.
  kUnreachable,
  kVerificationTitle,
  // A redirect to the captcha path and then the page it leads to, so this search takes two
  // connections.
  kCaptchaRedirect,
};

// Takes the server so that the redirect's Location can point back at the same server.
std::vector<std::string> SearchResponses(SearchAnswer answer,
                                         const ScriptedServer& server) {
  switch (answer) {
    case SearchAnswer::kCard:
      return {testing::Utf8Page(
          testing::PageWithCard(testing::CardSpans("更新至", "第1089集")))};
    case SearchAnswer::kNoCard:
    case SearchAnswer::kUnreachable:
      return {testing::Utf8Page(testing::PageWithoutCard())};
    case SearchAnswer::kError:
      return {testing::HttpResponse(testing::PageWithoutCard(),
                                    {"Content-Type: text/html; charset=utf-8"},
                                    "HTTP/1.1 503 Service Unavailable")};
    case SearchAnswer::kVerificationTitle:
      return {testing::Utf8Page(
          "<html><head><title>百度安全验证</title></head><body>请完成验证"
          "</body></html>")};
    case SearchAnswer::kCaptchaRedirect:
      return {
          testing::HttpResponse(
              "",
              {"Location: " + server.Url("/static/captcha/tuxing.html?ak=1")},
              "HTTP/1.1 302 Found"),
          testing::Utf8Page("<html><body>验证</body></html>")};
  }
  return {};
}

// The same no-card message the search check shows; some rows extend it with Bangumi's line.
const char kNotFound[] = "message 请输入正确的电视剧/动漫名";

struct Case {
  const char* name;
  // What each source asked said, in order: "search:unknown bangumi:failed".
  std::string records;
  std::string title;
  // Search first, then Bangumi, unless a row says otherwise; the second source is asked only when
  // the first gives no answer.
  std::vector<Source> sources = kSearchThenBangumi;
  // Defaults to a page without a card, so the search reports the title as unknown.
  SearchAnswer search = SearchAnswer::kNoCard;
  std::vector<StandInSubject> subjects{};
  // Defaults to a search that is not blocked and no pinned subject.
  SourceCheckOptions options{};
  int bangumiStatus = 0;  // not 0: Bangumi answers every request with it

  // The view's calls: one "fetch" for each source asked, then what it was
  // shown ("{URL}" stands for the search server's address).
  int fetches;
  std::vector<std::string> shown;
  CheckOutcomeKind kind;
  AnswerDetails details{};
  std::vector<std::string> bangumiTargets{};
  // 0 when the search is not asked or cannot be reached, and 2 when a redirect is followed.
  int searchConnections = 1;
  // Empty for rows where no verification page was met.
  std::string verificationUrl{};  // "{URL}" as in shown
};

// Failures name the row rather than dump its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Rows worth noting: a failed Bangumi after a search without a card gives kFailed rather than
// kNoCard, because a failure says nothing about the title. A search blocked by an earlier check is
// skipped without a fetch. A pinned subject is fetched by id instead of searched.
std::vector<Case> Cases() {
  // Status, latest episode, then the source line with the next episode and its date on a second
  // line.
  const std::vector<std::string> airingShown = {
      "status 更新至：", "episode 第7集",
      "source 来源：Bangumi《葬送的芙莉莲》 https://bgm.tv/subject/400602\n"
      "下一集：第8集 2026-12-20"};
  // A finished series has no next episode, so its source line stands alone.
  const std::vector<std::string> finishedShown = {
      "status 已完结：", "episode 全25集",
      "source 来源：Bangumi《叛逆的鲁路修》 https://bgm.tv/subject/8"};
  // A search answer names only the web search as its source, with no subject or next-episode line.
  const std::vector<std::string> cardShown = {
      "status 更新至：", "episode 第1089集", "source 来源：网页搜索"};
  // The same text as the blocked message in the check-command tests; rows append the verification
  // address after the newline.
  const std::string blockedMessage =
      "message 检测失败：搜索服务要求安全验证，请稍后再试。\n";
  // The percent-encoded UTF-8 title of Finished(). A verification page served to the search itself
  // reports the search address, so this is the expected verificationUrl.
  const std::string finishedQuery =
      "/s?wd=%E5%8F%9B%E9%80%86%E7%9A%84%E9%B2%81%E8%B7%AF%E4%BF%AE";
  const AnswerDetails airing =
      FromBangumi(Info(400602, "葬送のフリーレン", "葬送的芙莉莲"), 7, "第8集",
                  "2026-12-20");
  const AnswerDetails finished =
      FromBangumi(Info(8, "コードギアス", "叛逆的鲁路修"), 25);
  // The subject search, then one page of episodes, because 12 fit on the first page.
  const std::vector<std::string> airingTargets = {kBangumiSearch,
                                                  EpisodesAt(400602, 0)};
  const std::vector<std::string> finishedTargets = {kBangumiSearch,
                                                    EpisodesAt(8, 0)};
  return {
      {.name = "CardAnswersAndBangumiIsNotAsked",
       .records = "search:answered",
       .title = "葬送的芙莉莲",
       .search = SearchAnswer::kCard,
       .subjects = {Airing()},
       .fetches = 1,
       .shown = cardShown,
       .kind = CheckOutcomeKind::kAiring,
       .details = kFromSearch},
      {.name = "NoCardAiringFromBangumi",
       .records = "search:unknown bangumi:answered",
       .title = "葬送的芙莉莲",
       .subjects = {Airing(), Finished()},
       .fetches = 2,
       .shown = airingShown,
       .kind = CheckOutcomeKind::kAiring,
       .details = airing,
       .bangumiTargets = airingTargets},
      {.name = "NoCardFinishedFromBangumi",
       .records = "search:unknown bangumi:answered",
       .title = "叛逆的鲁路修",
       .subjects = {Finished()},
       .fetches = 2,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets},
      {.name = "NoCardNotStartedFromBangumi",
       .records = "search:unknown bangumi:answered",
       .title = "明日之后",
       .subjects = {Coming()},
       .fetches = 2,
       .shown = {"status 更新至：", "episode 未开播",
                 "source 来源：Bangumi《明日之后》 https://bgm.tv/subject/9\n"
                 "下一集：第1集 2026-12-16"},
       .kind = CheckOutcomeKind::kAiring,
       .details = FromBangumi(Info(9, "Ashita", "明日之后"), std::nullopt,
                              "第1集", "2026-12-16"),
       .bangumiTargets = {kBangumiSearch, EpisodesAt(9, 0)}},
      {.name = "LongSeriesReadPageByPage",
       .records = "search:unknown bangumi:answered",
       .title = "海贼王",
       .subjects = {Long()},
       .fetches = 2,
       .shown = {"status 更新至：", "episode 第101集",
                 "source 来源：Bangumi《海贼王》 https://bgm.tv/subject/20\n"
                 "下一集：第102集 2026-12-14"},
       .kind = CheckOutcomeKind::kAiring,
       .details = FromBangumi(Info(20, "ONE PIECE", "海贼王"), 101, "第102集",
                              "2026-12-14"),
       .bangumiTargets = {kBangumiSearch, EpisodesAt(20, 0),
                          EpisodesAt(20, 100)}},
      {.name = "ExactChineseNameOverTheFirstResult",
       .records = "search:unknown bangumi:answered",
       .title = "葬送的芙莉莲",
       .subjects = {Special(), Airing()},
       .fetches = 2,
       .shown = airingShown,
       .kind = CheckOutcomeKind::kAiring,
       .details = airing,
       .bangumiTargets = airingTargets},
      {.name = "OriginalNameWithoutAChineseOne",
       .records = "search:unknown bangumi:answered",
       .title = "Heike Monogatari",
       .subjects = {WithoutChineseName()},
       .fetches = 2,
       .shown = {"status 已完结：", "episode 全11集",
                 "source 来源：Bangumi《Heike Monogatari》 "
                 "https://bgm.tv/subject/30"},
       .kind = CheckOutcomeKind::kFinished,
       .details = FromBangumi(Info(30, "Heike Monogatari", ""), 11),
       .bangumiTargets = {kBangumiSearch, EpisodesAt(30, 0)}},
      {.name = "NeitherKnowsTheTitle",
       .records = "search:unknown bangumi:unknown",
       .title = "abc",
       .subjects = {Airing()},
       .fetches = 2,
       .shown = {kNotFound},
       .kind = CheckOutcomeKind::kNoCard,
       .bangumiTargets = {kBangumiSearch}},
      {.name = "SearchErrorThenBangumi",
       .records = "search:failed bangumi:answered",
       .title = "叛逆的鲁路修",
       .search = SearchAnswer::kError,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets},
      {.name = "SearchUnreachableThenBangumi",
       .records = "search:failed bangumi:answered",
       .title = "叛逆的鲁路修",
       .search = SearchAnswer::kUnreachable,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets,
       .searchConnections = 0},
      {.name = "VerificationPageThenBangumi",
       .records = "search:blocked bangumi:answered",
       .title = "叛逆的鲁路修",
       .search = SearchAnswer::kVerificationTitle,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets,
       .verificationUrl = "{URL}" + finishedQuery},
      {.name = "CaptchaRedirectThenBangumi",
       .records = "search:blocked bangumi:answered",
       .title = "葬送的芙莉莲",
       .search = SearchAnswer::kCaptchaRedirect,
       .subjects = {Airing()},
       .fetches = 2,
       .shown = airingShown,
       .kind = CheckOutcomeKind::kAiring,
       .details = airing,
       .bangumiTargets = airingTargets,
       .searchConnections = 2,
       .verificationUrl = "{URL}/static/captcha/tuxing.html?ak=1"},
      {.name = "BlockedAndBangumiUnknownShowsTheBlock",
       .records = "search:blocked bangumi:unknown",
       .title = "abc",
       .search = SearchAnswer::kVerificationTitle,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = {blockedMessage + "{URL}/s?wd=abc"},
       .kind = CheckOutcomeKind::kBlocked,
       .bangumiTargets = {kBangumiSearch},
       .verificationUrl = "{URL}/s?wd=abc"},
      {.name = "BangumiAloneTooManyRequests",
       .records = "bangumi:failed",
       .title = "叛逆的鲁路修",
       .sources = {Source::kBangumi},
       .subjects = {Finished()},
       .bangumiStatus = 429,
       .fetches = 1,
       .shown = {"message 检测失败：Bangumi 返回错误（HTTP 429）。"},
       .kind = CheckOutcomeKind::kFailed,
       .bangumiTargets = {kBangumiSearch},
       .searchConnections = 0},
      // Bangumi could not be asked: that is no word on the title.
      {.name = "BangumiTooManyRequestsAfterNoCardFails",
       .records = "search:unknown bangumi:failed",
       .title = "叛逆的鲁路修",
       .subjects = {Finished()},
       .bangumiStatus = 429,
       .fetches = 2,
       .shown = {"message 请输入正确的电视剧/动漫名\n"
                 "Bangumi 未能检测：返回错误（HTTP 429）"},
       .kind = CheckOutcomeKind::kFailed,
       .bangumiTargets = {kBangumiSearch}},
      {.name = "SearchUnreachableAndBangumiFails",
       .records = "search:failed bangumi:failed",
       .title = "叛逆的鲁路修",
       .search = SearchAnswer::kUnreachable,
       .subjects = {Finished()},
       .bangumiStatus = 503,
       .fetches = 2,
       .shown = {"message 检测失败：无法连接到搜索服务，请检查网络连接。\n"
                 "连接被拒绝\nBangumi 未能检测：返回错误（HTTP 503）"},
       .kind = CheckOutcomeKind::kFailed,
       .bangumiTargets = {kBangumiSearch},
       .searchConnections = 0},
      {.name = "BlockedAndBangumiFailsIsBlocked",
       .records = "search:blocked bangumi:failed",
       .title = "abc",
       .search = SearchAnswer::kVerificationTitle,
       .subjects = {Finished()},
       .bangumiStatus = 503,
       .fetches = 2,
       .shown = {blockedMessage +
                 "{URL}/s?wd=abc\nBangumi 未能检测：返回错误（HTTP 503）"},
       .kind = CheckOutcomeKind::kBlocked,
       .bangumiTargets = {kBangumiSearch},
       .verificationUrl = "{URL}/s?wd=abc"},
      // The stand-in's search finds the series by a part of its name, as
      // the live one finds look-alikes: none of them is the title.
      {.name = "LookAlikeIsOfferedNotTaken",
       .records = "search:unknown bangumi:unknown",
       .title = "葬送",
       .subjects = {Special(), Airing()},
       .fetches = 2,
       .shown = {"message 请输入正确的电视剧/动漫名\nBangumi 中相近的条目："
                 "《葬送的芙莉莲 特别篇》 https://bgm.tv/subject/7、"
                 "《葬送的芙莉莲》 https://bgm.tv/subject/400602"},
       .kind = CheckOutcomeKind::kNoCard,
       .bangumiTargets = {kBangumiSearch}},
      {.name = "SearchAloneNeverAsksBangumi",
       .records = "search:unknown",
       .title = "叛逆的鲁路修",
       .sources = {Source::kSearch},
       .subjects = {Finished()},
       .fetches = 1,
       .shown = {kNotFound},
       .kind = CheckOutcomeKind::kNoCard},
      {.name = "BangumiAloneAnswers",
       .records = "bangumi:answered",
       .title = "叛逆的鲁路修",
       .sources = {Source::kBangumi},
       .search = SearchAnswer::kCard,
       .subjects = {Finished()},
       .fetches = 1,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets,
       .searchConnections = 0},
      {.name = "SearchBlockedEarlierAndBangumiAnswers",
       .records = "search:blocked bangumi:answered",
       .title = "叛逆的鲁路修",
       .search = SearchAnswer::kCard,
       .subjects = {Finished()},
       .options = {.searchBlocked = true, .pinnedSubject = {}},
       .fetches = 1,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets,
       .searchConnections = 0},
      {.name = "SearchBlockedEarlierAndBangumiUnknown",
       .records = "search:blocked bangumi:unknown",
       .title = "abc",
       .search = SearchAnswer::kCard,
       .subjects = {Finished()},
       .options = {.searchBlocked = true, .pinnedSubject = {}},
       .fetches = 1,
       .shown = {"message 未检测：搜索服务要求安全验证"},
       .kind = CheckOutcomeKind::kBlocked,
       .bangumiTargets = {kBangumiSearch},
       .searchConnections = 0},
      // The search would pick the namesake, whose Chinese name is the title.
      {.name = "PinnedSubjectOverTheNamesake",
       .records = "search:unknown bangumi:answered",
       .title = "明日之后",
       .subjects = {Coming(), Finished()},
       .options = {.searchBlocked = false, .pinnedSubject = 8},
       .fetches = 2,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = {"GET /v0/subjects/8", EpisodesAt(8, 0)}},
      {.name = "BangumiFirstAnswersAndSearchIsNotAsked",
       .records = "bangumi:answered",
       .title = "叛逆的鲁路修",
       .sources = kBangumiThenSearch,
       .search = SearchAnswer::kCard,
       .subjects = {Finished()},
       .fetches = 1,
       .shown = finishedShown,
       .kind = CheckOutcomeKind::kFinished,
       .details = finished,
       .bangumiTargets = finishedTargets,
       .searchConnections = 0},
      {.name = "BangumiFirstUnknownThenCard",
       .records = "bangumi:unknown search:answered",
       .title = "abc",
       .sources = kBangumiThenSearch,
       .search = SearchAnswer::kCard,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = cardShown,
       .kind = CheckOutcomeKind::kAiring,
       .details = kFromSearch,
       .bangumiTargets = {kBangumiSearch}},
      {.name = "BangumiFirstFailsThenNoCardShowsBangumisMessage",
       .records = "bangumi:failed search:unknown",
       .title = "叛逆的鲁路修",
       .sources = kBangumiThenSearch,
       .subjects = {Finished()},
       .bangumiStatus = 429,
       .fetches = 2,
       .shown = {"message 检测失败：Bangumi 返回错误（HTTP 429）。"},
       .kind = CheckOutcomeKind::kFailed,
       .bangumiTargets = {kBangumiSearch}},
      // Bangumi's message with the block under it; the block is told, so
      // that the titles after it leave the search alone.
      {.name = "BangumiFirstUnknownThenBlocked",
       .records = "bangumi:unknown search:blocked",
       .title = "abc",
       .sources = kBangumiThenSearch,
       .search = SearchAnswer::kVerificationTitle,
       .subjects = {Finished()},
       .fetches = 2,
       .shown = {"message "
                 "请输入正确的电视剧/动漫名\n网页搜索未能检测：要求安全验证"},
       .kind = CheckOutcomeKind::kBlocked,
       .bangumiTargets = {kBangumiSearch},
       .verificationUrl = "{URL}/s?wd=abc"},
  };
}

// Replaces only the first "{URL}"; each row's string carries at most one.
std::string WithUrl(std::string text, const std::string& url) {
  if (const auto at = text.find("{URL}"); at != std::string::npos) {
    text.replace(at, 5, url);
  }
  return text;
}

// One "METHOD target" string per request in the order Bangumi received them, so both the count and
// the order are checked.
std::vector<std::string> Targets(const BangumiStandIn& standIn) {
  std::vector<std::string> targets;
  for (const StandInRequest& request : standIn.Requests())
    targets.push_back(request.method + " " + request.target);
  return targets;
}

// Joins each record as source:result with single spaces, giving the form the rows write, such as
// "search:unknown bangumi:answered".
std::string RecordsText(const std::vector<SourceRecord>& records) {
  std::string text;
  for (const SourceRecord& record : records) {
    if (!text.empty()) text += " ";
    text += std::string(SourceName(record.source)) + ":" +
            std::string(SourceResultName(record.result));
  }
  return text;
}

class SourceCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(SourceCheckTest, Outcome) {
  const Case& c = GetParam();
  // Created empty so that SearchResponses can read its Url before the script is set.
  ScriptedServer search({});
  search.SetResponses(SearchResponses(c.search, search));
  BangumiStandIn bangumi(c.subjects);
  // An everyStatus of 0 leaves normal answers in place; any other value is returned for every
  // request, including the subject search.
  bangumi.SetQuirks({.everyStatus = c.bangumiStatus});
  // For an unreachable search the scripted server still runs but receives no connection, so its
  // request count stays 0.
  const std::string searchHost =
      "127.0.0.1:" + std::to_string(c.search == SearchAnswer::kUnreachable
                                        ? testing::ClosedPort()
                                        : search.Port());
  SourcePlan plan{
      .sources = c.sources,
      .searchPrefix = SearchAddressPrefix(searchHost),
      .bangumi = {
          .base = bangumi.Base(), .userAgent = kAgent, .today = kToday}};
  // Labels as an earlier check left them: only an answer may change them.
  RecordingView view(c.title);
  // In NoCardNotStartedFromBangumi, for example, an answer sets the status back to the airing
  // label, while in NeitherKnowsTheTitle no status or episode call is made at all.
  view.status = "已完结：";
  view.episode = "全3集";

  const CheckOutcome outcome = CheckSources(view, plan, c.options);

  // One "fetch" for each source asked, then everything shown, in order.
  std::vector<std::string> calls(c.fetches, "fetch");
  for (const std::string& call : c.shown)
    calls.push_back(WithUrl(call, search.Url("")));
  EXPECT_THAT(view.calls, ElementsAreArray(calls));
  EXPECT_EQ(outcome.kind, c.kind);
  EXPECT_EQ(outcome.title, c.title);
  EXPECT_EQ(outcome.details, c.details);
  // The marker is replaced with the search server's base address, so an empty expected value stays
  // empty.
  EXPECT_EQ(outcome.verificationUrl,
            WithUrl(c.verificationUrl, search.Url("")));
  // Counts connections, which is why a followed redirect counts 2 and a closed port counts 0.
  EXPECT_EQ(search.RequestCount(), c.searchConnections);
  EXPECT_THAT(Targets(bangumi), ElementsAreArray(c.bangumiTargets));
  for (const StandInRequest& request : bangumi.Requests()) {
    EXPECT_THAT(request.Header("User-Agent"), StartsWith("tvcheck/"))
        << request.target;
  }
  // A search that was asked counts once, whatever it was led through.
  const bool searchAsked =
      search.RequestCount() > 0 || c.search == SearchAnswer::kUnreachable;
  EXPECT_EQ(outcome.requests, (searchAsked ? 1 : 0) + bangumi.RequestCount());
  // The records show which sources were asked, in order, and how each one ended, even when a later
  // source answered.
  EXPECT_EQ(RecordsText(outcome.sources), c.records);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceCheckTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

// Bangumi's own failures when it is the only source: what the user reads.
TEST(SourceCheckBangumiFailure, UnreachableAndUnreadable) {
  // Served with a 200 status and an HTML body, so the failure comes from reading the body and not
  // from the status.
  ScriptedServer maintenance({testing::HttpResponse(
      "<html>maintenance</html>", {"Content-Type: text/html"})});
  const struct {
    std::string base;
    std::string message;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(testing::ClosedPort()),
       "检测失败：无法连接到 Bangumi，请检查网络连接。\n连接被拒绝"},
      {maintenance.Url(""),
       "检测失败：Bangumi 的回答无法读取。\nunexpected answer to POST "
       "/v0/search/subjects?limit=10: not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    RecordingView view("叛逆的鲁路修");
    // Only the sources and Bangumi fields are set; the search prefix is never used because the
    // search is not a source here.
    SourcePlan plan;
    plan.sources = {Source::kBangumi};
    plan.bangumi = {.base = c.base, .userAgent = kAgent, .today = kToday};
    // Called without options, so the defaults apply: the search is not blocked and no subject is
    // pinned.
    const CheckOutcome outcome = CheckSources(view, plan);
    EXPECT_THAT(view.calls, ElementsAreArray(std::vector<std::string>{
                                "fetch", "message " + c.message}));
    EXPECT_EQ(outcome.kind, CheckOutcomeKind::kFailed);
    ASSERT_EQ(outcome.sources.size(), 1u);
    EXPECT_EQ(outcome.sources[0].result, SourceResult::kFailed);
    // The record's message is exactly what the view showed after the "message " prefix.
    EXPECT_EQ("message " + outcome.sources[0].message, view.calls.back());
    // Only the subject search goes out; a failed search stops before any episode request.
    EXPECT_EQ(outcome.requests, 1);
  }
  // The unreadable answer is not retried.
  EXPECT_EQ(maintenance.RequestCount(), 1);
}

// Each source's candidates on one line; TMDB's with the year they first
// aired, when known.
TEST(CandidatesLine, NamesEachCandidateAndItsPage) {
  EXPECT_EQ(CandidatesLine(Source::kBangumi, {Info(1, "Frieren", "芙莉莲"),
                                              Info(2, "Other", "")}),
            "Bangumi 中相近的条目：《芙莉莲》 https://bgm.tv/subject/1、"
            "《Other》 https://bgm.tv/subject/2");
  EXPECT_EQ(
      CandidatesLine(Source::kTmdb, {{.id = 3,
                                      .name = "Blossoms Shanghai",
                                      .nameCn = "繁花",
                                      .url = "https://www.themoviedb.org/tv/3",
                                      .year = "2023",
                                      .source = Source::kTmdb},
                                     {.id = 4,
                                      .name = "Unscheduled",
                                      .url = "https://www.themoviedb.org/tv/4",
                                      .source = Source::kTmdb}}),
      "TMDB 中相近的条目：《繁花》（2023） https://www.themoviedb.org/tv/3、"
      "《Unscheduled》 https://www.themoviedb.org/tv/4");
}

// A next-episode line is added only when both the episode and its air date are known; the subject
// name follows the same Chinese-first rule as the candidates.
TEST(SourceDescription, SaysWhereTheAnswerCameFrom) {
  const SubjectInfo named = Info(400602, "葬送のフリーレン", "葬送的芙莉莲");
  const struct {
    AnswerDetails details;
    std::string description;
  } cases[] = {
      {kFromSearch, "来源：网页搜索"},
      {FromBangumi(named, 7, "第8集", "2026-12-20"),
       "来源：Bangumi《葬送的芙莉莲》 https://bgm.tv/subject/400602\n"
       "下一集：第8集 2026-12-20"},
      {FromBangumi(named, 7),
       "来源：Bangumi《葬送的芙莉莲》 https://bgm.tv/subject/400602"},
      // A next episode without a date is not worth a line.
      {FromBangumi(named, 7, "第8集"),
       "来源：Bangumi《葬送的芙莉莲》 https://bgm.tv/subject/400602"},
      {FromBangumi(Info(30, "Heike Monogatari", ""), 1, "第2集", "2021-09-22"),
       "来源：Bangumi《Heike Monogatari》 https://bgm.tv/subject/30\n"
       "下一集：第2集 2021-09-22"},
      {{.source = Source::kTmdb,
        .subject = SubjectInfo{.id = 219246,
                               .name = "长安的荔枝",
                               .nameCn = "长安的荔枝",
                               .url = "https://www.themoviedb.org/tv/219246",
                               .year = "2025",
                               .source = Source::kTmdb},
        .nextEpisode = "第2季第6集",
        .nextAirDate = "2026-12-17",
        .latestEpisode = 17},
       "来源：TMDB《长安的荔枝》 https://www.themoviedb.org/tv/219246\n"
       "下一集：第2季第6集 2026-12-17"},
  };
  for (const auto& c : cases) {
    CheckOutcome outcome;
    outcome.details = c.details;
    EXPECT_EQ(SourceDescription(outcome), c.description);
  }
}

// Names are comma-separated, lower case and matched exactly, with spaces around them ignored. An
// unknown name, an empty item or a repeated source rejects the whole text with nullopt.
TEST(ParseSources, NamesInEitherOrderAndNothingElse) {
  using Sources = std::optional<std::vector<Source>>;
  const struct {
    const char* text;
    Sources sources;
  } cases[] = {
      {"search", std::vector{Source::kSearch}},
      {"bangumi", std::vector{Source::kBangumi}},
      {"search,bangumi", kSearchThenBangumi},
      {"bangumi,search", kBangumiThenSearch},
      {" search , bangumi ", kSearchThenBangumi},
      {"tmdb", std::vector{Source::kTmdb}},
      {"tmdb,search", std::vector{Source::kTmdb, Source::kSearch}},
      {"search,bangumi,tmdb",
       std::vector{Source::kSearch, Source::kBangumi, Source::kTmdb}},
      {"tmdb,bangumi,tmdb", std::nullopt},
      {"TMDB", std::nullopt},
      {"", std::nullopt},
      {"web", std::nullopt},
      {"search,search", std::nullopt},
      {"search,", std::nullopt},
      {"search;bangumi", std::nullopt},
      {"Search", std::nullopt},
      {",bangumi", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSources(c.text), c.sources) << '"' << c.text << '"';
  }
}

// SourceName must give back the very text ParseSources accepts for each of the three sources.
TEST(SourceName, NamesAsParsed) {
  for (const Source source :
       {Source::kSearch, Source::kBangumi, Source::kTmdb}) {
    EXPECT_EQ(ParseSources(SourceName(source)),
              std::optional(std::vector{source}));
  }
}

}  // namespace
}  // namespace tvcheck
