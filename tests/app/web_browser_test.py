#!/usr/bin/python3
"""The office web page in a real headless Chromium on a phone-sized window: log in, see the
status before the slower lists, today's plan and the school's zones, ring a task now in a zone
ticked and see it in the history, nothing wider than the screen, log out while polls are on their
way, add and remove a day off, start the emergency broadcast through its confirm step and stop it.

Usage: web_browser_test.py QUORLIN_HEADLESS [SCREENSHOT.png]
Exits 77 (skipped) when Chromium or its driver is not installed."""

import json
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
# Long enough to wrap on a phone, with one unbroken word wider than its screen.
TASK = "上课铃声（全校各楼层同时播放）Morning-assembly-and-first-lesson-bell-for-every-building"
# Spoken after the alarm in the emergency broadcast.
EMERGENCY_TEXT = "请各班级按疏散路线有序撤离到操场"
# The playground's output is named longer than a phone's screen is wide.
ZONES = [("教学楼", ""), ("操场", "alsa/plughw:CARD=PlaygroundLoudspeakerAmplifierUSB,DEV=0")]

# Runs before the page's own script: requests to a path starting with one of window.heldPaths are
# sent only after window.heldMs, to stand for a slow answer or a request still on its way.
# The bodies of the page's requests are kept in window.sent by path.
HOLD_REQUESTS = """(() => {
  window.heldPaths = ['/api/plan'];
  window.heldMs = 4000;
  window.sent = {};
  const send = window.fetch.bind(window);
  window.fetch = (url, init) => {
    if (init && init.body) window.sent[String(url)] = String(init.body);
    return window.heldPaths.some((p) => String(url).startsWith(p))
        ? new Promise((go) => setTimeout(go, window.heldMs)).then(() => send(url, init))
        : send(url, init);
  };
})();"""


def wait_for_line(process, text, seconds=15):
    deadline = time.monotonic() + seconds
    seen = ""
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        seen += line
        if text in line:
            return seen
    raise AssertionError("no line with {!r} in:\n{}".format(text, seen))


def open_chromium(profile, arguments):
    """Debian's headless Chromium under its chromedriver, with a profile of its own. The sandbox
    is left off only for root, where Chromium will not start with it."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    sandbox = ["--no-sandbox"] if hasattr(os, "geteuid") and os.geteuid() == 0 else []
    for argument in ["--headless=new", "--disable-dev-shm-usage", "--user-data-dir=" + profile,
                     *sandbox, *arguments]:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def main():
    program = sys.argv[1]
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("SKIPPED: Debian's chromium and chromium-driver are not installed")
        return SKIPPED
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import Select, WebDriverWait

    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as profile:
        port = free_port()
        # Rings every day, so today's plan is never empty.
        make_home(home, port, PASSWORD, ["00:00:01", "08:00:00", "23:59:59"], name=TASK,
                  zones=ZONES)
        env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
        quorlin = subprocess.Popen([program, "--home", home], stdout=subprocess.PIPE, text=True,
                                   env=env)
        try:
            wait_for_line(quorlin, "网页遥控已开启")
            browser = open_chromium(profile, ["--window-size=500,900"])
            # A phone's screen: Chromium's own window is never narrower than 500 px.
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": False})
            browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": HOLD_REQUESTS})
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

    # The plan is held back 4 s: the status shows, and follows the clock each second, without
    # waiting for it.
    log_in(browser, wait, By, shown)
    soon = WebDriverWait(browser, 2)
    soon.until(shown.text_to_be_present_in_element((By.ID, "running"), "运行中"))
    first = browser.find_element(By.ID, "clock").text
    soon.until(lambda b: b.find_element(By.ID, "clock").text != first)
    assert not browser.find_elements(By.CSS_SELECTOR, "#plan li")
    browser.execute_script("window.heldPaths = [];")
    assert browser.find_element(By.ID, "timetable").text == "春季作息表"
    assert re.fullmatch(r"\d\d:\d\d:\d\d|--:--:--", browser.find_element(By.ID, "countdown").text)
    wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#plan li")) == 3)
    plan = [li.text for li in browser.find_elements(By.CSS_SELECTOR, "#plan li")]
    assert plan[1].startswith("08:00:00") and "上课铃声" in plan[1], plan

    zones = browser.execute_script("return [...document.querySelectorAll('#zone-list li')]"
                                   ".map((li) => [...li.children].map((c) => c.textContent));")
    assert zones == [["教学楼", "系统默认输出"], list(ZONES[1])], zones
    Select(browser.find_element(By.ID, "task-select")).select_by_index(0)
    browser.find_element(By.CSS_SELECTOR, "#play-zones input[value='操场']").click()
    browser.find_element(By.ID, "play-button").click()
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "#history li[data-kind='played-now']"))
    sent = json.loads(browser.execute_script("return window.sent['/api/play'];"))
    assert sent["zones"] == ["操场"], sent
    wait.until(shown.text_to_be_present_in_element((By.ID, "playing"), "上课铃声"))
    check_fits_phone(browser)
    if screenshot:
        browser.save_screenshot(screenshot)

    check_logout_while_polling(browser, wait, By, shown)

    log_in(browser, wait, By, shown)
    check_calendar(browser, wait, By, shown)
    check_emergency(browser, wait, By, shown)


def log_in(browser, wait, By, shown):
    browser.find_element(By.ID, "password").send_keys(PASSWORD)
    browser.find_element(By.ID, "login-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "main-view")))


def check_fits_phone(browser):
    """Nothing scrolls sideways or sticks out past the screen's edge (clipped or not), and no
    button is squeezed narrower than a finger."""
    inner, page, screen, beyond, thin = browser.execute_script("""
        const page = document.documentElement;
        const shown = [...document.querySelectorAll('#main-view *')]
            .filter((e) => e.getClientRects().length);
        return [innerWidth, page.scrollWidth, page.clientWidth,
                shown.filter((e) => e.getBoundingClientRect().right > page.clientWidth + 0.5)
                     .map((e) => e.outerHTML.slice(0, 80)),
                shown.filter((e) => e.tagName === 'BUTTON' && e.offsetWidth < 80)
                     .map((e) => e.textContent)];""")
    assert inner == 360, inner
    assert page <= screen, (page, screen)  # the width without the scroll bar, if any
    assert not beyond, beyond
    assert not thin, thin


def check_logout_while_polling(browser, wait, By, shown):
    """Polls held back until after the logout come back 401: that is no expired session."""
    browser.execute_script("window.heldPaths = ['/api/']; window.heldMs = 2500;")
    time.sleep(1.2)  # a status poll is now waiting to be sent
    browser.find_element(By.ID, "logout-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "login-view")))
    time.sleep(3)  # it has been answered 401
    assert browser.find_element(By.ID, "login-error").text == "已退出登录"
    browser.execute_script("window.heldPaths = [];")
    assert fetch_json(browser, "/api/status")[0] == 401


def check_calendar(browser, wait, By, shown):
    """A day off with a note shows under its date only, and 删除 takes it out of the calendar."""
    def choose_date(date):
        browser.execute_script("arguments[0].value = arguments[1];"
                               "arguments[0].dispatchEvent(new Event('change'));",
                               browser.find_element(By.ID, "calendar-date"), date)

    # Read and clicked inside the page: the list is made anew with every answer.
    def entries():
        return browser.execute_script("return [...document.querySelectorAll("
                                      "'#calendar-entries li')].map((li) => li.innerText);")

    choose_date("2030-03-14")
    browser.find_element(By.ID, "calendar-name").send_keys("运动会")
    browser.find_element(By.ID, "calendar-button").click()
    wait.until(lambda b: any("放假 运动会" in e for e in entries()))
    assert browser.find_element(By.ID, "calendar-error").text == ""

    choose_date("2030-03-15")
    wait.until(lambda b: not entries())
    choose_date("2030-03-14")
    wait.until(lambda b: len(entries()) == 1)
    browser.execute_script("document.querySelector('#calendar-entries li button').click();")
    wait.until(lambda b: not entries())
    status, answer = fetch_json(browser, "/api/calendar")
    assert status == 200 and not any(e["first"] == "2030-03-14" for e in answer["entries"]), answer


def check_emergency(browser, wait, By, shown):
    """紧急广播 asks first, and 取消 sends nothing. Once confirmed, a red banner stays at the top
    of a phone's screen however far the page scrolls, until 停止紧急广播; the history tells both
    as the page's."""
    def emergency_on():
        return fetch_json(browser, "/api/status")[1]["emergency"]["on"]

    # Read inside the page: the list is made anew with every answer.
    def history_has(kind):
        return browser.execute_script(
            "return [...document.querySelectorAll(arguments[0])]"
            ".some((li) => li.textContent.includes('网页'));",
            "#history li[data-kind='{}']".format(kind))

    browser.find_element(By.ID, "emergency-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "emergency-text")))
    browser.find_element(By.ID, "emergency-text").send_keys(EMERGENCY_TEXT)
    browser.find_element(By.ID, "emergency-cancel-button").click()
    assert not browser.find_element(By.ID, "emergency-confirm").is_displayed()
    assert "/api/emergency" not in browser.execute_script("return window.sent;")
    assert not emergency_on()

    browser.find_element(By.ID, "emergency-button").click()
    assert browser.find_element(By.ID, "emergency-text").get_attribute("value") == ""
    browser.find_element(By.ID, "emergency-text").send_keys(EMERGENCY_TEXT)
    browser.find_element(By.ID, "emergency-confirm-button").click()
    wait.until(shown.visibility_of_element_located((By.ID, "emergency-banner")))
    sent = json.loads(browser.execute_script("return window.sent['/api/emergency'];"))
    assert sent == {"action": "start", "confirm": True, "text": EMERGENCY_TEXT}, sent
    assert emergency_on()
    banner = browser.find_element(By.ID, "emergency-banner")
    assert banner.text.startswith("紧急广播中"), banner.text
    assert not browser.find_element(By.ID, "emergency-problem").is_displayed()
    assert not browser.find_element(By.ID, "emergency-button").is_displayed()
    check_fits_phone(browser)
    browser.execute_script("window.scrollTo(0, document.documentElement.scrollHeight);")
    top = browser.execute_script("return window.scrollY > 0 &&"
                                 " document.getElementById('emergency-banner')"
                                 ".getBoundingClientRect().top;")
    assert top is not False and 0 <= top < 1, top
    wait.until(lambda b: history_has("emergency-started"))

    browser.find_element(By.ID, "emergency-stop-button").click()
    wait.until(shown.invisibility_of_element_located((By.ID, "emergency-banner")))
    assert browser.find_element(By.ID, "emergency-button").is_displayed()
    assert not emergency_on()
    wait.until(lambda b: history_has("emergency-stopped"))


def fetch_json(browser, path):
    return browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        fetch(arguments[0]).then(async (r) => done([r.status, await r.json()]));""", path)


if __name__ == "__main__":
    sys.exit(main())
