#!/usr/bin/env bash
# The engine tests' objects, made offline through Debian's docker client on the engine at DOCKER_HOST:
#   image pallesk/tiny:1      a busybox-static root file system, imported (never pulled)
#   image pallesk/built:1     two RUN steps on it, built with BuildKit (build cache with shared parents)
#   container web             running; its shell ends on TERM
#   container idle            created, never started
#   container user            exited; mounts volume data1 at /data
#   volume data1, data2       data2 unused
set -euo pipefail
docker=/usr/bin/docker
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/bin" "$work/context"
cp /bin/busybox "$work/root/bin/busybox"
for tool in sh sleep true echo; do ln -s busybox "$work/root/bin/$tool"; done
tar -C "$work/root" -c . | "$docker" import - pallesk/tiny:1 >/dev/null
printf 'FROM pallesk/tiny:1\nRUN echo one > /one\nRUN echo two > /two\n' > "$work/context/Dockerfile"
DOCKER_BUILDKIT=1 "$docker" build -q --network none -t pallesk/built:1 "$work/context" >/dev/null
"$docker" volume create data1 >/dev/null
"$docker" volume create data2 >/dev/null
"$docker" run -d --network none --name web pallesk/tiny:1 sh -c 'trap "exit 0" TERM; while true; do sleep 1; done' >/dev/null
"$docker" create --network none --name idle pallesk/tiny:1 true >/dev/null
"$docker" run --network none --name user -v data1:/data pallesk/tiny:1 true
