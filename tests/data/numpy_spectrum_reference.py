"""Reference windows and spectra from NumPy and SciPy for the model tests.

Usage: numpy_spectrum_reference.py <manifest>

Each manifest line is a job; paths are files of little-endian float64:
  table <window> <out>                          the 65536-point window
  window <window> <N> <out>                     every (65536/N)-th value, summing to 1
  real_db <window> <N> <rate> <in> <out>        frequencies then levels, N/2 each
  real_mag <window> <N> <rate> <in> <out>       frequencies then magnitudes, N/2 each
  complex_mag <window> <N> <rate> <i> <q> <out> frequencies then magnitudes, N each,
                                                from -(N//2) * rate / N upwards
Window indexes: 0 rectangular, 1 Blackman, 2 Hanning, 3 Hamming; others flat.
"""
import sys

import numpy as np
from scipy.signal import windows

TABLE_LENGTH = 65536


def table(index):
    makers = {0: windows.boxcar, 1: windows.blackman, 2: windows.hann, 3: windows.hamming}
    if index not in makers:
        return np.ones(TABLE_LENGTH)
    return makers[index](TABLE_LENGTH, sym=True)


def window(index, n):
    w = table(index)[:: TABLE_LENGTH // n][:n]
    return w / w.sum()


def read(path):
    return np.fromfile(path, dtype="<f8")


def write(path, *arrays):
    np.concatenate(arrays).astype("<f8").tofile(path)


def main(manifest):
    with open(manifest) as jobs:
        for line in jobs:
            job = line.split()
            if not job:
                continue
            kind, index = job[0], int(job[1])
            if kind == "table":
                write(job[2], table(index))
                continue
            n = int(job[2])
            if kind == "window":
                write(job[3], window(index, n))
                continue
            rate = float(job[3])
            h = n // 2
            if kind in ("real_db", "real_mag"):
                x = read(job[4])
                spectrum = np.abs(np.fft.rfft(x[:n] * window(index, n)))[:h]
                frequencies = np.fft.rfftfreq(n, 1.0 / rate)[:h]
                if kind == "real_db":
                    levels = 20 * np.log10(np.maximum(1e-15, spectrum))
                    span = max(1e-15, np.ptp(x))
                    offset = 20 * np.log10(span / (2 * np.sqrt(2)))
                    spectrum = levels - levels.max() + offset
                write(job[5], frequencies, spectrum)
            elif kind == "complex_mag":
                z = (read(job[4]) + 1j * read(job[5]))[:n]
                spectrum = np.abs(np.fft.fftshift(np.fft.fft(z * window(index, n))))
                frequencies = np.fft.fftshift(np.fft.fftfreq(n, 1.0 / rate))
                write(job[6], frequencies, spectrum)
            else:
                raise SystemExit("unknown job " + kind)


if __name__ == "__main__":
    main(sys.argv[1])
