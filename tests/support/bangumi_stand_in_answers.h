// The pieces the Bangumi stand-in's answers are made of, shared by the files
// that answer each part of the API: responses in the described shapes, and
// the request's parameters read as the description bounds them.
#ifndef TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_ANSWERS_H_
#define TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_ANSWERS_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bangumi_stand_in.h"

namespace tvcheck::testing::stand_in {

using Json = nlohmann::ordered_json;

// Bounds the description gives for a user's collections.
inline constexpr long long kCollectionLimitDefault = 30;
inline constexpr long long kCollectionLimitMax = 50;
inline constexpr long long kUnbounded = 1LL << 53;

// A 400 answer: the request is not one the description allows.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string_view ReasonPhrase(int status);
std::string JsonResponse(int status, const Json& body);
std::string RawJsonResponse(const std::string& body);
// The description's ErrorDetail.
std::string ErrorResponse(int status, std::string_view description,
                          std::string_view path);
// The 404 of a resource the stand-in does not have.
std::string NotFound(const StandInRequest& request);
// Whole numbers as JSON integers, as the API writes sort and ep.
Json Number(double value);
// A subject's images, none of which a stand-in has.
Json ImagesJson();
// The paged shape every list answer has.
Json Page(long long total, long long limit, long long offset, Json data);
std::string PercentDecoded(std::string_view text);
// A whole-number query parameter within [low, high], or fallback when the
// request has none; throws BadRequest for any other.
long long IntegerParameter(const StandInRequest& request, std::string_view name,
                           long long fallback, long long low, long long high);
const StandInSubject* FindSubject(const std::vector<StandInSubject>& subjects,
                                  long long id);

// The search, one subject, its related subjects and its episodes, each
// to its one method (405 to another). Nothing for any other request.
std::optional<std::string> AnswerSubjectRequest(
    const std::vector<StandInSubject>& subjects, const StandInQuirks& quirks,
    const StandInRequest& request);

// The user whose token the request carries ("Authorization: Bearer
// TOKEN"), or nullptr.
const StandInUser* TokenUser(const std::vector<StandInUser>& users,
                             const StandInRequest& request);

// Changes the users' collections as the logged-in user asks: POST
// /v0/users/-/collections/{subject_id} ({"type": N}: collected, 202) and
// PATCH /v0/users/-/collections/{subject_id}/episodes ({"episode_id": [..],
// "type": 2}: marked 看过, 204); 401 without a user's token. Nothing for
// any other request.
std::optional<std::string> AnswerWriteRequest(
    const std::vector<StandInSubject>& subjects,
    std::vector<StandInUser>& users, const StandInRequest& request);

// GET /v0/me, the user's collection and its single subjects (the
// description's UserSubjectCollection), read by anyone for public entries
// and by the user's own token for private ones. Nothing for a request that
// is none of these.
std::optional<std::string> AnswerUserRequest(
    const std::vector<StandInSubject>& subjects,
    const std::vector<StandInUser>& users, const StandInQuirks& quirks,
    const StandInRequest& request);

}  // namespace tvcheck::testing::stand_in

#endif  // TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_ANSWERS_H_
