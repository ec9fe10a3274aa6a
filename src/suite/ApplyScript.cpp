/*
 * Supplies the shell script that swaps in a new program file, keeping the old one as ".bak" to
 * move back if the swap fails.
 */
#include "suite/ApplyScript.h"

namespace orvela::suite {

const char* ApplyScriptName() { return "apply_update.sh"; }

const std::string& ApplyScriptText() {
  // The text starts right after the parenthesis because "#!" must be the file's first two bytes.
  static const std::string text = R"(#!/bin/sh
# Installs a downloaded update: apply_update.sh PROGRAM NEW_FILE [PID]
program="$1"
new="$2"
if [ -n "$3" ]; then
  tries=0
  while kill -0 "$3" 2>/dev/null && [ "$tries" -lt 150 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
fi
if [ -z "$program" ] || [ ! -f "$new" ]; then
  echo "apply_update: the new program file is missing: $new" >&2
  exit 1
fi
mv -f "$program" "$program.bak" || exit 1
if ! mv -f "$new" "$program"; then
  mv -f "$program.bak" "$program"
  echo "apply_update: could not move the new program in; the old one is back" >&2
  exit 1
fi
chmod +x "$program"
"$program" </dev/null >/dev/null 2>&1 &
rm -f "$0"
)";
  return text;
}

}  // namespace orvela::suite
