#!/usr/bin/env python3
"""Bell onset in networked zones, as each speaker hears it.

A private PulseAudio has a null sink for each speaker: a1 and a2 (zone 甲楼) and b1 (zone 乙楼)
are snapclients of a snapserver on 127.0.0.1 that play through ALSA's pulse plugin; field (zone
操场) is a local output; elsewhere is the default output, where nothing may ring. Quorlin's
headless mode rings bells for 甲楼, 乙楼, 操场 and every zone, once two at one second in two
zones. Each sink's monitor is recorded as bench/true_onset.py does, and the bench prints each
speaker's onset after the scheduled second, the skew between a1 and a2 (cross-correlation of
their recordings at each bell), for each bell whether every other sink stayed silent, and the
CPU of snapserver and the snapclients.

--selftest checks the harness without Quorlin: it groups the speakers itself and writes the bell
into each zone's pipe one server buffer before the second (paplay rings 操场 at the second), so
the networked onsets and the skew should come out near 0.

Needs snapserver, snapclient, pulseaudio, pulseaudio-utils, libasound2-plugins and mpv (apt).

usage: python3 bench/zone_onset.py [--buffer MS] build/app/quorlin-headless [BELLS [GAP_SECONDS]]
       python3 bench/zone_onset.py --selftest [--buffer MS] [BELLS [GAP_SECONDS]]
(defaults: buffer 300 ms, 20 bells 4 s apart)
"""

import argparse
import bisect
import hashlib
import json
import math
import operator
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import wave
from pathlib import Path

from true_onset import (RATE, THRESHOLD, Recorder, SoundServer, figures, loop_latency,
                        make_home, onsets_of, run_quorlin, seconds_ahead, task_record, write_bell)

# The school's zones in settings order: name, the speakers (sinks) that hear it, its output.
ZONES = [("甲楼", ["a1", "a2"], "snapcast:a1,a2"),
         ("乙楼", ["b1"], "snapcast:b1"),
         ("操场", ["field"], "pulse/field")]
NETWORKED = [zone for zone in ZONES if zone[2].startswith("snapcast:")]
EVERY = []  # a task that chose no zones rings in every zone
TASKS = {"甲楼铃": ["甲楼"], "乙楼铃": ["乙楼"], "全校铃": EVERY,
         "操场铃": ["操场"]}  # the timetable's tasks and their zones
SINKS = ["elsewhere", "a1", "a2", "b1", "field"]  # the first is the default output
SKEW_WINDOW = 0.020  # seconds of a1 compared, from 5 ms before its onset
SKEW_RANGE = 0.010  # the largest skew looked for either way


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Snapcast:
    """A snapserver with a pipe stream for each networked zone and a snapclient for each of
    their speakers. The clients use the ALSA player into the pulse plugin: the pulse player
    sometimes hangs when its group changes stream."""

    def __init__(self, folder, env, buffer_ms):
        self.folder = folder
        self.control = free_port()
        self.fifos = [folder / f"zone{n}" for n in range(1, len(NETWORKED) + 1)]
        self.streams = [f"quorlin{n}" for n in range(1, len(NETWORKED) + 1)]
        audio_port = free_port()
        sources = "".join(f"source = pipe://{fifo}?name={name}&mode=create\n"
                          for fifo, name in zip(self.fifos, self.streams))
        conf = folder / "snapserver.conf"
        conf.write_text(
            f"[server]\ndatadir = {folder}\n"
            f"[stream]\n{sources}buffer = {buffer_ms}\ncodec = pcm\nchunk_ms = 20\n"
            f"sampleformat = {RATE}:16:2\nbind_to_address = 127.0.0.1\nport = {audio_port}\n"
            f"[tcp]\nenabled = true\nbind_to_address = 127.0.0.1\nport = {self.control}\n"
            "[http]\nenabled = false\n"
            f"[logging]\nsink = file:{folder}/snapserver.log\n")
        self.server = subprocess.Popen(["snapserver", "-c", str(conf)], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.clients = []
        self.speakers = [speaker for zone in NETWORKED for speaker in zone[1]]
        self.wait_for(self.status, "snapserver does not answer")
        for speaker in self.speakers:
            self.clients.append(subprocess.Popen(
                ["snapclient", "-h", "127.0.0.1", "-p", str(audio_port), "--hostID", speaker,
                 "--player", "alsa", "-s", "pulse", "--logsink", f"file:{folder}/{speaker}.log"],
                env=dict(env, PULSE_SINK=speaker), stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
        self.wait_for(lambda: set(self.speakers) <= self.connected(),
                      "the snapclients did not connect")

    def wait_for(self, condition, failure, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                if condition():
                    return
            except OSError:
                pass
            time.sleep(0.2)
        self.stop()
        raise SystemExit(f"{failure}; see the logs in {self.folder}")

    def rpc(self, method, params=None):
        # The server also sends notifications on the connection: the answer is the line with
        # the request's id.
        with socket.create_connection(("127.0.0.1", self.control), timeout=5) as connection:
            request = {"id": 1, "jsonrpc": "2.0", "method": method, "params": params or {}}
            connection.sendall((json.dumps(request) + "\r\n").encode())
            reader = connection.makefile("rb")
            for line in reader:
                answer = json.loads(line)
                if answer.get("id") == 1:
                    if "error" in answer:
                        raise OSError(f"{method}: {answer['error']}")
                    return answer["result"]
        raise OSError(f"{method}: no answer")

    def status(self):
        return self.rpc("Server.GetStatus")["server"]

    def connected(self):
        return {client["id"] for group in self.status()["groups"]
                for client in group["clients"] if client["connected"]}

    def group_zones(self):
        """What Quorlin does at start: each networked zone's speakers in one group, playing the
        zone's stream."""
        for (_, speakers, _), stream in zip(NETWORKED, self.streams):
            group = next(g for g in self.status()["groups"]
                         if any(c["id"] in speakers for c in g["clients"]))
            self.rpc("Group.SetClients", {"id": group["id"], "clients": speakers})
            self.rpc("Group.SetStream", {"id": group["id"], "stream_id": stream})

    def cpu(self):
        """CPU seconds so far of the server and of all clients."""
        return (cpu_seconds(self.server.pid),
                sum(cpu_seconds(client.pid) for client in self.clients))

    def lost_clients(self):
        return [s for s, c in zip(self.speakers, self.clients) if c.poll() is not None]

    def stop(self):
        for process in self.clients + [self.server]:
            process.terminate()
            process.wait()


def bell_plan(count, gap):
    """Due seconds with the tasks ringing at each, in turns; the middle second rings 甲楼 and
    乙楼 together."""
    dues = seconds_ahead(count, gap, lead=8)  # Quorlin's start and grouping come first
    names = list(TASKS)
    plan = [(due, [names[i % len(names)]]) for i, due in enumerate(dues)]
    plan[count // 2] = (plan[count // 2][0], ["甲楼铃", "乙楼铃"])
    return plan


def zones_of(tasks):
    return [zone for zone, _, _ in ZONES
            if any(not TASKS[task] or zone in TASKS[task] for task in tasks)]


def speakers_of(tasks):
    return [s for zone, speakers, _ in ZONES if zone in zones_of(tasks) for s in speakers]


def task_identity(record):
    """The identity Quorlin keeps a task's zones by (src/core/task_identity.cpp): the first 16
    hex digits of SHA-256 over the task's fields, each ended by 0x1f."""
    markers = ["循环=", "时长=", "天气=", "星期=", "时间=", "名称=", "路径=", "<End>"]
    fields = re.search("(.*?)".join(markers), record, re.S).groups()
    loops, limit, weather, weekdays, times, name, media = (field.strip() for field in fields)
    days = ([0] + [1 if day == "1" else 0 for day in weekdays.split(";")[:7]] + [0] * 7)[:8]
    seconds = [int(t[:2]) * 3600 + int(t[3:5]) * 60 + int(t[6:]) for t in times.split(";") if t]
    seconds = seconds or [0]  # a task without times has the time 0
    paths, _, rain = fields[6].partition("路径2")
    texts = ([name, loops, limit, "1" if weather == "1" else "0"] + [str(d) for d in days]
             + [str(s) for s in seconds] + [paths, rain.removeprefix("=")])
    digest = hashlib.sha256(b"".join(text.encode() + b"\x1f" for text in texts))
    return digest.hexdigest()[:16]


def caption(zones):
    return "、".join(zones) or "全部分区"


def zone_home(bell, plan, snap, buffer_ms):
    """A program directory with the zones, the tasks of the plan and the tasks' zones."""
    settings = "[ZONES]\r\n" + "".join(
        f"Zone{n}={name}\r\nZone{n}Output={output}\r\n"
        for n, (name, _, output) in enumerate(ZONES, 1))
    settings += f"SnapServer=127.0.0.1:{snap.control}\r\nSnapBuffer={buffer_ms}\r\n"
    records, zone_lines = [], ["[分区]"]
    for number, (task, zones) in enumerate(TASKS.items(), 1):
        records.append(task_record(number, task, [due for due, tasks in plan if task in tasks]))
        if zones:
            zone_lines.append(f"{task_identity(records[-1])}={';'.join(zones)}")
    home = make_home(bell, settings, records)
    zones_file = home / "春季作息表.分区"
    zones_file.write_bytes(("\r\n".join(zone_lines) + "\r\n").encode("gb18030"))
    return home


def check_plan(quorlin, home):
    """Stops the bench when Quorlin would not ring the tasks in their zones (a task whose
    identity is not the one its zones are kept by rings everywhere)."""
    lines = subprocess.run([quorlin, "--home", str(home), "--plan", time.strftime("%Y-%m-%d")],
                           capture_output=True, text=True, check=True).stdout.splitlines()
    firings = [line.split("\t") for line in lines]
    if not firings or any(f[4] != caption(TASKS[f[3]]) for f in firings):
        raise SystemExit("Quorlin's plan does not ring the tasks in their zones:\n" +
                         "\n".join(lines))


def feed_pipes(snap, bell, plan, buffer_ms, env):
    """The selftest's stand-in for Quorlin: the bell written into each zone's pipe one buffer
    before its second, the first 100 ms at once and then 20 ms at a time in real time (a pipe
    fed ahead of time delays the server; an idle one fed in small pieces leaves holes)."""
    with wave.open(str(bell)) as w:
        mono = w.readframes(w.getnframes())
    stereo = b"".join(mono[i:i + 2] * 2 for i in range(0, len(mono), 2))
    piece = RATE * 4 // 50  # 20 ms of stereo s16le
    # Opened blocking: an idle server holds its pipe open only for moments, so a writer that
    # does not wait for it (O_NONBLOCK) nearly always finds no reader.
    pipes = {name: os.open(fifo, os.O_WRONLY) for (name, _, _), fifo in zip(NETWORKED, snap.fifos)}
    for due, tasks in plan:
        if "操场" in zones_of(tasks):
            threading.Timer(due - time.time(), subprocess.Popen,
                            [["paplay", "-d", "field", str(bell)]], {"env": env}).start()
        targets = [pipes[name] for name in pipes if name in zones_of(tasks)]
        start = due - buffer_ms / 1000
        time.sleep(max(0.0, start - time.time()))
        for fd in targets:
            os.write(fd, stereo[:5 * piece])
        for at in range(5 * piece, len(stereo), piece):
            time.sleep(max(0.0, start + at / (RATE * 4) - time.time()))
            for fd in targets:
                os.write(fd, stereo[at:at + piece])
    time.sleep(2)
    for fd in pipes.values():
        os.close(fd)


class Clock:
    """Dates a recorder's samples: pieces arrive late, never early, so the least late of the
    pieces around a moment gives when its samples were heard."""

    def __init__(self, recorder, moment):
        pieces = recorder.pieces
        low = bisect.bisect_left(pieces, moment - 3, key=operator.itemgetter(0))
        high = bisect.bisect_right(pieces, moment + 3, key=operator.itemgetter(0))
        self.offset = min(arrived - count / RATE for arrived, count in pieces[low:high])
        self.samples = recorder.samples

    def index(self, moment):
        return max(0, round((moment - self.offset) * RATE))

    def moment(self, index):
        return index / RATE + self.offset

    def peak(self, start, end):
        return max(map(abs, self.samples[self.index(start):self.index(end)]), default=0)

    def first_loud(self, start, end):
        for i in range(self.index(start), min(self.index(end), len(self.samples))):
            if abs(self.samples[i]) >= THRESHOLD:
                return i
        return None


def skew_ms(first, second, due):
    """How much later second plays the bell than first: where 20 ms of first's recording, from
    5 ms before its onset, differs least from second's, shifted up to 10 ms either way. The
    difference, not the product, so that the silence before the onset rules out the tone's other
    periods."""
    a, b = Clock(first, due), Clock(second, due)
    onset = a.first_loud(due - 0.3, due + 1.5)
    if onset is None:
        return None
    i = onset - round(0.005 * RATE)
    n, reach = round(SKEW_WINDOW * RATE), round(SKEW_RANGE * RATE)
    j = b.index(a.moment(i))
    window = a.samples[i:i + n]
    scores = [sum(map(lambda x, y: (x - y) ** 2, window, b.samples[j + lag:j + lag + n]))
              for lag in range(-reach, reach + 1)]
    best = min(range(len(scores)), key=scores.__getitem__)
    shift = float(best)
    if 0 < best < len(scores) - 1:  # between samples: the bottom of a parabola through three
        left, top, right = scores[best - 1:best + 2]
        if left - 2 * top + right:
            shift += 0.5 * (left - right) / (left - 2 * top + right)
    return (b.moment(j - reach) + shift / RATE - a.moment(i)) * 1000


def silence_report(recorders, due, heard):
    """The sinks that should not ring at due that made a sound, with their loudest sample."""
    found = []
    for sink, recorder in recorders.items():
        if sink not in heard:
            peak = Clock(recorder, due).peak(due - 0.5, due + 2.0)
            if peak:
                level = 20 * math.log10(peak / 32768)
                found.append(f"{sink} {level:.0f} dBFS" + (" LEAK" if peak >= THRESHOLD else ""))
    return ", ".join(found) or "silent"


def report(recorders, plan, correction, snap, cpu, selftest):
    print("bell  second    zones      " + "".join(f"{s:>9s}" for s in SINKS[1:]) +
          "   a2-a1   others (ms; others: sinks that should stay silent)")
    per_sink = {sink: [] for sink in SINKS}
    skews, trouble = [], False
    for n, (due, tasks) in enumerate(plan, 1):
        heard = speakers_of(tasks)
        cells = []
        for sink in SINKS[1:]:
            onset = onsets_of(recorders[sink], [due], correction) if sink in heard else None
            per_sink[sink] += onset or []
            cells.append("" if onset is None else f"{onset[0]:.1f}" if onset else "MISSING")
        skew = skew_ms(recorders["a1"], recorders["a2"], due) if "a1" in heard else None
        skews += [] if skew is None else [skew]
        others = silence_report(recorders, due, heard)
        trouble = trouble or "MISSING" in cells or "LEAK" in others
        zones = "+".join(caption(TASKS[task]) for task in tasks)
        print(f"{n:4d}  {time.strftime('%H:%M:%S', time.localtime(due))}  {zones:<9s}" +
              "".join(f"{cell:>9s}" for cell in cells) +
              ("        " if skew is None else f"{skew:8.2f}") + f"   {others}")
    print("onset after the scheduled second (ms):")
    for name, speakers, output in ZONES:
        for sink in speakers:
            how = "paplay at the second" if selftest and sink == "field" else output
            print(f"  {name} {sink:5s} {figures(per_sink[sink])}   ({how})")
    print(f"skew between a1 and a2, |a2 - a1|: {figures([abs(s) for s in skews], 2)}")
    print(f"CPU, share of one core: snapserver {cpu[0]:.1%}, "
          f"{len(snap.clients)} snapclients together {cpu[1]:.1%}")
    if snap.lost_clients():
        print("snapclients that ended during the run:", ", ".join(snap.lost_clients()))
    if selftest:
        networked = [v for _, speakers, _ in NETWORKED for s in speakers for v in per_sink[s]]
        good = (networked and max(map(abs, networked)) < 30
                and all(abs(s) < 2 for s in skews))
        print("harness check (networked onsets within 30 ms of the second, skew under 2 ms):",
              "yes" if good else "NO")
    return trouble


def main():
    parser = argparse.ArgumentParser(usage=__doc__.rsplit("usage: ", 1)[1])
    parser.add_argument("--selftest", action="store_true")
    parser.add_argument("--buffer", type=int, default=300, help="snapserver buffer, ms")
    parser.add_argument("rest", nargs="*")
    options = parser.parse_args()
    rest = options.rest if options.selftest else options.rest[1:]
    if not options.selftest and not options.rest:
        raise SystemExit(__doc__)
    quorlin = None if options.selftest else os.path.abspath(options.rest[0])
    count = int(rest[0]) if rest else 20
    gap = int(rest[1]) if len(rest) > 1 else 4
    if gap < 3:
        raise SystemExit("GAP_SECONDS is at least 3: each bell's silence check spans 2.5 s")
    for tool in ("snapserver", "snapclient", "pulseaudio", "parec", "pacat", "paplay"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: apt-get install snapserver snapclient "
                             "pulseaudio pulseaudio-utils libasound2-plugins mpv")
    folder = Path(tempfile.mkdtemp(prefix="zone-onset-"))
    bell = folder / "bell.wav"
    write_bell(bell)
    server = SoundServer(folder, SINKS)
    recorders = {sink: Recorder(server, sink, keep=True) for sink in SINKS}
    snap = None
    try:
        time.sleep(1)
        correction = loop_latency(server, recorders["field"], bell)
        print(f"recorder delay (pacat write to detection), subtracted: {correction * 1000:.1f} ms;"
              f" snapserver buffer {options.buffer} ms")
        snap = Snapcast(folder, server.env, options.buffer)
        plan = bell_plan(count, gap)
        if options.selftest:
            snap.group_zones()
        else:
            home = zone_home(bell, plan, snap, options.buffer)
            check_plan(quorlin, home)
        cpu_before, started = snap.cpu(), time.time()
        if options.selftest:
            feed_pipes(snap, bell, plan, options.buffer, server.env)
        else:
            with open(folder / "quorlin.log", "wb") as log:
                run_quorlin(quorlin, home, server.env, plan[-1][0] + 3, log)
            shutil.rmtree(home)
        cpu = [(after - before) / (time.time() - started)
               for before, after in zip(cpu_before, snap.cpu())]
        if report(recorders, plan, correction, snap, cpu, options.selftest) and quorlin:
            print("Quorlin's last lines:")
            print(*(folder / "quorlin.log").read_text(errors="replace").splitlines()[-20:],
                  sep="\n")
    finally:
        if snap:
            snap.stop()
        for recorder in recorders.values():
            recorder.stop()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
