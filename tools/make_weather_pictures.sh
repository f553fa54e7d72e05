#!/bin/sh
# Builds the weather pictures data/天气图片/<pinyin>.PNG (one per weather class, plus 晴 and 阴)
# from the Tango icon theme's weather icons (public domain; Debian package tango-icon-theme
# 0.8.90), at 32 × 32 for the 78 × 63 weather canvas. Needs ImageMagick. Run from the
# repository root.
set -eu
T=/usr/share/icons/Tango/32x32/status
out=data/天气图片
mkdir -p "$out"
picture() { convert "$T/$1.png" -depth 8 "$out/$2.PNG"; }
picture weather-few-clouds duoyun
picture weather-clear qing
picture weather-overcast yin
picture weather-storm leizhenyu
picture weather-showers-scattered zhenyu
picture weather-showers-scattered xiaoyu
picture weather-showers zhongyu
picture weather-showers dayu
picture weather-severe-alert baoyu
picture weather-snow xiaoxue
picture weather-snow zhongxue
picture weather-snow daxue
picture weather-snow baoxue
picture weather-snow yujiaxue
