#!/usr/bin/env python3
"""A network namespace of its own for one test case: its own loopback, so that fakes of the services can
listen on the fixed ports a build reports to while other cases do the same beside it, and one Ethernet-like
link (a veth pair, no traffic) so that the machine has an IP-enabled adapter with a MAC address, which the
reports need before they send anything. Needs root (unshare, ip, nsenter).

    with NetNamespace("02:54:56:4c:00:01", "02:54:56:4c:80:01") as ns:
        with ns.entered():
            fake = FakeServices(...).start()   # the listening sockets belong to the namespace
        subprocess.run(ns.command(["wine", ...]))

The namespace lives as long as a holder process that is started in it and reads its input until this process
closes it; it goes away with that process (and the sockets made in it), also when the test dies."""

import ctypes
import os
import subprocess
import threading

from lifetime import StartStop

CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)
_enter_lock = threading.Lock()


def available():
    """Whether namespaces can be made here (root, and the tools present)."""
    if os.geteuid() != 0:
        return False
    try:
        subprocess.run(["unshare", "-n", "true"], check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except (OSError, subprocess.SubprocessError):
        return False


def _setns(fd):
    if _libc.setns(fd, CLONE_NEWNET) != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"setns: {os.strerror(error)}")


class NetNamespace(StartStop):
    def __init__(self, mac, peer_mac):
        """mac, peer_mac: the two ends of the link (WMI lists both, in an order of its own)."""
        self.mac = mac
        self.peer_mac = peer_mac
        self.holder = None

    def start(self):
        script = ("set -e; ip link set lo up; "
                  f"ip link add tvl0 address {self.mac} type veth peer name tvl1 address {self.peer_mac}; "
                  "ip addr add 10.201.0.1/24 dev tvl0; ip link set tvl1 up; ip link set tvl0 up; "
                  "echo ready; exec cat >/dev/null")
        # The holder lives until its input closes, which also happens when this process dies.
        self.holder = subprocess.Popen(["unshare", "-n", "sh", "-c", script], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        line = self.holder.stdout.readline()
        if line.strip() != b"ready":
            self.holder.kill()
            self.holder.wait()
            raise RuntimeError(f"the network namespace was not set up: {self.holder.stderr.read().decode()}")

    def stop(self):
        if self.holder:
            self.holder.kill()
            self.holder.wait()
            for pipe in (self.holder.stdin, self.holder.stdout, self.holder.stderr):
                pipe.close()
            self.holder = None

    @property
    def path(self):
        return f"/proc/{self.holder.pid}/ns/net"

    def command(self, args):
        """args run inside the namespace (nsenter execs them: the process is args' own)."""
        return ["nsenter", f"--net={self.path}", "--", *args]

    def entered(self):
        """A context in which the calling thread is inside the namespace: sockets made there belong to it."""
        return _Entered(self.path)


class _Entered:
    def __init__(self, path):
        self.path = path
        self.home = None

    def __enter__(self):
        _enter_lock.acquire()
        self.home = os.open(f"/proc/self/task/{threading.get_native_id()}/ns/net", os.O_RDONLY)
        target = os.open(self.path, os.O_RDONLY)
        try:
            _setns(target)
        except BaseException:
            os.close(self.home)
            _enter_lock.release()
            raise
        finally:
            os.close(target)
        return self

    def __exit__(self, *exc):
        try:
            _setns(self.home)
        finally:
            os.close(self.home)
            _enter_lock.release()
        return False
