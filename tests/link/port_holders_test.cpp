#include "link/port_holders.h"

#include "tests/common/fake_process_table.h"
#include "tests/common/lock_folders_for_test.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <ostream>


namespace {

// The port asked about: a character device none of the table's processes
// has open unless the case makes one hold it.
const QString port = QStringLiteral("/dev/zero");
constexpr int processes = 1000;
constexpr int nobody = -1;

struct walk_case {
    const char *name;
    // The process whose look-in brings the request, or nobody.
    int request_at;
    int holder;
    port_holders::answer expected;
};

void PrintTo(const walk_case &c, std::ostream *out)
{
    *out << c.name;
}

class port_walk_test : public ::testing::TestWithParam<walk_case> {};

// A walk through the processes of a busy server takes seconds; a request
// (a connect) that comes during it ends it before the next process. What a
// walk cut short found is unknown, never that the port is free, also where
// the one holder comes later in the walk. Uncut, the walk finds the holder
// wherever it is.
TEST_P(port_walk_test, a_request_ends_the_walk_before_the_next_process)
{
    const walk_case c = GetParam();
    const QTemporaryDir no_lock_files;
    ASSERT_TRUE(no_lock_files.isValid());
    const lock_folders_for_test restored({no_lock_files.path()});
    fake_process_table table(processes);
    ASSERT_TRUE(table.valid());
    if (c.holder != nobody) {
        ASSERT_TRUE(table.hold(c.holder, port));
    }
    process_walk_watch walk(table);
    ASSERT_TRUE(walk.valid());

    bool requested = false;
    const auto stop = [&] {
        const std::vector<int> &visited = walk.visited();
        requested = requested || std::find(visited.begin(), visited.end(), c.request_at) != visited.end();
        return requested;
    };
    EXPECT_EQ(port_holders::held_by_another_program(port, stop), c.expected);
    if (c.request_at == nobody) {
        EXPECT_EQ(int(walk.visited().size()), c.holder == nobody ? processes : c.holder + 1);
    } else {
        EXPECT_TRUE(requested);
        EXPECT_EQ(walk.visited_after(c.request_at), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, port_walk_test,
    ::testing::Values(walk_case{"request_at_the_first_process", 0, processes - 1, port_holders::answer::unknown},
                      walk_case{"request_in_the_middle", processes / 2, processes - 1, port_holders::answer::unknown},
                      walk_case{"request_in_the_middle_nobody_holds", processes / 2, nobody,
                                port_holders::answer::unknown},
                      walk_case{"no_request_the_last_holds", nobody, processes - 1, port_holders::answer::held},
                      walk_case{"no_request_the_first_holds", nobody, 0, port_holders::answer::held},
                      walk_case{"no_request_nobody_holds", nobody, nobody, port_holders::answer::free}),
    [](const ::testing::TestParamInfo<walk_case> &info) { return std::string(info.param.name); });

} // namespace
