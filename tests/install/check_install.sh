#!/usr/bin/env bash
# usage: check_install.sh BUILD_DIR APP_ID VERSION
# Installs BUILD_DIR into a temporary prefix, then validates the desktop entry, the AppStream
# metainfo, the icons and the man pages with the desktop's own tools, and the Debian package
# made from the same build with Debian's own checker.
set -u
build=$1 app_id=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (make deps installs it)"; exit 1; }; }
need desktop-file-validate
need appstreamcli
need groff
need lintian

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for f in bin/corvanel bin/corvanel-cli; do
  [ -x "$prefix/$f" ] || fail "$f not installed as an executable"
done

desktop=$prefix/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  # Several files from the file manager open in one window.
  grep -qx 'Exec=corvanel %F' "$desktop" || fail "Exec is not 'corvanel %F'"
  mime=$(sed -n 's/^MimeType=//p' "$desktop")
  for type in audio/mpeg audio/x-wav audio/flac audio/mp4; do
    [[ ";$mime" == *";$type;"* ]] || fail "MimeType lacks $type"
  done
else
  fail "no desktop entry $desktop"
fi

metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
  grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
else
  fail "no metainfo $metainfo"
fi
# The tree as a software centre reads it: metainfo, desktop entry and icon found together.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

icons=$prefix/share/icons/hicolor
[ -f "$icons/scalable/apps/corvanel.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/corvanel.png
  if [ -f "$png" ]; then
    # Width and height are the two big-endian words at bytes 16 to 23 of a PNG.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
  else
    fail "no $png"
  fi
done

for program in corvanel corvanel-cli; do
  page=$prefix/share/man/man1/$program.1.gz
  if [ -f "$page" ]; then
    warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    text=$(gzip -dc "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null)
    [[ "$text" == *"$version"* ]] || fail "$program.1 does not name version $version"
  else
    fail "no man page $page"
  fi
done
text=$(gzip -dc "$prefix/share/man/man1/corvanel-cli.1.gz" 2>/dev/null | groff -man -Tutf8 -P-cbou 2>/dev/null)
for verb in show set cover strip-riff web-parse; do
  [[ "$text" == *"$verb"* ]] || fail "corvanel-cli.1 does not describe $verb"
done

text=$(gzip -dc "$prefix/share/man/man1/corvanel.1.gz" 2>/dev/null | groff -man -Tutf8 -P-cbou 2>/dev/null)
for part in FILES ENVIRONMENT "~/.config/corvanel/corvanel_settings.json" XDG_CONFIG_HOME; do
  [[ "$text" == *"$part"* ]] || fail "corvanel.1 does not name $part"
done

[ -s "$prefix/share/doc/corvanel/copyright" ] || fail "no share/doc/corvanel/copyright"

# The installed programs run from the install tree. The window program's second line of
# --version names the libraries it runs on.
[ "$("$prefix/bin/corvanel" --version | head -n 1)" = "corvanel $version" ] ||
  fail "installed corvanel --version"
[ "$("$prefix/bin/corvanel-cli" --version)" = "corvanel-cli $version" ] || fail "installed corvanel-cli --version"

# The package as Debian's own checker sees it. A sanitized build is never shipped, and its
# instrumented binaries draw complaints that say nothing about the package.
if grep -qE '^CORVANEL_SANITIZE:[A-Z]*=(ON|TRUE|1)$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "lintian skipped: sanitized build"
else
  # The maintainer comes from DEBFULLNAME and DEBEMAIL when the package is made, as with
  # Debian's own tools; a builder's identity is given here, so the check does not depend on
  # who runs it (as root without DEBEMAIL, lintian rightly refuses root@host).
  contact=$(sed -n 's/^CORVANEL_PACKAGE_CONTACT:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ -n "$contact" ] || contact="Corvanel Builder <builder@example.org>"
  if DEBFULLNAME="Corvanel Builder" DEBEMAIL="builder@example.org" \
      cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/package" >"$root/cpack.log" 2>&1; then
    deb=$(ls "$root"/package/corvanel_*.deb 2>/dev/null | head -n 1)
    if [ -z "$deb" ]; then
      fail "cpack made no corvanel_*.deb"
    else
      maintainer=$(dpkg-deb -f "$deb" Maintainer)
      [ "$maintainer" = "$contact" ] || fail "Maintainer is '$maintainer', not '$contact'"
      trailer=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/corvanel/changelog.gz |
        gzip -dc | sed -n 's/^ -- \(.*>\)  .*/\1/p')
      [ "$trailer" = "$contact" ] || fail "changelog signed '$trailer', not '$contact'"
      # Any error or warning fails; nothing is let through.
      if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
        fail "lintian on $(basename "$deb"):"$'\n'"$report"
      fi
    fi
  else
    cat "$root/cpack.log"
    fail "cpack"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree checked"
