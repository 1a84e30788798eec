#!/usr/bin/env python3
"""The release reports to the vendor's host names, on port 80. A test of that very file must not reach the
internet and must not change the machine's name lookup, so the test process takes a mount namespace of its own
in which /etc/hosts gives each name the loopback address its fake service listens on (fake_services'
BuildSettings.stat_address and promo_address). Every program started from that process afterwards, Wine and the
installer included, resolves the names so; nothing outside it notices. A build whose hosts are addresses (the
twin reports to 127.0.0.1:port) needs nothing of this.

    route_build_report_hosts(build_dir)

Needs root (unshare and mount)."""

import ctypes
import os
import socket
import subprocess
import tempfile

from fake_services import BuildSettings

CLONE_NEWNS = 0x00020000
HOSTS = "/etc/hosts"


def _resolves_as_wanted(names):
    for name, address in names.items():
        try:
            if socket.gethostbyname(name) != address:
                return False
        except OSError:
            return False
    return True


def route_report_hosts(settings):
    """Makes this process's report host names resolve to their test addresses. Does nothing when they already do
    (an enclosing run routed them) or when the build reports to addresses. Raises RuntimeError when it cannot."""
    names = settings.named_hosts()
    if not names or _resolves_as_wanted(names):
        return
    if os.geteuid() != 0:
        raise RuntimeError(f"the build reports to {', '.join(names)}: routing those names to the fake services "
                           "takes a mount namespace, which needs root")
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        raise RuntimeError(f"unshare of the mount namespace failed: {os.strerror(ctypes.get_errno())}")
    result = subprocess.run(["mount", "--make-rprivate", "/"], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"mount --make-rprivate failed: {result.stderr.strip()}")
    with open(HOSTS, encoding="utf-8", errors="surrogateescape") as f:
        kept = [line for line in f.read().splitlines() if not (set(line.split()[1:]) & set(names))]
    # The file stays while the mount refers to it; the namespace, and with it the mount, ends with the run.
    handle, path = tempfile.mkstemp(prefix="tvl-hosts-")
    with os.fdopen(handle, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(kept + [f"{address} {name}" for name, address in names.items()]) + "\n")
    os.chmod(path, 0o644)
    result = subprocess.run(["mount", "--bind", path, HOSTS], capture_output=True, text=True)
    os.unlink(path)
    if result.returncode != 0:
        raise RuntimeError(f"mount --bind of a hosts file failed: {result.stderr.strip()}")
    if not _resolves_as_wanted(names):
        raise RuntimeError(f"{', '.join(names)} do not resolve to their test addresses after routing")


def route_build_report_hosts(build_dir):
    """route_report_hosts for the settings a build folder was configured with."""
    route_report_hosts(BuildSettings.from_cache(build_dir))
