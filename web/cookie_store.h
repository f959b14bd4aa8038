// The process-wide cookie store: the cookies every request shares while its
// caller keeps none of its own, held in memory only, as a browser would keep
// them between pages. Safe across threads.
#ifndef TVCHECK_WEB_COOKIE_STORE_H_
#define TVCHECK_WEB_COOKIE_STORE_H_

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace tvcheck::internal {

// The process-wide cookie store used while a caller keeps no cookies of its
// own: held in memory only, shared by every request, safe across threads.
class CookieStore {
 public:
  CookieStore();
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  static CookieStore& Instance();

  // Connects an easy handle to the store and turns its cookie engine on.
  void Attach(CURL* easy);

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);
  static std::size_t Index(curl_lock_data data);

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

}  // namespace tvcheck::internal

#endif  // TVCHECK_WEB_COOKIE_STORE_H_
