# The Windows cross build, shared by scripts/cross-check windows and
# scripts/package windows: the packages it needs, the dependencies, the
# build itself and wine to run what it built.
#
# Highway and GoogleTest for the Windows cross build, from Debian only:
# Highway from Debian's source package of the version this machine's
# libhwy-dev has, fetched with `apt-get source` through apt lists of the
# build folder's own (the machine's apt configuration is never changed);
# GoogleTest from the sources that libgtest-dev ships in /usr/src/googletest.
# Both are built with the cross compiler and installed into a prefix that
# every later run reuses, from any clone: the person's cache folder
# ($XDG_CACHE_HOME or ~/.cache, then velmora/), one prefix for each set of
# versions of the sources, the compiler, the tool-chain file and this
# script's build steps (VELMORA_WINDOWS_DEPS names another folder).
# The cross build itself goes through ccache, with paths taken relative to
# the tree, so that a fresh clone compiles only what an earlier one did not.
# Source it; windows_build BUILD builds everything without Qt in BUILD.

# The machine's Debian sources as source-package lines: every deb822 stanza
# and one-line entry of the machine's lists whose address is Debian's.
debian_source_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*debian[^ ]*\)\(.*\)$/deb-src \1\2\3/p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           types = uris = suites = comps = signed = ""
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^Types:/) types = $i
             else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
             else if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[ \t]*/, "", suites) }
             else if ($i ~ /^Components:/) { comps = $i; sub(/^Components:[ \t]*/, "", comps) }
             else if ($i ~ /^Signed-By:/) { signed = $i; sub(/^Signed-By:[ \t]*/, "", signed) }
           }
           if (types !~ /deb/ || uris !~ /debian/) next
           n = split(suites, s, /[ \t]+/)
           for (k = 1; k <= n; k++) {
             opt = signed != "" ? "[signed-by=" signed "] " : ""
             print "deb-src " opt uris " " s[k] " " comps
           }
         }' "$f"
  done
}

# The machine's own (native) packages: a cross stage may have installed the
# same package for another processor beside it (libhwy-dev:arm64), and
# dpkg-query then lists both.
native_arch=$(dpkg --print-architecture)

# The version of Debian's highway source that the machine's libhwy-dev has.
highway_version() { dpkg-query -W -f='${source:Version}' "libhwy-dev:$native_arch" 2> /dev/null; }

# fetch_highway_source DEPS: unpacks Debian's highway source into DEPS/src
# and prints its folder; non-zero when it cannot be had.
fetch_highway_source() {
  local deps=$1 version apt_dir
  version=$(highway_version) || return 1
  apt_dir=$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$deps/src"
  debian_source_lines > "$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || return 1
  local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
                  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
  apt-get "${apt_opts[@]}" update -qq >&2 || return 1
  (cd "$deps/src" && apt-get "${apt_opts[@]}" source -qq "highway=$version") >&2 || return 1
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name 'highway-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/CMakeLists.txt" ] || return 1
  echo "$dir"
}

# cross_build_install NAME SOURCE BUILD TOOLCHAIN PREFIX CMAKE-OPTIONS...
cross_build_install() {
  local name=$1 source=$2 build=$3 toolchain=$4 prefix=$5
  shift 5
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$build.log" 2>&1 &&
    cmake --build "$build" -j2 >> "$build.log" 2>&1 &&
    cmake --install "$build" >> "$build.log" 2>&1 ||
    { echo "windows deps: building $name failed:"; tail -n 40 "$build.log"; return 1; }
}

# windows_deps_key TOOLCHAIN: what the built dependencies depend on.
windows_deps_key() {
  {
    dpkg-query -W -f='${Package} ${Version}\n' "libhwy-dev:$native_arch" "libgtest-dev:$native_arch" \
      g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev 2> /dev/null
    cat "$1"
    declare -f highway_version fetch_highway_source cross_build_install windows_deps_build
  } | sha256sum | cut -c1-16
}

# windows_deps_build DEPS TOOLCHAIN: GoogleTest and Highway built and
# installed into DEPS/prefix.
windows_deps_build() {
  local deps=$1 toolchain=$2 source
  echo "windows: building GoogleTest from /usr/src/googletest"
  cross_build_install GoogleTest /usr/src/googletest "$deps/gtest-build" "$toolchain" "$deps/prefix" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON || return 1
  echo "windows: fetching Debian's source package of highway (as libhwy-dev: $(highway_version))"
  if ! source=$(fetch_highway_source "$deps"); then
    # Even the portable build (VELMORA_SIMD=OFF) needs Highway's library
    # (its target detection), which Debian ships for no Windows target.
    echo "windows: FAILED: Debian's source package of highway cannot be had (see the apt output above);"
    echo "windows: without it there is no Highway for Windows, not even for VELMORA_SIMD=OFF."
    return 1
  fi
  echo "windows: building Highway from $source"
  cross_build_install Highway "$source" "$deps/hwy-build" "$toolchain" "$deps/prefix" \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON \
    -DHWY_FORCE_STATIC_LIBS=ON || return 1
}

# windows_deps TOOLCHAIN: sets WINDOWS_DEPS_PREFIX to the built
# dependencies, building them first where no earlier run did.
windows_deps() {
  local toolchain=$1 root key deps
  root=$(realpath -m "${VELMORA_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/windows-deps}")
  key=$(windows_deps_key "$toolchain")
  deps=$root/$key
  WINDOWS_DEPS_PREFIX=$deps/prefix
  mkdir -p "$root"
  # One run builds under a key at a time; the others wait and reuse it. A
  # run stopped halfway left no "done": the next one starts afresh. (Built
  # in place: the prefix's CMake and pkg-config files name their folder.)
  (
    flock 9
    if [ -f "$deps/done" ]; then
      echo "windows: GoogleTest and Highway as built before, in $deps"
      exit 0
    fi
    rm -rf "$deps"
    mkdir -p "$deps"
    windows_deps_build "$deps" "$toolchain" || exit 1
    rm -rf "$deps/gtest-build" "$deps/hwy-build" "$deps/src" "$deps/apt"
    touch "$deps/done"
  ) 9> "$root/$key.lock"
}

# The packages the Windows build, its tests and its installer need; only
# the missing ones are installed.
windows_packages() {
  local packages=(cmake ccache g++-mingw-w64-x86-64-posix wine64 nsis zip unzip icoutils librsvg2-bin dpkg-dev
                  "libgtest-dev:$native_arch" "libhwy-dev:$native_arch")
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "windows: installing ${missing[*]}"
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# Debian's wine64 puts its loader outside PATH.
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || echo wine64)
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo wineserver)

# wine_start PREFIX: runs Windows programs in the wine prefix PREFIX (made
# on first use), with a wine server kept running until wine_stop, so that
# each program starts in a fraction of a second instead of one.
wine_start() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p 2> /dev/null || true  # one may be running already
  "$WINE64" wineboot --init > /dev/null 2>&1 || true
}
wine_stop() { "$WINESERVER" -k 2> /dev/null || true; }
# The runner: wine "$WINE64" program args...
WINE=("$WINE64")

# windows_build BUILD: the programs and the tests without Qt, for 64-bit
# Windows, in BUILD.
windows_build() {
  local build=$1
  local toolchain=$PWD/cmake/x86_64-w64-mingw32.cmake
  windows_packages
  windows_deps "$toolchain" || return 1
  # Seen from the build through a link inside the tree, so that the
  # compilers' include paths are the same in every clone (ccache compares
  # them relative to the tree).
  [ -L "$build/deps" ] || rm -rf "$build/deps"  # a private copy of older runs
  ln -sfn "$(dirname "$WINDOWS_DEPS_PREFIX")" "$build/deps"
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$PWD/$build/deps/prefix" \
    -DVELMORA_BUILD_UI=OFF -DVELMORA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; echo "windows: configuring failed"; return 1; }
  CCACHE_BASEDIR=$PWD cmake --build "$build" -j2
}
