#!/bin/sh
# qelhostwatchview_test.sh CASE QELHOST DIR: the watch view (libTalvix.so's watch control)
# as a user works it in qelhost sessions, read from its pixels with `shown`; DIR is the
# test's own folder, made anew. Prints what is wrong and fails, or passes silently.
#
# The independent answers: gdb-multiarch's print/d and print/x of the globals of
# watch-O0.elf (testdata/elf/watch-format.txt, made by make-watch.sh), the program's
# symbol indexes and VarEd set as `qelhost query` answers requests 401 and 900.
set -u
case=$1 qelhost=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
export QEL_REGISTRY="$dir/registry"
tab=$(printf '\t')
elf=$(cd "$(dirname "$0")/../../testdata/elf" && pwd)
vared=$(cd "$(dirname "$0")/../../testdata/vared" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# session NAME: runs $dir/NAME.script; its output goes to NAME.out and the rows of each of
# its `shown` to NAME.shown.1, NAME.shown.2, ...; each `host` to NAME.host.1, ...
session() {
  "$qelhost" session "$dir/$1.script" > "$dir/$1.out" 2> "$dir/$1.err" || { cat "$dir/$1.err"; fail "session $1 failed"; }
  awk -v base="$dir/$1" '
    /^> / { on = ""; if ($2 == "shown" || $2 == "host") { n[$2]++; on = base "." $2 "." n[$2]; printf "" > on }; next }
    on != "" { print > on }' "$dir/$1.out"
}
# typed NAME...: script lines that type each text into the placeholder, as a user does.
typed() {
  for text in "$@"; do
    printf 'click StdQelWatchWin double "<new variable\\>"\ntype StdQelWatchWin %s\nkey StdQelWatchWin RETURN\n' "$text"
  done
}
# names FILE: the rows' names, one a line.
names() { cut -f3 "$1"; }
# gdb FORMAT NAME: gdb's answer for a global of watch-O0.elf.
gdb() { awk -F "$tab" -v f="$1" -v n="$2" '$1 == "watch-O0.elf" && $2 == n && $3 == f { print $4 }' "$elf/watch-format.txt"; }
# address NAME: the global's address, from gdb's print &NAME.
address() { gdb addr "$1" | sed 's/.*) \(0x[0-9a-f]*\).*/\1/'; }
# index PROGRAM NAME: the global's symbol index (request 401, by name in every scope).
index() { "$qelhost" query "$1" --dbdir "$dir/query" 401 "$2" "*" 2> /dev/null | cut -f9; }
# check FILE NAME VALUE MARKS: the row NAME of FILE shows VALUE (compared blind to case) and MARKS.
check() {
  awk -F "$tab" -v n="$2" -v v="$3" -v m="$4" '$3 == n { found = 1; if (tolower($4) != tolower(v) || $5 != m) bad = 1 }
    END { exit !found || bad }' "$1" || fail "$(basename "$1"): $2 shows \"$(awk -F "$tab" -v n="$2" '$3 == n { print $4 "\" " $5 }' "$1"), not \"$3\" $4"
}

case $case in
WatchesTheGlobalsOfTheWatchProgramAcrossSessions)
  # One session types globals and a name the program lacks into the placeholder: each
  # shows gdb's print/d (gdb prints an unsigned global's /d as signed, so those are
  # checked in hexadecimal only), and after "hexadecimal" (2102) every one gdb's print/x;
  # a value written into the target shows red at the next stop. A drag moves g_long
  # before g_int; command 71 with g_float's index (request 401) adds it and 72 takes it
  # away. "Refresh Period" (dialog 292) at 50 and 200 ms on g_int and g_short gives them
  # one queue entry with two attachments, and while the target runs a write shows after
  # 50 ms of the host's refresh clock, not before; with no memory access while running,
  # g_long's entry gets the holded period alone. "&Save" writes the entries, the one not
  # found too. A second session on the same workspace gets the entries in their order,
  # the option and the periods back at the first pattern event; a third, without it,
  # loads the saved file: the same entries, and loaded again, one duplicate box a line.
  cp "$elf/watch-O0.elf" "$dir/watch-O0.elf" || exit 1
  program=$dir/watch-O0.elf
  signed="g_int g_short g_long g_llong g_schar g_byte g_char"
  unsigned="g_uchar g_ushort g_uint g_ulong g_ullong"
  pc=$(awk '$1 == "pc" { print $2 }' "$elf/watch-O0-frame1.core.gdb.txt")
  float=$(index "$program" g_float)
  [ -n "$pc" ] && [ -n "$float" ] && [ -n "$(address g_int)" ] || fail "no oracle answers"
  {
    printf 'workspace %s\nstart\nrequest-load %s\ntarget load %s\nanswer file cancel\n' "$dir/workspace" "$program" "$program"
    printf 'target core %s\nexec 70\n' "$elf/watch-O0-frame1.core"
    typed $signed $unsigned nosuch
    printf 'shown StdQelWatchWin\nanswer menu 2102\nclick StdQelWatchWin right value g_int\n'
    printf 'target write %s 78563412\ntarget stop %s\nshown StdQelWatchWin\n' "$(address g_int)" "$pc"
    printf 'drag StdQelWatchWin g_long g_int\nshown StdQelWatchWin\n'
    printf 'exec 71 i4:%s -o 1\nshown StdQelWatchWin\nexec 72 i4:%s\nshown StdQelWatchWin\n' "$float" "$float"
    for name in g_int g_short; do
      printf 'answer menu 2007\nanswer 292 prop:1045=4:50 prop:1045=5:200 ok\nclick StdQelWatchWin right value %s\n' $name
    done
    printf 'host\ntarget run\ntarget write %s 3412\nanimate 49\nshown StdQelWatchWin\n' "$(address g_short)"
    printf 'animate 1\nshown StdQelWatchWin\ntarget stop %s\ntarget access none\n' "$pc"
    printf 'answer menu 2007\nanswer 292 prop:1045=4:50 prop:1045=5:200 ok\nclick StdQelWatchWin right value g_long\n'
    printf 'host\ntarget access fast\nanswer menu 2006\nanswer file %s\nclick StdQelWatchWin right g_int\n' "$dir/saved.wat"
    printf 'shot StdQelWatchWin %s\nend\n' "$dir/watch.png"
  } > "$dir/first.script"
  session first
  printf '%s\n' $signed $unsigned nosuch "<new variable>" > "$dir/typed"
  names "$dir/first.shown.1" | cmp -s - "$dir/typed" || fail "the typed entries show as $(names "$dir/first.shown.1" | tr '\n' ' ')"
  for name in $signed; do check "$dir/first.shown.1" $name "$(gdb d $name)" -; done
  check "$dir/first.shown.1" nosuch "not found" -
  for name in $signed $unsigned; do
    [ $name = g_int ] && continue
    check "$dir/first.shown.2" $name "$(gdb x $name)" -
  done
  check "$dir/first.shown.2" g_int 0x12345678 red,bold
  printf '%s\n' g_long g_int g_short g_llong g_schar g_byte g_char $unsigned nosuch "<new variable>" > "$dir/dragged"
  names "$dir/first.shown.3" | cmp -s - "$dir/dragged" || fail "the drag leaves $(names "$dir/first.shown.3" | tr '\n' ' ')"
  [ "$(names "$dir/first.shown.4" | tail -2 | head -1)" = g_float ] || fail "command 71 added no g_float"
  names "$dir/first.shown.5" | cmp -s - "$dir/dragged" || fail "command 72 leaves $(names "$dir/first.shown.5" | tr '\n' ' ')"
  [ "$(cut -d' ' -f1,3- "$dir/first.host.1" | grep '^queue')" = "queue 50 200 2" ] ||
    fail "two entries of the same periods: $(cat "$dir/first.host.1")"
  check "$dir/first.shown.6" g_short "$(gdb x g_short)" -
  check "$dir/first.shown.7" g_short 0x1234 red,bold
  grep '^queue' "$dir/first.host.2" | cut -d' ' -f1,3- | sort > "$dir/queues"
  printf 'queue 0 200 1\nqueue 50 200 2\n' | cmp -s - "$dir/queues" || fail "with no access while running: $(cat "$dir/queues")"
  { printf ';qelvane - watch file\n;Tosk Development Tools\n\n'
    sed '$d' "$dir/dragged" | sed 's/^g_.*/& (global)/; s/^nosuch$/& */'; } > "$dir/expected.wat"
  cmp -s "$dir/saved.wat" "$dir/expected.wat" || { diff "$dir/saved.wat" "$dir/expected.wat"; fail "the saved file"; }

  printf 'workspace %s\nstart\nrequest-load %s\ntarget load %s\ntarget core %s\nshown StdQelWatchWin\npattern 0 0x68 0x800\nshown StdQelWatchWin\nhost\nend\n' \
    "$dir/workspace" "$program" "$program" "$elf/watch-O0-frame1.core" > "$dir/second.script"
  session second
  [ "$(names "$dir/second.shown.1")" = "<new variable>" ] || fail "entries before the first pattern event"
  names "$dir/second.shown.2" | cmp -s - "$dir/dragged" || fail "the second session restores $(names "$dir/second.shown.2" | tr '\n' ' ')"
  for name in $signed $unsigned; do check "$dir/second.shown.2" $name "$(gdb x $name)" -; done
  grep '^queue' "$dir/second.host.1" | cut -d' ' -f1,3- | sort | cmp -s - "$dir/queues" ||
    fail "the periods come back as $(cat "$dir/second.host.1")"

  {
    printf 'start\nrequest-load %s\ntarget load %s\nanswer file cancel\ntarget core %s\nexec 70\n' "$program" "$program" \
      "$elf/watch-O0-frame1.core"
    printf 'answer menu 2005\nanswer file %s\nclick StdQelWatchWin right "<new variable\\>"\nshown StdQelWatchWin\n' "$dir/saved.wat"
    printf 'answer menu 2005\nanswer file %s\n' "$dir/saved.wat"
    sed '1,3d; s/.*/answer msgbox ok/' "$dir/saved.wat"
    printf 'click StdQelWatchWin right "<new variable\\>"\nshown StdQelWatchWin\ndialogs\nend\n'
  } > "$dir/third.script"
  session third
  names "$dir/third.shown.1" | cmp -s - "$dir/dragged" || fail "the loaded file gives $(names "$dir/third.shown.1" | tr '\n' ' ')"
  for name in $signed; do check "$dir/third.shown.1" $name "$(gdb d $name)" -; done
  cmp -s "$dir/third.shown.1" "$dir/third.shown.2" || fail "loading the file again changes the entries"
  sed '1,3d; s/.*/msgbox\tInput check\t"&" already in Watch window\t0x0/' "$dir/saved.wat" > "$dir/boxes"
  grep '^msgbox' "$dir/third.out" | cmp -s - "$dir/boxes" || { grep '^msgbox' "$dir/third.out"; fail "the duplicate boxes"; }
  ;;
MarksTheVarEdEntriesBold)
  # vared-valid.elf's globals in the watch view: those of its VarEd set (request 900's
  # kind 16, by their indexes of request 401) show bold while VarEd is on; the menu's
  # "&VarEd (RB)" (2020) turns it off and the marks go; command 97 after turning it on
  # again brings them back.
  cp "$vared/vared-valid.elf" "$dir/vared-valid.elf" || exit 1
  program=$dir/vared-valid.elf
  globals="motor_speed motor_limit pump_level pump_limit fan_step"
  "$qelhost" query "$program" --dbdir "$dir/query" 900 2> /dev/null | awk -F "$tab" '$2 == "0x10" { print $3 }' > "$dir/set"
  for name in $globals; do
    grep -qx "$(index "$program" $name)" "$dir/set" && printf '%s\tbold\n' $name || printf '%s\t-\n' $name
  done > "$dir/marked"
  grep -q bold "$dir/marked" && grep -q "$tab-" "$dir/marked" || fail "request 900 gives no VarEd set among $globals"
  {
    printf 'start\nrequest-load %s\ntarget load %s\nexec 70\n' "$program" "$program"
    typed $globals
    printf 'exec 97\nshown StdQelWatchWin\nanswer menu 2020\nclick StdQelWatchWin right motor_speed\nexec 97\n'
    printf 'shown StdQelWatchWin\nanswer menu 2020\nclick StdQelWatchWin right motor_speed\nexec 97\nshown StdQelWatchWin\nend\n'
  } > "$dir/vared.script"
  session vared
  for n in 1 3; do
    awk -F "$tab" '$3 != "<new variable>" { print $3 "\t" $5 }' "$dir/vared.shown.$n" | cmp -s - "$dir/marked" ||
      fail "shown $n marks $(cut -f3,5 "$dir/vared.shown.$n" | tr '\n\t' '  ')"
  done
  [ "$(cut -f5 "$dir/vared.shown.2" | sort -u)" = "-" ] || fail "VarEd off leaves marks"
  ;;
MarksExactlyTheValuesThatDifferFromTheStopBefore)
  # The locals and the watch view at two cores of watch-O0.elf inside watch_frame: at the
  # first stop nothing is red (no value came before); at the second exactly the locals
  # whose value gdb prints differently in the two cores are red, in each view once. In the
  # watch, config (opened down to its bit-fields, so that it is read member by member) is
  # red with config.version when a write changed it, and the stop after that, where
  # nothing changed, leaves no row red, in either view.
  cp "$elf/watch-O0.elf" "$dir/watch-O0.elf" || exit 1
  program=$dir/watch-O0.elf
  pc2=$(awk '$1 == "pc" { print $2 }' "$elf/watch-O0-frame2.core.gdb.txt")
  version=$(address config.version)
  [ -n "$pc2" ] && [ -n "$version" ] || fail "no oracle answers"
  {
    printf 'start\nrequest-load %s\ntarget load %s\nexec 60\nexec 70\nanswer file cancel\n' "$program" "$program"
    printf 'target core %s\n' "$elf/watch-O0-frame1.core"
    typed config g_int "?(g_int+1)"
    printf 'click StdQelWatchWin left config>flags>u1\nshown StdQelLocalsWin\nshown StdQelWatchWin\n'
    printf 'target core %s\nshown StdQelLocalsWin\nshown StdQelWatchWin\n' "$elf/watch-O0-frame2.core"
    printf 'target write %s 0301\ntarget stop %s\nshown StdQelWatchWin\n' "$version" "$pc2"
    printf 'target stop %s\nshown StdQelLocalsWin\nshown StdQelWatchWin\nend\n' "$pc2"
  } > "$dir/marks.script"
  session marks
  # gdb's locals of a core, NAME<TAB>VALUE.
  locals() { sed -n 's/^\([a-z_][a-z_0-9]*\) = \(.*\)/\1\t\2/p' "$elf/$1.gdb.txt"; }
  locals watch-O0-frame1.core | sort > "$dir/gdb1"
  locals watch-O0-frame2.core | sort > "$dir/gdb2"
  join -t "$tab" "$dir/gdb1" "$dir/gdb2" | awk -F "$tab" '{ print $1 "\t" ($2 == $3 ? "-" : "red,bold") }' > "$dir/changed"
  grep -q "red" "$dir/changed" && grep -q "$tab-" "$dir/changed" || fail "the cores differ in nothing or in everything"
  awk -F "$tab" '$1 == 1 { print $3 "\t" $5 }' "$dir/marks.shown.3" | sort | cmp -s - "$dir/changed" ||
    { diff "$dir/changed" "$dir/marks.shown.3"; fail "the second stop marks other locals than those gdb reads changed"; }
  for n in 1 2 6 7; do
    [ "$(cut -f5 "$dir/marks.shown.$n" | sort -u)" = "-" ] || { cat "$dir/marks.shown.$n"; fail "shown $n marks a value"; }
  done
  awk -F "$tab" '$5 != "-" { print $3 }' "$dir/marks.shown.5" > "$dir/red"
  printf 'config\nversion\n' | cmp -s - "$dir/red" || { cat "$dir/marks.shown.5"; fail "a written member marks other rows"; }
  check "$dir/marks.shown.5" version 259 red,bold
  ;;
AValueChangedInPlaceShowsTheValueWrittenToTheTarget)
  # "&Change" (2003) on the value of g_int and of config.version in the watch view of
  # watch-O0.elf: each row shows the value typed, before and after the next stop, and the
  # entries that read the same memory (an expression of g_int, config through the
  # frame's cfg) show it at that stop, red; the neighbour config.flags keeps gdb's value.
  cp "$elf/watch-O0.elf" "$dir/watch-O0.elf" || exit 1
  program=$dir/watch-O0.elf
  pc=$(awk '$1 == "pc" { print $2 }' "$elf/watch-O0-frame1.core.gdb.txt")
  {
    printf 'start\nrequest-load %s\ntarget load %s\nexec 70\nanswer file cancel\ntarget core %s\n' "$program" \
      "$program" "$elf/watch-O0-frame1.core"
    typed g_int config "?(g_int|0)" "?(cfg->version)" "?(cfg->flags.u1)"
    printf 'click StdQelWatchWin left config>version\nanswer menu 2003\nclick StdQelWatchWin right value g_int\n'
    printf 'type StdQelWatchWin -1234\nkey StdQelWatchWin RETURN\nanswer menu 2003\n'
    printf 'click StdQelWatchWin right value config>version\ntype StdQelWatchWin 4660\nkey StdQelWatchWin RETURN\n'
    printf 'shown StdQelWatchWin\ntarget stop %s\nshown StdQelWatchWin\nend\n' "$pc"
  } > "$dir/change.script"
  session change
  check "$dir/change.shown.1" g_int -1234 -
  check "$dir/change.shown.1" version 4660 -
  check "$dir/change.shown.2" g_int -1234 -
  check "$dir/change.shown.2" version 4660 -
  check "$dir/change.shown.2" "?(g_int|0)" -1234 red,bold
  check "$dir/change.shown.2" "cfg->version" 4660 red,bold
  check "$dir/change.shown.2" "?(cfg->flags.u1)" "$(gdb d config.flags.u1)" -
  ;;
KeepsTheStoredEntriesThroughSessionsWithoutAProgram)
  # A session stores g_int and g_short, hexadecimal and a refresh period of g_int in its
  # workspace. The next one loads no program, the one after that a file that is no
  # program; each reopens the watch view and ends without its entries having come back.
  # A fourth loads the program: the entries, the option and the period are there, with
  # gdb's print/x values.
  cp "$elf/watch-O0.elf" "$dir/watch-O0.elf" || exit 1
  program=$dir/watch-O0.elf
  printf 'no program\n' > "$dir/bad.elf"
  {
    printf 'workspace %s\nstart\nrequest-load %s\ntarget load %s\nexec 70\nanswer file cancel\n' "$dir/workspace" \
      "$program" "$program"
    printf 'target core %s\n' "$elf/watch-O0-frame1.core"
    typed g_int g_short
    printf 'answer menu 2102\nclick StdQelWatchWin right value g_int\n'
    printf 'answer menu 2007\nanswer 292 prop:1045=4:50 prop:1045=5:200 ok\nclick StdQelWatchWin right value g_int\n'
    printf 'shown StdQelWatchWin\nend\n'
  } > "$dir/first.script"
  session first
  printf 'workspace %s\nstart\nshown StdQelWatchWin\nend\n' "$dir/workspace" > "$dir/none.script"
  session none
  printf 'workspace %s\nstart\nrequest-load %s\nshown StdQelWatchWin\nend\n' "$dir/workspace" "$dir/bad.elf" \
    > "$dir/failed.script"
  session failed
  grep -q "^load $dir/bad.elf [0-9]* [1-9]" "$dir/failed.out" || fail "the file that is no program loaded: $(grep '^load' "$dir/failed.out")"
  printf 'workspace %s\nstart\nrequest-load %s\ntarget load %s\ntarget core %s\npattern 0 0x68 0x800\nshown StdQelWatchWin\nhost\nend\n' \
    "$dir/workspace" "$program" "$program" "$elf/watch-O0-frame1.core" > "$dir/last.script"
  session last
  [ "$(names "$dir/none.shown.1")" = "<new variable>" ] || fail "entries without a program"
  printf 'g_int\ng_short\n<new variable>\n' > "$dir/entries"
  names "$dir/last.shown.1" | cmp -s - "$dir/entries" || fail "the last session shows $(names "$dir/last.shown.1" | tr '\n' ' ')"
  for name in g_int g_short; do check "$dir/last.shown.1" $name "$(gdb x $name)" -; done
  [ "$(grep '^queue' "$dir/last.host.1" | cut -d' ' -f1,3-)" = "queue 50 200 1" ] ||
    fail "the period comes back as $(cat "$dir/last.host.1")"
  ;;
EachAddThatComesBeforeTheAnswersGetsItsOwnEntry)
  # X32 (qelx32peer) sends three "XDebug -v" at once: three entries, in its order. Then
  # three of Korvex's command 71 (add the symbol of an index, request 401's) in a row,
  # before any answer, give three more entries in the order asked; the same index once
  # more gives the duplicate box. Each entry shows gdb's value.
  cp "$elf/watch-O0.elf" "$dir/watch-O0.elf" || exit 1
  program=$dir/watch-O0.elf
  # A folder of a short path: a DDE service's socket path has room for about 100 bytes.
  dde=$(mktemp -d /tmp/qel-dde.XXXXXX) || exit 1
  trap 'rm -rf "$dde"' EXIT
  export QEL_DDE_DIR="$dde" QEL_X32PEER_LOG="$dir/peer.log" QEL_X32PEER_SCRIPT="$dir/peer.script"
  printf '%s\n' 'sleep 300' 'XDebug -v a b #g_char' 'XDebug -v a b #g_uchar' 'XDebug -v a b #g_schar' > "$QEL_X32PEER_SCRIPT"
  {
    printf 'profile Tools CaseTool/BSTR bstr:%s\n' "$(dirname "$qelhost")/qelx32peer"
    printf 'start\nrequest-load %s\ntarget load %s\nexec 70\ntarget core %s\n' "$program" "$program" \
      "$elf/watch-O0-frame1.core"
    printf 'answer file cancel\nexec -g {6FEE6D70-9B3F-46D9-A79F-8466A2CCF473} 2\nwait-command 71\nwait-command 71\n'
    printf 'wait-command 71\npump 1000\nshown StdQelWatchWin\nexec -g {6FEE6D70-9B3F-46D9-A79F-8466A2CCF473} 2\n'
    for name in g_int g_short g_long; do printf 'exec 71 i4:%s -o 1\n' "$(index "$program" $name)"; done
    printf 'shown StdQelWatchWin\nanswer msgbox ok\nexec 71 i4:%s -o 1\ndialogs\nend\n' "$(index "$program" g_short)"
  } > "$dir/adds.script"
  session adds
  printf 'g_char\ng_uchar\ng_schar\n<new variable>\n' > "$dir/first"
  names "$dir/adds.shown.1" | cmp -s - "$dir/first" || fail "X32's adds show $(names "$dir/adds.shown.1" | tr '\n' ' ')"
  printf 'g_char\ng_uchar\ng_schar\ng_int\ng_short\ng_long\n<new variable>\n' > "$dir/second"
  names "$dir/adds.shown.2" | cmp -s - "$dir/second" || fail "three adds show $(names "$dir/adds.shown.2" | tr '\n' ' ')"
  for name in g_char g_uchar g_schar g_int g_short g_long; do
    check "$dir/adds.shown.2" $name "$(gdb value $name | sed 's/ .*//')" -
  done
  grep -q "^msgbox${tab}Input check${tab}Variable already in Watch window" "$dir/adds.out" || fail "no duplicate box"
  ;;
*)
  echo "no case $case"; exit 1 ;;
esac
