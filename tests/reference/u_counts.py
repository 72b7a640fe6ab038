#!/usr/bin/env python3
"""The exact null distribution of the Mann-Whitney U for untied samples of m
and n values, counted in Python's exact integers from the generating function
prod over i = 1..m of (1 - q^(n + i)) / (1 - q^i), and the P values of the U
values given on the command line: two-sided (a U at least as far from mn / 2),
P(U <= u) and P(U >= u), each as a fraction of C(m + n, m) printed as a float.

    tests/reference/u_counts.py 300 300 0 1 20000 43000 44900 45000
"""
import sys
from fractions import Fraction
from math import comb


def counts(m, n):
    c = [1]
    for i in range(1, m + 1):
        degree = i * n
        d = c + [0] * (degree + 1 - len(c))
        for s in range(i, degree + 1):  # divided by (1 - q^i)
            d[s] += d[s - i]
        for s in range(degree, n + i - 1, -1):  # times (1 - q^(n + i))
            d[s] -= d[s - n - i]
        c = d[: degree + 1]
    assert sum(c) == comb(m + n, m) and min(c) > 0
    return c


def main():
    m, n = int(sys.argv[1]), int(sys.argv[2])
    c = counts(m, n)
    total = comb(m + n, m)
    for u in map(int, sys.argv[3:]):
        far = sum(v for k, v in enumerate(c) if abs(2 * k - m * n) >= abs(2 * u - m * n))
        print(u, float(Fraction(far, total)), float(Fraction(sum(c[: u + 1]), total)),
              float(Fraction(sum(c[u:]), total)))


if __name__ == "__main__":
    main()
