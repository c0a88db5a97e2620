#!/usr/bin/env python3
"""Whole-process figures of the app and kivo-server, each beside a reference timed in the
same run, since the machine is shared and noisy. The app is started as a player starts it:
the release binary, a real clock at its own frame pacing, headless, against kivo-server on
loopback. Rounds alternate the app and its reference so both see the same load.

  bench/whole_process/run.py [--bin build/release/bin] [--rounds 5] [cold warm rss server]

- cold: exec to the sign-in screen with an empty picture cache, beside curl --parallel of
  the same pictures at the app's picture connection cap;
- warm: exec to the sign-in screen with every picture cached, beside a bare SDL2 program's
  first frame plus reading the pictures the first screens show (cat), and, as before, plus
  reading every cached file;
- rss: peak RSS of a session (start-up, sign-in, main lists scrolled, three tabs, a game
  page), and of the start-up alone, beside the bare SDL2 program's;
- frame: the 200-card main-screen frame (bench_rooms_main), headless and drawn;
- server: kivo-server under wrk, 64 connections for 10 s on the first page of new rooms with
  a token, beside GET /health under the same load; then the same reads by eight players with
  one coin spend in ten requests (bench/server/mixed.lua), every balance checked at the end.

Needs curl, wrk and GNU time (scripts/deps.sh, kivo_bench_packages).
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

# The app's picture connection cap (HttpLimits::maxPictureConnections).
PICTURE_CONNECTIONS = 16
SIGN_IN_SCENE = "Auth"
FIRST_CARD = "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content/RoomCard"

# A start ends at the first frame that draws the sign-in screen: the scene opens at the end of
# a frame and is drawn by the next one. The driver then prints the stored value, the line the
# bench waits for.
START_SCRIPT = f"wait-until-scene {SIGN_IN_SCENE} 20\nframes 1\nstore-get firstTimeUser\n"

SESSION_SCRIPT = "\n".join(
    [
        f"wait-until-scene {SIGN_IN_SCENE} 20",
        "tap Canvas/OnBoarding/Skip",
        "frames 2",
        "type Canvas/Login/Email demo@kivo.test",
        "type Canvas/Login/Password kivo1234",
        "tap Canvas/Login/SignIn",
        "wait-until-scene Main 20",
        f"wait-until-visible {FIRST_CARD} 15",
        "wait 1",
    ]
    + ["swipe 720 120 720 1050 0.05\nwait 0.4"] * 8
    + [
        "tap Canvas/Pages/MainPage/Rooms/Tabs/Tab2",
        "wait 0.5",
        "tap Canvas/Pages/MainPage/Rooms/Tabs/Tab3",
        "wait 0.5",
        "tap Canvas/Pages/MainPage/Rooms/Tabs/Tab1",
        "wait 0.5",
        "tap Canvas/Pages/MainPage/Games/Tiles/RoomGameTile",
        "wait-until-visible Canvas/Pages/GameDescriptionPage 5",
        "wait 1.5",
        "store-get clientId",
    ]
)


def median(values):
    return statistics.median(values) if values else float("nan")


class Server:
    def __init__(self, exe):
        self.proc = subprocess.Popen(
            [exe, "--port", "0", "--db", ":memory:", "--seed"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        line = self.proc.stdout.readline().strip()
        if not line.startswith("listening on "):
            raise SystemExit(f"kivo-server did not start: {line!r}")
        self.url = line[len("listening on ") :]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def get_json(url, body=None, token=None):
    request = urllib.request.Request(url, data=body)
    if body is not None:
        request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.loads(answer.read())


def start_pictures(loading):
    """The pictures the start-up screen fetches, in its order (SplashScreenManager::Fetches)."""
    urls = []
    urls += loading.get("avatarIcons", []) + loading.get("themes", []) + loading.get("ads", [])
    for game in loading.get("games", []):
        urls += game.get("images", [])
    billboards = ["woodad", "tvad", "carre", "hrec", "ovniad", "circle", "poster", "vrec"]
    for kind, bonus in (("regularRooms", True), ("endlessRooms", False)):
        for room in loading.get(kind, []):
            urls += [room.get("product", ""), room.get("partner", "")]
            details = room.get("details")
            if not details:
                continue
            if bonus and details.get("bonusLevel"):
                urls.append(details["bonusLevel"])
                continue
            for b in billboards:
                urls += details.get(b, []) or []
    return [u for u in urls if u]


def run_timed(argv, until_line=True, env=None):
    """Runs ARGV; returns (ms from exec to its first output line, or to its exit, the peak
    RSS wait4 reports (see peak_rss), exit status)."""
    start = time.perf_counter()
    out = subprocess.PIPE if until_line else subprocess.DEVNULL
    proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, env=env)
    first = None
    if until_line:
        for _ in proc.stdout:
            if first is None:
                first = time.perf_counter()
    _, status, usage = os.wait4(proc.pid, 0)
    end = time.perf_counter()
    proc.returncode = os.waitstatus_to_exitcode(status)
    ms = ((first or end) - start) * 1000
    return ms, usage.ru_maxrss / 1024, proc.returncode


def peak_rss(argv, work):
    """Runs ARGV under GNU time; returns (peak RSS in MiB, exit status). The RSS a child
    reports to a Python parent starts from the parent's own (exec keeps the old high-water
    mark), so a small C program starts it."""
    report = os.path.join(work, "rss.txt")
    rc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024, rc


def app_argv(bins, data, url, script_path):
    # No --locale: a player's start gives none, and the flag writes the store (a commit to disk)
    # on every start.
    return [
        os.path.join(bins, "kivo"),
        "--headless",
        "--size",
        "450x800",
        "--data-dir",
        data,
        "--base-url",
        url,
        "--script",
        script_path,
    ]


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def cached_files(data):
    root = os.path.join(data, "images")
    out = []
    for folder, _, files in os.walk(root):
        out += [os.path.join(folder, f) for f in files]
    return out


def curl_pictures(urls, work):
    out = os.path.join(work, "curl")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    config = os.path.join(work, "curl.cfg")
    with open(config, "w") as f:
        for i, u in enumerate(urls):
            f.write(f'url = "{u}"\noutput = "{out}/{i}"\n')
    argv = ["curl", "--parallel", "--parallel-immediate", "--parallel-max",
            str(PICTURE_CONNECTIONS), "-s", "-K", config]
    ms, _, rc = run_timed(argv, until_line=False)
    return ms if rc == 0 else float("nan")


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../assets")
FIRST_SCENES = ("Splash", "Auth")


def first_screen_pictures():
    """The picture files the start-up and sign-in screens show: every ".png" their layouts, the
    prefabs they instance and the shared style name, found where the app finds them (assets/,
    then assets/generated/). The sign-in screen shows no downloaded picture."""
    seen, pictures = set(), set()

    def walk(value, found):
        if isinstance(value, dict):
            for key, item in value.items():
                if key == "prefab" and isinstance(item, str):
                    found["prefabs"].add(item)
                walk(item, found)
        elif isinstance(value, list):
            for item in value:
                walk(item, found)
        elif isinstance(value, str) and value.endswith(".png"):
            found["pictures"].add(value)

    def read(path):
        if path in seen or not os.path.exists(path):
            return
        seen.add(path)
        with open(path) as f:
            found = {"prefabs": set(), "pictures": set()}
            walk(json.load(f), found)
        for name in found["pictures"]:
            for folder in (ASSETS, os.path.join(ASSETS, "generated")):
                if os.path.isfile(os.path.join(folder, name)):
                    pictures.add(os.path.join(folder, name))
                    break
        for prefab in found["prefabs"]:
            read(os.path.join(ASSETS, "prefabs", prefab + ".json"))

    read(os.path.join(ASSETS, "ui", "style.json"))
    for scene in FIRST_SCENES:
        read(os.path.join(ASSETS, "scenes", scene + ".json"))
    return sorted(pictures)


def line(what, value, unit, extra=""):
    print(f"  {what:<58} {value:9.1f} {unit}  {extra}")


def bench_cold(bins, server, urls, rounds, work):
    script = write(os.path.join(work, "start.script"), START_SCRIPT)
    app, ref, counts = [], [], []
    for _ in range(rounds):
        data = tempfile.mkdtemp(dir=work)
        ms, _, rc = run_timed(app_argv(bins, data, server.url, script))
        if rc == 0:
            app.append(ms)
        counts.append(len(cached_files(data)))
        shutil.rmtree(data, ignore_errors=True)
        ref.append(curl_pictures(urls, work))
    print(f"cold start, empty picture cache ({len(urls)} pictures, {median(counts):.0f} files "
          f"cached, {len(app)} of {rounds} runs reached {SIGN_IN_SCENE})")
    line("app: exec to the sign-in screen", median(app), "ms", f"min {min(app, default=0):.1f}")
    line(f"curl --parallel-max {PICTURE_CONNECTIONS} of the same pictures", median(ref), "ms",
         f"min {min(ref, default=0):.1f}")
    print(f"  ratio app / curl {median(app) / median(ref):.2f}")


def bench_warm(bins, server, rounds, work):
    script = write(os.path.join(work, "start.script"), START_SCRIPT)
    data = tempfile.mkdtemp(dir=work)
    run_timed(app_argv(bins, data, server.url, script))  # fills the cache
    files = cached_files(data)
    shown = first_screen_pictures()
    bare = [os.path.join(bins, "bench_bare_sdl")]
    app, cat, catShown, sdl = [], [], [], []
    for _ in range(rounds):
        ms, _, rc = run_timed(app_argv(bins, data, server.url, script))
        if rc == 0:
            app.append(ms)
        cat.append(run_timed(["cat"] + files, until_line=False)[0] if files else 0.0)
        catShown.append(run_timed(["cat"] + shown, until_line=False)[0] if shown else 0.0)
        sdl.append(run_timed(bare)[0])
    shutil.rmtree(data, ignore_errors=True)
    print(f"warm start, every picture cached ({len(files)} files, {len(app)} of {rounds} runs "
          f"reached {SIGN_IN_SCENE})")
    line("app: exec to the sign-in screen", median(app), "ms", f"min {min(app, default=0):.1f}")
    line("cat of every cached file", median(cat), "ms")
    line(f"cat of the {len(shown)} pictures the first screens show", median(catShown), "ms")
    line("bare SDL2 program: exec to its first frame", median(sdl), "ms")
    reference = median(sdl) + median(catShown)
    print(f"  ratio app / bare SDL2 {median(app) / median(sdl):.2f}; "
          f"app / (bare SDL2 + cat of every cached file) "
          f"{median(app) / (median(sdl) + median(cat)):.2f}; "
          f"app / (bare SDL2 + cat of the pictures shown) {median(app) / reference:.2f}")


def bench_rss(bins, server, rounds, work):
    """The session's peak, and the start-up's alone (exec to the sign-in screen with an empty
    picture cache, while the downloads are checked and written), so that a change shows which
    of the two moments it moved."""
    script = write(os.path.join(work, "session.script"), SESSION_SCRIPT + "\n")
    start = write(os.path.join(work, "start.script"), START_SCRIPT)
    bare = [os.path.join(bins, "bench_bare_sdl")]
    app, startup, sdl, secs = [], [], [], []
    for _ in range(rounds):
        data = tempfile.mkdtemp(dir=work)
        began = time.perf_counter()
        rss, rc = peak_rss(app_argv(bins, data, server.url, script), work)
        secs.append(time.perf_counter() - began)
        if rc == 0:
            app.append(rss)
        shutil.rmtree(data, ignore_errors=True)
        data = tempfile.mkdtemp(dir=work)
        rss, rc = peak_rss(app_argv(bins, data, server.url, start), work)
        if rc == 0:
            startup.append(rss)
        shutil.rmtree(data, ignore_errors=True)
        sdl.append(peak_rss(bare, work)[0])
    print(f"peak RSS of a session ({len(app)} of {rounds} sessions passed, "
          f"{median(secs):.1f} s each)")
    line("app: start-up, sign-in, lists scrolled, three tabs, a game page", median(app), "MiB",
         f"max {max(app, default=0):.1f}")
    line("app: start-up alone, empty picture cache", median(startup), "MiB",
         f"max {max(startup, default=0):.1f}")
    line("bare SDL2 program", median(sdl), "MiB")
    print(f"  ratio app / bare SDL2 {median(app) / median(sdl):.2f}")


def wrk(url, token=None, seconds=10, connections=64, script=None, env=None, full=False):
    argv = ["wrk", "-t4", f"-c{connections}", f"-d{seconds}s", "--latency", url]
    if token:
        argv[1:1] = ["-H", "Authorization: Bearer " + token]
    if script:
        argv[1:1] = ["-s", script]
    out = subprocess.run(argv, capture_output=True, text=True,
                         env=dict(os.environ, **(env or {}))).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}
    p99ms = float(p99.group(1)) * scale[p99.group(2)] if p99 else float("nan")
    bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    result = rps, p99ms, int(bad.group(1)) if bad else 0, errors.group(1) if errors else "none"
    return (result, out) if full else result


# The players of the mixed run: the seed's demo account and seeded players (password kivo1234).
MIXED_PLAYERS = ["demo@kivo.test"] + [f"{n}@players.kivo.test" for n in
                                      ("yasmine", "skander", "lina_t", "omar99", "nour", "rami", "salma")]
MIXED_WRITE_EVERY = 10  # one coin spend in ten requests


def bench_server_mixed(server, rooms_path):
    """Reads with coin spends mixed in, by several players at once; at the end every balance
    must equal its start minus the spends in its history, which lie between the spends
    answered as applied and those plus the ones cut off unanswered when wrk stopped, with no
    failed request."""
    players = []
    for email in MIXED_PLAYERS:
        signed = get_json(server.url + "/api/auth/authenticate/CLIENT",
                          json.dumps({"email": email, "password": "kivo1234"}).encode())
        players.append((signed["client"]["id"], signed["token"]))
    start = {cid: get_json(server.url + "/app/client", token=tok)["balancePoint"] for cid, tok in players}
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../server/mixed.lua")
    (rps, p99, bad, errors), out = wrk(
        server.url + rooms_path, script=script, full=True,
        env={"KIVO_TOKENS": ",".join(tok for _, tok in players), "KIVO_ROOMS": rooms_path,
             "KIVO_WRITE_EVERY": str(MIXED_WRITE_EVERY), "KIVO_FEE": "1"})
    spends = {m.group(1): (int(m.group(2)), int(m.group(3)))
              for m in re.finditer(r"^spend (\w+) accepted (\d+) refused (\d+)", out, re.M)}
    sent = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^sent (\d+) (\d+)", out, re.M)}
    wrong = []
    def state(tok):
        end = get_json(server.url + "/app/client", token=tok)["balancePoint"]
        recorded, page = 0, 0
        while True:
            moves = get_json(server.url + f"/app/historic?page={page}&size=500", token=tok)
            recorded += sum(1 for m in moves if m["description"] == "Bench spend")
            if len(moves) < 500:
                return end, recorded
            page += 1

    # Spends cut off when wrk stopped may still be applying: the state is read once it holds
    # still for half a second.
    settled = [state(tok) for _, tok in players]
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        time.sleep(0.5)
        again = [state(tok) for _, tok in players]
        if again == settled:
            break
        settled = again
    for index, ((cid, tok), (end, recorded)) in enumerate(zip(players, settled), 1):
        accepted, refused = spends.get(cid, (0, 0))
        unanswered = sent.get(index, 0) - accepted - refused
        if (end != start[cid] - recorded or end < 0 or unanswered < 0
                or not accepted <= recorded <= accepted + unanswered):
            wrong.append(f"{cid}: start {start[cid]}, end {end}, recorded {recorded}, "
                         f"accepted {accepted}, unanswered {unanswered}")
    accepted = sum(a for a, _ in spends.values())
    refused = sum(r for _, r in spends.values())
    line(f"mixed: rooms and 1 spend in {MIXED_WRITE_EVERY}, {len(players)} players", rps, "req/s",
         f"p99 {p99:.1f} ms, non-2xx {bad}, socket errors {errors}")
    print(f"  spends accepted {accepted}, refused (not enough coins) {refused}; "
          + ("every balance matches" if not wrong and spends else "BALANCES WRONG: " + "; ".join(wrong) if wrong else "no spend answered"))
    return not wrong and bad == 0 and errors == "none"


def bench_server(server, rounds):
    signed = get_json(server.url + "/api/auth/authenticate/CLIENT",
                      json.dumps({"email": "demo@kivo.test", "password": "kivo1234"}).encode())
    token = signed["token"]
    rooms = server.url + "/app/room/new/EN?page=0&size=50"
    listed = get_json(rooms, token=token)
    count = len(listed) if isinstance(listed, list) else len(listed.get("content", listed))
    health, route = [], []
    for _ in range(max(1, rounds // 2)):
        health.append(wrk(server.url + "/health"))
        route.append(wrk(rooms, token))
    print(f"kivo-server, 64 connections, 10 s each ({count} rooms a page)")
    for what, runs in (("GET /health", health), ("GET /app/room/new/EN?page=0&size=50", route)):
        rps = median([r[0] for r in runs])
        p99 = median([r[1] for r in runs])
        bad = sum(r[2] for r in runs)
        line(what, rps, "req/s", f"p99 {p99:.1f} ms, non-2xx {bad}, socket errors {runs[-1][3]}")
    print(f"  ratio rooms / health {median([r[0] for r in route]) / median([r[0] for r in health]):.4f}")
    if not bench_server_mixed(server, "/app/room/new/EN?page=0&size=50"):
        raise SystemExit("kivo-server's mixed run failed its check")


def bench_frame(bins, rounds):
    """The 200-card main-screen frame (bench_rooms_main), headless and drawn; it has no
    reference of its own: its goals are absolute. The minimum shows the frame's own cost, the
    median what a loaded machine makes of it."""
    exe = os.path.join(bins, "bench_rooms_main")
    out = subprocess.run([exe, f"--benchmark_repetitions={max(3, rounds)}",
                          "--benchmark_report_aggregates_only=true",
                          "--benchmark_enable_random_interleaving=true"],
                         capture_output=True, text=True).stdout
    print(f"one main-screen frame, 200 room cards (medians and minimums of {max(3, rounds)})")
    found = {}
    for m in re.finditer(r"^(BM_\S+)_(median|min)\s+([\d.]+) (\w+)", out, re.M):
        found.setdefault(m.group(1), {})[m.group(2)] = (float(m.group(3)), m.group(4))
    for name, got in sorted(found.items()):
        median_value, unit = got.get("median", (float("nan"), ""))
        low = got.get("min", (float("nan"), ""))[0]
        print(f"  {name:<50} median {median_value:>9.3f} {unit}, min {low:>9.3f} {unit}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "../../build/release/bin"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("which", nargs="*", default=["cold", "warm", "rss", "server", "frame"])
    args = parser.parse_args()
    bins = os.path.abspath(args.bin)
    for tool in ("curl", "wrk", "/usr/bin/time"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: install it (scripts/deps.sh, kivo_bench_packages)")
    work = tempfile.mkdtemp(prefix="kivo-bench-")
    server = Server(os.path.join(bins, "kivo-server"))
    try:
        urls = start_pictures(get_json(server.url + "/app/loading"))
        if "cold" in args.which:
            bench_cold(bins, server, urls, args.rounds, work)
        if "warm" in args.which:
            bench_warm(bins, server, args.rounds, work)
        if "rss" in args.which:
            bench_rss(bins, server, args.rounds, work)
        if "server" in args.which:
            bench_server(server, args.rounds)
        if "frame" in args.which:
            bench_frame(bins, args.rounds)
        sys.stdout.flush()
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
