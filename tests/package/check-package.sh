#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root and checks it as a clerk's
# PC would meet it: control data, menu entry, icons, no trace of the build machine, and the unpacked
# program starting on a new home without any library path given.
# check-package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate strings; do
    command -v "$tool" >/dev/null || { echo "FAULT: $tool is not installed (make deps installs it)" >&2; exit 1; }
done

scratch=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
faults=0
fault() {
    echo "FAULT: $*" >&2
    faults=$((faults + 1))
}

# cpack's own work folder goes to the scratch folder, not into the build tree.
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; echo "FAULT: cpack failed" >&2; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAULT: expected one package, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
[ "$(basename "$deb")" = "mirtpeople_${version}_amd64.deb" ] || fault "package file named $(basename "$deb")"

# Control data.
[ "$(dpkg-deb -f "$deb" Package)" = mirtpeople ] || fault "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fault "version $(dpkg-deb -f "$deb" Version), project $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fault "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fault "no description"
depends=$(dpkg-deb -f "$deb" Depends)
# Linked (worked out from the binaries) and loaded at run time (named by the build).
for p in libqt6widgets6 libqt6sql6 libqt6printsupport6 libsodium23 libpq5 libqt6sql6-sqlite libqt6sql6-psql \
    fonts-noto-cjk qt6-translations-l10n hicolor-icon-theme; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fault "Depends lacks $p: $depends"
done
# Every home belongs to its user: no script of the package may touch one.
dpkg-deb -e "$deb" "$scratch/control"
for script in preinst postinst prerm postrm; do
    f=$scratch/control/$script
    [ ! -f "$f" ] || ! grep -Eq 'home|HOME|mirtmanage\.db' "$f" || fault "$script touches homes"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/MirtManage usr/bin/mirtdb usr/share/applications/mirtpeople.desktop \
    usr/share/mirtpeople/delivered/mdb/mirtmanage.db usr/share/mirtpeople/delivered/quorvik.ini \
    usr/share/mirtpeople/delivered/login.bmp; do
    [ -f "$root/$f" ] || fault "missing $f"
done

# Menu entry.
desktop=$root/usr/share/applications/mirtpeople.desktop
desktop-file-validate "$desktop" || fault "desktop entry invalid"
for line in 'Exec=MirtManage' 'Icon=mirtpeople' 'Categories=Office;'; do
    grep -qx "$line" "$desktop" || fault "desktop entry lacks $line"
done
grep -q '^Name\[zh_CN\]=.' "$desktop" && grep -q '^Comment\[zh_CN\]=.' "$desktop" ||
    fault "desktop entry lacks the Chinese name or comment"

# Icons: each PNG is as large as the folder it lies in says (width and height from the IHDR chunk).
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/mirtpeople.png
    if [ ! -f "$png" ]; then
        fault "missing icon ${size}x${size}"
        continue
    fi
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fault "icon ${size}x${size} is ${w}x${h}"
done

# Nothing of the build machine: neither the source nor the build folder is named in any file.
# Qt keeps its string literals in UTF-16, which grep alone does not see.
for dir in "$source" "$build"; do
    found=$(grep -rlaF "$dir" "$root" || true)
    while IFS= read -r -d '' f; do
        if strings -a -el "$f" | grep -F "$dir" >/dev/null; then found="$found $f"; fi
    done < <(find "$root" -type f -print0)
    [ -z "$found" ] || fault "$dir named in: $found"
done
# The programs find their libraries by themselves.
for exe in MirtManage mirtdb; do
    missing=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/$exe" | grep 'not found' || true)
    [ -z "$missing" ] || fault "$exe: $missing"
done
env -u LD_LIBRARY_PATH "$root/usr/bin/mirtdb" create "$scratch/made.db" >"$scratch/mirtdb.log" 2>&1 &&
    [ -s "$scratch/made.db" ] || fault "mirtdb create fails: $(cat "$scratch/mirtdb.log")"

# First start on a new home: filled from the package's delivered files, then waiting at its login window.
home=$scratch/mirthome
mkdir -p "$scratch/user"
env -i PATH=/usr/bin:/bin HOME="$scratch/user" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    "$root/usr/bin/MirtManage" --home "$home" >"$scratch/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
    [ -f "$home/mdb/mirtmanage.db" ] || ! kill -0 "$pid" 2>/dev/null || { sleep 0.1; continue; }
    break
done
sleep 3 # time to open the database and show the login window, or to fail doing so
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    wait "$pid" && rc=0 || rc=$?
    fault "MirtManage ended by itself (exit $rc): $(cat "$scratch/run.log")"
fi
pid=
delivered=$root/usr/share/mirtpeople/delivered
# The database is opened at the login window, so it is only required to be there; the rest are copies.
[ -s "$home/mdb/mirtmanage.db" ] || fault "home lacks its database"
while IFS= read -r f; do
    cmp -s "$delivered/$f" "$home/$f" || fault "home lacks the delivered $f"
done < <(cd "$delivered" && find . -type f ! -path ./mdb/mirtmanage.db | sed 's|^\./||')

if [ "$faults" -gt 0 ]; then
    echo "$faults fault(s)" >&2
    exit 1
fi
echo "package $(basename "$deb") ($(stat -c %s "$deb") bytes) passed"
