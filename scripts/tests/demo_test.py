#!/usr/bin/env python3
"""scripts/demo.sh as a person meets it: typed into an interactive shell in a
terminal (tmux, a server of its own), keys sent as a person presses them,
what the terminal shows read back.

    scripts/tests/demo_test.py [-v] [-k NAME]

Uses the default preset's build (demo.sh builds it when it is missing) and
build/demo, which the demo makes afresh on every run.
"""

import os
import re
import shlex
import subprocess
import sys
import time
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROMPT = "demo-test$ "
STATUS = re.compile(r"^demo-status=(\d+)$", re.M)
WIDEST = 80


class Terminal:
    """An interactive bash in a tmux window of the given size."""

    opened = 0

    def __init__(self, width, height, env=None):
        Terminal.opened += 1
        self.server = f"kaldrix-demo-test-{os.getpid()}-{Terminal.opened}"
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in (env or {}).items())
        shell = f"env PS1={shlex.quote(PROMPT)} {exports} bash --norc --noprofile -i"
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", REPO, shell)
        self.wait_for_prompt()

    def _tmux(self, *args):
        return subprocess.run(["tmux", "-f", "/dev/null", "-L", self.server, *args], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True)

    def keys(self, *keys):
        """Keys by tmux's names (Enter, Escape, C-z, C-F4, End, BSpace)."""
        for key in keys:
            self._tmux("send-keys", key)
            time.sleep(0.1)

    def type(self, text):
        self._tmux("send-keys", "-l", text)
        time.sleep(0.2)

    def command(self, line):
        self.type(line)
        self.keys("Enter")

    def screen(self):
        return self._tmux("capture-pane", "-p")

    def everything(self):
        """Every line the terminal holds, the scrolled-off ones too."""
        return self._tmux("capture-pane", "-p", "-S", "-")

    def wait_for(self, wanted, timeout=60):
        pattern = re.compile(re.escape(wanted) if isinstance(wanted, str) else wanted)
        deadline = time.monotonic() + timeout
        while True:
            shown = self.screen()
            if pattern.search(shown):
                return shown
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal did not show {wanted!r} within {timeout} s; it shows:\n{shown}")
            time.sleep(0.2)

    def wait_for_prompt(self, timeout=60):
        """The shell's prompt on the last line that holds text."""
        deadline = time.monotonic() + timeout
        while True:
            lines = [line for line in self.screen().splitlines() if line.strip()]
            if lines and lines[-1] == PROMPT.rstrip():
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"no shell prompt within {timeout} s; the terminal shows:\n{self.screen()}")
            time.sleep(0.2)

    def status(self):
        """The exit status of the command that just ended."""
        self.command('echo "demo-status=$?"')
        found = STATUS.search(self.wait_for(STATUS, 10))
        self.command("clear -x")  # the scrollback stays
        return int(found.group(1))


class DemoTest(unittest.TestCase):
    def start(self, width=80, height=25, env=None):
        self.term = Terminal(width, height, env)
        self.addCleanup(self.term.close)
        self.term.command("scripts/demo.sh")
        self.term.wait_for("Press Enter to start the installer...", 600)
        self.term.keys("Enter")
        self.term.wait_for("PATH: C:\\KALDRIX")

    def type_target(self, target):
        self.term.keys("End", *["BSpace"] * len("C:\\KALDRIX"))
        self.term.type(target)
        self.term.wait_for(f"PATH: {target}")

    def stop_and_go_on(self, shown_again):
        """Ctrl-Z gives the shell back; fg the machine, repainted."""
        self.term.keys("C-z")
        self.term.wait_for(re.compile(r"Stopped +scripts/demo\.sh"), 10)
        self.term.wait_for_prompt(10)
        self.term.command("clear -x")
        self.term.wait_for(re.compile(r"\A\s*" + re.escape(PROMPT.rstrip()) + r"\s*\Z"), 10)
        self.term.command("fg")
        self.term.wait_for(shown_again, 10)

    def install_and_check(self, where, stops=False):
        self.term.keys("Enter")
        self.term.wait_for("Please inster Kaldrix disk 2/2  into A:", 120)
        if stops:
            self.stop_and_go_on("Please inster Kaldrix disk 2/2  into A:")
        self.term.keys("C-F4", "Space")
        self.term.wait_for("Preset any key to REBOOT.", 120)
        self.term.keys("Space")
        self.term.wait_for(f"The game is installed in {where}.")
        self.term.wait_for("Press Enter to run its check, KALDRIX.EXE...")
        self.term.keys("Enter")
        self.term.wait_for("KALDRIX is installed and whole", 60)
        shown = self.term.wait_for("Press any key.")
        self.assertIn(f"Checking the installation in {where}", shown)
        if stops:
            self.stop_and_go_on("KALDRIX is installed and whole")
        self.term.keys("Space")
        self.term.wait_for_prompt()

    def assert_lines_fit(self):
        # The terminal is wider than 80 columns: no line of the script's
        # own output wraps, and each shows at its full width (the PC's
        # screens are 80 columns).
        wide = [line for line in self.term.everything().splitlines() if len(line) > WIDEST]
        self.assertEqual(wide, [], "lines wider than 80 columns")

    def test_installs_at_the_default_path_and_checks_the_game_there(self):
        self.start()
        self.install_and_check("C:\\KALDRIX")
        self.assertEqual(self.term.status(), 0)

    def test_checks_the_game_where_a_typed_path_put_it(self):
        # Typed as a person might: mixed case, several levels, near the
        # longest target DOS can hold below which the game fits.
        cases = [("c:\\Games\\Kal", "C:\\GAMES\\KAL"),
                 ("c:\\Spiele\\Kaldrix\\Version2\\Deutsch\\Voll\\Neu\\Platz",
                  "C:\\SPIELE\\KALDRIX\\VERSION2\\DEUTSCH\\VOLL\\NEU\\PLATZ")]
        for typed, where in cases:
            with self.subTest(typed=typed):
                self.start(width=120, height=30)
                self.type_target(typed)
                self.install_and_check(where)
                self.assertEqual(self.term.status(), 0)
                self.assert_lines_fit()
                self.term.close()

    def test_ctrl_z_and_fg_give_back_the_shell_and_then_the_machine(self):
        self.start(width=120, height=30)
        self.type_target("c:\\Games\\Kal")
        self.stop_and_go_on("PATH: c:\\Games\\Kal")
        self.install_and_check("C:\\GAMES\\KAL", stops=True)
        self.assertEqual(self.term.status(), 0)
        self.assert_lines_fit()

    def test_esc_at_the_path_installs_nothing_and_checks_nothing(self):
        self.start(width=120, height=30)
        self.term.keys("Escape")
        self.term.wait_for_prompt()
        shown = self.term.everything()
        self.assertRegex(shown, r"install ended with exit status \d+")
        installer = int(re.search(r"install ended with exit status (\d+)", shown).group(1))
        self.assertEqual(self.term.status(), installer)
        self.assertNotIn("Press Enter to run its check", shown)
        if installer == 0:
            self.assertIn("No game was installed on C:, so there is no installed game to check.", shown)
        self.assert_lines_fit()

    def test_an_installation_that_does_not_end_well_ends_with_the_installers_status(self):
        # Too little room fails (1); Esc at the disk-2 prompt leaves (2).
        cases = [("too little room", {"PC_FREE_C": "1000"}, "6656 KB needed, 1000 KB free on C:", "Space", 1,
                  "install ended with exit status 1: the installation failed (see above)"),
                 ("Esc at the disk prompt", {}, "Please inster Kaldrix disk 2/2", "Escape", 2,
                  "install ended with exit status 2: left at a disk prompt, nothing kept")]
        for what, env, shown_then, key, status, line in cases:
            with self.subTest(what):
                self.start(width=120, height=30, env=env)
                self.term.keys("Enter")
                self.term.wait_for(shown_then)
                self.term.keys(key)
                self.term.wait_for_prompt()
                shown = self.term.everything()
                self.assertIn(line, shown)
                self.assertNotIn("Press Enter to run its check", shown)
                self.assertEqual(self.term.status(), status)
                if status == 2:
                    self.assertEqual(os.listdir(os.path.join(REPO, "build", "demo", "C")), ["CONFIG.SYS"])
                self.assert_lines_fit()
                self.term.close()

    def test_a_terminal_too_small_is_refused_in_lines_that_fit(self):
        for width, height in ((79, 25), (80, 24)):
            with self.subTest(size=f"{width}x{height}"):
                term = Terminal(width, height)
                self.addCleanup(term.close)
                term.command("scripts/demo.sh")
                term.wait_for_prompt(60)
                # Joined where the terminal wrapped them: each line whole.
                lines = [line for line in term._tmux("capture-pane", "-p", "-J", "-S", "-").splitlines()
                         if line.startswith(("demo:", "      "))]
                self.assertIn(f"demo: this terminal is {width}x{height}; the installer needs at least 80x25:",
                              lines)
                self.assertEqual([line for line in lines if len(line) > WIDEST], [])
                self.assertEqual(term.status(), 1)
                term.close()


if __name__ == "__main__":
    if subprocess.run(["tmux", "-V"], capture_output=True).returncode != 0:
        sys.exit("demo_test: tmux is needed (scripts/setup-deps.sh installs it)")
    unittest.main()
