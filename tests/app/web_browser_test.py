#!/usr/bin/python3
"""The office web page in a real headless Chromium: log in, see the status and today's plan,
ring a task now and see it in the history, log out.

Usage: web_browser_test.py QUORLIN_HEADLESS [SCREENSHOT.png]
Exits 77 (skipped) when Chromium or its driver is not installed."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from web_home import free_port, make_home

PASSWORD = "铃声 2026"
SKIPPED = 77


def wait_for_line(process, text, seconds=15):
    deadline = time.monotonic() + seconds
    seen = ""
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        seen += line
        if text in line:
            return seen
    raise AssertionError("no line with {!r} in:\n{}".format(text, seen))


def main():
    program = sys.argv[1]
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("SKIPPED: Debian's chromium and chromium-driver are not installed")
        return SKIPPED
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import Select, WebDriverWait

    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as profile:
        port = free_port()
        # Rings every day, so today's plan is never empty.
        make_home(home, port, PASSWORD, ["00:00:01", "08:00:00", "23:59:59"])
        env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
        quorlin = subprocess.Popen([program, "--home", home], stdout=subprocess.PIPE, text=True,
                                   env=env)
        try:
            wait_for_line(quorlin, "网页遥控已开启")
            options = webdriver.ChromeOptions()
            options.binary_location = chromium
            for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                             "--window-size=400,900", "--user-data-dir=" + profile):
                options.add_argument(argument)
            browser = webdriver.Chrome(service=Service(driver_path), options=options)
            try:
                run_browser(browser, port, screenshot, By, shown, Select, WebDriverWait)
            finally:
                browser.quit()
        finally:
            quorlin.terminate()
            quorlin.wait(10)
    print("1 passed, 0 failed")
    return 0


def run_browser(browser, port, screenshot, By, shown, Select, WebDriverWait):
    wait = WebDriverWait(browser, 15)
    browser.get("http://127.0.0.1:{}/".format(port))
    wait.until(shown.visibility_of_element_located((By.ID, "password")))

    browser.find_element(By.ID, "password").send_keys("猜错了")
    browser.find_element(By.ID, "login-button").click()
    wait.until(shown.text_to_be_present_in_element((By.ID, "login-error"), "密码不对"))

    browser.find_element(By.ID, "password").send_keys(PASSWORD)
    browser.find_element(By.ID, "login-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "main-view")))
    wait.until(shown.text_to_be_present_in_element((By.ID, "running"), "运行中"))
    assert browser.find_element(By.ID, "timetable").text == "春季作息表"
    assert re.fullmatch(r"\d\d:\d\d:\d\d|--:--:--", browser.find_element(By.ID, "countdown").text)
    wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#plan li")) == 3)
    plan = [li.text for li in browser.find_elements(By.CSS_SELECTOR, "#plan li")]
    assert plan[1].startswith("08:00:00") and "上课铃声" in plan[1], plan

    # The status follows the clock each second.
    first = browser.find_element(By.ID, "clock").text
    wait.until(lambda b: b.find_element(By.ID, "clock").text != first)

    Select(browser.find_element(By.ID, "task-select")).select_by_value("1")
    browser.find_element(By.ID, "play-button").click()
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "#history li[data-kind='played-now']"))
    wait.until(shown.text_to_be_present_in_element((By.ID, "playing"), "上课铃声"))
    if screenshot:
        browser.save_screenshot(screenshot)

    browser.find_element(By.ID, "logout-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "login-view")))
    status = browser.execute_async_script(
        "const done = arguments[0]; fetch('/api/status').then((r) => done(r.status));")
    assert status == 401, status


if __name__ == "__main__":
    sys.exit(main())
