// The process-wide cookie store on a libcurl share handle.
#include "web/cookie_store.h"

#include <algorithm>

#include "web/curl_transfer.h"
#include "web/http_fetch_internal.h"

namespace tvcheck::internal {

CookieStore::CookieStore() {
  // CurlReady runs before the share handle is made. Lock and unlock receive this object as user
  // data, and only cookie data is shared.
  CurlReady();
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieStore& CookieStore::Instance() {
  // A function-local static is built on the first call, and C++ makes that first initialization
  // thread-safe.
  static CookieStore store;
  return store;
}

void CookieStore::Attach(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, share_);
  // An empty file name turns libcurl's cookie engine on without reading any file.
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

void CookieStore::Lock(CURL*, curl_lock_data data, curl_lock_access,
                       void* self) {
  static_cast<CookieStore*>(self)->mutexes_[Index(data)].lock();
}

void CookieStore::Unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CookieStore*>(self)->mutexes_[Index(data)].unlock();
}

std::size_t CookieStore::Index(curl_lock_data data) {
  // Clamps, so any lock data value maps to a mutex; values at or past the last one share the final
  // mutex.
  return std::min<std::size_t>(static_cast<std::size_t>(data),
                               CURL_LOCK_DATA_LAST - 1);
}

void ClearSharedCookieStore() {
  if (!CurlReady()) return;
  // A throwaway handle attached to the store reaches the shared cookies, and "ALL" erases every
  // cookie held in memory.
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return;
  CookieStore::Instance().Attach(easy.get());
  curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace tvcheck::internal
