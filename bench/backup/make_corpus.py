#!/usr/bin/env python3
"""Writes the benchmark corpus: half text-like, half random bytes, as many
small files and a few large ones.

usage: make_corpus.py FOLDER MEBIBYTES
"""
import os
import random
import sys

WORDS = ("igreja membro dizimo oferta culto batismo congregacao pastor tesouraria "
         "recibo cartao endereco telefone cidade estado janeiro fevereiro marco "
         "abril maio junho julho agosto setembro outubro novembro dezembro "
         "the of and to in is that for it as with was on be by this are from").split()


def text_pool(size: int, rng: random.Random) -> bytes:
    out = []
    total = 0
    while total < size:
        line = " ".join(rng.choices(WORDS, k=rng.randint(4, 14))) + f" {rng.randint(0, 99999)}\n"
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def main() -> None:
    folder, mebibytes = sys.argv[1], int(sys.argv[2])
    rng = random.Random(2024)
    pool = text_pool(16 << 20, rng)
    budget = {"text": (mebibytes << 20) // 2, "noise": (mebibytes << 20) // 2}
    index = 0
    for kind in ("text", "noise"):
        remaining = budget[kind]
        # A quarter in a few large files, the rest in many small ones.
        large = remaining // 4
        plan = []
        while large > 0:
            n = min(large, 16 << 20)
            plan.append(n)
            large -= n
        small = remaining - sum(plan)
        while small > 0:
            n = min(small, rng.randint(1 << 10, 96 << 10))
            plan.append(n)
            small -= n
        for size in plan:
            sub = os.path.join(folder, kind, f"d{index % 37:02d}")
            os.makedirs(sub, exist_ok=True)
            path = os.path.join(sub, f"f{index:06d}.{'txt' if kind == 'text' else 'bin'}")
            with open(path, "wb") as f:
                if kind == "text":
                    start = rng.randrange(0, len(pool) - min(size, len(pool)) + 1)
                    data = pool[start:start + size]
                    while len(data) < size:
                        data += pool[:size - len(data)]
                    f.write(data)
                else:
                    f.write(os.urandom(size))
            index += 1


if __name__ == "__main__":
    main()
