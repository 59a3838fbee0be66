// The PID tests write settings pages and log lines into the working
// directory: each test program gets a scratch directory of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class scratch_directory_environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

private:
    QTemporaryDir dir;
    QString previous;
};

::testing::Environment *const scratch_directory =
    ::testing::AddGlobalTestEnvironment(new scratch_directory_environment);

} // namespace
