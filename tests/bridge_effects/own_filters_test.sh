#!/usr/bin/env bash
# own_filters_test.sh LAUNCHER FXHOST_EXE KORVEX_TEST_FOLDER
# The bridge's test build (out/korvex_test: Korvex.fex with the invert filter beside the
# red/green/blue filter, and the descriptors of both), as a user installs it, through fxhost: both
# of its own filters listed under their descriptors' GUIDs, the invert filter rendering the inverted
# clip with its alpha, and validate passing the library.
. "$(dirname "$0")/../host/fxhost_script.sh"
cd "$work"
mkdir bridge
cp "$3"/Korvex.fex "$3"/Korvex*.XML bridge/ || fail "the test build's files cannot be copied"

out=$(fx list bridge/Korvex.fex --json); status=$?
[ $status = 0 ] || fail "list exited $status"
for expected in '"_Korvex (V3.1.1)".*"{F33A8942-6F21-4ED6-BCFA-DDAADD56E66A}"' \
                '"InvertKorvex (V3.1.1)".*"{5B1E0C52-3A47-4E8B-9C1D-7F20A6B4E913}"'; do
  tr -d '\n' <<<"$out" | grep -q "$expected" || fail "list does not show $expected: $out"
done

ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=40x30:rate=25" -frames:v 3 -vf format=bgra \
  -f rawvideo -pix_fmt bgra in.raw || fail "no clip"
ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 40x30 -i in.raw -vf negate -f rawvideo -pix_fmt bgra \
  inverted.raw || fail "ffmpeg could not invert the clip"
for origin in top bottom; do
  fx render bridge/Korvex.fex "InvertKorvex (V3.1.1)" --size 40x30 --origin $origin --in in.raw --out out.raw ||
    fail "render with origin $origin exited $?"
  cmp -s out.raw inverted.raw || fail "origin $origin: the invert filter's frames are not the inverted clip"
done

out=$(fx validate bridge/Korvex.fex); status=$?
echo "$out"
[ $status = 0 ] || fail "validate exited $status"
grep -q '^pass  setup .*2 effect(s)' <<<"$out" || fail "validate's setup does not count both filters"

finish "the bridge's test build offers, renders and validates both of its own filters"
