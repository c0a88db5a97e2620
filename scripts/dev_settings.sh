#!/usr/bin/env bash
# Prints the development settings JSON for the app: the backend's base address and the keys
# of the server's payment gateway and identity provider stand-ins, read from the server's
# own settings. Called by run_app.sh as: scripts/dev_settings.sh BIN DATA BASEURL
set -euo pipefail
bin=$1
data=$2
base_url=$3
db="$data/server/dev.sqlite3"

if [ -n "$base_url" ] && [ -x "$bin/kivo-server" ] && [ -f "$db" ]; then
  # The server prints baseUrl, the gateway's addresses and keys, the Google client id and
  # the identity provider's addresses for the public address it was started with.
  exec "$bin/kivo-server" --print-settings --db "$db" --public-url "$base_url"
fi
# A backend given from outside: only its address is known here.
printf '{"baseUrl": "%s"}\n' "$base_url"
