#!/bin/bash
# Every folder of src/ includes only from its own layer and the layers below
# it, and the core includes no Qt. The libraries are linked in the same
# order, but a link fails on an upward call only when nothing else pulled
# the callee in; this check does not depend on that.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src" || exit 2

# Each layer and what it may include, bottom to top.
declare -A allowed=(
  [base]="base"
  [paint]="base paint"
  [plot]="base paint plot"
  [lines]="base paint plot lines"
  [settings]="base paint plot lines settings"
  [export]="base paint plot lines settings export"
  [print]="base paint plot lines settings export print"
  [toolkit]="base paint plot lines settings export print toolkit"
  [print_ui]="base paint plot lines settings export print toolkit print_ui"
  [app]="base paint plot lines settings export print toolkit print_ui app"
)
# The preview and printing are their own layer above the toolkit.
print_ui_files="print/report.h print/report.cpp print/print_ui.h print/print_ui.cpp print/print_plot.h print/print_plot.cpp"
core="base paint plot lines settings export print"

layer_of() {
  local file=$1
  for f in $print_ui_files; do [[ $file == "$f" ]] && { echo print_ui; return; }; done
  echo "${file%%/*}"
}

failed=0
while IFS= read -r file; do
  layer=$(layer_of "$file")
  [[ -n ${allowed[$layer]+x} ]] || { echo "$file: folder of no layer"; failed=1; continue; }
  while IFS= read -r included; do
    target=$(layer_of "$included")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "$file includes $included: $layer may not use $target"
      failed=1
    fi
  done < <(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$file")
  if [[ " $core " == *" $layer "* ]] && grep -q '^#include <Q' "$file"; then
    echo "$file: the core includes no Qt"
    failed=1
  fi
done < <(find base paint plot lines settings export print toolkit app -name '*.h' -o -name '*.cpp' | sort)
exit $failed
