#!/usr/bin/env bash
# Tests install-deps.sh against stand-ins for dpkg-query, apt-get and sudo:
# it installs only what is missing, does nothing when nothing is, and never
# lets apt-get ask a question, also through a sudo that resets the
# environment.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A copy beside the stand-ins: the other user the test becomes may not be
# allowed into the checkout.
script="$work/install-deps.sh"
cp "$(dirname "$0")/install-deps.sh" "$script"
log="$work/apt.log"
missing="$work/missing"

# Every package counts as installed unless its name is in $missing.
cat >"$work/bin/dpkg-query" <<EOF
#!/usr/bin/env bash
grep -qx -- "\${!#}" "$missing" || printf 'install ok installed'
EOF
cat >"$work/bin/apt-get" <<EOF
#!/usr/bin/env bash
echo "frontend=\${DEBIAN_FRONTEND:-} sudo=\${THROUGH_SUDO:-no} \$*" >>"$log"
EOF
# As sudo's env_reset: the command sees none of the caller's environment.
cat >"$work/bin/sudo" <<EOF
#!/usr/bin/env bash
exec env -i PATH="$work/bin:/usr/bin:/bin" THROUGH_SUDO=yes "\$@"
EOF
chmod 755 "$work" "$work/bin" "$work/bin/"* "$script"

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# run <missing packages...>: runs the script with a fresh log, as the caller,
# with the arguments in $script_args.
script_args=()
run() {
  printf '%s\n' "$@" >"$missing"
  : >"$log"
  chmod 666 "$log"
  "${as_user[@]}" env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" \
    bash "$script" "${script_args[@]}" >/dev/null
}

# check_installs <who> <through sudo: yes or no>
check_installs() {
  local who=$1
  run libre2-dev pybind11-dev
  local expected="frontend=noninteractive sudo=$2"
  if [[ "$(sed -n 1p "$log")" != "$expected update -q" ]]; then
    fail "$who: update: $(sed -n 1p "$log")"
  fi
  if [[ "$(sed -n 2p "$log")" != "$expected install -y -q --no-install-recommends libre2-dev pybind11-dev" ]]; then
    fail "$who: install: $(sed -n 2p "$log")"
  fi
  [[ $(wc -l <"$log") -eq 2 ]] || fail "$who: apt-get ran $(wc -l <"$log") times"
}

as_user=()
run
[[ ! -s "$log" ]] || fail "apt-get ran with nothing missing: $(cat "$log")"

# Packages named as arguments are installed too, when missing.
script_args=(clang ninja-build)
run clang
if [[ "$(sed -n 2p "$log")" != *"--no-install-recommends clang" ]]; then
  fail "extra package: $(sed -n 2p "$log")"
fi
script_args=()

if ((EUID == 0)); then
  check_installs root no
  # A user without root goes through sudo (where this machine lets root
  # become one).
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if "${as_user[@]}" true 2>/dev/null; then
    check_installs "non-root user" yes
  fi
else
  check_installs "non-root user" yes
fi

if ((failures > 0)); then exit 1; fi
echo "install-deps.sh: all cases pass"
