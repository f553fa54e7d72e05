#!/usr/bin/env python3
"""How fast the emergency broadcast cuts in, and what it holds.

A private PulseAudio has a null sink, the output of Quorlin's headless mode (AudioDevice = the
sink), whose monitor is recorded as bench/true_onset.py does. Each try plays a long, quiet sound
as a timetable task (below the onset threshold, so only the alarm counts as an onset), then runs
`quorlin --emergency start ALARM` while it plays, with a bell due a second later, and
`quorlin --emergency stop` after it. The bench prints the time from the command's start to the
alarm's first sound at the sink, and from the ring history whether each bell was skipped with
"紧急广播中" and each playing task stopped by "紧急广播".

Then the live announcement: a second null sink stands for the microphone (its monitor is the
source, Microphone = mic.monitor); each try runs `quorlin --live start`, writes a beep into the
microphone once the chime is over, and prints the time from the write to the beep at the output
(mouth to speaker), with a bell due meanwhile that must be skipped with "实时广播中".

Needs pulseaudio and pulseaudio-utils (apt).

usage: python3 bench/priority.py build/app/quorlin-headless build/app/quorlin [TRIES]
(default: 20 tries, 5 s apart)
"""

import math
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave
from pathlib import Path

from true_onset import RATE, Recorder, SoundServer, figures, loop_latency, write_bell

GAP = 5  # seconds between tries
CUT_IN = 1.5  # the emergency starts this long after the quiet task
BELL_AFTER = 2.5  # the held bell is due this long after the quiet task
STOP_AFTER = 3.5


def write_quiet(path, seconds):
    """A 300 Hz tone at about -50 dBFS: it plays, yet stays under the onset threshold."""
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(100 * math.sin(2 * math.pi * 300 * i / RATE)))
                               for i in range(int(RATE * seconds))))


def record(number, name, seconds, item):
    times = "".join(time.strftime("%H:%M:%S;", time.localtime(s)) for s in seconds)
    return (f"<start {number}>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n"
            f"时间={times}\r\n名称={name}\r\n路径=<path>\\{item}<pathend>顺序<mode>\r\n"
            "路径2=\r\n<End>\r\n")


def live_tries(quorlin, env, recorder, correction, starts, beep):
    """Mouth to speaker of each try, started at its second."""
    with wave.open(str(beep)) as w:
        samples = w.readframes(w.getnframes())
    mouth = subprocess.Popen(["pacat", "-d", "mic", "--raw", "--format=s16le", f"--rate={RATE}",
                              "--channels=1", "--latency-msec=1"], stdin=subprocess.PIPE,
                             env=env)
    delays = []
    for start in starts:
        time.sleep(max(0.0, start - time.time()))
        subprocess.run([quorlin, "--live", "start"], env=env, capture_output=True)
        time.sleep(max(0.0, start + 2.5 - time.time()))  # the chime, then the microphone opens
        before = len(recorder.onsets)
        spoke = time.time()
        mouth.stdin.write(samples)
        mouth.stdin.flush()
        time.sleep(1.5)
        heard = [t - correction - spoke for t in recorder.onsets[before:] if t >= spoke]
        if heard:
            delays.append(heard[0] * 1000)
        subprocess.run([quorlin, "--live", "stop"], env=env, capture_output=True)
    mouth.stdin.close()
    mouth.wait()
    return delays


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    headless, quorlin = sys.argv[1], sys.argv[2]
    tries = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    for tool in ("pulseaudio", "parec", "pacat"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: apt-get install pulseaudio pulseaudio-utils")
    folder = Path(tempfile.mkdtemp(prefix="priority-"))
    home = folder / "home"
    home.mkdir()
    alarm = folder / "alarm.wav"
    write_bell(alarm, seconds=1.5)
    write_quiet(home / "quiet.wav", GAP + 2)
    write_bell(home / "bell.wav")
    server = SoundServer(folder, sinks=("bells", "mic"))
    recorder = Recorder(server)
    env = dict(server.env, QUORLIN_HOME=str(home))
    process = None
    try:
        time.sleep(1)
        correction = loop_latency(server, recorder, alarm)
        print(f"recorder delay (pacat write to detection), subtracted: {correction * 1000:.1f} ms")
        first = math.floor(time.time()) + 6
        starts = [first + i * GAP for i in range(tries)]
        (home / "SystemConfiguration.DLL").write_bytes(
            "[SYSTEM]\r\nAudioDevice=pulse/bells\r\nMicrophone=mic.monitor\r\n".encode("gbk"))
        (home / "春季作息表.INI").write_bytes(
            (record(1, "背景音乐", starts, "quiet.wav") +
             record(2, "上课铃", [s + BELL_AFTER for s in starts], "bell.wav")).encode("gbk"))
        process = subprocess.Popen([headless, "--home", str(home)], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cut_ins, failed = [], 0
        for start in starts:
            time.sleep(max(0.0, start + CUT_IN - time.time()))
            before = len(recorder.onsets)
            asked = time.time()
            done = subprocess.run([quorlin, "--emergency", "start", str(alarm)], env=env,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                failed += 1
                print("start failed:", done.stderr.strip())
            time.sleep(max(0.0, start + STOP_AFTER - time.time()))
            heard = [t - correction - asked for t in recorder.onsets[before:] if t >= asked]
            if heard:
                cut_ins.append(heard[0] * 1000)
            subprocess.run([quorlin, "--emergency", "stop"], env=env, capture_output=True)
        live_starts = [math.floor(time.time()) + 3 + i * GAP for i in range(tries)]
        # A bell due in each try while the microphone is open.
        (home / "春季作息表.INI").write_bytes(
            record(2, "上课铃", [t + 3 for t in live_starts], "bell.wav").encode("gbk"))
        mouths = live_tries(quorlin, env, recorder, correction, live_starts, alarm)
        time.sleep(1)
        history = subprocess.run([quorlin, "--history"], env=env, capture_output=True,
                                 text=True).stdout.splitlines()
    finally:
        if process:
            process.terminate()
            process.wait()
        recorder.stop()
        server.stop()
    fields = [line.split("\t") for line in history]
    skipped = sum(1 for f in fields if f[1] == "skipped" and f[3] == "上课铃" and f[5] == "紧急广播中")
    held = sum(1 for f in fields if f[1] == "skipped" and f[3] == "上课铃" and f[5] == "实时广播中")
    rang = sum(1 for f in fields if f[1] == "rang" and f[3] == "上课铃")
    cut = sum(1 for f in fields if f[1] == "stopped" and f[3] == "背景音乐" and f[5] == "紧急广播")
    print(f"command to the alarm's first sound: {figures(cut_ins)} (goal: p95 under 200 ms)")
    print(f"tries {tries}, start refused {failed}, alarm not heard {tries - len(cut_ins)}")
    print(f"bells due meanwhile: skipped with 紧急广播中 {skipped}, rang {rang}")
    print(f"playing task stopped by 紧急广播: {cut}")
    print(f"live announcement, mouth to speaker: {figures(mouths)} (goal: median under 300 ms)")
    print(f"bells due while speaking: skipped with 实时广播中 {held} of {tries}")
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
