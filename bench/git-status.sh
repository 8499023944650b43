#!/usr/bin/env bash
# The pane's Git status on a generated work tree of 100,000 tracked files (1,000 folders of 100), 5,000 of them
# modified, and 500 untracked folders, against git's own status on the same tree (git is the floor):
#   status_100k: GitClient::status against git status --porcelain=v1 -z --branch --untracked-files=normal
#                alone, target ratio at most 1.1;
#   badges_100k: parsing that status and the badge of every tracked file, against the same git status,
#                target ratio at most 0.1.
# Prints "CASE: ours=S peer=S ratio=R" lines (best of three each); exits 1 when a target is missed.
#   bench/git-status.sh [BUILD_DIR]   (default: build; the repository goes inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/git_status_bench"
if [ ! -x "$tool" ]; then
    echo "The benchmark is not built: run cmake --build $build --target git_status_bench first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/git-status.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.org
export GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.org
mkdir -p "$HOME"
repo="$work/repo"
git init -q -b main "$repo"
perl -e '
    my ($root) = @ARGV;
    for my $folder (0 .. 999) {
        my $path = sprintf("%s/folder%03d", $root, $folder);
        mkdir $path or die "mkdir: $!";
        for my $file (0 .. 99) {
            open(my $out, ">", sprintf("%s/file%02d.txt", $path, $file)) or die "open: $!";
            print $out "folder $folder file $file\n";
            close $out;
        }
    }' "$repo"
git -C "$repo" config gc.auto 0
git -C "$repo" add -A
git -C "$repo" commit -q -m "100,000 files"
perl -e '
    my ($root) = @ARGV;
    # Every twentieth file changed; 500 new folders with a file each.
    for my $index (0 .. 4999) {
        my $name = sprintf("%s/folder%03d/file%02d.txt", $root, int($index / 5), ($index % 5) * 20);
        open(my $out, ">>", $name) or die "open: $!";
        print $out "changed\n";
        close $out;
    }
    for my $folder (0 .. 499) {
        my $path = sprintf("%s/new%03d", $root, $folder);
        mkdir $path or die "mkdir: $!";
        open(my $out, ">", "$path/new.txt") or die "open: $!";
        print $out "new\n";
        close $out;
    }' "$repo"
git -C "$repo" status --porcelain >/dev/null
report=$("$tool" "$repo")
echo "$report"
awk '/^status_100k:/ { split($4, r, "="); if (r[2] > 1.1) bad = 1 }
     /^badges_100k:/ { split($4, r, "="); if (r[2] > 0.1) bad = 1 }
     END { exit bad }' <<<"$report"
