"""A program directory for a headless Quorlin with the office web page on, for the browser test
and the load benchmark."""

import base64
import hashlib
import os
import shutil
import socket

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "demo")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def stored_hash(password):
    """The password as the settings page stores it."""
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("gb18030"), salt, 100000)
    return "pbkdf2-sha256$100000${}${}".format(base64.b64encode(salt).decode(),
                                               base64.b64encode(digest).decode())


def make_home(home, port, password, times, play_limit=0, name="上课铃声", zones=()):
    """One task `name` ringing the demo's class bell every day at `times` (a list of
    "HH:MM:SS"), the web page on `port` and the program password set; the school's `zones`, a
    list of (name, output), when given."""
    os.makedirs(os.path.join(home, "铃声"))
    shutil.copy(os.path.join(DEMO, "铃声", "上课.mp3"), os.path.join(home, "铃声"))
    record = ("<start 1>\r\n循环=1\r\n时长={}\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n时间={};\r\n"
              "名称={}\r\n路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n"
              "<End>\r\n").format(play_limit, ";".join(times), name)
    with open(os.path.join(home, "春季作息表.INI"), "wb") as f:
        f.write(record.encode("gb18030"))
    settings = ("[SYSTEM]\r\n作息表=0\r\nWebPort={}\r\nPassword=1\r\nciphertext={}\r\n"
                .format(port, stored_hash(password)))
    if zones:
        settings += "[ZONES]\r\n" + "".join(
            "Zone{0}={1}\r\nZone{0}Output={2}\r\n".format(n, zone, output)
            for n, (zone, output) in enumerate(zones, 1))
    with open(os.path.join(home, "SystemConfiguration.DLL"), "wb") as f:
        f.write(settings.encode("gb18030"))
