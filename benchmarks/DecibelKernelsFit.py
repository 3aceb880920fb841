# Fits the polynomials of the decibel kernels (source/engine/dsp/DecibelKernelsBody.h) with
# mpmath's Chebyshev fit (near-minimax) and prints them as C++ hex-float literals, highest
# degree first, with their errors. After changing one, run QuellmarkKernelCheck.
#
#   python3 benchmarks/DecibelKernelsFit.py     (needs python3-mpmath)
from mpmath import mp, mpf, chebyfit, atanh, sqrt, exp, log

mp.dps = 50

def q(z):
    # (atanh (s) / s - 1) / z with z = s^2: log (1 + f) = 2s + 2s z q (z), s = f / (2 + f).
    if z == 0:
        return mpf(1) / 3
    s = sqrt(z)
    return (atanh(s) / s - 1) / z

def show(name, coefficients, error):
    print(f"// {name}: max error 2^{float(log(error, 2)):.1f}")
    print("{ " + ", ".join(float(c).hex() for c in coefficients) + " }")

s_max = (sqrt(2) - 1) / (sqrt(2) + 1) * mpf('1.0001')
z_max = s_max ** 2
coefficients, error = chebyfit(q, [0, z_max], 5, error=True)
show("q on [0, %s]" % mp.nstr(z_max, 6), coefficients, error)

r_max = log(2) / 2 * mpf('1.0001')
coefficients, error = chebyfit(exp, [-r_max, r_max], 10, error=True)
show("exp on [-%s, %s]" % (mp.nstr(r_max, 6), mp.nstr(r_max, 6)), coefficients, error)
