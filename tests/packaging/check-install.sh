#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what lands there; builds the two Debian
# packages (kestrel, kestrel-demo) and checks their control fields, contents and, when lintian
# is installed, that it finds no error or warning. Usage: check-install.sh <build dir> [--no-deb]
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

# What each component installs, relative to the prefix.
program_files=(
  bin/kestrel
  share/applications/app.kestrel.kestrel.desktop
  share/metainfo/app.kestrel.kestrel.metainfo.xml
  share/icons/hicolor/128x128/apps/kestrel.png
  share/man/man1/kestrel.1.gz
  share/doc/kestrel/copyright
  share/doc/kestrel/changelog.gz
)
simulator_files=(
  bin/kestrel-sim
  bin/kestrel-sampledb
  share/man/man1/kestrel-sim.1.gz
  share/man/man1/kestrel-sampledb.1.gz
  share/doc/kestrel-demo/copyright
  share/doc/kestrel-demo/changelog.gz
)

# Contract: true when <file> is gzip data without a stored name or time stamp (gzip -9n), so
# packages built from the same sources are byte for byte the same.
gzip_without_stamp() {
  gzip -t "$1" || return 1
  local header
  header=$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')
  [ "$header" = "0000000000" ] || { echo "flags and time stamp: $header"; return 1; }
}

# Contract: true when the manual page renders without a warning from groff.
man_page_clean() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

# Contract: checks the files of one component under <root>: present, and gzip files stamp-free.
check_component_files() { # <label> <root> <files...>
  local label=$1 root=$2; shift 2
  local f
  for f in "$@"; do
    check "$label holds $f" test -s "$root/$f"
    case $f in
      *.gz) check "$label: $f is gzip -9n" gzip_without_stamp "$root/$f" ;;
    esac
    case $f in
      share/man/*) if command -v man >/dev/null; then
          check "$label: manual page $(basename "$f") renders cleanly" man_page_clean "$root/$f"
        fi ;;
      bin/*) check "$label: $f is executable" test -x "$root/$f" ;;
    esac
  done
}

has_mit_license() { # <copyright file>
  grep -qx 'License: MIT' "$1" && grep -q 'Permission is hereby granted' "$1"
}

# Contract: true when the ELF file has no symbol table and no debug sections.
stripped() {
  file -b "$1" | grep -q ', stripped' && ! readelf -S "$1" | grep -qE '\.(symtab|debug_)'
}

all_owned_by_root() { # <dpkg-deb -c listing>
  ! grep -v ' root/root ' "$1"
}

does_not_depend_on() { # <deb> <package>
  ! dpkg-deb -f "$1" Depends Pre-Depends | grep -qE "(^|[ ,])$2( |,|\$)"
}

check_component_lacks() { # <label> <root> <files...>
  local label=$1 root=$2; shift 2
  local f
  for f in "$@"; do
    check "$label leaves out $f" test ! -e "$root/$f"
  done
}

DESTDIR="$stage/plain" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/plain/usr"
desktop="$root/share/applications/app.kestrel.kestrel.desktop"
metainfo="$root/share/metainfo/app.kestrel.kestrel.metainfo.xml"
check_component_files "plain install" "$root" "${program_files[@]}"
check_component_lacks "plain install" "$root" "${simulator_files[@]}"
check "desktop entry names the program 指纹管理" grep -qx 'Name=指纹管理' "$desktop"
check "desktop entry in category Utility" grep -qx 'Categories=Utility;' "$desktop"
check "desktop entry names the window class kestrel" grep -qx 'StartupWMClass=kestrel' "$desktop"
check "metainfo id is app.kestrel.kestrel" grep -q '<id>app.kestrel.kestrel</id>' "$metainfo"
check "metainfo launches the installed desktop entry" grep -q \
  "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo"
check "copyright file is in the machine-readable format" grep -qx \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/share/doc/kestrel/copyright"
check "copyright file names a license with its text" has_mit_license "$root/share/doc/kestrel/copyright"
changelog_version=$(gzip -dc "$root/share/doc/kestrel/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
check "changelog names a version ('$changelog_version')" grep -qxE '[0-9]+(\.[0-9]+)*' <<<"$changelog_version"
check "metainfo's newest release is the changelog's version" grep -q \
  "<release version=\"$changelog_version\"" "$metainfo"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$desktop"
else
  echo "SKIP: desktop-file-validate not installed"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$metainfo"
else
  echo "SKIP: appstreamcli not installed"
fi

DESTDIR="$stage/sim" cmake --install "$build" --prefix /usr --component simulator >/dev/null
check_component_files "simulator component" "$stage/sim/usr" "${simulator_files[@]}"
check_component_lacks "simulator component" "$stage/sim/usr" "${program_files[@]}"

# Contract: the package file among the built ones whose Package field is <name>, or nothing.
deb_named() {
  local deb
  for deb in "$stage"/deb/*.deb; do
    [ -e "$deb" ] && [ "$(dpkg-deb -f "$deb" Package)" = "$1" ] && echo "$deb"
  done
}

# Contract: checks one package's control fields, its files (the component's list, nothing of
# the other's) and that its programs are stripped.
check_package() { # <package> <own files array name> <other files array name>
  local name=$1
  local -n own=$2 other=$3
  local deb
  deb=$(deb_named "$name")
  check "package $name was built" test -n "$deb"
  [ -n "$deb" ] || return
  dpkg-deb -I "$deb" >"$stage/$name.info"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "    $name Depends: $depends"
  check "$name depends on the Qt widgets library" grep -q 'libqt6widgets6' <<<"$depends"
  check "$name depends on the SQLite library" grep -q 'libsqlite3' <<<"$depends"
  check "$name depends on a CJK font" grep -q 'fonts-wqy-microhei' <<<"$depends"
  check "$name's version is the changelog's" test "$(dpkg-deb -f "$deb" Version)" = "$changelog_version"
  check "$name has a long description" test "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4
  check "$name is in section utils" grep -qx ' Section: utils' "$stage/$name.info"
  check "$name names a maintainer with an address" grep -qE '^ Maintainer: .+ <.+@.+>$' "$stage/$name.info"
  dpkg-deb -x "$deb" "$stage/x-$name"
  check_component_files "package $name" "$stage/x-$name/usr" "${own[@]}"
  check_component_lacks "package $name" "$stage/x-$name/usr" "${other[@]}"
  local f
  for f in "${own[@]}"; do
    case $f in
      bin/*) check "$name: $f is stripped" stripped "$stage/x-$name/usr/$f" ;;
    esac
  done
  dpkg-deb -c "$deb" >"$stage/$name.contents"
  check "$name's files belong to root" all_owned_by_root "$stage/$name.contents"
}

if [ "$want_deb" != "--no-deb" ]; then
  if (cd "$stage" && cpack -B "$stage/deb" --config "$build/CPackConfig.cmake" >"$stage/cpack.log" 2>&1); then
    check_package kestrel program_files simulator_files
    check_package kestrel-demo simulator_files program_files
    demo=$(deb_named kestrel-demo)
    if [ -n "$demo" ]; then
      check "kestrel-demo does not need the kestrel package" does_not_depend_on "$demo" kestrel
    fi
    if command -v lintian >/dev/null; then
      # Info-level tags (hardening flags, the .comment section) are not counted.
      check "lintian finds no error or warning in either package" \
        lintian --fail-on error,warning "$stage"/deb/*.deb
    else
      echo "SKIP: lintian not installed"
    fi
  else
    failed=$((failed + 1)); echo "FAIL: cpack"; sed 's/^/    /' "$stage/cpack.log"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
