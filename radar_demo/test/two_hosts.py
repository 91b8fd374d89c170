#!/usr/bin/env python3
"""The gate on another computer than the master and the radars.

Two hosts are network namespaces joined by a veth pair, each with its own
address and ROS_IP: host A runs the master and radar_sim, host B area_gate and
drive_summary. The same 32 s drive (seeded, so every run plays the same
frames) runs four times at once, each in namespaces of its own:

  single     everything on one host: the reference lines
  plain      two hosts, no fault: every line equals the reference
  partition  two hosts; 3 s in which host B drops all traffic with host A
             (nftables), then 5 s in which B first answers its own TCP
             traffic to A with resets, so that every connection breaks, and
             then drops all traffic with A until the heal
  delay      two hosts whose link passes vde2's wirefilter: 30 ms +- 10 ms
             each way; every line equals the reference

What the partitions must show: the gate keeps running (the same process to
the end); no verdict of a frame published outside a partition is lost; after
the short one the lines resume within 5 s of the heal and from 5 frames after
it equal the reference; after the resets the subscriptions come back by
themselves and drive_summary counts the seq gap.

Usage: two_hosts.py DEVEL_PREFIX SOURCE_DIR   (as root; run by ctest as
two_hosts). Exits 77 (skipped) where network namespaces cannot be made. The
namespaces, their processes and every file are removed at the end, also when a
check fails or the run is interrupted; traffic goes only between the
namespaces the test made.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
DURATION_S = 32.0  # simulated s; at rate_factor 1 also wall-clock s
FRAME_S = 0.05  # radar frame period, s (radar_rate 20 Hz)
# Chassis samples at the simulator's default rate. Its publisher queue (100
# messages a topic) holds 1 s of them, 5 s of radar frames: a 3 s partition
# leaves a gap of 2 s in the chassis stream, which the gate's stamp guard must
# take for a pause of the stream, not for a jump.
CHASSIS_HZ = 100.0
SHORT_AT_S, SHORT_S = 6.0, 3.0  # wall s after the first verdict line
RESET_AT_S, RESET_S = 15.0, 5.0
RESET_PHASE_S = 0.5  # the first part of the long partition, in which connections are reset
RESUME_S = 5.0  # the lines resume within this long after the short partition
SETTLE_FRAMES = 5  # frames after a heal from which the lines equal the reference
COMEBACK_S = 10.0  # the connections come back within this long after the resets
DEADLINE_S = 240.0  # the whole test, wall s
NET = "10.213.47."  # addresses inside this test's namespaces only
HOST_A, HOST_B = NET + "1", NET + "2"
PORT = 11311  # the master's port inside host A's namespace

DEVEL, SOURCE = sys.argv[1], sys.argv[2]
PREFIX = "rc2h%d" % os.getpid()
LINE = re.compile(r"^Radar_point_0,(\d+),")


def run(*cmd, check=True):
    return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          universal_newlines=True, check=check)


def ns_run(ns, *cmd, check=True):
    return run("ip", "netns", "exec", ns, *cmd, check=check)


class Host:
    """One network namespace; the processes it runs are ended by their PID."""

    def __init__(self, test, name, address):
        self.test, self.ns, self.address = test, PREFIX + name, address
        run("ip", "netns", "add", self.ns)
        test.namespaces.append(self.ns)
        ns_run(self.ns, "ip", "link", "set", "lo", "up")

    def start(self, name, program, args, master_host):
        home = os.path.join(self.test.tmp, self.ns + "_" + name)
        os.makedirs(home)
        env = dict(os.environ, ROS_MASTER_URI="http://%s:%d" % (master_host.address, PORT), ROS_IP=self.address,
                   ROS_HOME=home, ROS_LOG_DIR=home)
        env.pop("ROS_HOSTNAME", None)
        err = open(os.path.join(home, "stderr"), "w")
        p = subprocess.Popen(["ip", "netns", "exec", self.ns, program] + args, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=err, universal_newlines=True, bufsize=1)
        p.err_path = err.name
        self.test.processes.append(p)
        return p


class Output:
    """Collects a process's standard output with the wall time of each line."""

    def __init__(self, process):
        self.lines = []  # (monotonic s, line)
        self.thread = threading.Thread(target=self._read, args=(process,), daemon=True)
        self.thread.start()

    def _read(self, process):
        for line in process.stdout:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def verdicts(self):
        """seq -> (arrival s, line) of the verdict lines."""
        out = {}
        for t, line in list(self.lines):
            m = LINE.match(line)
            if m:
                out[int(m.group(1))] = (t, line)
        return out


class Drive:
    """One run of the drive: master and simulator on `a`, gate and summary on `b`."""

    def __init__(self, test, name, a, b):
        self.test, self.name, self.a, self.b = test, name, a, b
        self.faults = []  # (start, end, kind) in monotonic s

    def start(self):
        a, b, lib = self.a, self.b, os.path.join(DEVEL, "lib")
        self.master = a.start("master", "/usr/bin/rosmaster", ["--core", "-p", str(PORT)], a)
        self.wait_in(a, "import rosgraph, sys; sys.exit(0 if rosgraph.is_master_online() else 1)", "the master")
        # The demo's site: the object and the check area of the gate, the
        # object of the simulator.
        site = os.path.join(SOURCE, "radar_demo", "config", "sites", "demo.yaml")
        self.wait_in(a, "import rosparam, sys; [rosparam.upload_params(ns, p) for p, ns in "
                     "rosparam.load_file(sys.argv[1]) for ns in ('/show_RadarTargets', '/radar_sim')]", "the site",
                     args=[site])
        self.gate = b.start("gate", os.path.join(lib, "area_gate", "area_gate"),
                            ["__name:=show_RadarTargets", "_radar_num:=0", "_calib_file_path:=" + self.test.calib], a)
        self.summary = b.start("summary", os.path.join(lib, "radar_demo", "drive_summary"),
                               ["_radars:=0", "_wait_for_gates:=30"], a)
        self.gate_out, self.summary_out = Output(self.gate), Output(self.summary)
        # drive_summary subscribes to the truth once it hears the gate: the
        # drive starts after that, so the summary gets every verdict.
        self.wait_in(
            a, "import rosgraph, sys; s = rosgraph.Master('/t').getSystemState()[1]; "
            "sys.exit(0 if any(t == '/sim_truth_0' and '/drive_summary' in n for t, n in s) else 1)",
            "drive_summary")
        self.sim = a.start("sim", os.path.join(lib, "radar_sim", "radar_sim"), [
            "_radars:=0", "_duration:=%g" % DURATION_S, "_chassis_rate:=%g" % CHASSIS_HZ, "_speed:=2.0",
            "_detection_probability:=0.7", "_calib_file_path:=" + self.test.calib
        ], a)

    def wait_in(self, host, probe, what, timeout_s=30.0, args=()):
        """Runs the Python `probe` on `host`, connected to this drive's master,
        until it succeeds."""
        env = dict(os.environ, ROS_MASTER_URI="http://%s:%d" % (self.a.address, PORT), ROS_IP=host.address)
        end = time.monotonic() + timeout_s
        while subprocess.run(["ip", "netns", "exec", host.ns, "/usr/bin/python3", "-c", probe] + list(args), env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > end:
                raise AssertionError("%s: %s did not come up" % (self.name, what))
            time.sleep(0.1)

    def first_line_time(self):
        v = self.gate_out.verdicts()
        return min(t for t, _ in v.values()) if v else None


def ranges(seqs):
    """"0-12 15-40": the runs of consecutive seqs."""
    out, seqs = [], sorted(seqs)
    for k in seqs:
        if out and k == out[-1][1] + 1:
            out[-1][1] = k
        else:
            out.append([k, k])
    return " ".join("%d-%d" % (a, b) for a, b in out)


def gate_links(host):
    """The connections that the gate opened to host A other than to the
    master (its subscriptions to the simulator's topics): (local port, remote
    port) of each."""

    def sockets(*state):
        for line in ns_run(host.ns, "ss", "-tnpH", *state).stdout.splitlines():
            f = line.split()
            if len(f) >= 5 and '"area_gate"' in f[-1]:
                yield int(f[-3].rsplit(":", 1)[1]), f[-2]

    servers = {port for port, _ in sockets("state", "listening")}  # its XMLRPC and TCPROS ports
    return {(port, peer) for port, peer in sockets("state", "established")
            if port not in servers and peer.startswith(HOST_A + ":") and peer != "%s:%d" % (HOST_A, PORT)}


def nft(host, rules):
    """Replaces host's filter table `two_hosts` by `rules` (None: removes it)."""
    ns_run(host.ns, "nft", "delete", "table", "inet", "two_hosts", check=False)
    if rules is not None:
        ns_run(host.ns, "nft", "add table inet two_hosts; "
               "add chain inet two_hosts in { type filter hook input priority 0 ; } ; "
               "add chain inet two_hosts out { type filter hook output priority 0 ; } ; " + rules)


class Test:
    def __init__(self):
        self.namespaces, self.processes, self.groups, self.failures = [], [], [], []
        self.tmp = tempfile.mkdtemp(prefix="two_hosts_")
        self.calib = os.path.join(SOURCE, "area_gate", "config", "radars.conf")

    def check(self, ok, message):
        if not ok:
            self.failures.append(message)
        return ok

    def veth(self, a, name_a, b, name_b):
        run("ip", "-n", a.ns, "link", "add", name_a, "type", "veth", "peer", "name", name_b, "netns", b.ns)
        ns_run(a.ns, "ip", "link", "set", "dev", name_a, "up")
        ns_run(b.ns, "ip", "link", "set", "dev", name_b, "up")

    def two_hosts(self, name):
        a, b = Host(self, name + "a", HOST_A), Host(self, name + "b", HOST_B)
        self.veth(a, "eth0", b, "eth0")
        for h in (a, b):
            ns_run(h.ns, "ip", "addr", "add", h.address + "/24", "dev", "eth0")
        return a, b

    def delayed_hosts(self, name):
        """A and B on a bridge of a third namespace; B's link passes wirefilter:
        B - brb - tap da - vde_switch - wirefilter - tap db - br0 - A."""
        a, b, n = Host(self, name + "a", HOST_A), Host(self, name + "b", HOST_B), Host(self, name + "n", None)
        self.veth(a, "eth0", n, "ha")
        self.veth(b, "eth0", n, "hb")
        for h in (a, b):
            ns_run(h.ns, "ip", "addr", "add", h.address + "/24", "dev", "eth0")
        for bridge, ports in (("br0", ("ha", "db")), ("brb", ("hb", "da"))):
            ns_run(n.ns, "ip", "link", "add", bridge, "type", "bridge")
            ns_run(n.ns, "ip", "link", "set", "dev", bridge, "up")
            for port in ports:
                if port.startswith("d"):
                    ns_run(n.ns, "ip", "tuntap", "add", "dev", port, "mode", "tap")
                ns_run(n.ns, "ip", "link", "set", "dev", port, "master", bridge)
                ns_run(n.ns, "ip", "link", "set", "dev", port, "up")
        sock, log = os.path.join(self.tmp, "vde_sock"), os.path.join(self.tmp, "vde")
        pidfile, group = log + ".pid", log + ".group"
        with open(log + "_switch.log", "w") as out:
            subprocess.run(["ip", "netns", "exec", n.ns, "vde_switch", "--daemon", "--hub", "--tap", "da", "--sock",
                            sock, "--pidfile", pidfile], stdin=subprocess.DEVNULL, stdout=out, stderr=out, check=True)
        self.wait_file(pidfile)
        self.groups.append(("pid", pidfile))
        with open(log + "_filter.log", "w") as out:
            subprocess.run(["ip", "netns", "exec", n.ns, "setsid", "-f", "sh", "-c",
                            'echo $$ > "$0"; sleep infinity | wirefilter -v "$1:tap://db" -d 30+10', group, sock],
                           stdin=subprocess.DEVNULL, stdout=out, stderr=out, check=True)
        self.wait_file(group)
        self.groups.append(("group", group))
        return a, b

    def wait_file(self, path, timeout_s=10.0):
        end = time.monotonic() + timeout_s
        while not (os.path.exists(path) and open(path).read().strip()):
            if time.monotonic() > end:
                raise AssertionError("%s was not written" % path)
            time.sleep(0.05)

    def cleanup(self):
        for p in self.processes:
            if p.poll() is None:
                p.send_signal(signal.SIGINT)
        end = time.monotonic() + 10
        for p in self.processes:
            try:
                p.wait(max(0.1, end - time.monotonic()))
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        ended = []
        for kind, path in self.groups:
            try:
                target = int(open(path).read().strip()) * (-1 if kind == "group" else 1)
                os.kill(target, signal.SIGTERM)
                ended.append(target)
            except (OSError, ValueError):
                pass
        end = time.monotonic() + 5
        for target in ended:  # gone before their namespace goes
            while time.monotonic() < end:
                try:
                    os.kill(target, 0)
                except OSError:
                    break
                time.sleep(0.05)
        for ns in self.namespaces:
            run("ip", "netns", "del", ns, check=False)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def main(self):
        started = time.monotonic()
        single = Host(self, "s", "127.0.0.1")
        drives = [Drive(self, "single", single, single)]
        drives.append(Drive(self, "plain", *self.two_hosts("p")))
        partition = Drive(self, "partition", *self.two_hosts("f"))
        drives.append(partition)
        drives.append(Drive(self, "delay", *self.delayed_hosts("d")))
        for d in drives:
            d.start()

        # Faults on the partition drive, timed from its first verdict line.
        while partition.first_line_time() is None:
            if time.monotonic() - started > 60:
                raise AssertionError("partition: no verdict line within 60 s:\n" + open(partition.gate.err_path).read())
            time.sleep(0.02)
        t0 = partition.first_line_time()
        drop = "add rule inet two_hosts in ip saddr %s drop ; add rule inet two_hosts out ip daddr %s drop" % (
            HOST_A, HOST_A)
        # Resets for every segment that host B sends to host A, so that each
        # connection breaks at its next acknowledgement; new connections are
        # dropped, not refused (roscpp gives up on a refused reconnection).
        reset = ("add rule inet two_hosts out ip daddr %s tcp flags & (syn | ack) == syn drop ; "
                 "add rule inet two_hosts out ip daddr %s meta l4proto tcp reject with tcp reset" % (HOST_A, HOST_A))
        for at, phases, kind in ((SHORT_AT_S, [(SHORT_S, drop)], "short"),
                                 (RESET_AT_S, [(RESET_PHASE_S, reset), (RESET_S - RESET_PHASE_S, drop)], "reset")):
            time.sleep(max(0.0, t0 + at - time.monotonic()))
            if kind == "reset":
                partition.links_before = gate_links(partition.b)
            start = time.monotonic()
            for length, rules in phases:
                nft(partition.b, rules)
                time.sleep(length)
            nft(partition.b, None)
            partition.faults.append((start, time.monotonic(), kind))

        time.sleep(COMEBACK_S / 2)
        partition.links_after = gate_links(partition.b)
        for d in drives:
            left = DEADLINE_S - (time.monotonic() - started)
            try:
                self.check(d.summary.wait(max(1.0, left)) == 0, "%s: drive_summary ended with an error" % d.name)
            except subprocess.TimeoutExpired:
                raise AssertionError("%s: drive_summary did not end in time" % d.name)
            d.summary_out.thread.join(5)
            self.check(d.gate.poll() is None, "%s: the gate did not keep running:\n%s" %
                       (d.name, open(d.gate.err_path).read()))
        time.sleep(0.5)  # the gates' last lines
        self.compare(drives)

    def compare(self, drives):
        reference = {k: line for k, (_, line) in drives[0].gate_out.verdicts().items()}
        frames = int(round(DURATION_S / FRAME_S)) + 1
        self.check(len(reference) >= frames - 1, "single: %d verdict lines of %d frames" % (len(reference), frames))
        for d in drives:
            got = d.gate_out.verdicts()
            self.check_summary(d, got)
            if d.faults:
                self.check_partitions(d, got, reference)
                continue
            missing = sorted(set(reference) - set(got))
            differ = [k for k in sorted(set(reference) & set(got)) if got[k][1] != reference[k]]
            self.check(not missing, "%s: no line for the frames %s" % (d.name, missing[:20]))
            self.check(not differ, "%s: lines differ from the single host's, e.g. %s" %
                       (d.name, ["%s | %s" % (got[k][1], reference[k]) for k in differ[:5]]))
            print("%s: %d lines, equal to the single host's" % (d.name, len(got)))

    def check_summary(self, d, got):
        """drive_summary's row counts the printed lines and their seq gaps."""
        row = [l.split() for _, l in d.summary_out.lines if l.startswith("Radar_point_0 ")]
        if not self.check(len(row) == 1, "%s: no summary row:\n%s" % (d.name, d.summary_out.lines)):
            return
        seqs = sorted(got)
        gaps = sum(1 for p, q in zip(seqs, seqs[1:]) if q > p + 1)
        missed = sum(q - p - 1 for p, q in zip(seqs, seqs[1:]) if q > p + 1)
        self.check(row[0][1] == str(len(got)) and row[0][8] == str(gaps) and row[0][9] == str(missed),
                   "%s: summary row %s for %d lines with %d gaps of %d frames" % (d.name, row[0], len(got), gaps,
                                                                                 missed))
        d.summary_row = row[0]

    def check_partitions(self, d, got, reference):
        t_first, k_first = min((t, k) for k, (t, _) in got.items())

        def published(k):  # wall time at which frame k was published
            return t_first + (k - k_first) * FRAME_S

        (s0, s1, _), (r0, r1, _) = d.faults
        margin = 2 * FRAME_S
        windows = [(s0 - margin, s1 + margin), (r0 - margin, r1 + margin)]
        outside = [k for k in reference if not any(lo <= published(k) <= hi for lo, hi in windows)]
        # After the resets, frames are lost until the subscriptions are back.
        back = min((k for k in got if published(k) > r1), default=None)
        if not self.check(back is not None, "%s: no line after the resets: the subscriptions did not come back "
                          "(frames seen: %s; partitions at frames %d-%d and %d-%d)\n%s" %
                          (d.name, ranges(got), (s0 - t_first) / FRAME_S, (s1 - t_first) / FRAME_S,
                           (r0 - t_first) / FRAME_S, (r1 - t_first) / FRAME_S, open(d.gate.err_path).read()[-3000:])):
            return
        # The gate's subscriptions are new connections to the simulator.
        self.check(d.links_before and d.links_after and not d.links_before & d.links_after,
                   "%s: the gate's connections to host A before the resets %s and after them %s" %
                   (d.name, sorted(d.links_before), sorted(d.links_after)))
        self.check(got[back][0] <= r1 + COMEBACK_S, "%s: the first line after the resets came %.1f s after the heal" %
                   (d.name, got[back][0] - r1))
        lost = [k for k in outside if k not in got and not (r1 < published(k) and k < back)]
        self.check(not lost, "%s: verdicts lost outside the partitions: %s (frames seen: %s; partitions at frames "
                   "%d-%d and %d-%d)\n%s" % (d.name, lost[:20], ranges(got), (s0 - t_first) / FRAME_S,
                                             (s1 - t_first) / FRAME_S, (r0 - t_first) / FRAME_S,
                                             (r1 - t_first) / FRAME_S, open(d.gate.err_path).read()[-2000:]))

        after_short = [k for k in got if published(k) > s1]
        resumed = min(got[k][0] for k in after_short) if after_short else None
        self.check(resumed is not None and resumed <= s1 + RESUME_S,
                   "%s: the lines resumed %s after the short partition" %
                   (d.name, "never" if resumed is None else "%.1f s" % (resumed - s1)))

        def settled(k):
            return (k < k_first + (s0 - t_first) / FRAME_S or
                    (published(k) > s1 + SETTLE_FRAMES * FRAME_S and published(k) < r0 - margin) or
                    k >= back + SETTLE_FRAMES)

        compared = [k for k in sorted(reference) if settled(k)]
        differ = [k for k in compared if k in got and got[k][1] != reference[k]]
        self.check(not differ, "%s: lines differ from the single host's after settling: %s" %
                   (d.name, ["%s | %s" % (got[k][1], reference[k]) for k in differ[:5]]))
        self.check(int(d.summary_row[8]) >= 1, "%s: the summary counts no seq gap: %s" % (d.name, d.summary_row))
        print("%s: %d lines; short partition %.1f s, lines resumed %.1f s after it; resets %.1f s, lines back "
              "%.1f s after them; %d lines equal to the single host's; summary: %s seq gap(s), %s frames missed" %
              (d.name, len(got), s1 - s0, resumed - s1, r1 - r0, got[back][0] - r1, len(compared) - len(differ),
               d.summary_row[8], d.summary_row[9]))


def allowed():
    """Whether this machine lets the test make network namespaces."""
    probe = PREFIX + "probe"
    if os.geteuid() != 0 or not shutil.which("ip"):
        return False
    if run("ip", "netns", "add", probe, check=False).returncode != 0:
        return False
    run("ip", "netns", "del", probe, check=False)
    return True


def main():
    if not allowed():
        print("SKIPPED: this machine does not allow network namespaces (needs root and ip netns)")
        return SKIP
    for tool in ("nft", "vde_switch", "wirefilter"):
        if not shutil.which(tool):
            print("%s is missing: tools/setup.sh installs nftables and vde2" % tool)
            return 1
    test = Test()
    # SIGTERM (a test runner giving up) ends the test through its clean-up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("two_hosts: ended by SIGTERM; its namespaces are removed"))
    try:
        test.main()
    except AssertionError as e:
        test.failures.append(str(e))
    except subprocess.CalledProcessError as e:
        test.failures.append("%s: %s" % (" ".join(e.cmd), e.output))
    finally:
        test.cleanup()
    for f in test.failures:
        print("FAILED: " + f)
    return 1 if test.failures else 0


if __name__ == "__main__":
    sys.exit(main())
