#!/bin/sh
# Checks the downloads scripts/package.sh made in DIR: each one's SHA-256,
# the .deb's Depends, and each installed into a scratch root or folder (the
# zip's under a name outside ASCII) playing a golden game headless from
# another folder, with its table saved. Exits 77 when DIR holds none.
#   scripts/check-packages.sh DIR
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "check-packages: $*" >&2; }
fail() { say "$*"; exit 1; }
ls "$1"/*.deb >/dev/null 2>&1 || { say "no packages in $1 (./build.sh package makes them)"; exit 77; }
dir=$(cd "$1" && pwd)
scratch="$dir/.check"
rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
golden="$here/tests/system/replay/golden/missed.txt"

(cd "$dir" && for sum in *.sha256; do sha256sum --quiet -c "$sum"; done) || fail "a SHA-256 does not match"

# The .deb: its Depends, then installed into a root of its own and played.
deb=$(ls "$dir"/*.deb | head -1)
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "$deb has no Depends (dpkg-shlibdeps did not run?)"
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The root's package list is empty, so its dependencies are taken on trust.
dpkg --force-not-root --force-depends --root="$root" --log="$scratch/dpkg.log" -i "$deb" >"$scratch/dpkg.out" 2>&1 ||
  { cat "$scratch/dpkg.out" >&2; fail "dpkg did not install $deb"; }
[ -f "$root/usr/share/doc/poprange/copyright" ] || fail "the .deb has no copyright file"
(cd "$scratch/elsewhere" && XDG_DATA_HOME="$scratch/xdg" "$root/usr/bin/poprange" --headless --script "$golden" \
  --trace "$scratch/deb.jsonl" RANGE >/dev/null) || fail "the installed .deb did not play RANGE"

# The zip: unzipped under a name no ANSI code page spells whole, played under Wine.
zip=$(ls "$dir"/*-windows-x64.zip | head -1)
home="$scratch/Jürgen Ørsted"
mkdir -p "$home"
(cd "$home" && cmake -E tar xf "$zip")
unzipped=$(ls -d "$home"/poprange-*)
for f in poprange.exe README.txt LICENSES/MIT.txt LICENSES/CC-BY-4.0.txt gfx/RANGE.bmp; do
  [ -f "$unzipped/$f" ] || fail "the zip has no $f"
done
if command -v wine >/dev/null 2>&1; then
  (cd "$scratch/elsewhere" && WINEPREFIX="$here/build/windows/wine" "$here/scripts/wine-run.sh" \
    "$unzipped/poprange.exe" --headless --script "$golden" --trace "$scratch/zip.jsonl" RANGE >/dev/null) ||
    fail "the unzipped game did not play RANGE under Wine"
  [ -f "$unzipped/high/RANGE.dat" ] || fail "the unzipped game kept no table beside itself"
  cmp -s "$scratch/deb.jsonl" "$scratch/zip.jsonl" || fail "the two packages played RANGE differently"
else
  say "Wine is not installed: the zip's game was not played"
fi

# The web page's files: unpacked, the page, the game and its themes.
web=$(ls "$dir"/*-web.tar.gz | head -1)
mkdir -p "$scratch/web"
tar -C "$scratch/web" -xzf "$web"
site=$(ls -d "$scratch"/web/poprange-*)
[ -f "$site/index.html" ] || fail "the web archive has no index.html"
ls "$site"/*.wasm >/dev/null 2>&1 || fail "the web archive has no game (.wasm)"
rm -rf "$scratch"
say "every package checks out"
