"""A benchmark's figures, each with its goal, and the table they are shown
in: a figure meets its goal when it is at most the goal, or, for a score,
at least the goal.  A figure without a goal is shown for reference."""

from typing import NamedTuple, Optional


class Figure(NamedTuple):
    name: str
    value: float
    goal: Optional[float] = None
    shown_as: str = "{:.1f}"
    at_least: bool = False

    @property
    def met(self):
        if self.goal is None:
            return True
        return self.value >= self.goal if self.at_least else self.value <= self.goal


def report(title, figures):
    """Prints the figures under title; returns 0 if all met their goals,
    else 1, as an exit status."""
    line = "{:58} {:>10}  {:>10}  {}"
    print(line.format(title, "figure", "goal", "met"))
    for figure in figures:
        goal = "" if figure.goal is None else (">= " if figure.at_least else "<= ") + figure.shown_as.format(figure.goal)
        met = "" if figure.goal is None else "yes" if figure.met else "NO"
        print(line.format(figure.name, figure.shown_as.format(figure.value), goal, met))
    print()
    return 0 if all(figure.met for figure in figures) else 1
