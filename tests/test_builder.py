"""The palindrome builder: the shape of every palindrome, its exact digits
for a known clock, and how the build waits on a stopped clock."""

import pytest

from harness import (
    CLOCK_START,
    LENGTH_PROMPT,
    STOPPED,
    TERMINAL_OR_PIPE,
    check_palindrome,
    palindromes,
    replay,
    run,
    session_input,
    stepping,
)

# length -> how many digits it shows
DIGITS = {-4: 0, -3: 1, -1: 1, 0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 42: 42, 43: 43}


@pytest.mark.parametrize("length, count", DIGITS.items(), ids=map(str, DIGITS))
def test_shape_of_each_length(length, count):
    # An even palindrome's doubled middle digit follows from its reversal.
    (digits,) = palindromes(run(f"{length}\nn\n\n"))
    assert len(digits) == count
    check_palindrome(digits, length)


def test_no_nine_and_no_equal_neighbours_over_many_seconds():
    # Every turn starts from a later second, so this sees many seeds.
    lengths = [43] * 12 + [42] * 12
    for length, digits in zip(lengths, palindromes(run(session_input(lengths)))):
        check_palindrome(digits, length)


# Sessions whose digits are replayed exactly (the clock_reads fixture
# replays a session that mixes all kinds of turns).  Several turns share one
# clock, so the seeding of each turn, of each draw and of none for the
# middle digit all show; lengths 1 and -3 show the seed before the half.
SESSIONS = {
    "longest": [43],
    "empty halves": [1, -3, 1, -1, 1, 1, -1, -3],
}


@pytest.mark.parametrize("lengths", SESSIONS.values(), ids=SESSIONS.keys())
def test_digits_follow_from_the_clock(clock_reads, lengths):
    shown = palindromes(run(session_input(lengths)))
    assert shown == replay(lengths, clock_reads)


@pytest.mark.parametrize("digit", range(9))
def test_a_half_may_start_with_any_digit(clock_reads, digit):
    # The first digit is taken as drawn: nothing before it to differ from.
    # A generator may take some hundred seconds to begin a half with a digit.
    start = next(s for s in range(CLOCK_START, CLOCK_START + 1000)
                 if replay([5], clock_reads, s)[0][0] == str(digit))
    shown = palindromes(run("5\nn\n\n", clock=stepping(start)))
    assert shown == replay([5], clock_reads, start)


@pytest.mark.parametrize("length", [-3, 0, 1, 2, 3])
def test_short_lengths_finish_on_a_stopped_clock(length):
    (digits,) = palindromes(run(f"{length}\nn\n\n", clock=STOPPED))
    check_palindrome(digits, length)


@pytest.mark.parametrize("terminal", TERMINAL_OR_PIPE)
@pytest.mark.parametrize("length", [4, 43])
def test_longer_lengths_wait_on_a_stopped_clock_writing_nothing(console, length, terminal):
    # Through a pipe the output is held in a buffer until a flush; on a
    # terminal each line feed shows at once.
    program = console(clock=STOPPED, terminal=terminal)
    program.shows(LENGTH_PROMPT)
    program.type(f"{length}\n")
    program.shows_nothing_for(1.5)
    assert program.running(), "the build ended without a new second"
