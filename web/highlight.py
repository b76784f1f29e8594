#!/usr/bin/python3
"""Colours the program's source for the page's source view when the page
is built, so that no highlighter runs in the page: Pygments (Debian's
python3-pygments) splits the source into tokens, written out as a JSON
list of [kind, text], kind one of the page's colour classes (page.css) or
"" for the rest.  make-page.mjs makes the view of them.

  python3 highlight.py SOURCE OUT
"""

import json
import sys

from pygments import lex
from pygments.lexers import CppLexer
from pygments.token import Comment, Keyword, Literal, Name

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


def main():
    source_path, out_path = sys.argv[1:]
    with open(source_path, encoding="utf-8") as source_file:
        source = source_file.read()
    tokens = []
    # The text as it is: no line feed added or taken away at either end.
    for token, text in lex(source, CppLexer(stripnl=False, ensurenl=False)):
        if tokens and tokens[-1][0] == kind(token):
            tokens[-1][1] += text
        else:
            tokens.append([kind(token), text])
    if "".join(text for _, text in tokens) != source:
        sys.exit("highlight.py: the tokens do not make up the source")
    with open(out_path, "w", encoding="utf-8") as out:
        json.dump(tokens, out)


if __name__ == "__main__":
    main()
