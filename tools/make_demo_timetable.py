#!/usr/bin/env python3
"""Writes the demo home's timetable 春季作息表.INI and settings file (GBK, CR LF) under data/demo.

Run from the repository root: python3 tools/make_demo_timetable.py
"""
import os

DEMO = os.path.join("data", "demo")
WEEKDAYS = "0;1;1;1;1;1;0;"  # Sunday first


def path_list(items):
    return "".join(f"<path>{p}<pathend>{mode}<mode>" for p, mode in items)


def record(n, name, times, media, rain=(), loops=1, limit=0, weather=0):
    lines = [f"<start {n}>", f"循环={loops}", f"时长={limit}", f"天气={weather}",
             f"星期={WEEKDAYS}", "时间=" + "".join(t + ";" for t in times), f"名称={name}",
             "路径=" + path_list(media), "路径2=" + path_list(rain), "<End>"]
    return "\r\n".join(lines) + "\r\n"


def main():
    records = [
        record(1, "预备铃", ["07:55:00", "13:55:00"], [("\\铃声\\预备.mp3", "顺序")]),
        record(2, "上课铃声", ["08:00:00", "08:55:00", "10:20:00", "11:15:00", "14:00:00",
                              "14:55:00", "15:50:00"], [("\\铃声\\上课.mp3", "顺序")]),
        record(3, "下课铃声", ["08:45:00", "09:40:00", "11:05:00", "12:00:00", "14:45:00",
                              "15:40:00", "16:35:00"], [("\\铃声\\下课.mp3", "顺序")]),
        record(4, "课间操", ["09:45:00"], [("\\铃声\\课间操.mp3", "顺序")],
               rain=[("\\铃声\\雨天通知.mp3", "顺序")], loops=3, weather=1),
        record(5, "午间音乐", ["12:10:00"], [("\\音乐\\", "随机")], limit=1200),
    ]
    with open(os.path.join(DEMO, "春季作息表.INI"), "wb") as f:
        f.write("".join(records).encode("gbk"))
    # 到托盘=1: closing the window hides Quorlin to the tray, so the bells go on ringing.
    settings = ["[SYSTEM]", "作息表=0", "到托盘=1", "开启更新=1", "UpdateCycle=1",
                "不播放天气词=11000", "SignalTime=0"]
    with open(os.path.join(DEMO, "SystemConfiguration.DLL"), "wb") as f:
        f.write(("\r\n".join(settings) + "\r\n").encode("gbk"))


if __name__ == "__main__":
    main()
