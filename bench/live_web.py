#!/usr/bin/env python3
"""Mouth to speaker for 实时广播 from the office page: from a beep reaching the page's audio
worklet to its first sound at the sound server.

Starts a private PulseAudio with a null sink as the engine's output (AudioDevice=pulse/bells),
Quorlin's headless mode with the page on, and headless Chromium whose fake microphone plays a file
of short beeps 1.5 s apart. The page speaks into every zone; the browser notes when each beep's
first loud sample reached its worklet (the frame's send time less the samples after it), the
recorder of bench/true_onset.py when it came out of the sink's monitor, corrected by the
recorder's own delay. The fake microphone's own capture delay is not counted. Needs pulseaudio,
pulseaudio-utils, chromium, chromium-driver and python3-selenium.

usage: /usr/bin/python3 bench/live_web.py build/app/quorlin-headless [SECONDS]
"""

import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "app"))
from true_onset import Recorder, SoundServer, loop_latency, write_bell  # noqa: E402
from web_home import free_port, make_home  # noqa: E402

PASSWORD = "铃声 2026"
GAP = 1.5
# Each binary frame the page sends: the time its first loud sample after a pause reached the
# worklet, in the page's clock (epoch milliseconds, as the recorder's).
NOTE_ONSETS = """(() => {
  window.onsets = [];
  let lastLoud = 0;
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function (data) {
    if (data instanceof ArrayBuffer) {
      const samples = new Int16Array(data);
      const now = Date.now();
      for (let i = 0; i < samples.length; i++) {
        if (Math.abs(samples[i]) >= 328) {
          const at = now - (samples.length - 1 - i) / 16;
          if (at - lastLoud > 300) window.onsets.push(at);
          lastLoud = at;
          break;
        }
      }
    }
    return send.call(this, data);
  };
})();"""


def write_beeps(path, seconds):
    rate = 48000
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            t = i / rate
            loud = (t % GAP) < 0.15
            frames += struct.pack("<h", int(12000 * math.sin(2 * math.pi * 1000 * t)) if loud else 0)
        w.writeframes(bytes(frames))


def main():
    program = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import WebDriverWait

    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        (folder / "pulse").mkdir()
        server = SoundServer(folder / "pulse")
        home = folder / "home"
        try:
            recorder = Recorder(server, keep=False)
            bell = folder / "bell.wav"
            write_bell(bell)
            correction = loop_latency(server, recorder, bell)
            recorder.onsets.clear()
            port = free_port()
            make_home(str(home), port, PASSWORD, ["23:59:59"])
            with open(home / "SystemConfiguration.DLL", "ab") as f:
                f.write(b"AudioDevice=pulse/bells\r\n")
            beeps = folder / "beeps.wav"
            write_beeps(beeps, 30)
            env = dict(server.env, TMPDIR=str(folder), QUORLIN_MPV_OPTIONS=os.environ.get("QUORLIN_MPV_OPTIONS", ""))
            quorlin = subprocess.Popen([program, "--home", str(home)], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            options = webdriver.ChromeOptions()
            options.binary_location = shutil.which("chromium")
            for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                             "--use-fake-ui-for-media-stream",
                             "--use-fake-device-for-media-stream",
                             "--use-file-for-fake-audio-capture=" + str(beeps),
                             "--user-data-dir=" + str(folder / "profile")):
                options.add_argument(argument)
            time.sleep(2)
            browser = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
            try:
                browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": NOTE_ONSETS})
                wait = WebDriverWait(browser, 15)
                browser.get("http://localhost:{}/".format(port))
                wait.until(shown.visibility_of_element_located((By.ID, "password")))
                browser.find_element(By.ID, "password").send_keys(PASSWORD)
                browser.find_element(By.ID, "login-button").click()
                wait.until(shown.element_to_be_clickable((By.ID, "live-button"))).click()
                wait.until(shown.text_to_be_present_in_element((By.ID, "live-state"), "话筒已打开"))
                started = time.time()
                time.sleep(seconds)
                spoken = browser.execute_script("return window.onsets;")
                browser.find_element(By.ID, "live-button").click()
            finally:
                browser.quit()
                quorlin.terminate()
                quorlin.wait(10)
            recorder.stop()
        finally:
            server.stop()

    # Beeps from 3 s after the microphone went live: the chime is over by then.
    heard = [at for at in recorder.onsets if at > started + 3]
    delays = []
    for said in (at / 1000 for at in spoken):
        if said < started + 3:
            continue
        after = [at - correction - said for at in heard if 0 <= at - correction - said < 1.0]
        if after:
            delays.append(min(after) * 1000)
    if not delays:
        print("no beep was heard", file=sys.stderr)
        return 1
    print("recorder's own delay {:.1f} ms (subtracted)".format(correction * 1000))
    print("beeps {} sent, {} heard".format(len([s for s in spoken if s / 1000 >= started + 3]),
                                           len(delays)))
    print("mouth to speaker: median {:.0f} ms, min {:.0f}, max {:.0f}".format(
        statistics.median(delays), min(delays), max(delays)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
