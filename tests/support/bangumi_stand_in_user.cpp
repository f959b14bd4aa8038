// The stand-in's answers about users: who a token belongs to, and what
// they have collected.
#include <algorithm>
#include <charconv>

#include "tests/support/bangumi_stand_in_answers.h"

namespace tvcheck::testing::stand_in {
namespace {

// The description's SlimSubject.
Json SlimSubjectJson(const StandInSubject& subject) {
  // Only the id, type, names, summary, date and eps come from the subject; the counts, score, rank
  // and tags are fixed zero or empty values.
  return {{"id", subject.id},
          {"type", subject.type},
          {"name", subject.name},
          {"name_cn", subject.nameCn},
          {"short_summary", subject.summary},
          {"date", subject.date},
          {"images", ImagesJson()},
          {"volumes", 0},
          {"eps", subject.eps},
          {"collection_total", 0},
          {"score", 0},
          {"rank", 0},
          {"tags", Json::array()}};
}

// The description's UserSubjectCollection.
Json CollectedJson(const StandInCollected& collected,
                   const StandInSubject& subject) {
  // updated_at is one fixed timestamp for every entry, and rate, vol_status, comment and tags are
  // not modelled.
  return {{"subject_id", collected.subjectId},
          {"subject_type", collected.subjectType},
          {"rate", 0},
          {"type", collected.type},
          {"comment", nullptr},
          {"tags", Json::array()},
          {"ep_status", collected.epStatus},
          {"vol_status", 0},
          {"updated_at", "2026-12-01T12:00:00+08:00"},
          {"private", collected.isPrivate},
          {"subject", SlimSubjectJson(subject)}};
}

// Exact, case-sensitive username match; when usernames repeat, the first one wins.
const StandInUser* FindUser(const std::vector<StandInUser>& users,
                            std::string_view username) {
  const auto user = std::find_if(
      users.begin(), users.end(),
      [username](const StandInUser& u) { return u.username == username; });
  return user == users.end() ? nullptr : &*user;
}

std::string NoUser(const StandInRequest& request) {
  return ErrorResponse(404, "user doesn't exist or has been removed",
                       request.target);
}

// GET /v0/users/{username}/collections/{subject_id}: one entry, 404 when
// the user has not collected the subject or keeps it private from the
// asker.
std::string UserCollection(const std::vector<StandInSubject>& subjects,
                           const std::vector<StandInUser>& users,
                           const StandInRequest& request,
                           std::string_view username, long long subjectId) {
  const StandInUser* user = FindUser(users, username);
  if (user == nullptr) return NoUser(request);
  // own compares pointers, so it holds only when the bearer token belongs to this very user; a
  // request without a matching token is never own.
  const bool own = TokenUser(users, request) == user;
  // Scans the entries in order. A private entry seen by someone else is skipped as if absent, and
  // an entry whose subject is missing from subjects falls through too, so both cases end in the
  // 404 below.
  for (const StandInCollected& collected : user->collection) {
    if (collected.subjectId != subjectId || (collected.isPrivate && !own)) {
      continue;
    }
    if (const StandInSubject* subject = FindSubject(subjects, subjectId)) {
      return JsonResponse(200, CollectedJson(collected, *subject));
    }
  }
  return ErrorResponse(404, "subject is not collected by user", request.target);
}

// GET /v0/users/{username}/collections: the user's collection, of one
// subject type and one collection type when asked, paged; private entries
// only for the user's own token.
std::string UserCollections(const std::vector<StandInSubject>& subjects,
                            const std::vector<StandInUser>& users,
                            const StandInQuirks& quirks,
                            const StandInRequest& request,
                            std::string_view username) {
  // An unknown user gets 404 before any query parameter is read.
  const StandInUser* user = FindUser(users, username);
  if (user == nullptr) return NoUser(request);
  // subject_type runs from 1 to 6 and type from 1 to 5; each is -1 when absent, which means no
  // filter.
  const long long subjectType =
      IntegerParameter(request, "subject_type", -1, 1, 6);
  const long long type = IntegerParameter(request, "type", -1, 1, 5);
  const long long limit = IntegerParameter(
      request, "limit", kCollectionLimitDefault, 1, kCollectionLimitMax);
  const long long offset =
      quirks.ignoreOffset
          ? 0
          : IntegerParameter(request, "offset", 0, 0, kUnbounded);
  const bool own = TokenUser(users, request) == user;
  std::vector<const StandInCollected*> listed;
  for (const StandInCollected& collected : user->collection) {
    if ((own || !collected.isPrivate) &&
        (subjectType < 0 || collected.subjectType == subjectType) &&
        (type < 0 || collected.type == type)) {
      listed.push_back(&collected);
    }
  }
  Json data = Json::array();
  for (long long i = offset;
       i < static_cast<long long>(listed.size()) && i < offset + limit; ++i) {
    const StandInCollected& collected = *listed[static_cast<std::size_t>(i)];
    // An entry whose subject is not in the list is dropped after paging, so a page can be shorter
    // than limit while the total still counts that entry.
    if (const StandInSubject* subject =
            FindSubject(subjects, collected.subjectId)) {
      data.push_back(CollectedJson(collected, *subject));
    }
  }
  // collectionTotal overrides the count of matching entries when a test sets it.
  const long long total =
      quirks.collectionTotal.value_or(static_cast<long long>(listed.size()));
  return JsonResponse(200, Page(total, limit, offset, std::move(data)));
}

// GET /v0/me: the description's User, for the user whose token the request
// carries.
std::string Me(const std::vector<StandInUser>& users,
               const StandInRequest& request) {
  const StandInUser* user = TokenUser(users, request);
  if (user == nullptr) {
    return ErrorResponse(401, "you need to login before modify or read data",
                         request.target);
  }
  // The id is the user's 1-based position in users, so the third user gets id 3. This relies on
  // TokenUser returning an element of this same vector.
  const long long id = 1 + (user - users.data());
  return JsonResponse(200, {{"avatar", ImagesJson()},
                            {"sign", ""},
                            {"url", "https://bgm.tv/user/" + user->username},
                            {"username", user->username},
                            {"nickname", user->nickname},
                            {"id", id},
                            {"user_group", 10}});
}

// The subject id that ends a path, or nothing.
std::optional<long long> IdAfter(std::string_view text) {
  long long id = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), id);
  // An empty text gives no id, so a path ending in "/collections/" is not routed. Trailing
  // characters, a leading "+", or a zero or negative value such as "-5" also give no id.
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || id < 1) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

// A user matches only when their non-empty token, prefixed with "Bearer ", equals the
// Authorization header exactly. A user with an empty token can never match, and an empty header
// matches nobody.
const StandInUser* TokenUser(const std::vector<StandInUser>& users,
                             const StandInRequest& request) {
  const std::string authorization = request.Header("Authorization");
  const auto user = std::find_if(
      users.begin(), users.end(), [&authorization](const StandInUser& u) {
        return !u.token.empty() && authorization == "Bearer " + u.token;
      });
  return user == users.end() ? nullptr : &*user;
}

std::optional<std::string> AnswerUserRequest(
    const std::vector<StandInSubject>& subjects,
    const std::vector<StandInUser>& users, const StandInQuirks& quirks,
    const StandInRequest& request) {
  // Every user endpoint is GET-only, and the answer lambda runs only for GET.
  const auto only = [&request](auto answer) {
    return request.method == "GET"
               ? answer()
               : ErrorResponse(405, "method not allowed", request.target);
  };
  if (request.path == "/v0/me") return only([&] { return Me(users, request); });
  constexpr std::string_view kUsers = "/v0/users/";
  constexpr std::string_view kCollections = "/collections";
  const std::string_view path(request.path);
  if (!path.starts_with(kUsers)) return std::nullopt;
  const std::string_view rest = path.substr(kUsers.size());
  const std::size_t slash = rest.find('/');
  // An empty username (a slash right after the prefix) or no slash at all (a bare /v0/users/NAME)
  // is not a route here.
  if (slash == 0 || slash == std::string_view::npos) return std::nullopt;
  const std::string username = PercentDecoded(rest.substr(0, slash));
  const std::string_view after = rest.substr(slash);
  if (after == kCollections) {
    return only([&] {
      return UserCollections(subjects, users, quirks, request, username);
    });
  }
  // The single-entry route refuses the "-" username, which the write answerer uses for the user's
  // own collection. A non-numeric id falls through to nothing.
  if (after.starts_with(std::string(kCollections) + "/") && username != "-") {
    if (const std::optional<long long> id =
            IdAfter(after.substr(kCollections.size() + 1))) {
      return only([&] {
        return UserCollection(subjects, users, request, username, *id);
      });
    }
  }
  return std::nullopt;
}

}  // namespace tvcheck::testing::stand_in
