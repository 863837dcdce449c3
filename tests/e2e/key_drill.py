#!/usr/bin/python3
"""learn's sending drill keyed end to end, as a student keys it.

The program runs in a pseudo-terminal of 80x25 whose screen pyte keeps; this
script is the terminal around it. It answers the kitty keyboard protocol's
query (or, as most terminals, only the device attributes), and it keys the
line the screen asks for with press and release reports at 20 wpm in real
time: through the terminal itself, or through a FIFO of input_event records
given to the program as its input device.

  key_drill.py PROGRAM SOURCE_DIR CASE
    terminal         paddles on Left/Right Ctrl through the protocol
    terminal-silent  a terminal that does not speak the protocol
    evdev            paddles on an input device (a FIFO of input_event)
    evdev-gone       the input device goes away mid-line
    terminal-closed  the terminal closes mid-line
    audio            a practice oscillator played into the sound server
                     (PULSE_SERVER set, its default source a null sink's
                     monitor)

Exits 0 on pass, 1 on failure (with the screen), 77 when pyte is missing.
"""

import contextlib
import fcntl
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

try:
    import pyte
except ImportError:
    print("SKIP: python3-pyte is not installed", file=sys.stderr)
    sys.exit(77)

ROWS, COLS = 25, 80
WPM = 20
DIT = 1.2 / WPM
TIMEOUT = 10

MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.",
    "G": "--.", "H": "....", "I": "..", "J": ".---", "K": "-.-", "L": ".-..",
    "M": "--", "N": "-.", "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.",
    "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..", "0": "-----", "1": ".----", "2": "..---",
    "3": "...--", "4": "....-", "5": ".....", "6": "-....", "7": "--...",
    "8": "---..", "9": "----.", "/": "-..-.", "?": "..--..", ".": ".-.-.-",
    ",": "--..--", "=": "-...-",
}

# The protocol's codes for Left and Right Ctrl: the default dit and dah.
KITTY_DIT, KITTY_DAH = 57442, 57448
# The kernel's codes for the same keys, and its event types.
EV_SYN, EV_KEY = 0, 1
KEY_LEFTCTRL, KEY_RIGHTCTRL = 29, 97
INPUT_EVENT = struct.Struct("llHHi")  # struct input_event on a 64-bit machine

# What the program asks of the terminal: the protocol's query, push and pop,
# and the device attributes.
REQUEST = re.compile(rb"\x1b\[(\?u|>(\d+)u|<u|c|0c)")


class Failure(Exception):
    pass


class Terminal:
    """The program in a pseudo-terminal, its screen emulated."""

    def __init__(self, argv, cwd, speaks):
        self.speaks = speaks
        self.screen = pyte.Screen(COLS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.lock = threading.Lock()
        self.held = b""
        self.pushed = []  # the protocol's flags pushed, in order
        self.popped = 0
        self.queried = 0
        self.ended = False
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                data = b""
            if not data:
                with self.lock:
                    self.ended = True
                return
            self._take(data)

    def _take(self, data):
        data = self.held + data
        # A sequence cut by the read waits for its end.
        self.held = b""
        esc = data.rfind(b"\x1b")
        if esc >= 0 and len(data) - esc < 16 and not re.search(rb"[A-Za-z~@]", data[esc + 2:]):
            data, self.held = data[:esc], data[esc:]
        answers = b""
        for match in REQUEST.finditer(data):
            request = match.group(1)
            if request == b"?u":
                self.queried += 1
                if self.speaks:
                    answers += b"\x1b[?%du" % (self.pushed[-1] if self.pushed else 0)
            elif request.startswith(b">"):
                self.pushed.append(int(match.group(2)))
            elif request == b"<u":
                self.popped += 1
                if self.pushed:
                    self.pushed.pop()
            else:
                answers += b"\x1b[?62;22c"
        with self.lock:
            self.stream.feed(REQUEST.sub(b"", data))
        if answers:
            self.write(answers)

    def write(self, data):
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    def protocol_on(self):
        return bool(self.pushed)

    def text(self):
        with self.lock:
            return list(self.screen.display)

    def show(self):
        return "\n".join(line.rstrip() for line in self.text())

    def row(self, n):
        return self.text()[n - 1].rstrip()

    def flat(self):
        """The screen's words as one line: a message wrapped over rows reads whole."""
        return " ".join(" ".join(line.split()) for line in self.text() if line.strip())

    def has(self, needle):
        return any(needle in line for line in self.text())

    def wait_for(self, needle, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.has(needle):
                return
            time.sleep(0.05)
        raise Failure('"%s" did not appear within %ds' % (needle, timeout))

    def wait_until(self, what, check, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if check():
                return
            time.sleep(0.05)
        raise Failure("%s did not happen within %ds" % (what, timeout))

    def type(self, text):
        """Keys typed the way a terminal sends them: as report codes while the
        protocol is pushed, as plain characters otherwise."""
        for c in text:
            if self.protocol_on():
                code = {"\r": 13, "\x1b": 27}.get(c, ord(c))
                self.write(b"\x1b[%du\x1b[%d;1:3u" % (code, code))
            else:
                self.write(c.encode())
            time.sleep(0.15)

    def exit_status(self, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.pid = 0
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        raise Failure("the program did not end within %ds" % timeout)

    def kill(self):
        if self.pid:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.pid = 0
        os.close(self.fd)


class TerminalPaddles:
    def __init__(self, term):
        self.term = term

    def contact(self, dah, down):
        code = KITTY_DAH if dah else KITTY_DIT
        self.term.write(b"\x1b[%d;5u" % code if down else b"\x1b[%d;1:3u" % code)


class TerminalStraightKey:
    """A straight key on the space bar: the student times every element."""

    straight = True

    def __init__(self, term):
        self.term = term

    def contact(self, _dah, down):
        self.term.write(b"\x1b[32u" if down else b"\x1b[32;1:3u")


class DevicePaddles:
    """Paddles on an input device: a FIFO the program reads as one."""

    def __init__(self, path):
        os.mkfifo(path)
        # Held open for reading and writing, so the program's first read finds
        # a writer; closing it is the device going away.
        self.fd = os.open(path, os.O_RDWR)

    def contact(self, dah, down):
        now = time.clock_gettime(time.CLOCK_MONOTONIC)
        sec, usec = int(now), int((now - int(now)) * 1e6)
        code = KEY_RIGHTCTRL if dah else KEY_LEFTCTRL
        os.write(self.fd, INPUT_EVENT.pack(sec, usec, EV_KEY, code, 1 if down else 0) +
                 INPUT_EVENT.pack(sec, usec, EV_SYN, 0, 0))

    def unplug(self):
        os.close(self.fd)
        self.fd = -1


KEYING_LATE = [0.0]


def key_text(paddles, text):
    """Keys text on iambic paddles: each element's paddle is pressed as the
    element is due and let go within it, so the keyer times the element and
    the gaps come from the times pressed. Each press is due after the one
    before as it really went out: a wake-up late on a busy machine moves the
    keyer's element with it, and the gap after it must not shrink."""
    at = time.monotonic() + 0.2
    for c in text:
        if c == " ":
            at += 4 * DIT  # with the character gap before: seven dits
            continue
        for element in MORSE[c]:
            dah = element == "-"
            length = 3 * DIT if dah else DIT
            time.sleep(max(0.0, at - time.monotonic()))
            paddles.contact(dah, True)
            late = time.monotonic() - at
            KEYING_LATE[0] = max(KEYING_LATE[0], late)
            at = max(at, time.monotonic())
            # Paddles are let go within the element, the keyer timing it; a
            # straight key is held for all of it.
            held = length if getattr(paddles, "straight", False) else length / 2
            time.sleep(max(0.0, at + held - time.monotonic()))
            paddles.contact(dah, False)
            at += length + DIT
        at += 2 * DIT


class KeyedRow:
    """Samples the decoded row while the line is keyed: it must grow beside
    its label as the characters are sent, not only at the end."""

    def __init__(self, term):
        self.term = term
        self.seen = []
        self.running = True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while self.running:
            row = self.term.row(10)
            if not self.seen or self.seen[-1] != row:
                self.seen.append(row)
            time.sleep(0.05)

    def stop(self):
        self.running = False
        self.thread.join()

    def check(self, intended):
        grown = []
        for row in self.seen:
            match = re.match(r"  Keyed:(?:  (.*))?$", row)
            if not match:
                raise Failure('row 10 read "%s" while keying: no "Keyed:" label before the text' % row)
            text = match.group(1) or ""
            if text and intended.startswith(text) and text != intended:
                grown.append(text)
        if len(grown) < 2:
            raise Failure("the decoded text did not grow as it was sent: %s" % self.seen)


@contextlib.contextmanager
def shown_if_failing(term):
    """The program ended when the block ends, and its screen printed when a
    check in it failed."""
    try:
        yield
    except Failure:
        print(term.show(), file=sys.stderr)
        raise
    finally:
        term.kill()


def start(program, folder, speaks, key):
    argv = [program, "learn", "--sound", "none", "--seed", "7", "--key", key]
    term = Terminal(argv, folder, speaks)
    term.wait_for("Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>")
    return term


def open_drill(term):
    """Drills -> Sending practice -> Koch groups: the line to send."""
    term.type("d")
    term.wait_for("Sending practice")
    term.type("s")
    term.wait_for("What to send:")
    term.type("1")
    return line_to_send(term)


def line_to_send(term):
    term.wait_for("Send:")
    term.wait_for("key it; it is judged when you stop")
    line = term.row(9)
    match = re.match(r"\s*Send:\s+(\S.*)$", line)
    if not match:
        raise Failure("row 9 is \"%s\", not the line to send" % line)
    return match.group(1).strip()


def report_lacks(screen):
    for needle in ("Sent:", "Keyed:", "right", "Keyed at", "Dah/dit", "Worst: "):
        if needle not in screen:
            return 'the report lacks "%s"' % needle
    for bar in ("Dit", "Dah", "Element gap", "Character gap", "Word gap"):
        if not re.search(r"^\s*%s\s+[0-9.]+ .[0-9.]+ " % bar, screen, re.M):
            return 'no timing bar for "%s"' % bar
    return None


def check_report(term, intended):
    """Fails when the report is not all there; says what was judged wrong, if
    anything."""
    term.wait_for("Timing in dits", 30)
    # The report reaches the pty in more than one read; it is judged once the
    # whole of it has arrived, and lacking a part after that is a failure.
    end = time.monotonic() + 10
    while True:
        screen = term.show()
        lack = report_lacks(screen)
        if lack is None:
            break
        if time.monotonic() > end:
            raise Failure(lack)
        time.sleep(0.05)
    symbols = len(intended.replace(" ", ""))
    keyed = re.search(r"Keyed:\s+(\S.*)", screen)
    if "%d of %d right" % (symbols, symbols) not in screen or "wrong)" in screen:
        return "judged: " + " / ".join(line.strip() for line in screen.splitlines()
                                       if "Keyed:" in line or "right" in line or "Worst:" in line)
    if not keyed or keyed.group(1).split() != intended.split():
        raise Failure("judged all right, yet keyed \"%s\", not \"%s\"" % (keyed.group(1) if keyed else "",
                                                                         intended))
    return None


# Keying in real time on a machine others load can be held up (the script or
# the program not run for a dit or more); the line the drill then judges
# wrong is its true judgement of what arrived, and the next line is keyed.
# A fault in the program fails every line.
LINES = 3


def key_until_right(term, paddles, intended):
    """Keys lines until one is judged all right; how many it took."""
    for line in range(1, LINES + 1):
        KEYING_LATE[0] = 0.0
        watch = KeyedRow(term)
        key_text(paddles, intended)
        watch.stop()
        watch.check(intended)
        problem = check_report(term, intended)
        if problem is None:
            return line
        print("line %d (a press up to %.0f ms late): %s" % (line, KEYING_LATE[0] * 1000, problem),
              file=sys.stderr)
        if line == LINES:
            raise Failure("%d lines keyed, none judged right" % LINES)
        term.wait_for("<ENTER> the next line, <ESC> ends the drill")
        term.type("\r")
        term.wait_until("the next line", lambda: "Timing in dits" not in term.show())
        intended = line_to_send(term)
    return LINES


def quit_learn(term):
    term.wait_for("Your course")
    term.type("q")
    term.wait_for("Resume")
    term.type("q")
    status = term.exit_status()
    if status != 0:
        raise Failure("learn ended with status %d" % status)


def stats(program, folder):
    done = subprocess.run([program, "stats", "--mode", "send"], cwd=folder, capture_output=True,
                          text=True, timeout=30, check=False)
    if done.returncode != 0:
        raise Failure("stats --mode send failed: %s" % done.stderr)
    return done.stdout


def check_stats(program, folder, source, ended, lines=1):
    """The sessions kept, one a line; the line keyed right (or the one the key
    was lost in) among them."""
    shown = stats(program, folder)
    sessions = re.findall(r"^\s+\d{4}-\d\d-\d\d \d\d:\d\d:\d\d .*\b%s\s+(\d+) of (\d+)\s+(.+?)\s*$" %
                          source, shown, re.M)
    told = "Sending practice: %d session%s" % (lines, "" if lines == 1 else "s")
    judged = [s for s in sessions if s[2] == ended and (ended != "done" or s[0] == s[1])]
    if told not in shown or len(sessions) != lines or not judged:
        raise Failure("stats --mode send does not show the %s session (%s):\n%s" % (source, ended, shown))
    return shown


def key_on_terminal(program, folder, key, key_row, keyer_row, make_key):
    """A line keyed through the terminal until judged right, the protocol
    pushed for the drill and popped after it, and the session kept."""
    term = start(program, folder, True, key)
    with shown_if_failing(term):
        intended = open_drill(term)
        if term.pushed != [11]:
            raise Failure("the drill pushed %s, not the keying flags 11" % term.pushed)
        term.wait_for(key_row)
        term.wait_for(keyer_row)
        lines = key_until_right(term, make_key(term), intended)
        term.wait_for("<ENTER> the next line, <ESC> ends the drill")
        term.type("\x1b")
        term.wait_until("the protocol's pop", lambda: term.popped == 1 and not term.pushed)
        quit_learn(term)
    print(check_stats(program, folder, "terminal", "done", lines))


def case_terminal(program, folder, _scratch):
    key_on_terminal(program, folder, "terminal",
                    "Key: paddles: dit on Left Ctrl or [, dah on Right Ctrl or ] (the terminal)",
                    "Iambic B at 20 wpm", TerminalPaddles)


def case_terminal_straight(program, folder, _scratch):
    # The keyer stays iambic: a straight key keys past it.
    key_on_terminal(program, folder, "terminal,straight=space", "Key: a straight key on Space (the terminal)",
                    "Iambic B at 20 wpm", TerminalStraightKey)


def case_terminal_silent(program, folder, _scratch):
    term = start(program, folder, False, "terminal")
    with shown_if_failing(term):
        term.type("d")
        term.wait_for("Sending practice")
        term.type("s")
        term.wait_for("What to send:")
        term.type("1")
        term.wait_for("The key could not be opened.")
        for needle in ("This terminal does not report key releases, so it cannot be your key.",
                       "kitty, foot, WezTerm", "input device, a serial port or a MIDI adapter"):
            term.wait_until('the message naming "%s"' % needle, lambda n=needle: n in term.flat(), 10)
        if term.queried != 1 or term.pushed or term.popped:
            raise Failure("asked %d times, pushed %s, popped %d: the protocol was not left alone" %
                          (term.queried, term.pushed, term.popped))
        term.type(" ")
        quit_learn(term)


def case_evdev(program, folder, scratch):
    paddles = DevicePaddles(os.path.join(scratch, "key"))
    term = start(program, folder, False, "evdev:" + os.path.join(scratch, "key"))
    with shown_if_failing(term):
        intended = open_drill(term)
        term.wait_for("Key: paddles: dit on Left Ctrl or [, dah on Right Ctrl or ] of the input")
        lines = key_until_right(term, paddles, intended)
        term.wait_for("<ENTER> the next line, <ESC> ends the drill")
        term.type("\x1b")
        quit_learn(term)
    print(check_stats(program, folder, "evdev", "done", lines))


def case_evdev_gone(program, folder, scratch):
    paddles = DevicePaddles(os.path.join(scratch, "key"))
    term = start(program, folder, False, "evdev:" + os.path.join(scratch, "key"))
    with shown_if_failing(term):
        intended = open_drill(term)
        # Enough for the decoder to have found the speed and shown them.
        groups = intended.split()
        keyed = groups[0] + " " + groups[1][0]
        key_text(paddles, keyed)
        # The decoded text is checked letter by letter above; here it only has
        # to be there, as a late wake-up on a busy machine may change it.
        term.wait_until("the first characters decoded", lambda: term.row(10).startswith("  Keyed:  "), 3)
        paddles.unplug()
        term.wait_for("The key is gone (the key device ")
        told = term.flat()
        if "has gone away); what you keyed is kept." not in told:
            raise Failure("the loss was not told whole: %s" % told)
        symbols = len(intended.replace(" ", ""))
        judged = re.search(r"(\d+) of %d right" % symbols, told)
        if not judged or not 0 < int(judged.group(1)) <= len(keyed.replace(" ", "")):
            raise Failure("the line keyed before the loss was not judged as keyed")
        right = int(judged.group(1))
        term.type(" ")
        quit_learn(term)
    shown = check_stats(program, folder, "evdev", "key lost")
    if not re.search(r"evdev\s+%d of %d\s+key lost" % (right, symbols), shown):
        raise Failure("the session kept is not the line as judged (%d of %d):\n%s" % (right, symbols, shown))
    print(shown)


def case_terminal_closed(program, folder, _scratch):
    """The terminal, which is the key, closed mid-line: the program ends as a
    hung-up program does, keeping what was keyed."""
    term = start(program, folder, True, "terminal")
    try:
        intended = open_drill(term)
        groups = intended.split()
        keyed = groups[0] + " " + groups[1][0]
        key_text(TerminalPaddles(term), keyed)
        term.wait_until("the first characters decoded", lambda: term.row(10).startswith("  Keyed:  "), 3)
    except Failure:
        print(term.show(), file=sys.stderr)
        term.kill()
        raise
    os.close(term.fd)  # the terminal's window closed: SIGHUP
    status = term.exit_status()
    if status != -signal.SIGHUP:
        raise Failure("the program ended with %s, not by the hang-up" % status)
    shown = check_stats(program, folder, "terminal", "stopped")
    symbols = len(intended.replace(" ", ""))
    kept = re.search(r"terminal\s+(\d+) of %d\s+stopped" % symbols, shown)
    if not kept or not 0 < int(kept.group(1)) <= len(keyed.replace(" ", "")):
        raise Failure("the session kept is not the line keyed before the hang-up:\n%s" % shown)
    print(shown)


def case_audio(program, folder, scratch):
    """A practice oscillator heard: the line played as a tone into the sound
    server's null sink, whose monitor is the default source the program
    listens to, with no sidetone of its own."""
    term = start(program, folder, False, "audio")
    with shown_if_failing(term):
        intended = open_drill(term)
        term.wait_for("Key: a practice oscillator heard on the default sound input")
        sound = os.path.join(scratch, "line.wav")
        made = subprocess.run([program, "render", "-w", "20", "-f", "700", "-t", intended, "-o", sound],
                              cwd=folder, capture_output=True, text=True, timeout=30, check=False)
        if made.returncode != 0:
            raise Failure("render failed: %s" % made.stderr)
        subprocess.run(["paplay", "-d", "test", sound], timeout=60, check=True)
        check_report(term, intended)
        screen = term.show()
        symbols = len(intended.replace(" ", ""))
        if "%d of %d right" % (symbols, symbols) not in screen:
            raise Failure("the line played was not judged all right")
        term.wait_for("<ENTER> the next line, <ESC> ends the drill")
        term.type("\x1b")
        quit_learn(term)
    print(check_stats(program, folder, "audio", "done"))


CASES = {
    "terminal": case_terminal,
    "terminal-straight": case_terminal_straight,
    "terminal-silent": case_terminal_silent,
    "terminal-closed": case_terminal_closed,
    "evdev": case_evdev,
    "evdev-gone": case_evdev_gone,
    "audio": case_audio,
}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print("usage: %s PROGRAM SOURCE_DIR %s" % (sys.argv[0], "|".join(CASES)), file=sys.stderr)
        return 2
    program, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="morse-key-e2e.")
    try:
        folder = os.path.join(scratch, "practice")
        shutil.copytree(os.path.join(source, "data"), folder)
        CASES[sys.argv[3]](program, folder, scratch)
    except Failure as failure:
        print("FAIL (%s): %s" % (sys.argv[3], failure), file=sys.stderr)
        print("latest press %.1f ms" % (KEYING_LATE[0] * 1000), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("PASS (%s)" % sys.argv[3])
    print("latest press %.1f ms" % (KEYING_LATE[0] * 1000), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
