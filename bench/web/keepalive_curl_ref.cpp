// The reference of the watch run's Bangumi benchmark: the least a program
// must do to make the same requests with libcurl. One easy handle, kept for
// every request, so one connection and one TLS handshake; for each subject
// id GET /v0/subjects/ID, then GET its main episodes' first page, each body
// read whole into a buffer. Exits 1 when a request fails or answers other
// than 200.
//
//   bangumi_keepalive_curl_ref BASE CAFILE ID...
#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace {

std::size_t Append(char* data, std::size_t size, std::size_t count,
                   void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BASE CAFILE ID...\n", argv[0]);
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_slist* lines = curl_slist_append(nullptr, "Accept: application/json");
  std::string body;
  curl_easy_setopt(easy, CURLOPT_CAINFO, argv[2]);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "tvcheck-bench");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  const std::string base = argv[1];
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string id = argv[i];
    for (const std::string& path :
         {"/v0/subjects/" + id,
          "/v0/episodes?subject_id=" + id + "&type=0&limit=100&offset=0"}) {
      body.clear();
      const std::string url = base + path;
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK ||
          curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) !=
              CURLE_OK ||
          status != 200) {
        std::fprintf(stderr, "%s: %s failed (HTTP %ld)\n", argv[0], url.c_str(),
                     status);
        failed = 1;
      }
    }
  }
  curl_slist_free_all(lines);
  curl_easy_cleanup(easy);
  curl_global_cleanup();
  return failed;
}
