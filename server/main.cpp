// kivo-server: the development backend of the Kivo client.
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "server/server.h"

namespace {

// The signal handler writes to element 1 and main blocks reading element 0. It is global because a
// signal handler is a plain function pointer, so the lambda that serves as one cannot capture
// anything.
int gWakeFds[2];

const char* kUsage =
    "Usage: kivo-server --port PORT|0 --db FILE|:memory: [--seed] [--media DIR] [--public-url "
    "URL]\n"
    "                   [--host ADDRESS] [--app-version V] [--token-ttl SECONDS] [--threads N]\n"
    "                   [--db-connections N] [--settings-out FILE] [--print-settings] [--dev]\n"
    "                   [--mail-file FILE] [--data-dir DIR] [--welcome-coins N] [--help]\n"
    "\n"
    "  --port PORT         port to listen on; 0 picks a free one (default 0)\n"
    "  --db FILE           SQLite database; :memory: keeps nothing (default :memory:)\n"
    "  --seed              fill an empty database with the seed content\n"
    "  --media DIR         keep the generated pictures in DIR (a picture found there is served as "
    "is)\n"
    "  --public-url URL    base of the addresses handed out (default http://HOST:PORT)\n"
    "  --host ADDRESS      address to listen on (default 127.0.0.1)\n"
    "  --app-version V     answer of /app/version/android (default 1.0.0.0)\n"
    "  --token-ttl SECONDS lifetime of a sign-in token (default 604800)\n"
    "  --threads N         worker threads (default 512)\n"
    "  --db-connections N  pooled database connections (default: one per core)\n"
    "  --settings-out FILE write the settings (gateway key and wallet, Google client id, "
    "addresses) at start\n"
    "  --print-settings    print the settings of --db as JSON (creating them if needed) and exit\n"
    "  --dev               development mode: the /dev/ routes (mailbox, faults, reset, clock...) "
    "answer\n"
    "                      programs on this machine; without it mail goes to the mail file\n"
    "  --mail-file FILE    where mail goes outside development mode (default: mail.txt next to "
    "--db)\n"
    "  --data-dir DIR      the shop's and mini-games' tables (default: the repository's "
    "assets/data)\n"
    "  --welcome-coins N   coins a new account starts with (default 200)\n"
    "\n"
    "The first line printed is \"listening on http://127.0.0.1:PORT\". SIGINT or SIGTERM stops the "
    "server.\n";

// Succeeds only if the whole text is a decimal number: for "80x" strtoll stops at the x, so *end
// is not zero, and for an empty text end equals text. An overflowing number is clamped to the
// limits of long long and still counts as a number, so range checks belong to the caller. The out
// value is overwritten even on failure.
bool Number(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  kivo::server::Options options;
  bool printSettings = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. Whatever follows is accepted, even if it starts with dashes: "--db --seed" names the
    // database "--seed". With nothing left it ends the process with status 2.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "kivo-server: " << arg << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--port") {
      // Number has to run before the range tests, which read the n it fills; || guarantees that
      // order. In the return, the comma operator prints the message first and then yields 2 as the
      // exit status.
      if (!Number(value(), n) || n < 0 || n > 65535)
        return std::cerr << "kivo-server: bad --port\n", 2;
      options.port = static_cast<int>(n);
    } else if (arg == "--db") {
      options.db = value();
    } else if (arg == "--seed") {
      options.seed = true;
    } else if (arg == "--media") {
      options.media = value();
    } else if (arg == "--public-url") {
      options.publicUrl = value();
    } else if (arg == "--host") {
      options.host = value();
    } else if (arg == "--app-version") {
      options.appVersion = value();
    } else if (arg == "--token-ttl") {
      if (!Number(value(), n) || n <= 0) return std::cerr << "kivo-server: bad --token-ttl\n", 2;
      options.tokenTtlSeconds = n;
    } else if (arg == "--threads") {
      if (!Number(value(), n) || n <= 0 || n > 4096)
        return std::cerr << "kivo-server: bad --threads\n", 2;
      options.threads = static_cast<int>(n);
    } else if (arg == "--db-connections") {
      if (!Number(value(), n) || n <= 0 || n > 256)
        return std::cerr << "kivo-server: bad --db-connections\n", 2;
      options.dbConnections = static_cast<int>(n);
    } else if (arg == "--settings-out") {
      options.settingsOut = value();
    } else if (arg == "--print-settings") {
      printSettings = true;
    } else if (arg == "--dev") {
      options.dev = true;
    } else if (arg == "--mail-file") {
      options.mailFile = value();
    } else if (arg == "--data-dir") {
      options.dataDir = value();
    } else if (arg == "--welcome-coins") {
      if (!Number(value(), n) || n < 0) return std::cerr << "kivo-server: bad --welcome-coins\n", 2;
      options.welcomeCoins = n;
    } else if (arg == "--fast-hash") {
      options.fastHash = true;
    } else {
      std::cerr << "kivo-server: unknown option " << arg << "\n" << kUsage;
      return 2;
    }
  }

  if (printSettings) {
    // This path creates no Server, so it initialises libsodium itself before using the context. A
    // result of 1 means the library was already initialised; only a negative one is a failure.
    if (sodium_init() < 0) return 1;
    kivo::server::Context ctx(options);
    if (!ctx.db.Ok() || !ctx.InitSchema() || !ctx.LoadOrCreateSettings()) {
      std::cerr << "kivo-server: cannot open " << options.db << ": " << ctx.db.LastError() << "\n";
      return 1;
    }
    // Nothing is bound on this path, so the address is put together from the host and port as they
    // were given.
    ctx.publicUrl = options.publicUrl.empty()
                        ? "http://" + options.host + ":" + std::to_string(options.port)
                        : options.publicUrl;
    std::cout << ctx.SettingsJson().dump(2) << "\n";
    return 0;
  }

  // A signal may land on any thread (the sanitiser has its own): the handler only wakes main.
  if (pipe(gWakeFds) != 0) return 1;
  // The braces zero the structure, so SA_RESTART is not set and an interrupted read may return
  // EINTR, which the loop at the end of main handles.
  struct sigaction action {};
  action.sa_handler = [](int) {
    char c = 1;
    // write may be called from a signal handler, unlike stdio or a lock. The pipe keeps the byte,
    // so a signal that arrives while the server is still starting is not lost: main finds it on
    // its first read.
    ssize_t n = write(gWakeFds[1], &c, 1);
    (void)n;
  };
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Without this, writing to a connection the client has closed would kill the whole process; now
  // the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  kivo::server::Server server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::cerr << "kivo-server: " << error << "\n";
    return 1;
  }
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  if (options.dev) {
    std::printf("development mode: the /dev/ routes answer programs on this machine\n");
  } else {
    std::string mail = server.Ctx().MailFile();
    std::printf("production mode: no /dev/ routes; mail goes to %s\n",
                mail.empty() ? "nowhere (use --mail-file FILE)" : mail.c_str());
  }
  // When stdout is a pipe or a file it is fully buffered, so a program waiting for the "listening
  // on" line would not see it while main sleeps below.
  std::fflush(stdout);
  char c;
  // Main sleeps here until the handler's byte arrives. If the signal interrupts this very read,
  // the result is -1 with EINTR and the second read picks up the byte; any other result also leads
  // to the shutdown.
  while (read(gWakeFds[0], &c, 1) < 0 && errno == EINTR) {
  }
  server.Stop();
  std::printf("stopped\n");
  return 0;
}
