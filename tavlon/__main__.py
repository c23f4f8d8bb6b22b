"""python -m tavlon: the command line."""

import sys

from tavlon.cli import main

if __name__ == "__main__":
    sys.exit(main())
