"""python -m tavlon: the command line."""

import sys

from tavlon.cli import main

sys.exit(main())
