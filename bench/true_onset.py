#!/usr/bin/env python3
"""Bell onset as the listener hears it: from the scheduled second to the first sound at the
sound server.

Starts a private PulseAudio with a null sink, records the sink's monitor with timestamps and
rings bells a few seconds apart through Quorlin's headless mode (AudioDevice = the null sink),
then the same bells started at their second by a timer through `mpv FILE` and `paplay FILE`.
The onset of a bell is its first sample above -40 dBFS. The whole run is repeated with a busy
loop on every core. Needs pulseaudio, pulseaudio-utils and mpv (apt-get install pulseaudio
pulseaudio-utils mpv).

usage: python3 bench/true_onset.py build/app/quorlin [BELLS [GAP_SECONDS]]
"""

import array
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave
from pathlib import Path

RATE = 48000
CHUNK = 96  # samples per read: 2 ms
THRESHOLD = int(32768 * 10 ** (-40 / 20))  # -40 dBFS
QUIET_BEFORE = 0.3  # seconds of silence that make the next loud sample an onset


def write_bell(path, seconds=0.6):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for i in range(int(RATE * seconds)):
            frames += struct.pack("<h", int(12000 * math.sin(2 * math.pi * 880 * i / RATE)))
        w.writeframes(bytes(frames))


class SoundServer:
    """A private PulseAudio with a null sink for each name; the first is the default output."""

    def __init__(self, folder, sinks=("bells",)):
        self.folder = folder
        self.env = dict(os.environ, PULSE_RUNTIME_PATH=str(folder), XDG_RUNTIME_DIR=str(folder),
                        HOME=str(folder), PULSE_SERVER=f"unix:{folder}/native")
        modules = []
        for sink in sinks:
            modules += ["-L", f"module-null-sink sink_name={sink} rate={RATE}"]
        subprocess.run(["pulseaudio", "-n", "--daemonize=yes", "--exit-idle-time=-1",
                        "--disallow-exit", *modules,
                        "-L", f"module-native-protocol-unix socket={folder}/native",
                        f"--log-target=file:{folder}/pulse.log"], env=self.env, check=True)
        for _ in range(50):
            if subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise SystemExit("the private sound server did not start")

    def stop(self):
        subprocess.run(["pulseaudio", "--kill"], env=self.env, capture_output=True)


class Recorder:
    """Reads a sink's monitor in 2 ms pieces; each loud sample after a pause is an onset, dated by
    the arrival of its piece. With keep, the samples stay too, with (arrival, samples so far)
    of every piece."""

    def __init__(self, server, sink="bells", keep=False):
        self.sink = sink
        self.onsets = []
        self.samples = array.array("h") if keep else None
        self.pieces = []
        self.process = subprocess.Popen(
            ["parec", "-d", f"{sink}.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=2"], stdout=subprocess.PIPE, env=server.env)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        last_loud = 0.0
        while True:
            data = self.process.stdout.read(CHUNK * 2)
            arrived = time.time()
            if not data:
                return
            samples = struct.unpack(f"<{len(data) // 2}h", data)
            if self.samples is not None:
                self.samples.extend(samples)
                self.pieces.append((arrived, len(self.samples)))
            for index, value in enumerate(samples):
                if abs(value) >= THRESHOLD:
                    at = arrived - (len(samples) - 1 - index) / RATE
                    if at - last_loud > QUIET_BEFORE:
                        self.onsets.append(at)
                    last_loud = at
                    break

    def stop(self):
        self.process.terminate()
        self.process.wait()


def loop_latency(server, recorder, bell):
    """The recorder's own delay: a bell written into an open low-latency stream of the sink, from
    the write to its detection."""
    with wave.open(str(bell)) as w:
        samples = w.readframes(w.getnframes())
    writer = subprocess.Popen(["pacat", "-d", recorder.sink, "--raw", "--format=s16le",
                               f"--rate={RATE}", "--channels=1", "--latency-msec=1"],
                              stdin=subprocess.PIPE, env=server.env)
    time.sleep(1)
    delays = []
    for _ in range(7):
        before = len(recorder.onsets)
        start = time.time()
        writer.stdin.write(samples)
        writer.stdin.flush()
        time.sleep(1)
        if len(recorder.onsets) > before:
            delays.append(recorder.onsets[before] - start)
    writer.stdin.close()
    writer.wait()
    return statistics.median(delays) if delays else 0.0


def seconds_ahead(count, gap, lead=5):
    first = math.floor(time.time()) + lead
    return [first + i * gap for i in range(count)]


def task_record(number, name, dues):
    """A timetable record ringing home's bell.wav at each due second, every day of the week."""
    times = "".join(time.strftime("%H:%M:%S;", time.localtime(d)) for d in dues)
    return (f"<start {number}>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n"
            f"时间={times}\r\n名称={name}\r\n路径=<path>\\bell.wav<pathend>顺序<mode>\r\n"
            "路径2=\r\n<End>\r\n")


def make_home(bell, settings, records):
    """A temporary program directory: the bell, the settings file and the active timetable."""
    home = Path(tempfile.mkdtemp(prefix="quorlin-onset-"))
    shutil.copy(bell, home / "bell.wav")
    (home / "SystemConfiguration.DLL").write_bytes(settings.encode("gbk"))
    (home / "春季作息表.INI").write_bytes("".join(records).encode("gbk"))
    return home


def run_quorlin(quorlin, home, env, until, log=subprocess.DEVNULL):
    """Runs the engine on home until the time until, then ends it."""
    process = subprocess.Popen([quorlin, "--headless", "--home", str(home)], env=env,
                               stdout=log, stderr=log)
    time.sleep(max(0.0, until - time.time()))
    process.terminate()
    process.wait()


def ring_with_quorlin(quorlin, server, bell, dues):
    home = make_home(bell, "[SYSTEM]\r\nAudioDevice=pulse/bells\r\n", [task_record(1, "铃", dues)])
    run_quorlin(quorlin, home, server.env, dues[-1] + 2)
    shutil.rmtree(home)


def ring_with_timer(command, server, dues):
    for due in dues:
        time.sleep(max(0.0, due - time.time()))
        subprocess.Popen(command, env=server.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(2)


def onsets_of(recorder, dues, correction):
    found = []
    for due in dues:
        heard = [t - correction - due for t in recorder.onsets
                 if -0.05 <= t - correction - due < 1.5]
        if heard:
            found.append(heard[0] * 1000)
    return found


def figures(values, decimals=1):
    if not values:
        return "no bell heard"
    ordered = sorted(values)
    p95 = ordered[min(len(ordered) - 1, math.ceil(0.95 * len(ordered)) - 1)]
    return (f"n={len(ordered):2d}  min {ordered[0]:6.{decimals}f}"
            f"  median {statistics.median(ordered):6.{decimals}f}"
            f"  p95 {p95:6.{decimals}f}  max {ordered[-1]:6.{decimals}f} ms")


def run_all(quorlin, server, recorder, bell, count, gap, correction):
    results = {}
    contenders = {
        "quorlin": lambda dues: ring_with_quorlin(quorlin, server, bell, dues),
        "timer + mpv": lambda dues: ring_with_timer(
            ["mpv", "--no-video", "--no-config", "--ao=pulse", "--audio-device=pulse/bells",
             str(bell)], server, dues),
        "timer + paplay": lambda dues: ring_with_timer(["paplay", "-d", "bells", str(bell)],
                                                       server, dues),
    }
    for name, ring in contenders.items():
        dues = seconds_ahead(count, gap)
        ring(dues)
        results[name] = onsets_of(recorder, dues, correction)
    return results


def report(title, results):
    print(title)
    for name, values in results.items():
        print(f"  {name:15s} {figures(values)}")
    q = results.get("quorlin")
    if q:
        for name in ("timer + mpv", "timer + paplay"):
            other = results.get(name)
            if other:
                print(f"  {name} / quorlin: median x{statistics.median(other) / max(statistics.median(q), 0.1):.1f}")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    quorlin = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    gap = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    for tool in ("pulseaudio", "parec", "pacat", "paplay", "mpv"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: apt-get install pulseaudio pulseaudio-utils mpv")
    folder = Path(tempfile.mkdtemp(prefix="onset-"))
    bell = folder / "bell.wav"
    write_bell(bell)
    server = SoundServer(folder)
    recorder = Recorder(server)
    try:
        time.sleep(1)
        correction = loop_latency(server, recorder, bell)
        print(f"recorder delay (pacat write to detection), subtracted: {correction * 1000:.1f} ms")
        report("idle machine:", run_all(quorlin, server, recorder, bell, count, gap, correction))
        hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                for _ in range(os.cpu_count() or 2)]
        try:
            report("every core busy:",
                   run_all(quorlin, server, recorder, bell, count, gap, correction))
        finally:
            for hog in hogs:
                hog.kill()
    finally:
        recorder.stop()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
