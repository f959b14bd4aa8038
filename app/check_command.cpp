#include "app/check_command.h"

#include "regex/regex_object.h"
#include "text/code_page.h"
#include "text/text_between.h"
#include "text/url_encode.h"
#include "web/http_fetch.h"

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

static_assert(kCardStart.size() == 68);
static_assert(kCardEnd.size() == 28);
static_assert(kCardPattern.size() == 40);

}  // namespace

Text SearchAddressPrefix(std::string_view host) {
  return JoinText(std::string_view("http://"), host,
                  std::string_view("/s?wd="));
}

void CheckCommand(CheckView& view, std::string_view searchPrefix) {
  RegexObject regex;

  const Text title = view.TitleText();
  const Text encodedTitle = UrlEncode(title, /*keep=*/true, /*viaUtf8=*/true);
  const Text url = JoinText(searchPrefix, encodedTitle);
  // Only the page is wanted: cookies, headers and redirects stay the
  // fetcher's business.
  const Text page = view.RunBlocking([&url] { return HttpFetch(url); });

  const Text card = TextBetween(page, kCardStart, kCardEnd);
  regex.Create(kCardPattern, card);
  const Text status = regex.SubmatchText(1, 1);

  // An empty status word is found in any non-empty card, so only a page
  // without a card ends here.
  if (FindText(card, status, /*ignoreCase=*/false) == -1) {
    view.ShowMessage(FromUtf8("请输入正确的电视剧/动漫名"), 0, std::nullopt);
  } else {
    view.SetStatusText(FromUtf8("更新至："));
    view.SetEpisodeText(regex.SubmatchText(1, 2));
  }
  if (TextEquals(regex.SubmatchText(1, 1), FromUtf8("已完结"))) {
    view.SetStatusText(FromUtf8("已完结："));
  }
}

}  // namespace tvcheck
