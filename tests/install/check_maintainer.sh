#!/usr/bin/env bash
# usage: check_maintainer.sh SOURCE_DIR
# The package's maintainer is found as Debian's own tools find it: DEBFULLNAME and DEBEMAIL,
# a "Name <address>" in DEBEMAIL, then NAME and EMAIL, then the account and the host.
set -u
source_dir=$1
failures=0
script=$(mktemp --suffix=.cmake)
trap 'rm -f "$script"' EXIT
cat >"$script" <<CMAKE
include("$source_dir/packaging/maintainer.cmake")
corvanel_maintainer(contact)
message("\${contact}")
CMAKE

# Runs the lookup with only the given variables set (besides PATH and the login).
found() { env -i PATH="$PATH" LOGNAME="$(id -un)" "$@" cmake -P "$script" 2>&1; }
expect() {
  local want=$1; shift
  local got; got=$(found "$@")
  [ "$got" = "$want" ] || { echo "FAIL: $* gave '$got', not '$want'"; failures=$((failures + 1)); }
}

expect "Ada Builder <ada@example.org>" DEBFULLNAME="Ada Builder" DEBEMAIL="ada@example.org"
expect "Bea Packer <bea@example.org>" DEBEMAIL="Bea Packer <bea@example.org>"
expect "Ada Builder <bea@example.org>" DEBFULLNAME="Ada Builder" DEBEMAIL="Bea Packer <bea@example.org>"
expect "Cy Name <cy@example.org>" NAME="Cy Name" EMAIL="cy@example.org"
expect "Ada Builder <ada@example.org>" DEBFULLNAME="Ada Builder" DEBEMAIL="ada@example.org" \
  NAME="Cy Name" EMAIL="cy@example.org"
# Nothing set: the account and the host, as dch signs then.
login=$(id -un)
got=$(found)
[[ "$got" =~ ^[^\<]+\ \<$login@[^\>]+\>$ ]] || { echo "FAIL: the fallback gave '$got'"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "maintainer lookup checked"
