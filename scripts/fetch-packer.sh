#!/usr/bin/env bash
# Fetches the packer of the 64 KiB build, UPX, as Debian 12 ships it in its bookworm-backports suite
# (package upx-ucl; bookworm's own suite has none), without touching the machine's package sources:
# a private apt configuration in the build folder lists that suite, apt downloads the one package
# there (checked against the suite's signed index, as apt checks every package) and dpkg-deb unpacks
# it beside. Prints the packer's path. Takes the version below, which the 64 KiB build was measured
# with; should the suite have moved on past it, its current upx-ucl, saying so. Does nothing when a
# upx-ucl it unpacked is there already (the stamp PACKAGE beside it names the version).
# Use: scripts/fetch-packer.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/fetch-packer.sh BUILD_DIR" >&2; exit 2; }
package=upx-ucl
version=4.2.2-3~bpo12+1
suite="deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-backports main"
dir="$1/packer"
program="$dir/root/usr/bin/upx-ucl"
stamp="$dir/root/PACKAGE"
if [ -x "$program" ] && [[ "$(cat "$stamp" 2>/dev/null)" == "$package "* ]]; then
    echo "$program"
    exit 0
fi
rm -rf "$dir"
mkdir -p "$dir/etc/sources.list.d" "$dir/etc/preferences.d" "$dir/state/lists/partial" \
    "$dir/cache/archives/partial" "$dir/root"
echo "$suite" >"$dir/etc/sources.list"
apt_options=(
    -o "Dir::Etc=$dir/etc" -o "Dir::Etc::sourcelist=$dir/etc/sources.list"
    -o "Dir::Etc::sourceparts=$dir/etc/sources.list.d" -o "Dir::Etc::preferencesparts=$dir/etc/preferences.d"
    -o "Dir::State=$dir/state" -o "Dir::State::status=/var/lib/dpkg/status" -o "Dir::Cache=$dir/cache"
    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
)
echo "fetching $package $version from bookworm-backports into $dir" >&2
apt-get "${apt_options[@]}" -qq update >&2
if ! (cd "$dir" && apt-get "${apt_options[@]}" -qq download "$package=$version" >&2 2>/dev/null); then
    echo "fetch-packer: bookworm-backports no longer holds $package $version; taking its current $package" >&2
    (cd "$dir" && apt-get "${apt_options[@]}" -qq download "$package" >&2)
fi
deb="$(ls "$dir"/"$package"_*.deb)"
dpkg-deb -x "$deb" "$dir/root"
echo "$package $(dpkg-deb -f "$deb" Version)" >"$stamp"
"$program" --version >/dev/null
echo "$program"
