#!/usr/bin/env bash
# The Debian packages on the machine itself: installs the .deb files of a folder with apt-get,
# then, with no setting of the environment:
# - the installed cadcfg finds no standard in the empty /etc/cadxmlcfg/cfg and names the sample
#   and where it goes; reads, checks the sample and checks and exports the sample sheet with it;
#   and reads the standard an administrator copies into /etc/cadxmlcfg/cfg;
# - /usr/bin/python3 imports the installed module, and the hosts build against /usr alone
#   (run.sh --system);
# and purges the packages again, with whatever apt-get installed for them: the list of installed
# packages and /etc/cadxmlcfg are as they were. Needs root, or sudo without a password; else it
# says so and skips.
set -euo pipefail
debs=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "package (deb): $*" >&2; exit 1; }

sudo=
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "package (deb): skipped, not root and no sudo without a password to install packages"
        exit 0
    fi
    sudo="sudo -n"
fi

shopt -s nullglob
files=("$debs"/*.deb)
[ ${#files[@]} -gt 0 ] || fail "no .deb in $debs"
ours=()
for f in "${files[@]}"; do ours+=("$(dpkg-deb -f "$f" Package)"); done

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' | sort; }
etc_state() { if [ -e /etc/cadxmlcfg ]; then find /etc/cadxmlcfg -printf '%p %y %m %s %l\n' | sort; else echo absent; fi; }
before=$(installed)
etc_before=$(etc_state)
for p in "${ours[@]}"; do
    if dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[ih]'; then
        fail "$p is installed already: remove it first, so that the machine can be left as it was"
    fi
done

work=$(mktemp -d)
purged=0
leave() {
    # Whatever apt-get installed beside ours goes too, and only that.
    [ "$purged" = 1 ] && return
    purged=1
    local added
    $sudo rm -f /etc/cadxmlcfg/cfg/*.xml
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq "${ours[@]}" >/dev/null 2>&1 || true
    added=$(comm -13 <(echo "$before" | awk '{ print $2 }' | sort) <(installed | awk '{ print $2 }' | sort))
    if [ -n "$added" ]; then
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq $added >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap leave EXIT

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${files[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }

unset CADXMLCFG_DIR LD_LIBRARY_PATH PYTHONPATH PKG_CONFIG_PATH
cadcfg=/usr/bin/cadcfg
sample=/usr/share/cadxmlcfg/examples/cfg
[ "$(command -v cadcfg)" = "$cadcfg" ] || fail "cadcfg is not $cadcfg on the PATH"
libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(readlink "$libdir/cfg")" = /etc/cadxmlcfg/cfg ] || fail "$libdir/cfg is no link to /etc/cadxmlcfg/cfg"

# The empty standard of the system, and the link to it gone: each is named, with the sample
# and how to use it.
for case in empty missing; do
    [ "$case" = missing ] && $sudo rmdir /etc/cadxmlcfg/cfg
    said=$("$cadcfg" status 2>&1) && fail "status found a standard in the $case /etc/cadxmlcfg/cfg"
    for part in "no standard found in /etc/cadxmlcfg/cfg" \
        "The sample standard is installed in $sample: read it with --cfg $sample, or copy its files to /etc/cadxmlcfg/cfg"; do
        case "$said" in *"$part"*) ;; *) fail "status on the $case /etc/cadxmlcfg/cfg does not say \"$part\": $said" ;; esac
    done
done
$sudo mkdir /etc/cadxmlcfg/cfg

"$cadcfg" --cfg "$sample" status >/dev/null || fail "the installed sample does not load"
said=$("$cadcfg" --cfg "$sample" check 2>&1) || fail "cadcfg check of the sample failed: $said"
/usr/bin/python3 "$source_dir/examples/drawings/make_sheet.py" "$work/drawings" >/dev/null
said=$("$cadcfg" --cfg "$sample" drawing check "$work/drawings/sheet.dxf" 2>&1) ||
    fail "cadcfg drawing check of the sample sheet failed: $said"
"$cadcfg" --cfg "$sample" export "$work/drawings/sheet.dxf" -o "$work/sheet.gpkg" >/dev/null 2>&1 ||
    fail "cadcfg export of the sample sheet failed"
read=$(ogrinfo -ro -so -al "$work/sheet.gpkg" | grep -c '^Feature Count: [1-9]') ||
    fail "the export of the sample sheet holds no feature"

# The administrator's copy of the sample, read through the link beside the library.
$sudo cp "$sample"/*.xml /etc/cadxmlcfg/cfg/
"$cadcfg" status >/dev/null || fail "status does not read the standard copied into /etc/cadxmlcfg/cfg"
/usr/bin/python3 -c 'import cadxmlcfg; assert cadxmlcfg.default().layers' ||
    fail "the Python module does not read the standard in /etc/cadxmlcfg/cfg"
$sudo rm -f /etc/cadxmlcfg/cfg/*.xml

bash "$here/run.sh" --system "$work/system"

leave
trap - EXIT
[ "$(installed)" = "$before" ] || fail "the installed packages differ from before:
$(diff <(echo "$before") <(installed))"
[ "$(etc_state)" = "$etc_before" ] || fail "/etc/cadxmlcfg differs from before:
$(diff <(echo "$etc_before") <(etc_state))"
echo "package (deb): installed ${ours[*]}, tried cadcfg, the module and the hosts, purged"
