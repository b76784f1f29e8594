"""The program's texts, as it must write them, and the input of a session:
what the suites and the benchmark type and expect, in one place, with
nothing to import beside Python's own."""

TITLE = "Ein Programm zur Entwicklung vom Palindromen\n\n"
LENGTH_PROMPT = "\nAus wie viel Zahlen soll das Palindrom bestehen?\n"
RESULT_LABEL = "\nDas ist dein Palindrom:\t"
REPEAT_QUESTION = "\n\nMoechtest du eine weitere Aufgabe versuchen?\t (J)a oder (N)ein?"
FAREWELL = "\n\nDann bis zum naechsten Mal!"


def session_input(lengths):
    """Input for a session that answers J after every length but the last."""
    return "j\n".join(f"{n}\n" for n in lengths) + "n\n\n"


# The session the benchmark times against bench/baseline.cpp: one that
# never waits on the clock.
SHORT_SESSION = session_input([0])
