/*
 * Compares window coefficients, stored window tables and spectra from lock_in_math with results
 * computed by a Python script. Each test first queues jobs in a reference_run, which writes sample
 * files and collects manifest lines, then runs the script once over all of them and reads the
 * outputs back as raw doubles. Inputs are generated from fixed seeds, so both sides see the same
 * samples on every run. The outputs exist only after run() and vanish with the reference_run, so
 * reading has to happen in between.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/lock_in_math.h"

// Windows and spectra checked against NumPy and SciPy: the reference script
// gets the same samples as files and computes everything itself.

namespace {

struct reference_run {
    QTemporaryDir dir;
    QString manifest_text;
    // Shared by input and output names, so no two files in the folder get the same number.
    int files = 0;

    QString path(const QString &name) { return dir.filePath(name); }

    // Stores the samples as bare native doubles with no header; a reader has to get the count from
    // the file size.
    QString write_samples(const QVector<double> &x)
    {
        const QString name = path(QStringLiteral("in_%1.bin").arg(files++));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char *>(x.constData()), qint64(x.size()) * qint64(sizeof(double)));
        return name;
    }

    // Queues one job and returns the path where its result will appear. The output path goes last
    // on the manifest line, after the job's own space-separated fields.
    QString job(const QString &line)
    {
        const QString out = path(QStringLiteral("out_%1.bin").arg(files++));
        manifest_text += line + QLatin1Char(' ') + out + QLatin1Char('\n');
        return out;
    }

    // Runs the script over every job; empty on success, else what went wrong.
    QString run()
    {
        const QString manifest = path(QStringLiteral("manifest.txt"));
        QFile file(manifest);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return QStringLiteral("cannot write the manifest");
        file.write(manifest_text.toLatin1());
        // The script opens the manifest by name, so the buffered text has to be on disk before it
        // starts.
        file.close();
        QProcess python;
        python.start(QStringLiteral(LOCKIN_REFERENCE_PYTHON),
                     {QStringLiteral(LOCKIN_TEST_DATA_DIR "/numpy_spectrum_reference.py"), manifest});
        // The wait is false when the interpreter cannot start or takes over three minutes. A crash
        // and a nonzero exit are tested separately, since an exit code means little after a crash.
        if (!python.waitForFinished(180000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            return QStringLiteral("%1 failed: %2 %3")
                .arg(QStringLiteral(LOCKIN_REFERENCE_PYTHON), python.errorString(),
                     QString::fromLocal8Bit(python.readAllStandardError()));
        return {};
    }
};

QVector<double> read_doubles(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Sized in whole doubles; the copy below uses this size, so a few stray bytes at the end are
    // left out and not read past the vector.
    QVector<double> v(bytes.size() / int(sizeof(double)));
    std::memcpy(v.data(), bytes.constData(), size_t(v.size()) * sizeof(double));
    return v;
}

// Deterministic noise in [-1, 1).
struct noise {
    // Starts as the seed and is the whole state: equal seeds repeat the same sequence.
    quint64 state;
    double next()
    {
        // A linear congruential step whose modulus 2^64 comes from unsigned wraparound.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits, which a double holds exactly. Dividing by 2^52 gives 0 up to
        // just below 2, and subtracting 1 centres the range on zero.
        return double(state >> 11) / double(1ull << 52) - 1.0;
    }
};

// Builds DC plus noise plus sines. Each tone is a pair of frequency, in the unit of rate, and
// amplitude; all start at a phase of 0.7 rad.
QVector<double> signal(int count, double rate, const std::vector<std::pair<double, double>> &tones, double dc,
                       double noise_level, quint64 seed)
{
    noise n{seed};
    QVector<double> x(count);
    for (int k = 0; k < count; ++k) {
        double v = dc + noise_level * n.next();
        for (const auto &tone : tones)
            v += tone.second * std::sin(2.0 * M_PI * tone.first * k / rate + 0.7);
        x[k] = v;
    }
    return x;
}

// |got - want| <= relative * |want|, element by element.
void expect_close(const QVector<double> &got, const QVector<double> &want, double relative, const char *what)
{
    // A fatal assertion leaves this helper but not the calling test, which goes on with its next
    // comparison.
    ASSERT_EQ(got.size(), want.size()) << what;
    int reported = 0;
    for (int k = 0; k < got.size(); ++k) {
        const double allowed = relative * std::fabs(want[k]);
        // Written as a negated <= so that NaN fails too. Where want is 0 the allowance is 0 and
        // the match must be exact. At most five elements are reported per call, enough to see the
        // pattern.
        if (!(std::fabs(got[k] - want[k]) <= allowed) && reported++ < 5)
            ADD_FAILURE() << what << " [" << k << "]: " << got[k] << " vs " << want[k];
    }
}

} // namespace

TEST(numpy_reference, windows_and_tables_match_scipy)
{
    const lock_in_math math(true);
    reference_run ref;
    ASSERT_TRUE(ref.dir.isValid());
    struct window_job {
        int window;
        unsigned N;
        QString out;
    };
    QVector<window_job> jobs;
    QVector<QString> tables;
    for (int window = 0; window < lock_in_math::window_count; ++window) {
        // Appended in window order, so tables can later be indexed by window number.
        tables.append(ref.job(QStringLiteral("table %1").arg(window)));
        for (const unsigned N : {4096u, 8192u, 16384u, 32768u, 65536u})
            jobs.append({window, N, ref.job(QStringLiteral("window %1 %2").arg(window).arg(N))});
    }
    const QString failure = ref.run();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // The stored tables, value by value, against SciPy's symmetric windows.
    const char *const names[] = {"Rectangular", "Blackman", "Hanning", "Hamming"};
    // The window number also indexes names, so the order of the names has to follow the window
    // constants.
    for (int window = 0; window < lock_in_math::window_count; ++window) {
        QFile file(QStringLiteral(":/constant/constant/%1_Coefficient_65536.txt").arg(QLatin1String(names[window])));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QVector<double> want = read_doubles(tables[window]);
        // Fatal, because the loop below indexes want up to 65535.
        ASSERT_EQ(want.size(), 65536);
        for (int n = 0; n < 65536; ++n) {
            const double got = file.readLine().trimmed().toDouble();
            ASSERT_NEAR(got, want[n], 1e-12) << names[window] << " line " << n;
        }
    }
    for (const window_job &job : jobs) {
        SCOPED_TRACE(testing::Message() << "window " << job.window << " N " << job.N);
        const QVector<double> got = math.window_coefficients(job.N, job.window);
        const QVector<double> want = read_doubles(job.out);
        ASSERT_EQ(got.size(), want.size());
        // The tolerance follows the largest coefficient, since a relative bound on each element
        // would be far too strict near the edges, where tapered windows approach zero.
        const double scale = *std::max_element(want.cbegin(), want.cend());
        for (int k = 0; k < got.size(); ++k)
            ASSERT_NEAR(got[k], want[k], 1e-12 * scale) << k;
    }
}

TEST(numpy_reference, spectra_match_numpy_fft)
{
    const lock_in_math math(true);
    reference_run ref;
    ASSERT_TRUE(ref.dir.isValid());
    struct spectrum_job {
        const char *what;
        lock_in_math::spectrum_result got;
        QString out;
    };
    QVector<spectrum_job> jobs;
    // Computes our spectrum at once and queues the matching script job; the comparison waits until
    // the script has run. The rate is written with 17 significant digits, enough for the script to
    // recover the identical double.
    auto real = [&](const char *what, const char *kind, int window, unsigned N, double rate, const QVector<double> &x) {
        const QString in = ref.write_samples(x);
        const QString out = ref.job(QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(kind)).arg(window).arg(N).arg(rate, 0, 'g', 17).arg(in));
        // Wrapped in QByteArray because comparing two char pointers would compare addresses.
        const bool db = QByteArray(kind) == "real_db";
        jobs.append({what, db ? math.real_spectrum_db(x, N, rate, window) : math.real_spectrum_magnitude(x, N, rate, window), out});
    };
    auto complex = [&](const char *what, int window, int N, double rate, const QVector<double> &i,
                       const QVector<double> &q) {
        const QString in_i = ref.write_samples(i);
        const QString in_q = ref.write_samples(q);
        const QString out = ref.job(
            QStringLiteral("complex_mag %1 %2 %3 %4 %5").arg(window).arg(N).arg(rate, 0, 'g', 17).arg(in_i, in_q));
        jobs.append({what, math.complex_spectrum_magnitude(i, q, N, rate, window), out});
    };

    // The dB spectrum's span counts samples past N too: the vectors run longer.
    real("dB, Hanning, off-bin tone over DC", "real_db", lock_in_math::hanning_window, 4096, 48000.0,
         signal(4196, 48000.0, {{1234.5, 0.8}}, 0.3, 0.01, 1));
    real("dB, Blackman, two tones", "real_db", lock_in_math::blackman_window, 16384, 1.0e6,
         signal(16384, 1.0e6, {{10e3, 1.0}, {123.4e3, 1e-3}}, 0.0, 1e-4, 2));
    real("dB, Hamming, 65536 points", "real_db", lock_in_math::hamming_window, 65536, 2.5e6,
         signal(65536, 2.5e6, {{77e3, 0.05}, {250e3, 0.02}}, -0.1, 0.002, 3));
    real("dB, rectangular, noise", "real_db", lock_in_math::rectangular_window, 8192, 100.0,
         signal(8200, 100.0, {}, 0.0, 1.0, 4));
    // 31.25 Hz is exactly bin 1024 here: 31.25 * 32768 / 1000.
    real("magnitude, Hanning", "real_mag", lock_in_math::hanning_window, 32768, 1.0e3,
         signal(32768, 1.0e3, {{31.25, 2.0}}, 1.5, 0.01, 5));
    real("magnitude, Blackman", "real_mag", lock_in_math::blackman_window, 4096, 1.0e3,
         signal(4096, 1.0e3, {{7.0, 0.1}}, 0.0, 0.05, 6));
    complex("complex, Blackman", lock_in_math::blackman_window, 4096, 1.0e4,
            signal(4096, 1.0e4, {{-3e3 / 4, 0.4}}, 0.05, 0.02, 7), signal(4096, 1.0e4, {{3e3 / 4, 0.4}}, 0.0, 0.02, 8));
    complex("complex, Hamming", lock_in_math::hamming_window, 8192, 2.0e3,
            signal(8192, 2.0e3, {{100.0, 1.0}}, 0.0, 0.1, 9), signal(8192, 2.0e3, {{130.0, 0.2}}, 0.1, 0.1, 10));
    // 1001 is 7 * 11 * 13, so this length has no factor of two and no bin at exactly half the
    // rate. With the rate equal to the length, bins are 1 apart and the tones sit on bins.
    complex("complex, odd length", lock_in_math::rectangular_window, 1001, 1001.0,
            signal(1001, 1001.0, {{50.0, 1.0}}, 0.0, 0.1, 11), signal(1001, 1001.0, {{-50.0, 1.0}}, 0.0, 0.1, 12));

    const QString failure = ref.run();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const spectrum_job &job : jobs) {
        const QVector<double> want = read_doubles(job.out);
        // The script's file holds two equally long vectors end to end, matching first and second
        // of our result.
        const int n = want.size() / 2;
        // Without this, a missing output file and an empty result of our own would compare as
        // equal.
        ASSERT_GT(n, 0) << job.what;
        expect_close(job.got.first, want.mid(0, n), 1e-12, job.what);
        // Takes everything from n on, so a file with an odd number of values fails the size check.
        // This half gets the wider bound, 1e-9 against 1e-12.
        expect_close(job.got.second, want.mid(n), 1e-9, job.what);
    }
}
