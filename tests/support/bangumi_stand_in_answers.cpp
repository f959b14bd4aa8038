// The pieces every answer of the Bangumi stand-in is made of.
#include "tests/support/bangumi_stand_in_answers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tests/support/http_message.h"

namespace tvcheck::testing::stand_in {

// Any status not listed, such as 302, gets "Error". The phrase serves both as the status line's
// reason and as an error body's title.
std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// The body is an ordered_json, so its keys come out in the order they were set.
std::string JsonResponse(int status, const Json& body) {
  return HttpResponse(body.dump(), {"Content-Type: application/json"},
                      "HTTP/1.1 " + std::to_string(status) + " " +
                          std::string(ReasonPhrase(status)));
}

std::string RawJsonResponse(const std::string& body) {
  return HttpResponse(body, {"Content-Type: application/json"});
}

// The description's ErrorDetail.
std::string ErrorResponse(int status, std::string_view description,
                          std::string_view path) {
  // The details path is the whole target, query included. A 400 reads {"title":"Bad
  // Request","description":D,"details":{"error":D,"path":target}}.
  Json body;
  body["title"] = ReasonPhrase(status);
  body["description"] = description;
  body["details"] = {{"error", description}, {"path", path}};
  return JsonResponse(status, body);
}

std::string NotFound(const StandInRequest& request) {
  return ErrorResponse(
      404, "resource can't be found in the database or has been removed",
      request.target);
}

// Whole numbers as JSON integers, as the API writes sort and ep.
Json Number(double value) {
  // modf gives a zero fraction for whole values, so 3.0 is written 3 and 1.5 stays 1.5. The 1e15
  // bound keeps the cast within long long.
  double whole = 0;
  if (std::modf(value, &whole) == 0 && std::abs(whole) < 1e15)
    return static_cast<long long>(whole);
  return value;
}

// A subject's images, none of which a stand-in has.
Json ImagesJson() {
  return {{"large", ""},
          {"common", ""},
          {"medium", ""},
          {"small", ""},
          {"grid", ""}};
}

// The paged shape every list answer has.
Json Page(long long total, long long limit, long long offset, Json data) {
  return {{"total", total},
          {"limit", limit},
          {"offset", offset},
          {"data", std::move(data)}};
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" becomes one byte only when two hex digits follow. A malformed "%zz" is kept as it is,
    // and "+" becomes a space, so "a%2Bb+c" decodes to "a+b c".
    int byte = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16)
                .ptr == text.data() + i + 3) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

// A whole-number query parameter within [low, high], or fallback when the
// request has none.
long long IntegerParameter(const StandInRequest& request, std::string_view name,
                           long long fallback, long long low, long long high) {
  const std::optional<std::string> text = request.Query(name);
  if (!text.has_value()) return fallback;
  long long value = 0;
  // An empty value such as "limit=", trailing text such as "5x", or a value out of bounds all
  // throw. With bounds 0 to 50, "51" gives "limit must be an integer from 0 to 50".
  const auto [end, error] =
      std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() ||
      value < low || value > high) {
    throw BadRequest(std::string(name) + " must be an integer from " +
                     std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

const StandInSubject* FindSubject(const std::vector<StandInSubject>& subjects,
                                  long long id) {
  // A linear search, so with duplicate ids the first wins. The pointer stays valid only while the
  // vector is unchanged.
  const auto found =
      std::find_if(subjects.begin(), subjects.end(),
                   [id](const StandInSubject& s) { return s.id == id; });
  return found == subjects.end() ? nullptr : &*found;
}

}  // namespace tvcheck::testing::stand_in
