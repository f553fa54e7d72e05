#!/usr/bin/python3
"""实时广播 on the office page in a real headless Chromium with a fake microphone: log in, tick a
zone, press 开始讲话 and see the microphone live and the ring history's live-started by 网页, press
结束讲话 and see live-ended; while the emergency broadcast is on, 开始讲话 is refused and says why.

Usage: web_live_test.py QUORLIN_HEADLESS
Exits 77 (skipped) when Chromium or its driver is not installed."""

import os
import shutil
import subprocess
import sys
import tempfile

from web_browser_test import PASSWORD, ZONES, fetch_json, open_chromium, wait_for_line
from web_home import free_port, make_home

SKIPPED = 77


def main():
    program = sys.argv[1]
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("SKIPPED: Debian's chromium and chromium-driver are not installed")
        return SKIPPED
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import WebDriverWait

    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as profile:
        port = free_port()
        make_home(home, port, PASSWORD, ["23:59:59"], zones=ZONES)
        # The relay's socket is made in the temporary folder: this test's own.
        env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null", TMPDIR=home)
        quorlin = subprocess.Popen([program, "--home", home], stdout=subprocess.PIPE, text=True,
                                   env=env)
        try:
            wait_for_line(quorlin, "网页遥控已开启")
            browser = open_chromium(profile, ["--use-fake-ui-for-media-stream",
                                              "--use-fake-device-for-media-stream",
                                              "--autoplay-policy=no-user-gesture-required"])
            try:
                speak(browser, port, program, home, By, shown, WebDriverWait(browser, 15))
            finally:
                browser.quit()
        finally:
            quorlin.terminate()
            quorlin.wait(10)
    print("1 passed, 0 failed")
    return 0


def history(program, home):
    return subprocess.run([program, "--home", home, "--history"], capture_output=True,
                          text=True, timeout=30).stdout


def speak(browser, port, program, home, By, shown, wait):
    # localhost is a secure context, as the microphone needs.
    browser.get("http://localhost:{}/".format(port))
    wait.until(shown.visibility_of_element_located((By.ID, "password")))
    browser.find_element(By.ID, "password").send_keys(PASSWORD)
    browser.find_element(By.ID, "login-button").click()
    wait.until(shown.visibility_of_element_located((By.CSS_SELECTOR, "#live-zones input")))
    assert not browser.find_element(By.ID, "live-insecure").is_displayed()

    browser.find_element(By.CSS_SELECTOR, "#live-zones input[value='操场']").click()
    button = browser.find_element(By.ID, "live-button")
    assert button.text == "开始讲话"
    button.click()
    wait.until(shown.text_to_be_present_in_element((By.ID, "live-state"), "话筒已打开"))
    assert "操场" in browser.find_element(By.ID, "live-state").text
    assert button.text == "结束讲话"
    wait.until(lambda b: any(line.split("\t")[1:2] == ["live-started"] and "网页" in line
                             and "操场" in line for line in history(program, home).splitlines()))

    button.click()
    wait.until(lambda b: any(line.split("\t")[1:2] == ["live-ended"] and "网页" in line
                             for line in history(program, home).splitlines()))
    assert button.text == "开始讲话"
    assert not browser.find_element(By.ID, "live-state").is_displayed()
    assert browser.find_element(By.ID, "live-error").text == ""

    csrf = fetch_json(browser, "/api/session")[1]["csrf"]
    started = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        fetch('/api/emergency', {method: 'POST', headers: {'X-CSRF-Token': arguments[0],
              'Content-Type': 'application/json'},
              body: JSON.stringify({action: 'start', confirm: true})}).then((r) => done(r.status));
        """, csrf)
    assert started == 200, started
    button.click()
    wait.until(shown.text_to_be_present_in_element((By.ID, "live-error"), "紧急广播中，不能讲话"))
    assert button.text == "开始讲话"


if __name__ == "__main__":
    sys.exit(main())
