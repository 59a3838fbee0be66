#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// One factory settings page: the key/value texts a tool window starts with for
// one section and channel. The same pages are written for the users "defalut"
// (factory state) and "last" (what a window loads on its first show).
struct default_config_page {
    QString app;
    QString function;
    QString channel;
    QMap<QString, QString> values;
};

// The factory pages of every tool window for a settings family, in writing
// order: windows in the order lock-in, AUX, PID, sweeper, oscilloscope, FFT,
// modulation, spectrum, and within a window by section, channels ascending.
// 44 pages, 414 rows. Every value passes the rule of its key on the
// family's models: the "VA2041" family, whose models have one oscillator,
// modulates channel 1 from oscillator 1 where the "DA2011" family uses
// oscillator 2.
const QVector<default_config_page> &default_config_pages(const QString &family);
