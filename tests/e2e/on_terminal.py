"""Types lines into an interactive bash on a new pseudo-terminal, then hangs up.

  python3 on_terminal.py <console> <file> <mark> <line>...

bash -i runs on the terminal's slave side as its session leader, as in a
terminal window, in the current folder; it is typed the lines at once. Once
<file> holds <mark> the terminal goes away: its master side is closed, as a
window closes or a connection drops. What the terminal showed goes to
<console>. Exits 0 once bash has ended, 1 when <file> never got its mark
within 60 s, 2 when bash was still there 30 s after the hang-up (then killed).
"""
import os
import pty
import select
import signal
import sys
import time

console, watched, mark, *lines = sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
with open(console, "wb") as out:
    os.write(fd, "".join(line + "\n" for line in lines).encode())
    marked = False
    end = time.monotonic() + 60
    while not marked and time.monotonic() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                out.write(os.read(fd, 65536))
            except OSError:
                break
        try:
            with open(watched, "rb") as f:
                marked = mark.encode() in f.read()
        except OSError:
            pass
    os.close(fd)
for _ in range(300):
    if os.waitpid(pid, os.WNOHANG)[0]:
        sys.exit(0 if marked else 1)
    time.sleep(0.1)
os.kill(pid, signal.SIGKILL)
os.waitpid(pid, 0)
sys.exit(2)
