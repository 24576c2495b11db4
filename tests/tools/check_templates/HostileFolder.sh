#!/bin/sh
# The checker on a folder of hostile templates: a fan-out bomb nine files deep, a chain of 5000 files, a loop,
# a file nested past the JSON reader's depth, and one sound template. It must report each as an error and exit
# 1, never crash. Usage: HostileFolder.sh CHECK_TEMPLATES
set -u
checker=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/Bomb" "$dir/Chain" "$dir/Loop" "$dir/Deep"

fan() {  # fan NESTED: ten children, each a copy of NESTED (plain nodes without it)
  out='{"children": ['
  for i in 0 1 2 3 4 5 6 7 8 9; do
    [ "$i" = 0 ] || out="$out, "
    if [ -n "$1" ]; then out="$out{\"name\": \"c$i\", \"template\": \"$1\"}"; else out="$out{\"name\": \"c$i\"}"; fi
  done
  printf '%s]}\n' "$out"
}
fan "" > "$dir/Bomb/F1.json"
for i in 2 3 4 5 6 7 8 9; do fan "Bomb/F$((i - 1))" > "$dir/Bomb/F$i.json"; done

i=0
while [ $i -lt 4999 ]; do
  printf '{"template": "Chain/C%d"}\n' $((i + 1)) > "$dir/Chain/C$i.json"
  i=$((i + 1))
done
printf '{}\n' > "$dir/Chain/C4999.json"

printf '{"children": [{"name": "b", "template": "Loop/B"}]}\n' > "$dir/Loop/A.json"
printf '{"children": [{"name": "a", "template": "Loop/A"}]}\n' > "$dir/Loop/B.json"

awk 'BEGIN { printf "{"; for (i = 0; i < 100000; i++) printf "\"children\": [{\"name\": \"n\", "; printf "\"active\": true";
             for (i = 0; i < 100000; i++) printf "}]"; print "}" }' > "$dir/Deep/One.json"
printf '{"children": [{"name": "Title"}]}\n' > "$dir/Good.json"

out=$("$checker" "$dir" 2>&1)
rc=$?
fail() {
  printf '%s\n' "$out" | tail -20
  echo "HostileFolder: $1"
  exit 1
}
[ $rc -eq 1 ] || fail "exit status $rc, expected 1"
for want in \
  'Bomb/F4: F4/c9: the template grows past 10000 nodes: 10000 so far and 1111 in nested template "Bomb/F3" (Bomb/F4 > Bomb/F3)' \
  'Chain/C16: templates nest more than 16 deep (Chain/C0 > Chain/C1 > ' \
  'Loop/A: includes itself (Loop/A > Loop/B > Loop/A)' \
  'Bomb/F9: F9/c0: nested template "Bomb/F8" cannot be used' \
  'Deep/One: not valid JSON: The JSON document was too deep' \
  '5038 errors in 4993 of 5013 templates'; do
  printf '%s\n' "$out" | grep -qF "$want" || fail "no line with: $want"
done
if printf '%s\n' "$out" | grep -q '^Good:'; then fail "the sound template got an error"; fi
echo "HostileFolder: the checker reports the hostile folder and exits 1"
