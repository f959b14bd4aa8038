/*
 * Drives CheckCommand end to end against a loopback HTTP server that serves one scripted page per
 * case. Each test then checks the request line that was sent, the calls the RecordingView
 * recorded, the labels left on it and the returned outcome. Each Case row names a title, the body
 * served (or none, in which case a port with nothing listening is used), the expected request
 * target, the calls expected after the leading "fetch", the final labels and the status line.
 * KindShown derives the expected outcome kind from the last recorded call, so the outcome must
 * agree with what the view displayed. Separate tests cover labels carried across checks, redirects
 * into verification pages, verification-address matching and the search prefix.
 */
#include "check/check_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/verification_page.h"
#include "tests/check/page_fixtures.h"
#include "tests/support/recording_view.h"
#include "tests/support/scripted_server.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAreArray;
using testing::RecordingView;
using testing::ScriptedServer;

// Compared exactly against recorded calls, and KindShown maps it to kNoCard.
const char kNotFound[] = "message 请输入正确的电视剧/动漫名";
// Ends in a newline because the verification address follows on the next line, so rows append the
// address and KindShown matches by prefix.
const char kBlocked[] =
    "message 检测失败：搜索服务要求安全验证，请稍后再试。\n";
// The whole message for a closed port: the failure sentence, a newline, then the connection error
// text.
const char kRefused[] =
    "message 检测失败：无法连接到搜索服务，请检查网络连接。\n连接被拒绝";

// One row of the parameterized suite; Cases() fills the fields positionally, so only the trailing
// statusLine may be left out.
struct Case {
  const char* name;
  std::string title;                // UTF-8, as typed
  // When this is empty, no server is started and the prefix points at ClosedPort().
  std::optional<std::string> page;  // body served; none: nothing listens
  // Compared with the target in the single request line; left empty where no server exists, since
  // no request is read.
  std::string requestTarget;
  // The first call is always "fetch", which the test adds itself.
  std::vector<std::string> calls;  // after "fetch"
  std::string status;              // labels afterwards, UTF-8
  std::string episode;
  // Defaulted so that most rows omit it; error-status rows set it as their last field.
  std::string statusLine = "HTTP/1.1 200 OK";
};

// The kind of outcome that what the view was shown stands for.
CheckOutcomeKind KindShown(const std::vector<std::string>& calls) {
  if (calls.back() == "status 已完结：") return CheckOutcomeKind::kFinished;
  if (calls.back().starts_with("episode ")) return CheckOutcomeKind::kAiring;
  if (calls.back() == kNotFound) return CheckOutcomeKind::kNoCard;
  if (calls.back().starts_with(kBlocked)) return CheckOutcomeKind::kBlocked;
  // Any other last call, such as the refused message or an HTTP error message, stands for kFailed.
  return CheckOutcomeKind::kFailed;
}

// Rows worth noting: a 404 page that carries a card still shows the card, a 202 without a card is
// no card rather than a failure, only the first status/episode pair inside the markers is read,
// and an end marker right after the start leaves an empty card, so spans after it are ignored.
std::vector<Case> Cases() {
  using testing::CardSpans;
  using testing::PageWithCard;
  // The card start marker in capitals, used by MarkersInOtherCase to show that the markers are
  // matched without regard to case.
  const std::string upperStart =
      ".OP-ZX-NEW-TVIDEO-POSTER,.op-zx-new-tvideo-poster IMG{HEIGHT:161PX;}";
  return {
      {"Airing",
       "海贼王",
       PageWithCard(CardSpans("更新至", "第1089集")),
       "/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B",
       {"status 更新至：", "episode 第1089集"},
       "更新至：",
       "第1089集"},
      {"Finished",
       "灌篮高手",
       PageWithCard(CardSpans("已完结", "共101集")),
       "/s?wd=%E7%81%8C%E7%AF%AE%E9%AB%98%E6%89%8B",
       {"status 更新至：", "episode 共101集", "status 已完结："},
       "已完结：",
       "共101集"},
      {"NoCard",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       ""},
      {"EndMarkerRightAfterStart",
       "abc",
       "<style>" + std::string(testing::kCardStart) +
           std::string(testing::kCardEnd) + "</script>" +
           CardSpans("更新至", "第1集"),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       ""},
      {"ClosedPort", "abc", std::nullopt, "", {kRefused}, "更新至：", ""},
      {"ServiceErrorWithoutCard",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {"message 检测失败：搜索服务返回错误（HTTP 503）。"},
       "更新至：",
       "",
       "HTTP/1.1 503 Service Unavailable"},
      {"ForbiddenWithoutCard",
       "abc",
       "<html>denied</html>",
       "/s?wd=abc",
       {"message 检测失败：搜索服务返回错误（HTTP 403）。"},
       "更新至：",
       "",
       "HTTP/1.1 403 Forbidden"},
      {"NotFoundStatusWithCardShowsTheCard",
       "abc",
       PageWithCard(CardSpans("更新至", "第4集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第4集"},
       "更新至：",
       "第4集",
       "HTTP/1.1 404 Not Found"},
      {"AcceptedWithoutCardIsNotAFailure",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       "",
       "HTTP/1.1 202 Accepted"},
      {"EmptyTitleSentAsIs",
       "",
       testing::PageWithoutCard(),
       "/s?wd=",
       {kNotFound},
       "更新至：",
       ""},
      {"CardWithoutMatch",
       "abc",
       PageWithCard("<div>no status here</div>"),
       "/s?wd=abc",
       {"status 更新至：", "episode "},
       "更新至：",
       ""},
      {"MarkersInOtherCase",
       "abc",
       PageWithCard(CardSpans("更新至", "第3集"), upperStart,
                    "<SCRIPT DATA-COMPRESS=\"OFF\">"),
       "/s?wd=abc",
       {"status 更新至：", "episode 第3集"},
       "更新至：",
       "第3集"},
      {"PatternLiteralsInCapitals",
       "abc",
       PageWithCard("<SPAN CLASS=\"SMALL\">已完结</SPAN><SPAN>全52集</SPAN>"),
       "/s?wd=abc",
       {"status 更新至：", "episode 全52集", "status 已完结："},
       "已完结：",
       "全52集"},
      {"FinishedWordWithMoreIsNotFinished",
       "abc",
       PageWithCard(CardSpans("已完结了", "第8集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第8集"},
       "更新至：",
       "第8集"},
      {"OnlyFirstMatchRead",
       "abc",
       PageWithCard(CardSpans("连载中", "第5集") +
                    CardSpans("已完结", "第50集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第5集"},
       "更新至：",
       "第5集"},
      {"EmptyEpisode",
       "abc",
       PageWithCard(CardSpans("已完结", "")),
       "/s?wd=abc",
       {"status 更新至：", "episode ", "status 已完结："},
       "已完结：",
       ""},
      // Titles GBK cannot hold go out as their own UTF-8 bytes.
      {"KoreanTitle",
       "사랑의 불시착",
       PageWithCard(CardSpans("已完结", "全16集")),
       "/s?wd=%EC%82%AC%EB%9E%91%EC%9D%98%20%EB%B6%88%EC%8B%9C%EC%B0%A9",
       {"status 更新至：", "episode 全16集", "status 已完结："},
       "已完结：",
       "全16集"},
      {"EmojiAndRareHanTitle",
       "\xF0\x9F\x90\xB1\xF0\xA0\x80\x80",  // U+1F431, U+20000
       testing::PageWithoutCard(),
       "/s?wd=%F0%9F%90%B1%F0%A0%80%80",
       {kNotFound},
       "更新至：",
       ""},
      // The verification page: its address is the second line ({URL} stands
      // for the server's).
      {"VerificationTitleIsBlocked",
       "abc",
       "<html><head><title>百度安全验证</title></head><body>请完成验证"
       "</body></html>",
       "/s?wd=abc",
       {std::string(kBlocked) + "{URL}/s?wd=abc"},
       "更新至：",
       ""},
      {"CardWinsOverVerificationTitle",
       "abc",
       "<title>百度安全验证</title>" +
           PageWithCard(CardSpans("更新至", "第3集") + "百度安全验证"),
       "/s?wd=abc",
       {"status 更新至：", "episode 第3集"},
       "更新至：",
       "第3集"},
      {"PhraseOutsideTheTitleIsNotBlocked",
       "abc",
       "<html><head><title>搜索结果</title></head><body>什么是百度安全验证？"
       "</body></html>",
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       ""},
      {"TitleWithSpacesPercentEncodedAsUtf8",
       " 海贼 王 One-Piece.2 ",
       PageWithCard(CardSpans("更新至", "第2集")),
       "/s?wd=%20%E6%B5%B7%E8%B4%BC%20%E7%8E%8B%20One-Piece.2%20",
       {"status 更新至：", "episode 第2集"},
       "更新至：",
       "第2集"},
  };
}

class CheckCommandTest : public ::testing::TestWithParam<Case> {};

// The server holds exactly one response, so a second request from CheckCommand would get nothing
// and show up in the request count.
TEST_P(CheckCommandTest, Outcome) {
  const Case& c = GetParam();
  std::unique_ptr<ScriptedServer> server;
  std::string prefix;
  if (c.page) {
    server = std::make_unique<ScriptedServer>(
        std::vector<std::string>{testing::HttpResponse(
            *c.page, {"Content-Type: text/html; charset=utf-8"},
            c.statusLine)});
    // Both branches build the same host:port form, so only the port differs between a listening
    // and a closed server.
    prefix = SearchAddressPrefix("127.0.0.1:" + std::to_string(server->Port()));
  } else {
    prefix = SearchAddressPrefix("127.0.0.1:" +
                                 std::to_string(testing::ClosedPort()));
  }

  // The view starts with the case's title as if typed and records every call CheckCommand makes on
  // it.
  RecordingView view(c.title);
  const CheckOutcome outcome = CheckCommand(view, prefix);

  if (server) {
    const std::vector<std::string> requests = server->Requests();
    // ASSERT rather than EXPECT, because requests[0] is read next and must exist.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(testing::RequestLine(requests[0]),
              "GET " + c.requestTarget + " HTTP/1.1");
  }
  std::vector<std::string> expected = {"fetch"};
  for (std::string call : c.calls) {
    // Only the first "{URL}" is replaced; 5 is the length of that marker, and Url("") gives the
    // server's base address.
    if (const auto at = call.find("{URL}"); at != std::string::npos) {
      call.replace(at, 5, server->Url(""));
    }
    expected.push_back(call);
  }
  // The whole sequence is compared in order, so an extra status or episode call fails the test as
  // well.
  EXPECT_THAT(view.calls, ElementsAreArray(expected));
  EXPECT_EQ(view.status, c.status);
  EXPECT_EQ(view.episode, c.episode);
  // Ties the returned kind to the displayed result instead of repeating an expected kind in every
  // row.
  EXPECT_EQ(outcome.kind, KindShown(view.calls));
  EXPECT_EQ(outcome.title, c.title);
}

INSTANTIATE_TEST_SUITE_P(Pages, CheckCommandTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

// Labels carry over between checks: a finished series followed by an airing
// one sets the status back, and a failed check leaves both labels alone.
TEST(CheckCommandSequence, LabelsCarryOverBetweenChecks) {
  // The three responses are served in order, one to each CheckCommand call below.
  ScriptedServer server({
      testing::Utf8Page(
          testing::PageWithCard(testing::CardSpans("已完结", "共26集"))),
      testing::Utf8Page(
          testing::PageWithCard(testing::CardSpans("更新至", "第7集"))),
      testing::Utf8Page(testing::PageWithoutCard()),
  });
  const std::string prefix =
      SearchAddressPrefix("127.0.0.1:" + std::to_string(server.Port()));
  RecordingView view("a");

  CheckCommand(view, prefix);
  EXPECT_EQ(view.status, "已完结：");
  EXPECT_EQ(view.episode, "共26集");

  // SetTitle changes what the next check reads without resetting the labels the previous check
  // set.
  view.SetTitle("b");
  CheckCommand(view, prefix);
  EXPECT_EQ(view.status, "更新至：");
  EXPECT_EQ(view.episode, "第7集");

  view.SetTitle("c");
  // Cleared so that only the third check's calls are compared.
  view.calls.clear();
  CheckCommand(view, prefix);
  EXPECT_THAT(view.calls, ElementsAreArray({"fetch", kNotFound}));
  EXPECT_EQ(view.status, "更新至：");
  EXPECT_EQ(view.episode, "第7集");
  // Three checks, one request each: no check retries or asks twice.
  EXPECT_EQ(server.RequestCount(), 3);
}

// A redirect into the verification pages: blocked, with the address the
// redirect led to, and not the title's fault.
TEST(CheckCommandBlocked, RedirectIntoCaptchaPathIsBlocked) {
  // Started with no responses so that its own Url can build the Location header before the script
  // is set.
  ScriptedServer server({});
  const std::string captcha =
      server.Url("/static/captcha/tuxing.html?ak=1&backurl=%2Fs%3Fwd%3Dabc");
  // The client follows the 302, which is why the server needs a second response and sees two
  // requests.
  server.SetResponses({testing::HttpResponse("", {"Location: " + captcha},
                                             "HTTP/1.1 302 Found"),
                       testing::Utf8Page("<html><body>验证</body></html>")});
  RecordingView view("abc");
  const CheckOutcome outcome = CheckCommand(
      view, SearchAddressPrefix("127.0.0.1:" + std::to_string(server.Port())));
  EXPECT_EQ(outcome.kind, CheckOutcomeKind::kBlocked);
  // The reported address is where the redirect led, not the search address first requested.
  EXPECT_EQ(outcome.verificationUrl, captcha);
  EXPECT_THAT(view.calls, ElementsAreArray(std::vector<std::string>{
                              "fetch", std::string(kBlocked) + captcha}));
  EXPECT_EQ(server.RequestCount(), 2);
}

// Verification is decided by host and path: the verification host's name as a whole host counts,
// and so does a path under the captcha directory on any host. The same words in the query, a host
// that only contains the name, or a path segment that merely begins with "captcha" do not count.
TEST(CheckCommandBlocked, VerificationAddresses) {
  const struct {
    const char* url;
    bool blocked;
  } cases[] = {
      {"https://wappass.baidu.com/static/captcha/tuxing.html?ak=1", true},
      {"https://wappass.baidu.com/", true},
      {"http://127.0.0.1:80/static/captcha/x", true},
      {"http://www.baidu.com/s?wd=/static/captcha/", false},
      {"http://www.baidu.com/s?wd=wappass.x", false},
      {"http://mywappass.example/", false},
      {"http://www.baidu.com/static/captchas/x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVerificationPage(c.url, ""), c.blocked) << c.url;
  }
}

TEST(SearchAddressPrefix, HostWithAndWithoutPort) {
  EXPECT_EQ(SearchAddressPrefix("www.baidu.com"), "http://www.baidu.com/s?wd=");
  EXPECT_EQ(SearchAddressPrefix("127.0.0.1:8080"),
            "http://127.0.0.1:8080/s?wd=");
}

}  // namespace
}  // namespace tvcheck
