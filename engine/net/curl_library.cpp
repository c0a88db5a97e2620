/*
 * Opens libcurl at run time and fills a table of its entry points on a detached background thread.
 * The first caller of any public function starts that load, and later callers share its one result
 * through a future guarded by a mutex. A load that fails still completes the future, so waiting
 * ends either way and the outcome has to be read from the result.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "engine/runtime/log.h"

namespace kivo::net::curl {

namespace {

struct Loaded {
  Library library;
  bool ok = false;
  std::string error;
};

template <typename F>
bool Bind(void* handle, const char* name, F& slot, std::string& error) {
  // A missing symbol leaves the slot null and puts its name in the error.
  slot = reinterpret_cast<F>(dlsym(handle, name));
  if (!slot) error = std::string("libcurl has no ") + name;
  return slot != nullptr;
}

Loaded Load() {
  Loaded r;
  // libcurl 4's file (its SONAME), whose calls the header declares.
  void* handle = dlopen(KIVO_CURL_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which std::string must not be built from.
    const char* why = dlerror();
    r.error = std::string("cannot load " KIVO_CURL_LIBRARY ": ") + (why ? why : "");
    return r;
  }
  Library& l = r.library;
  // The chain stops at the first missing symbol, so the error names that one and later slots stay
  // null.
  bool ok = Bind(handle, "curl_global_init", l.global_init, r.error) &&
            Bind(handle, "curl_easy_init", l.easy_init, r.error) &&
            Bind(handle, "curl_easy_setopt", l.easy_setopt, r.error) &&
            Bind(handle, "curl_easy_getinfo", l.easy_getinfo, r.error) &&
            Bind(handle, "curl_easy_cleanup", l.easy_cleanup, r.error) &&
            Bind(handle, "curl_easy_strerror", l.easy_strerror, r.error) &&
            Bind(handle, "curl_slist_append", l.slist_append, r.error) &&
            Bind(handle, "curl_slist_free_all", l.slist_free_all, r.error) &&
            Bind(handle, "curl_share_init", l.share_init, r.error) &&
            Bind(handle, "curl_share_setopt", l.share_setopt, r.error) &&
            Bind(handle, "curl_share_cleanup", l.share_cleanup, r.error) &&
            Bind(handle, "curl_multi_init", l.multi_init, r.error) &&
            Bind(handle, "curl_multi_setopt", l.multi_setopt, r.error) &&
            Bind(handle, "curl_multi_add_handle", l.multi_add_handle, r.error) &&
            Bind(handle, "curl_multi_remove_handle", l.multi_remove_handle, r.error) &&
            Bind(handle, "curl_multi_perform", l.multi_perform, r.error) &&
            Bind(handle, "curl_multi_poll", l.multi_poll, r.error) &&
            Bind(handle, "curl_multi_info_read", l.multi_info_read, r.error) &&
            Bind(handle, "curl_multi_cleanup", l.multi_cleanup, r.error);
  if (!ok) {
    dlclose(handle);
    return r;
  }
  // Global set-up runs here, before any transfer and on the only thread using libcurl yet.
  if (CURLcode rc = l.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    r.error = "libcurl did not initialise (code " + std::to_string(static_cast<int>(rc)) + ")";
    return r;
  }
  r.ok = true;
  return r;
}

std::mutex gMutex;
std::shared_future<Loaded> gLoad;

// The lock covers only creating and copying the future; callers wait on their copy after it is
// released.
std::shared_future<Loaded> Loading() {
  std::lock_guard lock(gMutex);
  if (!gLoad.valid()) {
    std::packaged_task<Loaded()> task(Load);
    gLoad = task.get_future().share();
    // Detaching is fine for the result, as the shared state behind the future holds it after the
    // thread ends.
    std::thread(std::move(task)).detach();
  }
  return gLoad;
}

}  // namespace

void StartLoading() {
  Loading();
}

bool LoadedBy(std::chrono::steady_clock::time_point deadline) {
  // Ready also covers a failed load, so true does not promise a library. A deadline already past
  // makes this a plain check.
  return Loading().wait_until(deadline) == std::future_status::ready;
}

const Library* Get() {
  static const Library* library = [] {
    // The reference outlives this temporary future because gLoad keeps the same shared state and
    // is not replaced once valid.
    const Loaded& loaded = Loading().get();
    if (!loaded.ok) {
      log::Error("No network: " + loaded.error);
      return static_cast<const Library*>(nullptr);
    }
    return &loaded.library;
  }();
  return library;
}

}  // namespace kivo::net::curl
