#!/bin/sh
# Checks the Debian package the build made: the files a school needs, a menu entry and AppStream
# data that their validators accept, systemd units that systemd accepts, and programs that run.
# usage: check_package.sh BUILD_DIR
set -eu
build=$1
deb=$(ls "$build"/quorlin_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package in $build: run cpack -G DEB there first" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for file in usr/bin/quorlin usr/bin/quorlin-headless \
    usr/share/applications/quorlin.desktop \
    usr/share/icons/hicolor/48x48/apps/quorlin.png usr/share/icons/hicolor/256x256/apps/quorlin.png \
    usr/share/icons/hicolor/scalable/apps/quorlin.svg \
    usr/share/metainfo/org.quorlin.Quorlin.metainfo.xml \
    usr/lib/systemd/system/quorlin-headless.service usr/lib/systemd/user/quorlin-headless.service \
    usr/lib/sysusers.d/quorlin.conf \
    usr/share/quorlin/demo/SystemConfiguration.DLL usr/share/quorlin/地名编码.txt \
    usr/share/doc/quorlin/place-codes-licences.md usr/share/doc/quorlin/pinyin-licence-unihan.md \
    usr/share/doc/quorlin/holidays-licence-chinese-days.txt; do
    [ -e "$root/$file" ] || { echo "missing from the package: /$file" >&2; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for needed in ffmpeg fonts-wqy-microhei libmpv2 libqt6widgets6; do
    case "$depends" in *"$needed"*) ;; *) echo "Depends lacks $needed: $depends" >&2; exit 1 ;; esac
done

desktop-file-validate "$root/usr/share/applications/quorlin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorlin.Quorlin.metainfo.xml"
if command -v systemd-analyze >/dev/null 2>&1; then
    for unit in system user; do
        mkdir -p "$root/check-$unit"
        sed "s|/usr/bin/|$root/usr/bin/|" "$root/usr/lib/systemd/$unit/quorlin-headless.service" \
            >"$root/check-$unit/quorlin-headless.service"
        systemd-analyze verify "$root/check-$unit/quorlin-headless.service"
    done
fi
"$root/usr/bin/quorlin-headless" --version | grep -q "^quorlin "
echo "package ok: $deb"
