"""The benchmark shares the tests' helpers, which import each other from
their own folder: the program's texts (texts.py), the platform facts
(target.py) and the browser drivers (browsers.py)."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
