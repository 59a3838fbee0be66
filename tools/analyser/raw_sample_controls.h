#pragma once

#include "model/device_state_store.h"
#include "model/option_index_map.h"
#include "model/page_value_rule.h"
#include "toolkit/read_back_filter.h"
#include "tools/analyser/blocks_after_command.h"
#include "tools/analyser/raw_sample_capture.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;

// The rate, length and source boxes of the raw-sample stream, which the
// oscilloscope and FFT panels share: what the boxes show, the commands of the
// user's choices ("OSSI" rate divider, "OSDL" length, "OSRC" source) and the
// read-back of what the instrument reports. Instrument indexes are kept
// throughout: sources named "empty" get no row, yet every row keeps the
// instrument's index, and a reported index outside the list is ignored.
class raw_sample_controls
{
public:
    struct lists {
        QStringList rates_h; // rates of the signal-input sources, highest first ("4 MHz")
        QStringList rates_l; // rates of the sources whose name holds "Auxin"
        QStringList lengths; // points shown; the instrument counts twice as many
        QStringList sources;
    };

    raw_sample_controls(QComboBox *rate_box, QComboBox *length_box, QComboBox *source_box, const lists &options,
                        double clock_hz);

    // The boxes get their items (the rate box the signal-input rates) with
    // their signals blocked.
    void fill();

    // Quiet setters: each shows the value, emitting nothing.
    // The rate row shown is the listed rate of the divider (the one whose
    // command sets it, or whose text gives its rate to the digits written);
    // a rate the list lacks gets a row of its own, in its place by rate,
    // until the next divider or rate list. A divider without a valid rate
    // leaves the row as it is.
    void set_rate_divider(int divider);
    void set_sample_length(int points);
    // Shows the source of an instrument index and the rate list that serves
    // it, and returns the source's text; nothing, and no change, for an
    // index naming no offered source. The row of the new list is chosen
    // again from the divider shown, as set_rate_divider() chooses it: a row
    // number means another rate in another list.
    std::optional<QString> set_trigger_source(int index);

    int trigger_source() const { return source; }
    int input_kind() const { return kind_of_input; }
    QString source_text() const;
    // The instrument index of a source row; -1 for none.
    int source_of_row(int row) const { return source_map.index_of_row(row); }

    // Commands of the user's choices, empty when there is nothing valid to
    // send: "OSSI" with the divider of a rate row, "OSDL" with twice the
    // points of a length row, and for a source "OSRC" with its index, then
    // ";" and the "OSSI" of the rate row shown (left out without a valid rate).
    QString rate_command(int row) const;
    QString length_command(int row) const;
    QString source_command(int index) const;
    // The same for the user's choice, which the boxes show from now on. A
    // source chosen after set_trigger_source() keeps the divider that runs
    // when its rate list is the one shown before. A source of the other list
    // runs at the rate last shown in that list, where the list offers it;
    // else at the rate shown when listed there, else at the listed rate
    // nearest it.
    QString choose_rate(int row);
    QString choose_length(int row);
    QString choose_source(int index);
    // A pick in the rate or length box (QComboBox::activated, which follows
    // the change a pick of another row makes): for a pick of the row shown
    // already, its command, unless the instrument runs that already: the
    // last value sent for the box, if any, and the last report counted
    // both are the pick.
    QString repick(const QComboBox *box, int row);
    // What the boxes show, in the instrument's counts: the divider that set
    // the rate row (the one reported, or the chosen row's), twice the points
    // and the source index.
    const raw_sample_capture::setting &shown_setting() const { return shown; }

    // Read-back of the instrument's reports through a read_back_filter:
    // true (or the source's text) when the report is now shown. A report is
    // compared with what the boxes show, the user's choice included, so a
    // choice the instrument did not take gives way to what it runs. After a
    // choice, rate, length and source reports count only from the second
    // configuration block that the instrument wrote after the command: the
    // store holds what it wrote before until then, however late that comes.
    // When a block was written the link tells (newest_config_block); where
    // it cannot, every block that came after the command counts. A report
    // that shows every box as the boxes show it counts at once, and the
    // reports after it: the instrument runs the choice. The length is
    // reported as the instrument counts it; a divider
    // without a valid rate is no report; the input kind (the selected signal
    // input's source setting) is only remembered.
    bool offer_rate_divider(int reported);
    bool offer_reported_length(int reported);
    std::optional<QString> offer_trigger_source(int reported);
    bool offer_input_kind(int reported);

    // Rules of the settings-page keys <prefix>"source", <prefix>"rate" and
    // <prefix>"length": a source index of the list, a divider of 32 bits,
    // and a length the instrument counts for a listed length.
    QMap<QString, page_value_rule> page_rules(const QString &prefix) const;
    // The command of a checked page value of one of those keys, followed by
    // ";"; empty for any other key or a value that makes no command.
    static QString page_command(const QString &prefix, const QString &key, const QString &value);
    // The same, noted as sent for its box.
    QString page_value_command(const QString &prefix, const QString &key, const QString &value);
    // The page's commands went out: the reports wait for blocks written
    // after them, as after a choice.
    QString page_commands_sent(const QString &commands) { return chosen(commands); }

private:
    enum read_back_kind { divider_kind, length_kind, source_kind, input_kind_kind };
    enum repick_kind { repick_divider, repick_length_count, repick_kinds };
    enum rate_list { signal_list, aux_list, rate_list_count };

    const QStringList &rates_for(const QString &source_text) const;
    rate_list list_of(int source_index) const;
    // The command of a choice was sent: the reports wait for blocks written after it.
    QString chosen(const QString &command);
    // Whether the reports are of after the last choice (blocks_after_command),
    // or show it.
    bool reports_count();
    // The reports offered last show every box as the boxes show it.
    bool reports_show_pick() const;
    // Whether the instrument runs `value` (in its counts) for the box.
    bool runs(repick_kind kind, int value) const;
    // The divider or the length count a row of the box sends; nothing for none.
    std::optional<int> row_count(repick_kind kind, int row) const;
    // The row of a divider the rate box lists itself; -1 for none.
    int listed_row_of(int divider) const;
    void show_rate(int reported);
    void drop_reported_row();
    // The listed row whose rate is nearest the reported row's; -1 for none.
    int nearest_listed_row() const;
    // The row of the rate lists that a row of the rate box stands for.
    int listed_row(int row) const;
    // The divider a row of the rate box sends; nothing without a valid rate.
    std::optional<quint32> row_divider(int row) const;

    QComboBox *rate_box;
    QComboBox *length_box;
    QComboBox *source_box;
    lists options;
    option_index_map source_map;
    double clock_hz;
    read_back_filter filter;
    int reported_row = -1; // the row of a reported rate the list lacks
    int reported_row_divider = 0;
    int source = 0;
    int kind_of_input = 0;
    raw_sample_capture::setting shown{1, 2 * 16384, source};
    // The last report offered of each box, in the instrument's counts.
    raw_sample_capture::setting offered{0, 0, -1};
    // The list the rate box shows, the one it showed before the newest
    // source, and the divider last shown in each.
    rate_list shown_list = signal_list;
    rate_list list_before_source = signal_list;
    int list_dividers[rate_list_count] = {};
    // The reports wait for blocks written after the last choice's command.
    blocks_after_command after_choice;
    // Per box, in the instrument's counts: the last value sent and the last
    // report counted; and whether a change of row was sent since the last
    // pick (activated comes after it).
    std::optional<int> sent_value[repick_kinds];
    std::optional<int> reported_value[repick_kinds];
    bool picked_row[repick_kinds] = {};
};
