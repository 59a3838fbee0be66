// Writes the four window-coefficient tables that the spectrum math reads from
// the resources, 65536 points each, and the same windows over 32768 and 4096
// points.
//
// Usage: window_table_generator <output directory>
//
// Each table has one value per line, printed in fixed notation with 20
// decimals and ended by CR LF (24 bytes a line). The windows are symmetric
// over M = length - 1: w(n) = w(M - n).

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int table_lengths[] = {65536, 32768, 4096};
constexpr double pi = 3.14159265358979323846;

double rectangular(int, double) { return 1.0; }
double hanning(int n, double M) { return 0.5 - 0.5 * std::cos(2.0 * pi * n / M); }
double hamming(int n, double M) { return 0.54 - 0.46 * std::cos(2.0 * pi * n / M); }
double blackman(int n, double M)
{
    return 0.42 - 0.5 * std::cos(2.0 * pi * n / M) + 0.08 * std::cos(4.0 * pi * n / M);
}

bool write_table(const std::string &path, int length, double (*w)(int, double))
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const double M = length - 1;
    for (int n = 0; n < length; ++n) {
        double v = w(n, M);
        // Blackman's ends come out a few 1e-17 below zero; the tables hold no
        // negative coefficient.
        if (v < 0.0)
            v = 0.0;
        std::fprintf(f, "%.20f\r\n", v);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char *name;
        double (*w)(int, double);
    } tables[] = {
        {"Rectangular", rectangular},
        {"Blackman", blackman},
        {"Hanning", hanning},
        {"Hamming", hamming},
    };
    for (const int length : table_lengths) {
        for (const auto &t : tables) {
            const std::string path = dir + "/" + t.name + "_Coefficient_" + std::to_string(length) + ".txt";
            if (!write_table(path, length, t.w)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
