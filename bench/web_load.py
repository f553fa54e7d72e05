#!/usr/bin/python3
"""Load on the office web page: 200 status requests a second for 60 s against a running
headless Quorlin whose timetable rings a bell every ten seconds meanwhile. Prints the request
latency, failed requests, each bell's lateness and the program's resident memory.

Usage: python3 bench/web_load.py build/app/quorlin-headless [SECONDS] [RATE]"""

import datetime
import http.client
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from web_home import free_port, make_home  # noqa: E402

PASSWORD = "bench"
WORKERS = 8


def bell_times(first_bell, seconds):
    return [(first_bell + datetime.timedelta(seconds=s)).strftime("%H:%M:%S")
            for s in range(0, seconds, 10)]


def resident_kib(pid):
    with open("/proc/{}/status".format(pid)) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def login(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    connection.request("POST", "/login", "password=" + PASSWORD,
                       {"Content-Type": "application/x-www-form-urlencoded"})
    response = connection.getresponse()
    response.read()
    return response.getheader("Set-Cookie").split(";")[0]


def load(port, cookie, seconds, rate):
    latencies, failures = [], []
    lock = threading.Lock()
    start = time.monotonic() + 0.5

    def worker(k):
        # Worker k sends requests k, k + WORKERS, … at their own moments of an even schedule.
        mine, bad = [], 0
        for n in range(k, seconds * rate, WORKERS):
            delay = start + n / rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            sent = time.monotonic()
            try:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                connection.request("GET", "/api/status", headers={"Cookie": cookie})
                response = connection.getresponse()
                response.read()
                connection.close()
                if response.status != 200:
                    bad += 1
            except OSError:
                bad += 1
            mine.append(time.monotonic() - sent)
        with lock:
            latencies.extend(mine)
            failures.append(bad)

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(WORKERS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sorted(latencies), sum(failures), time.monotonic() - start


def main():
    program = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    rate = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    with tempfile.TemporaryDirectory() as home:
        port = free_port()
        first_bell = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(seconds=5)
        if (first_bell + datetime.timedelta(seconds=seconds + 5)).date() != first_bell.date():
            print("too close to midnight: try again after it")
            return 1
        make_home(home, port, PASSWORD, bell_times(first_bell, seconds), play_limit=3)
        env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
        quorlin = subprocess.Popen([program, "--home", home], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True, env=env)
        try:
            while "网页遥控已开启" not in quorlin.stdout.readline():
                pass
            cookie = login(port)
            # Memory every ten seconds: the first bells grow the player's buffers once; what the
            # requests cost must stay flat.
            memory = [resident_kib(quorlin.pid)]
            done = threading.Event()

            def sample():
                while not done.wait(10):
                    memory.append(resident_kib(quorlin.pid))

            sampler = threading.Thread(target=sample)
            sampler.start()
            latencies, failed, took = load(port, cookie, seconds, rate)
            done.set()
            sampler.join()
            time.sleep(2)
        finally:
            quorlin.terminate()
            quorlin.wait(10)
        history = subprocess.run([program, "--home", home, "--history"], capture_output=True,
                                 text=True, check=True).stdout.splitlines()
    rang = [int(line.split("\t")[4]) for line in history if line.split("\t")[1] == "rang"]
    missed = [line for line in history if line.split("\t")[1] in ("missed", "failed")]
    n = len(latencies)
    print("requests: {} in {:.1f} s ({:.0f}/s), failed {}".format(n, took, n / took, failed))
    print("latency ms: median {:.1f}, 99% {:.1f}, max {:.1f}".format(
        1000 * latencies[n // 2], 1000 * latencies[int(n * 0.99)], 1000 * latencies[-1]))
    print("bells rung: {} of {} due, lateness ms: {}; missed or failed: {}".format(
        len(rang), len(range(0, seconds, 10)), rang, len(missed)))
    print("resident memory KiB every 10 s: {}".format(memory))
    return 0


if __name__ == "__main__":
    sys.exit(main())
