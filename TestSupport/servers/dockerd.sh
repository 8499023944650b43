#!/usr/bin/env bash
# Debian's dockerd with everything of its own in FOLDER: data root, pid file and the socket FOLDER/docker.sock,
# and the exec root in a short folder of /tmp of its own (containerd's sockets there outgrow 107 bytes
# below a build folder), removed when the daemon ends; no bridge, no iptables or masquerading and its own cgroup parent, so that the host's
# network and other daemons are untouched. Stopped, it kills its containers after a second (the tests' containers
# run a shell as their first process, which ignores SIGTERM), well within the launcher's wait, so no
# container's shim outlives it. The port the launcher hands over is not used. Needs root.
# What it leaves in FOLDER for clients:
#   docker.sock    the engine's socket (DOCKER_HOST=unix://FOLDER/docker.sock)
#   dockerd.log    the daemon's log
# pallesk-socket: docker.sock
source "$(dirname "$0")/common.sh"
cgroup="pallesk-test-$$"
exec_root=$(mktemp -d /tmp/pallesk-dockerd-XXXXXX)
cleanup() {
    # A daemon that failed part-way leaves its data root mounted onto itself.
    umount -R "$folder/data" 2>/dev/null || true
    rm -rf "$exec_root" 2>/dev/null || true
    # dockerd leaves empty cgroup folders behind; nothing else of it outlives the daemon.
    for dir in /sys/fs/cgroup/"$cgroup" /sys/fs/cgroup/*/"$cgroup"; do
        [ -d "$dir" ] && rmdir "$dir" 2>/dev/null || true
    done
}
trap cleanup EXIT
mkdir -p "$folder/data"
# In a session of its own, so that the launcher's SIGTERM to this script's group reaches this script alone,
# which stops the daemon: containerd, which would otherwise take the signal too, must outlive the containers.
setsid dockerd --data-root "$folder/data" --exec-root "$exec_root" --pidfile "$folder/dockerd.pid" \
    --host "unix://$folder/docker.sock" --bridge=none --iptables=false --ip6tables=false --ip-masq=false \
    --cgroup-parent "$cgroup" --shutdown-timeout 1 >"$folder/dockerd.log" 2>&1 &
daemon=$!
trap 'kill -TERM $daemon 2>/dev/null; wait $daemon; cleanup' TERM INT
wait $daemon
