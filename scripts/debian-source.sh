# Sourced by the web and Windows builds' library scripts (scripts/web-zlib.sh,
# scripts/web-png.sh, scripts/windows-deps.sh): Debian's own source of a
# library the desktop build links, fetched from the machine's Debian sources
# through a private apt configuration (no root needed). The caller defines
# say().

# The source version the installed binary package (the first of those named
# that is installed) was built from; nothing when none is.
installed_source_version() {
  for package in "$@"; do
    installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${source:Version}' "$package" 2>/dev/null || true)
    case $installed in ii*) echo "${installed##* }" && return 0 ;; esac
  done
  return 1
}

# Path-friendly: the epoch's colon is no friend of paths.
path_version() { echo "$1" | tr ':' '_'; }

needs_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing"; exit 1; }
  done
}

# compile_c SRC OBJ "NAME..." FLAG...: SRC/NAME.c to OBJ/NAME.o with $COMPILE_C
# (emcc unless said), all side by side (a clean build waits on these).
compile_c() {
  from=$1 to=$2 names=$3
  shift 3
  pids=""
  for name in $names; do
    ${COMPILE_C:-emcc} -O2 "$@" -c "$from/$name.c" -o "$to/$name.o" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid"; done
}

upstream_of() { echo "$1" | sed 's/^[0-9]*://; s/-[^-]*$//'; }

# fetch_debian_source SOURCE VERSION WORK: unpacks source package SOURCE at
# VERSION into WORK/src (WORK made anew; WORK/apt is apt's, removed after).
# A mirror may list a revision it does not hold: then the newest other Debian
# revision of the same upstream release is taken (the callers say why that
# one does as well).
fetch_debian_source() {
  src=$1 src_version=$2 work=$3
  needs_tools apt-get apt-cache dpkg-source
  rm -rf "$work"
  apt="$work/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$work/get"
  # The machine's Debian package sources, turned into source-package sources.
  : >"$apt/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  set -- -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User="$(id -un)"
  say "fetching Debian's source $src $src_version"
  apt-get "$@" -qq update >&2 || say "apt-get update reported trouble; trying the source anyway"
  if ! (cd "$work/get" && apt-get "$@" -qq --download-only source "$src=$src_version" >&2 2>/dev/null); then
    rm -f "$work"/get/*
    upstream=$(upstream_of "$src_version")
    fetched=""
    for v in $(apt-cache "$@" showsrc "$src" | sed -n 's/^Version: //p' | sort -u -r -V); do
      if [ "$v" = "$src_version" ] || [ "$(upstream_of "$v")" != "$upstream" ]; then continue; fi
      say "revision $src_version is not to be had; taking $v of the same release"
      if (cd "$work/get" && apt-get "$@" -qq --download-only source "$src=$v" >&2); then fetched=$v; break; fi
      rm -f "$work"/get/*
    done
    [ -n "$fetched" ] || { say "no source of $src $upstream in the machine's Debian sources"; exit 1; }
  fi
  dpkg-source --no-check -x "$(ls "$work"/get/*.dsc)" "$work/src" >&2
  rm -rf "$apt" "$work/get"
}
