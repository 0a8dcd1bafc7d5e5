#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what lands there; builds the Debian
# package and checks its dependencies. Usage: check-install.sh <build dir> [--no-deb]
set -uo pipefail
build=$(cd "$1" && pwd)
want_deb=${2:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
passed=0 failed=0

check() { # check <description> <command...>
  local what=$1; shift
  if "$@" >"$stage/out" 2>&1; then
    passed=$((passed + 1)); echo "PASS: $what"
  else
    failed=$((failed + 1)); echo "FAIL: $what"; sed 's/^/    /' "$stage/out"
  fi
}

DESTDIR="$stage/plain" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/plain/usr"
check "kestrel installed and executable" test -x "$root/bin/kestrel"
check "desktop entry installed" test -f "$root/share/applications/app.kestrel.Kestrel.desktop"
check "desktop entry names the program 指纹管理" grep -qx 'Name=指纹管理' "$root/share/applications/app.kestrel.Kestrel.desktop"
check "desktop entry in category Utility" grep -qx 'Categories=Utility;' "$root/share/applications/app.kestrel.Kestrel.desktop"
check "icon in the hicolor theme" test -s "$root/share/icons/hicolor/128x128/apps/kestrel.png"
check "metainfo installed" test -f "$root/share/metainfo/app.kestrel.Kestrel.metainfo.xml"
check "simulator not in a plain install" test ! -e "$root/bin/kestrel-sim"
check "sample maker not in a plain install" test ! -e "$root/bin/kestrel-sampledb"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$root/share/applications/app.kestrel.Kestrel.desktop"
else
  echo "SKIP: desktop-file-validate not installed"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$root/share/metainfo/app.kestrel.Kestrel.metainfo.xml"
else
  echo "SKIP: appstreamcli not installed"
fi

DESTDIR="$stage/sim" cmake --install "$build" --prefix /usr --component simulator >/dev/null
check "simulator component installs kestrel-sim" test -x "$stage/sim/usr/bin/kestrel-sim"
check "simulator component installs kestrel-sampledb" test -x "$stage/sim/usr/bin/kestrel-sampledb"

if [ "$want_deb" != "--no-deb" ]; then
  if (cd "$stage" && cpack -B "$stage/deb" --config "$build/CPackConfig.cmake" >"$stage/cpack.log" 2>&1); then
    deb=$(ls "$stage"/deb/*.deb 2>/dev/null | head -n 1)
    check "a .deb was built" test -n "$deb"
    if [ -n "$deb" ]; then
      depends=$(dpkg-deb -f "$deb" Depends)
      echo "    Depends: $depends"
      check "package depends on the Qt widgets library" grep -q 'libqt6widgets6' <<<"$depends"
      check "package depends on the SQLite library" grep -q 'libsqlite3' <<<"$depends"
      check "package depends on a CJK font" grep -q 'fonts-wqy-microhei' <<<"$depends"
      check "package holds the program and its desktop entry" bash -c "dpkg-deb -c '$deb' | grep -q './usr/bin/kestrel\$' && dpkg-deb -c '$deb' | grep -q 'app.kestrel.Kestrel.desktop'"
      check "package leaves the simulator out" bash -c "! dpkg-deb -c '$deb' | grep -q kestrel-sim"
    fi
  else
    failed=$((failed + 1)); echo "FAIL: cpack"; sed 's/^/    /' "$stage/cpack.log"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
