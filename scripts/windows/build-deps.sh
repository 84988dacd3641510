#!/usr/bin/env bash
# Cross-builds the third-party libraries of the Windows targets (libcurl with Schannel,
# libidn2, the Brotli decoder, GoogleTest, plus nlohmann-json's headers) from Debian's own sources into a prefix
# outside the repository, keyed by this recipe, so that every later run on the machine reuses
# it. Prints the prefix on standard output; the build's log stays in the prefix's work folder.
#
#   scripts/windows/build-deps.sh [cache root]   (default /var/cache/mirecastle-hub)
#
# Needs the packages scripts/setup.sh installs (MinGW-w64, dpkg-dev, googletest).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/../../cmake/mingw-w64-toolchain.cmake"
cache_root="${1:-/var/cache/mirecastle-hub}"

recipe_hash="$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)"
prefix="$cache_root/win-deps-$recipe_hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/win-deps.lock"
flock 9  # another run may be building the same prefix right now
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$prefix"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$prefix" "$work/src" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
log="$work/build.log"
jobs="$(nproc)"
started=$SECONDS

fail() {
  echo "build-deps: $1 failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# Debian's source packages through a private apt state, so the system's sources stay as
# they are.
cat >"$work/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)
{
  apt-get "${apt_private[@]}" -q update
  (cd "$work/src" && apt-get "${apt_private[@]}" -q source curl libidn2)
  # A security update the mirror lists but cannot serve falls back to the release's own
  # version (only our own compressed interface files are ever decoded).
  (cd "$work/src" && { apt-get "${apt_private[@]}" -q source brotli || apt-get "${apt_private[@]}" -q source brotli/bookworm; })
} >>"$log" 2>&1 || fail "fetching the sources"

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

build_curl() {
  local src
  src="$(find "$work/src" -maxdepth 1 -type d -name 'curl-*' | head -n1)"
  cmake -S "$src" -B "$work/curl" "${cross[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF
  cmake --build "$work/curl" -j "$jobs"
  cmake --install "$work/curl"
  # The generated file links the import library of winpthreads (a clash under -static) and
  # leaves out what a static libcurl needs from the system.
  sed -i -e 's/^Libs:.*/Libs: -L${libdir} -lcurl -lws2_32 -lcrypt32 -lbcrypt -ladvapi32 -lsecur32/' \
    -e 's/^Libs.private:.*//' -e 's/^Cflags:.*/Cflags: -I${includedir} -DCURL_STATICLIB/' \
    "$prefix/lib/pkgconfig/libcurl.pc"
}

build_idn2() {
  local src
  src="$(find "$work/src" -maxdepth 1 -type d -name 'libidn2-*' | head -n1)"
  cd "$src"
  ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" \
    --enable-static --disable-shared --disable-doc --disable-nls
  # gl/ first: it makes the headers (alloca.h) the others include.
  make -j "$jobs" -C gl
  make -j "$jobs" -C unistring
  make -j "$jobs" -C lib install
  make install-pkgconfigDATA
  sed -i -e 's/^Cflags:.*/Cflags: -I${includedir} -DIDN2_STATIC/' "$prefix/lib/pkgconfig/libidn2.pc"
}

# The window host's interface files are Brotli streams: only the decoder is linked. The
# generated .pc files name the shared libraries; a static program needs the -static ones.
build_brotli() {
  local src
  src="$(find "$work/src" -maxdepth 1 -type d -name 'brotli-*' | head -n1)"
  cmake -S "$src" -B "$work/brotli" "${cross[@]}" -DBUILD_TESTING=OFF
  cmake --build "$work/brotli" -j "$jobs"
  cmake --install "$work/brotli"
  sed -i -e 's/^Libs:.*/Libs: -L${libdir} -lbrotlidec-static -lbrotlicommon-static/' -e 's/^Requires.private:.*//' \
    "$prefix/lib/pkgconfig/libbrotlidec.pc"
  rm -f "$prefix"/lib/libbrotli*.dll.a "$prefix"/bin/libbrotli*.dll
}

build_gtest() {
  cmake -S /usr/src/googletest -B "$work/gtest" "${cross[@]}"
  cmake --build "$work/gtest" -j "$jobs"
  cmake --install "$work/gtest"
}

copy_json() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# curl's configure checks run one by one: the others build beside it.
build_curl >"$work/curl.log" 2>&1 &
curl_job=$!
build_idn2 >"$work/idn2.log" 2>&1 &
idn2_job=$!
build_gtest >"$work/gtest.log" 2>&1 || { cat "$work/gtest.log" >>"$log"; fail "GoogleTest"; }
build_brotli >"$work/brotli.log" 2>&1 || { cat "$work/brotli.log" >>"$log"; fail "Brotli"; }
copy_json
wait "$idn2_job" || { cat "$work/idn2.log" >>"$log"; fail "libidn2"; }
wait "$curl_job" || { cat "$work/curl.log" >>"$log"; fail "curl"; }

echo "build-deps: built in $((SECONDS - started)) s" >&2
touch "$prefix/.complete"
rm -rf "$work/src" "$work/curl" "$work/gtest" "$work/brotli" "$work/apt"
echo "$prefix"
