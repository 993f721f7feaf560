#!/usr/bin/python3
"""The plant's page in a real browser (headless chromium through chromedriver): three stations on
one private PostgreSQL, each on a machine marquill-sim plays; the page of one of them lists all
three with their state, count and label, each leading to its own station's page, for a viewer's
token; two print, and their counts move without a reload; one killed with SIGKILL shows as lost
within 20 s.

usage: plant_browser_test.py BIN_DIR. Exits 77 (skipped) when the browser, its driver or
PostgreSQL is missing."""
import glob
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

BIN = sys.argv[1] if len(sys.argv) > 1 else sys.exit("usage: plant_browser_test.py BIN_DIR")

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(77)
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
BROWSER = shutil.which("chromium") or "/usr/bin/chromium"
if not (os.path.exists(DRIVER) and os.path.exists(BROWSER)):
    print("SKIP: chromium or chromedriver is not installed")
    sys.exit(77)
PG = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
if not PG:
    print("SKIP: PostgreSQL is not installed (initdb not found)")
    sys.exit(77)
PG_BIN = os.path.dirname(PG[-1])


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, cond, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        got = cond()
        if got:
            return got
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Postgres:
    """A private server on a Unix socket in a folder of its own (run as nobody when we are root)."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="marquill-pg-")
        os.chmod(self.dir, 0o755)
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["runuser", "-u", "nobody", "--"]
        subprocess.run(self.as_user + [PG_BIN + "/initdb", "-A", "trust", "-U", "marquill", "-E", "UTF8", "--no-sync",
                                       "-D", self.dir + "/data"], check=True, capture_output=True)
        subprocess.run(self.as_user + [PG_BIN + "/pg_ctl", "-w", "-D", self.dir + "/data", "-l", self.dir + "/server.log",
                                       "-o", f"-k {self.dir} -c listen_addresses='' -c max_connections=100", "start"],
                       check=True, capture_output=True)
        subprocess.run([PG_BIN + "/createdb", "-h", self.dir, "-U", "marquill", "plant"], check=True, capture_output=True)
        self.url = f"postgresql:///plant?host={self.dir}&user=marquill"

    def stop(self):
        subprocess.run(self.as_user + [PG_BIN + "/pg_ctl", "-w", "-m", "immediate", "-D", self.dir + "/data", "stop"],
                       capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def browser():
    o = Options()
    o.binary_location = BROWSER
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1280,800",
              "--lang=zh-CN"):
        o.add_argument(a)
    o.add_experimental_option("prefs", {"intl.accept_languages": "zh-CN"})
    return webdriver.Chrome(service=Service(DRIVER), options=o)


def api(port, token, method, path, body=None):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method,
                                 data=None if body is None else json.dumps(body).encode(),
                                 headers={"Authorization": "Bearer " + token, "Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=30) as r:
        return json.loads(r.read() or b"null")


def main():
    work = tempfile.mkdtemp(prefix="marquill-plant-")
    procs, drivers, pg = [], [], None
    try:
        pg = Postgres()
        env = dict(os.environ, XDG_CONFIG_HOME=work + "/config", XDG_STATE_HOME=work + "/state",
                   XDG_RUNTIME_DIR=work + "/run")
        env.pop("MARQUILL_STORE", None)
        for d in ("config", "state", "run", "labels"):
            os.makedirs(os.path.join(work, d))
        os.chmod(work + "/run", 0o700)
        r = subprocess.run([BIN + "/marquill-cli", "store", "init", pg.url], env=env, capture_output=True, text=True)
        if r.returncode != 0:
            fail("store init: " + r.stdout + r.stderr)
        r = subprocess.run([BIN + "/marquill-cli", "example", "--field", "lot", work + "/labels/demo.hd"], env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail("no example label: " + r.stdout + r.stderr)

        stations = []
        for k in (1, 2, 3):
            out = open(f"{work}/sim{k}.out", "w+")
            sim = subprocess.Popen([BIN + "/marquill-sim", "--trigger-ms", "100", "--wait-for-data"], stdout=out,
                                   stderr=subprocess.STDOUT, env=env)
            procs.append(sim)

            def ready(out=out):
                out.seek(0)
                text = out.read()
                m = re.search(r"^MARQUILL_PORTS=(\S+)", text, re.M)
                return m.group(1) if m and re.search(r"^ready", text, re.M) else None

            ports = wait_for("simulator %d" % k, ready, 20)
            port = free_port()
            conf = f"{work}/station{k}.conf"
            with open(conf, "w") as f:
                f.write(f"LabelFolder={work}/labels\nHttpListen=127.0.0.1:{port}\nLineListen=127.0.0.1:0\n"
                        f"TokensFile={work}/tokens\nStore={pg.url}\nStation=line{k}\n")
            stations.append({"conf": conf, "port": port, "env": dict(env, MARQUILL_PORTS=ports), "name": f"line{k}"})

        def token(name, role):
            r = subprocess.run([BIN + "/marquill-station", "--config", stations[0]["conf"], "token", "add", name,
                                "--role", role], env=env, capture_output=True, text=True)
            if r.returncode != 0:
                fail("token add: " + r.stdout + r.stderr)
            return r.stdout.strip().splitlines()[-1]

        viewer, operator, designer = token("office", "viewer"), token("line", "operator"), token("lead", "designer")
        for s in stations:
            s["log"] = open(f"{work}/{s['name']}.log", "w+")
            s["proc"] = subprocess.Popen([BIN + "/marquill-station", "--config", s["conf"]], stdout=s["log"],
                                         stderr=subprocess.STDOUT, env=s["env"])
            procs.append(s["proc"])
        for s in stations:
            def listening(s=s):
                try:
                    with socket.create_connection(("127.0.0.1", s["port"]), timeout=1):
                        return True
                except OSError:
                    return False
            wait_for(s["name"] + " to listen", lambda: listening() or s["proc"].poll() is not None, 30)
            if s["proc"].poll() is not None:
                s["log"].seek(0)
                fail(s["name"] + " did not start: " + s["log"].read())

        # Two stations print, the third stays idle.
        for s in stations[:2]:
            api(s["port"], designer, "POST", "/api/job/select", {"label": "demo.hd"})
            api(s["port"], operator, "PUT", "/api/fields/lot", {"value": "L" + s["name"]})
            api(s["port"], operator, "POST", "/api/job/start", {"prints": 0})

        d = browser()
        drivers.append(d)
        d.get(f"http://127.0.0.1:{stations[0]['port']}/plant")
        d.find_element(By.ID, "token").send_keys(viewer)
        d.find_element(By.ID, "login").click()
        wait = WebDriverWait(d, 60)

        # A tile as the page shows it now, read in one go: the grid is drawn anew with every plant.
        def tile(name):
            return d.execute_script("""
                const t = document.querySelector('.tile[data-station="' + arguments[0] + '"]');
                if (!t) return null;
                const text = (sel) => (t.querySelector(sel) || {}).textContent;
                return {cls: t.className, state: text('.tile-state'), label: text('.tile-label'),
                        count: parseInt(text('.tile-count') || '0', 10), href: t.getAttribute('href') || ''};""", name)

        wait.until(lambda d: all(tile(s["name"]) for s in stations))
        if d.find_element(By.ID, "plant").get_attribute("data-stations") != "3":
            fail("the plant lists " + d.find_element(By.ID, "plant").get_attribute("data-stations") + " stations")
        wait.until(lambda d: "printing" in tile("line1")["cls"] and "printing" in tile("line2")["cls"])
        if tile("line1")["state"] != "打印中":
            fail("a printing station's tile says " + tile("line1")["state"])
        if "idle" not in tile("line3")["cls"]:
            fail("the idle station's tile is " + tile("line3")["cls"])
        if tile("line2")["label"] != "demo.hd":
            fail("the label is not shown: " + str(tile("line2")))
        if f":{stations[1]['port']}/" not in tile("line2")["href"]:
            fail("line2's tile does not lead to its own page: " + tile("line2")["href"])
        # The counts move without a reload.
        first = tile("line1")["count"]
        wait.until(lambda d: tile("line1")["count"] > first + 3)

        # One station dies without a word: lost within 20 s.
        stations[2]["proc"].send_signal(signal.SIGKILL)
        killed = time.monotonic()
        WebDriverWait(d, 20).until(lambda d: "lost" in tile("line3")["cls"])
        took = time.monotonic() - killed
        if tile("line3")["state"] != "失联":
            fail("a lost station's tile says " + tile("line3")["state"])
        print(f"line3 shown as lost {took:.1f} s after its SIGKILL")
        # A viewer may look, not act.
        try:
            api(stations[0]["port"], viewer, "POST", "/api/job/stop")
            fail("a viewer's token stopped a job")
        except urllib.error.HTTPError as e:
            if e.code != 403:
                fail(f"a viewer's stop was answered {e.code}")
        for s in stations[:2]:
            api(s["port"], operator, "POST", "/api/job/stop")
        print("PASS")
    finally:
        for d in drivers:
            d.quit()
        for p in procs:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        if pg:
            pg.stop()
        shutil.rmtree(work, ignore_errors=True)


main()
