#!/usr/bin/env python3
"""Splits a null IL start's instructions between the plug-in, the host stand-ins and the null IL.

Takes two callgrind profiles of the same start on the same ports, one with SCALE times the interfaces of
the other (`bench_start` StartToResolved/1024 and /16384 on 64 ports: SCALE 16), and prints for each owner
the instructions fixed per port, those that each interface adds, and the fixed ones counted in interfaces. A function belongs to the owner of
its namespace or, for the plug-in's free functions, of its source file; the standard library's, the C
library's and the allocator's instructions go to whoever called them, in proportion to each caller's share.

    bench/tools/cost_by_owner.py --ports 64 --scale 16 --interfaces 1024 small.out large.out
"""

import argparse
import collections
import re

HOST_PREFIXES = ("wynrpc::", "zel::framework::", "zel::core::", "zel::common::", "zel::l2l3", "fastdelegate::")
PLUGIN_PREFIXES = ("zel::arp::", "il_values::", "learning_1_bll::")
# The null IL reads only the head of a request, with the codec's head reader.
NULL_IL_PREFIXES = ("zel::bench::", "wynrpc::ReadWireHead")
RETURN_TYPE = re.compile(r"^(?:void|bool|unsigned int|int|unsigned long|auto) ")
NAMED = re.compile(r"^(c?f[nlie])=\((\d+)\)(?: (.*))?$")
COST = re.compile(r"^(?:[+-]?\d+|\*) (\d+)$")


class Profile:
    """A callgrind output file: each function's own instructions and the inclusive cost of every call."""

    def __init__(self, path):
        self.own = collections.Counter()
        self.callers = collections.defaultdict(collections.Counter)  # callee -> caller -> inclusive
        self.names = {}  # function id -> (name, file)
        files = {}
        current_file = function = callee = None
        call_follows = False
        with open(path) as lines:
            for line in lines:
                line = line.rstrip("\n")
                named = NAMED.match(line)
                if named:
                    kind, ident, text = named.groups()
                    if kind in ("fl", "fi", "fe", "cfl", "cfi"):
                        if text:
                            files[ident] = text
                        if kind == "fl":
                            current_file = files[ident]
                    elif kind == "fn":
                        self._name(ident, text, current_file)
                        function = ident
                    else:
                        self._name(ident, text, None)
                        callee = ident
                    continue
                if line.startswith("calls="):
                    call_follows = True
                    continue
                cost = COST.match(line)
                if cost and function:
                    if call_follows:
                        self.callers[callee][function] += int(cost.group(1))
                        call_follows = False
                    else:
                        self.own[function] += int(cost.group(1))

    def _name(self, ident, text, file):
        known = self.names.get(ident)
        if text:
            self.names[ident] = (text, file)
        elif known and known[1] is None and file is not None:
            self.names[ident] = (known[0], file)

    def owner(self, ident):
        name, file = self.names.get(ident, ("?", None))
        name = RETURN_TYPE.sub("", name)
        if name.startswith(NULL_IL_PREFIXES):
            return "null IL"
        if name.startswith(PLUGIN_PREFIXES) or (file and "/arp/" in file and not name.startswith("std::")):
            return "plug-in"
        if name.startswith(HOST_PREFIXES):
            return "host"
        return None

    def by_owner(self):
        totals = collections.Counter()

        def charge(ident, cost, depth=0):
            owner = self.owner(ident)
            callers = self.callers.get(ident)
            if owner or not callers or depth > 64:
                totals[owner or "unattributed"] += cost
                return
            calls = sum(callers.values())
            for caller, share in callers.items():
                charge(caller, cost * share / calls, depth + 1)

        for ident, cost in self.own.items():
            charge(ident, cost)
        return totals


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ports", type=int, required=True)
    parser.add_argument("--scale", type=int, required=True, help="the large run's interfaces over the small's")
    parser.add_argument("--interfaces", type=int, required=True, help="interfaces of the small run")
    parser.add_argument("small")
    parser.add_argument("large")
    args = parser.parse_args()
    small, large = Profile(args.small).by_owner(), Profile(args.large).by_owner()
    # small = ports * fixed + n * added, large = ports * fixed + scale * n * added
    print(f"{'owner':14} {'fixed a port':>12} {'an interface':>12} {'fixed in interfaces':>19}")
    for owner in sorted(set(small) | set(large)):
        fixed = (args.scale * small[owner] - large[owner]) / (args.ports * (args.scale - 1))
        added = (large[owner] - small[owner]) / ((args.scale - 1) * args.interfaces)
        share = f"{fixed / added:19.1f}" if added >= 1 else f"{'-':>19}"
        print(f"{owner:14} {round(fixed):12d} {round(added):12d} {share}")


if __name__ == "__main__":
    main()
