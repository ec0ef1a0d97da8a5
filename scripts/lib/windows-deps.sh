# Highway and GoogleTest for the Windows cross build, from Debian only:
# Highway from Debian's source package of the version this machine's
# libhwy-dev has, fetched with `apt-get source` through apt lists of the
# build folder's own (the machine's apt configuration is never changed);
# GoogleTest from the sources that libgtest-dev ships in /usr/src/googletest.
# Both are built with the cross compiler and installed into a prefix in the
# build folder, which the next run reuses.
# Source it; windows_deps BUILD TOOLCHAIN sets WINDOWS_DEPS_PREFIX and
# WINDOWS_SIMD (ON, or OFF when Highway's sources cannot be had: said loudly).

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

# fetch_highway_source DEPS: unpacks Debian's highway source into DEPS/src
# and prints its folder; non-zero when it cannot be had.
fetch_highway_source() {
  local deps=$1 version apt_dir
  version=$(dpkg-query -W -f='${source:Version}' libhwy-dev 2>/dev/null) || return 1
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

windows_deps() {
  local build=$1 toolchain=$2
  local deps=$build/deps
  WINDOWS_DEPS_PREFIX=$PWD/$deps/prefix
  WINDOWS_SIMD=ON
  mkdir -p "$deps"
  if [ ! -f "$deps/gtest.done" ]; then
    echo "windows deps: building GoogleTest from /usr/src/googletest"
    rm -rf "$deps/gtest-build"
    cross_build_install GoogleTest /usr/src/googletest "$deps/gtest-build" "$toolchain" "$WINDOWS_DEPS_PREFIX" \
      -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON || return 1
    touch "$deps/gtest.done"
  fi
  if [ -f "$deps/hwy.done" ]; then return 0; fi
  local source
  echo "windows deps: fetching Debian's source package of highway (as libhwy-dev: $(dpkg-query -W -f='${source:Version}' libhwy-dev 2>/dev/null))"
  if ! source=$(fetch_highway_source "$PWD/$deps"); then
    WINDOWS_SIMD=OFF
    echo "windows deps: WARNING: Debian's source package of highway cannot be had; building with"
    echo "windows deps: WARNING: VELMORA_SIMD=OFF and a portable Highway is NOT available either."
    return 1
  fi
  echo "windows deps: building Highway from $source"
  rm -rf "$deps/hwy-build"
  cross_build_install Highway "$source" "$deps/hwy-build" "$toolchain" "$WINDOWS_DEPS_PREFIX" \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON \
    -DHWY_FORCE_STATIC_LIBS=ON || return 1
  touch "$deps/hwy.done"
}
