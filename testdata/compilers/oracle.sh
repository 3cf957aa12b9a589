#!/usr/bin/env bash
# Writes beside the programs of testdata/compilers what the real tools answer about them, for
# the tests to compare the symbol database against (make.sh makes the programs; both outputs
# are committed):
#   NAME.readelf-decodedline.txt  arm-none-eabi-readelf --debug-dump=decodedline
#   NAME.readelf-info.txt         arm-none-eabi-readelf --debug-dump=info
#   NAME.gdb.txt                  gdb-multiarch's answers to the commands of
#                                 ../firmware/gdb-queries.py (every function, variable, type,
#                                 line address and line), as ../firmware/oracle.sh asks them
#   NAME.gdb-break.txt            gdb-multiarch's `break FILE:LINE` of every line of the rows
#                                 (gdb-queries.py --breaks)
# for codec-Os and codec-O0; codec-versions gets its decoded lines and units' headers only.
# The big unit's answers are cut to a size worth keeping:
#   big-unit.readelf-decodedline.txt  the CU line and every 20th row of the decoded lines
#   big-unit.readelf-s.txt            the FUNC and OBJECT entries of arm-none-eabi-readelf -s
#   big-unit.gdb.txt                  gdb's `info scope F`, `info line F` and
#                                     `ptype /o struct` of the first record type of the
#                                     module, for every 25th function fN_M (sorted by name)
# gdb's warnings are not kept.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
queries=../firmware/gdb-queries.py
answers=../firmware/gdb-answers.py
ask() { # PROGRAM QUERIES OUTPUT
    QEL_GDB_QUERIES=$2 QEL_GDB_ANSWERS=$3 gdb-multiarch -batch -nx -x "$answers" "$1" 2> /dev/null
}
for name in codec-Os codec-O0 codec-versions; do
    arm-none-eabi-readelf --debug-dump=decodedline "$name.elf" > "$name.readelf-decodedline.txt"
    if [[ $name == codec-versions ]]; then
        arm-none-eabi-readelf --debug-dump=info "$name.elf" | grep -A3 "Compilation Unit" > "$name.readelf-info.txt"
        continue
    fi
    arm-none-eabi-readelf --debug-dump=info "$name.elf" > "$name.readelf-info.txt"
    python3 "$queries" "$name.readelf-info.txt" "$name.readelf-decodedline.txt" > "$tmp/$name.queries"
    ask "$name.elf" "$tmp/$name.queries" "$name.gdb.txt"
    python3 "$queries" "$name.readelf-info.txt" "$name.readelf-decodedline.txt" --breaks > "$tmp/$name.breaks"
    ask "$name.elf" "$tmp/$name.breaks" "$name.gdb-break.txt"
done
arm-none-eabi-readelf --debug-dump=decodedline big-unit.elf |
    awk '/^CU: / || /^File name/ {print; next} /0x[0-9a-f]+/ && ++rows % 20 == 1' > big-unit.readelf-decodedline.txt
arm-none-eabi-readelf -s big-unit.elf | awk '$4 == "FUNC" || $4 == "OBJECT"' > big-unit.readelf-s.txt
awk '$4 == "FUNC" && $8 ~ /^f[0-9]+_[0-9]+$/ {print $8}' big-unit.readelf-s.txt | sort -u |
    awk 'NR % 25 == 1 {split(substr($1, 2), m, "_"); print "info scope " $1; print "info line " $1;
         print "ptype /o struct rec" m[1] "_0"}' > "$tmp/big.queries"
ask big-unit.elf "$tmp/big.queries" big-unit.gdb.txt
ls -l ./*.txt
