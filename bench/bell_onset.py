#!/usr/bin/env python3
"""Bell onset in headless mode: from each bell's scheduled second to the player's playback start.

Runs `quorlin --headless` (mpv with ao=null) on a temporary home whose one task lists 20 times two
seconds apart, reads the "正在播放:" lines and prints the distribution and the resident memory.
Usage: python3 bench/bell_onset.py build/app/quorlin
"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BELLS = 20
SPACING = 2


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/app/quorlin")
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "demo")
    home = tempfile.mkdtemp()
    os.makedirs(os.path.join(home, "铃声"))
    shutil.copy(os.path.join(demo, "铃声", "上课.mp3"), os.path.join(home, "铃声"))
    start = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(seconds=4)
    due = [start + datetime.timedelta(seconds=SPACING * i) for i in range(BELLS)]
    times = "".join(d.strftime("%H:%M:%S") + ";" for d in due)
    record = ("<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n时间=" + times +
              "\r\n名称=铃\r\n路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n")
    with open(os.path.join(home, "春季作息表.INI"), "wb") as f:
        f.write(record.encode("gbk"))

    env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
    proc = subprocess.Popen([binary, "--headless", "--home", home], stdout=subprocess.PIPE,
                            env=env, text=True)
    onsets = []
    deadline = time.time() + 4 + SPACING * BELLS + 5
    while len(onsets) < BELLS and time.time() < deadline:
        line = proc.stdout.readline()
        if "\t正在播放:" not in line:
            continue
        stamp = datetime.datetime.combine(start.date(), datetime.datetime.strptime(
            line.split("\t")[0], "%H:%M:%S.%f").time())
        scheduled = max(d for d in due if d <= stamp)
        onsets.append((stamp - scheduled).total_seconds() * 1000)
    with open(f"/proc/{proc.pid}/status") as f:
        rss = next(l.split()[1] for l in f if l.startswith("VmRSS"))
    proc.terminate()
    proc.wait()
    shutil.rmtree(home)

    onsets.sort()
    p95 = onsets[max(0, int(round(0.95 * len(onsets))) - 1)]
    print(f"bells {len(onsets)}/{BELLS}")
    print("onset ms: " + " ".join(f"{o:.0f}" for o in onsets))
    print(f"min {onsets[0]:.0f}  median {statistics.median(onsets):.0f}  p95 {p95:.0f}  "
          f"max {onsets[-1]:.0f}")
    print(f"resident memory after the bells: {int(rss) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
