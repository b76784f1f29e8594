#!/usr/bin/python3
"""The page's source view, made when the page is built, so that no
highlighter runs in the page: Pygments (Debian's python3-pygments) splits
the program's source into tokens, each coloured by one of the page's
classes (page.css), and finds the program's own functions.  Writes JSON:

  {"view": the markup of the view's <code>, a line to an element, which
           numbers it, names the function it belongs to (data-funktion)
           and gives its indent (--einzug), so that a wrapped line goes on
           below it;
   "functions": the program's own functions, each by its name with its
           first and last line, counted from 1}

This is the one place that finds the program's functions in its source:
the page's map (program-map.py) and the tests read them here.

  python3 highlight.py SOURCE OUT
"""

import html
import json
import sys

from pygments import lex
from pygments.lexers import CppLexer
from pygments.token import Comment, Keyword, Literal, Name, Punctuation, Text

# The page's class for each kind of token, the more particular first.
KINDS = [
    (Comment.PreprocFile, "text"),
    (Comment.Preproc, "vor"),
    (Comment, "kommentar"),
    (Keyword.Type, "typ"),
    (Name.Builtin, "typ"),
    (Keyword, "wort"),
    (Literal.String, "text"),
    (Literal.Number, "zahl"),
    (Name.Function, "funktion"),
]


def kind(token):
    return next((name for parent, name in KINDS if token in parent), "")


def tokens_with_lines(source):
    """The source's tokens, the text as it is (no line feed added or taken
    away at either end), each with the number of its first line from 0."""
    line = 0
    for token, text in lex(source, CppLexer(stripnl=False, ensurenl=False)):
        yield token, text, line
        line += text.count("\n")


def functions(source):
    """The functions defined in the source, by name: (first line, last line),
    counted from 1, from the first line of the head to the closing brace.  A
    body is a brace at the outermost level that follows a parameter list;
    the braces of a namespace or of an extern "C" block do not count."""
    found = {}
    depth = 0
    head = []  # the tokens since the last declaration ended: (token, text, line)
    namespace_braces = []  # the depths at which a namespace or extern "C" block opened
    opened = None  # the function whose body is open: (name, first line)
    for token, text, line in tokens_with_lines(source):
        if token in Text or token in Comment:
            if depth == 0 and token in Comment.Preproc:
                head = []
            continue
        if token in Punctuation and text == "{":
            if depth == 0 and any(t == "(" for _, t, _ in head):
                parameters = next(at for at, (_, t, _) in enumerate(head) if t == "(")
                opened = (head[parameters - 1][1], head[0][2])
            elif depth == 0 and any(token in Keyword and t in ("namespace", "extern") for token, t, _ in head):
                namespace_braces.append(depth)
                head = []
                continue
            depth += 1
            head = []
        elif token in Punctuation and text == "}":
            if depth == 0 and namespace_braces:
                namespace_braces.pop()
            else:
                depth -= 1
                if depth == 0 and opened:
                    found[opened[0]] = (opened[1] + 1, line + 1)
                    opened = None
            head = []
        elif depth == 0:
            if token in Punctuation and text == ";":
                head = []
            else:
                head.append((token, text, line))
    return found


def coloured(source):
    """The source's text in runs of one colour: [kind, text] each, the
    tokens of a string literal and its escapes together."""
    runs = []
    for token, text, _ in tokens_with_lines(source):
        if runs and runs[-1][0] == kind(token):
            runs[-1][1] += text
        else:
            runs.append([kind(token), text])
    return runs


def view(source, owners):
    """The markup of the source's lines, each run in its colour (a run of
    several lines, a comment, on each of them)."""
    lines = [[]]
    for name, text in coloured(source):
        for piece in text.splitlines(keepends=True):
            escaped = html.escape(piece, quote=False)
            lines[-1].append(f'<span class="{name}">{escaped}</span>' if name else escaped)
            if piece.endswith("\n"):
                lines.append([])
    source_lines = source.splitlines(keepends=True)
    if len(lines) != len(source_lines) + 1:
        sys.exit("highlight.py: the tokens do not make up the source's lines")
    marked = []
    for at, (text, parts) in enumerate(zip(source_lines, lines)):
        indent = len(text) - len(text.lstrip(" "))
        owner = next((name for name, (first, last) in owners.items() if first <= at + 1 <= last), None)
        belongs = f' data-funktion="{owner}"' if owner else ""
        marked.append(f'<span class="zeile"{belongs} style="--einzug:{indent}ch">{"".join(parts)}</span>')
    return "".join(marked)


def main(arguments):
    source_path, out_path = arguments
    with open(source_path, encoding="utf-8") as source_file:
        source = source_file.read()
    if "".join(text for _, text, _ in tokens_with_lines(source)) != source:
        sys.exit("highlight.py: the tokens do not make up the source")
    owners = functions(source)
    with open(out_path, "w", encoding="utf-8") as out:
        json.dump({"view": view(source, owners), "functions": dict(sorted(owners.items()))}, out)


if __name__ == "__main__":
    main(sys.argv[1:])
