// The TMDB API's answers with any bytes: the same bytes read as a search
// page, as a series' details, as the answer to a key's check and as an
// error body. Nothing crashes and no exception escapes; a reader gives a
// value or says what is wrong. Every series read has an id in range; details
// read summarize to an episode text, a next episode only with a real date
// after today, and a latest number that is not negative. The title the
// bytes spell picks at most a result of the page read. The same bytes as a
// key are either refused or printable ASCII, a v3 key exactly when they are
// 32 hexadecimal characters; as an address, masking keys twice changes
// nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "text/china_date.h"
#include "text/entity_id.h"
#include "tmdb/airing.h"
#include "tmdb/api_key.h"
#include "tmdb/series.h"
#include "tmdb/tmdb_json.h"

namespace {

using namespace tvcheck::tmdb;

constexpr std::string_view kToday = "2026-12-13";

template <typename T>
void CheckSaysWhatIsWrong(const JsonRead<T>& read) {
  FUZZ_CHECK(read.value.has_value() || !read.error.empty());
}

void CheckDetails(const SeriesDetails& details) {
  FUZZ_CHECK(tvcheck::IsEntityId(details.series.id));
  const AiringSummary summary = SummarizeSeries(details, kToday);
  FUZZ_CHECK(!summary.episodeText.empty());
  FUZZ_CHECK(summary.nextEpisode.has_value() ==
             summary.nextAirDate.has_value());
  if (summary.nextAirDate) {
    FUZZ_CHECK(tvcheck::IsDate(*summary.nextAirDate));
    FUZZ_CHECK(*summary.nextAirDate > kToday);
  }
  if (summary.latest) FUZZ_CHECK(*summary.latest >= 0);
  FUZZ_CHECK((summary.state == AiringState::kNotStarted) ==
             !details.lastEpisode.has_value());
}

void CheckKeyAndAddress(std::string_view bytes) {
  if (const auto key = ReadApiKey(bytes)) {
    FUZZ_CHECK(!key->value.empty());
    bool hex = key->value.size() == 32;
    for (const char c : key->value) {
      FUZZ_CHECK(c > ' ' && c < 0x7f);
      hex &= (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
             (c >= 'A' && c <= 'F');
    }
    FUZZ_CHECK((key->kind == ApiKey::Kind::kV3Key) == hex);
  }
  const std::string masked = MaskApiKey(bytes);
  FUZZ_CHECK(MaskApiKey(masked) == masked);
  if (const auto id = ParseSeriesReference(bytes)) {
    FUZZ_CHECK(tvcheck::IsEntityId(*id));
  }
}

void ReadEveryWay(std::string_view json) {
  const JsonRead<SearchPage> page = ReadSearchPage(json);
  CheckSaysWhatIsWrong(page);
  const JsonRead<SeriesDetails> details = ReadSeriesDetails(json);
  CheckSaysWhatIsWrong(details);
  CheckSaysWhatIsWrong(ReadAuthentication(json));
  CheckSaysWhatIsWrong(ReadErrorBody(json));
  if (details.value) CheckDetails(*details.value);
  if (page.value) {
    for (const Series& series : page.value->results) {
      FUZZ_CHECK(tvcheck::IsEntityId(series.id));
    }
    const std::string title = page.value->results.empty()
                                  ? std::string(json.substr(0, 16))
                                  : page.value->results.back().name;
    const Pick pick = PickSeries(page.value->results, title);
    if (pick.series != nullptr) {
      FUZZ_CHECK(pick.series >= page.value->results.data() &&
                 pick.series <
                     page.value->results.data() + page.value->results.size());
      FUZZ_CHECK(pick.ambiguous.empty());
    }
  }
  CheckKeyAndAddress(json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  bool escaped = false;
  try {
    ReadEveryWay(json);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "exception: %s\n", error.what());
    escaped = true;
  } catch (...) {
    escaped = true;
  }
  FUZZ_CHECK(!escaped);
  return 0;
}
