#!/usr/bin/env bash
# What SQLite's value checks cost the engine alone, for a program that knows nothing of the
# suite: 20,000 cards in one INSERT ... SELECT through the sqlite3 tool into a database of the
# build's schema, with its checks and with the checks dropped. Counts the instructions of the
# statement's run (callgrind, collecting inside sqlite3_step only) and prints both and their ratio.
#   bench/valuelimits_sqlite3.sh <fixora-schema program> [cards]
set -euo pipefail
schema_tool=${1:?"uso: $0 <fixora-schema> [schede]"}
cards=${2:-20000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$schema_tool" crea "$dir/con.db" >/dev/null
cp "$dir/con.db" "$dir/senza.db"
sqlite3 "$dir/senza.db" "SELECT 'DROP TRIGGER \"' || name || '\";' FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'limiti\_%' ESCAPE '\'" \
  | sqlite3 "$dir/senza.db"

cat >"$dir/inserisci.sql" <<EOF
INSERT INTO TApparecchi (NumeroScheda, DataIngresso, ID_StatoRip, Cod_Marca, RifDocRic, Cod_Committente, ID_Cliente,
  Modello, SerialNumber, SerialNumber2, DifettoSegnalato, NoteInterne, DataDocAcquisto, AccessoriConsegnati,
  RifDDTEntrataComm, CostoPreventivo)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $cards)
SELECT i, '2026-03-10 00:00:00', 1, i % 50, 'RIF' || i, i % 7, i, 'Galaxy S' || (i % 30), printf('SN%012d', i), '',
  'Non si accende dopo la caduta', 'Nota ' || i, NULL, 'Caricabatterie', '', (i % 100) * 1.5 FROM n;
EOF

conta() {
  local out="$dir/callgrind.$1"
  valgrind --tool=callgrind --toggle-collect=sqlite3_step --callgrind-out-file="$out" \
    sqlite3 "$dir/$1.db" <"$dir/inserisci.sql" 2>/dev/null
  [ "$(sqlite3 "$dir/$1.db" 'SELECT count(*) FROM TApparecchi')" = "$cards" ]
  sed -n 's/^summary: //p' "$out"
}
con=$(conta con)
senza=$(conta senza)
echo "con i controlli:   $con istruzioni"
echo "senza i controlli: $senza istruzioni"
awk -v a="$con" -v b="$senza" 'BEGIN { printf "rapporto: %.3f\n", a / b }'
