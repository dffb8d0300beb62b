#!/usr/bin/env bash
# Builds and tests this tree in a Debian 13 (trixie) root beside the machine's own system:
#   debian13.sh test [JOBS]     update the root, copy the tree in, `make test JOBS=…` there
#   debian13.sh run CMD [ARG…]  run one command in the root, in the tree's copy
#                               (`debian13.sh run bash` gives a shell)
# The root is made once with debootstrap from the mirror apt already uses, kept in
# $VELAMO_DEBIAN13_ROOT (default /var/cache/velamo/debian13) and updated by each test run.
# Everything runs in a mount namespace of its own, so the mounts made for the root (/dev and
# /sys bound as slaves, /proc) are seen by nobody else and cannot reach the machine's own;
# they are unmounted at the end, and vanish with the namespace even when the run is killed.
# Runs of the same tree wait for each other; runs of different trees share the root and
# build in copies of their own.
set -euo pipefail

root=${VELAMO_DEBIAN13_ROOT:-/var/cache/velamo/debian13}
suite=trixie
tree=$(cd "$(dirname "$0")/.." && pwd)
copy=/velamo/$(basename "$tree")

die() {
    echo "debian13.sh: $*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || die "needs root (debootstrap, chroot and mounts)"

# The first deb822 URI or one-line `deb` URI of the machine's sources whose path ends in $1.
mirror_of() {
    local pattern="^https?://[^ ]*/$1/?\$" uri
    for uri in $(sed -n -e 's/^URIs:[[:space:]]*//p' -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null); do
        [[ $uri =~ $pattern ]] && {
            echo "${uri%/}"
            return
        }
    done
}

# True when anything is mounted at or below $1, in this mount namespace.
mounted_below() {
    awk -v p="$1" '$5 == p || index($5, p "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo
}

make_root() {
    local mirror security partial="$root.partial"
    mirror=$(mirror_of debian)
    security=$(mirror_of debian-security)
    [[ -n $mirror ]] || die "no Debian mirror in /etc/apt/sources.list*"
    # A root that debootstrap did not finish is never renamed into place: start it again.
    if [[ -e $partial ]]; then
        mounted_below "$partial" && die "$partial is partial but has mounts below it; unmount them first"
        echo "debian13.sh: removing the unfinished root $partial"
        rm -rf --one-file-system "$partial"
    fi
    mkdir -p "$(dirname "$root")"
    echo "debian13.sh: making the Debian 13 root in $root from $mirror (once)"
    debootstrap --variant=minbase --include=make,ca-certificates "$suite" "$partial" "$mirror"
    {
        echo "Types: deb"
        echo "URIs: $mirror"
        echo "Suites: $suite $suite-updates"
        echo "Components: main"
        echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        if [[ -n $security ]]; then
            echo
            echo "Types: deb"
            echo "URIs: $security"
            echo "Suites: $suite-security"
            echo "Components: main"
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        fi
    } >"$partial/etc/apt/sources.list.d/debian.sources"
    rm -f "$partial/etc/apt/sources.list"
    mv "$partial" "$root"
}

# Inside the private namespace: the mounts, the command, then exactly those mounts undone.
inside() {
    local mounts=() rc=0
    undo() {
        local i
        # Processes this run left in the root would hold its mounts: end them by their id.
        local own pid
        own=$(readlink /proc/self/ns/mnt)
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
            [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] || continue
            [[ $(readlink "/proc/$pid/ns/mnt" 2>/dev/null) == "$own" ]] || continue
            kill -KILL "$pid" 2>/dev/null || true
        done
        for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
            umount -R "${mounts[i]}" || umount -R -l "${mounts[i]}" || true
        done
        mounts=()
    }
    trap undo EXIT
    trap 'exit 130' INT TERM HUP
    # Slaves: nothing unmounted below the root's /dev or /sys ever propagates back.
    for d in dev sys; do
        mount --rbind "/$d" "$root/$d"
        mounts+=("$root/$d")
        mount --make-rslave "$root/$d"
    done
    mount -t proc proc "$root/proc"
    mounts+=("$root/proc")
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" JOBS="${JOBS:-}" /bin/bash -c 'cd "$0" 2>/dev/null || cd /; exec "$@"' "$copy" "$@" || rc=$?
    exit "$rc"
}

# The tree's files (tracked and new, not ignored) replace the copy's sources; its build
# folders stay, so the next build is incremental.
copy_tree() {
    local dest="$root$copy"
    mkdir -p "$dest"
    find "$dest" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf --one-file-system {} +
    (cd "$tree" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$dest" -xf -
}

if [[ ${1:-} == --inside ]]; then
    shift
    inside "$@"
fi

command=${1:-test}
shift || true
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock.$(basename "$tree")"
flock 9
{
    flock 8
    [[ -d $root ]] || make_root
} 8>"$root.lock"
cp /etc/resolv.conf "$root/etc/resolv.conf"
copy_tree
case "$command" in
test)
    export JOBS=${1:-$(nproc)}
    # Updated each run; apt waits for another tree's run that holds its lock.
    unshare --mount --propagation slave "$0" --inside /bin/sh -c '
        set -e
        apt="apt-get -qq -o DPkg::Lock::Timeout=1800"
        export DEBIAN_FRONTEND=noninteractive
        $apt update
        $apt -y dist-upgrade
        make test JOBS="$JOBS"'
    ;;
run)
    [[ $# -gt 0 ]] || die "run needs a command"
    unshare --mount --propagation slave "$0" --inside "$@"
    ;;
*) die "unknown command '$command' (test or run)" ;;
esac
