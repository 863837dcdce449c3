#!/usr/bin/env bash
# Fails when a source folder includes a header from a folder above it in the
# layer order, which is also what keeps the services free of include loops.
# Folders not named here are refused too, so a new one gets a place.
set -euo pipefail
cd "$(dirname "$0")/../src"

layers=(platform core ui morse help setup examiner files practice exams cli app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
for dir in */; do
  dir=${dir%/}
  if [[ -z ${rank[$dir]+x} ]]; then
    echo "src/$dir: not a known layer; add it to scripts/check-layers.sh" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    [[ -z ${rank[$target]+x} ]] && continue
    if ((rank[$target] > rank[$dir])); then
      echo "src/$file:$line: $dir may not include $target (${include#*#include })" >&2
      status=1
    fi
  done < <(grep -rnH '^#include "[a-z_]*/' "$dir" || true)
done
((status == 0)) && echo "layers: every include points down the order ${layers[*]}"
exit $status
