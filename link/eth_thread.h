#pragma once

// Event-loop thread that the transport starts beside the Ethernet driver.

#include "link/delay_tools.h"

class eth_thread : public delay_tools {
    Q_OBJECT
public:
    explicit eth_thread(QObject *parent = nullptr);
    // Asks the event loop to quit and joins the thread.
    ~eth_thread() override;

protected:
    void run() override;
};
