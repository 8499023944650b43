#!/usr/bin/env bash
# Selects every item of a folder of 100,000 entries in the real pane (bench/pane_selection: the application's
# window with its main menu and toolbar, offscreen, in a private home), each case the best of its runs in one
# process, and prints the figures and the process's peak resident size.
#   select_all_100k      Ctrl+A until the pane has painted and its toolbar and menus are validated, against a
#                        bare QTableView's selectAll over the same rows in the same run: ratio at most 2.0
#   validate_100k        every toolbar item and the File menu validated, all selected: under 2 ms
#   quick_select_100k    a pattern matching all typed into Quick Select (its preview), then Return (Select
#                        Matches): under 150 ms
#   quick_select_from_all_100k  all selected, a pattern matching every other file ("*.txt", 50,000 runs of
#                        one row) put into Quick Select (its preview), then Return: at most 0.15 s
#   restore_50k_runs     Escape from Quick Select previewing all rows, restoring the selection at opening
#                        (the 50,000 "*.txt" files, one run each): at most 0.15 s
#   leave_selected_100k  Enclosing Folder with all selected, until the parent folder is shown: under 100 ms
# The exit status is 1 when a target is missed.
#   bench/pane-selection.sh [BUILD_DIR] [ENTRIES]   (default: build, 100000; the folder goes inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-100000}
tool="$build/bench/pane_selection"
if [ ! -x "$tool" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target pane_selection) first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/pane-selection.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Empty files (no data blocks to write), every other one a "*.txt" file, and every hundredth entry a folder.
folder="$work/folder"
mkdir "$folder"
python3 - "$folder" "$entries" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for index in range(1, count + 1):
    name = os.path.join(root, "entry %06d%s" % (index, "" if index % 100 == 0 else ".txt" if index % 2 else ".dat"))
    if index % 100 == 0:
        os.mkdir(name)
    else:
        open(name, "w").close()
PY

home="$work/home"
mkdir -p "$home"
report=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$tool" "$folder" 2>/dev/null)
value() { awk -v key="$1" '$1 == key { print $2 }' <<<"$report"; }

rows=$(value rows)
ours=$(value select_all_ours)
peer=$(value select_all_peer)
validate=$(value validate)
quick=$(value quick_select)
leave=$(value leave_selected)
fromAll=$(value quick_select_from_all)
restore=$(value restore_runs)
peak=$(value peak_rss_mib)
if [ "$rows" != "$entries" ] || [ "$(value selected_all)" != 1 ] || [ "$(value quick_selected_all)" != 1 ]; then
    echo "The pane did not list or select all $entries entries (rows: ${rows:-none})." >&2
    exit 1
fi
if [ "$(value quick_selected_text)" != 1 ] || [ "$(value restored_text)" != 1 ]; then
    echo "Quick Select did not select, or Escape did not restore, the $(value text_rows) \"*.txt\" files." >&2
    exit 1
fi

echo "entries:        $rows"
awk -v o="$ours" -v p="$peer" 'BEGIN { printf "select_all_100k: ours=%.4f peer=%.4f ratio=%.2f\n", o / 1000, p / 1000, o / p }'
awk -v o="$validate" 'BEGIN { printf "validate_100k: ours=%.4f\n", o / 1000 }'
awk -v o="$quick" 'BEGIN { printf "quick_select_100k: ours=%.4f\n", o / 1000 }'
awk -v o="$fromAll" 'BEGIN { printf "quick_select_from_all_100k: ours=%.4f\n", o / 1000 }'
awk -v o="$restore" 'BEGIN { printf "restore_50k_runs: ours=%.4f\n", o / 1000 }'
awk -v o="$leave" 'BEGIN { printf "leave_selected_100k: ours=%.4f\n", o / 1000 }'
echo "pane_selection_peak: ours=$peak MiB"

missed=0
check() {
    if ! awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }'; then
        echo "$1 missed its target ($2, target $4)" >&2
        missed=1
    fi
}
check select_all_100k "$(awk -v o="$ours" -v p="$peer" 'BEGIN { printf "%.3f", o / p }')" 2.0 "ratio at most 2.0"
check validate_100k "$validate" 1.999 "under 2 ms"
check quick_select_100k "$quick" 149.999 "under 150 ms"
check quick_select_from_all_100k "$fromAll" 150 "at most 0.15 s"
check restore_50k_runs "$restore" 150 "at most 0.15 s"
check leave_selected_100k "$leave" 99.999 "under 100 ms"
exit $missed
