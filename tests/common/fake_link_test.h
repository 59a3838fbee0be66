#pragma once

// A test of a window app wired to the real link controller, which drives the
// fake link operations; the test runs the link thread's passes itself.

#include "link/communication_app.h"
#include "tests/link/fake_link_operations.h"

#include <gtest/gtest.h>

#include <QWidget>

class fake_link_test : public ::testing::Test
{
protected:
    // Connects on "ttyACM0" in the controller's two passes and drops what
    // the connect wrote. Call it inside ASSERT_NO_FATAL_FAILURE.
    void connect_link()
    {
        link.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
        link.state_machine_step();
        link.state_machine_step();
        ASSERT_EQ(link.current_link_state(), communication_app::link_connected_idle);
        fake.take_wire();
    }

    // One pass of the link thread, then what it wrote.
    QByteArray wire_after_a_pass()
    {
        link.state_machine_step();
        return fake.take_wire();
    }

    // The stream rule of every window that streams while shown: its show
    // starts the stream once (a show again without a close adds nothing)
    // and its close stops it.
    void expect_show_starts_and_close_stops_the_stream(QWidget &window)
    {
        window.show();
        EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON1;\r"));
        window.hide();
        window.show();
        EXPECT_EQ(wire_after_a_pass(), QByteArray());
        window.close();
        EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON0;\r"));
    }

    // Another window holds the stream: a close that followed no show must
    // not take that window's user away.
    void expect_a_close_without_a_show_keeps_the_stream(QWidget &window)
    {
        link.communication_app_xy_tranfser_start_slot();
        EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON1;\r"));
        window.close();
        EXPECT_EQ(wire_after_a_pass(), QByteArray());
    }

    fake_link_operations fake;
    communication_app link{&fake};
};
