#!/usr/bin/env bash
# Starts the development backend on a free port, writes a development settings file that
# points at it, and runs the app. Extra arguments go to the app.
set -euo pipefail
# Paths given to --script and --screenshot are the caller's: resolve them before changing folder.
caller=$PWD
args=()
has_script=""
while [ $# -gt 0 ]; do
  case "$1" in
    --script|--screenshot)
      [ "$1" = --script ] && has_script=1
      args+=("$1")
      if [ $# -gt 1 ]; then
        case "$2" in /*) args+=("$2") ;; *) args+=("$caller/$2") ;; esac
        shift
      fi
      ;;
    *) args+=("$1") ;;
  esac
  shift
done
set -- ${args[@]+"${args[@]}"}
cd "$(dirname "$0")/.."
bin=${KIVO_BIN:-build/release/bin}
data=${KIVO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kivo}
mkdir -p "$data/server" && chmod 700 "$data" "$data/server"

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

base_url=${KIVO_BASE_URL:-}
if [ -z "$base_url" ] && [ -x "$bin/kivo-server" ]; then
  out=$(mktemp)
  "$bin/kivo-server" --port 0 --db "$data/server/dev.sqlite3" --seed >"$out" 2>"$data/server/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    line=$(head -n 1 "$out" 2>/dev/null || true)
    case "$line" in listening\ on\ *) base_url=${line#listening on }; break ;; esac
    sleep 0.05
  done
  rm -f "$out"
  [ -n "$base_url" ] || { echo "the development backend did not start (see $data/server/server.log)"; exit 1; }
  echo "development backend at $base_url"
  # Run without --dev, the backend has no /dev/ routes: its mail, verification and password
  # reset codes included, goes to an owner-only file.
  echo "verification and reset codes arrive in $data/server/mail.txt"
fi

settings="$data/settings.dev.json"
umask 077
if [ -x scripts/dev_settings.sh ]; then
  scripts/dev_settings.sh "$bin" "$data" "$base_url" >"$settings"
else
  printf '{"baseUrl": "%s"}\n' "$base_url" >"$settings"
fi

if [ -z "${DISPLAY:-}" ]; then
  if [ -z "$has_script" ]; then
    echo "no display: running headless with no window; stop it with Ctrl+C, or give a script of" \
      "steps (./run.sh --script steps.txt [--screenshot out.png]; the steps are in README.md)"
  else
    echo "no display: running headless"
  fi
  # A machine without a display usually has no sound card either; skip the device probe.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  set -- --headless "$@"
fi
echo "the whole log is in $data/logs/kivo.log (--verbose prints it here too)"
"$bin/kivo" --settings "$settings" --data-dir "$data" "$@"
