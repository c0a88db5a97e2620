#pragma once
// libcurl, loaded on a thread of its own from the moment the app starts instead of by the
// program loader: with its TLS, LDAP, Kerberos and SSH libraries it costs a start about 9 ms
// of symbol binding, which then overlaps the store, the texts and the first scene. The calls
// are libcurl's own, reached through this table; requests sent before it is there wait in
// their queue (HttpClient), so a start's first frame does not wait for it.
#include <curl/curl.h>

#include <chrono>

namespace kivo::net::curl {

struct Library {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_share_init) share_init = nullptr;
  decltype(&::curl_share_setopt) share_setopt = nullptr;
  decltype(&::curl_share_cleanup) share_cleanup = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_setopt) multi_setopt = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// Starts loading on a thread of its own (once; later calls do nothing).
void StartLoading();
// The loaded and initialised library, waiting for a load under way (starting it when none
// is); null when it cannot be loaded, with the reason logged once.
const Library* Get();
// Whether Get() would answer without waiting, waiting at most until DEADLINE (starting the
// load when none is under way). The clock of a frame loop's idle wait.
bool LoadedBy(std::chrono::steady_clock::time_point deadline);

}  // namespace kivo::net::curl
