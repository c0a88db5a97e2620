// kivo-webview-headless: the web view's lines without a window, for tests and scripted runs.
//
//   kivo-webview-headless [--action pay|cancel|ID|ADDRESS|show] [--close-after] -- ADDRESS
//
// It loads the address over real HTTP, writes "url ADDRESS" for the address and for every
// redirect it follows, when and as WebKit shows them, then does its action: presses the
// element of that id (submits its form, or follows its link), or goes to another address.
// Then it reads "close", "raise", "press ID" and "snapshot FILE" (ignored: there is nothing
// to see) on its standard input until "close" or the end of the input; --close-after ends it
// after the action, as a player closing the window would.
#include <httplib.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/web_address.h"

namespace {

struct Page {
  std::string url;
  std::string html;
};

Page gPage;

void Emit(const std::string& url) {
  std::printf("url %s\n", url.c_str());
  std::fflush(stdout);
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "kivo-webview-headless: %s\n", text.c_str());
}

std::string WithoutFragment(std::string url) {
  auto hash = url.find('#');
  if (hash != std::string::npos) url.erase(hash);
  return url;
}

// "http://host:port" and "/path?query" of an address.
std::pair<std::string, std::string> Split(const std::string& url) {
  size_t hostStart = url.find("//") + 2;
  size_t pathStart = url.find_first_of("/?", hostStart);
  if (pathStart == std::string::npos) return {url, "/"};
  std::string path = url.substr(pathStart);
  if (path.front() == '?') path.insert(0, "/");
  return {url.substr(0, pathStart), path};
}

// REF as the browser would resolve it against the page at BASE.
std::string Resolve(const std::string& base, const std::string& ref) {
  if (kivo::IsWebAddress(ref)) return ref;
  auto [origin, path] = Split(base);
  if (ref.rfind("//", 0) == 0) return origin.substr(0, origin.find("//")) + ref;
  if (ref.empty()) return base;
  if (ref.front() == '/') return origin + ref;
  if (ref.front() == '?') return origin + path.substr(0, path.find('?')) + ref;
  std::string dir = path.substr(0, path.find('?'));
  dir.erase(dir.rfind('/') + 1);
  return origin + dir + ref;
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Loads URL, following redirects as a browser does (a 303, or a 301/302 after a POST, turns
// into a GET); the last page becomes the shown one.
void Navigate(std::string url, bool post = false, std::string body = {}) {
  for (int hop = 0; hop <= 10; ++hop) {
    url = WithoutFragment(url);
    if (!kivo::IsWebAddress(url)) {
      Complain("refused to go to an address that is not http or https");
      return;
    }
    // As WebKit shows it: a form post keeps the page's address until it is answered or
    // redirected; a load and every redirect show theirs at once.
    const bool showNow = !post || hop > 0;
    if (showNow) Emit(url);
    auto [origin, path] = Split(url);
    httplib::Client client(origin);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    client.set_follow_location(false);
    auto result = post ? client.Post(path.c_str(), body, "application/x-www-form-urlencoded")
                       : client.Get(path.c_str());
    if (!result) {
      Complain("cannot load the page: " + httplib::to_string(result.error()));
      gPage = {url, ""};
      return;
    }
    int status = result->status;
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
        result->has_header("Location")) {
      if (status == 303 || ((status == 301 || status == 302) && post)) {
        post = false;
        body.clear();
      }
      url = Resolve(url, result->get_header_value("Location"));
      continue;
    }
    if (!showNow) Emit(url);
    gPage = {url, result->body};
    return;
  }
  Complain("too many redirects");
}

// The value of attribute NAME in the tag text TAG ("" when absent).
std::string Attribute(std::string_view tag, std::string_view name) {
  for (size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
    bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t eq = at + name.size();
    if (!starts || eq >= tag.size() || tag[eq] != '=') continue;
    size_t open = eq + 1;
    if (open >= tag.size()) return {};
    char quote = tag[open];
    if (quote == '"' || quote == '\'') {
      size_t close = tag.find(quote, open + 1);
      return std::string(tag.substr(open + 1, close - open - 1));
    }
    size_t end = tag.find_first_of(" \t\r\n>", open);
    return std::string(tag.substr(open, end - open));
  }
  return {};
}

std::string TagAt(const std::string& html, size_t lt) {
  size_t gt = html.find('>', lt);
  return html.substr(lt, gt == std::string::npos ? std::string::npos : gt - lt + 1);
}

std::string TagName(std::string_view tag) {
  std::string name;
  for (size_t i = 1; i < tag.size() && std::isalpha(static_cast<unsigned char>(tag[i])); ++i)
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i]))));
  return name;
}

// What a click on the element of that id does: a link is followed, a button or input submits
// its form with the form's named inputs (and its own name and value).
void Press(const std::string& id) {
  const std::string& html = gPage.html;
  size_t at = std::string::npos;
  for (const std::string& form : {"id=\"" + id + "\"", "id='" + id + "'", "id=" + id + ">"}) {
    at = html.find(form);
    if (at != std::string::npos) break;
  }
  if (at == std::string::npos) {
    Complain("no element of id " + id + " on the page");
    return;
  }
  size_t lt = html.rfind('<', at);
  std::string element = TagAt(html, lt);
  if (TagName(element) == "a") {
    Navigate(Resolve(gPage.url, Attribute(element, "href")));
    return;
  }
  size_t formAt = html.rfind("<form", lt);
  size_t formEndBefore = html.rfind("</form", lt);
  if (formAt == std::string::npos ||
      (formEndBefore != std::string::npos && formEndBefore > formAt)) {
    Complain("the element " + id + " is neither a link nor in a form");
    return;
  }
  std::string form = TagAt(html, formAt);
  size_t formEnd = html.find("</form", lt);
  std::string fields;
  auto add = [&](const std::string& name, const std::string& value) {
    if (name.empty()) return;
    if (!fields.empty()) fields += '&';
    fields += UrlEncode(name) + "=" + UrlEncode(value);
  };
  for (size_t in = html.find("<input", formAt); in != std::string::npos && in < formEnd;
       in = html.find("<input", in + 1)) {
    std::string tag = TagAt(html, in);
    std::string type = Attribute(tag, "type");
    if (type == "submit" || type == "button" || type == "image" || type == "reset") continue;
    add(Attribute(tag, "name"), Attribute(tag, "value"));
  }
  add(Attribute(element, "name"), Attribute(element, "value"));
  std::string action = Resolve(gPage.url, Attribute(form, "action"));
  std::string method = Attribute(form, "method");
  for (auto& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (method == "post") {
    Navigate(action, true, fields);
  } else {
    action = action.substr(0, action.find('?'));
    Navigate(fields.empty() ? action : action + "?" + fields);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: kivo-webview-headless [--action pay|cancel|ID|ADDRESS|show] "
               "[--close-after] -- ADDRESS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string action = "show";
  bool closeAfter = false;
  std::vector<std::string> rest;
  bool addresses = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (addresses) {
      rest.push_back(arg);
    } else if (arg == "--") {
      addresses = true;
    } else if (arg == "--action" && i + 1 < argc) {
      action = argv[++i];
    } else if (arg == "--close-after") {
      closeAfter = true;
    } else {
      return Usage();
    }
  }
  if (rest.size() != 1) return Usage();
  if (!kivo::IsWebAddress(rest[0])) {
    Complain("refused to open an address that is not http or https");
    return 2;
  }
  Navigate(rest[0]);
  if (kivo::IsWebAddress(action))
    Navigate(action);
  else if (action != "show" && !action.empty())
    Press(action);
  if (closeAfter) return 0;

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "close") return 0;
    if (line.rfind("press ", 0) == 0) Press(line.substr(6));
  }
  return 0;
}
