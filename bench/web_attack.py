#!/usr/bin/python3
"""The office web page under attack while a headless Quorlin rings a bell every ten seconds.

One program instance on a temporary home: a quiet run of SECONDS with no traffic, then an attack
run of SECONDS during which, at once and from many loopback source addresses, come 100 wrong
logins from 20 addresses, 300 idle connections, 300 clients sending a request one byte a second,
20 bodies of 10 MB and 5,000 logins from addresses already locked out; in the middle of it an
honest client from 127.0.0.1 logs in and asks for the status. Prints each run's bells and their
lateness, the program's memory, open files and log growth, the honest client's wait, and the
wall time of --plan for a 500-task timetable beside the program's start cost.

A benchmark, not a test: exits 0 whatever the figures, non-zero only when it could not run.

Usage: python3 bench/web_attack.py build/app/quorlin-headless [--seconds 60]"""

import argparse
import collections
import datetime
import errno
import http.client
import math
import os
import resource
import select
import selectors
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

# Nothing is written into the source tree, not even the imported helper's bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from web_home import DEMO, free_port, make_home  # noqa: E402

PASSWORD = "bench"
READY = "网页遥控已开启"
MB = 1000 * 1000
KB = 1000

WRONG_ADDRESSES = 20          # 127.0.1.1 … 127.0.1.20, five wrong logins each
LOCKED_ADDRESSES = 4          # the first four of them go on once locked out
WRONG_PER_ADDRESS = 5
REFUSED_LOGINS = 5000
IDLE_CONNECTIONS = 300        # from 127.0.2.1 … 127.0.2.100
SLOW_CLIENTS = 300            # from 127.0.3.1 … 127.0.3.100
BIG_BODIES = 20               # from 127.0.4.1 … 127.0.4.20
BIG_BODY_BYTES = 10 * 1024 * 1024
HERD_ADDRESSES = 100

TIMEOUT = 5                   # every socket operation of the attackers and the honest client
BELL_OFFSET = 5               # a bell 5 s into each run and every 10 s after
PLAN_TASKS = 500
PLAN_RUNS = 5

# Defers choosing the local port to connect(), so that reconnecting from one address does not
# run out of ports bound but never connected (Linux's value where the module lacks the name).
IP_BIND_ADDRESS_NO_PORT = getattr(socket, "IP_BIND_ADDRESS_NO_PORT", 24)


# ---------------------------------------------------------------- the program and its figures

def resident_kib(pid):
    try:
        with open("/proc/{}/status".format(pid)) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def open_files(pid):
    try:
        return len(os.listdir("/proc/{}/fd".format(pid)))
    except OSError:
        return None


def open_file_limit(pid):
    try:
        with open("/proc/{}/limits".format(pid)) as f:
            for line in f:
                if line.startswith("Max open files"):
                    return line.split()[3]
    except OSError:
        pass
    return "?"


def folder_size(path):
    """All the log folder, so that a file renamed aside when it grows still counts."""
    total = 0
    try:
        for entry in os.scandir(path):
            if entry.is_file():
                total += entry.stat().st_size
    except OSError:
        pass
    return total


def raise_own_file_limit():
    """The attackers alone hold some 650 sockets; a soft limit of 1024 is too close."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard == resource.RLIM_INFINITY or soft < hard:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        except (ValueError, OSError):
            resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, 65536), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


def wait_for_ready(process, stdout_path, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(stdout_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if READY in text:
            return True, text
        if process.poll() is not None:
            return False, text
        time.sleep(0.05)
    return False, text


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p * len(ordered)) - 1)] if ordered else None


def ms(value):
    return "-" if value is None else "{:.0f}".format(value)


# ---------------------------------------------------------------- clients

def failure_name(error):
    # RemoteDisconnected is also a ConnectionResetError: ask for it first.
    if isinstance(error, http.client.RemoteDisconnected):
        return "closed without answer"
    if isinstance(error, (socket.timeout, TimeoutError)):
        return "timeout"
    if isinstance(error, ConnectionRefusedError):
        return "connection refused"
    if isinstance(error, ConnectionResetError):
        return "reset"
    if isinstance(error, BrokenPipeError):
        return "broken pipe"
    return type(error).__name__


class Tally:
    """Outcomes (a status code or a failure's name) and latencies, from many threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.outcomes = collections.Counter()
        self.latencies = []
        self.extra = collections.Counter()

    def add(self, outcome, seconds=None):
        with self.lock:
            self.outcomes[outcome] += 1
            if seconds is not None:
                self.latencies.append(seconds)

    def count(self, what, n=1):
        with self.lock:
            self.extra[what] += n

    def total(self):
        return sum(self.outcomes.values())

    def text(self):
        parts = ["{} {}".format(k, v) for k, v in sorted(self.outcomes.items(), key=str)]
        line = ", ".join(parts) if parts else "none"
        if self.latencies:
            line += "; latency ms p50 {} p95 {} max {}".format(
                ms(1000 * percentile(self.latencies, 0.5)),
                ms(1000 * percentile(self.latencies, 0.95)), ms(1000 * max(self.latencies)))
        return line


def bound_socket(source):
    """A TCP socket whose connections come from `source`, a loopback address."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        try:
            sock.setsockopt(socket.IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, 1)
        except OSError:
            pass
        sock.bind((source, 0))
    except BaseException:
        sock.close()
        raise
    return sock


def connect_from(source, port, timeout):
    sock = bound_socket(source)
    try:
        sock.settimeout(timeout)
        sock.connect(("127.0.0.1", port))
    except BaseException:
        sock.close()
        raise
    return sock


def login_headers(port):
    return {"Content-Type": "application/x-www-form-urlencoded",
            "Origin": "http://127.0.0.1:{}".format(port)}


def post_login(connection, port, password):
    connection.request("POST", "/login", urllib.parse.urlencode({"password": password}),
                       login_headers(port))
    response = connection.getresponse()
    response.read()
    return response


class Browser:
    """The honest client: from 127.0.0.1, keeps and sends back every cookie it is given."""

    def __init__(self, port):
        self.port = port
        self.cookies = {}

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=TIMEOUT,
                                                source_address=("127.0.0.1", 0))
        try:
            headers = dict(headers or {})
            if self.cookies:
                headers["Cookie"] = "; ".join("{}={}".format(k, v) for k, v in self.cookies.items())
            connection.request(method, path, body, headers)
            response = connection.getresponse()
            data = response.read()
            for header in response.msg.get_all("Set-Cookie") or []:
                self.keep(header)
            return response.status, data
        finally:
            connection.close()

    def keep(self, header):
        parts = header.split(";")
        name, _, value = parts[0].strip().partition("=")
        gone = value == ""
        for attribute in parts[1:]:
            key, _, setting = attribute.strip().partition("=")
            if key.lower() == "max-age" and setting.strip().lstrip("-").isdigit() \
                    and int(setting.strip()) <= 0:
                gone = True
        if gone:
            self.cookies.pop(name, None)
        else:
            self.cookies[name] = value

    def login(self):
        return self.request("POST", "/login", urllib.parse.urlencode({"password": PASSWORD}),
                            login_headers(self.port))[0]

    def login_and_status(self):
        """(served, milliseconds, what happened)"""
        began = time.monotonic()
        try:
            logged_in = self.login()
            if logged_in != 200:
                return False, 1000 * (time.monotonic() - began), "login answered {}".format(
                    logged_in)
            status, _ = self.request("GET", "/api/status")
            took = 1000 * (time.monotonic() - began)
            return status == 200, took, "login 200, status {}".format(status)
        except (OSError, http.client.HTTPException) as error:
            return False, 1000 * (time.monotonic() - began), failure_name(error)


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def wrong_logins(source, port, moments, until, tally):
    """Five wrong passwords from one address, each on its own connection at its moment."""
    for n, moment in enumerate(moments):
        sleep_until(moment)
        if time.monotonic() >= until:
            return
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT,
                                                source_address=(source, 0))
        sent = time.monotonic()
        try:
            tally.add(post_login(connection, port, "wrong-{}".format(n)).status,
                      time.monotonic() - sent)
        except (OSError, http.client.HTTPException) as error:
            tally.add(failure_name(error), time.monotonic() - sent)
        finally:
            connection.close()


def locked_out(source, port, begin, until, share, wrong, refused):
    """Five wrong passwords at once, then `share` more logins on one kept-alive connection,
    evenly spread until the end of the run."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT,
                                            source_address=(source, 0))
    try:
        for n in range(WRONG_PER_ADDRESS):
            if time.monotonic() >= until:
                return
            sent = time.monotonic()
            try:
                wrong.add(post_login(connection, port, "wrong-{}".format(n)).status,
                          time.monotonic() - sent)
            except (OSError, http.client.HTTPException) as error:
                wrong.add(failure_name(error), time.monotonic() - sent)
                connection.close()
        start = max(begin, time.monotonic())
        span = max(1.0, until - 1 - start)
        for n in range(share):
            sleep_until(start + span * n / share)
            if time.monotonic() >= until:
                return
            if connection.sock is None:
                refused.count("connections opened")
            sent = time.monotonic()
            try:
                refused.add(post_login(connection, port, "wrong-again").status,
                            time.monotonic() - sent)
            except (OSError, http.client.HTTPException) as error:
                refused.add(failure_name(error), time.monotonic() - sent)
                connection.close()
                # A dead server must not be hammered by a tight loop of refusals.
                time.sleep(0.05)
    finally:
        connection.close()


def big_body(source, port, start_at, until, tally, sent_before_answer):
    """POST /api/play announcing 10 MB and streaming it; stops sending as soon as an answer
    comes, as a client must not write into a closed connection."""
    sleep_until(start_at)
    if time.monotonic() >= until:
        return
    began = time.monotonic()
    sent = 0
    sock = None
    outcome = None
    try:
        sock = connect_from(source, port, TIMEOUT)
        sock.sendall(("POST /api/play HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                      "Content-Type: application/json\r\nContent-Length: {}\r\n\r\n")
                     .format(port, BIG_BODY_BYTES).encode())
        chunk = b" " * 65536
        # poll, not select: the attackers' descriptors may pass select's limit of 1024.
        answer_waiting = select.poll()
        answer_waiting.register(sock, select.POLLIN)
        while sent < BIG_BODY_BYTES and time.monotonic() < until:
            if answer_waiting.poll(0):
                break
            piece = chunk[:min(len(chunk), BIG_BODY_BYTES - sent)]
            try:
                sock.sendall(piece)
            except (socket.timeout, TimeoutError):
                outcome = "server stopped reading"
                break
            sent += len(piece)
    except (BrokenPipeError, ConnectionResetError):
        pass  # the answer may still be waiting to be read
    except OSError as error:
        outcome = failure_name(error)
    if sock is not None:
        answer = read_status(sock, min(TIMEOUT, max(0.5, until - time.monotonic())))
        sock.close()
        if answer is not None and (outcome is None or answer.isdigit()):
            outcome = answer
    tally.add(outcome or "no answer", time.monotonic() - began)
    if sock is not None:
        with tally.lock:
            sent_before_answer.append(sent)


def read_status(sock, timeout):
    """The status code of the answer on the socket, or what happened instead."""
    sock.settimeout(timeout)
    data = b""
    try:
        while b"\r\n" not in data and len(data) < 4096:
            piece = sock.recv(4096)
            if not piece:
                break
            data += piece
    except OSError as error:
        if not data:
            return failure_name(error)
    if not data:
        return "closed without answer"
    fields = data.split(b"\r\n")[0].split()
    return fields[1].decode("ascii", "replace") if len(fields) > 1 else "bad answer"


class Herd:
    """Many connections in one thread: idle ones send nothing, slow ones a request one byte a
    second. A connection the server closes is opened again, at most once a second each."""

    class Slot:
        def __init__(self, source):
            self.source = source
            self.sock = None
            self.connecting = False
            self.opened_at = 0.0
            self.next_connect = 0.0
            self.next_byte = 0.0
            self.sent = 0
            self.answered = False

    def __init__(self, slow, count, third_octet, port, until):
        self.slow = slow
        self.port = port
        self.until = until
        self.slots = [Herd.Slot("127.0.{}.{}".format(third_octet, 1 + k % HERD_ADDRESSES))
                      for k in range(count)]
        self.request = ("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Slow: {}\r\n\r\n"
                        .format(port, "a" * 100000)).encode()
        self.selector = selectors.DefaultSelector()
        self.opened = 0
        self.connect_failures = collections.Counter()
        self.closed_by_server = 0
        self.lifetimes = []
        self.answers = collections.Counter()
        self.bytes_sent = 0
        self.most_open = 0

    def open(self, slot, now):
        slot.next_connect = now + 1
        slot.opened_at = now
        slot.sent = 0
        slot.answered = False
        try:
            sock = bound_socket(slot.source)
        except OSError as error:
            self.connect_failures[failure_name(error)] += 1
            return
        try:
            sock.setblocking(False)
            result = sock.connect_ex(("127.0.0.1", self.port))
        except OSError as error:
            sock.close()
            self.connect_failures[failure_name(error)] += 1
            return
        if result not in (0, errno.EINPROGRESS):
            sock.close()
            self.connect_failures[os.strerror(result)] += 1
            return
        slot.sock = sock
        slot.connecting = True
        self.selector.register(sock, selectors.EVENT_WRITE, slot)

    def drop(self, slot):
        self.selector.unregister(slot.sock)
        slot.sock.close()
        slot.sock = None
        slot.connecting = False

    def closed(self, slot, now):
        self.closed_by_server += 1
        self.lifetimes.append(now - slot.opened_at)
        self.drop(slot)

    def run(self):
        # Spread the first connects over the first second rather than one burst.
        start = time.monotonic()
        for k, slot in enumerate(self.slots):
            slot.next_connect = start + k / len(self.slots)
        while True:
            now = time.monotonic()
            if now >= self.until:
                break
            open_now = 0
            for slot in self.slots:
                if slot.sock is None:
                    if now >= slot.next_connect:
                        self.open(slot, now)
                    continue
                if slot.connecting:
                    if now - slot.opened_at > TIMEOUT:
                        self.connect_failures["connect timeout"] += 1
                        self.drop(slot)
                    continue
                open_now += 1
                if self.slow and now >= slot.next_byte and slot.sent < len(self.request):
                    try:
                        slot.sent += slot.sock.send(self.request[slot.sent:slot.sent + 1])
                        self.bytes_sent += 1
                    except BlockingIOError:
                        pass
                    except OSError:
                        self.closed(slot, now)
                        continue
                    slot.next_byte = max(slot.next_byte + 1, now)
            self.most_open = max(self.most_open, open_now)
            for key, _ in self.selector.select(0.05):
                slot = key.data
                now = time.monotonic()
                if slot.connecting:
                    error = slot.sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                    if error:
                        self.connect_failures[os.strerror(error)] += 1
                        self.drop(slot)
                        continue
                    slot.connecting = False
                    self.opened += 1
                    slot.next_byte = now
                    self.selector.modify(slot.sock, selectors.EVENT_READ, slot)
                    continue
                try:
                    data = slot.sock.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    data = b""
                if not data:
                    self.closed(slot, now)
                elif not slot.answered:
                    slot.answered = True
                    fields = data.split(b"\r\n")[0].split()
                    self.answers[fields[1].decode("ascii", "replace") if len(fields) > 1
                                 else "bad answer"] += 1
        for slot in self.slots:
            if slot.sock is not None:
                self.drop(slot)
        self.selector.close()

    def text(self):
        line = "{} opened, {} at most at once, {} closed by the server".format(
            self.opened, self.most_open, self.closed_by_server)
        if self.lifetimes:
            line += " after {:.1f} s (median)".format(statistics.median(self.lifetimes))
        if self.answers:
            line += ", answers " + ", ".join("{} {}".format(k, v)
                                             for k, v in sorted(self.answers.items()))
        if self.connect_failures:
            line += ", failed connects " + ", ".join(
                "{} {}".format(k, v) for k, v in sorted(self.connect_failures.items()))
        if self.slow:
            line += ", {} bytes sent".format(self.bytes_sent)
        return line


class Sampler:
    """The program's open files and memory five times a second."""

    def __init__(self, pid):
        self.pid = pid
        self.stop = threading.Event()
        self.peak_files = 0
        self.peak_kib = 0
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while True:
            files, kib = open_files(self.pid), resident_kib(self.pid)
            self.peak_files = max(self.peak_files, files or 0)
            self.peak_kib = max(self.peak_kib, kib or 0)
            if self.stop.wait(0.2):
                return


# ---------------------------------------------------------------- the runs

def bell_table(seconds):
    """Wall-clock moments: the start, a warm-up bell, the quiet run, the attack run."""
    launch = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(seconds=1)
    warm_up = launch + datetime.timedelta(seconds=5)
    quiet = launch + datetime.timedelta(seconds=8)
    attack = quiet + datetime.timedelta(seconds=seconds)
    end = attack + datetime.timedelta(seconds=seconds)

    def bells(first):
        return [first + datetime.timedelta(seconds=s) for s in range(BELL_OFFSET, seconds, 10)]

    return launch, warm_up, quiet, attack, end, bells(quiet), bells(attack)


def monotonic_of(moment):
    return time.monotonic() + (moment - datetime.datetime.now()).total_seconds()


def read_history(program, home, env):
    result = subprocess.run([program, "--home", home, "--history"], capture_output=True,
                            text=True, env=env, timeout=30)
    rows = []
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) >= 5:
            rows.append(fields)
    return rows, result.returncode, result.stderr.strip()


def bells_of_run(rows, day, all_bells, bells):
    """The rang lateness and the missed, failed or skipped rows of the bells of one run. A row
    belongs to the latest bell of all at or before its time (rang, missed and skipped rows carry
    the bell's own time)."""
    lateness, lost = [], []
    mine = set(bells)
    for fields in rows:
        try:
            at = datetime.datetime.combine(
                day, datetime.datetime.strptime(fields[0], "%H:%M:%S.%f").time())
        except ValueError:
            continue
        earlier = [b for b in all_bells if b <= at + datetime.timedelta(milliseconds=500)]
        if not earlier or max(earlier) not in mine:
            continue
        if fields[1] == "rang" and fields[4].lstrip("-").isdigit():
            lateness.append(int(fields[4]))
        elif fields[1] in ("missed", "failed", "skipped"):
            lost.append(fields)
    return lateness, lost


def attack(program, tmp, seconds):
    home = os.path.join(tmp, "home")
    port = free_port()
    launch, warm_up, quiet_at, attack_at, end_at, quiet_bells, attack_bells = bell_table(seconds)
    if (end_at + datetime.timedelta(seconds=60)).date() != launch.date():
        print("too close to midnight: try again after it")
        return None
    times = [b.strftime("%H:%M:%S") for b in [warm_up] + quiet_bells + attack_bells]
    make_home(home, port, PASSWORD, times, play_limit=3)
    env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
    stdout_path, stderr_path = os.path.join(tmp, "stdout.txt"), os.path.join(tmp, "stderr.txt")
    log_folder = os.path.join(home, "日志")
    figures = {"quiet bells": quiet_bells, "attack bells": attack_bells,
               "all bells": [warm_up] + quiet_bells + attack_bells}
    sleep_until(monotonic_of(launch))
    with open(stdout_path, "w") as out, open(stderr_path, "w") as err:
        quorlin = subprocess.Popen([program, "--home", home], stdout=out, stderr=err, env=env)
    try:
        ready, text = wait_for_ready(quorlin, stdout_path)
        if not ready:
            print("the program did not open the web page:\n" + text)
            with open(stderr_path, errors="replace") as f:
                print(f.read()[-3000:])
            return None
        pid = quorlin.pid
        figures["ready after s"] = (datetime.datetime.now() - launch).total_seconds()
        figures["program file limit"] = open_file_limit(pid)
        figures["own file limit"] = raise_own_file_limit()
        browser = Browser(port)
        try:
            figures["first login"] = browser.login()
        except (OSError, http.client.HTTPException) as error:
            figures["first login"] = failure_name(error)
        figures["cookies"] = sorted(browser.cookies)
        if datetime.datetime.now() > quiet_at:
            print("note: the program was ready only after the quiet run had begun")

        # The quiet run: nothing but the bells.
        sleep_until(monotonic_of(attack_at))
        begin = time.monotonic()
        until = begin + seconds
        figures["kib before"] = resident_kib(pid)
        figures["files before"] = open_files(pid)
        figures["log before"] = folder_size(log_folder)
        sampler = Sampler(pid)
        sampler.thread.start()

        wrong, refused, bodies = Tally(), Tally(), Tally()
        sent_before_answer = []
        idle = Herd(False, IDLE_CONNECTIONS, 2, port, until)
        slow = Herd(True, SLOW_CLIENTS, 3, port, until)
        threads = [threading.Thread(target=idle.run, daemon=True),
                   threading.Thread(target=slow.run, daemon=True)]
        # The locked-out addresses fail five times at once; the others' 80 wrong logins are
        # spread over the first four fifths of the run, so that they meet the bells.
        share = REFUSED_LOGINS // LOCKED_ADDRESSES
        spread = []
        for a in range(WRONG_ADDRESSES):
            source = "127.0.1.{}".format(a + 1)
            if a < LOCKED_ADDRESSES:
                threads.append(threading.Thread(
                    target=locked_out, args=(source, port, begin, until, share, wrong, refused),
                    daemon=True))
            else:
                spread.append(source)
        others = len(spread) * WRONG_PER_ADDRESS
        for i, source in enumerate(spread):
            moments = [begin + 0.8 * seconds * (j * len(spread) + i) / others
                       for j in range(WRONG_PER_ADDRESS)]
            threads.append(threading.Thread(target=wrong_logins,
                                            args=(source, port, moments, until, wrong),
                                            daemon=True))
        for b in range(BIG_BODIES):
            threads.append(threading.Thread(
                target=big_body,
                args=("127.0.4.{}".format(b + 1), port, begin + 0.8 * seconds * b / BIG_BODIES,
                      until, bodies, sent_before_answer), daemon=True))
        honest = {}

        def honest_client():
            sleep_until(begin + seconds / 2)
            honest["served"], honest["ms"], honest["how"] = browser.login_and_status()

        threads.append(threading.Thread(target=honest_client, daemon=True))
        for t in threads:
            t.start()
        for t in threads:
            t.join(max(0.1, until + 2 * TIMEOUT + 2 - time.monotonic()))
        figures["stragglers"] = sum(t.is_alive() for t in threads)
        sampler.stop.set()
        sampler.thread.join(2)
        figures["wrong"], figures["refused"], figures["bodies"] = wrong, refused, bodies
        figures["sent before answer"] = sent_before_answer
        figures["idle"], figures["slow"], figures["honest"] = idle, slow, honest
        figures["peak files"], figures["peak kib"] = sampler.peak_files, sampler.peak_kib

        # The attackers are gone; let the program drop what it held, and the last bell end.
        time.sleep(2)
        figures["kib after"] = resident_kib(pid)
        figures["files after"] = open_files(pid)
        figures["log after"] = folder_size(log_folder)
        sleep_until(monotonic_of(end_at + datetime.timedelta(seconds=1)))
        figures["exit before stop"] = quorlin.poll()
    finally:
        stop(quorlin)
    rows, code, error = read_history(program, home, env)
    figures["history rows"], figures["history status"] = rows, (code, error)
    figures["day"] = launch.date()
    return figures


def write_plan_home(home):
    """PLAN_TASKS tasks of four times each, every day, in the demo timetable's own format."""
    os.makedirs(os.path.join(home, "铃声"))
    shutil.copy(os.path.join(DEMO, "铃声", "上课.mp3"), os.path.join(home, "铃声"))
    records = []
    for k in range(1, PLAN_TASKS + 1):
        seconds = sorted({(6 * 3600 + k * 67 + j * 3 * 3600) % 86399 + 1 for j in range(4)})
        times = "".join("{:02d}:{:02d}:{:02d};".format(s // 3600, s // 60 % 60, s % 60)
                        for s in seconds)
        records.append("<start {}>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n"
                       "时间={}\r\n名称=任务{}\r\n路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n"
                       "路径2=\r\n<End>\r\n".format(k, times, k))
    with open(os.path.join(home, "春季作息表.INI"), "wb") as f:
        f.write("".join(records).encode("gb18030"))
    with open(os.path.join(home, "SystemConfiguration.DLL"), "wb") as f:
        f.write("[SYSTEM]\r\n作息表=0\r\n".encode("gb18030"))


def plan_cost(program, tmp):
    """Median wall times in ms of --plan for the 500-task timetable and of --version, each run
    once first to warm the caches, and the plan's line count."""
    home = os.path.join(tmp, "plan")
    write_plan_home(home)
    env = dict(os.environ, QUORLIN_MPV_OPTIONS="ao=null")
    day = datetime.date.today().isoformat()
    medians, lines, version = {}, 0, ""
    for name, arguments in (("version", ["--version"]), ("plan", ["--plan", day])):
        walls = []
        for n in range(PLAN_RUNS + 1):
            began = time.perf_counter()
            result = subprocess.run([program, "--home", home] + arguments, capture_output=True,
                                    env=env, timeout=10)
            wall = 1000 * (time.perf_counter() - began)
            if result.returncode != 0:
                raise RuntimeError("{} {} exited {}: {}".format(
                    program, " ".join(arguments), result.returncode,
                    result.stderr.decode(errors="replace")[-500:]))
            if n > 0:
                walls.append(wall)
            if name == "plan":
                lines = len(result.stdout.splitlines())
            else:
                version = result.stdout.decode(errors="replace").strip()
        medians[name] = statistics.median(walls)
    return medians["plan"], medians["version"], lines, version


# ---------------------------------------------------------------- the report

def report(f, seconds, plan):
    print("office web page under attack, {} s quiet then {} s attacked ({})".format(
        seconds, seconds, plan[3] or "version unknown"))
    print("program ready {:.1f} s after start; its open-file limit {}, this script's {}".format(
        f["ready after s"], f["program file limit"], f["own file limit"]))
    print("honest client's first login (before the attack): {}; cookies kept: {}".format(
        f["first login"], ", ".join(f["cookies"]) or "none"))
    code, error = f["history status"]
    if code != 0:
        print("--history exited {}: {}".format(code, error))
    runs = {}
    for name in ("quiet", "attack"):
        bells = f[name + " bells"]
        lateness, lost = bells_of_run(f["history rows"], f["day"], f["all bells"], bells)
        runs[name] = (len(bells), lateness, lost)
        print("{:6} run: bells rang {} of {}; lateness ms p50 {} p95 {} max {}; "
              "missed/failed/skipped {}".format(
                  name, len(lateness), len(bells), ms(percentile(lateness, 0.5)),
                  ms(percentile(lateness, 0.95)), ms(max(lateness) if lateness else None),
                  len(lost)))
        for fields in lost:
            print("         " + "  ".join(fields))
    print("attackers:")
    print("  100 wrong logins from 20 addresses: {}".format(f["wrong"].text()))
    refused = f["refused"]
    print("  {} logins from locked-out addresses, {} sent: {}{}".format(
        REFUSED_LOGINS, refused.total(), refused.text(),
        "; connections opened again {}".format(refused.extra["connections opened"])
        if refused.extra["connections opened"] else ""))
    print("  {} idle connections: {}".format(IDLE_CONNECTIONS, f["idle"].text()))
    print("  {} slow clients: {}".format(SLOW_CLIENTS, f["slow"].text()))
    sent = f["sent before answer"]
    print("  {} bodies of 10 MB, {} sent: {}; MB sent before the answer or close: median {}, max {}".format(
        BIG_BODIES, f["bodies"].total(), f["bodies"].text(),
        "{:.2f}".format(statistics.median(sent) / MB) if sent else "-",
        "{:.2f}".format(max(sent) / MB) if sent else "-"))
    if f["stragglers"]:
        print("  {} attacker threads were still waiting on a timeout at the end".format(
            f["stragglers"]))
    kib_before, kib_after = f["kib before"], f["kib after"]
    print("resident memory: {} KiB before the attack, {} KiB after it, {} KiB at its peak".format(
        kib_before, kib_after, f["peak kib"]))
    print("open files: {} before, {} at the peak, {} after".format(
        f["files before"], f["peak files"], f["files after"]))
    log_growth = f["log after"] - f["log before"]
    print("log grew by {} bytes during the attack".format(log_growth))
    honest = f["honest"]
    if honest:
        print("honest client mid-attack (login + /api/status from 127.0.0.1): {} in {} ms ({})"
              .format("served" if honest["served"] else "NOT served", ms(honest["ms"]),
                      honest["how"]))
    else:
        print("honest client mid-attack: did not finish")
    if f["exit before stop"] is not None:
        print("the program had exited by itself with status {}".format(f["exit before stop"]))
    plan_ms, version_ms, plan_lines, _ = plan
    print("--plan for {} tasks ({} firings): median {:.1f} ms wall; --version {:.1f} ms; "
          "the plan's share {:.1f} ms".format(PLAN_TASKS, plan_lines, plan_ms, version_ms,
                                               plan_ms - version_ms))

    # Goals against the figures.
    quiet_count, quiet_late, _ = runs["quiet"]
    attack_count, attack_late, _ = runs["attack"]
    quiet_p95, attack_p95 = percentile(quiet_late, 0.95), percentile(attack_late, 0.95)
    growth = None if kib_before is None or kib_after is None else (kib_after - kib_before) * 1024
    goals = [
        ("every bell rings",
         "quiet {}/{}, attack {}/{}".format(len(quiet_late), quiet_count, len(attack_late),
                                            attack_count),
         len(quiet_late) == quiet_count and len(attack_late) == attack_count),
        ("p95 lateness within 5 ms of the quiet run's",
         "quiet {} ms, attack {} ms".format(ms(quiet_p95), ms(attack_p95)),
         quiet_p95 is not None and attack_p95 is not None and attack_p95 <= quiet_p95 + 5),
        ("memory growth < 20 MB",
         "-" if growth is None else "{:.1f} MB".format(growth / MB),
         growth is not None and growth < 20 * MB),
        ("log growth < 100 KB", "{:.1f} KB".format(log_growth / KB), log_growth < 100 * KB),
        ("honest client served < 1 s",
         "{} in {} ms".format("served" if honest.get("served") else "not served",
                              ms(honest.get("ms"))),
         bool(honest.get("served")) and honest["ms"] < 1000),
        ("--plan 500 tasks < 20 ms above the start cost",
         "{:.1f} ms".format(plan_ms - version_ms), plan_ms - version_ms < 20),
    ]
    print()
    print("goal                                            figure                        met")
    for goal, figure, met in goals:
        print("{:47} {:29} {}".format(goal, figure, "yes" if met else "NO"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="the quorlin-headless executable")
    parser.add_argument("--seconds", type=int, default=60,
                        help="length of the quiet run and of the attack run (at least 10)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        print("cannot run {}".format(program))
        return 2
    if args.seconds < 10:
        print("--seconds must be at least 10: a bell rings every 10 s")
        return 2
    with tempfile.TemporaryDirectory(prefix="quorlin-attack-") as tmp:
        try:
            plan = plan_cost(program, tmp)
        except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
            print("could not time --plan: {}".format(error))
            return 1
        figures = attack(program, tmp, args.seconds)
        if figures is None:
            return 1
        report(figures, args.seconds, plan)
    return 0


if __name__ == "__main__":
    sys.exit(main())
