// The Bangumi API's answers with any bytes: the same bytes read as a page of
// search results, as one subject, as a page of episodes, as a page of a
// user's collection, as a subject's relations and as an error body. Nothing
// crashes and no exception escapes; a reader gives a value or says what is
// wrong. A collected subject read has an id, a name to list it by and no
// negative count. Whatever reads prints: a sequel picked from relations read is
// a series with a name and an id; every episode read has a number, and the
// episodes read, summarized for every subject read (and for a subject that
// announces nothing), give an episode text and, when there is a next episode, a
// real date for it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bangumi/bangumi_json.h"
#include "bangumi/episode_summary.h"
#include "bangumi/sequel.h"
#include "bangumi/subject.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace tvcheck::bangumi;

constexpr std::string_view kToday = "2026-12-13";
// Enough subjects of a page to summarize against; more adds nothing.
constexpr std::size_t kSubjectsSummarized = 4;

template <typename T>
void CheckSaysWhatIsWrong(const JsonRead<T>& read) {
  FUZZ_CHECK(read.value.has_value() || !read.error.empty());
}

void CheckSummary(const Subject& subject,
                  const std::vector<Episode>& episodes) {
  const EpisodeSummary summary = SummarizeEpisodes(subject, episodes, kToday);
  FUZZ_CHECK(!summary.episodeText.empty());
  if (summary.nextAirDate) FUZZ_CHECK(IsDate(*summary.nextAirDate));
}

void ReadEveryWay(std::string_view json) {
  const JsonRead<SubjectPage> page = ReadSubjectPage(json);
  CheckSaysWhatIsWrong(page);
  const JsonRead<Subject> one = ReadSubject(json);
  CheckSaysWhatIsWrong(one);
  const JsonRead<EpisodePage> episodes = ReadEpisodePage(json);
  CheckSaysWhatIsWrong(episodes);
  const JsonRead<CollectionPage> collection = ReadCollectionPage(json);
  CheckSaysWhatIsWrong(collection);
  if (collection.value) {
    for (const CollectedSubject& item : collection.value->items) {
      FUZZ_CHECK(item.subject.id >= 1 && item.episodesSeen >= 0);
      FUZZ_CHECK(!item.subject.name.empty() || !item.subject.nameCn.empty());
    }
  }
  const JsonRead<std::vector<RelatedSubject>> related =
      ReadRelatedSubjects(json);
  CheckSaysWhatIsWrong(related);
  if (related.value) {
    if (const RelatedSubject* sequel = PickSequel(*related.value)) {
      FUZZ_CHECK(sequel->subject.id >= 1 && sequel->relation == "续集");
      FUZZ_CHECK(sequel->subject.type == kAnimeType ||
                 sequel->subject.type == kLiveActionType);
      FUZZ_CHECK(!sequel->subject.name.empty() ||
                 !sequel->subject.nameCn.empty());
    }
  }
  const std::string detail = ReadErrorDetail(json);
  static_cast<void>(detail);

  if (!episodes.value) return;
  for (const Episode& episode : episodes.value->episodes) {
    FUZZ_CHECK(!EpisodeNumber(episode.sort).empty());
  }
  // A subject that announces no episodes, then those read.
  std::vector<Subject> subjects(1);
  subjects[0].id = 1;
  if (one.value) subjects.push_back(*one.value);
  if (page.value) {
    const std::vector<Subject>& found = page.value->subjects;
    subjects.insert(subjects.end(), found.begin(),
                    found.begin() + static_cast<std::ptrdiff_t>(std::min(
                                        found.size(), kSubjectsSummarized)));
  }
  for (const Subject& subject : subjects) {
    CheckSummary(subject, episodes.value->episodes);
  }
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
