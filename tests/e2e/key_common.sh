# Sourced by the key_*_e2e.sh scripts: their arguments checked, the tools
# key_drill.py needs looked for (exit 77 without them), and `drill`, the
# script that is the terminal around the program.
if (($# < 2)); then
  echo "usage: $0 <morse-trainer binary> <source dir>" >&2
  exit 2
fi
if ! /usr/bin/python3 -c 'import pyte' 2>/dev/null; then
  echo "SKIP: python3-pyte is not installed" >&2
  exit 77
fi
drill=$(dirname "$0")/key_drill.py
