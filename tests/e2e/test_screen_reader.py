#!/usr/bin/python3
"""The real program as a screen reader reads it, over AT-SPI.

usage (inside scripts/run-with-atspi): test_screen_reader.py PROGRAM

Starts PROGRAM in a folder of its own, with a participant at level 1 who has five entries of level 1 and a
news site on 127.0.0.1, and reads it as Orca would: the level page's heading and first link for level 1 and
for "Начало", a link of the page activated, the news line, and the notice of "Моя сеть" as an alert.
Exits 0 when all holds, 1 with the failed check (and the tree it saw), 77 when pyatspi is missing.
Needs Debian's /usr/bin/python3, whose dist-packages hold pyatspi (python3-pyatspi).
"""
import http.server
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

try:
    import pyatspi
    from gi.repository import Atspi, GLib
except ImportError as e:
    print("test_screen_reader: SKIP: no pyatspi (apt-get install python3-pyatspi): %s" % e)
    sys.exit(77)

NEWS = "Открыт приём заявок на 3 уровень"
NOTICE = "Внимание!!! У вас достаточно средств для перехода на 2 уровень!!!"
DEADLINE = 10  # seconds for any one thing to show; a whole pass takes a few


class Failed(Exception):
    pass


def pump():
    # AT-SPI events arrive through GLib's main context.
    ctx = GLib.MainContext.default()
    while ctx.iteration(False):
        pass


def wait_for(what, probe, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        pump()
        try:
            found = probe()
        except Exception:  # a node that went away while it was read: read again
            found = None
        if found:
            return found
        if time.monotonic() >= end:
            raise Failed("did not see %s within %d s" % (what, deadline))
        time.sleep(0.05)


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def fresh(node):
    Atspi.Accessible.clear_cache(node)
    return node


def find(root, role, name=None, showing=True):
    for _, node in walk(fresh(root)):
        if node.getRoleName() != role or (name is not None and node.name != name):
            continue
        if showing and not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        return node
    return None


def tree(root):
    lines = []
    for depth, node in walk(fresh(root)):
        states = ",".join(sorted(pyatspi.stateToString(s) for s in node.getState().getStates()))
        desc = " desc=%r" % node.description if node.description else ""
        lines.append("%s%s %r%s [%s]" % ("  " * depth, node.getRoleName(), node.name, desc, states))
    return "\n".join(lines)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failed("%s %r offers no Press, only %r" % (node.getRoleName(), node.name, names))
    action.doAction(names.index("Press"))


def extents(node):
    return fresh(node).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def page(app):
    return find(app, "document web")


def check_page(app, title, heading, link):
    doc = wait_for("the page %r" % title, lambda: (d := page(app)) and d.name == title and d.childCount and d)
    got = (find(doc, "heading", showing=False), find(doc, "link", showing=False))
    if not got[0] or got[0].name != heading or not got[1] or got[1].name != link:
        raise Failed("page %r: first heading %r, first link %r; wanted %r and %r"
                     % (title, got[0] and got[0].name, got[1] and got[1].name, heading, link))
    print("ok: page %r: heading %r, first link %r" % (title, heading, link))
    return doc, got[1]


class NewsSite(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = ("ok" + NEWS + ";http://127.0.0.1/news").encode()
        self.send_response(200 if self.path == "/news.txt" else 404)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    program = sys.argv[1]
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), NewsSite)
    threading.Thread(target=site.serve_forever, daemon=True).start()

    root = tempfile.mkdtemp(prefix="zarnet-screen-reader.")
    folder = os.path.join(root, "folder")
    os.makedirs(folder)
    with open(os.path.join(folder, "vesko.ini"), "w") as f:
        f.write("[profile]\nlevel=1\n")
    with open(os.path.join(folder, "web.dat"), "wb") as f:
        f.write(b"".join(b'"%d",1\r\n' % i for i in range(1, 6)))
    env = dict(os.environ)
    for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name])
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
    env.pop("QT_LOGGING_RULES", None)

    names = []  # the news line's names as AT-SPI announced them
    def on_name(event):
        try:
            if event.source.getRoleName() == "link" and event.source.get_process_id() == proc.pid:
                names.append(event.source.name)
        except Exception:
            pass
    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")

    log = open(os.path.join(root, "program.log"), "w+b")  # a file: a full pipe would stop the program
    proc = subprocess.Popen([program, "--folder", folder, "--site", "http://127.0.0.1:%d" % site.server_port],
                            env=env, stdout=log, stderr=subprocess.STDOUT)
    app = None
    try:
        app = wait_for("the program on the desktop", lambda: next(
            (a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == proc.pid), None))

        # The participant's own level, then "Начало".
        doc, link = check_page(app, "1 уровень", "1 уровень", "Как вести учёт в программе")
        # The link activated as a screen reader does (Qt WebEngine offers no action on it): its section
        # comes to the top of the page.
        section = find(doc, "heading", "Как вести учёт в программе")
        before = extents(section).y - extents(doc).y
        if before < 40:
            raise Failed("the section %r is at the top already (%d px): no link to follow" % (section.name, before))
        e = extents(link)
        pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, pyatspi.MOUSE_B1C)
        wait_for("the section %r at the top after the link (it was %d px down)" % (section.name, before),
                 lambda: extents(section).y - extents(doc).y < min(before, 30))
        print("ok: the link took the page to its section")

        press(wait_for("the tab 'Начало'", lambda: find(app, "page tab", "Начало")))
        check_page(app, "Начало", "Начало: как устроен проект Zarnet", "Цены уровней")

        news = wait_for("the news line named by the news",
                        lambda: find(app, "link", NEWS))
        if news.description != "Информация:":
            raise Failed("the news line is described %r, not 'Информация:'" % news.description)
        wait_for("the news announced by its name", lambda: NEWS in names)
        print("ok: news line %r, described %r, announced %r" % (news.name, news.description, names))

        press(wait_for("the button 'Моя сеть'", lambda: find(app, "push button", "Моя сеть")))
        web = wait_for("the window 'Моя сеть'", lambda: next(
            (w for w in fresh(app) if w is not None and w.name == "Моя сеть"), None))
        alert = wait_for("the notice as an alert", lambda: find(web, "alert"))
        if alert.name != NOTICE:
            raise Failed("the alert says %r" % alert.name)
        for name in ("Участников в списке: 5", "Заработано в проекте Zarnet: 0.05 WMZ"):
            wait_for("a label %r" % name, lambda: find(web, "label", name))
        print("ok: alert %r; count and earnings read with their captions" % alert.name)
        press(find(web, "push button", "Закрыть"))
        wait_for("'Моя сеть' closed", lambda: not any(w is not None and w.name == "Моя сеть" for w in fresh(app)))
        return 0
    except Failed as failure:
        print("FAILED: %s" % failure)
        if app is not None:
            try:
                print(tree(app))
            except Exception as e:
                print("(no tree: %s)" % e)
        return 1
    finally:
        listener.deregister("object:property-change:accessible-name")
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if proc.returncode != 0:
            log.seek(0)
            print("the program ended with %s:\n%s" % (proc.returncode, log.read().decode(errors="replace")[-3000:]))
        log.close()
        site.shutdown()
        subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    sys.exit(main())
