#!/bin/sh
# The manual pages in DOCS_DIR render under groff's man macros without a
# single warning, a character with no glyph among them, on a terminal of
# plain ASCII as on one of UTF-8, read in either locale as man reads them;
# and each has the sections a reader looks for.
#   man_pages_test.sh DOCS_DIR
set -u
docs=$1
failed=0
pages=0
for page in "$docs"/*.1; do
  [ -e "$page" ] || continue
  pages=$((pages + 1))
  name=$(basename "$page")
  for locale in C C.UTF-8; do
    for device in ascii utf8; do
      if ! warnings=$(LC_ALL=$locale groff -k -man -T$device -ww -z "$page" 2>&1) ||
          [ -n "$warnings" ]; then
        echo "$name: groff warns in $locale on $device:"
        echo "$warnings"
        failed=1
      fi
    done
  done
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    if ! grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page"; then
      echo "$name: no $section section"
      failed=1
    fi
  done
done
if [ "$pages" -ne 3 ]; then
  echo "expected the pages of vortelin, vortelin-colours and vortelin-check in $docs, found $pages"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "$pages manual pages render cleanly"
exit "$failed"
