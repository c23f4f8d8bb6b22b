#!/bin/sh
# A USI engine of a few lines that starts at once, for tests that open many engines: it answers
# usi and isready and exits at quit; with the argument "deaf" it ignores quit, and only a kill
# (or the end of its input) ends it.
while read -r line; do
  case $line in
    usi) echo "id name minimal"; echo usiok ;;
    isready) echo readyok ;;
    quit) [ "$1" = deaf ] || exit 0 ;;
  esac
done
