#!/usr/bin/env python3
"""Synthesises the demo home's bell and music files (data/demo/铃声, data/demo/音乐).

Everything is generated here from sine partials, so the sounds carry no third-party rights.
Needs python3 and the ffmpeg program (for the MP3 encoding). Run from the repository root:
    python3 tools/make_demo_sounds.py
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

RATE = 22050
DEMO = os.path.join("data", "demo")

# Partials of a struck bell, relative to the strike tone, with their loudness and decay.
BELL = [(0.5, 0.35, 1.2), (1.0, 1.0, 2.0), (1.19, 0.5, 3.0), (1.5, 0.4, 3.5), (2.0, 0.35, 4.5),
        (2.5, 0.2, 6.0), (3.0, 0.15, 7.0)]


def note(freq, start, length, partials=BELL, gain=0.3):
    """(start sample, samples) of one struck note."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * freq * r * t) for r, a, d in partials)
        out.append(gain * attack * v)
    return int(start * RATE), out


def mix(notes, seconds):
    buf = [0.0] * int(seconds * RATE)
    for start, samples in notes:
        for i, v in enumerate(samples):
            if start + i < len(buf):
                buf[start + i] += v
    peak = max(1e-9, max(abs(v) for v in buf))
    return [v / peak * 0.8 for v in buf]


def write_mp3(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as tmp:
        wav = tmp.name
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in samples))
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-b:a", "48k",
                    "-map_metadata", "-1", path], check=True)
    os.remove(wav)


def chime(freqs, step, tail):
    return mix([note(f, i * step, tail) for i, f in enumerate(freqs)], len(freqs) * step + tail)


def tune(melody, beat, soft=False):
    """A melody of (semitones above A4 or None for a rest, beats)."""
    partials = [(1.0, 1.0, 2.5), (2.0, 0.3, 4.0), (3.0, 0.1, 6.0)] if soft else BELL
    notes, t = [], 0.0
    for semis, beats in melody:
        if semis is not None:
            notes.append(note(440 * 2 ** (semis / 12), t, beats * beat + 0.6, partials))
        t += beats * beat
    return mix(notes, t + 0.8)


def siren(seconds, high=960.0, low=770.0, step=0.5):
    """A two-tone alarm: high and low by turns, the phase carried over so it never clicks."""
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        freq = high if int(i / RATE / step) % 2 == 0 else low
        phase += 2 * math.pi * freq / RATE
        out.append(0.8 * math.sin(phase))
    return out


def main():
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    write_mp3(os.path.join(DEMO, "铃声", "上课.mp3"), chime([c5, e5, g5, c6], 0.45, 2.5))
    write_mp3(os.path.join(DEMO, "铃声", "下课.mp3"), chime([c6, g5, e5, c5], 0.45, 2.5))
    write_mp3(os.path.join(DEMO, "铃声", "预备.mp3"), chime([g5, g5], 0.6, 2.0))
    write_mp3(os.path.join(DEMO, "铃声", "雨天通知.mp3"), chime([e5, c5, e5, c5], 0.7, 2.0))
    write_mp3(os.path.join(DEMO, "铃声", "紧急警报.mp3"), siren(4.0))
    march = [(3, 1), (3, 1), (7, 1), (10, 1), (8, 2), (7, 2), (5, 1), (7, 1), (8, 1), (10, 1),
             (12, 2), (None, 2)] * 2
    write_mp3(os.path.join(DEMO, "铃声", "课间操.mp3"), tune(march, 0.3))
    songs = {
        "午间一.mp3": [(0, 2), (4, 2), (7, 2), (12, 4), (11, 2), (7, 2), (4, 4), (5, 2), (9, 2),
                     (12, 4), (7, 8)],
        "午间二.mp3": [(7, 2), (5, 2), (4, 2), (2, 2), (0, 4), (2, 2), (4, 2), (5, 4), (4, 8)],
        "Afternoon.MP3": [(-5, 2), (0, 2), (4, 4), (2, 2), (-1, 2), (0, 8)],
    }
    for name, melody in songs.items():
        write_mp3(os.path.join(DEMO, "音乐", name), tune(melody, 0.35, soft=True))


if __name__ == "__main__":
    main()
