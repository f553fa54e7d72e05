#!/bin/sh
# Checks the Debian package that dpkg-buildpackage made beside the source tree: lintian finds no
# error or warning; it holds what a school needs and none of the data the programs carry inside
# them; its menu entry, AppStream data and systemd units pass their validators; the service is
# sandboxed and left off, stopped on removal and forgotten on purge; the manual page knows every
# option; the programs run.
# usage: check_package.sh SOURCE_DIR
set -eu
source_dir=$1
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
deb="$source_dir/../quorlin_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no package $deb: run dpkg-buildpackage -b -us -uc first" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "$*" >&2; exit 1; }

lintian --fail-on error,warning "$deb"

dpkg-deb -x "$deb" "$root"
for file in usr/bin/quorlin usr/bin/quorlin-headless \
    usr/share/applications/quorlin.desktop \
    usr/share/icons/hicolor/48x48/apps/quorlin.png usr/share/icons/hicolor/scalable/apps/quorlin.svg \
    usr/share/metainfo/org.quorlin.Quorlin.metainfo.xml \
    lib/systemd/system/quorlin-headless.service usr/lib/systemd/user/quorlin-headless.service \
    usr/share/man/man1/quorlin.1.gz usr/share/man/man1/quorlin-headless.1.gz \
    usr/share/doc/quorlin/copyright usr/share/doc/quorlin/changelog.gz \
    usr/share/doc/quorlin/README.Debian usr/share/quorlin/demo/SystemConfiguration.DLL; do
    [ -e "$root/$file" ] || fail "missing from the package: /$file"
done
# The programs carry their data inside; a copy beside them would only go stale.
for unread in usr/share/quorlin/地名编码.txt usr/share/quorlin/天气图片 usr/lib/sysusers.d; do
    [ ! -e "$root/$unread" ] || fail "unread data in the package: /$unread"
done

depends=$(dpkg-deb -f "$deb" Depends)
for needed in adduser ffmpeg fonts-wqy-microhei libmpv2 libqt6sql6-sqlite qt6-qpa-plugins \
    libqt6widgets6; do
    case "$depends" in *"$needed"*) ;; *) fail "Depends lacks $needed: $depends" ;; esac
done

desktop-file-validate "$root/usr/share/applications/quorlin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorlin.Quorlin.metainfo.xml"

for kind in system user; do
    unit=$root/lib/systemd/system/quorlin-headless.service
    [ $kind = system ] || unit=$root/usr/lib/systemd/user/quorlin-headless.service
    grep -q '^UMask=0027$' "$unit" || fail "$unit: files must not be readable by everyone"
    mkdir -p "$root/check-$kind"
    sed "s|/usr/bin/|$root/usr/bin/|" "$unit" >"$root/check-$kind/quorlin-headless.service"
    systemd-analyze verify --man=no "$root/check-$kind/quorlin-headless.service"
done
# Exposure 4.9 or less ("OK"): systemd counts it in tenths.
systemd-analyze security --offline=true --threshold=49 \
    "$root/check-system/quorlin-headless.service" >"$root/security.txt" 2>&1 ||
    { cat "$root/security.txt" >&2; fail "the service is not sandboxed enough"; }

# The service stays off after install, is stopped on removal, restarted on upgrade when it
# runs, and its enable links go on purge.
dpkg-deb -e "$deb" "$root/control"
grep -q 'deb-systemd-helper update-state' "$root/control/postinst" || fail "postinst does not keep the service's state"
# An enable only re-creates the links of a service the administrator had enabled.
awk '/was-enabled/ { guard = NR } /deb-systemd-helper (--user )?enable / && NR - guard > 2 { bad = 1 }
     END { exit bad }' "$root/control/postinst" || fail "postinst enables the service"
grep -q "deb-systemd-invoke \$_dh_action 'quorlin-headless.service'" "$root/control/postinst" || fail "an upgrade does not restart the service"
grep -q "deb-systemd-invoke stop 'quorlin-headless.service'" "$root/control/prerm" || fail "prerm does not stop the service"
grep -q 'deb-systemd-helper purge' "$root/control/postrm" || fail "purge leaves the service's links"
grep -q 'dpkg-statoverride --list /var/lib/quorlin' "$root/control/postinst" || fail "postinst overrides an administrator's mode"
grep -q 'install -d -o quorlin -g quorlin -m 0750 /var/lib/quorlin' "$root/control/postinst" || fail "/var/lib/quorlin is not private"

"$root/usr/bin/quorlin-headless" --version | grep -q "^quorlin "
# Every option the programs take is in the manual page.
zcat "$root/usr/share/man/man1/quorlin.1.gz" >"$root/manual"
for option in $("$root/usr/bin/quorlin-headless" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$root/manual" || fail "the manual page lacks $option"
done
echo "package ok: $deb"
