#!/usr/bin/env bash
# Makes the ARM programs of testdata/compilers with the ARM cross compiler (scripts/setup.sh
# --cross installs it), from the codec of src/ and the firmware generator:
#   codec-Os.elf            src/codec.c (which includes codec_tables.c), frame.c and main.c at -Os
#   codec-O0.elf            the same at -O0
#   codec-versions.elf      -Os, frame.c with -gdwarf-4, stats.c added, linked with libgcc
#                           as it is (its division routines bring DWARF 5 units)
#   codec-versions-zlib.elf codec-versions.elf with its debugging sections compressed
#                           (objcopy --compress-debug-sections=zlib)
#   big-unit.elf            140 modules of gen-firmware.py --seed 7 pasted into one file, one
#                           unit of more than 256 KiB of .debug_info, at -O0, without
#                           .debug_frame and .debug_aranges
# The outputs are committed; run this, then oracle.sh, only to change them. The compiler runs
# in a temporary folder that the debug information records as /tmp/qel-compilers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
generator=${QEL_FIRMWARE_GENERATOR:-$here/../../../shared/bench/gen-firmware.py}
if [[ ! -f $generator ]]; then
    echo "make.sh: the firmware generator is not at $generator (the shared/ folder beside the checkout; QEL_FIRMWARE_GENERATOR may name it)" >&2
    exit 1
fi
cd "$here"
CC=arm-none-eabi-gcc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
common=(-mcpu=arm7tdmi -mthumb-interwork -marm -g -gdwarf-2 -gstrict-dwarf -fno-common
        "-fdebug-prefix-map=$tmp=/tmp/qel-compilers")
link=(-nostdlib -nostartfiles -T "$here/../firmware/src/firmware.ld")

# libgcc without its debug information, for the programs whose units are all DWARF 2.
mkdir "$tmp/libgcc"
objcopy=arm-none-eabi-objcopy
$objcopy --strip-debug "$($CC "${common[@]}" -print-libgcc-file-name)" "$tmp/libgcc/libgcc.a"

cp -r src "$tmp/codec"
build() { # NAME OPT [FILE:EXTRA-FLAG]...
    local name=$1 opt=$2
    shift 2
    mkdir "$tmp/$name"
    local objs=()
    for unit in "$@"; do
        local file=${unit%%:*} extra=
        [[ $unit == *:* ]] && extra=${unit#*:}
        (cd "$tmp/codec" && $CC "${common[@]}" -"$opt" $extra -c "$file.c" -o "../$name/$file.o")
        objs+=("$tmp/$name/$file.o")
    done
    echo "${objs[@]}"
}
for opt in Os O0; do
    objs=$(build "codec-$opt" "$opt" codec frame main)
    $CC "${common[@]}" "${link[@]}" $objs -L"$tmp/libgcc" -lgcc -o "codec-$opt.elf"
done
objs=$(build codec-versions Os codec frame:-gdwarf-4 main stats)
$CC "${common[@]}" "${link[@]}" $objs -lgcc -o codec-versions.elf
$objcopy --compress-debug-sections=zlib codec-versions.elf codec-versions-zlib.elf

python3 "$generator" --modules 140 --seed 7 --out "$tmp/big" > /dev/null
cat "$tmp"/big/m0*.c > "$tmp/big/big.c"
(cd "$tmp/big" && $CC "${common[@]}" -O0 -c big.c -o big.o && $CC "${common[@]}" -O0 -c main.c -o main.o)
$CC "${common[@]}" "${link[@]}" "$tmp/big/big.o" "$tmp/big/main.o" -L"$tmp/libgcc" -lgcc -o "$tmp/big.elf"
$objcopy --remove-section .debug_frame --remove-section .debug_aranges \
    "$tmp/big.elf" big-unit.elf
ls -l ./*.elf
