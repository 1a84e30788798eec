# Sourced by scripts/build, scripts/test and scripts/run: installs what the
# project needs from Debian's packages when it is missing, and nothing else.
# A failing step stops the script with the name of what could not be had.

TVL_ROOT=${TVL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
TVL_DEPS_DIR=${TVL_DEPS_DIR:-$TVL_ROOT/.deps}

TVL_PACKAGES=(
  cmake ninja-build make python3 dpkg-dev xz-utils binutils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  libz-mingw-w64-dev
  libgtest-dev googletest
  clang-14 libclang-rt-14-dev zlib1g-dev libminizip-dev libssl-dev
  wine wine64 xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  liblnk-utils procps nsis osslsigncode openssl locales
)
# The system locales the Wine prefixes of the locale tests run in (ANSI code pages 936 and 1252).
TVL_LOCALES=(zh_CN.UTF-8 en_US.UTF-8)

tvl_die() { echo "error: $*" >&2; exit 1; }

tvl_missing_packages() {
  local p missing=()
  for p in "${TVL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

tvl_apt_updated=0
tvl_apt_update() {
  [ "$tvl_apt_updated" = 1 ] && return 0
  apt-get update -qq || tvl_die "apt-get update failed"
  tvl_apt_updated=1
}

tvl_install_packages() {
  local missing
  missing=$(tvl_missing_packages)
  [ -z "$missing" ] && return 0
  echo "installing: $missing"
  [ "$(id -u)" = 0 ] || tvl_die "missing packages ($missing) and not root to install them"
  tvl_apt_update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null \
    || tvl_die "apt-get install failed for: $missing"
  missing=$(tvl_missing_packages)
  [ -z "$missing" ] || tvl_die "still missing after install: $missing"
}

# minizip is built from Debian's source package for each target, so the
# Windows builds get the same reader the Linux one has.
tvl_fetch_minizip() {
  local dest="$TVL_DEPS_DIR/minizip"
  [ -f "$dest/unzip.c" ] && return 0
  local src_list=/etc/apt/sources.list.d/tvl-deb-src.sources
  if ! apt-cache showsrc minizip >/dev/null 2>&1 || [ -z "$(apt-cache showsrc minizip 2>/dev/null)" ]; then
    [ "$(id -u)" = 0 ] || tvl_die "minizip sources need deb-src entries and root to add them"
    if [ ! -f "$src_list" ]; then
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
      elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/tvl-deb-src.list
      else
        tvl_die "no apt sources found to derive deb-src entries from"
      fi
    fi
    tvl_apt_updated=0
    tvl_apt_update
  fi
  local work
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq minizip >/dev/null 2>&1) || { rm -rf "$work"; tvl_die "apt-get source minizip failed"; }
  local dir
  dir=$(find "$work" -maxdepth 1 -type d -name 'minizip-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/unzip.c" ] || { rm -rf "$work"; tvl_die "minizip source package has no unzip.c"; }
  mkdir -p "$TVL_DEPS_DIR"
  rm -rf "$dest"
  mv "$dir" "$dest"
  rm -rf "$work"
}

# Wine takes its code pages from the process's locale and quietly falls back to "C" (1252) when the C library
# lacks it, so the locales are made here when missing.
tvl_make_locales() {
  local name have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
  for name in "${TVL_LOCALES[@]}"; do
    grep -qx "$(tr 'A-Z' 'a-z' <<<"$name" | tr -d '-')" <<<"$have" && continue
    [ "$(id -u)" = 0 ] || tvl_die "locale $name missing and not root to make it"
    echo "making locale $name"
    localedef -i "${name%%.*}" -f "${name#*.}" "$name" || tvl_die "localedef failed for $name"
  done
}

# Whether this machine's kernel runs 32-bit x86 programs, decided by starting one (a few bytes of machine code
# that exit with 42), not by the CPU's flags: some kernels of this kind have their IA-32 emulation switched off,
# and then every 32-bit program fails with "Exec format error". Prints yes or no; the answer is kept for the run.
# TVL_RUNS_I386=no set beforehand takes the path of a machine without 32-bit code (the twin in every test).
tvl_runs_i386() {
  if [ -z "${TVL_RUNS_I386:-}" ]; then
    local work answer=no
    work=$(mktemp -d)
    printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' > "$work/exit42.s"
    if as --32 -o "$work/exit42.o" "$work/exit42.s" 2>/dev/null && ld -m elf_i386 -o "$work/exit42" "$work/exit42.o" 2>/dev/null; then
      local code=0
      # Under set -e too: the exit code is the answer, not a failure.
      "$work/exit42" 2>/dev/null || code=$?
      if [ "$code" = 42 ]; then answer=yes; fi
    else
      tvl_die "the 32-bit probe could not be assembled (binutils' as and ld)"
    fi
    rm -rf "$work"
    TVL_RUNS_I386=$answer
    export TVL_RUNS_I386
  fi
  echo "$TVL_RUNS_I386"
}

# 32-bit Wine runs the i686 release. It is installed only where the kernel runs 32-bit code: elsewhere it would
# make /usr/bin/wine fail for every program.
tvl_install_wine32() {
  tvl_runs_i386 >/dev/null
  [ "$TVL_RUNS_I386" = yes ] || return 0
  dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' && return 0
  [ "$(id -u)" = 0 ] || tvl_die "missing package wine32:i386 (the release's Wine) and not root to install it"
  echo "installing: wine32:i386"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386 || tvl_die "dpkg --add-architecture i386 failed"
    tvl_apt_updated=0
  fi
  tvl_apt_update
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null \
    || tvl_die "apt-get install failed for: wine32:i386"
}

tvl_install_deps() {
  tvl_install_packages
  tvl_install_wine32
  tvl_make_locales
  tvl_fetch_minizip
  [ -f /usr/src/googletest/CMakeLists.txt ] || tvl_die "googletest sources missing in /usr/src/googletest (package googletest)"
}
