#!/usr/bin/env bash
# Checks the source against the layer list in src/layers.txt: a folder
# includes headers only from the layers it links, those lie below it in the
# order (which is also what keeps the services free of include loops), and it
# links no layer it does not include. Folders not in the list are refused
# too, so a new one gets a place.
set -euo pipefail
cd "$(dirname "$0")/../src"

layers=()
declare -A rank links
while read -r name words; do
  [[ $name =~ ^[a-z] ]] || continue
  rank[$name]=${#layers[@]}
  layers+=("$name")
  links[$name]=" $words "
done <layers.txt

status=0
fail() {
  echo "$1" >&2
  status=1
}

for dir in "${layers[@]}"; do
  [[ -d $dir ]] || fail "src/layers.txt: $dir: no such folder"
  for link in ${links[$dir]}; do
    [[ -z ${rank[$link]+x} ]] && continue
    ((rank[$link] < rank[$dir])) || fail "src/layers.txt: $dir may not link $link, which is not below it"
  done
done

for dir in */; do
  dir=${dir%/}
  if [[ -z ${rank[$dir]+x} ]]; then
    fail "src/$dir: not a known layer; add it to src/layers.txt"
    continue
  fi
  declare -A used=()
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    [[ -z ${rank[$target]+x} || $target == "$dir" ]] && continue
    used[$target]=1
    if ((rank[$target] > rank[$dir])); then
      fail "src/$file:$line: $dir may not include $target (${include#*#include })"
    elif [[ ${links[$dir]} != *" $target "* ]]; then
      fail "src/$file:$line: $dir does not link $target (${include#*#include }); add it to src/layers.txt"
    fi
  done < <(grep -rnH '^#include "[a-z_]*/' "$dir" || true)
  for link in ${links[$dir]}; do
    [[ -n ${rank[$link]+x} && -z ${used[$link]+x} ]] &&
      fail "src/layers.txt: $dir links $link but includes nothing from it"
  done
  unset used
done
((status == 0)) && echo "layers: every include is of a linked layer down the order ${layers[*]}"
exit $status
