"""A participant's desktop for the start-up pairs: a normal user with a home and a runtime folder of its own,
an X display of its own (Xvfb, with an access cookie) and a session bus of its own.

Started as root, the programs run as user 65534 (nobody): the web engine keeps its sandbox only for a user
other than root. Started as anyone else, they run as that user.
"""
import os
import pwd
import secrets
import shutil
import subprocess
import tempfile

NOBODY = 65534


class User:
    """The user the programs run as, with HOME and XDG_RUNTIME_DIR (0700, its own) under a fresh folder."""

    def __init__(self, work):
        if os.geteuid() == 0:
            self.uid, self.gid = NOBODY, NOBODY
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
        self.name = pwd.getpwuid(self.uid).pw_name
        self.home = os.path.join(work, "home")
        self.runtime = os.path.join(self.home, "run")
        for d in (self.home, self.runtime):
            self.own_folder(d)

    def own_folder(self, path, mode=0o700):
        os.makedirs(path, exist_ok=True)
        if os.geteuid() == 0:
            os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)
        return path

    def own_file(self, path, mode=0o600):
        if os.geteuid() == 0:
            os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)

    def popen(self, cmd, env, **kw):
        """Starts cmd as the user, in a process group of its own, without supplementary groups."""
        if os.geteuid() == 0:
            kw.update(user=self.uid, group=self.gid, extra_groups=[])
        return subprocess.Popen(cmd, env=env, cwd=self.home, process_group=0, **kw)

    def environment(self, extra=None):
        """What a login session gives a program, and nothing of the harness's own (no root HOME, no sandbox
        switch, no Qt or Chromium variables)."""
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "USER": self.name,
            "LOGNAME": self.name,
            "LANG": "C.UTF-8",
        }
        env.update(extra or {})
        return env


def _read_line(fd):
    """One line from a pipe that a child writes once it is ready; empty when it ended first."""
    buf = b""
    while not buf.endswith(b"\n"):
        chunk = os.read(fd, 256)
        if not chunk:
            break
        buf += chunk
    os.close(fd)
    return buf.decode().strip()


def _end(proc):
    """Ends a server of the desktop: SIGTERM, and SIGKILL after 10 s."""
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Xvfb:
    """An X server of its own. Clients need its cookie: the user gets a copy of it (0600) for XAUTHORITY."""

    def __init__(self, user, work):
        self.cookie = secrets.token_hex(16)
        server_auth = os.path.join(work, "server.xauth")
        # The server takes every cookie of its file, whatever display an entry names.
        subprocess.run(["xauth", "-q", "-f", server_auth, "add", ":0", ".", self.cookie], check=True,
                       stderr=subprocess.DEVNULL)
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-auth", server_auth],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = _read_line(r)
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.xauthority = os.path.join(user.home, ".Xauthority")
        subprocess.run(["xauth", "-q", "-f", self.xauthority, "add", self.display, ".", self.cookie], check=True,
                       stderr=subprocess.DEVNULL)
        user.own_file(self.xauthority)

    def environment(self):
        return {"DISPLAY": self.display, "XAUTHORITY": self.xauthority}

    def stop(self):
        _end(self.proc)


class SessionBus:
    """A session D-Bus of the user's own, as a desktop session has. Without one, the first Qt program would
    start one itself (dbus-launch) that outlives the run."""

    def __init__(self, user):
        r, w = os.pipe()
        self.proc = user.popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={w}"],
                               user.environment(), pass_fds=(w,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        os.close(w)
        self.address = _read_line(r)
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def stop(self):
        _end(self.proc)


def missing_tools():
    return [t for t in ("Xvfb", "xauth", "dbus-daemon") if shutil.which(t) is None]


def work_folder():
    """A folder the user can reach: created 0711 so that a user other than the harness's may enter it."""
    work = tempfile.mkdtemp(prefix="vesko-bench-")
    os.chmod(work, 0o711)
    return work
