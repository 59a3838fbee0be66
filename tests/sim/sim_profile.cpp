/*
 * Turns a model name and its capability JSON into the clocks, channel counts and identity text
 * that the simulation runs with. The model name picks the frame family first, because the
 * demodulator limit applied later depends on it. Absent values keep a default, so a sparse JSON
 * object still loads.
 */
#include "tests/sim/sim_profile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

int section_count(const QJsonObject& lock_in, const char* section, int fallback, int max)
{
    const QJsonValue v = lock_in.value(section).toObject().value("Channel");
    // A missing or non-numeric Channel gives the fallback; a number is clamped, so 12 with a max
    // of 8 gives 8 and -1 gives 0.
    return v.isDouble() ? std::clamp(v.toInt(), 0, max) : fallback;
}

double clock_value(const QJsonValue& v, double fallback)
{
    // A clock may be a plain number or an object with a Value; anything else reads as 0 and so
    // takes the fallback.
    const double hz = v.isObject() ? v.toObject().value("Value").toDouble() : v.toDouble();
    return hz > 0 ? hz : fallback;
}

} // namespace

bool sim_profile::load(const QString& model_id, const QString& json_path, QString& error)
{
    model = model_id;
    six_demod_family = model == "VA2041" || model == "ZA2042";
    serial_number = model + "0001";
    QFile file(json_path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + json_path;
        return false;
    }
    json = file.readAll().trimmed();
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !doc.isObject()) {
        error = json_path + " is not a JSON object: " + parse_error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    dds_clock_hz = clock_value(root.value("DDS Clk"), dds_clock_hz);
    xy_clock_hz = clock_value(root.value("DMA_XY_CLK"), xy_clock_hz);
    adc_clock_hz = clock_value(root.value("DMA_ADC_CLK"), adc_clock_hz);
    const QJsonObject lock_in = root.value("lock_in").toObject();
    using S = sim_instrument_state;
    counts.inputs = section_count(lock_in, "Signal Inputs", 2, S::max_inputs);
    counts.ref_inputs = section_count(lock_in, "Ref Inputs", 2, S::max_oscillators);
    counts.oscillators = section_count(lock_in, "Oscillators", 2, S::max_oscillators);
    // The family limit applies on top of the array limit, so a JSON count of 8 on a
    // six-demodulator model never gives more than 6.
    counts.demods = std::min(section_count(lock_in, "Demodulators", demods(), S::max_demods), demods());
    counts.sines = section_count(lock_in, "Sine Out", 2, S::max_sines);
    const auto top_count = [&root](const char* name, int max) {
        const QJsonValue v = root.value(name).toObject().value("Channel");
        return v.isDouble() ? std::clamp(v.toInt(), 0, max) : max;
    };
    counts.ch_outputs = top_count("CHOUT", S::max_outputs);
    counts.aux_outputs = top_count("AUX", S::max_outputs);
    counts.pids = top_count("PID", S::max_pids);
    return true;
}

QString sim_profile::identity(bool second) const
{
    const QString serial = second ? model + "0002" : serial_number;
    return QString("Simulated %1 Ver:%2 SN:%3").arg(model, version, serial);
}
