#!/usr/bin/env bash
# CMakePresets.json parses, and names the Windows preset for every step: configure, build,
# test and package.
#   preset.sh SOURCE-DIR CMAKE
set -u
cd "$1" || exit 1
elenco=$("$2" --list-presets=all 2>&1)
esito=$?
echo "$elenco"
[ $esito -eq 0 ] || { echo "FALLITA: cmake --list-presets=all ends with $esito"; exit 1; }
fallite=0
for passo in configure build test package; do
  # The names in one step's list, up to the next list.
  if awk -v passo="Available $passo presets:" '$0 == passo {dentro = 1; next}
       dentro && /^Available/ {dentro = 0} dentro' <<<"$elenco" | grep -q '"windows-msvc"'; then
    echo "ok: a $passo preset windows-msvc"
  else
    echo "FALLITA: no $passo preset windows-msvc"
    fallite=$((fallite + 1))
  fi
done
[ $fallite -eq 0 ]
