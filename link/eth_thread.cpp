/*
 * Runs a plain event loop until the destructor quits and joins it.
 */
#include "link/eth_thread.h"

eth_thread::eth_thread(QObject *parent)
    : delay_tools(parent)
{
}

eth_thread::~eth_thread()
{
    stop_and_join();
}

void eth_thread::run()
{
    exec();
}
