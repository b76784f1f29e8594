"""The benchmark, which shares the tests' helpers: the program's texts
(texts.py), the platform facts (target.py) and the browser drivers
(browsers.py).  The build's target bench runs it with tests/ on
PYTHONPATH, as pytest.ini puts it there for the suites."""
