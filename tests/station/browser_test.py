#!/usr/bin/python3
"""The station's page in a real browser (headless chromium through chromedriver): log in with a
token, select the example label, set the lot, start on a machine marquill-sim plays, see the
count reach 5, stop; marquill-station as it is installed, with its configuration file; every print the simulator saved carries the lot in its barcode. Then the
page in English, and at a panel PC's and a phone's size without a sideways scroll.

usage: browser_test.py BIN_DIR. Exits 77 (skipped) when the browser or its driver is missing."""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1] if len(sys.argv) > 1 else sys.exit("usage: browser_test.py BIN_DIR")
LOT = "L2027-0103"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(77)
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
BROWSER = shutil.which("chromium") or "/usr/bin/chromium"
if not (os.path.exists(DRIVER) and os.path.exists(BROWSER)):
    print("SKIP: chromium or chromedriver is not installed")
    sys.exit(77)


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


def browser(lang, width, height):
    o = Options()
    o.binary_location = BROWSER
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              f"--window-size={width},{height}", f"--lang={lang}"):
        o.add_argument(a)
    o.add_experimental_option("prefs", {"intl.accept_languages": lang})
    return webdriver.Chrome(service=Service(DRIVER), options=o)


def main():
    work = tempfile.mkdtemp(prefix="marquill-browser-")
    procs = []
    drivers = []
    try:
        env = dict(os.environ, XDG_CONFIG_HOME=work + "/config", XDG_STATE_HOME=work + "/state",
                   XDG_RUNTIME_DIR=work + "/run")
        env.pop("MARQUILL_STORE", None)
        for d in ("config", "state", "run", "prints", "labels"):
            os.makedirs(os.path.join(work, d))
        os.chmod(work + "/run", 0o700)

        sim_out = open(work + "/sim.out", "w+")
        sim = subprocess.Popen([BIN + "/marquill-sim", "--trigger-ms", "100", "--wait-for-data", "--save",
                                work + "/prints"], stdout=sim_out, stderr=subprocess.STDOUT, env=env)
        procs.append(sim)

        def sim_ready():
            sim_out.seek(0)
            text = sim_out.read()
            m = re.search(r"^MARQUILL_PORTS=(\S+)", text, re.M)
            return m.group(1) if m and re.search(r"^ready", text, re.M) else None

        env["MARQUILL_PORTS"] = wait_for("the simulator", sim_ready, 20)

        label = work + "/labels/demo.hd"
        r = subprocess.run([BIN + "/marquill-cli", "example", "--field", "lot", label], env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail("no example label: " + r.stdout + r.stderr)

        port = free_port()
        conf = work + "/station.conf"
        with open(conf, "w") as f:
            f.write(f"[Station]\nLabelFolder = {work}/labels\nStore = sqlite:{work}/station.db\nStation = browser\n"
                    f"Ports = {env['MARQUILL_PORTS']}\nHttpListen = 127.0.0.1:{port}\nLineListen = 127.0.0.1:0\n"
                    f"TokensFile = {work}/tokens\n")
        r = subprocess.run([BIN + "/marquill-station", "--config", conf, "token", "add", "lead", "--role", "admin"],
                           env=env, capture_output=True, text=True)
        if r.returncode != 0 or not r.stdout.strip():
            fail("token add: " + r.stdout + r.stderr)
        token = r.stdout.strip().splitlines()[-1]
        if token in open(work + "/tokens").read():
            fail("the tokens file holds the token itself")

        station_log = open(work + "/station.log", "w+")
        station = subprocess.Popen([BIN + "/marquill-station", "--config", conf], stdout=station_log,
                                   stderr=subprocess.STDOUT, env=env)
        procs.append(station)

        def listening():
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    return True
            except OSError:
                return station.poll() is None and False

        if not wait_for("the station to listen", lambda: listening() or station.poll() is not None, 30) or \
                station.poll() is not None:
            station_log.seek(0)
            fail("the station did not start: " + station_log.read())
        url = f"http://127.0.0.1:{port}/"

        # Chinese, on a panel PC's screen.
        d = browser("zh-CN", 1280, 800)
        drivers.append(d)
        d.get(url)
        if d.find_element(By.ID, "login").text != "登录":
            fail("the page is not in Chinese: " + d.find_element(By.ID, "login").text)
        d.find_element(By.ID, "token").send_keys(token)
        d.find_element(By.ID, "login").click()
        wait = WebDriverWait(d, 60)
        wait.until(lambda d: d.find_element(By.ID, "main").is_displayed())
        wait.until(lambda d: d.find_element(By.ID, "state").text == "空闲")
        if "lead" not in d.find_element(By.ID, "who").text:
            fail("who is logged in is not shown")
        # The token is kept for the tab only.
        if d.execute_script("return sessionStorage.getItem('marquill-token')") != token or \
                d.execute_script("return localStorage.length") != 0:
            fail("the token is not kept in the tab's session storage alone")

        wait.until(lambda d: "demo.hd" in [o.text for o in Select(d.find_element(By.ID, "labels")).options])
        Select(d.find_element(By.ID, "labels")).select_by_visible_text("demo.hd")
        d.find_element(By.ID, "select").click()
        wait.until(lambda d: d.find_element(By.ID, "label-name").text == "demo.hd")

        d.find_element(By.ID, "new-field-name").send_keys("lot")
        d.find_element(By.ID, "new-field-value").send_keys(LOT)
        d.find_element(By.CSS_SELECTOR, "#new-field button").click()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, 'input[data-field="lot"]') and
                   d.find_element(By.CSS_SELECTOR, 'input[data-field="lot"]').get_attribute("value") == LOT)
        wait.until(lambda d: "1" in d.find_element(By.ID, "field-error").text)  # from print 1 on
        wait.until(lambda d: d.execute_script(
            "const i = document.getElementById('preview'); return !i.hidden && i.complete && i.naturalWidth > 0"))

        # Five prints; the confirmation first.
        d.find_element(By.ID, "prints").clear()
        d.find_element(By.ID, "prints").send_keys("5")
        d.find_element(By.ID, "start").click()
        wait.until(lambda d: d.find_element(By.ID, "confirm").is_displayed())
        if "demo.hd" not in d.find_element(By.ID, "confirm-text").text or "5" not in d.find_element(By.ID, "confirm-text").text:
            fail("the confirmation does not name the label and the count: " + d.find_element(By.ID, "confirm-text").text)
        d.find_element(By.ID, "confirm-yes").click()
        wait.until(lambda d: d.find_element(By.ID, "count").text == "5")
        wait.until(lambda d: d.find_element(By.ID, "state").text == "空闲")
        if not d.find_elements(By.CSS_SELECTOR, "#machines tbody tr"):
            fail("no machine is shown")
        wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#prints-table tbody tr")) >= 5)
        if d.execute_script("return document.documentElement.scrollWidth > window.innerWidth"):
            fail("the page scrolls sideways at 1280x800")

        # Every print the simulator saved carries the lot in its barcode.
        pngs = sorted(p for p in os.listdir(work + "/prints") if p.endswith(".png"))
        if len(pngs) != 5:
            fail(f"the simulator saved {len(pngs)} prints")
        for p in pngs:
            r = subprocess.run([BIN + "/read-code", os.path.join(work, "prints", p)], capture_output=True, text=True)
            if LOT not in r.stdout:
                fail(f"{p} reads {r.stdout.strip()!r}, without the lot {LOT}")

        # Without a count it prints until stopped; the stop asks first too.
        d.find_element(By.ID, "prints").clear()
        d.find_element(By.ID, "prints").send_keys("0")
        d.find_element(By.ID, "start").click()
        wait.until(lambda d: d.find_element(By.ID, "confirm").is_displayed())
        d.find_element(By.ID, "confirm-yes").click()
        wait.until(lambda d: d.find_element(By.ID, "state").text == "打印中")
        wait.until(lambda d: int(d.find_element(By.ID, "count").text or 0) >= 2)
        d.find_element(By.ID, "stop").click()
        wait.until(lambda d: d.find_element(By.ID, "confirm").is_displayed())
        d.find_element(By.ID, "confirm-no").click()  # not yet: it goes on
        wait.until(lambda d: int(d.find_element(By.ID, "count").text or 0) >= 3)
        if d.find_element(By.ID, "state").text != "打印中":
            fail("a stop turned down stopped the job")
        d.find_element(By.ID, "stop").click()
        wait.until(lambda d: d.find_element(By.ID, "confirm").is_displayed())
        d.find_element(By.ID, "confirm-yes").click()
        wait.until(lambda d: d.find_element(By.ID, "state").text == "空闲")
        count = int(d.find_element(By.ID, "count").text)

        # English where the browser asks for it, on a phone.
        e = browser("en-US", 390, 844)
        drivers.append(e)
        e.get(url)
        if e.find_element(By.ID, "login").text != "Log in":
            fail("the page is not in English for an English browser")
        e.find_element(By.ID, "token").send_keys(token)
        e.find_element(By.ID, "login").click()
        WebDriverWait(e, 30).until(lambda e: e.find_element(By.ID, "state").text == "Idle")
        if e.execute_script("return document.documentElement.scrollWidth > window.innerWidth"):
            wide = e.execute_script("""return [...document.querySelectorAll('body *')]
                .filter((x) => x.getBoundingClientRect().right > window.innerWidth + 1)
                .slice(0, 5).map((x) => x.tagName + '#' + x.id + '.' + x.className + ' ' + x.getBoundingClientRect().right)""")
            fail("the page scrolls sideways on a phone: " + ", ".join(wide))
        if not e.find_element(By.ID, "start").is_displayed():
            fail("the start button is not on the phone's page")
        print(f"PASS: 5 prints saved with the lot, then {count} until the stop; Chinese at 1280x800, English on a phone")
        return 0
    finally:
        for d in drivers:
            try:
                d.quit()
            except Exception:
                pass
        for p in reversed(procs):
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
