"""An engine's process group, signalled only while its number is the engine's.

An engine starts in a session of its own, so its process id numbers its group. The number stays
the engine's while the engine's process is unreaped (a zombie holds it, whatever else of the
group has gone); once it is reaped, the system may give the number to any process. So the
engine's process is reaped here alone, and only once the group has had its last signal. One
reaped by someone else all the same (a caller that ignores SIGCHLD, or waits for any child) is
told by its pidfd, and its group is never signalled again: it is only looked at, for whether
something of it may be left."""

from __future__ import annotations

import contextlib
import os
import signal
import subprocess
import threading

# The status Popen is given for a process someone else reaped, whose own is lost.
_UNKNOWN_STATUS = 255


class ProcessGroup:
    """The group of the engine `popen` started: killed at most once, its leader reaped after."""

    def __init__(self, popen: subprocess.Popen[bytes]) -> None:
        self.pid = popen.pid
        # Popen reaps when it is polled or dropped: it is kept until the leader is reaped here,
        # then given the status, so that it never waits for the number again.
        self._popen = popen
        self.owner = os.getpid()
        """The process that started the engine: a forked child leaves its parent's engines alone."""
        # Signalling and reaping exclude each other: a number checked is still the engine's when
        # the signal goes.
        self._lock = threading.Lock()
        self._killed = False
        # Reaped here, or by someone else: either way the number is no longer the engine's.
        self._gone = False
        self.lost = False
        """Whether someone else reaped the engine's process (its status then unknown)."""
        self.returncode: int | None = None
        """The engine's exit status, once it has exited and that has been read."""
        try:
            self.pidfd: int | None = os.pidfd_open(self.pid)
        except ProcessLookupError:
            self.pidfd = None
            self._gone = self.lost = True
        except (AttributeError, OSError):
            # No pidfds (an old kernel, a sandbox that forbids them): the process is asked by its
            # id, which is the engine's as long as nobody else reaps it.
            self.pidfd = None

    def exited(self) -> bool:
        """Whether the engine's process has exited (or been reaped by someone else); its status is
        read, not consumed."""
        with self._lock:
            return self._gone or self._status(os.WNOHANG | os.WNOWAIT)

    def kill(self) -> bool:
        """Kills the whole group, the first time only, and only while its number is the engine's;
        whether that first time found the engine reaped by someone else and something of its
        group still there, left unkilled. A forked child leaves its parent's engines alone."""
        if os.getpid() != self.owner:
            return False
        with self._lock:
            if self._killed:
                return False
            self._killed = True
            if not self._gone:
                # Learns whether someone else has reaped it.
                self._status(os.WNOHANG | os.WNOWAIT)
            if not self._gone:
                with contextlib.suppress(ProcessLookupError, PermissionError):
                    os.killpg(self.pid, signal.SIGKILL)
                return False
        return self.lost and _members_left(self.pid)

    def reap(self) -> bool:
        """Reaps the engine's process once the group is killed and the process has exited; whether
        it is gone now."""
        if os.getpid() != self.owner:
            return True
        with self._lock:
            if not self._killed:
                return False
            if not self._gone and not self._status(os.WNOHANG):
                return False
            self._gone = True
            # Whatever the status, Popen must take the process for reaped.
            self._popen.returncode = _UNKNOWN_STATUS if self.returncode is None else self.returncode
            if self.pidfd is not None:
                os.close(self.pidfd)
                self.pidfd = None
            return True

    def _status(self, options: int) -> bool:
        """Whether the process has exited, its status kept; `options` may leave it unreaped. A
        process already reaped by someone else is gone (under the lock)."""
        try:
            if self.pidfd is not None:
                result = os.waitid(os.P_PIDFD, self.pidfd, os.WEXITED | options)
            else:
                result = os.waitid(os.P_PID, self.pid, os.WEXITED | options)
        except ChildProcessError:
            self._gone = self.lost = True
            return True
        if result is None:
            return False
        self.returncode = result.si_status if result.si_code == os.CLD_EXITED else -result.si_status
        return True


def _members_left(group: int) -> bool:
    """Whether a live process (no zombie) is found in the process group `group`, whose leader
    someone else has reaped. The system keeps a number taken while any process has it as its
    group, so a member found is the engine's, left over, unless the group emptied meanwhile and
    its number went to another process that leads a group of its own: hence the group is only
    looked at here (signal 0 delivers nothing), never signalled, and a mistake costs one warning."""
    # A process that has the number as its own was given it anew after the leader was reaped, which
    # the system does only once no process has it as its group: the engine's group is empty.
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.kill(group, 0)
        return False
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass  # a member the caller may not signal is a member all the same
    # The system counts zombies in the group, and a process that has just exited: /proc tells them,
    # when it is this process's PID namespace's.
    try:
        if os.readlink("/proc/self") != str(os.getpid()):
            return True
        entries = os.listdir("/proc")
    except OSError:
        return True
    for entry in entries:
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as file:
                stat = file.read()
            # After the program's name, which may hold anything but ends at the last ")": the
            # state, the parent and the group.
            state, _, member_of = stat[stat.rindex(b")") + 2:].split(maxsplit=3)[:3]
            if state not in (b"Z", b"X") and int(member_of) == group:
                return True
        except (OSError, ValueError):
            continue  # gone as it was read, or a line cut short: no member told
    return False
