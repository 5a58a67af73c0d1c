#!/usr/bin/env bash
# Installs the Debian packages of the named groups of scripts/packages.txt (every group when none is
# named) that are not installed yet. Runs apt-get through sudo when not root; updates the package
# lists only when something is missing.
# Use: scripts/install-deps.sh [GROUP...]   (run, test, windows, web, fuzz, size, format)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="$here/packages.txt"

# Every group the list holds, and the packages of the ones asked for.
declare -A known=() wanted=() seen=()
groups=() # in the list's order, for the message
group=""
packages=()
for name in "$@"; do wanted["$name"]=1; done
while read -r line; do
    line="${line%%#*}"
    line="$(echo "$line" | tr -d '[:space:]')"
    [ -n "$line" ] || continue
    if [[ "$line" =~ ^\[([a-z0-9-]+)\]$ ]]; then
        group="${BASH_REMATCH[1]}"
        [ -n "${known[$group]:-}" ] || groups+=("$group")
        known["$group"]=1
        continue
    fi
    if [ $# -eq 0 ] || [ -n "${wanted[$group]:-}" ]; then
        [ -n "${seen[$line]:-}" ] || packages+=("$line")
        seen["$line"]=1
    fi
done <"$list"
for name in "$@"; do
    [ -n "${known[$name]:-}" ] || {
        echo "error: no package group \"$name\" in scripts/packages.txt (groups: ${groups[*]})" >&2
        exit 2
    }
done

missing=()
for pkg in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages (${*:-every group}): ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
