#!/usr/bin/env python3
"""Start-up and idle wait of the real main window beside the bare web view of the same stack.

    bench/startup.py BUILD [--pairs N] [--idle SECONDS] [--json FILE]

Runs the two programs of bench/startup alternately after a warm-up and prints the medians and their
ratios. Wall time is the child's own (wait4), so both sides are measured alike; memory is the resident and
the proportional memory of the whole process tree (the program and every engine process it starts), as
each program reads it when its page has loaded and again once the news line has arrived.
Everything runs on the offscreen platform against sites on 127.0.0.1.
"""
import argparse
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class News(BaseHTTPRequestHandler):
    def do_GET(self):
        body = "okНовость для замера;http://127.0.0.1/".encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def silent_site():
    """Accepts connections and never answers."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    held = []

    def accept():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            held.append(conn)

    threading.Thread(target=accept, daemon=True).start()
    return server


def run(cmd, env):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = p.stdout.read().decode()
    _, status, usage = os.wait4(p.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"{cmd[0]} failed with status {status}")
    figures = {}
    for word in out.split():
        if "=" in word:
            key, value = word.split("=", 1)
            figures[key] = float(value)
    return wall, figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--pairs", type=int, default=10)
    ap.add_argument("--idle", type=int, default=5)
    ap.add_argument("--idle-runs", type=int, default=3)
    ap.add_argument("--json")
    args = ap.parse_args()

    program = os.path.join(args.build, "bench", "startup", "startup_program")
    baseline = os.path.join(args.build, "bench", "startup", "startup_baseline")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")

    site = ThreadingHTTPServer(("127.0.0.1", 0), News)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    site_url = f"http://127.0.0.1:{site.server_port}"
    silent = silent_site()
    silent_url = f"http://127.0.0.1:{silent.getsockname()[1]}"

    work = tempfile.mkdtemp(prefix="vesko-bench-")
    try:
        folder = os.path.join(work, "program")
        os.makedirs(folder)
        with open(os.path.join(folder, "vesko.ini"), "w") as f:
            f.write("[profile]\nlevel=2\ncurator_email=c@example.org\ncredential=0A1B2C3D\n")
        # Warm-up; it also leaves the page file that the baseline shows.
        run([program, folder, site_url], env)
        page = os.path.join(work, "Level2.htm")
        shutil.copy(os.path.join(folder, "Level2.htm"), page)
        run([baseline, page], env)

        walls_p, walls_b, ratios = [], [], []
        for _ in range(args.pairs):
            wp, _ = run([program, folder, site_url], env)
            wb, _ = run([baseline, page], env)
            walls_p.append(wp); walls_b.append(wb)
            ratios.append(wp / wb)

        kinds = ["load_rss_kib", "load_pss_kib", "news_rss_kib", "news_pss_kib"]
        mem_p = {k: [] for k in kinds}
        mem_b = {k: [] for k in kinds}
        for _ in range(args.pairs):
            fp = run([program, folder, site_url, "--memory"], env)[1]
            fb = run([baseline, page, "--memory"], env)[1]
            for k in kinds:
                mem_p[k].append(fp[k]); mem_b[k].append(fb[k])

        idle_p, idle_b = [], []
        for _ in range(args.idle_runs):
            idle_p.append(run([program, folder, silent_url, "--idle", str(args.idle)], env)[1]["idle_cpu_ms"])
            idle_b.append(run([baseline, page, "--idle", str(args.idle)], env)[1]["idle_cpu_ms"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
        site.shutdown()
        silent.close()

    med = statistics.median
    result = [
        {"figure": "start-up: main window to loaded page, wall (ms, median of pairs)", "value": med(walls_p), "baseline": med(walls_b),
         "ratio": med(ratios), "goal": 1.05},
    ]
    names = {"load_rss_kib": "page loaded: resident memory of the process tree (KiB)",
             "load_pss_kib": "page loaded: proportional memory of the process tree (KiB)",
             "news_rss_kib": "news line arrived: resident memory of the process tree (KiB)",
             "news_pss_kib": "news line arrived: proportional memory of the process tree (KiB)"}
    for k in kinds:
        # Shared pages are split among all processes that map them, other programs' included: the ratio of
        # each pair, taken moments apart, is steadier than the ratio of the medians.
        result.append({"figure": names[k], "value": med(mem_p[k]), "baseline": med(mem_b[k]),
                       "ratio": med([p / b for p, b in zip(mem_p[k], mem_b[k])]), "goal": 1.05})
    result += [
        {"figure": f"idle: CPU in {args.idle} s of the news wait (ms, +10 ms slack each)", "value": med(idle_p), "baseline": med(idle_b),
         # A few milliseconds either way are noise, not spinning: both sides get the same 10 ms of slack.
         "ratio": (med(idle_p) + 10) / (med(idle_b) + 10), "goal": 1.2},
    ]
    for r in result:
        verdict = "met" if r["ratio"] <= r["goal"] else "NOT met"
        print(f"| {r['figure']} | {r['value']:.1f} | {r['baseline']:.1f} | {r['ratio']:.2f} | {verdict}, at most {r['goal']} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
