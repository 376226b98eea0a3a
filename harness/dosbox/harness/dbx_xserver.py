"""A private Xvfb server for DOSBox's window, and the xdotool calls on it."""

import os
import subprocess
import time


class XError(RuntimeError):
    pass


class XServer:
    """Starts Xvfb on a free display (Xvfb picks it: -displayfd) and stops it
    on close. One DOSBox window at a time is expected on it."""

    def __init__(self, start_tries: int = 3, start_timeout: float = 10.0):
        self.display = None
        self._proc = None
        last_error = "not started"
        for _ in range(start_tries):
            try:
                self._start(start_timeout)
                return
            except XError as error:
                last_error = str(error)
                self.close()
                time.sleep(0.5)
        raise XError(f"Xvfb did not start after {start_tries} tries: {last_error}")

    def _start(self, timeout: float) -> None:
        read_end, write_end = os.pipe()
        try:
            self._proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except FileNotFoundError as error:
            raise XError("Xvfb is not installed (package xvfb)") from error
        finally:
            os.close(write_end)
        deadline = time.monotonic() + timeout
        text = b""
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            os.set_blocking(pipe.fileno(), False)
            while not text.endswith(b"\n"):
                if self._proc.poll() is not None:
                    err = self._proc.stderr.read().decode(errors="replace").strip()
                    raise XError(f"Xvfb ended at start-up: {err[-300:]}")
                if time.monotonic() > deadline:
                    raise XError("Xvfb gave no display number in time")
                try:
                    chunk = pipe.read(64)
                except BlockingIOError:
                    chunk = None
                if chunk:
                    text += chunk
                else:
                    time.sleep(0.05)
        self.display = ":" + text.decode().strip()

    def alive(self) -> bool:
        return self._proc is not None and self._proc.poll() is None

    def xdotool(self, *args: str, timeout: float = 10.0) -> str:
        env = dict(os.environ, DISPLAY=self.display)
        try:
            done = subprocess.run(["xdotool", *args], env=env, capture_output=True,
                                  text=True, timeout=timeout)
        except FileNotFoundError as error:
            raise XError("xdotool is not installed (package xdotool)") from error
        except subprocess.TimeoutExpired as error:
            raise XError(f"xdotool {' '.join(args)} did not answer") from error
        if done.returncode != 0:
            raise XError(f"xdotool {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def find_window(self, name: str) -> str | None:
        """The first window whose name holds NAME, or None."""
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["xdotool", "search", "--name", name], env=env,
                              capture_output=True, text=True, timeout=10)
        ids = done.stdout.split()
        return ids[0] if ids else None

    def window_name(self, window: str) -> str:
        try:
            return self.xdotool("getwindowname", window).strip()
        except XError:
            return ""

    def close(self) -> None:
        if self._proc is not None:
            if self._proc.poll() is None:
                self._proc.terminate()
                try:
                    self._proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self._proc.kill()
                    self._proc.wait()
            if self._proc.stderr:
                self._proc.stderr.close()
            self._proc = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
