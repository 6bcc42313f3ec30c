#!/usr/bin/env python3
"""Start-up, memory and the idle news wait of the real program beside the bare web view, in pairs.

    bench/startup.py BUILD [--pairs N] [--platforms xcb,offscreen] [--json FILE]
                     [--program-arg ARG]... [--program-env NAME=VALUE]... [--bare-env NAME=VALUE]...
                     [--news-type TYPE] [--subject program|bare]

The program is BUILD/zarnet-vesko as a participant starts it (--folder, --site of a site on 127.0.0.1); the
bare view (BUILD/bench/startup/bare_view) is the untuned web view of the same stack with the engine's
default flags, showing the same page and the same news line the plainest way. Both run as a normal user with
the web engine's sandbox on (as root: user 65534, with a home and runtime folder of its own), on an X
display of their own (Xvfb, "xcb") and on Qt's offscreen platform. Each pair runs both, in turns (the order
changes from pair to pair), after a warm-up; a figure's ratio is the median of the pairs' ratios.

Both are watched the same way from outside: a preloaded probe (libvesko_load_probe.so) says when the first
level page has loaded and when the news line has been shown; the memory is that of the whole process tree
(the program and every web engine process it starts), summed from /proc/PID/smaps_rollup, and its peak
over the first 5 s is read every 10 ms from /proc/PID/statm. A second run of each, against a site that holds
the news request open, gives the CPU time the tree spends in 5 s of that wait (per-thread schedstat).

Prints one markdown row per figure: figure, measured, baseline, ratio, goal; "NOT met" marks a missed goal
and makes the exit code 1. A run whose engine processes are not sandboxed, or a program that prints on the
terminal, ends the benchmark with a message.

What a flag or a variable gives: --program-arg=--webEngineArgs --program-arg=FLAG (or --program-env) on the
program; --subject bare measures the bare view with --program-env against the bare view as it is.
"""
import argparse
import ctypes
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "startup"))
import desktop  # noqa: E402

NEWS_TEXT = "Новость для замера"
PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")
PEAK_WINDOW_MS = 5000
NEWS_SETTLE_MS = 3000
IDLE_FROM_MS = 1000  # after the news request and the page, before the CPU is counted
IDLE_MS = 5000
RUN_LIMIT_MS = 40000
# The news wait costs both sides a few milliseconds in 5 s, nearly all of it the web engine's own (its
# renderer and compositor wake about ten times a second), and the two differ by a millisecond either way from
# run to run. The program may spend this much more than the bare view before its ratio passes 1.
CPU_ALLOWANCE_MS = 2

# Goals per platform: the most each ratio may be (None: shown, no goal).
GOALS = {
    "xcb": {"startup": 0.70, "rss_load": 0.93, "anon_load": 0.85, "rss_news": 0.93, "anon_news": 0.85,
            "peak": 0.95, "cpu": 1.0, "pss_news": None},
    "offscreen": {"startup": 1.05, "rss_load": 1.05, "anon_load": 1.05, "rss_news": 1.05, "anon_news": 1.05,
                  "peak": 1.05, "cpu": 1.05, "pss_news": None},
}
PLATFORM_NAMES = {"xcb": "X display", "offscreen": "offscreen"}
FIGURES = [
    ("startup", "start-up: process start to level page loaded (ms)"),
    ("rss_load", "page loaded: resident memory of the process tree (KiB)"),
    ("anon_load", "page loaded: anonymous memory of the process tree (KiB)"),
    ("rss_news", "news shown + 3 s: resident memory of the process tree (KiB)"),
    ("anon_news", "news shown + 3 s: anonymous memory of the process tree (KiB)"),
    ("pss_news", "news shown + 3 s: proportional memory of the process tree (KiB)"),
    ("peak", "first 5 s: peak resident memory of the process tree (KiB)"),
    ("cpu", f"news wait: CPU of the process tree in 5 s (ms; ratio to the bare view's + {CPU_ALLOWANCE_MS} ms)"),
]


def now_ms():
    return time.monotonic() * 1000


# ------------------------------------------------------------------------------------------------ /proc

def children(pid):
    out = []
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/children") as f:
                    out.extend(int(x) for x in f.read().split())
            except OSError:
                pass
    except OSError:
        pass
    return out


def tree(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children(p))
    return out


def resident_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/statm") as f:
                total += int(f.read().split()[1]) * PAGE_KIB
        except (OSError, IndexError, ValueError):
            pass
    return total


class Unreadable(Exception):
    pass


def sandbox_problem(pids):
    """Why the tree does not run with the web engine's sandbox, or None: some engine process must be under
    seccomp-bpf (the renderer), and none may have been told --no-sandbox."""
    filtered = False
    for p in pids:
        try:
            with open(f"/proc/{p}/cmdline", "rb") as f:
                # The engine rewrites its processes' titles: the arguments may come as one string.
                if b"--no-sandbox" in f.read():
                    return f"process {p} runs with --no-sandbox"
            with open(f"/proc/{p}/status") as f:
                filtered |= any(line.split() == ["Seccomp:", "2"] for line in f)
        except OSError:
            continue
    return None if filtered else "no engine process is under seccomp-bpf"


def rollup(pids):
    """Summed Rss, Anonymous and Pss (KiB) of the processes, and how many there were."""
    keys = {"Rss:": "rss", "Anonymous:": "anon", "Pss:": "pss"}
    total = {"rss": 0, "anon": 0, "pss": 0, "procs": 0}
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                text = f.read()
        except FileNotFoundError:
            continue  # gone meanwhile
        except PermissionError:
            raise Unreadable(f"the memory of process {p} cannot be read (a sandboxed engine process is readable "
                             "by root only: run the benchmark as root)")
        total["procs"] += 1
        for line in text.splitlines():
            parts = line.split()
            if parts and parts[0] in keys:
                total[keys[parts[0]]] += int(parts[1])
    return total


def cpu_by_thread(pids):
    """CPU time so far (ms) of every thread of the processes, by (pid, tid), and the time of children each
    process has reaped."""
    threads, reaped = {}, {}
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                s = f.read()
            fields = s[s.rindex(")") + 2:].split()
            reaped[p] = (int(fields[13]) + int(fields[14])) * TICK_MS
            for tid in os.listdir(f"/proc/{p}/task"):
                try:
                    with open(f"/proc/{p}/task/{tid}/schedstat") as f:
                        threads[(p, int(tid))] = int(f.read().split()[0]) / 1e6
                except OSError:
                    pass
        except (OSError, ValueError, IndexError):
            pass
    return threads, reaped


def cpu_between(before, after):
    """The CPU time spent between two readings: each thread's own growth (a thread born meanwhile counts
    whole), and what the processes reaped meanwhile."""
    t0, r0 = before
    t1, r1 = after
    spent = sum(v - t0.get(k, 0.0) for k, v in t1.items())
    spent += sum(v - r0.get(p, 0.0) for p, v in r1.items() if p in r0)
    return spent


# ------------------------------------------------------------------------------------------------ sites

class NewsSite:
    """Answers /news.txt with one news line."""

    def __init__(self, content_type):
        body = f"ok{NEWS_TEXT};http://127.0.0.1/".encode()
        if content_type.startswith("text/html"):
            body = f"<html><body>ok{NEWS_TEXT};http://127.0.0.1/</body></html>".encode()

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path != "/news.txt":
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_port}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class HoldingSite:
    """Takes every connection and never answers: the news wait. Remembers when each came."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.url = f"http://127.0.0.1:{self.sock.getsockname()[1]}"
        self.lock = threading.Lock()
        self.held, self.arrivals = [], []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with self.lock:
                self.arrivals.append(now_ms())
                self.held.append(conn)

    def first_arrival_after(self, t):
        with self.lock:
            return next((a for a in self.arrivals if a >= t), None)

    def release(self):
        with self.lock:
            for conn in self.held:
                conn.close()
            self.held.clear()

    def stop(self):
        self.release()
        self.sock.close()


# ------------------------------------------------------------------------------------------------ runs

class Failed(Exception):
    pass


libc = ctypes.CDLL(None, use_errno=True)
PR_SET_CHILD_SUBREAPER = 36


class Bench:
    def __init__(self, args, work):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.program = os.path.join(self.build, "zarnet-vesko")
        self.bare = os.path.join(self.build, "bench", "startup", "bare_view")
        self.probe = os.path.join(self.build, "bench", "startup", "libvesko_load_probe.so")
        for f in (self.program, self.bare, self.probe):
            if not os.path.exists(f):
                raise Failed(f"{f} is missing: build BUILD with -DVESKO_BUILD_BENCH=ON")
        # Engine processes whose parent ends are handed to us, and reaped here.
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.user = desktop.User(work)
        self.folder = self.user.own_folder(os.path.join(work, "program"))
        ini = os.path.join(self.folder, "vesko.ini")
        with open(ini, "w") as f:
            f.write("[profile]\nlevel=2\ncurator_email=c@example.org\ncredential=0A1B2C3D\n")
        self.user.own_file(ini)
        self.page_folder = self.user.own_folder(os.path.join(work, "page"), 0o755)
        self.page = os.path.join(self.page_folder, "Level2.htm")
        self.news_site = NewsSite(args.news_type)
        self.holding_site = HoldingSite()
        self.bus = desktop.SessionBus(self.user)
        self.x = None
        self.work = work

    def close(self):
        if self.x:
            self.x.stop()
        self.bus.stop()
        self.news_site.stop()
        self.holding_site.stop()

    def environment(self, platform, side):
        env = self.user.environment(self.bus.environment())
        if platform == "xcb":
            env.update(self.x.environment())
        else:
            env["QT_QPA_PLATFORM"] = "offscreen"
        extra = self.args.program_env if side == "program" else self.args.bare_env
        env.update(dict(e.split("=", 1) for e in extra))
        return env

    def command(self, side, site, warm_up=False):
        if side == "program" and (warm_up or self.args.subject == "program"):
            return [self.program, "--folder", self.folder, "--site", site] + self.args.program_arg
        return [self.bare, self.page, site]

    def run(self, platform, side, kind, warm_up=False):
        """One run: kind "memory" against the answering site, "idle" against the holding one."""
        site = self.news_site if kind == "memory" else self.holding_site
        env = self.environment(platform, side)
        r, w = os.pipe()
        env.update(LD_PRELOAD=self.probe, VESKO_PROBE_FD=str(w), VESKO_PROBE_NEWS=NEWS_TEXT)
        output = open(os.path.join(self.work, "output.txt"), "w+")
        start = now_ms()
        proc = self.user.popen(self.command(side, site.url, warm_up), env, pass_fds=(w,), stdout=output,
                               stderr=output)
        os.close(w)
        events = {}

        def read_probe():
            with os.fdopen(r) as f:
                for line in f:
                    what, _, value = line.strip().partition(" ")
                    events.setdefault(what, float(value))

        reader = threading.Thread(target=read_probe, daemon=True)
        reader.start()
        res = {"side": side, "kind": kind}
        pids, seen = [proc.pid], set()
        peak, last_tree = 0, 0.0
        cpu0 = cpu_from = None
        try:
            while True:
                t = now_ms()
                if t - last_tree >= 50:
                    pids = tree(proc.pid)
                    seen.update(pids)
                    last_tree = t
                if t - start <= PEAK_WINDOW_MS:
                    peak = max(peak, resident_kib(pids))
                loaded = events.get("page_loaded")
                if loaded is not None and "load" not in res:
                    pids = tree(proc.pid)
                    res["load"] = rollup(pids)
                    res["startup"] = loaded - start
                    problem = sandbox_problem(pids)
                    if problem:
                        raise Failed(f"{side}: the web engine's sandbox is off ({problem})")
                if kind == "memory":
                    news = events.get("news_shown")
                    if news is not None and "news" not in res and t >= news + NEWS_SETTLE_MS:
                        res["news"] = rollup(tree(proc.pid))
                    if "news" in res and "load" in res and t >= start + PEAK_WINDOW_MS:
                        break
                else:
                    arrival = site.first_arrival_after(start)
                    if cpu_from is None and arrival is not None and loaded is not None:
                        cpu_from = max(arrival, loaded) + IDLE_FROM_MS
                    if cpu_from is not None and cpu0 is None and t >= cpu_from:
                        cpu0 = cpu_by_thread(tree(proc.pid))
                    if cpu0 is not None and t >= cpu_from + IDLE_MS:
                        res["cpu"] = cpu_between(cpu0, cpu_by_thread(tree(proc.pid)))
                        if "load" in res and t >= start + PEAK_WINDOW_MS:
                            break
                if proc.poll() is not None:
                    raise Failed(f"{side} ended by itself (status {proc.returncode})")
                if t - start > RUN_LIMIT_MS:
                    raise Failed(f"{side} did not get there within {RUN_LIMIT_MS / 1000:.0f} s: {sorted(events)}")
                time.sleep(0.01)
            res["peak"] = peak
        finally:
            self.end(proc, seen)
            site_release = getattr(site, "release", None)
            if site_release:
                site_release()
            reader.join(2)
            output.seek(0)
            res["output"] = output.read()
            output.close()
        if side == "program" and self.args.subject == "program" and res["output"].strip():
            raise Failed(f"the program printed on the terminal:\n{res['output']}")
        return res

    def end(self, proc, seen):
        """SIGTERM as a desktop's logout sends it; then every process of the run is reaped (the engine's
        own come to us when their parent has gone)."""
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                raise Failed("did not end within 20 s of SIGTERM")
        left = set(seen) - {proc.pid}
        deadline = time.monotonic() + 10
        while left and time.monotonic() < deadline:
            for p in list(left):
                try:
                    done, _ = os.waitpid(p, os.WNOHANG)
                except ChildProcessError:  # not ours: its own parent reaps it
                    done = p if not os.path.exists(f"/proc/{p}") else 0
                if done:
                    left.discard(p)
            time.sleep(0.02)
        for p in left:  # never leave a run's process behind
            try:
                os.kill(p, signal.SIGKILL)
                os.waitpid(p, 0)
            except (ProcessLookupError, ChildProcessError):
                pass

    def prepare_page(self, platform):
        """A warm-up run of the program leaves the page file the bare view shows."""
        self.run(platform, "program", "memory", warm_up=True)
        shutil.copy(os.path.join(self.folder, "Level2.htm"), self.page)
        os.chmod(self.page, 0o644)
        self.run(platform, "bare", "memory")

    def pairs(self, platform):
        if platform == "xcb":
            self.x = desktop.Xvfb(self.user, self.work)
        try:
            self.prepare_page(platform)
            runs = []
            for i in range(self.args.pairs):
                order = ["program", "bare"] if i % 2 == 0 else ["bare", "program"]
                pair = {}
                for kind in ("memory", "idle"):
                    for side in order:
                        pair[(side, kind)] = self.run(platform, side, kind)
                runs.append(pair)
                p, b = pair[("program", "memory")], pair[("bare", "memory")]
                print(f"{platform} pair {i + 1}: start-up {p['startup']:.0f}/{b['startup']:.0f} ms, "
                      f"RSS +3 s {p['news']['rss'] / 1024:.0f}/{b['news']['rss'] / 1024:.0f} MiB, "
                      f"anonymous {p['news']['anon'] / 1024:.0f}/{b['news']['anon'] / 1024:.0f} MiB, "
                      f"peak {p['peak'] / 1024:.0f}/{b['peak'] / 1024:.0f} MiB, "
                      f"CPU {pair[('program', 'idle')]['cpu']:.1f}/{pair[('bare', 'idle')]['cpu']:.1f} ms, "
                      f"processes {p['news']['procs']}/{b['news']['procs']}", file=sys.stderr, flush=True)
            return runs
        finally:
            if self.x:
                self.x.stop()
                self.x = None


def values(pair, side, key):
    """The figure of one side of a pair; start-up is measured in both runs of the pair."""
    m, i = pair[(side, "memory")], pair[(side, "idle")]
    if key == "startup":
        return [m["startup"], i["startup"]]
    if key == "cpu":
        return [i["cpu"]]
    if key == "peak":
        return [m["peak"]]
    what, when = key.split("_")
    return [m[when][what]]


def summary(platform, runs):
    rows = []
    for key, name in FIGURES:
        prog, bare, ratios = [], [], []
        for pair in runs:
            p, b = values(pair, "program", key), values(pair, "bare", key)
            prog += p
            bare += b
            allowance = CPU_ALLOWANCE_MS if key == "cpu" else 0
            ratios += [x / (y + allowance) for x, y in zip(p, b)]
        rows.append({"figure": f"{PLATFORM_NAMES[platform]}, {name}", "key": key, "platform": platform,
                     "value": statistics.median(prog), "baseline": statistics.median(bare),
                     "ratio": statistics.median(ratios), "goal": GOALS[platform][key]})
    procs_p = statistics.median(pair[("program", "memory")]["news"]["procs"] for pair in runs)
    procs_b = statistics.median(pair[("bare", "memory")]["news"]["procs"] for pair in runs)
    rows.append({"figure": f"{PLATFORM_NAMES[platform]}, news shown + 3 s: processes in the tree", "key": "procs",
                 "platform": platform, "value": procs_p, "baseline": procs_b, "ratio": procs_p / procs_b,
                 "goal": None})
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--pairs", type=int, default=10)
    ap.add_argument("--platforms", default="xcb,offscreen")
    ap.add_argument("--json")
    ap.add_argument("--program-arg", action="append", default=[], help="one more argument for the program")
    ap.add_argument("--program-env", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--bare-env", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--news-type", default="text/plain; charset=utf-8", help="Content-Type of the news")
    ap.add_argument("--subject", choices=["program", "bare"], default="program",
                    help="what is measured against the bare view: the program, or the bare view itself with "
                         "--program-env (to see what a flag or variable does alone)")
    args = ap.parse_args()
    platforms = args.platforms.split(",")
    missing = desktop.missing_tools() if "xcb" in platforms else []
    if missing:
        sys.exit(f"bench/startup.py: missing {', '.join(missing)} (scripts/install-deps test)")

    work = desktop.work_folder()
    rows = []
    try:
        bench = Bench(args, work)
        try:
            for platform in platforms:
                rows += summary(platform, bench.pairs(platform))
        finally:
            bench.close()
    except (Failed, Unreadable) as e:
        sys.exit(f"bench/startup.py: {e}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for r in rows:
        if r["goal"] is None:
            verdict = "no goal"
        else:
            verdict = f"{'met' if r['ratio'] <= r['goal'] else 'NOT met'}, at most {r['goal']:.2f}"
        print(f"| {r['figure']} | {r['value']:.1f} | {r['baseline']:.1f} | {r['ratio']:.2f} | {verdict} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)
    return 1 if any(r["goal"] is not None and r["ratio"] > r["goal"] for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
